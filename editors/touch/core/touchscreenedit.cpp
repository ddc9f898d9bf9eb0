// Editing operations of the touch-screen editor on its state: the table plan's
// numbers in the caption, look-up screen 2 (loading, copying, converting between
// the layouts, saving) and the image of a key.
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

// Text that gives no number and negative numbers both come out as "0", and leading zeros are
// dropped, so callers can test the result against "0" alone.
std::string digitsOf(const std::string &text)
{
    const auto v = common::DecimalValue(text);
    return std::to_string(v ? std::max(*v, 0) : 0);
}

} // namespace

// ------------------------------------------------------ table-plan numbers ----

namespace {

// The fixed positions used by the caption setters below depend on these widths, so the two have to
// change together.
int captionWidth(bool big) { return big ? 26 : 16; }

// Right-aligns digits so that the last one stands at position end (1-based), with letter before.
void putRight(std::string &caption, const std::string &digits, size_t end, char letter)
{
    // Needs digits no longer than end, as the subtraction is unsigned, and a caption that reaches
    // start, because replace throws beyond the string. With "12" and end 16 the digits take
    // indexes 14 and 15 and the letter index 13.
    const size_t start = end - digits.size();
    caption.replace(start, digits.size(), digits);
    if (start >= 1)
        caption[start - 1] = letter;
}

} // namespace

// Gives the 1-based table record behind a cell, or 0 for a cell that holds no table. Pages count
// from 0, columns and rows from 1.
int TouchEditorState::TableRecordOfCell(int col, int row, int page) const
{
    const int lc = Layout.cols, lr = Layout.rows;
    const int p = page * lc * lr + (row - 1) * lc + col;
    // Every MaxKeys-th position is the last cell of a page and has no table. The first test also
    // keeps the remainder from dividing by zero.
    if (MaxKeys <= 0 || p % MaxKeys == 0)
        return 0;
    // Takes off the last cells already passed. With a 5 x 4 layout and MaxKeys 20, position 19 is
    // record 19, position 20 gives 0, and the first cell of page 1 is position 21 and record 20.
    return p - p / MaxKeys;
}

int TouchEditorState::TableRecordsHeld() const
{
    // Without the parameter entry the count is 0, which makes TableNumEdtChange refuse the table
    // cells, since their records start at 1.
    const orvik::TParaDat *d = orvik::FindParaDat(jobTables().Para, 5105);
    return d ? d->RecCount : 0;
}

int TouchEditorState::TablePlanPages() const
{
    // Each page holds a table on every cell but its last; the writer knows
    // eight pages.
    const int perPage = MaxKeys - 1;
    if (perPage <= 0)
        return 0;
    // Rounds up so that a partly filled page counts: 45 records at 19 per page give (45 + 18) / 19
    // = 3 pages.
    return std::min(8, (TableRecordsHeld() + perPage - 1) / perPage);
}

// Writes the table number into the selected cells' captions and returns the text the edit box
// should show. That is "0" where a single selected cell can take no table; otherwise the text
// comes back as it was typed.
std::string TouchEditorState::TableNumEdtChange(const std::string &text)
{
    if (ScreenType != TablePlan || KeyTypeIndex != 0)
        return text;
    if (KeySel.single() && SelCol == Cols && SelRow == Rows)
        return "0";
    // A cell whose table record lies beyond the model's count takes no table.
    const int held = TableRecordsHeld();
    if (KeySel.single() && TableRecordOfCell(SelCol, SelRow, LocationPage) > held)
        return "0";
    const size_t width = size_t(captionWidth(BigCaptionModel));
    const std::string digits = digitsOf(text);
    std::string shown = text;
    for (int c = KeySel.left; c <= KeySel.right; ++c)
        for (int r = KeySel.top; r <= KeySel.bottom; ++r) {
            // In a selection of several cells, the ones that can take no table are passed over and
            // the rest still get the number.
            if ((c == Cols && r == Rows) || TableRecordOfCell(c, r, LocationPage) > held)
                continue;
            TBtnData *b = NumToPKeyImgDat(c, r);
            if (!b)
                continue;
            if (digits != "0") {
                std::string caption;
                // The seat and group parts of an existing caption are kept by cutting off only the
                // last four positions. A caption of one to four characters is dropped and replaced
                // by blanks.
                if (b->Caption.size() >= 5)
                    caption = b->Caption.substr(0, width - 4);
                else if (b->Caption.empty())
                    caption = (BigCaptionModel ? std::string("C0         G0             ")
                                               : std::string("C0    G0        ")).substr(0, width - 4);
                caption.resize(width, ' ');
                // Four positions hold the T and up to three digits.
                caption.replace(width - 4, 4, "    ");
                putRight(caption, digits, width, 'T');
                b->Caption = caption;
                b->FontColor = kWhite;
                b->BackColor = EcrCodeToColor(0x1C, ColorDepth);
            } else {
                // Number 0 removes the table together with its seat and group, because the empty
                // caption is what SeatNumEdtChange and GroupNumEdtChange take as a cell without a
                // table.
                b->Caption.clear();
                b->FontColor = 0;
                b->BackColor = kButtonFace;
            }
            b->Used = true;
        }
    Modified = TablesChanged = true;
    return shown;
}

