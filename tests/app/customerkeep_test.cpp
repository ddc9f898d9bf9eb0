// The Customer File window keeps its user's edits on their customers, found
// by code: after its own saves, another window's Close > Yes, another
// program's change taken with Yes and a character map change, the window
// shows every customer as the job holds it with the unsaved fields over it,
// the pane stays on the customer the user was on, and the next save writes
// exactly the fields typed (every other record line byte for byte as before).
#include "editorwindows.h"
#include "gridinput.h"
#include "mapcells.h"
#include "textroutes.h"

#include "../common/recordchange.h"
#include "../common/windowcheck.h"

#include "app/core/charconv.h"
#include "common/ecrchartable.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/ecrnameedit.h"
#include "controls/strcolgrid.h"
#include "controls/stringgridex.h"
#include "editors/masters/customerform.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace apptest {
namespace {

using testing_support::LineChange;
using testing_support::RecordChange;

class CustomerKeep : public EditorWindows {
protected:
    CustomerKeep() { screen_ = QSize(1366, 768); }
    void TearDown() override
    {
        EditorWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }

    struct Window {
        editors::TEditCustomerFileForm *form = nullptr;
        controls::TStringGridEx *grid = nullptr;
        controls::TEcrNameEdit *name = nullptr;
        controls::TEcrNameEdit *number = nullptr;
        std::array<controls::TEcrNameEdit *, 5> address{};
    };
    Window openCustomers(orvik::TMainForm &f)
    {
        Window w;
        w.form = qobject_cast<editors::TEditCustomerFileForm *>(openFromMenu(f, "AEdit_CustomerFile"));
        if (!w.form)
            return w;
        w.grid = qobject_cast<controls::TStringGridEx *>(w.form->DataGrid());
        w.name = w.form->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
        w.number = w.form->findChild<controls::TEcrNameEdit *>(QStringLiteral("NumberEdt"));
        for (int k = 0; k < 5; ++k)
            w.address[std::size_t(k)] =
                w.form->findChild<controls::TEcrNameEdit *>(QStringLiteral("AdrEdt%1").arg(k + 1));
        return w;
    }
    // The grid row of the customer whose number cell reads number; -1 without one.
    static int rowOf(const Window &w, const QString &number)
    {
        for (int r = 1; r < w.grid->RowCount(); ++r)
            for (int c = 1; c < w.grid->ColCount(); ++c)
                if (w.grid->Cells(c, r) == number)
                    return r;
        return -1;
    }
    // Whether the row of customer number shows a cell starting with text.
    static bool rowShows(const Window &w, const QString &number, const QString &text)
    {
        const int row = rowOf(w, number);
        bool shown = false;
        for (int c = 1; row > 0 && c < w.grid->ColCount(); ++c)
            shown = shown || w.grid->Cells(c, row).startsWith(text);
        return shown;
    }
    static int numberCol(const Window &w, int row)
    {
        for (int c = 1; c < w.grid->ColCount(); ++c)
            if (w.grid->Cells(c, 0).trimmed() == QLatin1String("Number") && row > 0)
                return c;
        return 1;
    }
    static void clickCustomer(const Window &w, const QString &number)
    {
        const int row = rowOf(w, number);
        ASSERT_GT(row, 0) << number.toStdString();
        clickGridCell(w.grid, numberCol(w, row), row);
        ASSERT_EQ(w.number->text(), number);
    }
    // The text of box retyped as the user does: a click, Ctrl+A, the text, Tab.
    static void retype(controls::TEcrNameEdit *box, const QString &text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    static void ctrlS()
    {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, Qt::Key_S, Qt::ControlModifier);
        settle();
    }
    // The record lines as expected (RecordChange::Changed, whose conversion
    // takes the keyboard from the main window: it has it back after).
    ::testing::AssertionResult changed(const RecordChange &lines, const std::map<std::string, LineChange> &expected)
    {
        ::testing::AssertionResult out = lines.Changed(expected);
        keyboardBack();
        return out;
    }
    // The main window has the keyboard again, as the window manager gives it
    // back once a dialog closed.
    void keyboardBack()
    {
        if (!QApplication::activeWindow() && form_) {
            form_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        }
    }
    // The data of a record line with its field of letter (the n-th of it) replaced.
    static std::string withField(const std::string &data, char letter, const std::string &value, int n = 0)
    {
        std::vector<std::string> fields = common::SplitTabText(data);
        for (std::string &f : fields)
            if (!f.empty() && f[0] == letter && n-- == 0) {
                f = letter + value;
                break;
            }
        std::string out;
        for (const std::string &f : fields)
            out += (out.empty() ? "" : "\t") + f;
        return out;
    }
    static std::string padded(std::string text, std::size_t width)
    {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    }
    // Customer number deleted with the window's Delete, Yes to its question.
    void deleteCustomer(const Window &w, const QString &number)
    {
        clickCustomer(w, number);
        {
            BoxAnswers yes({QMessageBox::Yes});
            QTest::mouseClick(w.form->findChild<QToolButton *>(QStringLiteral("DelBtn")), Qt::LeftButton);
            ASSERT_TRUE(yes.done());
        }
        keyboardBack();
    }
    // Clerk 2 renamed in the clerk window, whose Close is answered with
    // answers (Yes to saving, then to the job file another program changed):
    // the boxes' texts.
    QStringList closeClerkRenamed(orvik::TMainForm &f, const QString &name, std::deque<QMessageBox::StandardButton> answers)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        EXPECT_NE(clerk, nullptr);
        if (!clerk)
            return {};
        clickGridCell(qobject_cast<controls::TCustomStringGrid *>(clerk->DataGrid()), 1, 2);
        auto *box = clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
        EXPECT_NE(box, nullptr);
        if (!box)
            return {};
        retype(box, name);
        BoxAnswers yes(std::move(answers));
        EXPECT_TRUE(clerk->parentWidget()->close());
        settle();
        keyboardBack();
        return yes.texts;
    }
    // Another program renames customers (numbers 1 to 9 of the sample) where
    // their lines stand in S.EDF: "OUTSIDE n".
    void renameOutside(std::initializer_list<char> customers)
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        for (const char n : customers) {
            const std::string key = std::string("6501:R0000000") + n + "\tN";
            const std::string from = key + "CUSTOMER " + n + "   ";
            const size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            bytes.replace(at, from.size(), key + "OUTSIDE " + n + "    ");
        }
        QTest::qWait(20);
        writeFile(QStringLiteral("S.EDF"), bytes);
    }
};

