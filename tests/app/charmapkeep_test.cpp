// The character maps changed while the name windows are open, on copies of
// the bundled samples: the map windows opened from the Options menu and their
// cells typed into, then another field of a named record edited in the still
// open PLU and Clerk windows and the job saved. A name nobody edited keeps
// the bytes it was read with, whatever the map now says of them.
#include "editorwindows.h"
#include "gridinput.h"
#include "mapcells.h"
#include "otherorvik.h"
#include "pluwindowinput.h"
#include "../common/recordchange.h"

#include "app/core/jobtables.h"
#include "app/job/editorbase.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/multicolcombobox.h"
#include "controls/strcolgrid.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <set>
#include <sstream>

#include <sys/stat.h>

namespace apptest {
namespace {

using testing_support::RecordChange;

class CharMapKeep : public OtherOrvikWindows {
protected:
    void TearDown() override
    {
        OtherOrvikWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
    // The sample's bytes with each text replaced (each must be there).
    static SampleEdits replacing(std::vector<std::pair<std::string, std::string>> texts)
    {
        SampleEdits edits;
        edits.job = [texts = std::move(texts)](std::string &bytes) {
            for (const auto &[from, to] : texts) {
                const size_t at = bytes.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                bytes.replace(at, from.size(), to);
            }
        };
        return edits;
    }
    // The map window the Options action opens, driven by drive, then OK.
    void withMap(orvik::TMainForm &f, const char *action, const char *dialog,
                 const std::function<void(QDialog *, controls::TStrColGrid *)> &drive)
    {
        withDialog(dialog, [&] { f.action(QLatin1String(action))->trigger(); }, [&](QDialog *d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            auto *grid = d->findChild<controls::TStrColGrid *>();
            ASSERT_NE(grid, nullptr);
            drive(d, grid);
            if (d->isVisible())
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        });
    }
    std::string line(const QString &name, const std::string &prefix) const
    {
        const auto l = lines(name, prefix);
        return l.empty() ? std::string() : l.front();
    }
    // The record's name field "N..." up to the next tab.
    static std::string nameField(const std::string &l)
    {
        const size_t at = l.find("\tN");
        const size_t from = at == std::string::npos ? l.find("/N") : at;
        if (from == std::string::npos)
            return {};
        return l.substr(from + 2, l.find('\t', from + 2) - from - 2);
    }
    // In the PLU window: the cell of the column headed heading in the row of
    // the PLU whose code cell reads code, retyped through its cell editor.
    static void retypePluCell(job::EditorBase *plu, const QString &heading, const QString &code, const QString &text)
    {
        auto *grid = qobject_cast<controls::TCustomStringGrid *>(plu->DataGrid());
        ASSERT_NE(grid, nullptr);
        int row = -1;
        for (int c = 0; c < grid->ColCount() && row < 0; ++c)
            row = rowHolding(grid, c, code);
        ASSERT_GT(row, 0) << code.toStdString();
        const int col = columnHeaded(grid, heading);
        ASSERT_GT(col, 0) << heading.toStdString();
        clickGridCell(grid, col, row);
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Another job (written as jobBytes) opened beside a damaged map file
    // (mapBytes): the open names the file and what is wrong with it (word).
    orvik::TMainForm &openWithDamagedMap(const QString &job, const std::string &jobBytes, const QString &map,
                                         const std::string &mapBytes, const char *word)
    {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        writeFile(map, mapBytes);
        writeFile(job, jobBytes);
        orvik::TMainForm &f = startForm();
        f.activateWindow();
        BoxAnswers ok({QMessageBox::Ok});
        EXPECT_EQ(f.jobs()->OpenJob(path(job)), 0);
        EXPECT_EQ(ok.texts.size(), 1);
        const QString said = ok.texts.value(0);
        EXPECT_TRUE(said.contains(map)) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(word))) << said.toStdString();
        return f;
    }
    // The first clerk's secret code retyped in the clerk window.
    static void retypeFirstClerkCode(job::EditorBase *clerk, const QString &code)
    {
        clickCell(clerk->DataGrid(), 0);
        auto *edit = clerk->findChild<QLineEdit *>(QStringLiteral("SecretNoEdt"));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

// ECR Character Map on the large sample: PLU 3 and clerk 1 hold the register
// code 81 (the N with tilde); with the PLU and Clerk windows open the map's
// cell of code 81 becomes e acute. PLU 3's name for the kitchen printer and
// clerk 1's secret code are edited and the job saved: the names keep code
// 81, the caption and key lines of PLU 3 are as they were.
TEST_F(CharMapKeep, ASingleByteMapChangeLeavesTheNamesOfOpenWindowsAsRead)
{
    const SampleEdits edits = replacing({{"R00000000000030\tNPLU 3\t", "R00000000000030\tN\x81" "andu\t"},
                                         {"7001:1/NCLERK 1", "7001:1/NZo\x81 1  "}});
    const QString job = QStringLiteral("M203.EDF");
    orvik::TMainForm *f = openSample("ORVK203.EDF", job, edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(job);
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);

    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        ASSERT_EQ(grid->Cells(7, 2), QString::fromUtf8("\xc3\x91"));   // code 81
        retypeMapCell(grid, 7, 2, QString::fromUtf8("\xc3\xa9"));
        EXPECT_EQ(grid->Cells(7, 2), QString::fromUtf8("\xc3\xa9"));
    });
    ASSERT_EQ(readFile(QStringLiteral("M203.ecm"))[0x81 - 32], '\xE9');

