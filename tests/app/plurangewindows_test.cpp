// The PLU windows' ranges as a user works them from the list: Delete > Range
// and Copy > Range with their question, a save's progress, and a delete in a
// sorted list followed by a save.
#include "plulistwindows.h"

#include "controls/ecrnameedit.h"
#include "controls/statusprogressbar.h"
#include "editors/plu/pluwindowbase.h"
#include "tools/edfgen.h"

#include <QComboBox>
#include <QPointer>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPaintEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <set>

namespace apptest {
namespace {

// Delete > Range and Copy > Range (PLU Name ticked) of PLUs from the list as
// the user sees it, whole, filtered by a group, sorted by name, in the large
// and the classic window. The delete's question names every PLU of the code
// range and how many of them the list does not show, or shows elsewhere than
// between the two chosen; so does the copy's, asked only where the range
// holds such PLUs (the copy of a range the whole list shows between its two
// PLUs asks nothing). No leaves the dialog open and the PLUs as they were;
// Yes then File > Save removes, or gives the source's name to, exactly the
// PLUs of the range (and, in the large window, to their key captions).
TEST_F(PluRangeWindows, TheRangeQuestionNamesWhatTheSaveChanges)
{
    enum class List { Whole, Filtered, SortedByName };
    struct Window {
        const char *what;
        bool classic;
        const char *radio, *combo;   // the group filter's
        int record, codeWidth;
    };
    const Window windows[] = {{"large", false, "PluGRoundBtn", "PluGroupCb", 9010, 14},
                              {"classic", true, "PluGARoundBtn", "PluGroupACb", 9001, 6}};
    struct Case {
        const char *what;
        bool copy;
        List list;
        int first, second;   // the entries chosen: rows of the list as shown
    };
    const Case cases[] = {{"delete, whole list", false, List::Whole, 4, 24},
                          {"delete, filtered by a group", false, List::Filtered, 0, 1},
                          {"delete, sorted by name", false, List::SortedByName, 0, 1},
                          {"copy, whole list", true, List::Whole, 4, 24},
                          {"copy, filtered by a group", true, List::Filtered, 0, 1},
                          {"copy, sorted by name", true, List::SortedByName, 0, 1}};
    int n = 0;
    for (const Window &w : windows)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(w.what) + ", " + c.what);
            if (form_ && form_->jobs()->JobOpen()) {
                BoxAnswers no({QMessageBox::No, QMessageBox::No});
                form_->jobs()->AFile_CloseExecute();
            }
            controls::TStringGridEx *grid = openGenerated(QStringLiteral("R%1.EDF").arg(++n), w.classic, 500);
            if (!grid)
                GTEST_SKIP() << "no sample job in the program folder";
            const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
            ASSERT_GT(name, 0);
            if (c.list == List::Filtered)
                filterBy(w.radio, w.combo, 2);
            if (c.list == List::SortedByName) {
                activate();
                clickHeading(grid, name);
            }
            const std::vector<std::string> shown = listed(grid);
            ASSERT_GT(shown.size(), std::size_t(c.second));
            const std::string a = std::min(shown[std::size_t(c.first)], shown[std::size_t(c.second)]);
            const std::string b = std::max(shown[std::size_t(c.first)], shown[std::size_t(c.second)]);
            std::set<std::string> range;
            for (const std::string &code : allCodes())
                if (code >= a && code <= b)
                    range.insert(code);
            const auto listedInRange =
                std::count_if(shown.begin(), shown.end(), [&](const std::string &code) { return range.count(code) > 0; });
            ASSERT_GT(range.size(), 2u);
            // The copy's source: the PLU of the first row, its name cell current.
            activate();
            clickGridCell(grid, name, 1);
            const std::string source = grid->Cells(name, 1).toStdString();

