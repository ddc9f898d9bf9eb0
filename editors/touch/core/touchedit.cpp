// Editing operations of the touch-screen editor on its state: selection, key
// assignment, key sizes, captions, colours and the per-key lists (menu pages,
// clerk keys, macro steps). The panels of the window only call these and show
// the result.
#include "touchstate.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"

#include <algorithm>
#include <cmath>

namespace touch {

using orvik::jobState;
using orvik::jobTables;

namespace {

bool isWideLead(unsigned char lead, unsigned char trail) { return lead > 0xA3 && trail > 0x3F; }

} // namespace

// The width comes from the PLU parameter entry with letter R. Without one it is 0, and PadPluCode
// then returns codes unchanged.
int TouchEditorState::PluCodeWidth() const
{
    for (const auto &e : jobTables().PluParaList)
        if (e.Letter == 'R')
            return e.Width;
    return 0;
}

// Button names in PluBtnList are looked up by padded code, so a bare number must pass through here
// first. At width 5, "12" becomes "00012"; a longer code is not cut.
std::string TouchEditorState::PadPluCode(const std::string &code) const
{
    const int width = PluCodeWidth();
    std::string out = code;
    if (int(out.size()) < width)
        out.insert(0, size_t(width) - out.size(), '0');
    return out;
}

// ----------------------------------------------------------- button data ----

TBtnData *TouchEditorState::NumToPKeyImgDatScreen(int key)
{
    // A hard PLU key shows the PLU behind it. On a menu screen that PLU is the entry of the
    // current menu page at the key's place; elsewhere it is the key's own ordinal, so the key
    // HardPluBase + 4 stands for PLU 5.
    if (InRange(key, HardPluBase, HardPluCount)) {
        std::string code;
        if (JudgePluMenuDisplay(ScreenType)) {
            if (MenuPage >= 0 && MenuPage < 5) {
                const auto &page = MenuList[size_t(MenuPage)];
                const size_t i = size_t(key - HardPluBase);
                code = i < page.size() ? page[i] : std::string();
            }
        } else {
            code = std::to_string(key - HardPluBase + 1);
        }
        if (TBtnData *b = PluBtnList.BtnDataItem(PluBtnList.IndexOfName(PadPluCode(code))))
            return b;
        // A PLU without button data of its own falls back to the data of the hard key itself.
        return HardPluKeyList.BtnDataItem(HardPluKeyList.IndexOfCode(key));
    }
    if (InRange(key, LookUpKeyBase, LookUpKeyCount))
        return LookUpKeyBtnList.BtnDataItem(LookUpKeyBtnList.IndexOfCode(key));
    if (InRange(key, CookingKeyBase, CookingKeyCount))
        return CookingKeyBtnList.BtnDataItem(CookingKeyBtnList.IndexOfCode(key));
    return FuncBtnList.BtnDataItem(FuncBtnList.IndexOfCode(key));
}

TBtnData *TouchEditorState::NumToPKeyImgDatLookUp(int col, int row)
{
    const TLookUpPLUData *item = LookUpPluList.GetItem(LookUpItem);
    // LookUpXYToCnt answers 255 for a cell without a number. The size check turns that into no key
    // as long as the item holds no more than 255 entries.
    const int p = LookUpXYToCnt(col, row);
    if (!item || p < 0 || p >= int(item->Items.size()))
        return nullptr;
    return PluBtnList.BtnDataItem(PluBtnList.IndexOfName(PadPluCode(item->Items[size_t(p)])));
}

TBtnData *TouchEditorState::NumToPKeyImgDat(int col, int row)
{
    // While a screen tab is selected no cell counts as selected, so edits made through this call
    // cannot reach a key. KeyDataOfCell gives the data regardless of the tab.
    if (ScreenTab >= 0)
        return nullptr;
    return KeyDataOfCell(col, row);
}

TBtnData *TouchEditorState::KeyDataOfCell(int col, int row)
{
    // Column 0 and row 0 pass this check, as does everything up to Cols and Rows; only an empty
    // grid or a position outside that range gives null.
    if (col < 0 || row < 0 || col > Cols || row > Rows || KeyGrid.empty())
        return nullptr;
    const int key = Cell(col, row).KeyNo;
    switch (ScreenType) {
    case Condiment:
    case LookUp:
        return NumToPKeyImgDatLookUp(col, row);
    case TablePlan: {
        // Table codes run on over the location pages: with MaxKeys 132, key 5 on page 2 has code 2
        // * 132 + 5 = 269. KeyTypeIndex 0 takes the table's own data, any other value the colour
        // entries.
        const int code = LocationPage * MaxKeys + key;
        TBtnDataList &list = KeyTypeIndex == 0 ? TableBtnList : ColourBtnList;
        return list.BtnDataItem(list.IndexOfCode(code));
    }
    case TouchColor:
        return ColourBtnList.BtnDataItem(ColourBtnList.IndexOfCode(key));
    case LookUp2: {
        // A blank key (code below 256, held as 0) is its own slot's key.
        if (key == 0)
            if (TBtnData *b = LkupScrBtnList.BtnDataItem(LkupSlotOfCell(col, row)); b && b->Code == 0)
                return b;
        // The order of the searches decides which data wins when a code is in several lists: the
        // screen's own keys first, then its PLU keys, then the look-up, cooking and function keys.
        if (TBtnData *b = LkupScrBtnList.BtnDataItem(LkupScrBtnList.IndexOfCode(key)))
            return b;
        if (TBtnData *b = LkupPluKeyList.BtnDataItem(LkupPluKeyList.IndexOfCode(key)))
            return b;
        if (InRange(key, LookUpKeyBase, LookUpKeyCount))
            return LookUpKeyBtnList.BtnDataItem(LookUpKeyBtnList.IndexOfCode(key));
        if (InRange(key, CookingKeyBase, CookingKeyCount))
            return CookingKeyBtnList.BtnDataItem(CookingKeyBtnList.IndexOfCode(key));
        return FuncBtnList.BtnDataItem(FuncBtnList.IndexOfCode(key));
    }
    default:
        return NumToPKeyImgDatScreen(key);
    }
}

// Finds the layout table entry that places a key on this cell; its zero-based index is also the
// index into LkupScrBtnList. The result is -1 when no entry matches or no table is set.
int TouchEditorState::LkupSlotOfCell(int col, int row) const
{
    if (!LayoutTablePtr)
        return -1;
    const LayoutTable &table = *LayoutTablePtr;
    for (int k = 0; k < MaxKeys && k < kLayoutEntries; ++k) {
        LayoutCell lc = table[size_t(k)];
        // An entry outside the grid counts as lying on (0, 0), so it cannot match a cell of the
        // visible grid.
        if (lc.col > Cols || lc.row > Rows)
            lc = {0, 0};
        if (lc.col == col && lc.row == row)
            return k;
    }
    return -1;
}

// The code ranges are tested before the screen type, so a hard PLU, look-up or cooking code keeps
// its name on the table plan and colour screens too. An unknown code gives an empty name, which
// AssignKey uses as its test for a valid key.
std::string TouchEditorState::NumToKeyName(int key) const
{
    const TBtnDataList *list = &FuncBtnList;
    if (InRange(key, HardPluBase, HardPluCount))
        list = &HardPluKeyList;
    else if (InRange(key, LookUpKeyBase, LookUpKeyCount))
        list = &LookUpKeyBtnList;
    else if (InRange(key, CookingKeyBase, CookingKeyCount))
        list = &CookingKeyBtnList;
    else if (ScreenType == TablePlan)
        list = KeyTypeIndex == 0 ? &TableBtnList : &ColourBtnList;
    else if (ScreenType == TouchColor)
        list = &ColourBtnList;
    const TBtnData *b = list->BtnDataItem(list->IndexOfCode(key));
    return b ? b->ListName : std::string();
}

// Turns a cell into the zero-based place of its PLU in the look-up or condiment list, or 255 when
// the cell has no place. The numbering depends on the model and, for look-up screens, on which of
// two page layouts applies.
int TouchEditorState::LookUpXYToCnt(int col, int row) const
{
    // Numbered cells, row-major: rows 1..fullRows whole, then the listed columns of the
    // further rows.
    struct Table {
        int cols;
        int fullRows;
        int partFrom, partTo;     // rows partFrom..partTo hold only columns colFrom..colTo
        int colFrom, colTo;
    };
    // Example with {11, 6, 7, 7, 1, 6}: column 3 of row 7 follows six full rows, so it gets 66 + 0
    // * 6 + 3 - 1 = 68. Column 7 of that row lies outside columns 1 to 6 and gives 255.
    auto number = [&](const Table &t) {
        if (col < 1 || col > t.cols || row < 1)
            return 255;
        if (row <= t.fullRows)
            return (row - 1) * t.cols + col - 1;
        if (row < t.partFrom || row > t.partTo || col < t.colFrom || col > t.colTo)
            return 255;
        const int width = t.colTo - t.colFrom + 1;
        return t.fullRows * t.cols + (row - t.partFrom) * width + col - t.colFrom;
    };
    if (ScreenType == Condiment) {
        if (TwoLayoutModel)
            return number({11, 6, 7, 7, 1, 6});
        // The zeros mean no further rows: row 12 is past partTo 0 and gives 255.
        if (Model11x12)
            return number({11, 11, 0, 0, 0, 0});
        return number({6, 12, 0, 0, 0, 0});
    }
    // Layout A applies unless the page specification names a flag and the item's flag value,
    // masked with the pattern, comes out as 0.
    bool tableA = true;
    if (!orvik::TestFlagCondition(LookUpCondition) && !LookUpPageSpec.empty()) {
        const size_t p = LookUpPageSpec.find('P');
        // The digits before the P are the one-based flag number, 1 when they are unreadable. The
        // pattern starts at the third character, so it follows directly on a one-digit number and
        // its P.
        const int flagNo = DecValue(std::string_view(LookUpPageSpec).substr(0, p), 1);
        const TLookUpPLUData *item = LookUpPluList.GetItem(LookUpItem);
        int flag = 0;
        // A missing item or a flag number outside its list leaves the flag at 0, and the mask then
        // decides on that value.
        if (item && flagNo >= 1 && flagNo <= int(item->Flags.size()))
            flag = item->Flags[size_t(flagNo - 1)];
        const std::string pattern = LookUpPageSpec.size() > 2 ? LookUpPageSpec.substr(2, 8) : std::string();
        tableA = common::MaskFlagBits(Hex2(flag & 0xFF), pattern) != 0;
    }
    if (TwoLayoutModel)
        return number({11, 5, 6, 6, 1, 8});
    if (Model11x12)
        return tableA ? number({11, 7, 8, 12, 4, 11}) : number({11, 10, 11, 11, 1, 7});
    // Both layouts of a model number the same count of places: here 48 + 5 * 3 = 63 and 60 + 3 =
    // 63, above 77 + 5 * 8 = 117 and 110 + 7 = 117. Keep them equal when changing a table, so that
    // one item list fits either layout.
    return tableA ? number({6, 8, 9, 13, 4, 6}) : number({6, 10, 11, 11, 1, 3});
}

// ------------------------------------------------------------- selection ----

bool TouchEditorState::SelectCells(int left, int top, int right, int bottom)
{
    // Without a grid there is nothing to check against and any range is taken. Otherwise all four
    // edges must lie in the grid, and a refused call leaves the old selection as it was.
    if (!KeyGrid.empty() && Cols > 0 && Rows > 0)
        for (int c : {left, right})
            for (int r : {top, bottom})
                if (c < 1 || c > Cols || r < 1 || r > Rows)
                    return false;
    // The corners may come in any order. SelCol and SelRow become the top-left cell, which for a
    // single cell is also the anchor that the size operations start from.
    KeySel = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    SelCol = KeySel.left;
    SelRow = KeySel.top;
    AddMode = false;
    return true;
}

bool TouchEditorState::AssignKey(int code)
{
    // The table plan has fixed key numbers: choosing a key there only moves the selection to the
    // first cell and reports success without marking a change.
    if (ScreenType == TablePlan) {
        SelectCells(1, 1, 1, 1);
        return true;
    }
    // The PLU keys of the look-up screen are tested separately because NumToKeyName does not
    // search their list.
    if (NumToKeyName(code).empty() && LkupPluKeyList.IndexOfCode(code) < 0)
        return false;
    if (SelCol < 0 || SelCol > Cols || SelRow < 0 || SelRow > Rows || KeyGrid.empty())
        return false;
    Cell(SelCol, SelRow).KeyNo = code;
    Modified = ButtonsChanged = true;
    AddMode = false;
    return true;
}

// ------------------------------------------------------------------ sizes ----

bool TouchEditorState::TableRowsHit(int top) const
{
    // The cashier layout puts eight rows above the grid, so the same seven table rows 1 to 7 are
    // rows 9 to 15 there.
    if (CsLayout)
        return top >= 9 && top <= 15;
    if (OtLayout)
        return top >= 1 && top <= 7;
    return true;
}

// Builds the size codes the model knows, then narrows them by screen type and selection.
// SizeButton accepts nothing outside this list, so a size must be offered here before it can be
// set.
std::vector<int> TouchEditorState::SizesOffered() const
{
    auto sizes = [](std::initializer_list<int> l) { return std::vector<int>(l); };
    const bool bigRow = BigCaptionModel || jobState().PluGFieldUsed;
    const bool smallRow = TwoLayoutModel || Model11x12;
    std::vector<int> model;
    if (bigRow && smallRow)
        model = KeySel.single() ? sizes({0x11, 0x12, 0x13, 0x21, 0x22, 0x31}) : sizes({0x11, 0x12, 0x13, 0x21, 0x22});
    else if (bigRow)
        model = sizes({0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24});
    else if (smallRow)
        model = sizes({0x11, 0x12, 0x13, 0x21, 0x22, 0x31});
    else
        for (int w = 1; w <= 3; ++w)
            for (int h = 1; h <= 6; ++h)
                model.push_back(16 * w + h);

    if (KeySel.single()) {
        if (ScreenTab >= 0)
            return {};
        if (ScreenType == Condiment || ScreenType == LookUp || ScreenType == TouchColor)
            return {};
        if (ScreenType == TablePlan) {
            // Table sizes need the image option and the table key type. The bottom-right cell is
            // left out because the size list holds no entry for it.
            if (!TablePlanImages || KeyTypeIndex != 0 || (SelCol == Cols && SelRow == Rows))
                return {};
            return Model11x12 ? sizes({0x11, 0x12, 0x13, 0x21, 0x22, 0x31})
                              : sizes({0x11, 0x12, 0x13, 0x21, 0x22, 0x14, 0x23, 0x24});
        }
        return model;
    }
    if (ScreenType == Condiment || ScreenType == LookUp || ScreenType == TouchColor)
        return {};
    if (ScreenType == TablePlan) {
        if (!TablePlanImages)
            return {};
        std::erase_if(model, [&](int s) {
            return Model11x12 ? (s == 0x14 || s == 0x23 || s == 0x24) : s == 0x31;
        });
    }
    // A size stays only if at least one key of it fits in the selection and in the grid. For
    // columns 2 to 3 of one row, 0x21 stays while 0x31 and 0x12 go.
    std::erase_if(model, [&](int s) {
        const int w = s >> 4, h = s & 15;
        return KeySel.right - KeySel.left + 1 < w || KeySel.left + w - 1 > Cols || KeySel.bottom - KeySel.top + 1 < h
            || KeySel.top + h - 1 > Rows;
    });
    return model;
}

// Each page has one entry fewer than the grid has cells, since the last cell is not stored. On an
// 11 x 12 layout a page takes 131 entries, so cell (1, 1) of page 1 is at 131 and cell (2, 3) of
// page 0 at 23.
int TouchEditorState::TableSizeIndex(int c, int r, int page) const
{
    return page * (Layout.cols * Layout.rows - 1) + (r - 1) * Layout.cols + c - 1;
}

void TouchEditorState::LoadTablePlanSizes(int location, bool tables)
{
    if (!LayoutTablePtr || KeyGrid.empty())
        return;
    const int cells = Cols * Rows;
    // Position p is one-based in the layout table. Positions past the table or placed outside the
    // grid give null, so the loop below can skip them.
    auto cellOf = [&](int p) -> TTouchCell * {
        if (p < 1 || p > int(LayoutTablePtr->size()))
            return nullptr;
        const LayoutCell lc = (*LayoutTablePtr)[size_t(p - 1)];
        if (lc.col < 1 || lc.row < 1 || lc.col > Cols || lc.row > Rows)
            return nullptr;
        return &Cell(lc.col, lc.row);
    };
    for (int p = 1; p < cells; ++p) {
        TTouchCell *c = cellOf(p);
        if (!c)
            continue;
        int size = 0x11;
        if (tables) {
            // A location's entries follow each other, its last (CLEAR) cell left out.
            const size_t at = size_t(std::max(location, 0)) * size_t(cells - 1) + size_t(p - 1);
            // The list holds decimal text: "34" is 0x22, a key of 2 x 2. Missing or unreadable
            // entries become single cells, as do all cells when tables is false.
            if (at < TableSizeList.size())
                size = DecValue(TableSizeList[at], 0x11);
        }
        c->SizeCode = uint8_t(size);
    }
    if (TTouchCell *last = cellOf(cells))
        last->SizeCode = 0x11;
}

// Breaks a key up into single cells. It must be called with the key's anchor, the bottom-left
// cell: 0x23 at (4, 6) frees columns 4 to 5 and rows 4 to 6. Covered cells hold 0 and have no size
// of their own, so they go through ResSelKeyTyp.
void TouchEditorState::ResKeyTyp(int col, int row)
{
    const int code = Cell(col, row).SizeCode;
    if (!IsSize(code))
        return;
    const int w = code >> 4, h = code & 15;
    const bool sizes = ScreenType == TablePlan && TablePlanImages;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            const int c = col + i, r = row - j;
            if (c < 1 || c > Cols || r < 1 || r > Rows)
                continue;
            Cell(c, r).SizeCode = 17;
            // The stored size list follows the grid cell by cell, otherwise the old size would
            // return when the page is loaded again.
            if (sizes) {
                const int idx = TableSizeIndex(c, r, LocationPage);
                if (idx >= 0 && idx < int(TableSizeList.size()))
                    TableSizeList[size_t(idx)] = "17";
            }
        }
}

