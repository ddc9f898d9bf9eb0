/*
 * Builds and interprets the state of a touch-screen layout editor with no window involved. Setup
 * reads model parameters first, builds the button lists from them, picks a geometry, reads the
 * job's key and position lines, and turns those lines into grid cells and button looks;
 * SetupLayout then adds the layout file. The steps share member state, so their order matters: the
 * lists need the caption length and image links, and the grid needs the geometry and the lists.
 * Rebuild repeats the sequence in place. The free functions at the end answer option and PLU
 * filter questions.
 */
#include "touchstate.h"

#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/presetline.h"
#include "common/texttable.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace touch {

using orvik::GetParaText;
using orvik::jobState;
using orvik::jobTables;

namespace {

// "base,count": each part a decimal number, 0 when it is none.
std::pair<int, int> paramPair(int number)
{
    // Parameter 1200 reading "4096,120" gives {4096, 120}. Without a comma the count is 0, and
    // InRange then matches no key at all.
    const std::string text = GetParaText(number);
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return {DecValue(text, 0), 0};
    return {DecValue(std::string_view(text).substr(0, comma), 0),
            DecValue(std::string_view(text).substr(comma + 1), 0)};
}

int listCount(const orvik::NamedList &list) { return int(list.items.size()); }

std::string entryOr(const std::vector<std::string> &list, size_t i, const std::string &def = {})
{
    return i < list.size() ? list[i] : def;
}

// The length counts bytes. A negative length leaves the text whole, while 0 cuts it to nothing,
// which is what happens to list captions when parameter 1207 is missing and CaptionLength falls to
// 0.
std::string cutCaption(const std::string &text, int length)
{
    return length >= 0 && int(text.size()) > length ? text.substr(0, size_t(length)) : text;
}

// Entry lines of a ".PAD" section: "number,text"; empty lines skipped.
struct PadEntry {
    int number = 0;
    std::string text;
};
std::vector<PadEntry> padEntries(const std::string &padPath, const char *section)
{
    std::vector<PadEntry> out;
    for (const std::string &line : orvik::ReadPadSection(padPath, section)) {
        if (line.empty())
            continue;
        const size_t comma = line.find(',');
        PadEntry e;
        // With no comma the substr runs to the end, so the whole line is taken as the number and
        // the text stays empty. "$1F,NAME" gives 31 and "NAME"; "31,NAME" gives the same.
        const std::string_view num = std::string_view(line).substr(0, comma);
        // "$" introduces a hexadecimal key, as the job lists' function names use.
        e.number = !num.empty() && num[0] == '$' ? HexValue(num.substr(1), 0) : DecValue(num, 0);
        e.text = comma == std::string::npos ? std::string() : line.substr(comma + 1);
        out.push_back(std::move(e));
    }
    return out;
}

int imageNumber(const std::string &text) { return DecValue(text, 0); }

} // namespace

// These are starting values only: on a two-layout model ReadInitData may replace the two record
// numbers and the window caption.
TouchEditorState::TouchEditorState(int screenType)
    : ScreenType(screenType)
{
    const TouchVariant &v = VariantOf(screenType);
    KeyRecord = v.keyRecord;
    PosRecord = v.posRecord;
    HelpContext = v.helpContext;
    CaptionForm = v.captionForm;
    CaptionItem = v.captionItem;
}

// ---------------------------------------------------------------- set-up ----

int TouchEditorState::Setup(const std::string &edfFile)
{
    const int r = SetupJob(edfFile);
    if (r != SetupOk)
        return r;
    SetupLayout();
    return SetupOk;
}

// Reads the job into the lists and the grid. The key record is checked before anything else is
// touched, so SetupNoRecord leaves the previous lists and grid in place.
int TouchEditorState::SetupJob(const std::string &edfFile)
{
    EdfFile = edfFile;
    ParaIndex = orvik::FindParaIndex(KeyRecord);
    if (ParaIndex < 0)
        return SetupNoRecord;
    // Shown anew while holding edits: the user's records, over the job's as
    // they stand, go in as the job is read (the image links before the
    // buttons are made, the table plan's lines before its tables are).
    layingBack_ = RereadScreens ? notedLinesOver(Noted, EdfFile) : std::vector<std::string>();
    ReadInitData();
    layNotedImageLinks();
    MakeListData();
    ChooseGeometry();
    KeyLines.clear();
    PosLines.clear();
    // Has to follow ReadInitData, which may switch KeyRecord to the cashier layout's record; the
    // field list must describe the record actually in use.
    orvik::MakeParaFieldList(KeyRecordFields, KeyRecord);
    const int r = ReadEdf();
    if (r == 0)
        layNotedReadLines();
    layingBack_.clear();
    // The counts are taken before the lines are dropped below, since they are all that remains
    // afterwards of how many records the job held.
    KeyLineCount = int(KeyLines.size());
    PosLineCount = int(PosLines.size());
    if (r == 0)
        SetKeyDat();
    // SetKeyDat is the last step to use the lines, so they are released here, after a failed read
    // as well.
    KeyLines.clear();
    PosLines.clear();
    return r;
}

