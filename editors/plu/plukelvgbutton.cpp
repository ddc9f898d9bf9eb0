// The graphic-button page of the large-register PLU window: the image number
// of the g field, its preview and the image picker.
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/touch/btnimageform.h"
#include "editors/touch/core/gbutton.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/core/touchlayout.h"
#include "editors/touch/gbuttonpaint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>

namespace editors {

using pluparts::ZeroPadded;

namespace {

QColor toQColor(touch::ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }


// The preview is one and a half times the button.
int previewWidth(const touch::ImageSet& set) { return set.width * 3 / 2; }
int previewHeight(const touch::ImageSet& set) { return set.height * 3 / 2; }

}  // namespace

void TEditPluKelvForm::UploadBmp(int number)
{
    if (!preGBtnImg_)
        return;
    const int width = table_ ? std::max(table_->Context().WidthOf('g'), 1) : 4;
    const std::string text = ZeroPadded(std::to_string(number), width);
    // The colour and position controls serve a shown image with a colour
    // and position record only; after the model's last one they say why.
    const QString why = QString::fromStdString(imageAttrs_.NoAttrReason(number));
    for (QWidget* control : {static_cast<QWidget*>(colorBtn_), static_cast<QWidget*>(positionBtn_),
                             static_cast<QWidget*>(btnColorGrid_)})
        if (control) {
            control->setEnabled(number > 0 && images_.width > 0 && why.isEmpty());
            control->setToolTip(why);
        }
    if (number <= 0 || images_.width <= 0) {
        imgNameLb_->clear();
        QPixmap blank(std::max(previewWidth(images_), 1), std::max(previewHeight(images_), 1));
        blank.fill(palette().button().color());
        preGBtnImg_->setPixmap(blank);
        return;
    }
    imgNameLb_->setText(QStringLiteral("Image ") + QString::fromStdString(text));
    const auto depth = common::EcrColorDepthFromParam(orvik::GetParaText(1213));
    const std::size_t i = std::size_t(number - 1);
    const auto& colours = imageAttrs_.ImageColors;
    const auto& aligns = imageAttrs_.ImageAligns;
    const std::string colour = i < colours.size() ? colours[i] : std::string();
    const std::string align = i < aligns.size() ? aligns[i] : std::string();
    // The button: its background colour (146 when the code is no hexadecimal), the picture over it.
    QImage button(images_.width, images_.height, QImage::Format_RGB32);
    button.fill(toQColor(touch::EcrHexToColor(colour, touch::EcrCodeToColor(146, depth), depth)));
    static SlotImageCache pictures;
    const std::string file = touch::ImageFileName(common::ProgramFolder().toStdString(), images_.prefix, number);
    if (const QImage* picture = pictures.Picture(QFile::decodeName(QByteArray::fromStdString(file)))) {
        const bool full = picture->width() >= images_.width && picture->height() >= images_.height;
        const int x = full || align == "00" ? 0 : (images_.width - picture->width()) / 2;
        QPainter p(&button);
        p.drawImage(x, 0, *picture);
    }
    preGBtnImg_->setPixmap(QPixmap::fromImage(
        button.scaled(previewWidth(images_), previewHeight(images_), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TEditPluKelvForm::GBtnEBoxChange()
{
    if (Updating() || !table_ || CurRow() < 1 || CurRow() > table_->PluCount())
        return;
    UpdatingScope scope(*this);
    int n = gBtnEdt_->value();
    if (n > images_.count) {
        n = 0;
        gBtnEdt_->setValue(0);
    }
    UploadBmp(n);
    const std::string text = ZeroPadded(std::to_string(n), table_->Context().WidthOf('g'));
    if (cell('g') == text)
        return;
    setCell('g', 0, text);
    markRow();
    markImage(n);
}

// An image a PLU takes, or whose colour or position changed, has its 5160
// line written by the next save.
void TEditPluKelvForm::markImage(int number)
{
    if (number >= 1)
        imageAttrs_.SetImageColor(number, imageAttrs_.ImageColor(number));
}

void TEditPluKelvForm::PositionBtnClick()
{
    const int n = gBtnEdt_ ? gBtnEdt_->value() : 0;
    if (n <= 0 || !table_ || CurRow() < 1 || CurRow() > table_->PluCount())
        return;
    imageAttrs_.TogglePosition(n);
    markRow();
    UploadBmp(n);
}

void TEditPluKelvForm::BtnColorGridChange()
{
    if (btnColorGrid_)
        setImageColor(btnColorGrid_->BackgroundColor());
}

void TEditPluKelvForm::ColorBtnClick()
{
    const int n = gBtnEdt_ ? gBtnEdt_->value() : 0;
    if (n <= 0 || !table_ || CurRow() < 1 || CurRow() > table_->PluCount())
        return;
    const auto depth = common::EcrColorDepthFromParam(orvik::GetParaText(1213));
    const std::size_t i = std::size_t(n - 1);
    const std::string code = i < imageAttrs_.ImageColors.size() ? imageAttrs_.ImageColors[i] : std::string();
    QColor value = toQColor(touch::EcrHexToColor(code, touch::EcrCodeToColor(146, depth), depth));
    if (common::ui::DialogService::color(this, QString(), value))
        setImageColor(value);
}

// The background colour of the shown image as the register's colour code.
void TEditPluKelvForm::setImageColor(const QColor& c)
{
    const int n = gBtnEdt_ ? gBtnEdt_->value() : 0;
    if (n <= 0 || !table_ || CurRow() < 1 || CurRow() > table_->PluCount())
        return;
    const touch::ColorRef ref = touch::ColorRef(c.red()) | (touch::ColorRef(c.green()) << 8) |
                                (touch::ColorRef(c.blue()) << 16);
    const auto depth = common::EcrColorDepthFromParam(orvik::GetParaText(1213));
    imageAttrs_.SetImageColor(n, touch::ColorToEcrHex(ref, depth));
    markRow();
    UploadBmp(n);
}

void TEditPluKelvForm::GBtnImgPBtnClick()
{
    if (!table_ || CurRow() < 1 || CurRow() > table_->PluCount())
        return;
    orvik::DataLists& lists = orvik::jobTables().Lists;
    // The picker draws the images with the colours and alignments of the job.
    orvik::ReplaceJobList(lists.GButtonList3, imageAttrs_.ImageColors);
    orvik::ReplaceJobList(lists.GButtonList4, imageAttrs_.ImageAligns);
    int n = 0;
    if (table_->Context().ColumnOf('g') > 0) {
        const auto v = common::DecimalValue(cell('g'), false);
        n = v ? *v : 1;
    }
    TEditBtnImageForm::Execute(this, 2, n);
    gBtnEdt_->setValue(orvik::jobState().BtnImageNo);
    GBtnEBoxChange();
}

// The key "0" on the image number gives image 0.
void TEditPluKelvForm::GBtnEBoxKeyDown()
{
    gBtnEdt_->setValue(0);
    GBtnEBoxChange();
}

bool TEditPluKelvForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gBtnEdt_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_0) {
        GBtnEBoxKeyDown();
        return true;
    }
    if (watched == preGBtnImg_ && event->type() == QEvent::MouseButtonDblClick) {
        GBtnImgPBtnClick();
        return true;
    }
    // The grid taking the focus from another control gives the page back to
    // its field (the focus coming back to it from the window's frame is no
    // entry: the user's page stays).
    if (watched == Grid() && event->type() == QEvent::FocusIn && table_ && !Updating() && focused_ != Grid()) {
        pageLocked_ = false;
        DataGridClick();
    }
    return EditorFrame::eventFilter(watched, event);
}

}  // namespace editors
