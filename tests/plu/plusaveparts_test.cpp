// A large save is made on as many threads as the program may run on: the lines
// it writes, the rows it clears and the job's lists it gives are those of the
// same save made on one processor, whatever the edits and the grid's order.
// Given the job's lists as they stand, it leaves a list that is entry for
// entry the job's as it is, and makes the others whole (the entries that are
// the job's taken from it).
#include "common/filelayer.h"
#include "editors/plu/core/plutable.h"
#include "plutestutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <sched.h>

#include <gtest/gtest.h>

using namespace plutest;

namespace {

// The calling thread runs on the first count of its processors only while it lives.
class Processors {
public:
    explicit Processors(int count)
    {
        sched_getaffinity(0, sizeof was_, &was_);
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int c = 0; c < CPU_SETSIZE && count > 0; ++c)
            if (CPU_ISSET(c, &was_)) {
                CPU_SET(c, &some);
                --count;
            }
        sched_setaffinity(0, sizeof some, &some);
    }
    ~Processors() { sched_setaffinity(0, sizeof was_, &was_); }

private:
    cpu_set_t was_;
};

struct Made {
    std::vector<std::string> lines;
    std::vector<int> written;
    bool listsChanged = false;
    std::vector<std::string> codes, names, gFields;
    bool codesSame = false, namesSame = false, gFieldsSame = false;
    std::vector<std::size_t> nameChanged;
};

} // namespace

