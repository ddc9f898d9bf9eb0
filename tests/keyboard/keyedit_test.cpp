// Editing keys without a window: cells from pixels, the shape buttons, the
// step texts and the look-ups of the assignment panel.
#include "editors/keyboard/core/keyedit.h"

#include <gtest/gtest.h>

using namespace keyboard;

TEST(KeyEdit, CellsFromPixelsAreOrderedAndClampedToTheSheet)
{
    struct Case {
        int x1, y1, x2, y2;
        CellRect want;
    };
    // Cells of 20 pixels on a 10 x 8 sheet.
    const Case cases[] = {
        {0, 0, 0, 0, {1, 1, 1, 1}},
        {25, 45, 25, 45, {2, 3, 2, 3}},
        {65, 70, 5, 10, {1, 1, 4, 4}},          // dragged up and left
        {-30, -5, 39, 19, {1, 1, 2, 1}},        // before the sheet counts as the first cell
        {190, 150, 500, 900, {10, 8, 10, 8}},   // beyond the sheet: the last column and row
        {500, 900, 500, 900, {10, 8, 10, 8}},
        {19, 19, 20, 20, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        EXPECT_EQ(ModRectKeySel(c.x1, c.y1, c.x2, c.y2, 20, 10, 8), c.want);
    }
}

namespace {

// A 7 x 7 stroke sheet: the outer ring outside, the rest single keys.
KeySheet strokeSheet()
{
    KeySheet s({7, 7});
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 7; ++r)
            s.at(c, r).Shape = (c == 1 || r == 1 || c == 7 || r == 7) ? ksOutside : ksSingle;
    return s;
}

std::string shapes(const KeySheet& s)
{
    std::string out;
    for (int r = 2; r <= 6; ++r) {
        for (int c = 2; c <= 6; ++c)
            out += std::to_string(s.at(c, r).Shape) + (c < 6 ? " " : "");
        out += r < 6 ? "|" : "";
    }
    return out;
}

}  // namespace

