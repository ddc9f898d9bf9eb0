/*
 * Lets the user pick an image number from a grid in which cell n, counted row by row, stands for
 * image n and cell 0 for no image. The constructor builds the controls, ReadInitData sizes the
 * grid from the job's parameters, and drawCell paints each cell on demand. A mouse press sets
 * ChosenImage, and LinkBtnClick copies it to the job state and closes the dialog. Every conversion
 * between number and cell uses columns_, so FormResize recomputes the current cell whenever the
 * width changes. Busy blocks presses, links and resize handling during set-up, during a resize and
 * after accepting.
 */
#include "editors/touch/btnimageform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"
#include "common/texttable.h"
#include "controls/stringgridex.h"
#include "editors/touch/core/gbutton.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/core/touchlayout.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace editors {

namespace {

// The lowest byte is red and the third is blue: 0xC08040 becomes red 0x40, green 0x80, blue 0xC0.
QColor toQColor(touch::ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

TEditBtnImageForm::TEditBtnImageForm(QWidget* owner, int caller, int imageNo) : QDialog(owner), Caller(caller)
{
    setObjectName(QStringLiteral("EditBtnImageForm"));
    setWindowTitle(common::FormText(10, 206, 11));
    setMinimumSize(500, 500);

    grid_ = new controls::TStringGridEx(this);
    grid_->setObjectName(QStringLiteral("GBtnImgGrid"));
    grid_->setFixedRows(0);
    grid_->setFixedCols(0);
    // Default drawing is off because drawCell does the painting.
    grid_->setDefaultDrawing(false);
    grid_->setSortOps(controls::soNon);
    // Image slots of the model's size: no column is widened by hand.
    grid_->setOptions(grid_->Options() & ~(controls::goEditing | controls::goRangeSelect | controls::goColSizing));
    grid_->setColor(QColor(0xC0, 0xC0, 0xC0));
    // Selecting a cell only records its position; ChosenImage is changed by the mouse press
    // handler.
    grid_->OnSelectCell = [this](int col, int row, bool&) {
        GridSelCol = col;
        GridSelRow = row;
    };
    grid_->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& rect, controls::TGridDrawState) {
        drawCell(p, col, row, rect);
    };
    grid_->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        int col = 0, row = 0;
        grid_->MouseToCell(x, y, col, row);
        GBtnImgGridMouseDown(col, row);
    };
    // A double click acts as Link and relies on the press before it having chosen the image.
    grid_->OnDblClick = [this] { LinkBtnClick(); };
    grid_->OnTopLeftChanged = [this] { grid_->viewport()->update(); };

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(bottom);
    imgNameLb_ = new QLabel(bottom);
    imgNameLb_->setObjectName(QStringLiteral("ImgNameLb"));
    QFont big = imgNameLb_->font();
    big.setPixelSize(24);
    imgNameLb_->setFont(big);
    row->addWidget(imgNameLb_, 1);
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, bottom);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, Qt would make a focused button the default one, and Enter could then press
        // something other than Link.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    linkBtn_ = button("LinkBtn", QStringLiteral("Link"));
    linkBtn_->setDefault(true);
    noLinkBtn_ = button("NoLinkBtn", QStringLiteral("No Link"));
    cancelBtn_ = button("CancelBtn", QStringLiteral("Cancel"));
    connect(linkBtn_, &QPushButton::clicked, this, &TEditBtnImageForm::LinkBtnClick);
    connect(noLinkBtn_, &QPushButton::clicked, this, &TEditBtnImageForm::NoLinkBtnClick);
    connect(cancelBtn_, &QPushButton::clicked, this, &TEditBtnImageForm::CancelBtnClick);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(grid_, 1);
    outer->addWidget(bottom);
    resize(740, 737);
    // Runs the layout now, so the grid has its real width when ReadInitData works out the columns.
    outer->activate();

    Busy = true;   // no resize handling while set up
    ReadInitData();
    // The start number also goes to the job state here, so cancelling has nothing to write.
    ChosenImage = imageNo;
    (caller == 1 ? orvik::jobState().BtnImageNo2 : orvik::jobState().BtnImageNo) = imageNo;
    if (imageNo <= 0) {
        CurCol = CurRow = 0;
        imgNameLb_->clear();
    } else {
        // With 6 columns, image 14 lies in column 2 of row 2, since 14 = 2 * 6 + 2.
        CurCol = imageNo % columns_;
        CurRow = imageNo / columns_;
        imgNameLb_->setText(QStringLiteral("Image %1").arg(imageNo));
    }
    // Previous and current cell start out equal, as nothing has been chosen yet.
    PrevCol = CurCol;
    PrevRow = CurRow;
    if (CurRow != 0)
        grid_->GotoCell(CurCol, CurRow);
    Busy = false;
}

int TEditBtnImageForm::clientWidth() const
{
    // The vertical scroll bar is kept out of the width: the set nearly always scrolls.
    const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    // Never negative, even while the grid is narrower than the scroll bar.
    return std::max(0, grid_->contentsRect().width() - bar);
}