    plu->activateWindow();
    retypePluCell(plu, QStringLiteral("PLU Name for KP"), QStringLiteral("00000000000030"), QStringLiteral("KP3"));
    clerk->activateWindow();
    retypeFirstClerkCode(clerk, QStringLiteral("77"));
    f->action(QStringLiteral("AFile_Save"))->trigger();

    const std::string plu3 = line(job, "9010:R00000000000030\t");
    EXPECT_TRUE(plu3.find("\tnKP3") != std::string::npos) << plu3;   // the edit is saved
    EXPECT_EQ(nameField(plu3), "\x81" "andu");
    const std::string clerk1 = line(job, "7001:1/");
    EXPECT_TRUE(clerk1.find("R0077") != std::string::npos) << clerk1;
    EXPECT_EQ(clerk1.substr(0, 15), "7001:1/NZo\x81 1  ");
    for (const char *code : {"9011:", "5107:"}) {
        std::string was, now;
        for (const std::string &l : lines(job, code))
            now += l + "\n";
        std::istringstream in(before);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(code, 0) == 0) {
                l.pop_back();
                was += l + "\n";
            }
        EXPECT_EQ(now, was) << code;
    }

    // A second edit of the same records, saved again: still the bytes read.
    plu->activateWindow();
    retypePluCell(plu, QStringLiteral("PLU Name for KP"), QStringLiteral("00000000000030"), QStringLiteral("KP33"));
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(nameField(line(job, "9010:R00000000000030\t")), "\x81" "andu");
}

// Windows whose records are one text field, the sample of a single-byte map: record 1 of
// the Supplementary Message and of the Key/Symbol Name holds code 81; with
// record 2 of each typed and not saved, code 81 becomes e acute in the map.
// Each window shows record 1 anew, still as its bytes; the save writes the
// two typed records and nothing else.
TEST_F(CharMapKeep, AnUnsavedNameAndAMapChangeLeaveTheOtherOneFieldRecordsAsTheyAre)
{
    const SampleEdits edits = replacing({{"0405:1/                ", "0405:1/M\x81LLER          "},
                                         {"0401:1/          ", "0401:1/K\x81        "}});
    const QString job = QStringLiteral("M203.EDF");
    orvik::TMainForm *f = openSample("ORVK203.EDF", job, edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(job));
    std::vector<job::EditorBase *> windows;
    for (const char *templ : {"AEdit_SuppMess", "AEdit_KySyName"}) {
        job::EditorBase *w = openFromMenu(*f, templ);
        ASSERT_NE(w, nullptr) << templ;
        clickCell(w->DataGrid(), 1);
        auto *name = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
        ASSERT_NE(name, nullptr);
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("ABC"));
        QTest::keyClick(name, Qt::Key_Tab);
        ASSERT_TRUE(w->HasUnsavedEdits());
        windows.push_back(w);
    }
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        ASSERT_EQ(grid->Cells(7, 2), QString::fromUtf8("\xc3\x91"));   // code 81
        retypeMapCell(grid, 7, 2, QString::fromUtf8("\xc3\xa9"));
    });
    for (job::EditorBase *w : windows) {
        const QAbstractItemModel *m = w->DataGrid()->model();
        EXPECT_EQ(m->data(m->index(0, 1)).toString().trimmed().left(2), QString::fromUtf8("\xc3\xa9").prepend(
                                                                           w == windows[0] ? QLatin1Char('M') : QLatin1Char('K')));
        EXPECT_EQ(m->data(m->index(1, 1)).toString().trimmed(), QStringLiteral("ABC"));
        EXPECT_TRUE(w->HasUnsavedEdits());
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    settle();
    EXPECT_TRUE(lines.Changed({{"0405:2", testing_support::LineChange::Is("ABC" + std::string(29, ' '))},
                               {"0401:2", testing_support::LineChange::Is("ABC" + std::string(13, ' '))}}));
}

