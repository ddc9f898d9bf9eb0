#pragma once
// TCustomStringGrid: the string grid both grid controls stand on. A QTableView
// over a GridStore of its own (no item per cell). Row 0 is shown as the heading
// while FixedRows is at least 1; rows FixedRows.. are the scrolling rows.

#include "controls/celltext.h"
#include "controls/gridstore.h"
#include "controls/gridtypes.h"
#include "common/ui/dialogservice.h"

#include <QTableView>

#include <functional>
#include <optional>

class QPainter;
class QTimer;

namespace controls {

class GridStoreModel;
class GridHeaderView;
class GridItemDelegate;
class ReaderCellNames;

class TCustomStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCustomStringGrid(QWidget *parent = nullptr);
    ~TCustomStringGrid() override;

    // Size and cells. Out-of-range cells read empty and ignore writes.
    int ColCount() const;
    void setColCount(int count);
    int RowCount() const;
    void setRowCount(int count);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int count);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int count);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    std::string CellBytes(int col, int row) const;
    void setCellBytes(int col, int row, std::string_view bytes);
    // A whole row as comma text (read and write).
    QString Rows(int row) const;
    void setRows(int row, const QString &commaText);
    // Bulk access to the store; call Changed() after writing through it.
    GridStore &Store() { return store_; }
    const GridStore &Store() const { return store_; }
    void Changed();
    GridStoreModel *Model() const { return model_; }
    // A screen reader was told of the table's child (a cell, by its index
    // among the table's accessible children): its row is heard anew when
    // the rows are filled again.
    void ReaderToldOfChild(int child);

    // Current cell and selection (grid coordinates).
    int Col() const;
    void setCol(int col);
    int Row() const;
    // No cell is current (a list whose rows name no entry of what is shown).
    void ClearCurrentCell();
    bool HasCurrentCell() const { return currentIndex().isValid(); }
    // The wheel's scrolling alone: the current cell stays where it is.
    void ScrollByWheel(bool down, int notches = 1);
    void setRow(int row);
    // From a press on the heading row to its release: the moves of the
    // current cell meanwhile (the sort of a heading click) are no user's pick.
    bool HeadingPressed() const { return headingPressed_; }
    // Moves the current cell; false when OnSelectCell refuses or the cell is out of range.
    bool FocusCell(int col, int row);
    TGridRect Selection() const;
    void setGridSelection(const TGridRect &rect);

    int ColWidths(int col) const;
    void setColWidths(int col, int width); // -1 hides the column
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);
    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int width);
    // The height of the rows: the designed one (setDefaultRowHeight), or what
    // the text of the grid's fonts needs with room around it, whichever is
    // more; the heading row likewise.
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int height);
    int HeadingHeight() const;
    // The rows and the heading given the heights their fonts need now.
    void FitRowsToFonts();
    int GridLineWidth() const { return gridLineWidth_; }
    void setGridLineWidth(int width);

    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    void MouseToCell(int x, int y, int &col, int &row) const;
    QRect CellRect(int col, int row) const;

    virtual TGridOptions Options() const { return options_; }
    virtual void setOptions(TGridOptions options);
    QColor Color() const { return color_; }
    void setColor(const QColor &color);
    QColor FixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor &color);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void setDefaultDrawing(bool on);

    bool EditorMode() const;
    void setEditorMode(bool on);
    QWidget *InplaceEditor() const;

    using QTableView::edit;

    // The painter of the cell being drawn (only inside OnDrawCell), else null.
    QPainter *Canvas() const { return canvas_; }

    // Events. A handler that throws refuses the move or drops the key.
    std::function<void(int col, int row, bool &canSelect)> OnSelectCell;
    std::function<void()> OnClick; // after every change of the current cell
    std::function<void()> OnDblClick;
    std::function<void(int &key, Qt::KeyboardModifiers shift)> OnKeyDown; // Qt::Key codes
    std::function<void(QChar &key)> OnKeyPress; // runs before the key reaches the cell editor; 0 drops it
    // A paste (or an input method's text) is tried key by key before any of
    // it goes in: while OnKeyPress runs for its second and later characters
    // the cell holds the text with the characters before them, and counts as
    // typed into (length rules that wait for a cell's first change apply).
    bool TypingPasted() const { return typingPasted_; }
    // The register's character filter of the cells: a key, a paste or any
    // text that would bring in a character it drops is refused whole, with
    // a beep, the cell and its editor as they were.
    std::function<bool(std::string &text, int &caret)> TextFilter;
    // The owner's rule on a cell's whole new text, by every route a text
    // comes in (a key, a paste, an input method's commit, a screen reader's
    // insert or set): a reason refuses the text whole, with the beep and that
    // word, the cell as it was; nullopt takes it. A grid with this rule also
    // gives the word when the code page cannot hold a typed character.
    std::function<std::optional<common::ui::Refusal>(int col, int row, const QString &text)> CellRefusal;
    std::function<void(int col, int row, QString &text)> OnGetEditText;
    std::function<void(int col, int row, const QString &text)> OnSetEditText;
    std::function<void(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state)> OnDrawCell;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;
    std::function<void(Qt::KeyboardModifiers shift, QPoint pos, bool &handled)> OnMouseWheelDown;
    std::function<void(Qt::KeyboardModifiers shift, QPoint pos, bool &handled)> OnMouseWheelUp;
    std::function<void()> OnTopLeftChanged;

