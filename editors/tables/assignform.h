// TEditAssignForm: the clerk assignment tables. TEditPluAssign edits record
// 208 (a PLU per entry, or a group-A number when option 1160 holds),
// TEditLargeAssign record 209 (a PLU per entry). The code and name boxes
// share the job's lists with every other choice box and always stand at the
// same item; item 0 is no assignment.
#pragma once

#include "editors/frame/editorframe.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace editors {

class ChoiceWithLead;

class TEditAssignForm : public EditorFrame {
    Q_OBJECT
public:
    TEditAssignForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    bool GroupMode() const { return group_; }
    int CodeWidth() const { return width_; }

    void NumberCbChange();
    void NameCbChange();
    void PickUpBtnClick();
    void PickUpExecute(int kind, const QString& row) override;

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;
    void FormActivate() override;

private:
    // The item of a shown code (0: none).
    int itemOf(const std::string& code) const;
    void takeItem(int index);

    int record_;
    bool group_ = false;
    int width_ = 0;
    ChoiceWithLead* choice_ = nullptr;
    bool namesStale_ = false;   // the lists were taken anew since the grid's names were looked up
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QComboBox* numberCb_ = nullptr;
    QComboBox* nameCb_ = nullptr;
    QToolButton* pickUpBtn_ = nullptr;
};

}  // namespace editors
