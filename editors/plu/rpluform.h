// TEditRPluForm: the recyclable PLUs of a job (record 7003), one grid row a
// record, with the name, display name, price, group links and flag bytes of
// the shown row in the edit pane.
#pragma once

#include "editors/frame/editorframe.h"
#include "editors/plu/rplurecord.h"

#include <map>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

class TEditRPluForm : public EditorFrame {
    Q_OBJECT
public:
    TEditRPluForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const RPluLayout& Layout() const { return layout_; }
    void PickUpExecute(int kind, const QString& row) override;
    void GroupA_PickUpBtnClick() { pickUp(1); }
    void GroupB_PickUpBtnClick() { pickUp(2); }
    void DispFlagData(int flagNumber);

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;
    orvik::NamedList* NameList() const override;
    std::string NameListEntry(const ModRecord& record) const override;
    void FormActivate() override;

private:
    void setCell(char letter, int offset, const std::string& bytes);
    void nameChanged(controls::TEcrNameEdit* edit, char letter);
    void groupChanged(QComboBox* box, int offset);
    void clkFlagClickCheck();
    void pickUp(int kind);
    QComboBox* groupBox(int kind) const;

    RPluLayout layout_;
    RPluNumbers numbers_;
    int shownFlag_ = 0;  // the flag number whose texts are loaded
    // The data of records (by number) with codes the character table does not
    // map: their names are written with these bytes while left unchanged.
    std::map<std::string, std::string> readData_;

    QTabWidget* pages_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    controls::TEcrNameEdit* nameEdt2_ = nullptr;
    QToolButton* dbBtn_ = nullptr;
    QToolButton* db2Btn_ = nullptr;
    controls::TVornNumericEdit* price1Edt_ = nullptr;
    QComboBox* groupACb_ = nullptr;
    QComboBox* groupBCb_ = nullptr;
    QTabBar* clerkFlag_ = nullptr;
    QListWidget* clkFlag_ = nullptr;
    QLabel* flagTitle_ = nullptr;
};

}  // namespace editors
