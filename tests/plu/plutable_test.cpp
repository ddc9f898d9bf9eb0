// The PLU table: reading a job, marks, sort, list filter, adding, deleting,
// copying and the save's lines; and the value checks of both series.

#include "common/filelayer.h"
#include "controls/gridstoremodel.h"
#include "editors/plu/core/plutable.h"
#include "editors/plu/core/pluvalues.h"
#include "editors/touch/core/touchstate.h"
#include "plutestutil.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

using namespace plutest;

namespace {

struct SampleTable {
    explicit SampleTable(int model, int capacity = 1000) : store(), table(store, makeContext(model, capacity))
    {
        EXPECT_TRUE(table.ReadEdf(sampleEdf(model)));
    }
    static plu::PluContext makeContext(int model, int capacity)
    {
        plu::PluContext ctx = sampleContext(model);
        ctx.Capacity = capacity;
        return ctx;
    }
    std::string code(int n) const
    {
        std::string s = std::to_string(n);
        return std::string(std::size_t(table.Context().WidthOf('R')) - s.size(), '0') + s;
    }
    std::string cell(char letter, int n) const
    {
        return std::string(table.Store().Cell(table.Context().ColumnOf(letter), table.RowOfCode(code(n))));
    }
    std::string status(int n) const { return std::string(table.Status(table.RowOfCode(code(n)))); }
    std::vector<std::string> codes() const
    {
        std::vector<std::string> out;
        for (int r = 1; r < table.Store().RowCount(); ++r)
            out.emplace_back(table.Code(r));
        return out;
    }
    controls::GridStore store;
    plu::PluTable table;
};

std::string pattern(const plu::PluContext &ctx, std::initializer_list<char> letters)
{
    std::string p(std::size_t(ctx.ColumnCount - 1), '1');
    for (char l : letters)
        p[std::size_t(ctx.ColumnOf(l) - 1)] = '2';
    return p;
}

} // namespace

TEST(PluTable, ReadsEveryPluLineAndIndexesCodes)
{
    SampleTable t(203);
    EXPECT_EQ(t.table.PluCount(), 10);
    EXPECT_EQ(t.table.RowOfCode(t.code(20)), 2);
    EXPECT_EQ(t.table.RowOfCode(t.code(25)), -1);
    EXPECT_FALSE(t.table.HasChanges());

    // A missing job gives an empty table.
    controls::GridStore store;
    plu::PluTable empty(store, sampleContext(203));
    EXPECT_FALSE(empty.ReadEdf(std::string(ORVIK_SOURCE_DIR) + "/no/such.EDF"));
    EXPECT_EQ(empty.PluCount(), 0);
}

TEST(PluTable, AddChecksMemoryInvalidAndDuplicateInThatOrder)
{
    SampleTable t(203, 20);
    using E = plu::PluTable::AddError;
    struct Case { const char *from, *to; E error; const char *code; int added; };
    for (const Case &c : {Case{"11", "21", E::MemoryFull, "", 0}, Case{"11", "13", E::None, "", 3},
                          Case{"14", "20", E::Duplicate, "00000000000020", 0}, Case{"0", "", E::Invalid, "", 0},
                          Case{"0", "5", E::Invalid, "", 0}, Case{"15", "15", E::None, "", 1},
                          Case{"19", "16", E::None, "", 4}}) {
        const int before = t.table.PluCount();
        const auto r = t.table.Add(c.from, c.to, false, 1);
        EXPECT_EQ(r.Error, c.error) << c.from << "-" << c.to;
        EXPECT_EQ(r.Code, c.code) << c.from << "-" << c.to;
        EXPECT_EQ(t.table.PluCount(), before + c.added) << c.from << "-" << c.to;
    }
    // New PLUs: named by their code, zero prices, flags 00, image 0000, empty stock, "81" (option 1220 "3").
    EXPECT_EQ(t.cell('N', 12), "00000000000012");
    EXPECT_EQ(t.cell('P', 12), "     0.00");
    EXPECT_EQ(t.cell('F', 12), "00");
    EXPECT_EQ(t.cell('g', 12), "0000");
    EXPECT_EQ(t.cell('S', 12), "");
    EXPECT_EQ(t.cell('Z', 12), "0.000");
    EXPECT_EQ(t.status(12), "81");
    EXPECT_EQ(t.table.RowOfCode(t.code(13)), 13);

    // With data: the selected PLU's cells under the new code.
    SampleTable u(203);
    u.table.SetCell(u.table.Context().ColumnOf('N'), 2, "LATTE");
    ASSERT_EQ(u.table.Add("21", "", true, 2).Added, 1);
    EXPECT_EQ(u.cell('N', 21), "LATTE");
    EXPECT_EQ(u.cell('R', 21), u.code(21));
    // Unknown capacity: always full.
    SampleTable v(203, -1);
    EXPECT_EQ(v.table.Add("21", "", false, 1).Error, E::MemoryFull);
}

TEST(PluTable, DeleteAndReAddWritesNoDeletion)
{
    SampleTable t(203);
    EXPECT_EQ(t.table.Delete("50", "30"), 3);
    EXPECT_EQ(t.table.PluCount(), 7);
    EXPECT_EQ(t.table.RowOfCode(t.code(60)), 3);
    EXPECT_EQ(t.table.Delete("0", "100"), 0);
    ASSERT_EQ(t.table.Add("40", "", false, 1).Added, 1);
    const plu::PluTable::SaveLines save = t.table.BuildSave();
    ASSERT_EQ(save.Lines.size(), 3u);
    EXPECT_EQ(save.Lines[0], "9010:V00000000000030");
    EXPECT_EQ(save.Lines[1], "9010:V00000000000050");
    EXPECT_TRUE(save.Lines[2].starts_with("9010:R00000000000040\tN00000000000040\t"));
    EXPECT_EQ(save.Codes.size(), 8u);
    EXPECT_EQ(save.Codes.back(), t.code(40));

    // A code of hex digits is a range of its own: PLU 10, whose digits it
    // holds, stays.
    t.table.AddCodes({"00000000000b10"});
    EXPECT_EQ(t.table.CountRange("00000000000b10", "").All, 1);
    EXPECT_EQ(t.table.Delete("00000000000b10", ""), 1);
    EXPECT_GE(t.table.RowOfCode(t.code(10)), 1);
    EXPECT_LT(t.table.RowOfCode("00000000000b10"), 0);

    // Deleting every PLU leaves the headings alone.
    EXPECT_EQ(t.table.Delete("1", "99999"), 8);
    EXPECT_EQ(t.table.Store().RowCount(), 1);
}

