// The character map editors opened from the Options menu over copies of the
// bundled samples: keys typed into the real grid, and the map files read
// back after OK.
#include "editorwindows.h"
#include "textroutes.h"

#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "controls/strcolgrid.h"

#include <QLabel>
#include <QSpinBox>
#include <QPushButton>

namespace apptest {
namespace {

class CharMapWindows : public EditorWindows {
protected:
    // The cell of register code 127, the double-width mark.
    static constexpr int TAsciiCol = 6, TAsciiRow = 16;
    void TearDown() override
    {
        EditorWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
    static void clickCell(controls::TStrColGrid *grid, int col, int row)
    {
        const QRect r = grid->CellRect(col, row);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, r.center()));
    }
    // The map dialog the Options menu's action opens, driven by drive.
    void withMap(orvik::TMainForm &f, const char *action, const char *dialog,
                 const std::function<void(QDialog *, controls::TStrColGrid *)> &drive)
    {
        withDialog(dialog, [&] { f.action(QLatin1String(action))->trigger(); }, [&](QDialog *d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            auto *grid = d->findChild<controls::TStrColGrid *>();
            ASSERT_NE(grid, nullptr);
            drive(d, grid);
        });
    }
    static void ok(QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton); }
};

// ECR Character Map on the classic sample: "K" clicked, Q typed (nothing
// opens, nothing changes), then the cell editor opened with Enter and Q typed
// (the cell keeps "K"); OK writes nothing.
TEST_F(CharMapWindows, SingleByteMapIgnoresKeysInFilledCells)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("C101.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        clickCell(grid, 3, 12);   // register code 75, "K"
        ASSERT_EQ(grid->Cells(3, 12), QStringLiteral("K"));
        QTest::keyClick(grid, Qt::Key_Q);
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_EQ(grid->Cells(3, 12), QStringLiteral("K"));
        QTest::keyClick(grid, Qt::Key_Return);
        if (QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr) {
            QTest::keyClick(editor, Qt::Key_Q);
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        EXPECT_EQ(grid->Cells(3, 12), QStringLiteral("K"));
        ok(d);
    });
    // Nothing was edited: nothing is written, and code 75 is still K.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("C101.ecm"))));
    EXPECT_EQ(orvik::jobTables().Chars.EcrToPcText("K"), "K");
}

// ECR Character Map on the large sample: the Double width character box
// refuses, by every route, a character a cell of the table stands for ("A",
// which would turn every A of every name into the mark) and one the code page
// lacks (an emoji, a full-width letter): a beep, the box keeps its mark, and
// OK leaves the .ecm as it was; the status bar's word says which of the two
// it was. A character no cell holds is taken and written.
TEST_F(CharMapWindows, DoubleWidthBoxRefusesACharacterTheTableHoldsOrTheCodePageLacks)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("M203.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    std::string ecm;
    {
        const auto t = orvik::BuiltInEcrCharTable(203);
        ecm.assign(t.begin(), t.end());
    }
    writeFile(QStringLiteral("M203.ecm"), ecm);
    ASSERT_EQ(ecm.size(), 225u);
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        auto *box = d->findChild<controls::TEcrNameEdit *>(QStringLiteral("DwChar"));
        ASSERT_NE(box, nullptr);
        const QString mark = box->text();
        ASSERT_EQ(mark.size(), 1);
        auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
        ASSERT_NE(status, nullptr);
        struct Refused {
            const char *text, *word;
        };
        const Refused refused[] = {{"A", "a cell of the table already holds the character"},
                                   {"\xf0\x9f\x8d\x8c", "the register cannot hold"},
                                   {"\xef\xbc\xa1", "the register cannot hold"}};
        for (TextRoute route : {TextRoute::Typed, TextRoute::Pasted, TextRoute::Committed, TextRoute::Composed,
                                TextRoute::AccessibleReplace, TextRoute::AccessibleSet})
            for (const Refused &r : refused) {
                SCOPED_TRACE(std::string(routeName(route)) + " " + r.text);
                QTest::mouseClick(box, Qt::LeftButton);
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                status->clear();
                const int beeps = DialogService::beeps();
                enterText(box, route, QString::fromUtf8(r.text));
                EXPECT_EQ(box->text(), mark);
                EXPECT_GT(DialogService::beeps(), beeps);
                EXPECT_TRUE(status->text().contains(QLatin1String(r.word))) << status->text().toStdString();
                EXPECT_EQ(grid->CellBytes(TAsciiCol, TAsciiRow), ecm.substr(95, 1));
            }
        ok(d);
    });
    EXPECT_EQ(readFile(QStringLiteral("M203.ecm")), ecm);

    // No cell of this table holds the y with diaeresis: it becomes the mark.
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *d, controls::TStrColGrid *) {
        auto *box = d->findChild<controls::TEcrNameEdit *>(QStringLiteral("DwChar"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        enterText(box, TextRoute::Typed, QString::fromUtf8("\xc3\xbf"));
        EXPECT_EQ(box->text(), QString::fromUtf8("\xc3\xbf"));
        ok(d);
    });
    std::string marked = ecm;
    marked[95] = '\xff';
    EXPECT_EQ(readFile(QStringLiteral("M203.ecm")), marked);
}