// Finds the larger key that covers a cell and breaks it up. Its anchor can only be in the same
// column or further left, and in the same row or further down, so only that quarter is searched.
// Cell (3, 4) is covered by 0x22 at (2, 5), which spans columns 2 to 3 and rows 4 to 5.
void TouchEditorState::ResSelKeyTyp(int col, int row)
{
    for (int i = col; i >= 1; --i)
        for (int j = row; j <= Rows; ++j) {
            const int code = Cell(i, j).SizeCode;
            if (!IsSize(code) || code == 0x11)
                continue;
            const int w = code >> 4, h = code & 15;
            if (i <= col && col <= i + w - 1 && j - h + 1 <= row && row <= j) {
                ResKeyTyp(i, j);
                break;
            }
        }
}

// Clears the area for a key of w x h that extends right and up from the anchor in SelCol and
// SelRow. It does not write the new size: on success every cell of the area holds 0 and the caller
// has to set the anchor.
bool TouchEditorState::BtnSizeChange(int w, int h)
{
    // The key and its anchor inside the grid.
    if (w < 1 || h < 1 || SelCol < 1 || SelRow < 1 || SelCol > Cols || SelRow > Rows || SelCol + w - 1 > Cols
        || SelRow - h + 1 < 1 || KeyGrid.empty())
        return false;
    // Cells with code 255 cannot be part of a key. They are looked for in a pass of their own, so
    // a refusal leaves the grid untouched.
    for (int c = SelCol; c < SelCol + w; ++c)
        for (int r = SelRow - h + 1; r <= SelRow; ++r)
            if (Cell(c, r).SizeCode == 255)
                return false;
    for (int c = SelCol; c < SelCol + w; ++c)
        for (int r = SelRow - h + 1; r <= SelRow; ++r) {
            // Keys that reach into the area are broken up whole, including their cells outside it;
            // otherwise those cells would stay covered by a key that no longer exists.
            if (Cell(c, r).SizeCode == 0)
                ResSelKeyTyp(c, r);
            if (Cell(c, r).SizeCode != 17)
                ResKeyTyp(c, r);
        }
    const bool sizes = ScreenType == TablePlan && TablePlanImages;
    for (int c = SelCol; c < SelCol + w; ++c)
        for (int r = SelRow - h + 1; r <= SelRow; ++r) {
            Cell(c, r).SizeCode = 0;
            if (sizes) {
                const int idx = TableSizeIndex(c, r, LocationPage);
                if (idx >= 0 && idx < int(TableSizeList.size()))
                    TableSizeList[size_t(idx)] = "0";
            }
        }
    return true;
}

