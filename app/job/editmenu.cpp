/*
 * Turns numeric content codes into the plan of the Edit menu, a tree of entries, groups and
 * separators that holds names and no captions. MenuCodes writes the codes as four-digit text and
 * leaves out the excluded ones; PlanEditMenu takes codes in that form, walks MenuRows from top to
 * bottom and keeps the rows whose code is present and whose parameter, if the row has one, reads
 * as one. The names in the plan are keys into TemplateDefs and GroupDefs, which FindTemplateDef
 * and FindGroupDef search for the caption. The tables are constant and shared by all callers, and
 * the functions keep no other state between calls.
 */
#include "app/job/editmenu.h"

#include <algorithm>
#include <cstdio>

namespace job {

// The name is the key of an entry, the number is not: 173 stands at both AEdit_TouchTablePlan and
// AEdit_TablePlan, 118 at both AEdit_TouchCondiment and AEdit_Condiment. Keep names unique, since
// FindTemplateDef stops at the first match, and mind near twins such as AEdit_StokRate and
// AEdit_StockRate, which are separate entries used by different rows. The order here has no effect
// on the menu; MenuRows sets that.
const std::vector<TemplateDef>& TemplateDefs()
{
    // Built on the first call and kept until the program ends, so references and pointers into the
    // table stay valid. In captions a single & marks the accelerator and && stands for a printed
    // &, as in "User Name && Password".
    static const std::vector<TemplateDef> defs = {
        {"AEdit_Flag", 20, "System Function &Flag", true},
        {"AEdit_DispColor", 144, "&Screen Color", true},
        {"AEdit_FlatKey", 22, "&Flat Keyboard", true},
        {"AEdit_StrokeKey", 23, "&Stroke Keyboard", true},
        {"AEdit_FlatKeyPask", 151, "F&lat Keyboard (Vesh-Pask/Gorl)", true},
        {"AEdit_StrokeKeyPask", 152, "S&troke Keyboard  (Vesh-Pask/Gorl)", true},
        {"AEdit_TouchREG", 158, "REG Mode", true},
        {"AEdit_TouchREG2", 162, "REG Mode 2nd Page", true},
        {"AEdit_TouchTablePlan", 173, "Table Plan", true},
        {"AEdit_TouchXZ1Z2", 159, "X, Z1, Z2 Mode", true},
        {"AEdit_TouchSignOn", 160, "Sign On Screen", true},
        {"AEdit_TouchCondiment", 118, "&Condiment Group", true},
        {"AEdit_TouchLookup", 146, "&Look Up PLU", true},
        {"AEdit_TouchLookup2", 176, "Look Up Screen", true},
        {"AEdit_TouchColor", 184, "Color", true},
        {"AEdit_GraphicButton", 193, "Graphic Button", true},
        {"AEdit_KySyName", 25, "&Key/Symbol Name", true},
        {"AEdit_ECR_Name", 27, "&ECR Name", true},
        {"AEdit_KcPrName", 28, "Kitchen &Printer Name", true},
        {"AEdit_SlipName", 29, "S&lip Printer Name", false},
        {"AEdit_StokName", 26, "&Stock Unit Name", true},
        {"AEdit_BarCode", 171, "Bar-code on receipt", true},
        {"AEdit_Category", 121, "Ca&tegory Names", true},
        {"AEdit_Locations", 122, "&Locations", true},
        {"AEdit_PaidOut", 123, "P&aid Out Name", true},
        {"AEdit_PersonTyp", 120, "Pe&rson Type", true},
        {"AEdit_UName", 174, "User Name && Password", true},
        {"AEdit_SuppMess", 31, "&Supplementary Message", true},
        {"AEdit_WarnMess", 32, "&Warning Message", true},
        {"AEdit_RearMess", 34, "&Rear Dot Display Message", true},
        {"AEdit_Cheque", 35, "&Cheque Printing Format", true},
        {"AEdit_CheqMess", 161, "Cheque Print Message", true},
        {"AEdit_Cooking", 124, "Cooking &Instructions", true},
        {"AEdit_GSTmerchant", 125, "&GST Merchant", true},
        {"AEdit_InvoiceLines", 126, "In&voice Lines", true},
        {"AEdit_ScrMess", 180, "&Screen Saver Message", true},
        {"AEdit_GrphLogo", 38, "&Graphic Logo", true},
        {"AEdit_RcptLogo", 37, "&Receipt Logo", true},
        {"AEdit_RcptLowerLogo", 0, "&Receipt Lower Logo", true},
        {"AEdit_SpUpLogo", 39, "&Slip Logo / Wide Receipt Logo", true},
        {"AEdit_MercMess", 33, "M&erchant Logo/Sub Message", false},
        {"AEdit_MedaAmount", 42, "Preset &Tender Amount / Media Amount", true},
        {"AEdit_MediaLink", 0, "Preset Tender Key &Link To Media", true},
        {"AEdit_PlusAmount", 43, "&Plus(+) Amount", true},
        {"AEdit_MinsAmount", 44, "&Minus(-) Amount", true},
        {"AEdit_InvoiceAmount", 185, "Invoice Limit Amount", true},
        {"AEdit_CIDLift", 134, "Cash In &Drawer Lifts", true},
        {"AEdit_TrScCode", 63, "&Training Secret Code", true},
        {"AEdit_SlipCode", 64, "&Slip ID", true},
        {"AEdit_OrderNum", 165, "&Max Order Number", true},
        {"AEdit_AjstRate", 48, "&Adjustment Rate", true},
        {"AEdit_CheqRate", 51, "&Cheque Cashing / Currency Exchange Charge Rate", true},
        {"AEdit_EuroRate", 53, "&Euro Currency Rate", true},
        {"AEdit_ForgRate", 52, "&Foreign Currency Rate", true},
        {"AEdit_PcntRate", 47, "&Percentage(%) Rate", true},
        {"AEdit_ClrkRate", 49, "&Sales Commission Rate", true},
        {"AEdit_StokRate", 50, "S&tock Rate", true},
        {"AEdit_PkSale", 0, "Packed Sales Quantity for R.PLU", true},
        {"AEdit_TotalHalo", 172, "Total HALO", true},
        {"AEdit_StockRate", 188, "Stock Rate", true},
        {"AEdit_AssortedReport", 130, "A&ssorted Report", true},
        {"AEdit_TimeFlash", 140, "&Flash Report Times", true},
        {"AEdit_TimeZone", 137, "&Hourly Report Time Zone", true},
        {"AEdit_EodRep", 175, "End of Day Report Times", true},
        {"AEdit_SecuRep", 141, "&Report Security", true},
        {"AEdit_SecuPgm", 142, "&Program Security", true},
        {"AEdit_AgeTable", 60, "&Age Table", true},
        {"AEdit_EsfTable", 61, "&ESF Data Selection Table", true},
        {"AEdit_QtyDiscount", 70, "Q'ty Discount Table", true},
        {"AEdit_MandM", 189, "Mix and Match Table", true},
        {"AEdit_TareTable", 59, "&Tare Table", true},
        {"AEdit_TablePlan", 173, "Table Plan", true},
        {"AEdit_Combo", 182, "&Combo Table", true},
        {"AEdit_Destination", 183, "&Destination", true},
        {"AEdit_Tax_Rate", 46, "&Tax Rate", true},
        {"AEdit_Tax_Exemp", 132, "Ta&x Exemptions For % (Add On Tax Only)", true},
        {"AEdit_Tax1", 55, "Tax Table#-&1", true},
        {"AEdit_Tax2", 56, "Tax Table#-&2", true},
        {"AEdit_Tax3", 57, "Tax Table#-&3", true},
        {"AEdit_Tax4", 58, "Tax Table#-&4", true},
        {"AEdit_Tax_Gst", 133, "&GST Thresholds", true},
        {"AEdit_Clerk", 71, "&Clerk/Cashier", true},
        {"AEdit_PluAssign", 66, "Clerk &PLU/Group-A Assignment", true},
        {"AEdit_LargeAssign", 67, "&Clerk Large PLUs Assignment", true},
        {"AEdit_TimeAttend", 155, "Clerk Time && Attendance", true},
        {"AEdit_JbCdName", 166, "&Job Code Name", true},
        {"AEdit_PayRateTable", 164, "&Pay Rate Table", true},
        {"AEdit_GraceP", 167, "&Grace Period", true},
        {"AEdit_OverTime", 168, "&OverTime", true},
        {"AEdit_ClkIBtnBCode", 191, "Clerk iButton/Barcode", true},
        {"AEdit_CustomerFile", 68, "C&ustomer File", true},
        {"AEdit_CFileGroup", 170, "Customer Group", true},
        {"AEdit_MainGroup", 73, "&Main Group-A / Major Group", true},
        {"AEdit_GroupA", 74, "Group-&A / Group", true},
        {"AEdit_GroupB", 75, "Group-&B", true},
        {"AEdit_Lookup", 117, "&Lookup PLU", true},
        {"AEdit_LookUpShift", 143, "Lookup PLU Menu &Shift", true},
        {"AEdit_PLU", 76, "&PLU", true},
        {"AEdit_Condiment", 118, "&Condiment Group", true},
        {"AEdit_CookingGroup", 119, "Coo&king Group", true},
        {"AEdit_MuLv", 136, "&Menu Level", true},
        {"AEdit_TimeMenu", 139, "&Menu Level Shift Times", true},
        {"AEdit_PrLv", 135, "&Price Level", true},
        {"AEdit_TimePrice", 138, "&Price Level Shift Times", true},
        {"AEdit_PluModifier", 69, "PLU Mo&difier", true},
        {"AEdit_RPlu", 77, "&R.PLU (Recyclable PLU)", true},
        {"AEdit_Media", 78, "&Media", true},
    };
    return defs;
}

// The submenus that the group field of a MenuRow can name. A group's place in the menu comes from
// its first taken row and not from its position here. A few captions start with blanks, which
// StripAccelerators leaves in place.
const std::vector<GroupDef>& GroupDefs()
{
    static const std::vector<GroupDef> defs = {
        {"AEdit_Key", 21, "&Keyboard Layout"},
        {"AEdit_Touch", 157, "Touch Screen Layout"},
        {"AEdit_Name", 24, "&Name, Key/Symbol"},
        {"AEdit_Message", 30, "M&essage"},
        {"AEdit_Logo", 36, "&Logo"},
        {"AEdit_Amount", 41, "&Amount"},
        {"AEdit_Code", 62, "C&ode"},
        {"AEdit_Rate", 45, "Rate"},
        {"AEdit_Report", 145, "&Report"},
        {"AEdit_Security", 129, "Sec&urity"},
        {"AEdit_Table", 54, "&Table"},
        {"AEdit_Tax", 148, "Tax"},
        {"AEdit_Assign", 65, "Clerk PLU/Group A&ssignment"},
        {"AEdit_ClerkRelate", 154, "   Clerk/Cashier Related"},
        {"AEdit_CFileRelate", 169, "   Customer File Related"},
        {"AEdit_Group", 72, "&Group"},
        {"AEdit_LookUpGrp", 146, "&Look Up PLU"},
        {"AEdit_PLURelate", 147, "PLU Related"},
    };
    return defs;
}

// The order of the rows is the order of the menu. Fields are the code, the parameter that must
// read as one (0 for no condition), the templates, the group (nullptr puts the entries directly in
// the top level) and the separator after the row. One code may have several rows: 7004 gives
// AEdit_Lookup without a condition, and also AEdit_TouchLookup when parameter 1350 is one. One row
// may give several entries: 701 gives the four tax tables.
const std::vector<MenuRow>& MenuRows()
{
    // Write the codes without leading zeros: in C++ the literal 0101 is octal and means 65, which
    // would be looked for as "0065". The names are not checked when the menu is planned, so a
    // misspelt one goes into the plan and shows only when FindTemplateDef or FindGroupDef returns
    // null for it. Moving a row can also move a whole group, because its first taken row places
    // it.
    static const std::vector<MenuRow> rows = {
        {101, 0, {"AEdit_Flag"}, nullptr, MenuSep::None},
        {1001, 0, {"AEdit_DispColor"}, nullptr, MenuSep::None},
        {201, 0, {"AEdit_FlatKey"}, "AEdit_Key", MenuSep::None},
        {202, 0, {"AEdit_StrokeKey"}, "AEdit_Key", MenuSep::None},
        {217, 0, {"AEdit_FlatKey"}, "AEdit_Key", MenuSep::None},
        {218, 0, {"AEdit_StrokeKey"}, "AEdit_Key", MenuSep::None},
        {213, 0, {"AEdit_FlatKey", "AEdit_FlatKeyPask", "AEdit_StrokeKey", "AEdit_StrokeKeyPask"}, "AEdit_Key", MenuSep::None},
        {5101, 0, {"AEdit_TouchREG"}, "AEdit_Touch", MenuSep::None},
        {5104, 0, {"AEdit_TouchREG2"}, "AEdit_Touch", MenuSep::None},
        {5123, 0, {"AEdit_TouchTablePlan"}, "AEdit_Touch", MenuSep::None},
        {5102, 0, {"AEdit_TouchXZ1Z2"}, "AEdit_Touch", MenuSep::None},
        {5103, 0, {"AEdit_TouchSignOn"}, "AEdit_Touch", MenuSep::None},
        {8010, 1351, {"AEdit_TouchCondiment"}, "AEdit_Touch", MenuSep::None},
        {7004, 1350, {"AEdit_TouchLookup"}, "AEdit_Touch", MenuSep::None},
        {5107, 0, {"AEdit_TouchLookup2"}, "AEdit_Touch", MenuSep::None},
        {5105, 0, {"AEdit_TouchTablePlan"}, "AEdit_Touch", MenuSep::None},
        {5106, 1214, {"AEdit_TouchColor"}, "AEdit_Touch", MenuSep::None},
        {5160, 0, {"AEdit_GraphicButton"}, "AEdit_Touch", MenuSep::None},
        {401, 0, {"AEdit_KySyName"}, "AEdit_Name", MenuSep::None},
        {406, 0, {"AEdit_ECR_Name"}, "AEdit_Name", MenuSep::None},
        {407, 0, {"AEdit_KcPrName"}, "AEdit_Name", MenuSep::None},
        {408, 0, {"AEdit_SlipName"}, "AEdit_Name", MenuSep::None},
        {402, 0, {"AEdit_StokName"}, "AEdit_Name", MenuSep::None},
        {421, 0, {"AEdit_BarCode"}, "AEdit_Name", MenuSep::InGroup},
        {415, 0, {"AEdit_Category"}, "AEdit_Name", MenuSep::None},
        {416, 0, {"AEdit_Locations"}, "AEdit_Table", MenuSep::None},
        {417, 0, {"AEdit_PaidOut"}, "AEdit_Name", MenuSep::None},
        {413, 0, {"AEdit_PersonTyp"}, "AEdit_Name", MenuSep::None},
        {422, 0, {"AEdit_UName"}, "AEdit_Name", MenuSep::None},
        {405, 0, {"AEdit_SuppMess"}, "AEdit_Message", MenuSep::None},
        {410, 0, {"AEdit_WarnMess"}, "AEdit_Message", MenuSep::None},
        {412, 0, {"AEdit_RearMess"}, "AEdit_Message", MenuSep::InGroup},
        {702, 0, {"AEdit_Cheque"}, "AEdit_Message", MenuSep::InGroup},
        {709, 0, {"AEdit_CheqMess"}, "AEdit_Message", MenuSep::None},
        {414, 0, {"AEdit_Cooking"}, "AEdit_Message", MenuSep::None},
        {418, 0, {"AEdit_GSTmerchant"}, "AEdit_Message", MenuSep::None},
        {419, 0, {"AEdit_InvoiceLines"}, "AEdit_Message", MenuSep::None},
        {424, 0, {"AEdit_ScrMess"}, "AEdit_Message", MenuSep::None},
        {411, 0, {"AEdit_GrphLogo"}, "AEdit_Logo", MenuSep::None},
        {403, 0, {"AEdit_RcptLogo"}, "AEdit_Logo", MenuSep::None},
        {423, 0, {"AEdit_RcptLowerLogo"}, "AEdit_Logo", MenuSep::None},
        {409, 0, {"AEdit_SpUpLogo"}, "AEdit_Logo", MenuSep::None},
        {404, 0, {"AEdit_MercMess"}, "AEdit_Logo", MenuSep::AtParent},
        {502, 0, {"AEdit_MedaAmount"}, "AEdit_Amount", MenuSep::None},
        {212, 0, {"AEdit_MediaLink"}, "AEdit_Amount", MenuSep::None},
        {503, 0, {"AEdit_PlusAmount"}, "AEdit_Amount", MenuSep::None},
        {504, 0, {"AEdit_MinsAmount"}, "AEdit_Amount", MenuSep::None},
        {505, 0, {"AEdit_InvoiceAmount"}, "AEdit_Amount", MenuSep::None},
        {803, 0, {"AEdit_CIDLift"}, "AEdit_Amount", MenuSep::None},
        {303, 0, {"AEdit_TrScCode"}, "AEdit_Code", MenuSep::None},
        {307, 0, {"AEdit_SlipCode"}, "AEdit_Code", MenuSep::None},
        {309, 0, {"AEdit_OrderNum"}, "AEdit_Code", MenuSep::None},
        {604, 0, {"AEdit_AjstRate"}, "AEdit_Rate", MenuSep::None},
        {602, 0, {"AEdit_CheqRate"}, "AEdit_Rate", MenuSep::None},
        {609, 0, {"AEdit_EuroRate"}, "AEdit_Rate", MenuSep::None},
        {608, 0, {"AEdit_ForgRate"}, "AEdit_Rate", MenuSep::None},
        {603, 0, {"AEdit_PcntRate"}, "AEdit_Rate", MenuSep::None},
        {605, 0, {"AEdit_ClrkRate"}, "AEdit_Rate", MenuSep::None},
        {606, 0, {"AEdit_StokRate"}, "AEdit_Rate", MenuSep::None},
        {802, 0, {"AEdit_PkSale"}, "AEdit_Rate", MenuSep::None},
        {804, 0, {"AEdit_TotalHalo"}, "AEdit_Rate", MenuSep::None},
        {7010, 0, {"AEdit_StockRate"}, "AEdit_Rate", MenuSep::None},
        {5401, 0, {"AEdit_AssortedReport"}, "AEdit_Report", MenuSep::InGroup},
        {5303, 0, {"AEdit_TimeFlash"}, "AEdit_Report", MenuSep::None},
        {708, 0, {"AEdit_TimeZone"}, "AEdit_Report", MenuSep::None},
        {5305, 0, {"AEdit_EodRep"}, "AEdit_Report", MenuSep::None},
        {103, 0, {"AEdit_SecuRep"}, "AEdit_Security", MenuSep::None},
        {104, 0, {"AEdit_SecuPgm"}, "AEdit_Security", MenuSep::None},
        {703, 0, {"AEdit_AgeTable"}, "AEdit_Table", MenuSep::None},
        {102, 0, {"AEdit_EsfTable"}, "AEdit_Table", MenuSep::None},
        {7002, 0, {"AEdit_QtyDiscount"}, "AEdit_Table", MenuSep::None},
        {7007, 0, {"AEdit_MandM"}, "AEdit_Table", MenuSep::None},
        {610, 0, {"AEdit_TareTable"}, "AEdit_Table", MenuSep::None},
        {612, 0, {"AEdit_TablePlan"}, "AEdit_Table", MenuSep::None},
        {7008, 0, {"AEdit_Combo"}, "AEdit_Table", MenuSep::None},
        {7009, 0, {"AEdit_Destination"}, "AEdit_Table", MenuSep::None},
        {601, 0, {"AEdit_Tax_Rate"}, "AEdit_Tax", MenuSep::None},
        {706, 0, {"AEdit_Tax_Exemp"}, "AEdit_Tax", MenuSep::InGroup},
        {701, 0, {"AEdit_Tax1", "AEdit_Tax2", "AEdit_Tax3", "AEdit_Tax4"}, "AEdit_Tax", MenuSep::None},
        {5201, 0, {"AEdit_Tax1", "AEdit_Tax2", "AEdit_Tax3", "AEdit_Tax4"}, "AEdit_Tax", MenuSep::InGroup},
        {5202, 0, {"AEdit_Tax_Gst"}, "AEdit_Tax", MenuSep::AtParent},
        {7001, 0, {"AEdit_Clerk"}, nullptr, MenuSep::None},
        {208, 0, {"AEdit_PluAssign"}, "AEdit_Assign", MenuSep::None},
        {209, 0, {"AEdit_LargeAssign"}, "AEdit_Assign", MenuSep::None},
        {5304, 0, {"AEdit_TimeAttend"}, "AEdit_ClerkRelate", MenuSep::None},
        {420, 0, {"AEdit_JbCdName"}, "AEdit_ClerkRelate", MenuSep::None},
        {611, 0, {"AEdit_PayRateTable"}, "AEdit_ClerkRelate", MenuSep::None},
        {7005, 0, {"AEdit_GraceP"}, "AEdit_ClerkRelate", MenuSep::None},
        {7006, 0, {"AEdit_OverTime"}, "AEdit_ClerkRelate", MenuSep::None},
        {425, 0, {"AEdit_ClkIBtnBCode"}, "AEdit_ClerkRelate", MenuSep::None},
        {6501, 0, {"AEdit_CustomerFile"}, nullptr, MenuSep::None},
        {8012, 0, {"AEdit_CFileGroup"}, "AEdit_CFileRelate", MenuSep::None},
        {8003, 0, {"AEdit_MainGroup"}, "AEdit_Group", MenuSep::None},
        {8001, 0, {"AEdit_GroupA"}, "AEdit_Group", MenuSep::None},
        {8002, 0, {"AEdit_GroupB"}, "AEdit_Group", MenuSep::None},
        {7004, 0, {"AEdit_Lookup"}, "AEdit_LookUpGrp", MenuSep::None},
        {903, 0, {"AEdit_LookUpShift"}, "AEdit_LookUpGrp", MenuSep::None},
        {9001, 0, {"AEdit_PLU"}, nullptr, MenuSep::None},
        {9010, 0, {"AEdit_PLU"}, nullptr, MenuSep::None},
        {8010, 0, {"AEdit_Condiment"}, "AEdit_PLURelate", MenuSep::None},
        {8011, 0, {"AEdit_CookingGroup"}, "AEdit_PLURelate", MenuSep::InGroup},
        {902, 0, {"AEdit_MuLv"}, "AEdit_PLURelate", MenuSep::None},
        {5302, 0, {"AEdit_TimeMenu"}, "AEdit_PLURelate", MenuSep::InGroup},
        {901, 0, {"AEdit_PrLv"}, "AEdit_PLURelate", MenuSep::None},
        {5301, 0, {"AEdit_TimePrice"}, "AEdit_PLURelate", MenuSep::InGroup},
        {801, 0, {"AEdit_PluModifier"}, "AEdit_PLURelate", MenuSep::None},
        {5010, 0, {"AEdit_PluModifier"}, "AEdit_PLURelate", MenuSep::None},
        {7003, 0, {"AEdit_RPlu"}, nullptr, MenuSep::None},
        {5001, 0, {"AEdit_Media"}, nullptr, MenuSep::None},
    };
    return rows;
}
// Ties a code to one name and to a list of further codes. The name can be a template or a group:
// 201 names the group AEdit_Key, 401 the template AEdit_KySyName, so a lookup in just one of the
// two definition tables does not find them all. PlanEditMenu does not read this table; a code
// added here gets no menu entry without a row in MenuRows.
const std::vector<ContentKind>& ContentKinds()
{
    // The lists are text: each code that is listed has four digits and a comma before it, the
    // first one included. Blanks after the commas vary (",0202,0308" but ", 5102, 5103"), so a
    // search for comma and code together misses some of them. A code may stand in several lists,
    // as 0308 does in those of 201, 217, 213 and 5101.
    static const std::vector<ContentKind> kinds = {
        {101, "AEdit_Flag", ""},
        {1001, "AEdit_DispColor", ""},
        {201, "AEdit_Key", ",0202,0308,5121,0204,0205,0206,0207,0210,0211,0212,0215,0216,0305"},
        {217, "AEdit_Key", ",0218,0308,5121,0204,0205,0206,0207,0210,0211,0212,0215,0216,0305"},
        {213, "AEdit_Key", ",0214,  0308,5121,0210,0211,0212,0215,0216"},
        {5101, "AEdit_Touch", ", 5102, 5103, 5104, 5105, 5106, 5110, 5111, 5112, 5113, 5120, 5122, 0214, 0308"},
        {5160, "AEdit_GraphicButton", ",5161,5162,5163"},
        {401, "AEdit_KySyName", ""},
        {406, "AEdit_ECR_Name", ""},
        {407, "AEdit_KcPrName", ""},
        {408, "AEdit_SlipName", ""},
        {402, "AEdit_StokName", ""},
        {421, "AEdit_BarCode", ""},
        {422, "AEdit_UName", ""},
        {415, "AEdit_Category", ""},
        {416, "AEdit_Locations", ""},
        {417, "AEdit_PaidOut", ""},
        {413, "AEdit_PersonTyp", ""},
        {420, "AEdit_JbCdName", ""},
        {405, "AEdit_SuppMess", ""},
        {410, "AEdit_WarnMess", ""},
        {412, "AEdit_RearMess", ""},
        {702, "AEdit_Cheque", ""},
        {709, "AEdit_CheqMess", ""},
        {414, "AEdit_Cooking", ""},
        {418, "AEdit_GSTmerchant", ""},
        {419, "AEdit_InvoiceLines", ""},
        {424, "AEdit_ScrMess", ""},
        {425, "AEdit_ClkIBtnBCode", ""},
        {411, "AEdit_GrphLogo", ""},
        {403, "AEdit_RcptLogo", ""},
        {423, "AEdit_RcptLowerLogo", ""},
        {409, "AEdit_SpUpLogo", ""},
        {404, "AEdit_MercMess", ""},
        {502, "AEdit_MedaAmount", ""},
        {503, "AEdit_PlusAmount", ""},
        {504, "AEdit_MinsAmount", ""},
        {505, "AEdit_InvoiceAmount", ""},
        {803, "AEdit_CIDLift", ""},
        {303, "AEdit_TrScCode", ""},
        {307, "AEdit_SlipCode", ""},
        {309, "AEdit_OrderNum", ""},
        {604, "AEdit_AjstRate", ""},
        {602, "AEdit_CheqRate", ""},
        {609, "AEdit_EuroRate", ""},
        {608, "AEdit_ForgRate", ""},
        {603, "AEdit_PcntRate", ""},
        {605, "AEdit_ClrkRate", ""},
        {606, "AEdit_StokRate", ""},
        {802, "AEdit_PkSale", ""},
        {804, "AEdit_TotalHalo", ""},
        {7010, "AEdit_StockRate", ""},
        {5401, "AEdit_AssortedReport", ""},
        {5303, "AEdit_TimeFlash", ""},
        {708, "AEdit_TimeZone", ""},
        {5305, "AEdit_EodRep", ""},
        {103, "AEdit_SecuRep", ""},
        {104, "AEdit_SecuPgm", ""},
        {703, "AEdit_AgeTable", ""},
        {102, "AEdit_EsfTable", ""},
        {7002, "AEdit_QtyDiscount", ""},
        {7007, "AEdit_MandM", ""},
        {610, "AEdit_TareTable", ""},
        {612, "AEdit_TablePlan", ""},
        {611, "AEdit_PayRateTable", ""},
        {7005, "AEdit_GraceP", ""},
        {7006, "AEdit_OverTime", ""},
        {7008, "AEdit_Combo", ""},
        {7009, "AEdit_Destination", ""},
        {601, "AEdit_Tax_Rate", ""},
        {706, "AEdit_Tax_Exemp", ""},
        {701, "AEdit_Tax", ""},
        {5201, "AEdit_Tax", ""},
        {5202, "AEdit_Tax_Gst", ""},
        {7001, "AEdit_Clerk", ""},
        {208, "AEdit_PluAssign", ""},
        {209, "AEdit_LargeAssign", ""},
        {5304, "AEdit_TimeAttend", ""},
        {6501, "AEdit_CustomerFile", ""},
        {8012, "AEdit_CFileGroup", ""},
        {8003, "AEdit_MainGroup", ""},
        {8001, "AEdit_GroupA", ""},
        {8002, "AEdit_GroupB", ""},
        {7004, "AEdit_Lookup", ""},
        {903, "AEdit_LookUpShift", ""},
        {9001, "AEdit_PLU", ""},
        {9010, "AEdit_PLU", ""},
        {8010, "AEdit_Condiment", ""},
        {8011, "AEdit_CookingGroup", ""},
        {902, "AEdit_MuLv", ""},
        {5302, "AEdit_TimeMenu", ""},
        {901, "AEdit_PrLv", ""},
        {5301, "AEdit_TimePrice", ""},
        {801, "AEdit_PluModifier", ""},
        {5010, "AEdit_PluModifier", ""},
        {7003, "AEdit_RPlu", ""},
        {5001, "AEdit_Media", ""},
    };
    return kinds;
}

// Compares the text exactly, upper and lower case included. The pointer returned leads into the
// static table, so the caller must not free it and may keep it. Names of groups are not found
// here: "AEdit_Key" gives null, "AEdit_FlatKey" its entry.
const TemplateDef* FindTemplateDef(std::string_view name)
{
    for (const TemplateDef& t : TemplateDefs())
        if (name == t.name)
            return &t;
    // An unknown or empty name ends here, so a caller that takes names from outside the tables has
    // to test for null.
    return nullptr;
}

// The counterpart of FindTemplateDef for submenus, with the same exact comparison and the same
// lifetime of the result. A MenuNode of kind Group carries a name for this function, one of kind
// Entry a name for the other.
const GroupDef* FindGroupDef(std::string_view name)
{
    for (const GroupDef& g : GroupDefs())
        if (name == g.name)
            return &g;
    return nullptr;
}

// Gives the caption as plain text: "&Flag" becomes "Flag", and "User Name && Password" becomes
// "User Name & Password".
std::string StripAccelerators(std::string_view caption)
{
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        // An & is dropped when another character than & follows it. Of the pair in "Name &&
        // Password" the first is kept, because an & comes next, and the second is dropped, because
        // a blank comes next. An & at the very end has nothing to mark and is kept; without the
        // length test the line would read past the end of the view.
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&')
            continue;
        out += caption[i];
    }
    return out;
}

