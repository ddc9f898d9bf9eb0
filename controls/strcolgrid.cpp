/*
 * Paints a string grid cell by cell from a list of parameters and runs their handlers when the
 * current cell moves. Painting, the text given to a reader and the cell events look a cell up
 * through findParam(), where the newest matching parameter wins; a cell without one uses the
 * grid's own settings. A parameter refers to its font by name, so the font list rewrites those
 * names when an entry is renamed or deleted. SelectCell() compares the new cell with the last
 * accepted one, and a handler that fails there stops the move.
 */
#include "controls/strcolgrid.h"

#include "controls/focusframe.h"
#include "controls/gridstoremodel.h"
#include "controls/inplaceedit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>

#include <cstdlib>

namespace controls {

namespace {

// These are UTF-8 bytes: rangeError() takes them through QString and back, the font errors throw
// them as they stand, so what() gives UTF-8 either way.
const char *kIndexOutOfRange = "ｲﾝﾃﾞｯｸｽが範囲を超えました。";
const char *kCellOutOfRange = "ｾﾙ位置がｸﾞﾘｯﾄﾞの範囲を超えました。";
const char *kBadRange = "範囲が不正です";
const char *kFontNotRegistered = "CellParams で指定されたフォント名が Fonts に登録されていません";
const char *kFontNameEmpty = "フォント名は空にできません";
const char *kFontNameTaken = "このフォント名はすでに使用されています";

[[noreturn]] void rangeError(const QString &message) { throw std::out_of_range(message.toStdString()); }

QStringList splitLines(const QString &text)
{
    // The pair has to be replaced first, or "\r\n" would count as two breaks. "a\r\nb\r" becomes
    // "a\nb\n", which splits into "a", "b" and an empty line that is dropped. A lone "\r" leaves
    // one empty line.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // As a string list reads text: a final line break ends the last line.
    QStringList lines = t.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------

TSCGCellParam::TSCGCellParam(TSCGCellParams *owner, const QString &name, TGridOptions options)
    : CellColor(), Name(name), Options(options), owner_(owner)
{
}

void TSCGCellParam::checkRange() const
{
    // The maxima mean nothing while the range is off, so they may then lie below the start.
    if (rangeEnabled_ && (colMax_ < col_ || rowMax_ < row_))
        rangeError(QString::fromUtf8(kBadRange));
}

// With the range on, the order of calls counts: to move columns 2-4 to 6-8, set ColMax to 8 first
// and then Col to 6, as Col 6 against ColMax 4 throws.
void TSCGCellParam::setChecked(int &field, int value)
{
    const int old = field;
    field = value;
    try {
        checkRange();
    } catch (...) {
        field = old;
        throw;
    }
}

void TSCGCellParam::setCol(int value)
{
    if (value < 0)
        rangeError(DisplayName() + QString::fromUtf8(".Col の値が 0 を下まわりました"));
    setChecked(col_, value);
}

void TSCGCellParam::setColMax(int value) { setChecked(colMax_, value); }

void TSCGCellParam::setRow(int value)
{
    if (value < 0)
        rangeError(DisplayName() + QString::fromUtf8(".Row の値が 0 を下まわりました"));
    setChecked(row_, value);
}

void TSCGCellParam::setRowMax(int value) { setChecked(rowMax_, value); }

void TSCGCellParam::setRangeEnabled(bool value)
{
    // Tested before the flag changes, so a refused call leaves the range off. A new parameter has
    // both maxima at 0: one at column 3 needs a ColMax of at least 3 before its range can be
    // turned on.
    if (value && (colMax_ < col_ || rowMax_ < row_))
        rangeError(QString::fromUtf8(kBadRange));
    rangeEnabled_ = value;
}

void TSCGCellParam::setFontWidth(int value)
{
    if (value < 0)
        rangeError(DisplayName() + QString::fromUtf8(".FontWidth の値が範囲を超えました"));
    fontWidth_ = value;
}

void TSCGCellParam::setFontName(const QString &value)
{
    const TStrColGrid *grid = owner_ ? owner_->Grid() : nullptr;
    // Without an owner there is no list to check against, and the name is kept as given. The cast
    // is needed because Fonts() is not const.
    fontName_ = (value.isEmpty() || !grid || const_cast<TStrColGrid *>(grid)->Fonts().Find(value)) ? value : QString();
}

// Both ends of a range belong to it: columns 2 to 4 cover 2, 3 and 4. With the range off only the
// start cell counts.
bool TSCGCellParam::Covers(int col, int row) const
{
    if (rangeEnabled_)
        return col_ <= col && col <= colMax_ && row_ <= row && row <= rowMax_;
    return col_ == col && row_ == row;
}

QString TSCGCellParam::DisplayName() const
{
    // Numbers are padded to three places: a parameter named A from column 1, row 2 to column 3,
    // row 4 gives "A (  1,  2)-(  3,  4)".
    return QString::asprintf("%s (%3d,%3d)-(%3d,%3d)", Name.toUtf8().constData(), col_, row_, colMax_, rowMax_);
}

void TSCGCellParam::Assign(const TSCGCellParam &other)
{
    // The copy takes everything, handlers and name included, but the owner must stay, since
    // setFontName() finds its font list through it.
    TSCGCellParams *owner = owner_;
    *this = other;
    owner_ = owner;
}

TSCGCellParam *TSCGCellParams::GetItem(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

TSCGCellParam *TSCGCellParams::Add()
{
    const QString name = QString::fromUtf8("パラメータ") + QString::number(Count());
    items_.push_back(std::make_unique<TSCGCellParam>(this, name, grid_->Options()));
    // These colours are only starting values: DrawCell() ignores them until CellColorEnabled and
    // FontColorEnabled are set.
    items_.back()->CellColor = grid_->palette().color(QPalette::Base);
    items_.back()->FontColor = grid_->palette().color(QPalette::Text);
    return items_.back().get();
}

void TSCGCellParams::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

// ---------------------------------------------------------------------------

TSCGCellFont::TSCGCellFont(TSCGCellFonts *owner, const QString &name, const QFont &font)
    : Font(font), owner_(owner), name_(name)
{
}

void TSCGCellFont::setName(const QString &value)
{
    // An empty name stands for "no font" in a parameter. An entry with that name would make
    // renamed() match each parameter that has no font of its own.
    if (value.isEmpty())
        throw std::runtime_error(kFontNameEmpty);
    for (int i = 0; i < owner_->Count(); ++i)
        if (owner_->GetItem(i)->name_ == value)
            throw std::runtime_error(kFontNameTaken);
    const QString old = name_;
    name_ = value;
    owner_->renamed(old, value);
}

QString TSCGCellFont::DisplayName() const
{
    return QStringLiteral("%1( %2, %3 )").arg(name_, Font.family()).arg(Font.pointSize());
}

TSCGCellFont *TSCGCellFonts::GetItem(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

TSCGCellFont *TSCGCellFonts::Add(const QFont &font)
{
    // Each entry gets a name of its own, even after entries were freed.
    QString name;
    // created_ only counts up, unlike Count(): with entries 0 and 1 made and entry 0 deleted, the
    // next number is 2, where Count() would give 1 again. The loop steps over names that setName()
    // has already given to another entry.
    do
        name = QString::fromUtf8("フォント") + QString::number(created_++);
    while (Find(name));
    items_.push_back(std::make_unique<TSCGCellFont>(this, name, font));
    return items_.back().get();
}

void TSCGCellFonts::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The name is copied first because erase() destroys the entry that holds it.
    const QString name = items_[std::size_t(index)]->Name();
    items_.erase(items_.begin() + index);
    renamed(name, QString());
}

// For callers that count on the font being there; Find() does the same search but gives null when
// the name is missing.
int TSCGCellFonts::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)]->Name() == name)
            return i;
    throw std::runtime_error(kFontNotRegistered);
}

