/*
 * Keeps a find window open beside the main window, above other windows and without blocking them.
 * It does no searching itself: the next and previous buttons pass the text and the case choice to
 * the callbacks OnFindNext and OnFindPrevius, then add the text to the history. The combo box
 * holds both the text being typed and the history, so changes to the history must not disturb the
 * text. Cancel hides the window, so text, case choice and history are there at the next show.
 */
#include "app/dialogs/editfindform.h"

#include "app/formtext.h"
#include "app/helpsystem.h"
#include "app/mainform.h"

#include "common/ui/keysuntilactive.h"
#include "controls/ecrnameedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik {

namespace {

constexpr int kHelpContext = 7;

// An empty caption gives way to the English fallback, which is read as Latin-1.
QString text(int section, int form, int item, const char *fallback)
{
    const QString t = FormText(section, form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

} // namespace

TEditFindForm::TEditFindForm(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("EditFindForm"));
    setModal(false);
    lb1_ = new QLabel(this);
    lb1_->setObjectName(QStringLiteral("Lb1"));
    findText_ = new QComboBox(this);
    findText_->setObjectName(QStringLiteral("FindText"));
    findText_->setEditable(true);
    // The text sought is a register's text: one with a character the code
    // page lacks (which no record holds) is refused whole with the word.
    // Full-width digits and Latin letters (an input method's full-width
    // mode) are sought as the ASCII the records hold, as the number boxes
    // read them.
    auto *line = new controls::TEcrNameEdit(findText_);
    line->NarrowsWidth = true;
    findText_->setLineEdit(line);
    // The box adds nothing by itself on Return; FindTextListAdd alone decides what enters the
    // history.
    findText_->setInsertPolicy(QComboBox::NoInsert);
    // The same limit as in FindTextListAdd, so the whole history fits the drop-down list.
    findText_->setMaxVisibleItems(MaxHistory);
    // The width does not follow the entries, so a long search text in the history does not widen
    // the window.
    findText_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lb1_->setBuddy(findText_);
    caseChk_ = new QCheckBox(this);
    caseChk_->setObjectName(QStringLiteral("CaseChk"));
    btnNext_ = new QPushButton(this);
    btnNext_->setObjectName(QStringLiteral("BtnNext"));
    btnNext_->setDefault(true);
    btnPre_ = new QPushButton(this);
    btnPre_->setObjectName(QStringLiteral("BtnPre"));
    // Without autoDefault, this button and Cancel do not become the default on taking focus, and
    // Return goes on meaning Find Next.
    btnPre_->setAutoDefault(false);
    btnCan_ = new QPushButton(this);
    btnCan_->setObjectName(QStringLiteral("BtnCan"));
    btnCan_->setAutoDefault(false);
    connect(btnNext_, &QPushButton::clicked, this, &TEditFindForm::BtnNextClick);
    connect(btnPre_, &QPushButton::clicked, this, &TEditFindForm::BtnPreClick);
    connect(btnCan_, &QPushButton::clicked, this, &TEditFindForm::BtnCanClick);

    auto *grid = new QGridLayout;
    grid->addWidget(lb1_, 0, 0);
    grid->addWidget(findText_, 0, 1);
    grid->addWidget(caseChk_, 1, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnNext_);
    buttons->addWidget(btnPre_);
    buttons->addWidget(btnCan_);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(411, 100);
    SetHelpContext(this, kHelpContext);
    SetCaption();
}

void TEditFindForm::SetCaption()
{
    setWindowTitle(text(10, 11, 1, "Find"));
    lb1_->setText(text(10, 11, 2, "Fi&nd what"));
    caseChk_->setText(text(10, 11, 3, "Match &case"));
    btnNext_->setText(text(10, 11, 4, "&Find Next"));
    btnPre_->setText(text(10, 11, 5, "Find &Previous"));
    btnCan_->setText(text(0, 1, 2, "&Cancel"));
}

void TEditFindForm::showEvent(QShowEvent *event)
{
    // Taken at each show, so a font changed in the main window meanwhile is picked up.
    if (TMainForm *main = MainForm())
        setFont(main->font());
    QDialog::showEvent(event);
    findText_->setFocus();
    findText_->lineEdit()->selectAll();
}

// Serves a window that is already visible, for which showEvent does not run again. With the old
// text selected, typing replaces it.
void TEditFindForm::ReadyForTyping()
{
    findText_->setFocus();
    findText_->lineEdit()->selectAll();
    // Ctrl+F and the text typed straight after it.
    common::ui::TakeKeysUntilActive(this);
}

QString TEditFindForm::Text() const { return findText_->currentText(); }

bool TEditFindForm::MatchCase() const { return caseChk_->isChecked(); }

QStringList TEditFindForm::History() const
{
    QStringList items;
    for (int i = 0; i < findText_->count(); ++i)
        items << findText_->itemText(i);
    return items;
}

// The newest entry comes first. A text already listed keeps its old place, and case counts: "Tea"
// and "tea" are two entries.
void TEditFindForm::FindTextListAdd(const QString &text)
{
    if (text.isEmpty() || History().contains(text, Qt::CaseSensitive))
        return;
    // Removing and inserting items can change the edit text, so it is saved here and put back
    // below, with repainting off in between.
    const QString current = findText_->currentText();
    findText_->setUpdatesEnabled(false);
    // Drops the oldest entries until one more fits: a full list loses one and is full again after
    // the insert.
    while (findText_->count() >= MaxHistory)
        findText_->removeItem(findText_->count() - 1);
    findText_->insertItem(0, text);
    findText_->setEditText(current);
    findText_->setUpdatesEnabled(true);
}

void TEditFindForm::BtnNextClick()
{
    // Read once before the callback, so the history gets the text that was sought even if the
    // callback changes the box. With no callback set, the text is still recorded.
    const QString t = Text();
    if (OnFindNext)
        OnFindNext(t, MatchCase());
    FindTextListAdd(t);
}

void TEditFindForm::BtnPreClick()
{
    const QString t = Text();
    if (OnFindPrevius)
        OnFindPrevius(t, MatchCase());
    FindTextListAdd(t);
}

void TEditFindForm::BtnCanClick() { hide(); }

} // namespace orvik
