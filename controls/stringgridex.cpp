/*
 * Draws, edits, sorts, searches and sizes a grid whose columns carry their own settings. The list
 * of settings items and the grid's column count drive each other, and the sync_ flag keeps one
 * change from echoing back into the other. Painting, editing and measuring look an item up by
 * column index and fall back to the grid's own values where there is none. Sorts and swaps close
 * the cell editor, reorder Store() directly and then announce the rows through
 * Model()->RowsChanged. A heading click runs from press to release to SortColumn, inside
 * LockDisplay and UnlockDisplay.
 */
#include "controls/stringgridex.h"

#include "controls/gridstoremodel.h"
#include "controls/inplaceedit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QPolygon>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <unordered_set>
#include <cmath>

namespace controls {

namespace {

// Entries a and b (a != b) trade places through two moves of one entry each.
template <typename Move>
void swapByMoves(int a, int b, Move move)
{
    // The first move pushes the other entry one place along, so the second picks it up there. With
    // 0 1 2 3, a = 1 and b = 3: move(3, 1) gives 0 3 1 2, then move(2, 3) gives 0 3 2 1. The
    // entries in between end where they began.
    if (a < b) {
        move(b, a);
        move(a + 1, b);
    } else {
        move(a, b);
        move(b + 1, a);
    }
}

// The sort and the integer check take the separator as one char, so a separator that is longer or
// outside ASCII is replaced by '.'.
char localeDecimalSeparator()
{
    const QString sep = QLocale::system().decimalPoint();
    return sep.size() == 1 && sep[0].unicode() < 128 ? char(sep[0].unicode()) : '.';
}

// The sort glyph: a hollow embossed triangle, 8 by 9 pixels, pointing up or down.
void drawSortGlyph(QPainter &p, QPoint at, bool down)
{
    p.save();
    p.fillRect(QRect(at, QSize(8, 9)), QColor(0xC0, 0xC0, 0xC0));
    const QColor dark(0x80, 0x80, 0x80), light(Qt::white);
    // One pixel row stays free above and below the triangle. The width is even, so the tip is two
    // pixels wide, at mid and mid + 1.
    const int l = at.x(), t = at.y() + 1, r = at.x() + 7, b = at.y() + 7, mid = at.x() + 3;
    if (down) {
        p.setPen(dark);
        p.drawLine(l, t, r, t);
        p.drawLine(l, t, mid, b);
        p.setPen(light);
        p.drawLine(r, t, mid + 1, b);
    } else {
        p.setPen(dark);
        p.drawLine(mid, t, l, b);
        p.setPen(light);
        p.drawLine(mid + 1, t, r, b);
        p.drawLine(l, b, r, b);
    }
    p.restore();
}

// FormatFloat for the masks the forms use: '0' and '#' digit places, an
// optional thousands ',' and one '.'.
QString formatFloat(double value, const QString &mask)
{
    const QString m = mask.section(QLatin1Char(';'), 0, 0);
    const qsizetype dot = m.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? m : m.left(dot);
    const QString fracPart = dot < 0 ? QString() : m.mid(dot + 1);
    // '0' and '#' both allow a decimal, but only '0' forces one. Under the mask "#,##0.0#" the
    // value 1234.5 is first written as 1234.50, loses one trailing zero down to the single forced
    // decimal, and comes out as 1,234.5 where the system locale uses those separators.
    const int decimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = int(fracPart.count(QLatin1Char('0')));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool thousands = intPart.contains(QLatin1Char(','));
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString ip = digits.section(QLatin1Char('.'), 0, 0);
    QString fp = digits.section(QLatin1Char('.'), 1, 1);
    while (fp.size() > minDecimals && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // A mask with no '0' before the point drops a lone zero: 0.5 under "#.##" gives ".5", and 0
    // under "#" gives an empty text.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (thousands)
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, QLocale::system().groupSeparator());
    QString out = ip;
    if (!fp.isEmpty())
        out += QLocale::system().decimalPoint() + fp;
    // The sign depends on the rounded digits, so -0.001 under "0.00" is shown as 0.00 and not as
    // -0.00.
    const bool negative = value < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

// Edit-mask formatting: each mask character that takes input takes the next
// character of the text; literals are copied. The ";1;_" tail is ignored.
QString formatMaskText(const QString &mask, const QString &text)
{
    const QString m = mask.section(QLatin1Char(';'), 0, 0);
    static const QString inputChars = QStringLiteral("09#LlAaCc");
    QString out;
    qsizetype t = 0;
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        // A backslash makes the next mask character a literal, which is how a letter such as 'a'
        // or 'L' can be shown as itself.
        if (c == QLatin1Char('\\') && i + 1 < m.size()) {
            out += m[++i];
        } else if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) {
            continue;
        } else if (inputChars.contains(c)) {
            // Places left over when the text runs out become blanks, so literals keep their
            // positions: "AB1" under "LL-00" gives "AB-1" and a blank. The character is not
            // checked against the kind of place it fills.
            out += t < text.size() ? text[t++] : QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

TGridColumn::TGridColumn(TStringGridEx *grid)
    : grid_(grid), color_(grid->Color()), fixCellFont_(grid->font()), font_(grid->font())
{
}

// The heading is painted by a widget of its own, so the cells' viewport alone would leave an old
// caption, font or alignment on show there.
void TGridColumn::repaint()
{
    grid_->viewport()->update();
    grid_->horizontalHeader()->viewport()->update();
}

void TGridColumn::setAlignment(TAlignment value)
{
    if (value != alignment_) {
        alignment_ = value;
        repaint();
    }
}

void TGridColumn::setColor(const QColor &value)
{
    color_ = value;
    repaint();
}

void TGridColumn::setCaption(const QString &value)
{
    caption_ = value.isEmpty() ? QStringLiteral(" ") : value;
    repaint();
}

void TGridColumn::setFixCellFont(const QFont &value)
{
    fixCellFont_ = value;
    // TextLineHeight takes the tallest font among the columns, so a new font in one column can
    // change the height for the whole grid.
    grid_->FitRowsToFonts();
    repaint();
}

void TGridColumn::setFont(const QFont &value)
{
    font_ = value;
    grid_->FitRowsToFonts();
    repaint();
}

void TGridColumn::setWordwrap(bool value)
{
    wordwrap_ = value;
    repaint();
}

// Copies all settings but not grid_, so the source may belong to another grid. The fields are set
// directly rather than through the setters, which leaves one row fit and one repaint at the end.
void TGridColumn::Assign(const TGridColumn &other)
{
    caption_ = other.caption_;
    alignment_ = other.alignment_;
    dataType_ = other.dataType_;
    displayMask_ = other.displayMask_;
    canEdit_ = other.canEdit_;
    color_ = other.color_;
    fixCellFont_ = other.fixCellFont_;
    font_ = other.font_;
    imeMode_ = other.imeMode_;
    multiLine_ = other.multiLine_;
    wordwrap_ = other.wordwrap_;
    fitText_ = other.fitText_;
    grid_->FitRowsToFonts();
    repaint();
}

// The null result is part of the contract: painting and editing ask for columns that may have no
// item and then use the grid's own font, colour and defaults.
TGridColumn *TGridColumns::GetItem(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

// The pointer returned stays good while further columns are added, since the list holds the items
// by unique_ptr. It ends when the item is deleted or the grid shrinks below its index.
TGridColumn *TGridColumns::Add()
{
    items_.push_back(std::make_unique<TGridColumn>(grid_));
    if (sync_)
        grid_->columnsChanged();
    return items_.back().get();
}

void TGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    if (sync_)
        grid_->columnsChanged();
}

// Brings the list to the grid's column count without calling columnsChanged. Items are added and
// dropped at the end only, so the settings of the remaining columns keep their indexes. The flag
// is on afterwards, whatever it was before.
void TGridColumns::syncTo(int count)
{
    sync_ = false;
    while (Count() < count)
        items_.push_back(std::make_unique<TGridColumn>(grid_));
    while (Count() > count)
        items_.pop_back();
    sync_ = true;
}

// ---------------------------------------------------------------------------

TStringGridEx::TStringGridEx(QWidget *parent) : TCustomStringGrid(parent), columns_(this)
{
    setDefaultRowHeight(20);
    setColCount(4);
    setFixedCols(0);
    // Needed in its own right: a resize made while the base class was being constructed could not
    // reach this class's SizeChanged.
    columns_.syncTo(ColCount());
    // New columns start with the grid's font, so they compare equal to this one and follow the
    // grid until given another font.
    followedFont_ = font();
    // A striped grid looks plain until setStripeColor gives it a second colour.
    stripeColor_ = Color();
    // The user can widen every column by dragging its heading's border.
    setOptions(Options() | goColSizing);
    connect(Model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // Only a change of exactly one cell widens its column. A change reported for a range
        // passes without measuring anything.
        if (from.isValid() && from == to)
            fitCell(from.column(), gridRowOf(from));
    });
}

TStringGridEx::~TStringGridEx() = default;

// The height must suit the tallest font of any column, because a row has one height for all its
// cells. Headings are measured in FixCellFont, data cells in Font.
int TStringGridEx::TextLineHeight(bool heading) const
{
    int height = TCustomStringGrid::TextLineHeight(heading);
    for (int c = 0; c < columns_.Count(); ++c)
        if (const TGridColumn *column = columns_.GetItem(c))
            height = std::max(height, QFontMetrics(heading ? column->FixCellFont() : column->Font()).height());
    return height;
}

void TStringGridEx::columnsChanged()
{
    // The flag is off so that the resize does not run back through SizeChanged into the list being
    // changed. An emptied list leaves the grid's columns as they are; they are then drawn with the
    // grid's defaults.
    if (columns_.Count() != ColCount() && columns_.Count() > 0) {
        columns_.sync_ = false;
        setColCount(columns_.Count());
        columns_.sync_ = true;
    }
    FitRowsToFonts();
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TStringGridEx::SizeChanged(int oldColCount, int oldRowCount)
{
    // The list is brought into step first, so the base class's own handling already finds an item
    // for each column.
    if (columns_.sync_)
        columns_.syncTo(ColCount());
    TCustomStringGrid::SizeChanged(oldColCount, oldRowCount);
}

void TStringGridEx::setGridStyle(TGridStyle style)
{
    gridStyle_ = style;
    viewport()->update();
}

void TStringGridEx::setStripeColor(const QColor &color)
{
    stripeColor_ = color;
    viewport()->update();
}

void TStringGridEx::ResetColumns()
{
    // With the flag on, the resize could add an item by itself, and the push below would then make
    // two for one column.
    columns_.sync_ = false;
    columns_.items_.clear();
    setColCount(1);
    columns_.items_.push_back(std::make_unique<TGridColumn>(this));
    columns_.sync_ = true;
    viewport()->update();
}

// In the striped style the columns' own colours are not used. The stripe goes by row number and
// not by record: rows 2, 4, 6 have it, and a sort leaves it in place.
QColor TStringGridEx::GetCellColor(int col, int row) const
{
    if (gridStyle_ == gsStriped)
        return row % 2 == 0 ? stripeColor_ : Color();
    if (const TGridColumn *c = columns_.GetItem(col))
        return c->Color();
    return Color();
}

QString TStringGridEx::FormatCellText(const QString &text, const QString &mask)
{
    static const QString numberChars = QStringLiteral("0123456789+-.");
    // Only texts made wholly of these characters count as numbers, so "1e5" or "12,5" is treated
    // as text for an edit mask. The conversion expects '.' as the decimal point whatever the
    // system locale is.
    const bool numeric = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return numberChars.contains(c); });
    if (numeric) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // A text of number characters that is no number is shown as it stands.
        return ok ? formatFloat(value, mask) : text;
    }
    return formatMaskText(mask, text);
}

void TStringGridEx::DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state)
{
    if (!DefaultDrawing()) {
        TCustomStringGrid::DrawCell(painter, col, row, rect, state);
        return;
    }
    const TGridColumn *column = columns_.GetItem(col);
    QString text = Cells(col, row);
    const bool fixed = state & gdFixed;
    QColor background, textColor = palette().color(QPalette::Text);
    if (fixed) {
        painter.setFont(column ? column->FixCellFont() : font());
        background = FixedColor();
        // The caption stands in only while the heading cell itself is empty; a text stored in row
        // 0 wins. PaintHeading follows the same rule.
        if (text.isEmpty() && row == 0 && column)
            text = column->Caption();
        // A row's cell in a fixed column (a code the rows are known by) is
        // marked when it is the current cell, as a cell of any other column.
        if (row >= FixedRows() && HasCurrentCell() && col == Col() && row == Row()) {
            background = palette().color(QPalette::Highlight);
            textColor = palette().color(QPalette::HighlightedText);
        }
    } else {
        painter.setFont(column ? column->Font() : font());
        // The current cell in the highlight colour; a grid without one (a
        // list whose rows name nothing the window shows) draws none.
        if (HasCurrentCell() && col == Col() && row == Row()) {
            background = palette().color(QPalette::Highlight);
            textColor = palette().color(QPalette::HighlightedText);
        } else {
            background = GetCellColor(col, row);
        }
        if (column && !text.isEmpty() && !column->DisplayMask().isEmpty())
            text = FormatCellText(text, column->DisplayMask());
    }
    painter.fillRect(rect, background);
    // The 2 pixels for data cells are repeated as kCellInset in ColumnWidthFor; if the two differ,
    // a column sized for its text would still cut it.
    const int inset = fixed ? 3 : 2;
    int flags = Qt::AlignVCenter;
    const TAlignment align = column ? column->Alignment() : taLeftJustify;
    flags |= HorizontalAlign(align);
    if (column && column->Wordwrap()) {
        flags |= Qt::TextWordWrap;
    } else {
        // A text wider than its cell (a column narrowed by hand) shows that it
        // goes on: a right-aligned amount cut at the cell's left edge would
        // read as another number.
        const QFontMetrics fm(painter.font());
        // Measured with the font set on the painter above, less the inset on both sides. A column
        // narrower than its insets gives a negative room, which is taken as 0.
        const int room = rect.width() - 2 * inset;
        if (fm.horizontalAdvance(text) > room)
            text = fm.elidedText(text, Qt::ElideRight, std::max(room, 0));
    }
    painter.setPen(textColor);
    // Wrapped text can be taller than the cell, and the clip keeps it out of the neighbouring
    // rows.
    painter.setClipRect(rect);
    painter.drawText(rect.adjusted(inset, inset, -inset, -inset), flags, text);
    painter.setClipping(false);
    // With a handler set, the base class gets the cell after it has been painted here, in the same
    // state as in the first branch: default drawing off. Setting it back to true is right because
    // that branch has already returned for a grid where it was off.
    if (OnDrawCell) {
        TCustomStringGrid::setDefaultDrawing(false);
        TCustomStringGrid::DrawCell(painter, col, row, rect, state);
        TCustomStringGrid::setDefaultDrawing(true);
    }
}

