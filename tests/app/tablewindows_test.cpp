// The table editors in the main window on copies of the bundled samples:
// each opened from the Edit menu at its opening size, typed into with real
// key and mouse events, and the job's lines compared after File Save.
#include "editorwindows.h"
#include "../common/recordchange.h"

#include "controls/ecrnameedit.h"
#include "controls/multicolcombobox.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "editors/frame/editorframe.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <cstring>
#include <sstream>

#include <sys/stat.h>

namespace apptest {
namespace {

// The lines of a text file (CR LF or LF), up to the trailer.
std::vector<std::string> textLines(const std::string &bytes)
{
    std::vector<std::string> out;
    std::string line;
    for (char c : bytes) {
        if (c == 0x1A)
            break;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

// Replaces the whole line that starts with prefix; fails when there is none.
void replaceLine(std::string &bytes, const std::string &prefix, const std::string &line)
{
    const size_t at = bytes.rfind("\n" + prefix) == std::string::npos ? std::string::npos : bytes.find("\n" + prefix) + 1;
    ASSERT_NE(at, std::string::npos) << prefix;
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos)
        end = bytes.size();
    else if (end > at && bytes[end - 1] == '\r')
        --end;
    bytes.replace(at, end - at, line);
}

class TableWindows : public EditorWindows {
protected:
    orvik::TMainForm *open(const char *sample, const SampleEdits &edits = {})
    {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        // The earlier job's side files go with it (its .pnt names its model).
        for (const QString &name : QDir(dir_.path()).entryList({QStringLiteral("S.*")}, QDir::Files))
            QFile::remove(path(name));
        DialogService::clearScript();
        return openSample(sample, QStringLiteral("S.EDF"), edits);
    }
    editors::EditorFrame *edit(orvik::TMainForm &f, const char *templ)
    {
        return qobject_cast<editors::EditorFrame *>(openFromMenu(f, templ));
    }
    void save(orvik::TMainForm &f)
    {
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
    }
    std::vector<std::string> jobLines() const { return textLines(readFile(QStringLiteral("S.EDF"))); }
    std::vector<std::string> linesOf(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const std::string &l : jobLines())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    std::string lineOf(const std::string &prefix) const
    {
        const std::vector<std::string> l = linesOf(prefix);
        return l.size() == 1 ? l.front() : std::string("<" + std::to_string(l.size()) + " lines>");
    }
    // Clicks the grid row that shows record number (column 0) n.
    static void pickRow(editors::EditorFrame *w, int n)
    {
        QAbstractItemView *grid = w->DataGrid();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex at = grid->model()->index(r, 0);
            if (grid->model()->data(at).toString().toInt() == n && r > 0) {
                clickCell(grid, r);
                break;
            }
        }
        ASSERT_EQ(w->RowRecordNo(w->CurRow()), n);
    }
    // Another window saved by its Close, Yes to "Save changes?": the clerk
    // window, its first clerk renamed OTHERWIN; the window w active again.
    void saveAnotherWindowByItsClose(orvik::TMainForm &f, QWidget *w)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        clickCell(clerk->DataGrid(), 0);
        controls::TEcrNameEdit *name = renameFirstClerk(clerk, QStringLiteral("OTHERWIN"));
        ASSERT_NE(name, nullptr);
        QTest::keyClick(name, Qt::Key_Tab);
        {
            BoxAnswers yes({QMessageBox::Yes});
            ASSERT_TRUE(clerk->parentWidget()->close());
            settle();
            EXPECT_EQ(yes.texts.size(), 1) << yes.texts.join(QLatin1Char('|')).toStdString();
        }
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            f.mdiArea()->setActiveSubWindow(sub);
        settle();
    }
    // The text of the grid cell under the heading in the row of record number n.
    static QString cellOf(editors::EditorFrame *w, const QString &heading, int n)
    {
        QAbstractItemModel *m = w->DataGrid()->model();
        int col = -1;
        for (int c = 0; c < m->columnCount() && col < 0; ++c)
            if (m->headerData(c, Qt::Horizontal).toString().trimmed() == heading)
                col = c;
        for (int r = 0; col >= 0 && r < m->rowCount(); ++r)
            if (m->data(m->index(r, 0)).toString().toInt() == n)
                return m->data(m->index(r, col)).toString().trimmed();
        return QStringLiteral("<none>");
    }
    // A click into the edit, everything selected, the keys typed.
    template <typename T> static T *typeInto(QWidget *w, const char *name, const QString &keys)
    {
        auto *e = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(e, nullptr) << name;
        if (!e)
            return nullptr;
        EXPECT_TRUE(e->isVisible()) << name;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        QTest::keyClicks(e, keys);
        return e;
    }
};

// A rate window writes back the fields it does not edit as they were read:
// on a layout of a name and two other fields a typed name leaves them in
// place and adds no value field; the rows left alone are written as read.
TEST_F(TableWindows, ARateWindowKeepsTheFieldsItDoesNotEdit)
{
    SampleEdits edits;
    edits.para = [](std::string &pam) { replaceLine(pam, "#0603,", "#0603,3824,0,16,5,N12_12:R3_4:F1_2:"); };
    edits.job = [](std::string &bytes) {
        replaceLine(bytes, "0603:1/", "0603:1/NRATE 1\tR0010/0020/0030\tF05");
        replaceLine(bytes, "0603:2/", "0603:2/NRATE 2\tR0011/0021/0031\tF06");
        replaceLine(bytes, "0603:3/", "0603:3/00000000000000000000000000000000");
    };
    orvik::TMainForm *f = open("ORV101.EDF", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<std::string> before = jobLines();
    editors::EditorFrame *w = edit(*f, "AEdit_PcntRate");
    ASSERT_NE(w, nullptr);
    pickRow(w, 1);
    typeInto<controls::TEcrNameEdit>(w, "RnameEdt", QStringLiteral("TEN OFF"));
    save(*f);
    std::vector<std::string> expected = before;
    for (std::string &l : expected)
        if (l.rfind("0603:1/", 0) == 0)
            l = "0603:1/NTEN OFF\tR0010/0020/0030\tF05";
    EXPECT_EQ(jobLines(), expected);

    // The sample's own layout: the rate typed is written in its digits.
    f = open("ORV101.EDF");
    const std::vector<std::string> sample = jobLines();
    w = edit(*f, "AEdit_PcntRate");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    typeInto<controls::TVornNumericEdit>(w, "NameEdt", QStringLiteral("12.50"));
    save(*f);
    expected = sample;
    for (std::string &l : expected)
        if (l.rfind("0603:2/", 0) == 0)
            l = "0603:2/001250";
    EXPECT_EQ(jobLines(), expected);
}

// A percentage rate of 10 and more is typed and written in the record's
// digits on both forms of the window (the look-up family on 203, the rate
// table on 210); the flags that follow stay as they were.
TEST_F(TableWindows, LargePercentageRatesAreTypedWholeAndCappedAt100)
{
    struct Case {
        const char *typed;
        const char *shown;
        const char *digits;
    };
    for (const char *sample : {"ORVK210.EDF", "ORVK203.EDF"}) {
        const bool family = std::string_view(sample) == "ORVK203.EDF";
        for (const Case &c : {Case{"12.50", "12.50", "001250"}, Case{"100", "100.00", "010000"},
                              Case{"150", "100.00", "010000"}}) {
            SCOPED_TRACE(std::string(sample) + " " + c.typed);
            orvik::TMainForm *f = open(sample);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            editors::EditorFrame *w = edit(*f, "AEdit_PcntRate");
            ASSERT_NE(w, nullptr);
            pickRow(w, 1);
            auto *rate = typeInto<controls::TVornNumericEdit>(w, family ? "RateEdit" : "NameEdt",
                                                              QString::fromLatin1(c.typed));
            ASSERT_NE(rate, nullptr);
            EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown));
            save(*f);
            EXPECT_EQ(lineOf("0603:1/"), std::string("0603:1/NRATE 1\tL") + c.digits + "\tF00/");
            EXPECT_EQ(lineOf("0603:2/"), "0603:2/NRATE 2\tL000000\tF00/");
        }
    }

