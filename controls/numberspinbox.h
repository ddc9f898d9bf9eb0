#pragma once
// The spin boxes of the editors: a number, a date, a time. Whatever route
// their text takes (typed keys, a paste, an input method's commit, the
// accessibility interface), full-width digits, sign and point read as their
// ASCII forms, and a text that can never be a value is refused whole with a
// beep: the box shows its value again.

#include <QDateEdit>
#include <QSpinBox>
#include <QTimeEdit>

class QLineEdit;

namespace controls {

// An input method's composition in the box's line: its preedit takes the
// selection away; a commit the box refuses (validate says Invalid for the
// text it would make) or a cancelled composition puts back the text and
// selection the composition began on, a refused one with the beep and word
// (beep off: the box's own validate says it).
void KeepTextThroughComposition(QAbstractSpinBox *box, QLineEdit *line, bool beep = true);

class TNumberSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TNumberSpinBox(QWidget *parent = nullptr);
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    int valueFromText(const QString &text) const override;
};

class TNumberDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TNumberDateEdit(QWidget *parent = nullptr);
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    QDateTime dateTimeFromText(const QString &text) const override;
};

class TNumberTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit TNumberTimeEdit(QWidget *parent = nullptr);
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    QDateTime dateTimeFromText(const QString &text) const override;
};

} // namespace controls