void TouchEditorState::SetupLayout()
{
    // Keeps the shown screen within the list just read, before it is used as an index: with 3
    // screens, 5 becomes 2; with none it becomes 0.
    CurLkupScreen = std::clamp(CurLkupScreen, 0, std::max(0, LookUpPluList.Count() - 1));
    ReadBtnFile();
    if (ScreenType == LookUp2)
        ReadLkPluLinkList(CurLkupScreen);
    // Comes after the job's lines and the layout file, because applyLine refuses a button that is
    // still marked Used.
    ClearUsedMarks();
    KeySel = {};
    SelCol = SelRow = 1;
    // A layout switch happens in the middle of editing, so unsaved changes must stay flagged; only
    // a fresh set-up starts with nothing changed.
    if (!LayoutSwitching)
        Modified = ButtonsChanged = PositionsChanged = false;
}

// Runs Setup again on the same job. LayoutSwitching makes ReadInitData keep CsChosen and
// SetupLayout keep the change flags; both switches are cleared again whatever result Setup
// returns.
int TouchEditorState::Rebuild(bool rereadScreens)
{
    const TouchVariant &v = VariantOf(ScreenType);
    // ReadInitData may have put the cashier records here, so the variant's own numbers are
    // restored first; otherwise a switch back to the order-taker layout would go on reading the
    // cashier records.
    KeyRecord = v.keyRecord;
    PosRecord = v.posRecord;
    LayoutSwitching = true;
    RereadScreens = rereadScreens;
    // MakeListData and the grid set-up append to these lists, so leftover entries would show up
    // twice.
    for (TBtnDataList *l : {&FuncBtnList, &HardPluKeyList, &PluBtnList, &LookUpKeyBtnList, &CookingKeyBtnList,
                            &TableBtnList, &ColourBtnList, &LkupScrBtnList, &LkupPluKeyList})
        l->BtnDataClear();
    LookUpPluList.Clear();
    const int r = Setup(EdfFile);
    LayoutSwitching = RereadScreens = false;
    return r;
}