// Sets the seat part at the front of the captions. Only cells that already have a caption are
// changed, so a table number has to be set first.
std::string TouchEditorState::SeatNumEdtChange(const std::string &text)
{
    if (ScreenType != TablePlan || KeyTypeIndex != 0)
        return text;
    if (KeySel.single() && SelCol == Cols && SelRow == Rows)
        return "0";
    // The seat field is three positions wide, C and two digits, so more digits would run into the
    // rest of the caption.
    const std::string digits = digitsOf(text).substr(0, 2);
    std::string shown = text;
    for (int c = KeySel.left; c <= KeySel.right; ++c)
        for (int r = KeySel.top; r <= KeySel.bottom; ++r) {
            if (c == Cols && r == Rows)
                continue;
            TBtnData *b = NumToPKeyImgDat(c, r);
            if (b && !b->Caption.empty()) {
                b->Caption.resize(std::max<size_t>(b->Caption.size(), 3), ' ');
                // The field is blanked before the digits go in, so that a shorter number leaves no
                // old digit behind: C12 changed to 4 becomes C4 and a blank.
                b->Caption.replace(0, 3, "C  ");
                b->Caption.replace(1, digits.size(), digits);
                Modified = TablesChanged = true;
            } else {
                // One cell without a caption is enough to make the box show "0", even if other
                // cells of the selection took the number.
                shown = "0";
            }
        }
    return shown;
}

std::string TouchEditorState::GroupNumEdtChange(const std::string &text)
{
    if (ScreenType != TablePlan || KeyTypeIndex != 0)
        return text;
    if (KeySel.single() && SelCol == Cols && SelRow == Rows)
        return "0";
    std::string digits = digitsOf(text);
    std::string shown = text;
    // Numbers of 32 and more become 31, both in the caption and in the box. This also keeps the
    // number within two digits, which the three positions blanked below rely on.
    if (DecValue(digits, 0) >= 32)
        shown = digits = "31";
    const size_t end = BigCaptionModel ? 13 : 8;
    for (int c = KeySel.left; c <= KeySel.right; ++c)
        for (int r = KeySel.top; r <= KeySel.bottom; ++r) {
            TBtnData *b = NumToPKeyImgDat(c, r);
            if (b && !b->Caption.empty()) {
                // A shorter caption must be extended first, as replace throws when its start lies
                // beyond the end of the string.
                b->Caption.resize(std::max(b->Caption.size(), end), ' ');
                b->Caption.replace(end - 3, 3, "   ");
                putRight(b->Caption, digits, end, 'G');
                Modified = TablesChanged = true;
            } else {
                shown = "0";
            }
        }
    return shown;
}

// Reads back what the three setters wrote for the selected cell. Anything that cannot be read
// stays "0".
void TouchEditorState::DispNumberToEditBox(std::string &table, std::string &seat, std::string &group) const
{
    table = seat = group = "0";
    // The last cell holds no table (its key is the plan's own), and a caption
    // without the table's "T" is no table caption.
    if (SelCol == Cols && SelRow == Rows)
        return;
    auto *self = const_cast<TouchEditorState *>(this);
    const TBtnData *b = self->NumToPKeyImgDat(SelCol, SelRow);
    if (!b || b->Caption.find('T') == std::string::npos)
        return;
    const std::string &cap = b->Caption;
    // The table number is the last field and runs to the caption's end, while seat and group stop
    // at the next blank. A caption with C4, G7 and T12 gives table 12, seat 4 and group 7.
    auto after = [&](char letter, bool toEnd) {
        const size_t at = cap.find(letter);
        if (at == std::string::npos)
            return std::string("0");
        const size_t end = toEnd ? cap.size() : cap.find(' ', at + 1);
        return cap.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    };
    table = after('T', true);
    seat = after('C', false);
    group = after('G', false);
}

