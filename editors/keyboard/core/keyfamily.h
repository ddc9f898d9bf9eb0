// The three keyboard editor families (classic, Vesh3, Kelv) as one strategy:
// everything that differs between them is asked of Family, never decided by
// testing class names. A kind is 0 flat, 1 stroke, 2 Pask flat, 3 Pask stroke
// (the Pask kinds exist in the Kelv family only).
#pragma once

#include "editors/keyboard/core/keypositions.h"
#include "editors/keyboard/core/keysheet.h"
#include "editors/keyboard/core/keytables.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyboard {

enum class FamilyId { Classic, Vesh3, Kelv };

enum KeyboardKind { kFlat = 0, kStroke = 1, kPaskFlat = 2, kPaskStroke = 3 };

// How a key record line holds its key code.
enum class KeyCodec {
    Hex2,          // hexadecimal, at least 2 digits
    Hex2Companion, // 2 hexadecimal digits, PLU and look-up keys split with a companion record
    Hex4LowFirst,  // 4 hexadecimal digits, low byte first; "FFFF" is no key
};

// What a sheet of one family, kind and keyboard type uses.
struct SheetSetup {
    SheetSize size;                       // empty: the family has no such sheet
    std::optional<PositionTableId> positions;
    std::string symbolTable;              // first default symbol table, "" for none
    std::string editingKeyTable;          // second one, "" for none
    std::string characterKeyTable;        // "" for none
};

// Where the key names come from (sections of the model's .PAD file).
struct KeyNameSource {
    bool indexedNames = false;  // #101 holds one line per key code from 0
    bool pluPrefix = false;     // #102: prefix of PLU key names
    bool lookUpPrefix = false;  // #103: prefix of look-up PLU key names
    bool keyTypes = false;      // #105 and #108: key type names and codes
};

class Family {
public:
    static const Family& of(FamilyId id);

    FamilyId id() const { return id_; }
    const char* name() const;

    // The kinds and keyboard types (para option 1220) the family edits.
    bool hasKind(int kind) const;
    const std::vector<int>& keyboardTypes() const;
    bool isStroke(int kind) const { return kind == kStroke || kind == kPaskStroke; }

    // Key record code of a kind: classic 201/202; Vesh3 217/218; Kelv 213,
    // or 217/218 for kinds 0 and 1 when the keyboard type is 6. 0 for no kind.
    int recordCode(int kind, int keyboardType) const;
    // The Vesh3 companion record (215/216); 0 in the other families.
    int companionRecord(int kind) const;

    KeyCodec keyCodec() const;
    // A key code as the key record holds it, and back (2 or 4 digits).
    std::string encodeKeyCode(int code) const;
    int decodeKeyCode(std::string_view data) const;

    KeyNameSource keyNames() const;
    int imageGroups() const;   // key-top groups per key: 4, or 5 in Kelv
    int clearedGroups() const; // groups that clearing resets: 3, or 5 in Kelv

    std::vector<int> pluAssignmentRecords() const;  // 204-206, or 214
    int arrangementRecord() const;                   // 207, or 5121 macros
    int arrangementStepBytes() const;                // 1 classic, 2 Vesh3, 0 Kelv
    int clerkRecord() const;                         // 305, or 308
    int mediaRecord() const;                         // 212, or 0
    bool characterKeys() const;                      // 210/211 and the character-key mode
    int pluFilterRecord() const;                     // 9001 (group A/B), or 9010 (L, G, K)

    // The sheet, position table and key tables of a kind and keyboard type;
    // a type the family's size table does not list gives an empty setup.
    SheetSetup setup(int kind, int keyboardType) const;
    // Sizes and allocates the sheet (all cells zero); empty when none.
    KeySheet GetKeyMemory(int kind, int keyboardType) const;

    // The default symbol table of the character grid and the codes it serves.
    SymbolTable symbolTable() const;
    int lastDefaultSymbolCode() const;  // 0x80, or 0xFF in Kelv

private:
    explicit Family(FamilyId id) : id_(id) {}
    FamilyId id_;
};

// The editor classes the job files name, as data.
struct EditorClass {
    const char* className;
    FamilyId family;
    int kind;
};
const std::vector<EditorClass>& EditorClasses();
std::optional<EditorClass> EditorClassOf(std::string_view className);

// ---- Key families by code range (para options 1200-1206, 1221) -----------------

// A two-number option: the text before the first comma and the text after it,
// each 0 when it does not read; no comma gives 0 and the whole text; an
// absent option gives 0 and 0.
struct TwoNumbers {
    int first = 0;
    int second = 0;
    friend bool operator==(const TwoNumbers&, const TwoNumbers&) = default;
};
TwoNumbers ParseTwoNumbers(std::string_view text);
// A one-number option read whole; def when it does not read.
int ParseOneNumber(std::string_view text, int def);

struct KeyRanges {
    int PluKeyBase = 0, PluKeyCount = 0;        // 1200
    int ArrangeKeyBase = 0;                     // 1201 (Kelv: macro keys)
    int ArrangeCount = 0, ArrangeSteps = 0;     // from the arrangement record's descriptor
    int ClerkKeyBase = 0, ClerkKeyCount = 0;    // 1202
    int MediaKeyBase = 0, MediaKeyCount = 0;    // 1203 (classic, Vesh3)
    int LookUpKeyBase = 0, LookUpKeyCount = 0;  // 1204 (Vesh3, Kelv)
    int CookingKeyBase = 0, CookingKeyCount = 0;  // 1205 (Kelv)
    int MenuPageSize = 0;                       // 1206 (Kelv)
    int MaxKeyCode = 255;                       // 1221 (classic, Vesh3)
};

// The ranges of a family from its para options; option(n) gives the text of
// option n ("" when absent).
KeyRanges ReadKeyRanges(FamilyId family, const std::function<std::string(int)>& option);

enum class KeyKind { Function, Plu, Arrangement, Clerk, Media, LookUp, Cooking };
// Which numbered key family a code belongs to (Function: none of them).
KeyKind KindOfKeyCode(const KeyRanges& ranges, FamilyId family, int code);

}  // namespace keyboard
