/*
 * Pins down the in-memory key model: sheet cells, the text lines of key images, alignment codes
 * and the load flags of record lists. Several tests write through an accessor and read the value
 * back, which fixes index bases and bounds. Bad indexes are answered in two ways, by an exception
 * or by a null pointer, and each accessor is held to its own.
 */
#include "editors/keyboard/core/keyimage.h"
#include "editors/keyboard/core/keyrecords.h"
#include "editors/keyboard/core/keysheet.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace keyboard;

TEST(KeySheet, CellsFromOneOnly)
{
    KeySheet sheet({12, 13});
    EXPECT_EQ(sheet.cols(), 12);
    EXPECT_EQ(sheet.rows(), 13);
    // Column 0 and row 0 carry no key: nothing can be read into or written from them.
    for (const auto& [col, row] : {std::pair {0, 0}, std::pair {0, 1}, std::pair {1, 0}, std::pair {13, 1},
                                   std::pair {1, 14}, std::pair {-1, 5}}) {
        EXPECT_FALSE(sheet.contains(col, row));
        EXPECT_EQ(sheet.cell(col, row), nullptr);
        // For the same outside cell, cell() gives null and at() throws, so unchecked coordinates
        // belong with cell().
        EXPECT_THROW(sheet.at(col, row), std::out_of_range);
    }
    sheet.at(12, 13).KeyCode = 0x41;
    sheet.at(12, 13).Shape = ksDoubleLeft;
    EXPECT_EQ(sheet.cell(12, 13)->KeyCode, 0x41);
    EXPECT_EQ(sheet.at(1, 1), TKeyCell {});  // every cell starts at zero
    // Swapping column and row must reach a different cell.
    EXPECT_NE(&sheet.at(1, 2), &sheet.at(2, 1));
    sheet.fillSymbols(kEmptySymbol);
    EXPECT_EQ(sheet.at(5, 5).symbol(4), kEmptySymbol);
    // symbol() counts from one but Symbols from zero, so symbol(3) is Symbols[2].
    sheet.at(5, 5).symbol(3) = 0x41;
    EXPECT_EQ(sheet.at(5, 5).Symbols[2], 0x41);

    // One zero dimension is enough to make the sheet empty.
    EXPECT_TRUE(KeySheet({0, 13}).empty());
    EXPECT_EQ(KeySheet({0, 13}).cell(1, 1), nullptr);
    // The valid codes have gaps, with 21 accepted and 22 refused, so a plain range check would not
    // do.
    for (int code : {0, 10, 20, 21, 25, 26, 40, 41, 42, 43, 99})
        EXPECT_TRUE(IsKeyShape(code)) << code;
    for (int code : {1, 11, 22, 44, 98, 255})
        EXPECT_FALSE(IsKeyShape(code)) << code;
}

TEST(KeyImage, ClearedLines)
{
    const TKeyImgDat1 plain = ClearedKeyLine(0);
    EXPECT_EQ(plain.Text, "");
    EXPECT_EQ(plain.FontName, "Arial");
    EXPECT_EQ(plain.Size, 6);
    EXPECT_EQ(plain.Style, 0);
    EXPECT_EQ(plain.Alignment, KeyAlignment::Centre);
    EXPECT_EQ(plain.Color, 0u);
    EXPECT_EQ(plain.BackColor, 0xFFFFFFu);
    EXPECT_EQ(ClearedKeyLine(1).FontName, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_EQ(ClearedKeyLine(2).FontName, "Arial");

    TKeyImgDat1 line;
    // Nineteen letters go in and the first sixteen stay.
    line.setText("ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(line.Text, "ABCDEFGHIJKLMNOP");
}

TEST(KeyImage, GroupsPerFamily)
{
    // Vesh3 keeps four groups but clears three; Kelv five and five.
    TKeyImgDat vesh3(4, 0);
    for (int group = 0; group < 4; ++group)
        vesh3.line(7, group).setText("x");
    // The first argument is a number of groups, so 3 resets groups 0 to 2 and leaves group 3.
    vesh3.clear(3, 0);
    EXPECT_EQ(vesh3.line(7, 2).Text, "");
    EXPECT_EQ(vesh3.line(7, 3).Text, "x");
    EXPECT_THROW(vesh3.line(1, 4), std::out_of_range);
    EXPECT_THROW(vesh3.line(0, 0), std::out_of_range);
    EXPECT_THROW(vesh3.line(8, 0), std::out_of_range);
    TKeyImgDat kelv(5, 1);
    EXPECT_EQ(kelv.line(1, 4).FontName, std::string(kGothicFontName));

    // 255 is the highest key code held, not a count, so 255 is found and 256 gives null.
    ClassicKeyImages store(255, 0);
    ASSERT_NE(store.at(255, 7, 3), nullptr);
    EXPECT_EQ(store.at(256, 1, 0), nullptr);
    EXPECT_EQ(store.at(0, 8, 0), nullptr);
    EXPECT_EQ(store.at(0, 1, 4), nullptr);
    store.at(10, 2, 3)->setText("kept");
    store.at(10, 2, 0)->setText("gone");
    store.clear(10, 3, 0);
    EXPECT_EQ(store.at(10, 2, 0)->Text, "");
    EXPECT_EQ(store.at(10, 2, 3)->Text, "kept");
    EXPECT_TRUE(ClassicKeyImages().empty());
    // An oversized request is cut to the limit instead of being refused.
    EXPECT_EQ(ClassicKeyImages(1 << 30, 0).maxKeyCode(), ClassicKeyImages::kMaxKeyCodeLimit);
}

TEST(KeyImage, AlignmentAtEachEdge)
{
    struct Case {
        KeyAlignment alignment;
        int memory, file;
    };
    // Right and Centre trade codes between memory and file: Right is 1 in memory but 2 in a file.
    const Case cases[] = {{KeyAlignment::Left, 0, 0}, {KeyAlignment::Right, 1, 2}, {KeyAlignment::Centre, 2, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AlignmentToMemory(c.alignment), c.memory);
        EXPECT_EQ(AlignmentFromMemory(c.memory), c.alignment);
        EXPECT_EQ(AlignmentToFile(c.alignment), c.file);
        EXPECT_EQ(AlignmentFromFile(c.file), c.alignment);
        EXPECT_EQ(AlignmentFromButton(c.file), c.alignment);
    }
    // An unknown file code is reported as no value, while an unknown button falls back to Left.
    EXPECT_EQ(AlignmentFromFile(7), std::nullopt);
    EXPECT_EQ(AlignmentFromButton(7), KeyAlignment::Left);
}

TEST(KeyRecords, Lists)
{
    RecordList list;
    // Loading an empty list does not count as loaded.
    list.load({});
    EXPECT_FALSE(list.Loaded);
    list.load({"0A", "0B"});
    EXPECT_TRUE(list.Loaded);
    EXPECT_FALSE(list.Modified);
}
