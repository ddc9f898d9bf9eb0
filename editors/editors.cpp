/*
 * Ties editor class names to the functions that create their windows, so that the job layer can
 * open an editor from a name alone. Some names have a factory of their own, written out singly;
 * families of similar editors share one factory, their names coming from a short list here or from
 * a table kept with the form. Only function addresses are stored here, and no window is built
 * until a factory is called. The same function also installs the dialog that workbook imports use
 * to match columns.
 */
#include "editors/editors.h"

#include "app/job/editorbase.h"
#include "editors/keyboard/keyform.h"
#include "editors/masters/attendform.h"
#include "editors/frame/sheetexchange.h"
#include "editors/masters/clerkform.h"
#include "editors/masters/customerform.h"
#include "editors/masters/flagform.h"
#include "editors/masters/groupform.h"
#include "editors/masters/jobform.h"
#include "editors/masters/mediaform.h"
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluclassicform.h"
#include "editors/plu/plumodifierkelvform.h"
#include "editors/plu/rpluform.h"
#include "editors/tables/assignform.h"
#include "editors/tables/assreportform.h"
#include "editors/tables/dispcolorform.h"
#include "editors/tables/grphlogoform.h"
#include "editors/tables/linkforms.h"
#include "editors/tables/rateform.h"
#include "editors/tables/settingforms.h"
#include "editors/tables/taxform.h"
#include "editors/tables/timeform.h"
#include "editors/tables/nameform.h"
#include "editors/tables/qtydiscform.h"
#include "editors/tables/lookupform.h"
#include "editors/touch/gbuttonform.h"
#include "editors/touch/touchform.h"
#include "editors/touch/core/touchlayout.h"

namespace editors {

// A class name without an entry here falls back to the generic record window, so a new editor
// needs either its own line or a row in one of the tables looped over below.
void RegisterEditors()
{
    // The workbook imports pair their columns through the column matching dialog.
    ColumnMatcher() = &RunColumnMatchingDialog;
    // One line per class: the exact class name and its factory.
    job::SetEditorFactory("TEditRPluForm", &TEditRPluForm::Create);
    // The suffix matters: this name and TEditPluModifierForm further down lead to two different
    // classes.
    job::SetEditorFactory("TEditPluModifierFormKelv", &TEditPluModifierFormKelv::Create);
    job::SetEditorFactory("TEditPluKelvForm", &TEditPluKelvForm::Create);
    job::SetEditorFactory("TEditPluForm", &TEditPluForm::Create);
    // The names come from the rate table, so a row added there is registered without a change
    // here.
    for (const RateTableRow& row : RateTableRows())
        job::SetEditorFactory(row.ClassName, &TEditRateForm::Create);
    // Price and menu levels are two names for one form class; the name it is opened under is what
    // differs.
    job::SetEditorFactory("TEditPriceLevel", &TEditLevelForm::Create);
    job::SetEditorFactory("TEditMenuLevel", &TEditLevelForm::Create);
    job::SetEditorFactory("TEditLookUpShiftForm", &TEditLookUpShiftForm::Create);
    job::SetEditorFactory("TEditFlashRepTimeForm", &TEditFlashRepTimeForm::Create);
    job::SetEditorFactory("TEditPluModifierForm", &TEditPluModifierForm::Create);
    job::SetEditorFactory("TEditTaxGstForm", &TEditTaxGstForm::Create);
    job::SetEditorFactory("TEditChequeForm", &TEditChequeForm::Create);
    job::SetEditorFactory("TEditMediaLinkForm", &TEditMediaLinkForm::Create);
    job::SetEditorFactory("TEditDispColorForm", &TEditDispColorForm::Create);
    job::SetEditorFactory("TEditGrphLogoForm", &TEditGrphLogoForm::Create);
    job::SetEditorFactory("TEditGraphicButtonForm", &TEditGraphicButtonForm::Create);
    // Here the digit belongs to the C++ class as well: each tax editor, plain or Kelv, has its own
    // factory, unlike the families that share one.
    job::SetEditorFactory("TEditTax1", &TEditTax1::Create);
    job::SetEditorFactory("TEditTax2", &TEditTax2::Create);
    job::SetEditorFactory("TEditTax3", &TEditTax3::Create);
    job::SetEditorFactory("TEditTax4", &TEditTax4::Create);
    job::SetEditorFactory("TEditTaxKelv1", &TEditTaxKelv1::Create);
    job::SetEditorFactory("TEditTaxKelv2", &TEditTaxKelv2::Create);
    job::SetEditorFactory("TEditTaxKelv3", &TEditTaxKelv3::Create);
    job::SetEditorFactory("TEditTaxKelv4", &TEditTaxKelv4::Create);
    // Flat and stroke keyboards, each plain and with three suffixes, make eight names for one key
    // form.
    for (const char* name : {"TEditFlatKey", "TEditStrokeKey", "TEditFlatKeyVesh3", "TEditStrokeKeyVesh3",
                             "TEditFlatKeyKelv", "TEditStrokeKeyKelv", "TEditFlatKeyPask", "TEditStrokeKeyPask"})
        job::SetEditorFactory(name, &keyboard::TEditKeyForm::Create);
    // Touch layouts follow their variant table in the same way: many names, one form.
    for (const touch::TouchVariant& v : touch::TouchVariants())
        job::SetEditorFactory(v.className, &touch::TEditTouchTovelForm::Create);
    for (const NameTableClass& t : NameTableClasses())
        job::SetEditorFactory(t.ClassName, &TEditNameForm::Create);
    // TEditLookUpShiftForm is not part of this family; it has its own factory above.
    for (const LookUpTableClass& t : LookUpTableClasses())
        job::SetEditorFactory(t.ClassName, &TEditLookUpForm::Create);
    // Both assign editors open the same form.
    job::SetEditorFactory("TEditPluAssign", &TEditAssignForm::Create);
    job::SetEditorFactory("TEditLargeAssign", &TEditAssignForm::Create);
    for (const char* name : {"TEditTimePrice", "TEditTimeMenu", "TEditEodRep"})
        job::SetEditorFactory(name, &TEditTimeForm::Create);
    job::SetEditorFactory("TEditQtyDiscountForm", &TEditQtyDiscountForm::Create);
    job::SetEditorFactory("TEditAssReportForm", &TEditAssReportForm::Create);
    job::SetEditorFactory("TEditClerkForm", &TEditClerkForm::Create);
    job::SetEditorFactory("TEditMediaForm", &TEditMediaForm::Create);
    // Group, job and flag forms each take their names from their own table, so the strings stay
    // beside the data that describes each class.
    for (const GroupClass& g : GroupClasses())
        job::SetEditorFactory(g.ClassName, &TEditGroupForm::Create);
    job::SetEditorFactory("TEditCustomerFileForm", &TEditCustomerFileForm::Create);
    for (const JobFormClass& c : JobFormClasses())
        job::SetEditorFactory(c.ClassName, &TEditJobForm::Create);
    job::SetEditorFactory("TEditTimeAttendForm", &TEditTimeAttendForm::Create);
    for (const FlagFormClass& c : FlagFormClasses())
        job::SetEditorFactory(c.ClassName, &TEditFlagForm::Create);
}

}  // namespace editors
