#include "editors/editors.h"

#include "app/job/editorbase.h"
#include "editors/plu/plumodifierkelvform.h"
#include "editors/plu/rpluform.h"
#include "editors/tables/rateform.h"

namespace editors {

void RegisterEditors()
{
    // One line per class: the exact class name and its factory.
    job::SetEditorFactory("TEditRPluForm", &TEditRPluForm::Create);
    job::SetEditorFactory("TEditPluModifierFormKelv", &TEditPluModifierFormKelv::Create);
    for (const RateTableRow& row : RateTableRows())
        job::SetEditorFactory(row.ClassName, &TEditRateForm::Create);
}

}  // namespace editors