TEST(PluTable, RangeAndBlockCopies)
{
    {   // One column from PLU 10 onto 20-50.
        SampleTable t(203);
        const plu::PluContext &ctx = t.table.Context();
        t.table.SetCell(ctx.ColumnOf('H'), 1, "07");
        std::string p = pattern(ctx, {'H'});
        EXPECT_EQ(t.table.Copy("20", "50", "", p, 1), 4);
        for (int n : {20, 30, 40, 50}) {
            EXPECT_EQ(t.cell('H', n), "07") << n;
            EXPECT_EQ(t.status(n), "1") << n;
        }
        EXPECT_EQ(t.cell('H', 60), "00");
        EXPECT_EQ(t.status(60), "0");
        EXPECT_EQ(p.find('2'), std::string::npos);
    }
    // Block copy of 10-30 onto 200: only the targets that get data are made;
    // large register by order, classic by distance.
    struct Case { int model; std::vector<int> filled; };
    for (const Case &c : {Case{203, {200, 201, 202}}, Case{101, {200, 210, 220}}}) {
        SampleTable t(c.model);
        const plu::PluContext &ctx = t.table.Context();
        for (int n : {10, 20, 30})
            t.table.SetCell(ctx.ColumnOf('N'), t.table.RowOfCode(t.code(n)), "NAME" + std::to_string(n));
        std::string p = pattern(ctx, {'N'});
        EXPECT_EQ(t.table.Copy("10", "30", "200", p, 1), 3);
        EXPECT_EQ(t.table.PluCount(), 13) << c.model;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.cell('N', c.filled[std::size_t(i)]), "NAME" + std::to_string(10 * (i + 1))) << c.model;
        EXPECT_EQ(t.table.RowOfCode(t.code(205)), -1) << c.model;
    }
    // A block start the code width would cut, or a block reaching into the range, copies and creates nothing.
    for (const char *block : {"100000000000015", "1000000000000070", "5", "1"}) {
        SampleTable t(203);
        std::string p = pattern(t.table.Context(), {'N', 'P'});
        EXPECT_EQ(t.table.Copy("10", "60", block, p, 1), 0) << block;
        EXPECT_EQ(t.table.PluCount(), 10) << block;
        EXPECT_FALSE(t.table.HasChanges()) << block;
    }
}

TEST(PluTable, BlockCopyMakesOneTargetPerSourceOrNoneWhenMemoryIsShort)
{
    // PLUs 10, 20 ... 100 onto block start 1000, the name ticked.
    struct Case {
        int model;
        int firstTarget, step;   // large register: consecutive codes; classic: by distance
    };
    for (const Case &c : {Case{203, 1000, 1}, Case{101, 1000, 10}}) {
        SCOPED_TRACE(c.model);
        SampleTable t(c.model);
        const plu::PluContext &ctx = t.table.Context();
        ASSERT_EQ(t.table.PluCount(), 10);
        const std::vector<std::string> before = t.codes();
        std::vector<std::string> names;
        for (int n = 10; n <= 100; n += 10)
            names.push_back(t.cell('N', n));
        std::string p = pattern(ctx, {'N'});
        EXPECT_EQ(t.table.Copy("10", "100", "1000", p, 1), 10);
        std::vector<std::string> expected = before;
        for (int i = 0; i < 10; ++i) {
            const int target = c.firstTarget + i * c.step;
            expected.push_back(t.code(target));
            EXPECT_EQ(t.cell('N', target), names[std::size_t(i)]) << target;
        }
        EXPECT_EQ(t.codes(), expected);
        // The sources keep their marks; only the ten targets are written.
        for (int n = 10; n <= 100; n += 10)
            EXPECT_EQ(t.status(n), "0") << n;
        EXPECT_EQ(t.table.BuildSave().WrittenRows.size(), 10u);
    }

    // One place short (capacity 19, 10 held, 10 targets): nothing made, nothing
    // marked, the pattern kept for another try; the same with an unknown capacity.
    for (const int capacity : {19, -1}) {
        SCOPED_TRACE(capacity);
        SampleTable t(203, capacity);
        const std::vector<std::string> before = t.codes();
        std::string p = pattern(t.table.Context(), {'N'});
        const std::string chosen = p;
        EXPECT_EQ(t.table.Copy("10", "100", "1000", p, 1), plu::PluTable::kCopyMemoryFull);
        EXPECT_EQ(t.codes(), before);
        EXPECT_FALSE(t.table.HasChanges());
        EXPECT_EQ(p, chosen);
    }
    // Targets that exist already take no place: with 1000 ... 1004 there, five fit.
    SampleTable t(203, 20);
    ASSERT_EQ(t.table.Add("1000", "1004", false, 1).Added, 5);
    std::string p = pattern(t.table.Context(), {'N'});
    EXPECT_EQ(t.table.Copy("10", "100", "1000", p, 1), 10);
    EXPECT_EQ(t.table.PluCount(), 20);
}

TEST(PluTable, SaveLinesAndCommit)
{
    SampleTable t(101);
    const plu::PluContext &ctx = t.table.Context();
    t.table.SetCell(ctx.ColumnOf('N'), t.table.RowOfCode(t.code(30)), "TEA");
    t.table.SetEditStatus(t.table.RowOfCode(t.code(30)));
    t.table.SetCell(ctx.ColumnOf('N'), t.table.RowOfCode(t.code(20)), "COFFEE");
    t.table.SetEditStatus(t.table.RowOfCode(t.code(20)));
    t.table.Delete("50", "");
    t.table.Delete("40", "");
    EXPECT_TRUE(t.table.HasChanges());
    const auto save = t.table.BuildSave(2);
    ASSERT_EQ(save.Lines.size(), 5u);
    EXPECT_EQ(save.Lines[0], "9901:1/2");
    EXPECT_EQ(save.Lines[1], "9001:V000040");
    EXPECT_EQ(save.Lines[2], "9001:V000050");
    EXPECT_TRUE(save.Lines[3].starts_with("9001:R000020\tNCOFFEE")) << save.Lines[3];
    EXPECT_TRUE(save.Lines[4].starts_with("9001:R000030\tNTEA")) << save.Lines[4];
    // Nothing is cleared until the caller's write succeeded.
    EXPECT_TRUE(t.table.HasChanges());
    t.table.CommitSave(save);
    EXPECT_FALSE(t.table.HasChanges());
    EXPECT_TRUE(t.table.BuildSave().Lines.empty());
}

