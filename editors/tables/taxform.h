// The tax break-point table windows: one per table number and register
// series, the table held by orvik::TaxTable and shown in a read-only grid.
#pragma once

#include "app/core/taxtable.h"
#include "editors/frame/editorframe.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace controls { class TVornNumericEdit; }

namespace editors {

class TEditTaxForm : public EditorFrame {
    Q_OBJECT
public:
    // code 701 (classic) or 5201 (large registers); table 1..4.
    TEditTaxForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int code, int table);

    int TableNumber() const { return table_; }
    // A reference to the live table, not a snapshot: later edits and the next SetData() show
    // through it, so copy it to compare before and after.
    const orvik::TaxTable& Table() const { return tax_; }
    const orvik::TaxLimits& Limits() const { return limits_; }

    void SetData(const QString& fileName) override;

    // The changes.
    void FastTaxEdtExit();
    void ExemptionEdtExit();
    void BreakEdtExit();
    void DiffEdtExit();
    // Index 0 asks for an irregular part, any other value for a regular one.
    void PartGroupClick(int index);
    void NewBtnClick();
    void DelBtnClick();

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string text(int64_t units) const;
    int32_t units(const controls::TVornNumericEdit* edit) const;
    // Replaces the rows from one record's data and refills the grid; unlike SetData() it searches
    // no file.
    void load(const std::string& data);
    void fillGrid();
    void showTableState();
    void refuse(controls::TVornNumericEdit* edit);
    // The row counts as in the grid, with the heading as 0, not as an index into the table.
    void changed(int row);

    // Serves also as the record number, both for the table's own record and for the 707 that goes
    // with a 5201 table.
    int table_ = 1;
    int decimals_ = 0;
    char separator_ = '.';
    // Used for 701 only, in its limits and its encoding; bCount_ does the same for 5201.
    int recordSize_ = 0;
    int bCount_ = 0;
    orvik::TaxTable tax_;
    orvik::TaxLimits limits_;

    // The controls are null until DispControl() creates them. Each gets the edit pane or the group
    // box as parent, so Qt deletes them and the form must not.
    controls::TVornNumericEdit* fastTaxEdt_ = nullptr;
    controls::TVornNumericEdit* exemptionEdt_ = nullptr;
    controls::TVornNumericEdit* breakEdt_ = nullptr;
    controls::TVornNumericEdit* diffEdt_ = nullptr;
    QLabel* fastTaxLb_ = nullptr;
    QLabel* exemptionLb_ = nullptr;
    QLabel* breakLb_ = nullptr;
    QLabel* diffLb_ = nullptr;
    QLabel* noteLb_ = nullptr;
    QGroupBox* partGroup_ = nullptr;
    QRadioButton* irregularRb_ = nullptr;
    QRadioButton* regularRb_ = nullptr;
    QPushButton* newBtn_ = nullptr;
    QPushButton* delBtn_ = nullptr;
};

// Create() takes no code or table number, so each pair needs a class of its own with both built
// in. The classes carry no Q_OBJECT, so metaObject() reports TEditTaxForm for them, and they
// cannot declare signals or slots.
#define ORVIK_TAX_WINDOW(Name, Code, Table)                                                              \
    class Name : public TEditTaxForm {                                                                   \
    public:                                                                                              \
        Name(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)                  \
            : TEditTaxForm(host, cls, entry, Code, Table) {}                                             \
        static job::EditorBase* Create(job::EditorHost& h, const job::EditorClass& c, job::TActionA* e) \
        {                                                                                                \
            return new Name(h, c, e);                                                                    \
        }                                                                                                \
    };

// For example, TEditTaxKelv2 edits record 2 of code 5201 and writes record 2 of code 707 along
// with it.
ORVIK_TAX_WINDOW(TEditTax1, 701, 1)
ORVIK_TAX_WINDOW(TEditTax2, 701, 2)
ORVIK_TAX_WINDOW(TEditTax3, 701, 3)
ORVIK_TAX_WINDOW(TEditTax4, 701, 4)
ORVIK_TAX_WINDOW(TEditTaxKelv1, 5201, 1)
ORVIK_TAX_WINDOW(TEditTaxKelv2, 5201, 2)
ORVIK_TAX_WINDOW(TEditTaxKelv3, 5201, 3)
ORVIK_TAX_WINDOW(TEditTaxKelv4, 5201, 4)

#undef ORVIK_TAX_WINDOW

}  // namespace editors
