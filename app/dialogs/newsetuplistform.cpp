/*
 * Shows the text of an RTF document in a read-only box and, when Close is pressed, keeps the state
 * of the check box for the caller to read once the dialog has ended.
 */
#include "newsetuplistform.h"

#include "app/rtftext.h"
#include "common/codepage.h"
#include "common/filelayer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvik {

TNewSetupListForm::TNewSetupListForm(const QString &rtfFile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("NewSetupListForm"));
    setWindowTitle(QStringLiteral("What's New?"));
    resize(601, 438);

    richEdit_ = new QTextEdit(this);
    richEdit_->setObjectName(QStringLiteral("RichEdit1"));
    richEdit_->setReadOnly(true);
    richEdit_->setLineWrapMode(QTextEdit::NoWrap);
    richEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    richEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    std::string bytes;
    common::ReadFileBytes(rtfFile, bytes);
    // RtfToText works on bytes, so its result is decoded from the code page afterwards. Set as
    // plain text, nothing in the document is taken for markup.
    richEdit_->setPlainText(common::DecodeText(RtfToText(bytes)));

    viewCk_ = new QCheckBox(QStringLiteral("This screen is not displayed next time."), this);
    viewCk_->setObjectName(QStringLiteral("ViewCk"));
    closeBtn_ = new QPushButton(QStringLiteral("&CLOSE"), this);
    closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
    // Enter presses Close, with the same effect as a click.
    closeBtn_->setDefault(true);
    connect(closeBtn_, &QPushButton::clicked, this, &TNewSetupListForm::CloseBtnClick);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(viewCk_);
    bottom->addStretch();
    bottom->addWidget(closeBtn_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(richEdit_, 1);
    layout->addLayout(bottom);
}

void TNewSetupListForm::CloseBtnClick()
{
    // Read before accept() ends the dialog. Leaving by Escape does not pass here, so notShowAgain_
    // stays false even with the box checked.
    notShowAgain_ = viewCk_->isChecked();
    accept();
}

} // namespace orvik