// Turns the model's numbered parameters into members. On a two-layout model the later part
// overrides MaxKeys, ColourCount, the records and the caption chosen earlier, so the layout block
// has to stay behind the general defaults.
void TouchEditorState::ReadInitData()
{
    std::tie(HardPluBase, HardPluCount) = paramPair(1200);
    MacroBase = MacroCount = MacroSteps = 0;
    const std::string p1201 = GetParaText(1201);
    if (!p1201.empty()) {
        MacroBase = DecValue(p1201, 0);
        if (const orvik::TParaDat *d = orvik::FindParaDat(jobTables().Para, 5121)) {
            MacroCount = d->RecCount;
            MacroSteps = d->RecBytes;
        }
    }
    std::tie(ClerkKeyBase, ClerkKeyCount) = paramPair(1202);
    std::tie(LookUpKeyBase, LookUpKeyCount) = paramPair(1204);
    // The first entry of the name list is not a key (addKeys starts at entry 1), so 11 names allow
    // at most 10 keys even when parameter 1204 asks for 20. An empty list gives 0, not -1.
    LookUpKeyCount = std::min(LookUpKeyCount, std::max(0, listCount(jobTables().Lists.LookUpPluNameList) - 1));
    std::tie(CookingKeyBase, CookingKeyCount) = paramPair(1205);
    CookingKeyCount = std::min(CookingKeyCount, std::max(0, listCount(jobTables().Lists.CookingList) - 1));
    MenuPageSize = DecValue(GetParaText(1206), 0);
    CaptionLength = DecValue(GetParaText(1207), 0);
    BigCaptionModel = CaptionLength == 26;
    const std::string p1214 = GetParaText(1214);
    Model11x12 = p1214 == "2";
    TwoLayoutModel = p1214 == "1";
    ShowLayoutSwitch = TwoLayoutModel && ScreenType != XZ1Z2 && ScreenType != LookUp && ScreenType != TouchColor;
    TablePlanImages = !GetParaText(1215).empty();
    KeyboardType = DecValue(GetParaText(1220), 0);
    if (ScreenType == Condiment || ScreenType == LookUp) {
        LookUpCondition = GetParaText(1352);
        LookUpPageSpec = GetParaText(1353);
    }
    ColorDepth = common::EcrColorDepthFromParam(GetParaText(1213));

    MaxKeys = Model11x12 ? 132 : 78;
    ColourCount = 8;
    OtLayout = CsLayout = false;
    // The layout is worked out only on a first set-up; during a switch CsChosen already holds the
    // wanted layout. Look-up screen 2 takes it from the job, the other screens start on the
    // order-taker layout.
    if (TwoLayoutModel && !LayoutSwitching) {
        CsChosen = false;
        if (ScreenType == LookUp2) {
            for (std::string_view line : orvik::EdfLines(EdfFile)) {
                const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
                if (rec.FileCode != KeyRecord || rec.RecNo != 132)
                    continue;
                // Only data ending in a tab and "F01" selects the cashier layout, because
                // everything after the F is compared. The first record 132 settles it, and a job
                // without that record stays on the order-taker layout.
                const size_t f = rec.Data.find("\tF");
                CsChosen = f != std::string::npos && rec.Data.substr(f + 2) == "01";
                break;
            }
        }
    }
    const TouchVariant &v = VariantOf(ScreenType);
    if (TwoLayoutModel) {
        CsLayout = CsChosen;
        OtLayout = !CsChosen;
        if (OtLayout) {
            MaxKeys = 132;
            ColourCount = 22;
            if (v.orderTakerItem) {
                CaptionForm = 200;
                CaptionItem = v.orderTakerItem;
            }
        } else {
            MaxKeys = 99;
            // The cashier layout has its own key and position records where the variant names
            // them. Look-up screen 2 keeps the same records for both layouts, which is why its
            // choice has to be read from record 132.
            if (v.csKeyRecord && ScreenType != LookUp2) {
                KeyRecord = v.csKeyRecord;
                PosRecord = v.csPosRecord;
            }
            if (v.cashierItem) {
                CaptionForm = 200;
                CaptionItem = v.cashierItem;
            }
        }
    }
    RoundKeys = JudgeButtonDisplay();

    const bool graphic = jobState().PluGFieldUsed;
    const auto &lists = jobTables().Lists;
    if (graphic) {
        // These are working copies: edits to image links stay in the editor, and the Changed lists
        // start empty to match them.
        FuncImageList = lists.GButtonFuncList1.items;
        LookUpImageList = lists.GButtonFuncList2.items;
        CookingImageList = lists.GButtonFuncList3.items;
        PluImageList = lists.PluGFieldList.items;
        ImageBackList = lists.GButtonOList.items;
        ImageAlignList = lists.GButtonFList.items;
        for (auto *l : {&ChangedFuncImages, &ChangedLookUpImages, &ChangedCookingImages, &ChangedPlus,
                        &ChangedImageStyles, &ChangedTableImages, &ChangedColourImages})
            l->clear();
        ImageFolder = touch::ImageFolder(jobState().ProgramDir);
        if (TablePlanImages) {
            TableImageList = lists.GButton5164List.items;
            ColourImageList = lists.GButton5165List.items;
            // makeTableDat appends one size per table, so sizes from an earlier read must go
            // first.
            TableSizeList.clear();
        }
    }
    GButtonOptions = GButtonOptionsOf(graphic);
}

void TouchEditorState::ChooseGeometry()
{
    GeometryInput in;
    in.bigCaptionModel = BigCaptionModel;
    in.model11x12 = Model11x12;
    in.orderTakerLayout = OtLayout;
    in.cashierLayout = CsLayout;
    in.p1213 = GetParaText(1213);
    Layout = TouchGeometry(in);
    if (jobState().PluGFieldUsed && Layout.images.valid()) {
        ImagePrefix = Layout.images.prefix;
        ImageExt = ".bmp";
        ImageCount = Layout.images.count;
        ImageWidth = Layout.images.width;
        ImageHeight = Layout.images.height;
    } else {
        // Without graphic images or a valid image set every image member is reset, so a Rebuild
        // does not keep the values of the layout before it.
        ImagePrefix.clear();
        ImageExt.clear();
        ImageCount = ImageWidth = ImageHeight = 0;
    }
    // The table plan and the colour screen number their cells by a layout of their own; the other
    // screens follow the geometry's layout.
    const LayoutKind kind = ScreenType == TablePlan || ScreenType == TouchColor
        ? TablePlanLayout(TwoLayoutModel, Model11x12)
        : Layout.layout;
    LayoutTablePtr = &DefaultLayout(kind);
}