TEST(PluTable, LargeSaveReportsNameChangesAndStock)
{
    SampleTable t(203);
    const plu::PluContext &ctx = t.table.Context();
    const int r20 = t.table.RowOfCode(t.code(20)), r30 = t.table.RowOfCode(t.code(30));
    t.table.SetCell(ctx.ColumnOf('N'), r20, "LATTE");
    t.table.SetEditStatusName(r20);
    t.table.SetCell(ctx.ColumnOf('S'), r30, "-3.000");
    t.table.SetEditStatusStock(r30);
    EXPECT_EQ(t.status(30), "41");
    t.table.SetEditStatusName(r30);
    EXPECT_EQ(t.status(30), "C1");
    t.table.SetEditStatus(r30);
    EXPECT_EQ(t.status(30), "C1");
    const auto save = t.table.BuildSave();
    ASSERT_EQ(save.Lines.size(), 2u);
    EXPECT_NE(save.Lines[1].find("\tS-3000\t"), std::string::npos);
    ASSERT_EQ(save.NameChanged.size(), 2u);
    EXPECT_EQ(save.Codes[save.NameChanged[0]], t.code(20));
    EXPECT_EQ(save.Names[save.NameChanged[0]], "LATTE");
    EXPECT_EQ(save.GFields.size(), 10u);
    t.table.CommitSave(save);
    EXPECT_EQ(t.status(30), "0");
}

// Rows marked but making the job's lines as read (a name typed back, a
// value entered again) write nothing, count as no rename and leave the job's
// lists; their marks clear with the save all the same.
TEST(PluTable, MarkedRowsAsReadWriteNothing)
{
    SampleTable t(203);
    const plu::PluContext &ctx = t.table.Context();
    for (int r = 1; r <= t.table.PluCount(); ++r)
        t.table.SetEditStatusName(r);
    const int r20 = t.table.RowOfCode(t.code(20));
    t.table.SetCell(ctx.ColumnOf('N'), r20, "LATTE");
    auto save = t.table.BuildSave();
    ASSERT_EQ(save.Lines.size(), 1u);
    EXPECT_TRUE(save.Lines[0].starts_with("9010:R" + t.code(20) + "\tNLATTE\t")) << save.Lines[0];
    EXPECT_EQ(save.WrittenRows.size(), 10u);
    EXPECT_TRUE(save.ListsChanged);
    ASSERT_EQ(save.Codes.size(), 10u);
    ASSERT_EQ(save.NameChanged.size(), 1u);
    EXPECT_EQ(save.Codes[save.NameChanged[0]], t.code(20));
    EXPECT_EQ(save.Names[save.NameChanged[0]], "LATTE");
    t.table.CommitSave(save);
    EXPECT_FALSE(t.table.HasChanges());

    // Nothing but marks (PLU 20 differs from the job as read until the
    // window reads the job anew): no line, no rename, the lists as they are.
    for (int r = 1; r <= t.table.PluCount(); ++r)
        if (r != r20)
            t.table.SetEditStatus(r);
    save = t.table.BuildSave();
    EXPECT_TRUE(save.Lines.empty());
    EXPECT_FALSE(save.ListsChanged);
    EXPECT_TRUE(save.Codes.empty());
    EXPECT_TRUE(save.NameChanged.empty());
    EXPECT_EQ(save.WrittenRows.size(), 9u);
    t.table.CommitSave(save);
    EXPECT_FALSE(t.table.HasChanges());
    // A deletion changes the lists with no row written.
    t.table.Delete(t.code(50), "");
    save = t.table.BuildSave();
    EXPECT_EQ(save.Lines.Copy(), std::vector<std::string>{"9010:V" + t.code(50)});
    EXPECT_TRUE(save.ListsChanged);
    EXPECT_EQ(save.Codes.size(), 9u);
}

TEST(PluTable, FilterKeepsEditsAndRestoresTheOrderItFound)
{
    SampleTable t(203);
    const plu::PluContext &ctx = t.table.Context();
    const int gCol = ctx.ColumnOf('L');
    for (int n : {20, 40, 60})
        t.table.SetCell(gCol, t.table.RowOfCode(t.code(n)), "0002");
    // A heading sort, then a group filter through the shared filter rule.
    t.table.Sort(ctx.ColumnOf('R'), controls::SortSpec{controls::ssNormal, false, true, '.'});
    EXPECT_EQ(t.codes().front(), t.code(100));
    const std::vector<std::string> sortedOrder = t.codes();
    t.table.ApplyFilter([gCol](const controls::GridStore &s, int r) {
        return touch::PluFilterMatches(touch::PluFilterKind::Group, s.Cell(gCol, r), 2);
    });
    EXPECT_TRUE(t.table.Filtered());
    EXPECT_EQ(t.codes(), (std::vector<std::string>{t.code(60), t.code(40), t.code(20)}));
    const int r40 = t.table.RowOfCode(t.code(40));
    t.table.SetCell(ctx.ColumnOf('N'), r40, "MOCHA");
    t.table.SetEditStatusName(r40);
    EXPECT_TRUE(t.table.HasChanges());

    // The whole list back in the order the filter found it.
    t.table.ClearFilter();
    EXPECT_EQ(t.codes(), sortedOrder);
    EXPECT_EQ(t.cell('N', 40), "MOCHA");
    EXPECT_EQ(t.status(40), "81");
    EXPECT_EQ(t.table.RowOfCode(t.code(40)), 7);

    // A copy while filtered reaches the full list and filters again.
    t.table.ApplyFilter([gCol](const controls::GridStore &s, int r) { return s.Cell(gCol, r) == "0002"; });
    std::string p = pattern(ctx, {'H'});
    t.table.SetCell(ctx.ColumnOf('H'), t.table.RowOfCode(t.code(20)), "09");
    EXPECT_EQ(t.table.Copy("10", "100", "", p, t.table.RowOfCode(t.code(20))), 10);
    EXPECT_TRUE(t.table.Filtered());
    EXPECT_EQ(t.table.PluCount(), 3);
    // A save turns the filter off and covers every PLU.
    const auto save = t.table.BuildSave();
    EXPECT_FALSE(t.table.Filtered());
    EXPECT_EQ(save.Lines.size(), 10u);
    EXPECT_EQ(save.Codes.size(), 10u);
}

