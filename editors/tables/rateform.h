// TEditRateForm: the grid editor of the numeric setting tables (amounts,
// rates, codes, the tare, pay-rate and age tables) and of the table plan.
// Each table is a row of kRateTables (class, record, Edit-menu action,
// index, help context, title); the window does all the work.
#pragma once

#include "app/core/ratecodec.h"
#include "editors/frame/editorframe.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

struct RateTableRow {
    const char* ClassName;
    int Record;
    const char* Action;   // template action of the Edit menu
    int Index;
    int HelpContext;
    TextRef Title;
};
const std::vector<RateTableRow>& RateTableRows();
const RateTableRow* FindRateTableRow(const QString& className);

class TEditRateForm : public EditorFrame {
    Q_OBJECT
public:
    TEditRateForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, const RateTableRow& row);
    // The factory of every class of kRateTables.
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const orvik::RateTable& Table() const { return table_; }
    int ValueDecimals() const { return table_.ValueDecimals; }
    int ValueDigits() const { return table_.ValueDigits; }
    bool IsTablePlan() const { return RecordCode() == 612; }
    // The table plan's working list: entry n - 1 holds line n.
    const std::vector<std::string>& TablePlanList() const { return tablePlanList_; }
    int Location() const;

    // Reads the file; the table plan reads its own way.
    void SetData(const QString& fileName) override;

    // ---- handlers ----
    void NameEdtChange();
    void RnameEdtChange();
    void TPlanLocCbChange();
    void TPlanTblEdtChange();
    void TPlanStEdtChange();
    void TPlanGpEdtChange();

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    // The table plan's row shows the table of that number in the chosen location.
    std::vector<RecordKey> RecordsOfRow(int row) const override;
    orvik::NamedList* NameList() const override;
    std::string NameListEntry(const ModRecord& record) const override;

private:
    void GetDataTPlan(const QString& fileName);
    void SetDataTPlan();
    std::vector<std::string> rowCells(int row) const;
    // The working-list entry of the table of a grid row in the chosen location.
    std::string* planEntry(int row);
    void setPlanField(char tag, const QString& text);

    RateTableRow row_;
    orvik::RateTable table_;
    std::set<int> storedValues_;   // records whose value is not a number (kept as read)
    std::map<int, std::string> read_;   // each record's data as read
    std::set<int> edited_;              // records the user changed
    std::vector<std::string> tablePlanList_;
    std::vector<std::string> names_;   // PC names by written record, for the pay-rate list

    QLabel* namelb_ = nullptr;
    controls::TVornNumericEdit* nameEdt_ = nullptr;
    QLabel* rnamelb_ = nullptr;
    controls::TEcrNameEdit* rnameEdt_ = nullptr;
    QComboBox* tPlanLocCb_ = nullptr;
    QLabel* tPlanTblLb_ = nullptr;
    QLabel* tPlanStLb_ = nullptr;
    QLabel* tPlanGpLb_ = nullptr;
    controls::TVornNumericEdit* tPlanTblEdt_ = nullptr;
    controls::TVornNumericEdit* tPlanStEdt_ = nullptr;
    controls::TVornNumericEdit* tPlanGpEdt_ = nullptr;
};

}  // namespace editors
