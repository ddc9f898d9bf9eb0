// TEditGroupForm: the group and location editors (main groups 8003,
// groups A 8001 and B 8002, customer-file groups 8012, locations 416):
// name, flags, link to a main group, inventory constant, stock alert and
// the stock quantity changes of the stock edit panel, sent once.
#pragma once

#include "editors/masters/masterframe.h"

#include <map>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace editors {

struct GroupClass {
    const char* ClassName = "";
    int Record = 0;
    TextRef Title;
    TextRef FlagPrefix;
    const char* FlagSection = "";
    int HelpContext = 0;
};
const std::vector<GroupClass>& GroupClasses();

class TEditGroupForm : public TMasterForm {
    Q_OBJECT
public:
    enum class RowStatus { Unchanged, Edited, StockEntered };

    TEditGroupForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, const GroupClass& group);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static std::vector<orvik::MasterLetter> GroupLetters(int record);

    RowStatus Status(int row) const;
    bool TakesStock() const { return large_ || option1180_; }
    // Main groups counted from 0 (large registers).
    bool MainFromZero() const { return mainFromZero_; }

    void StockEditClick();
    void StockIncBtnClick();
    void StockDecBtnClick();
    void StockOverBtnClick();
    void StockClrbtnClick();

    std::string RowData(int row) const override;
    void WriteModData() override;

protected:
    void AdjustFields(std::vector<orvik::ParaField>& fields) override;
    void ShowLetter(const orvik::ParaField& field) override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRecord(int row) override;
    std::string FlagSection(int row) const override;
    std::vector<orvik::MasterFieldOverride> FieldOverrides(int row) const override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    // A main group numbered from 0 in its grid is record number + 1.
    std::vector<RecordKey> RecordsOfRow(int row) const override;
    void HandOverLists() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markRowChanged();
    void markStockChanged();
    void stockButton(const char* sign);
    void closeStockPanel();
    void fillMainGroups(bool keepIndex);
    const orvik::ParaField* stockField() const;

    GroupClass group_;
    bool large_ = false;
    bool option1180_ = false;
    bool mainFromZero_ = false;
    bool bare_ = false;  // 416 without layout: a bare name
    std::map<std::string, RowStatus> status_;  // by the column-0 text

    QWidget* setup_ = nullptr;
    QWidget* flag_ = nullptr;
    QLabel *grpNameLb_ = nullptr, *mainGrpLstLb_ = nullptr, *invCntLb_ = nullptr, *stockLb_ = nullptr,
           *stockALb_ = nullptr;
    controls::TEcrNameEdit* grpNameEdt_ = nullptr;
    QToolButton* dbBtn_ = nullptr;
    QComboBox* mainGrpLstCb_ = nullptr;
    controls::TVornNumericEdit *invCntEdt_ = nullptr, *stockAEdit_ = nullptr, *stockEEdit_ = nullptr;
    QGroupBox* stockGBox_ = nullptr;
    QLineEdit* stockEdit_ = nullptr;
    QWidget* stockEditPanel_ = nullptr;
    QPushButton *stockIncBtn_ = nullptr, *stockDecBtn_ = nullptr, *stockOverBtn_ = nullptr, *stockClrbtn_ = nullptr;
};

}  // namespace editors