// ---------------------------------------------------------- button lists ----

void TouchEditorState::MakeListData()
{
    const auto &lists = jobTables().Lists;
    const bool graphic = jobState().PluGFieldUsed;
    const std::string pad = orvik::PadPathOf(jobState().ParaPath);
    const bool padExists = !pad.empty() && QFile::exists(QFile::decodeName(QByteArray::fromStdString(pad)));

    // One button per PLU name, in list order. PluImageList is filled up with "0000" where it is
    // shorter, so that entry i of the names, codes and images belongs to the same PLU.
    auto addPlus = [&] {
        const auto &names = lists.PluNameList.items;
        const auto &codes = lists.PluCodeList.items;
        for (size_t i = 0; i < names.size(); ++i) {
            TBtnData b;
            b.SKey = entryOr(codes, i);
            b.ListName = names[i];
            b.Caption = cutCaption(names[i], CaptionLength);
            if (graphic) {
                if (i < PluImageList.size())
                    b.ImageNo = imageNumber(PluImageList[i]);
                else
                    PluImageList.push_back("0000");
            }
            PluBtnList.BtnDataAdd(b);
        }
    };

    // Without the pad file there are no function keys, hard PLU keys, look-up or cooking keys. The
    // condiment and look-up screens still get their PLUs, which come from the job's lists.
    if (!padExists) {
        if (ScreenType == Condiment || ScreenType == LookUp)
            addPlus();
        return;
    }

    // Function keys of the screen.
    const char *section = nullptr;
    switch (ScreenType) {
    case Reg: case Reg2: section = "#101"; break;
    case XZ1Z2: section = "#106"; break;
    case SignOn: section = "#107"; break;
    case LookUp2: section = "#109"; break;
    default: break;
    }
    if (section) {
        const auto &funcNames = lists.GButtonFuncList5.items;
        for (const PadEntry &e : padEntries(pad, section)) {
            TBtnData b;
            b.Code = e.number;
            b.ListName = e.text;
            b.Caption = e.number == 0 ? std::string() : cutCaption(e.text, CaptionLength);
            if (graphic && ScreenType != XZ1Z2) {
                // Codes 4506 to 4615 are looked up one higher in the image function names: 4506
                // searches for "4507", while 4505 searches for "4505". The button keeps its own
                // code.
                const int k = e.number >= 4506 && e.number <= 4615 ? e.number + 1 : e.number;
                const std::string key = std::to_string(k);
                for (size_t i = 0; i < funcNames.size(); ++i)
                    if (funcNames[i] == key) {
                        b.ImageNo = imageNumber(entryOr(FuncImageList, i));
                        break;
                    }
            }
            FuncBtnList.BtnDataAdd(b);
        }
    }

    // Table plan: the location names of record 416 as key names.
    if (ScreenType == TablePlan) {
        LocationNames.clear();
        // Adds one name per record 416 of the file, in file order.
        auto readLocations = [&](const std::string &edf) {
            for (std::string_view line : orvik::EdfLines(edf)) {
                const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
                if (rec.FileCode != 416)
                    continue;
                const size_t tab = line.find('\t');
                if (tab == std::string_view::npos) {
                    LocationNames.push_back(rec.Data);
                } else {
                    const size_t slash = line.find('/');
                    // Skips the slash and the one character after it, then takes the text up to
                    // the tab: "0416:3/NBAR" followed by a tab has its slash at 6, so positions 8
                    // to 10 give "BAR". A tab that comes too early yields an empty name, which
                    // still holds its place in the list.
                    const size_t from = slash == std::string_view::npos ? 0 : slash + 2;
                    LocationNames.emplace_back(from <= tab ? line.substr(from, tab - from) : std::string_view());
                }
            }
        };
        // Names are read only when the model's parameters know record 416. If the job itself has
        // none, a multi-site job falls back on the first file of its list.
        if (!orvik::FindParaCode(jobState().ParaPath, 416).empty()) {
            readLocations(EdfFile);
            const auto &edfs = jobState().EdfList;
            if (LocationNames.empty() && jobState().MultiSiteJob && !edfs.empty())
                readLocations(edfs.front().path);
        }
    }

    // Hard PLU keys of the REG screens.
    if (ScreenType == Reg || ScreenType == Reg2) {
        std::string base;
        // The last line of the section that is not empty supplies the base text.
        for (const std::string &line : orvik::ReadPadSection(pad, "#102"))
            if (!line.empty())
                base = line;
        // Numbers are padded to the width of the count, so with 120 keys the seventh is the base
        // text followed by "007".
        const int digits = int(std::to_string(std::max(HardPluCount, 0)).size());
        for (int i = 0; i < HardPluCount; ++i) {
            TBtnData b;
            b.Code = HardPluBase + i;
            std::string num = std::to_string(i + 1);
            num.insert(0, size_t(std::max(0, digits - int(num.size()))), '0');
            b.ListName = base + num;
            HardPluKeyList.BtnDataAdd(b);
        }
    }

    addPlus();

    // Names are read from entry i + 1 but images from entry i, because only the name list carries
    // an extra first entry. Key base + 0 therefore takes name 1 and image 0. Missing images are
    // filled in with "0000" to keep the two in step.
    auto addKeys = [&](TBtnDataList &list, int base, int count, const orvik::NamedList &names,
                       std::vector<std::string> &images) {
        for (int i = 0; i < count; ++i) {
            TBtnData b;
            b.Code = base + i;
            b.ListName = entryOr(names.items, size_t(i) + 1);
            b.Caption = cutCaption(b.ListName, CaptionLength);
            if (graphic) {
                if (size_t(i) < images.size())
                    b.ImageNo = imageNumber(images[size_t(i)]);
                else
                    images.push_back("0000");
            }
            list.BtnDataAdd(b);
        }
    };
    addKeys(LookUpKeyBtnList, LookUpKeyBase, LookUpKeyCount, lists.LookUpPluNameList, LookUpImageList);
    addKeys(CookingKeyBtnList, CookingKeyBase, CookingKeyCount, lists.CookingList, CookingImageList);

    MacroNameList.clear();
    for (const PadEntry &e : padEntries(pad, "#108"))
        MacroNameList.emplace_back(e.text, e.number);
}