// Kanji map on the kanji sample: a letter typed on a kanji cell leaves the
// job's .kcm as it was.
TEST_F(CharMapWindows, KanjiMapIgnoresKeysInFilledCells)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K210.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string kcm = readFile(QStringLiteral("K210.kcm"));
    ASSERT_FALSE(kcm.empty());
    withMap(*f, "AOption_Kanji", "KanjiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        clickCell(grid, 1, 2);   // entry 0
        EXPECT_EQ(grid->CellBytes(1, 2), "\x88\x9F");
        QTest::keyClick(grid, Qt::Key_X);
        ok(d);
    });
    EXPECT_EQ(readFile(QStringLiteral("K210.kcm")), kcm);
}

// A job whose register takes kanji, opened by File > Open under the
// single-byte code page, names the setting that shows its names in the
// message panel (no box); a job of a single-byte register says nothing.
TEST_F(CharMapWindows, AKanjiJobUnderASingleByteCodePageNamesTheSetting)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORVK210.EDF"), path(QStringLiteral("K.EDF"))));
    QFile::setPermissions(path(QStringLiteral("K.EDF")), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(f->statusPanel(2)->text(), QString());
    for (const char *job : {"K.EDF", "S.EDF", "K.EDF"}) {
        SCOPED_TRACE(job);
        NoBoxes none;
        FileDialogAnswer name(path(QLatin1String(job)));
        f->action(QStringLiteral("AFile_Open"))->trigger();
        ASSERT_TRUE(name.done());
        EXPECT_EQ(none.texts, QStringList());
        ASSERT_EQ(f->jobs()->EdfPath(), path(QLatin1String(job)));
        const QString said = f->statusPanel(2)->text();
        if (job[0] == 'K') {
            EXPECT_TRUE(said.contains(QLatin1String("CodePage=932")) && said.contains(common::CodePage()))
                << said.toStdString();
        } else {
            EXPECT_EQ(said, QString());
        }
    }
}