// --------------------------------------------------------- look-up screen 2 ----

void TouchEditorState::LoadLkupScreen(int screen)
{
    if (screen < 0 || !LayoutTablePtr)
        return;
    const int r = ScreenKeysPerScreen();
    // SaveLkUpScreenList takes entry k - 1 of this list as the key of slot k, so the list has to
    // start empty and be filled in slot order.
    LkupScrBtnList.BtnDataClear();
    GetKeyMemory();
    const LayoutTable &table = *LayoutTablePtr;
    for (int k = 0; k < MaxKeys && k < kLayoutEntries; ++k) {
        // Screens lie one after another in the line lists, r slots each, and the layout table
        // tells which cell a slot belongs to.
        const size_t slot = size_t(screen) * size_t(r) + size_t(k);
        if (slot >= ScreenKeyLines.size())
            break;
        ReadLkupScreenList(ScreenKeyLines[slot]);
        LayoutCell lc = table[size_t(k)];
        // An entry outside the current grid is sent to cell (0, 0), as columns and rows of the
        // grid count from 1.
        if (lc.col > Cols || lc.row > Rows)
            lc = {0, 0};
        const std::string pos = slot < ScreenPosLines.size() ? ScreenPosLines[slot] : std::string();
        Cell(lc.col, lc.row).SizeCode = uint8_t(SizeDataToBtnType(pos, CellWidth, CellHeight));
        const int key = BtnDataToBtnNum(ScreenKeyLines[slot]);
        // Numbers up to 255 mark a blank key and are held as 0. The original number survives only
        // in the key line, where SaveLkUpScreenList picks it up again.
        Cell(lc.col, lc.row).KeyNo = key <= 255 ? 0 : key;
    }
    ReadLkPluLinkList(screen);
}

// Copies the screen now shown over every screen from start to end, with the bounds in either
// order. The copy is taken from the line lists, not from the grid.
void TouchEditorState::CopyLkupScreenJob(int start, int end)
{
    const bool big = BigCaptionModel && !Model11x12 && !TwoLayoutModel;
    const int blankCode = big ? 0x28 : 0x1D;
    const std::string blankCaption = "N" + std::string(big ? 26 : 16, kNamePad);
    if (end < start)
        std::swap(start, end);
    const int shown = CurLkupScreen;
    for (int t = std::max(start, 0); t <= end; ++t) {
        // The shown screen is the source and must not be rewritten by its own copy.
        if (t == shown)
            continue;
        if (Model11x12)
            MaxKeys = 132;
        if (TwoLayoutModel) {
            // The list must reach both the source and the target screen before either is indexed;
            // added entries start as "00".
            if (ScreenKindList.size() <= size_t(std::max(t, shown)))
                ScreenKindList.resize(size_t(std::max(t, shown)) + 1, "00");
            ScreenKindList[size_t(t)] = ScreenKindList[size_t(shown)];
            MaxKeys = 132;
        }
        // Read only after MaxKeys has been set above, because it is the distance between screens
        // in the lists.
        const size_t n = size_t(MaxKeys);
        for (size_t k = 0; k < n; ++k) {
            const size_t src = size_t(shown) * n + k, dst = size_t(t) * n + k;
            // These are copies rather than references, since the resize below may move the strings
            // of the list.
            std::string text = src < ScreenKeyLines.size() ? ScreenKeyLines[src] : std::string();
            const std::string pos = src < ScreenPosLines.size() ? ScreenPosLines[src] : std::string();
            const size_t c = text.find("\tC");
            // The test looks at the third and fourth characters of the code after the C tag. Keys
            // with "10" there are not duplicated: the target gets a blank key instead, but still
            // at the source's position. The size check keeps the comparison inside the text.
            if (c != std::string::npos && text.size() >= c + 6 && text.compare(c + 4, 2, "10") == 0)
                text = "O92\tB00\tC" + Sw4(blankCode) + "\t" + blankCaption;
            if (ScreenKeyLines.size() <= dst) {
                ScreenKeyLines.resize(dst + 1);
                ScreenPosLines.resize(dst + 1);
                ScreenChangeMarks.resize(dst + 1, "0");
            }
            ScreenKeyLines[dst] = text;
            ScreenPosLines[dst] = pos;
            ScreenChangeMarks[dst] = "1";
        }
        Modified = ButtonsChanged = true;
    }
}

