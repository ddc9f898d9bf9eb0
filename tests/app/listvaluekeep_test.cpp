// Records that hold a list of values in one field (thresholds, modifiers,
// times, flags, look-up contents): another program changes one value of the
// record while the user holds an edit of another (or none), and a save takes
// the change with Yes. The record then holds both values, the window shows the
// job's value, and the next edit and save keep it.
#include "tablewindows.h"
#include "gridinput.h"

#include <QAbstractSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace apptest {
namespace {

// What the user does in the window: a box typed into (then Tab), a spin box
// typed into, a flag ticked on a flag tab of the Flag page, an entry of the
// choice added to the contents.
struct Input {
    // A step written as {} keeps kind at None, so apply() returns at once: it stands for a user
    // who touches nothing.
    enum Kind { None, Edit, Spin, Flag, Add } kind = None;
    const char *name = "";   // Edit, Spin: the box
    const char *keys = "";
    // Counted from 0 in both uses: the Clerk case's tab 1, row 0 clicks the second flag tab and
    // ticks the first line of its list.
    int tab = 0;             // Flag: the flag tab; Add: the entry of the choice
    int row = 0;             // Flag: the check list's row
};

// Where the window shows a value: a box by its name, or the cell under a
// heading in the row of the record.
struct Shown {
    // The cases set either box or heading. shownText() looks at box first and turns to the grid
    // cell only when box is null.
    const char *box = nullptr;
    const char *heading = nullptr;
    const char *text = "";
};

using Expected = std::map<std::string, testing_support::LineChange>;

// The tables fill this by position, so a new member has to be added at the same place in each
// case. Although outside stands before hold here, run() applies hold first and lets the other
// program write afterwards.
struct ListCase {
    const char *what;
    const char *sample, *templ;
    // shownText() takes the same number as the row of the cell it reads, so a case that names a
    // heading needs a record above 0.
    int record;   // the grid row picked by its number (0: a window without a grid)
    // The record lines another program writes ("5202:*": every line of the code), its data.
    std::vector<std::pair<std::string, std::string>> outside;
    Input hold;
    // Measured against the file as the other program left it. A grid case that holds nothing
    // therefore leaves this empty: its record has no change of its own to list.
    Expected saved;   // the lines of the list's records after the save with Yes
    Shown shown;
    Input next;
    // Compared with the same starting state as saved, not with the result of the first save, so it
    // has to carry both edits: T15/0000/9/0022/ holds the 15 typed first and the 9 typed later.
    Expected savedAgain;
};

// The steps the tests below share. run() plays one case from opening the job to the second save,
// and the derived fixtures only choose the screen size.
class ListValueKeep : public TableWindows {
protected:
    // The page of the window's page control with that caption brought up.
    static void clickPage(QWidget *w, const QString &caption)
    {
        // Only page controls that can be seen count. tabText() returns a copy, so taking out the &
        // leaves the caption on the tab alone. With no page of that caption nothing is clicked,
        // and the caller notices when it fails to find its controls.
        for (QTabWidget *pages : w->findChildren<QTabWidget *>())
            for (int i = 0; i < pages->count(); ++i)
                if (pages->isVisibleTo(w) && pages->tabText(i).remove(QLatin1Char('&')) == caption) {
                    // tabRect() is in the tab bar's own coordinates, so the click has to go to the
                    // bar and not to the page control.
                    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
                    settle();
                    return;
                }
    }

    // The page of the window's page control that holds the box brought up.
    static void showPageOf(QWidget *w, const char *name)
    {
        // The search goes on after a hit, so where page controls lie inside each other, each
        // visible one is turned to the page that leads to the box. A page already in front gets no
        // click, and an unknown name leaves box null, which ends the inner loop before it starts.
        QWidget *box = w->findChild<QWidget *>(QLatin1String(name));
        for (QTabWidget *pages : w->findChildren<QTabWidget *>())
            for (int i = 0; box && pages->isVisibleTo(w) && i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(box) && pages->currentIndex() != i) {
                    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
                    settle();
                }
    }

