// The editor contract: one abstract interface that every editor window of
// orvik implements, the Edit-menu entry type TActionA, and the registry that
// maps the legacy class names (stored in job .ini files, used by the dispatch
// tables) to a factory and to each table's membership.
#pragma once

#include <QAction>
#include <QRect>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string_view>
#include <vector>

class QAbstractItemView;
class QMdiArea;
class QMdiSubWindow;

namespace job {

class EditorHost;
struct EditorClass;

// One Edit-menu entry: a copy of a template action that remembers which EDF
// it edits. Checked is true exactly while its editor window is open.
class TActionA : public QAction {
    Q_OBJECT
public:
    explicit TActionA(QObject* owner) : QAction(owner) {}
    QString EdfName;  // the EDF, exactly as in the job's EDF list
    QString EcrName;  // display name in a multi-site job, else empty
    QString SrcName;  // template action's name, e.g. "AEdit_Flag"
};

// Base of every editor window (the widget put into a QMdiSubWindow).
// The host runs the contract around it (entry lookup, error 34, Checked,
// OpenMDI/CloseMDI); an editor only implements the virtual operations.
class EditorBase : public QWidget {
    Q_OBJECT
public:
    EditorBase(EditorHost& host, const EditorClass& cls, TActionA* entry, QWidget* parent = nullptr);
    ~EditorBase() override;

    // The legacy class name this window stands for ("TEditPluForm" ...).
    QString ClassName() const;
    const EditorClass& Class() const { return cls_; }
    TActionA* Action() const { return entry_; }
    // Path of the EDF this window edits (entry's EdfName at creation).
    const QString& EdfFile() const { return edfFile_; }
    EditorHost& Host() const { return host_; }

    // Append the window's unsaved edits to the .mod beside EdfFile().
    // Throws std::runtime_error when the file cannot be written.
    virtual void WriteModData() = 0;
    // Take the main form's display font (also called once after creation).
    virtual void SetFont() {}
    // The grid that receives the move keys and is printed by the grid
    // printer (nullptr when the window has none).
    virtual QAbstractItemView* DataGrid() const { return nullptr; }
    // Keyboard editors print their key layout, touch editors their buttons.
    virtual void PrintKey() {}
    virtual void PrintBtn() {}
    // Called by the pick-up dialog's OK button.
    virtual void PickUpExecute(int kind, const QString& row) { (void)kind; (void)row; }
    // The window's own search (the flag editors'); by default the DataGrid,
    // when it is an extended grid, is searched from its current row.
    virtual bool FindNext(const QString& text, bool matchCase);
    virtual bool FindPrevius(const QString& text, bool matchCase);

    // Called by the host once the window is an open MDI child (its entry is
    // checked and EdfFile() set): the place to read the records.
    virtual void EditorOpened() {}

    // A key-image window names the editor that owns it; other windows none.
    virtual EditorBase* ImageOwner() const { return nullptr; }

    // The window's Help button, and F1 anywhere in the window: the window's
    // page (by default the context of its "helpContext" property, else the
    // contents).
    virtual void HelpBtnClick();

    // True while the window holds edits that File Save has not written.
    virtual bool HasUnsavedEdits() const { return false; }

    // The job's records changed under the window (a save that took edits waiting
    // beside the job, another program's change taken with Yes, a Get or Update
    // onto the open job, a character map changed): show the job as it now stands,
    // keeping the edits the window's user has not saved.
    virtual void ShowJobAsItStands() {}
    // A save's merge of the pending edits starts: a window may ready its
    // showing of the job beside it, reading nothing but itself (it neither
    // changes nor shows anything until the merge ends). MergeEnded waits for
    // that; shownNext: the job is shown as it stands next (the merge took
    // the edits), else what was readied goes.
    virtual void MergeStarting() {}
    virtual void MergeEnded(bool shownNext) { (void)shownNext; }

    // The job is saved under another name with the window open: from now on
    // the window reads and writes the job's files under that name.
    void RetargetEdfFile(const QString& edf);

protected:
    // A window its owner makes itself (a key-image window) takes the owner's EDF.
    void setEdfFile(const QString& edf) { edfFile_ = edf; }
    // After RetargetEdfFile: a window that keeps paths of the job's files
    // takes them anew from EdfFile().
    virtual void EdfFileRetargeted() {}
    // Tells the host when the window closes. An editor that asks before it
    // closes overrides closeEvent and calls this one only when it accepts.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class EditorHost;
    EditorHost& host_;
    const EditorClass& cls_;
    TActionA* entry_;
    QString edfFile_;
    bool closedNotified_ = false;
};

// What an editor may call back on the main window side.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // Entry of EdfName (ignoring case) whose SrcName and Caption match the
    // template action's; nullptr when none.
    virtual TActionA* SearchEditAction(const QString& edfName, const QString& templateName) const = 0;
    virtual void OpenMDI() = 0;
    virtual void CloseMDI() = 0;
    virtual QMdiArea* MdiArea() const = 0;
    virtual int ModelCode() const = 0;
    virtual QString EdfPath() const = 0;
    virtual bool HasRecordCode(int code) const = 0;
    virtual void SetBtnEditorOpen(bool on) = 0;
    virtual bool BtnEditorOpen() const = 0;
    // The model's initial-data file (empty when the library names none).
    virtual QString InitDataFileName() const { return {}; }
    // Merges the pending edits of every EDF of the job into it and its send
    // file, showing the error box on failure; 0 or the result code.
    virtual int BuildSendFiles() { return 0; }
    // Before a window writes its edits beside the job (closed with Yes, or
    // its Send button): true, and the reason said, when the next save could
    // not take them (a job open read-only, or job files this user cannot
    // replace); nothing is then written.
    virtual bool RefuseJobWrite() { return false; }
    // Sends an editor's send file to the register (the Send button).
    virtual int SendEditedData(const QString& sedFile) { (void)sedFile; return 0; }
    // Option > PLU Column Setting, disabled while a PLU editor is open.
    virtual void SetColumnOptionEnabled(bool on) { (void)on; }

protected:
    friend class EditorBase;
    // Run by EditorBase when its window closes (whatever path closes it).
    virtual void EditorClosed(EditorBase& editor) = 0;
    static void SetEditorEdf(EditorBase& e, const QString& edf) { e.edfFile_ = edf; }
    static void SetEditorEntry(EditorBase& e, TActionA* a) { e.entry_ = a; }
};

