// The touch editor's canvas by keys and by screen reader, as the keyboard
// editor's key sheet: the arrows move over the keys (a key covers the cells
// of its size, and an arrow goes on to the next key that way), Return or
// Space chooses the key the keyboard is on as a click on it does; a screen
// reader hears each key by its number, its function and its place, and
// whether it is the key being edited.
#include "editors/touch/touchform.h"

#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "editors/frame/editorframe.h"

#include <QPainter>

namespace touch {

using editors::Text;

namespace {

QRect qrect(const PixRect &r) { return QRect(r.left, r.top, std::max(0, r.width()), std::max(0, r.height())); }

} // namespace

QPoint TEditTouchTovelForm::keyOfCell(int col, int row) const
{
    const TouchEditorState &st = *st_;
    if (st.KeyGrid.empty() || col < 1 || row < 1 || col > st.Cols || row > st.Rows)
        return {};
    // A key stands on its bottom-left cell and reaches at most 3 columns
    // right and 6 rows up of it.
    for (int c = col; c >= std::max(1, col - 2); --c)
        for (int r = row; r <= std::min(st.Rows, row + 5); ++r) {
            const int code = st.Cell(c, r).SizeCode;
            if (IsKeySize(code) && col < c + code / 16 && row > r - code % 16)
                return QPoint(c, r);
        }
    return {};
}

QSize TEditTouchTovelForm::KeyImageGrid() const
{
    const TouchEditorState &st = *st_;
    return !opened_ || st.KeyGrid.empty() ? QSize() : QSize(st.Cols, st.Rows);
}

QString TEditTouchTovelForm::KeyImageCellText(int col, int row) const
{
    TouchEditorState &st = *st_;
    const QPoint key = keyOfCell(col, row);
    if (key != QPoint(col, row))
        return Text({10, 102, 73, "No key, column %1, row %2"}).arg(col).arg(row);
    const int number = st.Cell(col, row).KeyNo;
    QString function;
    TBtnData b;
    if (const_cast<TEditTouchTovelForm *>(this)->KeyTypeListOf(KeyTypeOf(number))->BtnDataFindCode(number, b))
        function = common::DecodeText(b.ListName).trimmed();
    if (const TBtnData *data = st.KeyDataOfCell(col, row)) {
        const QString caption = common::DecodeText(data->Caption).simplified();
        if (function.isEmpty())
            function = caption;
        else if (!caption.isEmpty() && caption != function)
            function += QStringLiteral(" \"%1\"").arg(caption);
    }
    if (function.isEmpty())
        function = Text({10, 102, 72, "no function"});
    // The arrows move the keyboard over the keys without choosing one: the
    // key the panel edits is heard as such, any other with how to choose it,
    // so that a caption typed next is not taken for the key last heard.
    const QString edited = KeyImageCellChosen(col, row) ? Text({10, 102, 74, ", being edited"})
                                                        : Text({10, 102, 75, ", Space edits it"});
    return Text({10, 102, 71, "Key %1, %2, column %3, row %4"}).arg(number).arg(function).arg(col).arg(row) + edited;
}

QRect TEditTouchTovelForm::KeyImageCellRect(int col, int row) const
{
    const TouchEditorState &st = *st_;
    if (keyOfCell(col, row) == QPoint(col, row))
        return qrect(KeyRect(scale_, col, row, st.Cell(col, row).SizeCode));
    return QRect((col - 1) * scale_.cellW, scale_.strip + (row - 1) * scale_.cellH, scale_.cellW, scale_.cellH);
}

QPoint TEditTouchTovelForm::KeyImageCursor() const
{
    const TouchEditorState &st = *st_;
    for (const QPoint at : {cursor_, QPoint(st.SelCol, st.SelRow)})
        if (!at.isNull() && keyOfCell(at.x(), at.y()) == at)
            return at;
    // The first key of the layout, row by row.
    for (int r = 1; r <= st.Rows; ++r)
        for (int c = 1; c <= st.Cols; ++c)
            if (keyOfCell(c, r) == QPoint(c, r))
                return QPoint(c, r);
    return {};
}

bool TEditTouchTovelForm::KeyImageCellChosen(int col, int row) const
{
    const TouchEditorState &st = *st_;
    const auto &k = st.KeySel;
    return st.ScreenTab < 0 && col >= k.left && col <= k.right && row >= k.top && row <= k.bottom;
}

void TEditTouchTovelForm::KeyImageFocus(bool)
{
    if (image_)
        image_->updateCanvas();
}

bool TEditTouchTovelForm::KeyImageKeyPress(int key, Qt::KeyboardModifiers)
{
    const QSize grid = KeyImageGrid();
    if (grid.isEmpty() || !image_)
        return false;
    const QPoint at = KeyImageCursor();
    if (at.isNull())
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        keyboard::StepKeyCursor(*image_, grid, at, key, [this](int c, int r) { return keyOfCell(c, r); }, cursor_);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // The cells a click on the key gives: in the cashier station's
        // layout the top one counts the tab strip's rows.
        tabStripHit_ = false;
        screenTab_ = 0;
        const CellRange r{at.x(), at.y() + (st_->CsLayout ? 8 : 0), at.x(), at.y()};
        if (chooseCells(r, Qt::LeftButton))
            SwitchOffHiddenMacroList();
        else
            common::ui::Beep();
        cursor_ = at;
        if (image_) {
            image_->updateCanvas();
            image_->announceChosen();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace touch
