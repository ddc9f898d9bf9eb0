// Names with register codes the character table does not map (shown as "?")
// in the windows that write whole tables: saved again with their own bytes
// when another record is edited; a typed character the code page lacks is
// refused. On copies of the bundled samples, opened from the Edit menu.
#include "editorwindows.h"
#include "textroutes.h"
#include "../common/recordchange.h"

#include "common/codepage.h"
#include "controls/ecrnameedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <sstream>

namespace apptest {
namespace {

class NameWindows : public EditorWindows {
protected:
    // "Caf", 0xE9, " cr", 0xE8, "me".
    const std::string name_ = "Caf\xE9 cr\xE8me";

    // The job's bytes with the data of the line starting with prefix replaced
    // by name_, padded with blanks to the length it had.
    SampleEdits renamed(const std::string &prefix, std::size_t skip = 0)
    {
        return {[this, prefix, skip](std::string &bytes) {
                    const std::size_t at = bytes.find("\n" + prefix);
                    ASSERT_NE(at, std::string::npos) << prefix;
                    const std::size_t from = at + 1 + prefix.size() + skip;
                    const std::size_t end = bytes.find_first_of("\t\r\n", from);
                    std::string data = name_;
                    data.resize(std::max(end - from, data.size()), ' ');
                    bytes.replace(from, end - from, data);
                },
                {}};
    }
    static std::string lineWith(const std::string &bytes, const std::string &prefix)
    {
        std::istringstream in(bytes);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0)
                return l.substr(0, l.find('\r'));
        return {};
    }
    // Clicks the row, types text at the end of the name edit and sends the key of
    // a character no code page of these registers holds: one beep, the text kept.
    static void typeName(job::EditorBase *w, int row, const char *edit, const QString &text)
    {
        clickCell(w->DataGrid(), row);
        auto *e = w->findChild<controls::TEcrNameEdit *>(QLatin1String(edit));
        ASSERT_NE(e, nullptr) << edit;
        ASSERT_TRUE(e->isVisible());
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        ASSERT_EQ(e->text().trimmed(), text);
        const QString typed = e->text();
        const int beeps = DialogService::beeps();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
        QApplication::sendEvent(e, &release);
        EXPECT_EQ(e->text(), typed);
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
        clickCell(w->DataGrid(), row + 1);
    }
};

TEST_F(NameWindows, ASupplementaryMessageKeepsItsBytesWhenAnotherIsTyped)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("M.EDF"), renamed("0405:1/"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string first = lineWith(readFile(QStringLiteral("M.EDF")), "0405:1/");
    ASSERT_NE(first.find(name_), std::string::npos);
    job::EditorBase *w = openFromMenu(*f, "AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    typeName(w, 1, "NameEdt", QStringLiteral("Tea"));
    f->action(QStringLiteral("AFile_Save"))->trigger();
    const std::string saved = readFile(QStringLiteral("M.EDF"));
    EXPECT_EQ(lineWith(saved, "0405:1/"), first);
    const std::string second = lineWith(saved, "0405:2/");
    EXPECT_EQ(second.rfind("0405:2/Tea", 0), 0u) << second;
    EXPECT_EQ(second.find('?'), std::string::npos) << second;
}

TEST_F(NameWindows, ARecyclablePluNameKeepsItsBytesWhenAnotherIsTyped)
{
    // Record 1's name field ("N" after the record number).
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("R.EDF"), renamed("7003:1/", 1));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string first = lineWith(readFile(QStringLiteral("R.EDF")), "7003:1/");
    ASSERT_NE(first.find("N" + name_), std::string::npos) << first;
    job::EditorBase *w = openFromMenu(*f, "AEdit_RPlu");
    ASSERT_NE(w, nullptr);
    typeName(w, 1, "NameEdt", QStringLiteral("Tea"));
    f->action(QStringLiteral("AFile_Save"))->trigger();
    const std::string saved = readFile(QStringLiteral("R.EDF"));
    EXPECT_EQ(lineWith(saved, "7003:1/"), first);
    const std::string second = lineWith(saved, "7003:2/");
    EXPECT_EQ(second.rfind("7003:2/NTea", 0), 0u) << second;
    EXPECT_EQ(second.find('?'), std::string::npos) << second;
}

TEST_F(NameWindows, AClerkNameKeepsItsBytesWhenAnotherIsTyped)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("K.EDF"), renamed("7001:1/", 1));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string first = lineWith(readFile(QStringLiteral("K.EDF")), "7001:1/");
    ASSERT_NE(first.find("N" + name_), std::string::npos) << first;
    job::EditorBase *w = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    typeName(w, 1, "ClkNameEdt", QStringLiteral("Tea"));
    f->action(QStringLiteral("AFile_Save"))->trigger();
    const std::string saved = readFile(QStringLiteral("K.EDF"));
    EXPECT_EQ(lineWith(saved, "7001:1/"), first);
    const std::string second = lineWith(saved, "7001:2/");
    EXPECT_EQ(second.rfind("7001:2/NTea", 0), 0u) << second;
    EXPECT_EQ(second.find('?'), std::string::npos) << second;
}

