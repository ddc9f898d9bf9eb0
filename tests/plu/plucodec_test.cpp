// PLU records of both series: lines read into cells and written back.

#include "app/core/paratable.h"
#include "editors/plu/core/pluamount.h"
#include "editors/plu/core/plucaption.h"
#include "editors/plu/core/plucodec.h"
#include "controls/gridstore.h"
#include "plutestutil.h"

#include <gtest/gtest.h>

using namespace plutest;

namespace {

std::string cellOf(const plu::PluContext &ctx, const plu::Row &row, char letter, int k = 0)
{
    const int col = ctx.ColumnOf(letter);
    EXPECT_GT(col, 0) << letter;
    return row.at(std::size_t(col + k));
}

plu::Row readLine(const plu::PluContext &ctx, const std::string &line)
{
    plu::Row row(std::size_t(ctx.ColumnCount));
    plu::ReadPluData(ctx, line.substr(line.find(':') + 1), row);
    return row;
}

} // namespace

TEST(PluCodec, LargeSampleLineReadsIntoCells)
{
    const plu::PluContext ctx = sampleContext(203);
    const plu::Row row = readLine(ctx, sampleLine(203, "9010:R00000000000020"));
    EXPECT_EQ(row[0], "0");
    struct Case { char letter; int k; const char *cell; };
    for (const Case &c : {Case{'R', 0, "00000000000020"}, Case{'N', 0, "PLU 2"}, Case{'n', 0, "PLU 2"},
                          Case{'L', 0, "0000"}, Case{'P', 0, "     0.00"}, Case{'P', 8, "     0.00"},
                          Case{'E', 0, "     0.00"}, Case{'F', 5, "00"}, Case{'J', 3, "00"}, Case{'C', 4, "0000"},
                          Case{'D', 4, "00"}, Case{'S', 0, ""}, Case{'Z', 0, "0.000"}, Case{'Q', 0, "0.000"},
                          Case{'g', 0, "0000"}, Case{'Y', 0, "0000"}})
        EXPECT_EQ(cellOf(ctx, row, c.letter, c.k), c.cell) << c.letter << c.k;
}

// Names of kanji read into their cells as the character maps convert them,
// their bytes kept where the cell would not give them back: kanji side by
// side and among plain characters, with the double-width mark, a code whose
// table entry another code holds first, an entry of plain characters, a
// lead byte alone or before a byte that is no trail byte. Each name is read
// twice by one reader (its codes then already looked up).
TEST(PluCodec, KanjiNamesReadAsTheCharacterMapsConvertThem)
{
    orvik::CharMaps maps;
    maps.ReadEcrCharFile("", 203);
    maps.KanjiMode = 1;
    maps.SetKanjiParams("176,177,161,163,6");
    maps.LoadKanjiTable("/no/such/job.kcm", "/no/such");   // six blank entries
    const char *entries[] = {"\x88\x9F", "\x88\xA0", "\x88\x9F", "AB", "\x89\x5F", "\x89\x40"};
    for (int k = 0; k < 6; ++k)
        maps.SetKanjiEntry(k, entries[k]);
    plu::PluContext ctx = sampleContext(203);
    ctx.Chars = &maps;
    plu::PluRowReader reader(ctx);
    controls::GridStore store(ctx.ColumnCount, 2);
    const int nameCol = ctx.ColumnOf('N');
    const std::string names[] = {"AB 12", "\xB0\xA1\xB0\xA2", "A\xB0\xA1 B", "\xB0\xA1\x7F C", "\xB0\xA1\x7F",
                                 "\xB0\xA3", "\xB1\xA1", "\xB1\xA2\xB1\xA3", "x\xB0", "\xB0\x41", "A\x7F", "\xB1\xA2 \xB0\xA3"};
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string &name : names) {
            SCOPED_TRACE(testing::PrintToString(name));
            plu::NameBytes lossy;
            reader.Read("R00000000000020\tN" + name, store, 1, lossy);
            const std::string cell = maps.EcrToPcText(name);
            EXPECT_EQ(store.Cell(nameCol, 1), cell);
            const bool comesBack = maps.PcToEcrText(cell) == name;
            EXPECT_EQ(lossy.empty(), comesBack);
            if (!comesBack) {
                ASSERT_EQ(lossy.size(), 1u);
                EXPECT_EQ(lossy[0], std::make_pair('N', name));
            }
        }
}

