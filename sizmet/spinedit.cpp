#include "sizmet/spinedit.h"

#include "sizmet/planner.h"

#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"
#include "controls/numberspinbox.h"
#include "controls/numbertext.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace sizmet {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // Keys and input methods pass validate(); a text set from outside (the
    // accessibility interface sets the line's text as it is) is read here:
    // full-width digits as the digits, any other text that is no count
    // refused and the text taken before shown again.
    // An input method's composition refused or cancelled leaves the count as
    // it was (its preedit took the selection away).
    controls::KeepTextThroughComposition(this, lineEdit(), false);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& now) {
        if (refusing_)
            return;
        QString narrowed = now;
        int pos = int(now.size());
        if (validate(narrowed, pos) == QValidator::Invalid) {
            refusing_ = true;
            lineEdit()->setText(accepted_);
            refusing_ = false;
            return;
        }
        if (narrowed != now) {
            refusing_ = true;
            lineEdit()->setText(narrowed);
            refusing_ = false;
        }
        accepted_ = narrowed;
        refused_.clear();
        common::ui::Taken();
        emit textChanged(narrowed);
    });
}

QString SpinEdit::text() const { return lineEdit()->text(); }

void SpinEdit::setText(const QString& text)
{
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void SpinEdit::setRange(std::int64_t minimum, std::int64_t maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    update();
}

// The line itself has no limit: a longer text is refused whole, not cut.
void SpinEdit::setMaxLength(int length) { maxLength_ = std::max(length, 0); }

std::int64_t SpinEdit::value() const { return CountOfText(text().toStdString()); }

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    // Digits only; an empty field is allowed until it is left.
    input = controls::NarrowNumberText(input);
    const bool digits = std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits || (maxLength_ > 0 && input.size() > maxLength_)) {
        if (input != refused_)
            common::ui::Refuse(digits ? common::ui::Refusal::TooLong : common::ui::Refusal::NotDigits);
        refused_ = input;
        return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void SpinEdit::stepBy(int steps)
{
    const std::int64_t now = value();
    const std::int64_t next = std::clamp<std::int64_t>(now + steps, minimum_, std::max(minimum_, maximum_));
    if (next != now || text().isEmpty())
        lineEdit()->setText(QString::number(next));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const std::int64_t now = value();
    StepEnabled enabled = StepNone;
    if (now < maximum_)
        enabled |= StepUpEnabled;
    if (now > minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    refused_.clear();   // each key refused is said
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Another window taking the focus (a message box) does not leave the field.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
        emit left();
}

}  // namespace sizmet
