/*
 * Applies one set of text rules to three Qt editors. Each validate override rewrites its input to
 * ASCII before Qt judges it, and each conversion to a value narrows the text again. Each
 * constructor also hooks the line edit twice: a textChanged watch shows the value again when
 * validate calls the new text Invalid, and an event filter remembers the text a composition began
 * on, to restore it if need be.
 */
#include "controls/numberspinbox.h"

#include "controls/numbertext.h"
#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"

#include <QInputMethodEvent>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace controls {

namespace {

// Keys and input methods pass the box's validator; a text set from outside
// (the accessibility interface sets the line's text as it is) does not: one
// that can never be a value is refused, and the box shows its value again.
void refuseInvalidText(QAbstractSpinBox *box, QLineEdit *line, std::function<void()> showValue)
{
    // Shared by the copies of the lambda; while it is set, a text change made by showValue itself
    // is not judged again.
    auto refusing = std::make_shared<bool>(false);
    QObject::connect(line, &QLineEdit::textChanged, box, [box, line, refusing, showValue](const QString &text) {
        QString t = text;
        int pos = line->cursorPosition();
        if (*refusing)
            return;
        // validate may rewrite its arguments, so it gets copies. An Intermediate text passes; 12a
        // in a number box is Invalid and refused.
        if (box->validate(t, pos) != QValidator::Invalid) {
            common::ui::Taken();
            return;
        }
        *refusing = true;
        common::ui::Refuse(common::ui::Refusal::NotNumber);
        showValue();
        *refusing = false;
    });
}

// Watches the input method events of the box and of its line.
class CompositionKeeper : public QObject {
public:
    CompositionKeeper(QAbstractSpinBox *box, QLineEdit *line, bool beep) : QObject(box), box_(box), line_(line), beep_(beep)
    {
        // Sent to the box, the box hands them to its line itself.
        box->installEventFilter(this);
        line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched != line_ && watched != box_) || event->type() != QEvent::InputMethod || handling_)
            return false;
        auto *im = static_cast<QInputMethodEvent *>(event);
        const bool ends = im->preeditString().isEmpty();
        // Taken at the first preedit only and before the event is delivered, while the line still
        // has its old text and selection.
        if (!ends && !composing_) {
            composing_ = true;
            start_ = line_->text();
            selStart_ = line_->hasSelectedText() ? int(line_->selectionStart()) : int(line_->cursorPosition());
            selLength_ = line_->hasSelectedText() ? int(line_->selectedText().size()) : 0;
        }
        handling_ = true;
        // event() is protected in the widgets but public in QObject, and the virtual call still
        // reaches the widget's own. The event is delivered here, so true is returned afterwards to
        // keep Qt from delivering it again.
        static_cast<QObject *>(watched)->event(event);
        handling_ = false;
        if (!ends || !composing_)
            return true;
        composing_ = false;
        const QString commit = im->commitString();
        // With 120 and its 2 selected, a commit of 5 gives 150 with the caret at 2, and that is
        // the text judged.
        QString would = start_;
        would.replace(selStart_, selLength_, commit);
        int pos = selStart_ + int(commit.size());
        const bool refused = !commit.isEmpty() && box_->validate(would, pos) == QValidator::Invalid;
        if ((refused || commit.isEmpty()) && line_->text() != start_) {
            line_->setText(start_);
            if (selLength_ > 0)
                line_->setSelection(selStart_, selLength_);
            else
                line_->setCursorPosition(selStart_);
        }
        if (refused && beep_)
            common::ui::Refuse(common::ui::Refusal::NotNumber);
        return true;
    }

private:
    QAbstractSpinBox *box_;
    QLineEdit *line_;
    bool beep_;
    bool composing_ = false, handling_ = false;
    QString start_;
    int selStart_ = 0, selLength_ = 0;
};

} // namespace

void KeepTextThroughComposition(QAbstractSpinBox *box, QLineEdit *line, bool beep)
{
    new CompositionKeeper(box, line, beep);
}

TNumberSpinBox::TNumberSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // Setting the value to itself writes the line's text anew from it.
    refuseInvalidText(this, lineEdit(), [this] { setValue(value()); });
    KeepTextThroughComposition(this, lineEdit());
}

QValidator::State TNumberSpinBox::validate(QString &input, int &pos) const
{
    // Narrowing swaps one character for one, so pos still fits the rewritten text.
    input = NarrowNumberText(input);
    return QSpinBox::validate(input, pos);
}

// refuseInvalidText checks a copy, so a line set from outside may still hold full-width digits
// when it is read here.
int TNumberSpinBox::valueFromText(const QString &text) const { return QSpinBox::valueFromText(NarrowNumberText(text)); }

TNumberDateEdit::TNumberDateEdit(QWidget *parent) : QDateEdit(parent)
{
    refuseInvalidText(this, lineEdit(), [this] { setDateTime(dateTime()); });
    KeepTextThroughComposition(this, lineEdit());
}

QValidator::State TNumberDateEdit::validate(QString &input, int &pos) const
{
    // An ideographic full stop typed between the parts of a date reaches Qt as an ASCII point.
    input = NarrowNumberText(input);
    return QDateEdit::validate(input, pos);
}

QDateTime TNumberDateEdit::dateTimeFromText(const QString &text) const
{
    return QDateEdit::dateTimeFromText(NarrowNumberText(text));
}

TNumberTimeEdit::TNumberTimeEdit(QWidget *parent) : QTimeEdit(parent)
{
    refuseInvalidText(this, lineEdit(), [this] { setDateTime(dateTime()); });
    KeepTextThroughComposition(this, lineEdit());
}

QValidator::State TNumberTimeEdit::validate(QString &input, int &pos) const
{
    input = NarrowNumberText(input);
    return QTimeEdit::validate(input, pos);
}

QDateTime TNumberTimeEdit::dateTimeFromText(const QString &text) const
{
    return QTimeEdit::dateTimeFromText(NarrowNumberText(text));
}

} // namespace controls