TEST(PluCodec, LargeRenamedRowWritesTheSampleLineWithItsName)
{
    const plu::PluContext ctx = sampleContext(203);
    const std::string line = sampleLine(203, "9010:R00000000000020");
    plu::Row row = readLine(ctx, line);
    row[std::size_t(ctx.ColumnOf('N'))] = "LATTE";
    row[0] = "81";
    std::string after;
    // The sample line is in the form the editor writes: only the name changes.
    EXPECT_EQ(plu::WritePluLine(ctx, row, &after), replaced(line, "\tNPLU 2\t", "\tNLATTE\t"));
    EXPECT_EQ(after, "81");

    // A stock change writes the stock and keeps the name mark.
    row[std::size_t(ctx.ColumnOf('S'))] = "12.500";
    struct Case { const char *status; const char *field; const char *after; };
    for (const Case &c : {Case{"C1", "\tS12500\t", "81"}, Case{"41", "\tS12500\t", "0"}, Case{"1", "\tS\t", "1"}}) {
        row[0] = c.status;
        const std::string out = plu::WritePluLine(ctx, row, &after);
        EXPECT_NE(out.find(c.field), std::string::npos) << c.status << " " << out;
        EXPECT_EQ(after, c.after) << c.status;
    }
}

TEST(PluCodec, ClassicSampleLineAndStockRule)
{
    plu::PluContext ctx = sampleContext(101);
    // The sample keeps no stock: the line comes back as it was. A line with a
    // stock field shows 0.000 whatever it holds.
    const std::string plain = sampleLine(101, "9001:R000020");
    EXPECT_EQ(cellOf(ctx, readLine(ctx, plain), 'S'), "");
    EXPECT_EQ(plu::WritePluLine(ctx, readLine(ctx, plain)), plain);
    const std::string line = plain + "\tS1234.000";
    plu::Row row = readLine(ctx, line);
    EXPECT_EQ(cellOf(ctx, row, 'S'), "0.000");
    EXPECT_EQ(cellOf(ctx, row, 'L', 1), "00");
    EXPECT_EQ(cellOf(ctx, row, 'P', 1), "   0.00");
    row[std::size_t(ctx.ColumnOf('H'))] = "51";
    row[0] = "1";
    // Written after another change, the stock read is written as 0.000.
    EXPECT_EQ(plu::WritePluLine(ctx, row), replaced(replaced(line, "\tH00\t", "\tH51\t"), "\tS1234.000", "\tS0.000"));

    // The stock field with and without option 1180; an empty cell writes none.
    struct Case { bool opt; const char *cell; const char *field; };
    for (const Case &c : {Case{true, "+5.000", "S-5.000"}, Case{true, "-5.000", "S+5.000"}, Case{true, "5.000", "S5.000"},
                          Case{false, "5.000", "S-5.000"}, Case{false, "-5.000", "S5.000"}, Case{false, "0.000", "S0.000"},
                          Case{false, "-", "S0.000"}, Case{false, "", ""}}) {
        ctx.StockOption1180 = c.opt;
        row[std::size_t(ctx.ColumnOf('S'))] = c.cell;
        const std::string out = plu::WritePluLine(ctx, row);
        if (*c.field)
            EXPECT_TRUE(out.ends_with(std::string("\t") + c.field)) << c.cell << " " << out;
        else
            EXPECT_EQ(out.find("\tS"), std::string::npos) << out;
    }
    // Shown with the locale's separator, written with a point.
    ctx.Separator = ',';
    ctx.StockOption1180 = false;
    row[std::size_t(ctx.ColumnOf('S'))] = "-12,500";
    EXPECT_TRUE(plu::WritePluLine(ctx, row).ends_with("\tS12.500"));
    EXPECT_EQ(cellOf(ctx, readLine(ctx, line), 'S'), "0,000");
}

TEST(PluCodec, ClassicLayoutOrderFlagsNamesAndExtraValues)
{
    const plu::PluContext ctx = contextOf(101, fieldsOf("R3_6:N12_12:L1_2:/1_2:P3_6:/3_6:F3_2:H1_2:"));
    // Fields in another order fill the same cells and are written in layout order.
    const plu::Row a = readLine(ctx, "9001:H50\tF80/01/00/\tP000150/000000\tL01/00\tNA/B\tR000012");
    const plu::Row b = readLine(ctx, "9001:R000012\tNA/B\tL01/00\tP000150/000000\tF80/01/00/\tH50");
    EXPECT_EQ(a, b);
    EXPECT_EQ(cellOf(ctx, a, 'N'), "A/B");
    EXPECT_EQ(cellOf(ctx, a, 'P'), "   1.50");
    EXPECT_EQ(plu::WritePluLine(ctx, a), "9001:R000012\tNA/B\tL01/00\tP000150/000000\tF80/01/00/\tH50");

    // More values than cells: the extra ones are dropped, the next field keeps its own.
    const plu::Row c = readLine(ctx, "9001:R000012\tF11/22/33/44/55/\tH07\tL1/2/3");
    EXPECT_EQ(cellOf(ctx, c, 'F', 2), "33");
    EXPECT_EQ(cellOf(ctx, c, 'H'), "07");
    EXPECT_EQ(cellOf(ctx, c, 'L', 1), "2");

    // A price typed with a point keeps its amount; digits alone keep the stored reading.
    plu::Row d = a;
    struct Case { const char *cell; const char *digits; };
    for (const Case &p : {Case{"1.5", "000150"}, Case{"   0.50", "000050"}, Case{"15", "000015"}}) {
        d[std::size_t(ctx.ColumnOf('P'))] = p.cell;
        EXPECT_NE(plu::WritePluLine(ctx, d).find(std::string("\tP") + p.digits + "/"), std::string::npos) << p.cell;
    }
}