            const RecordChange job(path(job_));
            const std::string sentBefore = sendBytes();
            QStringList asked;
            fromButton<editors::TEditPluCopyForm>(plu_, c.copy ? "PluCopyBtn" : "DelBtn", [&](editors::TEditPluCopyForm *d) {
                clickButton(kid<QRadioButton>(d, "RngRadio"));
                chooseEntry(kid<QComboBox>(d, "PluStCb"), c.first);
                chooseEntry(kid<QComboBox>(d, "PluEdCb"), c.second);
                if (c.copy) {
                    ASSERT_TRUE(d->Ticked(1));   // the current column's field: PLU Name
                }
                {
                    BoxAnswers no({QMessageBox::No});
                    QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
                    if (!no.texts.isEmpty()) {
                        EXPECT_TRUE(d->isVisible());
                        EXPECT_EQ(listed(grid), shown);
                        EXPECT_TRUE(job.Unchanged());
                    }
                    if (!d->isVisible())
                        return;   // asked nothing: the copy ran
                }
                BoxAnswers yes({QMessageBox::Yes});
                QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
                asked = yes.texts;
            });
            const QString counted = QStringLiteral("PLU codes %1 to %2: %3 PLUs")
                                        .arg(QString::fromStdString(a), QString::fromStdString(b))
                                        .arg(range.size());
            const long unlisted = long(range.size()) - long(listedInRange);
            const long elsewhere = long(listedInRange) - (c.second - c.first + 1);
            QString expected = counted;
            if (c.list == List::Filtered) {
                ASSERT_GT(unlisted, 0);
                expected += QStringLiteral("\nThe list filter is cleared: %1 of them are not in the filtered list.").arg(unlisted);
            }
            if (c.list == List::SortedByName) {
                ASSERT_GT(elsewhere, 0);
                expected += QStringLiteral("\n%1 of them are listed elsewhere than between the two PLUs chosen.").arg(elsewhere);
            }
            if (c.copy && c.list == List::Whole) {
                EXPECT_EQ(asked, QStringList());
            } else {
                ASSERT_EQ(asked.size(), 1);
                EXPECT_TRUE(asked[0].endsWith(expected)) << asked[0].toStdString();
            }
            save();
            std::map<std::string, LineChange> changed;
            for (const std::string &code : range) {
                changed.emplace(std::to_string(w.record) + ":R" + code, c.copy ? LineChange::Holds("N" + source + "\t") : LineChange::Is(""));
                // A large window's copied name goes to the PLU's key caption, as a typed one does.
                if (c.copy && w.record == 9010 && code != shown.front())
                    changed.emplace("9011:R" + code, LineChange::Holds("\tX" + source));
            }
            EXPECT_TRUE(job.Changed(changed));
            if (c.copy) {
                // The range's PLUs, the source aside where it is one of them (its line stays).
                std::set<std::string> renamed = codesSent(sentBefore, w.record, w.codeWidth);
                renamed.insert(shown.front());
                std::set<std::string> expectedSent = range;
                expectedSent.insert(shown.front());
                EXPECT_EQ(renamed, expectedSent);
            } else {
                EXPECT_EQ(codesSent(sentBefore, w.record, w.codeWidth), range);
                EXPECT_EQ(listed(grid).size(), std::size_t(spec_.pluCount) - range.size());
            }
        }
}

// File > Save after a range delete with the Customer File window open (a
// save that takes seconds on a shop's job): the status bar's progress moves
// through every step of it, while the windows write their edits (before the
// pending file holds them), through the merge, and while the windows show the
// job anew (the pending file merged into the job and the send file), and is
// back at rest afterwards; so through File > Save As of the job.
TEST_F(PluRangeWindows, ASaveShowsItsProgressThroughEveryStep)
{
    controls::TStringGridEx *grid = openGenerated(QStringLiteral("S.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_NE(openFromMenu(*form_, "AEdit_CustomerFile"), nullptr);
    activate();
    fromButton<editors::TEditPluCopyForm>(plu_, "DelBtn", [&](editors::TEditPluCopyForm *d) {
        clickButton(kid<QRadioButton>(d, "RngRadio"));
        chooseEntry(kid<QComboBox>(d, "PluStCb"), 10);
        chooseEntry(kid<QComboBox>(d, "PluEdCb"), 1000);
        BoxAnswers yes({QMessageBox::Yes});
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    ASSERT_EQ(listed(grid).size(), std::size_t(spec_.pluCount) - 991);
    const QString mod = path(QStringLiteral("S.mod")), sed = path(QStringLiteral("S.sed"));
    const qint64 sentBefore = QFileInfo(sed).size();
    // Each position the bar shows: where the save stood then.
    enum Step { Writing, Merging, Shown };
    std::vector<std::pair<int, Step>> seen;
    controls::TStatusProgressBar *bar = form_->statusProgressBar();
    const QMetaObject::Connection watch = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        const bool pending = QFileInfo(mod).size() > 0, sent = QFileInfo(sed).size() > sentBefore;
        EXPECT_TRUE(bar->isVisible());
        seen.emplace_back(value, sent && !pending ? Shown : pending ? Merging : Writing);
    });
    save();
    QObject::disconnect(watch);
    ASSERT_GT(QFileInfo(sed).size(), sentBefore);
    for (Step step : {Writing, Merging, Shown})
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const auto &s) { return s.first > 0 && s.second == step; }))
            << "no progress in step " << step;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1, [](const auto &a, const auto &b) { return a.first < b.first; }))
        << "the bar goes back within the save";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, 0);

    // File > Save As onto a new name: the bar counts the bytes the copy puts
    // on the disk while its files wait beside their names, and is at rest
    // once the copy is the open job.
    bool stagedShown = false;
    const QMetaObject::Connection copying = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        const QStringList staged = QDir(QFileInfo(path(QStringLiteral("T.EDF"))).absolutePath())
                                       .entryList({QStringLiteral(".T.*")}, QDir::Files | QDir::Hidden);
        stagedShown = stagedShown || (value > 0 && !staged.isEmpty());
    });
    {
        FileDialogAnswer name(path(QStringLiteral("T.EDF")));
        NoBoxes none;
        form_->action(QStringLiteral("AFile_SaveAs"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(name.done());
        EXPECT_EQ(none.texts, QStringList());
    }
    QObject::disconnect(copying);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("T.EDF"))));
    EXPECT_TRUE(stagedShown) << "no progress while the copy was written";
    EXPECT_EQ(bar->value(), 0);
}

