/*
 * Applies single keys to the text of a number so that its sign, integer part, separator and fixed
 * count of decimals stay in place. A key first clears the selection, then is checked, then edits
 * text and caret in the passed state; the rules themselves are only read. Removing a selection is
 * a run of single Backspace steps, so both follow the same slot rules. These find the separator by
 * counting back from the end of the text, which works only while the text has the number's shape.
 */
#include "controls/numericrules.h"

#include <QRegularExpression>

#include <cmath>

namespace controls {

namespace {

// ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

bool NumericEditRules::KeyPress(NumericEditState &s, QChar key) const
{
    const QChar backspace(8);
    // Read before the selection goes: a character refused further down still returns true when it
    // has deleted a selection.
    const bool hadSelection = s.selLength > 0;
    // The separator key collapses the selection; any other key deletes it.
    if (key == separator) {
        s.caret = s.selLength > 0 ? s.selStart : s.caret;
        s.selLength = 0;
    } else if (s.selLength > 0) {
        DeleteSelection(s);
    }
    // Looked up after the deletion, which may have taken the sign with it.
    const bool negative = isNegative(s.text);
    if (key != backspace && key != QLatin1Char('-') && !isDigit(key) && key != separator)
        return hadSelection;
    if (key == QLatin1Char('0') && s.caret == 0)
        return hadSelection;
    if (key == separator && decimals == 0)
        return false;
    const int len = int(s.text.size());
    if (key == QLatin1Char('-')) {
        if (minValue >= 0)
            return hadSelection;
        // The sign toggles wherever the caret stands, and the caret keeps its place among the
        // digits: "5.00" with caret 1 becomes "-5.00" with caret 2.
        if (!negative) {
            s.text.prepend(QLatin1Char('-'));
            s.caret += 1;
        } else {
            s.text.remove(0, 1);
            s.caret = std::max(s.caret - 1, 0);
        }
        return true;
    }
    // Past the last decimal there is no slot left to overwrite.
    if (decimals > 0 && s.caret == len && key != backspace && key != separator)
        return hadSelection;
    if (key == separator) {
        // Just right of the separator: "12.34" with two decimals gives 5 - 2 = 3.
        s.caret = std::max(len - decimals, 0);
        return true;
    }
    if (negative && s.caret == 0)
        s.caret = 1;
    if (key == backspace) {
        // A selection is removed by the key alone; only without one does a
        // character go.
        if (!hadSelection)
            DeleteChar(s, false);
        return true;
    }
    const int p = s.caret;
    if (decimals == 0) {
        if (negative && s.text.size() > 1 && s.text[1] == QLatin1Char('0') && p <= 2) {
            s.text = QLatin1Char('-') + QString(key);
            s.caret = 2;
        } else if (p <= 1 && !s.text.isEmpty() && s.text[0] == QLatin1Char('0')) {
            s.text = QString(key);
            s.caret = 1;
        } else {
            s.text.insert(p, key);
            s.caret = p + 1;
        }
    } else {
        // A leading 0 is replaced, not kept: 5 typed at caret 1 of "0.00" gives "5.00", and
        // "-0.00" gives "-5.00".
        if (negative && s.text.size() > 1 && s.text[1] == QLatin1Char('0') && p <= 2) {
            s.text[1] = key;
            s.caret = 2;
        } else if (p <= 1 && !s.text.isEmpty() && s.text[0] == QLatin1Char('0')) {
            s.text[0] = key;
            s.caret = 1;
        } else if (p >= len - decimals) {
            // With caret 3 in "12.34", 9 gives "12.94"; with caret 2, left of the separator, it is
            // inserted as "129.34".
            s.text[p] = key;
            s.caret = p + 1;
        } else {
            s.text.insert(p, key);
            s.caret = p + 1;
        }
    }
    s.selLength = 0;
    return true;
}

void NumericEditRules::DeleteKey(NumericEditState &s) const
{
    if (s.selLength > 0)
        DeleteSelection(s);
    else
        DeleteChar(s, true);
}

void NumericEditRules::DeleteChar(NumericEditState &s, bool forward) const
{
    const int len = int(s.text.size());
    const int b = forward ? s.caret + 1 : s.caret; // 1-based position of the character
    if (b <= 0 || b > len)
        return;
    const bool negative = isNegative(s.text);
    if (decimals > 0) {
        const int sep = len - decimals; // 1-based position of the separator
        if (b > sep) {
            // Delete at caret 3 of "12.34" takes the 3 and gives "12.40"; the added 0 keeps the
            // count of decimals.
            s.text.remove(b - 1, 1);
            s.text.append(QLatin1Char('0'));
            s.caret = b - 1;
        } else if (b == sep) {
            // The separator stays and only the caret steps over it, so a repeated key reaches the
            // digits beyond.
            s.caret = forward ? sep : sep - 1;
        } else if (b == 2 && negative && sep == 3) {
            s.text = QStringLiteral("-0") + s.text.mid(2);
            s.caret = 1;
        } else if (b == 1 && sep == 2) {
            s.text[0] = QLatin1Char('0');
            s.caret = 1;
        } else {
            s.text.remove(b - 1, 1);
            s.caret = b - 1;
        }
        return;
    }
    if (b == 2 && len == 2 && negative) {
        s.text = QStringLiteral("-0");
        s.caret = 1;
    } else if (b == 1 && len == 1) {
        s.text = QStringLiteral("0");
        s.caret = 1;
    } else {
        s.text.remove(b - 1, 1);
        s.caret = b - 1;
    }
}

bool NumericEditRules::HasNumberShape(const QString &text) const
{
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int len = int(text.size());
    const int intEnd = decimals > 0 ? len - decimals - 1 : len;
    // Also catches texts too short for the decimals, where intEnd is negative and could not serve
    // as an index below.
    if (intEnd <= i)
        return false;
    for (int k = i; k < intEnd; ++k)
        if (!isDigit(text[k]))
            return false;
    if (decimals == 0)
        return true;
    if (text[intEnd] != separator)
        return false;
    for (int k = intEnd + 1; k < len; ++k)
        if (!isDigit(text[k]))
            return false;
    return true;
}

void NumericEditRules::DeleteSelection(NumericEditState &s) const
{
    if (s.selLength > 0 && !HasNumberShape(s.text)) {
        // The slot rules need the number's shape. A text without it (set
        // directly, never typed) loses the selected characters as they are;
        // when what is left is no number either, the box starts again from 0.
        s.text.remove(s.selStart, s.selLength);
        s.caret = s.selStart;
        s.selLength = 0;
        if (!HasNumberShape(s.text)) {
            s.text = Format(0);
            s.caret = 1;
        }
        return;
    }
    const int count = s.selLength;
    // Works from the right end: with "2.3" selected in "12.34", the steps give "12.40", then a
    // move over the separator, then "1.40".
    s.caret = s.selStart + s.selLength;
    s.selLength = 0;
    for (int i = 0; i < count; ++i)
        DeleteChar(s, false);
}

QString NumericEditRules::Format(double value) const
{
    QString text = QString::number(value, 'f', decimals);
    // A small negative value can round to "-0.00"; with no digit from 1 to 9 left, the sign is
    // dropped.
    if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.remove(0, 1);
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

bool NumericEditRules::Parse(const QString &text, double &value) const
{
    QString t = text.trimmed();
    if (separator != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            t.clear();
        t.replace(separator, QLatin1Char('.'));
    }
    bool ok = false;
    value = t.isEmpty() ? 0 : t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        value = 0;
        return false;
    }
    return true;
}

} // namespace controls