// Strict reading of a parameter text: "1", "+1" and "0001" are true; "", "+", "-1", "0", "10", "
// 1" and "1 " are false. Text that is no number counts as not one and raises no error, so an
// absent parameter hides its menu row.
bool ParamIsOne(const std::string& text)
{
    if (text.empty())
        return false;
    size_t i = 0;
    if (text[0] == '+' || text[0] == '-')
        i = 1;
    // A sign alone has no digits and is no number.
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        // Leaving as soon as the value passes a million keeps a long run of digits from
        // overflowing v. No number is lost by it, since the value never shrinks again and can no
        // longer be 1. Leading zeros do not count towards the limit.
        if (v > 1000000)
            return false;
    }
    // v holds the digits without their sign, so for "-1" it is 1 as well and the minus has to be
    // tested separately.
    return text[0] != '-' && v == 1;
}

// Keeps the order of descriptorCodes and repeats a code that occurs twice there. With descriptor
// codes 101 and 5101 and "5101" in perEcrContents, the result is "0101" alone.
std::vector<std::string> MenuCodes(const std::vector<int>& descriptorCodes,
                                   const std::vector<std::string>& perEcrContents)
{
    std::vector<std::string> codes;
    codes.reserve(descriptorCodes.size());
    for (int code : descriptorCodes) {
        char buf[16];
        // The precision pads with zeros to four digits and cuts nothing from a longer number; 16
        // characters hold any 32-bit int with its sign. PlanEditMenu formats its row codes in the
        // same way, and both must change together or no row will match.
        std::snprintf(buf, sizeof buf, "%4.4d", code);
        // The comparison is by whole text, so an entry of perEcrContents written as "101" does not
        // exclude code 101.
        if (std::find(perEcrContents.begin(), perEcrContents.end(), buf) == perEcrContents.end())
            codes.emplace_back(buf);
    }
    return codes;
}