// Kanji map on the kanji sample under the Shift-JIS code page: PLU 10 and
// clerk 1 are named with the register's kanji code B0 A1 (entry 0); with
// the windows open entry 0 becomes another kanji. The other field edited
// and saved: the names keep B0 A1.
TEST_F(CharMapKeep, AKanjiMapChangeLeavesTheNamesOfOpenWindowsAsRead)
{
    useShiftJisWithShippedKanji();
    const SampleEdits edits = replacing({{"R00000000000010\tNPLU 1\t", "R00000000000010\tN\xB0\xA1" "X\t"},
                                         {"7001:1/NCLERK 1", "7001:1/N\xB0\xA1" "Y    "}});
    const QString job = QStringLiteral("K210.EDF");
    orvik::TMainForm *f = openSample("ORVK210.EDF", job, edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);

    const QString other = QString::fromUtf8("\xe6\xbc\xa2");   // a kanji of the code page the table holds nowhere
    withMap(*f, "AOption_Kanji", "KanjiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        ASSERT_EQ(grid->CellBytes(1, 2), "\x88\x9F");   // entry 0
        retypeMapCell(grid, 1, 2, other);
        EXPECT_EQ(grid->Cells(1, 2), other);
    });
    ASSERT_EQ(readFile(QStringLiteral("K210.kcm")).substr(0, 2), common::EncodeText(other));

    plu->activateWindow();
    retypePluCell(plu, QStringLiteral("PLU Name for KP"), QStringLiteral("00000000000010"), QStringLiteral("KP1"));
    clerk->activateWindow();
    retypeFirstClerkCode(clerk, QStringLiteral("77"));
    f->action(QStringLiteral("AFile_Save"))->trigger();

    const std::string plu10 = line(job, "9010:R00000000000010\t");
    EXPECT_TRUE(plu10.find("\tnKP1") != std::string::npos) << plu10;
    EXPECT_EQ(nameField(plu10), "\xB0\xA1" "X");
    const std::string clerk1 = line(job, "7001:1/");
    EXPECT_TRUE(clerk1.find("R0077") != std::string::npos) << clerk1;
    EXPECT_EQ(clerk1.substr(0, 11), "7001:1/N\xB0\xA1" "Y");
}

// Damaged character maps beside a copy of the large sample: each is named at
// the open and the model's own table kept (the names read as themselves);
// PLU 1's name for the kitchen printer edited and saved, PLU 1's name, its
// caption and key lines keep their bytes.
TEST_F(CharMapKeep, ADamagedMapIsNamedAtTheOpenAndTheBuiltInTableKept)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    std::string random(225, '\0');
    unsigned seed = 7;
    for (char &c : random)
        c = char((seed = seed * 1103515245u + 12345u) >> 16);
    std::string builtIn(225, '\0');
    {
        const auto t = orvik::BuiltInEcrCharTable(203);
        builtIn.assign(t.begin(), t.end());
    }
    struct Case {
        const char *name;
        std::string bytes;
        const char *word;
    };
    const Case cases[] = {{"all zero bytes", std::string(225, '\0'), "no character"},
                          {"random bytes", random, "no character"},
                          {"cut to a third", builtIn.substr(0, 75), "75 bytes"},
                          {"empty", std::string(), "0 bytes"},
                          {"a control character in one entry", builtIn.substr(0, 40) + '\x1B' + builtIn.substr(41),
                           "code 72"}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString job = QStringLiteral("D%1.EDF").arg(++n);
        const QString ecm = QStringLiteral("D%1.ecm").arg(n);
        orvik::TMainForm &f = openWithDamagedMap(job, sample, ecm, c.bytes, c.word);
        EXPECT_EQ(std::string(orvik::jobTables().Chars.EcrCharTable.begin(), orvik::jobTables().Chars.EcrCharTable.end()),
                  builtIn);

        job::EditorBase *plu = openFromMenu(f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        retypePluCell(plu, QStringLiteral("PLU Name for KP"), QStringLiteral("00000000000010"), QStringLiteral("KP1"));
        f.action(QStringLiteral("AFile_Save"))->trigger();
        const std::string plu1 = line(job, "9010:R00000000000010\t");
        EXPECT_TRUE(plu1.find("\tnKP1") != std::string::npos) << plu1;
        EXPECT_EQ(nameField(plu1), "PLU 1");
        for (const char *code : {"9011:", "5107:"}) {
            std::string was, now;
            for (const std::string &l : lines(job, code))
                now += l + "\n";
            std::istringstream in(sample);
            for (std::string l; std::getline(in, l);)
                if (l.rfind(code, 0) == 0) {
                    l.pop_back();
                    was += l + "\n";
                }
            EXPECT_EQ(now, was) << code;
        }
        EXPECT_EQ(readFile(ecm), c.bytes);   // the damaged file stays for the user to look at
    }
}

