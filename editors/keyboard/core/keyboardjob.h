// A keyboard editor's job without its window: the para options and program
// settings it reads, the key names of the model's .PAD file, the keyboard
// records of the job, the key sheet they are placed on, the key tops and the
// record lines a save appends to the job's pending edits. The editor windows
// show and edit this; command-line aids and tests drive it directly.
#pragma once

#include "editors/keyboard/core/keyfamily.h"
#include "editors/keyboard/core/keyimage.h"
#include "editors/keyboard/core/keyrecords.h"
#include "editors/keyboard/core/keysheet.h"

#include "app/core/recordcompose.h"

#include <cstdint>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keyboard {

// [PresetKey] of the program ini: how key symbols are drawn.
struct PresetKeySettings {
    int SymbolSize = 7;
    int SymbolSpace = 2;
    std::uint32_t SymbolColor = 0x00000000;
};
// Reads the three values (at most 2, 2 and 9 characters; the colour in "$"
// hexadecimal). A value that is not a number reads as its default.
PresetKeySettings ReadPresetKeySettings(const std::string& iniPath);

// A named key with its own key top (the Vesh3 and Kelv families).
struct KeyNameEntry {
    std::string name;
    KeyKind kind = KeyKind::Function;
    TKeyImgDat image;
};

// Key names in list order, found by key code through a hash (the first entry
// of a code wins).
class KeyNameList {
public:
    void clear();
    void add(std::string name, int code, KeyKind kind, int groups, int kanjiMode);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    KeyNameEntry& operator[](std::size_t i) { return entries_[i]; }
    const KeyNameEntry& operator[](std::size_t i) const { return entries_[i]; }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // Index of the first entry with that code, -1 when none.
    int indexOfCode(int code) const;
    // Name of the first entry with that code, empty when none.
    std::string nameOfCode(int code) const;

private:
    std::vector<KeyNameEntry> entries_;
    std::unordered_map<int, int> byCode_;
};

// A "#101" key code of the Vesh3 and Kelv families: "$" and hexadecimal
// digits, or decimal; 0 when it does not read.
int PadKeyCode(std::string_view text);

// The default key top of a name on lines 1..7 of one group: up to three
// words on the middle lines, sizes that add up to 42, texts cut to 16.
void DefKeyTop(std::string_view name, TKeyImgDat1* const (&lines)[kKeyTopLines]);

// The first current cell a sheet set-up leaves selected.
struct SheetCell {
    int col = 1;
    int row = 1;
    friend bool operator==(const SheetCell&, const SheetCell&) = default;
};
// Marks the cells of a fresh sheet that are no key positions of the layout
// (shape 99) and gives the first current cell.
SheetCell ApplyDisplaySetup(KeySheet& sheet, PositionTableId table);

// The three print boxes a key layout file keeps: "With Character Symbol",
// "Print(E)" (slot 3) and "Print(F)" (slot 4).
struct LayoutBoxes {
    bool PrintSymbols = false;
    bool PrintUpper = true;
    bool PrintLower = true;
};

// What reading a key layout file gave besides the sheet and key tops.
struct LayoutReadResult {
    bool stored = false;  // at least one D line was stored
    // The box line's states; a position the line does not reach stays unset.
    std::optional<bool> boxes[3];
    // The boxes after the line applied to before.
    LayoutBoxes applied(LayoutBoxes before) const;
};

// The symbol text and font of every register code 1..255: the character
// grid's data, which drawing and printing read.
class SymbolData {
public:
    static constexpr int kCodes = 255;
    static constexpr std::size_t kTableSize = 225;

    // Reads the .ecm at ecmPath over a copy of the job's character table;
    // missing, short or damaged records give the family's default symbols.
    void load(const std::string& ecmPath, const std::string& jobCharTable, const Family& family);
    // The defaults for every code (no file).
    void setDefaults(const Family& family);

    const std::string& text(int code) const { return texts_[std::size_t(code - 1)]; }
    const std::string& font(int code) const { return fonts_[std::size_t(code - 1)]; }
    void setText(int code, std::string_view text);
    void setFont(int code, std::string_view font);
    bool valid(int code) const { return code >= 1 && code <= kCodes; }
    // The table part as read (225 bytes).
    const std::string& table() const { return table_; }
    // The file's bytes: the table part, then the 255 records.
    std::string fileBytes(const std::string& tablePart) const;
    // Writes the whole file through an atomic replace: an existing file of
    // full length keeps its own table bytes, any other gets table().
    bool write(const std::string& ecmPath, std::string* error = nullptr) const;

private:
    std::string table_;
    std::vector<std::string> texts_ = std::vector<std::string>(kCodes);
    std::vector<std::string> fonts_ = std::vector<std::string>(kCodes);
};

