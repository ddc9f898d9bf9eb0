// Text entering a name box or a PLU name cell by every way a user has: typed
// keys, a paste, an input method's commit and the accessibility interface
// (as dictation and on-screen keyboards insert text), on copies of the
// samples, the kanji registers under the Shift-JIS code page. A text the
// register holds is taken whole: the box, the grid and the saved record hold
// it. A text the register lacks, wholly or in part, is refused whole with a
// beep: the box keeps its name and its selection, and the save leaves the
// job's record lines byte-identical. Keys typed one by one are each taken or
// refused, so what the box shows is what is saved. Every saved job converts.
#include "editorwindows.h"
#include "gridinput.h"
#include "textroutes.h"
#include "../common/recordchange.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/inplaceedit.h"
#include "controls/stringgridex.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace apptest {
namespace {

using Path = TextRoute;
const Path kPaths[] = {Path::Typed, Path::Pasted, Path::PastedLine, Path::Committed, Path::Composed, Path::AccessibleReplace};
const char *pathName(Path p) { return routeName(p); }

QString u8(const char *s) { return QString::fromUtf8(s); }

struct TextCase {
    const char *sample;
    const char *codePage;   // nullptr: the shipped settings
    const char *entry;      // the Edit menu entry
    const char *box;        // the name box; nullptr: the grid's PLU Name cell
    const char *record;     // the code of the box's record lines ("7001:")
    // Taken whole (a digit of the row is put after it), lacked by the
    // register, partly lost; and what keys typed one by one leave of the last.
    const char *whole, *lacks, *partly, *partlyTyped;
};

std::ostream &operator<<(std::ostream &out, const TextCase &c)
{
    return out << c.sample << " " << c.entry << " " << (c.box ? c.box : "PLU Name cell");
}

// A name box or an open cell editor, as one.
struct Entry {
    controls::TEcrNameEdit *box = nullptr;
    controls::TInplaceEditEx *cell = nullptr;
    QWidget *widget() const { return box ? static_cast<QWidget *>(box) : cell; }
    QString text() const { return box ? box->text() : cell->Text(); }
    QString selected() const { return box ? box->selectedText() : cell->textCursor().selectedText(); }
};

class TextEntry : public EditorWindows, public ::testing::WithParamInterface<TextCase> {
protected:
    TextEntry() { screen_ = QSize(1600, 1000); }
    void TearDown() override
    {
        EditorWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }

    orvik::TMainForm *open(const TextCase &c)
    {
        if (c.codePage) {
            writeFile(QStringLiteral("orvik.ini"), std::string("[Option]\r\nCodePage=") + c.codePage + "\r\n");
            std::string dat;
            if (common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat))
                writeFile(QStringLiteral("kanji.dat"), dat);
        }
        return openSample(c.sample, QStringLiteral("T.EDF"));
    }

