// The keyboard editor's key sheet by keys and by screen reader: the arrows
// move the cell the keyboard is on over the key positions (Shift and an
// arrow spread a block, in the key sheet image mode), Return or Space takes
// it as a click takes a key; a screen reader hears each cell by its key's
// number, its function and its place.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"
#include "editors/keyboard/core/keypositions.h"

#include "editors/keyboard/keyform.h"

#include "app/formtext.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "editors/frame/editorframe.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace keyboard {

using editors::Text;

namespace {

// The record number whose key stands at a cell, 0 for none.
int recordAt(const KeyboardJob &kb, int col, int row)
{
    const auto positions = kb.family().setup(kb.kind(), kb.KeyboardType).positions;
    if (!positions)
        return 0;
    const KeyPositionTable &table = PositionTable(*positions);
    for (int n = 1; n <= kPositionEntries; ++n) {
        const KeyPosition p = RecordPosition(table, n);
        if (p.col == col && p.row == row)
            return n;
    }
    return 0;
}

CellRect spanning(QPoint a, QPoint b)
{
    return CellRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

} // namespace

QPoint TEditKeyForm::keyOfCell(int col, int row) const
{
    // A cell that a larger key covers is that key's: the keyboard passes it
    // over, and a reader hears the key once.
    const KeySheet &sheet = job_->Sheet;
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = col - 1; c <= col + 1; ++c) {
            const TKeyCell *cell = sheet.cell(c, r);
            if (!cell || QPoint(c, r) == QPoint(col, row))
                continue;
            for (const Cell &covered : CoveredCells(cell->Shape, c, r))
                if (covered.col == col && covered.row == row)
                    return QPoint(c, r);
        }
    return isKeyCell(col, row) ? QPoint(col, row) : QPoint();
}

QSize TEditKeyForm::KeyImageGrid() const
{
    const KeySheet &sheet = job_->Sheet;
    return sheet.empty() || !opened_ ? QSize() : QSize(sheet.cols(), sheet.rows());
}

QString TEditKeyForm::KeyFunctionName(int code) const
{
    const KeyboardJob &kb = *job_;
    std::string name;
    if (kb.familyId() != FamilyId::Kelv)
        name = kb.NumToKeyName(code);
    else if (const KeyNameList *list = KeyTypeNames(KeyTypeOfCode(code)))
        name = list->nameOfCode(code);
    const QString text = common::DecodeText(name).trimmed();
    if (!text.isEmpty())
        return text;
    return code == 0 ? Text({10, 102, 72, "no function"}) : QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

QString TEditKeyForm::KeyImageCellText(int col, int row) const
{
    const TKeyCell *cell = job_->Sheet.cell(col, row);
    if (!cell || cell->Shape == ksOutside)
        return Text({10, 102, 73, "No key, column %1, row %2"}).arg(col).arg(row);
    const QString function = KeyFunctionName(cell->KeyCode & 0xFFFF);
    if (const int record = recordAt(*job_, col, row); record > 0)
        return Text({10, 102, 71, "Key %1, %2, column %3, row %4"}).arg(record).arg(function).arg(col).arg(row);
    return Text({10, 102, 74, "%1, column %2, row %3"}).arg(function).arg(col).arg(row);
}

QRect TEditKeyForm::KeyImageCellRect(int col, int row) const
{
    const int cs = View().scale.cellSize;
    return QRect((col - 1) * cs, (row - 1) * cs, cs, cs);
}

QPoint TEditKeyForm::KeyImageCursor() const
{
    if (!cursor_.isNull() && job_->Sheet.cell(cursor_.x(), cursor_.y()))
        return cursor_;
    return QPoint(CurCol(), CurRow());
}

bool TEditKeyForm::KeyImageCellChosen(int col, int row) const
{
    return col >= selRect_.Left && col <= selRect_.Right && row >= selRect_.Top && row <= selRect_.Bottom;
}

void TEditKeyForm::KeyImageFocus(bool)
{
    if (image_)
        image_->updateCanvas();
}

bool TEditKeyForm::KeyImageKeyPress(int key, Qt::KeyboardModifiers mods)
{
    const KeySheet &sheet = job_->Sheet;
    if (sheet.empty() || !opened_ || !image_)
        return false;
    const QPoint at = KeyImageCursor();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // A block is spread only where a drag spreads one.
        const bool spread = (mods & Qt::ShiftModifier) && EditMode() == 1 && !addMode_;
        if (!spread)
            blockAnchor_ = QPoint();
        else if (blockAnchor_.isNull())
            blockAnchor_ = at;
        // The next key position that way; the places between keys are passed over.
        StepKeyCursor(*image_, QSize(sheet.cols(), sheet.rows()), at, key,
                      [this](int c, int r) { return keyOfCell(c, r); }, cursor_);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const CellRect r = blockAnchor_.isNull() ? spanning(at, at) : spanning(blockAnchor_, at);
        if (!r.single() && CornerOutside(sheet, r)) {
            common::ui::Beep();
            return true;
        }
        KeyImgMsDown(r, Qt::LeftButton);
        cursor_ = at;
        blockAnchor_ = QPoint();
        image_->updateCanvas();
        image_->announceChosen();
        return true;
    }
    default:
        return false;
    }
}

void StepKeyCursor(TEditKeyImageForm &image, QSize grid, QPoint from, int key,
                   const std::function<QPoint(int, int)> &keyAt, QPoint &cursor)
{
    const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    const QPoint next = NextKeyCell(grid, from, dx, dy, keyAt);
    if (next.isNull()) {
        common::ui::Beep();
        return;
    }
    cursor = next;
    image.updateCanvas();
    image.announceCursor();
}

QPoint NextKeyCell(QSize grid, QPoint from, int dx, int dy, const std::function<QPoint(int, int)> &keyAt)
{
    const QRect inside(QPoint(1, 1), grid);
    if (dx == 0 && dy == 0)
        return {};
    const QPoint own = inside.contains(from) ? keyAt(from.x(), from.y()) : QPoint();
    for (QPoint next = from + QPoint(dx, dy); inside.contains(next); next += QPoint(dx, dy)) {
        const QPoint key = keyAt(next.x(), next.y());
        if (!key.isNull() && key != own && key != from)
            return key;
    }
    return {};
}

void PaintKeyboardCursor(QPainter &painter, const QRect &cell, const QRect &block, const QColor &colour)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (block.isValid()) {
        painter.setPen(QPen(colour, 2, Qt::DashLine));
        painter.drawRect(block.adjusted(1, 1, -2, -2));
    }
    painter.setPen(QPen(colour, 2, Qt::DotLine));
    painter.drawRect(cell.adjusted(3, 3, -4, -4));
    painter.restore();
}

} // namespace keyboard
