/*
 * Declares the grid and the two lists it owns, cell parameters and named fonts. Entries point back
 * to their list and the lists to the grid, so that a parameter can check a font name and a renamed
 * font can reach the parameters that use it. Assigning a public field repaints nothing by itself,
 * while the grid's SetCell methods ask for a repaint. Position, range, overstrike width and font
 * name go through setters because they carry checks.
 */
#pragma once
// TStrColGrid: a string grid that paints every cell from a list of cell
// parameters (colours, named fonts, alignment, layout, caption, brush,
// overstrike width, per-cell options) with per-cell enter and exit events.
// Range errors are thrown as std::out_of_range with the grid's messages;
// a handler that throws refuses the move instead.

#include "controls/gridbase.h"

#include <QBrush>
#include <QFont>

#include <memory>
#include <stdexcept>
#include <vector>

namespace controls {

class TStrColGrid;
class TSCGCellParams;
class TSCGCellFonts;

// With caption "A" and cell text "12": ctCaption shows "A", ctCellText "12", ctHeader "A12",
// ctFooter "12A", ctTop "A" on a line above "12", and ctBottom on a line below. The first two fall
// back to the other text when their own is empty.
enum TSCGCellCaptionType { ctCaption, ctCellText, ctHeader, ctFooter, ctTop, ctBottom };

using TSCGParamsCellChangedEvent =
    std::function<void(TStrColGrid *grid, int oldCol, int oldRow, int newCol, int newRow)>;
using TSCGParamsColChangedEvent = std::function<void(TStrColGrid *grid, int oldCol, int newCol)>;
using TSCGParamsRowChangedEvent = std::function<void(TStrColGrid *grid, int oldRow, int newRow)>;
using TSCGOutCellTextEvent = std::function<void(TStrColGrid *grid, const QRect &rect, int col, int row,
                                                const QString &caption, QString &value, bool &doCanvasReset)>;
using TSCGDrawTextOneLineEvent =
    std::function<void(TStrColGrid *grid, const QRect &rect, int col, int row, int index, TGridDrawState state,
                       QString &text, TAlignment &alignment, TTextLayout &layout, bool &innerHorzLine)>;
using TSCGDrawCellEvent = std::function<void(TStrColGrid *grid, int col, int row, const QRect &rect, TGridDrawState state)>;

// The look and the handlers of one cell, or of a block of cells once RangeEnabled is set. The
// Enabled flags decide whether the value beside them is used at all; a value without such a flag
// applies as soon as the parameter covers a cell.
class TSCGCellParam {
public:
    TSCGCellParam(TSCGCellParams *owner, const QString &name, TGridOptions options);

    TAlignment Alignment = taLeftJustify;
    QString Caption;
    TSCGCellCaptionType CaptionType = ctCellText;
    QColor CellColor;
    bool CellColorEnabled = false;
    QBrush Brush{Qt::white, Qt::SolidPattern};
    bool BrushEnabled = false;
    QColor FontColor;
    bool FontColorEnabled = false;
    TImeMode ImeMode = imDontCare;
    bool ImeModeEnabled = false;
    TTextLayout Layout = tlTop;
    QString Name;
    // Replaces the grid's options for the covered cells as a whole; the two sets are not merged.
    TGridOptions Options;
    bool OptionsEnabled = false;
    int Tag = 0;

    // Checked properties (they throw std::out_of_range and keep the old value).
    int Col() const { return col_; }
    void setCol(int value);
    int ColMax() const { return colMax_; }
    void setColMax(int value);
    int Row() const { return row_; }
    void setRow(int value);
    int RowMax() const { return rowMax_; }
    void setRowMax(int value);
    bool RangeEnabled() const { return rangeEnabled_; }
    void setRangeEnabled(bool value);
    int FontWidth() const { return fontWidth_; }
    void setFontWidth(int value);
    QString FontName() const { return fontName_; }
    void setFontName(const QString &value); // an unknown name clears it

    bool Covers(int col, int row) const;
    QString DisplayName() const;
    void Assign(const TSCGCellParam &other);

