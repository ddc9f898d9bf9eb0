// PluWindowBase: what the classic and the large-register PLU windows do the
// same way over the PLU table: the grid's options and hooks, its columns
// (headings, widths, what the copy dialog offers), showing a row's code and
// names, finishing the cell being typed into before a save or Send,
// the empty state and the PLU memory figures. Each series gives its own
// record code, headings, pages and field rules.
#pragma once

#include "controls/gridtypes.h"
#include "editors/frame/editorframe.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plutable.h"
#include "editors/plu/pludialogs.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QRadioButton;
class QProgressBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

// What tells the two series' windows apart in the shared steps.
struct PluWindowSettings {
    int RecordCode = 0;
    int TextForm = 0;          // the form of the window's texts (section 10)
    char SecondName = 0;       // the letter of the second name ('U' or 'n')
    int CodeColumnWidth = 0;   // the PLU code column's width
    int RightClickCopyWidth = 150;  // the copy dialog's width a field pair from a right click
    bool CopyKeepsFilter = false;   // the copy job runs on the filtered rows
    bool ReadShowsProgress = false; // the main window's progress bar follows the reading of the rows
    // The fields whose cells a column's part is counted for (nullptr: every field).
    const char* PartFields = nullptr;
};

class PluWindowBase : public EditorFrame, public PluRangeJobs {
    Q_OBJECT
public:
    ~PluWindowBase() override;

    plu::PluTable* Table() const { return table_.get(); }
    // The rows of the job under the wait cursor, the memory figures and the empty state.
    void SetData(const QString& fileName) override;
    // The job as it stands shown anew, with only its user's unsaved edits
    // laid over (the cells typed, the PLUs added and deleted); the current
    // PLU, sort, filter and scroll kept. An edited PLU the job no longer
    // holds stays, and a word names it.
    void ShowJobAsItStands() override;
    void MergeStarting() override;
    void MergeEnded(bool shownNext) override;
    // The save's lines composed over the job as it stands (the job file and
    // its waiting edits): of each marked row only the fields its user changed.
    void ComposeOverJob(plu::PluTable::SaveLines& save) const;
    // The save's lines of the marked rows (a row whose line this window wrote
    // and which still waits stands on that line), composed over the job.
    plu::PluTable::SaveLines BuildComposedSave(int ramOption = -1);
    // The job's PLU lists a written save changed put in the job's place (the
    // G list too where gFields); those it left as they are stay.
    static void TakeSavedLists(plu::PluTable::SaveLines& save, bool gFields);
    // The lines just appended to the pending file modPath (modBefore bytes
    // before): the merge takes them as they are, and while they wait the
    // next save's rows stand on them.
    void KeepLinesWritten(const std::string& modPath, long long modBefore,
                          std::shared_ptr<orvik::WrittenPendingFile> written);
    // The field of a grid column and the column's part of it (sub); nullptr
    // for a column of no field or of a field the field order does not name.
    const orvik::PluParaEntry* PamDatColFromACol(int col, int& sub) const;
    const std::vector<std::string>& TitleList() const { return titleList_; }
    // The headings of the hidden columns, each followed by "/".
    const std::string& HiddenTitles() const { return hiddenTitles_; }
    void SetPluDataEdt(int row) { SetDataEdt(row); }

    // A cell finished as the grid leaves it: its value completed and its row
    // marked when it differs from its text when entered.
    virtual void FinishCell(int col, int row) = 0;
    // The grid's selection moved: the cell left is finished, the new one
    // remembered, the page of its field brought to the front.
    void DataGridClick();
    // The user chose a page: it stays in front while cells are selected.
    void PageControl1Change();
    void BitBtn30Click();
    // The PLU memory figures of the Information page.
    virtual void SetInformation() = 0;

    // Adding, copying and deleting (the add, copy and delete dialogs).
    void NewBtnClick();
    void DelBtnClick();
    // The copy dialog, widthPerPair wide a pair of its fields.
    void PluCopyBtnClick(int widthPerPair = 150);
    void AddPluJob(const std::string& start, const std::string& end, bool withData) override;
    void CopyPluJob(const std::string& start, const std::string& end, const std::string& blockStart) override;
    void DeletePluJob(const std::string& start, const std::string& end) override;
    plu::PluTable::RangeCount CountPluRange(const std::string& start, const std::string& end) const override;
    // The exchange with workbooks (pluwindowexchange.cpp).
    void ExportBtnClick();
    void ImportBtnClick();

