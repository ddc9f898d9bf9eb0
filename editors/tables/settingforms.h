// The small single-record setting windows: price and menu level (901,
// 902), look-up PLU menu shift (903), flash report times (5303), the
// classic PLU modifiers (801) and the GST thresholds (5202).
#pragma once

#include "app/core/settingcodec.h"
#include "controls/numberspinbox.h"
#include "editors/frame/editorframe.h"

#include <QSpinBox>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace controls { class TVornNumericEdit; }

namespace editors {

// A spin edit that takes any digits up to its length; a typed value above
// the maximum becomes the maximum.
class TRangeSpinEdit : public controls::TNumberSpinBox {
    Q_OBJECT
public:
    explicit TRangeSpinEdit(QWidget* parent = nullptr);
    // Counts digits, not a value: with the default of 2, up to "99" can be typed, whatever maximum
    // the range has.
    int MaxLength = 2;

    // QSpinBox alone refuses a keystroke that would pass the maximum; this override is what can
    // let such text stand until it is clamped. It is const, so changing the box's value has to
    // happen elsewhere, in clampTyped().
    QValidator::State validate(QString& text, int& pos) const override;

protected:
    int valueFromText(const QString& text) const override;

private:
    void clampTyped();
};

// The lines of the record as read: record number and data.
struct ReadLine {
    int RecNo = 0;
    std::string Data;
};

// Unlike the windows below, it keeps no copy of the lines read, so it has nothing of its own to
// drop in ReadingAnew(). Its one added member is the combo box.
class TEditLevelForm : public EditorFrame {
    Q_OBJECT
public:
    // Create() has no parameter for the record number, so it has to settle the number itself
    // before it can call this constructor.
    TEditLevelForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, int record);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

protected:
    void DispControl() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;

private:
    QComboBox* dataCb_ = nullptr;
};

class TEditLookUpShiftForm : public EditorFrame {
    Q_OBJECT
public:
    TEditLookUpShiftForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    int LineCount() const { return lineCount_; }

protected:
    void DispControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void ReadingAnew() override
    {
        // LineCount() returns the counter here, not lines_.size() as in the flash report and GST
        // windows, so the two must be reset together; clearing the list alone would leave the
        // count of the previous read.
        lines_.clear();
        lineCount_ = 0;
    }

private:
    bool large_ = false;
    int lineCount_ = 0;
    std::vector<ReadLine> lines_;
    // The empty braces matter: they set the pointers to null, where a std::array of pointers
    // without them would start with indeterminate values.
    std::array<QLabel*, 4> labels_{};
    std::array<TRangeSpinEdit*, 4> vals_{};
};

class TEditFlashRepTimeForm : public EditorFrame {
    Q_OBJECT
public:
    TEditFlashRepTimeForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    // Taken from the list itself, so it falls to 0 when ReadingAnew() clears the lines and needs
    // no counter beside it.
    int LineCount() const { return int(lines_.size()); }

protected:
    void DispControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void ReadingAnew() override { lines_.clear(); }

private:
    std::vector<ReadLine> lines_;
    std::array<QLabel*, 4> labels_{};
    std::array<TRangeSpinEdit*, 4> vals_{};
};

class TEditPluModifierForm : public EditorFrame {
    Q_OBJECT
public:
    TEditPluModifierForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

protected:
    void DispControl() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void ReadingAnew() override { lines_.clear(); }

private:
    std::vector<ReadLine> lines_;
    // The three arrays have three slots each, so one index from 0 to 2 serves groups_, vals_ and
    // digits_ alike.
    std::array<QWidget*, 3> groups_{};
    std::array<TRangeSpinEdit*, 3> vals_{};
    std::array<TRangeSpinEdit*, 3> digits_{};
};

class TEditTaxGstForm : public EditorFrame {
    Q_OBJECT
public:
    TEditTaxGstForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                    const orvik::GstLayout& layout);
    // No window for a layout without an L or V item: error 34.
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    bool QuantityMode() const { return layout_.QuantityMode; }
    int LineCount() const { return int(lines_.size()); }

protected:
    void DispControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void ReadingAnew() override { lines_.clear(); }

private:
    // Held by value: the constructor gets only a reference, and the window goes on asking the
    // layout, for instance in QuantityMode(), when the caller's object may be gone.
    orvik::GstLayout layout_;
    int priceDecimals_ = 0;
    std::vector<ReadLine> lines_;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    controls::TVornNumericEdit* val1_ = nullptr;
    controls::TVornNumericEdit* val2_ = nullptr;
};

}  // namespace editors
