// The touch editor's canvas: scaling, painting the keys, the screen tabs and
// the selection mark on the key-image window, the preview, and selecting
// with the mouse.
#include "editors/touch/touchform.h"
#include "editors/touch/touchpanel_p.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "editors/touch/slotpicture.h"
#include "editors/touch/touchpreview.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <cstdio>

#include <QFile>

namespace touch {

using panel::qcolor;

namespace {

const QColor kCanvasGrey(128, 128, 128);
const QColor kButtonFaceColour(192, 192, 192);
const QColor kWorkspace(171, 171, 171);
const QColor kTabFrame(0, 128, 0);

// A rectangle with negative width or height becomes an empty one here, so it neither intersects
// the exposed area nor paints.
QRect qrect(const PixRect &r) { return QRect(r.left, r.top, std::max(0, r.width()), std::max(0, r.height())); }
// Cuts toward zero: 22.5 gives 22 and -22.5 gives -22.
int trunc(double v) { return int(std::trunc(v)); }

// Decoded pictures by file and file time; magenta is made transparent.
QImage cachedImage(const QString &file)
{
    struct Entry {
        QDateTime time;
        QImage image;
    };
    // One cache serves all calls in the process. An entry is used only while the file's time
    // equals the stored one.
    static QHash<QString, Entry> cache;
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    const QDateTime time = info.lastModified();
    auto it = cache.find(file);
    if (it != cache.end() && it->time == time)
        return it->image;
    // A failed decode is stored too, as a null image, so a broken file is not decoded again at
    // each repaint while its time stays the same.
    const QImage img = editors::DecodeSlotPicture(file);
    // The whole cache is dropped once it holds more than 600 pictures. Images handed out earlier
    // stay valid, because QImage shares its pixel data by reference count.
    if (cache.size() > 600)
        cache.clear();
    cache.insert(file, {time, img});
    return img;
}

// A fixed-pitch font of about pixel height h.
QFont fixedFont(const QString &face, int h, bool bold = false)
{
    QFont f(face.isEmpty() ? QStringLiteral("Courier New") : face);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // A face the system lacks falls back to its own fixed-pitch face.
    static QHash<QString, QString> fallback;
    // The font lookup runs once per family; later calls take the answer, the face itself or the
    // system's fixed face, from the map.
    auto it = fallback.find(f.family());
    if (it == fallback.end())
        it = fallback.insert(f.family(), QFontInfo(f).fixedPitch()
                                             ? f.family()
                                             : QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    f.setFamily(*it);
    f.setBold(bold);
    // The size is first set to h and then reduced if the line height comes out larger. With h = 20
    // and a line height of 25 the second size is 20 * 20 / 25 = 16. Both sizes are kept at 1 or
    // more, since Qt refuses a pixel size of 0.
    f.setPixelSize(std::max(1, h));
    const QFontMetrics fm(f);
    if (fm.height() > h && fm.height() > 0)
        f.setPixelSize(std::max(1, h * h / fm.height()));
    return f;
}

} // namespace

// ---- the preview box -------------------------------------------------------------------

PreviewBox::PreviewBox(TEditTouchTovelForm &form, QWidget *parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("PreImg"));
    setFixedSize(193, 121);
}

void PreviewBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    form_.PaintPreview(p, width(), height());
}

void PreviewBox::mouseDoubleClickEvent(QMouseEvent *) { form_.PreImgDblClick(); }

// ---- model switches -----------------------------------------------------------------------

bool TEditTouchTovelForm::roundKeys() const
{
    // The round-key setting counts only together with one of these three models. Key outlines and
    // the selection mark both ask here, so they take the same shape.
    const TouchEditorState &st = *st_;
    return st.RoundKeys && (st.BigCaptionModel || st.Model11x12 || st.TwoLayoutModel);
}

int TEditTouchTovelForm::lookUpItemCount() const
{
    // A look-up item that is not in the list counts as having no entries.
    const TLookUpPLUData *item = st_->LookUpPluList.GetItem(st_->LookUpItem);
    return item ? int(item->Items.size()) : 0;
}

// ---- scaling and redrawing ------------------------------------------------------------------