    // A rate item of one digit: the key the edit has no room for is refused
    // with the beep, and the edit shows what is written.
    SampleEdits edits;
    edits.para = [](std::string &pam) { replaceLine(pam, "#0603,", "#0603,35,0,20,10,N16_16:L1_6:F1_2:"); };
    orvik::TMainForm *f = open("ORVK203.EDF", edits);
    ASSERT_NE(f, nullptr);
    editors::EditorFrame *w = edit(*f, "AEdit_PcntRate");
    ASSERT_NE(w, nullptr);
    pickRow(w, 1);
    DialogService::clearScript();
    auto *rate = typeInto<controls::TVornNumericEdit>(w, "RateEdit", QStringLiteral("12.50"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(DialogService::beeps(), 1);
    const QString shown = rate->text();
    EXPECT_EQ(shown, QStringLiteral("1.50"));
    save(*f);
    EXPECT_EQ(lineOf("0603:1/"), "0603:1/NRATE 1\tL000150\tF00/");
}

// The large tare table: without option 1170 the value shows one decimal
// less than its layout gives and is stored with one more digit; with the
// option every digit shows.
TEST_F(TableWindows, LargeTareIsTypedAndWrittenByTheTareRule)
{
    struct Case {
        const char *option;
        const char *typed;
        const char *written;
    };
    for (const Case &c : {Case{"%1170,", "12.3", "0610:1/01230"}, Case{"%1170,F11Pxxxxxxxx", "1.234", "0610:1/01234"}}) {
        SCOPED_TRACE(c.option);
        SampleEdits edits;
        edits.para = [&c](std::string &pam) { replaceLine(pam, "%1170,", c.option); };
        orvik::TMainForm *f = open("ORVK203.EDF", edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        editors::EditorFrame *w = edit(*f, "AEdit_TareTable");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Grid()->ColCount(), 2);
        pickRow(w, 1);
        auto *value = typeInto<controls::TVornNumericEdit>(w, "NameEdt", QString::fromLatin1(c.typed));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), QString::fromLatin1(c.typed));
        save(*f);
        EXPECT_EQ(lineOf("0610:1/"), c.written);
        EXPECT_EQ(lineOf("0610:2/"), "0610:2/00000");
    }
}