// Customer 3 renamed in the pane and saved with Ctrl+S, then renamed again
// (Shift+Tab back into the name box) and saved: both saves go into customer
// 3 and the box shows the name without the blanks the job keeps it in. A
// letter the full box refuses gets the word. Then a new customer 77 is
// added and saved, its name changed and saved: it stays current through it.
TEST_F(CustomerKeep, AfterEverySaveThePaneStaysOnTheCustomerItEdits)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const RecordChange lines(path(QStringLiteral("S.EDF")));
    const std::string three = lines.Before().at("6501:R00000003");
    Window w = openCustomers(*f);
    ASSERT_NE(w.form, nullptr);
    ASSERT_NE(w.name, nullptr);

    clickCustomer(w, QStringLiteral("00000003"));
    ASSERT_EQ(QApplication::focusWidget(), w.grid);
    const int nameKey = testing_support::labelKey(w.name);
    ASSERT_NE(nameKey, 0);
    QTest::keyClick(w.grid, Qt::Key(nameKey), Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.name);
    QTest::keyClick(w.name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.name, QStringLiteral("CUST THREE"));
    QTest::keyClick(w.name, Qt::Key_Tab);
    ctrlS();
    // The job's names keep their width: so does the one typed.
    EXPECT_TRUE(changed(lines, {{"6501:R00000003", LineChange::Is(withField(three, 'N', padded("CUST THREE", 24)))}}));
    EXPECT_EQ(w.number->text(), QStringLiteral("00000003"));
    EXPECT_EQ(w.name->text(), QStringLiteral("CUST THREE"));   // without the padding

    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.name);
    QTest::keyClick(w.name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.name, QStringLiteral("THREE AGAIN"));
    QTest::keyClick(w.name, Qt::Key_Tab);
    ctrlS();
    EXPECT_TRUE(changed(lines, {{"6501:R00000003", LineChange::Is(withField(three, 'N', padded("THREE AGAIN", 24)))}}));

    // A save without Tab: the next letter goes after the name, not after its blanks.
    QTest::mouseClick(w.name, Qt::LeftButton);
    QTest::keyClick(w.name, Qt::Key_End);
    QTest::keyClicks(w.name, QStringLiteral("S"));
    ctrlS();
    EXPECT_EQ(w.name->text(), QStringLiteral("THREE AGAINS"));
    QTest::mouseClick(w.name, Qt::LeftButton);
    QTest::keyClick(w.name, Qt::Key_End);
    QTest::keyClicks(w.name, QStringLiteral("X"));
    EXPECT_EQ(w.name->text(), QStringLiteral("THREE AGAINSX"));
    ctrlS();
    EXPECT_TRUE(changed(lines, {{"6501:R00000003", LineChange::Is(withField(three, 'N', padded("THREE AGAINSX", 24)))}}));
    // A full box refuses the next letter, with the word why.
    QTest::keyClick(w.name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.name, QString(24, QLatin1Char('Z')));
    QTest::keyClicks(w.name, QStringLiteral("Q"));
    EXPECT_EQ(w.name->text(), QString(24, QLatin1Char('Z')));
    bool word = false;
    for (QLabel *l : f->statusBar()->findChildren<QLabel *>())
        word = word || l->text().contains(QStringLiteral("longer than the field"));
    EXPECT_TRUE(word);

    // Customer 77 added, saved; its name changed and saved.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *add = qobject_cast<editors::TEditCustomerFileAddForm *>(top); add && add->isVisible()) {
                QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NumberEdt")),
                                 QStringLiteral("77"));
                QTest::keyClicks(add->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt")),
                                 QStringLiteral("SEVENTYSEVEN"));
                QTest::mouseClick(add->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                return;
            }
    });
    QTest::mouseClick(w.form->findChild<QToolButton *>(QStringLiteral("NewBtn")), Qt::LeftButton);
    keyboardBack();
    ASSERT_EQ(w.number->text(), QStringLiteral("00000077"));
    // Name 3's unsaved Z's go too.
    ctrlS();
    EXPECT_EQ(w.number->text(), QStringLiteral("00000077"));
    EXPECT_EQ(w.name->text(), QStringLiteral("SEVENTYSEVEN"));
    retype(w.name, QStringLiteral("SEVENTY7"));
    ctrlS();
    EXPECT_EQ(w.number->text(), QStringLiteral("00000077"));
    EXPECT_TRUE(changed(lines, {{"6501:R00000003", LineChange::Is(withField(three, 'N', std::string(24, 'Z')))},
                               {"6501:R00000077", LineChange::Holds("NSEVENTY7   ")}}));
    EXPECT_FALSE(w.form->HasChanges());
}

