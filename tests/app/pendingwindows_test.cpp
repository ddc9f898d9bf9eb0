// Edits that an earlier save left waiting in the pending file, met by the
// next save of a window that writes every record it shows: the job is opened
// with the pending file beside it (its box answered), another record of the
// window is edited as a user does and File > Save run. The job holds both
// edits; on the next save and the next open they stay.
#include "listnet.h"
#include "gridinput.h"
#include "mapcells.h"

#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/strcolgrid.h"
#include "editors/frame/editorframe.h"

#include <QKeyEvent>
#include <QPushButton>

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

    // The number of a record key ("7001:12", "9010:R00000000000020") as its
    // grid shows it: without the tag letter.
    static QString numberOf(const std::string &key)
    {
        std::string n = key.substr(key.find(':') + 1);
        if (!n.empty() && (n[0] < '0' || n[0] > '9'))
            n.erase(0, 1);
        return QString::fromStdString(n);
    }

    // The row that shows the record of key: a numbered record by the number
    // in column 0, a tagged one (a PLU, a customer) by a cell that shows its
    // number whole; -1 when none does.
    static int rowOfKey(const controls::TStringGridEx *g, const std::string &key)
    {
        const QString n = numberOf(key);
        const bool numbered = key.size() > 5 && key[5] >= '0' && key[5] <= '9';
        bool ok = false;
        const long long value = n.toLongLong(&ok);
        for (int r = 1; numbered && ok && r < g->RowCount(); ++r) {
            bool cellOk = false;
            if (g->Cells(0, r).trimmed().toLongLong(&cellOk) == value && cellOk)
                return r;
        }
        for (int r = 1; !numbered && r < g->RowCount(); ++r)
            for (int c = 1; c < g->ColCount(); ++c)
                if (g->Cells(c, r).trimmed() == n)
                    return r;
        return -1;
    }

    // A record of the edited record's code, other than it, that the grid shows
    // on a row of its own text and whose data are not the edited ones.
    static std::string otherRecord(const controls::TStringGridEx *g, const Lines &before, const std::string &editedKey,
                                   const std::string &editedData)
    {
        const QStringList rows = rowTexts(g);
        const int editedRow = rowOfKey(g, editedKey);
        for (const auto &[key, data] : before) {
            if (key == editedKey || key.compare(0, 5, editedKey, 0, 5) != 0 || data == editedData)
                continue;
            const int row = rowOfKey(g, key);
            if (row >= 1 && row != editedRow && rows.count(rowText(g, row)) == 1)
                return key;
        }
        return {};
    }

    // A record's whole line of its key and data.
    static std::string lineOf(const std::string &key, const std::string &data)
    {
        const bool numbered = key.size() > 5 && key[5] >= '0' && key[5] <= '9';
        return key + (numbered ? "/" : "\t") + data;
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
    // The box says what a window's save does with a waiting record.
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("keeps its waiting values except in the fields you change")))
        << boxes[0].toStdString();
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
        settle();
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
    settle();
    EXPECT_EQ(none.texts, QStringList());
    job::EditorBase *w = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *edit = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().trimmed(), QStringLiteral("FULLDISK"));
}