TEST(PluTable, GridModelStaysConsistent)
{
    static char name[] = "plu_tests";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    SampleTable t(203);
    controls::GridStoreModel model(t.store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int gCol = t.table.Context().ColumnOf('R');
    auto step = [&](auto &&op) {
        op();
        model.Reset();
        EXPECT_EQ(model.rowCount(), t.table.PluCount());
        for (int r = 1; r <= t.table.PluCount(); ++r)
            EXPECT_EQ(t.table.RowOfCode(t.table.Code(r)), r);
    };
    step([&] { t.table.ApplyFilter([gCol](const controls::GridStore &s, int r) { return s.Cell(gCol, r) > "00000000000050"; }); });
    step([&] { t.table.Sort(gCol, controls::SortSpec{controls::ssNormal, false, true, '.'}); });
    step([&] { t.table.ClearFilter(); });
    step([&] { t.table.Add("200", "220", false, 1); });
    step([&] { t.table.Delete("30", "210"); });
    EXPECT_EQ(t.table.PluCount(), 12);
}

TEST(PluValues, CheckPluDataLarge)
{
    plu::PluContext ctx = sampleContext(203);
    struct Case { char letter; const char *in; const char *out; bool stock; };
    for (const Case &c : {Case{'S', "12.5", "12.500", true}, Case{'S', "+3", "+3.000", true},
                          Case{'S', "3-", "-3.000", true}, Case{'S', "1.2.3", "", false},
                          Case{'S', "1.2345", "", false}, Case{'S', "80000", "", false},
                          Case{'S', "-90000", "", false}, Case{'S', "12a", "", false}, Case{'S', "", "", false},
                          Case{'S', ".5", "0.500", true}, Case{'Z', "abc", "0.000", false},
                          Case{'Z', "90000", "0.000", false}, Case{'Z', "79999.999", "79999.999", false},
                          Case{'Z', "1.2.3", "0.000", false}, Case{'Z', "12x", "12.000", false},
                          Case{'N', "COFFEE", "COFFEE", false}, Case{'N', "TEA   ", "TEA", false},
                          Case{'N', "A NAME LONGER THAN 16", "A NAME LONGER TH", false},
                          Case{'A', "7", "0007", false}, Case{'A', "123456", "1234", false},
                          Case{'F', "8", "08", false}, Case{'K', " ab ", "AB", false}, Case{'Q', "", "0.000", false},
                          Case{'Q', "2750", "2.000", false}, Case{'H', " 5 ", "05", false}, Case{'L', "", "0000", false},
                          Case{'L', "00012", "0012", false},
                          Case{'P', "12.5", "    12.50", false}, Case{'E', "1250", "    12.50", false}}) {
        const plu::CheckResult r = plu::CheckPluData(ctx, c.in, ctx.ColumnOf(c.letter));
        EXPECT_EQ(r.Value, c.out) << c.letter << " " << c.in;
        EXPECT_EQ(r.StockSet, c.stock) << c.letter << " " << c.in;
        EXPECT_FALSE(r.Refused) << c.letter << " " << c.in;
    }
    for (const char *bad : {"12.345", "1a5", "-5"})
        EXPECT_TRUE(plu::CheckPluData(ctx, bad, ctx.ColumnOf('P') + 3).Refused) << bad;
    // Flag bytes that are not one or two hexadecimal digits, number cells with other characters or more digits.
    struct Bad { char letter; const char *in; };
    for (const Bad &c : {Bad{'F', "ZZ"}, Bad{'F', "255"}, Bad{'F', ""}, Bad{'K', "ABC"}, Bad{'J', "-1"},
                         Bad{'L', "99999"}, Bad{'L', "-1"}, Bad{'L', "x"}, Bad{'H', "5x"}, Bad{'L', "1.5"},
                         Bad{'A', "-7"}, Bad{'Y', "+9"}, Bad{'C', "1X"}, Bad{'Q', "-2"}, Bad{'T', "-1"}, Bad{'I', "-1"}})
        EXPECT_TRUE(plu::CheckPluData(ctx, c.in, ctx.ColumnOf(c.letter)).Refused) << c.letter << " " << c.in;
    // The image number flags its image for the save.
    EXPECT_EQ(plu::CheckPluData(ctx, "12", ctx.ColumnOf('g')).ImageIndex, 11);
    EXPECT_EQ(plu::CheckPluData(ctx, "0", ctx.ColumnOf('g')).ImageIndex, -1);
    EXPECT_EQ(plu::CheckPluData(ctx, "keep", 0).Value, "keep");

    struct Init { char letter; const char *value; };
    for (const Init &c : {Init{'P', "     0.00"}, Init{'E', "     0.00"}, Init{'F', "00"}, Init{'N', "00000000000020"},
                          Init{'n', "00000000000020"}, Init{'Q', "0.000"}, Init{'Z', "0.000"}, Init{'S', ""},
                          Init{'L', "0000"}, Init{'g', "0000"}})
        EXPECT_EQ(plu::SetInitData(ctx, ctx.ColumnOf(c.letter), "00000000000020"), c.value) << c.letter;
    EXPECT_EQ(plu::SetInitData(ctx, 0, "1"), "");
}

TEST(PluValues, CheckPluDataClassicAndFinishingRules)
{
    plu::PluContext ctx = sampleContext(101);
    struct Case { char letter; const char *in; const char *out; };
    for (const Case &c : {Case{'S', "-12.5", "-12.500"}, Case{'S', "123.4567", ""}, Case{'S', "80000", ""},
                          Case{'S', "79999.999", "79999.999"}, Case{'P', "12.5", "  12.50"}, Case{'P', "125", "   1.25"},
                          Case{'F', "1", "01"}, Case{'H', "7", "07"}, Case{'B', "12", "000012"},
                          Case{'N', "TEA", "TEA"}})
        EXPECT_EQ(plu::CheckPluData(ctx, c.in, ctx.ColumnOf(c.letter)).Value, c.out) << c.letter << " " << c.in;
    for (const char *bad : {"12ab", "1234567"})
        EXPECT_TRUE(plu::CheckPluData(ctx, bad, ctx.ColumnOf('B')).Refused) << bad;
    EXPECT_TRUE(plu::CheckPluData(ctx, "G1", ctx.ColumnOf('F')).Refused);
    // The numbers of a list's item and HALO hold no sign.
    for (const char letter : {'L', 'M', 'O', 'T', 'H'})
        for (const char *bad : {"-1", "+2", " -3"})
            EXPECT_TRUE(plu::CheckPluData(ctx, bad, ctx.ColumnOf(letter)).Refused) << letter << " " << bad;
    EXPECT_EQ(plu::SetInitData(ctx, ctx.ColumnOf('M'), "000020"), "000");
    EXPECT_EQ(plu::SetInitData(ctx, ctx.ColumnOf('L') + 1, "000020"), "00");

    struct Finish { const char *in, *out; };
    for (const Finish &c : {Finish{"12.5", "12.5"}, Finish{"-3", "-3"}, Finish{"3+", "+3"}, Finish{"80000", ""},
                            Finish{"-90000", ""}, Finish{"+", "+0"}, Finish{"", ""}})
        EXPECT_EQ(plu::FinishLargeStockCell(c.in, '.'), c.out) << c.in;
    for (const Finish &c : {Finish{"3", "3.000"}, Finish{"3.5", "3.500"}, Finish{"3.", "3.000"}, Finish{"3+", "+3.000"},
                            Finish{"", ""}})
        EXPECT_EQ(plu::FinishClassicStockCell(c.in, '.'), c.out) << c.in;
    EXPECT_EQ(plu::FinishStockAlertCell("90000", '.').Cell, "");
    EXPECT_EQ(plu::FinishStockAlertCell("90000", '.').Edit, "0");
    EXPECT_EQ(plu::FinishStockAlertCell("79999.999", '.').Cell, "79999.999");
    EXPECT_EQ(plu::FinishStockAlertCell("", '.').Edit, "0");
}

TEST(PluTable, NamesWithCodesTheCharacterTableLacksKeepTheirBytes)
{
    // PLU 20 named "Caf", 0xE9, " cr", 0xE8, "me": codes that show as "?".
    const std::string name = "Caf\xE9 cr\xE8me";
    for (const int model : {203, 101}) {
        SCOPED_TRACE(model);
        controls::GridStore store;
        plu::PluTable table(store, SampleTable::makeContext(model, 1000));
        const plu::PluContext &ctx = table.Context();
        const std::string code = std::string(std::size_t(ctx.WidthOf('R')) - 2, '0') + "20";
        std::string edf;
        ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(sampleEdf(model)), edf));
        // The sample's lines with PLU 20's name replaced.
        std::vector<std::string> own;
        std::size_t at = 0;
        while (at < edf.size()) {
            std::size_t end = edf.find("\r\n", at);
            if (end == std::string::npos)
                end = edf.size();
            std::string l = edf.substr(at, end - at);
            if (l.find(":R" + code + "\t") != std::string::npos) {
                const std::size_t n = l.find("\tN") + 2;
                l.replace(n, l.find('\t', n) - n, name);
            }
            own.push_back(l);
            at = end + 2;
        }
        std::vector<std::string_view> views(own.begin(), own.end());
        table.ReadLines(views, {});
        const int row = table.RowOfCode(code);
        ASSERT_GT(row, 0);
        const int nameCol = ctx.ColumnOf('N');
        ASSERT_EQ(table.Store().Cell(nameCol, row), "Caf? cr?me");

        // Another field changed: the name goes out with its own bytes.
        const int priceCol = ctx.ColumnOf('P');
        table.SetCell(priceCol, row, std::string(table.Store().Cell(priceCol, row)));
        table.SetEditStatus(row);
        plu::PluTable::SaveLines save = table.BuildSave();
        ASSERT_EQ(save.Lines.size(), 1u);
        EXPECT_NE(save.Lines[0].find("\tN" + name + "\t"), std::string::npos) << save.Lines[0];

        // A name the user changed is written from what the cell holds.
        table.SetCell(nameCol, row, "Tea");
        table.SetEditStatus(row);
        save = table.BuildSave();
        ASSERT_EQ(save.Lines.size(), 1u);
        EXPECT_NE(save.Lines[0].find("\tNTea"), std::string::npos) << save.Lines[0];
    }
}

