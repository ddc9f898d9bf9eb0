// The job reader of the touch-screen editor: one pass over the job that hands
// each record line to the list it belongs to, and the completion of missing
// look-up screens. Lines are placed by their record numbers, so a job whose
// lines skip a number keeps every other key in its own cell.
#include "touchstate.h"

#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/merge.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/plufilterfields.h"
#include "app/core/presetline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace touch {

using orvik::jobState;
using orvik::jobTables;

namespace {

// Record numbers beyond this are no place of any list.
constexpr int kMaxRecordNumber = 65536;

// Puts value at entry n - 1, growing the list with fill as needed.
void putAt(std::vector<std::string> &list, int n, std::string_view value, const std::string &fill = {})
{
    // The upper limit keeps a damaged record number from growing a list without bound; numbers
    // outside 1 to kMaxRecordNumber are dropped silently.
    if (n < 1 || n > kMaxRecordNumber)
        return;
    // Entries skipped on the way get the fill: putting number 5 into a list of two makes entries 3
    // and 4 equal to fill, so later lookups by number stay aligned.
    if (list.size() < size_t(n))
        list.resize(size_t(n), fill);
    list[size_t(n - 1)].assign(value);
}

std::string sizeFields(double cellWidth, double cellHeight)
{
    // The cell sizes are doubles and are rounded to the nearest whole number before they are
    // written. The text begins with a tab, so it can be appended straight to a record's data.
    return "\tI" + Hex2(int(std::lround(cellWidth))) + "\tW" + Hex2(int(std::lround(cellHeight))) + "\t";
}

class ProgressStep {
public:
    // Updates the progress bar about once per hundredth of the lines: 250 lines give a step of 2,
    // and fewer than 200 give a step of 1. The minimum of 1 also keeps the modulo in at() from
    // dividing by zero.
    explicit ProgressStep(size_t total)
        : total_(total), step_(std::max<size_t>(1, total / 100))
    {
        jobState().Progress.range(0, int(total));
    }
    // Runs on every way out of the scope, so the bar also goes back to 0 when an EdfIoError ends
    // the read early.
    ~ProgressStep() { jobState().Progress.position(0); }
    void at(size_t i) const
    {
        if (i % step_ == 0)
            jobState().Progress.position(int(i));
    }

private:
    size_t total_;
    size_t step_;
};

} // namespace

