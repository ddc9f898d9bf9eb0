// Edits that an earlier save left waiting in the pending file, met by the
// next save of a window that writes every record it shows: the job is opened
// with the pending file beside it (its box answered), another record of the
// window is edited as a user does and File > Save run. The job holds both
// edits; on the next save and the next open they stay.
#include "listnet.h"
#include "gridinput.h"

namespace apptest {
namespace {

class PendingWindows : public ListNet {
protected:
    // A fresh copy of the sample as S.EDF with the pending file given beside
    // it, opened in the one main window; the texts of the boxes the open raised.
    QStringList openWithPending(const char *sample, const std::string &pending)
    {
        QStringList boxes;
        std::map<QString, std::string> beside;
        if (!pending.empty())
            beside[QStringLiteral("mod")] = pending;
        freshJob(sample, {}, beside, &boxes);
        return boxes;
    }

    // The grids of the entry's windows that show records to edit.
    static std::vector<controls::TStringGridEx *> recordGrids(orvik::TMainForm &f)
    {
        std::vector<controls::TStringGridEx *> out;
        for (QMdiSubWindow *s : f.mdiArea()->subWindowList())
            for (auto *g : s->findChildren<controls::TStringGridEx *>())
                if (g->isVisibleTo(s) && g->isEnabled() && g->FixedRows() == 1 && g->RowCount() >= 4)
                    out.push_back(g);
        return out;
    }

    // A row from the third on whose text no other row shows: its text.
    static QString uniqueItem(controls::TStringGridEx *g)
    {
        const QStringList rows = rowTexts(g);
        for (int r = 2; r < rows.size(); ++r)
            if (rows.count(rows[r]) == 1 && !QString(rows[r]).remove(QChar(0x1f)).trimmed().isEmpty())
                return rows[r];
        return {};
    }
};

// The clerk window of the classic sample, as the technician met it: clerk 1
// waits renamed in the pending file, clerk 2 is renamed in the window and
// saved, then clerk 3; the job holds all three, and the next open has nothing
// waiting and shows clerk 1 as saved.
TEST_F(PendingWindows, AClerkRenamedInTheWindowKeepsTheClerkThatWaitedOverTwoSaves)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF")))
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string waiting = "7001:1/NFULLDISK    \tR0001\tK00\tJ0000\tF00/00/00/";
    const QStringList boxes = openWithPending("ORV101.EDF", waiting + "\r\n");
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(path(QStringLiteral("S.mod"))))) << boxes[0].toStdString();
    orvik::TMainForm &f = *form_;
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));

    auto rename = [&](int clerk, const QString &name) {
        job::EditorBase *w = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(w, nullptr);
        auto *grid = qobject_cast<controls::TStringGridEx *>(w->DataGrid());
        ASSERT_NE(grid, nullptr);
        clickGridCell(grid, 1, clerk);
        auto *edit = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Tab);
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QTest::qWait(10);
        EXPECT_EQ(none.texts, QStringList());
    };
    rename(2, QStringLiteral("SECOND2"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.mod"))));
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Is(waiting.substr(7))},
                               {"7001:2", testing_support::LineChange::Holds("NSECOND2")}}));
    rename(3, QStringLiteral("THIRD3"));
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Is(waiting.substr(7))},
                               {"7001:2", testing_support::LineChange::Holds("NSECOND2")},
                               {"7001:3", testing_support::LineChange::Holds("NTHIRD3")}}));

    // The next open: nothing waits, and the window shows the clerk saved.
    {
        BoxAnswers no({QMessageBox::No});
        f.jobs()->AFile_CloseExecute();
    }
    NoBoxes none;
    ASSERT_EQ(f.jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
    QTest::qWait(10);
    EXPECT_EQ(none.texts, QStringList());
    job::EditorBase *w = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *edit = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().trimmed(), QStringLiteral("FULLDISK"));
}

// Every Edit window of the sample with a grid of records: the reference run
// edits one record and saves, which tells what the edit writes and whether
// the window writes the records it left alone too. Where it does, the run
// with a pending file that changes one of those other records makes the same
// edit and saves: both records hold their edits, no other line changes, and
// nothing stays waiting.
class PendingEveryWindow : public PendingWindows, public ::testing::WithParamInterface<const char *> {};

