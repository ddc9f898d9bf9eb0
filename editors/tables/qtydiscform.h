// TEditQtyDiscountForm: the quantity discount table (7002) or, on models
// that have it instead, the mix-and-match table (7007): named rows with a
// table type, a quantity, a price, discount amount or percentage, and flag
// bytes whose texts come from ".PAD" section #510.
#pragma once

#include "app/core/qtydisccodec.h"
#include "editors/frame/editorframe.h"

#include <map>
#include <string>

class QLabel;
class QListWidget;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace controls {
class TEcrNameEdit;
class TVornNumericEdit;
}

namespace editors {

class TEditQtyDiscountForm : public EditorFrame {
    Q_OBJECT
public:
    TEditQtyDiscountForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const orvik::QtyDiscLayout& Layout() const { return layout_; }
    bool TypeLimit11() const { return typeLimit11_; }
    bool PercentShown() const;

    void AddBtnClick();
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
    std::string cell(char letter, int offset, int row) const;
    void setCell(char letter, int offset, const std::string& text);
    void flagClicked();
    void typeChanged();

    int record_;
    orvik::QtyDiscLayout layout_;
    int priceDecimals_ = 2;
    char sep_ = '.';
    bool typeLimit11_ = false;
    int loadedFlagTab_ = 0;
    std::map<std::string, std::map<size_t, std::string>> kept_;   // by column 0

    QTabWidget* pages_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    QToolButton* dbBtn_ = nullptr;
    controls::TVornNumericEdit* typeEdt_ = nullptr;
    controls::TVornNumericEdit* qty1Edt_ = nullptr;
    controls::TVornNumericEdit* price1Edt_ = nullptr;
    QLabel* percentLb_ = nullptr;
    QTabBar* clerkFlag_ = nullptr;
    QListWidget* clkFlag_ = nullptr;
    QToolButton* addBtn_ = nullptr;
};

}  // namespace editors