// The job's lines of one record read from its file as they stand, in
// order, whatever pieces the file is read in: lines of other records among
// them, longer than a piece, at the file's end with no line end, before the
// end mark.
TEST(PluTable, RecordLinesReadAsTheFileHoldsThem)
{
    std::string text;
    std::vector<std::string> expected;
    for (int n = 0; n < 40000; ++n) {
        const std::string own = "9010:R" + std::to_string(n) + "\tN" + std::string(std::size_t(n % 397), char('a' + n % 26));
        const std::string other = "9999:" + std::string(std::size_t(n % 13) * 31, 'x');
        if (n % 3 == 1)
            text += other + "\r\n";
        text += own + (n % 5 == 0 ? "\n" : "\r\n");
        expected.push_back(own);
    }
    // A line longer than a piece the file is read in.
    const std::string longLine = "9010:R40000\tN" + std::string(std::size_t(5) << 20, 'L');
    text += longLine + "\r\n";
    expected.push_back(longLine);
    text += "9010:R40001";
    expected.emplace_back("9010:R40001");
    for (const std::string tail : {"", "\r\n\x1A" "9010:R9\r\n", "\x1A" "9010:R9"}) {
        SCOPED_TRACE(tail.size());
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("job.edf")).toStdString();
        ASSERT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(path), text + tail));
        const std::shared_ptr<const plu::PluTable::RecordText> read = plu::ReadRecordLines(path, "9010:");
        ASSERT_TRUE(read);
        ASSERT_EQ(read->lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(read->lines[i], expected[i]) << "line " << i;
    }
}

// A large job is read in pieces side by side: every row holds what its own
// line gives read alone, in the job's order, lines of other records among
// them skipped; a name whose codes the character table lacks keeps its bytes
// wherever it lies (the first row, a piece's edge, the last row).
TEST(PluTable, ALargeJobReadsRowByRowAsItsLinesGiveThem)
{
    for (const int model : {203, 101}) {
        SCOPED_TRACE(model);
        controls::GridStore store;
        plu::PluTable table(store, SampleTable::makeContext(model, 100000));
        const plu::PluContext &ctx = table.Context();
        const std::string prefix = std::to_string(ctx.RecordCode()) + ":";
        std::string edf;
        ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(sampleEdf(model)), edf));
        const std::size_t first = edf.find("\n" + prefix) + 1;
        const std::string sample = edf.substr(first, edf.find("\r\n", first) - first);
        // The sample's first PLU line under 50,000 codes, every tenth line
        // another record's; the lossy name at these PLUs.
        constexpr int kPlus = 50000;
        const std::set<int> lossyAt = {0, 16383, 16384, 25000, kPlus - 1};
        const std::size_t codeAt = sample.find("\tR") != std::string::npos ? sample.find("\tR") + 2 : prefix.size() + 1;
        const std::size_t codeEnd = sample.find('\t', codeAt);
        const std::size_t nameAt = sample.find("\tN") + 2;
        const std::size_t nameEnd = sample.find('\t', nameAt);
        std::vector<std::string> own;
        for (int n = 0; n < kPlus; ++n) {
            if (n % 10 == 5)
                own.push_back("9999:X" + std::to_string(n));
            std::string l = sample;
            const std::string name = lossyAt.count(n) ? "Caf\xE9 " + std::to_string(n) : "ITEM " + std::to_string(n);
            l.replace(nameAt, nameEnd - nameAt, name);
            const std::string digits = std::to_string(n + 1);
            l.replace(codeAt, codeEnd - codeAt, std::string(codeEnd - codeAt - digits.size(), '0') + digits);
            own.push_back(std::move(l));
        }
        std::vector<std::string_view> views(own.begin(), own.end());
        table.ReadLines(views, {});
        ASSERT_EQ(table.PluCount(), kPlus);
        // Read from the job file, the rows past the first are laid on other
        // threads: the first rows and the columns' texts are there at once,
        // and every row as soon as it is asked for.
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("job.edf")).toStdString();
        std::string file;
        for (const std::string &l : own)
            file += l + "\r\n";
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file.data(), qint64(file.size())), qint64(file.size()));
        out.close();
        controls::GridStore laidStore;
        plu::PluTable laid(laidStore, SampleTable::makeContext(model, 100000));
        ASSERT_TRUE(laid.ReadEdf(path));
        ASSERT_TRUE(laid.RowsLaidLater());
        EXPECT_EQ(laid.PluCount(), kPlus);
        EXPECT_EQ(laidStore.Cell(ctx.ColumnOf('R'), 1), table.Store().Cell(ctx.ColumnOf('R'), 1));
        const std::vector<int> cols = {ctx.ColumnOf('R'), ctx.ColumnOf('N'), ctx.ColumnOf('P')};
        std::vector<std::vector<std::string>> texts(cols.size());
        laid.ForColumnCells(cols, [&texts](std::size_t i, int row, std::string_view text) {
            ASSERT_EQ(row, int(texts[i].size()));
            texts[i].emplace_back(text);
        });
        ASSERT_TRUE(laid.RowsLaidLater());
        for (std::size_t i = 0; i < cols.size(); ++i) {
            ASSERT_EQ(int(texts[i].size()), kPlus + 1);
            for (int r = 0; r <= kPlus; ++r)
                ASSERT_EQ(texts[i][r], table.Store().Cell(cols[i], r)) << "row " << r << " column " << cols[i];
        }
        EXPECT_EQ(laid.RowOfCode(table.Code(kPlus)), kPlus);
        EXPECT_FALSE(laid.RowsLaidLater());
        for (int r = 0; r <= kPlus; ++r)
            for (int c = 0; c < ctx.ColumnCount; ++c)
                ASSERT_EQ(laidStore.Cell(c, r), table.Store().Cell(c, r)) << "row " << r << " column " << c;
        EXPECT_EQ(laid.BuildSave().Lines.Copy(), table.BuildSave().Lines.Copy());
        plu::PluRowReader alone(ctx);
        plu::NameBytes lossy;
        controls::GridStore one(ctx.ColumnCount, 2);
        int row = 1;
        for (const std::string &l : own) {
            if (l.rfind(prefix, 0) != 0)
                continue;
            for (int c = 0; c < ctx.ColumnCount; ++c)
                one.SetCell(c, 1, {});
            alone.Read(std::string_view(l).substr(prefix.size()), one, 1, lossy);
            for (int c = 0; c < ctx.ColumnCount; ++c)
                ASSERT_EQ(table.Store().Cell(c, row), one.Cell(c, 1)) << "row " << row << " column " << c;
            EXPECT_EQ(table.RowOfCode(table.Code(row)), row);
            ++row;
        }
        // Each lossy name goes out with its own bytes when its price is saved.
        const int priceCol = ctx.ColumnOf('P');
        for (const int n : lossyAt) {
            const int r = n + 1;
            table.SetCell(priceCol, r, std::string(table.Store().Cell(priceCol, r)));
            table.SetEditStatus(r);
        }
        const plu::PluTable::SaveLines save = table.BuildSave();
        ASSERT_EQ(save.Lines.size(), lossyAt.size());
        for (std::string_view l : save.Lines)
            EXPECT_NE(l.find("\tNCaf\xE9 "), std::string_view::npos) << l;
    }
}