TEST_P(PendingEveryWindow, TheNextSaveOfAWindowKeepsTheEditThatWaited)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(GetParam())))
        GTEST_SKIP() << "no sample job in the program folder";
    const char *sample = GetParam();
    openWithPending(sample, {});
    const int entries = int(form_->jobs()->Entries().size());
    QStringList faults;
    int wholeWriters = 0;
    for (int entry = 0; entry < entries; ++entry) {
        openWithPending(sample, {});
        orvik::TMainForm &f = *form_;
        job::TActionA *e = entryOf(f, entry);
        if (!e || !e->isEnabled())
            continue;
        const QString name = e->SrcName;
        openEntry(f, e);
        auto grids = recordGrids(f);
        if (grids.empty()) {
            std::printf("%s: no grid of records\n", qPrintable(name));
            continue;
        }
        controls::TStringGridEx *g = grids.front();
        const QString item = uniqueItem(g);
        if (item.isEmpty()) {
            std::printf("%s: no row to tell apart\n", qPrintable(name));
            continue;
        }
        // The reference: one record edited and saved.
        const Lines before = jobLines();
        const std::vector<Attempt> plan = editAttempts(g, rowOf(g, item));
        Outcome ref;
        Attempt used;
        for (const Attempt &a : plan) {
            ref = attempt(f, g, item, a);
            used = a;
            if (!ref.changed.empty())
                break;
        }
        if (ref.changed.size() != 1) {
            std::printf("%s: %s\n", qPrintable(name),
                        ref.changed.empty() ? "no attempt changed a line" : "the edit changes several lines");
            continue;
        }
        const auto &[editedKey, editedData] = *ref.changed.begin();
        // Another record of the window that the save wrote as the job held it.
        std::string otherKey;
        for (const std::string &line : ref.queued) {
            const size_t slash = line.find('/');
            if (slash == std::string::npos || line.find('\t') < slash)
                continue;
            const std::string key = line.substr(0, slash);
            if (key != editedKey && line.compare(0, 4, editedKey, 0, 4) == 0 && before.count(key) &&
                before.at(key) == line.substr(slash + 1) && before.at(key) != editedData) {
                otherKey = key;
                break;
            }
        }
        if (otherKey.empty()) {
            std::printf("%s: writes only the record edited\n", qPrintable(name));
            continue;
        }
        ++wholeWriters;
        // The run with that other record's edit waiting: it takes the data
        // the reference edit gave its record.
        const std::string waiting = otherKey + "/" + editedData;
        const QStringList boxes = openWithPending(sample, waiting + "\r\n");
        if (boxes.size() != 1 || !boxes[0].contains(QStringLiteral("S.mod"))) {
            faults << name + QStringLiteral(": the open says ") + boxes.join(QLatin1Char('|'));
            continue;
        }
        orvik::TMainForm &f2 = *form_;
        openEntry(f2, entryOf(f2, entry));
        grids = recordGrids(f2);
        if (grids.empty()) {
            faults << name + QStringLiteral(": the grid does not show again");
            continue;
        }
        const Outcome run = attempt(f2, grids.front(), item, used);
        Lines expected{{editedKey, editedData}, {otherKey, editedData}};
        const bool kept = run.changed == expected && run.boxes.isEmpty() && !QFile::exists(path(QStringLiteral("S.mod")));
        std::printf("%s: writes every record; waiting %s %s\n", qPrintable(name), otherKey.c_str(),
                    kept ? "kept" : "LOST");
        if (!kept)
            faults << name + QStringLiteral(": waiting ") + QString::fromStdString(waiting) +
                          QStringLiteral(", edited ") + QString::fromStdString(editedKey) +
                          QStringLiteral("; the save changed:") + QString::fromStdString(describe(run.changed)) +
                          (run.boxes.isEmpty() ? QString() : QStringLiteral("\n    asks: ") + run.boxes.join(QLatin1Char('|')));
    }
    EXPECT_GT(wholeWriters, 3);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

std::string sampleName(const ::testing::TestParamInfo<const char *> &info)
{
    const std::string s(info.param);
    return s.substr(0, s.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Samples, PendingEveryWindow,
                         ::testing::Values("ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"),
                         sampleName);

}  // namespace
}  // namespace apptest
