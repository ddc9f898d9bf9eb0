// The state of one touch-screen layout editor, without a window: the model
// parameters and switches, the grid geometry and image set, the button lists,
// the lines read from the job and the cell grid. The window holds one and
// shows it; set-up runs here in the order the editor needs:
//   ReadInitData -> MakeListData -> (geometry) -> ReadEdf -> SetKeyDat.
// The open job is read through orvik::jobState() and orvik::jobTables().
#pragma once

#include "btndatalist.h"
#include "lookupplulist.h"
#include "touchlayout.h"

#include "app/core/paratable.h"
#include "app/core/charconv.h"
#include "app/core/recordcompose.h"

#include <array>
#include <functional>
#include <memory>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace touch {

// One cell of the layout grid: SizeCode 16 * w + h marks a key's anchor (its
// bottom-left cell), 0 a cell covered by a larger key or empty, 255 a locked cell.
struct TTouchCell {
    int32_t KeyNo = 0;
    uint8_t SizeCode = 0;
};

// Result of set-up: 0, 34 when the screen's key record is not in the model's
// descriptor table, or the file error of the job (102).
enum SetupResult { SetupOk = 0, SetupNoRecord = 34, SetupJobError = 102 };

class TouchEditorState {
public:
    explicit TouchEditorState(int screenType);

    // ---- variant ----
    int ScreenType = 0;
    int KeyRecord = 0;
    int PosRecord = 0;
    std::string EdfFile;
    int ParaIndex = -1;
    int CaptionForm = 0, CaptionItem = 0;   // (10, form, item) of the window caption; 0: design caption
    int HelpContext = 0;

    // ---- model parameters ----
    int HardPluBase = 0, HardPluCount = 0;
    int MacroBase = 0, MacroCount = 0, MacroSteps = 0;
    int ClerkKeyBase = 0, ClerkKeyCount = 0;
    int LookUpKeyBase = 0, LookUpKeyCount = 0;
    int CookingKeyBase = 0, CookingKeyCount = 0;
    int MenuPageSize = 0, CaptionLength = 0, KeyboardType = 0;
    std::string LookUpCondition, LookUpPageSpec;
    bool BigCaptionModel = false, Model11x12 = false, TwoLayoutModel = false;
    bool CsChosen = false, OtLayout = false, CsLayout = false, TablePlanImages = false;
    bool ShowLayoutSwitch = false;   // CvtBtn visible
    int MaxKeys = 78, ColourCount = 8;
    bool RoundKeys = false;
    std::array<bool, 9> GButtonOptions{};   // 1..8; 8 = graphic buttons on
    common::EcrColorDepth ColorDepth = common::EcrColorDepth::Bits8;

    // ---- geometry ----
    Geometry Layout;                 // the layout geometry chosen at set-up
    const LayoutTable *LayoutTablePtr = nullptr;
    int Cols = 0, Rows = 0;          // working geometry (GetKeyMemory)
    double CellWidth = 0, CellHeight = 0;
    int OriginX = 0, OriginY = 0;
    std::vector<TTouchCell> KeyGrid;   // (Cols + 1) x (Rows + 1)
    TTouchCell &Cell(int col, int row) { return KeyGrid[size_t(row) * size_t(Cols + 1) + size_t(col)]; }
    const TTouchCell &Cell(int col, int row) const { return KeyGrid[size_t(row) * size_t(Cols + 1) + size_t(col)]; }
    int SelCol = 1, SelRow = 1;
    // The selected cell lies in the key grid (a layout without a grid has none).
    bool SelInGrid() const
    {
        return !KeyGrid.empty() && SelCol >= 1 && SelRow >= 1 && SelCol <= Cols && SelRow <= Rows;
    }

    // ---- image set ----
    std::string ImageFolder, ImagePrefix, ImageExt;
    int ImageCount = 0, ImageWidth = 0, ImageHeight = 0;

    // ---- button lists ----
    TBtnDataList FuncBtnList, HardPluKeyList, PluBtnList, LookUpKeyBtnList, CookingKeyBtnList,
        TableBtnList, ColourBtnList, LkupScrBtnList, LkupPluKeyList;
    std::vector<std::pair<std::string, int>> MacroNameList;   // text, macro number
    std::vector<std::string> LocationNames;                   // table plan's key names (record 416)