// An empty message row of the shipped samples holds its record's blanks: a
// click into the row's Data box and typing there (no selection first) puts
// the text in, saved padded with blanks to the record's width as the samples
// hold their names; every other line is saved as it was read.
TEST_F(NameWindows, AnEmptyMessageRowTakesTypedText)
{
    for (const auto &[sample, width] : {std::pair{"ORV101.EDF", 16u}, std::pair{"ORVK210.EDF", 32u}}) {
        SCOPED_TRACE(sample);
        const QString job = QStringLiteral("T%1.EDF").arg(QLatin1String(sample).mid(3, 4));
        orvik::TMainForm *f = openSample(sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = readFile(job);
        ASSERT_EQ(lineWith(before, "0405:1/"), "0405:1/" + std::string(width, ' '));
        job::EditorBase *w = openFromMenu(*f, "AEdit_SuppMess");
        ASSERT_NE(w, nullptr);
        clickCell(w->DataGrid(), 0);  // the first record's row
        auto *e = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
        ASSERT_NE(e, nullptr);
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        QTest::keyClicks(e, QStringLiteral("THANK YOU"));
        EXPECT_EQ(e->text(), QStringLiteral("THANK YOU"));
        clickCell(w->DataGrid(), 1);
        f->action(QStringLiteral("AFile_Save"))->trigger();
        std::string typed = "THANK YOU";
        typed.resize(width, ' ');
        std::string expected = before;
        expected.replace(expected.find("\n0405:1/") + 8, width, typed);
        const std::string saved = readFile(job);
        EXPECT_EQ(lineWith(saved, "0405:1/"), "0405:1/" + typed);
        EXPECT_TRUE(saved == expected) << "a line besides 0405:1 changed";
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// A user's name takes no more than its field, however many blanks are typed
// before it: the saved job converts. (The name edit took the whole record's
// length, name and password, before.)
TEST_F(NameWindows, AUserNameTakesNoMoreThanItsField)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("U.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_UName");
    ASSERT_NE(w, nullptr);
    clickCell(w->DataGrid(), 1);
    auto *e = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, QString(20, QLatin1Char(' ')));
    EXPECT_LE(e->Bytes().size(), 16u) << e->Bytes();
    f->action(QStringLiteral("AFile_Save"))->trigger();
    const std::string line = lineWith(readFile(QStringLiteral("U.EDF")), "0422:1/");
    ASSERT_EQ(line.rfind("0422:1/N", 0), 0u) << line;
    EXPECT_LE(line.find('\t') - 8, 16u) << line;
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("U.EDF"))));
}

// The field of a record line that leads with letter: after the record's
// "/" or after a TAB, up to the next TAB.
std::string nameFieldOf(const std::string &line, char letter)
{
    for (std::size_t at = line.find_first_of("/\t"); at != std::string::npos; at = line.find('\t', at + 1))
        if (at + 1 < line.size() && line[at + 1] == letter)
            return line.substr(at + 2, line.find('\t', at + 1) - at - 2);
    return {};
}