void TouchEditorState::setTileSize(int col, int row, int w, int h)
{
    // BtnSizeChange reads its anchor from the selection, so the selection is moved for the call
    // and put back afterwards, whether or not the size was taken.
    const int saveCol = SelCol, saveRow = SelRow;
    SelCol = col;
    SelRow = row;
    if (BtnSizeChange(w, h)) {
        // This has to follow BtnSizeChange, which has just set the anchor to 0 along with the rest
        // of the area.
        Cell(col, row).SizeCode = uint8_t(16 * w + h);
        if (ScreenType == TablePlan && TablePlanImages) {
            const int idx = TableSizeIndex(col, row, LocationPage);
            if (idx >= 0 && idx < int(TableSizeList.size()))
                TableSizeList[size_t(idx)] = std::to_string(16 * w + h);
            TablesChanged = true;
        }
        Modified = ButtonsChanged = PositionsChanged = true;
    }
    SelCol = saveCol;
    SelRow = saveRow;
}

bool TouchEditorState::SizeButton(int w, int h)
{
    const int code = 16 * w + h;
    const std::vector<int> offered = SizesOffered();
    if (std::find(offered.begin(), offered.end(), code) == offered.end())
        return false;
    // Single cells take their own path because they only break up larger keys and need no free
    // area.
    if (code == 0x11) {
        T11BtnClick();
        return true;
    }
    if (KeySel.single()) {
        // setTileSize returns nothing but sets Modified on success. The flag is cleared to read
        // that result and then joined with its earlier value, so a pending change is not lost.
        const bool before = Modified;
        Modified = false;
        setTileSize(SelCol, SelRow, w, h);
        const bool done = Modified;
        Modified = Modified || before;
        return done;
    }
    // Lays keys side by side from the top left, each anchored at its bottom row. For columns 1 to
    // 5 and rows 1 to 4 with 2 x 2 keys the anchors are columns 1 and 3 in rows 2 and 4; column 5
    // is left alone.
    for (int c = KeySel.left; c + w - 1 <= KeySel.right; c += w)
        for (int r = KeySel.top + h - 1; r <= KeySel.bottom; r += h)
            setTileSize(c, r, w, h);
    return true;
}