    // The list filter ("Show PLUs with"): the check box, a choice of which
    // list, the item of its combo box; off shows every PLU again.
    virtual void SetCheckBoxClick() = 0;
    void FilterChoose(int which);
    // The filter combo's choices taken again from the job's lists (renamed
    // groups, categories and printers), the chosen item kept; every combo
    // filled before.
    void RefillFilterCombo(int which);
    void RefillFilterCombos();
    virtual void FilterChanged() = 0;
    void FilterOff();
    bool Filtered() const { return table_ && table_->Filtered(); }
    // A save writes every PLU: the list filter is off while it writes and
    // back as the user left it afterwards, on the PLU that was selected (also
    // when the write fails).
    class UnfilteredScope {
    public:
        explicit UnfilteredScope(PluWindowBase& w);
        ~UnfilteredScope();
        UnfilteredScope(const UnfilteredScope&) = delete;
        UnfilteredScope& operator=(const UnfilteredScope&) = delete;

    private:
        PluWindowBase& w_;
        bool on_ = false;
        std::string code_;
        int col_ = 0;
        int left_ = 0;   // the grid's horizontal scroll
    };

protected:
    bool FrameWritesRecords() const override { return false; }
    PluWindowBase(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                  const PluWindowSettings& settings);

    const PluWindowSettings& PluSettings() const { return plu_; }

    // ---- the series' part ----
    // Typing in the grid: false refuses the key.
    virtual bool DataGridKeyPress(QChar key) = 0;
    // The length of the current cell once the key typed is in: a key that
    // opens the cell's editor takes the place of the text, one typed into the
    // open editor the place of its selection (-1 while a paste is typed).
    int LengthWithKey() const;
    virtual void DataGridSetEditText(int col, int row) = 0;
    virtual void DataGridDblClick() = 0;
    // The PLUs the register holds; an addition beyond (or any below 0) says the memory is full.
    virtual int PluCapacity() const = 0;
    // Before a range job runs on the table.
    virtual void RangeJobStarts() {}
    // A column of a field (k: its cell number of n): its heading and look;
    // false leaves the field's columns without heading.
    struct PluColumn {
        QString Heading;
        controls::TAlignment Align = controls::taLeftJustify;
        bool Integer = false;
        bool Shown = true;
    };
    virtual bool ColumnLook(const orvik::PluParaEntry& e, int k, int n, PluColumn& out) const = 0;
    // A shown column's width by the length of its heading.
    virtual int HeadingWidth(int length) const = 0;
    // Loads the pane's controls of a field other than the code and names.
    virtual void ShowField(const orvik::PluParaEntry& e, int row) = 0;
    // After the pane shows a row.
    virtual void RowShown(int row) { (void)row; }
    // The page of a column's field to the front (and its part where it has parts).
    virtual void ShowFieldPage(int col) = 0;
    // After the selection moved on from the row edited.
    virtual void CellEntered(int editedRow) { (void)editedRow; }
    // The user chose a page, before the selection counts as moved.
    virtual void PageChosen() {}
    // The items of the list filter's choice which, and the item its combo box
    // shows when filled anew (kept: the one it showed).
    virtual const std::vector<std::string>& FilterItems(int which) const = 0;
    virtual int FilterStartItem(int kept, int count) const = 0;

    // After the rows were read, before the memory figures.
    virtual void RowsRead() {}
    // Writes a field's cell (k: its part) of the current row.
    virtual void setCell(char letter, int k, const std::string& bytes) = 0;

