// TEditPluKelvForm: the PLUs (record 9010) of one EDF of a large-register
// job, on the editor frame. The whole EDF is read into the PLU table over
// the grid's own store; row marks and deleted codes say what a save writes.
#pragma once

#include "editors/plu/pluwindowbase.h"
#include "editors/touch/core/gbutton.h"
#include "editors/touch/core/touchlayout.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QStringListModel;
class QTabBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

// Chosen by the PLU column setting: every field when it is empty; a letter
// when it occurs; a price level or flag byte k when the digit k follows the
// letter somewhere.
// The page of the edit pane that shows a field (-1 for none).
int PluKelvPageOf(char letter);

bool ColumnChosen(const std::string& columnList, char letter);
bool ColumnPartChosen(const std::string& columnList, char letter, int k);
// Option 1100's order with the letters of the column setting moved to the front.
std::string PluFieldOrder(const std::string& option1100, const std::string& columnList);

class TEditPluKelvForm : public PluWindowBase {
    Q_OBJECT
public:
    TEditPluKelvForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    ~TEditPluKelvForm() override;
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    // The graphic-button image set of options 1213 and 1214 (the picker's).
    const touch::ImageSet& ImageSet() const { return images_; }
    // The background colours and positions of the graphic-button images (record 5160)
    // and the images whose line the next save writes.
    const touch::GButtonLinks& ImageAttrs() const { return imageAttrs_; }

    bool HasChanges() const override;
    void WriteModData() override;
    void SetInformation() override;
    // A cell finished as the grid leaves it (stock, stock alert, prices,
    // padding), the row marked when it differs from its text when entered; a
    // price that is no amount takes back that text.
    void FinishCell(int col, int row) override;
    // Arranges the condiment page for a row (look-up condiments, topping, link key).
    void DispCondiment(int row);
    void DispCondimentLimit(int row);
    // The PLUs of look-up PLU 1 ("----------" first), rebuilt from the job file.
    void SetLookUpPlu1List();
    const std::vector<std::string>& LookUpPlu1List() const { return lookUpPlu1_; }
    int CheckTopping(int lookUpNo) const;
    void SearchBtnClick();

    // Typing in the grid (PamDatColFromACol's sub: the value number of C, D, F, J).
    // False refuses the key.
    bool DataGridKeyPress(QChar key) override;
    void DataGridSetEditText(int col, int row) override;
    void DataGridDblClick() override;
    // Pick-ups: kinds 1-3 (group, category, cooking group), 11-15 (condiment
    // groups), 16 (mix and match), 17 (stock rate).
    void PickUp(int kind);
    void PickUpExecute(int kind, const QString& row) override;

    // The list filter: 0 group, 1 category, 2 kitchen printer.
    void SetCheckBoxClick() override;
    void FilterChanged() override;
    // The graphic-button page: the image number written to the g cell (a
    // number above the model's highest gives 0), the preview, the picker.
    void GBtnEBoxChange();
    void GBtnEBoxKeyDown();
    void GBtnImgPBtnClick();
    void PositionBtnClick();
    void BtnColorGridChange();
    void ColorBtnClick();
    void UploadBmp(int number);

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    int PluCapacity() const override;
    const std::vector<std::string>& FilterItems(int which) const override;
    int FilterStartItem(int kept, int count) const override;
    bool ColumnLook(const orvik::PluParaEntry& e, int k, int n, PluColumn& out) const override;
    int HeadingWidth(int length) const override;
    void ShowField(const orvik::PluParaEntry& e, int row) override;
    void ShowFieldPage(int col) override;
    void PageChosen() override;
    void RowsRead() override;

public:
    // The window became active: the pane's lists from the main form's, indexes kept.
    void FormActivate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPane();
    void setCell(char letter, int k, const std::string& bytes) override;
    void nameChanged(controls::TEcrNameEdit* edit, char letter);
    void comboChanged(QComboBox* box, char letter);
    void numberChanged(char letter, int value);
    void checkListChanged(QListWidget* list, char letter);
    void showCheckByte(QListWidget* list, const char* section, int group, int& loaded, const std::string& byte,
                       bool flagRule);
    void dispFlagData(int n);
    void dispKpFlagData();
    void dispKdsIdData(int n);
    void fillCombos();
    void rewriteEdfWithout(const std::vector<std::string>& deleted);
    void buildStockPanel(QWidget* page);
    void condiComboChanged(int k);
    void condiLimitChanged(int k);
    void amountChanged(controls::TVornNumericEdit* edit, char letter);
    void mpwChanged();
    void stockRateChanged();
    void stockButton(char sign);
    void showStockPanel(bool on);
    void stockAlertChanged();
    std::vector<std::string> flagBytes(int row) const;
    QComboBox* pickUpCombo(int kind) const;
    void comboPicked(int kind);

    touch::ImageSet images_;
    touch::GButtonLinks imageAttrs_;
    void markImage(int number);
    void setImageColor(const QColor& colour);
    bool limitsShown_ = false;
    bool condimentsShown_ = false;  // the condiment field is chosen
    int flagTextGroup_ = 0, kpTextGroup_ = 0, kdsTextGroup_ = 0;
    std::vector<std::string> lookUpPlu1_{"----------"};
    bool option1313_ = false;
    std::string option1311_, option1312_, option1314_, option1315_;

    std::array<QWidget*, 9> sheets_{};
    QComboBox* groupCb_ = nullptr;
    QComboBox* catCb_ = nullptr;
    QComboBox* cookCb_ = nullptr;
    QComboBox* mdisCb_ = nullptr;
    QComboBox* stockRCb_ = nullptr;
    std::array<QComboBox*, 5> condiCb_{};
    std::array<QSpinBox*, 5> condiLim_{};
    std::array<QLabel*, 5> condiLb_{};
    QLabel* condiHeadLb_ = nullptr;
    QLabel* linkLb_ = nullptr;
    QLabel* toppingLb_ = nullptr;
    QComboBox* stockUnitCb_ = nullptr;
    std::array<QLabel*, 3> stockUnitLb_{};
    QWidget* stockPanel_ = nullptr;
    controls::TVornNumericEdit* stockEEdit_ = nullptr;
    controls::TVornNumericEdit* stockAEdt_ = nullptr;
    QSpinBox* haloEdt_ = nullptr;
    QSpinBox* pceCntEdt_ = nullptr;
    QSpinBox* kdsCatEdt_ = nullptr;
    QSpinBox* gBtnEdt_ = nullptr;
    controls::TVornNumericEdit* mpwEdt_ = nullptr;
    controls::TVornNumericEdit* extPriceEdt_ = nullptr;
    std::array<controls::TVornNumericEdit*, 9> priceEdt_{};
    std::array<QLabel*, 9> priceLb_{};
    QLineEdit* stockEdit_ = nullptr;
    QTabBar* flagTabs_ = nullptr;
    QTabBar* kdsTabs_ = nullptr;
    QListWidget* pluFlag_ = nullptr;
    QListWidget* kpFlag_ = nullptr;
    QListWidget* kdsId_ = nullptr;
    QLabel* preGBtnImg_ = nullptr;
    QPushButton* colorBtn_ = nullptr;
    QPushButton* positionBtn_ = nullptr;
    // The control of this window that had the focus last.
    QPointer<QWidget> focused_;
    QLabel* imgNameLb_ = nullptr;
    class TColorGrid16* btnColorGrid_ = nullptr;
};

}  // namespace editors