// A window that holds an unsaved edit while another window's save takes the
// job file another program changed (its close question answered Yes, then
// Yes to "changed on disk"): it shows the other program's change at once and
// keeps its user's edit, which its own save then writes beside that change.
TEST_F(PendingWindows, AWindowShownAnewKeepsItsUnsavedEditOverTheJobAsItStands)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF")))
        GTEST_SKIP() << "no sample job in the program folder";
    openWithPending("ORV101.EDF", {});
    orvik::TMainForm &f = *form_;
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(clerk->DataGrid());
    ASSERT_NE(grid, nullptr);
    auto *name = clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(name, nullptr);
    clickGridCell(grid, 1, 3);
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("THIRD3"));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(clerk->HasUnsavedEdits());

    // Another program renames clerk 5 in the job file.
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        const size_t at = bytes.find("7001:5/NCLERK 5     ");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 20, "7001:5/NOUTSIDE5    ");
        QTest::qWait(20);
        writeFile(QStringLiteral("S.EDF"), bytes);
    }
    // The recyclable PLU window: an edit, saved by its close question.
    job::EditorBase *rplu = openFromMenu(f, "AEdit_RPlu");
    ASSERT_NE(rplu, nullptr);
    clickCell(rplu->DataGrid(), 0);
    auto *rpluName = rplu->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
    ASSERT_NE(rpluName, nullptr);
    QTest::mouseClick(rpluName, Qt::LeftButton);
    QTest::keyClick(rpluName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rpluName, QStringLiteral("TEA"));
    QTest::keyClick(rpluName, Qt::Key_Tab);
    {
        BoxAnswers yes({QMessageBox::Yes, QMessageBox::Yes});
        ASSERT_TRUE(rplu->parentWidget()->close());
        settle();
        EXPECT_EQ(yes.texts.size(), 2) << yes.texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(lines.Changed({{"7001:5", testing_support::LineChange::Holds("NOUTSIDE5")},
                               {"7003:1", testing_support::LineChange::Holds("NTEA")}}));
    // The clerk window shows the other program's clerk 5 and still holds clerk 3 as typed.
    auto rowText = [&](int number) {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(0, r).toInt() == number)
                return QStringList{grid->Cells(1, r), grid->Cells(2, r)}.join(QLatin1Char(' '));
        return QString();
    };
    EXPECT_TRUE(rowText(5).contains(QStringLiteral("OUTSIDE5"))) << rowText(5).toStdString();
    EXPECT_TRUE(rowText(3).contains(QStringLiteral("THIRD3"))) << rowText(3).toStdString();
    EXPECT_TRUE(clerk->HasUnsavedEdits());
    {
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        settle();
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_TRUE(lines.Changed({{"7001:3", testing_support::LineChange::Is("NTHIRD3      \tR0003\tK00\tJ0000\tF00/00/00/")},
                               {"7001:5", testing_support::LineChange::Holds("NOUTSIDE5")},
                               {"7003:1", testing_support::LineChange::Holds("NTEA")}}));
}

// Every Edit window of the sample with a grid of records: the reference run
// edits one record and saves, which tells what the edit writes. The run with
// a pending file that changes another record the window shows makes the same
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
        // Another record of the window, shown in its grid.
        const std::string otherKey = otherRecord(g, before, editedKey, editedData);
        if (otherKey.empty()) {
            std::printf("%s: no other record shown\n", qPrintable(name));
            continue;
        }
        ++wholeWriters;
        // The run with that other record's edit waiting: it takes the data
        // the reference edit gave its record.
        const std::string waiting = lineOf(otherKey, editedData);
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
        std::printf("%s: waiting %s %s\n", qPrintable(name), otherKey.c_str(),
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

// The fields of a record's data (TAB-separated).
std::vector<std::string> fieldsOf(const std::string &data)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t tab = data.find('\t', at);
        out.push_back(data.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return out;
        at = tab + 1;
    }
}

// The places of the fields where now differs from was (every place when the count differs).
std::set<size_t> changedFields(const std::string &was, const std::string &now)
{
    const auto a = fieldsOf(was), b = fieldsOf(now);
    std::set<size_t> out;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.size() != b.size() || a[i] != b[i])
            out.insert(i);
    return out;
}

