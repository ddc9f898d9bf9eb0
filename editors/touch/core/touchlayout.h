// Fixed tables of the touch-screen editor: the nine screen variants, the
// seven default layouts, the grid geometry of each kind of model and the
// graphic-button image sets with their file names.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace touch {

// ---- screen variants ----
enum ScreenType { Reg = 0, XZ1Z2 = 1, SignOn = 2, Condiment = 3, LookUp = 4, Reg2 = 5, TablePlan = 6,
                  LookUp2 = 7, TouchColor = 8 };
constexpr int kNoPosRecord = 10001;   // condiment and look-up screens keep no positions

struct TouchVariant {
    const char *className;
    int screenType;
    int keyRecord, posRecord;
    int csKeyRecord, csPosRecord;     // cashier-station records, 0 when none
    int helpContext;
    int captionForm, captionItem;     // (10, form, item)
    int orderTakerItem;               // (10, 200, item) with parameter 1214 "1", 0 when the same
    int cashierItem;                  // (10, 200, item) on the cashier-station layout, 0 when none
    const char *action;               // Edit-menu action
};

const std::array<TouchVariant, 9> &TouchVariants();
// The variant of a screen type (0..8); the REG screen for any other number.
const TouchVariant &VariantOf(int screenType);
// The variant of a class name; nullptr when the name is none of the nine.
const TouchVariant *VariantByClass(std::string_view className);

// ---- default layouts ----
struct LayoutCell {
    int col = 0;
    int row = 0;
};
constexpr int kLayoutEntries = 228;
using LayoutTable = std::array<LayoutCell, kLayoutEntries>;   // entry n-1 for key or position n

enum class LayoutKind { Column6x13, Column11x12, Column11x9, Row6x13, Row11x12 };
// Column tables run column by column from the left, each from its bottom row
// up; row tables row by row from the top, left to right. Entries beyond the
// layout's cells are (0, 0).
const LayoutTable &DefaultLayout(LayoutKind kind);

// ---- graphic-button image sets ----
struct ImageSet {
    int count = 0;
    int width = 0;
    int height = 0;
    int numberFontSize = 0;
    std::string prefix;   // empty: no image files
    bool valid() const { return count > 0; }
};

// The set the graphic-button editor and the picker use, chosen by
// parameters 1213 and 1214.
ImageSet ImageSetForParams(std::string_view p1213, std::string_view p1214);

// The file of image n: folder "Bmp/Graphic Button Image/" of the program
// folder (found ignoring case), the prefix, n as at least four digits, ".bmp".
std::string ImageFolder(const std::string &programDir);
std::string ImageFileName(const std::string &programDir, const std::string &prefix, int n);

// ---- grid geometry ----
struct Geometry {
    int cols = 0, rows = 0;
    double cellWidth = 0, cellHeight = 0;
    int originX = 0, originY = 0;    // left edge of column 1, bottom of the lowest row
    LayoutKind layout = LayoutKind::Column6x13;
    ImageSet images;                 // the set used when graphic images are on
};

struct GeometryInput {
    bool bigCaptionModel = false;
    bool model11x12 = false;
    bool orderTakerLayout = false;
    bool cashierLayout = false;
    std::string p1213;
};
// The first matching row of the geometry table.
Geometry TouchGeometry(const GeometryInput &in);

// The row table of the table plan and colour screen of a model.
LayoutKind TablePlanLayout(bool twoLayoutModel, bool model11x12);

// Fixed text cell sizes and the caption margin of every layout.
constexpr int kCapMargin = 2;
constexpr int kCharWidth = 8, kCharHeight = 16;
constexpr int kLargeCharWidth = 16, kLargeCharHeight = 16;

} // namespace touch