    // ---- lines read from the job ----
    std::vector<std::string> KeyLines, PosLines;   // live from ReadEdf to the end of SetKeyDat
    std::array<std::vector<std::string>, 5> MenuList;
    std::array<bool, 5> MenuLoaded{};
    std::vector<int32_t> ClerkKeyTable;
    bool ClerkKeysLoaded = false;
    std::vector<std::string> MacroKeyList;
    bool MacroKeysLoaded = false;
    std::vector<std::string> PluGroupList, PluCategoryList, PluKpList;
    std::vector<std::string> ScreenKeyLines, ScreenChangeMarks, ScreenPosLines, ScreenKindList;
    bool ScreenLinesLoaded = false, ScreenPosLoaded = false, ScreenKindsLoaded = false;
    std::array<ColorRef, 15> ScreenFontColor{}, ScreenBackColor{};   // 1..14
    std::vector<std::string> FuncRecordCodes;   // the C field of each 5161 record as read (entry n - 1)
    TLookUpPLUList LookUpPluList;
    int CurLkupScreen = 0;

    // ---- graphic-button image links (4-digit decimal texts) ----
    std::vector<std::string> FuncImageList, LookUpImageList, CookingImageList, PluImageList,
        ImageBackList, ImageAlignList, TableImageList, ColourImageList, TableSizeList;
    std::vector<std::string> ChangedFuncImages, ChangedLookUpImages, ChangedCookingImages, ChangedPlus,
        ChangedImageStyles, ChangedTableImages, ChangedColourImages;

    // ---- change flags ----
    bool LayoutSwitching = false;
    // Set by each edit; the window hears of it and notes the edit's fields.
    orvik::EditMark Modified = false;
    bool ButtonsChanged = false, PositionsChanged = false;
    std::array<bool, 5> MenuChanged{};
    bool ClerkKeysChanged = false, MacroKeysChanged = false;
    bool FuncImagesChanged = false, LookUpImagesChanged = false, CookingImagesChanged = false,
         PluImagesChanged = false, ImageStyleChanged = false;
    bool TablesChanged = false, TableColoursChanged = false, TableImagesChanged = false, ColourImagesChanged = false;
    std::array<bool, 15> ScreenColourChanged{};   // 1..14

    // ---- what the job held (the writers' extent) ----
    int KeyLineCount = 0, PosLineCount = 0;   // highest record numbers read
    std::vector<orvik::ParaField> KeyRecordFields;

    // ---- the selection and the selectors the window mirrors ----
    struct CellRect {
        int left = 1, top = 1, right = 1, bottom = 1;
        bool single() const { return left == right && top == bottom; }
    };
    CellRect KeySel;
    bool AddMode = false;
    int KeyTypeIndex = 0;      // KeyTypeCb: on the table plan 0 tables, 1 colours
    int LocationPage = 0;      // KeyNameCb on the table plan: the page 0..7
    int MenuPage = 0;          // MenuCb: menu page 0..4
    int LookUpItem = 0;        // LkPLUCb: the look-up item of the condiment and look-up screens
    int ScreenTab = -1;        // cashier-station layout: the screen tab selected, -1 none
    int PreviewImageNo = 0;

    // ---- set-up ----
    // Everything the window's create handler does without a window, in order.
    int Setup(const std::string &edfFile);
    // Its two halves: what the job and its model give (the result as Setup's),
    // then the layout file beside the job and the selection. A copy made after
    // the first half sets up beside another layout file as Setup would.
    int SetupJob(const std::string &edfFile);
    void SetupLayout();
    // The same again in place after a layout switch or a look-up screen change:
    // CsChosen, the look-up screen 2 lists and the three change flags are kept.
    int Rebuild(bool rereadScreens = false);
    // With Rebuild(true): the look-up screens are read from the job again
    // (the job shown anew), the layout chosen kept.
    bool RereadScreens = false;

    void ReadInitData();
    void MakeListData();
    void ChooseGeometry();
    // Reads the job once. Look-up screen 2 gets the screens the job lacks made
    // in memory (marked for the next save; the job is not written). Returns 0
    // or 102 when the job cannot be read.
    int ReadEdf();
    void GetKeyMemory();
    void SetKeyDat();
    void ClearUsedMarks();

    // ---- conversions that need the lists ----
    int BtnDataToBtnNum(std::string_view line);
    void PLUBtnDataSet(std::string_view line);
    // PLU codes whose caption a 9011 line of the job gave: the PLU editor
    // renames a PLU there, so a layout file's line of that PLU does not rule.
    std::set<std::string> PluCaptionsOfJob;
    void LookupPLUBtnDataSet(int recNo, std::string_view line);
    void GetLkupScreenBtnData(std::string_view data, TBtnData &btn) const;
    void ReadLkupScreenList(std::string_view data);
    // Rebuilds LkupPluKeyList from the items of look-up PLU screenIndex.
    void ReadLkPluLinkList(int screenIndex);

