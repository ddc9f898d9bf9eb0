// The registry of editor class names. The names are stored data (job .ini
// files keep them), so they are matched exactly and case-sensitively.
#include "app/job/editorbase.h"

namespace job {

namespace {

// Registration order: the restorable classes first, as the main form
// registers them, then the classes that are never reopened from a job .ini.
// The merchant-message editor takes part in save, font and keys with the
// name editors so that its edits are not skipped.
// The windows the Search menu searches: the flag editors through their own
// search, every other one through its DataGrid.
constexpr const char* kSearchOwn[] = {"TEditSysFlag", "TEditEsfFlag", "TEditRepSecu", "TEditPgmSecu"};
// Rows in the registry table do not carry TblSearch themselves; a class gets that bit only by
// being named here, so a new grid editor needs both a row and an entry in this list. None of the
// four names in kSearchOwn is repeated here, which keeps a class from holding TblSearch and
// TblSearchOwn together. TblKeys in a row does not imply search: TEditDispColorForm and the key
// editors such as TEditFlatKey take the move keys but are not listed. The order of the names has
// no effect, since each one is looked up over the whole table.
constexpr const char* kSearchGrid[] = {
    "TEditClerkForm", "TEditMediaForm", "TEditCustomerFileForm", "TEditTimeAttendForm",
    "TEditMainGroupA", "TEditGroupA", "TEditGroupB", "TEditCFileGroup", "TEditLocations",
    "TEditGraceP", "TEditOverTime", "TEditStockRate",
    "TEditPluForm", "TEditPluKelvForm", "TEditRPluForm",
    "TEditLookUp", "TEditCondiment", "TEditCookingGroup", "TEditCombo", "TEditDestination", "TEditPCnt7Rate",
    "TEditSuppMess", "TEditWarnMess", "TEditRearMess", "TEditCheqMess", "TEditScrMess", "TEditClkIBtnBCode",
    "TEditKySyName", "TEditStokName", "TEditECR_Name", "TEditKcPrName", "TEditSlipName", "TEditRcptLogo",
    "TEditRcptLowerLogo", "TEditSpUpLogo", "TEditBarCode", "TEditUName", "TEditPersonTyp", "TEditCategory",
    "TEditJbCdName", "TEditPaidOutName", "TEditCooking", "TEditGSTmerchant", "TEditInvoiceLine", "TEditTimeZone",
    "TEditMedaAmount", "TEditPlusAmount", "TEditMinsAmount", "TEditInvoiceAmount", "TEditTax_Rate", "TEditPcntRate",
    "TEditAjstRate", "TEditClrkRate", "TEditStokRate", "TEditCheqRate", "TEditForgRate", "TEditEuroRate",
    "TEditTxStRate", "TEditTxEpRate", "TEditCid_Rate", "TEditPkSlRate", "TEditTotalHalo", "TEditTrScCode",
    "TEditSlipCode", "TEditOrderNum", "TEditTareTable", "TEditTablePlan", "TEditPayRateTable", "TEditAgeTable",
    "TEditTimePrice", "TEditTimeMenu", "TEditEodRep",
    "TEditTax1", "TEditTax2", "TEditTax3", "TEditTax4", "TEditTaxKelv1", "TEditTaxKelv2", "TEditTaxKelv3", "TEditTaxKelv4",
    "TEditPluAssign", "TEditLargeAssign",
    "TEditMediaLinkForm", "TEditChequeForm", "TEditQtyDiscountForm", "TEditAssReportForm",
};
// The windows that take a row picked in the pick-up dialog.
constexpr const char* kPickup[] = {
    "TEditTouchTovelReg", "TEditTouchTovelLookUp2", "TEditTouchTovelXZ1Z2", "TEditTouchTovelSignOn",
    "TEditTouchTovelCondiment", "TEditTouchTovelLookUp",
    "TEditFlatKeyKelv", "TEditStrokeKeyKelv", "TEditFlatKeyPask", "TEditStrokeKeyPask",
    "TEditLookUp", "TEditCondiment", "TEditCombo", "TEditCookingGroup",
    "TEditPluAssign", "TEditLargeAssign",
    "TEditFlatKeyVesh3", "TEditStrokeKeyVesh3",
    "TEditFlatKey", "TEditStrokeKey",
    "TEditPluKelvForm", "TEditPluForm", "TEditRPluForm",
};

// Turns the three name lists above into table bits, so that search and pick-up membership can be
// kept as lists and not repeated in the rows. It only adds bits: whatever a row states literally
// stays set, and a row named in no list is left as written, as with TEditKeyImageForm, which keeps
// TblEdf | TblKeySearch (4 + 256 = 260). It works on the vector passed in and does not call
// registry(), which is still running its own initialisation at that moment.
void markTables(std::vector<EditorClass>& rows)
{
    // The lists are arrays of different lengths, so the lambda takes them as const auto&, which
    // keeps the array type and lets the range-for know its end; a plain pointer parameter would
    // lose the length. Wrapping the name in a string_view makes the comparison one of characters,
    // where two const char* would compare addresses. A listed name that matches no row is passed
    // over without any report, so a misspelt entry shows only as a missing bit. The bit is set
    // with OR, so marking a row that already has it changes nothing.
    auto mark = [&rows](const auto& names, uint32_t bit) {
        for (const char* name : names)
            for (EditorClass& c : rows)
                if (std::string_view(name) == c.name)
                    c.tables |= bit;
    };
    // Example: TEditSysFlag starts with Save, Font, Edf, Keys, Preview and PrintGrid, 1 + 2 + 4 +
    // 8 + 16 + 32 = 63, and TblSearchOwn (1024) makes it 1087.
    mark(kSearchOwn, TblSearchOwn);
    // Example: TEditClerkForm starts with the same 63, and TblSearch (512) makes it 575.
    // TEditPluForm also stands in the pick-up list, so after the next call it holds 63 + 512 +
    // 2048 = 2623.
    mark(kSearchGrid, TblSearch);
    // Some key editors, TEditFlatKey among them, already state TblPickup in their row and are
    // unchanged by this call. Others get it only here: TEditFlatKeyVesh3 goes from 79 (Save, Font,
    // Edf, Keys, PrintKey) to 79 + 2048 = 2127, and TEditTouchTovelReg from 135 to 2183. Looking
    // at a row alone therefore does not tell whether its class takes picked rows.
    mark(kPickup, TblPickup);
}

// Owns the one table behind all three public functions and builds it on the first call, whichever
// of them that is. Because it is built on demand, it can be used even from the initialiser of a
// static object in another source file, where a namespace-scope vector might not have been
// constructed yet. The reference is mutable so that markTables and SetEditorFactory can write to
// the rows; the unnamed namespace keeps that access inside this source file, and other code gets
// const views.
std::vector<EditorClass>& registry()
{
    // The values follow the field order of EditorClass, so a field added or moved there must be
    // followed in every row. Only the name is unique. TEditPluForm and TEditPluKelvForm share the
    // template AEdit_PLU and differ in record code (9001 and 9010), while TEditTax1 to TEditTax4
    // share code 701 and differ in template and index. An index has meaning only within its
    // family. TEditTxStRate and TEditKeyImageForm have no codes at all, so a reader of codes[0]
    // must test for an empty vector first. Every factory starts as nullptr until SetEditorFactory
    // fills it.
    static std::vector<EditorClass> rows = {
    {"TEditClerkForm", "TEditClerkForm", "AEdit_Clerk", {7001}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditTimeAttendForm", "TEditTimeAttendForm", "AEdit_TimeAttend", {5304}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditSysFlag", "TEditFlagForm", "AEdit_Flag", {101}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditEsfFlag", "TEditFlagForm", "AEdit_EsfTable", {102}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditMainGroupA", "TEditGroupForm", "AEdit_MainGroup", {8003}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditGroupA", "TEditGroupForm", "AEdit_GroupA", {8001}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditGroupB", "TEditGroupForm", "AEdit_GroupB", {8002}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditCFileGroup", "TEditGroupForm", "AEdit_CFileGroup", {8012}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditPluForm", "TEditPluForm", "AEdit_PLU", {9001}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditPluKelvForm", "TEditPluKelvForm", "AEdit_PLU", {9010}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditLookUp", "TEditLookUpForm", "AEdit_Lookup", {7004}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditCondiment", "TEditLookUpForm", "AEdit_Condiment", {8010}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditCombo", "TEditLookUpForm", "AEdit_Combo", {7008}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditDestination", "TEditLookUpForm", "AEdit_Destination", {7009}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 4, nullptr},
    {"TEditStockRate", "TEditJobForm", "AEdit_StockRate", {7010}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditCookingGroup", "TEditLookUpForm", "AEdit_CookingGroup", {8011}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditRPluForm", "TEditRPluForm", "AEdit_RPlu", {7003}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditMediaForm", "TEditMediaForm", "AEdit_Media", {5001}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditCustomerFileForm", "TEditCustomerFileForm", "AEdit_CustomerFile", {6501}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditSuppMess", "TEditNameForm", "AEdit_SuppMess", {405}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditWarnMess", "TEditNameForm", "AEdit_WarnMess", {410}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditRearMess", "TEditNameForm", "AEdit_RearMess", {412}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditCheqMess", "TEditNameForm", "AEdit_CheqMess", {709}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditScrMess", "TEditNameForm", "AEdit_ScrMess", {424}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 34, nullptr},
    {"TEditKySyName", "TEditNameForm", "AEdit_KySyName", {401}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 10, nullptr},
    {"TEditStokName", "TEditNameForm", "AEdit_StokName", {402}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 11, nullptr},
    {"TEditECR_Name", "TEditNameForm", "AEdit_ECR_Name", {406}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 12, nullptr},
    {"TEditKcPrName", "TEditNameForm", "AEdit_KcPrName", {407}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 13, nullptr},
    {"TEditSlipName", "TEditNameForm", "AEdit_SlipName", {408}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 14, nullptr},
    {"TEditRcptLogo", "TEditNameForm", "AEdit_RcptLogo", {403}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 20, nullptr},
    {"TEditRcptLowerLogo", "TEditNameForm", "AEdit_RcptLowerLogo", {423}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 19, nullptr},
    {"TEditSpUpLogo", "TEditNameForm", "AEdit_SpUpLogo", {409}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 21, nullptr},
    {"TEditBarCode", "TEditNameForm", "AEdit_BarCode", {421}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 32, nullptr},
    {"TEditUName", "TEditNameForm", "AEdit_UName", {422}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 33, nullptr},
    {"TEditPersonTyp", "TEditNameForm", "AEdit_PersonTyp", {413}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 22, nullptr},
    {"TEditCategory", "TEditNameForm", "AEdit_Category", {415}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 23, nullptr},
    {"TEditLocations", "TEditGroupForm", "AEdit_Locations", {416}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 4, nullptr},
    {"TEditPaidOutName", "TEditNameForm", "AEdit_PaidOut", {417}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 25, nullptr},
    {"TEditCooking", "TEditNameForm", "AEdit_Cooking", {414}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 26, nullptr},
    {"TEditGSTmerchant", "TEditNameForm", "AEdit_GSTmerchant", {418}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 27, nullptr},
    {"TEditInvoiceLine", "TEditNameForm", "AEdit_InvoiceLines", {419}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 28, nullptr},
    {"TEditTimeZone", "TEditNameForm", "AEdit_TimeZone", {708}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 29, nullptr},
    {"TEditMedaAmount", "TEditRateForm", "AEdit_MedaAmount", {502}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditMediaLinkForm", "TEditMediaLinkForm", "AEdit_MediaLink", {212}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditPlusAmount", "TEditRateForm", "AEdit_PlusAmount", {503}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditMinsAmount", "TEditRateForm", "AEdit_MinsAmount", {504}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditInvoiceAmount", "TEditRateForm", "AEdit_InvoiceAmount", {505}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditTax_Rate", "TEditRateForm", "AEdit_Tax_Rate", {601}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 10, nullptr},
    {"TEditPcntRate", "TEditRateForm", "AEdit_PcntRate", {603}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 11, nullptr},
    {"TEditAjstRate", "TEditRateForm", "AEdit_AjstRate", {604}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 12, nullptr},
    {"TEditClrkRate", "TEditRateForm", "AEdit_ClrkRate", {605}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 13, nullptr},
    {"TEditStokRate", "TEditRateForm", "AEdit_StokRate", {606}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 14, nullptr},
    {"TEditCheqRate", "TEditRateForm", "AEdit_CheqRate", {602}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 15, nullptr},
    {"TEditForgRate", "TEditRateForm", "AEdit_ForgRate", {608}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 16, nullptr},
    {"TEditEuroRate", "TEditRateForm", "AEdit_EuroRate", {609}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 17, nullptr},
    {"TEditTrScCode", "TEditRateForm", "AEdit_TrScCode", {303}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 30, nullptr},
    {"TEditSlipCode", "TEditRateForm", "AEdit_SlipCode", {307}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 31, nullptr},
    {"TEditTareTable", "TEditRateForm", "AEdit_TareTable", {610}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 50, nullptr},
    {"TEditTablePlan", "TEditRateForm", "AEdit_TablePlan", {612}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 54, nullptr},
    {"TEditAgeTable", "TEditRateForm", "AEdit_AgeTable", {703}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 51, nullptr},
    {"TEditPluModifierForm", "TEditPluModifierForm", "AEdit_PluModifier", {801}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditPluModifierFormKelv", "TEditPluModifierFormKelv", "AEdit_PluModifier", {5010}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditRepSecu", "TEditFlagForm", "AEdit_SecuRep", {103}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditPgmSecu", "TEditFlagForm", "AEdit_SecuPgm", {104}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditTxStRate", "TEditRateForm", "", {}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 18, nullptr},
    {"TEditTxEpRate", "TEditRateForm", "AEdit_Tax_Exemp", {706}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 19, nullptr},
    {"TEditCid_Rate", "TEditRateForm", "AEdit_CIDLift", {803}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 20, nullptr},
    {"TEditPkSlRate", "TEditRateForm", "AEdit_PkSale", {802}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 21, nullptr},
    {"TEditTotalHalo", "TEditRateForm", "AEdit_TotalHalo", {804}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 53, nullptr},
    {"TEditPriceLevel", "TEditLevelForm", "AEdit_PrLv", {901}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditMenuLevel", "TEditLevelForm", "AEdit_MuLv", {902}, true, TblSave | TblFont | TblEdf, 1, nullptr},
    {"TEditTimePrice", "TEditTimeForm", "AEdit_TimePrice", {5301}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditTimeMenu", "TEditTimeForm", "AEdit_TimeMenu", {5302}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditLookUpShiftForm", "TEditLookUpShiftForm", "AEdit_LookUpShift", {903}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditFlashRepTimeForm", "TEditFlashRepTimeForm", "AEdit_TimeFlash", {5303}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditTaxGstForm", "TEditTaxGstForm", "AEdit_Tax_Gst", {5202}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditTax1", "TEditTaxForm", "AEdit_Tax1", {701}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditTax2", "TEditTaxForm", "AEdit_Tax2", {701}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditTax3", "TEditTaxForm", "AEdit_Tax3", {701}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditTax4", "TEditTaxForm", "AEdit_Tax4", {701}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 4, nullptr},
    {"TEditTaxKelv1", "TEditTaxForm", "AEdit_Tax1", {5201}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditTaxKelv2", "TEditTaxForm", "AEdit_Tax2", {5201}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 2, nullptr},
    {"TEditTaxKelv3", "TEditTaxForm", "AEdit_Tax3", {5201}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 3, nullptr},
    {"TEditTaxKelv4", "TEditTaxForm", "AEdit_Tax4", {5201}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 4, nullptr},
    {"TEditAssReportForm", "TEditAssReportForm", "AEdit_AssortedReport", {5401}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditDispColorForm", "TEditDispColorForm", "AEdit_DispColor", {1001}, true, TblSave | TblFont | TblEdf | TblKeys, 0, nullptr},
    {"TEditChequeForm", "TEditChequeForm", "AEdit_Cheque", {702}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditPluAssign", "TEditAssignForm", "AEdit_PluAssign", {208}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditLargeAssign", "TEditAssignForm", "AEdit_LargeAssign", {209}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditFlatKey", "TEditKeyForm", "AEdit_FlatKey", {201}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey | TblPickup, 0, nullptr},
    {"TEditStrokeKey", "TEditKeyForm", "AEdit_StrokeKey", {202}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey | TblPickup, 1, nullptr},
    {"TEditFlatKeyKelv", "TEditKeyKelvForm", "AEdit_FlatKey", {213}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey | TblPickup, 0, nullptr},
    {"TEditStrokeKeyKelv", "TEditKeyKelvForm", "AEdit_StrokeKey", {213}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey | TblPickup, 1, nullptr},
    {"TEditFlatKeyPask", "TEditKeyKelvForm", "AEdit_FlatKeyPask", {213}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey | TblPickup, 2, nullptr},
    {"TEditStrokeKeyPask", "TEditKeyKelvForm", "AEdit_StrokeKeyPask", {213}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey | TblPickup, 3, nullptr},
    {"TEditFlatKeyVesh3", "TEditKeyVesh3Form", "AEdit_FlatKey", {217}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey, 0, nullptr},
    {"TEditStrokeKeyVesh3", "TEditKeyVesh3Form", "AEdit_StrokeKey", {218}, true, TblSave | TblFont | TblEdf | TblKeys | TblPrintKey, 1, nullptr},
    {"TEditQtyDiscountForm", "TEditQtyDiscountForm", "AEdit_QtyDiscount", {7002, 7007}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditGrphLogoForm", "TEditGrphLogoForm", "AEdit_GrphLogo", {411}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditTouchTovelReg", "TEditTouchTovelForm", "AEdit_TouchREG", {5101, 5110}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 0, nullptr},
    {"TEditTouchTovelXZ1Z2", "TEditTouchTovelForm", "AEdit_TouchXZ1Z2", {5102, 5111}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 1, nullptr},
    {"TEditTouchTovelSignOn", "TEditTouchTovelForm", "AEdit_TouchSignOn", {5103, 5112}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 2, nullptr},
    {"TEditTouchTovelCondiment", "TEditTouchTovelForm", "AEdit_TouchCondiment", {8010}, true, TblSave | TblFont | TblEdf, 3, nullptr},
    {"TEditTouchTovelLookUp", "TEditTouchTovelForm", "AEdit_TouchLookup", {7004}, true, TblSave | TblFont | TblEdf, 4, nullptr},
    {"TEditTouchTovelReg2", "TEditTouchTovelForm", "AEdit_TouchREG2", {5104, 5113}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 5, nullptr},
    {"TEditTouchTovelLookUp2", "TEditTouchTovelForm", "AEdit_TouchLookup2", {5107, 5114}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 7, nullptr},
    {"TEditTouchTovelTablePlan", "TEditTouchTovelForm", "AEdit_TouchTablePlan", {5105, 5106}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 6, nullptr},
    {"TEditTouchColor", "TEditTouchTovelForm", "AEdit_TouchColor", {5105, 5106}, true, TblSave | TblFont | TblEdf | TblPrintBtn, 8, nullptr},
    {"TEditGraphicButtonForm", "TEditGraphicButtonForm", "AEdit_GraphicButton", {5160, 5161, 5162, 5163, 5164, 5165}, true, TblSave | TblFont | TblEdf, 0, nullptr},
    {"TEditOrderNum", "TEditRateForm", "AEdit_OrderNum", {309}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 32, nullptr},
    {"TEditPayRateTable", "TEditRateForm", "AEdit_PayRateTable", {611}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 52, nullptr},
    {"TEditJbCdName", "TEditNameForm", "AEdit_JbCdName", {420}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 31, nullptr},
    {"TEditGraceP", "TEditJobForm", "AEdit_GraceP", {7005}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditOverTime", "TEditJobForm", "AEdit_OverTime", {7006}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 1, nullptr},
    {"TEditClkIBtnBCode", "TEditNameForm", "AEdit_ClkIBtnBCode", {425}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 35, nullptr},
    {"TEditEodRep", "TEditTimeForm", "AEdit_EodRep", {5305}, true, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 0, nullptr},
    {"TEditMercMess", "TEditNameForm", "AEdit_MercMess", {404}, false, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 30, nullptr},
    {"TEditPCnt7Rate", "TEditLookUpForm", "AEdit_PcntRate", {603}, false, TblSave | TblFont | TblEdf | TblKeys | TblPreview | TblPrintGrid, 5, nullptr},
    {"TEditKeyImageForm", "TEditKeyImageForm", "", {}, false, TblEdf | TblKeySearch, 0, nullptr},
    };
    // Runs markTables exactly once, straight after the rows are built: the comma operator drops
    // its void result and yields true to initialise the static. The static must stay below rows,
    // since it works on them. C++ makes other threads entering here wait until the initialisation
    // is done, so no caller receives the table with the list bits missing. As a plain statement
    // the marking would run again on each call, writing to rows that others may be reading. The
    // cast below only keeps the compiler from warning about an unused variable.
    static const bool marked = (markTables(rows), true);
    (void)marked;
    // The rows are static, so the reference outlives the call. No code here adds or removes rows
    // after the first build, so the vector does not reallocate, and the addresses of its elements
    // stay good until the statics are destroyed at program exit. EditorBase relies on this: it
    // keeps a const EditorClass& for the whole life of its window. Appending rows later would
    // leave such references dangling.
    return rows;
}

}  // namespace

// Gives the live table and not a snapshot: a factory set later through SetEditorFactory is visible
// through a reference taken earlier. The list bits are already in place in the rows seen here,
// because registry() marks them before it returns.
const std::vector<EditorClass>& EditorClasses() { return registry(); }

// The pointer leads into the shared table and is not the caller's to delete; it can be kept, as
// the rows do not move. Two lookups of the same name give the same address, so classes may be
// compared by pointer. The name is used only during the call, so a view of a temporary string will
// do, and it need not end in a zero character.
const EditorClass* FindEditorClass(std::string_view name)
{
    // A linear scan, which is enough for a table of this size. Comparing a string_view with a C
    // string checks the length as well as the characters, so a prefix does not match: "TEditTax"
    // finds nothing although "TEditTax1" is registered, and "teditpluform" fails on its case.
    for (const EditorClass& c : registry())
        if (name == c.name)
            return &c;
    // Also the answer for an empty name, since no row has one. Names read from a job .ini can be
    // unknown, so a caller must test the result before it uses it.
    return nullptr;
}

// Sets how windows of one class are made, replacing any factory set before, so the last call for a
// name wins; passing nullptr brings back the generic record window. A name that is not in the
// registry changes nothing and gives no sign of it, so a misspelt name leaves its class on the
// generic window. The write takes no lock, so it must not run while another thread reads the
// registry.
void SetEditorFactory(std::string_view name, EditorFactory factory)
{
    // The match is on the class name and not on the family, so an editor that serves a whole
    // family must be set for each of its classes. TEditTaxForm, for example, has eight rows,
    // TEditTax1 to TEditTax4 and TEditTaxKelv1 to TEditTaxKelv4, and needs eight calls. One
    // function can serve them all, because the factory is handed the EditorClass and can tell the
    // classes apart by index and codes. The loop takes the rows by reference; with copies the
    // assignment would be lost.
    for (EditorClass& c : registry())
        if (name == c.name)
            c.factory = factory;
}

}  // namespace job