void TouchEditorState::T11BtnClick()
{
    const bool sizes = ScreenType == TablePlan && TablePlanImages;
    for (int c = KeySel.left; c <= KeySel.right; ++c)
        for (int r = KeySel.top; r <= KeySel.bottom; ++r) {
            if (c < 1 || c > Cols || r < 1 || r > Rows)
                continue;
            const int code = Cell(c, r).SizeCode;
            if (code == 255)
                return;
            // A covered cell leads to the key over it, an anchor is broken up directly. Either way
            // the key goes back to single cells even where it reaches beyond the selection.
            if (code == 0)
                ResSelKeyTyp(c, r);
            else if (code != 0x11)
                ResKeyTyp(c, r);
        }
    if (SelCol >= 1 && SelCol <= Cols && SelRow >= 1 && SelRow <= Rows)
        Cell(SelCol, SelRow).SizeCode = 17;
    if (sizes) {
        const int idx = TableSizeIndex(SelCol, SelRow, LocationPage);
        if (idx >= 0 && idx < int(TableSizeList.size()))
            TableSizeList[size_t(idx)] = "17";
        TablesChanged = true;
    }
    Modified = ButtonsChanged = PositionsChanged = true;
}

// ---------------------------------------------------------------- caption ----

std::string TouchEditorState::BtnCapEditChange(const std::string &input, int &caret, bool &beeped)
{
    // Checks an edited caption, adjusts it for kanji mode 99 and stores it in the selected key.
    // The returned text and caret replace those of the edit field. With several cells selected the
    // input comes back unchanged and is not stored.
    beeped = false;
    if (!KeySel.single())
        return input;
    std::string text = input;
    int pos = caret;
    // When the filter refuses the input, its text and caret are handed back and the key keeps its
    // old caption.
    if (!orvik::FilterEcrText(text, pos)) {
        beeped = true;
        caret = pos;
        return text;
    }
    const auto &st = jobState();
    if (st.KanjiMode == 99 && text.size() >= 2) {
        const char mark = st.DoubleWidthChar;
        const int m = CaptionLength;
        auto wideAt = [&](int i) {
            return i >= 0 && i + 1 < int(text.size())
                && isWideLead(static_cast<unsigned char>(text[size_t(i)]), static_cast<unsigned char>(text[size_t(i + 1)]));
        };
        // A double-width mark needs a blank after it. In a full caption there is no room for that
        // blank, so the mark is taken off again.
        if (int(text.size()) == m && pos >= 3 && wideAt(pos - 3) && text.back() == mark)
            text.pop_back();
        // A mark just typed behind a wide character gets its blank at once: with the caret at 3
        // the text becomes four bytes and the caret moves to 4, behind the blank.
        if (int(text.size()) >= 3 && int(text.size()) <= m - 1 && pos >= 3 && text[size_t(pos - 1)] == mark
            && wideAt(pos - 3)) {
            text.insert(size_t(pos), 1, ' ');
            ++pos;
        }
        // No character may cross the end of the first 8 bytes.
        std::string rebuilt;
        size_t i = 0;
        while (i < text.size()) {
            // A wide character with mark and blank is one unit of four bytes and crosses byte 8
            // when it starts at 5, 6 or 7. Starting at 6, two blanks are put in and the unit
            // begins at 8; the caret moves along while it is below m - 1.
            const bool wide = wideAt(int(i));
            if (wide && i + 3 < text.size() && text[i + 2] == mark && text[i + 3] == ' ') {
                while (rebuilt.size() >= 5 && rebuilt.size() < 8) {
                    rebuilt += ' ';
                    if (pos < m - 1)
                        ++pos;
                }
                rebuilt.append(text, i, 4);
                i += 4;
            } else if (wide) {
                // A plain pair takes two bytes, so it can only cross the boundary when seven bytes
                // are already written.
                if (rebuilt.size() == 7)
                    rebuilt += ' ';
                rebuilt.append(text, i, 2);
                i += 2;
            } else {
                rebuilt += text[i++];
            }
        }
        text = rebuilt;
    }
    if (TBtnData *b = NumToPKeyImgDat(SelCol, SelRow)) {
        b->Caption = text;
        // A large name keeps its mark in the last byte, so a caption that fills CaptionLength
        // leaves no room for it and cannot be large.
        if (int(text.size()) >= CaptionLength)
            BtnCapLargeFalse(*b);
        b->Used = true;
        Modified = ButtonsChanged = true;
    }
    caret = pos;
    return text;
}

