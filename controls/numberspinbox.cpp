#include "controls/numberspinbox.h"

#include "controls/numbertext.h"
#include "common/ui/dialogservice.h"
#include "common/ui/takennotice.h"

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
    auto refusing = std::make_shared<bool>(false);
    QObject::connect(line, &QLineEdit::textChanged, box, [box, line, refusing, showValue](const QString &text) {
        QString t = text;
        int pos = line->cursorPosition();
        if (*refusing)
            return;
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

} // namespace

TNumberSpinBox::TNumberSpinBox(QWidget *parent) : QSpinBox(parent)
{
    refuseInvalidText(this, lineEdit(), [this] { setValue(value()); });
}

QValidator::State TNumberSpinBox::validate(QString &input, int &pos) const
{
    input = NarrowNumberText(input);
    return QSpinBox::validate(input, pos);
}

int TNumberSpinBox::valueFromText(const QString &text) const { return QSpinBox::valueFromText(NarrowNumberText(text)); }

TNumberDateEdit::TNumberDateEdit(QWidget *parent) : QDateEdit(parent)
{
    refuseInvalidText(this, lineEdit(), [this] { setDateTime(dateTime()); });
}

QValidator::State TNumberDateEdit::validate(QString &input, int &pos) const
{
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