// Clears the lists it owns, walks the job once, then pads what the job left short. It returns 0,
// or SetupJobError when an EdfIoError is caught; in that case the padding after the try block is
// skipped and the lists keep whatever was read so far. KeyLines and PosLines are not cleared here,
// so what they hold at the call is overwritten by number or kept.
int TouchEditorState::ReadEdf()
{
    for (auto &m : MenuList)
        m.clear();
    MenuLoaded.fill(false);
    MacroKeyList.clear();
    // The look-up screens' slots are read from the job at the open and when
    // the job is shown anew; a layout switch keeps those it holds.
    const bool readScreens = !LayoutSwitching || RereadScreens;
    if (readScreens) {
        ScreenKeyLines.clear();
        ScreenChangeMarks.clear();
        ScreenPosLines.clear();
        ScreenKindList.clear();
    }
    // The table is sized before the pass because the 308 branch writes by index and does not grow
    // it. A negative count is taken as 0, since it would turn into a huge size_t.
    ClerkKeyTable.assign(size_t(std::max(0, ClerkKeyCount)), 0);
    ClerkKeysLoaded = true;
    PluGroupList.clear();
    PluCategoryList.clear();
    PluKpList.clear();
    FuncRecordCodes.clear();
    LookUpPluList.Clear();
    LkupScrBtnList.BtnDataClear();
    jobRecords_.clear();

    const bool twoLayout = TwoLayoutModel;
    // Taken once before the pass, so the slot arithmetic keeps the same divisor even though the
    // first kind mark below may change MaxKeys and CsChosen.
    const int r = ScreenKeysPerScreen();
    // A macro with no steps set: "M" followed by "0000/" once per step, so two steps give
    // "M0000/0000/".
    const std::string blankMacro = "M" + [&] {
        std::string s;
        for (int i = 0; i < MacroSteps; ++i)
            s += "0000/";
        return s;
    }();

    try {
        orvik::EdfLines lines(EdfFile);
        if (!lines.exists())
            throw orvik::EdfIoError("missing job file");

        // The look-up PLUs are gathered in a pass of their own because the main pass has no branch
        // for 7004 on this screen. Their count later decides how many screens there should be.
        if (ScreenType == LookUp2)
            for (std::string_view line : lines) {
                const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
                if (rec.FileCode == 7004)
                    LookUpPluList.AddFromLine(rec.Data, 7004);
            }

        const bool tableScreen = ScreenType == TablePlan || ScreenType == TouchColor;
        const bool regLike = ScreenType == Reg || ScreenType == Reg2 || ScreenType == LookUp2;
        const int s = CurLkupScreen;
        const orvik::PluFilterFields filterFields(jobTables().PluParaList);
        bool firstKindSeen = false;
        int screenLineCount = 0;
        ProgressStep progress(lines.size());
        orvik::TPresetDat rec;
        for (size_t i = 0; i < lines.size(); ++i) {
            progress.at(i);
            orvik::ParsePresetLine(lines[i], rec);
            const int code = rec.FileCode;
            const std::string &data = rec.Data;
            // Remembers which key, position and 5122 records the job itself contains, under the
            // same keys that PendingKey gives for noted records.
            if (code == KeyRecord || code == PosRecord || code == 5122)
                jobRecords_.insert(orvik::PendingKey(code, lines[i]));

            // Records 9 to 22 of 5106 fill colour entries 1 to 14. There is no continue here,
            // because 5106 is also the position record of the table screens and the line must
            // still reach that branch.
            if (CsLayout && code == 5106 && rec.RecNo >= 9 && rec.RecNo <= 22) {
                const int n = rec.RecNo - 8;
                bool hasB = false, hasO = false;
                const std::string_view b = TaggedField(data, 'B', &hasB), o = TaggedField(data, 'O', &hasO);
                // A colour is replaced only when its field is present, so a record with just one
                // of the two leaves the other colour as it was.
                if (hasB)
                    ScreenFontColor[size_t(n)] = EcrHexToColor(b, 0, ColorDepth);
                if (hasO)
                    ScreenBackColor[size_t(n)] = EcrHexToColor(o, EcrCodeToColor(0x92, ColorDepth), ColorDepth);
            }

            if (code == KeyRecord) {
                if (ScreenType == Condiment || ScreenType == LookUp) {
                    LookUpPluList.AddFromLine(data, KeyRecord);
                } else if (ScreenType == LookUp2) {
                    // Counts the job's own screen lines. Zero at the end tells
                    // completeLookUpScreens that KeyLines and PosLines received nothing from the
                    // job either.
                    ++screenLineCount;
                    if (readScreens) {
                        std::string stored = data;
                        if (twoLayout) {
                            // On a two-layout model a key line can end in a kind mark. For data
                            // ending in a tab and "F01", the kind is "01" and the stored line is
                            // cut before the tab, so the slots hold plain key data and the kind is
                            // kept once per screen.
                            const size_t f = stored.find("\tF");
                            if (f != std::string::npos) {
                                const std::string kind = stored.substr(f + 2);
                                stored.resize(f);
                                // With 99 keys per screen, records 1 to 99 belong to screen 1 and
                                // record 100 to screen 2. A record number below 1 gives screen 0,
                                // which putAt drops.
                                const int screen = rec.RecNo >= 1 ? (rec.RecNo - 1) / r + 1 : 0;
                                putAt(ScreenKindList, screen, kind, "00");
                                ScreenKindsLoaded = true;
                                // The first kind mark met chooses the grid for the whole editor:
                                // "01" means 99 keys and caption item 9, anything else 132 keys
                                // and item 8. A layout switch has already made this choice, so it
                                // must not be overridden here.
                                if (!firstKindSeen && !LayoutSwitching) {
                                    firstKindSeen = true;
                                    CsChosen = kind == "01";
                                    MaxKeys = CsChosen ? 99 : 132;
                                    CaptionForm = 200;
                                    CaptionItem = CsChosen ? 9 : 8;
                                }
                            }
                        }
                        putAt(ScreenKeyLines, rec.RecNo, stored);
                        // "0" marks a slot that matches the job and need not be written; "1" marks
                        // one that waits for the next save.
                        putAt(ScreenChangeMarks, rec.RecNo, "0", "0");
                        ScreenLinesLoaded = true;
                        // The first screen's records also go to KeyLines, which is what
                        // ReadLkupScreenList reads after the pass.
                        if (rec.RecNo >= 1 && rec.RecNo <= r)
                            putAt(KeyLines, rec.RecNo, data);
                    } else if (rec.RecNo >= 1 && rec.RecNo <= r) {
                        // During a layout switch the job line only supplies the record number; the
                        // text comes from the slots held in memory, so unsaved changes survive.
                        // With 99 keys per screen, record 3 of screen index 1 is slot 1 * 99 + 2 =
                        // 101.
                        const size_t slot = size_t(s) * size_t(r) + size_t(rec.RecNo - 1);
                        putAt(KeyLines, rec.RecNo, slot < ScreenKeyLines.size() ? ScreenKeyLines[slot] : std::string());
                    }
                } else {
                    std::string keyData = data;
                    // With table images on, a table line without a size field gets the current
                    // cell size, so later code finds one on each line read here.
                    if (tableScreen && TablePlanImages && keyData.find("\tI") == std::string::npos)
                        keyData += sizeFields(Layout.cellWidth, Layout.cellHeight);
                    putAt(KeyLines, rec.RecNo, keyData);
                }
                continue;
            }
            if (code == PosRecord) {
                if (ScreenType == LookUp2) {
                    if (readScreens) {
                        putAt(ScreenPosLines, rec.RecNo, data);
                        ScreenPosLoaded = true;
                        if (rec.RecNo >= 1 && rec.RecNo <= r)
                            putAt(PosLines, rec.RecNo, data);
                    } else if (rec.RecNo >= 1 && rec.RecNo <= r) {
                        // Same slot arithmetic as for the key lines. A slot beyond the held list
                        // gives an empty position.
                        const size_t slot = size_t(s) * size_t(r) + size_t(rec.RecNo - 1);
                        putAt(PosLines, rec.RecNo, slot < ScreenPosLines.size() ? ScreenPosLines[slot] : std::string());
                    }
                } else {
                    putAt(PosLines, rec.RecNo, data);
                }
                continue;
            }

            if (regLike) {
                switch (code) {
                case 214:
                    if (MenuPageSize > 0 && rec.RecNo >= 1) {
                        // With a page size of 20, record 21 becomes page index 1, entry 1. Only
                        // five pages exist, so records past the fifth are ignored.
                        const int page = (rec.RecNo - 1) / MenuPageSize;
                        if (page < 5)
                            putAt(MenuList[size_t(page)], (rec.RecNo - 1) % MenuPageSize + 1, data);
                    }
                    break;
                case 308:
                    if (rec.RecNo >= 1 && rec.RecNo <= ClerkKeyCount)
                        ClerkKeyTable[size_t(rec.RecNo - 1)] = DecValue(data, 0);
                    break;
                case 5121:
                    // Numbers the job skips are filled with a blank macro, not an empty string, so
                    // each entry up to the last one read has its steps.
                    putAt(MacroKeyList, rec.RecNo, data, blankMacro);
                    break;
                case 5122:
                    LookupPLUBtnDataSet(rec.RecNo, data);
                    break;
                case 9011:
                    PLUBtnDataSet(data);
                    break;
                default:
                    break;
                }
            } else if ((ScreenType == Condiment || ScreenType == LookUp) && code == 9011) {
                PLUBtnDataSet(data);
            }
            if (code == 5161)
                putAt(FuncRecordCodes, rec.RecNo, TaggedField(data, 'C'));
            if (code == 9010) {
                // Each of the three fields is added only if it yields a value, so the lists can
                // differ in length and must not be matched by index with each other or with the
                // PLU list.
                if (auto v = filterFields.Value(data, 'L'))
                    PluGroupList.push_back(std::move(*v));
                if (auto v = filterFields.Value(data, 'G'))
                    PluCategoryList.push_back(std::move(*v));
                if (auto v = filterFields.Value(data, 'K'))
                    PluKpList.push_back(std::move(*v));
            }
        }

        // Tops the list up to MacroCount without shortening a longer one.
        if (regLike && int(MacroKeyList.size()) < MacroCount)
            MacroKeyList.resize(size_t(MacroCount), blankMacro);

        const auto &edfs = jobState().EdfList;
        // In a multi-site job the PLU buttons of the first job in the list are taken in as well,
        // after the edited job's own. The path test avoids reading the same file twice.
        if (ScreenType == Reg && jobState().MultiSiteJob && !edfs.empty() && edfs.front().path != EdfFile)
            for (std::string_view line : orvik::EdfLines(edfs.front().path)) {
                orvik::ParsePresetLine(line, rec);
                if (rec.FileCode == 9011)
                    PLUBtnDataSet(rec.Data);
            }

        // Must come after the pass, when the number of slots read is known, and before KeyLines is
        // turned into buttons below, because completion may add the first screen's lines to
        // KeyLines.
        if (ScreenType == LookUp2 && readScreens && int(ScreenKeyLines.size()) < LookUpPluList.Count() * r)
            completeLookUpScreens(screenLineCount == 0);
        if (ScreenType == LookUp2)
            for (size_t k = 0; k < KeyLines.size(); ++k)
                ReadLkupScreenList(KeyLines[k]);
    } catch (const orvik::EdfIoError &) {
        return SetupJobError;
    }

    for (size_t p = 0; p < 5; ++p)
        MenuLoaded[p] = !MenuList[p].empty();
    // Reached with an empty list on screens that read no macros; the entries are then empty
    // strings, so indexing up to MacroCount still works.
    if (MacroKeyList.empty())
        MacroKeyList.resize(size_t(std::max(0, MacroCount)));
    MacroKeysLoaded = true;

    if (PosRecord == kNoPosRecord) {
        // The sizes are hexadecimal and match the cells in TouchGeometry: I44 and W25 are 68 by
        // 37, I6C and W3B are 108 by 59. These screens have no position records, so each key gets
        // the same size and the code "C0000".
        const char *pos = Model11x12 ? "I44\tW3E"
            : BigCaptionModel       ? "I6C\tW3B"
            : OtLayout              ? "I44\tW3E"
            : CsLayout              ? "I44\tW29"
                                    : "I44\tW25";
        for (int k = 0; k < MaxKeys; ++k) {
            PosLines.emplace_back(pos);
            KeyLines.emplace_back("C0000");
        }
    }
    if (ScreenType == TablePlan || ScreenType == TouchColor) {
        // Pads the table lines with vacant ones up to index j. With 78 cells and a ColourCount of
        // 2, j is 77 * 2 = 154, so the list ends with at least 155 lines.
        const size_t j = size_t(std::max(0, Layout.cols * Layout.rows - 1)) * size_t(ColourCount);
        std::string vacant = "T0\tC0\tG0";
        if (TablePlanImages)
            vacant += sizeFields(Layout.cellWidth, Layout.cellHeight);
        while (KeyLines.size() < j + 1)
            KeyLines.push_back(vacant);
    }
    return 0;
}