// A map window whose file another program wrote while it was open asks
// before its OK replaces it: No leaves the file as written outside (and the
// job reads it), Yes writes the window's map and keeps what the file holds
// past the table.
TEST_F(CharMapKeep, AMapChangedOnDiskIsNotReplacedWithoutAQuestion)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("C101.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    std::string outside(225, '\0');
    {
        const auto t = orvik::BuiltInEcrCharTable(101);
        outside.assign(t.begin(), t.end());
    }
    outside[160 - 32] = '\xE9';   // code 160 (marked) is e acute
    // The keyboard window keeps its key symbols past the table.
    const std::string symbols("\x05\x02\x03 A Arial", 11);
    outside += symbols;
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
        QFile::remove(path(QStringLiteral("C101.ecm")));
        BoxAnswers asked({answer});
        withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
            retypeMapCell(grid, 9, 2, QString::fromUtf8("\xc3\xbf"));   // code 161: y with diaeresis
            writeFile(QStringLiteral("C101.ecm"), outside);
        });
        ASSERT_EQ(asked.texts.size(), 1);
        EXPECT_TRUE(asked.texts[0].contains(QLatin1String("changed on disk"))) << asked.texts[0].toStdString();
        const std::string now = readFile(QStringLiteral("C101.ecm"));
        if (answer == QMessageBox::No) {
            EXPECT_EQ(now, outside);
            EXPECT_EQ(orvik::jobTables().Chars.EcrCharTable[160 - 32], 0xE9);
        } else {
            ASSERT_EQ(now.size(), 225u + symbols.size());
            EXPECT_EQ(now.substr(225), symbols);
            EXPECT_EQ(now[161 - 32], '\xFF');
            // As the window found the map when it opened: no file, the built-in table.
            EXPECT_EQ(uint8_t(now[160 - 32]), orvik::BuiltInEcrCharTable(101)[160 - 32]);
        }
    }
}

// The kanji sample open read-only (another orvik holds it): both map windows
// show the maps, a cell typed into and OK write nothing into the job's folder,
// and the job's maps stay as read.
TEST_F(CharMapKeep, TheMapWindowsOfAReadOnlyJobWriteNothing)
{
    const std::string sample = sampleBytes("ORVK210.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    useShiftJisWithShippedKanji();
    std::string dat;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat));
    writeFile(QStringLiteral("TWO.EDF"), sample);
    writeFile(QStringLiteral("TWO.kcm"), dat);
    {
        const auto t = orvik::BuiltInEcrCharTable(210);
        writeFile(QStringLiteral("TWO.ecm"), std::string(t.begin(), t.end()));
    }
    if (!startOther(path(QStringLiteral("TWO.EDF"))))
        GTEST_SKIP() << "no second orvik to hold the job";
    orvik::TMainForm &f = activeForm();
    openFromFileMenu(f, path(QStringLiteral("TWO.EDF")), {QMessageBox::Yes});
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    const auto before = jobFilesIn(dir_.path(), {QString()});
    const auto table = orvik::jobTables().Chars.EcrCharTable;
    const std::string kanji = orvik::jobTables().Chars.KanjiTable();

    withMap(f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        clickMapCell(grid, 7, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_FALSE(grid->EditorMode());
        auto *box = d->findChild<controls::TEcrNameEdit *>(QStringLiteral("DwChar"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());
    });
    withMap(f, "AOption_Kanji", "KanjiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        clickMapCell(grid, 1, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_FALSE(grid->EditorMode());
        enterText(grid, TextRoute::Typed, QString::fromUtf8("\xe6\xbc\xa2"));
    });
    EXPECT_EQ(changedFiles(before, jobFilesIn(dir_.path(), {QString()})), QStringList());
    EXPECT_EQ(orvik::jobTables().Chars.EcrCharTable, table);
    EXPECT_EQ(orvik::jobTables().Chars.KanjiTable(), kanji);
}