// The property (a QRect) of an MDI child whose editor restored the placement
// stored in the job's .ini while it opened: the host sizes the child from it.
inline constexpr char kStoredPlacement[] = "storedPlacement";

// The property (a bool) of an editor window that shows nothing to work with
// (a key-image window of a keyboard without a key sheet): Window > Tile leaves
// it out and puts it behind the windows it arranges.
inline constexpr char kTiledAside[] = "tiledAside";

// The frame an MDI child puts around its widget: title bar and borders.
QSize SubWindowFrame(const QMdiSubWindow* sub);
// The least size of an MDI child: its widget's minimum size hint (or its
// minimum size, when larger) inside the frame.
QSize SubWindowMinimum(const QMdiSubWindow* sub);
// Sizes and places an MDI child once its widget has its controls. The frame
// geometry g (in the area's coordinates) is raised to the child's least size,
// which becomes the child's minimum size, cut to the area and moved inside it.
// Where the area is smaller than the least size the child stands at the
// area's top-left corner and the area's scroll bars reach the rest. A
// maximised child keeps the result as its normal geometry.
void PlaceSubWindow(QMdiSubWindow* sub, QRect g);
// Moves an MDI child (a key sheet) beside another (its editor) inside the
// area: to its right, else its left, else beside it with the editor narrowed
// (no less than its least size), else below it; where none has room, to a
// lower corner in front of it, the other narrowed towards its least width
// where that leaves the controls it keeps clear of the child uncovered. The
// child keeps its size.
void PlaceBeside(QMdiSubWindow* sub, QMdiSubWindow* beside);
// A window that grew from before (its controls need more room) and no longer
// lies inside the area it lay in moves back inside, as far as it fits.
void KeepInsideArea(QMdiSubWindow* sub, const QRect& before);
// The scroll area an editor lays its controls in where they may need more
// room than a small screen's workspace has. It asks for the preferred size of
// its controls, and for their least size but never more than the MDI area
// leaves a window it fills; in a smaller area the controls keep their least
// size and scroll (the scroll bars' room is asked for then), and a control
// that takes the focus is scrolled into view. It takes no focus of its own.
class WorkspaceScrollArea : public QScrollArea {
public:
    explicit WorkspaceScrollArea(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QSize fitted(QSize content) const;
    QPointer<QWidget> watched_;  // the MDI area's viewport, whose size caps the hints
    QPointer<QWidget> frame_;    // the MDI child it is shown in
};

// Gives the focus to the editor's first data control (in the focus chain,
// not a button) unless the editor has put it on a control other than its tool
// bar's buttons.
void FocusFirstDataControl(QWidget* editor);

// Puts the buttons of the editor's tool bars (Send, Help, Close and the
// editor's own) after all its other controls in the Tab order, in the order
// the bars show them: Tab goes through the window's data first.
void ToolBarsLastInTabOrder(QWidget* editor);

// Membership of the dispatch tables (bits of EditorClass::tables).
enum EditorTable : uint32_t {
    TblSave = 1u << 0,     // File Save calls WriteModData
    TblFont = 1u << 1,     // font change calls SetFont
    TblEdf = 1u << 2,      // EDF lookup of a child window
    TblKeys = 1u << 3,     // move keys go to DataGrid
    TblPreview = 1u << 4,  // print preview of DataGrid
    TblPrintGrid = 1u << 5,
    TblPrintKey = 1u << 6,
    TblPrintBtn = 1u << 7,
    TblKeySearch = 1u << 8,  // print starts the keyboard search
    TblSearch = 1u << 9,     // Search menu: DataGrid is searched
    TblSearchOwn = 1u << 10, // Search menu: the window's FindNext / FindPrevius
    TblPickup = 1u << 11,    // the pick-up dialog hands its row to PickUpExecute
};

// Makes the window of a class for an entry (never nullptr for an entry); the
// host then puts it into the MDI area, checks the entry and calls OpenMDI.
// The record-code check (error 34) and the entry lookup of a restored window
// happen before, in the host. A keyboard or touch editor makes and releases
// its own key-image window (class "TEditKeyImageForm", same EdfFile).
using EditorFactory = EditorBase* (*)(EditorHost& host, const EditorClass& cls, TActionA* entry);

// One registry row.
struct EditorClass {
    const char* name;            // exact, case-sensitive legacy class name
    const char* family;          // family class of the dispatch tables
    const char* templateAction;  // e.g. "AEdit_PLU"
    std::vector<int> codes;      // record codes; codes[0] must be in the descriptor table
    bool restorable;             // reopened from the job .ini
    uint32_t tables;             // EditorTable bits
    int index;                   // the family's fixed index (screen type, kind ...)
    EditorFactory factory;       // nullptr: the generic record window
};

// The registry: every class name orvik knows, in registration order.
const std::vector<EditorClass>& EditorClasses();
// Exact lookup; nullptr for a name not in the registry.
const EditorClass* FindEditorClass(std::string_view name);
// Later editors plug in here (before the first window opens).
void SetEditorFactory(std::string_view name, EditorFactory factory);

}  // namespace job