// Counts the whole screens that fit the smaller of the key and position record counts. With 1000
// records and 99 keys per screen that is 10, and LkupRecordsHeld then gives 990. A record type
// missing from the parameter table sets no limit of its own beyond kMaxRecordNumber.
int TouchEditorState::LkupScreensHeld() const
{
    const int r = ScreenKeysPerScreen();
    int count = kMaxRecordNumber;
    for (int code : {KeyRecord, PosRecord})
        if (const orvik::TParaDat *d = orvik::FindParaDat(jobTables().Para, code))
            count = std::min(count, d->RecCount);
    return r > 0 ? std::max(0, count) / r : 0;
}

int TouchEditorState::LkupRecordsHeld() const { return LkupScreensHeld() * ScreenKeysPerScreen(); }

// Makes the look-up screens the job lacks (one per look-up PLU, as far as the
// model's record count holds whole screens) in memory, marked to be written by
// the next save the user asks for; the job itself is not touched.
void TouchEditorState::completeLookUpScreens(bool hadNoScreenLines)
{
    const int r = ScreenKeysPerScreen();
    const int c = int(ScreenKeyLines.size());
    // With 12 look-up PLUs, room for 10 screens and 3 whole screens already held, 7 are made. Zero
    // or less means there is nothing to add or no room for it.
    const int missing = std::min(LookUpPluList.Count(), LkupScreensHeld()) - c / r;
    if (missing <= 0)
        return;

    // Big-caption models take a 26-character blank name and the rest 16, unless the two-layout or
    // 11 x 12 flag is set, in which case the shorter one applies.
    const bool bigBlank = BigCaptionModel && !TwoLayoutModel && !Model11x12;
    const std::string filler = "N" + std::string(bigBlank ? 26 : 16, kNamePad);
    int x0, y0, cw, ch, rows;
    if (TwoLayoutModel) {
        // A two-layout model gets its new screens on the cashier grid, with the same origin, cell
        // size and nine rows as in TouchGeometry. That agrees with the kind "01" appended for each
        // of them below.
        x0 = 277, y0 = 23, cw = 68, ch = 41, rows = 9;
    } else {
        x0 = Layout.originX, y0 = Layout.originY;
        cw = int(Layout.cellWidth), ch = int(Layout.cellHeight), rows = Layout.rows;
    }
    // Positions and marks are brought up to the number of key lines first, so that the entries
    // appended below share an index across the lists.
    if (ScreenPosLines.size() < size_t(c))
        ScreenPosLines.resize(size_t(c));
    if (ScreenChangeMarks.size() < size_t(c))
        ScreenChangeMarks.resize(size_t(c), "0");
    for (int screen = 0; screen < missing; ++screen) {
        if (TwoLayoutModel)
            ScreenKindList.emplace_back("01");
        // Slot codes count up from here through the screen. Codes this low lie under the limit of
        // 255 in GetLkupScreenBtnData, which reads them as 0, a key with nothing assigned.
        int counter = bigBlank ? 40 : 29;
        int x = x0, y = y0;
        for (int item = 0; item < r; ++item) {
            const std::string pos = "H" + Sw4(x) + "\tV" + Sw4(y) + "\tI" + Hex2(cw) + "\tW" + Hex2(ch) + "\tD0000";
            ScreenPosLines.push_back(pos);
            // When the job had no screen lines, the first new screen must also go into the lists
            // of the shown screen, since the pass had nothing to put there.
            if (hadNoScreenLines && int(ScreenPosLines.size()) <= r)
                PosLines.push_back(pos);
            const std::string key = "O92\tB00\tC" + Sw4(counter) + "\t" + filler;
            ScreenKeyLines.push_back(key);
            // The mark "1" is what makes these slots due for writing at the next save.
            ScreenChangeMarks.emplace_back("1");
            if (hadNoScreenLines && int(ScreenKeyLines.size()) <= MaxKeys)
                KeyLines.push_back(key);
            ++counter;
            y += ch;
            // Slots run up a column and then start again at the bottom of the next. With nine rows
            // from (277, 23) and cells of 68 by 41, the ninth slot is at (277, 351) and the tenth
            // at (345, 23).
            if ((item + 1) % rows == 0) {
                x += cw;
                y = y0;
            }
        }
    }
    ScreenLinesLoaded = ScreenPosLoaded = true;
}