// The edits a table holds laid over the job read anew after another program
// changed it: a typed name over the job's new price, a PLU added and not
// saved, a deletion; a deletion whose PLU the job no longer holds goes, a
// row changed and changed back holds no edit, and the save writes exactly
// what is left. An edited PLU the job no longer holds stays whole, named.
TEST(PluTable, EditsHeldAreLaidOverTheJobReadAnew)
{
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.filePath(QStringLiteral("job.edf"))).toStdString();
    std::string bytes;
    ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(sampleEdf(203)), bytes));
    ASSERT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(path), bytes));
    controls::GridStore store;
    plu::PluTable table(store, SampleTable::makeContext(203, 1000));
    ASSERT_TRUE(table.ReadEdf(path));
    const plu::PluContext &ctx = table.Context();
    auto code = [&](int n) {
        std::string s = std::to_string(n);
        return std::string(std::size_t(ctx.WidthOf('R')) - s.size(), '0') + s;
    };
    auto cell = [&](char letter, int n) {
        const int row = table.RowOfCode(code(n));
        return row < 1 ? std::string("(none)") : std::string(table.Store().Cell(ctx.ColumnOf(letter), row));
    };
    const int name = ctx.ColumnOf('N');
    table.SetCell(name, table.RowOfCode(code(20)), "MINE");
    table.SetEditStatusName(table.RowOfCode(code(20)));
    table.SetCell(name, table.RowOfCode(code(60)), "SIXTY");
    table.SetEditStatusName(table.RowOfCode(code(60)));
    const std::string thirty = cell('N', 30);
    table.SetCell(name, table.RowOfCode(code(30)), "X");
    table.SetCell(name, table.RowOfCode(code(30)), thirty);
    table.SetEditStatusName(table.RowOfCode(code(30)));
    ASSERT_EQ(table.Add(code(25), "", false, 0).Added, 1);
    ASSERT_EQ(table.Delete(code(40), ""), 1);
    ASSERT_EQ(table.Delete(code(50), ""), 1);

    // Another program: PLU 20 priced, PLU 35 added, PLUs 50 and 60 deleted.
    auto lineOf = [&](int n) {
        const std::size_t at = bytes.find("\n9010:R" + code(n) + "\t") + 1;
        return std::pair{at, bytes.find("\r\n", at) + 2 - at};
    };
    const auto [at20, length20] = lineOf(20);
    std::string line20 = bytes.substr(at20, length20);
    line20.replace(line20.find("\tP00000000/"), 11, "\tP00000777/");
    bytes.replace(at20, length20, line20);
    std::string line35 = line20;
    line35.replace(line35.find(code(20)), code(20).size(), code(35));
    line35.replace(line35.find("\tNPLU 2\t"), 8, "\tNTHEIRS\t");
    for (int n : {60, 50}) {
        const auto [at, length] = lineOf(n);
        bytes.erase(at, length);
    }
    bytes.insert(lineOf(30).first + lineOf(30).second, line35);
    ASSERT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(path), bytes));

    ASSERT_EQ(table.Refresh(path), plu::PluTable::Refreshed::Reread);
    plu::PluTable::HeldEdits held = table.EditsHeld();
    ASSERT_TRUE(table.ReadEdf(path));
    EXPECT_EQ(table.LayOver(std::move(held)), std::vector<std::string>{code(60)});
    std::vector<std::string> codes;
    for (int r = 1; r <= table.PluCount(); ++r)
        codes.emplace_back(table.Code(r));
    EXPECT_EQ(codes, (std::vector<std::string>{code(10), code(20), code(25), code(30), code(35), code(60), code(70),
                                               code(80), code(90), code(100)}));
    EXPECT_EQ(cell('N', 20), "MINE");
    EXPECT_EQ(cell('P', 20), std::string(table.Store().Cell(ctx.ColumnOf('P'), table.RowOfCode(code(35)))));
    EXPECT_EQ(cell('N', 35), "THEIRS");
    EXPECT_EQ(cell('N', 60), "SIXTY");
    EXPECT_FALSE(plu::status::IsMarked(table.Status(table.RowOfCode(code(30)))));
    EXPECT_EQ(table.DeletedCodes(), std::vector<std::string>{code(40)});

    const plu::PluTable::SaveLines save = table.BuildSave();
    std::vector<std::string> keys;
    for (std::string_view l : save.Lines)
        keys.emplace_back(l.substr(0, l.find('\t')));
    EXPECT_EQ(keys, (std::vector<std::string>{"9010:V" + code(40), "9010:R" + code(20), "9010:R" + code(25),
                                              "9010:R" + code(60)}));
    ASSERT_EQ(save.Read.size(), 4u);
    // PLU 20 against the job's line now: only the name differs.
    const std::string read20(save.Read[1]);
    EXPECT_EQ(read20, std::string(line20.substr(0, line20.size() - 2)));
    EXPECT_EQ(save.Lines[1], read20.substr(0, read20.find("\tNPLU 2\t")) + "\tNMINE\t" +
                                 read20.substr(read20.find("\tNPLU 2\t") + 8));
    EXPECT_EQ(save.Read[2], "");
    EXPECT_EQ(save.Read[3], "");
}