TEST(PluSaveParts, ALargeSaveOnManyThreadsWritesWhatItWritesOnOne)
{
    const int allowed = common::ProcessorsAllowed();
    if (allowed < 2)
        GTEST_SKIP() << "one processor: every save is made on one thread";
    constexpr int kPlus = 62000;   // three parts of 20,000 rows and more
    // The grid's order at the save: the codes', or the names' (which do not
    // follow the codes), or the names' that give the codes from half-way on
    // first (on two processors: each half in order, the whole not).
    enum class Order { Codes, Names, HalfWay };
    struct Case {
        const char *what;
        int model;
        Order order;
        bool otherProgram;   // another program changed every eleventh PLU's price after the read
        bool fewWritten;     // every row marked, all but a few at each end typed back as they were
    };
    const Case cases[] = {
        {"large, code order", 203, Order::Codes, false, false},
        {"large, sorted by name, another program's prices", 203, Order::Names, true, false},
        {"large, sorted by name from half-way", 203, Order::HalfWay, false, false},
        {"large, only the ends written", 203, Order::Codes, false, true},
        {"classic, code order, another program's prices", 101, Order::Codes, true, false},
        {"classic, sorted by name", 101, Order::Names, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string edf = QFile::encodeName(dir.filePath(QStringLiteral("J.EDF"))).toStdString();
        plu::PluContext ctx = sampleContext(c.model);
        ctx.Capacity = kPlus + 10;
        const std::string prefix = std::to_string(ctx.RecordCode()) + ":";
        std::string shipped;
        ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(sampleEdf(c.model)), shipped));
        const std::size_t first = shipped.find("\n" + prefix) + 1;
        const std::string sample = shipped.substr(first, shipped.find("\r\n", first) - first);
        const std::size_t codeAt = sample.find("\tR") != std::string::npos ? sample.find("\tR") + 2 : prefix.size() + 1;
        const std::size_t codeEnd = sample.find('\t', codeAt);
        const std::size_t nameAt = sample.find("\tN") + 2;
        const std::size_t nameEnd = sample.find('\t', nameAt);
        // The job: the sample's first PLU line under kPlus codes, names that
        // do not follow the codes' order, a lossy name now and then.
        const auto job = [&](bool changed) {
            std::string out;
            for (int n = 0; n < kPlus; ++n) {
                std::string l = sample;
                std::string name = (n % 997 == 3 ? "Caf\xE9 " : "ITEM ") + std::to_string((n * 7919) % kPlus);
                if (c.order == Order::HalfWay) {
                    const std::string turned = std::to_string((n + kPlus / 2) % kPlus);
                    name = "ITEM " + std::string(6 - turned.size(), '0') + turned;
                }
                l.replace(nameAt, nameEnd - nameAt, name);
                const std::string digits = std::to_string(n + 1);
                l.replace(codeAt, codeEnd - codeAt, std::string(codeEnd - codeAt - digits.size(), '0') + digits);
                if (changed && n % 11 == 0)
                    l[l.find("\tP") + 3] = '7';
                out += l + "\r\n";
            }
            return out;
        };
        ASSERT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(edf), job(false)));
        const auto save = [&](const plu::JobPluLists &known) {
            controls::GridStore store;
            plu::PluTable table(store, ctx);
            EXPECT_TRUE(table.ReadEdf(edf));
            EXPECT_EQ(table.PluCount(), kPlus);
            const int nameCol = ctx.ColumnOf('N'), priceCol = ctx.ColumnOf('P');
            if (c.order != Order::Codes)
                table.Sort(nameCol, controls::SortSpec{});
            // Nearly every row marked: renamed, priced anew, or typed back as it was.
            for (int r = 1; r <= table.PluCount(); ++r) {
                if (c.fewWritten && r > 10 && r <= table.PluCount() - 10) {
                    table.SetEditStatus(r);
                } else if (r % 3 == 0) {
                    table.SetCell(nameCol, r, "NEW " + std::to_string(r));
                    table.SetEditStatusName(r);
                } else if (r % 3 == 1) {
                    std::string price(table.Store().Cell(priceCol, r));
                    price[0] = char('1' + r % 8);
                    table.SetCell(priceCol, r, price);
                    table.SetEditStatus(r);
                } else if (r % 5 != 0) {
                    table.SetEditStatus(r);
                }
            }
            // Two deletions, one at each end of the codes.
            EXPECT_EQ(table.Delete(std::string(table.Code(1)), std::string(table.Code(1))), 1);
            EXPECT_EQ(table.Delete(std::string(table.Code(table.PluCount())), std::string(table.Code(table.PluCount()))), 1);
            if (c.otherProgram) {
                EXPECT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(edf), job(true)));
            }
            plu::PluTable::SaveLines s = table.BuildSave(-1, known);
            Made made{{},        s.WrittenRows, s.ListsChanged, s.Codes,       s.Names,
                      s.GFields, s.CodesSame,   s.NamesSame,    s.GFieldsSame, s.NameChanged};
            table.ComposeOverJob(s, edf, edf + ".mod");
            made.lines = s.Lines.Copy();
            EXPECT_TRUE(common::ReplaceFileAtomic(QString::fromStdString(edf), job(false)));
            return made;
        };
        Made one;
        {
            const Processors pinned(1);
            ASSERT_EQ(common::ProcessorsAllowed(), 1);
            one = save({});
        }
        // Not a save that writes next to nothing: two thirds of the rows, or
        // the rows at the ends, and the deletions.
        EXPECT_GT(one.lines.size(), c.fewWritten ? std::size_t(10) : std::size_t(kPlus / 2));
        EXPECT_TRUE(one.listsChanged);
        EXPECT_EQ(one.codes.size(), std::size_t(kPlus - 2));
        EXPECT_FALSE(one.nameChanged.empty());
        EXPECT_FALSE(one.codesSame || one.namesSame || one.gFieldsSame);
        // The job's lists as a save would find them: the codes as this save
        // makes them, a name three quarters down not (another window renamed
        // it), a G field more at the end (a PLU the save deleted).
        std::vector<std::string> names = one.names, gFields = one.gFields;
        names[names.size() * 3 / 4] += "X";
        gFields.push_back("0001");
        const plu::JobPluLists known{&one.codes, &names, one.gFields.empty() ? nullptr : &gFields};
        const auto madeWith = [&](const Made &m) {
            EXPECT_EQ(m.lines, one.lines);
            EXPECT_TRUE(m.codesSame);
            EXPECT_TRUE(m.codes.empty());
            EXPECT_FALSE(m.namesSame);
            EXPECT_EQ(m.names, one.names);
            EXPECT_FALSE(m.gFieldsSame);
            EXPECT_EQ(m.gFields, one.gFields);
            EXPECT_EQ(m.nameChanged, one.nameChanged);
        };
        {
            const Processors pinned(1);
            SCOPED_TRACE("one processor, the job's lists given");
            madeWith(save(known));
        }
        // On two processors the rows are written in halves; on three (where
        // there are) in thirds, the middle one writing no line where only the
        // ends are written.
        for (const int processors : {2, 3}) {
            if (processors > allowed)
                continue;
            SCOPED_TRACE(processors);
            Made many;
            {
                const Processors pinned(processors);
                ASSERT_EQ(common::ProcessorsAllowed(), processors);
                many = save({});
            }
            ASSERT_EQ(many.lines.size(), one.lines.size());
            for (std::size_t i = 0; i < one.lines.size(); ++i)
                ASSERT_EQ(many.lines[i], one.lines[i]) << "line " << i;
            EXPECT_EQ(many.written, one.written);
            EXPECT_EQ(many.listsChanged, one.listsChanged);
            EXPECT_EQ(many.codes, one.codes);
            EXPECT_EQ(many.names, one.names);
            EXPECT_EQ(many.gFields, one.gFields);
            EXPECT_EQ(many.nameChanged, one.nameChanged);
            const Processors pinned(processors);
            SCOPED_TRACE("the job's lists given");
            madeWith(save(known));
        }
    }
}