// Customer 2's second address line typed and not saved; then another window's
// Close > Yes; then another program renames customer 3 and another window's
// Close > Yes takes it with Yes to "changed on disk". After each the window shows
// the job as it stands (customer 3 as the other program named it) with
// customer 2's line as typed, customer 2 current; the window's save then
// writes that one field.
TEST_F(CustomerKeep, AnUnsavedCustomerStaysOnItsCustomerWhileTheJobChangesAroundIt)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const RecordChange lines(path(QStringLiteral("S.EDF")));
    const std::string two = lines.Before().at("6501:R00000002");
    Window w = openCustomers(*f);
    ASSERT_NE(w.form, nullptr);
    // Sorted by name, descending: customers 3, 2, 1.
    int nameCol = -1;
    for (int c = 1; c < w.grid->ColCount() && nameCol < 0; ++c)
        if (w.grid->Cells(c, 0).contains(QStringLiteral("Customer Name")))
            nameCol = c;
    ASSERT_GT(nameCol, 0);
    clickHeading(w.grid, nameCol);
    if (rowOf(w, QStringLiteral("00000003")) != 1)
        clickHeading(w.grid, nameCol);
    ASSERT_EQ(rowOf(w, QStringLiteral("00000003")), 1);
    ASSERT_TRUE(w.grid->SortedHeadingShown());
    clickCustomer(w, QStringLiteral("00000002"));
    retype(w.address[1], QStringLiteral("ADDR X"));
    ASSERT_TRUE(w.form->HasChanges());

    // The clerk window: clerk 2 renamed, its Close answered Yes (and Yes to
    // taking the job file another program changed); the boxes' texts.
    auto renameClerk = [&](const QString &name) {
        return closeClerkRenamed(*f, name, {QMessageBox::Yes, QMessageBox::Yes});
    };
    auto showsJobWithEdit = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(w.number->text(), QStringLiteral("00000002"));
        EXPECT_EQ(w.address[1]->text(), QStringLiteral("ADDR X"));
        EXPECT_TRUE(w.form->HasChanges());
        EXPECT_EQ(rowOf(w, QStringLiteral("00000003")), 1);
        EXPECT_EQ(rowOf(w, QStringLiteral("00000001")), 3);
        EXPECT_TRUE(w.grid->SortedHeadingShown());
        const int row = rowOf(w, QStringLiteral("00000002"));
        ASSERT_GT(row, 0);
        EXPECT_EQ(w.grid->Row(), row);
    };
    EXPECT_EQ(renameClerk(QStringLiteral("CLOSED2")).size(), 1);
    showsJobWithEdit("Close > Yes");

    ASSERT_NO_FATAL_FAILURE(renameOutside({'3'}));
    EXPECT_EQ(renameClerk(QStringLiteral("SAVED2")).size(), 2);   // "changed on disk" too
    showsJobWithEdit("outside change, Yes");
    EXPECT_TRUE(rowShows(w, QStringLiteral("00000003"), QStringLiteral("OUTSIDE 3")))
        << "customer 3 as the other program named it";

    w.form->activateWindow();
    QTest::mouseClick(w.address[1], Qt::LeftButton);
    ctrlS();
    EXPECT_FALSE(w.form->HasChanges());
    EXPECT_TRUE(changed(lines, {{"6501:R00000002", LineChange::Is(withField(two, 'A', padded("ADDR X", 24), 1))},
                               {"6501:R00000003", LineChange::Holds("NOUTSIDE 3    ")},
                               {"7001:2", LineChange::Holds("NSAVED2")}}));
}