// Every Edit window of the sample with a grid of records, two programs on
// one job: records E and O of the window, input A (the first that edits one
// record) and, where the window has one, an input B that edits another field
// of O. W is O as A leaves it: the edit a failed save left waiting, or the
// change another program made on disk. The runs:
//  (a) W waiting at the open; A on E, Save (E edited, O as W); B on O, Save
//      (O holds W and B's field);
//  (b) W waiting at the open; A on E and B on O, then one Save;
//  (c) W written into the job file on disk after the open; A on E, Save, Yes
//      to "changed on disk" (E edited, O as W); and the same with No, then
//      File > Close and Yes to saving the edits that wait.
// After each save the job's record lines differ from the job as it was only
// where the user or the other program changed them, nothing waits, and the
// window shows what a fresh open of the job shows. A name the user changed
// keeps the width the job's names are padded to.
TEST_P(PendingEveryWindow, EachSaveWritesOnlyWhatItsUserChangedOverTheJobAsItStands)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(GetParam())))
        GTEST_SKIP() << "no sample job in the program folder";
    const char *sample = GetParam();
    openWithPending(sample, {});
    const int entries = int(form_->jobs()->Entries().size());
    QStringList faults;
    int walked = 0, twoFields = 0;
    auto gridOf = [&](orvik::TMainForm &f, int entry) -> controls::TStringGridEx * {
        openEntry(f, entryOf(f, entry));
        const auto grids = recordGrids(f);
        return grids.empty() ? nullptr : grids.front();
    };
    auto itemOf = [](controls::TStringGridEx *g, const std::string &key) {
        const int row = rowOfKey(g, key);
        return row >= 1 ? rowText(g, row) : QString();
    };
    // The window's rows as a fresh open of the job as saved shows them.
    auto freshRows = [&](int entry) {
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        QStringList rows;
        NoBoxes none;
        if (form_->jobs()->OpenJob(path(QStringLiteral("S.EDF"))) != 0)
            return rows;
        if (controls::TStringGridEx *g = gridOf(*form_, entry))
            rows = rowTexts(g);
        rows.sort();
        return rows;
    };
    auto sortedRows = [](controls::TStringGridEx *g) {
        QStringList rows = rowTexts(g);
        rows.sort();
        return rows;
    };
    for (int entry = 0; entry < entries; ++entry) {
        openWithPending(sample, {});
        orvik::TMainForm &f = *form_;
        job::TActionA *e = entryOf(f, entry);
        if (!e || !e->isEnabled())
            continue;
        const QString name = e->SrcName;
        controls::TStringGridEx *g = gridOf(f, entry);
        if (!g)
            continue;
        const QString itemE = uniqueItem(g);
        if (itemE.isEmpty())
            continue;
        const Lines before = jobLines();
        // The reference of A on E.
        Outcome refE;
        Attempt a;
        const std::vector<Attempt> plan = editAttempts(g, rowOf(g, itemE));
        for (const Attempt &at : plan) {
            refE = attempt(f, g, itemE, at);
            a = at;
            if (!refE.changed.empty())
                break;
        }
        if (refE.changed.size() != 1 || !before.count(refE.changed.begin()->first))
            continue;
        const std::string keyE = refE.changed.begin()->first, dataE = refE.changed.begin()->second;
        // A name changed keeps the width the job's names are padded to.
        {
            const auto was = fieldsOf(before.at(keyE)), now = fieldsOf(dataE);
            for (size_t i = 0; i < was.size() && i < now.size(); ++i)
                if (was[i] != now[i] && !was[i].empty() && was[i][0] == 'N' && was[i].back() == ' ' &&
                    now[i].size() < was[i].size())
                    faults << name + QStringLiteral(": the name is written as \"") + QString::fromStdString(now[i]) +
                                  QStringLiteral("\", its neighbours padded as \"") +
                                  QString::fromStdString(was[i]) + QStringLiteral("\"");
        }
        const std::string keyO = otherRecord(g, before, keyE, dataE);
        if (keyO.empty())
            continue;
        // The references of A and of each other input on O.
        auto onO = [&](const Attempt &at) -> std::optional<std::string> {
            openWithPending(sample, {});
            controls::TStringGridEx *gO = gridOf(*form_, entry);
            if (!gO)
                return std::nullopt;
            const Outcome o = attempt(*form_, gO, itemOf(gO, keyO), at);
            if (o.changed.size() != 1 || !o.changed.count(keyO))
                return std::nullopt;
            return o.changed.at(keyO);
        };
        const std::optional<std::string> w = onO(a);
        if (!w)
            continue;
        ++walked;
        const std::set<size_t> fieldsA = changedFields(before.at(keyO), *w);
        std::optional<Attempt> b;
        std::string both;
        for (const Attempt &at : plan) {
            if (at.col == a.col && at.input == a.input && at.index == a.index)
                continue;
            const std::optional<std::string> dataB = onO(at);
            if (!dataB)
                continue;
            const std::set<size_t> fieldsB = changedFields(before.at(keyO), *dataB);
            const auto was = fieldsOf(before.at(keyO)), byA = fieldsOf(*w), byB = fieldsOf(*dataB);
            if (byA.size() != was.size() || byB.size() != was.size() ||
                std::any_of(fieldsB.begin(), fieldsB.end(), [&](size_t i) { return fieldsA.count(i) > 0; }))
                continue;
            // O with A's fields and B's.
            std::vector<std::string> merged = byA;
            for (size_t i : fieldsB)
                merged[i] = byB[i];
            both.clear();
            for (size_t i = 0; i < merged.size(); ++i)
                both += (i ? "\t" : "") + merged[i];
            b = at;
            break;
        }
        const std::string waiting = lineOf(keyO, *w) + "\r\n";
        auto check = [&](const char *run, const Lines &expected, const QStringList &boxes, int expectedBoxes) {
            const Lines changed = changedLines(before, jobLines());
            const bool ok = changed == expected && boxes.size() == expectedBoxes && !QFile::exists(path(QStringLiteral("S.mod")));
            if (!ok)
                faults << name + QStringLiteral(" (") + QLatin1String(run) + QStringLiteral("): O ") +
                              QString::fromStdString(keyO) + QStringLiteral(", E ") + QString::fromStdString(keyE) +
                              QStringLiteral("; the job changed:") + QString::fromStdString(describe(changed)) +
                              QStringLiteral("\n    expected:") + QString::fromStdString(describe(expected)) +
                              (boxes.isEmpty() ? QString() : QStringLiteral("\n    asks: ") + boxes.join(QLatin1Char('|')));
            return ok;
        };
        auto shows = [&](const char *run, controls::TStringGridEx *gNow) {
            const QStringList now = sortedRows(gNow);
            const QStringList fresh = freshRows(entry);
            if (now != fresh) {
                QString differ;
                for (int i = 0; i < std::min(now.size(), fresh.size()); ++i)
                    if (now[i] != fresh[i]) {
                        differ = now[i] + QStringLiteral("\n    fresh open: ") + fresh[i];
                        break;
                    }
                faults << name + QStringLiteral(" (") + QLatin1String(run) +
                              QStringLiteral("): the window does not show the job as saved:\n    window: ") + differ;
            }
        };

        // (a) W waiting; A on E, Save; then B on O, Save.
        {
            openWithPending(sample, waiting);
            controls::TStringGridEx *ga = gridOf(*form_, entry);
            if (!ga) {
                faults << name + QStringLiteral(" (a): no grid");
                continue;
            }
            const Outcome first = attempt(*form_, ga, itemE, a);
            if (check("a, first save", {{keyE, dataE}, {keyO, *w}}, first.boxes, 0) && b) {
                const Outcome second = attempt(*form_, ga, itemOf(ga, keyO), *b);
                check("a, second save", {{keyE, dataE}, {keyO, both}}, second.boxes, 0);
            }
            shows("a", ga);
        }
        // (b) W waiting; A on E and B on O, one Save.
        if (b) {
            ++twoFields;
            openWithPending(sample, waiting);
            controls::TStringGridEx *gb = gridOf(*form_, entry);
            Outcome out;
            if (gb && input(*form_, gb, itemE, a, out) && input(*form_, gb, itemOf(gb, keyO), *b, out)) {
                save(*form_, &out.boxes);
                check("b", {{keyE, dataE}, {keyO, both}}, out.boxes, 0);
            } else {
                faults << name + QStringLiteral(" (b): the rows are gone");
            }
        }
        // (c) W written on disk after the open; A on E, Save, Yes.
        auto changeOnDisk = [&] {
            std::string bytes = readFile(QStringLiteral("S.EDF"));
            const std::string old = lineOf(keyO, before.at(keyO)) + "\r\n";
            const size_t at = bytes.find(old);
            if (at != std::string::npos)
                bytes.replace(at, old.size(), waiting);
            QTest::qWait(20);
            writeFile(QStringLiteral("S.EDF"), bytes);
        };
        // The job opened, W written on disk, then A typed on E; the grid.
        auto editAfterChangeOnDisk = [&](Outcome &out) -> controls::TStringGridEx * {
            openWithPending(sample, {});
            controls::TStringGridEx *gc = gridOf(*form_, entry);
            if (!gc)
                return nullptr;
            changeOnDisk();
            input(*form_, gc, itemE, a, out);
            return gc;
        };
        {
            Outcome out;
            controls::TStringGridEx *gc = editAfterChangeOnDisk(out);
            if (!gc)
                continue;
            {
                BoxAnswers yes({QMessageBox::Yes});
                form_->action(QStringLiteral("AFile_Save"))->trigger();
                settle();
                out.boxes << yes.texts;
            }
            if (check("c, Yes", {{keyE, dataE}, {keyO, *w}}, out.boxes, 1))
                shows("c, Yes", gc);
        }
        // (c) the same with No, then File > Close and Yes.
        {
            Outcome out;
            controls::TStringGridEx *gc = editAfterChangeOnDisk(out);
            if (!gc)
                continue;
            {
                BoxAnswers no({QMessageBox::No});
                form_->action(QStringLiteral("AFile_Save"))->trigger();
                settle();
            }
            {
                BoxAnswers yes({QMessageBox::Yes});
                form_->jobs()->AFile_CloseExecute();
                settle();
                out.boxes << yes.texts;
            }
            check("c, No, Close, Yes", {{keyE, dataE}, {keyO, *w}}, out.boxes, 1);
        }
    }
    std::printf("%d windows walked, %d with a second field\n", walked, twoFields);
    EXPECT_GT(walked, 3);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

