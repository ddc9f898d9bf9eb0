// The planner's count field: right-aligned digits with up and down arrows.
// Unlike a QSpinBox it takes any digits typed, also above its largest value,
// so that the planner can refuse such a count itself; the arrows and the Up
// and Down keys step by 1 within the range. Whatever route a text takes
// (keys, a paste, an input method, the accessibility interface), full-width
// digits read as the digits, and a text with another character or longer
// than the field is refused whole with a beep: the field keeps its text.
#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

namespace sizmet {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);  // emits textChanged when it differs
    void setRange(std::int64_t minimum, std::int64_t maximum);
    std::int64_t minimum() const { return minimum_; }
    std::int64_t maximum() const { return maximum_; }
    void setMaxLength(int length);  // 0: no limit

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}

signals:
    // Every change of the text: typed, pasted, stepped or set.
    void textChanged(const QString& text);
    // The focus went to another control of the window.
    void left();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::int64_t value() const;

    std::int64_t minimum_ = 0;
    std::int64_t maximum_ = 0;
    int maxLength_ = 0;
    QString accepted_;   // the text as last taken
    bool refusing_ = false;
    // The text refused last, said once however often it is checked.
    mutable QString refused_;
};

}  // namespace sizmet