void TouchEditorState::ClearUsedMarks()
{
    for (TBtnDataList *l : {&FuncBtnList, &HardPluKeyList, &PluBtnList, &LookUpKeyBtnList, &CookingKeyBtnList,
                            &TableBtnList, &ColourBtnList, &LkupScrBtnList, &LkupPluKeyList})
        l->BtnDataClearMarks();
}

// Applies a key line's colours and caption to a button the job has not set yet.
static void applyLine(TBtnData *b, ColorRef font, ColorRef back, const std::string &caption, bool large)
{
    // The null test lets callers pass on a lookup that found nothing. The Used test makes the
    // first line that reaches a button win, so the order in which lines are applied decides its
    // look.
    if (!b || b->Used)
        return;
    b->FontColor = font;
    b->BackColor = back;
    b->Caption = caption;
    b->Large = large;
    b->Used = true;
}

// Gives the button of the line's key code its look and returns the code, 0 when the line has no C
// field. The code is returned even if no list knows the key, so the caller can still place it on
// the grid.
int TouchEditorState::BtnDataToBtnNum(std::string_view line)
{
    int code = 0;
    ColorRef font = 0, back = EcrCodeToColor(0x92, ColorDepth);
    std::string caption;
    bool large = false;
    ForEachTaggedField(line, [&](char tag, std::string_view value) {
        switch (tag) {
        case 'C': code = ReadSw4(value); break;
        case 'B': font = EcrHexToColor(value, 0, ColorDepth); break;
        case 'O': back = EcrHexToColor(value, EcrCodeToColor(0x92, ColorDepth), ColorDepth); break;
        case 'N': caption = EdfNameToBtnCaption(value, large); break;
        default: break;
        }
    });
    // Function keys are searched first and cooking keys only when that fails, so a code found in
    // both belongs to the function key.
    int i = FuncBtnList.IndexOfCode(code);
    TBtnData *b = i >= 0 ? FuncBtnList.BtnDataItem(i) : CookingKeyBtnList.BtnDataItem(CookingKeyBtnList.IndexOfCode(code));
    // A hard PLU key whose PLU no 9011 line (or menu page) gives a caption
    // keeps the key line's own caption and colours.
    if (InRange(code, HardPluBase, HardPluCount)
        && (ScreenType == Reg || ScreenType == Reg2 || ScreenType == XZ1Z2 || ScreenType == SignOn)) {
        TBtnData *h = NumToPKeyImgDatScreen(code);
        // With PLU menus shown, the button found for the key may belong to a PLU of the menu page.
        // Only the key's own HardPluKeyList entry is accepted then, so the key line does not
        // recolour that PLU.
        if (h && (!JudgePluMenuDisplay(ScreenType) || h == HardPluKeyList.BtnDataItem(HardPluKeyList.IndexOfCode(code))))
            b = h;
    }
    applyLine(b, font, back, caption, large);
    return code;
}