// -------------------------------------------------- look-up screen 2 keys ----

void TouchEditorState::GetLkupScreenBtnData(std::string_view data, TBtnData &btn) const
{
    // The button is reset and given the default background before the fields are read, so a line
    // without an O field keeps that colour and nothing is left over from an earlier use of btn.
    btn = TBtnData{};
    btn.BackColor = EcrCodeToColor(0x92, ColorDepth);
    ForEachTaggedField(data, [&](char tag, std::string_view value) {
        switch (tag) {
        case 'B': btn.FontColor = EcrHexToColor(value, 0, ColorDepth); break;
        case 'O': btn.BackColor = EcrHexToColor(value, EcrCodeToColor(0x92, ColorDepth), ColorDepth); break;
        case 'C': btn.Code = ReadSw4(value); break;
        case 'N': {
            bool large = false;
            btn.Caption = EdfNameToBtnCaption(value, large);
            btn.Large = large;
            btn.ListName = btn.Caption;
            break;
        }
        default: break;
        }
    });
    if (btn.Code < 255)
        btn.Code = 0;
    // Screen lines carry no image number. It is looked up by code in the list whose range holds
    // the code: look-up keys, cooking keys, or function keys for all others. A code not found
    // there gets image 0.
    if (jobState().PluGFieldUsed && btn.Code != 0) {
        const auto inRange = [&](int base, int count) { return btn.Code >= base && btn.Code < base + count; };
        const TBtnDataList &list = inRange(LookUpKeyBase, LookUpKeyCount) ? LookUpKeyBtnList
            : inRange(CookingKeyBase, CookingKeyCount)                      ? CookingKeyBtnList
                                                                            : FuncBtnList;
        const TBtnData *k = list.BtnDataItem(list.IndexOfCode(btn.Code));
        btn.ImageNo = k ? k->ImageNo : 0;
    }
}