// Customer 3 deleted in the window and customer 2's address line typed, not
// saved; another window's Close > Yes shows the window anew without bringing
// customer 3 back; the window's save then deletes it and writes the line.
TEST_F(CustomerKeep, ACustomerDeletedAndNotSavedStaysOutWhenShownAnew)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const RecordChange lines(path(QStringLiteral("S.EDF")));
    const std::string two = lines.Before().at("6501:R00000002");
    Window w = openCustomers(*f);
    ASSERT_NE(w.form, nullptr);
    const int rows = w.form->DataRowCount();
    ASSERT_NO_FATAL_FAILURE(deleteCustomer(w, QStringLiteral("00000003")));
    clickCustomer(w, QStringLiteral("00000002"));
    retype(w.address[1], QStringLiteral("ADDR X"));

    EXPECT_EQ(closeClerkRenamed(*f, QStringLiteral("CLOSED2"), {QMessageBox::Yes}).size(), 1);
    EXPECT_EQ(w.form->DataRowCount(), rows - 1);
    EXPECT_EQ(rowOf(w, QStringLiteral("00000003")), -1);
    EXPECT_EQ(w.number->text(), QStringLiteral("00000002"));
    EXPECT_EQ(w.address[1]->text(), QStringLiteral("ADDR X"));

    w.form->activateWindow();
    QTest::mouseClick(w.address[1], Qt::LeftButton);
    ctrlS();
    EXPECT_TRUE(changed(lines, {{"6501:R00000002", LineChange::Is(withField(two, 'A', padded("ADDR X", 24), 1))},
                                {"6501:R00000003", LineChange::Is("")},
                                {"7001:2", LineChange::Holds("NCLOSED2")}}));
}

