// TEditMediaForm: the media editor (record 5001): names, symbol, exchange
// rate, HALO and LALO, preset tender amount and media flags, whose texts
// come from "#611" for the local-currency media and "#610" for the others.
#pragma once

#include "editors/masters/masterframe.h"

class QLabel;

namespace controls { class TVornNumericEdit; }

namespace editors {

class TEditMediaForm : public TMasterForm {
    Q_OBJECT
public:
    TEditMediaForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    // The media letters with the exchange rate's decimals.
    static std::vector<orvik::MasterLetter> MediaLetters(int rateDecimals);
    // Option 1301 as a number; 6 when missing or not a number.
    static int RateDecimalsOption();
    int RateDecimals() const { return rateDecimals_; }

protected:
    void ShowLetter(const orvik::ParaField& field) override;
    void SetCaption() override;
    void ShowRecord(int row) override;
    std::string FlagSection(int row) const override;
    void HandOverLists() override;

private:
    void valueChanged(char letter, controls::TVornNumericEdit* edit);

    int rateDecimals_ = 6;
    QWidget* setup_ = nullptr;
    QWidget* flag_ = nullptr;
    QLabel *nameLb_ = nullptr, *nameDpLb_ = nullptr, *symLb_ = nullptr, *fcLb_ = nullptr, *haloLb_ = nullptr,
           *laloLb_ = nullptr, *tendAmtLb_ = nullptr;
    controls::TEcrNameEdit *mdaNameEdt_ = nullptr, *mdaNameEdt2_ = nullptr, *mdaSymEdt_ = nullptr;
    QToolButton *dbBtn_ = nullptr, *db2Btn_ = nullptr;
    controls::TVornNumericEdit *mdaFcEdt_ = nullptr, *haloEdt_ = nullptr, *laloEdt_ = nullptr, *tendAmtEdt_ = nullptr;
};

}  // namespace editors