void TouchEditorState::PLUBtnDataSet(std::string_view line)
{
    std::string key, caption;
    ColorRef font = 0, back = EcrCodeToColor(0x92, ColorDepth);
    bool large = false;
    ForEachTaggedField(line, [&](char tag, std::string_view value) {
        switch (tag) {
        case 'R': key = std::string(value); break;
        case 'V': back = EcrHexToColor(value, EcrCodeToColor(0x92, ColorDepth), ColorDepth); break;
        case 'W': font = EcrHexToColor(value, 0, ColorDepth); break;
        case 'X': caption = EdfNameToBtnCaption(value, large); break;
        default: break;
        }
    });
    applyLine(PluBtnList.BtnDataItem(PluBtnList.IndexOfName(key)), font, back, caption, large);
    // Recorded even when the PLU is not in the list or its button was already set, because the set
    // tells what the job contains and not what was applied.
    PluCaptionsOfJob.insert(key);
}

void TouchEditorState::LookupPLUBtnDataSet(int recNo, std::string_view line)
{
    std::string caption;
    ColorRef font = 0, back = EcrCodeToColor(0x92, ColorDepth);
    bool large = false;
    ForEachTaggedField(line, [&](char tag, std::string_view value) {
        switch (tag) {
        case 'B': font = EcrHexToColor(value, 0, ColorDepth); break;
        case 'O': back = EcrHexToColor(value, EcrCodeToColor(0x92, ColorDepth), ColorDepth); break;
        case 'N': caption = EdfNameToBtnCaption(value, large); break;
        default: break;
        }
    });
    // Records count from 1 and list entries from 0, so record 1 sets item 0.
    applyLine(LookUpKeyBtnList.BtnDataItem(recNo - 1), font, back, caption, large);
}

// ------------------------------------------------------------------ grid ----

void TouchEditorState::GetKeyMemory()
{
    if (HasGrid()) {
        Cols = Layout.cols;
        Rows = Layout.rows;
        CellWidth = Layout.cellWidth;
        CellHeight = Layout.cellHeight;
        OriginX = Layout.originX;
        OriginY = Layout.originY;
    } else {
        Cols = Rows = 0;
    }
    // Cells count from 1, and row 0 and column 0 are spare. Even without a grid this leaves one
    // cell, so Cell(0, 0) is a valid place to write.
    KeyGrid.assign(size_t(Cols + 1) * size_t(Rows + 1), TTouchCell{});
}

// Fills the grid from KeyLines and PosLines, so it must run before SetupJob clears them. On key
// screens line n belongs to the n-th cell of the layout table; the table plan and the colour
// screen number the cells themselves and build their button lists instead.
void TouchEditorState::SetKeyDat()
{
    GetKeyMemory();
    if (!HasGrid())
        return;
    SelCol = SelRow = 1;
    // A job without key lines leaves the grid blank, and its position lines are not looked at
    // either.
    if (KeyLines.empty())
        return;
    const LayoutTable &table = *LayoutTablePtr;
    auto cellOf = [&](size_t n) -> TTouchCell & {
        const LayoutCell lc = table[n];
        // A layout entry outside the working grid is sent to the spare cell (0, 0), which
        // SelInGrid never accepts, instead of overwriting a real key.
        return lc.col <= Cols && lc.row <= Rows ? Cell(lc.col, lc.row) : Cell(0, 0);
    };
    if (ScreenType != TablePlan && ScreenType != TouchColor) {
        for (size_t n = 0; n < PosLines.size() && n < size_t(kLayoutEntries); ++n)
            cellOf(n).SizeCode = uint8_t(SizeDataToBtnType(PosLines[n], CellWidth, CellHeight));
        for (size_t n = 0; n < KeyLines.size() && n < size_t(kLayoutEntries); ++n) {
            // Called for each line, including those whose cell lies outside the grid, because it
            // also sets the button's colours and caption.
            const int key = BtnDataToBtnNum(KeyLines[n]);
            // Codes up to 255 are kept as 0, a blank key; 256 is the first code stored as a key
            // number.
            cellOf(n).KeyNo = key <= 255 ? 0 : key;
        }
        return;
    }
    for (int n = 1; n <= Cols * Rows; ++n) {
        TTouchCell &c = cellOf(size_t(n - 1));
        c.KeyNo = n;
        // 17 is 16 * 1 + 1, so each cell starts as a 1 x 1 key.
        c.SizeCode = 17;
    }
    makeColourEntries();
    makeTableDat();
}

