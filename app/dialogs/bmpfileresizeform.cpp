/*
 * Loads a bitmap, resizes or trims it to a model's picture size and saves the result. An upload
 * draws the picture, fitted to the display area, into the hidden TempImage, which stays the clean
 * copy: OImage shows it with a selection frame on top, and copyNewImage stretches its SourceRect
 * part into NewImage and the double-size PreImage. A change of type, model or selection leads to
 * ModeRGBoxClick, which gets the source part and the new size from ComputeResize. DrawImage sets
 * NewRect and PreviewRect back to the full target, so it has to run before a smaller size is
 * stored there.
 */
#include "app/dialogs/bmpfileresizeform.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/helpsystem.h"
#include "common/ui/dialogservice.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

using common::ui::DialogService;
using corefiles::bytesPath;
using corefiles::qpath;
namespace br = bmpresize;

constexpr int kMargin = 8;
constexpr int kPanelWidth = 239;
constexpr int kModeHeight = 64;
constexpr int kNewSizeHeight = 70;
const char *const kFilter = "BMP File(*.BMP)|*.bmp";
const char *const kNotBitmap = "This file is not Bitmap file.";

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 18);
    return l;
}

// The width comes from the parent, so the parent must have its final geometry before its buttons
// are made.
QPushButton *button(const QString &text, const char *name, QWidget *parent, int y)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(20, y, parent->width() - 40, 28);
    return b;
}

// Marks an empty target. drawRect's outline reaches one pixel past the given width and height,
// hence the minus 1 that keeps the right and bottom edges on the image.
void dottedFrame(QImage &image, const QColor &face)
{
    image.fill(face);
    QPainter p(&image);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
}

} // namespace

// ---- TPicture -----------------------------------------------------------------

TPicture::TPicture(QWidget *parent) : QWidget(parent) {}

void TPicture::reset(QSize size, const QColor &colour)
{
    // At least 1 x 1, because a QImage without area is null and cannot be painted on. A very flat
    // picture can be fitted to a height of 0.
    canvas_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas_.fill(colour);
    resize(size);
    update();
}

void TPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

void TPicture::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit pressed(e->position().toPoint());
}

// Moves are reported whatever button is held; OImageMouseMove drops those that do not belong to a
// drag begun with the left button.
void TPicture::mouseMoveEvent(QMouseEvent *e) { emit moved(e->position().toPoint()); }

void TPicture::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit released(e->position().toPoint());
}

// ---- TBMPFileResizeForm -----------------------------------------------------

