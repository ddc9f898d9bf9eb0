// TEditCustomerFileForm: the customer file editor (record 6501). Customers
// are added (TEditCustomerFileAddForm) and deleted; only new or changed
// rows (column 0 "1") and the deletions are written. Registers of type 0
// (option 1340) get delete lines; on type 1 customers are first marked
// inactive (the status bits of option 1341) and Delete takes every inactive
// customer out of the job at the next save, their records going into the
// send file.
#pragma once

#include "editors/frame/editorframe.h"
#include "app/core/charconv.h"
#include "common/sheet/sheet.h"
#include "editors/masters/customerfile.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls { class TEcrNameEdit; }

namespace editors {

// The data of a new customer.
struct CustomerEntry {
    std::string Number, Name, Group;
    std::array<std::string, 5> Address;
};

class TEditCustomerFileAddForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditCustomerFileAddForm(QWidget* parent = nullptr);
    // False when the record is not in the descriptor table (error 34 shown).
    bool Ready() const { return ready_; }
    // Shown modally; true on Create.
    bool Run();
    CustomerEntry Entry() const;
    void OkBtnClick();
    void CanBtnClick();

    // Tests answer the dialog here instead of a modal loop.
    static std::function<void(TEditCustomerFileAddForm&)> ExecHook;

private:
    bool ready_ = false;
    bool accepted_ = false;
    controls::TEcrNameEdit* numberEdt_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    std::array<controls::TEcrNameEdit*, 5> adrEdt_{};
    QComboBox* grpCb_ = nullptr;
    QSpinBox* grpEdt_ = nullptr;
};

class TEditCustomerFileForm : public EditorFrame {
    Q_OBJECT
public:
    TEditCustomerFileForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const customer::Plan& Plan() const { return plan_; }
    int CustFileType() const { return custFileType_; }
    int InactiveMask() const { return inactiveMask_; }
    const std::vector<std::string>& DeletedList() const { return deleted_; }
    bool Empty() const { return DataRowCount() == 0; }

    void NewBtnClick();
    // Adds one customer; false (with its message) when the memory is full,
    // the number is taken or is no customer number.
    bool AddData(const CustomerEntry& entry);
    void DelBtnClick();
    void InABtnClick();
    int CountInActiveDate() const;
    void SetDelBtnCondition();
    // The record line of a row: the customer as the job holds it with the
    // fields its user changed over it.
    std::string CvtSendData(int row) const;
    void SetEditStatus(int row);
    void DispFlagData(int tab);

    // The workbook exchange (customerexchange.cpp).
    void ExportBtnClick();
    void ImportBtnClick();
    // Exports the grid to path; the layer's status.
    sheet::SheetStatus ExportTo(const QString& path, const sheet::SheetWriter::Progress& progress = {}) const;
    // Rebuilds the customers from rows (row 0 the headings; column
    // numberSource the customer numbers, or the column a pair gives the
    // number column; each number as TakeNumber takes it) with each pair's values (grid
    // column, column of rows); refused file rows, refused values and cells
    // with characters left out are reported after the run, each cell by its
    // sheet row and the heading of its column in sources (per column of rows:
    // the sheet column and its heading; none given, no headings named).
    void ImportRows(const sheet::SheetTable& rows, int numberSource, const std::vector<std::pair<int, int>>& pairs,
                    const std::vector<std::pair<int, std::string>>& sources = {});
    // The import's targets: grid columns from 1 without the status.
    std::vector<int> ImportTargets() const;

