#include "editors/editors.h"

#include "app/job/editorbase.h"
#include "editors/plu/plumodifierkelvform.h"
#include "editors/plu/rpluform.h"
#include "editors/tables/linkforms.h"
#include "editors/tables/rateform.h"
#include "editors/tables/settingforms.h"

namespace editors {

void RegisterEditors()
{
    // One line per class: the exact class name and its factory.
    job::SetEditorFactory("TEditRPluForm", &TEditRPluForm::Create);
    job::SetEditorFactory("TEditPluModifierFormKelv", &TEditPluModifierFormKelv::Create);
    for (const RateTableRow& row : RateTableRows())
        job::SetEditorFactory(row.ClassName, &TEditRateForm::Create);
    job::SetEditorFactory("TEditPriceLevel", &TEditLevelForm::Create);
    job::SetEditorFactory("TEditMenuLevel", &TEditLevelForm::Create);
    job::SetEditorFactory("TEditLookUpShiftForm", &TEditLookUpShiftForm::Create);
    job::SetEditorFactory("TEditFlashRepTimeForm", &TEditFlashRepTimeForm::Create);
    job::SetEditorFactory("TEditPluModifierForm", &TEditPluModifierForm::Create);
    job::SetEditorFactory("TEditTaxGstForm", &TEditTaxGstForm::Create);
    job::SetEditorFactory("TEditChequeForm", &TEditChequeForm::Create);
    job::SetEditorFactory("TEditMediaLinkForm", &TEditMediaLinkForm::Create);
}

}  // namespace editors