// Flash report times: the window shows the last line; the edit goes to it
// and to the lines that held the same times, the others keep their own.
TEST_F(TableWindows, FlashReportTimesKeepTheLinesOfTheirOwn)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        replaceLine(bytes, "5303:1/", "5303:1/T00/30/8/18");
        replaceLine(bytes, "5303:2/", "5303:2/T05/35/8/18");
        replaceLine(bytes, "5303:3/", "5303:3/T15/45/9/17");
        replaceLine(bytes, "5303:8/", "5303:8/T15/45/9/17");
    };
    orvik::TMainForm *f = open("ORVK203.EDF", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<std::string> before = linesOf("5303:");
    ASSERT_EQ(before.size(), 8u);
    editors::EditorFrame *w = edit(*f, "AEdit_TimeFlash");
    ASSERT_NE(w, nullptr);
    auto *minute = typeInto<QSpinBox>(w, "Val1", QStringLiteral("20"));
    ASSERT_NE(minute, nullptr);
    ASSERT_EQ(minute->value(), 20);
    save(*f);
    std::vector<std::string> expected = before;
    expected[2] = "5303:3/T20/45/9/17";
    expected[7] = "5303:8/T20/45/9/17";
    EXPECT_EQ(linesOf("5303:"), expected);

    // The sample's uniform block stays uniform.
    f = open("ORVK203.EDF");
    w = edit(*f, "AEdit_TimeFlash");
    ASSERT_NE(w, nullptr);
    typeInto<QSpinBox>(w, "Val1", QStringLiteral("20"));
    save(*f);
    const std::vector<std::string> uniform = linesOf("5303:");
    ASSERT_EQ(uniform.size(), 8u);
    for (size_t i = 0; i < uniform.size(); ++i)
        EXPECT_EQ(uniform[i], "5303:" + std::to_string(i + 1) + "/T20/0/0/0");
}

// A cheque column typed beyond its range is 46 at once: Send with the
// focus still in the edit writes 46 (item 2 is line 4 on the sample).
TEST_F(TableWindows, AChequeColumnBeyondItsRangeNeverReachesTheRecord)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Cheque");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    auto *column = typeInto<controls::TVornNumericEdit>(w, "ColumnEdt", QStringLiteral("60"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->text(), QStringLiteral("46"));
    ASSERT_TRUE(column->hasFocus());
    {
        NoBoxes any;   // the send itself fails here: no port opens, so no time-out is waited for
        qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty1;Com2=/nonexistent/tty2;Com3=/nonexistent/tty3;"
                                         "Com4=/nonexistent/tty4");
        auto *send = w->findChild<QToolButton *>(QStringLiteral("SendBtn"));
        ASSERT_NE(send, nullptr);
        QTest::mouseClick(send, Qt::LeftButton);
        QApplication::processEvents();
        qunsetenv("VARROW_SERIAL_DEVICES");
    }
    // What Send wrote, whether it still waits to be merged or to be sent.
    const std::string written = readFile(QStringLiteral("S.mod")) + readFile(QStringLiteral("S.sed"));
    EXPECT_EQ(written.find("0702:2/0460"), std::string::npos);
    EXPECT_NE(written.find("0702:2/0446"), std::string::npos) << written;
}

// Table Plan: unsaved tables of two locations, then another window saved by
// its Close and Yes: each stays on its table of its location, the window
// still on location 2 and table 3, and the save writes both beside the other
// window's clerk, every other line as it was.
TEST_F(TableWindows, TablePlanEditsOfTwoLocationsStayThroughAnotherWindowsSave)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_TablePlan");
    ASSERT_NE(w, nullptr);
    auto *location = w->findChild<QComboBox *>(QStringLiteral("TPlanLocCb"));
    ASSERT_NE(location, nullptr);
    ASSERT_GE(location->count(), 2);
    const QString table = QStringLiteral("TABLE PLAN");
    pickRow(w, 3);
    typeInto<controls::TVornNumericEdit>(w, "TPlanTblEdt", QStringLiteral("5"));
    QTest::mouseClick(location, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    location->setFocus();
    QTest::keyClick(location, Qt::Key_Down);
    ASSERT_EQ(location->currentIndex(), 1);
    pickRow(w, 3);
    ASSERT_EQ(cellOf(w, table, 3), QStringLiteral("0"));
    typeInto<controls::TVornNumericEdit>(w, "TPlanTblEdt", QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    saveAnotherWindowByItsClose(*f, w);
    EXPECT_EQ(location->currentIndex(), 1);
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), 3);
    EXPECT_EQ(cellOf(w, table, 3), QStringLiteral("7"));
    location->setFocus();
    QTest::keyClick(location, Qt::Key_Up);
    ASSERT_EQ(location->currentIndex(), 0);
    EXPECT_EQ(cellOf(w, table, 3), QStringLiteral("5"));
    EXPECT_TRUE(w->HasUnsavedEdits());
    save(*f);
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                               {"0612:3", testing_support::LineChange::Is("T5\tS0\tG0")},
                               {"0612:80", testing_support::LineChange::Is("T7\tS0\tG0")}}));
}

// Cheque Printing Format: the dot spacing, its record held in a box beside
// the grid, changed and not saved, then another window saved by its Close:
// the box still shows it, and the save writes it.
TEST_F(TableWindows, AnUnsavedChequeDotSpaceStaysThroughAnotherWindowsSave)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    ASSERT_EQ(lineOf("0702:8/"), "0702:8/0800");
    editors::EditorFrame *w = edit(*f, "AEdit_Cheque");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    auto *dot = typeInto<controls::TVornNumericEdit>(w, "DotSpcEdt", QStringLiteral("5"));
    ASSERT_NE(dot, nullptr);
    QTest::keyClick(dot, Qt::Key_Tab);
    saveAnotherWindowByItsClose(*f, w);
    EXPECT_EQ(dot->text().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), 2);
    save(*f);
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                               {"0702:8", testing_support::LineChange::Is("0500")}}));
}