TBMPFileResizeForm::TBMPFileResizeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BMPFileResizeForm"));
    setWindowTitle(QStringLiteral("Resize BMP File"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Left: the display area and the resize types under it.
    DisplayArea = new QWidget(this);
    DisplayArea->setObjectName(QStringLiteral("DisplayArea"));
    DisplayArea->setGeometry(kMargin, kMargin, br::kDisplayArea, br::kDisplayArea);
    DisplayArea->setAccessibleName(QStringLiteral("Original BMP"));
    OImage = new TPicture(DisplayArea);
    OImage->setObjectName(QStringLiteral("OImage"));
    OImage->setAccessibleName(QStringLiteral("Original BMP"));
    TempImage = new TPicture(DisplayArea);
    TempImage->setObjectName(QStringLiteral("TempImage"));
    TempImage->hide();

    ModeRGBox = new QGroupBox(QStringLiteral("Resize Type"), this);
    ModeRGBox->setObjectName(QStringLiteral("ModeRGBox"));
    auto *modeGrid = new QGridLayout(ModeRGBox);
    ModeGroup = new QButtonGroup(this);
    const char *const modes[] = {"Resize w/o ratio", "Resize with ratio", "Trimming w/o ratio", "Trimming with ratio"};
    // The button ids go to ComputeResize as the type, so the order of the texts has to follow its
    // type constants.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QLatin1String(modes[i]), ModeRGBox);
        r->setObjectName(QStringLiteral("ModeRBtn%1").arg(i));
        ModeGroup->addButton(r, i);
        // Two columns, filled column by column.
        modeGrid->addWidget(r, i % 2, i / 2);
    }

    // Right: the panel of 239 pixels, wider where the model names need it.
    RightPanel = new QWidget(this);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));

    ModelSelRGBox = new QGroupBox(QStringLiteral("Model Select"), RightPanel);
    ModelSelRGBox->setObjectName(QStringLiteral("ModelSelRGBox"));
    auto *modelBox = new QVBoxLayout(ModelSelRGBox);
    ModelGroup = new QButtonGroup(this);
    // The id is the index for br::ModelAt, which modelIndex() hands back later.
    for (int i = 0; i < br::kModelCount; ++i) {
        auto *r = new QRadioButton(QLatin1String(br::ModelAt(i).text), ModelSelRGBox);
        r->setObjectName(QStringLiteral("ModelRBtn%1").arg(i));
        ModelGroup->addButton(r, i);
        modelBox->addWidget(r);
    }
    // The designed sizes are the least; the groups take what their texts need.
    const int panelWidth = std::max(kPanelWidth, ModelSelRGBox->sizeHint().width());
    const int modelHeight = std::max(100, ModelSelRGBox->sizeHint().height());
    const int modeWidth = std::max(br::kDisplayArea, ModeRGBox->sizeHint().width());
    const int modeHeight = std::max(kModeHeight, ModeRGBox->sizeHint().height());
    ModeRGBox->setGeometry(kMargin, kMargin * 2 + br::kDisplayArea, modeWidth, modeHeight);
    RightPanel->setGeometry(kMargin * 2 + modeWidth, kMargin, panelWidth, br::kDisplayArea + kMargin + modeHeight);
    ModelSelRGBox->setGeometry(0, 0, panelWidth, modelHeight);

    OriginalSizeGBox = new QGroupBox(QStringLiteral("Original Size"), RightPanel);
    OriginalSizeGBox->setObjectName(QStringLiteral("OriginalSizeGBox"));
    OriginalSizeGBox->setGeometry(0, modelHeight + 6, panelWidth, 60);
    auto *ow = label(QStringLiteral("Width : "), OriginalSizeGBox, 10, 20, 60);
    OWidthLb = label(QString(), OriginalSizeGBox, 70, 20, 50, "OWidthLb");
    auto *oh = label(QStringLiteral("Height : "), OriginalSizeGBox, 120, 20, 60);
    OHeightLb = label(QString(), OriginalSizeGBox, 180, 20, 50, "OHeightLb");
    ow->setBuddy(OWidthLb);
    oh->setBuddy(OHeightLb);

    NewSizeGBox = new QGroupBox(QStringLiteral("New Size"), RightPanel);
    NewSizeGBox->setObjectName(QStringLiteral("NewSizeGBox"));
    NewSizeGBox->setGeometry(0, modelHeight + 72, panelWidth, kNewSizeHeight);
    auto *nw = label(QStringLiteral("Width : "), NewSizeGBox, 6, 20, 50);
    auto *nh = label(QStringLiteral("Heigth : "), NewSizeGBox, 6, 42, 50);
    // A wide font may need more than 50 pixels for a caption; the value labels start where the
    // wider of the two captions ends.
    const int captionWidth = std::max({50, nw->sizeHint().width(), nh->sizeHint().width()});
    nw->resize(captionWidth, nw->height());
    nh->resize(captionWidth, nh->height());
    NWidthLb = label(QString(), NewSizeGBox, 6 + captionWidth, 20, 40, "NWidthLb");
    NHeightLb = label(QString(), NewSizeGBox, 6 + captionWidth, 42, 40, "NHeightLb");
    nw->setBuddy(NWidthLb);
    nh->setBuddy(NHeightLb);
    NewImage = new TPicture(NewSizeGBox);
    NewImage->setObjectName(QStringLiteral("NewImage"));
    NewImage->setAccessibleName(QStringLiteral("New Size"));
    PreImage = new TPicture(RightPanel);
    PreImage->setObjectName(QStringLiteral("PreImage"));
    PreImage->setAccessibleName(QStringLiteral("Preview"));

    // Stacked upwards from the panel's bottom in steps of 34: 28 pixels of button and a gap of 6.
    // RightPanel already has its geometry here.
    const int bottom = RightPanel->height();
    CloseBtn = button(QStringLiteral("Close"), "CloseBtn", RightPanel, bottom - 34);
    HelpBtn = button(QStringLiteral("Help"), "HelpBtn", RightPanel, bottom - 68);
    ClearBtn = button(QStringLiteral("Clear"), "ClearBtn", RightPanel, bottom - 102);
    SaveBtn = button(QStringLiteral("Save BMP"), "SaveBtn", RightPanel, bottom - 136);
    UploadBtn = button(QStringLiteral("Upload Original BMP"), "UploadBtn", RightPanel, bottom - 170);

    // Three margins each way: before, between and after the two columns, and the same from top to
    // bottom.
    const QSize fixed(kMargin * 3 + modeWidth + panelWidth, kMargin * 3 + br::kDisplayArea + modeHeight);
    setFixedSize(fixed);

    // idClicked comes from clicks and not from setChecked(), so code that checks a button itself
    // also has to set Trimming, the labels and the pictures.
    connect(ModeGroup, &QButtonGroup::idClicked, this, [this](int) { ModeRGBoxClick(); });
    connect(ModelGroup, &QButtonGroup::idClicked, this, [this](int) { ModelSelRGBoxClick(); });
    connect(OImage, &TPicture::pressed, this, &TBMPFileResizeForm::OImageMouseDown);
    connect(OImage, &TPicture::moved, this, &TBMPFileResizeForm::OImageMouseMove);
    connect(OImage, &TPicture::released, this, &TBMPFileResizeForm::OImageMouseUp);
    connect(UploadBtn, &QPushButton::clicked, this, &TBMPFileResizeForm::UploadBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TBMPFileResizeForm::SaveBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TBMPFileResizeForm::ClearBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TBMPFileResizeForm::HelpBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TBMPFileResizeForm::CloseBtnClick);
    // Last, since it fills the labels, enables the buttons and places the pictures made above.
    FormCreate();
}