void TStringGridEx::PaintHeading(QPainter &painter, const QRect &rect, int col) const
{
    const TGridColumn *column = columns_.GetItem(col);
    PaintHeadingFace(painter, rect);
    QString text = Cells(col, 0);
    if (text.isEmpty() && column)
        text = column->Caption();
    painter.setFont(column ? column->FixCellFont() : font());
    const QRect inner = rect.adjusted(3, 3, -3, -3);
    // The marked heading shows the text saved at the click, so a column named only by its caption
    // has an empty markerText_ and is drawn as usual. The glyph fills 8 pixels from left + 1, and
    // the text starts at left + 10.
    if (col == markerCol_ && markerShown_ && !markerText_.isEmpty()) {
        painter.fillRect(rect.adjusted(1, 1, -1, -1), FixedColor());
        painter.drawText(QRect(rect.left() + 10, rect.top(), rect.width() - 10, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, markerText_);
        // The last argument means "down", so an ascending sort shows a triangle pointing down.
        drawSortGlyph(painter, QPoint(rect.left() + 1, rect.top() + 2), glyphAscending_);
        return;
    }
    const TAlignment align = column ? column->Alignment() : taLeftJustify;
    const int flags = Qt::AlignVCenter | HorizontalAlign(align);
    painter.drawText(inner, flags, text);
}

bool TStringGridEx::CanEditModify(int col, int) const
{
    const TGridColumn *column = columns_.GetItem(col);
    return column ? column->CanEdit() : true;
}

// Filters single keys only. Whether the text as a whole is an integer is decided in SetEditText.
bool TStringGridEx::CanEditAcceptKey(int col, QChar key) const
{
    const TGridColumn *column = columns_.GetItem(col);
    if (column && column->DataType() == dtInteger)
        return IntegerColumnAcceptsKey(key.unicode());
    return true;
}

void TStringGridEx::SetEditText(int col, int row, const QString &text)
{
    const TGridColumn *column = columns_.GetItem(col);
    if (!column || column->DataType() != dtInteger) {
        TCustomStringGrid::SetEditText(col, row, text);
        return;
    }
    // The text is checked in the cell's byte encoding, and the normalized form is what gets
    // stored, so the cell may hold something other than the exact characters typed.
    const std::optional<std::string> normal = NormalizeIntegerText(EncodeCellText(text), localeDecimalSeparator());
    if (!normal) {
        // Undo the edit: the editor gets the cell's text back, the caret one left.
        if (auto *editor = qobject_cast<TInplaceEditEx *>(InplaceEditor())) {
            const int caret = editor->CaretPos();
            // A refused text never reached the cell, so Cells still holds the last accepted one.
            // The refused key had moved the caret one to the right: a caret at 3 goes back to 2.
            editor->SetTextSilently(Cells(col, row), std::max(caret - 1, 0));
        }
        return;
    }
    TCustomStringGrid::SetEditText(col, row, DecodeCellText(*normal));
}

void TStringGridEx::KeyDown(int &key, Qt::KeyboardModifiers shift) { TCustomStringGrid::KeyDown(key, shift); }

bool TStringGridEx::EditorIsMultiLine(int col) const
{
    const TGridColumn *column = columns_.GetItem(col);
    return column && column->MultiLine();
}

QFont TStringGridEx::CellFont(int col, int) const
{
    const TGridColumn *column = columns_.GetItem(col);
    return column ? column->Font() : font();
}

void TStringGridEx::PrepareEditor(QWidget *editor, int col, int row)
{
    TCustomStringGrid::PrepareEditor(editor, col, row);
    // The cast is unchecked, so the editor handed in must be a TInplaceEditEx.
    auto *e = static_cast<TInplaceEditEx *>(editor);
    const TGridColumn *column = columns_.GetItem(col);
    e->ImeMode = column ? column->ImeMode() : imClose;
    e->setWordWrap(column && column->Wordwrap());
    QPalette pal = e->palette();
    // The editor takes the cell's ordinary colour, not the highlight the current cell is painted
    // with.
    pal.setColor(QPalette::Base, GetCellColor(col, row));
    e->setPalette(pal);
}

// ---------------------------------------------------------------------------
// Heading clicks and sorting

void TStringGridEx::HeadingMousePress(int col, Qt::MouseButton, QPoint)
{
    // Remembered because the view may scroll sideways between press and release; the release puts
    // this column back at the left.
    pressLeftCol_ = LeftCol();
    headingPressCol_ = col;
}

void TStringGridEx::HeadingMouseRelease(int col, Qt::MouseButton button, QPoint)
{
    setLeftCol(pressLeftCol_);
    // The scroll position is restored in any case, but a sort needs the button to come up over the
    // heading where it went down.
    if (col < 0 || col != headingPressCol_ || sortOps_ == soNon)
        return;
    lastHeadingCol_ = col;
    LockDisplay();
    markerCol_ = col;
    markerShown_ = true;
    markerText_ = Cells(col, 0);
    // The first sort of all counts as a new column.
    sortOptions_.SortDirection = (sortOptions_.SortDirection == sdAscending && sortOptions_.SortCol == col && sorted_)
                                     ? sdDescending
                                     : sdAscending;
    // A left click sorts ascending and, on the same column again, descending, then ascending once
    // more. The right button gives descending each time.
    if (button == Qt::RightButton)
        sortOptions_.SortDirection = sdDescending;
    // The choice of direction above has to come first: it compares col with the previous SortCol,
    // which sortRows overwrites.
    SortColumn(col);
    int key = 0;
    KeyDown(key, Qt::NoModifier);
    UnlockDisplay();
    horizontalHeader()->viewport()->update();
}

void TStringGridEx::HeadingDoubleClick(int col)
{
    // The click before it sorted: the release of the second press does not
    // sort again (which would take the order back).
    headingPressCol_ = -1;
    // Only the column last clicked for a sort is resized, while OnDblClick runs for any double
    // click.
    if (sortOps_ != soNon && col >= 0 && col == lastHeadingCol_)
        AutoSizeColumn(col);
    if (OnDblClick)
        Guarded([&] { OnDblClick(); });
}

void TStringGridEx::ClearSortMark()
{
    if (!markerShown_ && !sorted_)
        return;
    markerShown_ = false;
    sorted_ = false;
    horizontalHeader()->viewport()->update();
}

// The direction and column are kept in sortOptions_, so a heading click on the same column after
// an ascending call here sorts it descending.
void TStringGridEx::SortByColumn(int col, bool ascending)
{
    LockDisplay();
    sortOptions_.SortDirection = ascending ? sdAscending : sdDescending;
    SortColumn(col);
    UnlockDisplay();
}

int TStringGridEx::SortByColumnFollowing(int col, bool ascending, int follow)
{
    LockDisplay();
    sortOptions_.SortDirection = ascending ? sdAscending : sdDescending;
    const int keepCol = Col();
    // The result lists old row numbers in their new order, starting at row 1. With {3, 1, 2} and
    // follow = 1 the match is at i = 1, so the record is now in row 2. An empty result, when
    // nothing was sorted, leaves follow as the row returned.
    const std::vector<int> order = sortRows(col);
    int row = follow;
    for (int i = 0; i < int(order.size()); ++i)
        if (order[size_t(i)] == follow) {
            row = i + 1;
            break;
        }
    if (row >= 1 && row < RowCount())
        GotoCell(keepCol, row);
    UnlockDisplay();
    horizontalHeader()->viewport()->update();
    return row;
}

// The current cell keeps its row number, not its record, and ends in the sorted column.
// SortByColumnFollowing is the one to use when the record must stay current.
void TStringGridEx::SortColumn(int col)
{
    const int row = Row();
    if (!sortRows(col).empty())
        GotoCell(0, row);
    if (col >= 0 && col < ColCount())
        GotoCell(col, row);
    horizontalHeader()->viewport()->update();
}

std::vector<int> TStringGridEx::sortRows(int col)
{
    // An open cell editor is bound to its row number: it is closed before the
    // rows move (its text reached the cell with every keystroke).
    setEditorMode(false);
    // The direction, column and sorted_ are recorded before the check below, so a click on a grid
    // with too few rows still counts as a sort and the next one reverses it.
    glyphAscending_ = sortOptions_.SortDirection != sdDescending;
    sortOptions_.SortCol = col;
    sorted_ = true;
    // Row 0 is the heading, so two rows mean a single data row and nothing to order.
    if (col < 0 || col >= ColCount() || RowCount() <= 2)
        return {};
    // The detected style replaces ssAutomatic in the options, so later sorts, of other columns
    // too, use it until the owner sets the style again.
    if (sortOptions_.SortStyle == ssAutomatic)
        sortOptions_.SortStyle = DetectSortStyle(col);
    SortSpec spec;
    spec.style = sortOptions_.SortStyle;
    spec.caseSensitive = sortOptions_.SortCaseSensitive;
    spec.descending = sortOptions_.SortDirection == sdDescending;
    spec.decimalSeparator = localeDecimalSeparator();
    std::vector<int> order = SortRowOrder(Store(), col, 1, spec);
    Store().ApplyRowOrder(1, order);
    // The store was reordered behind the model's back, and this call is what tells the views.
    Model()->RowsChanged(1, RowCount() - 1);
    return order;
}

TSortStyle TStringGridEx::DetectSortStyle(int col) const
{
    return DetectColumnSortStyle(Store(), col, 1, localeDecimalSeparator());
}

// ---------------------------------------------------------------------------
// Search, sizes and moves

bool TStringGridEx::SearchNext(const QString &text, bool caseSensitive)
{
    searchOptions_.SearchText = text;
    searchOptions_.CaseSensitive = caseSensitive;
    // Starts below the selection, so repeated calls move on from the last hit. The column to
    // search comes from SearchCol, which the caller sets beforehand.
    return SearchFrom(Selection().Bottom + 1, true);
}

bool TStringGridEx::SearchPrev(const QString &text, bool caseSensitive)
{
    searchOptions_.SearchText = text;
    searchOptions_.CaseSensitive = caseSensitive;
    return SearchFrom(Selection().Bottom + 1, false);
}

// True means a match was found, even if GotoCell then could not move to it.
bool TStringGridEx::SearchFrom(int row, bool forward)
{
    const auto hit = SearchCells(Store(), EncodeCellText(searchOptions_.SearchText), searchOptions_.CaseSensitive,
                                 searchOptions_.SearchCol, row, forward);
    if (!hit)
        return false;
    GotoCell(hit->col, hit->row);
    return true;
}

void TStringGridEx::changeEvent(QEvent *event)
{
    TCustomStringGrid::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // A column drawn in the grid's font (not one of its own) follows it.
    for (int c = 0; c < columns_.Count(); ++c)
        if (TGridColumn *column = columns_.GetItem(c)) {
            // followedFont_ still holds the old font here and must not be updated before the loop
            // ends. The test is by equality, so a column explicitly given the same font as the
            // grid also follows.
            if (column->Font() == followedFont_)
                column->setFont(font());
            if (column->FixCellFont() == followedFont_)
                column->setFixCellFont(font());
        }
    followedFont_ = font();
    widenColumnsToTexts();
}

QString TStringGridEx::shownText(int col, int row) const
{
    QString text = Cells(col, row);
    if (const TGridColumn *column = columns_.GetItem(col); column && !text.isEmpty() && !column->DisplayMask().isEmpty())
        text = FormatCellText(text, column->DisplayMask());
    return text;
}

int TStringGridEx::ColumnWidthFor(int col, const QString &text) const
{
    // The cell's text is drawn 2 pixels in from both sides; the grid line
    // takes its pixels from the column's width.
    constexpr int kCellInset = 2;
    // A text of 50 pixels with a grid line of 1 needs 50 + 4 + 1 = 55. Row 1 stands for any row,
    // since CellFont goes by column alone.
    return QFontMetrics(CellFont(col, 1)).horizontalAdvance(text) + 2 * kCellInset + GridLineWidth();
}

void TStringGridEx::fitCell(int col, int row)
{
    // Headings, hidden columns and cells that are not drawn by default are left alone. Wrapping
    // and multi-line columns are passed over below, as their text need not fit on one line.
    if (row < 1 || col < 0 || col >= ColCount() || ColWidths(col) < 0 || isColumnHidden(col) || !DefaultDrawing())
        return;
    const TGridColumn *column = columns_.GetItem(col);
    if (column && (column->Wordwrap() || column->MultiLine()))
        return;
    const QString text = shownText(col, row);
    if (text.isEmpty())
        return;
    const int need = ColumnWidthFor(col, text);
    // The column is only ever widened here, never narrowed, so a width the user has dragged larger
    // stays.
    if (horizontalHeader()->sectionSize(col) >= need)
        return;
    // As wide as auto-sizing makes a column for this text, at least.
    const QFontMetrics fm(CellFont(col, row));
    // With a text of 50 and an "X" of 8 pixels, 58 wins over a need of 55; with an "X" of 4 the
    // need of 55 wins over 54.
    setColWidths(col, std::max(need, fm.horizontalAdvance(text) + fm.horizontalAdvance(QStringLiteral("X"))));
}

bool TStringGridEx::GotoCell(int col, int row)
{
    // Negative values are clamped, and row 0 becomes 1, so the heading is never made current.
    // Values past the end fail instead.
    col = std::max(col, 0);
    row = std::max(row, 1);
    if (col >= ColCount() || row >= RowCount())
        return false;
    // With a fixed row the model does not count the heading: grid row 1 is model row 0.
    const QModelIndex target = Model()->index(row - (FixedRows() >= 1 ? 1 : 0), col);
    if (!target.isValid())
        return false;
    // SelectCell can refuse the move. It is not asked when the cell is already current, and then
    // only the scrolling is done.
    if (target != currentIndex() && !SelectCell(col, row))
        return false;
    // The earlier state is put back rather than true, so a call made under LockDisplay does not
    // switch painting on too soon.
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
    const int m = std::max(RowCount() - VisibleRowCount(), 1);
    // The target gets one row above it, except near the end. With 100 rows and 20 visible m is 80:
    // row 50 puts 49 at the top, row 90 puts 80 there, which fills the last page.
    setTopRow(m < row ? m : std::max(row - 1, 1));
    setUpdatesEnabled(wasEnabled);
    return true;
}

void TStringGridEx::SwapRows(int a, int b)
{
    // swapByMoves needs two different rows, so equal ones are turned away here together with those
    // out of range.
    if (a == b || a < 0 || b < 0 || a >= RowCount() || b >= RowCount())
        return;
    setEditorMode(false);
    swapByMoves(a, b, [this](int from, int to) { Store().MoveRow(from, to); });
    // The rows between the two were shifted and shifted back, so the range covers everything the
    // moves touched.
    Model()->RowsChanged(std::min(a, b), std::max(a, b));
}

void TStringGridEx::SwapColumns(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= ColCount() || b >= ColCount())
        return;
    setEditorMode(false);
    // Both widths are read before either is set. Cells and widths change places, while the
    // settings items in columns_ stay at their indexes.
    const int wa = ColWidths(a), wb = ColWidths(b);
    swapByMoves(a, b, [this](int from, int to) { Store().MoveColumn(from, to); });
    setColWidths(a, wb);
    setColWidths(b, wa);
    Model()->RowsChanged(0, RowCount() - 1);
}

void TStringGridEx::LockDisplay()
{
    // Calls nest, as when a locked caller sorts, and only the outermost one acts. Each call needs
    // its own UnlockDisplay, or the wait cursor and the frozen display remain.
    if (lockDepth_++ > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    Model()->Hold();
}

void TStringGridEx::UnlockDisplay()
{
    // A call without a matching lock does nothing, so the depth cannot fall below zero.
    if (lockDepth_ == 0 || --lockDepth_ > 0)
        return;
    // Undone in the reverse order of LockDisplay: the model is released while painting is still
    // off, so no half-finished state is drawn.
    Model()->Release();
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

} // namespace controls