// The map's current cell shows a frame of dots, each the inverse of the cell's
// background: after a click on a cell and after an arrow key, which moves it.
TEST_F(CharMapWindows, CurrentCellShowsAFrameOfInvertedDots)
{
    // Dots along the top and left sides of the cell that differ from the cell's
    // background and are its inverse.
    auto dots = [](controls::TStrColGrid *grid, int col, int row) {
        QApplication::processEvents();
        const QImage shot = grid->grab().toImage();
        const QRect r = grid->CellRect(col, row);
        const QColor bg = shot.pixelColor(r.left() + 3, r.top() + 3);
        const QColor inverse(255 - bg.red(), 255 - bg.green(), 255 - bg.blue());
        int n = 0;
        for (int x = r.left(); x < r.right(); ++x)
            n += shot.pixelColor(x, r.top()) == inverse;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            n += shot.pixelColor(r.left(), y) == inverse;
        return n;
    };
    struct Case { const char *sample, *action, *dialog; int col, row; };
    for (const Case &c : {Case{"ORV101.EDF", "AOption_Ascii", "AsciiTableForm", 3, 12},
                          Case{"ORVK210.EDF", "AOption_Kanji", "KanjiTableForm", 1, 2}}) {
        SCOPED_TRACE(c.dialog);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        orvik::TMainForm *f = openSample(c.sample, QStringLiteral("F") + QLatin1String(c.sample));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        withMap(*f, c.action, c.dialog, [&](QDialog *d, controls::TStrColGrid *grid) {
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            clickCell(grid, c.col, c.row);
            ASSERT_TRUE(grid->hasFocus());
            const QRect r = grid->CellRect(c.col, c.row);
            EXPECT_GE(dots(grid, c.col, c.row), (r.width() + r.height()) / 2 - 4);
            QTest::keyClick(grid, Qt::Key_Right);
            EXPECT_EQ(grid->Col(), c.col + 1);
            EXPECT_GE(dots(grid, c.col + 1, c.row), (r.width() + r.height()) / 2 - 4);
            EXPECT_EQ(dots(grid, c.col, c.row), 0);
            QTest::keyClick(grid, Qt::Key_Escape);
        });
    }
}

