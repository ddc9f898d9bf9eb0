#pragma once
// TStringGridEx: the editing grid of the editor windows. Per-column settings
// kept in step with the column count, striped or per-column colours, typed
// integer columns, heading-click sorting, search, auto-size and cell moves.

#include "controls/gridbase.h"

#include <array>
#include <functional>
#include <cstdint>
#include <QFont>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace controls {

class TStringGridEx;

// The texts of the cells of a few columns, given one at a time in rising row
// order, each column keeping only those its widest text can be among (ranked
// by their characters' advances in the grid's font and code page): for cells
// the grid's store does not hold yet, measured without keeping them all
// (TStringGridEx::KeepWidestOf).
class WidestCells {
public:
    WidestCells(const TStringGridEx &grid, std::size_t columns);
    ~WidestCells();
    WidestCells(const WidestCells &) = delete;
    WidestCells &operator=(const WidestCells &) = delete;
    void Offer(std::size_t column, int row, std::string_view bytes);

private:
    friend class TStringGridEx;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class TGridColumn {
public:
    explicit TGridColumn(TStringGridEx *grid);

    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment value);
    bool CanEdit() const { return canEdit_; }
    void setCanEdit(bool value) { canEdit_ = value; }
    QColor Color() const { return color_; }
    void setColor(const QColor &value);
    QString Caption() const { return caption_; }
    void setCaption(const QString &value); // empty is stored as " "
    TInputDataType DataType() const { return dataType_; }
    void setDataType(TInputDataType value) { dataType_ = value; }
    QString DisplayMask() const { return displayMask_; }
    void setDisplayMask(const QString &value) { displayMask_ = value; }
    QFont FixCellFont() const { return fixCellFont_; }
    void setFixCellFont(const QFont &value);
    QFont Font() const { return font_; }
    void setFont(const QFont &value);
    TImeMode ImeMode() const { return imeMode_; }
    void setImeMode(TImeMode value) { imeMode_ = value; }
    bool MultiLine() const { return multiLine_; }
    void setMultiLine(bool value) { multiLine_ = value; }
    bool Wordwrap() const { return wordwrap_; }
    void setWordwrap(bool value);
    // The widest text the column's field can hold (its largest amount, a
    // name of the record's width): auto-sizing never makes the column
    // narrower than this text needs. Empty: the cells alone decide.
    QString FitText() const { return fitText_; }
    void setFitText(const QString &value) { fitText_ = value; }

    void Assign(const TGridColumn &other);

private:
    void repaint();
    TStringGridEx *grid_;
    TAlignment alignment_ = taLeftJustify;
    bool canEdit_ = true;
    QColor color_;
    QString caption_ = QStringLiteral(" ");
    TInputDataType dataType_ = dtString;
    QString displayMask_;
    QFont fixCellFont_;
    QFont font_;
    TImeMode imeMode_ = imDisable;
    bool multiLine_ = false;
    bool wordwrap_ = false;
    QString fitText_;
};

// One settings item per grid column; adding or freeing an item changes the
// grid's column count and the other way round.
class TGridColumns {
public:
    explicit TGridColumns(TStringGridEx *grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    TGridColumn *GetItem(int index) const; // null when out of range
    TGridColumn *operator[](int index) const { return GetItem(index); }
    TGridColumn *Add();
    void Delete(int index);

private:
    friend class TStringGridEx;
    void syncTo(int count);
    TStringGridEx *grid_;
    std::vector<std::unique_ptr<TGridColumn>> items_;
    bool sync_ = true;
};

enum TGridStyle { gsNormal, gsStriped };
enum TSortops { soBoth, soUponly, soDownOnly, soNon };

struct TSortOptions {
    TSortStyle SortStyle = ssExtended;
    bool SortCaseSensitive = false;
    int SortCol = 0; // read by the owner; set by the sort
    TSortDirection SortDirection = sdAscending;
};

struct TSearchOptions {
    int SearchCol = -1;
    bool CaseSensitive = false;
    QString SearchText;
    bool Filtered() const { return false; }
};

class TStringGridEx : public TCustomStringGrid {
    Q_OBJECT
public:
    explicit TStringGridEx(QWidget *parent = nullptr);
    ~TStringGridEx() override;

    TGridColumns &GridColumns() { return columns_; }
    const TGridColumns &GridColumns() const { return columns_; }
    TGridStyle GridStyle() const { return gridStyle_; }
    void setGridStyle(TGridStyle style);
    QColor StripeColor() const { return stripeColor_; }
    void setStripeColor(const QColor &color);
    TSortops SortOps() const { return sortOps_; }
    void setSortOps(TSortops ops) { sortOps_ = ops; }
    TSortOptions &SortOptions() { return sortOptions_; }
    void setSortOptions(const TSortOptions &options) { sortOptions_ = options; }
    TSearchOptions &SearchOptions() { return searchOptions_; }
    void setSearchOptions(const TSearchOptions &options) { searchOptions_ = options; }