// An editor window that counts how often it is told to show the job anew.
class CountingEditor : public job::EditorBase {
public:
    using job::EditorBase::EditorBase;
    int shown = 0;
    void WriteModData() override {}
    void ShowJobAsItStands() override { ++shown; }
};

// The open windows are told to show the job anew after a map window's OK
// that changed the map, and only then: not after Cancel, not after an OK
// that left the map as it was.
TEST_F(CharMapKeep, EveryOpenWindowShowsTheJobAnewAfterAMapChange)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S101.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const job::EditorClass *cls = job::FindEditorClass("TEditPluForm");
    ASSERT_NE(cls, nullptr);
    auto *w = new CountingEditor(*f->jobs(), *cls, nullptr);
    f->mdiArea()->addSubWindow(w)->show();
    ASSERT_TRUE(f->jobs()->EditorWindows().contains(w));

    withDialog("AsciiTableForm", [&] { f->action(QStringLiteral("AOption_Ascii"))->trigger(); }, [&](QDialog *d) {
        retypeMapCell(d->findChild<controls::TStrColGrid *>(), 9, 2, QString::fromUtf8("\xc3\xbf"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("CanBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(w->shown, 0);
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *, controls::TStrColGrid *) {});
    EXPECT_EQ(w->shown, 0);
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        retypeMapCell(grid, 9, 2, QString::fromUtf8("\xc3\xbf"));   // code 161, marked: y with diaeresis
    });
    EXPECT_EQ(w->shown, 1);
    EXPECT_EQ(orvik::jobTables().Chars.EcrToPcText("\xA1"), "\xFF");
}

// The kanji sample under Shift-JIS whose .kcm is empty, cut short or holds
// a control byte: named at the open and the program's kanji table used. PLU
// 10's name (entry 0 and X) shows as its kanji; End, A, Return in its cell
// and another PLU's kitchen printer name edited, then saved: PLU 10's name
// keeps its kanji and gains the A, PLU 20's name keeps its bytes, the
// caption and key lines change only where they hold the new name.
TEST_F(CharMapKeep, ADamagedKanjiMapIsNamedAtTheOpenAndTheProgramsTableUsed)
{
    std::string sample = sampleBytes("ORVK210.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    for (auto [from, to] : {std::pair<std::string, std::string>{"R00000000000010\tNPLU 1\t", "R00000000000010\tN\xB0\xA1" "X\t"},
                            {"R00000000000020\tNPLU 2\t", "R00000000000020\tN\xB0\xA2" "Y\t"}}) {
        const size_t at = sample.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        sample.replace(at, from.size(), to);
    }
    useShiftJisWithShippedKanji();
    std::string dat;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat));
    ASSERT_EQ(dat.size(), 376u);
    std::string controlByte = dat;
    controlByte.replace(6, 2, std::string("\x00\x00", 2));
    struct Case {
        const char *name;
        std::string bytes;
        const char *word;
    };
    const Case cases[] = {{"empty", std::string(), "0 bytes"},
                          {"cut short", dat.substr(0, 100), "100 bytes"},
                          {"a control byte in entry 3", controlByte, "entry 3"}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString job = QStringLiteral("K%1.EDF").arg(++n);
        const QString kcm = QStringLiteral("K%1.kcm").arg(n);
        orvik::TMainForm &f = openWithDamagedMap(job, sample, kcm, c.bytes, c.word);
        EXPECT_EQ(orvik::jobTables().Chars.KanjiTable(), dat);

        job::EditorBase *plu = openFromMenu(f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *grid = qobject_cast<controls::TCustomStringGrid *>(plu->DataGrid());
        ASSERT_NE(grid, nullptr);
        const int row = rowHolding(grid, 1, QStringLiteral("00000000000010"));
        const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
        ASSERT_GT(row, 0);
        ASSERT_GT(name, 0);
        EXPECT_EQ(grid->Cells(name, row), QString::fromUtf8("\xe4\xba\x9c" "X"));
        const RecordChange before(path(job));
        clickGridCell(grid, name, row);
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("A"));
        QTest::keyClick(editor, Qt::Key_Return);
        retypePluCell(plu, QStringLiteral("PLU Name for KP"), QStringLiteral("00000000000020"), QStringLiteral("KP2"));
        f.action(QStringLiteral("AFile_Save"))->trigger();

        EXPECT_EQ(nameField(line(job, "9010:R00000000000010\t")), "\xB0\xA1" "XA");
        const std::string plu20 = line(job, "9010:R00000000000020\t");
        EXPECT_EQ(nameField(plu20), "\xB0\xA2" "Y");
        EXPECT_NE(plu20.find("\tnKP2"), std::string::npos) << plu20;
        // Every other line as it was; the caption and key lines that changed hold the new name.
        const auto was = before.Before(), now = before.Now();
        for (const auto &[key, data] : now) {
            if (key == "9010:R00000000000010" || key == "9010:R00000000000020")
                continue;
            const auto it = was.find(key);
            if (it != was.end() && it->second == data)
                continue;
            EXPECT_TRUE((key.rfind("9011:", 0) == 0 || key.rfind("5107:", 0) == 0)
                        && data.find("\xB0\xA1" "XA") != std::string::npos)
                << key << ": " << data;
        }
        EXPECT_EQ(now.size(), was.size());
        EXPECT_EQ(readFile(kcm), c.bytes);   // the damaged file stays for the user to look at
    }
}