void TouchEditorState::ReadLkupScreenList(std::string_view data)
{
    TBtnData btn;
    GetLkupScreenBtnData(data, btn);
    LkupScrBtnList.BtnDataAdd(btn);
}

// Lists the PLUs linked to one look-up screen, joined with their names and images. LkupScrBtnList
// must already hold the screen's keys, since captions are taken from it and image numbers are
// written back to it. An unknown screen or one without items leaves the list empty.
void TouchEditorState::ReadLkPluLinkList(int screenIndex)
{
    LkupPluKeyList.BtnDataClear();
    const TLookUpPLUData *lu = LookUpPluList.GetItem(screenIndex);
    if (!lu || lu->Items.empty())
        return;
    // Links may be stored without leading zeros, while the PLU codes are compared as full text.
    // With an R width of 6, "123" becomes "000123"; a longer code is left as it is.
    int width = 0;
    for (const auto &e : jobTables().PluParaList)
        if (e.Letter == 'R') {
            width = e.Width;
            break;
        }
    const auto &codes = jobTables().Lists.PluCodeList.items;
    const auto &names = jobTables().Lists.PluNameList.items;
    // The keys are views into PluCodeList, so that list must not change while the map is in use.
    // try_emplace keeps the first place of a code that occurs twice.
    std::unordered_map<std::string_view, size_t> place;
    place.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        place.try_emplace(codes[i], i);
    const bool graphic = jobState().PluGFieldUsed;
    for (size_t k = 0; k < lu->Items.size(); ++k) {
        std::string code = lu->Items[k];
        if (int(code.size()) < width)
            code.insert(0, size_t(width) - code.size(), '0');
        const auto it = place.find(code);
        // A link to a PLU the job does not have is left out, but k still advances. The codes below
        // therefore follow the link's place in Items, not its place in the resulting list.
        if (it == place.end())
            continue;
        const size_t i = it->second;
        const std::string name = i < names.size() ? names[i] : std::string();
        const int image = graphic && i < PluImageList.size() ? DecValue(PluImageList[i], 0) : 0;
        TBtnData b;
        b.Code = HardPluBase + int(k);
        b.SKey = code;
        b.ListName = code + " " + name;
        const int onScreen = LkupScrBtnList.IndexOfCode(b.Code);
        // A PLU already on the screen shows the caption of its key there, and that key receives
        // the PLU's image number. One not yet placed gets a caption made from its name.
        if (onScreen >= 0) {
            TBtnData *screenKey = LkupScrBtnList.BtnDataItem(onScreen);
            b.Caption = screenKey->Caption;
            if (graphic)
                screenKey->ImageNo = image;
        } else {
            // At most the first 16 characters of the name are used, and trailing spaces are then
            // dropped.
            std::string cap = name.substr(0, std::min<size_t>(name.size(), 16));
            while (!cap.empty() && cap.back() == ' ')
                cap.pop_back();
            b.Caption = cap;
            b.FontColor = 0;
            b.BackColor = kYellow;
        }
        if (graphic)
            b.ImageNo = image;
        LkupPluKeyList.BtnDataAdd(b);
    }
}


// ------------------------------------------------ the user's noted edits ----

namespace {


std::string modPathOf(const std::string &edf)
{
    return orvik::SideFilePath(edf, orvik::JobFileRole::Pending);
}

} // namespace

// Builds the full text of each noted record: the user's fields laid over the record as the job and
// its pending side file now give it, or over nothing when neither has it. With no notes or no job
// path the result is empty.
std::vector<std::string> TouchEditorState::notedLinesOver(const orvik::NotedEdits &noted, const std::string &edf) const
{
    std::vector<std::string> out;
    if (noted.empty() || edf.empty())
        return out;
    const orvik::RecordsByKey job = orvik::JobRecordsAsTheyStand(edf, modPathOf(edf));
    for (const std::string &key : noted.Keys()) {
        const auto j = job.find(key);
        out.push_back(noted.Over(key, j == job.end() ? std::optional<std::string_view>()
                                                     : std::optional<std::string_view>(j->second)));
    }
    return out;
}