    // Plays one step with mouse and keys, so that the window sees the events a user would cause.
    // An ASSERT in here leaves only apply(); run() goes on with its next step.
    static void apply(editors::EditorFrame *w, const Input &in)
    {
        switch (in.kind) {
        case Input::None:
            return;
        case Input::Edit:
            // Only an Edit step looks for its box on other pages. A Spin step expects the box on
            // the page already in front.
            showPageOf(w, in.name);
            // The Tab moves the focus out of the box and so ends the edit. It is sent only when
            // typeInto() hands back a box.
            if (auto *e = typeInto<QLineEdit>(w, in.name, QString::fromLatin1(in.keys)))
                QTest::keyClick(e, Qt::Key_Tab);
            break;
        case Input::Spin:
            if (auto *e = typeInto<QAbstractSpinBox>(w, in.name, QString::fromLatin1(in.keys)))
                QTest::keyClick(e, Qt::Key_Tab);
            break;
        case Input::Flag: {
            clickPage(w, QStringLiteral("Flag"));
            QTabBar *bar = nullptr;
            // A page control has a QTabBar of its own as a child, so bars whose parent is a
            // QTabWidget are passed over to reach the free-standing bar of the flag tabs. The
            // count check keeps tabRect() within the bar; of several matches the last one is
            // taken.
            for (QTabBar *b : w->findChildren<QTabBar *>())
                if (b->isVisibleTo(w) && b->count() > in.tab && !qobject_cast<QTabWidget *>(b->parentWidget()))
                    bar = b;
            ASSERT_NE(bar, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(in.tab).center());
            settle();
            QListWidget *list = nullptr;
            // The count is tested before item(0) is read, so an empty list is never asked for its
            // first item. A checkable first item tells the flag list from other visible lists.
            for (QListWidget *l : w->findChildren<QListWidget *>())
                if (l->isVisibleTo(w) && l->count() > in.row && (l->item(0)->flags() & Qt::ItemIsUserCheckable))
                    list = l;
            ASSERT_NE(list, nullptr);
            tickListRow(list, in.row);
            break;
        }
        case Input::Add: {
            auto *choice = w->findChild<QComboBox *>(QStringLiteral("PluNameCb"));
            auto *add = w->findChild<QToolButton *>(QStringLiteral("AddBtn"));
            ASSERT_TRUE(choice && add);
            ASSERT_GT(choice->count(), in.tab);
            choice->setFocus();
            // Walks down from the entry the choice stands on, so a second Add step continues where
            // the first one ended: from entry 1 to entry 2 takes one key press. The loop can't go
            // up; the check after it fails if the choice already stood further down.
            for (int k = choice->currentIndex(); k < in.tab; ++k)
                QTest::keyClick(choice, Qt::Key_Down);
            ASSERT_EQ(choice->currentIndex(), in.tab);
            QTest::mouseClick(add, Qt::LeftButton);
            break;
        }
        }
        settle();
    }

    // The text the window shows where the case says.
    static std::string shownText(editors::EditorFrame *w, const ListCase &c)
    {
        // Line edits and spin boxes are searched apart because neither class derives from the
        // other. A name found in neither gives a text that no case expects, so the comparison in
        // run() fails with a readable message.
        if (c.shown.box) {
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                if (e->objectName() == QLatin1String(c.shown.box))
                    return e->text().toStdString();
            for (QAbstractSpinBox *e : w->findChildren<QAbstractSpinBox *>())
                if (e->objectName() == QLatin1String(c.shown.box))
                    return e->text().toStdString();
            return "<no box>";
        }
        return cellOf(w, QString::fromLatin1(c.shown.heading), c.record).toStdString();
    }