namespace {

// A position text with its height (the W field) taken from cells of height
// `from` to cells of height `to`: (h div from) x to; the rest kept.
std::string convertHeight(const std::string &pos, int from, int to)
{
    std::string out;
    size_t start = 0;
    while (start <= pos.size()) {
        size_t tab = pos.find('\t', start);
        if (tab == std::string::npos)
            tab = pos.size();
        std::string field = pos.substr(start, tab - start);
        if (!field.empty() && field[0] == 'W') {
            const int h = HexValue(std::string_view(field).substr(1), 0);
            // The division comes first and drops the remainder, so heights become whole cells: 130
            // from 62 to 41 gives 2 x 41 = 82. A height below one source cell becomes 0.
            field = "W" + Hex2(h / from * to);
        }
        out += field;
        if (tab < pos.size())
            out += '\t';
        start = tab + 1;
    }
    return out;
}

} // namespace

// Repacks one screen's slots between twelve and nine keys per column. The screen takes 132 slots
// in both layouts, so the base does not depend on the direction.
void TouchEditorState::ConvertLkupScreen(int screen, bool toCashier)
{
    if (screen < 0)
        return;
    const size_t base = size_t(screen) * 132;
    if (ScreenKeyLines.size() < base + 132) {
        ScreenKeyLines.resize(base + 132);
        ScreenPosLines.resize(base + 132);
        ScreenChangeMarks.resize(base + 132, "0");
    }
    // The result is collected apart and written back at the end, because slots move. Going to
    // twelve rows, slot 9 moves to slot 12, which would be overwritten before it was read if done
    // in place.
    std::vector<std::string> keys, pos;
    if (toCashier) {
        // Of every column (12 slots from its bottom row up) the lower nine stay.
        for (size_t col = 0; col < 11; ++col)
            for (size_t j = 0; j < 9; ++j) {
                const size_t slot = base + col * 12 + j;
                keys.push_back(ScreenKeyLines[slot]);
                pos.push_back(convertHeight(ScreenPosLines[slot], 62, 41));
            }
    } else {
        std::string prefix = "O92\tB00\tC";
        // The added keys take the background of the first blank key in the loaded list, so this
        // list should belong to the screen being converted. Without a blank key the default prefix
        // stays.
        for (int i = 0; i < LkupScrBtnList.BtnDataCount(); ++i)
            if (const TBtnData *b = LkupScrBtnList.BtnDataItem(i); b && b->Code == 0) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%2.2x", ColorToEcrCode(b->BackColor, ColorDepth));
                prefix = std::string("O") + hex + "\tB00\tC";
                break;
            }
        // The new keys' caption at the width the job's key record takes (26
        // only where the model's captions are that wide).
        const std::string blank = prefix + Sw4(40) + "\tN" + std::string(size_t(captionWidth(BigCaptionModel)), kNamePad);
        for (size_t col = 0; col < 11; ++col) {
            for (size_t j = 0; j < 9; ++j) {
                const size_t slot = base + col * 9 + j;
                keys.push_back(ScreenKeyLines[slot]);
                pos.push_back(convertHeight(ScreenPosLines[slot], 41, 62));
            }
            for (int row = 10; row <= 12; ++row) {
                keys.push_back(blank);
                // Positions are built from a pitch of 68 across and 62 down. Column index 2 and
                // row 10 give H = 277 + 136 = 413 and V = 25 + 558 = 583.
                pos.push_back("H" + Sw4(277 + 68 * int(col)) + "\tV" + Sw4(25 + 62 * (row - 1)) + "\tI" + Hex2(68) +
                              "\tW" + Hex2(62) + "\tD0000");
            }
        }
    }
    // Going to nine rows fills only the first 99 slots; slots 99 to 131 keep their lines and
    // marks.
    for (size_t i = 0; i < keys.size(); ++i) {
        ScreenKeyLines[base + i] = keys[i];
        ScreenPosLines[base + i] = pos[i];
        ScreenChangeMarks[base + i] = "1";
    }
}