namespace {

// An image link entry as the lists hold it: the image number in four decimal digits.
std::string imageText(int image)
{
    char digits[16];
    // Clamping keeps the text at exactly four digits: 12 gives "0012", 12000 gives "9999" and a
    // negative number "0000".
    std::snprintf(digits, sizeof digits, "%04d", std::clamp(image, 0, 9999));
    return digits;
}

void markEntry(std::vector<std::string> &changed, const std::string &entry)
{
    // Keeps each entry once, however often the same record is laid in.
    if (std::find(changed.begin(), changed.end(), entry) == changed.end())
        changed.push_back(entry);
}

} // namespace

// Puts the image records among the waiting lines into the image lists and marks them changed, so
// that they count as edits still to be saved. Nothing happens unless the job uses graphic PLU
// fields.
void TouchEditorState::layNotedImageLinks()
{
    if (!jobState().PluGFieldUsed)
        return;
    std::unordered_map<std::string_view, size_t> place;
    for (const std::string &l : layingBack_) {
        const orvik::TPresetDat rec = orvik::ParsePresetLine(l);
        const int n = rec.RecNo;
        const std::string image = imageText(ReadSw4(TaggedField(rec.Data, 'E')));
        // Shared by the three key image records. The list is filled by record number, but the
        // change mark is counted from zero: record 5 sets entry 4 and marks "4".
        auto link = [&](std::vector<std::string> &list, std::vector<std::string> &changed, bool &flag) {
            if (n < 1 || n > kMaxRecordNumber)
                return;
            putAt(list, n, image, "0000");
            markEntry(changed, std::to_string(n - 1));
            flag = true;
        };
        switch (rec.FileCode) {
        case 5161: link(FuncImageList, ChangedFuncImages, FuncImagesChanged); break;
        case 5162: link(LookUpImageList, ChangedLookUpImages, LookUpImagesChanged); break;
        case 5163: link(CookingImageList, ChangedCookingImages, CookingImagesChanged); break;
        case 5160:
            if (n >= 1 && n <= kMaxRecordNumber) {
                putAt(ImageBackList, n, TaggedField(rec.Data, 'O'), "92");
                putAt(ImageAlignList, n, TaggedField(rec.Data, 'F'), "00");
                markEntry(ChangedImageStyles, std::to_string(n - 1));
                ImageStyleChanged = true;
            }
            break;
        case 9010: {
            // The PLU's link at its place in the PLU list, found by its code.
            if (place.empty()) {
                const auto &codes = jobTables().Lists.PluCodeList.items;
                for (size_t i = 0; i < codes.size(); ++i)
                    place.try_emplace(codes[i], i);
            }
            const std::string code(TaggedField(rec.Data, 'R'));
            const auto at = place.find(code);
            // A PLU that is no longer in the list has no place for its link, so the record is
            // passed over.
            if (at == place.end())
                break;
            // putAt counts from 1, hence the added one. Unlike the key images, a PLU is marked by
            // its code and not by its index.
            putAt(PluImageList, int(at->second) + 1, imageText(DecValue(TaggedField(rec.Data, 'g'), 0)), "0000");
            markEntry(ChangedPlus, code);
            PluImagesChanged = true;
            break;
        }
        default: break;
        }
    }
}

// Lays waiting lines into the lists that ReadEdf fills, with the same record-to-entry rules, and
// adds the change marks that a plain read does not set. Record numbers outside the list range are
// skipped.
void TouchEditorState::layNotedReadLines()
{
    const bool tableScreen = ScreenType == TablePlan || ScreenType == TouchColor;
    const bool graphicPlan = jobState().PluGFieldUsed && TablePlanImages;
    const int cells = Layout.cols * Layout.rows;
    for (const std::string &l : layingBack_) {
        const orvik::TPresetDat rec = orvik::ParsePresetLine(l);
        const int n = rec.RecNo;
        if (n < 1 || n > kMaxRecordNumber)
            continue;
        if (tableScreen && rec.FileCode == KeyRecord) {
            // A table's record n is the n-th table line the plan reads.
            std::string data = rec.Data;
            if (TablePlanImages && data.find("\tI") == std::string::npos)
                data += sizeFields(Layout.cellWidth, Layout.cellHeight);
            putAt(KeyLines, n, data);
        } else if (tableScreen && rec.FileCode == PosRecord) {
            putAt(PosLines, n, rec.Data);
        } else if (CsLayout && rec.FileCode == 5106 && n >= 9 && n <= 22) {
            // As in ReadEdf, record 9 is colour entry 1 and record 22 entry 14. The entry is
            // marked changed because the colour comes from an edit.
            const size_t k = size_t(n - 8);
            bool hasB = false, hasO = false;
            const std::string_view b = TaggedField(rec.Data, 'B', &hasB), o = TaggedField(rec.Data, 'O', &hasO);
            if (hasB)
                ScreenFontColor[k] = EcrHexToColor(b, 0, ColorDepth);
            if (hasO)
                ScreenBackColor[k] = EcrHexToColor(o, EcrCodeToColor(0x92, ColorDepth), ColorDepth);
            ScreenColourChanged[k] = true;
        } else if (graphicPlan && rec.FileCode == 5164 && cells > 1) {
            // The writer's table t is the plan's entry t + (t - 1) / (cells - 1):
            // each page's last cell holds no table.
            putAt(TableImageList, n, imageText(ReadSw4(TaggedField(rec.Data, 'E'))), "0000");
            // With 78 cells, tables 1 to 77 keep their number, while table 78 is marked as entry
            // 79, stepping over the first page's last cell.
            markEntry(ChangedTableImages, std::to_string(n + (n - 1) / (cells - 1)));
            TableImagesChanged = true;
        } else if (graphicPlan && rec.FileCode == 5165) {
            putAt(ColourImageList, n, imageText(ReadSw4(TaggedField(rec.Data, 'E'))), "0000");
            markEntry(ChangedColourImages, std::to_string(n));
            ColourImagesChanged = true;
        }
    }
}