const TSCGCellFont *TSCGCellFonts::Find(const QString &name) const
{
    for (const auto &f : items_)
        if (f->Name() == name)
            return f.get();
    return nullptr;
}

// Keeps the parameters in step with the font list. An empty new name, as Delete() passes, sends
// them back to the grid's font. The repaint is asked for even when no parameter used the name.
void TSCGCellFonts::renamed(const QString &oldName, const QString &newName)
{
    TSCGCellParams &params = grid_->CellParams();
    for (int i = 0; i < params.Count(); ++i)
        if (params[i]->fontName_ == oldName)
            params[i]->fontName_ = newName;
    grid_->viewport()->update();
}

// ---------------------------------------------------------------------------

TStrColGrid::TStrColGrid(QWidget *parent) : TCustomStringGrid(parent), params_(this), fonts_(this)
{
    // DrawCell() paints the whole cell itself, background and text included.
    setDefaultDrawing(false);
    FocusCellColor = palette().color(QPalette::Highlight);
    FocusCellFontColor = palette().color(QPalette::HighlightedText);
    setOptions(ownOptions_);
    // A cell whose drawn text a handler changes is read as it is drawn.
    Model()->shownTextHook = [this](int col, int row) -> std::optional<QString> {
        // The handler is chosen as in DrawCell(): a parameter without one hides the grid's
        // handler, and the cell is then read without this hook's text. Nothing is painted here, so
        // the handler gets an empty rectangle and its reset flag is ignored.
        const TSCGCellParam *param = findParam(col, row);
        const TSCGOutCellTextEvent &outEvent = param ? param->OnOutCellText : OnOutCellText;
        if (!outEvent)
            return std::nullopt;
        QString text = CombineCaption(param, Cells(col, row));
        bool reset = true;
        const QString caption = param ? param->Caption : Cells(col, row);
        Guarded([&] { outEvent(this, QRect(), col, row, caption, text, reset); });
        // Lines are read as one: "Top\rBottom" becomes "Top Bottom".
        return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).trimmed();
    };
}