// Customer 3 deleted in the window, not saved; another program renames
// customers 1 and 3 where they stand, and another window's Close > Yes takes
// that with Yes to "changed on disk": the window shows customer 1 as the
// other program named it and keeps customer 3 out; its save deletes it.
TEST_F(CustomerKeep, AnotherProgramsChangeOfACustomerDeletedAndNotSavedKeepsItOut)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const RecordChange lines(path(QStringLiteral("S.EDF")));
    Window w = openCustomers(*f);
    ASSERT_NE(w.form, nullptr);
    const int rows = w.form->DataRowCount();
    ASSERT_NO_FATAL_FAILURE(deleteCustomer(w, QStringLiteral("00000003")));
    clickCustomer(w, QStringLiteral("00000002"));
    ASSERT_NO_FATAL_FAILURE(renameOutside({'1', '3'}));
    // "changed on disk" too.
    EXPECT_EQ(closeClerkRenamed(*f, QStringLiteral("CLOSED2"), {QMessageBox::Yes, QMessageBox::Yes}).size(), 2);
    EXPECT_EQ(w.form->DataRowCount(), rows - 1);
    EXPECT_EQ(rowOf(w, QStringLiteral("00000003")), -1);
    EXPECT_EQ(w.number->text(), QStringLiteral("00000002"));
    EXPECT_TRUE(rowShows(w, QStringLiteral("00000001"), QStringLiteral("OUTSIDE 1")))
        << "customer 1 as the other program named it";

    w.form->activateWindow();
    QTest::mouseClick(w.name, Qt::LeftButton);
    ctrlS();
    EXPECT_FALSE(w.form->HasChanges());
    EXPECT_TRUE(changed(lines, {{"6501:R00000001", LineChange::Holds("NOUTSIDE 1    ")},
                                {"6501:R00000003", LineChange::Is("")},
                                {"7001:2", LineChange::Holds("NCLOSED2")}}));
}