void TBMPFileResizeForm::FormCreate()
{
    const QString help = QFileInfo(HelpSystem::instance().helpFile()).fileName();
    // The topic number depends on the help file in use: 148 in orvik.chm, in upper or lower case,
    // and 50 in another one.
    helpContext_ = help.compare(QLatin1String("orvik.chm"), Qt::CaseInsensitive) == 0 ? 148 : 50;
    SetHelpContext(this, helpContext_);
    ScaleX = ScaleY = 1.0;
    ReadInitData();
}

// Puts the window into its empty state with the start model. The target size has to be set before
// DrawImage, which sizes and centres the pictures by it.
void TBMPFileResizeForm::ReadInitData()
{
    ModelGroup->button(br::kStartModel)->setChecked(true);
    ModeGroup->button(br::ResizeFree)->setChecked(true);
    Trimming = false;
    const QSize target = br::ModelAt(br::kStartModel).size;
    TargetWidth = target.width();
    TargetHeight = target.height();
    OWidthLb->clear();
    OHeightLb->clear();
    NWidthLb->setNum(TargetWidth);
    NHeightLb->setNum(TargetHeight);
    setLoaded(false);
    Unsaved = false;
    Dragging = false;
    const QColor face = palette().color(QPalette::Button);
    DisplayRect = QRect(0, 0, br::kDisplayArea, br::kDisplayArea);
    SourceRect = DisplayRect;
    Selection = br::Selection::of(DisplayRect);
    OImage->move(0, 0);
    OImage->reset(DisplayRect.size(), face);
    TempImage->reset(DisplayRect.size(), face);
    DrawImage();
}