// Key/Symbol Name of a kanji model, two records to a row: item 02's data
// typed and not saved, then another window saved by its Close. Item 02 still
// shows it and item 03 its own; a name typed on item 03 goes to record 5 and
// the save writes both records, every other line as it was.
TEST_F(TableWindows, AKeySymbolNamePairRowKeepsItsRecordsThroughAnotherWindowsSave)
{
    orvik::TMainForm *f = open("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_KySyName");
    ASSERT_NE(w, nullptr);
    const QString data = w->DataGrid()->model()->headerData(1, Qt::Horizontal).toString().trimmed();
    pickRow(w, 2);
    auto *name = typeInto<controls::TEcrNameEdit>(w, "NameEdt", QStringLiteral("PAIRTWO"));
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_Tab);
    saveAnotherWindowByItsClose(*f, w);
    EXPECT_EQ(cellOf(w, data, 2), QStringLiteral("PAIRTWO"));
    EXPECT_EQ(cellOf(w, data, 3), QString());
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), 2);
    pickRow(w, 3);
    typeInto<controls::TEcrNameEdit>(w, "NameEdt", QStringLiteral("FIVE"));
    save(*f);
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                               {"0401:3", testing_support::LineChange::Holds("PAIRTWO")},
                               {"0401:5", testing_support::LineChange::Holds("FIVE")}}));
}

// The clerk's name box after Ctrl+S with the caret in it: it holds the name
// without the blanks the job pads it with, so the letter typed next is taken;
// each save writes the name in the form the job's clerk names keep (unpadded
// on the kanji sample, padded on the classic one), and a letter past the
// field's room is refused with the word.
TEST_F(TableWindows, TheClerkNameBoxAfterASaveHoldsTheNameAndTheJobItsForm)
{
    struct Case {
        const char *sample;
        const char *saved, *savedAgain;
    };
    for (const Case &c : {Case{"ORVK203.EDF", "NTHIRD\t", "NTHIRDX\t"}, Case{"ORV101.EDF", "NTHIRD       \t", "NTHIRDX      \t"}}) {
        SCOPED_TRACE(c.sample);
        orvik::TMainForm *f = open(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        editors::EditorFrame *w = edit(*f, "AEdit_Clerk");
        ASSERT_NE(w, nullptr);
        pickRow(w, 3);
        auto *name = typeInto<controls::TEcrNameEdit>(w, "ClkNameEdt", QStringLiteral("THIRD"));
        ASSERT_NE(name, nullptr);
        {
            NoBoxes none;
            QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
            settle();
        }
        EXPECT_EQ(lineOf("7001:3/").substr(0, 7 + std::strlen(c.saved)), std::string("7001:3/") + c.saved);
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(name->text(), QStringLiteral("THIRD"));
        QTest::keyClicks(name, QStringLiteral("X"));
        EXPECT_EQ(name->text(), QStringLiteral("THIRDX"));
        EXPECT_EQ(f->statusPanel(2)->text(), QString());
        {
            NoBoxes none;
            QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
            settle();
        }
        EXPECT_TRUE(lines.Changed({{"7001:3", testing_support::LineChange::Holds(c.savedAgain)}}));
        EXPECT_EQ(lineOf("7001:3/").substr(0, 7 + std::strlen(c.savedAgain)), std::string("7001:3/") + c.savedAgain);
        // The field full, one letter more: refused with the word.
        name->selectAll();
        QTest::keyClicks(name, QString(name->MaxLength(), QLatin1Char('W')));
        QTest::keyClick(name, Qt::Key_Z);
        EXPECT_EQ(name->text(), QString(name->MaxLength(), QLatin1Char('W')));
        EXPECT_TRUE(f->statusPanel(2)->text().startsWith(QStringLiteral("Not taken"))) << f->statusPanel(2)->text().toStdString();
    }
}

// A record the job holds twice: the open names it, the clerk window shows its
// first line, and a save of the clerk leaves one line of it, the saved one,
// every other line as it was.
TEST_F(TableWindows, ARecordHeldTwiceIsNamedAndASaveLeavesOneLineOfIt)
{
    std::string bytes = sampleBytes("ORV101.EDF");
    if (bytes.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string twice = "7001:3/NDUPCLK3     \tR0033\tK00\tJ0000\tF00/00/00/\r\n";
    const size_t after = bytes.find("\n", bytes.find("7001:20/")) + 1;
    ASSERT_NE(after, std::string::npos);
    bytes.insert(after, twice);
    writeFile(QStringLiteral("S.EDF"), bytes);
    orvik::TMainForm &f = startForm();
    f.activateWindow();
    {
        BoxAnswers ok({QMessageBox::Ok});
        ASSERT_EQ(f.jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
        settle();
        ASSERT_EQ(ok.texts.size(), 1) << ok.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("7001:3"))) << ok.texts[0].toStdString();
    }
    editors::EditorFrame *w = edit(f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    pickRow(w, 3);
    auto *name = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("CLERK 3"));
    auto *code = typeInto<QLineEdit>(w, "SecretNoEdt", QStringLiteral("77"));
    ASSERT_NE(code, nullptr);
    QTest::keyClick(code, Qt::Key_Tab);
    save(f);
    const std::vector<std::string> three = linesOf("7001:3/");
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0], "7001:3/NCLERK 3     \tR0077\tK00\tJ0000\tF00/00/00/");
    std::vector<std::string> others = jobLines(), was = textLines(bytes);
    auto drop = [](std::vector<std::string> &l) { std::erase_if(l, [](const std::string &x) { return x.rfind("7001:3/", 0) == 0; }); };
    drop(others);
    drop(was);
    EXPECT_TRUE(others == was);
}

