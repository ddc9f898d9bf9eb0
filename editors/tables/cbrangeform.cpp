/*
 * Shows a modal dialog in which a PLU range is entered with on-screen keys. A key press goes to
 * entry_, which holds the text and its explanation, and show() then puts both on screen. OK copies
 * the entry to result_ for Run to return, while Cancel makes Run return an empty string.
 */
#include "editors/tables/cbrangeform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editors {

TEditCBRangeForm::TEditCBRangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditCBRangeForm"));
    setWindowTitle(QStringLiteral("Combo Range Edit"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("PLU"));
    label1->setObjectName(QStringLiteral("Label1"));
    edit_ = new QLineEdit;
    edit_->setObjectName(QStringLiteral("CBRangeEdt"));
    // The box only mirrors entry_; text typed straight into it would not reach the result.
    edit_->setReadOnly(true);
    edit_->setMaxLength(orvik::ComboRangeEntry::kMaxLength);
    top->addWidget(label1);
    top->addWidget(edit_, 1);
    outer->addLayout(top);

    // The explanation: RngView3 and RngView on the first line, RngView2 below
    // it at its own left.
    auto* lines = new QWidget;
    // The labels inside are placed by hand and give the layout no size, so the height is reserved
    // here: with a font height of 16 it is 40, and the second line starts at 20.
    lines->setMinimumHeight(2 * fontMetrics().height() + 8);
    view3_ = new QLabel(lines);
    view3_->setObjectName(QStringLiteral("RngView3"));
    view_ = new QLabel(lines);
    view_->setObjectName(QStringLiteral("RngView"));
    view2_ = new QLabel(lines);
    view2_->setObjectName(QStringLiteral("RngView2"));
    view3_->move(0, 0);
    view2_->move(80, fontMetrics().height() + 4);
    outer->addWidget(lines);

    auto* keys = new QGridLayout;
    // The caption and the value sent can differ, as with Range, which sends "x". The slot holds
    // its own copy of the value because the argument is gone by the time of a click.
    auto key = [&](const char* name, const QString& text, const QString& value, int row, int col) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog push buttons are auto-default, so without this the Enter key could press a
        // digit key.
        b->setAutoDefault(false);
        keys->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, [this, value] { Btn0Click(value); });
        return b;
    };
    key("RngBtn", QStringLiteral("Range"), QStringLiteral("x"), 0, 0);
    key("Btn7", QStringLiteral("7"), QStringLiteral("7"), 0, 1);
    key("Btn8", QStringLiteral("8"), QStringLiteral("8"), 0, 2);
    key("Btn9", QStringLiteral("9"), QStringLiteral("9"), 0, 3);
    auto* clr = new QPushButton(QStringLiteral("Clear"));
    clr->setObjectName(QStringLiteral("ClrBtn"));
    clr->setAutoDefault(false);
    keys->addWidget(clr, 1, 0);
    connect(clr, &QPushButton::clicked, this, &TEditCBRangeForm::ClrBtnClick);
    key("Btn4", QStringLiteral("4"), QStringLiteral("4"), 1, 1);
    key("Btn5", QStringLiteral("5"), QStringLiteral("5"), 1, 2);
    key("Btn6", QStringLiteral("6"), QStringLiteral("6"), 1, 3);
    key("Btn1", QStringLiteral("1"), QStringLiteral("1"), 2, 1);
    key("Btn2", QStringLiteral("2"), QStringLiteral("2"), 2, 2);
    key("Btn3", QStringLiteral("3"), QStringLiteral("3"), 2, 3);
    key("Btn0", QStringLiteral("0"), QStringLiteral("0"), 3, 1);
    key("Btn00", QStringLiteral("00"), QStringLiteral("00"), 3, 2);
    key("Btn000", QStringLiteral("000"), QStringLiteral("000"), 3, 3);
    outer->addLayout(keys);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancleBtn"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TEditCBRangeForm::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog takes its size from the layout and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);   // fixed border
}

std::string TEditCBRangeForm::Run(QWidget* parent)
{
    // The form lives on the stack, so the result is copied out before it is destroyed.
    TEditCBRangeForm form(parent);
    return form.exec() == QDialog::Accepted ? form.Result() : std::string();
}

void TEditCBRangeForm::Btn0Click(const QString& key)
{
    entry_.Press(key.toStdString());
    show(entry_.Explanation());
}

void TEditCBRangeForm::ClrBtnClick()
{
    entry_.Clear();
    show(entry_.Explanation());
}

void TEditCBRangeForm::OKBtnClick()
{
    // Must be stored before accept(), which ends the exec() that Run waits in.
    result_ = entry_.Entry();
    accept();
}

void TEditCBRangeForm::show(const orvik::ComboRangeEntry::View& v)
{
    edit_->setText(QString::fromStdString(entry_.Entry()));
    view3_->setText(QString::fromStdString(v.Line3));
    view_->setText(QString::fromStdString(v.Line1));
    view2_->setText(QString::fromStdString(v.Line2));
    // RngView starts where RngView3 ends. The size hint is used because it already reflects the
    // new text, while the label's width is not adjusted until the loop below.
    view_->move(view3_->text().isEmpty() ? 0 : view3_->sizeHint().width(), 0);
    // Only the left edge follows the explanation; the line's height was fixed in the constructor.
    view2_->move(v.Line2Left, view2_->y());
    // No layout manages these labels, so without this a longer text would be cut off at the old
    // size.
    for (QLabel* l : {view3_, view_, view2_})
        l->adjustSize();
}

}  // namespace editors