TStrColGrid::~TStrColGrid() = default;

void TStrColGrid::setOptions(TGridOptions options)
{
    // Kept apart from the base class's options, which SelectCell() replaces while a cell with
    // options of its own is current.
    ownOptions_ = options;
    TCustomStringGrid::setOptions(options);
}

void TStrColGrid::CheckCellRange(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        rangeError(QString::fromUtf8(kCellOutOfRange));
}

// Searches from the end, so a parameter added later overrides an earlier one on the cells they
// share. Null means that no parameter covers the cell.
const TSCGCellParam *TStrColGrid::findParam(int col, int row) const
{
    for (int i = params_.Count() - 1; i >= 0; --i)
        if (params_[i]->Covers(col, row))
            return params_[i];
    return nullptr;
}

// The parameter found may be a range, and then a change made through it shows on all the cells it
// covers, not just this one. A new one is made only when nothing covers the cell.
TSCGCellParam *TStrColGrid::GetCellParam(int col, int row, bool create)
{
    CheckCellRange(col, row);
    if (const TSCGCellParam *p = findParam(col, row))
        return const_cast<TSCGCellParam *>(p);
    if (!create)
        return nullptr;
    TSCGCellParam *p = params_.Add();
    p->Caption.clear();
    p->FontColor = palette().color(QPalette::Text);
    // Starts with the colour the cell had without a parameter, so that turning the colours on
    // below changes nothing until the caller sets another.
    p->CellColor = (row < FixedRows() || col < FixedCols()) ? FixedColor() : Color();
    p->CellColorEnabled = true;
    p->FontColorEnabled = true;
    p->setCol(col);
    p->setRow(row);
    return p;
}

void TStrColGrid::SetCellColor(int col, int row, const QColor &color)
{
    TSCGCellParam *p = GetCellParam(col, row, true);
    p->CellColor = color;
    p->CellColorEnabled = true;
    viewport()->update();
}

QColor TStrColGrid::GetCellColor(int col, int row) const
{
    CheckCellRange(col, row);
    const TSCGCellParam *p = findParam(col, row);
    return p ? p->CellColor : Color();
}

void TStrColGrid::SetCellAlignment(int col, int row, TAlignment alignment)
{
    GetCellParam(col, row, true)->Alignment = alignment;
    viewport()->update();
}

