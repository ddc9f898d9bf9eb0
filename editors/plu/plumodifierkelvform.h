// TEditPluModifierFormKelv: the PLU modifier quantities of a large-register
// job (record 5010, one record): no modifier, modifier 1 and modifier 2,
// each with three decimals.
#pragma once

#include "editors/frame/editorframe.h"

namespace controls { class TVornNumericEdit; }

namespace editors {

class TEditPluModifierFormKelv : public EditorFrame {
    Q_OBJECT
public:
    TEditPluModifierFormKelv(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    // The record data of the three edits: "V" and five digits each, "/" after each.
    std::string ModifierData() const;

protected:
    void DispControl() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;

private:
    controls::TVornNumericEdit* edits_[3] = {};
};

}  // namespace editors