// Replaces both result canvases by empty dotted frames of the current target size, so whoever
// calls it with a picture loaded has to call copyNewImage afterwards.
void TBMPFileResizeForm::DrawImage()
{
    const QColor face = palette().color(QPalette::Button);
    const QSize target(TargetWidth, TargetHeight);
    NewImage->reset(target, face);
    PreImage->reset(target * 2, face);
    NewRect = QRect(QPoint(0, 0), target);
    PreviewRect = QRect(QPoint(0, 0), target * 2);
    const int panelWidth = RightPanel->width();
    // Centred in the panel: with a width of 239 and a target of 104, the preview of 208 starts at
    // 15. QRect::bottom() is the last row inside the box, so the 1 steps out of it and the 10 is
    // the gap.
    PreImage->move((panelWidth - 2 * TargetWidth) / 2, NewSizeGBox->geometry().bottom() + 1 + 10);
    // Centred in what remains right of the first 100 pixels, which the size labels use: 100 + (239
    // - 104 - 100) / 2 = 117.
    NewImage->move(100 + (panelWidth - TargetWidth - 100) / 2, 2 + (kNewSizeHeight - TargetHeight) / 2);
    dottedFrame(NewImage->canvas(), face);
    dottedFrame(PreImage->canvas(), face);
}

// checkedId() is -1 while no button is checked; that counts as the first entry.
int TBMPFileResizeForm::modelIndex() const { return std::max(0, ModelGroup->checkedId()); }
int TBMPFileResizeForm::modeIndex() const { return std::max(0, ModeGroup->checkedId()); }

// Upload is enabled only while nothing is loaded, so another picture needs Clear first. The model
// choice is left alone and works in both states.
void TBMPFileResizeForm::setLoaded(bool on)
{
    loaded_ = on;
    UploadBtn->setEnabled(!on);
    ClearBtn->setEnabled(on);
    ModeRGBox->setEnabled(on);
    SaveBtn->setEnabled(on);
}

// Wipes the selection frame by taking the clean picture again. Only the canvas is replaced; the
// widget keeps its size.
void TBMPFileResizeForm::restoreDisplay()
{
    OImage->canvas() = TempImage->canvas().copy();
    OImage->update();
}

void TBMPFileResizeForm::drawSelectionFrame(int x1, int y1, int x2, int y2)
{
    QPainter p(&OImage->canvas());
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    // A drag may run in any direction, while a QRect made of two points needs the upper left one
    // first. The frame goes on OImage alone, so it cannot get into the result, which is read from
    // TempImage.
    p.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
    OImage->update();
}

// Stretch copies of the source part of the displayed picture into both targets.
void TBMPFileResizeForm::copyNewImage()
{
    // The source is the picture as fitted to the display, so SourceRect is in display pixels and
    // not in those of the loaded file.
    const QImage &from = TempImage->canvas();
    {
        QPainter p(&NewImage->canvas());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(NewRect), from, QRectF(SourceRect));
    }
    {
        QPainter p(&PreImage->canvas());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(PreviewRect), from, QRectF(SourceRect));
    }
    NewImage->update();
    PreImage->update();
}

// Recomputes the result for the current type, target and selection. A resize type gives the whole
// display back as Selection, so a later change to trimming starts from the whole picture again.
void TBMPFileResizeForm::ModeRGBoxClick()
{
    const br::ResizeOutcome r =
        br::ComputeResize(modeIndex(), sourceSize_, QSize(TargetWidth, TargetHeight), DisplayRect, Selection);
    Trimming = r.trimming;
    // While trimming, the frame stays on the display; OImageMouseUp redraws it after this call.
    if (!Trimming)
        restoreDisplay();
    SourceRect = r.source;
    Selection = r.selection;
    DrawImage();
    NWidthLb->setNum(r.newSize.width());
    NHeightLb->setNum(r.newSize.height());
    // After DrawImage, which has just set both rectangles to the full target. With a ratio kept
    // the result may be smaller, and the rest of the frame stays empty.
    NewRect = QRect(QPoint(0, 0), r.newSize);
    PreviewRect = QRect(QPoint(0, 0), r.newSize * 2);
    copyNewImage();
}