// The order and the repeats of codes do not matter, as each row just asks whether its code is
// among them. Two taken rows that name the same template give an entry each: with both "9001" and
// "9010" present, AEdit_PLU appears twice. The tree has two levels at most, since groups are made
// only in top.
std::vector<MenuNode> PlanEditMenu(const std::vector<std::string>& codes,
                                   const std::function<std::string(int)>& paraText)
{
    std::vector<MenuNode> top;
    // An index is kept and not a pointer to the node, because top can move its nodes in memory
    // whenever it grows.
    std::vector<std::pair<const char*, size_t>> placed;  // group -> index in top
    auto groupIndex = [&](const char* g) -> long {
        // Compares the text of the names, as equal literals in different rows need not share one
        // address.
        for (auto& [name, idx] : placed)
            if (std::string_view(name) == g)
                return long(idx);
        return -1;
    };
    for (const MenuRow& row : MenuRows()) {
        char key[16];
        std::snprintf(key, sizeof key, "%4.4d", row.code);
        bool take = std::find(codes.begin(), codes.end(), key) != codes.end();
        // The parameter is asked for only when the code was found, so paraText is not called for
        // rows that are out anyway. Without a paraText function the value is empty, and every row
        // with a parameter stays out.
        if (take && row.param != 0)
            take = ParamIsOne(paraText ? paraText(row.param) : std::string());
        if (take) {
            for (const char* t : row.templates) {
                MenuNode entry{MenuNode::Entry, t, {}};
                if (!row.group) {
                    top.push_back(entry);
                    continue;
                }
                long gi = groupIndex(row.group);
                // A group comes into being at its first taken row, so an empty submenu is never
                // planned. Later rows join it wherever it stands: with "0401", "0416", "0405" and
                // "0417" the top level gets AEdit_Name, AEdit_Table and then AEdit_Message,
                // because row 416 belongs to AEdit_Table, and 417 still goes into AEdit_Name.
                if (gi < 0) {
                    top.push_back(MenuNode{MenuNode::Group, row.group, {}});
                    gi = long(top.size() - 1);
                    placed.emplace_back(row.group, size_t(gi));
                }
                // The node is reached through top afresh, after the push_back that may have moved
                // it.
                top[size_t(gi)].children.push_back(entry);
            }
        }
        // The separator follows the row whether or not the row was taken.
        if (row.sep == MenuSep::AtParent) {
            // Needs no group and no taken row, so rows 404 and 5202 put their separators into
            // every plan. Codes "0403" and "0502" give AEdit_Logo, separator, AEdit_Amount,
            // separator; an empty code list gives the two separators alone.
            top.push_back(MenuNode{MenuNode::Separator, "-", {}});
        } else if (row.sep == MenuSep::InGroup && row.group) {
            long gi = groupIndex(row.group);
            // Before its group exists the separator is dropped, so it neither creates a group nor
            // opens one. Afterwards it is added even for rows not taken: with "0405" alone,
            // AEdit_Message holds AEdit_SuppMess and two separators, from rows 412 and 702. Code
            // that builds the menu from the plan has to expect separators side by side and at the
            // end.
            if (gi >= 0)
                top[size_t(gi)].children.push_back(MenuNode{MenuNode::Separator, "-", {}});
        }
    }
    return top;
}

}  // namespace job
