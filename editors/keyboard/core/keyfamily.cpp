/*
 * Answers what differs between the three keyboard families: sheets, record numbers, key code texts
 * and key ranges. Family::of hands out shared constant objects, and their setup searches kSheets
 * for the row whose size GetKeyMemory builds a sheet from. ReadKeyRanges turns option texts into
 * bases and counts through the number parsers, and KindOfKeyCode tests a code against them.
 * ArrangeCount does not come from the options, so it has to be filled in between those two calls,
 * or no code counts as an arrangement key.
 */
#include "editors/keyboard/core/keyfamily.h"

#include <charconv>
#include <cstdio>

namespace keyboard {

namespace {

// One sheet a family edits: kind (-1: flat and stroke by the row's own flag),
// keyboard type, size, position table and key tables.
struct SheetRow {
    // Family, type and kind together are the search key of Family::setup, which takes the first
    // match, so each combination may stand in the table only once.
    FamilyId family;
    int type;
    int kind;
    int cols, rows;
    KeyLayout layout;
    const char* symbols;
    const char* editing;
    const char* characters;
};

using F = FamilyId;
using L = KeyLayout;

// Kinds 0 (flat) and 1 (stroke) of every family, 2 and 3 (Pask) of Kelv.
const SheetRow kSheets[] = {
    {F::Classic, 0, kFlat, 12, 13, L::Morv60, "#810", "#814", "#830"},
    {F::Classic, 0, kStroke, 11, 12, L::Morv60, "#812", "#816", "#831"},
    {F::Classic, 1, kFlat, 18, 10, L::Morv40, "#811", "#815", "#830"},
    {F::Classic, 1, kStroke, 14, 9, L::Morv40, "#813", "#817", "#831"},
    {F::Classic, 4, kFlat, 20, 9, L::Drib54, "#850", "", "#830"},
    {F::Classic, 4, kStroke, 14, 9, L::Drib54, "#851", "", "#831"},

    {F::Vesh3, 0, kFlat, 12, 13, L::Morv60, "#810", "#814", "#830"},
    {F::Vesh3, 0, kStroke, 11, 12, L::Morv60, "#812", "#816", "#831"},
    {F::Vesh3, 1, kFlat, 18, 10, L::Morv40, "#811", "#815", ""},
    {F::Vesh3, 1, kStroke, 14, 9, L::Morv40, "#813", "#817", ""},
    {F::Vesh3, 2, kFlat, 19, 11, L::Kelv, "#840", "#842", "#844"},
    {F::Vesh3, 2, kStroke, 17, 10, L::Kelv, "#841", "#843", "#845"},
    {F::Vesh3, 4, kFlat, 20, 9, L::Yant56, "#852", "", "#856"},
    {F::Vesh3, 4, kStroke, 14, 9, L::Yant56, "#853", "", "#857"},
    {F::Vesh3, 5, kFlat, 19, 8, L::Fosk57, "#854", "", "#858"},
    {F::Vesh3, 5, kStroke, 17, 9, L::Fosk57, "#855", "", "#859"},
    {F::Vesh3, 6, kFlat, 19, 8, L::Wend5h, "#860", "", "#862"},
    {F::Vesh3, 6, kStroke, 17, 9, L::Wend5h, "#861", "", "#863"},
    {F::Vesh3, 7, kFlat, 19, 8, L::Fosk57, "#865", "", "#858"},
    {F::Vesh3, 7, kStroke, 17, 9, L::Fosk57, "#866", "", "#859"},

    {F::Kelv, 2, kFlat, 19, 11, L::Kelv, "#820", "", "#830"},
    {F::Kelv, 2, kStroke, 17, 10, L::Kelv, "#821", "", "#831"},
    {F::Kelv, 2, kPaskFlat, 12, 13, L::Morv60, "#822", "", "#830"},
    {F::Kelv, 2, kPaskStroke, 11, 12, L::Morv60, "#823", "", "#831"},
    {F::Kelv, 6, kFlat, 19, 8, L::Wend5h, "#867", "", ""},
    {F::Kelv, 6, kStroke, 17, 9, L::Wend5h, "#868", "", ""},
};

// Indexed by the FamilyId value, so the order must follow the enum.
const char* const kFamilyNames[] = {"classic", "Vesh3", "Kelv"};

// The whole text must be hexadecimal digits: "1F" gives 31, while "1G", "0x1F", an empty text or a
// value above 0x7FFFFFFF gives 0. A caller cannot tell these from a real zero.
int hexValue(std::string_view text)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size() && value <= 0x7FFFFFFF ? int(value) : 0;
}

// digits is a minimum width, not a limit: 0x5 with 2 digits gives "05", but 0x123 gives "123".
std::string hexText(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// Strips blanks only, not tabs, and returns a view into the caller's text.
std::string_view trimmedBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Base 100 with count 50 covers 100 to 149. A count of 0, as an absent option leaves it, matches
// nothing. Comparing the offset with count avoids the sum of base and count, which could overflow
// for large option values.
bool inRange(int code, int base, int count) { return count > 0 && code >= base && code - base < count; }

}  // namespace

const Family& Family::of(FamilyId id)
{
    // Indexed by the enum value, so the order must follow FamilyId. The objects live until the
    // program ends, which lets callers keep the reference.
    static const Family families[] = {Family(F::Classic), Family(F::Vesh3), Family(F::Kelv)};
    return families[int(id)];
}

const char* Family::name() const { return kFamilyNames[int(id_)]; }

bool Family::hasKind(int kind) const
{
    return kind == kFlat || kind == kStroke || (id_ == F::Kelv && (kind == kPaskFlat || kind == kPaskStroke));
}

const std::vector<int>& Family::keyboardTypes() const
{
    static const std::vector<int> classic {0, 1, 4}, vesh3 {0, 1, 2, 4, 5, 6, 7}, kelv {2, 6};
    return id_ == F::Classic ? classic : id_ == F::Vesh3 ? vesh3 : kelv;
}

int Family::recordCode(int kind, int keyboardType) const
{
    // Needed before the switch: its classic and Vesh3 cases take every kind but flat for stroke,
    // so a Pask kind would otherwise get a stroke record.
    if (!hasKind(kind))
        return 0;
    switch (id_) {
    case F::Classic:
        return kind == kFlat ? 201 : 202;
    case F::Vesh3:
        return kind == kFlat ? 217 : 218;
    case F::Kelv:
        // The Pask kinds always edit 213.
        if (keyboardType == 6 && kind == kFlat)
            return 217;
        if (keyboardType == 6 && kind == kStroke)
            return 218;
        return 213;
    }
    return 0;
}

int Family::companionRecord(int kind) const
{
    if (id_ != F::Vesh3 || !hasKind(kind))
        return 0;
    return kind == kFlat ? 215 : 216;
}

KeyCodec Family::keyCodec() const
{
    return id_ == F::Classic ? KeyCodec::Hex2 : id_ == F::Vesh3 ? KeyCodec::Hex2Companion : KeyCodec::Hex4LowFirst;
}

std::string Family::encodeKeyCode(int code) const
{
    // A negative code is written as "00", and a code above 255 takes more than two digits.
    if (keyCodec() != KeyCodec::Hex4LowFirst)
        return hexText(unsigned(code < 0 ? 0 : code), 2);
    // The low byte comes first: 0x1234 becomes "3412". Only the low 16 bits are kept, so -1
    // becomes "FFFF", which decodeKeyCode reads as no key.
    const unsigned value = unsigned(code) & 0xFFFF;
    return hexText(value & 0xFF, 2) + hexText(value >> 8, 2);
}

int Family::decodeKeyCode(std::string_view data) const
{
    switch (keyCodec()) {
    case KeyCodec::Hex2:
        return hexValue(data);
    case KeyCodec::Hex2Companion:
        // Only the last two characters count.
        return hexValue(data.size() > 2 ? data.substr(data.size() - 2) : data);
    case KeyCodec::Hex4LowFirst:
        break;
    }
    // After this test the second pair is the high byte: "3412" gives 0x12 * 256 + 0x34 = 4660. A
    // text of any other length gives 0, the same as an empty key.
    if (data.size() != 4 || data == "FFFF" || data == "ffff")
        return 0;
    return hexValue(data.substr(2, 2)) * 256 + hexValue(data.substr(0, 2));
}

KeyNameSource Family::keyNames() const
{
    switch (id_) {
    case F::Classic:
        return {true, false, false, false};
    case F::Vesh3:
        return {false, true, true, false};
    case F::Kelv:
        break;
    }
    return {false, true, false, true};
}

int Family::imageGroups() const { return id_ == F::Kelv ? 5 : 4; }

// Outside Kelv this is one less than imageGroups, so clearing with this count leaves the last
// group, number 3, as it was.
int Family::clearedGroups() const { return id_ == F::Kelv ? 5 : 3; }

std::vector<int> Family::pluAssignmentRecords() const
{
    return id_ == F::Kelv ? std::vector<int> {214} : std::vector<int> {204, 205, 206};
}

int Family::arrangementRecord() const { return id_ == F::Kelv ? 5121 : 207; }

int Family::arrangementStepBytes() const { return id_ == F::Classic ? 1 : id_ == F::Vesh3 ? 2 : 0; }

int Family::clerkRecord() const { return id_ == F::Kelv ? 308 : 305; }

int Family::mediaRecord() const { return id_ == F::Kelv ? 0 : 212; }

bool Family::characterKeys() const { return id_ != F::Kelv; }

int Family::pluFilterRecord() const { return id_ == F::Kelv ? 9010 : 9001; }

SheetSetup Family::setup(int kind, int keyboardType) const
{
    // All three fields must match, because families share types but not tables: flat type 2 uses
    // "#840" in Vesh3 and "#820" in Kelv.
    for (const SheetRow& row : kSheets) {
        if (row.family == id_ && row.type == keyboardType && row.kind == kind) {
            SheetSetup s;
            s.size = {row.cols, row.rows};
            // isStroke also holds for the Pask stroke kind, so that kind gets stroke positions
            // too; comparing with kStroke alone would miss it.
            s.positions = PositionTableId {row.layout, isStroke(kind)};
            s.symbolTable = row.symbols;
            s.editingKeyTable = row.editing;
            s.characterKeyTable = row.characters;
            return s;
        }
    }
    // Without a row, positions stays unset and the size stays at its default, from which
    // GetKeyMemory builds the sheet.
    return {};
}

KeySheet Family::GetKeyMemory(int kind, int keyboardType) const { return KeySheet(setup(kind, keyboardType).size); }

SymbolTable Family::symbolTable() const { return id_ == F::Kelv ? SymbolTable::B : SymbolTable::A; }

int Family::lastDefaultSymbolCode() const { return id_ == F::Kelv ? 0xFF : 0x80; }

const std::vector<EditorClass>& EditorClasses()
{
    static const std::vector<EditorClass> classes = {
        {"TEditFlatKey", F::Classic, kFlat},
        {"TEditStrokeKey", F::Classic, kStroke},
        {"TEditFlatKeyVesh3", F::Vesh3, kFlat},
        {"TEditStrokeKeyVesh3", F::Vesh3, kStroke},
        {"TEditFlatKeyKelv", F::Kelv, kFlat},
        {"TEditStrokeKeyKelv", F::Kelv, kStroke},
        {"TEditFlatKeyPask", F::Kelv, kPaskFlat},
        {"TEditStrokeKeyPask", F::Kelv, kPaskStroke},
    };
    return classes;
}

std::optional<EditorClass> EditorClassOf(std::string_view className)
{
    for (const EditorClass& c : EditorClasses()) {
        // The comparison is exact, including upper and lower case.
        if (className == c.className)
            return c;
    }
    return std::nullopt;
}

// ---- Options ------------------------------------------------------------------------

int ParseOneNumber(std::string_view text, int def)
{
    text = trimmedBlanks(text);
    int value = 0;
    // Blanks around the number are allowed, so " 12 " gives 12. A leading plus sign, trailing
    // characters as in "12a", or a value too large for int gives def.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : def;
}

TwoNumbers ParseTwoNumbers(std::string_view text)
{
    // Only the first comma splits. In "100,50,7" the second part is "50,7", which does not read,
    // so the result is 100 and 0.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return {0, ParseOneNumber(text, 0)};
    return {ParseOneNumber(text.substr(0, comma), 0), ParseOneNumber(text.substr(comma + 1), 0)};
}

namespace {

// Differs from ParseTwoNumbers when there is no comma: "50" gives 50 here, but there it lands in
// second and leaves first at 0.
int firstNumber(std::string_view text)
{
    const std::size_t comma = text.find(',');
    return comma == std::string_view::npos ? ParseOneNumber(text, 0) : ParseOneNumber(text.substr(0, comma), 0);
}

}  // namespace

KeyRanges ReadKeyRanges(FamilyId family, const std::function<std::string(int)>& option)
{
    KeyRanges r;
    const auto pair = [&](int number, int& base, int& count) {
        const TwoNumbers two = ParseTwoNumbers(option(number));
        base = two.first;
        count = two.second;
    };
    pair(1200, r.PluKeyBase, r.PluKeyCount);
    // A base-only option is its first number: a text with a comma is read as the
    // first number of a two-number option is.
    r.ArrangeKeyBase = firstNumber(option(1201));
    pair(1202, r.ClerkKeyBase, r.ClerkKeyCount);
    // A range the family does not have is not read and keeps count 0.
    if (family != F::Kelv)
        pair(1203, r.MediaKeyBase, r.MediaKeyCount);
    if (family != F::Classic)
        pair(1204, r.LookUpKeyBase, r.LookUpKeyCount);
    if (family == F::Kelv) {
        pair(1205, r.CookingKeyBase, r.CookingKeyCount);
        r.MenuPageSize = ParseOneNumber(option(1206), 0);
    } else {
        // Falls back to 255, not 0, when the option is absent or does not read.
        r.MaxKeyCode = ParseOneNumber(option(1221), 255);
    }
    return r;
}

KeyKind KindOfKeyCode(const KeyRanges& r, FamilyId family, int code)
{
    // The order of the tests decides when ranges overlap: the first match wins. With PLU keys at
    // 100 to 149 and clerk keys from 140, code 145 is a PLU key.
    if (inRange(code, r.PluKeyBase, r.PluKeyCount))
        return KeyKind::Plu;
    // Vesh3 looks at its look-up keys before its arrangement keys.
    if (family == F::Vesh3 && inRange(code, r.LookUpKeyBase, r.LookUpKeyCount))
        return KeyKind::LookUp;
    // Code 0 is an empty key, never an arrangement key.
    if (code != 0 && inRange(code, r.ArrangeKeyBase, r.ArrangeCount))
        return KeyKind::Arrangement;
    if (inRange(code, r.ClerkKeyBase, r.ClerkKeyCount))
        return KeyKind::Clerk;
    // The family is tested as well as the range, so media fields filled in for Kelv would have no
    // effect.
    if (family != F::Kelv && inRange(code, r.MediaKeyBase, r.MediaKeyCount))
        return KeyKind::Media;
    // Only Kelv codes can match here, since Vesh3 look-up keys have already returned above.
    if (family != F::Classic && inRange(code, r.LookUpKeyBase, r.LookUpKeyCount))
        return KeyKind::LookUp;
    if (family == F::Kelv && inRange(code, r.CookingKeyBase, r.CookingKeyCount))
        return KeyKind::Cooking;
    return KeyKind::Function;
}

}  // namespace keyboard