bool TouchEditorState::LargeBtnClick()
{
    TBtnData *b = NumToPKeyImgDat(SelCol, SelRow);
    if (!b)
        return false;
    // A caption of full length can only lose its large setting. The call still reports success
    // because the key had data.
    if (int(b->Caption.size()) >= CaptionLength) {
        BtnCapLargeFalse(*b);
        return true;
    }
    b->Large = !b->Large;
    b->Used = true;
    Modified = ButtonsChanged = true;
    return true;
}

// ---------------------------------------------------------------- colours ----

// One colour of every key of the selection that has button data and a size,
// or of the selected screen tab; true when anything took it.
bool TouchEditorState::colourSelection(ColorRef TBtnData::*field, std::array<ColorRef, 15> &screens, ColorRef c,
                                       bool *saw121)
{
    // With a screen tab selected NumToPKeyImgDat gives null for the cells, so the loop changes no
    // key and the colour goes to the tab further down.
    bool changed = false;
    for (int col = KeySel.left; col <= KeySel.right; ++col)
        for (int row = KeySel.top; row <= KeySel.bottom; ++row) {
            if (col < 0 || col > Cols || row < 0 || row > Rows)
                continue;
            TBtnData *b = NumToPKeyImgDat(col, row);
            // Cells with size 0 lie under a larger key; that key takes the colour through its
            // anchor cell.
            if (!b || Cell(col, row).SizeCode == 0)
                continue;
            b->*field = c;
            b->Used = true;
            changed = true;
            if (saw121 && b->Code == 121)
                *saw121 = true;
        }
    if (CsLayout && ScreenTab >= 1 && ScreenTab <= 14) {
        screens[size_t(ScreenTab)] = c;
        ScreenColourChanged[size_t(ScreenTab)] = true;
        changed = true;
    }
    if (changed) {
        Modified = true;
        if (ScreenType == TablePlan || ScreenType == TouchColor)
            TableColoursChanged = true;
        else
            ButtonsChanged = true;
    }
    return changed;
}