void TStrColGrid::SetCellFontColor(int col, int row, const QColor &color)
{
    GetCellParam(col, row, true)->FontColor = color;
    viewport()->update();
}

void TStrColGrid::SetCellFont(int col, int row, int fontIndex)
{
    CheckCellRange(col, row);
    // Both checks come before GetCellParam(), so a bad index leaves no new parameter behind. Index
    // -1 is allowed and means the grid's own font.
    if (fontIndex < -1 || fontIndex >= fonts_.Count())
        rangeError(QString::fromUtf8(kIndexOutOfRange));
    TSCGCellParam *p = GetCellParam(col, row, true);
    p->setFontName(fontIndex < 0 ? QString() : fonts_[fontIndex]->Name());
    viewport()->update();
}

void TStrColGrid::AddFont(const QFont &font) { fonts_.Add(font); }

QFont TStrColGrid::paramFont(const TSCGCellParam *param) const
{
    // The font is looked up by name at each call, so a change to an entry's Font shows at the next
    // paint. A name that is not found gives the grid's font.
    if (param && !param->FontName().isEmpty())
        if (const TSCGCellFont *f = fonts_.Find(param->FontName()))
            return f->Font;
    return font();
}

QFont TStrColGrid::CellFont(int col, int row) const { return paramFont(findParam(col, row)); }

void TStrColGrid::AutoSizeColumn(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    // Measures the stored cell texts in the grid's own font and adds the width of one X as a
    // margin: a widest text of 40 pixels and an X of 7 give 47. A column without text gets the
    // width of "xx".
    const QFontMetrics fm(font());
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(Cells(col, r)));
    setColWidths(col, widest == 0 ? fm.horizontalAdvance(QStringLiteral("xx")) : widest + fm.horizontalAdvance(QStringLiteral("X")));
}

void TStrColGrid::AutoSizeColumns()
{
    for (int c = 0; c < ColCount(); ++c)
        AutoSizeColumn(c);
}

QString TStrColGrid::CombineCaption(const TSCGCellParam *param, const QString &cellText)
{
    if (!param)
        return cellText;
    const QString &cap = param->Caption;
    switch (param->CaptionType) {
    case ctCaption: return cap.isEmpty() ? cellText : cap;
    case ctCellText: return cellText.isEmpty() ? cap : cellText;
    case ctHeader: return cap + cellText;
    case ctFooter: return cellText + cap;
    // An empty cell text needs the second break, as splitLines() drops the last one: "cap\r\r"
    // still gives two lines, so the caption keeps to the upper half.
    case ctTop: return cap + QLatin1Char('\r') + cellText + (cellText.isEmpty() ? QStringLiteral("\r") : QString());
    case ctBottom: return cellText + QLatin1Char('\r') + cap;
    }
    return cellText;
}

void TStrColGrid::paintEvent(QPaintEvent *event)
{
    // Runs before any cell is painted, so parameters changed by the handler already count in this
    // paint.
    if (BeforeDraw)
        Guarded([&] { BeforeDraw(); });
    TCustomStringGrid::paintEvent(event);
}

