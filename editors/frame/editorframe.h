// The editor frame: the one base of every PLU, table and master editor
// window that edits the record lines of one code of one EDF.
//
// What the frame does (an editor never repeats it):
//  - set-up when the host opens the window (EditorOpened): the record's
//    descriptor (ParaIndex), the side files IniFile, SedFile and ModFile
//    beside EdfFile(), the placement from the job's .ini, the field layout
//    (plain or merging parser), then the editor's DispControl, GridControl
//    and SetCaption, the reading loop SetData over the EDF, the initial-data
//    fallback, and the first row shown (SetDataEdt);
//  - the reading loop: every line of RecordCode goes to SetDataToGrid (grid
//    editors get a new row whose column 0 already holds the record number);
//    the loop stops after the code's block unless the editor reads the whole
//    file; progress goes to jobState().Progress; one Changed() at the end;
//  - the grid selection (DataGridClick, DataGridMouseUp on the heading row)
//    and the Updating / Modified guards;
//  - WriteModData: nothing unless Modified; the grid sorted by column 0; the
//    editor's records as "CCCC:n/data" lines appended in ONE write to
//    ModFile (a failed write leaves the file as it was, throws
//    std::runtime_error with the file error and keeps Modified); the main
//    form's name list replaced when the editor keeps one;
//  - closing: the save question (Yes writes and merges, No drops, Cancel
//    keeps the window; a failed write keeps it too), the placement saved;
//  - Send, Help and Close buttons; SetFont from jobState().Font.
//
// What an editor does: give its FrameSettings to the constructor, put its
// controls into EditPane() in DispControl, set the grid's columns in
// GridControl, fill a row's cells in SetDataToGrid, load its controls in
// ShowRow, turn a row back into record data in RowData (or override
// WriteRecords), and in every change handler: return when Updating, write
// the cell, MarkModified(). An editor that reads differently overrides
// SetData (and may call the frame's loop from it). An editor whose grid cells are typed into hooks
// the grid's OnSetEditText the same way.
//
// Grid rows keep their record number in column 0 (zero-padded to the digits
// of the descriptor's record count); each row is written under the number
// it was read with.
//
// What the user changed is noted when the user changes it (MarkModified):
// the record (its code and number) and the fields that edit changed, with
// the bytes the user's text makes. The notes stay until a save: the save
// lays exactly those fields over each record as the job holds it then, and
// a window shown anew (ShowJobAsItStands) reads the job with them laid over
// its lines, so that each edit lands where the window's own reading places
// its record. A record nobody touched is never written, whatever map its
// name is shown through.
//
// The window's map of rows to records (RecordsOfRow, BoxedRecords) keeps the
// current record over a reading anew; the default is row N showing the
// record numbered in its column 0.
#pragma once

#include <QMessageBox>

#include "app/core/merge.h"
#include "app/core/paratable.h"
#include "app/core/presetline.h"
#include "app/core/recordcompose.h"
#include "app/job/editorbase.h"
#include "controls/gridtypes.h"

#include <QString>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace controls { class TStringGridEx; }
namespace orvik { struct NamedList; }

