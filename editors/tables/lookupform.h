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

class QFormLayout;
class QLabel;
class QListWidget;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TMultiColComboBox;
class TVornNumericEdit;
}

namespace editors {

class ChoiceWithLead;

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

    // ---- the contents of a row: the first B, U or I field ----
    const orvik::LookUpField* ListField() const;
    // The contents list shown from the row's cells, and written back.
    void DispListData();
    void ContentUpdate(int row);
    void AddBtnClick();
    void DelBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void PickUpBtnClick();
    void PickUpExecute(int kind, const QString& row) override;
    // Combo: the range keypad, then the search of its pattern.
    void RangeBtnClick();
    void RangeUpdata(const std::string& pattern);
    // The PLU code width (the R entry of the PLU field table).
    int PluCodeWidth() const { return codeWidth_; }

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    orvik::LookUpRow rowOf(int row) const;
    void setCell(char letter, int offset, const std::string& text);
    std::string cell(char letter, int offset, int row) const;
    void flagClicked();
    void removeTableLines();
    void replaceLists();
    void enableTable(bool on);
    void makeContents(QFormLayout* form);
    void insertEntry(const QString& text, const std::string& value, const std::string& pattern);
    void contentChanged();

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

    // the contents
    int codeWidth_ = 0;
    ChoiceWithLead* choice_ = nullptr;
    QLabel* pluNameLb_ = nullptr;
    controls::TMultiColComboBox* pluNameCb_ = nullptr;
    QToolButton* pickUpBtn_ = nullptr;
    QToolButton* addBtn_ = nullptr;
    QToolButton* rangeBtn_ = nullptr;
    QListWidget* contentEdt_ = nullptr;
    QToolButton* upBtn_ = nullptr;
    QToolButton* downBtn_ = nullptr;
    QToolButton* delBtn_ = nullptr;
};

}  // namespace editors
