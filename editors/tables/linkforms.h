// Two small grid windows: the cheque layout (702: each item's print line
// and column, then the dot spacing) and the media links of the preset
// tender keys (212).
#pragma once

#include "editors/frame/editorframe.h"

class QComboBox;
class QLabel;

namespace controls { class TVornNumericEdit; }

namespace editors {

class TEditChequeForm : public EditorFrame {
    Q_OBJECT
public:
    TEditChequeForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    void SetData(const QString& fileName) override;

protected:
    void DispControl() override;
    void GridControl() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    // The dot spacing's record shows in its box beside the grid.
    std::vector<RecordKey> BoxedRecords() const override;

private:
    void cellEdited(int col, controls::TVornNumericEdit* edit);
    void clampToMax(controls::TVornNumericEdit* edit);

    int firstLength_ = 0, secondLength_ = 0;
    int dotRecNo_ = 0;   // 0: no dot-spacing line was read
    controls::TVornNumericEdit* lineEdt_ = nullptr;
    controls::TVornNumericEdit* columnEdt_ = nullptr;
    controls::TVornNumericEdit* dotSpcEdt_ = nullptr;
};

class TEditMediaLinkForm : public EditorFrame {
    Q_OBJECT
public:
    TEditMediaLinkForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    bool HexNumbers() const { return hex_; }
    void MediaLstCbChange();

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void ShowRow(int row) override;
    std::string RowData(int row) const override;
    void FormActivate() override;

private:
    void loadNames();

    bool hex_ = false;
    int bytes_ = 0;
    QLabel* nameLb_ = nullptr;
    QComboBox* mediaLstCb_ = nullptr;
};

}  // namespace editors
