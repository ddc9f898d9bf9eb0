/*
 * Checks what the keyboard families answer through Family::of: the sheet for a keyboard type and
 * kind, the record codes, the symbol and position tables, and the text form of key codes. An
 * editor class name enters through EditorClassOf, whose family and kind then pick the answers
 * together with the keyboard type. The last test follows option texts into number pairs, the pairs
 * into KeyRanges and the ranges into the kind of a key code, so a mistake in an early step shows
 * again in the later ones. No job is opened here.
 */
#include "editors/keyboard/core/keyfamily.h"

#include <gtest/gtest.h>

#include <map>

using namespace keyboard;

TEST(KeyFamily, SheetSizesByFamilyTypeAndKind)
{
    // (family, keyboard type, kind) -> columns x rows; every other
    // combination of types 0..7 and kinds 0..3 has no sheet.
    const std::map<std::tuple<FamilyId, int, int>, SheetSize> sizes = {
        {{FamilyId::Classic, 0, 0}, {12, 13}}, {{FamilyId::Classic, 0, 1}, {11, 12}},
        {{FamilyId::Classic, 1, 0}, {18, 10}}, {{FamilyId::Classic, 1, 1}, {14, 9}},
        {{FamilyId::Classic, 4, 0}, {20, 9}},  {{FamilyId::Classic, 4, 1}, {14, 9}},
        {{FamilyId::Vesh3, 0, 0}, {12, 13}},   {{FamilyId::Vesh3, 0, 1}, {11, 12}},
        {{FamilyId::Vesh3, 1, 0}, {18, 10}},   {{FamilyId::Vesh3, 1, 1}, {14, 9}},
        {{FamilyId::Vesh3, 2, 0}, {19, 11}},   {{FamilyId::Vesh3, 2, 1}, {17, 10}},
        {{FamilyId::Vesh3, 4, 0}, {20, 9}},    {{FamilyId::Vesh3, 4, 1}, {14, 9}},
        {{FamilyId::Vesh3, 5, 0}, {19, 8}},    {{FamilyId::Vesh3, 5, 1}, {17, 9}},
        {{FamilyId::Vesh3, 6, 0}, {19, 8}},    {{FamilyId::Vesh3, 6, 1}, {17, 9}},
        {{FamilyId::Vesh3, 7, 0}, {19, 8}},    {{FamilyId::Vesh3, 7, 1}, {17, 9}},
        {{FamilyId::Kelv, 2, 0}, {19, 11}},    {{FamilyId::Kelv, 2, 1}, {17, 10}},
        {{FamilyId::Kelv, 2, 2}, {12, 13}},    {{FamilyId::Kelv, 2, 3}, {11, 12}},
        {{FamilyId::Kelv, 6, 0}, {19, 8}},     {{FamilyId::Kelv, 6, 1}, {17, 9}},
    };
    for (FamilyId id : {FamilyId::Classic, FamilyId::Vesh3, FamilyId::Kelv}) {
        const Family& family = Family::of(id);
        // Types run from -1 to 8 and kinds from -1 to 4, one step past the known range on both
        // sides, so numbers outside the range must give the empty sheet too.
        for (int type = -1; type <= 8; ++type) {
            for (int kind = -1; kind <= 4; ++kind) {
                const auto it = sizes.find({id, type, kind});
                const SheetSize expected = it == sizes.end() ? SheetSize {} : it->second;
                // GetKeyMemory and setup take the kind before the type, while the map key holds
                // the type before the kind. Both are plain ints, so a swapped pair would compile
                // and only show up here as a wrong size.
                const KeySheet sheet = family.GetKeyMemory(kind, type);
                const SheetSetup setup = family.setup(kind, type);
                const std::string where = std::string(family.name()) + " type " + std::to_string(type)
                                          + " kind " + std::to_string(kind);
                EXPECT_EQ(sheet.size(), expected) << where;
                // An empty sheet has no cell and no position table to read through.
                EXPECT_EQ(setup.positions.has_value(), !expected.empty()) << where;
                if (expected.empty()) {
                    EXPECT_TRUE(sheet.empty()) << where;
                    // On an empty sheet even the first cell gives a null pointer, so callers can
                    // test the result of cell() and need not check the size first.
                    EXPECT_EQ(sheet.cell(1, 1), nullptr) << where;
                    EXPECT_EQ(setup.symbolTable, "") << where;
                    EXPECT_EQ(setup.characterKeyTable, "") << where;
                } else {
                    // Cells count from 1, so the last one is (cols, rows) itself: (12, 13) on a 12
                    // x 13 sheet.
                    EXPECT_NE(sheet.cell(expected.cols, expected.rows), nullptr) << where;
                }
            }
        }
    }
}