    // Another program rewrites the record lines (every line of a code for "CCCC:*").
    void writeOutside(const std::vector<std::pair<std::string, std::string>> &lines)
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        for (const auto &[key, data] : lines) {
            // A plain key gets the slash added, so "5302:3" searches for "5302:3/" and doesn't hit
            // record 30. "5202:*" searches for "5202:" and so reaches every record of the code.
            const bool every = key.back() == '*';
            const std::string prefix = every ? key.substr(0, key.size() - 1) : key + "/";
            int done = 0;
            for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
                // The same characters inside a line's data are not a record; only a hit at the
                // start of a line counts.
                if (at > 0 && bytes[at - 1] != '\n')
                    continue;
                // Everything between the first slash and the line's CR LF is exchanged, and the
                // key stays. The change lies behind the position of the hit, so the search can go
                // on from at + 1 even when the data has a new length.
                const size_t slash = bytes.find('/', at);
                const size_t end = bytes.find("\r\n", at);
                bytes.replace(slash + 1, end - slash - 1, data);
                ++done;
                if (!every)
                    break;
            }
            // A key the sample doesn't hold fails here, as the case would otherwise run without
            // any outside change.
            ASSERT_GT(done, 0) << key;
        }
        // A stamp of its own: the job sees the file changed.
        QTest::qWait(20);
        writeFile(QStringLiteral("S.EDF"), bytes);
    }

    // The order is what is tested: the user's edits come first, then the other program's write,
    // then the save. The save thus meets a file that changed under open edits.
    void run(const ListCase &c)
    {
        SCOPED_TRACE(c.what);
        // GTEST_SKIP returns from run() only, so the loop in the test still goes on to its next
        // case.
        orvik::TMainForm *f = open(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        editors::EditorFrame *w = edit(*f, c.templ);
        ASSERT_NE(w, nullptr);
        if (c.record > 0)
            pickRow(w, c.record);
        apply(w, c.hold);
        // Another window's edit, saved by the same File > Save: message 02 renamed.
        editors::EditorFrame *message = edit(*f, "AEdit_SuppMess");
        // In a case that holds nothing, this is the only edit the first save has to write.
        ASSERT_NE(message, nullptr);
        pickRow(message, 2);
        controls::TEcrNameEdit *text = nullptr;
        for (auto *e : message->findChildren<controls::TEcrNameEdit *>())
            if (!text && e->isVisible() && e->isEnabled())
                text = e;
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text, Qt::LeftButton);
        // With the old name selected, the typed keys replace it instead of being added to it.
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("OTHERWIN"));
        QTest::keyClick(text, Qt::Key_Tab);

        writeOutside(c.outside);
        // Made after the other program's write and before the save, and used for both saves. Made
        // any earlier, it would count the other program's change as one of the save's.
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        {
            // The block limits the scripted Yes to this save, so it can't answer a box that a
            // later step brings up.
            BoxAnswers yes({QMessageBox::Yes});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            settle();
            // Exactly one question may come up, and the check has to stand before texts[0] is
            // read.
            ASSERT_EQ(yes.texts.size(), 1) << yes.texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("changed"))) << yes.texts[0].toStdString();
        }
        // The case is const and shared by both checks, so the other window's line is added to a
        // copy.
        Expected saved = c.saved;
        saved.emplace("0405:2", testing_support::LineChange::Holds("OTHERWIN"));
        EXPECT_TRUE(lines.Changed(saved));
        EXPECT_EQ(shownText(w, c), c.shown.text);

        // The message window was the last one worked in, so the window under test is brought to
        // the front before it gets further input.
        f->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        settle();
        apply(w, c.next);
        if (c.next.kind == Input::Edit) {
            // Ctrl+S with the caret back in the box typed into: it keeps its
            // text and the caret where the user left it.
            auto *box = w->findChild<QLineEdit *>(QLatin1String(c.next.name));
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End);
            // Read after the box has formatted the entry, so the comparison is with the text as
            // shown, not with the keys typed.
            const QString typed = box->text();
            {
                // The first save took in the other program's change, so this one has nothing left
                // to ask about.
                NoBoxes none;
                QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
                settle();
                EXPECT_EQ(none.texts, QStringList());
            }
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text().toStdString(), typed.toStdString());
            EXPECT_EQ(box->cursorPosition(), typed.size());
        } else {
            save(*f);
        }
        Expected again = c.savedAgain;
        again.emplace("0405:2", testing_support::LineChange::Holds("OTHERWIN"));
        EXPECT_TRUE(lines.Changed(again));
    }
};

using testing_support::LineChange;

// The windows without a grid, at the smallest laptop screen.
class ListValueKeepSmall : public ListValueKeep {
protected:
    // Set in the constructor because googletest runs it before SetUp().
    ListValueKeepSmall() { screen_ = QSize(1024, 768); }
};