void TEditTouchTovelForm::KeyImgReSize(int width, int height)
{
    // DispKeyImg changes the canvas size, so a resize that comes back here in the meantime must be
    // ignored, or scaling would call itself again.
    if (resizeBusy_)
        return;
    resizeBusy_ = true;
    const TouchEditorState &st = *st_;
    scale_ = ScaleCanvas(width, height, st.Cols, st.Rows, st.CellWidth, st.CellHeight, st.CsLayout);
    DispKeyImg();
    resizeBusy_ = false;
}

void TEditTouchTovelForm::DispKeyImg()
{
    if (!image_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back on leaving the function, which keeps the calls to set
    // and restore the override cursor paired.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The old flag is put back rather than cleared, because KeyImgReSize calls this with the flag
    // already set and still needs it afterwards.
    const bool was = resizeBusy_;
    resizeBusy_ = true;
    image_->setClientSize(QSize(scale_.clientWidth(), scale_.clientHeight()));
    resizeBusy_ = was;
    image_->updateCanvas();
    if (!st_->AddMode)
        NameDispUpdate(st_->SelCol, st_->SelRow);
}

void TEditTouchTovelForm::DispKeyNum(int col, int row)
{
    // Columns and rows count from 1. A cell outside the grid, or one whose size code is no key
    // size, is ignored, so callers may pass cells without checking them.
    if (!image_ || col < 1 || row < 1 || col > st_->Cols || row > st_->Rows)
        return;
    const int code = st_->Cell(col, row).SizeCode;
    if (!IsKeySize(code))
        return;
    // One extra pixel on each side takes in the outline at the key's edge.
    image_->updateCanvas(qrect(KeyRect(scale_, col, row, code)).adjusted(-1, -1, 1, 1));
}

// Asks for a repaint of the cells and of the keys that may reach into them. For the single cell
// column 5, row 8 the area is columns 2 to 8 and rows 2 to 14, cut off at the grid's edges.
void TEditTouchTovelForm::updateCells(const CellRange &r)
{
    if (!image_)
        return;
    // Keys reach up to 6 rows above and 3 columns right of a cell.
    const PixRect a = MarkRect(scale_, CellRange{std::max(1, r.left - 3), std::max(1, r.top - 6),
                                                 std::min(st_->Cols, r.right + 3), std::min(st_->Rows, r.bottom + 6)},
                               0);
    image_->updateCanvas(qrect(a).adjusted(-scale_.margin - 2, -scale_.margin - 2, scale_.margin + 2,
                                           scale_.margin + 2));
}

void TEditTouchTovelForm::DispKeyNumTBtn()
{
    // A top row below 1 means that no keys are selected; KeyImgMsDown stores -1 there when a
    // screen tab is chosen.
    const auto &k = st_->KeySel;
    if (k.top < 1)
        return;
    updateCells(CellRange{k.left, k.top, k.right, k.bottom});
}

void TEditTouchTovelForm::DispKeyNumCh()
{
    DispKeyNumTBtn();
    TouchEditorState &st = *st_;
    if (st.SelCol < 1 || st.SelRow < 1 || st.SelCol > st.Cols || st.SelRow > st.Rows)
        return;
    // The same key number can stand in several cells, and each of them shows the changed key, so
    // the whole grid is searched and not just the selection.
    const int key = st.Cell(st.SelCol, st.SelRow).KeyNo;
    for (int c = 1; c <= st.Cols; ++c)
        for (int r = 1; r <= st.Rows; ++r)
            if (st.Cell(c, r).KeyNo == key)
                DispKeyNum(c, r);
}

// Paints from back to front: grey ground, tabs, keys, mark, keyboard cursor. The mark has to
// follow the keys because it inverts the pixels already there. Keys outside the exposed area are
// skipped, so a small update does not paint the whole grid.
void TEditTouchTovelForm::PaintKeyImage(QPainter &painter, const QRect &exposed)
{
    painter.fillRect(exposed, kCanvasGrey);
    TouchEditorState &st = *st_;
    if (st.KeyGrid.empty())
        return;
    if (st.CsLayout)
        paintTabs(painter);
    const bool round = roundKeys();
    for (int col = 1; col <= st.Cols; ++col)
        for (int row = 1; row <= st.Rows; ++row) {
            const int code = st.Cell(col, row).SizeCode;
            if (!IsKeySize(code))
                continue;
            const PixRect r = KeyRect(scale_, col, row, code);
            if (!qrect(r).intersects(exposed))
                continue;
            // A rounded key leaves its corners unpainted, so the ground is laid under it first.
            if (round)
                painter.fillRect(qrect(r), kCanvasGrey);
            // The size code holds the width in cells times 16 plus the height: 33 is a key 2 cells
            // wide and 1 high.
            DspBtn(painter, col, row, r, scale_.scale, code / 16, code % 16);
        }
    paintMark(painter);
    if (image_ && image_->KeyCav()->hasFocus()) {
        const QPoint at = KeyImageCursor();
        keyboard::PaintKeyboardCursor(painter, KeyImageCellRect(at.x(), at.y()), QRect(), QColor(192, 0, 0));
    }
}

void TEditTouchTovelForm::paintTabs(QPainter &p) const
{
    const TouchEditorState &st = *st_;
    const double s = scale_.scale;
    p.save();
    for (int n = 1; n <= 3; ++n) {
        const PixRect r = TabRect(scale_, n);
        p.setBrush(qcolor(st.ScreenBackColor[size_t(n)]));
        p.setPen(QPen(kTabFrame, 2));
        // The outline of drawRect reaches one pixel beyond the given width and height, hence the 1
        // taken off.
        p.drawRect(QRect(r.left, r.top, std::max(0, r.width() - 1), std::max(0, r.height() - 1)));
        p.setPen(qcolor(st.ScreenFontColor[size_t(n)]));
        const QFont f = fixedFont(keyFontFace_, trunc(25 * s), true);
        p.setFont(f);
        const QFontMetrics fm(f);
        // drawText wants the baseline, so the ascent is added to the top of the text. With a scale
        // of 0.5 and tabs 100 wide, the text of tab 2 starts at 22 + 100 = 122.
        p.drawText(trunc(45 * s) + (n - 1) * scale_.tabW, scale_.strip / 2 + fm.ascent(),
                   QStringLiteral("Screen %1").arg(n));
    }
    p.restore();
}

// The dotted inverting mark of the selection, or of the rubber band while dragging.
void TEditTouchTovelForm::paintMark(QPainter &p) const
{
    // Three sources are tried in order: the rubber band during a drag, then the chosen screen tab,
    // then the selected keys. With none of them there is no mark.
    const TouchEditorState &st = *st_;
    PixRect r;
    bool tab = false;
    if (dragging_) {
        r = MarkRect(scale_, rubber_, 0);
    } else if (st.CsLayout && st.ScreenTab >= 1 && st.ScreenTab <= 3) {
        r = MarkRect(scale_, {}, st.ScreenTab);
        tab = true;
    } else {
        if (st.KeySel.top < 1)
            return;
        r = MarkRect(scale_, CellRange{st.KeySel.left, st.KeySel.top, st.KeySel.right, st.KeySel.bottom}, 0);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // This mode inverts what is on the canvas and takes no account of the pen's colour, so the
    // mark shows on dark and light keys alike.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    const QRect q(r.left, r.top, std::max(0, r.width() - 1), std::max(0, r.height() - 1));
    if (!tab && roundKeys()) {
        // A key 90 wide and 60 high gives (30 + 20) / 3 = 16 and so a radius of 8. DspBtn divides
        // by 2 instead, which makes the key's own corners rounder than the mark's.
        const int k = (r.width() / 3 + r.height() / 3) / 3;
        p.drawRoundedRect(q, k / 2.0, k / 2.0);
    } else {
        p.drawRect(q);
    }
    p.restore();
}

// ---- one key on any painter ---------------------------------------------------------------------

bool TEditTouchTovelForm::captionShown(const TBtnData &b, int col, int row, int w, int h, CaptionInput &in) const
{
    const TouchEditorState &st = *st_;
    const orvik::JobState &js = orvik::jobState();
    // Option n is stored at index n + 1, so bit(7) in DspBtn is the same switch that DspPreImg
    // reads as GButtonOptions[8].
    auto bit = [&](int n) { return st.GButtonOptions[size_t(n + 1)]; };
    const bool imageKey = b.ImageNo > 0 && !(st.ScreenType == TablePlan && keyTypeListIndex_ == 2);
    // The first rule that fits decides: option 0 hides the caption, condiment and look-up screens
    // show it, and option 1 limits it to three ranges of key numbers. A key with image number 0
    // shows its caption whatever the rules say, as it would otherwise be blank.
    auto byRules = [&] {
        if (!js.PluGFieldUsed)
            return true;
        bool show;
        const int key = st.Cell(col, row).KeyNo;
        if (bit(0))
            show = false;
        else if (st.ScreenType == Condiment || st.ScreenType == LookUp)
            show = true;
        else if (bit(1))
            show = st.InRange(key, st.HardPluBase, st.HardPluCount) ||
                   st.InRange(key, st.LookUpKeyBase, st.LookUpKeyCount) ||
                   st.InRange(key, st.CookingKeyBase, st.CookingKeyCount);
        else
            show = true;
        return show || b.ImageNo == 0;
    };
    // The condition takes in everything before the question mark. A table plan shows its captions
    // without asking the rules, except with list entry 1 chosen and table plan images on.
    const bool show = st.ScreenType == TablePlan && !(keyTypeListIndex_ == 1 && st.TablePlanImages) ? true : byRules();
    // On false the caption input is left unfilled, so the caller may use it only after true.
    if (!show || b.Caption.empty())
        return false;
    in.caption = b.Caption;
    in.large = b.Large;
    in.w = w;
    in.h = h;
    in.cellWidth = st.CellWidth;
    in.cellHeight = st.CellHeight;
    in.imageKey = imageKey;
    in.noLargeOnImage = bit(3);
    in.oneLineOnImage = bit(4);
    in.rightOnImage = bit(5);
    in.bottomOnImage = bit(6);
    in.kanji99 = js.KanjiMode == 99;
    in.option1390 = in.kanji99 && orvik::IsParaOptionSet(1390);
    in.doubleWidthChar = js.DoubleWidthChar;
    return true;
}

// Paints one key into r. The canvas passes its own scale and the preview a larger or smaller one,
// so sizes must come from r and s. The column and row only find the key's data, and w and h are
// the key's size in cells. The layers go on in order: face, image, bevel, caption.
void TEditTouchTovelForm::DspBtn(QPainter &p, int col, int row, const PixRect &r, double s, int w, int h)
{
    TouchEditorState &st = *st_;
    const bool round = roundKeys();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect box(r.left, r.top, std::max(0, r.width() - 1), std::max(0, r.height() - 1));
    auto outline = [&](const QColor &brush, const QColor &pen) {
        p.setBrush(brush);
        p.setPen(QPen(pen, 1));
        if (round) {
            const int k = (r.width() / 3 + r.height() / 3) / 2;
            p.drawRoundedRect(box, k / 2.0, k / 2.0);
        } else {
            p.drawRect(box);
        }
    };
    TBtnData *b = st.KeyDataOfCell(col, row);
    if (!b) {
        // A cell without key data still gets a face. On condiment and look-up screens, positions
        // beyond the item count take the workspace colour and so look like no key at all.
        if ((st.ScreenType == Condiment || st.ScreenType == LookUp) && st.LookUpXYToCnt(col, row) > lookUpItemCount())
            outline(kWorkspace, kWorkspace);
        else
            outline(kButtonFaceColour, kWorkspace);
        p.restore();
        return;
    }
    auto bit = [&](int n) { return st.GButtonOptions[size_t(n + 1)]; };
    const QColor back = qcolor(b->BackColor);
    outline(back, back);
    const bool imageKey = b->ImageNo > 0 && !(st.ScreenType == TablePlan && keyTypeListIndex_ == 2);

    // The graphic-button image.
    if (bit(7) && imageKey) {
        // Image numbers start at 1 and the lists at 0, so image 1 uses entry 0. A list that is too
        // short gives an empty background text and the alignment "00".
        const size_t at = size_t(b->ImageNo - 1);
        const std::string backText = at < st.ImageBackList.size() ? st.ImageBackList[at] : std::string();
        const QColor imageBack =
            qcolor(EcrHexToColor(backText, EcrCodeToColor(146, st.ColorDepth), st.ColorDepth));
        // The face is painted again in the image's background colour, with the key's own colour
        // kept as the rim. This stays visible when there is no picture to draw.
        outline(imageBack, back);
        QImage img;
        if (!st.ImagePrefix.empty()) {
            char digits[16];
            // The number is padded to four digits, so image 7 is looked up as prefix, "0007" and
            // extension.
            std::snprintf(digits, sizeof digits, "%04d", b->ImageNo);
            img = cachedImage(QFile::decodeName(
                QByteArray::fromStdString(st.ImageFolder + st.ImagePrefix + digits + st.ImageExt)));
        }
        if (!img.isNull()) {
            const std::string align = at < st.ImageAlignList.size() ? st.ImageAlignList[at] : std::string("00");
            const PixRect d = ImagePlace(r, w, h, img.width(), img.height(), st.ImageWidth, st.ImageHeight, align);
            // The picture is laid on its background at its own size, and only the opaque result is
            // scaled into place. Scaling the transparent picture directly could blend its cleared
            // pixels into the edges.
            QImage composed(img.size(), QImage::Format_ARGB32);
            composed.fill(imageBack);
            {
                // This painter must end before the composed image is drawn, which the enclosing
                // block sees to.
                QPainter cp(&composed);
                cp.drawImage(0, 0, img);
            }
            p.drawImage(qrect(d), composed);
        }
    }

    // The bevel.
    const int i = trunc(scale_.margin * s) > 0 ? 2 : 1;
    // At most one of the two round shapes applies, and the big-caption model wins when both would
    // fit.
    const bool bigRound = st.RoundKeys && st.BigCaptionModel;
    const bool rounded = !bigRound && st.RoundKeys && (st.Model11x12 || st.TwoLayoutModel);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Draws i + 1 nested rings from the inside out: with i = 2, d runs 2, 1, 0. White lines on the
    // left and top and black ones on the right and bottom make the key look raised.
    for (int j = 1; j <= i + 1; ++j) {
        const int d = i + 1 - j;
        if (bigRound || rounded) {
            // These are the distances from the key's edges at which the cut corner bends. For the
            // big round shape with i = 2 and j = 1 they are 23, 11 and 5; for the other one 13, 9
            // and 5.
            const int a = (bigRound ? 12 : 7) * i - j, bb = (bigRound ? 6 : 5) * i - j, c = 3 * i - j;
            const QPoint white[] = {{L + d, B - a}, {L + d, T + a}, {L + c, T + bb}, {L + bb, T + c}, {L + a, T + d},
                                    {R - a, T + d}, {R - bb, T + c}, {R - c, T + bb}, {R - d, T + a}};
            const QPoint black[] = {{L + d, B - a}, {L + c, B - bb}, {L + bb, B - c}, {L + a, B - d}, {R - a, B - d},
                                    {R - bb, B - c}, {R - c, B - bb}, {R - d, B - a}, {R - d, T + a}};
            p.setPen(QPen(Qt::white, 1));
            p.drawPolyline(white, 9);
            p.setPen(QPen(Qt::black, 1));
            p.drawPolyline(black, 9);
        } else {
            const QPoint white[] = {{L + d, B - d}, {L + d, T + d}, {R - d, T + d}};
            const QPoint black[] = {{L + d, B - d - 1}, {R - d - 1, B - d - 1}, {R - d - 1, T + d}};
            p.setPen(QPen(Qt::white, 1));
            p.drawPolyline(white, 3);
            p.setPen(QPen(Qt::black, 1));
            p.drawPolyline(black, 3);
        }
    }

    // Whether the caption shows.
    CaptionInput in;
    if (captionShown(*b, col, row, w, h, in)) {
        const CaptionLayout lay = LayoutCaption(in, r, s);
        // Painting can change the model here: when the layout asks for it, the key loses its large
        // caption and the form is told, from the preview as well as from the canvas.
        if (lay.clearLarge) {
            b->Large = false;
            BtnCapLargeFalse();
        }
        const QColor fontColour = qcolor(b->FontColor);
        // Text in the colour of its key would be invisible, so its cells are filled with the
        // inverse colour first. For 0x0000FF that is 0xFFFF00.
        const bool opaque = b->BackColor == b->FontColor;
        const QColor inverse = qcolor(b->FontColor ^ 0xFFFFFF);
        const QFont f = fixedFont(keyFontFace_, lay.fontHeight);
        const QFontMetrics fm(f);
        p.setFont(f);
        p.setPen(fontColour);
        for (size_t k = 0; k < lay.glyphs.size(); ++k) {
            const CaptionGlyph &g = lay.glyphs[k];
            QRect cell = qrect(g.cell);
            QString t = common::DecodeText(g.bytes);
            // A double-byte character of the code page that the layout gave a
            // cell a byte (any kanji mode but 99) is drawn over both cells, as
            // the caption edit shows it.
            if (t.contains(QChar::ReplacementCharacter) && k + 1 < lay.glyphs.size()
                && lay.glyphs[k + 1].cell.top == g.cell.top) {
                // The pair is used only if it decodes cleanly to at most two UTF-16 units. The
                // increment below then steps over the second cell, whose byte has already been
                // drawn.
                const QString both = common::DecodeText(g.bytes + lay.glyphs[k + 1].bytes);
                if (!both.contains(QChar::ReplacementCharacter) && both.size() <= 2) {
                    t = both;
                    cell = cell.united(qrect(lay.glyphs[++k].cell));
                }
            }
            if (cell.isEmpty())
                continue;
            p.save();
            p.setClipRect(cell, Qt::IntersectClip);
            if (opaque)
                p.fillRect(cell, inverse);
            // Each character is stretched or squeezed sideways to fill its cell: an advance of 8
            // in a cell 12 wide gives the factor 1.5. An advance of 0 is left out, as it would
            // divide by zero.
            const int adv = fm.horizontalAdvance(t);
            if (adv > 0) {
                p.translate(cell.left(), cell.top());
                p.scale(double(cell.width()) / adv, 1.0);
                p.drawText(0, fm.ascent(), t);
            }
            p.restore();
        }
    }
    p.restore();
}

// ---- the preview ------------------------------------------------------------------------------------

void TEditTouchTovelForm::DspPreImg(int col, int row)
{
    TouchEditorState &st = *st_;
    // PaintPreview runs later, from the paint event, and takes the cell from these two members.
    previewCol_ = col;
    previewRow_ = row;
    gImgNameLb_->clear();
    const bool images = st.GButtonOptions[8];
    const bool inGrid = col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows && !st.KeyGrid.empty();
    const int code = inGrid ? st.Cell(col, row).SizeCode : 0;
    // Size code 0 inside the grid turns both image buttons off. A cell outside the grid also has
    // code 0 here but goes on to the next branch, which leaves the buttons on.
    if (inGrid && code == 0) {
        if (images) {
            gPosBtn_->setEnabled(false);
            gBtnImgPBtn_->setEnabled(false);
        }
    } else if (images) {
        gPosBtn_->setEnabled(true);
        gBtnImgPBtn_->setEnabled(true);
        if (const TBtnData *b = inGrid ? st.NumToPKeyImgDat(col, row) : nullptr) {
            st.PreviewImageNo = b->ImageNo;
            if (b->ImageNo > 0)
                gImgNameLb_->setText(QStringLiteral("Image %1").arg(b->ImageNo, 4, 10, QLatin1Char('0')));
            else
                gPosBtn_->setEnabled(false);
        }
        // On a table plan with images the controls vanish for list entry 2, and for entry 0 only
        // at the last cell of the grid.
        const bool hide = st.ScreenType == TablePlan && st.TablePlanImages &&
                          (keyTypeListIndex_ == 2 || (keyTypeListIndex_ == 0 && col == st.Cols && row == st.Rows));
        for (QWidget *w : {static_cast<QWidget *>(gPosBtn_), static_cast<QWidget *>(gImgNameLb_),
                           static_cast<QWidget *>(gBtnImgPBtn_)})
            w->setVisible(!hide);
    }
    preImg_->update();
}

void TEditTouchTovelForm::PaintPreview(QPainter &p, int W, int H)
{
    TouchEditorState &st = *st_;
    p.fillRect(0, 0, W, H, kButtonFaceColour);
    // A chosen screen tab takes the whole preview, in the tab's own colours, and no key is looked
    // up.
    if (st.CsLayout && st.ScreenTab >= 1 && st.ScreenTab <= 3) {
        const int t = st.ScreenTab;
        p.fillRect(0, 0, W, H, qcolor(st.ScreenBackColor[size_t(t)]));
        const QFont f = fixedFont(keyFontFace_, 33, true);
        p.setFont(f);
        p.setPen(qcolor(st.ScreenFontColor[size_t(t)]));
        p.drawText(18, 55 + QFontMetrics(f).ascent(), QStringLiteral("Screen %1").arg(t));
        return;
    }
    const int col = previewCol_, row = previewRow_;
    // With several keys selected, or no valid cell, the preview stays an empty button face.
    if (st.KeyGrid.empty() || !st.KeySel.single() || col < 1 || row < 1 || col > st.Cols || row > st.Rows)
        return;
    const int code = st.Cell(col, row).SizeCode;
    if (!IsKeySize(code))
        return;
    const int w = code / 16, h = code % 16;
    const double kw = w * st.CellWidth, kh = h * st.CellHeight;
    PixRect r;
    double s;
    // The key fills the box in one direction and is centred in the other. In a box of 193 by 121,
    // a key of 120 by 50 is wider in proportion, so s = 193 / 120, the height is 80 and the top
    // (121 - 80) / 2 = 20. A key of 60 by 50 fills the height instead, with a width of 145 and the
    // left edge at 24.
    if (kw / kh > double(W) / H) {
        s = W / kw;
        r.left = 0;
        r.right = W - 1;
        r.top = (H - trunc(kh * s)) / 2;
        r.bottom = r.top + trunc(kh * s);
    } else {
        s = H / kh;
        r.top = 0;
        r.bottom = H - 1;
        r.left = (W - trunc(kw * s)) / 2;
        r.right = r.left + trunc(kw * s);
    }
    DspBtn(p, col, row, r, s, w, h);
}

// ---- the mouse ----------------------------------------------------------------------------------------

void TEditTouchTovelForm::KeyImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint at)
{
    // Each press starts afresh. From here to the release the flag only gathers: once the pointer
    // has met the tab strip it stays set, and KeyImgMsDown reads it at the end.
    tabStripHit_ = false;
    if (st_->AddMode)
        st_->AddMode = false;
    dragging_ = true;
    dragStart_ = at;
    // Start and end are the same point, so the rubber band begins as the cell under the pointer.
    const MouseCells m = ModRectKeySel(scale_, at.x(), at.y(), at.x(), at.y(), true);
    screenTab_ = m.screenTab;
    tabStripHit_ = tabStripHit_ || m.inStrip;
    rubber_ = m.cells;
    if (image_)
        image_->updateCanvas();
}

void TEditTouchTovelForm::KeyImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint at)
{
    if (!dragging_)
        return;
    // A drag that began in the tab strip does not stretch over the keys.
    if (st_->CsLayout && dragStart_.y() > 0 && dragStart_.y() < scale_.strip)
        return;
    const MouseCells m = ModRectKeySel(scale_, dragStart_.x(), dragStart_.y(), at.x(), at.y(), true);
    screenTab_ = m.screenTab;
    tabStripHit_ = tabStripHit_ || m.inStrip;
    // The canvas is repainted only when the band covers other cells, not at each pixel of
    // movement.
    if (m.cells == rubber_)
        return;
    rubber_ = m.cells;
    if (image_)
        image_->updateCanvas();
}