// ECR Character Map on the classic sample: a cell takes one character no other
// cell holds, by every route; the double-width character, a character another
// cell holds, two characters and an emoji are refused whole with the word,
// the cell as it was. An emptied cell turns navy and is written as a marked
// code; the Double width character box emptied is not written as "none".
TEST_F(CharMapWindows, SingleByteMapCellsRefuseWhatTheirByteCannotHold)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("C101.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
    ASSERT_NE(status, nullptr);
    struct Refused {
        const char *text, *word;
        bool typed;   // a case of keys (two characters are a paste's case)
    };
    const Refused refused[] = {{"A", "already holds", true},
                               {"_", "already holds", true},   // the double-width character
                               {"\xf0\x9f\x8d\x8c", "cannot hold", true},
                               {"\xc3\xa9\xc3\xa8", "longer than", false}};
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        // Code 160, a marked code: navy and empty.
        for (TextRoute route : {TextRoute::Typed, TextRoute::Pasted, TextRoute::Committed, TextRoute::AccessibleSet})
            for (const Refused &r : refused) {
                if (route == TextRoute::Typed && !r.typed)
                    continue;
                SCOPED_TRACE(std::string(routeName(route)) + " " + r.text);
                clickCell(grid, 9, 1);
                QTest::keyClick(grid, Qt::Key_Return);
                QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr;
                ASSERT_NE(editor, nullptr);
                status->clear();
                const int beeps = DialogService::beeps();
                enterText(editor, route, QString::fromUtf8(r.text));
                EXPECT_EQ(grid->CellBytes(9, 1), "");
                EXPECT_GT(DialogService::beeps(), beeps);
                EXPECT_TRUE(status->text().contains(QLatin1String(r.word))) << status->text().toStdString();
                QTest::keyClick(editor, Qt::Key_Escape);
            }
        clickCell(grid, 9, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_TRUE(grid->EditorMode());
        enterText(grid->InplaceEditor(), TextRoute::Typed, QString::fromUtf8("\xc3\xa9"));
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(grid->Cells(9, 1), QString::fromUtf8("\xc3\xa9"));
        // "K" (code 75) emptied.
        clickCell(grid, 3, 12);
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_TRUE(grid->EditorMode());
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_End);
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Backspace);
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(grid->Cells(3, 12), QString());
        EXPECT_EQ(grid->GetCellColor(3, 12), QColor(0, 0, 128));
        ok(d);
    });
    const std::string ecm = readFile(QStringLiteral("C101.ecm"));
    ASSERT_EQ(ecm.size(), 225u);
    EXPECT_EQ(ecm[160 - 32], '\xE9');
    EXPECT_EQ(ecm[75 - 32], '\x01');
    EXPECT_EQ(orvik::jobTables().Chars.EcrToPcText("K"), "?");

    // The Double width character box emptied: OK says so and writes nothing.
    withMap(*f, "AOption_Ascii", "AsciiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        auto *box = d->findChild<controls::TEcrNameEdit *>(QStringLiteral("DwChar"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        ASSERT_EQ(box->text(), QString());
        BoxAnswers told({QMessageBox::Ok});
        ok(d);
        ASSERT_EQ(told.texts.size(), 1);
        EXPECT_TRUE(told.texts[0].contains(QLatin1String("Double width character"))) << told.texts[0].toStdString();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(grid->CellBytes(TAsciiCol, TAsciiRow), "");
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("CanBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(readFile(QStringLiteral("C101.ecm")), ecm);
}

// The character maps on their samples (the kanji map on the kanji sample's
// kanji, the ECR map on the classic sample's "K" and characters no code
// holds): the cell's character
// selected in its editor and another entered over it, by each route,
// replaces it; so does one entered into the emptied cell. The map written
// holds the last.
TEST_F(CharMapWindows, MapCellsTakeACharacterOverTheirSelectedOne)
{
    struct Map {
        const char *sample, *action, *dialog;
        int col, row;
        QString one, other;
        bool kanji;
    };
    // The kanji map last: its code page stays in the program's settings.
    const Map maps[] = {
        {"ORV101.EDF", "AOption_Ascii", "AsciiTableForm", 3, 12, QString::fromUtf8("\xc3\x9e"),
         QString::fromUtf8("\xc3\x90"), false},
        {"ORVK210.EDF", "AOption_Kanji", "KanjiTableForm", 1, 3, QString::fromUtf8("\xe6\xbc\xa2"),
         QString::fromUtf8("\xe5\xb7\x9d"), true},
    };
    for (const Map &m : maps) {
        SCOPED_TRACE(m.dialog);
        if (m.kanji)
            useShiftJisWithShippedKanji();
        closeForm();
        orvik::TMainForm *f = openSample(m.sample, QStringLiteral("M") + QLatin1String(m.sample));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QString now;
        withMap(*f, m.action, m.dialog, [&](QDialog *d, controls::TStrColGrid *grid) {
            now = grid->Cells(m.col, m.row);
            ASSERT_EQ(now.toUcs4().size(), 1);
            for (TextRoute route : {TextRoute::Pasted, TextRoute::Typed, TextRoute::Committed, TextRoute::AccessibleReplace})
                for (const bool emptied : {false, true}) {
                    const QString text = now == m.one ? m.other : m.one;
                    SCOPED_TRACE(std::string(routeName(route)) + (emptied ? " into the emptied cell" : " over the selection"));
                    clickCell(grid, m.col, m.row);
                    QTest::keyClick(grid, Qt::Key_Return);
                    QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr;
                    ASSERT_NE(editor, nullptr);
                    QTest::keyClick(editor, Qt::Key_End);
                    QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
                    if (emptied)
                        QTest::keyClick(editor, Qt::Key_Delete);
                    const int beeps = DialogService::beeps();
                    enterText(editor, route, text);
                    QTest::keyClick(editor, Qt::Key_Return);
                    EXPECT_EQ(DialogService::beeps(), beeps);
                    EXPECT_EQ(grid->Cells(m.col, m.row), text);
                    now = grid->Cells(m.col, m.row);
                }
            // Pasted after the cell's character (nothing selected): one
            // character too many, said so; the cell keeps its own.
            auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
            ASSERT_NE(status, nullptr);
            clickCell(grid, m.col, m.row);
            QTest::keyClick(grid, Qt::Key_Return);
            QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr;
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_End);
            status->clear();
            const int beeps = DialogService::beeps();
            enterText(editor, TextRoute::Pasted, now == m.one ? m.other : m.one);
            EXPECT_GT(DialogService::beeps(), beeps);
            EXPECT_TRUE(status->text().contains(QLatin1String("longer than"))) << status->text().toStdString();
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_EQ(grid->Cells(m.col, m.row), now);
            ok(d);
        });
        const orvik::CharMaps &maps = orvik::jobTables().Chars;
        if (m.kanji) {
            EXPECT_EQ(maps.KanjiEntry(1), common::EncodeText(now));
        } else {
            EXPECT_EQ(maps.PcToEcrText(common::EncodeText(now)), "K");
        }
    }
}

