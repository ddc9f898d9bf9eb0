#pragma once
// TVornNumericEdit: a one-line edit for a number with a fixed count of
// decimal places that keeps the shape of the number while it is typed.

#include "controls/gridtypes.h"
#include "controls/numericrules.h"

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <optional>

namespace controls {

class TVornNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TVornNumericEdit(QWidget *parent = nullptr);

    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment value);
    int Decimals() const { return rules_.decimals; }
    void setDecimals(int value); // clamped to 0..9, text reformatted without OnChange
    double MaxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }
    double MinValue() const { return rules_.minValue; }
    void setMinValue(double value) { rules_.minValue = value; }
    // Reading never throws: a text that is not a number reads 0 (see ValueValid).
    double Value() const;
    bool ValueValid() const;
    void setValue(double value);
    QString Version() const { return QStringLiteral("1.00.08"); }
    QString Text() const { return text(); }
    void setText(const QString &text); // as the edit's own text; fires OnChange
    bool ReadOnly() const { return isReadOnly(); }
    void setReadOnly(bool on) { QLineEdit::setReadOnly(on); }
    // Limits typing only (0: no limit); texts set by the program are not cut.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = std::max(length, 0); }
    bool AutoSelect = true;
    // A key whose result would lie above MaxValue is dropped, as MaxLength
    // drops one past the length (off: the range is only reported).
    bool RefuseAboveMax = false;

    // Amount typing, for an edit whose owner has its own reading of a typed
    // amount (off while no reader is set): the box holds the text as it is
    // typed, a key going in when the reader still takes the result; Value and
    // the range checks read through the reader, and Enter or leaving the box
    // shows the reader's form of the amount (no change event: the amount is
    // the same).
    struct TypedAmount {
        QString shown;  // the amount as the box shows it once left
        double value = 0;
    };
    std::function<std::optional<TypedAmount>(const QString &typed)> AmountReader;
    QChar Separator() const { return rules_.separator; }

    std::function<void()> OnChange;
    std::function<void()> OnValidChange;
    std::function<void()> OnInvalidEntry;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QChar &key)> OnKeyPress;

    // Feeds one character through the key rules (what a key press does).
    void TypeChar(QChar key);
    void CutToClipboard();
    void PasteFromClipboard();
    // Text from any source (clipboard, selection paste, input method, the
    // accessibility interface) enters as typed, one character at a time, the
    // full-width digits, sign and point as their ASCII keys; one change event
    // at least when the text changed.
    void InsertText(const QString &text, bool replaceSelection);
    // 73 pixels wide unless a layout or the owner says otherwise.
    QSize sizeHint() const override;

signals:
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    NumericEditState state() const;
    // The box's own text changes; any other change of the text is put back
    // and typed in again (foreignChange).
    void setOwnText(const QString &text);
    void foreignChange();
    void applyState(const NumericEditState &state);
    void deleteSelectionQuietly();  // no change event
    void deleteSelection();         // as the Delete key with a selection
    void change();
    bool parse(const QString &text, double &value) const;
    // Amount typing: key (Backspace '\b') on the state as a plain line edit takes it.
    static bool typePlain(NumericEditState &state, QChar key);
    static void deletePlain(NumericEditState &state, bool forward);
    void showReadAmount(); // the reader's form of the text, no change event
    NumericEditRules rules_;
    double maxValue_ = 0;
    TAlignment alignment_ = taRightJustify;
    int suppressChange_ = 0;
    int maxLength_ = 0;
    int changes_ = 0; // change events fired so far
    int inserting_ = 0; // inside InsertText: a refused character makes no beep of its own
    int own_ = 0;       // inside setOwnText
    QString accepted_;  // the text as the box last set it
};

} // namespace controls