bool TouchEditorState::FontColorChosen(ColorRef colour)
{
    // Going to the register code and back replaces the chosen colour with the one the register can
    // store at this depth, so the editor shows what will be saved.
    const ColorRef c = EcrCodeToColor(ColorToEcrCode(colour, ColorDepth), ColorDepth);
    bool recolourTables = false;
    const bool changed = colourSelection(&TBtnData::FontColor, ScreenFontColor, c, &recolourTables);
    if (recolourTables && (ScreenType == TablePlan || ScreenType == TouchColor)) {
        // Code 121 colours every table that has a caption, on all eight pages.
        int counter = 0;
        for (int page = 0; page < 8; ++page)
            for (int n = 1; n <= Cols * Rows; ++n) {
                ++counter;
                // The counter runs on over the pages, and each multiple of MaxKeys is passed over.
                // When MaxKeys equals the number of cells, that is the last cell of every page.
                if (MaxKeys > 0 && counter % MaxKeys == 0)
                    continue;
                TBtnData *b = TableBtnList.BtnDataItem(TableBtnList.IndexOfCode(page * MaxKeys + n));
                if (b && !b->Caption.empty()) {
                    b->FontColor = c;
                    b->Used = true;
                }
            }
    }
    return changed;
}

bool TouchEditorState::BackColorChosen(ColorRef colour)
{
    const bool imageControls = jobState().PluGFieldUsed && GButtonOptions[8] && ScreenType != XZ1Z2
        && ScreenType != TablePlan && ScreenType != TouchColor;
    // With an image in the preview the colour belongs to that image's style and the selected keys
    // stay as they are.
    if (imageControls && PreviewImageNo > 0) {
        const size_t i = size_t(PreviewImageNo - 1);
        // Images are numbered from 1 and the list from 0. Choosing image 3 with an empty list
        // makes three entries, the first two with the default, and sets entry 2.
        if (ImageBackList.size() <= i)
            ImageBackList.resize(i + 1, "92");
        ImageBackList[i] = ColorToEcrHex(colour, ColorDepth);
        const std::string idx = std::to_string(i);
        // An image is listed once however often its colour changes.
        if (std::find(ChangedImageStyles.begin(), ChangedImageStyles.end(), idx) == ChangedImageStyles.end())
            ChangedImageStyles.push_back(idx);
        Modified = ImageStyleChanged = true;
        return true;
    }
    return colourSelection(&TBtnData::BackColor, ScreenBackColor, EcrCodeToColor(ColorToEcrCode(colour, ColorDepth), ColorDepth),
                    nullptr);
}

