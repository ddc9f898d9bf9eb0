// Options, settings, key names and default key tops of a keyboard editor's job.
#include "editors/keyboard/core/keyboardjob.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "common/inifile.h"

#include <QFile>

#include <algorithm>
#include <charconv>

namespace keyboard {

using orvik::jobState;
using orvik::jobTables;

namespace {

// The entry that heads a job list; namesOf does not count it. The Classic family also shows it on
// a key whose assigned PLU has no name.
constexpr std::string_view kListHeader = "----------";

std::optional<long long> decimalValue(std::string_view text)
{
    long long v = 0;
    // from_chars takes a minus sign but no plus, so a leading plus is removed first: "+12" gives
    // 12.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // The whole text has to be the number. "12a", " 12" and an empty text give nullopt, as does a
    // value too large for long long.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// An integer as the settings hold it: decimal, or "$" and hexadecimal digits.
std::optional<long long> settingValue(std::string_view text)
{
    if (!text.empty() && text.front() == '$') {
        text.remove_prefix(1);
        unsigned long long v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
        // A bare "$" is refused like any other bad digit, and so is a value above 32 bits: "$1F"
        // gives 31, "$100000000" gives nullopt.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > 0xFFFFFFFFull)
            return std::nullopt;
        return (long long)(v);
    }
    return decimalValue(text);
}

std::string trimmed(std::string_view s)
{
    // The cast keeps bytes from 128 up, which may be negative as plain char, from counting as
    // control characters; double-byte and accented names would lose their ends without it.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || (unsigned char)c < 32; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::string paddedNumber(int number, int count)
{
    // The width is that of the highest number, so the names of one run of keys are equally long: 7
    // of 120 gives "007", 7 of 9 gives "7". A negative count is taken as 0, one digit wide.
    std::string digits = std::to_string(std::max(count, 0));
    std::string text = std::to_string(number);
    if (text.size() < digits.size())
        text.insert(0, digits.size() - text.size(), '0');
    return text;
}

// The last non-empty line of a section, "" without one.
std::string lastNonEmpty(const std::vector<std::string>& lines)
{
    // Searched from the end, so where a section has several filled lines the last one counts.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!it->empty())
            return *it;
    }
    return {};
}

// Names of a job list less its header entry.
int namesOf(const orvik::NamedList& list)
{
    int n = int(list.items.size());
    if (n > 0 && list.items.front() == kListHeader)
        --n;
    return n;
}

// Entry c (1-based, after the header) of a job list; null without one.
const std::string* listEntry(const orvik::NamedList& list, int c)
{
    // Index 0 is the header's, so entry c is items[c] and a list of 13 items answers for c 1 to
    // 12. The pointer goes into the job's list and holds only while that list is unchanged.
    if (!list.made || c < 1 || c >= int(list.items.size()))
        return nullptr;
    return &list.items[std::size_t(c)];
}

}  // namespace

// ---- settings -----------------------------------------------------------------------

PresetKeySettings ReadPresetKeySettings(const std::string& iniPath)
{
    PresetKeySettings s;
    const QString file = QFile::decodeName(QByteArray::fromStdString(iniPath));
    // def is the text handed to the ini reader as the default, fallback the number used when the
    // text that comes back does not parse. Both are needed, because a key may be present and hold
    // something other than a number.
    const auto read = [&](const char* key, const char* def, int chars, long long fallback) {
        std::string value;
        common::IniReadString("PresetKey", key, def, chars + 1, file, value);
        return settingValue(value).value_or(fallback);
    };
    s.SymbolSize = int(read("Symbol Size", "7", 2, 7));
    s.SymbolSpace = int(read("Symbol Space", "2", 2, 2));
    s.SymbolColor = std::uint32_t(read("Symbol Color", "$00000000", 9, 0));
    return s;
}

// ---- key name lists -------------------------------------------------------------------

void KeyNameList::clear()
{
    entries_.clear();
    byCode_.clear();
}

void KeyNameList::add(std::string name, int code, KeyKind kind, int groups, int kanjiMode)
{
    KeyNameEntry e {std::move(name), kind, TKeyImgDat(groups, kanjiMode)};
    e.image.KeyCode = code;
    // The index is taken before push_back and so is the new entry's own. With a repeated code
    // try_emplace keeps the first entry: the later one is still in the list and seen when it is
    // walked, but is not found by code.
    byCode_.try_emplace(code, int(entries_.size()));
    entries_.push_back(std::move(e));
}

int KeyNameList::indexOfCode(int code) const
{
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? -1 : it->second;
}

std::string KeyNameList::nameOfCode(int code) const
{
    const int i = indexOfCode(code);
    return i < 0 ? std::string() : entries_[std::size_t(i)].name;
}

int PadKeyCode(std::string_view text)
{
    if (!text.empty() && text.front() == '$') {
        // Hexadecimal codes run to 32 bits in settingValue, but a key code is an int, so anything
        // above 0x7FFFFFFF becomes 0, the same result as for unreadable text.
        const auto v = settingValue(text);
        return v && *v <= 0x7FFFFFFF ? int(*v) : 0;
    }
    const auto v = decimalValue(text);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? int(*v) : 0;
}

// ---- default key tops -----------------------------------------------------------------

void DefKeyTop(std::string_view name, TKeyImgDat1* const (&lines)[kKeyTopLines])
{
    const std::string text = trimmed(name);
    // The name is cut at its first two spaces and the third word takes all the rest with the
    // spaces dropped: "NO SALE KEY 2" becomes "NO", "SALE" and "KEY2".
    std::string words[3];
    std::size_t blank = text.find(' ');
    words[0] = text.substr(0, blank);
    if (blank != std::string::npos) {
        const std::size_t next = text.find(' ', blank + 1);
        words[1] = text.substr(blank + 1, next == std::string::npos ? std::string::npos : next - blank - 1);
        if (next != std::string::npos) {
            for (std::size_t i = next + 1; i < text.size(); ++i) {
                if (text[i] != ' ')
                    words[2] += text[i];
            }
        }
    }
    const int count = !words[2].empty() ? 3 : !words[1].empty() ? 2 : 1;

    // Key top lines are numbered from 1 here, the array from 0.
    const auto line = [&](int n) -> TKeyImgDat1& { return *lines[n - 1]; };
    const auto sizes = [&](int first, std::initializer_list<int> values) {
        int n = first;
        for (int v : values)
            line(n++).Size = v;
    };
    // Every line gets size 6 first; the cases below change only some of them, and words too long
    // for those cases stay at 6. Only the texts of the lines used are written, so a key that held
    // other texts has to be cleared before.
    for (int n = 1; n <= kKeyTopLines; ++n)
        line(n).Size = 6;
    if (count == 1) {
        line(4).setText(words[0]);
        if (words[0].size() < 4)
            sizes(3, {0, 18, 0});
        else if (words[0].size() < 8)
            sizes(3, {4, 10, 4});
    } else if (count == 2) {
        line(4).setText(words[0]);
        line(5).setText(words[1]);
        if (words[0].size() < 9 && words[1].size() < 9)
            sizes(3, {4, 7, 7});
    } else {
        line(3).setText(words[0]);
        line(4).setText(words[1]);
        line(5).setText(words[2]);
        sizes(2, {3, 8, 8, 8, 3});
    }
}

// ---- the job ----------------------------------------------------------------------------

KeyboardJob::KeyboardJob(FamilyId family, int kind)
    : family_(&Family::of(family)), kind_(kind)
{
}

std::optional<KeyboardJob> KeyboardJob::ofClass(std::string_view className)
{
    const auto c = EditorClassOf(className);
    if (!c)
        return std::nullopt;
    return KeyboardJob(c->family, c->kind);
}

bool KeyboardJob::OpenJob(const std::string& edfPath, LayoutBoxes& boxes)
{
    // The key tops are read only once the job data stands, since their defaults are built from the
    // ranges, name lists and records loaded there.
    if (!OpenJobData(edfPath))
        return false;
    OpenKeyTops(edfPath, boxes);
    return true;
}

bool KeyboardJob::OpenJobData(const std::string& edfPath)
{
    // ReadInitData has to come first: MakeListData makes as many keys as Ranges says and creates
    // their images with KanjiMode. When ReadEdf then fails, the settings and name lists have
    // already been replaced.
    ReadInitData();
    MakeListData();
    if (!ReadEdf(edfPath))
        return false;
    SetKeyDat();
    LoadKeyPre();
    Symbols.load(jobState().EcmPath, jobState().EcrCharTable, *family_);
    return true;
}

void KeyboardJob::OpenKeyTops(const std::string& edfPath, LayoutBoxes& boxes)
{
    ReadKeyFile(edfPath, boxes);
    LoadKeyChar();
    KeepLinesAsRead();
    // Cleared last, so that nothing the loading steps did to the flags counts as an edit by the
    // user.
    Modified = false;
    KeysModified = false;
}

void KeyboardJob::ReadInitData()
{
    const FamilyId f = familyId();
    Ranges = ReadKeyRanges(f, [](int n) { return orvik::GetParaText(n); });
    // A job without the arrangement record gets a count and step of 0.
    const orvik::TParaDat* arrangement = orvik::FindParaDat(jobTables().Para, family_->arrangementRecord());
    Ranges.ArrangeCount = arrangement ? arrangement->RecCount : 0;
    Ranges.ArrangeSteps = arrangement ? arrangement->RecBytes : 0;
    // For Vesh3 the step is half the record's bytes: 40 bytes give 20 steps.
    if (f == FamilyId::Vesh3)
        Ranges.ArrangeSteps /= 2;
    if (f == FamilyId::Kelv) {
        const auto& lists = jobTables().Lists;
        // No more keys than the job has names for: 50 keys in the ranges and a list of a header
        // and 12 names leave 12. MakeListData counts on these reduced numbers when it builds the
        // Kelv lists.
        Ranges.LookUpKeyCount = std::min(Ranges.LookUpKeyCount, namesOf(lists.LookUpPluNameList));
        Ranges.CookingKeyCount = std::min(Ranges.CookingKeyCount, namesOf(lists.CookingList));
        PluNamesOnKeys = orvik::IsParaOptionSet(1208);
    }
    KeyboardType = ParseOneNumber(orvik::GetParaText(1220), 0);
    // The record code depends on the keyboard type, so the type is read just before.
    RecordCode = family_->recordCode(kind_, KeyboardType);
    KanjiMode = jobState().KanjiMode;
    Settings = ReadPresetKeySettings(jobState().ProgramIni);

    MenuRecords.clear();
    if (f == FamilyId::Kelv) {
        // The Kelv levels share one record code; the number of entries alone tells how many levels
        // there are.
        for (int m = 0; m < kMenuLevels; ++m)
            MenuRecords.push_back(214);
    } else {
        // For the other families the levels follow the order of the job's table, each code once,
        // up to the entry with code 0. Records 205, 204, 205 give level 0 = 205 and level 1 = 204.
        for (const orvik::TParaDat& d : jobTables().Para) {
            if (d.Code == 0)
                break;
            if ((d.Code == 204 || d.Code == 205 || d.Code == 206)
                && std::find(MenuRecords.begin(), MenuRecords.end(), d.Code) == MenuRecords.end())
                MenuRecords.push_back(d.Code);
        }
    }
}

int KeyboardJob::menuLevels() const { return int(MenuRecords.size()); }

RecordList* KeyboardJob::menuList(int level)
{
    // Casting const away is sound here, because this overload is called on a job that is not
    // const.
    return const_cast<RecordList*>(static_cast<const KeyboardJob*>(this)->menuList(level));
}

const RecordList* KeyboardJob::menuList(int level) const
{
    if (level < 0 || level >= menuLevels())
        return nullptr;
    // Kelv levels are told apart by their index, as their record codes are equal; the other
    // families go by the code.
    if (familyId() == FamilyId::Kelv)
        return &Records.MenuPageList[std::size_t(level)];
    switch (MenuRecords[std::size_t(level)]) {
    case 204: return &Records.Rec204List;
    case 205: return &Records.Rec205List;
    // Only 204, 205 and 206 are ever put into MenuRecords for these families, so what remains is
    // 206.
    default: return &Records.Rec206List;
    }
}

void KeyboardJob::MakeListData()
{
    const std::string pad = orvik::PadPathOf(jobState().ParaPath);
    const auto section = [&](std::string_view header) { return orvik::ReadPadSection(pad, header); };
    const int groups = family_->imageGroups();
    // Emptied for every family, not just the one being opened: the lookups by code walk the five
    // lists whatever the family, and names of an earlier call would be found again.
    ClassicKeyNames.clear();
    KeyNames.clear();
    FuncKeyList.clear();
    PluKeyList.clear();
    LookUpKeyList.clear();
    CookingKeyList.clear();
    KeyTypeList.clear();
    KeyTypeCodes.clear();

    if (familyId() == FamilyId::Classic) {
        // Kept line by line, empty ones too, because NumToKeyName uses the key code as the index
        // into these lines.
        ClassicKeyNames = section("#101");
        return;
    }
    // "code,name" lines; empty lines are skipped.
    const auto codeNames = [&](std::string_view header) {
        std::vector<std::pair<int, std::string>> out;
        for (const std::string& line : section(header)) {
            if (line.empty())
                continue;
            // Only the first comma divides: "5,A,B" is code 5 with the name "A,B". A line without
            // a comma is a code with an empty name.
            const std::size_t comma = line.find(',');
            const std::string code = line.substr(0, comma);
            out.emplace_back(PadKeyCode(code), comma == std::string::npos ? std::string() : line.substr(comma + 1));
        }
        return out;
    };
    const std::string pluPrefix = lastNonEmpty(section("#102"));
    const auto addPluKeys = [&](KeyNameList& list) {
        // Key i has code PluKeyBase + i - 1. With the prefix "PLU", a base of 200 and 120 keys, i
        // = 7 makes "PLU007" with code 206.
        for (int i = 1; i <= Ranges.PluKeyCount; ++i)
            list.add(pluPrefix + paddedNumber(i, Ranges.PluKeyCount), Ranges.PluKeyBase + i - 1, KeyKind::Plu, groups,
                     KanjiMode);
    };

    if (familyId() == FamilyId::Kelv) {
        for (auto& [code, name] : codeNames("#101"))
            FuncKeyList.add(name, code, KeyKind::Function, groups, KanjiMode);
        addPluKeys(PluKeyList);
        const auto& lists = jobTables().Lists;
        for (int c = 1; c <= Ranges.LookUpKeyCount; ++c) {
            const std::string* name = listEntry(lists.LookUpPluNameList, c);
            // A key without an entry in the job's list is still added, with an empty name, so that
            // the codes of the range have no gaps.
            LookUpKeyList.add(name ? *name : std::string(), Ranges.LookUpKeyBase + c - 1, KeyKind::LookUp, groups,
                              KanjiMode);
        }
        for (int c = 1; c <= Ranges.CookingKeyCount; ++c) {
            const std::string* name = listEntry(lists.CookingList, c);
            CookingKeyList.add(name ? *name : std::string(), Ranges.CookingKeyBase + c - 1, KeyKind::Cooking, groups,
                               KanjiMode);
        }
        for (const std::string& line : section("#105")) {
            if (!line.empty())
                KeyTypeList.push_back(line);
        }
        KeyTypeCodes = codeNames("#108");
        return;
    }

    // Vesh3: one list, PLU keys, look-up keys, then the fixed keys.
    addPluKeys(KeyNames);
    const std::vector<std::string> lookUpSection = section("#103");
    // Only a section without lines falls back to the PLU prefix; one that holds nothing but empty
    // lines gives an empty prefix.
    const std::string lookUpPrefix = lookUpSection.empty() ? pluPrefix : lastNonEmpty(lookUpSection);
    for (int i = 1; i <= Ranges.LookUpKeyCount; ++i)
        KeyNames.add(lookUpPrefix + paddedNumber(i, Ranges.LookUpKeyCount), Ranges.LookUpKeyBase + i - 1,
                     KeyKind::LookUp, groups, KanjiMode);
    // Added last, so if a fixed key has the code of a PLU or look-up key, a lookup by code finds
    // that earlier one.
    for (auto& [code, name] : codeNames("#101"))
        KeyNames.add(name, code, KeyKind::Function, groups, KanjiMode);
}

TKeyImgDat* KeyboardJob::NumToPKeyImgDat(int code)
{
    // The lists a family does not use are empty, so one loop serves Vesh3 and Kelv; the first list
    // that holds the code wins. The pointer goes into the list's entry and must not be kept across
    // MakeListData, which rebuilds the lists. Classic keys have their images in ClassicImages and
    // get null here.
    for (KeyNameList* list : {&KeyNames, &FuncKeyList, &PluKeyList, &LookUpKeyList, &CookingKeyList}) {
        const int i = list->indexOfCode(code);
        if (i >= 0)
            return &(*list)[std::size_t(i)].image;
    }
    return nullptr;
}

std::string KeyboardJob::NumToKeyName(int code) const
{
    if (familyId() == FamilyId::Classic) {
        if (code < 0 || code >= int(ClassicKeyNames.size()))
            return {};
        const std::string& line = ClassicKeyNames[std::size_t(code)];
        // The name starts at the fifth character of the line; a shorter line has none.
        return line.size() > 4 ? line.substr(4) : std::string();
    }
    for (const KeyNameList* list : {&KeyNames, &FuncKeyList, &PluKeyList, &LookUpKeyList, &CookingKeyList})
        if (const int i = list->indexOfCode(code); i >= 0)
            return (*list)[std::size_t(i)].name;
    return {};
}

// ---- key tops --------------------------------------------------------------------------

void KeyboardJob::KeyDataClear(TKeyImgDat& key) const { key.clear(family_->clearedGroups(), KanjiMode); }

void KeyboardJob::KeyDataClear(int classicCode) { ClassicImages.clear(classicCode, family_->clearedGroups(), KanjiMode); }

void KeyboardJob::DefKeyData(std::string_view name, TKeyImgDat& key, int group) const
{
    if (group < 0 || group >= key.groups())
        return;
    TKeyImgDat1* const lines[kKeyTopLines] = {&key.line(1, group), &key.line(2, group), &key.line(3, group),
                                              &key.line(4, group), &key.line(5, group), &key.line(6, group),
                                              &key.line(7, group)};
    DefKeyTop(name, lines);
}

void KeyboardJob::DefKeyData(std::string_view name, int classicCode, int group)
{
    TKeyImgDat1* lines[kKeyTopLines];
    for (int n = 1; n <= kKeyTopLines; ++n) {
        lines[n - 1] = ClassicImages.at(classicCode, n, group);
        // The seven lines are collected before anything is written, so a code or group without
        // images leaves the key untouched instead of half filled.
        if (!lines[n - 1])
            return;
    }
    DefKeyTop(name, lines);
}

void KeyboardJob::makePluIndex() const
{
    // Built at the first lookup and then kept, so a later change to the PLU code list is not seen
    // until ReadKeyFileDefaults drops the index.
    if (pluIndexMade_)
        return;
    const auto& codes = jobTables().Lists.PluCodeList.items;
    pluIndex_.clear();
    pluIndex_.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        pluIndex_.try_emplace(codes[i], int(i));
    pluIndexMade_ = true;
}

std::string KeyboardJob::PluNameOf(const std::string& pluCode, bool& found) const
{
    makePluIndex();
    const auto& names = jobTables().Lists.PluNameList.items;
    const auto it = pluIndex_.find(pluCode);
    // The name list may be shorter than the code list. Such a PLU counts as not found here, though
    // PluIndexOf still gives its position.
    found = it != pluIndex_.end() && std::size_t(it->second) < names.size();
    return found ? names[std::size_t(it->second)] : std::string();
}

int KeyboardJob::PluIndexOf(const std::string& pluCode) const
{
    makePluIndex();
    const auto it = pluIndex_.find(pluCode);
    return it == pluIndex_.end() ? -1 : it->second;
}

void KeyboardJob::ReadKeyFileDefaults()
{
    const FamilyId f = familyId();
    // The PLU list may have changed since the index was made, and the names assigned below are
    // looked up through it.
    pluIndexMade_ = false;
    const int groups = family_->imageGroups();

    // The name of the PLU assigned to PLU key code at menu level m.
    const auto assignedName = [&](int code, int level) -> std::string {
        const RecordList* list = menuList(level);
        // The entry is the key's place in the PLU range: with a base of 200, code 206 reads entry
        // 6. A level without a loaded list gives no assignment.
        const std::string assignment =
            list && list->Loaded ? list->at(std::size_t(code - Ranges.PluKeyBase)) : std::string();
        // An empty assignment, "0" and a negative number mean a key without a PLU, whose top stays
        // blank.
        if (assignment.empty() || assignment == "0" || assignment.front() == '-')
            return {};
        bool found = false;
        std::string name = PluNameOf(assignment, found);
        // A PLU that is assigned but not found shows as dashes on a Classic key and blank in the
        // other families.
        if (!found && f == FamilyId::Classic)
            return std::string(kListHeader);
        return name;
    };

    if (f == FamilyId::Classic) {
        ClassicImages = ClassicKeyImages(Ranges.MaxKeyCode, KanjiMode);
        for (int code = 0; code <= ClassicImages.maxKeyCode(); ++code)
            KeyDataClear(code);
        for (int code = 0; code <= ClassicImages.maxKeyCode(); ++code) {
            // Keys other than PLU keys have their default only in group 0; the PLU keys follow
            // below, with one group for each menu level.
            if (KindOfKeyCode(Ranges, f, code) != KeyKind::Plu)
                DefKeyData(NumToKeyName(code), code, 0);
        }
        // The PLU range is cut to the codes that have images: base 100 with 50 keys ends at 149,
        // but at 127 when that is the highest code.
        const int last = std::min(ClassicImages.maxKeyCode(), Ranges.PluKeyBase + Ranges.PluKeyCount - 1);
        for (int level = 0; level < menuLevels() && level < ClassicKeyImages::kGroups; ++level) {
            for (int code = std::max(Ranges.PluKeyBase, 0); code <= last; ++code)
                DefKeyData(assignedName(code, level), code, level);
        }
        return;
    }

    const auto defaults = [&](KeyNameEntry& e) {
        if (e.kind == KeyKind::Plu) {
            for (int level = 0; level < menuLevels() && level < groups; ++level) {
                // Vesh3 shows the assigned PLU's name, and Kelv does so only with its option set;
                // otherwise the key's own name, such as "PLU007", is repeated on each level.
                const bool pluName = f == FamilyId::Vesh3 || PluNamesOnKeys;
                DefKeyData(pluName ? assignedName(e.image.KeyCode, level) : e.name, e.image, level);
            }
        } else if (e.kind == KeyKind::LookUp && f == FamilyId::Vesh3) {
            // The first look-up key takes entry 1, the one after the header. Without an entry the
            // key stays as cleared, and its made-up name is not used.
            const std::string* name =
                listEntry(jobTables().Lists.LookUpPluNameList, e.image.KeyCode - Ranges.LookUpKeyBase + 1);
            if (name)
                DefKeyData(*name, e.image, 0);
        } else {
            DefKeyData(e.name, e.image, 0);
        }
    };
    // Cleared before the defaults are set, because DefKeyTop writes only the lines it needs and
    // would leave old texts on the others.
    for (KeyNameList* list : {&KeyNames, &FuncKeyList, &PluKeyList, &LookUpKeyList, &CookingKeyList}) {
        for (KeyNameEntry& e : *list)
            KeyDataClear(e.image);
    }
    for (KeyNameList* list : {&KeyNames, &FuncKeyList, &PluKeyList, &LookUpKeyList, &CookingKeyList}) {
        for (KeyNameEntry& e : *list)
            defaults(e);
    }
}

}  // namespace keyboard
