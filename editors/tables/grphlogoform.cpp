/*
 * Keeps one graphic logo as a one-bit bitmap in logo_, which the record reader, the BMP dialogs,
 * the preview and the record writer all share. DispControl takes the bitmap size from the layout,
 * and SetCaption then calls readLogo, which must come before the first record because it makes the
 * blank bitmap and the stream reader. Each record then passes through SetDataToGrid into the
 * reader and on to the preview. Opening a BMP replaces the bitmap and marks the window modified;
 * WriteRecords later turns it into one record per pixel row. Switching between the upper and lower
 * logo settles pending changes first, then repeats the reading under the other record code.
 */
#include "editors/tables/grphlogoform.h"
#include "app/core/savereads.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace editors {

using common::ui::DialogService;

namespace {

constexpr int kUpperLogo = 411;
constexpr int kLowerLogo = 426;
constexpr const char* kDialogKey = "Edit_Grph_Logo";

FrameSettings settings()
{
    FrameSettings s;
    s.RecordCode = kUpperLogo;
    s.Title = {10, 113, 1, "Graphic Logo"};
    s.HelpContext = 44;
    s.Parser = LayoutParser::Plain;
    // There is no grid to fill: the records that reach SetDataToGrid go into the bitmap instead.
    s.HasGrid = false;
    s.InitDataFallback = false;
    s.Font = FontScope::Window;
    return s;
}

QString filter() { return Text({10, 113, 4, "Monochrome Bitmap(*.bmp)|*.bmp"}); }

}  // namespace

TEditGrphLogoForm::TEditGrphLogoForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, settings())
{
    resize(360, 300);
}

job::EditorBase* TEditGrphLogoForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditGrphLogoForm(host, cls, entry);
}

void TEditGrphLogoForm::DispControl()
{
    // Without a logo item in the layout logoKind_ stays 0, so SetDataToGrid feeds nothing and
    // WriteRecords writes nothing.
    if (const orvik::ParaField* t = orvik::LastLogoItem(ExParList())) {
        int w = 0, h = 0;
        orvik::GrphLogoSize(t->Width, orvik::GetParaOptionBits(1330), w, h);
        logo_ = orvik::LogoBitmap(w, h);
        logoKind_ = t->Count;
    }
    // The lower logo only when the model offers it and has its record.
    lowerChoice_ = orvik::GetParaText(1215) == "1" && orvik::FindParaIndex(kLowerLogo) >= 0;

    auto* outer = new QVBoxLayout(EditPane());
    auto* buttons = new QHBoxLayout;
    opnBtn_ = new QToolButton(EditPane());
    opnBtn_->setObjectName(QStringLiteral("OpnBtn"));
    opnBtn_->setToolTip(QStringLiteral("OPEN"));
    connect(opnBtn_, &QToolButton::clicked, this, [this] { OpnBtnClick(); });
    savBtn_ = new QToolButton(EditPane());
    savBtn_->setObjectName(QStringLiteral("SavBtn"));
    savBtn_->setToolTip(QStringLiteral("SAVE"));
    connect(savBtn_, &QToolButton::clicked, this, [this] { SavBtnClick(); });
    buttons->addWidget(opnBtn_);
    buttons->addWidget(savBtn_);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    typBox_ = new QGroupBox(EditPane());
    typBox_->setObjectName(QStringLiteral("LogoTypRGBox"));
    typGroup_ = new QButtonGroup(typBox_);
    auto* typLayout = new QHBoxLayout(typBox_);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(typBox_);
        b->setObjectName(QStringLiteral("LogoTypRGBox%1").arg(i));
        typGroup_->addButton(b, i);
        typLayout->addWidget(b);
    }
    // Matches the initial logoIndex_ of 0. setChecked does not emit idClicked, so neither this nor
    // the later calls that put the choice back run LogoTypRGBoxClick.
    typGroup_->button(0)->setChecked(true);
    connect(typGroup_, &QButtonGroup::idClicked, this, [this](int i) { LogoTypRGBoxClick(i); });
    typBox_->setVisible(lowerChoice_);
    outer->addWidget(typBox_);

    auto* panel = new QWidget(EditPane());
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    panel->setPalette(pal);
    auto* panelLayout = new QVBoxLayout(panel);
    image_ = new QLabel(panel);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(image_);
    outer->addWidget(panel, 1);
}

void TEditGrphLogoForm::SetCaption()
{
    opnBtn_->setText(Text({10, 113, 2, "&Open"}));
    savBtn_->setText(Text({10, 113, 3, "&Save"}));
    typGroup_->button(0)->setText(QStringLiteral("Upper Graphic Logo"));
    typGroup_->button(1)->setText(QStringLiteral("Lower Graphic Logo"));
    // The frame reads the first logo right after this.
    readLogo();
}

void TEditGrphLogoForm::readLogo()
{
    // Same size, but blank, so no pixels of the logo shown before survive. The reader is made
    // after the bitmap and starts again at its first pixel; a reader kept from an earlier pass
    // would go on from where that one ended.
    logo_ = orvik::LogoBitmap(logo_.Width, logo_.Height);
    lineCount_ = 0;
    reader_ = std::make_unique<orvik::LogoStreamReader>(logo_);
    showLogo();
}