// A save lays only the fields the user changed over the job's line as it
// stands at the save, whatever form the job keeps its other fields in: a
// field the window writes in another form (A5, which it writes A0005) stays
// as the job has it, also where another program changed the line after the
// window read it; a field both changed takes the user's; of the nine prices
// the one typed, the others as the job has them.
TEST(PluTable, ASaveLaysOnlyTheChangedFieldsOverTheJobsLine)
{
    using Changes = std::vector<std::pair<std::string, std::string>>;
    QTemporaryDir dir;
    const std::string edf = QFile::encodeName(dir.filePath(QStringLiteral("S.EDF"))).toStdString();
    std::string shipped;
    ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(sampleEdf(203)), shipped));
    const std::string prefix = "9010:R00000000000020\t";
    const auto changed = [](std::string line, const Changes &changes) {
        for (const auto &[from, to] : changes)
            line.replace(line.find(from), from.size(), to);
        return line;
    };
    // The sample with PLU 20's A field as A5 and the changes given, written as
    // the job file; PLU 20's line.
    const auto writeJob = [&](const Changes &changes) {
        std::string bytes = shipped;
        const std::size_t at = bytes.find(prefix), end = bytes.find("\r\n", at);
        const std::string line = changed(bytes.substr(at, end - at), Changes{{"\tA0000", "\tA5"}});
        bytes.replace(at, end - at, changed(line, changes));
        EXPECT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(edf), bytes));
        return line;
    };
    struct Case {
        const char *what;
        const char *a;    // the A cell typed (nullptr: left as read)
        Changes theirs;   // another program's change of the line after the window read it
        Changes written;  // the line as read changed so is what the save writes
        const char *price = nullptr;   // the first price typed
        Changes asRead = {};           // the job's line as the window reads it
    };
    const Case cases[] = {
        {"a rename alone", nullptr, {}, {{"\tNPLU 2", "\tNLATTE"}}},
        {"a rename over another program's price", nullptr, {{"\tE00000000", "\tE00000150"}},
         {{"\tNPLU 2", "\tNLATTE"}, {"\tE00000000", "\tE00000150"}}},
        {"a rename over another program's kitchen name", nullptr, {{"\tnPLU 2", "\tnKITCHEN"}},
         {{"\tNPLU 2", "\tNLATTE"}, {"\tnPLU 2", "\tnKITCHEN"}}},
        {"the A field typed", "0007", {}, {{"\tNPLU 2", "\tNLATTE"}, {"\tA5", "\tA0007"}}},
        {"the A field typed over another program's", "0007", {{"\tA5", "\tA9"}},
         {{"\tNPLU 2", "\tNLATTE"}, {"\tA5", "\tA0007"}}},
        // Written in the field's width as the window's finished cell is, the
        // value the job held is no change: another program's stays.
        {"the A field typed as the job held it, over another program's", "5", {{"\tA5", "\tA9"}},
         {{"\tNPLU 2", "\tNLATTE"}, {"\tA5", "\tA9"}}},
        // The prices a list of nine: the one typed goes in, each other as the job has it.
        {"a price typed", nullptr, {}, {{"\tNPLU 2", "\tNLATTE"}, {"\tP00000000/", "\tP00000150/"}}, "1.50"},
        {"a price typed over a price list the job keeps short", nullptr, {},
         {{"\tNPLU 2", "\tNLATTE"}, {"\tP0/7/", "\tP00000150/7/"}}, "1.50", {{"\tP00000000/00000000/", "\tP0/7/"}}},
        {"a price typed over another program's other price", nullptr, {{"/00000000/00000000/\tE", "/00000000/00000900/\tE"}},
         {{"\tNPLU 2", "\tNLATTE"}, {"\tP00000000/", "\tP00000150/"}, {"/00000000/00000000/\tE", "/00000000/00000900/\tE"}},
         "1.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string read = changed(writeJob(c.asRead), c.asRead);
        controls::GridStore store;
        plu::PluTable table(store, SampleTable::makeContext(203, 1000));
        ASSERT_TRUE(table.ReadEdf(edf));
        const int row = table.RowOfCode("00000000000020");
        table.SetCell(table.Context().ColumnOf('N'), row, "LATTE");
        if (c.a)
            table.SetCell(table.Context().ColumnOf('A'), row, c.a);
        if (c.price)
            table.SetCell(table.Context().ColumnOf('P'), row, c.price);
        table.SetEditStatusName(row);
        Changes theirs = c.asRead;
        theirs.insert(theirs.end(), c.theirs.begin(), c.theirs.end());
        writeJob(theirs);
        plu::PluTable::SaveLines save = table.BuildSave();
        table.ComposeOverJob(save, edf, edf + ".mod");
        EXPECT_EQ(save.Lines.Copy(), std::vector<std::string>{changed(read, c.written)});
    }
}