// A composition under way in the clerk's name box while the toolbar's Save
// writes the window's other edit: the box keeps its caret and composition
// (the commit lands where the user composed), and the grid stays scrolled
// where it was.
TEST_F(TableWindows, AToolbarSaveLeavesTheNameBoxCompositionAndTheGridScrollAlone)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(w->DataGrid());
    ASSERT_NE(grid, nullptr);
    pickRow(w, w->RowRecordNo(w->DataRowCount()));
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    const int scroll = grid->verticalScrollBar()->value();
    const int clerk = w->RowRecordNo(w->CurRow());
    auto *code = typeInto<QLineEdit>(w, "SecretNoEdt", QStringLiteral("77"));
    ASSERT_NE(code, nullptr);
    QTest::keyClick(code, Qt::Key_Tab);
    auto *name = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    name->setCursorPosition(2);
    const QString was = name->text();
    QInputMethodEvent compose(QStringLiteral("q"), {});
    QApplication::sendEvent(name, &compose);
    QToolButton *saveButton = nullptr;
    for (auto *b : f->findChildren<QToolButton *>())
        if (b->defaultAction() == f->action(QStringLiteral("AFile_Save")) && b->isVisible())
            saveButton = b;
    ASSERT_NE(saveButton, nullptr);
    {
        NoBoxes none;
        QTest::mouseClick(saveButton, Qt::LeftButton);
        settle();
    }
    EXPECT_NE(lineOf("7001:" + std::to_string(clerk) + "/").find("\tR0077"), std::string::npos);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(grid->verticalScrollBar()->value(), scroll);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("Q"));
    QApplication::sendEvent(name, &commit);
    EXPECT_EQ(name->text(), was.left(2) + QLatin1Char('Q') + was.mid(2));
}

// The quantity-discount table type stops at 6 on models without a limit
// parameter as on those with one, written in the field's two digits.
TEST_F(TableWindows, QuantityDiscountTypeStopsAt6)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = open(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = lineOf("7002:2/");
        editors::EditorFrame *w = edit(*f, "AEdit_QtyDiscount");
        ASSERT_NE(w, nullptr);
        pickRow(w, 2);
        auto *type = typeInto<controls::TVornNumericEdit>(w, "TypeEdt", QStringLiteral("9"));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->text(), QStringLiteral("06"));
        save(*f);
        // Left-filled to the field's two digits, as the layout K1_2 gives.
        std::string expected = before;
        expected.replace(expected.find("\tK00\t"), 5, "\tK06\t");
        EXPECT_EQ(lineOf("7002:2/"), expected);
    }
}

// Minutes typed above 59 become 59, hours above 24 make 24:00, in the
// price-level shift times and in the hourly report time zones.
TEST_F(TableWindows, TypedTimesTakeTheirLimitsAndNoMinuteNobodyTyped)
{
    struct Window {
        const char *templ;
        const char *edit;
    };
    struct Case {
        const char *typed;
        const char *shown;
    };
    for (const Window &win : {Window{"AEdit_TimePrice", "StartEdt"}, Window{"AEdit_TimeZone", "NameEdt"}}) {
        for (const Case &c : {Case{"0875", "08:59"}, Case{"2359", "23:59"}, Case{"2530", "24:00"},
                              Case{"0060", "00:59"}}) {
            SCOPED_TRACE(std::string(win.templ) + " " + c.typed);
            orvik::TMainForm *f = open("ORVK203.EDF");
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            editors::EditorFrame *w = edit(*f, win.templ);
            ASSERT_NE(w, nullptr);
            pickRow(w, 1);
            auto *e = w->findChild<controls::TEcrNameEdit *>(QLatin1String(win.edit));
            ASSERT_NE(e, nullptr);
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_Home);
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
            EXPECT_EQ(e->text(), QString::fromLatin1(c.shown));
            save(*f);
            std::string digits = c.shown;
            digits.erase(2, 1);
            const std::string line = std::string(win.templ) == "AEdit_TimePrice" ? lineOf("5301:1/") : lineOf("0708:1/");
            EXPECT_NE(line.find(digits), std::string::npos) << line;
        }
    }
}

// A time typed as people write it, over the whole box (Ctrl+A): with its
// colon, without it, with a one-digit hour. The colon typed where the colon
// stands steps over it; the saved line holds the time typed (25 hours are
// 24:00), and no other line changes.
TEST_F(TableWindows, TimesTypedWithOrWithoutTheirColonAreSavedAsTyped)
{
    struct Window {
        const char *sample;
        const char *templ;
        int row;
        const char *edit;
        const char *line;    // the record line of the row
        const char *before;  // its data around the time: before it
        const char *after;   // and after it
    };
    struct Case {
        const char *typed;
        const char *time;  // hhmm saved
    };
    const Window windows[] = {{"ORV101.EDF", "AEdit_TimeZone", 2, "NameEdt", "0708:2", "", ""},
                              {"ORVK203.EDF", "AEdit_TimeZone", 2, "NameEdt", "0708:2", "", ""},
                              {"ORVK203.EDF", "AEdit_TimePrice", 1, "StartEdt", "5301:1", "T", "/0000/"}};
    const Case cases[] = {{"07:30", "0730"}, {"7:30", "0730"}, {"0730", "0730"},
                          {"23:59", "2359"}, {"25", "2400"},  {"12:5", "1250"},
                          // One hour digit, then the colon: the hour is that digit.
                          {"1:30", "0130"},  {"2:30", "0230"}, {"0:45", "0045"}};
    for (const Window &win : windows) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(win.sample) + " " + win.templ + " " + c.typed);
            orvik::TMainForm *f = open(win.sample);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
            editors::EditorFrame *w = edit(*f, win.templ);
            ASSERT_NE(w, nullptr);
            pickRow(w, win.row);
            auto *e = w->findChild<controls::TEcrNameEdit *>(QLatin1String(win.edit));
            ASSERT_NE(e, nullptr);
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
            QTest::keyClick(e, Qt::Key_Tab);
            const std::string time = c.time;
            EXPECT_EQ(e->text().toStdString(), time.substr(0, 2) + ":" + time.substr(2));
            EXPECT_TRUE(lines.Saved([&] { save(*f); },
                                    {{win.line, testing_support::LineChange::Is(win.before + time + win.after)}}));
        }
    }
}