// Every Edit window of the sample with a grid of records holds an unsaved
// edit (input A on record E, as the reference run saves it) while the job is
// shown anew every way: another window (the clerk window, or beside it the
// supplementary message) saved by its Close and Yes; another program's change
// to a record of that other window, taken by a second such Close with Yes to
// "changed on disk"; an ECR character map change; where the model takes kanji
// (under the Shift-JIS code page) a kanji map change of the kanji another
// record K of E's code is named with; the other window's edit sent by its Send (the
// register takes what is sent); the other window's edit saved with Ctrl+S in
// it. After each the window shows E's row as the user left it (as the
// reference's save shows it), on the row the user is on, and still holds the
// edit; the send carries the other window's record and not E; the save writes
// E as the reference did, the other window's records and the other program's
// change, every other record line (K's among them) as it was. The windows of
// the editor frame: the PLU, customer and graphic-button windows are walked
// by nets of their own.
TEST_P(PendingEveryWindow, AnUnsavedEditStaysOnItsRecordWhereverTheJobIsShownAnew)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(GetParam())))
        GTEST_SKIP() << "no sample job in the program folder";
    const char *sample = GetParam();
    if (std::string(sample).rfind("ORVK", 0) == 0)
        useShiftJisWithShippedKanji();
    openWithPending(sample, {});
    // The models whose register takes kanji names.
    const bool kanji = form_->action(QStringLiteral("AOption_Kanji"))->isEnabled();
    const int entries = int(form_->jobs()->Entries().size());
    QStringList faults;
    int walked = 0;
    int planted = 0;
    auto gridOf = [&](orvik::TMainForm &f, int entry) -> controls::TStringGridEx * {
        openEntry(f, entryOf(f, entry));
        const auto grids = recordGrids(f);
        return grids.empty() ? nullptr : grids.front();
    };
    // The other window's first row renamed (not saved): the window.
    auto editOther = [&](orvik::TMainForm &f, const char *templ, const QString &text) -> job::EditorBase * {
        job::EditorBase *x = openFromMenu(f, templ);
        if (!x)
            return nullptr;
        clickCell(x->DataGrid(), 0);
        for (auto *e : x->findChildren<controls::TEcrNameEdit *>())
            if (e->isVisible() && e->isEnabled()) {
                QTest::mouseClick(e, Qt::LeftButton);
                e->selectAll();
                QTest::keyClicks(e, text);
                QTest::keyClick(e, Qt::Key_Tab);
                settle();
                return x;
            }
        return nullptr;
    };
    for (int entry = 0; entry < entries; ++entry) {
        openWithPending(sample, {});
        job::TActionA *e = entryOf(*form_, entry);
        if (!e || !e->isEnabled())
            continue;
        const QString name = e->SrcName;
        const char *other = name == QLatin1String("AEdit_Clerk") ? "AEdit_SuppMess" : "AEdit_Clerk";
        const std::string otherCode = other[6] == 'C' ? "7001:" : "0405:";
        controls::TStringGridEx *g = gridOf(*form_, entry);
        if (!g || name == QLatin1String(other))
            continue;
        // The windows of the editor frame; the PLU, customer and graphic-button
        // windows keep their edits their own way.
        auto *frame = qobject_cast<editors::EditorFrame *>(windowOf(g));
        if (!frame || frame->inherits("editors::PluWindowBase") || frame->inherits("editors::TEditCustomerFileForm") ||
            frame->inherits("editors::TEditGraphicButtonForm"))
            continue;
        const QString item = uniqueItem(g);
        if (item.isEmpty())
            continue;
        // The reference: A on E, saved; E's row as the window then shows it.
        const Lines before = jobLines();
        const int refRow = rowOf(g, item);
        Outcome ref;
        Attempt a;
        for (const Attempt &at : editAttempts(g, refRow)) {
            ref = attempt(*form_, g, item, at);
            a = at;
            if (!ref.changed.empty())
                break;
        }
        if (ref.changed.size() != 1 || !before.count(ref.changed.begin()->first) ||
            ref.changed.begin()->first.rfind(otherCode, 0) == 0)
            continue;
        const auto [keyE, dataE] = *ref.changed.begin();
        // A row's cells without the blanks the job pads its names with.
        auto shownAt = [](controls::TStringGridEx *grid, int row) {
            QStringList cells = rowText(grid, row).split(QChar(0x1f));
            for (QString &c : cells)
                while (c.endsWith(QLatin1Char(' ')))
                    c.chop(1);
            return cells.join(QChar(0x1f));
        };
        const QString shownE = shownAt(g, refRow);

        // K: another record of E's code named with letters; on the kanji
        // samples its name begins with the kanji of the map's first entry.
        std::string lineK;
        size_t atK = std::string::npos;
        for (const auto &[key, data] : before) {
            if (!kanji || key == keyE || key.compare(0, 5, keyE, 0, 5) != 0)
                continue;
            auto letters = [&](size_t at) {
                return at + 1 < data.size() && std::isupper(static_cast<unsigned char>(data[at])) &&
                       std::isupper(static_cast<unsigned char>(data[at + 1]));
            };
            const size_t tab = data.find("\tN");
            const size_t at = data.size() > 1 && data[0] == 'N' && letters(1) ? 1
                              : tab != std::string::npos && letters(tab + 2) ? tab + 2
                              : data.find('\t') == std::string::npos && letters(0) ? 0
                                                                                    : std::string::npos;
            if (at != std::string::npos) {
                lineK = "\n" + lineOf(key, data) + "\r";
                atK = 1 + (lineOf(key, data).size() - data.size()) + at;
                break;
            }
        }
        {
            QStringList openBoxes;
            freshJob(
                sample,
                [&](std::string &bytes) {
                    if (const size_t at = lineK.empty() ? std::string::npos : bytes.find(lineK); at != std::string::npos) {
                        bytes.replace(at + atK, 2, "\xB0\xA1");
                        ++planted;
                    }
                },
                {}, &openBoxes);
        }
        const Lines opened = jobLines();
        orvik::TMainForm &f = *form_;
        g = gridOf(f, entry);
        const std::string otherLine = otherCode + "2/";
        const std::string start = readFile(QStringLiteral("S.EDF"));
        if (!g || start.find("\n" + otherLine) == std::string::npos)
            continue;
        QWidget *window = windowOf(g);
        Outcome out;
        if (!input(f, g, item, a, out)) {
            faults << name + QStringLiteral(": the item's row is gone");
            continue;
        }
        ++walked;
        const int rowE = g->Row();
        const int inputBoxes = int(out.boxes.size());
        auto stays = [&](const char *way) {
            const QString now = rowE < g->RowCount() ? shownAt(g, rowE) : QString();
            if (now != shownE || g->Row() != rowE || !qobject_cast<job::EditorBase *>(window)->HasUnsavedEdits())
                faults << name + QStringLiteral(" (") + QLatin1String(way) + QStringLiteral("): row ") +
                              QString::number(rowE) + QStringLiteral(" showed ") + shownE +
                              QStringLiteral("\n    now ") + now + QStringLiteral(", the current row ") +
                              QString::number(g->Row());
        };
        auto closeWithYes = [&](job::EditorBase *x, int answers) {
            BoxAnswers yes(std::deque<QMessageBox::StandardButton>(size_t(answers), QMessageBox::Yes));
            x->parentWidget()->close();
            settle();
            out.boxes << yes.texts;
        };
        // Another window saved by its Close.
        if (job::EditorBase *x = editOther(f, other, QStringLiteral("OTHERA")))
            closeWithYes(x, 1);
        stays("another window's Close");
        // Another program's change, taken by another window's Close.
        {
            std::string bytes = readFile(QStringLiteral("S.EDF"));
            const size_t at = bytes.find("\n" + otherLine) + 1 + otherLine.size() + (otherCode == "7001:" ? 1 : 0);
            bytes.replace(at, 7, "OUTSIDE");
            QTest::qWait(20);
            writeFile(QStringLiteral("S.EDF"), bytes);
        }
        if (job::EditorBase *x = editOther(f, other, QStringLiteral("OTHERB")))
            closeWithYes(x, 2);
        stays("another program's change");
        // A character map change.
        withDialog("AsciiTableForm", [&] { f.action(QStringLiteral("AOption_Ascii"))->trigger(); }, [&](QDialog *d) {
            auto *map = d->findChild<controls::TStrColGrid *>();
            if (!map)
                return;
            const QRect r = map->CellRect(9, 9);
            QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, map->viewport()->mapFrom(map, r.center()));
            QTest::keyClick(map, Qt::Key_Return);
            if (QWidget *editor = map->EditorMode() ? map->InplaceEditor() : nullptr) {
                QTest::keyClick(editor, Qt::Key_End);
                QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xA6)));
                QApplication::sendEvent(editor, &press);
                QTest::keyClick(editor, Qt::Key_Return);
            }
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        });
        settle();
        stays("a character map change");
        if (kanji) {
            // The first entry's kanji becomes another kanji of the code page.
            withDialog("KanjiTableForm", [&] { f.action(QStringLiteral("AOption_Kanji"))->trigger(); }, [&](QDialog *d) {
                auto *map = d->findChild<controls::TStrColGrid *>();
                if (!map)
                    return;
                retypeMapCell(map, 1, 2, QString::fromUtf8("\xe6\xbc\xa2"));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
            });
            settle();
            if (readFile(QStringLiteral("S.kcm")).substr(0, 2) != common::EncodeText(QString::fromUtf8("\xe6\xbc\xa2")))
                faults << name + QStringLiteral(": the kanji map change was not written");
            stays("a kanji map change");
        }
        // The other window's edit sent by its Send: its save first, then what waits to be sent.
        std::string sentData;
        QStringList sendBoxes;
        if (job::EditorBase *x = editOther(f, other, QStringLiteral("OTHERD"))) {
            job::CommCalls calls = f.jobs()->commCalls();
            calls.putPreset = [&](int, int, const QString &file, const QString &, QWidget *) {
                std::string bytes;
                common::ReadFileBytes(file, bytes);
                sentData += bytes;
                return 0;
            };
            f.jobs()->setCommCalls(calls);
            NoBoxes none;
            if (auto *send = x->findChild<QAbstractButton *>(QStringLiteral("SendBtn")))
                QTest::mouseClick(send, Qt::LeftButton);
            settle();
            sendBoxes = none.texts;
        }
        stays("another window's Send");
        auto sent = [&](const std::string &key) {
            const std::string head = lineOf(key, "");
            return sentData.rfind(head, 0) == 0 || sentData.find("\n" + head) != std::string::npos;
        };
        if (!sent(otherCode + "1") || sent(keyE))
            faults << name + QStringLiteral(" (another window's Send): the register got\n") +
                          QString::fromLatin1(sentData.c_str()) + QStringLiteral("    boxes: ") + sendBoxes.join(QLatin1Char('|'));
        // The other window's edit saved with Ctrl+S in it: every window's edits go.
        if (editOther(f, other, QStringLiteral("OTHERC"))) {
            NoBoxes none;
            if (QWidget *w = QApplication::focusWidget())
                QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
            settle();
            out.boxes << none.texts;
        }
        const QString now = rowE < g->RowCount() ? shownAt(g, rowE) : QString();
        if (now != shownE || g->Row() != rowE)
            faults << name + QStringLiteral(" (Ctrl+S): row ") + QString::number(rowE) + QStringLiteral(" now ") + now;
        const Lines changed = changedLines(opened, jobLines());
        Lines unexpected = changed;
        unexpected.erase(otherCode + "1");
        const bool outside = changed.count(otherCode + "2") && changed.at(otherCode + "2").find("OUTSIDE") != std::string::npos;
        unexpected.erase(otherCode + "2");
        const bool mine = changed.count(keyE) && changed.at(keyE) == dataE;
        unexpected.erase(keyE);
        const bool otherSaved = changed.count(otherCode + "1") && changed.at(otherCode + "1").find("OTHERC") != std::string::npos;
        const bool ok = mine && outside && otherSaved && unexpected.empty() && out.boxes.size() == inputBoxes + 3;
        std::printf("%s: E %s %s\n", qPrintable(name), keyE.c_str(), ok ? "kept" : "LOST");
        if (!ok)
            faults << name + QStringLiteral(": E ") + QString::fromStdString(keyE) + QStringLiteral(" expected ") +
                          QString::fromStdString(dataE) + QStringLiteral("; the job changed:") +
                          QString::fromStdString(describe(changed)) + QStringLiteral("\n    boxes: ") +
                          out.boxes.join(QLatin1Char('|'));
    }
    std::printf("%d windows walked, %d with a kanji name beside the edit\n", walked, planted);
    EXPECT_GT(walked, 3);
    if (kanji) {
        EXPECT_GT(planted, 3);
    }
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