void TEditTouchTovelForm::KeyImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at)
{
    TouchEditorState &st = *st_;
    auto bringForward = [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
    };
    if (dragging_) {
        dragging_ = false;
        const MouseCells m = ModRectKeySel(scale_, dragStart_.x(), dragStart_.y(), at.x(), at.y(), false);
        screenTab_ = m.screenTab;
        tabStripHit_ = tabStripHit_ || m.inStrip;
        // Refused cells leave the selection as it was, and the window is not brought forward.
        if (!chooseCells(m.cells, button))
            return;
        bringForward();
        SwitchOffHiddenMacroList();
    } else {
        // A release without a press of our own selects nothing; over a key it just brings the
        // window to the front. With the tab strip shown, key rows start at 9, so 11 means key row
        // 3 and the strip itself counts as row 0.
        const MouseCells m = ModRectKeySel(scale_, at.x(), at.y(), at.x(), at.y(), false);
        int row = m.cells.top;
        if (st.CsLayout)
            row = m.inStrip ? 0 : row - 8;
        if (row < 1 || row > st.Rows || st.KeyGrid.empty())
            return;
        const int code = st.Cell(m.cells.left, row).SizeCode;
        if (code == 0 || code == 99)
            return;
        bringForward();
        SwitchOffHiddenMacroList();
    }
}