    // Chooses the row and opens its name for typing, the whole name selected.
    Entry begin(job::EditorBase *w, const TextCase &c, int row)
    {
        Entry e;
        auto *grid = qobject_cast<controls::TCustomStringGrid *>(w->DataGrid());
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return e;
        if (!c.box) {
            const int col = columnHeaded(grid, QStringLiteral("PLU Name"));
            EXPECT_GT(col, 0);
            clickGridCell(grid, col, row);
            QTest::keyClick(grid, Qt::Key_F2);
            e.cell = qobject_cast<controls::TInplaceEditEx *>(grid->InplaceEditor());
            EXPECT_NE(e.cell, nullptr);
            return e;
        }
        clickCell(grid, row - grid->FixedRows());
        e.box = w->findChild<controls::TEcrNameEdit *>(QLatin1String(c.box));
        EXPECT_NE(e.box, nullptr);
        if (!e.box)
            return e;
        // Its tab page to the front, as a click on the tab does.
        for (QWidget *p = e.box->parentWidget(); p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                for (int page = 0; page < tabs->count(); ++page)
                    if (tabs->widget(page)->isAncestorOf(e.box) && tabs->currentIndex() != page)
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        QTest::mouseClick(e.box, Qt::LeftButton);
        QTest::keyClick(e.box, Qt::Key_A, Qt::ControlModifier);
        return e;
    }

    // midway runs while a composition shows its preedit.
    static void enter(const Entry &e, Path path, const QString &text, const std::function<void()> &midway = {})
    {
        enterText(e.widget(), path, text, midway);
    }

    // Tab out of a box, Return out of a cell.
    static void finish(const Entry &e) { QTest::keyClick(e.widget(), e.box ? Qt::Key_Tab : Qt::Key_Return); }

    // The grid's row shows text in some cell.
    static bool gridShows(job::EditorBase *w, int row, const QString &text)
    {
        auto *grid = qobject_cast<controls::TCustomStringGrid *>(w->DataGrid());
        for (int col = 0; grid && col < grid->ColCount(); ++col)
            if (grid->Cells(col, row).trimmed() == text)
                return true;
        return false;
    }
};

TEST_P(TextEntry, TakenWholeOrRefusedWholeAndSavedAsShown)
{
    const TextCase c = GetParam();
    orvik::TMainForm *f = open(c);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("T.EDF")));
    job::EditorBase *w = openFromMenu(*f, c.entry);
    ASSERT_NE(w, nullptr);
    f->mdiArea()->activeSubWindow()->showMaximized();

    // Refused: the box keeps its name, selected as it was; nothing is saved.
    for (Path p : kPaths)
        for (const char *text : {c.lacks, c.partly}) {
            if (p == Path::Typed && text == c.partly)
                continue;   // typed keys are each taken or refused (below)
            SCOPED_TRACE(std::string(pathName(p)) + " " + text);
            const Entry e = begin(w, c, 2);
            ASSERT_NE(e.widget(), nullptr);
            const QString before = e.text();
            ASSERT_FALSE(before.isEmpty());
            ASSERT_EQ(e.selected(), before);
            const int beeps = DialogService::beeps();
            // While it composes, the grid and the window's title keep the name.
            const QString title = w->windowTitle();
            enter(e, p, u8(text), [&] {
                EXPECT_TRUE(gridShows(w, 2, before.trimmed()));
                EXPECT_EQ(w->windowTitle(), title);
            });
            EXPECT_EQ(e.text(), before);
            EXPECT_EQ(e.selected(), before);
            EXPECT_GT(DialogService::beeps(), beeps);
            finish(e);
            EXPECT_TRUE(gridShows(w, 2, before.trimmed()));
        }
    NoBoxes boxes;
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_TRUE(lines.Unchanged());

    // Taken: each path on a row of its own; keys typed one by one on the next.
    std::vector<std::pair<int, QString>> taken;
    int row = 3;
    for (Path p : kPaths) {
        const QString text = u8(c.whole) + QString::number(row);
        SCOPED_TRACE(std::string(pathName(p)) + " " + text.toStdString());
        const Entry e = begin(w, c, row);
        ASSERT_NE(e.widget(), nullptr);
        enter(e, p, text);
        EXPECT_EQ(e.text(), text);
        finish(e);
        taken.emplace_back(row++, text);
    }
    {
        const Entry e = begin(w, c, row);
        ASSERT_NE(e.widget(), nullptr);
        const int beeps = DialogService::beeps();
        enter(e, Path::Typed, u8(c.partly));
        EXPECT_EQ(e.text(), u8(c.partlyTyped));
        EXPECT_GT(DialogService::beeps(), beeps);
        finish(e);
        taken.emplace_back(row, u8(c.partlyTyped));
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(boxes.texts, QStringList());
    const std::map<std::string, std::string> now = lines.Now();
    for (const auto &[r, text] : taken) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(gridShows(w, r, text));
        // The record holds the name in the register's codes.
        const std::string name = "N" + orvik::PcToEcrText(common::EncodeText(text));
        bool found = false;
        for (const auto &[key, data] : now)
            found = found || (key.rfind(c.record, 0) == 0 && data.find(name) != std::string::npos);
        EXPECT_TRUE(found) << name;
    }
    // Nothing else changed but the lines that carry the names; the job converts.
    EXPECT_TRUE(lines.Changed({{std::string(c.record) + "*", testing_support::LineChange::Any()},
                               {"9011:*", testing_support::LineChange::Any()},
                               {"5107:*", testing_support::LineChange::Any()}}));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TextEntry,
    ::testing::Values(
        // Windows-1252: the register lacks accented letters; Greek the code page lacks.
        TextCase{"ORVK203.EDF", nullptr, "AEdit_PLU", nullptr, "9010:", "CAKE ", "\xc3\xa9\xc3\xa8",
                 "Cr\xc3\xa8me", "Crme"},
        TextCase{"ORVK203.EDF", nullptr, "AEdit_PLU", "PluNameEdt", "9010:", "CAKE ",
                 "\xce\x9a\xce\xb1\xcf\x86\xce\xad\xcf\x82", "CAKE\xf0\x9f\x8d\xb0", "CAKE"},
        TextCase{"ORVK203.EDF", nullptr, "AEdit_Clerk", "ClkNameEdt", "7001:", "ANNA ", "\xc3\xa9",
                 "Ren\xc3\xa9", "Ren"},
        // Kanji table mode: kanji of the table taken, others refused.
        TextCase{"ORVK210.EDF", "SHIFT_JIS", "AEdit_PLU", nullptr, "9010:", "\xe4\xba\x9c\xe5\x94\x96",
                 "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e", "AB\xe5\xb1\xb1", "AB"},
        TextCase{"ORVK210.EDF", "SHIFT_JIS", "AEdit_PLU", "PluNameEdt", "9010:", "\xe4\xba\x9c",
                 "\xef\xbd\xba\xef\xbd\xb0\xef\xbe\x8b\xef\xbd\xb0", "\xe4\xba\x9c\xe5\xb1\xb1", "\xe4\xba\x9c"},
        TextCase{"ORVK210.EDF", "SHIFT_JIS", "AEdit_Clerk", "ClkNameEdt", "7001:", "\xe5\x94\x96X",
                 "\xe5\xb1\xb1\xe7\x94\xb0", "X\xe5\xb1\xb1", "X"},
        // A single-byte register under Shift-JIS: kanji and most kana lacked.
        TextCase{"ORVK220.EDF", "SHIFT_JIS", "AEdit_Clerk", "ClkNameEdt", "7001:", "ABC",
                 "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e", "ABC\xe5\xb1\xb1\xe7\x94\xb0\xef\xbd\xb6\xef\xbe\x85",
                 "ABC\xef\xbe\x85"},
        TextCase{"ORVK220.EDF", "SHIFT_JIS", "AEdit_GroupA", "GrpNameEdt", "8001:", "GRP",
                 "\xe5\xb1\xb1", "G\xe5\xb1\xb1", "G"}),
    [](const ::testing::TestParamInfo<TextCase> &info) {
        std::string name = std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.')) + "_" +
                           std::string(info.param.entry).substr(6) + "_" + (info.param.box ? info.param.box : "Cell");
        return name;
    });

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