    bool HasChanges() const override;
    void WriteModData() override;
    // The customers the job now holds, each found by its code: a row whose
    // record changed takes the job's line with its user's unsaved fields over
    // it, customers the job gained get rows and those it lost go; after a
    // character map change every row shows its bytes anew. The current
    // customer, the sort, the scroll and the focused box stay.
    void ShowJobAsItStands() override;
    // The record key ("6501:R...") of a row's customer: the one the job holds
    // it under, or for a customer the window made, its number.
    std::string RowKey(int row) const;

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    void FormActivate() override;
    void FormClose() override { closed_ = true; }
    bool FrameWritesRecords() const override { return false; }

private:
    // NotNumber: not digits once the separators are dropped; TooLong: more
    // digits than the number field holds.
    enum class AddResult { Added, Full, Duplicate, NotNumber, TooLong };
    AddResult addCustomer(const CustomerEntry& entry);
    void leaveEmptyState();
    char letterOfColumn(int col) const;
    int widthOfColumn(int col) const;
    bool memoryFull() const;
    void noteJobNumbers();
    void showEmptyState(bool empty);
    void setRowCell(int col, const std::string& text);
    void flagClickCheck();
    void groupList(bool keepIndex);
    void rebuildNumberIndex();
    void type0Delete();
    void type1Delete();
    void focusRow(int row);
    void writeChangedRows(bool withDeletions);
    void type1Save();
    // The row's fields as read (ReadLine's raw and present) of its line; none for a new customer.
    void rowRaw(int row, std::vector<std::string>& raw, std::vector<bool>& present) const;
    // The record data (after "6501:") the job held when the row was last read; empty for a new customer.
    std::string rowLine(int row) const;
    // The first row whose record the job holds under key (its first field); -1: none.
    int rowOfJobKey(std::string_view key) const;
    // Notes the user's change of item (items) on row: the values as the cells now make them.
    void noteItem(int row, int item);
    void noteItems(int row, const std::vector<int>& items);
    void noteAllItems(int row);
    // Row's cells, raw fields and line from data (the job's), its user's noted fields over the cells.
    void setRowFromJob(int row, std::string_view data);
    void showCells(int row, std::string_view data);

    customer::Plan plan_;
    customer::RecordForm form_;  // the job's records' form, which new ones follow
    int custFileType_ = 0;
    int inactiveMask_ = 0;
    int lineCol_ = 0;  // hidden column: the record data as the job held it (empty: a new customer)
    std::vector<std::string> deleted_;
    // By record key (RowKey): the fields the user changed, noted as they were
    // typed; a save lays only these over the job's records as they stand.
    std::unordered_map<std::string, customer::NotedFields> edits_;
    // The maps the rows' names were shown through.
    std::optional<orvik::CharMaps> readChars_;
    // The job's customer lines the rows were last read from, each stamped, in
    // file order: a job whose block is as it was needs no row read, and one
    // whose customers changed in place needs only those rows read.
    std::optional<std::vector<customer::LineStamp>> blockStamps_;
    bool closed_ = false;
    // NumberKey forms of every row.
    customer::NumberSet numbers_;
    // NumberKey forms of the customers the job holds, and of those among
    // them an import left out of the grid: they stay in the job and count
    // against its capacity.
    customer::NumberSet jobNumbers_;
    std::unordered_set<std::string> outside_;
    bool groupCombo_ = false;
    int flagTab_ = 0;
    std::array<std::string, 8> flagItems_;
    std::array<bool, 8> flagTickable_{};

    QTabWidget* pages_ = nullptr;
    QWidget* setup_ = nullptr;
    QWidget* flagPage_ = nullptr;
    QTabBar* flagPanel_ = nullptr;
    QListWidget* clkFlag_ = nullptr;
    QLabel *nameLb_ = nullptr, *grpLb_ = nullptr, *adrLb_ = nullptr, *numberLb_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    controls::TEcrNameEdit* numberEdt_ = nullptr;
    std::array<controls::TEcrNameEdit*, 5> adrEdt_{};
    QToolButton* dbBtn_ = nullptr;
    QComboBox* grpCb_ = nullptr;
    QSpinBox* grpEdt_ = nullptr;
    QToolButton *newBtn_ = nullptr, *inABtn_ = nullptr, *delBtn_ = nullptr;
    QGroupBox* pluBox_ = nullptr;

public:
    QPushButton* ImportBtn() const { return importBtn_; }
    QPushButton* ExportBtn() const { return exportBtn_; }

private:
    QPushButton *importBtn_ = nullptr, *exportBtn_ = nullptr;
};

}  // namespace editors
