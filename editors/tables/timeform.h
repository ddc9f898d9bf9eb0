// TEditTimeForm: the shift and report time tables. TEditTimePrice (5301)
// and TEditTimeMenu (5302) name each record by day, level and slot;
// TEditEodRep (5305) by day. Times show as hh:mm with the system's time
// separator and are typed over in StartEdt and EndEdt.
#pragma once

#include "app/core/timecodec.h"
#include "editors/frame/editorframe.h"

#include <map>
#include <string>
#include <vector>

namespace controls { class TEcrNameEdit; }

namespace editors {

class TEditTimeForm : public EditorFrame {
    Q_OBJECT
public:
    TEditTimeForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const orvik::TimeLayout& Layout() const { return layout_; }
    char TimeSeparator() const { return sep_; }

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;

private:
    void fillRow(int row, std::string_view data);
    void timeChanged(int offset, controls::TEcrNameEdit* edit);
    bool levels() const { return record_ != 5305; }

    int record_;
    char sep_ = ':';
    int firstTimeColumn_ = 2;
    orvik::TimeLayout layout_;
    std::vector<std::string> levelNames_;
    std::map<std::string, std::map<char, std::string>> kept_;   // by column 0
    controls::TEcrNameEdit* startEdt_ = nullptr;
    controls::TEcrNameEdit* endEdt_ = nullptr;
};

}  // namespace editors