// Look-up contents: zero-padded empty values are empty; Add puts the PLU
// into the first free slot and the list keeps its width.
TEST_F(TableWindows, LookUpContentsAddIntoTheFirstEmptySlot)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = lineOf("7004:2/");
    ASSERT_NE(before.find("\tU00000000000040/00000000000050/00000000/"), std::string::npos) << before;
    editors::EditorFrame *w = edit(*f, "AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ContentEdt"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    auto *box = w->findChild<controls::TMultiColComboBox *>(QStringLiteral("PluNameCb"));
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->count(), 3);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), 3);
    auto *add = w->findChild<QToolButton *>(QStringLiteral("AddBtn"));
    ASSERT_NE(add, nullptr);
    list->setCurrentRow(-1);
    DialogService::clearScript();
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(DialogService::beeps(), 0);
    ASSERT_EQ(list->count(), 3);
    save(*f);
    const std::string after = lineOf("7004:2/");
    const size_t u = after.find("\tU");
    ASSERT_NE(u, std::string::npos) << after;
    std::vector<std::string> values;
    std::stringstream s(after.substr(u + 2));
    for (std::string v; std::getline(s, v, '/');)
        values.push_back(v);
    ASSERT_EQ(values.size(), 20u) << after;
    EXPECT_EQ(values[0], "00000000000040");
    EXPECT_EQ(values[1], "00000000000050");
    EXPECT_EQ(values[2].size(), 14u);
    EXPECT_NE(values[2], std::string(14, '0'));
    // The empty slots the Add did not touch stay as they were read.
    for (size_t i = 3; i < values.size(); ++i)
        EXPECT_EQ(values[i], "00000000") << i;
}

// Assorted Report on a register of two-digit report slots: in IRC mode the
// list offers no report whose number ("88" in front) the slot cannot take, so
// Add puts none in and the saved job converts; local reports are still added.
TEST_F(TableWindows, AssortedReportOffersOnlyReportsItsSlotsTake)
{
    orvik::TMainForm *f = open("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_EQ(lineOf("5401:2/"), "5401:2/W0/0/0/0/\tX0/0/0/0/\tZ00");
    editors::EditorFrame *w = edit(*f, "AEdit_AssortedReport");
    ASSERT_NE(w, nullptr);
    auto *box = w->findChild<QComboBox *>(QStringLiteral("ItemCb"));
    auto *add = w->findChild<QPushButton *>(QStringLiteral("AddBtn"));
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ContentEdt"));
    auto *ircRb = w->findChild<QRadioButton *>(QStringLiteral("IrcRb"));
    ASSERT_TRUE(box && add && list && ircRb);
    auto addFirst = [&] {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QTest::mouseClick(add, Qt::LeftButton);
    };
    pickRow(w, 2);
    QTest::mouseClick(ircRb, Qt::LeftButton);
    ASSERT_TRUE(ircRb->isChecked());
    EXPECT_EQ(box->count(), 0);
    addFirst();
    EXPECT_EQ(list->count(), 0);
    // Row 3 stays local: its reports fit.
    pickRow(w, 3);
    EXPECT_EQ(box->count(), 5);
    addFirst();
    EXPECT_EQ(list->count(), 1);
    save(*f);
    EXPECT_EQ(lineOf("5401:2/"), "5401:2/W0/0/0/0/\tX0/0/0/0/\tZ80");
    EXPECT_EQ(lineOf("5401:3/"), "5401:3/W12/0/0/0/\tX02/0/0/0/\tZ02");
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("S.EDF"))));
}

// Preset Tender Key Link To Media: an Edit menu entry where the model has
// record 212; a media chosen is written to the record.
TEST_F(TableWindows, MediaLinkOpensFromTheEditMenuAndWrites212)
{
    // A model without record 212 has no such entry.
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    bool found = false;
    std::function<void(QMenu *)> walk = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            if (auto *e = qobject_cast<job::TActionA *>(a); e && e->SrcName == QLatin1String("AEdit_MediaLink"))
                found = true;
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(f->menu(QStringLiteral("Menu_Edit")));
    EXPECT_FALSE(found);
    struct Case {
        const char *sample;
        const char *written;
    };
    for (const Case &c : {Case{"ORV101.EDF", "0212:1/02"}, Case{"ORV150.EDF", "0212:1/0002"}}) {
        SCOPED_TRACE(c.sample);
        f = open(c.sample);
        ASSERT_NE(f, nullptr);
        editors::EditorFrame *w = edit(*f, "AEdit_MediaLink");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->metaObject()->className(), std::string("editors::TEditMediaLinkForm"));
        pickRow(w, 1);
        auto *box = w->findChild<QComboBox *>(QStringLiteral("MediaLstCb"));
        ASSERT_NE(box, nullptr);
        ASSERT_GT(box->count(), 2);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), 2);
        save(*f);
        EXPECT_EQ(lineOf("0212:1/"), c.written);
        EXPECT_EQ(lineOf("0212:2/"), c.written == std::string("0212:1/02") ? "0212:2/00" : "0212:2/0000");
    }
}