TEST(KeyFamily, EditorClassesAndTheirChoices)
{
    // One row for a class name with a keyboard type. Record, table names and layout may change
    // with the type: TEditFlatKeyKelv edits record 213 on type 2 and 217 on type 6. The companion
    // record and the stroke flag hang on the kind, and the groups, clerk and media records on the
    // family alone.
    struct Case {
        const char* className;
        int type;
        int record, companion;
        bool stroke;
        int groups, cleared, clerk, media;
        bool characterKeys;
        const char* symbols;
        const char* editing;
        const char* characters;
        KeyLayout layout;
    };
    const Case cases[] = {
        {"TEditFlatKey", 0, 201, 0, false, 4, 3, 305, 212, true, "#810", "#814", "#830", KeyLayout::Morv60},
        {"TEditStrokeKey", 4, 202, 0, true, 4, 3, 305, 212, true, "#851", "", "#831", KeyLayout::Drib54},
        {"TEditFlatKeyVesh3", 2, 217, 215, false, 4, 3, 305, 212, true, "#840", "#842", "#844", KeyLayout::Kelv},
        {"TEditStrokeKeyVesh3", 6, 218, 216, true, 4, 3, 305, 212, true, "#861", "", "#863", KeyLayout::Wend5h},
        {"TEditFlatKeyVesh3", 1, 217, 215, false, 4, 3, 305, 212, true, "#811", "#815", "", KeyLayout::Morv40},
        {"TEditFlatKeyKelv", 2, 213, 0, false, 5, 5, 308, 0, false, "#820", "", "#830", KeyLayout::Kelv},
        {"TEditStrokeKeyKelv", 2, 213, 0, true, 5, 5, 308, 0, false, "#821", "", "#831", KeyLayout::Kelv},
        // Option 1220 = 6: the Kelv kinds edit 217 and 218, the Pask kinds stay on 213.
        {"TEditFlatKeyKelv", 6, 217, 0, false, 5, 5, 308, 0, false, "#867", "", "", KeyLayout::Wend5h},
        {"TEditStrokeKeyKelv", 6, 218, 0, true, 5, 5, 308, 0, false, "#868", "", "", KeyLayout::Wend5h},
        {"TEditFlatKeyPask", 2, 213, 0, false, 5, 5, 308, 0, false, "#822", "", "#830", KeyLayout::Morv60},
        {"TEditStrokeKeyPask", 2, 213, 0, true, 5, 5, 308, 0, false, "#823", "", "#831", KeyLayout::Morv60},
    };
    for (const Case& c : cases) {
        const std::optional<EditorClass> editor = EditorClassOf(c.className);
        // Has to be an ASSERT: the optional is dereferenced on the next line, so a class name that
        // is not found must end the test here.
        ASSERT_TRUE(editor) << c.className;
        const Family& family = Family::of(editor->family);
        const std::string where = std::string(c.className) + " type " + std::to_string(c.type);
        EXPECT_EQ(family.recordCode(editor->kind, c.type), c.record) << where;
        EXPECT_EQ(family.companionRecord(editor->kind), c.companion) << where;
        EXPECT_EQ(family.isStroke(editor->kind), c.stroke) << where;
        EXPECT_EQ(family.imageGroups(), c.groups) << where;
        EXPECT_EQ(family.clearedGroups(), c.cleared) << where;
        EXPECT_EQ(family.clerkRecord(), c.clerk) << where;
        EXPECT_EQ(family.mediaRecord(), c.media) << where;
        EXPECT_EQ(family.characterKeys(), c.characterKeys) << where;
        const SheetSetup setup = family.setup(editor->kind, c.type);
        EXPECT_EQ(setup.symbolTable, c.symbols) << where;
        EXPECT_EQ(setup.editingKeyTable, c.editing) << where;
        EXPECT_EQ(setup.characterKeyTable, c.characters) << where;
        ASSERT_TRUE(setup.positions) << where;
        // The layout alone does not name a position table. Flat and stroke sheets of one layout
        // have tables of their own, so the stroke flag is part of the key.
        EXPECT_EQ(*setup.positions, (PositionTableId {c.layout, c.stroke})) << where;
    }
    EXPECT_EQ(EditorClasses().size(), 8u);
    EXPECT_FALSE(EditorClassOf("TEditKeyForm"));
    EXPECT_FALSE(EditorClassOf("teditflatkey"));  // class names are exact
    EXPECT_EQ(Family::of(FamilyId::Kelv).pluAssignmentRecords(), std::vector<int> {214});
    EXPECT_EQ(Family::of(FamilyId::Vesh3).pluAssignmentRecords(), (std::vector<int> {204, 205, 206}));
    EXPECT_EQ(Family::of(FamilyId::Kelv).arrangementRecord(), 5121);
    EXPECT_EQ(Family::of(FamilyId::Vesh3).arrangementStepBytes(), 2);
    EXPECT_EQ(Family::of(FamilyId::Kelv).pluFilterRecord(), 9010);
    EXPECT_TRUE(Family::of(FamilyId::Classic).keyNames().indexedNames);
    EXPECT_TRUE(Family::of(FamilyId::Vesh3).keyNames().lookUpPrefix);
    EXPECT_TRUE(Family::of(FamilyId::Kelv).keyNames().keyTypes);
    EXPECT_EQ(Family::of(FamilyId::Kelv).symbolTable(), SymbolTable::B);
    EXPECT_EQ(Family::of(FamilyId::Classic).lastDefaultSymbolCode(), 0x80);
}