// A list sorted by name, scrolled down, a PLU deleted (Single PLU, Yes) and
// the job saved: the rows keep the name order and its mark, the current PLU
// stays current where it stood in the view, and Down goes to its neighbour
// in the name order. A second save (nothing edited) changes nothing of it,
// nor does a save after another program deleted a PLU.
TEST_F(PluRangeWindows, DeleteThenSaveKeepsTheSortTheCurrentPluAndItsView)
{
    controls::TStringGridEx *grid = openGenerated(QStringLiteral("S.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
    ASSERT_GT(name, 0);
    activate();
    clickHeading(grid, name);
    ASSERT_TRUE(grid->SortedHeadingShown());
    ASSERT_TRUE(grid->GlyphAscending());
    const std::vector<std::string> sorted = listed(grid);
    ASSERT_FALSE(std::is_sorted(sorted.begin(), sorted.end()));
    clickGridCell(grid, name, 1);
    for (int i = 0; i < 20; ++i)
        pressKey(Qt::Key_PageDown);
    ASSERT_GT(grid->TopRow(), 100);
    // A PLU of the rows above the current one goes.
    const int victim = grid->TopRow() - 5;
    const std::string deleted = sorted[std::size_t(victim - 1)];
    fromButton<editors::TEditPluCopyForm>(plu_, "DelBtn", [&](editors::TEditPluCopyForm *d) {
        clickButton(kid<QRadioButton>(d, "SngRadio"));
        auto *start = kid<QComboBox>(d, "PluStCb");
        chooseEntry(start, victim - 1);
        ASSERT_EQ(start->currentText().left(14).toStdString(), deleted);
        BoxAnswers yes({QMessageBox::Yes});
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    std::vector<std::string> expected = sorted;
    expected.erase(std::find(expected.begin(), expected.end(), deleted));
    ASSERT_EQ(listed(grid), expected);
    const std::string current = grid->Cells(1, grid->Row()).toStdString();
    const int fromTop = grid->Row() - grid->TopRow();
    auto kept = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(listed(grid), expected);
        EXPECT_TRUE(grid->SortedHeadingShown());
        EXPECT_EQ(grid->SortedHeadingCol(), name);
        EXPECT_TRUE(grid->GlyphAscending());
        EXPECT_EQ(grid->Cells(1, grid->Row()).toStdString(), current);
        EXPECT_EQ(grid->Row() - grid->TopRow(), fromTop);
        EXPECT_EQ(kid<QLabel>(plu_, "TilNoLb")->text().toStdString(), current);
    };
    const RecordChange job(path(job_));
    save();
    EXPECT_TRUE(job.Changed({{"9010:R" + deleted, LineChange::Is("")}}));
    kept("after the save");
    const std::string saved = readFile(job_);
    save();
    EXPECT_TRUE(readFile(job_) == saved);
    kept("after a second save");
    activate();
    clickGridCell(grid, name, grid->Row());
    pressKey(Qt::Key_Down);
    const auto at = std::find(expected.begin(), expected.end(), current);
    ASSERT_NE(at + 1, expected.end());
    EXPECT_EQ(grid->Cells(1, grid->Row()).toStdString(), *(at + 1));

    // Another program deletes a PLU below the view; a price typed on the
    // current PLU is saved with Yes to "changed on disk": the window reads
    // the job anew, in the heading's order, on the same PLU at the same place.
    pressKey(Qt::Key_Up);
    const std::string gone = expected[std::size_t(grid->TopRow() + grid->VisibleRowCount() + 10)];
    std::string bytes = readFile(job_);
    const std::size_t line = bytes.find("\r\n9010:R" + gone + "\t");
    ASSERT_NE(line, std::string::npos);
    bytes.erase(line, bytes.find("\r\n", line + 2) - line);
    writeFile(job_, bytes);
    expected.erase(std::find(expected.begin(), expected.end(), gone));
    typeIntoRow(grid, "Std Prices 1", grid->Row(), QStringLiteral("4.56"));
    const int priceTop = grid->Row() - grid->TopRow();
    {
        BoxAnswers yes({QMessageBox::Yes});
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(yes.texts.size(), 1);
    }
    EXPECT_EQ(lineOf(readFile(job_), "9010:R" + gone + "\t"), std::string());
    EXPECT_EQ(listed(grid), expected);
    EXPECT_TRUE(grid->SortedHeadingShown());
    EXPECT_EQ(grid->SortedHeadingCol(), name);
    EXPECT_EQ(grid->Cells(1, grid->Row()).toStdString(), current);
    EXPECT_EQ(grid->Row() - grid->TopRow(), priceTop);
}

}  // namespace
}  // namespace apptest