// Tax table: a first tax amount refused while the exemption is 0 says why,
// and the sentence goes when the exemption is typed.
TEST_F(TableWindows, TaxTableSaysWhyTheFirstTaxAmountIsRefused)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Tax2");   // the sample's table 2 is off
    ASSERT_NE(w, nullptr);
    auto *note = w->findChild<QLabel *>(QStringLiteral("NoteLb"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    DialogService::clearScript();
    auto *first = typeInto<controls::TVornNumericEdit>(w, "FastTaxEdt", QStringLiteral("5"));
    ASSERT_NE(first, nullptr);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_GE(DialogService::beeps(), 1);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("Tax Exemption Limit Amount"))) << note->text().toStdString();
    // The edit shows the amount the table keeps, also once it is left.
    EXPECT_EQ(first->text(), QStringLiteral("0.00"));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(first->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(note->isVisible());
    typeInto<controls::TVornNumericEdit>(w, "ExemptionEdt", QStringLiteral("1"));
    EXPECT_FALSE(note->isVisible());
}

// A flag record of two bytes (0102 on every sample model): the boxes show its
// low byte and a tick changes that bit alone, the value keeping its width and
// its high byte; the rows nobody ticked are written as read, and the register
// receives what a job written by hand with those values sends.
TEST_F(TableWindows, AFlagTickKeepsTheOtherByteOfATwoByteValue)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        replaceLine(bytes, "0102:3/", "0102:3/1234");
        replaceLine(bytes, "0102:4/", "0102:4/00C1");
        replaceLine(bytes, "0102:5/", "0102:5/0000");
    };
    orvik::TMainForm *f = open("ORVK203.EDF", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    std::vector<std::string> expected = jobLines();
    editors::EditorFrame *w = edit(*f, "AEdit_EsfTable");
    ASSERT_NE(w, nullptr);
    auto *boxes = w->findChild<QListWidget *>(QStringLiteral("SysFlag"));
    ASSERT_NE(boxes, nullptr);
    const auto ticks = [boxes] {
        QString t;
        for (int i = 0; i < boxes->count(); ++i)
            t += boxes->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return t;
    };
    const auto pickFlag = [w](int n) {
        QAbstractItemView *grid = w->DataGrid();
        for (int r = 1; r < grid->model()->rowCount(); ++r)
            if (grid->model()->data(grid->model()->index(r, 0)).toString().toInt() == n)
                clickCell(grid, r);
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("TilFlgNoLb"))->text().toInt(), n);
    };
    struct Case {
        int flag;
        const char *shown;   // the boxes of the low byte, a first
        int bit;             // the box clicked
        const char *line;
    } cases[] = {
        {3, "..xx.x..", 0, "0102:3/12B4"},
        {4, "xx.....x", 7, "0102:4/00C0"},
        {5, "........", 1, "0102:5/0040"},
    };
    for (const Case &c : cases) {
        pickFlag(c.flag);
        EXPECT_EQ(ticks(), QLatin1String(c.shown)) << c.flag;
        tickListRow(boxes, c.bit);
        for (std::string &l : expected)
            if (l.rfind("0102:" + std::to_string(c.flag) + "/", 0) == 0)
                l = c.line;
    }
    save(*f);
    EXPECT_EQ(jobLines(), expected);

    // The same values written by hand into the sample.
    std::string hand = sampleBytes("ORVK203.EDF");
    for (const Case &c : cases)
        replaceLine(hand, std::string(c.line).substr(0, 7), c.line);
    writeFile(QStringLiteral("hand.EDF"), hand);
    const testing_support::JobConversion mine = testing_support::convertJob(path(QStringLiteral("S.EDF")));
    const testing_support::JobConversion byHand = testing_support::convertJob(path(QStringLiteral("hand.EDF")));
    EXPECT_EQ(mine.result, 0);
    EXPECT_EQ(byHand.result, 0);
    EXPECT_FALSE(mine.sent.isEmpty());
    EXPECT_EQ(mine.sent, byHand.sent);
}