TEST(KeyFamily, KeyRecordCodes)
{
    const Family& classic = Family::of(FamilyId::Classic);
    const Family& vesh3 = Family::of(FamilyId::Vesh3);
    const Family& kelv = Family::of(FamilyId::Kelv);
    EXPECT_EQ(classic.encodeKeyCode(5), "05");
    // Two hex digits are the least width, not a fixed one: 5 is padded to "05", while 300 is 0x12C
    // and takes three.
    EXPECT_EQ(classic.encodeKeyCode(300), "12C");
    EXPECT_EQ(classic.decodeKeyCode("12C"), 300);
    EXPECT_EQ(vesh3.decodeKeyCode("1A2B"), 0x2B);  // only the last two characters count
    // Four hex digits with the low byte first: 0x0102 is written as 02, then 01.
    EXPECT_EQ(kelv.encodeKeyCode(0x0102), "0201");
    EXPECT_EQ(kelv.encodeKeyCode(0), "0000");
    EXPECT_EQ(kelv.decodeKeyCode("3412"), 0x1234);
    // "FFFF" stands for no key and reads as 0, just as a text shorter than four digits does.
    EXPECT_EQ(kelv.decodeKeyCode("FFFF"), 0);
    EXPECT_EQ(kelv.decodeKeyCode("12"), 0);
    // The list stops at 0xFFFE because 0xFFFF would be written as "FFFF", which reads back as 0
    // and so cannot make the round trip.
    for (int code : {0, 1, 255, 256, 0x1234, 0xFFFE})
        EXPECT_EQ(kelv.decodeKeyCode(kelv.encodeKeyCode(code)), code);
}