// A number cell holding what was typed but never finished (the cell not left
// through its rule) is written as the finished cell would be: its digits to
// the field's width, zeros in front. A finished cell writes what it holds.
TEST(PluCodec, NumberCellsLeftUnfinishedWriteTheFieldsWidth)
{
    struct Case {
        int model;
        const char *letter;
        int k;
        const char *cell, *field;
    };
    for (const Case &c : {Case{101, "L", 1, "6", "L00/06\t"}, Case{101, "L", 0, "6", "L06/00\t"}, Case{101, "L", 1, "", "L00/00\t"},
                          Case{101, "M", 0, "7", "M007\t"}, Case{101, "O", 0, "12", "O012\t"}, Case{101, "T", 0, "", "T000\t"},
                          Case{101, "H", 0, "5", "H05\t"}, Case{101, "B", 0, "9", "B000009"}, Case{101, "F", 2, "8", "F00/00/08/00/"},
                          Case{101, "M", 0, "123", "M123\t"}, Case{101, "L", 1, "06", "L00/06\t"},
                          Case{203, "L", 0, "3", "L0003/"}, Case{203, "H", 0, "1", "H01\t"}, Case{203, "F", 1, "8", "F00/08/"},
                          Case{203, "C", 2, "5", "/0005/0000/0000/\t"}, Case{203, "Y", 0, "", "Y0000"}}) {
        const plu::PluContext ctx = sampleContext(c.model);
        const std::string record = c.model == 101 ? "9001:R000040" : "9010:R00000000000020";
        plu::Row row = readLine(ctx, sampleLine(c.model, record));
        const int col = ctx.ColumnOf(c.letter[0]);
        ASSERT_GT(col, 0) << c.letter;
        row[std::size_t(col + c.k)] = c.cell;
        const std::string out = plu::WritePluLine(ctx, row);
        EXPECT_NE(out.find(c.field), std::string::npos) << c.model << " " << c.letter << c.k << " '" << c.cell << "': " << out;
    }
}