// Clicks the keys on the combo range keypad when it comes up, then OK.
class RangeKeysAnswer : public DialogAnswer {
public:
    explicit RangeKeysAnswer(QStringList keys) : keys_(std::move(keys)) {}

private:
    void tick() override
    {
        auto *pad = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (done_ || !pad || !pad->isVisible() || pad->objectName() != QLatin1String("TEditCBRangeForm"))
            return;
        done_ = true;
        for (const QString &k : keys_)
            QTest::mouseClick(pad->findChild<QPushButton *>(k), Qt::LeftButton);
        QTest::mouseClick(pad->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    }
    QStringList keys_;
};

// The combo range takes the lowest PLU its pattern covers: "x0" and "0x0"
// cover PLUs 10 to 90 and find PLU 10 (code 0 is no PLU), "1x" and "xx" find
// PLU 10 too, "2x5" and "x5" cover none of the sample's PLUs and say so. The
// patterns are saved as the keypad fills them, to the code's width; the
// row's empty slots and every other line stay as they were.
TEST_F(TableWindows, ComboRangeFindsTheLowestPluItsPatternCovers)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_Combo");
    ASSERT_NE(w, nullptr);
    pickRow(w, 3);
    auto *contents = w->findChild<QListWidget *>(QStringLiteral("ContentEdt"));
    ASSERT_NE(contents, nullptr);
    struct Case {
        const char *pattern;
        QStringList keys;
        const char *shown;   // the entry added; nullptr: "PLU not found"
    } cases[] = {
        {"x0", {"RngBtn", "Btn0"}, "000000000000x0   PLU 10"},
        {"0x0", {"Btn0", "RngBtn", "Btn0"}, "000000000000x0   PLU 10"},
        {"1x", {"Btn1", "RngBtn"}, "0000000000001x   PLU 10"},
        {"xx", {"RngBtn", "RngBtn"}, "000000000000xx   PLU 10"},
        {"2x5", {"Btn2", "RngBtn", "Btn5"}, nullptr},
        {"x5", {"RngBtn", "Btn5"}, nullptr},
    };
    for (const Case &c : cases) {
        const int before = contents->count();
        RangeKeysAnswer pad(c.keys);
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("RangeBtn")), Qt::LeftButton);
        EXPECT_TRUE(pad.done()) << c.pattern;
        if (c.shown) {
            ASSERT_EQ(contents->count(), before + 1) << c.pattern;
            EXPECT_EQ(contents->item(before)->text(), QLatin1String(c.shown)) << c.pattern;
            EXPECT_EQ(ok.texts, QStringList()) << c.pattern;
        } else {
            EXPECT_EQ(contents->count(), before) << c.pattern;
            EXPECT_EQ(ok.texts, QStringList{QStringLiteral("PLU not found")}) << c.pattern;
        }
    }
    std::string empty;
    for (int slot = 4; slot < 10; ++slot)
        empty += "00000000/";
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{"7008:3", testing_support::LineChange::Is(
                                                                "NCOMBO 3\tF00/\tU000000000000?0/000000000000?0/"
                                                                "0000000000001?/000000000000?\?/" + empty)}}));
}

// Digits alone typed into an edit box that shows an amount are whole units
// in every window: the recyclable-PLU editor's price and a table's amount
// read 12 as 12.00 and 1250 as 1250.00, and 12.5 as 12.50, as the PLU panes
// do; the saved lines hold those amounts.
TEST_F(TableWindows, DigitsAloneAreWholeUnitsInEveryAmountEdit)
{
    struct Case {
        const char *typed, *shown, *price, *amount;  // the R.PLU price field, the tender amount's digits
    };
    for (const Case &c : {Case{"12", "12.00", "P001200", "00001200"}, Case{"1250", "1250.00", "P125000", "00125000"},
                          Case{"12.5", "12.50", "P001250", "00001250"}}) {
        SCOPED_TRACE(c.typed);
        orvik::TMainForm *f = open("ORV101.EDF");
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        editors::EditorFrame *rplu = edit(*f, "AEdit_RPlu");
        ASSERT_NE(rplu, nullptr);
        clickCell(rplu->DataGrid(), 1);  // record 2's row
        auto *price = typeInto<controls::TVornNumericEdit>(rplu, "Price1Edt", QString::fromLatin1(c.typed));
        ASSERT_NE(price, nullptr);
        QTest::keyClick(price, Qt::Key_Tab);
        EXPECT_EQ(price->text(), QString::fromLatin1(c.shown));
        editors::EditorFrame *tender = edit(*f, "AEdit_MedaAmount");
        ASSERT_NE(tender, nullptr);
        pickRow(tender, 1);
        auto *amount = typeInto<controls::TVornNumericEdit>(tender, "NameEdt", QString::fromLatin1(c.typed));
        ASSERT_NE(amount, nullptr);
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.shown));
        save(*f);
        EXPECT_EQ(lineOf("7003:2/"), std::string("7003:2/NR.PLU 2     \t") + c.price + "\tL00/00\tF00/");
        EXPECT_EQ(lineOf("0502:1/"), std::string("0502:1/") + c.amount);
    }
}

// Delete of the whole look-up table (a classic register's) rebuilds the send
// file without its look-up lines; a send file marked read-only is rebuilt all
// the same (its folder decides) and the save says nothing.
TEST_F(TableWindows, DeletingTheLookUpTableRebuildsASendFileMarkedReadOnly)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_FALSE(linesOf("7004:").empty());
    const std::string kept = "7001:1/NSENT\tR0001";
    writeFile(QStringLiteral("S.sed"), lineOf("7004:2/") + "\r\n" + kept + "\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("S.sed"))).constData(), 0444), 0);
    editors::EditorFrame *w = edit(*f, "AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    auto *del = w->findChild<QToolButton *>(QStringLiteral("DeleteBtn"));
    ASSERT_NE(del, nullptr);
    {
        BoxAnswers yes({QMessageBox::Yes});
        QTest::mouseClick(del, Qt::LeftButton);
        EXPECT_TRUE(yes.done());
    }
    save(*f);
    EXPECT_TRUE(linesOf("7004:").empty());
    const std::string sent = readFile(QStringLiteral("S.sed"));
    EXPECT_EQ(sent.find("7004:"), std::string::npos) << sent;
    EXPECT_NE(sent.find(kept + "\r\n"), std::string::npos) << sent;
}

}  // namespace
}  // namespace apptest

