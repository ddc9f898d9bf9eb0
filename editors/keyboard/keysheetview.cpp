// The keyboard editor's key sheet as a picture: the view the painter draws
// from the window's choices, the canvas's size snapped to whole cells, and the
// sheet kept in front of its editor.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"

#include "editors/keyboard/keyform.h"

#include "editors/frame/editorframe.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRadioButton>
#include <QRegion>
#include <QTimer>

#include <algorithm>

namespace keyboard {

using editors::Text;

namespace {

SheetFamily sheetFamilyOf(FamilyId id)
{
    switch (id) {
    case FamilyId::Vesh3: return SheetFamily::Vesh3;
    case FamilyId::Kelv: return SheetFamily::Kelv;
    default: return SheetFamily::Classic;
    }
}

} // namespace

// ---- the key sheet -----------------------------------------------------------------

SheetView TEditKeyForm::View() const
{
    const KeyboardJob &kb = *job_;
    SheetView v;
    v.family = sheetFamilyOf(kb.familyId());
    v.stroke = kb.stroke();
    const int w = canvasW_ > 0 ? canvasW_ : (image_ ? image_->clientSize().width() : 1);
    const int h = canvasH_ > 0 ? canvasH_ : (image_ ? image_->clientSize().height() : 1);
    v.scale = ScaleSheet(w, h, std::max(1, kb.Sheet.cols()), std::max(1, kb.Sheet.rows()), v.stroke);
    v.mode = SheetMode(EditMode());
    v.menuGroup = std::max(0, menuCb_->currentIndex());
    v.pluKeyBase = kb.Ranges.PluKeyBase;
    v.pluKeyCount = kb.Ranges.PluKeyCount;
    v.withSymbols = prSyChBx_->isChecked();
    v.upperBox = chkBxUp_->isChecked();
    v.lowerBox = chkBxLow_->isChecked();
    v.upperKey = upRdBtn_->isChecked();
    v.symbolSize = kb.Settings.SymbolSize;
    v.symbolSpace = kb.Settings.SymbolSpace;
    const std::uint32_t c = kb.Settings.SymbolColor;  // stored as blue, green, red
    v.symbolColor = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    KeyboardJob *job = job_.get();
    v.keyTops = [job](int code, int line, int group) -> const TKeyImgDat1 * {
        if (job->familyId() == FamilyId::Classic)
            return job->ClassicImages.at(code, line, group);
        TKeyImgDat *d = job->NumToPKeyImgDat(code);
        if (!d || group >= d->groups() || line < 1 || line > kKeyTopLines)
            return nullptr;
        return &d->line(line, group);
    };
    v.symbols = [job](int code) -> SymbolText {
        if (!job->Symbols.valid(code))
            return {};
        return {job->Symbols.text(code), job->Symbols.font(code)};
    };
    return v;
}

void TEditKeyForm::KeyImgReSize(int width, int height)
{
    if (resizeBusy_)
        return;
    resizeBusy_ = true;
    canvasW_ = width;
    canvasH_ = height;
    if (image_)
        image_->updateCanvas();
    resizeBusy_ = false;
    // Once the resize events queued together are handled, the window snaps
    // to the sheet's whole cells; a maximised or minimised window keeps the
    // size its state gives it.
    const int round = ++snapRound_;
    QTimer::singleShot(0, this, [this, round] {
        if (round != snapRound_ || resizeBusy_ || !opened_ || !image_)
            return;
        if (const QWidget *frame = image_->parentWidget();
            frame && (frame->isMaximized() || frame->isMinimized() || !frame->isVisible()))
            return;
        DispKeyImg();
    });
}

void TEditKeyForm::SheetInFront()
{
    if (sheetRaiseQueued_)
        return;
    sheetRaiseQueued_ = true;
    // Once the workspace has done its own raising for the same click or key.
    QMetaObject::invokeMethod(this, [this] {
        sheetRaiseQueued_ = false;
        auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        QWidget *sheet = image_ ? image_->parentWidget() : nullptr;
        // A window without a key sheet shows nothing the editor's work needs
        // in view: it stays where it is in the stack.
        if (sub && sheet && sheet->isVisible() && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub &&
            !image_->property(job::kTiledAside).toBool())
            sheet->raise();
    }, Qt::QueuedConnection);
}

bool TEditKeyForm::HasSheet() const
{
    return !job_->family().setup(job_->kind(), job_->KeyboardType).size.empty();
}

QString TEditKeyForm::NoSheetText() const
{
    return Text({10, 102, 70, "This model's keyboard type (%1) has no key sheet in this editor."})
        .arg(job_->KeyboardType);
}

void TEditKeyForm::PaintKeyImage(QPainter &painter, const QRect &exposed)
{
    if (job_->Sheet.empty()) {
        painter.fillRect(exposed, kSheetGrey);
        if (!HasSheet() && image_) {
            const QRect client(QPoint(0, 0), image_->clientSize());
            painter.setPen(Qt::white);
            painter.setFont(font());
            painter.drawText(client.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, NoSheetText());
        }
        return;
    }
    const SheetView view = View();
    // The client beside and below the sheet is cleared: the canvas paints
    // every pixel it shows (it is opaque).
    const QRect sheet(0, 0, view.scale.cellSize * job_->Sheet.cols(), view.scale.cellSize * job_->Sheet.rows());
    const QColor background = image_ ? image_->KeyCav()->palette().color(QPalette::Window) : QColor(Qt::white);
    for (const QRect &r : QRegion(exposed).subtracted(QRegion(sheet)))
        painter.fillRect(r, background);
    PaintSheet(painter, view, job_->Sheet, exposed);
    if (dragging_) {
        PaintSelection(painter, view, QRect(QPoint(dragRect_.Left, dragRect_.Top), QPoint(dragRect_.Right, dragRect_.Bottom)));
    } else if (markShown_) {
        PaintSelection(painter, view, QRect(QPoint(selRect_.Left, selRect_.Top), QPoint(selRect_.Right, selRect_.Bottom)));
    }
    if (image_ && image_->KeyCav()->hasFocus()) {
        const QPoint at = KeyImageCursor();
        const QRect cell = KeyImageCellRect(at.x(), at.y());
        const QRect block = blockAnchor_.isNull() ? QRect() : cell.united(KeyImageCellRect(blockAnchor_.x(), blockAnchor_.y()));
        PaintKeyboardCursor(painter, cell, block, QColor(192, 0, 0));
    }
}

void TEditKeyForm::DispKeyImg()
{
    if (!image_)
        return;
    const QSize client = image_->clientSize();
    canvasW_ = client.width();
    canvasH_ = client.height();
    if (!job_->Sheet.empty()) {
        const SheetView v = View();
        const QSize sheet(v.scale.cellSize * job_->Sheet.cols(), v.scale.cellSize * job_->Sheet.rows());
        if (sheet.isValid() && sheet != client) {
            resizeBusy_ = true;
            image_->setClientSize(sheet);
            resizeBusy_ = false;
            const QSize now = image_->clientSize();
            canvasW_ = now.width();
            canvasH_ = now.height();
        }
    }
    image_->updateCanvas();
    NameDispUpdate();
}

} // namespace keyboard