TEST(KeyFamily, OptionNumbers)
{
    struct Case {
        const char* text;
        TwoNumbers two;
    };
    // The text is split at its first comma. Without a comma the number is the second one, so "15"
    // gives {0, 15}. A part that is not a number as a whole counts as 0, which is why "200,3"
    // after the first comma of "4096,200,3" gives 0.
    const Case cases[] = {
        {"257,200", {257, 200}}, {"15", {0, 15}}, {",", {0, 0}}, {"", {0, 0}},
        {"1,x", {1, 0}},         {"a,7", {0, 7}}, {"4096,200,3", {4096, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTwoNumbers(c.text), c.two) << c.text;

    const std::map<int, std::string> options = {{1200, "257,200"}, {1201, "1024"}, {1202, "15"},
                                                {1203, "20,5"},    {1204, "513,20"}, {1205, "1792,20"},
                                                {1206, "10"},      {1221, "511"}};
    // An option that is not in the map comes back as an empty text, which the reader has to take
    // as "not set".
    const auto option = [&](int n) {
        const auto it = options.find(n);
        return it == options.end() ? std::string() : it->second;
    };
    const KeyRanges classic = ReadKeyRanges(FamilyId::Classic, option);
    EXPECT_EQ(classic.PluKeyBase, 257);
    EXPECT_EQ(classic.PluKeyCount, 200);
    EXPECT_EQ(classic.ArrangeKeyBase, 1024);
    EXPECT_EQ(classic.ClerkKeyBase, 0);
    EXPECT_EQ(classic.ClerkKeyCount, 15);
    EXPECT_EQ(classic.MediaKeyBase, 20);
    EXPECT_EQ(classic.LookUpKeyCount, 0);  // not a classic option
    // Option 1221 raises the highest key code for the classic family only. Kelv gets the same
    // options below and stays at 255.
    EXPECT_EQ(classic.MaxKeyCode, 511);
    const KeyRanges kelv = ReadKeyRanges(FamilyId::Kelv, option);
    EXPECT_EQ(kelv.MediaKeyCount, 0);
    EXPECT_EQ(kelv.LookUpKeyBase, 513);
    EXPECT_EQ(kelv.CookingKeyBase, 1792);
    EXPECT_EQ(kelv.MenuPageSize, 10);
    EXPECT_EQ(kelv.MaxKeyCode, 255);
    EXPECT_EQ(ReadKeyRanges(FamilyId::Vesh3, [](int) { return std::string(); }).MaxKeyCode, 255);

    // A base-only option written with a comma is read by its first number, as the
    // classic and Vesh3 samples write 1201 ("1,60"); an empty key (code 0) is never an
    // arrangement key, whatever the base.
    for (const char* text : {"1,60", " 1 ,60", "1"}) {
        // Only option 1201 is answered, so the base can come from nowhere else. Blanks around the
        // number must not matter.
        const KeyRanges r = ReadKeyRanges(FamilyId::Classic, [&](int n) { return n == 1201 ? std::string(text) : std::string(); });
        EXPECT_EQ(r.ArrangeKeyBase, 1) << text;
    }
    // With base 0 and 20 keys the range would be 0 to 19, and code 0 falls inside it. The two
    // checks show that 0 is taken out and 1 is not.
    KeyRanges empty;
    empty.ArrangeKeyBase = 0;
    empty.ArrangeCount = 20;
    EXPECT_EQ(KindOfKeyCode(empty, FamilyId::Classic, 0), KeyKind::Function);
    EXPECT_EQ(KindOfKeyCode(empty, FamilyId::Classic, 1), KeyKind::Arrangement);

    // A range ends before base plus count. PLU keys are 257 to 456, so 457 is already outside;
    // look-up keys are 513 to 532, so 532 is the last.
    EXPECT_EQ(KindOfKeyCode(kelv, FamilyId::Kelv, 257), KeyKind::Plu);
    EXPECT_EQ(KindOfKeyCode(kelv, FamilyId::Kelv, 457), KeyKind::Function);
    EXPECT_EQ(KindOfKeyCode(kelv, FamilyId::Kelv, 532), KeyKind::LookUp);
    EXPECT_EQ(KindOfKeyCode(kelv, FamilyId::Kelv, 533), KeyKind::Function);
    EXPECT_EQ(KindOfKeyCode(kelv, FamilyId::Kelv, 1800), KeyKind::Cooking);
    EXPECT_EQ(KindOfKeyCode(classic, FamilyId::Classic, 24), KeyKind::Media);
    // 520 lies in the look-up range of option 1204, but the classic family does not read that
    // option, so the code falls through to a function key.
    EXPECT_EQ(KindOfKeyCode(classic, FamilyId::Classic, 520), KeyKind::Function);
}