class KeyboardJob {
public:
    KeyboardJob(FamilyId family, int kind);
    // The job of an editor class name; nullopt for an unknown name.
    static std::optional<KeyboardJob> ofClass(std::string_view className);

    const Family& family() const { return *family_; }
    FamilyId familyId() const { return family_->id(); }
    int kind() const { return kind_; }
    bool stroke() const { return family_->isStroke(kind_); }

    // The opening sequence without a window, on the job jobState() and
    // jobTables() hold: options, key names, records, the sheet, default
    // symbols, the symbol data, key tops and character keys. False when the
    // job file cannot be read.
    bool OpenJob(const std::string& edfPath, LayoutBoxes& boxes);
    // The opening's two halves: what the job file and its model give (all
    // but the key tops; false when the job file cannot be read), then the key
    // tops of the layout file beside the job and the character keys. A copy
    // of a job after the first half opens beside another layout file as
    // OpenJob would.
    bool OpenJobData(const std::string& edfPath);
    void OpenKeyTops(const std::string& edfPath, LayoutBoxes& boxes);

    // ---- options and settings (from jobState() and jobTables()) ----
    KeyRanges Ranges;
    int KeyboardType = 0;
    int RecordCode = 0;         // the key record of the kind and keyboard type
    bool PluNamesOnKeys = false;  // Kelv option 1208
    PresetKeySettings Settings;
    int KanjiMode = 0;
    void ReadInitData();

    // ---- key names of the model's .PAD ----
    std::vector<std::string> ClassicKeyNames;  // classic "#101", index = key code
    KeyNameList KeyNames;        // Vesh3: PLU keys, look-up keys, then the "#101" keys
    KeyNameList FuncKeyList, PluKeyList, LookUpKeyList, CookingKeyList;  // Kelv
    std::vector<std::string> KeyTypeList;           // Kelv "#105"
    std::vector<std::pair<int, std::string>> KeyTypeCodes;  // Kelv "#108"
    void MakeListData();
    // The key top and name of a key code (Vesh3, Kelv lists; the classic
    // name from its "#101" line); null / "" when no list names it.
    TKeyImgDat* NumToPKeyImgDat(int code);
    std::string NumToKeyName(int code) const;

    // ---- the menu levels ----
    // Classic and Vesh3: the records 204, 205, 206 the parameter table holds,
    // in table order (one a menu level); Kelv: the five levels of 214.
    std::vector<int> MenuRecords;
    int menuLevels() const;
    // The PLU assignment list of menu level m, null outside.
    RecordList* menuList(int level);
    const RecordList* menuList(int level) const;

    // ---- the keyboard records ----
    KeyboardRecords Records;
    // Reads the keyboard records of the job file in one pass; false when the
    // file cannot be read.
    bool ReadEdf(const std::string& edfPath);

    // ---- the sheet ----
    KeySheet Sheet;
    SheetCell FirstCell;
    void SetKeyDat();

    // ---- key tops ----
    ClassicKeyImages ClassicImages;
    void KeyDataClear(TKeyImgDat& key) const;
    void KeyDataClear(int classicCode);
    void DefKeyData(std::string_view name, TKeyImgDat& key, int group) const;
    void DefKeyData(std::string_view name, int classicCode, int group);
    // Key tops without a layout file: cleared, then the defaults of every key
    // and, per menu level, of every PLU key from its assigned PLU's name.
    void ReadKeyFileDefaults();
    // The PLU name of a PLU code as the PLU lists hold it; found false when
    // the code is not among them.
    std::string PluNameOf(const std::string& pluCode, bool& found) const;
    // Index of a PLU code in the job's PLU code list, -1 when absent;
    // ForgetPluIndex after the list changed.
    int PluIndexOf(const std::string& pluCode) const;
    void ForgetPluIndex() { pluIndexMade_ = false; }