// Gives a key its image in two places: on the button itself and in the image list of whatever the
// key stands for. Each list has its own record of changed entries and its own flag.
void TouchEditorState::LinkImage(int col, int row, int image)
{
    TBtnData *b = NumToPKeyImgDat(col, row);
    if (!b)
        return;
    b->ImageNo = image;
    b->Used = true;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", std::max(image, 0));
    const std::string text = digits;
    auto setAt = [&text](std::vector<std::string> &list, int i) {
        if (i < 0)
            return;
        // Entries added to reach the index are filled with "0000".
        if (list.size() <= size_t(i))
            list.resize(size_t(i) + 1, "0000");
        list[size_t(i)] = text;
    };
    auto mark = [](std::vector<std::string> &changed, const std::string &entry) {
        if (std::find(changed.begin(), changed.end(), entry) == changed.end())
            changed.push_back(entry);
    };
    const int code = Cell(col, row).KeyNo;
    if (ScreenType == TablePlan && TablePlanImages) {
        const int bc = b->Code;
        if (KeyTypeIndex == 0) {
            const int cells = std::max(1, Cols * Rows);
            // The same count as in TableRecordOfCell, but from 0: with 20 cells, code 21 gives 21
            // - 1 - 1 = 19. The change mark below holds the code itself, not this index.
            setAt(TableImageList, bc - bc / cells - 1);
            mark(ChangedTableImages, std::to_string(bc));
            TableImagesChanged = true;
        } else {
            const int lc = std::max(1, Layout.cols), lr = std::max(1, Layout.rows), c = lc * lr;
            // The index rises as the code falls by one row. In a 5 x 4 layout codes 16, 11, 6 and
            // 1 give 0, 1, 2 and 3, and code 21 gives ColourCount + 3. The mark is this index plus
            // one.
            const int i = (bc / c) * ColourCount + (lc * (lr - 1) - bc % c + 1) / lc;
            setAt(ColourImageList, i);
            mark(ChangedColourImages, std::to_string(i + 1));
            ColourImagesChanged = true;
        }
    } else if (InRange(code, LookUpKeyBase, LookUpKeyCount)) {
        setAt(LookUpImageList, code - LookUpKeyBase);
        mark(ChangedLookUpImages, std::to_string(code - LookUpKeyBase));
        LookUpImagesChanged = true;
    } else if (InRange(code, CookingKeyBase, CookingKeyCount)) {
        setAt(CookingImageList, code - CookingKeyBase);
        mark(ChangedCookingImages, std::to_string(code - CookingKeyBase));
        CookingImagesChanged = true;
    } else if (!InRange(code, HardPluBase, HardPluCount)) {
        // The function's record is found by the code it holds in the job; a
        // function without one takes a further record by the function list.
        int record = -1;
        for (size_t i = 0; i < FuncRecordCodes.size() && record < 0; ++i)
            if (!FuncRecordCodes[i].empty() && ReadSw4(FuncRecordCodes[i]) == code)
                record = int(i);
        if (record < 0) {
            const auto &funcs = jobTables().Lists.GButtonFuncList5.items;
            // Starts behind the records the job already has, so that a record held by another
            // function is not taken over.
            for (size_t i = FuncRecordCodes.size(); i < funcs.size() && record < 0; ++i)
                if (DecValue(funcs[i], -1) == code)
                    record = int(i);
        }
        if (record >= 0) {
            setAt(FuncImageList, record);
            mark(ChangedFuncImages, std::to_string(record));
            FuncImagesChanged = true;
        }
    }
    // A PLU key: the image goes to the PLU's own place in the PLU list, found by its code.
    std::string plu = b->SKey;
    // On look-up screen 2 the key itself may carry no PLU code; it is then taken from the linked
    // PLU list by the key's number.
    if (plu.empty() && ScreenType == LookUp2)
        if (const TBtnData *k = LkupPluKeyList.BtnDataItem(LkupPluKeyList.IndexOfCode(code)))
            plu = k->SKey;
    if (!plu.empty()) {
        const auto &codes = jobTables().Lists.PluCodeList.items;
        const auto at = std::find(codes.begin(), codes.end(), plu);
        if (at != codes.end()) {
            // This comes on top of the list chosen above, so one key can update two lists. The
            // mark is the PLU code, not its place in the list.
            setAt(PluImageList, int(at - codes.begin()));
            mark(ChangedPlus, plu);
            PluImagesChanged = true;
        }
    }
    // Set even if no list took the image, since the button has changed and SaveLkUpScreenList
    // writes nothing unless ButtonsChanged is set.
    Modified = ButtonsChanged = true;
}

