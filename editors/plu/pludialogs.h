// The PLU add dialog and the PLU copy and delete dialog. Both only collect
// the user's choice; the PLU editor that opens them runs the jobs through
// PluRangeJobs.
#pragma once

#include "editors/plu/core/plutable.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace controls { class TEcrNameEdit; class TStringGridEx; }

namespace editors {

// What the PLU editors do with the dialogs' choices.
class PluRangeJobs {
public:
    virtual ~PluRangeJobs() = default;
    virtual void AddPluJob(const std::string& start, const std::string& end, bool withData) = 0;
    // The columns marked "2" in jobState().PluCopyPattern.
    virtual void CopyPluJob(const std::string& start, const std::string& end, const std::string& blockStart) = 0;
    virtual void DeletePluJob(const std::string& start, const std::string& end) = 0;
    // What DeletePluJob(start, end) takes: every PLU of the code range, and how
    // many of them the list the user sees shows.
    virtual plu::PluTable::RangeCount CountPluRange(const std::string& start, const std::string& end) const = 0;

protected:
    // Says why an addition was refused; true when it went through.
    static bool AddSucceeded(QWidget* owner, const plu::PluTable::AddResult& result);
};

class TEditPluAddForm : public QDialog {
    Q_OBJECT
public:
    // codeWidth: the R width (0 without an R entry: 18 places).
    TEditPluAddForm(QWidget* parent, PluRangeJobs& jobs, int codeWidth);

    std::string StartCode, EndCode;
    bool WithSelectedData = false;

    void SngRadioClick();
    void RngRadioClick();
    void OkBtnClick();

private:
    PluRangeJobs& jobs_;
    QRadioButton* sngRadio_ = nullptr;
    QRadioButton* rngRadio_ = nullptr;
    QLabel* lbEd_ = nullptr;
    controls::TEcrNameEdit* cdSt_ = nullptr;
    controls::TEcrNameEdit* cdEd_ = nullptr;
    QCheckBox* defaultCh_ = nullptr;
};

class TEditPluCopyForm : public QDialog {
    Q_OBJECT
public:
    // Copy mode (0): titles are the editor's TitleList (first and last not offered).
    static TEditPluCopyForm* CreateCopy(QWidget* owner, PluRangeJobs& jobs, const std::vector<std::string>& titles,
                                        QAbstractItemModel* pluItems, int itemIndex, int codeWidth);
    // Delete mode (1).
    static TEditPluCopyForm* CreateDelete(QWidget* owner, PluRangeJobs& jobs, QAbstractItemModel* pluItems,
                                          int itemIndex, int codeWidth);

    int Mode = 0;
    std::string StartCode, EndCode, BlockCopyStart;

    void SngRadioClick();
    void RngRadioClick();
    void BlockCopyChClick();
    void OkBtnClick();
    // A press and release in the check grid (cells as the grid numbers them).
    void CheckGridClick(int downCol, int downRow, int upCol, int upRow);
    int OfferedCount() const { return offered_; }
    bool Ticked(int k) const;   // offered field k from 1

private:
    TEditPluCopyForm(QWidget* owner, PluRangeJobs& jobs, int mode, QAbstractItemModel* pluItems, int itemIndex,
                     int codeWidth);
    void setCopyList(const std::vector<std::string>& titles);
    void setCaptions();
    std::string entryCode(QComboBox* box) const;
    // What the range chosen holds that the user may not have seen: its PLU
    // count, and how many of them the filtered list leaves out or lists
    // elsewhere than between the two entries chosen. Without always, none
    // where the range is all between them.
    std::optional<QString> rangeUnseen(bool always) const;

    PluRangeJobs& jobs_;
    int codeWidth_ = 0;
    int offered_ = 0;
    int downCol_ = -1, downRow_ = -1;
    QGroupBox* radioGroup_ = nullptr;
    QRadioButton* sngRadio_ = nullptr;
    QRadioButton* rngRadio_ = nullptr;
    QLabel* lbSt_ = nullptr;
    QLabel* lbEd_ = nullptr;
    QLabel* copyStLb_ = nullptr;
    QComboBox* stCb_ = nullptr;
    QComboBox* edCb_ = nullptr;
    QComboBox* copyStCb_ = nullptr;
    QCheckBox* blockCopyCh_ = nullptr;
    QPushButton* okBtn_ = nullptr;
    controls::TStringGridEx* grid_ = nullptr;
};

// The entries of the copy and delete dialog's code lists ("code name", one per
// grid row) as one list model that several combos share.
QStringListModel* PluEntryModel(QObject* parent, const std::vector<std::string>& codes,
                                const std::vector<std::string>& names);

}  // namespace editors