class CardNumberEntry : public EditorWindows {
protected:
    CardNumberEntry() { screen_ = QSize(1600, 1000); }
};

// The Clerk window's card number box, on the large sample's first clerk
// (card C00000000, name "CLERK 1" as the job holds it, not padded): by every
// route, a text of digits is taken (full-width digits as their digits) and
// saved zero-padded; a letter, an accented word, or more digits than the
// field holds is refused whole, with a beep and a word in the status bar, the
// box showing the record's number; the name keeps its bytes.
TEST_F(CardNumberEntry, TakenWholeOrRefusedWholeByEveryRoute)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("C.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *box = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkCrdEdt"));
    ASSERT_NE(box, nullptr);
    auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
    ASSERT_NE(status, nullptr);
    const TextRoute routes[] = {TextRoute::Typed, TextRoute::Pasted, TextRoute::Committed, TextRoute::Composed,
                                TextRoute::AccessibleReplace, TextRoute::AccessibleSet, TextRoute::AccessibleInsert};
    struct Refused {
        const char *text, *word;
    };
    for (TextRoute route : routes)
        for (const Refused &r : {Refused{"A", "only digits"}, Refused{"Cr\xc3\xa8me", "only digits"},
                                 Refused{"1234567890123", "longer than the field"}}) {
            if (route == TextRoute::Typed && std::string(r.text).size() > 8)
                continue;   // typed keys are each taken or refused
            SCOPED_TRACE(std::string(routeName(route)) + " " + r.text);
            const testing_support::RecordChange lines(path(QStringLiteral("C.EDF")));
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            status->clear();
            const int beeps = DialogService::beeps();
            enterText(box, route, QString::fromUtf8(r.text));
            EXPECT_EQ(box->text(), QStringLiteral("00000000"));
            EXPECT_GT(DialogService::beeps(), beeps);
            EXPECT_TRUE(status->text().contains(QLatin1String(r.word))) << status->text().toStdString();
            QTest::keyClick(box, Qt::Key_Tab);
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            EXPECT_TRUE(lines.Unchanged());
        }
    // Taken: each route a number of its own; the line changes in C alone.
    int n = 1;
    for (TextRoute route : routes) {
        SCOPED_TRACE(routeName(route));
        const testing_support::RecordChange lines(path(QStringLiteral("C.EDF")));
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        const QString digits = QString::number(n) + QStringLiteral("\uff17");   // a full-width 7 last
        // An insert goes in at the caret: into the box emptied first.
        if (route == TextRoute::AccessibleInsert)
            QTest::keyClick(box, Qt::Key_Delete);
        const std::string typed = std::to_string(n) + "7";
        enterText(box, route, digits);
        EXPECT_EQ(box->text().toStdString(), typed);
        QTest::keyClick(box, Qt::Key_Tab);
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        const std::string saved = "NCLERK 1\tR0001\tC" + std::string(8 - typed.size(), '0') + typed + "\tK00";
        EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds(saved)}}));
        ++n;
    }
}