void TEditGrphLogoForm::SetDataToGrid(const orvik::TPresetDat& data, int)
{
    // Counts every record that arrives, also those of a kind that is not drawn.
    ++lineCount_;
    // Only kind 1 is decoded. The reader is missing once a BMP has been loaded, so a record that
    // came in without readLogo first could not draw over the loaded picture.
    if (logoKind_ == 1 && reader_)
        reader_->feed(data.Data);
    showLogo();
}

void TEditGrphLogoForm::showLogo()
{
    // A logo without a size clears the picture rather than building an empty QImage.
    if (!image_ || logo_.Width <= 0 || logo_.Height <= 0) {
        if (image_)
            image_->clear();
        return;
    }
    // A Format_Mono image holds indexes into a two-entry colour table: 0 is paper white, 1 is
    // printed black. QImage leaves new pixels undefined, so the fill with 0 is needed before the
    // set pixels are drawn.
    QImage img(logo_.Width, logo_.Height, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int y = 0; y < logo_.Height; ++y)
        for (int x = 0; x < logo_.Width; ++x)
            if (logo_.pixel(x, y))
                img.setPixel(x, y, 1);
    image_->setPixmap(QPixmap::fromImage(img));
}

void TEditGrphLogoForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Mirrors the test in SetDataToGrid: a kind that was never decoded must not be written back as
    // a blank logo.
    if (logoKind_ != 1)
        return;
    // Record numbers start at 1 and pixel rows at 0, so a logo 3 rows high gives records 1, 2 and
    // 3.
    for (int y = 0; y < logo_.Height; ++y)
        out.push_back({y + 1, orvik::LogoRowData(logo_, y)});
}

QString TEditGrphLogoForm::startFolder(const char* section) const
{
    const QString stored = QString::fromStdString(orvik::jobState().DialogFolder(section, kDialogKey));
    return stored;
}

void TEditGrphLogoForm::OpnBtnClick()
{
    const QString file = DialogService::openFileName(this, QString(), startFolder("OpenDialog"), filter());
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        DialogService::error(this, windowTitle(), f.errorString());
        return;
    }
    const QByteArray bytes = f.readAll();
    // Read into a separate bitmap, so that a refused file leaves the logo shown as it was.
    orvik::LogoBitmap loaded;
    switch (orvik::ReadMonoBmp(std::string_view(bytes.constData(), size_t(bytes.size())), logo_.Width, logo_.Height,
                               loaded)) {
    case orvik::BmpReadResult::NotBitmap:
        DialogService::error(this, windowTitle(),
                             QStringLiteral("%1 is not a valid bitmap file.").arg(QFileInfo(file).fileName()));
        return;
    case orvik::BmpReadResult::WrongFormat:
        DialogService::error(this, windowTitle(),
                             Text({10, 901, 109, "This BMP file is not \"Monochrome\" & ["})
                                 + QString::number(logo_.Width) + QStringLiteral(" x ")
                                 + QString::number(logo_.Height) + Text({10, 901, 110, "] Size."}));
        // Leaves the switch, not the method: the file was a bitmap, so its folder is still
        // remembered below, while a file that is no bitmap returns before that.
        break;
    case orvik::BmpReadResult::Ok:
        logo_ = loaded;
        // The bitmap no longer comes from the record stream, so the reader goes; readLogo makes a
        // new one when the records are read again.
        reader_.reset();
        showLogo();
        MarkModified();
        break;
    }
    orvik::jobState().StoreDialogFolder("OpenDialog", kDialogKey, file.toStdString());
}

void TEditGrphLogoForm::SavBtnClick()
{
    const QString file = DialogService::saveFileName(this, QString(), startFolder("SaveDialog"), filter());
    if (file.isEmpty())
        return;
    const std::string bytes = orvik::WriteMonoBmp(logo_);
    // One whole rewrite: a full disk leaves the old bitmap, never a cut one.
    QString error;
    if (!common::ReplaceFileAtomic(file, bytes, common::kModeShared, &error)) {
        DialogService::error(this, windowTitle(), error);
        return;
    }
    orvik::jobState().StoreDialogFolder("SaveDialog", kDialogKey, file.toStdString());
}

void TEditGrphLogoForm::LogoTypRGBoxClick(int index)
{
    // logoIndex_ is the logo really loaded, while the radio button has already moved when this
    // runs. That is why each way out that gives up the switch must set the button back to
    // logoIndex_.
    if (index == logoIndex_)
        return;
    if (Modified()) {
        // Pending changes belong to the logo shown: asked as on closing.
        const auto answer = AskSaveChanges(this, EdfFile());
        if (answer == QMessageBox::Yes) {
            // Written to wait for the next save, with the records they were laid over.
            const orvik::SaveReads save;
            if (!WriteModDataShowingError(*this)) {
                // The write failed and the changes are still pending, so the window stays on the
                // logo they belong to.
                typGroup_->button(logoIndex_)->setChecked(true);
                return;
            }
        } else if (answer == QMessageBox::No) {
            ClearModified();
        } else {
            typGroup_->button(logoIndex_)->setChecked(true);
            return;
        }
    }
    logoIndex_ = index;
    typGroup_->button(index)->setChecked(true);
    // The record code must change before readLogo and SetData, since the reading that follows is
    // for the chosen logo.
    SetRecordCode(index == 1 ? kLowerLogo : kUpperLogo);
    readLogo();
    {
        // The reading fills the window and is no edit by the user, so it runs with the updating
        // mark set.
        UpdatingScope scope(*this);
        SetData(EdfFile());
    }
    showLogo();
}

}  // namespace editors