bool TEditTouchTovelForm::chooseCells(const CellRange &r, Qt::MouseButton button)
{
    TouchEditorState &st = *st_;
    rubber_ = r;
    if (st.ScreenType == Condiment || st.ScreenType == LookUp) {
        const int count = lookUpItemCount();
        // All four corners must lie on existing entries. With 10 entries, a corner at position 10
        // or more refuses the whole range, and the repaint removes the rubber band.
        for (auto [c, row] : {std::pair{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}})
            if (st.LookUpXYToCnt(c, row) >= count) {
                if (image_)
                    image_->updateCanvas();
                return false;
            }
    }
    if (st.ScreenType == TablePlan)
        TablePlanRowsHit(r);
    // Buttons other than the left one change no selection in there, yet the cells still count as
    // accepted here.
    KeyImgMsDown(r, button);
    // The keyboard goes on from the chosen key.
    cursor_ = QPoint();
    return true;
}

void TEditTouchTovelForm::SwitchOffHiddenMacroList()
{
    // The click handlers below run with the updating flag set, and its earlier value is put back
    // afterwards, so a caller that had already set it is not disturbed.
    const bool was = std::exchange(updating_, true);
    // isVisibleTo asks whether the panel itself is hidden within the form, so a form that is not
    // on screen does not switch the list off.
    if (macroListBtnOn_ && !arrangePanel_->isVisibleTo(this))
        MacroListBtnClick();
    if (clerkListBtnOn_ && !clerkPanel_->isVisibleTo(this))
        ClerkListBtnClick();
    updating_ = was;
}

