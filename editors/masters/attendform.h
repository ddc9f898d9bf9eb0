// TEditTimeAttendForm: the clerks' time and attendance records (5304): the
// login and logout dates and times and the job code are corrected, the
// logout kept after the login and less than 99 h 59 min later; a corrected
// record gets bit 0 of its status byte. Records are neither added nor
// deleted, and no list of the main window changes.
#pragma once

#include "editors/masters/masterframe.h"

#include <QDate>
#include <QTime>

#include <map>

class QDateEdit;
class QLabel;
class QSpinBox;
class QTimeEdit;

namespace editors {

class TEditTimeAttendForm : public TMasterForm {
    Q_OBJECT
public:
    TEditTimeAttendForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    // The check of the four pickers; beeps when it fails.
    bool CheckEditDate();
    // What a row writes of a letter (C, D, E, T, U, S), as the line holds it:
    // a date or time is its value followed by what followed it when read.
    std::string Stored(char letter, int row) const;
    bool OutOpen(int row) const;

protected:
    void ShowLetter(const orvik::ParaField& field) override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRecord(int row) override;
    std::vector<orvik::MasterFieldOverride> FieldOverrides(int row) const override;

private:
    struct RowState {
        std::string C, D, E, T, U, S;
        // What follows the first value of D, E, T and U in the line ("/" ...).
        std::string DTail, ETail, TTail, UTail;
        bool OutOpen = false;  // logout date 000000: written as read until changed
    };
    RowState* state(int row);
    const RowState* state(int row) const;
    void pickerChanged(char letter);
    void showCells(int row);
    void setEditStatus(int row);

    std::map<std::string, RowState> rows_;  // by the column-0 text
    QLabel *inDateLb_ = nullptr, *outDateLb_ = nullptr, *inTimeLb_ = nullptr, *outTimeLb_ = nullptr,
           *jobCdLb_ = nullptr;
    QDateEdit *inDateEdt_ = nullptr, *outDateEdt_ = nullptr;
    QTimeEdit *inTimeEdt_ = nullptr, *outTimeEdt_ = nullptr;
    QSpinBox* jobCdEdt_ = nullptr;
};

}  // namespace editors
