// TMasterForm: the master record editor frame every master editor (clerks,
// media, groups, grace periods ...) is configured from. On the editor
// frame it adds:
//  - the layout merged by letter, the grid's columns from the editor's
//    column-order option and its letter table (orvik::MasterColumnPlan),
//    headings and alignments from that table;
//  - one row per record line, cells in the program's code page; what the
//    grid does not show of a line (fields without a column, letters the
//    editor does not know) is kept per row and written back in place;
//  - the page control PageControl1, the flag page (a button-style tab bar
//    keeping its first Count tabs over the check list "a." to "h.") with
//    the texts of the editor's ".PAD" section and the flag byte rule that
//    keeps bits whose item has no text;
//  - the name edit (N, with the double-width rules and DbBtn) and the
//    display-name edit (U, with Db2Btn);
//  - the save: every row in record order, then the name lists handed over
//    (entry n naming record n) when they hold more than "----------".
#pragma once

#include "app/core/masterrecord.h"
#include "editors/frame/editorframe.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}
namespace orvik { struct NamedList; }

namespace editors {

// What a master editor tells its frame.
struct MasterSettings {
    int ColumnOption = 0;         // the column-order option (1102 ...)
    int TextForm = 0;             // text-table form of the captions (141 ...)
    TextRef NumberHeading;        // heading of column 0
    std::vector<orvik::MasterLetter> Letters;
    bool ReadByPosition = false;  // fields taken by their place in the line
    // The flag page: names of the tab bar and the check list, the tab prefix
    // and the ".PAD" section of the texts.
    const char* FlagBarName = "ClerkFlag";
    const char* FlagListName = "ClkFlag";
    TextRef FlagTabPrefix{0, 0, 0, "CF-"};
    const char* FlagSection = "";
    bool FlagClickModifies = false;  // every click counts as a change
};

class TMasterForm : public EditorFrame {
    Q_OBJECT
public:
    TMasterForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                const FrameSettings& frame, const MasterSettings& master);

    const MasterSettings& Master() const { return master_; }
    // The layout with each field's first grid column in Extra (-1: none).
    const std::vector<orvik::ParaField>& Fields() const { return fields_; }
    const orvik::ParaField* Field(char letter) const;
    bool HasField(char letter) const { return Field(letter) != nullptr; }
    const std::vector<orvik::MasterColumn>& Columns() const { return plan_; }
    // Grid columns of a field (0 without a column).
    int ColumnsOf(const orvik::ParaField& field) const;
    const orvik::MasterCodecContext& CodecContext() const { return ctx_; }

    // Value (1-based) of a letter's field in a row: the grid cell, or the
    // value as read when the field has no column.
    std::string Cell(char letter, int value = 1, int row = -1) const;
    // Stores into the grid cell (a field without a column keeps what was
    // read); false when there is no cell.
    bool SetCell(char letter, int value, const std::string& text, int row = -1);
    // The record line data of a row.
    std::string RowData(int row) const override;

    // The flag page.
    int FlagTab() const { return flagTab_; }
    void DispFlagData(int tab);
    void FlagClickCheck();
    QTabBar* FlagBar() const { return flagBar_; }
    QListWidget* FlagList() const { return flagList_; }
    const orvik::FlagTexts& ShownFlagTexts() const { return flagTexts_; }

    void DbBtnClick();
    void Db2BtnClick();

    static QLabel* MakeLabel(QWidget* parent, const char* name);
    static controls::TVornNumericEdit* MakeNumericEdit(QWidget* parent, const char* name, int decimals,
                                                       double maxValue);

    void WriteModData() override;

protected:
    // ---- the editor's part ----
    // Controls of a letter in the panel (after the frame's pages exist).
    virtual void ShowLetter(const orvik::ParaField& field) { (void)field; }
    // Loads the editor's own controls from a row (Updating set).
    virtual void ShowRecord(int row) { (void)row; }
    // The letters in column order (default: the column-order option).
    virtual std::string ColumnOrder() const;
    // Section of the flag texts for a row (default: the settings' one).
    virtual std::string FlagSection(int row) const;
    // The lists a save hands over; the default hands the N cells to NameList().
    virtual void HandOverLists();
    // Before a save or a row change: commits an edit that checks its value.
    virtual void CommitEdits() {}
    // Per field of the layout: what a row writes instead of its cells
    // (empty: nothing replaced).
    virtual std::vector<orvik::MasterFieldOverride> FieldOverrides(int row) const { (void)row; return {}; }
    void ReadingAnew() override
    {
        lines_.clear();
        readNumbers_.clear();
    }
    // The row is as its line gave it: RowData writes the line's data as read.
    bool RowAsRead(int row) const;
    // The layout as parsed, before the frame shows its letters (an editor
    // may stand in a field of its own).
    virtual void AdjustFields(std::vector<orvik::ParaField>& fields) { (void)fields; }

    // ---- pieces for the editors ----
    QTabWidget* Pages() const { return pages_; }
    // A page of PageControl1 (hidden until a letter of it is in the layout).
    QWidget* AddPage(const char* name, int item, const char* builtIn);
    void ShowPage(QWidget* page);
    // The flag page under the page given.
    void BuildFlagPage(QWidget* page);
    // The name edits: N (double-width rules, DbBtn) or U (Db2Btn).
    controls::TEcrNameEdit* MakeNameEdit(char letter, QWidget* parent, const char* name, const char* buttonName,
                                         QToolButton** button);
    // An edit of a field written as a fixed count of digits takes at most
    // what those digits hold, and a key that would go above it is refused,
    // so the value shown is the value written.
    void LimitToDigits(controls::TVornNumericEdit* edit, const orvik::ParaField& field) const;
    // A cell read as a number (the decimal separator or "."); 0 when it is
    // not one.
    double CellValue(const std::string& cell) const;
    // The text of an item of the editor's text form.
    QString FormItem(int item, const char* builtIn) const;
    // Hands a list over when it holds more than its first entry.
    static void HandOver(orvik::NamedList& list, std::vector<std::string> items);
    // The line a row was read from (nullptr when none).
    const orvik::MasterLine* LineOf(int row) const;
    // Entries (record number, cell) of a letter over every row.
    std::vector<std::pair<int, std::string>> ColumnEntries(char letter) const;
    bool RowValid(int row) const { return row >= 1 && row <= DataRowCount(); }

    // ---- EditorFrame ----
    void DispControl() override;
    void GridControl() override;
    bool TakesLine(std::string_view line, const orvik::TPresetDat& data) override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;

private:
    // The row's line with the grid's cells as its values.
    orvik::MasterLine rowLine(int row) const;
    void nameChanged(char letter);
    std::string key(int row) const;

    MasterSettings master_;
    std::vector<orvik::ParaField> fields_;
    std::vector<orvik::MasterColumn> plan_;
    orvik::MasterCodecContext ctx_;
    // By the column-0 text, which the reading keeps unique: a record number
    // is taken from its first line only.
    std::map<std::string, orvik::MasterLine> lines_;
    std::set<int> readNumbers_;

    QTabWidget* pages_ = nullptr;
    QTabBar* flagBar_ = nullptr;
    QListWidget* flagList_ = nullptr;
    QLabel* flagTitle_ = nullptr;
    int flagTab_ = 0;
    std::string flagLoadedSection_;
    orvik::FlagTexts flagTexts_;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    controls::TEcrNameEdit* name2Edt_ = nullptr;
};

}  // namespace editors