// Look Up PLU open on the kanji sample, its contents and PLU choice list
// showing PLU 10's kanji name: the kanji map's entry of that kanji changed.
// Both show the name through the new map, and so they do after the window
// is closed and opened again.
TEST_F(CharMapKeep, LookUpPluShowsItsNamesThroughTheNewMap)
{
    useShiftJisWithShippedKanji();
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const std::string from = "R00000000000010\tNPLU 1\t";
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), "R00000000000010\tN\xB0\xA1" "X\t");
    };
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("L210.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString was = QString::fromUtf8("\xe4\xba\x9c" "X");   // entry 0 as the shipped table has it
    const QString other = QString::fromUtf8("\xe6\xbc\xa2");
    const QString now = other + QStringLiteral("X");
    auto names = [](job::EditorBase *w) {
        QStringList shown;
        auto *list = kid<QListWidget>(w, "ContentEdt");
        shown << (list->count() > 0 ? list->item(0)->text() : QString());
        auto *box = kid<controls::TMultiColComboBox>(w, "PluNameCb");
        for (int r = 0; r < box->count(); ++r)
            if (box->model()->index(r, 0).data().toString() == QLatin1String("00000000000010"))
                shown << box->model()->index(r, 1).data().toString();
        return shown;
    };
    job::EditorBase *lookup = openFromMenu(*f, "AEdit_Lookup");
    ASSERT_NE(lookup, nullptr);
    QStringList shown = names(lookup);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(was)) << shown[0].toStdString();
    EXPECT_EQ(shown[1], was);

    withMap(*f, "AOption_Kanji", "KanjiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        retypeMapCell(grid, 1, 2, other);
    });
    QApplication::processEvents();
    for (const char *when : {"open", "opened again"}) {
        SCOPED_TRACE(when);
        shown = names(lookup);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].startsWith(now)) << shown[0].toStdString();
        EXPECT_EQ(shown[1], now);
        closeEditorWindows(*f);
        QApplication::processEvents();
        lookup = openFromMenu(*f, "AEdit_Lookup");
        ASSERT_NE(lookup, nullptr);
    }
}