signals:
    void currentCellChanged(int col, int row);
    void cellTextEdited(int col, int row);
    // The cell editor opened over a cell; and Escape closed it with the row
    // put back as it was when the editor opened (after the owner's
    // OnSetEditText saw the cell's old text once more).
    void cellEditStarted(int col, int row);
    void cellEditCancelled(int col, int row);

protected:
    // Hooks of the subclasses (the grid's dynamic methods).
    virtual bool SelectCell(int col, int row);
    virtual void DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state);
    // The dotted focus frame over the cell with the focus (state gdFocused),
    // drawn after DrawCell; a grid that draws its own leaves it out.
    virtual void DrawFocusFrame(QPainter &painter, const QRect &rect, TGridDrawState state);
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual bool CanEditModify(int col, int row) const;
    virtual bool CanEditAcceptKey(int col, QChar key) const;
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString &text);
    virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar &key);
    virtual void HeadingMousePress(int col, Qt::MouseButton button, QPoint pos);
    virtual void HeadingMouseRelease(int col, Qt::MouseButton button, QPoint pos);
    virtual void HeadingDoubleClick(int col);
    virtual void PaintHeading(QPainter &painter, const QRect &rect, int col) const;
    // The raised button face of a heading cell, the pen left for its text.
    void PaintHeadingFace(QPainter &painter, const QRect &rect) const;
    // Row 0 shown as the heading: the default look (PaintHeading) when default
    // drawing is on, then OnDrawCell.
    virtual void DrawHeadingCell(QPainter &painter, const QRect &rect, int col);
    // Editor set-up for the cell about to be edited (multi-line, font, ...).
    virtual void PrepareEditor(QWidget *editor, int col, int row);
    virtual bool EditorIsMultiLine(int col) const;
    virtual QFont CellFont(int col, int row) const;
    // The line height of the tallest font the cells (heading: false) or the
    // heading (true) are drawn in.
    virtual int TextLineHeight(bool heading) const;
    void changeEvent(QEvent *event) override;


    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void announceCurrentCell();
    void queueAnnouncement();
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
public:
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

    int headerRows() const { return fixedRows_ >= 1 ? 1 : 0; }
    QModelIndex indexOf(int col, int row) const;
    int gridRowOf(const QModelIndex &index) const;
    void applyColumnWidths();
    void refreshHeader();
    void drawCellDefault(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state,
                         const QColor &background, const QColor &textColor, TAlignment align, bool wordWrap);