// Paints from back to front: colour, brush, text lines with their separators, the draw handlers,
// and last the focus frame, so that what a handler paints cannot cover it.
void TStrColGrid::DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state)
{
    const TSCGCellParam *param = findParam(col, row);
    const bool fixed = state & gdFixed;
    // Options() gives the grid's own set, not the one SelectCell() may have put into the base
    // class for the current cell.
    const TGridOptions options = (param && param->OptionsEnabled) ? param->Options : Options();

    // Background and font colour of the cell.
    painter.setFont(paramFont(param));
    QColor background = fixed ? FixedColor() : Color();
    QColor textColor = palette().color(QPalette::Text);
    if (param) {
        if (param->CellColorEnabled)
            background = param->CellColor;
        if (param->FontColorEnabled)
            textColor = param->FontColor;
    }
    const bool isCurrent = col == Col() && row == Row();
    const bool selected = (state & gdSelected) || isCurrent;
    // The current cell is highlighted only if goDrawFocusSelected or goRowSelect is set; other
    // selected cells need neither. FocusDraw keeps the highlight while the grid lacks the focus.
    // Fixed cells are not highlighted.
    const bool highlight = !fixed && (hasFocus() || FocusDraw) && selected &&
                           !(isCurrent && !(options & (goDrawFocusSelected | goRowSelect)));
    if (highlight) {
        background = FocusCellColor;
        if (FocusCellFontColorEnabled)
            textColor = FocusCellFontColor;
        else if (param && param->FontColorEnabled)
            textColor = param->FontColor;
    }
    painter.fillRect(rect, background);
    // Painted over the colour, the highlight included: a solid brush hides it, while a pattern
    // lets it show between the strokes.
    if (param && param->BrushEnabled)
        painter.fillRect(rect, param->Brush);

    // The text and its lines.
    QString text = CombineCaption(param, Cells(col, row));
    const int repeat = param ? param->FontWidth() : 1;
    // Alignment and layout have no switch of their own: once a parameter covers the cell, its
    // values replace the grid's, even if they were not set.
    TAlignment align = param ? param->Alignment : (fixed ? FixedAlignment : Alignment);
    TTextLayout layout = param ? param->Layout : (fixed ? FixedLayout : Layout);
    bool reset = true;
    const TSCGOutCellTextEvent &outEvent = param ? param->OnOutCellText : OnOutCellText;
    if (outEvent) {
        const QString caption = param ? param->Caption : Cells(col, row);
        Guarded([&] { outEvent(this, rect, col, row, caption, text, reset); });
    }
    painter.setPen(textColor);
    // No text, or a single space, becomes one empty line, so the loop below runs once and the line
    // handlers are still called.
    if (text.isEmpty() || text == QLatin1String(" "))
        text = QStringLiteral("\r");
    const QStringList lines = splitLines(text);
    const int count = std::max(int(lines.size()), 1);
    // The last band takes what the division leaves over: a height of 20 with three lines gives
    // bands of 6, 6 and 8.
    const int band = rect.height() / count;
    const QFontMetrics fm(painter.font());
    for (int i = 0; i < count; ++i) {
        QString line = lines[i];
        const QRect bandRect(rect.left(), rect.top() + i * band, rect.width(), i == count - 1 ? rect.bottom() - (rect.top() + i * band) + 1 : band);
        TAlignment a = align;
        TTextLayout l = layout;
        bool inner = options & goHorzLine;
        // The grid's handler comes first and the parameter's gets its results, so the parameter
        // has the last word on text, alignment, layout and separator.
        if (OnDrawTextOneLine)
            Guarded([&] { OnDrawTextOneLine(this, bandRect, col, row, i, state, line, a, l, inner); });
        if (param && param->OnDrawTextOneLine)
            Guarded([&] { param->OnDrawTextOneLine(this, bandRect, col, row, i, state, line, a, l, inner); });
        // Measured after the handlers, since they may have changed the line. For a band from 0 to
        // 99 and a text 30 wide, x is 2 at the left, 67 at the right and 34 in the centre.
        const int w = fm.horizontalAdvance(line);
        const int x = a == taLeftJustify ? bandRect.left() + 2 : a == taRightJustify ? bandRect.right() - w - 2 : bandRect.center().x() - w / 2;
        const int y = l == tlTop ? bandRect.top() + 2 : l == tlCenter ? bandRect.center().y() + 1 - fm.height() / 2 : bandRect.bottom() - fm.height() - 1;
        painter.save();
        painter.setClipRect(bandRect);
        // Each pass draws the same text one pixel further right, which thickens the strokes: a
        // FontWidth of 2 draws at x and x + 1. A FontWidth of 0 draws no text.
        for (int k = 0; k < std::max(repeat, 0); ++k)
            painter.drawText(x + k, y + fm.ascent(), line);
        painter.restore();
        if (inner && i > 0) {
            // save() and restore() keep the separator's pen from reaching the text of the next
            // line, as the text pen is set once before the loop.
            painter.save();
            painter.setPen(fixed ? palette().color(QPalette::Light) : QColor(0xC0, 0xC0, 0xC0));
            painter.drawLine(bandRect.topLeft(), bandRect.topRight());
            painter.restore();
        }
        if (inner && fixed && i < count - 1) {
            painter.save();
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(bandRect.bottomLeft(), bandRect.bottomRight());
            painter.restore();
        }
    }
    if (OnDrawCell) {
        canvasCell(painter, col, row, rect, state);
    }
    if (param && param->OnDrawCell)
        Guarded([&] { param->OnDrawCell(this, col, row, rect, state); });
    // The focus frame: a dotted frame around the focused cell; with row
    // selection, the row's top and bottom, its first cell's left side and
    // its last cell's right side.
    if (hasFocus() && !fixed) {
        bool top = false, bottom = false, left = false, right = false;
        if (!(options & goRowSelect)) {
            top = bottom = left = right = isCurrent;
        } else if (row == Row()) {
            top = bottom = true;
            // A parameter with its own options bounds the frame itself: over a range of columns 2
            // to 4, the left side is drawn at column 2 and the right side at column 4.
            const bool own = param && param->OptionsEnabled;
            left = col == (own ? param->Col() : FixedCols());
            right = col == (own ? param->ColMax() : ColCount() - 1);
        }
        if (top || bottom || left || right)
            DrawFocusDots(painter, rect, background, top, bottom, left, right);
    }
}