void TEditTouchTovelForm::KeyImgMsDown(CellRange r, Qt::MouseButton button)
{
    TouchEditorState &st = *st_;
    if (button != Qt::LeftButton) {
        if (image_)
            image_->updateCanvas();
        return;
    }
    bool tab = false;
    if (st.CsLayout) {
        // Rows from 9 on are keys, and the top row is moved so that 9 becomes 1. A point in the
        // strip but on no tab falls to key row 1, and what remains is a screen tab.
        if (r.top >= 9) {
            r.top = std::min(r.top - 8, st.Rows);
        } else if (tabStripHit_ && screenTab_ == 0) {
            r.top = 1;
        } else {
            // Row -1 marks that no key is selected; painting and the partial repaints test for it.
            r.top = r.bottom = -1;
            tab = true;
        }
    } else {
        r.top = std::min(r.top, st.Rows);
    }
    st.KeySel = {r.left, r.top, r.right, r.bottom};
    st.SelCol = r.left;
    st.SelRow = r.top;
    st.ScreenTab = tab ? screenTab_ : -1;
    if (tab || r.single()) {
        // The cast keeps key numbers apart from the tab's -1: a stored -1 arrives as 65535.
        const int kn = tab ? -1 : int(uint16_t(st.Cell(r.left, r.top).KeyNo));
        SwitchOffListButtons(kn);
        // In add mode the key goes to the macro and the edit fields keep showing what they did.
        if (st.AddMode) {
            AddMacro(kn);
            return;
        }
        EnableSizeButtons(true);
        if (st.ScreenType == TablePlan)
            DispNumberToEditBox();
        else
            SetComboBox(st.SelCol, st.SelRow);
        NameDispUpdate(st.SelCol, st.SelRow);
        ImgEdtUpdate(st.SelCol, st.SelRow);
    } else {
        // An area has no single key to show, so the preview is hidden.
        AreaSelected();
        preImg_->hide();
    }
    if (image_)
        image_->updateCanvas();
}

} // namespace touch