// Applies one record line to the state in memory, choosing the target by screen type. Used for
// noted edits and for lines that changed in the job, so it must place a record where ReadEdf would
// have put it.
void TouchEditorState::TakeRecordLine(std::string_view line)
{
    const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
    const std::string &data = rec.Data;
    const int n = rec.RecNo;
    if (ScreenType == LookUp2) {
        if (n < 1 || n > kMaxRecordNumber)
            return;
        if (rec.FileCode == KeyRecord) {
            std::string stored = data;
            if (TwoLayoutModel) {
                const size_t f = stored.find("\tF");
                if (f != std::string::npos) {
                    // The kind is taken off and kept per screen just as ReadEdf does, so slots
                    // from either source look the same.
                    putAt(ScreenKindList, (n - 1) / ScreenKeysPerScreen() + 1, stored.substr(f + 2), "00");
                    stored.resize(f);
                }
            }
            putAt(ScreenKeyLines, n, stored);
            // Marks the slot as waiting to be written. TakeChangedJobLines sets the mark back to
            // "0" when the line came from the job itself.
            putAt(ScreenChangeMarks, n, "1", "0");
        } else if (rec.FileCode == PosRecord) {
            putAt(ScreenPosLines, n, data);
        }
        return;
    }
    // The table plan's records and the image links were laid in as the job was read.
    if (ScreenType == TablePlan || ScreenType == TouchColor)
        return;
    if (ScreenType == Condiment || ScreenType == LookUp) {
        if (rec.FileCode == 9011) {
            PLUBtnDataSet(data);
        } else if (rec.FileCode == KeyRecord) {
            TLookUpPLUList read;
            read.AddFromLine(data, KeyRecord);
            // The line is parsed into a list of its own first, and the existing item is replaced
            // only if that gave a result. The item keeps its own Number, which the copy would
            // otherwise overwrite.
            if (TLookUpPLUData *item = LookUpPluList.ItemAt(n - 1); item && read.GetItem(0)) {
                const int32_t number = item->Number;
                *item = *read.GetItem(0);
                item->Number = number;
            }
        }
        return;
    }
    const LayoutTable *table = LayoutTablePtr;
    // Finds the grid cell for record n, or null when there is no layout or grid. Record 79 of a 6
    // x 13 layout has the table entry (0, 0) and so no cell; an entry outside the current grid is
    // refused as well.
    auto cell = [&]() -> TTouchCell * {
        if (!table || !HasGrid() || n < 1 || n > kLayoutEntries)
            return nullptr;
        const LayoutCell lc = (*table)[size_t(n - 1)];
        return lc.col >= 1 && lc.row >= 1 && lc.col <= Cols && lc.row <= Rows ? &Cell(lc.col, lc.row) : nullptr;
    };
    if (rec.FileCode == KeyRecord) {
        const int code = BtnDataToBtnNum(data);
        // Codes up to 255 are stored as 0, the same rule TakeChangedJobLines uses, so both ways of
        // placing a key agree.
        if (TTouchCell *c = cell())
            c->KeyNo = code <= 255 ? 0 : code;
    } else if (rec.FileCode == PosRecord) {
        if (TTouchCell *c = cell())
            c->SizeCode = uint8_t(SizeDataToBtnType(data, CellWidth, CellHeight));
    } else if (rec.FileCode == 9011) {
        PLUBtnDataSet(data);
    } else if (rec.FileCode == 5122) {
        LookupPLUBtnDataSet(n, data);
    } else if (rec.FileCode == 214 && MenuPageSize > 0 && n >= 1 && (n - 1) / MenuPageSize < 5) {
        putAt(MenuList[size_t((n - 1) / MenuPageSize)], (n - 1) % MenuPageSize + 1, data);
        // ReadEdf sets this flag only for pages the job itself had lines for, so a page that gets
        // its first line here must be flagged too.
        MenuLoaded[size_t((n - 1) / MenuPageSize)] = true;
    } else if (rec.FileCode == 308 && n >= 1 && size_t(n) <= ClerkKeyTable.size()) {
        // The clerk and macro tables already have their full size, so a number past the end is
        // ignored and does not grow them.
        ClerkKeyTable[size_t(n - 1)] = DecValue(data, 0);
    } else if (rec.FileCode == 5121 && n >= 1 && size_t(n) <= MacroKeyList.size()) {
        MacroKeyList[size_t(n - 1)] = data;
    }
}

