#include "sizmet/spinedit.h"

#include "sizmet/planner.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>

namespace sizmet {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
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

void SpinEdit::setMaxLength(int length) { lineEdit()->setMaxLength(length > 0 ? length : 32767); }

std::int64_t SpinEdit::value() const { return CountOfText(text().toStdString()); }

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    // Digits only; an empty field is allowed until it is left.
    const bool digits = std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? QValidator::Acceptable : QValidator::Invalid;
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

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Another window taking the focus (a message box) does not leave the field.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
        emit left();
}

}  // namespace sizmet