std::string TouchEditorState::colourTextCaption(int item) const
{
    return common::GetFormText(10, 193, item);
}

// Makes the colour entries as buttons, placing each through its Code, a cell number counted row by
// row. Position line p - 1 supplies the colours of entry p; entries beyond the last line are white
// on register colour 0x1C.
void TouchEditorState::makeColourEntries()
{
    const bool graphicPlan = jobState().PluGFieldUsed && TablePlanImages;
    const int entries = ColourCount * (ScreenType == TablePlan && TablePlanImages ? 8 : 1);
    // Cells of colour entries 9..22 on the order-taker layout.
    static const LayoutCell extra[14] = {{3, 4}, {6, 4}, {9, 4}, {3, 6}, {6, 6}, {7, 6}, {8, 6},
                                         {9, 6}, {10, 6}, {11, 6}, {6, 7}, {7, 7}, {8, 7}, {9, 7}};
    for (int p = 1; p <= entries; ++p) {
        TBtnData b;
        if (size_t(p - 1) < PosLines.size()) {
            const std::string &line = PosLines[size_t(p - 1)];
            b.FontColor = EcrHexToColor(TaggedField(line, 'B'), 0, ColorDepth);
            b.BackColor = EcrHexToColor(TaggedField(line, 'O'), EcrCodeToColor(0x92, ColorDepth), ColorDepth);
        } else {
            b.FontColor = kWhite;
            b.BackColor = EcrCodeToColor(0x1C, ColorDepth);
        }
        if (TablePlanImages || p <= 8) {
            // Column 1, row LayoutRows - v + 1 of page g, numbered row by row.
            const int v = (p - 1) % 8 + 1, g = (p - 1) / 8;
            // On a grid of 11 columns and 9 rows, entry 1 gets (9 - 1) * 11 + 1 = 89, the first
            // cell of the bottom row. Entry 10 is the second of page 1: (9 - 2) * 11 + 1 + 99 =
            // 177.
            b.Code = (Layout.rows - v) * Layout.cols + 1 + g * Layout.cols * Layout.rows;
            b.Caption = colourTextCaption(v + 5);
        } else {
            // Entry 9 takes the first extra cell, column 3 of row 4, which is code 36 on 11
            // columns. The test keeps the index inside the table by giving entries past 22 the
            // last cell.
            const LayoutCell c = extra[p - 9 < 14 ? p - 9 : 13];
            b.Code = (c.row - 1) * Layout.cols + c.col;
            b.Caption = colourTextCaption(p + 11);
        }
        b.Used = true;
        if (graphicPlan)
            b.ImageNo = imageNumber(entryOr(ColourImageList, size_t(p - 1)));
        ColourBtnList.BtnDataAdd(b);
    }
}