// Customer 2's second address line typed and not saved; another program
// renames customer 2 (a field its user left alone), adds customer 7 and
// deletes customer 1, and another window's Close > Yes takes that with Yes to
// "changed on disk": the window lists 7 and not 1, shows customer 2 as the
// other program named it with the line as typed; its save writes that line
// over the other program's customer 2 and nothing else of the customers.
TEST_F(CustomerKeep, CustomersThatCameAndWentElsewhereAreShownAroundTheEditHeld)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    Window w = openCustomers(*f);
    ASSERT_NE(w.form, nullptr);
    clickCustomer(w, QStringLiteral("00000002"));
    retype(w.address[1], QStringLiteral("ADDR X"));
    ASSERT_NO_FATAL_FAILURE(renameOutside({'2'}));
    {
        std::string bytes = readFile(QStringLiteral("S.EDF"));
        const std::size_t one = bytes.find("\n6501:R00000001\t");
        ASSERT_NE(one, std::string::npos);
        const std::size_t end = bytes.find("\r\n", one + 1);
        std::string seven = bytes.substr(one + 1, end - one - 1);
        seven.replace(seven.find("R00000001\tNCUSTOMER 1"), 21, "R00000007\tNNEWCUST 7");
        bytes.erase(one + 1, end - one + 1);
        const std::size_t three = bytes.find("\n6501:R00000003\t");
        ASSERT_NE(three, std::string::npos);
        bytes.insert(bytes.find("\r\n", three + 1) + 2, seven + "\r\n");
        QTest::qWait(20);
        writeFile(QStringLiteral("S.EDF"), bytes);
    }
    const RecordChange theirs(path(QStringLiteral("S.EDF")));
    EXPECT_EQ(closeClerkRenamed(*f, QStringLiteral("CLOSED2"), {QMessageBox::Yes, QMessageBox::Yes}).size(), 2);
    EXPECT_EQ(rowOf(w, QStringLiteral("00000001")), -1);
    EXPECT_GT(rowOf(w, QStringLiteral("00000007")), 0);
    EXPECT_TRUE(rowShows(w, QStringLiteral("00000002"), QStringLiteral("OUTSIDE 2")));
    EXPECT_EQ(w.number->text(), QStringLiteral("00000002"));
    EXPECT_EQ(w.address[1]->text(), QStringLiteral("ADDR X"));
    EXPECT_TRUE(w.form->HasChanges());

    w.form->activateWindow();
    QTest::mouseClick(w.address[1], Qt::LeftButton);
    ctrlS();
    EXPECT_FALSE(w.form->HasChanges());
    EXPECT_TRUE(changed(theirs, {{"6501:R00000002", LineChange::Is(withField(theirs.Before().at("6501:R00000002"), 'A',
                                                                             padded("ADDR X", 24), 1))},
                                 {"7001:2", LineChange::Holds("NCLOSED2")}}));
}