TEST(PluCodec, LargeMultiValuesImageNumberAndBadInput)
{
    const plu::PluContext ctx = contextOf(203, fieldsOf("R4_4:N16_16:F2_2:C5_4:P9_8:g1_4:Q1_1:S3_10:"));
    // The image number is the line's own, padded; extra flag bytes are dropped.
    const plu::Row row = readLine(ctx, "9010:R12\tF00/80/7F/\tg12\tQ2750\tX99\tC1/2/3/4/5/6/");
    EXPECT_EQ(cellOf(ctx, row, 'R'), "0012");
    EXPECT_EQ(cellOf(ctx, row, 'F', 1), "80");
    EXPECT_EQ(cellOf(ctx, row, 'C', 4), "0005");
    EXPECT_EQ(cellOf(ctx, row, 'g'), "0012");
    EXPECT_EQ(cellOf(ctx, row, 'Q'), "2.000");
    EXPECT_EQ(cellOf(ctx, row, 'N'), "");
    const std::string out = plu::WritePluLine(ctx, row);
    EXPECT_EQ(out.substr(0, out.find("\tP")), "9010:R0012\tN\tF00/80/\tC0001/0002/0003/0004/0005/");
    EXPECT_TRUE(out.ends_with("\tg0012\tQ2000\tS")) << out;

    // Overlong values stay whole; prices that are no amount read without throwing.
    const plu::Row bad = readLine(ctx, "9010:R123456\tNABCDEFGHIJKLMNOPQRSTUV\tPabc/12x/\t\t\tZ\tQ");
    EXPECT_EQ(cellOf(ctx, bad, 'R'), "123456");
    EXPECT_EQ(cellOf(ctx, bad, 'N'), "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_NO_THROW(plu::WritePluLine(ctx, bad));
    EXPECT_TRUE(plu::WritePluLine(ctx, bad).starts_with("9010:R3456\t"));
}

// A price field whose values are each its width of digits is known to write
// back as it was read without reading it; whatever is said so writes back so
// through the cells, in every layout, number of decimals and separator.
TEST(PluCodec, APriceFieldOfItsWidthInDigitsWritesBackAsRead)
{
    struct Field {
        const char *text;
        bool known;   // said to write back as read in the layouts whose widths it has
    };
    const std::string nine = "P00000007/00000008/00000009/00000010/00000011/00000012/00000013/00000014/00000015/";
    const Field fields[] = {
        {nine.c_str(), true},
        {"P99999999/00000000/00000000/00000000/00000000/00000000/00000000/00000000/10000000/", true},
        {"E00000003", true},
        {"E12345678", true},
        {"P00000007/00000008/00000009/00000010/00000011/00000012/00000013/00000014/", false},
        {"P0000007/00000008/00000009/00000010/00000011/00000012/00000013/00000014/00000015/", false},
        {"P00000007/00000008/00000009/00000010/00000011/00000012/00000013/00000014/00000015", false},
        {"P 0000007/00000008/00000009/00000010/00000011/00000012/00000013/00000014/00000015/", false},
        {"P00000007/00000008/00000009/00000010/00000011/00000012/00000013/00000014/00000015//", false},
        {"P00000.07/00000008/00000009/00000010/00000011/00000012/00000013/00000014/00000015/", false},
        {"E000000003", false},
        {"E3", false},
        {"N00000003", false},
    };
    struct Layout {
        const char *fields;
        bool knows;   // the fields said known above are known here (P and E eight digits wide)
    };
    const Layout layouts[] = {
        {"R4_4:N16_16:P9_8:E1_8:", true}, {"R4_4:P9_8:E1_8:N16_16:", true}, {"R4_4:N16_16:P9_6:E1_10:", false},
        {"R4_4:P4_8:E1_8:", false},       {"R4_4:P9_8:", false},
    };
    for (const Layout &layout : layouts)
        for (const int decimals : {0, 2, 3})
            for (const char separator : {'.', ','}) {
                plu::PluContext ctx = contextOf(203, fieldsOf(layout.fields));
                ctx.PriceDecimals = decimals;
                ctx.Separator = separator;
                plu::PluRowReader reader(ctx);
                plu::PluRowWriter writer(ctx);
                for (const Field &f : fields) {
                    const std::string where = std::string(layout.fields) + " decimals " + std::to_string(decimals)
                        + " '" + separator + "' " + f.text;
                    std::vector<std::string_view> cells(std::size_t(ctx.ColumnCount));
                    std::string written;
                    const bool through = reader.ReadField(f.text, cells) && writer.WriteField(f.text[0], cells, written);
                    const bool known = plu::WrittenAsRead(ctx, f.text);
                    if (known) {
                        EXPECT_TRUE(through && written == f.text) << where << " -> " << written;
                    }
                    if (f.known && layout.knows) {
                        EXPECT_TRUE(known) << where;
                    }
                    if (!f.known) {
                        EXPECT_FALSE(known) << where;
                    }
                }
            }
    // A classic register's prices are read and written their own way.
    EXPECT_FALSE(plu::WrittenAsRead(sampleContext(101), "P00000100/00000200"));
}

TEST(PluCodec, DeletionRamOptionAndCaptionLines)
{
    const plu::PluContext large = sampleContext(203), classic = sampleContext(101);
    EXPECT_EQ(plu::DeletionLine(large, "00000000000030"), "9010:V00000000000030");
    EXPECT_EQ(plu::DeletionLine(classic, "000030"), "9001:V000030");
    EXPECT_EQ(plu::RamOptionLine(2), "9901:1/2");

    EXPECT_EQ(plu::CaptionText(large, "COFFEE", 16, 0), "COFFEE``````````");
    EXPECT_EQ(plu::CaptionText(large, "A LONGER NAME THAN SIXTEEN", 16, 0), "A LONGER NAME TH");
    EXPECT_EQ(plu::CaptionText(large, "TEA", 0, 0), "");

    struct Case { std::string in, out; };
    for (const Case &c : {Case{"\x41\x42\x43\x44\x45\x46\x47\xB0\xA1", "\x41\x42\x43\x44\x45\x46\x47\x20\xB0\xA1"},
                          Case{"\xB0\xA1\xB0\xA1", "\xB0\xA1\xB0\xA1"},
                          Case{"ABCDE\xB0\xA1\x7F`", "ABCDE   \xB0\xA1\x7F "},
                          Case{"AB\xB0", "AB\xB0"}})
        EXPECT_EQ(plu::CvtKoreanFormat(c.in), c.out) << c.in;

    // Keys of a touch screen (options 1204, 1214) and the caption width (1207).
    struct Keys { const char *o1204, *o1214; int keys; };
    for (const Keys &k : {Keys{"", "1", 78}, Keys{"1536,20", "1", 132}, Keys{"1536,20", "", 20}, Keys{"1,20", "2", 20},
                          Keys{"20", "", 0}, Keys{"1536,x", "", 0}, Keys{"1536,0", "", 0}})
        EXPECT_EQ(plu::TouchKeysPerScreen(k.o1204, k.o1214), k.keys) << k.o1204 << " " << k.o1214;
    // The caption pass and the touch editor count the same keys on a screen
    // whenever option 1204 gives the keys of a look-up screen of the layout
    // (6 x 13, 11 x 12 and two-layout models); the job open names any other count.
    orvik::ParaTable touchModel{}, noScreens{};
    touchModel[0].Code = 5114;
    touchModel[1].Code = 5107;
    noScreens[0].Code = 5101;
    struct Layout { const char *name, *o1204, *o1214; int keys, mismatch; };
    for (const Layout &l : {Layout{"6 x 13", "1536,78", "", 78, -1}, Layout{"11 x 12", "1536,132", "2", 132, -1},
                            Layout{"two layouts", "1536,132", "1", 132, -1},
                            Layout{"6 x 13, look-up key count", "1536,20", "", 78, 20},
                            Layout{"11 x 12 read as 6 x 13", "1536,78", "2", 132, 78},
                            Layout{"two layouts, look-up key count", "1536,20", "1", 132, 20},
                            Layout{"no count", "1536", "", 78, 0}}) {
        EXPECT_EQ(orvik::TouchLookUpScreenKeys(l.o1214), l.keys) << l.name;
        EXPECT_EQ(orvik::TouchLookUpKeysMismatch(touchModel, l.o1204, l.o1214), l.mismatch) << l.name;
        if (l.mismatch < 0) {
            EXPECT_EQ(plu::TouchKeysPerScreen(l.o1204, l.o1214), l.keys) << l.name;
        }
        EXPECT_EQ(orvik::TouchLookUpKeysMismatch(noScreens, l.o1204, l.o1214), -1) << l.name;
    }
    EXPECT_EQ(orvik::TouchLookUpKeysMismatch(touchModel, "", ""), -1);
    for (const auto &[o1207, width] : {std::pair{"16", 16}, std::pair{"12", 12}, std::pair{"1,20", 16},
                                       std::pair{"0", 16}, std::pair{"", 16}})
        EXPECT_EQ(plu::CaptionWidth(o1207), width) << o1207;
}

TEST(PluAmount, OneTextOneAmount)
{
    struct Case { const char *text; const char *cell; const char *digits; };
    for (const Case &c : {Case{"1250", "    12.50", "00001250"}, Case{"12.5", "    12.50", "00001250"},
                          Case{"12", "     0.12", "00000012"}, Case{".5", "     0.50", "00000050"},
                          Case{"12.", "    12.00", "00001200"}, Case{"  7.25 ", "     7.25", "00000725"},
                          Case{"", "     0.00", "00000000"}, Case{"    12.50", "    12.50", "00001250"},
                          Case{"123456.78", "123456.78", "12345678"}}) {
        const auto a = plu::ReadAmount(c.text, 8, 2, '.');
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->Cell, c.cell) << c.text;
        EXPECT_EQ(a->Digits, c.digits) << c.text;
    }
    for (const char *text : {"12.345", "-5", "+5", "1a5", "1.2.3", "123456789", "1234567.8", "1,5"})
        EXPECT_FALSE(plu::ReadAmount(text, 8, 2, '.')) << text;

    // The locale's separator; "." too only where asked (imported files).
    EXPECT_EQ(plu::ReadAmount("12,5", 8, 2, ',')->Cell, "    12,50");
    EXPECT_FALSE(plu::ReadAmount("12.5", 8, 2, ','));
    EXPECT_EQ(plu::ReadAmount("12.5", 8, 2, ',', true)->Digits, "00001250");
    // No decimals: a point with nothing after it only.
    EXPECT_EQ(plu::ReadAmount("12.", 6, 0, '.')->Digits, "000012");
    EXPECT_FALSE(plu::ReadAmount("12.5", 6, 0, '.'));
}