    void ResetColumns();
    void SortByColumn(int col, bool ascending);
    void SortColumn(int col);
    // Sorts as SortByColumn does, but the record of data row `follow` stays
    // the current one: the current cell moves with it (in its column) and is
    // scrolled into view. Returns the record's new row.
    int SortByColumnFollowing(int col, bool ascending, int follow);
    bool SearchNext(const QString &text, bool caseSensitive);
    bool SearchPrev(const QString &text, bool caseSensitive);
    bool SearchFrom(int row, bool forward);
    QColor GetCellColor(int col, int row) const;
    static QString FormatCellText(const QString &text, const QString &mask);
    void LockDisplay();
    void UnlockDisplay();
    TSortStyle DetectSortStyle(int col) const;
    void AutoSizeColumn(int col);
    // Pixels of the column's widest text in the grid's font, the heading
    // row included (0 for an empty column).
    int WidestCellWidth(int col) const;
    // The widest of the texts given to cells for its column, measured as
    // column col's and kept as the column's measure while the store's cells
    // stay as they are: for cells the store is still being given (rows laid
    // on other threads), as they will be.
    void KeepWidestOf(int col, class WidestCells &cells, std::size_t column);
    void AutoSizeColumns();
    // Pixels a column needs to show a text whole in its cells: the text's
    // width in the column's font and the cell's insets on both sides.
    int ColumnWidthFor(int col, const QString &text) const;
    bool GotoCell(int col, int row);
    void SwapRows(int a, int b);
    void SwapColumns(int a, int b);

    // The sorted-heading marker (column, shown) and the glyph direction
    // (true after an ascending sort).
    int SortedHeadingCol() const { return markerCol_; }
    bool SortedHeadingShown() const { return markerShown_; }
    bool GlyphAscending() const { return glyphAscending_; }
    // The rows were put back in their own order by their owner: the heading
    // no longer shows a sort, and the next click sorts its column ascending.
    void ClearSortMark();

protected:
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state) override;
    bool CanEditModify(int col, int row) const override;
    bool CanEditAcceptKey(int col, QChar key) const override;
    void SetEditText(int col, int row, const QString &text) override;
    void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void HeadingMousePress(int col, Qt::MouseButton button, QPoint pos) override;
    void HeadingMouseRelease(int col, Qt::MouseButton button, QPoint pos) override;
    void HeadingDoubleClick(int col) override;
    void PaintHeading(QPainter &painter, const QRect &rect, int col) const override;
    void PrepareEditor(QWidget *editor, int col, int row) override;
    bool EditorIsMultiLine(int col) const override;
    QFont CellFont(int col, int row) const override;
    int TextLineHeight(bool heading) const override;
    void changeEvent(QEvent *event) override;

private:
    friend class TGridColumn;
    friend class TGridColumns;
    void columnsChanged();
    // The sort itself: the rows of data reordered by the column (nothing
    // when there are fewer than two); new row i + 1 is old row result[i].
    std::vector<int> sortRows(int col);
    void autoSizeColumn(int col, const std::array<qreal, 256> &advance);
    int widestCellWidth(int col, const std::array<qreal, 256> &advance) const;
    // The widest text of a column as last measured: it holds while the
    // cells, the font and the code page are those it was measured with.
    struct WidestMeasured {
        int col = -1;
        std::uint64_t changes = 0;
        QFont font;
        QString codec;
        int width = 0;
    };
    mutable std::vector<WidestMeasured> widestMeasured_;
    // Texts measured whole, by their bytes, in the font and code page named
    // (a PLU's two names often hold the same text).
    mutable std::unordered_map<std::string, int> textWidths_;
    mutable QFont textWidthsFont_;
    mutable QString textWidthsCodec_;
    int widestRanked(int col, std::vector<std::pair<qreal, int>> &ranks) const;
    int widestRanked(std::vector<std::pair<qreal, int>> &ranks,
                     const std::function<std::string_view(int row)> &cell) const;
    int widestOf(int col, const std::array<qreal, 256> &advance, const std::function<std::string_view(int row)> &cell,
                 int rows) const;
    void keepWidest(int col, int widest) const;
    void setAutoWidth(int col, int widest);
    // After a change of font: every shown column at least as wide as its
    // texts need in the new font (none narrowed).
    void widenColumnsToTexts();
    // A cell written on its own (an edit, a value typed in a pane) whose
    // text is wider than its column: the column grows to show it whole.
    void fitCell(int col, int row);
    // The text a cell shows (its display mask applied).
    QString shownText(int col, int row) const;

    TGridColumns columns_;
    TGridStyle gridStyle_ = gsNormal;
    QColor stripeColor_;
    TSortops sortOps_ = soBoth;
    TSortOptions sortOptions_;
    TSearchOptions searchOptions_;
    int lockDepth_ = 0;
    QFont followedFont_;   // the grid's font the columns that follow it were given
    int pressLeftCol_ = 0;
    int headingPressCol_ = -1;
    int lastHeadingCol_ = 0;
    int markerCol_ = -1;
    QString markerText_;
    bool markerShown_ = false;
    bool glyphAscending_ = true;
    bool sorted_ = false;
};

} // namespace controls