TEST(KeyEdit, EachShapeButtonOnASingleKey)
{
    struct Case {
        int shape;
        std::vector<Cell> cleared;
    };
    const Case cases[] = {
        {0, {}},
        {10, {}},
        {20, {{3, 4}}},
        {21, {{5, 4}}},
        {25, {{4, 3}}},
        {26, {{4, 5}}},
        {40, {{3, 3}, {3, 4}, {4, 3}}},
        {41, {{5, 3}, {5, 4}, {4, 3}}},
        {42, {{5, 5}, {5, 4}, {4, 5}}},
        {43, {{3, 5}, {3, 4}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        KeySheet s = strokeSheet();
        EXPECT_EQ(ApplyKeyShape(s, 4, 4, c.shape), ShapeResult::Changed);
        EXPECT_EQ(s.at(4, 4).Shape, c.shape);
        int noKeys = 0;
        for (int col = 2; col <= 6; ++col)
            for (int row = 2; row <= 6; ++row)
                noKeys += (col != 4 || row != 4) && s.at(col, row).Shape == ksNoKey;
        EXPECT_EQ(noKeys, int(c.cleared.size()));
        for (const Cell& x : c.cleared)
            EXPECT_EQ(s.at(x.col, x.row).Shape, ksNoKey) << x.col << "," << x.row;
    }
}

TEST(KeyEdit, MergingSplitsTheKeysItTouchesAndRefusesOutsideCells)
{
    // T21 on (3, 3) whose right neighbour is the left cell of a double-left
    // key anchored at (5, 3): that key is split first.
    KeySheet s = strokeSheet();
    ASSERT_EQ(ApplyKeyShape(s, 5, 3, ksDoubleLeft), ShapeResult::Changed);
    std::vector<Cell> split;
    EXPECT_EQ(ApplyKeyShape(s, 3, 3, ksDoubleRight, &split), ShapeResult::Changed);
    EXPECT_EQ(split, (std::vector<Cell>{{5, 3}, {4, 3}}));
    EXPECT_EQ(s.at(3, 3).Shape, ksDoubleRight);
    EXPECT_EQ(s.at(4, 3).Shape, ksNoKey);
    EXPECT_EQ(s.at(5, 3).Shape, ksSingle);

    // T10 on a cell covered by a 2 x 2 key: all four cells single.
    s = strokeSheet();
    ASSERT_EQ(ApplyKeyShape(s, 3, 3, ksQuadRightUnder), ShapeResult::Changed);
    EXPECT_EQ(shapes(s), "10 10 10 10 10|10 42 0 10 10|10 0 0 10 10|10 10 10 10 10|10 10 10 10 10");
    EXPECT_EQ(ApplyKeyShape(s, 4, 4, ksSingle), ShapeResult::Changed);
    EXPECT_EQ(shapes(s), "10 10 10 10 10|10 10 10 10 10|10 10 10 10 10|10 10 10 10 10|10 10 10 10 10");

    // A cell covered by a double key taken into a 2 x 2 key.
    s = strokeSheet();
    ASSERT_EQ(ApplyKeyShape(s, 4, 5, ksDoubleUpper), ShapeResult::Changed);  // covers (4, 4)
    EXPECT_EQ(ApplyKeyShape(s, 3, 3, ksQuadRightUnder), ShapeResult::Changed);
    EXPECT_EQ(shapes(s), "10 10 10 10 10|10 42 0 10 10|10 0 0 10 10|10 10 10 10 10|10 10 10 10 10");

    // T00 on the anchor of a double key: the other cell single, the anchor empty.
    s = strokeSheet();
    ASSERT_EQ(ApplyKeyShape(s, 4, 4, ksDoubleRight), ShapeResult::Changed);
    EXPECT_EQ(ApplyKeyShape(s, 4, 4, ksNoKey), ShapeResult::Changed);
    EXPECT_EQ(s.at(4, 4).Shape, ksNoKey);
    EXPECT_EQ(s.at(5, 4).Shape, ksSingle);
    EXPECT_EQ(ApplyKeyShape(s, 4, 4, ksNoKey), ShapeResult::Unchanged);

    // Next to the outer ring: refused, nothing changed.
    for (int shape : {20, 25, 40, 41, 43}) {
        s = strokeSheet();
        const std::string before = shapes(s);
        EXPECT_EQ(ApplyKeyShape(s, 2, 2, shape), ShapeResult::Refused) << shape;
        EXPECT_EQ(shapes(s), before);
    }
    s = strokeSheet();
    EXPECT_EQ(ApplyKeyShape(s, 1, 1, ksSingle), ShapeResult::Refused);
    EXPECT_EQ(ApplyKeyShape(s, 6, 6, ksQuadRightUnder), ShapeResult::Refused);
    // Key codes stay where they are.
    s = strokeSheet();
    s.at(5, 4).KeyCode = 7;
    ApplyKeyShape(s, 4, 4, ksDoubleRight);
    EXPECT_EQ(s.at(5, 4).KeyCode, 7);
}

TEST(KeyEdit, StepTextsOfTheThreeFamilies)
{
    struct Case {
        FamilyId family;
        std::vector<int> codes;
        int bytes;
        const char* text;
        std::vector<int> back;
    };
    const Case cases[] = {
        {FamilyId::Classic, {0x12, 0xA5}, 4, "12A50000", {0x12, 0xA5}},
        {FamilyId::Classic, {}, 3, "000000", {}},
        {FamilyId::Classic, {0x12}, -1, "12", {0x12}},
        {FamilyId::Vesh3, {0x0012, 0x0345}, 8, "1200450300000000", {0x0012, 0x0345}},
        {FamilyId::Vesh3, {0x0012}, -1, "1200", {0x0012}},
        {FamilyId::Kelv, {0x1234}, 3, "M3412/0000/0000/", {0x1234}},
        {FamilyId::Kelv, {0x4001, 0x00FF}, 2, "M0140/FF00/", {0x4001, 0x00FF}},
        {FamilyId::Kelv, {}, -1, "M", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeSteps(c.family, c.codes, c.bytes), c.text);
        EXPECT_EQ(DecodeSteps(c.family, c.text), c.back);
    }
    // The list ends at the first zero step.
    EXPECT_EQ(DecodeSteps(FamilyId::Kelv, "M3412/0000/5600/"), std::vector<int>{0x1234});
    EXPECT_EQ(DecodeSteps(FamilyId::Classic, "0100020300"), std::vector<int>{1});
    EXPECT_EQ(DecodeSteps(FamilyId::Vesh3, "0100XY000200"), std::vector<int>{1});
    EXPECT_EQ(DecodeSteps(FamilyId::Kelv, ""), std::vector<int>{});
}

TEST(KeyEdit, ClerkAndNumberLookUps)
{
    const std::vector<std::string> codes = {"----------", "0001", "0002", "0003", "7"};
    EXPECT_EQ(KelvClerkItem(3, codes, 4), 2);   // found as "0003"
    EXPECT_EQ(KelvClerkItem(7, codes, 4), 3);   // found as "7"
    EXPECT_EQ(KelvClerkItem(7, codes, 3), 0);   // beyond the combo
    EXPECT_EQ(KelvClerkItem(99, codes, 4), 0);  // found nowhere: the first clerk
    EXPECT_EQ(KelvClerkItem(1, {}, 0), 0);

    EXPECT_EQ(HexNumberItem("03", 5), 2);
    EXPECT_EQ(HexNumberItem("0A", 5), 0);  // beyond the combo
    EXPECT_EQ(HexNumberItem("00", 5), 0);
    EXPECT_EQ(HexNumberItem("ZZ", 5), 0);  // no number counts as 1
    EXPECT_EQ(HexNumberItem("", 0), 0);
    EXPECT_EQ(HexNumber(10, 1), "0A");
    EXPECT_EQ(HexNumber(10, 2), "000A");
    EXPECT_EQ(HexNumber(300, 0), "12C");
    EXPECT_EQ(PadLeft("7", 6), "000007");
    EXPECT_EQ(PadLeft("1234567", 6), "1234567");
}

TEST(KeyEdit, SizesRebalanceThroughTheLinesWithoutTextFirst)
{
    using Sizes = std::array<int, 7>;
    using Empty = std::array<bool, 7>;
    const Empty twoTexts{false, false, true, true, true, true, true};
    const Empty none{true, true, true, true, true, true, true};
    struct Case {
        Sizes sizes;
        Empty empty;
        int line, size;
        Sizes want;
    };
    const Case cases[] = {
        {{6, 6, 6, 6, 6, 6, 6}, twoTexts, 3, 10, {6, 6, 10, 2, 6, 6, 6}},
        {{6, 6, 6, 6, 6, 6, 6}, none, 1, 2, {2, 10, 6, 6, 6, 6, 6}},
        {{6, 6, 6, 6, 6, 6, 6}, twoTexts, 1, 42, {42, 0, 0, 0, 0, 0, 0}},
        {{6, 6, 6, 6, 6, 6, 6}, twoTexts, 4, 6, {6, 6, 6, 6, 6, 6, 6}},
        // Sizes that do not add up to 42: the rebalancing stops cleanly.
        {{0, 0, 0, 0, 0, 0, 0}, none, 1, 10, {10, 0, 0, 0, 0, 0, 0}},
        {{42, 42, 42, 42, 42, 42, 42}, none, 2, 50 - 8, {42, 42, 42, 42, 42, 42, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " to " << c.size);
        Sizes s = c.sizes;
        SizeChange(s, c.empty, c.line, c.size);
        EXPECT_EQ(s, c.want);
    }
    // 42 typed into line 3 with texts in 1 and 2: lines without text give first, largest first.
    Sizes s{10, 8, 6, 6, 6, 4, 2};
    SizeChange(s, twoTexts, 3, 42);
    EXPECT_EQ(s, (Sizes{0, 0, 42, 0, 0, 0, 0}));
    EXPECT_EQ(ModSize({6, 6, 6, 6, 6, 6, 6}, none, true, 1), 2);
    EXPECT_EQ(ModSize({0, 0, 0, 0, 0, 0, 0}, none, true, 1), -1);
}

TEST(KeyEdit, DoubleWidthMarks)
{
    // A selection of single-byte characters, from byte start, n characters.
    const auto singles = [](int start, int n) {
        return common::SelectedBytes{start, std::vector<common::SelectedChar>(std::size_t(n))};
    };
    EXPECT_EQ(MarkDoubleWidth("AB C", singles(0, 4), '#'), "A#B# C#");
    EXPECT_EQ(MarkDoubleWidth("XAB C", singles(1, 2), '#'), "XA#B# C");
    EXPECT_EQ(MarkDoubleWidth("ABCDEFGHIJKLMNOP", singles(0, 16), '#'), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(MarkDoubleWidth("ABCDEFGHIJKLMN", singles(0, 3), '#'), "A#B#CDEFGHIJKLMN");
    EXPECT_EQ(MarkDoubleWidth("", singles(3, 3), '#'), "");
    // A double-byte character takes its mark after its trail byte; one that
    // no longer fits is left unmarked whole.
    const common::SelectedBytes wide{2, {{1, 2}, {1, 2}}};
    EXPECT_EQ(MarkDoubleWidth("AB\xBA\xBA\xD7\xD6", wide, '#'), "AB\xBA\xBA#\xD7\xD6#");
    EXPECT_EQ(MarkDoubleWidth("ABCDEFGHIJ\xBA\xBA\xD7\xD6", common::SelectedBytes{10, {{1, 2}, {1, 2}}}, '#'),
              "ABCDEFGHIJ\xBA\xBA#\xD7\xD6");
}
