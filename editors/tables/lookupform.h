// TEditLookUpForm: the look-up table family (look-up PLU 7004, condiment
// group 8010, cooking instruction group 8011, combo 7008, destination 7009,
// percentage rate 603). Which fields a row has, and in which column order,
// comes from the record's layout and parameter option 1105. The PLU lists of
// a row are shown in the grid and written back as they are.
#pragma once

#include "app/core/lookuprecord.h"
#include "editors/frame/editorframe.h"

#include <map>
#include <string>
#include <vector>

class QListWidget;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

struct LookUpTableClass {
    const char* ClassName = "";
    int Record = 0;
    int Index = 0;
    int HelpContext = 0;
    TextRef Title;
};
const std::vector<LookUpTableClass>& LookUpTableClasses();

class TEditLookUpForm : public EditorFrame {
    Q_OBJECT
public:
    TEditLookUpForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                    const LookUpTableClass& table);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const orvik::LookUpLayout& Layout() const { return layout_; }
    bool TableDeleted() const { return tableDeleted_; }
    int LoadedFlagTab() const { return loadedFlagTab_; }

    void AddBtn2Click();
    void DeleteBtnClick();
    void DispFlagData(int tab);

    void WriteModData() override;

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;

private:
    orvik::LookUpRow rowOf(int row) const;
    void setCell(char letter, int offset, const std::string& text);
    std::string cell(char letter, int offset, int row) const;
    void flagClicked();
    void removeTableLines();
    void replaceLists();
    void enableTable(bool on);

    LookUpTableClass table_;
    orvik::LookUpLayout layout_;
    orvik::LookUpNumbers numbers_;
    std::map<std::string, std::map<char, std::string>> kept_;   // by column 0
    bool tableDeleted_ = false;
    int loadedFlagTab_ = 0;
    bool flagTexts_ = false;   // the loaded tab has texts from the parameter file

    QTabWidget* pages_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    QToolButton* dbBtn_ = nullptr;
    controls::TVornNumericEdit* discountEdit_ = nullptr;
    controls::TVornNumericEdit* rateEdit_ = nullptr;
    QTabBar* flagPanel_ = nullptr;
    QListWidget* clkFlag_ = nullptr;
    QToolButton* addBtn2_ = nullptr;
    QToolButton* deleteBtn_ = nullptr;
};

}  // namespace editors
