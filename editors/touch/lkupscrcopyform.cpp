/*
 * Builds a dialog with two combo boxes, lists in both the same look-up names read from the job's
 * main EDF, and hands the two chosen positions to the owning editor. The constructor creates the
 * widgets first and then calls FormCreate, which sets their texts and fills the lists. Both lists
 * grow in the same step, so one index means the same look-up in either. That zero-based index, not
 * the name, is what OkBtnClick passes on.
 */
#include "editors/touch/lkupscrcopyform.h"

#include "app/core/jobstate.h"
#include "app/core/presetline.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "editors/frame/editorframe.h"
#include "editors/touch/touchform.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace touch {

using editors::Text;

TEditLkupScrCopyForm::TEditLkupScrCopyForm(TEditTouchTovelForm &owner)
    : QDialog(&owner), owner_(owner)
{
    setObjectName(QStringLiteral("TEditLkupScrCopyForm"));
    auto *grid = new QGridLayout(this);
    stLb_ = new QLabel(this);
    edLb_ = new QLabel(this);
    stLkupCb_ = new QComboBox(this);
    stLkupCb_->setObjectName(QStringLiteral("StLkupCb"));
    edLkUpCb_ = new QComboBox(this);
    edLkUpCb_->setObjectName(QStringLiteral("EdLkUpCb"));
    okBtn_ = new QPushButton(this);
    okBtn_->setObjectName(QStringLiteral("OkBtn"));
    canBtn_ = new QPushButton(this);
    canBtn_->setObjectName(QStringLiteral("CanBtn"));
    grid->addWidget(stLb_, 0, 0);
    grid->addWidget(stLkupCb_, 0, 1);
    grid->addWidget(edLb_, 1, 0);
    grid->addWidget(edLkUpCb_, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okBtn_);
    buttons->addWidget(canBtn_);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(okBtn_, &QPushButton::clicked, this, &TEditLkupScrCopyForm::OkBtnClick);
    connect(canBtn_, &QPushButton::clicked, this, &TEditLkupScrCopyForm::CanBtnClick);
    FormCreate();
}

void TEditLkupScrCopyForm::FormCreate()
{
    const orvik::JobState &js = orvik::jobState();
    QFont f(common::DecodeText(js.Font.name));
    // Qt takes only point sizes above zero, so a stored size of 0 or less becomes 1.
    f.setPointSize(std::max(1, js.Font.size));
    setFont(f);
    SetCaption();
    // The look-up PLUs of the main EDF: the first field of every 7004 line that holds a TAB.
    std::vector<std::string> lines;
    common::ReadTextLines(QFile::decodeName(QByteArray::fromStdString(js.EdfPath)), lines,
                          common::LineEnd::StopAtCtrlZ);
    orvik::TPresetDat rec;
    for (const std::string &line : lines) {
        orvik::ParsePresetLine(line, rec);
        if (rec.FileCode != 7004)
            continue;
        const size_t tab = rec.Data.find('\t');
        if (tab == std::string::npos)
            continue;
        // The name runs from the second character up to the TAB: with "1Milk" before the TAB, the
        // TAB is at 5 and substr(1, 4) gives "Milk". A TAB at 0 gives an empty name, which is
        // still added and takes a position.
        const QString name = common::DecodeText(rec.Data.substr(rec.Data.empty() ? 0 : 1, tab == 0 ? 0 : tab - 1));
        stLkupCb_->addItem(name);
        edLkUpCb_->addItem(name);
    }
    // With no look-up found the index is -1, which OkBtnClick does not pass on to the copy.
    stLkupCb_->setCurrentIndex(stLkupCb_->count() > 0 ? 0 : -1);
    edLkUpCb_->setCurrentIndex(edLkUpCb_->count() > 0 ? 0 : -1);
}

void TEditLkupScrCopyForm::SetCaption()
{
    setWindowTitle(Text({10, 196, 2, "Look Up Screen Copy"}));
    stLb_->setText(Text({10, 196, 3, "Start Look Up Screen No. :"}));
    edLb_->setText(Text({10, 196, 4, "End Look Up Screen No. :"}));
    okBtn_->setText(Text({0, 1, 21, "Co&py"}));
    canBtn_->setText(Text({0, 1, 2, "&Cancel"}));
}

void TEditLkupScrCopyForm::OkBtnClick()
{
    StartScreen = stLkupCb_->currentIndex();
    EndScreen = edLkUpCb_->currentIndex();
    // At most one touch editor is open: the one that opened the dialog.
    if (owner_.ClassName() == QLatin1String("TEditTouchTovelLookUp2") && StartScreen >= 0 && EndScreen >= 0)
        owner_.State().CopyLkupScreenJob(StartScreen, EndScreen);
    // The dialog closes as accepted even when the test above let no copy run.
    accept();
}

} // namespace touch