// The name box of a window on the page that shows it.
controls::TEcrNameEdit *nameBoxShown(job::EditorBase *w, const char *name)
{
    auto *e = w->findChild<controls::TEcrNameEdit *>(QLatin1String(name));
    if (!e)
        return nullptr;
    for (QWidget *p = e->parentWidget(); p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            for (int page = 0; page < tabs->count(); ++page)
                if (tabs->widget(page)->isAncestorOf(e))
                    tabs->setCurrentIndex(page);
    return e;
}

// A name the job keeps padded with blanks to its field, shown in its window's
// name box: the box shows it without the blanks, takes End and two letters,
// and the save writes the name with the letters in the width it had. The PLU
// windows' both names (the kitchen printer's name padded as an import on the
// kanji models wrote it), the Recyclable PLU window's and the Clerk window's.
TEST_F(NameWindows, APaddedNameTakesEndAndLettersInItsBox)
{
    struct Case {
        const char *sample, *entry, *box;
        std::string record;   // the line's start
        char letter;
        std::string padFrom, padTo;   // the sample edited so ("" : as shipped)
    };
    const Case cases[] = {
        {"ORV101.EDF", "AEdit_PLU", "PluNameEdt", "9001:R000020\t", 'N', "", ""},
        {"ORVK210.EDF", "AEdit_PLU", "PluNameEdt2", "9010:R00000000000020\t", 'n', "\tnPLU 2\t",
         "\tnPLU 2" + std::string(11, ' ') + "\t"},
        {"ORV101.EDF", "AEdit_RPlu", "NameEdt", "7003:2/", 'N', "", ""},
        {"ORV101.EDF", "AEdit_Clerk", "ClkNameEdt", "7001:2/", 'N', "", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.box);
        const QString job = QStringLiteral("P%1.EDF").arg(++n);
        SampleEdits edits;
        if (!c.padFrom.empty())
            edits.job = [&c](std::string &bytes) {
                const std::size_t at = bytes.find(c.padFrom, bytes.find(c.record));
                ASSERT_NE(at, std::string::npos);
                bytes.replace(at, c.padFrom.size(), c.padTo);
            };
        orvik::TMainForm *f = openSample(c.sample, job, edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string was = nameFieldOf(lineWith(readFile(job), c.record), c.letter);
        ASSERT_EQ(was.back(), ' ') << was;
        const std::string name = was.substr(0, was.find_last_not_of(' ') + 1);
        job::EditorBase *w = openFromMenu(*f, c.entry);
        ASSERT_NE(w, nullptr);
        clickCell(w->DataGrid(), 1);
        controls::TEcrNameEdit *e = nameBoxShown(w, c.box);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(e->text().toStdString(), name);
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, QStringLiteral("XY"));
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(e->text().toStdString(), name + "XY");
        const testing_support::RecordChange job_(path(job));
        std::string saved = name + "XY";
        saved.resize(std::max(saved.size(), was.size()), ' ');
        const std::string key = c.record.substr(0, c.record.size() - 1);
        EXPECT_TRUE(job_.Saved([&] { f->action(QStringLiteral("AFile_Save"))->trigger(); },
                                {{key, testing_support::LineChange::Holds(std::string(1, c.letter) + saved)},
                                 {"9011:*", testing_support::LineChange::Any()},
                                 {"5107:*", testing_support::LineChange::Any()}}));
        EXPECT_EQ(nameFieldOf(lineWith(readFile(job), c.record), c.letter), saved);
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// A clerk or media name with a character past ASCII, typed, pasted or
// committed by the input method into its box: saved in the form the job
// keeps its names in, without blanks after it where the job keeps them so
// (the large samples), padded to the field where it pads them (the classic).
TEST_F(NameWindows, ANamePastAsciiTakesTheFormTheJobKeepsItsNamesIn)
{
    struct Case {
        const char *sample, *entry, *box, *record;
        QString name;
        TextRoute route;
        bool kanji;
        std::size_t padded;   // the field's width where the job pads its names, else 0
    };
    const QString mueller = QString::fromUtf8("M\xc3\x9cLLER");   // a letter both series' maps hold
    const QString kanji = QString::fromUtf8("\xe4\xba\x9c\xe5\x94\x96");   // the register's first two kanji
    const Case cases[] = {
        {"ORVK203.EDF", "AEdit_Clerk", "ClkNameEdt", "7001:2/", mueller, TextRoute::Typed, false, 0},
        {"ORVK203.EDF", "AEdit_Media", "MdaNameEdt", "5001:2/", mueller, TextRoute::Pasted, false, 0},
        {"ORVK210.EDF", "AEdit_Clerk", "ClkNameEdt", "7001:2/", kanji, TextRoute::Committed, true, 0},
        {"ORV101.EDF", "AEdit_Clerk", "ClkNameEdt", "7001:2/", mueller, TextRoute::Typed, false, 12},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.entry);
        if (c.kanji)
            useShiftJisWithShippedKanji();
        else
            writeFile(QStringLiteral("orvik.ini"), "[Option]\r\nCodePage=windows-1252\r\n");
        const QString job = QStringLiteral("A%1.EDF").arg(++n);
        orvik::TMainForm *f = openSample(c.sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, c.entry);
        ASSERT_NE(w, nullptr);
        clickCell(w->DataGrid(), 1);
        controls::TEcrNameEdit *e = nameBoxShown(w, c.box);
        ASSERT_NE(e, nullptr);
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        enterText(e, c.route, c.name);
        QTest::keyClick(e, Qt::Key_Tab);
        ASSERT_EQ(e->text(), c.name);
        const testing_support::RecordChange job_(path(job));
        f->action(QStringLiteral("AFile_Save"))->trigger();
        const std::string name = nameFieldOf(lineWith(readFile(job), c.record), 'N');
        ASSERT_FALSE(name.empty());
        // Every character of it in register codes: one byte a letter, two a kanji.
        EXPECT_EQ(name.find_last_not_of(' ') + 1, std::size_t(c.kanji ? 4 : 6)) << name;
        if (c.padded) {
            EXPECT_EQ(name.size(), c.padded) << name;
            EXPECT_EQ(name.back(), ' ') << name;
        } else {
            EXPECT_NE(name.back(), ' ') << name;
        }
        const std::string key(c.record, std::strlen(c.record) - 1);
        EXPECT_TRUE(job_.Changed({{key, testing_support::LineChange::Holds("N" + name + "\t")}}));
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
}

// Alt and a letter or a digit that no menu and no control of the window
// claims, typed in a name box (the PLU, clerk, customer and media names of
// both register families) or a number box with its text selected, as Alt and
// a label's letter leave it, or in a grid's cell opened with F2: the box keeps
// its text, and the save that follows leaves the job as it was. (Alt+S and
// Alt+X made a PLU's name "sx".)
TEST_F(NameWindows, AnAltChordNoneClaimsTypesNothingIntoABox)
{
    struct Case {
        const char *sample, *templ, *box;
    };
    const Case cases[] = {
        {"ORV101.EDF", "AEdit_PLU", "PluNameEdt"},         {"ORVK210.EDF", "AEdit_PLU", "PluNameEdt"},
        {"ORV101.EDF", "AEdit_Clerk", "ClkNameEdt"},       {"ORVK210.EDF", "AEdit_Clerk", "ClkNameEdt"},
        {"ORV101.EDF", "AEdit_CustomerFile", "NameEdt"},   {"ORVK210.EDF", "AEdit_CustomerFile", "NameEdt"},
        {"ORV101.EDF", "AEdit_Media", "MdaNameEdt"},       {"ORV101.EDF", "AEdit_RPlu", "Price1Edt"},
        // The grid's cell opened with F2 (Ctrl+Home, Right: the PLU's name for KP).
        {"ORVK210.EDF", "AEdit_PLU", nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ + " " + (c.box ? c.box : "cell"));
        const QString job = QStringLiteral("ALT%1.EDF").arg(++n);
        orvik::TMainForm *f = openSample(c.sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = readFile(job);
        job::EditorBase *w = openFromMenu(*f, c.templ);
        ASSERT_NE(w, nullptr);
        clickCell(w->DataGrid(), 0);
        QWidget *box = nullptr;
        std::function<QString()> text;
        if (c.box) {
            auto *line = w->findChild<QLineEdit *>(QLatin1String(c.box));
            ASSERT_TRUE(line && line->isVisible() && line->isEnabled());
            QTest::mouseClick(line, Qt::LeftButton);
            line->selectAll();
            box = line;
            text = [line] { return line->text(); };
        } else {
            QWidget *grid = w->DataGrid();
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClick(grid, Qt::Key_F2);
            auto *cell = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
            ASSERT_TRUE(cell && grid->isAncestorOf(cell)) << "F2 opened no cell";
            box = cell;
            text = [cell] { return cell->toPlainText(); };
        }
        const QString shown = text();
        ASSERT_FALSE(shown.isEmpty());
        const int beeps = DialogService::beeps();
        for (const Qt::Key key : {Qt::Key_S, Qt::Key_X, Qt::Key_5}) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QApplication::processEvents();
            EXPECT_EQ(text(), shown) << "Alt+" << QKeySequence(key).toString().toStdString();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        EXPECT_EQ(DialogService::beeps(), beeps);
        if (!c.box)
            QTest::keyClick(box, Qt::Key_Return);
        f->action(QStringLiteral("AFile_Save"))->trigger();
        settle();
        EXPECT_TRUE(readFile(job) == before) << "the save changed the job";
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

}  // namespace
}  // namespace apptest