// The status bar's word on a refused text tells of that input only. It stays
// while the user reads it (the event loop turning, the refusing key done), a
// second refusal puts its own word, and the user's next input takes it away:
// a paste or a key the box takes, an input method's text, Tab, a click on
// another box, or the keyboard moved by a screen reader's focus action. The
// save after it leaves the bar empty.
TEST_F(CardNumberEntry, TheRefusalWordGoesWithTheNextInput)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("W.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *box = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkCrdEdt"));
    auto *name = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
    ASSERT_TRUE(box && name && status);
    struct Next {
        const char *what;
        std::function<void()> act;
    };
    const Next nexts[] = {
        {"a pasted number", [&] { enterText(box, TextRoute::Pasted, QStringLiteral("123")); }},
        {"a typed digit", [&] { QTest::keyClick(box, Qt::Key_5); }},
        {"an input method's digit", [&] { enterText(box, TextRoute::Committed, QStringLiteral("7")); }},
        {"Tab", [&] { QTest::keyClick(box, Qt::Key_Tab); }},
        {"a click on the name box", [&] { QTest::mouseClick(name, Qt::LeftButton); }},
        {"a screen reader's focus action",
         [&] {
             QAccessibleInterface *named = QAccessible::queryAccessibleInterface(name);
             ASSERT_TRUE(named && named->actionInterface());
             named->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
         }},
    };
    for (const Next &next : nexts) {
        SCOPED_TRACE(next.what);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        enterText(box, TextRoute::Pasted, QString::fromUtf8("Cr\xc3\xa8me"));
        QTest::qWait(20);
        EXPECT_TRUE(status->text().contains(QLatin1String("only digits"))) << status->text().toStdString();
        enterText(box, TextRoute::Pasted, QStringLiteral("1234567890123"));
        QTest::qWait(20);
        EXPECT_TRUE(status->text().contains(QLatin1String("longer than the field"))) << status->text().toStdString();
        EXPECT_EQ(box->text(), QStringLiteral("00000000"));
        next.act();
        QTest::qWait(20);
        EXPECT_EQ(status->text(), QString());
        EXPECT_EQ(status->toolTip(), QString());
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QTest::qWait(20);
        EXPECT_EQ(status->text(), QString());
        // The next refusal starts from the record's number.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        enterText(box, TextRoute::Pasted, QStringLiteral("00000000"));
    }
}

}  // namespace
}  // namespace apptest
