/*
 * Checks the tables that map a record number to a column, row and shape on a key sheet. The first
 * test walks each listed layout, flat and stroke, and compares totals and uniqueness. The second
 * takes the sheet sizes from the keyboard families and requires the positions to fit them. The
 * last compares single records with known cells, which catches a shifted or mirrored table that
 * the totals would let through.
 */
#include "editors/keyboard/core/keyfamily.h"
#include "editors/keyboard/core/keypositions.h"

#include <gtest/gtest.h>

#include <set>

using namespace keyboard;

TEST(KeyPositions, EveryTableExpanded)
{
    // One table and its expected totals; positioned counts the records that have a cell, and gaps
    // make it smaller than last in most tables.
    struct Case {
        KeyLayout layout;
        bool stroke;
        int positioned;
        int last;  // no position above this record number
    };
    // Morv60 flat shows how the numbers arise: twelve runs of nineteen records with thirteen
    // positioned in each give 156, and the last is 11 * 19 + 13 = 222.
    const Case cases[] = {
        {KeyLayout::Morv60, false, 156, 222}, {KeyLayout::Morv60, true, 89, 222},
        {KeyLayout::Morv40, false, 128, 128}, {KeyLayout::Morv40, true, 63, 64},
        {KeyLayout::Kelv, false, 165, 205},   {KeyLayout::Kelv, true, 93, 148},
        {KeyLayout::Yant56, false, 128, 149}, {KeyLayout::Yant56, true, 63, 141},
        {KeyLayout::Fosk57, false, 152, 222}, {KeyLayout::Fosk57, true, 89, 110},
        {KeyLayout::Wend5h, false, 130, 167}, {KeyLayout::Wend5h, true, 80, 110},
        {KeyLayout::Drib54, false, 128, 128}, {KeyLayout::Drib54, true, 63, 64},
    };
    for (const Case& c : cases) {
        const KeyPositionTable& table = PositionTable({c.layout, c.stroke});
        const std::string where = std::string(LayoutName(c.layout)) + (c.stroke ? " stroke" : " flat");
        int positioned = 0, highest = 0;
        std::set<std::pair<int, int>> cells;
        for (int record = 1; record <= kPositionEntries; ++record) {
            const KeyPosition p = RecordPosition(table, record);
            // A record without a cell must equal the one fixed outside value, so stray coordinates
            // or another shape fail here.
            if (!p.positioned()) {
                EXPECT_EQ(p, (KeyPosition {0, 0, ksOutside})) << where << " record " << record;
                continue;
            }
            ++positioned;
            // Records are visited in rising order, so the latest positioned one is also the
            // highest.
            highest = record;
            EXPECT_TRUE(p.shape == ksSingle || p.shape == ksNoKey || p.shape == ksDoubleLeft
                        || p.shape == ksDoubleRight)
                << where << " record " << record;
            // insert() reports false for a pair already in the set, which exposes two records
            // sharing a cell.
            EXPECT_TRUE(cells.insert({p.col, p.row}).second) << where << ": two records on " << p.col << "/" << p.row;
        }
        EXPECT_EQ(positioned, c.positioned) << where;
        EXPECT_EQ(highest, c.last) << where;
        // Numbers just outside the table, 0 and 229, yield a default position instead of an
        // out-of-bounds read.
        EXPECT_EQ(RecordPosition(table, 0), KeyPosition {}) << where;
        EXPECT_EQ(RecordPosition(table, 229), KeyPosition {}) << where;
    }
}

TEST(KeyPositions, EveryCellInsideTheSheetsThatUseIt)
{
    int setups = 0;
    for (FamilyId id : {FamilyId::Classic, FamilyId::Vesh3, FamilyId::Kelv}) {
        const Family& family = Family::of(id);
        for (int type : family.keyboardTypes()) {
            for (int kind = 0; kind < 4; ++kind) {
                const SheetSetup setup = family.setup(kind, type);
                // Some setups carry no position table; they are skipped and not counted.
                if (!setup.positions)
                    continue;
                ++setups;
                const KeySheet sheet(setup.size);
                const KeyPositionTable& table = PositionTable(*setup.positions);
                for (int record = 1; record <= kPositionEntries; ++record) {
                    // The table is indexed directly here, so the one-based record number drops by
                    // one.
                    const KeyPosition p = table[std::size_t(record - 1)];
                    if (p.positioned()) {
                        EXPECT_TRUE(sheet.contains(p.col, p.row))
                            << family.name() << " type " << type << " kind " << kind << " record " << record;
                    }
                }
            }
        }
    }
    // The exact count keeps the loops from passing without checking anything, and it must be
    // updated when a family gains or loses a setup with positions.
    EXPECT_EQ(setups, 26);
}

TEST(KeyPositions, SpotEntries)
{
    const KeyPositionTable& morv60Flat = PositionTable({KeyLayout::Morv60, false});
    // Records 1 to 13 fill column 12 from row 13 down to row 1.
    EXPECT_EQ(RecordPosition(morv60Flat, 1), (KeyPosition {12, 13, ksSingle}));
    EXPECT_EQ(RecordPosition(morv60Flat, 13), (KeyPosition {12, 1, ksSingle}));
    // The last six of every nineteen and 223 to 228 have no position.
    for (int record : {14, 19, 33, 38, 52, 57, 223, 228})
        EXPECT_EQ(RecordPosition(morv60Flat, record), (KeyPosition {0, 0, ksOutside})) << record;
    EXPECT_EQ(RecordPosition(morv60Flat, 222), (KeyPosition {1, 1, ksSingle}));

    const KeyPositionTable& morv40Stroke = PositionTable({KeyLayout::Morv40, true});
    // Rows fall as records rise: record 43 gives 8 - 2 = row 6. These cells hold no key, yet they
    // still have a position, unlike ksOutside records.
    for (int record = 41; record <= 45; ++record)
        EXPECT_EQ(RecordPosition(morv40Stroke, record), (KeyPosition {5, 8 - (record - 41), ksNoKey})) << record;
    EXPECT_EQ(RecordPosition(morv40Stroke, 1), (KeyPosition {12, 8, ksDoubleRight}));
    EXPECT_EQ(RecordPosition(morv40Stroke, 64), (KeyPosition {8, 2, ksSingle}));

    const KeyPositionTable& kelvStroke = PositionTable({KeyLayout::Kelv, true});
    EXPECT_EQ(RecordPosition(kelvStroke, 15), (KeyPosition {16, 9, ksDoubleLeft}));
    EXPECT_EQ(RecordPosition(kelvStroke, 1), (KeyPosition {2, 9, ksSingle}));

    const KeyPositionTable& yant56Flat = PositionTable({KeyLayout::Yant56, false});
    // Here the row rises with the record number, opposite to the Morv60 flat table.
    EXPECT_EQ(RecordPosition(yant56Flat, 42), (KeyPosition {7, 7, ksSingle}));
    EXPECT_EQ(RecordPosition(yant56Flat, 43), (KeyPosition {7, 8, ksSingle}));
    const KeyPositionTable& wend5hStroke = PositionTable({KeyLayout::Wend5h, true});
    // Record 97 is a gap inside the table, since positions continue up to record 110.
    EXPECT_EQ(RecordPosition(wend5hStroke, 96), (KeyPosition {16, 8, ksDoubleLeft}));
    EXPECT_EQ(RecordPosition(wend5hStroke, 97), (KeyPosition {0, 0, ksOutside}));
}