// ------------------------------------------------------- per-key lists ----

void TouchEditorState::PluCodeChosen(const std::string &code)
{
    if (!SelInGrid())
        return;
    const int key = Cell(SelCol, SelRow).KeyNo;
    if (!InRange(key, HardPluBase, HardPluCount) || MenuPage < 0 || MenuPage >= 5)
        return;
    // A model without the menu record keeps a hard PLU key's PLU by its place.
    if (orvik::FindParaIndex(214) < 0)
        return;
    // A page the job had no lines for, or too short, is made up to the key's place.
    auto &page = MenuList[size_t(MenuPage)];
    // The place in the page follows from the key number, not from the cell, so moving a key takes
    // its PLU along.
    const size_t place = size_t(key - HardPluBase);
    if (MenuPageSize > 0 && place >= size_t(MenuPageSize))
        return;
    // Places between the old end and this key are filled with "0", the same text that stands for
    // no code below.
    if (page.size() <= place)
        page.resize(place + 1, "0");
    page[place] = code.empty() ? std::string("0") : code;
    MenuLoaded[size_t(MenuPage)] = true;
    MenuChanged[size_t(MenuPage)] = true;
    Modified = true;
}

void TouchEditorState::ClerkChosen(int index)
{
    if (!SelInGrid())
        return;
    const int key = Cell(SelCol, SelRow).KeyNo;
    if (!InRange(key, ClerkKeyBase, ClerkKeyCount))
        return;
    const auto &codes = jobTables().Lists.ClerkCodeList.items;
    // The first entry of the code list is skipped, so index 0 means entry 1 and a negative index
    // counts as 0. An index past the end or an unreadable code gives clerk 1.
    const size_t i = size_t(std::max(index, 0)) + 1;
    const int code = i < codes.size() ? DecValue(codes[i], 1) : 1;
    const size_t slot = size_t(key - ClerkKeyBase);
    if (slot < ClerkKeyTable.size())
        ClerkKeyTable[slot] = code;
    ClerkKeysChanged = Modified = true;
}