namespace editors {

// A text of the text table with the built-in text as fallback.
struct TextRef {
    int section = 0, form = 0, item = 0;
    const char* builtIn = "";
};
QString Text(const TextRef& ref);

// The widest texts a field can hold, for a column's FitText: a name of its
// width in characters (capitals, the widest letters a register's names
// commonly use) and the largest amount of its digits and decimals.
QString WidestNameText(int chars);
QString LargestAmountText(int digits, int decimals, char separator);
// The width an edit needs to show a name of that many characters whole,
// none of it scrolled out of view (a pane's name edit takes it as its least).
int WholeNameEditWidth(const QLineEdit& edit, int chars);

// The question every editor asks before its edits are dropped: Save changes
// to "<the EDF's file name>" ? with Yes, No and Cancel. In a job open
// read-only it offers only to discard them (answered No) or Cancel. While the job
// closes for data that replace it (JobState::DropEditsAtClose) it asks nothing: No.
QMessageBox::StandardButton AskSaveChanges(QWidget* window, const QString& edfFile);
// The editor's WriteModData with a failure shown in the error box (the edits
// stay in the window); false when it failed, or when the job refused the
// write as it refuses a save (said by the job; nothing written).
bool WriteModDataShowingError(job::EditorBase& editor);
// The Send button's write of a window's edits: refused as a save is (said by
// the job), or the write's error shown; true when the edits may go out.
bool WriteModDataToSend(job::EditorBase& editor);

enum class LayoutParser { None, Plain, Merging };
enum class ReadScope { Block, WholeFile };
enum class FontScope {
    Window,        // the window's font only
    TitleLabels,   // and the white bold title labels
    Grid           // and the grid too
};

// Per-class settings: the frame's departures between editors.
struct FrameSettings {
    int RecordCode = 0;
    TextRef Title;            // caption; empty keeps the Edit-menu entry's text
    int HelpContext = 0;
    LayoutParser Parser = LayoutParser::None;
    ReadScope Read = ReadScope::Block;
    bool InitDataFallback = false;
    bool ShowSetupErrors = true;   // false: a set-up error is discarded
    FontScope Font = FontScope::Grid;
    bool FixedPitch = false;       // the grid's font is set fixed-pitch
    bool HasGrid = true;           // false: a single-record editor
    bool StoresActivePage = false; // "PageControl1.ActivePage" in the .ini
    bool SortOnWrite = true;       // rows sorted by column 0 before writing
    TextRef NumberLabel{0, 0, 0, "Number-"};  // Label1 of the title panel
    int PanelWidth = 0;            // the panel's designed width beside the grid (0: as its controls ask)
    // The grid's options: read-only unless the editor says otherwise; the
    // columns are always widened by dragging their headings' borders.
    controls::TGridOptions GridOptions = controls::DefaultGridOptions;
};

// A record of a window: its code and number ("CCCC:n" of its line).
struct RecordKey {
    int Code = 0;
    int RecNo = 0;
    auto operator<=>(const RecordKey&) const = default;
};

// One record of WriteModData: the record number and the data after "n/".
struct ModRecord {
    int RecNo = 0;
    std::string Data;
    int Code = 0;   // 0: the editor's RecordCode
};

class EditorFrame : public job::EditorBase {
    Q_OBJECT
public:
    EditorFrame(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                const FrameSettings& settings);
    ~EditorFrame() override;

    // ---- job::EditorBase ----
    void EditorOpened() final;
    void WriteModData() override;
    void EdfFileRetargeted() override;
    void SetFont() override;
    QAbstractItemView* DataGrid() const override;

    // ---- state every editor shares ----
    const FrameSettings& Settings() const { return settings_; }
    int RecordCode() const { return settings_.RecordCode; }
    int ParaIndex() const { return paraIndex_; }
    const orvik::TParaDat* ParaDat() const;
    const QString& IniFile() const { return iniFile_; }
    const QString& SedFile() const { return sedFile_; }
    const QString& ModFile() const { return modFile_; }
    bool Modified() const { return modified_; }
    // The user changed the window's records: the fields this edit changed are
    // noted by record, with the bytes the window makes of them now.
    void MarkModified();
    // The records the user's unsaved fields are noted for.
    std::vector<RecordKey> NotedRecords() const;
    bool Updating() const { return updating_; }
    int CurRow() const { return curRow_; }
    int CurCol() const { return curCol_; }
    // The parsed layout (LayoutParser Plain or Merging).
    const std::vector<orvik::ParaField>& ExParList() const { return exParList_; }

    controls::TStringGridEx* Grid() const { return grid_; }
    // Data rows of the grid (without the heading row).
    int DataRowCount() const;
    // The record number of a grid row (column 0; the row number when not one).
    int RowRecordNo(int row) const;
    // Digits of the record numbers in column 0.
    int RecordNoDigits() const;
    // The window's map of rows to records: the records a grid row shows
    // (default: the record of RecordCode numbered in its column 0).
    virtual std::vector<RecordKey> RecordsOfRow(int row) const;
    // The records the window shows beside its grid, in boxes of its pane.
    virtual std::vector<RecordKey> BoxedRecords() const { return {}; }
    // The row showing the record (0: none), through RecordsOfRow.
    int RowOfRecord(const RecordKey& key) const;