// Must run before anything that uses columns_ or the image size. It needs the grid laid out,
// because the column count depends on its width.
void TEditBtnImageForm::ReadInitData()
{
    const touch::ImageSet set = touch::ImageSetForParams(orvik::GetParaText(1213), orvik::GetParaText(1214));
    depth_ = int(common::EcrColorDepthFromParam(orvik::GetParaText(1213)));
    ImageCount = set.count;
    ImageWidth = set.width;
    ImageHeight = set.height;
    ImagePrefix = set.prefix;
    ImageExt = ".bmp";
    // 8 more than the image in each direction leaves a margin of 4 on each side, matching the
    // offset in PlacePicture.
    grid_->setDefaultColWidth(ImageWidth + 8);
    grid_->setDefaultRowHeight(ImageHeight + 8);
    columns_ = touch::ImageGridColumns(clientWidth(), ImageWidth);
    grid_->setColCount(columns_);
    grid_->setRowCount(touch::ImageGridRows(ImageCount, columns_));
    ImageFolder = touch::ImageFolder(orvik::jobState().ProgramDir);
    // Copied once, so later changes to the job lists do not show in an open dialog. Both lists
    // start with image 1 at index 0.
    ColorList = orvik::jobTables().Lists.GButtonList3.items;
    AlignList = orvik::jobTables().Lists.GButtonList4.items;
}

void TEditBtnImageForm::drawCell(QPainter& p, int col, int row, const QRect& rect)
{
    // In a grid of 6 columns, column 3 of row 2 is image 15.
    const int n = col + row * columns_;
    // Cells after the last image in the final row are painted plain grey.
    if (n > ImageCount) {
        p.fillRect(rect, QColor(0xC0, 0xC0, 0xC0));
        return;
    }
    ImageCellLook look;
    look.image = n;
    look.cursor = col == CurCol && row == CurRow;
    look.focused = look.cursor;
    look.slotWidth = ImageWidth;
    look.slotHeight = ImageHeight;
    look.pickerNumber = true;
    // pointSize() is -1 for a font set in pixels, so 8 stands in for it.
    look.windowFontSize = font().pointSize() > 0 ? font().pointSize() : 8;
    // Cell 0 has no file, colour or alignment and is painted from the look's defaults.
    if (n >= 1) {
        const std::string file = ImageFolder + ImagePrefix + touch::ImageNoText(n) + ImageExt;
        look.picture = pictures_.Picture(QFile::decodeName(QByteArray::fromStdString(file)));
        // An image beyond the list gets empty colour text; the second argument of EcrHexToColor
        // supplies colour code 0x92 as the fallback.
        const std::string colour = size_t(n - 1) < ColorList.size() ? ColorList[size_t(n - 1)] : std::string();
        look.background = toQColor(touch::EcrHexToColor(
            colour, touch::EcrCodeToColor(0x92, common::EcrColorDepth(depth_)), common::EcrColorDepth(depth_)));
        look.align = size_t(n - 1) < AlignList.size() ? AlignList[size_t(n - 1)] : std::string();
    }
    PaintImageCell(p, rect, look);
}

void TEditBtnImageForm::updateCell(int col, int row)
{
    grid_->viewport()->update(grid_->CellRect(col, row));
}

void TEditBtnImageForm::GBtnImgGridMouseDown(int col, int row)
{
    if (Busy || col < 0 || row < 0)
        return;
    const int n = col + row * columns_;
    if (n > ImageCount)
        return;   // a blank cell after the last image chooses nothing
    GridSelCol = col;
    GridSelRow = row;
    // The old cell is saved before it is overwritten, so that both can be repainted and the cursor
    // mark leaves the old one.
    PrevCol = CurCol;
    PrevRow = CurRow;
    CurCol = col;
    CurRow = row;
    ChosenImage = n;
    imgNameLb_->setText(QStringLiteral("Image %1").arg(n));
    updateCell(PrevCol, PrevRow);
    updateCell(CurCol, CurRow);
}

void TEditBtnImageForm::storeResult()
{
    (Caller == 1 ? orvik::jobState().BtnImageNo2 : orvik::jobState().BtnImageNo) = ChosenImage;
}

void TEditBtnImageForm::LinkBtnClick()
{
    if (Busy)
        return;
    storeResult();
    // Stays set after accepting, so a further click or key press cannot store a result again.
    Busy = true;
    accept();
}

void TEditBtnImageForm::NoLinkBtnClick()
{
    if (Busy)
        return;
    // 0 means no image; going through LinkBtnClick stores and accepts it like any other choice.
    ChosenImage = 0;
    LinkBtnClick();
}

// Nothing to undo: the job state still holds the start number, because only LinkBtnClick writes a
// choice to it.
void TEditBtnImageForm::CancelBtnClick() { reject(); }

void TEditBtnImageForm::FormResize()
{
    if (Busy)
        return;
    // Held so that a resize set off by the grid changes below does not start this method again.
    Busy = true;
    columns_ = touch::ImageGridColumns(clientWidth(), ImageWidth);
    grid_->setColCount(columns_);
    grid_->setRowCount(touch::ImageGridRows(ImageCount, columns_));
    PrevCol = CurCol;
    PrevRow = CurRow;
    // The image stays chosen and only its cell moves: image 14 goes from column 2, row 2 with 6
    // columns to column 6, row 1 with 8. A negative number counts as cell 0.
    CurCol = std::max(ChosenImage, 0) % columns_;
    CurRow = std::max(ChosenImage, 0) / columns_;
    if (CurRow < grid_->RowCount())
        grid_->FocusCell(CurCol, CurRow);
    grid_->viewport()->update();
    Busy = false;
}

void TEditBtnImageForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Until ReadInitData has set the image width there is no cell size to work out columns from.
    if (grid_ && ImageWidth > 0)
        FormResize();
}

bool TEditBtnImageForm::Execute(QWidget* owner, int caller, int imageNo)
{
    TEditBtnImageForm form(owner, caller, imageNo);
    return form.exec() == QDialog::Accepted;
}

}  // namespace editors