// A customer named with characters of the register's map, its second
// address line typed and not saved; the map's cell of one of the name's
// characters changed in the map window (Options), then File > Save. The
// name keeps its bytes and shows through the new map; the address line is
// the one field written. Under code page 932 with the kanji map (entry 0
// becomes another kanji) and under 1252 with the ECR map (the cell of e
// acute becomes e circumflex).
TEST_F(CustomerKeep, AMapChangeWhileACustomerIsEditedRewritesNoNameNobodyTyped)
{
    struct Case {
        const char *sample;
        bool kanji;
        QString name;      // customer 1's name as the job's map shows it
        QString from, to;  // the map cell's character before and after
        QString shown;     // the name as the new map shows it
        QString number;    // customer 1's number
        std::size_t width; // of an address line
    };
    const QString a = QString::fromUtf8("\xe4\xba\x9c"), b = QString::fromUtf8("\xe5\x94\x96");
    const QString river = QString::fromUtf8("\xe5\xb7\x9d");
    const QString cafe = QString::fromUtf8("S\xc3\xb8ren Caf\xc3\xa9");
    const std::vector<Case> cases = {
        {"ORVK210.EDF", true, a + b + QStringLiteral("CUST1"), a, river, river + b + QStringLiteral("CUST1"),
         QStringLiteral("00000001"), 24},
        {"ORVK203.EDF", false, cafe, QString::fromUtf8("\xc3\xa9"), QString::fromUtf8("\xc3\xaa"),
         QString::fromUtf8("S\xc3\xb8ren Caf\xc3\xaa"), QStringLiteral("00000001"), 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        const QString job = c.kanji ? QStringLiteral("K.EDF") : QStringLiteral("C.EDF");
        if (c.kanji)
            useShiftJisWithShippedKanji();
        else
            writeFile(QStringLiteral("orvik.ini"), "[Option]\r\nCodePage=windows-1252\r\n");
        common::SetCodePage(c.kanji ? QStringLiteral("SHIFT_JIS") : QStringLiteral("windows-1252"));
        // The name in the register's codes: kanji entries 0 and 1, or the
        // single-byte codes of the model's own map.
        std::string held;
        if (c.kanji) {
            held = "\xB0\xA1\xB0\xA2" "CUST1";
        } else {
            // The job's own map gives two of the register's free codes e acute and o slash.
            auto table = common::BuiltInEcrCharTable(203);
            table[0x84 - 32] = 0xE9;
            table[0x8A - 32] = 0xF8;
            writeFile(QStringLiteral("C.ecm"), std::string(table.begin(), table.end()));
            for (unsigned char ch : common::EncodeText(c.name)) {
                if (ch < 0x80) {
                    held += char(ch);
                    continue;
                }
                const auto at = std::find(table.begin(), table.end(), ch);
                ASSERT_NE(at, table.end()) << int(ch);
                held += char(32 + (at - table.begin()));
            }
        }
        SampleEdits edits;
        edits.job = [&](std::string &bytes) {
            // The whole name field, its blanks too.
            const std::string from = "6501:R" + c.number.toStdString() + "\tNCUSTOMER 1";
            const size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, bytes.find('\t', at + from.size()) - at, "6501:R" + c.number.toStdString() + "\tN" + held);
        };
        orvik::TMainForm *f = openSample(c.sample, job, edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const RecordChange lines(path(job));
        const std::string key = "6501:R" + c.number.toStdString();
        const std::string one = lines.Before().at(key);
        Window w = openCustomers(*f);
        ASSERT_NE(w.form, nullptr);
        clickCustomer(w, c.number);
        ASSERT_EQ(w.name->text(), c.name);
        retype(w.address[1], QStringLiteral("ADDR X"));

        withDialog(c.kanji ? "KanjiTableForm" : "AsciiTableForm",
                   [&] { f->action(QLatin1String(c.kanji ? "AOption_Kanji" : "AOption_Ascii"))->trigger(); },
                   [&](QDialog *d) {
                       EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
                       auto *grid = d->findChild<controls::TStrColGrid *>();
                       ASSERT_NE(grid, nullptr);
                       int col = -1, row = -1;
                       for (int r = 1; r < grid->RowCount() && row < 0; ++r)
                           for (int k = 1; k < grid->ColCount() && row < 0; ++k)
                               if (grid->Cells(k, r) == c.from)
                                   col = k, row = r;
                       ASSERT_GT(row, 0);
                       retypeMapCell(grid, col, row, c.to);
                       EXPECT_EQ(grid->Cells(col, row), c.to);
                       QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                   });
        // Shown anew through the new map, the edit still on its customer.
        EXPECT_EQ(w.name->text(), c.shown);
        EXPECT_EQ(w.address[1]->text(), QStringLiteral("ADDR X"));
        f->action(QStringLiteral("AFile_Save"))->trigger();
        settle();
        EXPECT_TRUE(changed(lines, {{key, LineChange::Is(withField(one, 'A', padded("ADDR X", c.width), 1))}}));
        EXPECT_EQ(w.name->text(), c.shown);
    }
}

// A customer's flag bytes are one field (F00/00/): another program changes
// one byte (and the name) while the user holds a change of the
// other byte (or none); the job's change is taken with Yes, by File > Save or
// by another window's Close. The line then holds both bytes, the window shows
// the other program's byte, and the next edit and save keep it.
TEST_F(CustomerKeep, AFlagByteAnotherProgramChangedStaysBesideTheUsers)
{
    struct Case {
        const char *what;
        bool hold;          // flag byte 1's b ticked before the change (40)
        bool renamed;       // the other program renames the customer too
        bool byClose;       // taken at the clerk window's Close > Yes; else at File > Save
        const char *saved;  // the flags after the save with Yes (nullptr: the line as the other program left it)
        bool nextName;      // then the name retyped; else a flag ticked: byte 2's a where
                            // byte 1 is held, else byte 1's b
        const char *again;  // the flags after the next save
    };
    const Case cases[] = {
        {"byte 1 held, File > Save", true, false, false, "F40/08/", false, "F40/88/"},
        {"byte 1 held, the name changed too, another window's Close", true, true, true, "F40/08/", true, "F40/08/"},
        {"nothing held, the name changed too, another window's Close", false, true, true, nullptr, false, "F40/08/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        for (const QString &name : QDir(dir_.path()).entryList({QStringLiteral("S.*")}, QDir::Files))
            QFile::remove(path(name));
        orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const RecordChange lines(path(QStringLiteral("S.EDF")));
        const std::string three = lines.Before().at("6501:R00000003");
        Window w = openCustomers(*f);
        ASSERT_NE(w.form, nullptr);
        clickCustomer(w, QStringLiteral("00000003"));
        auto *pages = w.form->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        auto *bytes = w.form->findChild<QTabBar *>(QStringLiteral("FlagPanel"));
        auto *flags = w.form->findChild<QListWidget *>(QStringLiteral("ClkFlag"));
        ASSERT_TRUE(pages && bytes && flags);
        auto flagPage = [&](int byte) {
            const int page = pages->indexOf(w.form->findChild<QWidget *>(QStringLiteral("FlagPage")));
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
            QTest::mouseClick(bytes, Qt::LeftButton, {}, bytes->tabRect(byte).center());
            settle();
        };
        if (c.hold) {
            flagPage(0);
            tickListRow(flags, 1);
        }
        std::string theirs = withField(three, 'F', "00/08/");
        if (c.renamed)
            theirs = withField(theirs, 'N', padded("OUTSIDE 3", 24));
        {
            std::string job = readFile(QStringLiteral("S.EDF"));
            const size_t at = job.find(three);
            ASSERT_NE(at, std::string::npos);
            job.replace(at, three.size(), theirs);
            QTest::qWait(20);
            writeFile(QStringLiteral("S.EDF"), job);
        }
        std::string held = theirs;
        if (c.byClose) {
            EXPECT_EQ(closeClerkRenamed(*f, QStringLiteral("CLOSED2"), {QMessageBox::Yes, QMessageBox::Yes}).size(), 2);
            w.form->activateWindow();
            QTest::mouseClick(w.name, Qt::LeftButton);
            ctrlS();
        } else {
            BoxAnswers yes({QMessageBox::Yes});
            f->action(QStringLiteral("AFile_Save"))->trigger();
            settle();
            EXPECT_EQ(yes.texts.size(), 1) << yes.texts.join(QLatin1Char('|')).toStdString();
            keyboardBack();
        }
        if (c.saved)
            held = withField(theirs, 'F', std::string(c.saved + 1));
        std::map<std::string, LineChange> expected{{"6501:R00000003", LineChange::Is(held)}};
        if (c.byClose)
            expected.emplace("7001:2", LineChange::Holds("NCLOSED2"));
        EXPECT_TRUE(changed(lines, expected));
        // The window shows the other program's byte (flag e of byte 2) and name.
        flagPage(1);
        EXPECT_EQ(flags->item(4)->checkState(), Qt::Checked);
        if (c.renamed) {
            EXPECT_EQ(w.name->text(), QStringLiteral("OUTSIDE 3"));
        }
        if (c.nextName) {
            retype(w.name, QStringLiteral("CUST3"));
            held = withField(held, 'N', padded("CUST3", 24));
        } else if (c.hold) {
            tickListRow(flags, 0);
        } else {
            flagPage(0);
            tickListRow(flags, 1);
        }
        ctrlS();
        expected["6501:R00000003"] = LineChange::Is(withField(held, 'F', std::string(c.again + 1)));
        EXPECT_TRUE(changed(lines, expected));
        EXPECT_FALSE(w.form->HasChanges());
    }
}

}  // namespace
}  // namespace apptest