// Makes one button per cell over all pages, ColourCount pages of Cols * Rows cells. With plan
// images it also fills TableSizeList, and the grid sizes of the first page.
void TouchEditorState::makeTableDat()
{
    const bool graphicPlan = jobState().PluGFieldUsed && TablePlanImages;
    const int page = Cols * Rows;
    const int total = page * ColourCount;
    const size_t templateLen = BigCaptionModel ? 26 : 16;
    const int cw = int(std::lround(CellWidth)), ch = int(std::lround(CellHeight));
    size_t next = 0;
    for (int p = 1; p <= total; ++p) {
        TBtnData b;
        b.Code = p;
        b.Used = true;
        // Each MaxKeys-th cell is the CLEAR key and has no record, so it takes no key line. This
        // is why lines are counted by next and not by p: with MaxKeys 78, cell 79 reads the 78th
        // line.
        if (MaxKeys > 0 && p % MaxKeys == 0) {
            b.Caption = "CLEAR";
            b.FontColor = kWhite;
            b.BackColor = kRed;
        } else {
            const std::string line = entryOr(KeyLines, next++);
            // The caption has fixed columns: C and the S value from the left, the G value ending
            // at position 8, the T value ending at the last position. With 16 characters, S 4, G
            // 12 and T 105 give "C4   G12    T105". Each value is cut so that its letter still
            // fits in front and the length stays the same.
            std::string caption(templateLen, ' ');
            int t = 0, iw = 0, ih = 0;
            ForEachTaggedField(line, [&](char tag, std::string_view value) {
                switch (tag) {
                case 'S':
                    caption[0] = 'C';
                    caption.replace(1, std::min(value.size(), templateLen - 1), value.substr(0, templateLen - 1));
                    break;
                case 'G': {
                    const std::string v(value.substr(0, 7));
                    const size_t end = 8;   // value ends at position 8, "G" just before it
                    const size_t start = end - v.size();
                    caption.replace(start, v.size(), v);
                    caption[start - 1] = 'G';
                    break;
                }
                case 'T': {
                    const std::string v(value.substr(0, templateLen - 1));
                    const size_t start = templateLen - v.size();
                    caption.replace(start, v.size(), v);
                    caption[start - 1] = 'T';
                    t = DecValue(value, 0);
                    break;
                }
                case 'I': iw = HexValue(value, 0); break;
                case 'W': ih = HexValue(value, 0); break;
                default: break;
                }
            });
            // Only a T value other than 0 makes the cell a table; otherwise the composed caption
            // is dropped, even if S or G was given.
            if (t != 0) {
                b.Caption = caption;
                b.FontColor = kWhite;
                b.BackColor = EcrCodeToColor(0x1C, ColorDepth);
            } else {
                b.FontColor = 0;
                b.BackColor = kButtonFace;
            }
            if (graphicPlan) {
                // Whole cells in each direction: with cells of 80 x 62, a table of 160 x 124 gives
                // 2 * 16 + 2 = 34. The division rounds down, so a width of 159 counts as one cell.
                // Without a size or a cell measure the result is 0.
                const int size = (iw > 0 || ih > 0) && cw > 0 && ch > 0 ? (iw / cw) * 16 + ih / ch : 0;
                TableSizeList.push_back(std::to_string(size));
                // The grid shows one page at a time, so only the first page is written to it; the
                // page's last cell keeps the 1 x 1 size from SetKeyDat.
                if (p < page) {
                    const LayoutCell lc = (*LayoutTablePtr)[size_t(p - 1)];
                    if (lc.col <= Cols && lc.row <= Rows)
                        Cell(lc.col, lc.row).SizeCode = uint8_t(size);
                }
            }
        }
        if (graphicPlan) {
            // The image list has no entry for a page's last cell, so one is taken off for each
            // page completed: with 78 cells a page, cell 79 has index 79 - 1 - 1 = 77, right after
            // cell 77 with index 76.
            const int idx = p - p / page - 1;
            b.ImageNo = p % page == 0 ? 0 : imageNumber(entryOr(TableImageList, size_t(idx)));
        }
        TableBtnList.BtnDataAdd(b);
    }
}

// ----------------------------------------------------------------- rules ----

bool JudgePluMenuDisplay(int screenType)
{
    const bool o1208 = orvik::IsParaOptionSet(1208), o1209 = orvik::IsParaOptionSet(1209);
    return (screenType == Reg && o1208 && !o1209) || (screenType == Reg2 && o1208 && o1209);
}

bool JudgeButtonDisplay() { return orvik::IsParaOptionSet(1212); }

std::array<bool, 9> GButtonOptionsOf(bool pluGFieldUsed)
{
    std::array<bool, 9> o{};
    if (!pluGFieldUsed)
        return o;
    const int bits = orvik::GetParaOptionBits(1420);
    // Option k is bit k - 1 and index 0 stays unused. Bits 0x81 give options 1 and 8; 0x01 ends up
    // all clear, because option 8 is missing.
    for (int k = 1; k <= 8; ++k)
        o[size_t(k)] = (bits >> (k - 1)) & 1;
    if (!o[8])
        for (int k = 1; k <= 7; ++k)
            o[size_t(k)] = false;
    return o;
}

PluFilterKind PluFilterKindOf(char letter)
{
    // Any letter other than L and G counts as a kitchen printer filter, not only K.
    return letter == 'L' ? PluFilterKind::Group : letter == 'G' ? PluFilterKind::Category : PluFilterKind::KitchenPrinter;
}

bool PluFilterMatches(PluFilterKind kind, std::string_view value, int target)
{
    if (kind == PluFilterKind::KitchenPrinter) {
        // A value that cannot be read becomes -1 and is rejected before the target 0 test, so it
        // is not mistaken for a PLU without a printer.
        const int mask = HexValue(value, -1);
        if (mask < 0)
            return false;
        if (target == 0)
            return mask == 0;
        // Printer 1 is the highest of the eight bits: mask A0 matches targets 1 and 3. Targets
        // outside 1 to 8 match nothing, and the range test comes first so the shift count stays
        // between 0 and 7.
        return target >= 1 && target <= 8 && ((mask >> (8 - target)) & 1);
    }
    const auto v = common::DecimalValue(value);
    return v && *v == target;
}

} // namespace touch
