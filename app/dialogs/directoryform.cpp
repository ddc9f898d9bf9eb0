/*
 * Shows a small dialog that edits one folder path, the default directory kept in the job state.
 * The constructor builds and wires the widgets, then FormCreate fills in the captions and the
 * stored path. The path box holds the working value: the browse button and setDirectory write to
 * it, and OK reads it back, checks it and only then stores it and closes. Cancel leaves the job
 * state as it was. The derived dialog adds a title, a mode number and the choice of help page.
 */
#include "directoryform.h"

#include "app/core/jobstate.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/ui/dialogservice.h"
#include "controls/labelbuddies.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace orvik {

namespace {

// The page of this dialog in the program's help, and in the library's help
// when the dialog is shown with that help file.
constexpr int kHelpContext = 148;
constexpr int kLibraryHelpContext = 50;

} // namespace

TDirectoryForm::TDirectoryForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DirectoryForm"));
    directoryLb_ = new QLabel(this);
    directoryLb_->setObjectName(QStringLiteral("DirectoryLb"));
    directoryEdit_ = new QLineEdit(this);
    directoryEdit_->setObjectName(QStringLiteral("DirectoryEdit"));
    browseBtn_ = new QToolButton(this);
    browseBtn_->setObjectName(QStringLiteral("DirectoryEditButton"));
    browseBtn_->setText(QStringLiteral("..."));
    okBtn_ = new QPushButton(this);
    okBtn_->setObjectName(QStringLiteral("OkBtn"));
    okBtn_->setDefault(true);
    cancelBtn_ = new QPushButton(this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    helpBtn_ = new QPushButton(this);
    helpBtn_->setObjectName(QStringLiteral("HelpBtn"));

    auto *edit = new QHBoxLayout;
    edit->setSpacing(0);
    edit->addWidget(directoryEdit_);
    edit->addWidget(browseBtn_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okBtn_);
    buttons->addWidget(cancelBtn_);
    buttons->addWidget(helpBtn_);
    auto *layout = new QGridLayout(this);
    layout->addWidget(directoryLb_, 0, 0);
    layout->addLayout(edit, 1, 0);
    layout->addLayout(buttons, 2, 0);
    resize(440, sizeHint().height());

    // An empty answer from the folder picker leaves the path in the box as it was.
    connect(browseBtn_, &QToolButton::clicked, this, [this] {
        const QString folder = common::ui::DialogService::folder(this, directoryLb_->text(), directory());
        if (!folder.isEmpty())
            setDirectory(folder);
    });
    connect(okBtn_, &QPushButton::clicked, this, &TDirectoryForm::OkBtnClick);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    // helpContext_ is read at the click, not here: it is still 0 while this constructor runs, and
    // the derived constructor sets it later.
    connect(helpBtn_, &QPushButton::clicked, this, [this] { ShowHelpContext(helpContext_); });
    // Comes last, because it writes to the widgets made above.
    FormCreate();
}

void TDirectoryForm::FormCreate()
{
    directoryLb_->setText(FormText(10, 205, 2));
    // A screen reader names the path box by the label above it.
    directoryLb_->setBuddy(directoryEdit_);
    directoryEdit_->setAccessibleName(controls::ShownCaption(directoryLb_->text()));
    okBtn_->setText(FormText(0, 1, 1));
    cancelBtn_->setText(FormText(0, 1, 2));
    helpBtn_->setText(FormText(0, 1, 4));
    // The job state keeps the path as bytes in the file-name encoding, so it is decoded here and
    // encoded again in OkBtnClick.
    setDirectory(QFile::decodeName(jobState().DefaultDir.c_str()));
}

QString TDirectoryForm::directory() const { return directoryEdit_->text(); }
void TDirectoryForm::setDirectory(const QString &path) { directoryEdit_->setText(path); }

// An empty box is refused as well, since isDir is false for an empty path.
void TDirectoryForm::OkBtnClick()
{
    // A folder that is not there would only become the next file dialog's
    // file name: it is refused and the dialog stays open.
    if (!QFileInfo(directory()).isDir()) {
        common::ui::DialogService::error(this, windowTitle(),
                                         tr("%1\nThis folder does not exist.").arg(directory()));
        directoryEdit_->setFocus();
        return;
    }
    // Reached only with an existing folder; the job state changes before accept ends the dialog.
    jobState().DefaultDir = QFile::encodeName(directory()).toStdString();
    accept();
}

TDefDirectory::TDefDirectory(int mode, QWidget *parent) : TDirectoryForm(parent), mode_(mode)
{
    setObjectName(QStringLiteral("DefDirectory"));
    setWindowTitle(FormText(10, 205, 1));
    const QString helpFile = QFileInfo(HelpSystem::instance().helpFile()).fileName();
    // Only the file name counts, in either case: a path ending in /ORVIK.CHM gives page 148,
    // another help file gives page 50.
    helpContext_ = helpFile.compare(QLatin1String("orvik.chm"), Qt::CaseInsensitive) == 0 ? kHelpContext
                                                                                         : kLibraryHelpContext;
    SetHelpContext(this, helpContext_);
}

} // namespace orvik