    // ---- key layout files ----
    // The file's bytes: model line, box line, cell lines, key-top blocks.
    std::string KeyLayoutText(const LayoutBoxes& boxes, int modelCode) const;
    bool SavKeyLytFile(const std::string& path, const LayoutBoxes& boxes, int modelCode,
                       std::string* error = nullptr) const;
    // Reads a layout over what the job holds (nothing is cleared first).
    LayoutReadResult OpenKeyLytText(std::string_view bytes);
    LayoutReadResult OpenKeyLytFile(const std::string& path);
    // Opens a layout file chosen by the user: its cells, key tops and box line
    // are taken only when the file is accepted (stored is true); a refused
    // file, or one that cannot be read, leaves the job exactly as it was.
    LayoutReadResult OpenKeyLytFileWhole(const std::string& path);
    // The job's layout file beside the EDF: the existing one whatever the
    // letter case of its extension, else the lower-case name.
    std::string LayoutPathOf(const std::string& edfPath) const;
    std::string BackupPathOf(const std::string& edfPath) const;
    // Key tops of the opening: the job's layout file when there is one,
    // else the defaults. The file's box line goes to boxes. The file keeps
    // the sheet's shapes and the key tops; a key whose record the job holds
    // shows the record's key, and where that is not the file's the file is
    // written again to agree (not on a read-only job).
    void ReadKeyFile(const std::string& edfPath, LayoutBoxes& boxes);

    // ---- symbols and character keys ----
    void SetKySy(std::string_view tableCode);
    void LoadKeyPre();
    void LoadKeyChar();
    void SaveKeyChar();
    SymbolData Symbols;

    // ---- saving ----
    // Set by each edit; the window hears of it and notes the edit's fields.
    orvik::EditMark Modified = false;
    bool KeysModified = false;
    // The record lines a save appends (key record when modified, then every
    // loaded and modified list in the family's order), each ended CR LF.
    std::string RecordLines() const;
    // Appends RecordLines() to modPath in one write (creating it), then
    // clears the flags. False with the flags kept and the file as it was
    // when the write fails (error gets the reason).
    bool WriteRecordLines(const std::string& modPath, std::string* error = nullptr);
    void ClearModifiedFlags();
    // Marks the key record and every loaded list modified.
    void MarkAllModified();
    // The save of the job: layout file (its backup kept), character keys,
    // record lines appended to modPath, the .ecm when its table changed;
    // then the flags cleared. Nothing when not Modified. False with the
    // flags kept on the first failure (error gets the reason).
    bool WriteModData(const std::string& edfPath, const std::string& modPath, const std::string& ecmPath,
                      const LayoutBoxes& boxes, int modelCode, std::string* error = nullptr);
    // Keeps the record lines the window makes of what it shows now: the
    // lines the next note of the user's edits compares with. The opening
    // calls it; a test that sets records up by hand calls it after.
    void KeepLinesAsRead();
    // Notes the fields of each record the user changed since the lines were
    // last kept (by record, with the bytes the window makes of them); the
    // save and the job shown anew lay exactly those over the job's records.
    void NoteEdits();
    // Every record line the job makes counts as an edit at the next save
    // (a save of the keyboard in full).
    void ForgetLinesAsRead() { madeNoted_.clear(); }
    // The job's records read anew (after a save that took edits waiting
    // beside the job, or another program's change): the lists take them, and
    // each key whose record changed since the last read shows the job's key
    // (a key the layout file placed otherwise stays); the user's unsaved
    // fields are laid over them again. False when the job file cannot be
    // read; true with keysChanged set when a key of the sheet changed.
    bool TakeJobAsItStands(const std::string& edfPath, bool* keysChanged = nullptr);
    orvik::NotedEdits Noted;

private:
    const Family* family_;
    int kind_;
    mutable std::unordered_map<std::string, int> pluIndex_;
    mutable bool pluIndexMade_ = false;
    void makePluIndex() const;
    std::string keyRecordLines() const;
    // The key code the key record gives position entry i (SetKeyDat's), none
    // where the record holds no line.
    std::optional<int> recordKeyCode(std::size_t i) const;
    // After a layout file's cells: each position whose record the job holds
    // takes the record's key where the file placed another (a key the file
    // covered or left off the sheet shown again). True when any did.
    bool recordKeysOverFile();
    // Every record line the window makes of what it shows, as RecordLines
    // with the key record and every loaded list marked modified.
    std::string allRecordLines();
    // The flags MarkAllModified sets, set without telling the window.
    void markAll();
    // The lines the window made of what it showed when it last kept or noted them.
    std::string madeNoted_;
    // Record n of code as the job's reading takes it (key and companion
    // records, the lists, menus and clerk keys).
    void putRecord(int code, int n, std::string_view data);
};

}  // namespace keyboard
