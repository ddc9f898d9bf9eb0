/*
 * Supplies the editor's fixed data: a table of screen variants, default key placements worked out
 * from column and row counts, and grid sizes and image sets picked by model flags or parameter
 * strings. TouchGeometry and TablePlanLayout only name a LayoutKind; DefaultLayout turns that name
 * into the table of cells. The only state is in function-local static tables, so the functions can
 * be called in any order.
 */
#include "touchlayout.h"

#include "common/filelayer.h"

#include <QFile>

#include <cstdio>

namespace touch {

const std::array<TouchVariant, 9> &TouchVariants()
{
    // VariantOf indexes this table by screen type, so row k must hold the variant whose ScreenType
    // value is k; a row moved or inserted elsewhere gives screens the wrong records.
    static const std::array<TouchVariant, 9> table{{
        {"TEditTouchTovelReg", Reg, 5101, 5110, 5131, 5141, 128, 178, 1, 1, 5, "AEdit_TouchREG"},
        {"TEditTouchTovelXZ1Z2", XZ1Z2, 5102, 5111, 0, 0, 129, 179, 1, 2, 0, "AEdit_TouchXZ1Z2"},
        {"TEditTouchTovelSignOn", SignOn, 5103, 5112, 5132, 5142, 130, 180, 1, 3, 6, "AEdit_TouchSignOn"},
        {"TEditTouchTovelCondiment", Condiment, 8010, kNoPosRecord, 0, 0, 111, 151, 1, 0, 0, "AEdit_TouchCondiment"},
        {"TEditTouchTovelLookUp", LookUp, 7004, kNoPosRecord, 0, 0, 114, 150, 1, 0, 0, "AEdit_TouchLookup"},
        {"TEditTouchTovelReg2", Reg2, 5104, 5113, 5133, 5143, 128, 185, 1, 4, 7, "AEdit_TouchREG2"},
        {"TEditTouchTovelTablePlan", TablePlan, 5105, 5106, 0, 0, 142, 193, 1, 0, 0, "AEdit_TouchTablePlan"},
        {"TEditTouchTovelLookUp2", LookUp2, 5107, 5114, 5107, 5114, 144, 0, 0, 8, 9, "AEdit_TouchLookup2"},
        {"TEditTouchColor", TouchColor, 5105, 5106, 0, 0, 142, 193, 34, 0, 0, "AEdit_TouchColor"},
    }};
    return table;
}

const TouchVariant &VariantOf(int screenType)
{
    const auto &t = TouchVariants();
    return screenType >= 0 && screenType < int(t.size()) ? t[size_t(screenType)] : t[0];
}

const TouchVariant *VariantByClass(std::string_view className)
{
    for (const auto &v : TouchVariants())
        if (className == v.className)
            return &v;
    return nullptr;
}

namespace {

LayoutTable columnTable(int cols, int rows)
{
    LayoutTable t{};
    // With 6 columns of 13 rows, key 13 lands in column 1, row 1 and key 14 in column 2, row 13.
    // The product of columns and rows must not exceed kLayoutEntries.
    for (int n = 1; n <= cols * rows; ++n)
        t[size_t(n - 1)] = {(n - 1) / rows + 1, rows - (n - 1) % rows};
    return t;
}

LayoutTable rowTable(int cols, int rows)
{
    LayoutTable t{};
    // With 6 columns, key 6 is column 6 of row 1 and key 7 is column 1 of row 2.
    for (int n = 1; n <= cols * rows; ++n)
        t[size_t(n - 1)] = {(n - 1) % cols + 1, (n - 1) / cols + 1};
    return t;
}

} // namespace

const LayoutTable &DefaultLayout(LayoutKind kind)
{
    // Built once on the first call and kept until the program ends, so callers may hold a pointer
    // to a returned table.
    static const LayoutTable c6x13 = columnTable(6, 13), c11x12 = columnTable(11, 12), c11x9 = columnTable(11, 9),
                             r6x13 = rowTable(6, 13), r11x12 = rowTable(11, 12);
    switch (kind) {
    case LayoutKind::Column11x12: return c11x12;
    case LayoutKind::Column11x9: return c11x9;
    case LayoutKind::Row6x13: return r6x13;
    case LayoutKind::Row11x12: return r11x12;
    case LayoutKind::Column6x13: break;
    }
    return c6x13;
}

ImageSet ImageSetForParams(std::string_view p1213, std::string_view p1214)
{
    if (p1213.empty())
        return {};
    if (p1213 == "1") {
        if (p1214.empty())
            return {363, 104, 55, 12, "Yomb_03_bmp"};
        if (p1214 == "2")
            return {559, 64, 58, 11, "Yomb_10_bmp"};
        // Parameter 1213 "1" with a 1214 other than empty or "2" gives a set whose valid() is
        // false.
        return {};
    }
    if (p1213 == "2")
        return {491, 64, 33, 9, "Volq_03_bmp"};
    if (p1213 == "3")
        return {491, 64, 33, 9, "Sarn_03_bmp"};
    // Still a valid set with 491 slots, but the empty prefix means it names no files.
    return {491, 64, 33, 9, ""};
}

std::string ImageFolder(const std::string &programDir)
{
    const QString dir = common::ResolvePathNoCase(QFile::decodeName(QByteArray::fromStdString(programDir)),
                                                  QStringLiteral("Bmp/Graphic Button Image"));
    std::string out = QFile::encodeName(dir).toStdString();
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

std::string ImageFileName(const std::string &programDir, const std::string &prefix, int n)
{
    char digits[16];
    // The width is a minimum: 7 becomes "0007", while 12345 keeps all five digits.
    std::snprintf(digits, sizeof digits, "%04d", n);
    return ImageFolder(programDir) + prefix + digits + ".bmp";
}

Geometry TouchGeometry(const GeometryInput &in)
{
    Geometry g;
    // Order decides when several flags are set: the big-caption grid wins over 11 x 12, and order
    // taker wins over cashier.
    if (in.bigCaptionModel) {
        g = {6, 13, 108, 59, 377, 1, LayoutKind::Column6x13, {363, 104, 55, 12, "Yomb_03_bmp"}};
    } else if (in.model11x12) {
        g = {11, 12, 68, 62, 277, 25, LayoutKind::Column11x12, {559, 64, 58, 11, "Yomb_10_bmp"}};
    } else if (in.orderTakerLayout) {
        g = {11, 12, 68, 62, 277, 25, LayoutKind::Column11x12, {}};
    } else if (in.cashierLayout) {
        g = {11, 9, 68, 41, 277, 23, LayoutKind::Column11x9, {}};
    } else {
        // 491 slots of 64 x 33; only two colour depths name their files.
        const char *prefix = in.p1213 == "2" ? "Volq_03_bmp" : in.p1213 == "3" ? "Sarn_03_bmp" : "";
        g = {6, 13, 68, 37, 233, 1, LayoutKind::Column6x13, {491, 64, 33, 9, prefix}};
    }
    return g;
}

LayoutKind TablePlanLayout(bool twoLayoutModel, bool model11x12)
{
    return twoLayoutModel || model11x12 ? LayoutKind::Row11x12 : LayoutKind::Row6x13;
}

} // namespace touch