void TouchEditorState::SvArgRgtLbx(const std::vector<std::string> &stepNames)
{
    if (!SelInGrid())
        return;
    const int key = Cell(SelCol, SelRow).KeyNo;
    if (MacroCount >= 1 && InRange(key, MacroBase, MacroCount)) {
        // A macro is stored as M and then five characters for each step, the number low byte first
        // and a slash. Steps 0x0102 and an unknown name give "M0201/0000/".
        std::string text = "M";
        for (const std::string &name : stepNames) {
            int number = 0;
            for (const auto &[t, n] : MacroNameList)
                if (t == name) {
                    number = n;
                    break;
                }
            text += Sw4(number) + "/";
        }
        // Fills up to MacroSteps steps. With three, the length goes 1, 6, 11, 16, and 16 is the
        // first that is not below 15. A longer list of steps is not cut.
        while (int(text.size()) < 5 * MacroSteps)
            text += "0000/";
        const size_t slot = size_t(key - MacroBase);
        // Keys before this one that have no text yet get empty entries, so the list index stays
        // equal to the key's place.
        if (MacroKeyList.size() <= slot)
            MacroKeyList.resize(slot + 1);
        MacroKeyList[slot] = text;
    }
    MacroKeysChanged = Modified = true;
}

} // namespace touch