    // ---- editing (the panels call these; each sets the flags of what it changed) ----
    // Makes a cell rectangle the selection; Add mode ends. False, with the
    // selection as it was, when a corner lies outside the grid.
    bool SelectCells(int left, int top, int right, int bottom);
    // The key number chosen in the key-name selector for the selected cell;
    // false when no list of the screen has it.
    bool AssignKey(int code);
    // The sizes (16 * w + h) the size buttons offer for the selection.
    std::vector<int> SizesOffered() const;
    // Whether a table-plan selection whose top is canvas row `top` starts on
    // the table rows: on both layouts of a two-layout model only grid rows 1
    // to 7 hold tables (canvas rows 9 to 15 under the cashier-station
    // layout's screen tabs); on other models every row does.
    bool TableRowsHit(int top) const;
    // A size button: false when refused (size not offered, not fitting, a locked cell).
    bool SizeButton(int w, int h);
    bool BtnSizeChange(int w, int h);
    void ResKeyTyp(int col, int row);
    void ResSelKeyTyp(int col, int row);
    void T11BtnClick();
    // Table plan with images: the cells of the default layout take the sizes
    // of location `location` from TableSizeList (tables), or all 1 x 1 (the
    // colour kinds); the last cell is always 1 x 1.
    void LoadTablePlanSizes(int location, bool tables);
    // Index of cell (c, r) of page p in TableSizeList.
    int TableSizeIndex(int c, int r, int page) const;
    // The caption edit's new text with the caret (bytes before it); returns the
    // text to show. beeped is set when characters were dropped.
    std::string BtnCapEditChange(const std::string &text, int &caret, bool &beeped);
    // False when the selected cell has no button data.
    bool LargeBtnClick();
    static void BtnCapLargeFalse(TBtnData &data) { data.Large = false; }
    // Colours chosen in the dialogs (taken through the register's palette),
    // given to the selected keys (the screen's, on a tab of the cashier
    // layout); false when nothing took it.
    bool FontColorChosen(ColorRef colour);
    bool BackColorChosen(ColorRef colour);
    // The PLU code chosen for the selected hard PLU key on the current menu page.
    void PluCodeChosen(const std::string &code);
    // The clerk chosen (index into the clerk list without its first entry).
    void ClerkChosen(int index);
    // The macro arrangement of the selected macro key, as step names.
    void SvArgRgtLbx(const std::vector<std::string> &stepNames);
    // Table-plan number edits; each returns the text the edit shows afterwards.
    std::string TableNumEdtChange(const std::string &text);
    // The 5105 record number of a table-plan cell of page `page` (0 for each
    // page's last cell, which holds no table), and the model's count of them.
    int TableRecordOfCell(int col, int row, int page) const;
    int TableRecordsHeld() const;
    // The table-plan pages whose tables the model holds records for (at most 8).
    int TablePlanPages() const;
    std::string SeatNumEdtChange(const std::string &text);
    std::string GroupNumEdtChange(const std::string &text);
    void DispNumberToEditBox(std::string &table, std::string &seat, std::string &group) const;

    // ---- button data of a cell ----
    TBtnData *NumToPKeyImgDat(int col, int row);
    // The button data a cell shows, whatever the selection (the canvas draws with it).
    TBtnData *KeyDataOfCell(int col, int row);
    TBtnData *NumToPKeyImgDatScreen(int key);
    TBtnData *NumToPKeyImgDatLookUp(int col, int row);
    std::string NumToKeyName(int key) const;
    int LookUpXYToCnt(int col, int row) const;
    // Look-up screen 2: the slot of the shown screen (0-based) whose key sits
    // at the cell, -1 when none.
    int LkupSlotOfCell(int col, int row) const;
    // Stores the shown look-up screen into its slots (only when ButtonsChanged).
    void SaveLkUpScreenList(int screen);
    // Loads look-up screen s from its slots into the grid and the screen's
    // key lists (the look-up PLU item keys too).
    void LoadLkupScreen(int screen);
    // Copies the shown screen (CurLkupScreen) to the screens start..end (either
    // order), the shown one left out: item keys (code 10xx hex) become blank
    // keys, every other key is kept with its colours, caption and position.
    void CopyLkupScreenJob(int start, int end);
    // Converts the slots of look-up screen s (132 a screen) between the two
    // layouts of a two-layout model: to the cashier station each column keeps
    // its lower nine keys (heights (h div 62) x 41); back, each column gets its
    // nine keys (heights (h div 41) x 62) and three blank keys on top.
    void ConvertLkupScreen(int screen, bool toCashier);
    // The image picked for the key of a cell: the key's ImageNo and the image
    // link list of its kind (function, look-up, cooking, table, colour), and
    // for a PLU key the PLU's entry at its place in the PLU list (by code).
    void LinkImage(int col, int row, int image);
    // The Image Align button: the previewed image's alignment "00" <-> "01".
    void ToggleImageAlign();