// The rows shown anew after the window's own save went into the job: each
// row ends as a fresh read of the job shows it, cell for cell, whether it
// showed its saved line already (a name typed as the job reads it) or the
// line reads back in another form (a price typed with its decimal point, a
// field typed short of its width), on the large and the classic series, with
// the rows filtered or not; only the latter show anything anew. The same
// with the rows looked at beside the merge (kept for the showing, or
// dropped), and where the job's line is not the line the window wrote
// (another program's price in the same instant), for rows one after another
// and where the job holds a PLU twice.
TEST(PluTable, RowsShownAnewAfterTheirOwnSaveAreAsTheJobReads)
{
    struct Typed {
        int plu;
        char letter;
        const char *text;
    };
    enum class Ahead { None, Kept, Dropped };
    struct Case {
        const char *what;
        int model;
        std::vector<Typed> typed;
        bool filtered;
        plu::PluTable::Refreshed shown;
        Ahead ahead = Ahead::None;
        int theirs = 0;   // a PLU whose line the job holds with another program's price
        int twice = 0;    // a PLU whose line the job holds twice
    };
    const Case cases[] = {
        {"names as the job reads them", 203, {{20, 'N', "LATTE"}, {30, 'N', "MOCHA"}}, false,
         plu::PluTable::Refreshed::Nothing},
        {"a price with its point, a field short of its width", 203,
         {{20, 'N', "LATTE"}, {30, 'P', "1.50"}, {40, 'A', "7"}}, false, plu::PluTable::Refreshed::Rows},
        {"the same, filtered", 203, {{20, 'N', "LATTE"}, {30, 'P', "1.50"}, {40, 'A', "7"}}, true,
         plu::PluTable::Refreshed::Rows},
        {"classic names", 101, {{20, 'N', "PLU 2X"}}, false, plu::PluTable::Refreshed::Rows},
        {"classic price with its point", 101, {{20, 'P', "1.50"}, {30, 'N', "TEA"}}, false,
         plu::PluTable::Refreshed::Rows},
        {"names, looked at beside the merge", 203, {{20, 'N', "LATTE"}, {30, 'N', "MOCHA"}}, false,
         plu::PluTable::Refreshed::Nothing, Ahead::Kept},
        {"other forms, looked at beside the merge", 203, {{20, 'N', "LATTE"}, {30, 'P', "1.50"}, {40, 'A', "7"}},
         false, plu::PluTable::Refreshed::Rows, Ahead::Kept},
        {"other forms, filtered, looked at beside the merge", 203,
         {{20, 'N', "LATTE"}, {30, 'P', "1.50"}, {40, 'A', "7"}}, true, plu::PluTable::Refreshed::Rows, Ahead::Kept},
        {"classic, looked at beside the merge", 101, {{20, 'P', "1.50"}, {30, 'N', "TEA"}}, false,
         plu::PluTable::Refreshed::Rows, Ahead::Kept},
        {"a look beside the merge dropped", 203, {{20, 'N', "LATTE"}, {30, 'P', "1.50"}}, false,
         plu::PluTable::Refreshed::Rows, Ahead::Dropped},
        {"another program's price over a line looked at", 203, {{20, 'N', "LATTE"}, {30, 'N', "MOCHA"}}, false,
         plu::PluTable::Refreshed::Rows, Ahead::Kept, 30},
        {"classic, another program's price over a line looked at", 101, {{20, 'N', "PLU 2X"}}, false,
         plu::PluTable::Refreshed::Rows, Ahead::Kept, 20},
        {"rows one after another, looked at beside the merge", 203,
         {{10, 'N', "ESPRESSO"}, {20, 'N', "LATTE"}, {30, 'P', "1.50"}, {40, 'N', "MOCHA"}}, false,
         plu::PluTable::Refreshed::Rows, Ahead::Kept},
        {"a PLU the job holds twice, looked at beside the merge", 203,
         {{20, 'N', "LATTE"}, {30, 'N', "MOCHA"}, {40, 'N', "TEA"}}, false, plu::PluTable::Refreshed::Nothing,
         Ahead::Kept, 0, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string edf = QFile::encodeName(dir.filePath(QStringLiteral("job.edf"))).toStdString();
        const std::string mod = QFile::encodeName(dir.filePath(QStringLiteral("job.mod"))).toStdString();
        std::string bytes;
        ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(sampleEdf(c.model)), bytes));
        if (c.twice) {
            // The PLU's line once more after itself (a large register's job).
            const std::string twice = std::to_string(c.twice);
            const std::size_t at = bytes.find("\n9010:R" + std::string(14 - twice.size(), '0') + twice + "\t") + 1;
            bytes.insert(at, bytes.substr(at, bytes.find("\r\n", at) + 2 - at));
        }
        ASSERT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(edf), bytes));
        controls::GridStore store;
        plu::PluTable table(store, SampleTable::makeContext(c.model, 1000));
        ASSERT_TRUE(table.ReadEdf(edf));
        const plu::PluContext &ctx = table.Context();
        auto code = [&](int n) {
            std::string s = std::to_string(n);
            return std::string(std::size_t(ctx.WidthOf('R')) - s.size(), '0') + s;
        };
        for (const Typed &t : c.typed) {
            const int row = table.RowOfCode(code(t.plu));
            ASSERT_GT(row, 0);
            table.SetCell(ctx.ColumnOf(t.letter), row, t.text);
            table.SetEditStatus(row);
        }
        plu::PluTable::SaveLines save = table.BuildSave();
        table.ComposeOverJob(save, edf, mod);
        ASSERT_EQ(save.Lines.size(), c.typed.size());
        table.CommitSave(save);
        if (c.filtered)
            table.ApplyFilter([&](const controls::GridStore &s, int r) { return s.Cell(ctx.ColumnOf('R'), r) <= code(40); });
        const auto written = std::make_shared<const std::vector<std::string>>(save.Lines.Copy());
        if (c.ahead != Ahead::None)
            table.StartLookAhead(written, std::vector<std::string_view>(written->begin(), written->end()));
        // The merge of the save: each line in place of its PLU's.
        for (std::string_view line : save.Lines) {
            const std::string key(line.substr(0, line.find('\t') + 1));
            const std::size_t at = bytes.find("\n" + key) + 1;
            bytes.replace(at, bytes.find("\r\n", at) - at, line);
        }
        if (c.theirs) {
            const std::size_t at = bytes.find("\n" + std::to_string(ctx.RecordCode()) + ":R" + code(c.theirs) + "\t");
            const std::size_t price = bytes.find("\tP", at) + 2;
            bytes[price + 3] = bytes[price + 3] == '7' ? '8' : '7';
        }
        ASSERT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(edf), bytes));
        if (c.ahead != Ahead::None)
            table.EndLookAhead(c.ahead == Ahead::Kept);
        EXPECT_EQ(table.Refresh(edf), c.shown);
        table.ClearFilter();
        controls::GridStore freshStore;
        plu::PluTable fresh(freshStore, SampleTable::makeContext(c.model, 1000));
        ASSERT_TRUE(fresh.ReadEdf(edf));
        EXPECT_EQ(store.RowCount(), freshStore.RowCount());
        std::string differs;   // the first cell that is not as the job reads
        for (int r = 1; r < store.RowCount() && differs.empty(); ++r)
            for (int col = 0; col < ctx.ColumnCount && differs.empty(); ++col)
                if (store.Cell(col, r) != freshStore.Cell(col, r))
                    differs = "row " + std::to_string(r) + " column " + std::to_string(col) + ": "
                              + std::string(store.Cell(col, r)) + " for " + std::string(freshStore.Cell(col, r));
        EXPECT_EQ(differs, "");
        // Saved and shown: nothing left to save.
        EXPECT_TRUE(table.BuildSave().Lines.empty());
    }
}