private:
    friend class GridHeaderView;
    friend class GridItemDelegate;
    friend class TInplaceEditEx;
public:
    // Called by the cell editor (not for owners).
    void EditorTextChanged(QWidget *editor);
    bool EditorKeyPress(QWidget *editor, QKeyEvent *event);
    // The characters of a paste at the editor's selection, each tried as its
    // typed key (the code page, OnKeyPress, the column's keys); keys holds
    // them as the key rules leave them. False, with nothing changed, when the
    // cell cannot take one of them: the paste is refused whole.
    bool TryPastedKeys(QWidget *editor, QString &keys);
    // Why TryPastedKeys last refused a text.
    common::ui::Refusal LastRefusal() const { return lastRefusal_; }
    // The editor's text with its selection replaced by inserted passes TextFilter.
    bool FilterTakesInsert(QWidget *editor, const QString &inserted) const;
    void ForwardKeyToGrid(int key, Qt::KeyboardModifiers modifiers);
    void EditorOpened(QWidget *editor);

private:
    // Escape in the cell editor: the row back as the editor found it.
    void cancelCellEdit(QWidget *editor);
    // The code page holds the character (the cell can keep it).
    static bool codePageHolds(QChar ch);
    // The key through the code page, the owner's key rule and the column's
    // keys; true when the cell takes it (ch: the key as taken). A full-width
    // digit, sign or point the cell refuses goes again as its ASCII form: a
    // number cell reads it so, a name keeps it as typed. dropped: the owner's
    // rule dropped the key (no beep).
    bool cellTakesKey(int col, QChar &ch, bool &dropped);
    void paintCellFromDelegate(QPainter *painter, const QRect &rect, int col, int row);
    // The first or last shown column, the non-fixed ones first; -1 for none.
    int shownColumn(bool first) const;
    // A current cell in a hidden column moves (silently) to the row's first
    // shown column: there it is drawn, and moved from.
    void leaveHiddenColumn();
    void resizeSections();
    // Leading fixed columns stay in place: a second view over the same model
    // and selection, laid over the left of the viewport.
    void updateFrozen();
    int frozenWidth() const;
    void followGrid(int value);
    QTableView *frozen_ = nullptr;
    bool followingGrid_ = false; // the fixed view takes the grid's row scroll

    GridStore store_;
    GridStoreModel *model_ = nullptr;
    GridHeaderView *header_ = nullptr;
    GridItemDelegate *delegate_ = nullptr;
    std::vector<int> colWidths_;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TGridOptions options_ = DefaultGridOptions;
    QColor color_;
    QColor fixedColor_;
    bool defaultDrawing_ = true;
    bool inSelectCell_ = false;
    QPainter *canvas_ = nullptr;
    int pressCol_ = -1;
    bool leftPressed_ = false; // a left-button press on a cell, until its release
    bool dragged_ = false;     // ... that has left the pressed cell since
    QPoint pressPos_;
    int headingHeight_ = -1;
    bool silentCurrent_ = false;
    bool headingPressed_ = false;
    // ClearCurrentCell asked for no current cell: the focus does not choose one.
    bool noCurrent_ = false;
    bool announcementQueued_ = false;
    ReaderCellNames *readerCells_ = nullptr;   // the cells' names a screen reader was told
    bool editorUpdating_ = false;
    bool typingPasted_ = false;
    mutable common::ui::Refusal lastRefusal_ = common::ui::Refusal::Unheld;
    mutable bool cellRefused_ = false;   // the owner's CellRefusal refused the last text
    // A click on the current cell opens its editor once no double click can
    // follow; a key typed before then opens it at once, with the key.
    QTimer *clickEdit_ = nullptr;
    QPersistentModelIndex clickEditIndex_;
    bool afterDoubleClick_ = false;
    // The row's cells when the cell editor opened.
    int editStartRow_ = -1;
    std::vector<std::string> editStartCells_;
};

} // namespace controls