    // ---- saving ----
    // Appends the screen's records to the .mod in one write (and the 9011
    // lines of a multi-site register to the network EDF's .mod); writes the
    // layout file first. Throws std::runtime_error with the file error; the
    // flags and lists then stay as they were.
    void WriteModData();
    // Keeps the record lines the writer makes of the screen as the window
    // shows the job now (through the maps of now): the lines the next note
    // of the user's edits compares with.
    void KeepLinesAsRead();
    // Notes the fields the user changed since the window last kept its lines,
    // by record, made through the maps the window showed them with (the
    // maps of the last keep, whatever they are now). The window notes before
    // anything can change what it shows: a save, the job shown anew, a layout
    // switch. A save writes exactly the noted fields over the job as it
    // stands then.
    void NoteEdits();
    // The user's edits go unsaved (No to the save question).
    void DiscardEdits()
    {
        Modified = false;
        Noted.clear();
        NetworkNoted.clear();
    }
    bool HoldsNotedEdits() const { return !Noted.empty() || !NetworkNoted.empty(); }
    // After the job was read again: the user's noted fields laid over each
    // record as the job now holds it, and shown.
    void LayNotedEdits();
    // One record line ("CCCC:n/data" or "9011:R..."), shown as the job's.
    void TakeRecordLine(std::string_view line);
    orvik::NotedEdits Noted{kLargeMark, kNamePad}, NetworkNoted{kLargeMark, kNamePad};
    // The job file's key lines and PLU caption lines as the window read them
    // (the screens whose key lines give their keys' buttons; on look-up
    // screen 2 its slots' key and position lines).
    void KeepJobAsShown();
    // After the job was read again: each of those lines that changed in the
    // job since rules over the layout file (its button, and its key where the
    // line names another one; a look-up screen's slot). True when any did.
    bool TakeChangedJobLines();

    // ---- layout files ----
    static const char *LayoutExtension(int screenType);   // "" for types without one
    static const char *BackupExtension(int screenType);
    std::string DefaultLayoutFile() const;
    // The layout file beside the job, read over the job's records: where it
    // says otherwise than a record the job holds (a key's code, caption or
    // colours, its size, a look-up screen's slot), the record rules, and the
    // file is written again to agree (not on a read-only job, nor while a
    // layout switch keeps the window's own look-up screens). The file keeps
    // what no record holds: locked cells, the buttons of keys the screen
    // does not show, colours finer than the register's.
    void ReadBtnFile();
    // 0; 48 when the file's category is another screen; 116 when it has none
    // or cannot be read or its items do not fit. On look-up screen 2 the items
    // read keep their change marks, unless markRead (the Open button: the user
    // chose the file, so the items it changes are written by the next save).
    int OpenBtnFile(const std::string &fileName, bool markRead = false);
    // Throws std::runtime_error with the file error.
    void SaveBtnFile(const std::string &fileName);
    std::string BtnDataToStr(char letter, const TBtnData &b) const;
    // A colour of a record line: its register code in hexadecimal, with at
    // least two digits and as many as the record's field declares.
    std::string ColourHex(int record, char letter, ColorRef colour) const;
    void StrToBtnData(TBtnDataList &list, std::string_view line, bool byPlu);
    // The cell lines of a layout file: keys and locked cells, then the cells
    // covered by a key that was placed (a covered-cell line under a refused
    // key, or under none, is passed over).
    void SetPointLines(const std::vector<std::string> &lines);
    void SetPointData(std::string_view line, std::set<std::pair<int, int>> &placed, bool covered);
    // The anchor cells of the keys (not blank) a layout file's cell lines left as they were.
    std::vector<std::pair<int, int>> KeptByOpen;
    // Every grid cell as its layout-file cell line, X-major.
    std::vector<std::string> CellLines() const;

    // Look-up screen 2: the whole screens the model's key and position record
    // counts hold, and their records; no slot beyond them is made or written.
    int LkupScreensHeld() const;
    int LkupRecordsHeld() const;
    // Keys per look-up screen: 132 on two-layout and 11 x 12 models, else 78
    // (the rule the job open checks option 1204 against).
    int ScreenKeysPerScreen() const { return orvik::TouchLookUpScreenKeys(TwoLayoutModel ? "1" : Model11x12 ? "2" : ""); }
    bool HasGrid() const { return KeyboardType == 3; }