void TouchEditorState::ToggleImageAlign()
{
    const int n = PreviewImageNo;
    if (n <= 0)
        return;
    if (ImageAlignList.size() < size_t(n))
        ImageAlignList.resize(size_t(n), "00");
    // Image numbers count from 1, the list and the change marks from 0.
    std::string &a = ImageAlignList[size_t(n - 1)];
    a = a == "00" ? "01" : "00";
    const std::string idx = std::to_string(n - 1);
    if (std::find(ChangedImageStyles.begin(), ChangedImageStyles.end(), idx) == ChangedImageStyles.end())
        ChangedImageStyles.push_back(idx);
    Modified = ImageStyleChanged = true;
}

// Writes the grid's keys back to the screen's lines, the reverse of LoadLkupScreen.
void TouchEditorState::SaveLkUpScreenList(int screen)
{
    if (!ButtonsChanged || screen < 0)
        return;
    ButtonsChanged = false;
    // A grid without cells shows none of the screen's keys: its lines stay as read.
    if (Cols <= 0 || Rows <= 0 || KeyGrid.empty())
        return;
    LayoutKind kind = LayoutKind::Column6x13;
    if (TwoLayoutModel) {
        kind = CsChosen ? LayoutKind::Column11x9 : LayoutKind::Column11x12;
        MaxKeys = 132;
    } else if (Model11x12) {
        kind = LayoutKind::Column11x12;
        MaxKeys = 132;
    }
    // Must follow the branches above, which may change MaxKeys. With two layouts the distance
    // between screens stays 132 for the nine-row one too, as ConvertLkupScreen expects.
    const int n = MaxKeys;
    const LayoutTable &table = DefaultLayout(kind);
    for (int k = 1; k <= n && k <= kLayoutEntries; ++k) {
        LayoutCell lc = table[size_t(k - 1)];
        if (lc.col > Cols || lc.row > Rows)
            lc = {0, 0};
        const TTouchCell cell = Cell(lc.col, lc.row);
        TBtnData *b = nullptr;
        // A blank key is stored from its own slot's key; the others by their cell.
        if (cell.KeyNo == 0)
            if (TBtnData *own = LkupScrBtnList.BtnDataItem(k - 1); own && own->Code == 0)
                b = own;
        if (!b)
            b = NumToPKeyImgDat(lc.col, lc.row);
        if (!b)
            continue;
        const size_t slot = size_t(screen) * size_t(n) + size_t(k - 1);
        if (ScreenKeyLines.size() <= slot) {
            ScreenKeyLines.resize(slot + 1);
            ScreenPosLines.resize(slot + 1);
            ScreenChangeMarks.resize(slot + 1, "0");
        }
        // A blank key keeps the code below 256 it was read with.
        int code = cell.KeyNo;
        if (code == 0) {
            // The old line has to be read before it is replaced below, because the grid holds only
            // 0 for a blank key.
            const int held = ReadSw4(TaggedField(ScreenKeyLines[slot], 'C'));
            code = held < 255 ? held : 0;
        }
        ScreenKeyLines[slot] = "O" + ColourHex(KeyRecord, 'O', b->BackColor) + "\tB" + ColourHex(KeyRecord, 'B', b->FontColor)
            + "\tC" + Sw4(code) + "\tN" + BtnCaptionToEdfName(b->Caption, b->Large, CaptionLength);
        ScreenChangeMarks[slot] = "1";
        // The offset is truncated once, after multiplying, so fractions of a cell do not add up
        // across the columns.
        const int x = int(std::trunc((lc.col - 1) * CellWidth)) + OriginX;
        // Rows are counted against V: the highest row number lies at OriginY.
        const int y = int(std::trunc((Rows - lc.row) * CellHeight)) + OriginY;
        int width = 0, height = 0;
        // The upper four bits are the width in cells and the lower four the height, so 0x21 is two
        // cells wide and one high. A code that is no size is stored as 0 by 0.
        if (IsSize(cell.SizeCode)) {
            width = (cell.SizeCode >> 4) * int(std::trunc(CellWidth));
            height = (cell.SizeCode & 15) * int(std::trunc(CellHeight));
        }
        ScreenPosLines[slot] = "H" + Sw4(x) + "\tV" + Sw4(y) + "\tI" + Hex2(width) + "\tW" + Hex2(height) + "\tD"
            + Sw4(b->ImageNo);
    }
}

} // namespace touch