// Kanji map on the kanji sample: a cell takes one kanji; two kanji, e acute
// and an emoji are refused whole with the word by every route, the cell
// keeping its kanji. The cells past the table's last entry are grey and take
// nothing; the .kcm holds what the cells show.
TEST_F(CharMapWindows, KanjiMapCellsHoldOneKanjiOfTheTable)
{
    useShiftJisWithShippedKanji();
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("K210.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string kcm = readFile(QStringLiteral("K210.kcm"));
    ASSERT_FALSE(kcm.empty());
    const int count = orvik::jobTables().Chars.KanjiCount;
    ASSERT_GT(count, 95);
    ASSERT_LT(count, 190);
    auto *status = f->findChild<QLabel *>(QStringLiteral("StatusPanel2"));
    ASSERT_NE(status, nullptr);
    const QString kanji = QString::fromUtf8("\xe6\xbc\xa2");
    struct Refused {
        QString text;
        const char *word;
        bool typed;
    };
    const Refused refused[] = {{kanji + kanji, "longer than", false},
                               {QString::fromUtf8("\xc3\xa9"), "cannot hold", true},
                               {QString::fromUtf8("\xf0\x9f\x8d\x8c"), "cannot hold", true}};
    withMap(*f, "AOption_Kanji", "KanjiTableForm", [&](QDialog *d, controls::TStrColGrid *grid) {
        const std::string entry1 = grid->CellBytes(1, 3);
        for (TextRoute route : {TextRoute::Typed, TextRoute::Pasted, TextRoute::Committed, TextRoute::AccessibleSet})
            for (const Refused &r : refused) {
                if (route == TextRoute::Typed && !r.typed)
                    continue;
                SCOPED_TRACE(std::string(routeName(route)) + " " + r.text.toStdString());
                clickCell(grid, 1, 3);
                QTest::keyClick(grid, Qt::Key_Return);
                QWidget *editor = grid->EditorMode() ? grid->InplaceEditor() : nullptr;
                ASSERT_NE(editor, nullptr);
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(editor, Qt::Key_Delete);
                status->clear();
                const int beeps = DialogService::beeps();
                enterText(editor, route, r.text);
                EXPECT_GT(DialogService::beeps(), beeps);
                EXPECT_TRUE(status->text().contains(QLatin1String(r.word))) << status->text().toStdString();
                QTest::keyClick(editor, Qt::Key_Escape);
                EXPECT_EQ(grid->CellBytes(1, 3), entry1);
            }
        // Page 1 ends inside the grid: the cells past the last entry are grey
        // and a kanji typed there goes nowhere.
        auto *page = d->findChild<QSpinBox *>(QStringLiteral("PageChange"));
        ASSERT_NE(page, nullptr);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Up);
        ASSERT_EQ(page->value(), 1);
        // Entry e of a page is in column (e + 1) / 10 + 1.
        auto colOf = [](int e) { return (e + 1) / 10 + 1; };
        auto rowOf = [](int e) { return e - (e + 1) / 10 * 10 + 2; };
        const int past = count - 95;   // the first entry of page 1 past the table
        const int col = colOf(past), row = rowOf(past);
        EXPECT_EQ(grid->GetCellColor(col, row), QColor(128, 128, 128));
        EXPECT_EQ(grid->GetCellColor(10, 6), QColor(128, 128, 128));
        EXPECT_NE(grid->GetCellColor(colOf(past - 1), rowOf(past - 1)), QColor(128, 128, 128));
        clickCell(grid, col, row);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_FALSE(grid->EditorMode());
        enterText(grid, TextRoute::Typed, kanji);
        EXPECT_EQ(grid->CellBytes(col, row), "");
        ok(d);
    });
    EXPECT_EQ(readFile(QStringLiteral("K210.kcm")), kcm);
}

}  // namespace
}  // namespace apptest