// Another program rewrites a map file while the job is open: the map window
// opened then shows the file as it is, its OK without an edit leaves the file
// as it is (not even written again) and the job takes it. A window edited
// while the file changed under it asks before its OK replaces the file; No
// leaves the other program's file.
TEST_F(CharMapKeep, AMapWindowShowsTheFileAsItNowIsAndWritesOnlyAnEdit)
{
    useShiftJisWithShippedKanji();
    std::string dat;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat));
    writeFile(QStringLiteral("W210.kcm"), dat);
    {
        const auto t = orvik::BuiltInEcrCharTable(210);
        writeFile(QStringLiteral("W210.ecm"), std::string(t.begin(), t.end()));
    }
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("W210.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto inode = [this](const QString &name) {
        struct stat st {};
        return ::stat(QFile::encodeName(path(name)).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Map {
        const char *what, *action, *dialog, *file;
        int col, row;                // the cell of the entry the other program changes
        std::string outside;         // the file it writes
        std::string code, pc;        // the register's code of that entry and the PC bytes it now stands for
    };
    std::string kanji = dat;
    kanji.replace(10, 2, "\x8A\xBF");   // entry 5
    std::string ecr = readFile(QStringLiteral("W210.ecm"));
    ecr[161 - 32] = '\xB1';             // code 161
    const Map maps[] = {{"kanji map", "AOption_Kanji", "KanjiTableForm", "W210.kcm", 1, 7, kanji, "\xB0\xA6", "\x8A\xBF"},
                        {"ECR map", "AOption_Ascii", "AsciiTableForm", "W210.ecm", 9, 2, ecr, "\xA1", "\xB1"}};
    for (const Map &m : maps) {
        SCOPED_TRACE(m.what);
        const QString file = QLatin1String(m.file);
        writeFile(file, m.outside);
        const auto written = inode(file);
        NoBoxes none;
        withMap(*f, m.action, m.dialog, [&](QDialog *, controls::TStrColGrid *grid) {
            EXPECT_EQ(grid->CellBytes(m.col, m.row), m.pc);
        });
        EXPECT_EQ(none.texts, QStringList());
        EXPECT_EQ(readFile(file), m.outside);
        EXPECT_EQ(inode(file), written);
        EXPECT_EQ(orvik::jobTables().Chars.EcrToPcText(m.code), m.pc);
    }

    // Edited while another program writes the kanji map: asked, No keeps theirs.
    const std::string theirs = dat;
    BoxAnswers asked({QMessageBox::No});
    withMap(*f, "AOption_Kanji", "KanjiTableForm", [&](QDialog *, controls::TStrColGrid *grid) {
        retypeMapCell(grid, 1, 3, QString::fromUtf8("\xe4\xba\x9c"));   // entry 1
        writeFile(QStringLiteral("W210.kcm"), theirs);
    });
    ASSERT_EQ(asked.texts.size(), 1);
    EXPECT_TRUE(asked.texts[0].contains(QLatin1String("changed on disk"))) << asked.texts[0].toStdString();
    EXPECT_EQ(readFile(QStringLiteral("W210.kcm")), theirs);
    EXPECT_EQ(orvik::jobTables().Chars.KanjiTable(), theirs);
}

// The PLU windows of both families at 1366 x 768, opened from the Edit menu
// on a copy of the sample whose PLU B is named with characters of the map.
class CharMapPluKeep : public CharMapKeep {
protected:
    CharMapPluKeep() { screen_ = QSize(1366, 768); }
};

// PLU A's name typed and not saved; a map cell that PLU B's name uses
// changed in the map window: the still open PLU window shows B's name through
// the new map, in its grid and in its name box, and takes End and a letter
// there (the box shows the name without the blanks the job pads it with).
// The save writes B's name as the bytes it had plus the letter, in the form
// the job keeps it. A's name typed again and another cell of B's name
// changed: an Excel Export of the window imported back changes no PLU, and
// the save writes A's edit alone.
TEST_F(CharMapPluKeep, APluWindowHoldingAnEditShowsItsNamesThroughTheNewMap)
{
    struct MapCell {
        int col, row;
        QString now;   // what the cell becomes
    };
    struct Case {
        const char *what, *sample;
        QString job;
        bool kanji;
        const char *action, *dialog;
        std::string codeA, codeB, recordB, nameB;   // nameB: B's name field as the sample is edited to hold it
        MapCell first, second;
    };
    const Case cases[] = {
        {"kanji", "ORVK210.EDF", QStringLiteral("K210.EDF"), true, "AOption_Kanji", "KanjiTableForm",
         "00000000000020", "00000000000090", "9010:R00000000000090",
         "\xB0\xA6\xB0\xA2\xB0\xA2\xB0\xA3\xB0\xA6\xB0\xA4" "9",
         {1, 7, QString::fromUtf8("\xe6\xbc\xa2")}, {1, 3, QString::fromUtf8("\xe6\xa3\xae")}},
        {"classic", "ORV101.EDF", QStringLiteral("C101.EDF"), false, "AOption_Ascii", "AsciiTableForm", "000010",
         "000030", "9001:R000030", "PLU 3       ", {4, 6, QString::fromUtf8("\xc3\x9e")},
         {4, 1, QString::fromUtf8("\xc3\x90")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        if (c.kanji)
            useShiftJisWithShippedKanji();
        else
            writeFile(QStringLiteral("orvik.ini"), "[Option]\r\nCodePage=windows-1252\r\n");
        const std::string keyB = c.recordB + "\tN";
        const SampleEdits edits = c.kanji ? replacing({{keyB + "PLU 9\tnPLU 9", keyB + c.nameB + "\tnPLU 9"}}) : SampleEdits{};
        orvik::TMainForm *f = openSample(c.sample, c.job, edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        ASSERT_EQ(nameField(line(c.job, c.recordB + "\t")), c.nameB);
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *grid = qobject_cast<controls::TCustomStringGrid *>(plu->DataGrid());
        ASSERT_NE(grid, nullptr);
        const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
        ASSERT_GT(name, 0);
        const int rowB = rowHolding(grid, 1, QString::fromStdString(c.codeB));
        ASSERT_GT(rowB, 0);
        auto *box = kid<controls::TEcrNameEdit>(plu, "PluNameEdt");
        // A map cell changed: B's name shows through the new map at once.
        QString shownB = grid->Cells(name, rowB).trimmed();
        auto change = [&](const MapCell &m) {
            QString was;
            withMap(*f, c.action, c.dialog, [&](QDialog *, controls::TStrColGrid *map) {
                was = map->Cells(m.col, m.row);
                retypeMapCell(map, m.col, m.row, m.now);
            });
            ASSERT_FALSE(was.isEmpty());
            ASSERT_TRUE(shownB.contains(was)) << shownB.toStdString() << " / " << was.toStdString();
            shownB.replace(was, m.now);
            QApplication::processEvents();
            EXPECT_EQ(grid->Cells(name, rowB).trimmed(), shownB);
        };

        const RecordChange first(path(c.job));
        plu->activateWindow();
        retypePluCell(plu, QStringLiteral("PLU Name"), QString::fromStdString(c.codeA), QStringLiteral("AFIRST"));
        change(c.first);
        EXPECT_EQ(grid->Cells(name, rowHolding(grid, 1, QString::fromStdString(c.codeA))), QStringLiteral("AFIRST"));
        plu->activateWindow();
        clickGridCell(grid, name, rowB);
        EXPECT_EQ(box->text(), shownB);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral("A"));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->text(), shownB + QStringLiteral("A"));
        f->action(QStringLiteral("AFile_Save"))->trigger();
        settle();
        // B's bytes and the letter, padded where the job pads its names.
        std::string savedB = c.nameB.substr(0, c.nameB.find_last_not_of(' ') + 1) + "A";
        if (c.nameB.back() == ' ')
            savedB.resize(c.nameB.size(), ' ');
        // A caption line as it was, or one of a name saved.
        auto captionOf = [](const RecordChange &job, std::vector<std::string> names) {
            std::set<std::string> was;
            for (const auto &[key, data] : job.Before())
                was.insert(data);
            return LineChange{"as it was, or a caption of a name saved", [was, names](const std::string &d) {
                                  return was.count(d) > 0 || std::any_of(names.begin(), names.end(), [&](const std::string &n) {
                                             return d.find(n) != std::string::npos;
                                         });
                              }};
        };
        const LineChange captions = captionOf(first, {"AFIRST", savedB.substr(0, 4)});
        const std::string recordA = c.recordB.substr(0, 6) + c.codeA;
        EXPECT_TRUE(first.Changed({{c.recordB, LineChange::Holds("N" + savedB + "\t")},
                                   {recordA, LineChange::Holds("NAFIRST")},
                                   {"9011:*", captions},
                                   {"5107:*", captions}}));
        EXPECT_EQ(nameField(line(c.job, c.recordB + "\t")), savedB);

        // Another edit held, another cell of B's name changed; the export
        // imported back and saved: the edit alone is written.
        const RecordChange second(path(c.job));
        plu->activateWindow();
        retypePluCell(plu, QStringLiteral("PLU Name"), QString::fromStdString(c.codeA), QStringLiteral("AGAIN"));
        shownB += QStringLiteral("A");
        change(c.second);
        const QString sheet = path(QStringLiteral("%1.xlsx").arg(QLatin1String(c.what)));
        {
            FileDialogAnswer file(sheet);
            QTest::mouseClick(kid<QToolButton>(plu, "ExportBtn"), Qt::LeftButton);
            ASSERT_TRUE(file.done());
        }
        {
            FileDialogAnswer file(sheet);
            MatchingAnswer matching;
            AnyBox boxes;
            QTest::mouseClick(kid<QToolButton>(plu, "ImportBtn"), Qt::LeftButton);
            ASSERT_TRUE(file.done());
            EXPECT_TRUE(matching.done());
        }
        EXPECT_EQ(grid->Cells(name, rowHolding(grid, 1, QString::fromStdString(c.codeB))).trimmed(), shownB);
        f->action(QStringLiteral("AFile_Save"))->trigger();
        settle();
        const LineChange again = captionOf(second, {"AGAIN"});
        EXPECT_TRUE(second.Changed({{recordA, LineChange::Holds("NAGAIN")},
                                    {"9011:*", again},
                                    {"5107:*", again}}));
    }
}

}  // namespace
}  // namespace apptest