    // Enter and exit handlers also run on moves between two cells of the same range, because it is
    // the cells that are compared, not the parameters.
    TSCGParamsCellChangedEvent OnEnterCell, OnExitCell;
    TSCGParamsColChangedEvent OnEnterCol, OnExitCol;
    TSCGParamsRowChangedEvent OnEnterRow, OnExitRow;
    TSCGOutCellTextEvent OnOutCellText;
    TSCGDrawTextOneLineEvent OnDrawTextOneLine;
    TSCGDrawCellEvent OnDrawCell;

private:
    // Lets renamed() write fontName_ directly, without the lookup in setFontName().
    friend class TSCGCellFonts;
    void checkRange() const;
    // field = value, put back when the range check throws.
    void setChecked(int &field, int value);
    // Not owned. Assign() keeps it, whereas a plain copy would take over the other parameter's
    // owner.
    TSCGCellParams *owner_;
    int col_ = 0, colMax_ = 0, row_ = 0, rowMax_ = 0;
    bool rangeEnabled_ = false;
    int fontWidth_ = 1;
    QString fontName_;
};

// Order matters here: of several parameters covering a cell the last one counts. An index out of
// range gives null from GetItem() and does nothing in Delete().
class TSCGCellParams {
public:
    explicit TSCGCellParams(TStrColGrid *grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    TSCGCellParam *GetItem(int index) const;
    TSCGCellParam *operator[](int index) const { return GetItem(index); }
    TSCGCellParam *Add();
    void Delete(int index);
    void Clear() { items_.clear(); }
    TStrColGrid *Grid() const { return grid_; }

private:
    TStrColGrid *grid_;
    // Held by pointer, so a parameter got from Add() keeps its address while the list grows;
    // Delete() and Clear() end its life.
    std::vector<std::unique_ptr<TSCGCellParam>> items_;
};

// A font under a name that is unique in its list. Parameters store the name and not a pointer, so
// deleting an entry leaves none of them with a dangling one.
class TSCGCellFont {
public:
    TSCGCellFont(TSCGCellFonts *owner, const QString &name, const QFont &font);
    QFont Font;
    QString Name() const { return name_; }
    void setName(const QString &value); // empty or taken names throw
    QString DisplayName() const;

private:
    friend class TSCGCellFonts;
    TSCGCellFonts *owner_;
    QString name_;
};

class TSCGCellFonts {
public:
    explicit TSCGCellFonts(TStrColGrid *grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    TSCGCellFont *GetItem(int index) const;
    TSCGCellFont *operator[](int index) const { return GetItem(index); }
    TSCGCellFont *Add(const QFont &font);
    // An index out of range is ignored.
    void Delete(int index); // parameters that used it fall back to the grid's font
    int IndexOfName(const QString &name) const; // throws when missing
    const TSCGCellFont *Find(const QString &name) const;

private:
    friend class TSCGCellFont;
    void renamed(const QString &oldName, const QString &newName);
    TStrColGrid *grid_;
    std::vector<std::unique_ptr<TSCGCellFont>> items_;
    // The number for the next default name; it does not go down when entries are deleted.
    int created_ = 0;
};

// Takes cell texts and selection from its base class and adds the parameters to both painting and
// cell moves.
class TStrColGrid : public TCustomStringGrid {
    Q_OBJECT
public:
    explicit TStrColGrid(QWidget *parent = nullptr);
    ~TStrColGrid() override;

    TSCGCellParams &CellParams() { return params_; }
    TSCGCellFonts &Fonts() { return fonts_; }

    TAlignment Alignment = taLeftJustify;
    TAlignment FixedAlignment = taLeftJustify;
    TTextLayout FixedLayout = tlTop;
    TTextLayout Layout = tlTop;
    // When false, selected cells are highlighted only while the grid has the focus.
    bool FocusDraw = true;
    QColor FocusCellColor;
    QColor FocusCellFontColor;
    // When false, highlighted text keeps the colour it has without the highlight.
    bool FocusCellFontColorEnabled = false;
    TImeMode ImeMode = imDontCare;

    TGridOptions Options() const override { return ownOptions_; }
    void setOptions(TGridOptions options) override;

    TSCGCellParam *GetCellParam(int col, int row, bool create);
    void SetCellColor(int col, int row, const QColor &color);
    QColor GetCellColor(int col, int row) const;
    void SetCellAlignment(int col, int row, TAlignment alignment);
    void SetCellFontColor(int col, int row, const QColor &color);
    void SetCellFont(int col, int row, int fontIndex);
    void AddFont(const QFont &font);
    int GetFontCount() const { return fonts_.Count(); }
    // Throws std::out_of_range for a cell outside the grid; fixed rows and columns count as
    // inside.
    void CheckCellRange(int col, int row) const;
    virtual void AutoSizeColumn(int col);
    virtual void AutoSizeColumns();

    // The text a cell shows: its parameter's caption combined by CaptionType.
    static QString CombineCaption(const TSCGCellParam *param, const QString &cellText);

    // Run after the parameters' handlers for the same move; a throw here also refuses it.
    std::function<void(int oldCol, int oldRow, int newCol, int newRow)> OnCellChanged;
    std::function<void(int oldCol, int newCol)> OnColChanged;
    std::function<void(int oldRow, int newRow)> OnRowChanged;
    TSCGOutCellTextEvent OnOutCellText;
    TSCGDrawTextOneLineEvent OnDrawTextOneLine;
    std::function<void()> BeforeDraw;

protected:
    bool SelectCell(int col, int row) override;
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state) override;
    // DrawCell draws the focus frame, along the row where rows are selected.
    void DrawFocusFrame(QPainter &, const QRect &, TGridDrawState) override {}
    void paintEvent(QPaintEvent *event) override;
    QFont CellFont(int col, int row) const override;
    void DrawHeadingCell(QPainter &painter, const QRect &rect, int col) override;

private:
    const TSCGCellParam *findParam(int col, int row) const;
    QFont paramFont(const TSCGCellParam *param) const;
    void canvasCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state);
    TSCGCellParams params_;
    TSCGCellFonts fonts_;
    TGridOptions ownOptions_ = DefaultGridOptions;
    // The last cell SelectCell() accepted, passed to the handlers as the old one. It starts at
    // column 0, row 0, so a first selection of that cell runs no handlers.
    int prevCol_ = 0, prevRow_ = 0;
};

} // namespace controls