// A PLU priced anew and saved, the save's lines left waiting in the pending
// file (the user kept a job another program changed, with No); then priced
// back as the job had it. The next save writes the price the user typed
// last: the row stands on the line it wrote that still waits, not on the
// job's line as read.
TEST(PluSaveParts, ARowTypedBackWhileItsEditWaitsIsWrittenAsTyped)
{
    for (const int model : {203, 101}) {
        SCOPED_TRACE(model);
        QTemporaryDir dir;
        const std::string edf = QFile::encodeName(dir.filePath(QStringLiteral("J.EDF"))).toStdString();
        const std::string mod = QFile::encodeName(dir.filePath(QStringLiteral("J.mod"))).toStdString();
        ASSERT_TRUE(QFile::copy(QString::fromStdString(sampleEdf(model)), QString::fromStdString(edf)));
        QFile::setPermissions(QString::fromStdString(edf), QFile::ReadOwner | QFile::WriteOwner);
        const plu::PluContext ctx = sampleContext(model);
        controls::GridStore store;
        plu::PluTable table(store, ctx);
        ASSERT_TRUE(table.ReadEdf(edf));
        const int priceCol = ctx.ColumnOf('P');
        const std::string was(table.Store().Cell(priceCol, 1));
        std::string priced = was;
        priced[0] = priced[0] == '7' ? '8' : '7';
        // A save as the window makes it, its lines appended and not merged.
        const auto save = [&] {
            table.TakePendingLines(mod);
            plu::PluTable::SaveLines s = table.BuildSave();
            table.ComposeOverJob(s, edf, mod);
            std::string bytes;
            for (std::string_view l : s.Lines)
                bytes.append(l).append("\r\n");
            EXPECT_TRUE(common::AppendFileBytes(QString::fromStdString(mod), bytes));
            table.CommitSave(s);
            const std::vector<std::string> lines = s.Lines.Copy();
            auto written = std::make_shared<orvik::WrittenPendingFile>();
            written->lines.push_back(std::move(s.Lines));
            table.NoteLinesWritten(std::move(written));
            return lines;
        };
        table.SetCell(priceCol, 1, priced);
        table.SetEditStatus(1);
        ASSERT_EQ(save().size(), 1u);
        table.SetCell(priceCol, 1, was);
        table.SetEditStatus(1);
        const std::vector<std::string> back = save();
        ASSERT_EQ(back.size(), 1u);
        // The PLU's line as the job holds it: priced as it was.
        std::string job;
        ASSERT_TRUE(common::ReadFileBytes(QString::fromStdString(edf), job));
        const std::string key = back[0].substr(0, back[0].find('\t') + 1);
        const std::size_t at = job.find("\n" + key);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(back[0], job.substr(at + 1, job.find("\r\n", at + 1) - at - 1));
    }
}
