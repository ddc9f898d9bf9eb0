// TEditPluForm: the PLUs (record 9001) of one EDF of a classic-series job,
// on the editor frame, over the PLU table of the data core with the classic
// series policy. The information page carries the ECR RAM option, whose
// index the save writes as record 9901.
#pragma once

#include "editors/plu/pluwindowbase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

// One option of the ".PAD" #150 list with the PLU count option 2000 gives it.
struct EcrRamOption {
    std::string Text;
    int Count = 0;
};
// The #150 lines paired in order with the counts of option 2000 ("n_count:...");
// pairs beyond the list are ignored, a count that is no number reads -1.
std::vector<EcrRamOption> EcrRamOptions(const std::vector<std::string>& padLines, const std::string& option2000);
// From the picked option on, the first that holds plus PLUs; -1 when none.
int EcrRamOptionFor(const std::vector<EcrRamOption>& options, int picked, int plus);
// Grid column width of a heading: 20, 13 or 10 per character by its length.
int ClassicColumnWidth(int headingLength);

class TEditPluForm : public PluWindowBase {
    Q_OBJECT
public:
    TEditPluForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    ~TEditPluForm() override;
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    int RamOption() const { return ramOption_; }
    bool RamOptionChanged() const { return ramOptionChanged_; }
    int Capacity() const;

    bool HasChanges() const override;
    void WriteModData() override;
    void SetInformation() override;
    void EcrRAMCbChange(int index);


    // Cell editing (PamDatColFromACol's sub: the second value of L and P, the
    // byte of F); false from the key press refuses the key.
    bool DataGridKeyPress(QChar key) override;
    void DataGridSetEditText(int col, int row) override;
    void FinishCell(int col, int row) override;

    // The Link PLU field: a PLU whose look-up flag (option 1311) is set links
    // to a look-up PLU from the list instead of a PLU code.
    bool IsLookUpLink() const;
    void SetLinkPluMode();
    bool LookUpLinkShown() const { return lookUpShown_; }
    int LookUpFlagNo() const { return lookUpFlagNo_; }
    int LookUpFlagCol() const { return lookUpFlagCol_; }
    // The stock edit panel of option 1180 models: Increase '+', Reduce '-',
    // Override '=' write the panel's value into the stock; Clear 'c' closes it.
    bool JudgeStockDsp() const;
    void StockEdtClick();
    void StockButtonClick(char sign);

    // Pick-ups of kinds 1-6 (group A, group B, message, recyclable PLU,
    // quantity discount, look-up PLU) and the double click on a list cell.
    void PickUp(int kind);
    void PickUpExecute(int kind, const QString& row) override;
    void DataGridDblClick() override;
    // The group filter ("Show PLUs with"): 0 group A, 1 group B.
    void SetCheckBoxClick() override;
    void FilterChanged() override;

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    int PluCapacity() const override;
    void RangeJobStarts() override;
    const std::vector<std::string>& FilterItems(int which) const override;
    int FilterStartItem(int kept, int count) const override;
    bool ColumnLook(const orvik::PluParaEntry& e, int k, int n, PluColumn& out) const override;
    int HeadingWidth(int length) const override { return ClassicColumnWidth(length); }
    void ShowField(const orvik::PluParaEntry& e, int row) override;
    void RowShown(int row) override;
    void ShowFieldPage(int col) override;
    void CellEntered(int editedRow) override;
    void FormActivate() override;

private:
    void buildPane();
    void makeEcrRamList();
    void fillCombos();
    void setCell(char letter, int k, const std::string& bytes) override;
    void comboChanged(QComboBox* box, char letter, int k);
    void showFlagByte();
    void flagChanged();
    int flagByte() const;
    QComboBox* pickUpCombo(int kind) const;
    void buildStockControls(QFormLayout* form, QLabel* label);

    std::vector<EcrRamOption> ramOptions_;
    int ramOption_ = 0;
    bool ramOptionChanged_ = false;
    int flagTextGroup_ = 0;
    QComboBox* groupACb_ = nullptr;
    QComboBox* groupBCb_ = nullptr;
    QComboBox* linkMesCb_ = nullptr;
    QComboBox* rPluCb_ = nullptr;
    QComboBox* qDisCb_ = nullptr;
    std::array<controls::TVornNumericEdit*, 2> priceEdt_{};
    QSpinBox* haloEdt_ = nullptr;
    controls::TVornNumericEdit* stockEdt_ = nullptr;
    QWidget* stockPanel_ = nullptr;
    controls::TVornNumericEdit* stockEEdit_ = nullptr;
    QLabel* lkPluNoLb_ = nullptr;
    controls::TEcrNameEdit* lkPluNoEdt_ = nullptr;
    QComboBox* lkLookUpPluCb_ = nullptr;
    QWidget* lkLookUpRow_ = nullptr;
    std::string option1311_;
    int lookUpFlagNo_ = 0, lookUpFlagCol_ = 0;
    bool lookUpShown_ = false;
    QTabBar* flagTabs_ = nullptr;
    QListWidget* pluFlag_ = nullptr;
    QLabel* ecrRamLb_ = nullptr;
    QComboBox* ecrRamCb_ = nullptr;
};

}  // namespace editors