TEST_F(ListValueKeepSmall, AValueAnotherProgramChangedStaysBesideTheUsersInTheWindowsWithoutAGrid)
{
    // The file holds digits without a decimal point. Thresholds have two decimals: 00012345 shows
    // as 123.45, and a typed 7 is saved as 00000700. Modifiers have three: 02000 shows as 2.000,
    // and a typed 1 becomes 01000. The flash times are written as typed, so 15 replaces 0000 while
    // untouched fields keep their four digits.
    const ListCase cases[] = {
        {"GST Thresholds: threshold 2 held, another program's threshold 1",
         "ORVK203.EDF", "AEdit_Tax_Gst", 0,
         {{"5202:*", "V00012345/00000000/"}},
         {Input::Edit, "Val2", "7"},
         {{"5202:*", LineChange::Is("V00012345/00000700/")}},
         {"Val1", nullptr, "123.45"},
         {Input::Edit, "Val2", "8"},
         {{"5202:*", LineChange::Is("V00012345/00000800/")}}},
        {"GST Thresholds: nothing held, threshold 2 typed after",
         "ORVK203.EDF", "AEdit_Tax_Gst", 0,
         {{"5202:*", "V00012345/00000000/"}},
         {},
         {{"5202:*", LineChange::Is("V00012345/00000000/")}},
         {"Val1", nullptr, "123.45"},
         {Input::Edit, "Val2", "7"},
         {{"5202:*", LineChange::Is("V00012345/00000700/")}}},
        {"PLU Modifiers: no modifier held, another program's modifier 1",
         "ORVK203.EDF", "AEdit_PluModifier", 0,
         {{"5010:1", "V00000/02000/00000/"}},
         {Input::Edit, "StdEdt", "1"},
         {{"5010:1", LineChange::Is("V01000/02000/00000/")}},
         {"Mod1Edt", nullptr, "2.000"},
         {Input::Edit, "Mod2Edt", "3"},
         {{"5010:1", LineChange::Is("V01000/02000/03000/")}}},
        {"Flash Report Times: start minute held, another program's last hour",
         "ORVK210.EDF", "AEdit_TimeFlash", 0,
         {{"5303:*", "T0000/0000/0000/0022/"}},
         {Input::Spin, "Val1", "15"},
         {{"5303:*", LineChange::Is("T15/0000/0000/0022/")}},
         {"Val4", nullptr, "22"},
         {Input::Spin, "Val3", "9"},
         {{"5303:*", LineChange::Is("T15/0000/9/0022/")}}},
    };
    for (const ListCase &c : cases)
        run(c);
}

// The windows with a grid, at the wider laptop screen.
class ListValueKeepWide : public ListValueKeep {
protected:
    ListValueKeepWide() { screen_ = QSize(1366, 768); }
};

TEST_F(ListValueKeepWide, ATimeAnotherProgramChangedStaysBesideTheUsersInTheGridWindows)
{
    // Shift times are saved as four digits, 0930 as typed. The JtimeEdt boxes save six, so 1200
    // becomes 120000. The last case has seconds the window doesn't show: 223015 appears as 22:30,
    // and an edit of time 1 must still leave the 15 in the file.
    const ListCase cases[] = {
        {"Menu Level Shift Times: a start time held, another program's end time",
         "ORVK203.EDF", "AEdit_TimeMenu", 3,
         {{"5302:3", "T0000/1745/"}},
         {Input::Edit, "StartEdt", "0930"},
         {{"5302:3", LineChange::Is("T0930/1745/")}},
         {nullptr, "End Time", "17:45"},
         {Input::Edit, "StartEdt", "1000"},
         {{"5302:3", LineChange::Is("T1000/1745/")}}},
        {"Price Level Shift Times: nothing held",
         "ORVK210.EDF", "AEdit_TimePrice", 4,
         {{"5301:4", "T0000/2100/"}},
         {},
         {},
         {nullptr, "End Time", "21:00"},
         {Input::Edit, "StartEdt", "0800"},
         {{"5301:4", LineChange::Is("T0800/2100/")}}},
        {"OverTime: time 1 held, another program's time 2 and rate",
         "ORVK203.EDF", "AEdit_OverTime", 2,
         {{"7006:2", "NOVERTIME 2\tJ0005\tT000000/003000/000000/000000/\tF00/"}},
         {Input::Edit, "JtimeEdt1", "1200"},
         {{"7006:2", LineChange::Is("NOVERTIME 2\tJ0005\tT120000/003000/000000/000000/\tF00/")}},
         {"JtimeEdt2", nullptr, "00:30"},
         {Input::Edit, "JtimeEdt4", "0100"},
         {{"7006:2", LineChange::Is("NOVERTIME 2\tJ0005\tT120000/003000/000000/010000/\tF00/")}}},
        {"Grace Period: time 1 held, another program's time 3",
         "ORVK220.EDF", "AEdit_GraceP", 1,
         {{"7005:1", "NGRACE 1\tT000000/000000/223000/000000/"}},
         {Input::Edit, "JtimeEdt1", "0615"},
         {{"7005:1", LineChange::Is("NGRACE 1\tT061500/000000/223000/000000/")}},
         {"JtimeEdt3", nullptr, "22:30"},
         {Input::Edit, "JtimeEdt2", "0700"},
         {{"7005:1", LineChange::Is("NGRACE 1\tT061500/070000/223000/000000/")}}},
        {"Grace Period: another program's time the window shows to the minute",
         "ORVK220.EDF", "AEdit_GraceP", 2,
         {{"7005:2", "NGRACE 2\tT000000/000000/223015/000000/"}},
         {},
         {},
         {"JtimeEdt3", nullptr, "22:30"},
         {Input::Edit, "JtimeEdt1", "0615"},
         {{"7005:2", LineChange::Is("NGRACE 2\tT061500/000000/223015/000000/")}}},
    };
    for (const ListCase &c : cases)
        run(c);
}