    // ---- the frame's steps, public for the host and tests ----
    // The reading loop; an editor that reads its records in bulk replaces it.
    virtual void SetData(const QString& fileName);
    void SetDataEdt(int row);
    // Whether closing asks to save: Modified() unless the editor keeps its
    // changes otherwise (row marks, deleted records).
    virtual bool HasChanges() const { return modified_; }
    bool HasUnsavedEdits() const override { return HasChanges(); }
    // Reads the job again, the user's unsaved edits laid over it, the current
    // record, sort and scroll kept.
    void ShowJobAsItStands() override;
    void DispUpdateEditValue();
    void SendBtnClick();
    void HelpBtnClick() override;
    void CloseBtnClick();

protected:
    // ---- the editor's part ----
    virtual void DispControl() {}
    virtual void GridControl() {}
    virtual void SetCaption() {}
    // A line of RecordCode: grid editors fill row (already added, column 0
    // set); single-record editors get the count of lines so far as row.
    virtual void SetDataToGrid(const orvik::TPresetDat& data, int row) = 0;
    // Whether a line of RecordCode (its text and as parsed) becomes a record
    // of the window; a line refused stays in the job as it is, unseen.
    virtual bool TakesLine(std::string_view line, const orvik::TPresetDat& data)
    {
        (void)line, (void)data;
        return true;
    }
    // A line of the job as the window shows it: with its user's unsaved
    // fields laid over it (a window that reads its lines itself takes them so).
    std::string LineAsShown(std::string_view line) const;
    // The data of a record (after "n/") as the window shows it.
    std::string DataAsShown(int code, int recNo, std::string_view data) const;
    // Before the job is read again into the window (ShowJobAsItStands): the
    // editor forgets what its reading keeps of the lines it met (a window
    // without a grid then shows its boxes from the lines read anew).
    virtual void ReadingAnew() {}
    // After the reading and the initial-data fallback, before the first row
    // is shown (Updating set).
    virtual void DataRead() {}
    // Loads the edit pane from a row (Updating is set around it).
    virtual void ShowRow(int row) { (void)row; }
    // The data text of a grid row (after "n/").
    virtual std::string RowData(int row) const { (void)row; return {}; }
    // The records to append; the default writes every grid row by RowData.
    virtual void WriteRecords(std::vector<ModRecord>& out);
    // The main form's list this editor keeps (nullptr: none) and the entry a
    // written record gives it; the list gets "----------" first.
    virtual orvik::NamedList* NameList() const { return nullptr; }
    virtual std::string NameListEntry(const ModRecord& record) const { (void)record; return {}; }
    // The grid's columns to their contents once the rows are read, before the
    // grid floor and the pane's width are set.
    virtual void SizeColumnsToContents();
    // Activation of the window (not while Updating).
    virtual void FormActivate() {}
    // Closing: the editor frees what it owns.
    virtual void FormClose() {}

    // Layout pieces for DispControl.
    QWidget* EditPane() const { return editPane_; }
    QWidget* Panel1() const { return panel1_; }
    // The panel beside the grid is at least this wide, and wider where its
    // controls or the title's texts need more.
    void SetPanelFloor(int width);
    // The grid is never narrower than its first two shown columns (with its
    // frame and scroll bar), and where it has fixed columns, room for one
    // more beside them: called again when the columns change.
    virtual void FitGridFloor();
    QLabel* Label1() const { return label1_; }
    QLabel* TilNoLb() const { return tilNoLb_; }
    QLabel* TilNameLb() const { return tilNameLb_; }
    QToolButton* SendBtn() const { return sendBtn_; }
    // Registers the page control whose page the .ini keeps.
    void SetPageControl(QTabWidget* pages);
    // An editor of two record codes in one window (the upper and the lower
    // logo): reading and writing go to the code set here.
    void SetRecordCode(int code) { settings_.RecordCode = code; }
    // Drops pending edits the editor has discarded itself.
    void ClearModified();
    // Whether ShowJobAsItStands reads the job again (every window whose
    // reading starts anew from ReadingAnew does); one that keeps what it
    // shows still writes only what its user changed.
    virtual bool RereadsJob() const { return true; }
    // Whether the frame's WriteModData writes the records (false: the editor
    // writes its own, and the frame keeps nothing of them).
    virtual bool FrameWritesRecords() const { return true; }