    // ---- the shared steps ----
    // The texts of the tool buttons and the filter's check box.
    void SetToolCaptions();
    // Makes edit a pane edit of the price or amount field letter: what is
    // typed in it reads as the field's cells read it.
    void readsAsAmount(controls::TVornNumericEdit* edit, char letter);
    // A pane edit's text as an amount of the field letter; none when it is no amount.
    std::optional<plu::Amount> paneAmount(const controls::TVornNumericEdit* edit, char letter) const;
    // A price edit's text into price k of the current row; a text that is no amount writes nothing.
    void priceChanged(int k, const controls::TVornNumericEdit* edit);
    // A name cell (width register bytes) after a key or a paste, v its text:
    // what the register cannot hold is left out, the blanks that padded the
    // name when the cell was entered give way to the typed text, and a text
    // still longer than the field is refused; a beep says what was left out or
    // refused, and the cell and its editor show the text that stands (v).
    void FitNameCell(int col, int row, int width, std::string& v);
    // A name cell as its box shows it: without the blanks that pad it to
    // its field (the box takes as many letters as the name holds).
    static std::string NameShown(std::string_view cell);
    // A box's name (field letter) into the current row's cell in the form
    // the cell keeps: padded with blanks to the field's width where the name
    // it replaces is.
    void setNameCell(char letter, const std::string& typed);
    // The amount a price cell finishes as (out); a text that is no amount takes back the
    // text the cell had when entered, and false.
    bool FinishAmount(int col, int row, int width, const std::string& entered, std::string& out);
    void ShowRow(int row) override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void FormClose() override;
    // The grid's columns of the field order (option 1100 with the column
    // setting's letters first): headings, looks and widths.
    plu::PluContext MakeColumns();
    // The copy pattern and the titles of the shown columns, and the PLU table
    // over the grid's store.
    void MakeTable(plu::PluContext ctx);
    // The widths (after the rows are read), column 0 hidden, two fixed columns.
    void applyColumns();
    // The grid is never narrower than the PLU code and name beside each other
    // (with its frame and scroll bar); the divider gives the rest to the pane.
    void FitGridFloor() override;
    void SizeColumnsToContents() override;
    // The widths of the columns measured as the window opens, taken from the
    // job's lines while its rows are being laid (on other threads).
    void measureRowsLaidLater();
    void showEmptyState(bool empty);
    // Every control of the pane emptied (a filter that lists no PLU).
    void blankPane();
    // The first two shown columns: the grid floor's.
    std::vector<int> floorColumns() const;
    // After rows came or went: the grid, the empty state, the pane and the Information page.
    void rowsChanged();
    // The code of the PLU the pane shows; empty when the list shows none.
    std::string selectedCode() const;
    // The toolbar's Add, Delete and Search, and Close that leaves the first page in front.
    void AddToolButtons();
    // Panel5 (added to into): the list filter's box (the check box over a row
    // of radio button and combo box for each choice, both off until the check
    // box is ticked, the first checked) and the box of the copy, import and
    // export buttons. Each choice: the radio button's and combo box's names
    // and the radio button's caption.
    struct FilterChoice {
        const char* Radio;
        const char* Combo;
        QString Text;
    };
    void BuildPanel5(QLayout* into, const std::vector<FilterChoice>& choices);
    // The check box ticked: export and import off, the choices on, sorting
    // off, the checked choice applied.
    void FilterTicked();
    // Unticked: the choices off.
    void FilterChoicesOff();
    // Every PLU shown again, the first row selected.
    void ShowWholeList();
    // The rows that match shown, the first selected.
    void ApplyListFilter(const plu::PluTable::Match& match);
    // The cell being typed into counts as left: completed and its row marked.
    void FinishEditedCell();
    // The rows under the grid were replaced (the list filter on or off): no
    // cell counts as entered until the grid's selection lands again, and then
    // the cell it lands on counts as entered with the text it holds.
    void forgetEditedCell();
    void enterCurrentCell();
    // The cell entered (col, row) and the PLU whose row it is.
    void noteEditedCell(int col, int row);
    // The row of the cell entered, found by its PLU where the rows moved
    // since (0 when its PLU is not listed).
    int editedRow();
    // Total, used and rest PLUs and the gauge; the texts of the window's form
    // from item first on.
    void ShowPluMemory(int total, int first);
    // The cell of the field (k: its part) in a row; the current row for cell().
    std::string RowCell(int row, char letter, int k = 0) const;
    double RowAmount(int row, char letter, int k = 0) const;
    std::string cell(char letter, int k = 0) const;
    // A cell written into the table (the whole list's row as well while the
    // list is filtered); the grid shows it at once, also while its window is
    // not the active one.
    void setTableCell(int col, int row, const std::string& bytes);
    void markRow();

    std::unique_ptr<plu::PluTable> table_;
    std::string columnList_;
    std::string fieldOrder_;
    std::vector<std::string> titleList_;
    std::string hiddenTitles_;
    std::vector<int> columnWidths_;
    bool columnsPending_ = false;
    bool columnsApplied_ = false;   // the grid shows the columns (their widths are the user's now)
    // The cell selected (finished when left), the code of its PLU and its text when entered.
    int editCol_ = 2, editRow_ = 1;
    std::string editCode_;
    std::string entered_;
    // A name cell's text as it last stood while typed into.
    std::string nameTyped_;
    // The cell whose text changed since it was entered: the key rules count its length.
    int typedCol_ = -1, typedRow_ = -1;
    bool pageLocked_ = false;     // the user's page stays while cells are selected
    bool pageSwitching_ = false;  // the program brings a page to the front
    bool fromPickUp_ = false;

    QTabWidget* pages_ = nullptr;
    QToolButton* newBtn_ = nullptr;
    QToolButton* delBtn_ = nullptr;
    QToolButton* searchBtn_ = nullptr;
    QToolButton* pluCopyBtn_ = nullptr;
    QToolButton* importBtn_ = nullptr;
    QToolButton* exportBtn_ = nullptr;
    QCheckBox* setCheckBox_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    controls::TEcrNameEdit* nameEdt2_ = nullptr;
    std::array<QLabel*, 3> infoLb_{};
    QProgressBar* gauge_ = nullptr;
    std::vector<QRadioButton*> filterRadio_;
    std::vector<QComboBox*> filterCb_;

private:
    PluWindowSettings plu_;
};

}  // namespace editors
