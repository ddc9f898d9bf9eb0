// TEditJobForm: the grace period (7005), overtime (7006) and stock rate
// (7010) editors: a name or unit, a rate, up to four times of day (the
// overtime duration's hours run to 99) and the overtime flag byte. Fields
// are taken by their place in the line; a job without records starts from
// the model's initial data.
#pragma once

#include "editors/masters/masterframe.h"

#include <array>

class QLabel;

namespace editors {

struct JobFormClass {
    const char* ClassName = "";
    int Record = 0;
    TextRef Title;
    TextRef NumberLabel;
    int HelpContext = 0;
};
const std::vector<JobFormClass>& JobFormClasses();

class TEditJobForm : public TMasterForm {
    Q_OBJECT
public:
    TEditJobForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, const JobFormClass& c);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static std::vector<orvik::MasterLetter> JobLetters(int record);

    bool StockRates() const { return record_ == 7010; }
    std::string RowData(int row) const override;

protected:
    std::string ColumnOrder() const override;
    void ShowLetter(const orvik::ParaField& field) override;
    void SetCaption() override;
    void ShowRecord(int row) override;
    std::vector<orvik::MasterFieldOverride> FieldOverrides(int row) const override;
    void HandOverLists() override;

private:
    void timeChanged(int k);

    int record_ = 0;
    QWidget* sheet1_ = nullptr;
    QWidget* sheet2_ = nullptr;
    QLabel *nameLb_ = nullptr, *rateLb_ = nullptr, *unitLb_ = nullptr, *tilRateLb_ = nullptr;
    controls::TEcrNameEdit *nameEdt_ = nullptr, *unitEdt_ = nullptr;
    QToolButton* dbBtn_ = nullptr;
    controls::TVornNumericEdit* rateEdt_ = nullptr;
    std::array<QLabel*, 4> timeLb_{};
    std::array<controls::TEcrNameEdit*, 4> timeEdt_{};
};

}  // namespace editors