    int MenuPageOf() const { return MenuPage; }
    bool InRange(int key, int base, int count) const { return key >= base && key < base + count; }
    bool IsSize(int code) const { return (code >= 0x11 && code <= 0x16) || (code >= 0x21 && code <= 0x26) || (code >= 0x31 && code <= 0x36); }
    int PluCodeWidth() const;
    std::string PadPluCode(const std::string &code) const;

private:
    void completeLookUpScreens(bool hadNoScreenLines);
    void setTileSize(int col, int row, int w, int h);
    bool colourSelection(ColorRef TBtnData::*field, std::array<ColorRef, 15> &screens, ColorRef c, bool *saw121);
    std::string screenRecords(std::string &networkLines, std::vector<std::function<void()>> &commit);
    std::string lookUpRecords(std::vector<std::function<void()>> &commit);
    std::string tablePlanRecords(std::vector<std::function<void()>> &commit);
    std::string imageLinkRecords(std::vector<std::function<void()>> &commit, bool lookUpOnly);
    std::string positionText(int col, int row, int sizeCode) const;
    // The screen's records as the writer makes them with every change flag
    // set (nothing committed); network gets the lines of the network job.
    // Without pluButtons, no PLU button's caption line.
    std::string allRecords(std::string *network = nullptr, bool pluButtons = true);
    // The network job's file of a site register's window, "" otherwise.
    std::string networkEdf() const;
    bool showsPluButton(std::string_view line) const;
    // The lines the writer made of the job as the window last showed it (of
    // the records the job held), by record; the network job's likewise.
    std::string madeNoted_, networkMadeNoted_;
    // The maps the kept lines were made through.
    std::shared_ptr<const orvik::CharMaps> notedMaps_;
    // The lines a save appends: lines of the writer whose record the job
    // lacks, and a hard PLU key's line off its PLU's button, go as made; the
    // noted fields of each record over the job's line.
    std::string savedLines(const std::string &lines, const std::string &made, orvik::NotedEdits &noted,
                           const std::string &edf) const;
    std::unordered_map<std::string, std::string> jobLinesShown() const;
    // The noted records of a job file, each over the job's line as it stands.
    std::vector<std::string> notedLinesOver(const orvik::NotedEdits &noted, const std::string &edf) const;
    // While the job is read again to be shown anew: the noted records over
    // the job's, laid into the image links as read (layNotedImageLinks) and
    // into the table plan's lines and the screen colours (layNotedReadLines).
    std::vector<std::string> layingBack_;
    void layNotedImageLinks();
    void layNotedReadLines();
    // The PLUs' image links as the window last kept or noted them.
    std::vector<std::string> pluImagesNoted_;
    std::unordered_map<std::string, std::string> jobShown_;
    // The key, position and look-up key records of the job as last read (PendingKey).
    std::unordered_set<std::string> jobRecords_;
    // After a layout file was read over the screen the records gave (made:
    // the writer's lines of it, grid: its cells): each record of the job
    // whose line the file changed is shown as the records gave it again, its
    // colours kept where the file's make the same register colour. True
    // when any was.
    bool recordsOverFile(const std::string &made, const std::vector<TTouchCell> &grid);
    // The layout file lines of the buttons the REG screens and both layouts
    // share (their records are one): PLU buttons, then look-up keys.
    std::vector<std::string> sharedButtonLines() const;
    void makeTableDat();
    void makeColourEntries();
    std::string colourTextCaption(int item) const;
};

// ---- rules shared with other editors ----
bool JudgePluMenuDisplay(int screenType);
bool JudgeButtonDisplay();
// Options 1..8 from parameter 1420 when graphic images are used; all clear
// otherwise, and 1..7 clear when 8 (graphic buttons on) is.
std::array<bool, 9> GButtonOptionsOf(bool pluGFieldUsed);

enum class PluFilterKind { Group, Category, KitchenPrinter };
// Whether a PLU's filter value matches a target: group and category by
// decimal value; kitchen printer t (1..8) by bit 8 - t of the hexadecimal
// mask (the record's own bit order), t = 0 by a mask of 0. A value that does
// not read matches nothing.
bool PluFilterMatches(PluFilterKind kind, std::string_view value, int target);
// The filter of a PLU field letter: 'L' group, 'G' category, 'K' kitchen printer.
PluFilterKind PluFilterKindOf(char letter);

} // namespace touch