// Reaches the base class's DrawCell() with default drawing off, then puts the old setting back.
// The call must name the base class, or it would come back to this class's DrawCell() without end.
void TStrColGrid::canvasCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state)
{
    const bool wasDefault = DefaultDrawing();
    setDefaultDrawing(false);
    TCustomStringGrid::DrawCell(painter, col, row, rect, state);
    setDefaultDrawing(wasDefault);
}

void TStrColGrid::DrawHeadingCell(QPainter &painter, const QRect &rect, int col)
{
    // The heading row is a fixed row like any other: drawn from its parameters.
    DrawCell(painter, col, 0, rect, gdFixed);
}

bool TStrColGrid::SelectCell(int col, int row)
{
    if (!TCustomStringGrid::SelectCell(col, row))
        return false;
    const TSCGCellParam *param = findParam(col, row);
    // Called on the base class because the override would store these options in ownOptions_, and
    // the grid's own set could not come back when a later cell has none.
    TCustomStringGrid::setOptions(param && param->OptionsEnabled ? param->Options : ownOptions_);
    const int oldCol = prevCol_, oldRow = prevRow_;
    // Exit handlers run before enter handlers, and the grid's own come last. A move from column 1,
    // row 1 to column 1, row 2 runs the cell and row handlers but no column handler. Selecting the
    // same cell again runs none.
    if (col != oldCol || row != oldRow) {
        const TSCGCellParam *old = findParam(oldCol, oldRow);
        const bool ok = Guarded([&] {
            if (old && old->OnExitCell)
                old->OnExitCell(this, oldCol, oldRow, col, row);
            if (old && col != oldCol && old->OnExitCol)
                old->OnExitCol(this, oldCol, col);
            if (old && row != oldRow && old->OnExitRow)
                old->OnExitRow(this, oldRow, row);
            if (param && param->OnEnterCell)
                param->OnEnterCell(this, oldCol, oldRow, col, row);
            if (param && col != oldCol && param->OnEnterCol)
                param->OnEnterCol(this, oldCol, col);
            if (param && row != oldRow && param->OnEnterRow)
                param->OnEnterRow(this, oldRow, row);
            if (OnCellChanged)
                OnCellChanged(oldCol, oldRow, col, row);
            if (col != oldCol && OnColChanged)
                OnColChanged(oldCol, col);
            if (row != oldRow && OnRowChanged)
                OnRowChanged(oldRow, row);
        });
        // Returns before the new position is stored, so the next try still counts as a move from
        // the old cell.
        if (!ok)
            return false;
    }
    prevCol_ = col;
    prevRow_ = row;
    return true;
}

} // namespace controls
