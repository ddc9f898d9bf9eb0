// TEditClerkForm: the clerk/cashier editor (record 7001): names, secret
// code with its duplicate check, card number, insert key, security levels,
// job codes, commission rate, pay rates, grace periods and clerk flags.
// TEditScodeForm: the secret code prompt.
#pragma once

#include "editors/masters/masterframe.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace controls { class TVornNumericEdit; }

namespace editors {

class TEditScodeForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditScodeForm(QWidget* parent = nullptr);
    // Shown modally; true when OK took the code into ClerkSecretCode.
    bool Run();
    void OkbtnClick();
    void CbtnClick();
    controls::TVornNumericEdit* ScodeEnt() const { return scodeEnt_; }

    // Tests answer the prompt here instead of a modal loop.
    static std::function<void(TEditScodeForm&)> ExecHook;

private:
    QLabel* eslabel_ = nullptr;
    controls::TVornNumericEdit* scodeEnt_ = nullptr;
    QPushButton* okbtn_ = nullptr;
    QPushButton* cbtn_ = nullptr;
    bool accepted_ = false;
};

class TEditClerkForm : public TMasterForm {
    Q_OBJECT
public:
    TEditClerkForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    // The letters of the clerk record (the grid's headings and codecs).
    static const std::vector<orvik::MasterLetter>& ClerkLetters();

    void SecretNoEdtDblClick();
    void SearchBtnClick();
    // The secret code typed into SecretNoEdt, checked as the prompt checks
    // it (Enter, the focus leaving, a save, another row).
    void CommitEdits() override;

protected:
    void ShowLetter(const orvik::ParaField& field) override;
    void SetCaption() override;
    void ShowRecord(int row) override;
    void HandOverLists() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when another row than row holds code (compared as numbers).
    bool codeTaken(const std::string& code, int row) const;
    void numberChanged(char letter, controls::TVornNumericEdit* edit);
    void levelChanged(char letter, controls::TVornNumericEdit* edit);
    void cardChanged();
    void boxChanged(char letter, int value, QComboBox* box);
    void fillBoxes(char letter, bool keepIndex);

    QWidget* setup_ = nullptr;
    QWidget* flag_ = nullptr;
    QWidget* security_ = nullptr;
    QWidget* others_ = nullptr;
    QLabel *clkNameLb_ = nullptr, *clkNameDpLb_ = nullptr, *clkCrdLb_ = nullptr, *secretNoLb_ = nullptr,
           *clkKeyLb_ = nullptr, *repSecuLb_ = nullptr, *prgSecuLb_ = nullptr, *comRateLb_ = nullptr;
    controls::TEcrNameEdit *clkNameEdt_ = nullptr, *clkNameEdt2_ = nullptr, *clkCrdEdt_ = nullptr;
    QToolButton *dbBtn_ = nullptr, *db2Btn_ = nullptr, *searchBtn_ = nullptr;
    controls::TVornNumericEdit *secretNoEdt_ = nullptr, *clkKeyEdt_ = nullptr, *repSecuEdt_ = nullptr,
                               *prgSecuEdt_ = nullptr, *comRateEdt_ = nullptr;
    std::array<QLabel*, 4> jobCdLb_{}, payRateLb_{}, gracePLb_{};
    std::array<QComboBox*, 4> jobCode_{}, payRate_{}, graceP_{};
    // The R cell the shown row had before typing, and that row's number.
    std::string committedCode_;
    std::string committedKey_;
};

}  // namespace editors