TEST_F(ListValueKeepWide, AFlagOrAnEntryAnotherProgramChangedStaysBesideTheUsers)
{
    // A list's first row is the highest bit of its byte: row 0 gives 80, row 1 gives 40, row 2
    // gives 20. Added entries go into the first zero place behind those already there, so in the
    // Look Up case the user's 10 lands third, after the other program's 60 and the 50. The cooking
    // group writes its new entry without leading zeros, as 3.
    const ListCase cases[] = {
        {"Clerk/Cashier: a flag held, another program's pay rate and other flag",
         "ORVK203.EDF", "AEdit_Clerk", 3,
         {{"7001:3", "NCLERK 3\tR0003\tC00000000\tK00\tE0\tO0\tY00/00/00/00/\tJ0000\tP00/01/00/00/\tG00/00/00/00/\tF00/00/00/04/"}},
         {Input::Flag, "", "", 1, 0},
         {{"7001:3", LineChange::Is("NCLERK 3\tR0003\tC00000000\tK00\tE0\tO0\tY00/00/00/00/\tJ0000\tP00/01/00/00/\tG00/00/00/00/\tF00/80/00/04/")}},
         {nullptr, "PAY2", "01"},
         {Input::Edit, "ClkNameEdt", "THIRD"},
         {{"7001:3", LineChange::Is("NTHIRD\tR0003\tC00000000\tK00\tE0\tO0\tY00/00/00/00/\tJ0000\tP00/01/00/00/\tG00/00/00/00/\tF00/80/00/04/")}}},
        {"Group-A: a flag held, another program's other flag",
         "ORVK203.EDF", "AEdit_GroupA", 3,
         {{"8001:3", "NGROUP A 3\tF00/08/\tL00\tQ0000\tZ000000"}},
         {Input::Flag, "", "", 0, 1},
         {{"8001:3", LineChange::Is("NGROUP A 3\tF40/08/\tL00\tQ0000\tZ000000")}},
         {nullptr, "F2", "08"},
         {Input::Edit, "GrpNameEdt", "GRPTHREE"},
         {{"8001:3", LineChange::Is("NGRPTHREE\tF40/08/\tL00\tQ0000\tZ000000")}}},
        {"Mix and Match: nothing held, a flag ticked after",
         "ORVK210.EDF", "AEdit_MandM", 3,
         {{"7007:3", "NMIX 3\tK00\tQ0000\tD00000000\tF00/00/10/"}},
         {},
         {},
         {nullptr, "F3", "10"},
         {Input::Flag, "", "", 0, 2},
         {{"7007:3", LineChange::Is("NMIX 3\tK00\tQ0000\tD00000000\tF20/00/10/")}}},
        {"Look Up PLU: a PLU added, another program's first PLU",
         "ORVK203.EDF", "AEdit_Lookup", 2,
         {{"7004:2", "NLOOKUP 2\tF00/\tU00000000000060/00000000000050/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/"}},
         {Input::Add, "", "", 1},
         {{"7004:2", LineChange::Is("NLOOKUP 2\tF00/\tU00000000000060/00000000000050/00000000000010/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/")}},
         {nullptr, "#1", "00000000000060"},
         {Input::Add, "", "", 2},
         {{"7004:2", LineChange::Is("NLOOKUP 2\tF00/\tU00000000000060/00000000000050/00000000000010/00000000000020/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/00000000/")}}},
        {"Cooking Instruction Group: nothing held, an instruction added after",
         "ORVK210.EDF", "AEdit_CookingGroup", 2,
         {{"8011:2", "NCOOKING 2\tF00/\tI0007/0000/0000/0000/0000/0000/0000/0000/0000/0000/"}},
         {},
         {},
         {nullptr, "#1", "0007"},
         {Input::Add, "", "", 3},
         {{"8011:2", LineChange::Is("NCOOKING 2\tF00/\tI0007/3/0000/0000/0000/0000/0000/0000/0000/0000/")}}},
    };
    for (const ListCase &c : cases)
        run(c);
}

}  // namespace
}  // namespace apptest
