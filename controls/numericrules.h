#pragma once
// The typing rules of the numeric edit on a plain text state, so they can run
// without a widget: digits left of the separator are inserted, digits right of
// it overwrite a slot, deletions in the decimals shift left and fill with '0',
// the last integer digit becomes '0' instead of going away.

#include <QString>

namespace controls {

struct NumericEditState {
    QString text;
    int caret = 0;     // characters left of the caret
    int selStart = 0;  // selection (selLength 0: none)
    int selLength = 0;
};

class NumericEditRules {
public:
    int decimals = 2;
    double minValue = 0;
    QChar separator = QLatin1Char('.');

    // A character key (Backspace is '\b'); false when it was dropped and the
    // state is unchanged. Enter, Esc and the clipboard keys are not handled here.
    bool KeyPress(NumericEditState &state, QChar key) const;
    // The Delete key: the selection, or the character right of the caret.
    void DeleteKey(NumericEditState &state) const;
    // Backspace (forward false) or Delete (forward true) of one character.
    void DeleteChar(NumericEditState &state, bool forward) const;
    // Removes the selection one character at a time by the Backspace rule.
    void DeleteSelection(NumericEditState &state) const;

    // True when text is a number as the box shows one: an optional '-', at
    // least one integer digit and, with decimals, the separator and exactly
    // that many digits.
    bool HasNumberShape(const QString &text) const;

    // "0", or "0." and decimals zeros, as a number is shown.
    QString Format(double value) const;
    // The text as a number; false when it is not one (value 0).
    bool Parse(const QString &text, double &value) const;

private:
    bool isNegative(const QString &text) const { return text.contains(QLatin1Char('-')); }
};

} // namespace controls