void TBMPFileResizeForm::ModelSelRGBoxClick()
{
    DrawImage();
    const QSize target = br::ModelAt(modelIndex()).size;
    TargetWidth = target.width();
    TargetHeight = target.height();
    if (loaded_) {
        // Draws the new frames itself and keeps the chosen type and selection; a result that keeps
        // its ratio has to be fitted to the new target.
        ModeRGBoxClick();
    } else {
        DrawImage();
        // The size shown is the size an upload will make and Save write.
        NWidthLb->setNum(TargetWidth);
        NHeightLb->setNum(TargetHeight);
    }
}

void TBMPFileResizeForm::UploadBtnClick()
{
    if (Busy)
        return;
    Busy = true;
    // Clears Busy on each way out, so that a cancelled file choice or a refused file does not
    // block later uploads.
    struct Done {
        bool &busy;
        ~Done() { busy = false; }
    } done{Busy};
    JobState &st = jobState();
    const QString name =
        DialogService::openFileName(this, QString(), qpath(st.DialogFolder("OpenDialog", "BMP_Upload")), QLatin1String(kFilter));
    if (name.isEmpty())
        return;
    QImage source;
    // Read into a local image: until the result is Ok, the form's picture and sizes stay
    // untouched.
    const br::SourceRead read = br::ReadSource(name, source);
    if (read == br::SourceRead::NoBitmap) {
        DialogService::error(this, QStringLiteral("Error !"), QLatin1String(kNotBitmap));
        return;
    }
    // The folder is remembered even when the bitmap turns out to be damaged, but not when the file
    // is no bitmap.
    st.StoreDialogFolder("OpenDialog", "BMP_Upload", bytesPath(name));
    if (read != br::SourceRead::Ok) {
        // A file that only begins like a bitmap: the same message, nothing changes.
        DialogService::error(this, QStringLiteral("Error !"), QLatin1String(kNotBitmap));
        return;
    }
    sourceSize_ = source.size();
    const br::DisplayFit fit = br::FitDisplay(sourceSize_);
    ScaleX = fit.scaleX;
    ScaleY = fit.scaleY;
    // The rectangle starts at 0,0 because the centring offset goes into the widget's position
    // below. Mouse points and selections therefore need no correction.
    DisplayRect = QRect(QPoint(0, 0), fit.size);
    SourceRect = DisplayRect;
    Selection = br::Selection::of(DisplayRect);
    const QColor face = palette().color(QPalette::Button);
    // The painter lives in its own block so that it has ended before restoreDisplay copies the
    // canvas.
    TempImage->reset(fit.size, face);
    {
        QPainter p(&TempImage->canvas());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(DisplayRect), source);
    }
    OImage->move(fit.offset);
    TempImage->move(fit.offset);
    // restoreDisplay does not resize the widget, so it is done here.
    OImage->resize(fit.size);
    restoreDisplay();
    OWidthLb->setNum(sourceSize_.width());
    OHeightLb->setNum(sourceSize_.height());
    DrawImage();
    // The first result fills the model's frame (resize type 0).
    NWidthLb->setNum(NewRect.width());
    NHeightLb->setNum(NewRect.height());
    // No ComputeResize is needed: the type box is disabled until a picture is loaded, and
    // ClearBtnClick sets it back to ResizeFree, so the full target set by DrawImage is already
    // right.
    copyNewImage();
    setLoaded(true);
    Unsaved = true;
}

void TBMPFileResizeForm::OImageMouseDown(QPoint at)
{
    if (!Trimming)
        return;
    x1_ = at.x();
    y1_ = at.y();
    Dragging = true;
}

void TBMPFileResizeForm::OImageMouseMove(QPoint at)
{
    if (!Trimming || !Dragging)
        return;
    // The widget holding the mouse also gets moves from outside its edges. They are skipped and
    // the last frame stays; the release point is clamped instead.
    if (at.x() < 0 || at.y() < 0 || at.x() > DisplayRect.width() || at.y() > DisplayRect.height())
        return;
    // The previous frame has to go first, or each move would add another one.
    restoreDisplay();
    if (at.x() != x1_ && at.y() != y1_)
        drawSelectionFrame(x1_, y1_, at.x(), at.y());
    else
        SourceRect = DisplayRect;
}