// Lays the user's noted edits over the state just read, first those of the edited job and then
// those kept for the network job. An empty network path gives no lines, so the second loop then
// does nothing.
void TouchEditorState::LayNotedEdits()
{
    // The buttons the user's records set stay marked, as an edit marks them:
    // the writer writes a PLU button so marked.
    ClearUsedMarks();
    for (const std::string &l : notedLinesOver(Noted, EdfFile))
        TakeRecordLine(l);
    for (const std::string &l : notedLinesOver(NetworkNoted, networkEdf()))
        TakeRecordLine(l);
    // TakeRecordLine changes only the slot lists of all screens, so the current screen is loaded
    // again, once, after both sets are in.
    if (ScreenType == LookUp2)
        LoadLkupScreen(CurLkupScreen);
}

} // namespace touch

namespace touch {

namespace {

// The screens whose key lines give the buttons of the layout's keys.
bool keyLinesGiveButtons(int screenType)
{
    // True for Reg, XZ1Z2, SignOn and Reg2. A new screen type counts as one of these unless it is
    // excluded here.
    return screenType != Condiment && screenType != LookUp && screenType != LookUp2 && screenType != TablePlan
        && screenType != TouchColor;
}

} // namespace

// Collects the job lines this screen depends on, by record key, as a snapshot to compare later.
// PLU button lines are included only when there is no network job, and position lines only for
// look-up screen 2.
std::unordered_map<std::string, std::string> TouchEditorState::jobLinesShown() const
{
    std::unordered_map<std::string, std::string> out;
    const bool keys = keyLinesGiveButtons(ScreenType), pluCaptions = networkEdf().empty();
    const bool lookUpSlots = ScreenType == LookUp2;
    if (!keys && !pluCaptions && !lookUpSlots)
        return out;
    char head[8], posHead[8];
    // For key record 5101 the head is "5101:". The colon belongs to the match, so a longer record
    // number starting with the same digits does not pass.
    std::snprintf(head, sizeof head, "%4.4d:", KeyRecord);
    std::snprintf(posHead, sizeof posHead, "%4.4d:", PosRecord);
    try {
        // The key is the part that names the record: up to the first tab when an R follows the
        // colon, otherwise up to the first slash, so "9011:12/..." gives "9011:12". Without that
        // separator the whole line is the key. The first line of a repeated key is kept.
        for (std::string_view line : orvik::EdfLines(EdfFile))
            if (line.size() > 5
                && (((keys || lookUpSlots) && line.rfind(head, 0) == 0) || (lookUpSlots && line.rfind(posHead, 0) == 0)
                    || (pluCaptions && line.rfind("9011:", 0) == 0)))
                out.emplace(std::string(line.substr(0, std::min(line.find(line[5] == 'R' ? '\t' : '/'), line.size()))),
                            std::string(line));
    } catch (const std::exception &) {
        // A read that breaks off leaves an empty snapshot and not a partial one.
        out.clear();
    }
    return out;
}

// Sets the state that TakeChangedJobLines compares with. It belongs right after the job is shown,
// or lines already on the screen would be taken for changes.
void TouchEditorState::KeepJobAsShown() { jobShown_ = jobLinesShown(); }

// Takes over the lines that are new or differ from the last snapshot and leaves the rest of the
// state alone, so the user's edits elsewhere stay. Returns true if at least one line was taken.
bool TouchEditorState::TakeChangedJobLines()
{
    auto now = jobLinesShown();
    bool changed = false;
    const LayoutTable *table = LayoutTablePtr;
    for (const auto &[key, line] : now) {
        const auto was = jobShown_.find(key);
        if (was != jobShown_.end() && was->second == line)
            continue;
        const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
        if (rec.FileCode == 9011) {
            PLUBtnDataSet(rec.Data);
            changed = true;
            continue;
        }
        if (ScreenType == LookUp2) {
            // A look-up screen's slot as the job now holds it, over what the
            // layout file kept of it; nothing of it waits to be written.
            TakeRecordLine(line);
            // Must follow TakeRecordLine, which has just set the mark to "1"; otherwise the next
            // save would write back a line that came from the job.
            if (rec.FileCode == KeyRecord)
                putAt(ScreenChangeMarks, rec.RecNo, "0", "0");
            changed = true;
            continue;
        }
        // The key's colours and caption as the job holds them; its place
        // takes the job's key only where the record names another key.
        const int before = was == jobShown_.end() ? -1 : ReadSw4(TaggedField(orvik::ParsePresetLine(was->second).Data, 'C'));
        const int code = BtnDataToBtnNum(rec.Data);
        changed = true;
        // The change is already reported at this point, so a line where only the colours or
        // caption differ still returns true while the cell keeps the key the user may have put
        // there.
        if (code == before || !table || !HasGrid() || rec.RecNo < 1 || rec.RecNo > kLayoutEntries)
            continue;
        const LayoutCell lc = (*table)[size_t(rec.RecNo - 1)];
        if (lc.col >= 1 && lc.row >= 1 && lc.col <= Cols && lc.row <= Rows)
            Cell(lc.col, lc.row).KeyNo = code <= 255 ? 0 : code;
    }
    // The new lines become the baseline, so the same change is not taken a second time at the next
    // call.
    jobShown_ = std::move(now);
    if (changed && ScreenType == LookUp2)
        LoadLkupScreen(CurLkupScreen);
    return changed;
}

} // namespace touch