    // Guard for filling controls: sets Updating for its scope.
    class UpdatingScope {
    public:
        explicit UpdatingScope(EditorFrame& f) : f_(f), was_(f.updating_) { f_.updating_ = true; }
        ~UpdatingScope() { f_.updating_ = was_; }
    private:
        EditorFrame& f_;
        bool was_;
    };

    void closeEvent(QCloseEvent* event) override;

private:
    void setUp();
    bool closeQuery();
    void restorePlacement();
    // The panel at its designed width beside the grid, the grid the rest.
    void placeSplitter();
    void savePlacement();
    void dataGridMouseUp(int x, int y);

    FrameSettings settings_;
    int paraIndex_ = -1;
    QString iniFile_, sedFile_, modFile_;
    bool modified_ = false;
    bool modifiedAtEdit_ = false;   // modified_ when the grid's cell editor opened
    bool panelPlaced_ = false;      // the .ini gave the panel's width
    bool updating_ = true;
    bool closed_ = false;
    int curRow_ = 1, curCol_ = 0;
    std::vector<orvik::ParaField> exParList_;
    // What the user changed, by record: the fields with their bytes, or the
    // whole record (one the window made, or whose fields changed their form).
    struct Noted {
        bool whole = false;
        std::string line;   // whole: the record's line
        std::vector<orvik::FieldEdit> fields;
    };
    std::map<RecordKey, Noted> notes_;
    // By record: its line as the window last laid it (read, shown anew, saved,
    // or right after the last edit): the edit's "before".
    std::map<RecordKey, std::string> laid_;
    // The notes when the grid's cell editor opened (Escape puts them back).
    std::map<RecordKey, Noted> notesAtEdit_;
    std::map<RecordKey, std::string> laidAtEdit_;
    bool closing_ = false;
    bool reading_ = false;   // the job being read into the window
    bool noteQueued_ = false;   // an edit told of is noted again once its handler ends
    bool movingRows_ = false;   // the frame sorting its rows: no current-cell change shows a row
    std::string lineOf(const ModRecord& r) const;
    void keepLaidRecords();
    void noteEveryRecord(bool whole);
    void readJob(bool opening);
    // The current record's pane shown anew, the focused box left as its user has it
    // where the record it shows is as it was.
    void showCurrentAnew(const std::vector<std::string>& before);
    // The order the heading's mark names and where the current record stands
    // in the view: kept through a save and through being shown anew.
    struct SortedView {
        bool sorted = false;
        int col = -1;
        bool ascending = true;
        int row = 0;       // the current row
        int fromTop = 0;   // its rows below the first row in view
        int scroll = 0;
    };
    SortedView sortedView() const;
    // The rows sorted as the view was, the row of follow kept in view: its row now.
    int sortAsViewed(const SortedView& view, int follow);
    void keepInView(const SortedView& view, int row);
    std::vector<std::string> currentLines() const;

    controls::TStringGridEx* grid_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* panel1_ = nullptr;
    QWidget* editPane_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* tilNoLb_ = nullptr;
    QLabel* tilNameLb_ = nullptr;
    QToolButton* sendBtn_ = nullptr;
    QToolButton* helpBtn_ = nullptr;
    QToolButton* closeBtn_ = nullptr;
    QTabWidget* pageControl_ = nullptr;
    QString pendingPage_;  // the stored page, shown once the pages exist
};

}  // namespace editors