// Ends a drag and makes its selection the new source. A drag that ends on its starting column or
// row encloses no area and counts as a click.
void TBMPFileResizeForm::OImageMouseUp(QPoint at)
{
    if (!Trimming)
        return;
    Dragging = false;
    if (at.x() == x1_ || at.y() == y1_) {
        // A click: the whole display is the source again.
        restoreDisplay();
        SourceRect = DisplayRect;
        Selection = br::Selection::of(DisplayRect);
        ModeRGBoxClick();
        return;
    }
    // Dragging from (80, 60) to (20, 10) gives the selection 20, 10, 80, 60.
    Selection = br::OrderSelection(QPoint(x1_, y1_), at, DisplayRect.size());
    DrawImage();
    SourceRect = Selection.rect();
    // Runs on into ModeRGBoxClick, which takes the source part and new size from Selection. If
    // ComputeResize finds the selection empty, Selection becomes the whole display.
    ModelSelRGBoxClick();
    // The display still carries the frame of the last move; it is replaced by one round the
    // selection actually used.
    restoreDisplay();
    drawSelectionFrame(Selection.x1, Selection.y1, Selection.x2, Selection.y2);
}

void TBMPFileResizeForm::SaveBtnClick()
{
    JobState &st = jobState();
    QString name =
        DialogService::saveFileName(this, QString(), qpath(st.DialogFolder("SaveDialog", "BMP_Save")), QLatin1String(kFilter));
    if (name.isEmpty())
        return;
    // "logo" becomes "logo.bmp"; a name that already has a suffix is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    QString error;
    // Only NewRect is written, so the empty part of the dotted frame beside a smaller result stays
    // out of the file.
    if (!br::WriteBmp8(NewImage->canvas().copy(NewRect), name, &error)) {
        // The result stays unsaved.
        DialogService::error(this, windowTitle(), error.isEmpty() ? name : error);
        return;
    }
    st.StoreDialogFolder("SaveDialog", "BMP_Save", bytesPath(name));
    Unsaved = false;
}

// Returns to the state before an upload but keeps the chosen model, unlike ReadInitData; the new
// size shown is that model's again.
void TBMPFileResizeForm::ClearBtnClick()
{
    ModeGroup->button(br::ResizeFree)->setChecked(true);
    Trimming = false;
    OWidthLb->clear();
    OHeightLb->clear();
    NWidthLb->setNum(TargetWidth);
    NHeightLb->setNum(TargetHeight);
    DrawImage();
    setLoaded(false);
    Unsaved = false;
    Dragging = false;
    sourceSize_ = QSize();
    const QColor face = palette().color(QPalette::Button);
    // The canvases keep the size of the last picture; the next upload gives them their new one.
    TempImage->canvas().fill(face);
    OImage->canvas().fill(face);
    OImage->update();
}

// With nothing unsaved it agrees without a question. Yes and No both clear Unsaved, so a second
// call during the same closing does not ask again.
bool TBMPFileResizeForm::askToClose()
{
    if (!Unsaved)
        return true;
    switch (DialogService::message(this, QMessageBox::Question, windowTitle(), QStringLiteral("Image Save ?"),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        Unsaved = false;
        SaveBtnClick();
        return true;
    case QMessageBox::No:
        Unsaved = false;
        return true;
    default:
        return false;
    }
}

void TBMPFileResizeForm::CloseBtnClick()
{
    // Calls done() directly: reject() is overridden to come back here and would recurse.
    if (askToClose())
        QDialog::done(QDialog::Rejected);
}

void TBMPFileResizeForm::HelpBtnClick() { ShowHelpContext(helpContext_); }

void TBMPFileResizeForm::closeEvent(QCloseEvent *e)
{
    // The close box asks as the Close button does; Cancel keeps the dialog.
    if (askToClose())
        e->accept();
    else
        e->ignore();
}

// QDialog calls this for the Escape key, which thus asks the same question as the Close button.
void TBMPFileResizeForm::reject() { CloseBtnClick(); }

} // namespace orvik
