// Double-width marks typed into the name fields of the editor windows, on
// copies of the bundled samples: the windows opened from the Edit menu, keys
// typed and the W buttons clicked with the mouse, then File Save and the job's
// bytes read back.
#include "editorwindows.h"

#include "common/codepage.h"
#include "common/codetext.h"
#include "controls/ecrnameedit.h"
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"
#include "editors/touch/touchform.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QListView>

#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>


namespace apptest {
namespace {

const QString kA = QString::fromUtf8("\xe4\xba\x9c");   // kanji table entry 0: register B0 A1
const QString kB = QString::fromUtf8("\xe5\x94\x96");   // entry 1: register B0 A2

class DoubleWidthWindows : public EditorWindows {
protected:
    void TearDown() override
    {
        EditorWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
    template <typename T> static T *kid(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A copy of the sample with the code page set in orvik.ini and the
    // program's kanji.dat beside it, as README tells a user to set it up.
    orvik::TMainForm *openWith(const char *sample, const char *codePage, const SampleEdits &edits = {})
    {
        writeFile(QStringLiteral("orvik.ini"), std::string("[Option]\r\nCodePage=") + codePage + "\r\n");
        std::string dat;
        if (common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat))
            writeFile(QStringLiteral("kanji.dat"), dat);
        return openSample(sample, QStringLiteral("K") + QLatin1String(sample), edits);
    }
    // Brings the edit's tab page to the front with a click on its tab, then
    // clicks into the edit.
    static void clickInto(QWidget *edit)
    {
        for (QWidget *w = edit->parentWidget(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                for (int page = 0; page < tabs->count(); ++page)
                    if (tabs->widget(page)->isAncestorOf(edit) && tabs->currentIndex() != page)
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        ASSERT_TRUE(edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
    }
    // Types characters the key tables of the test library do not know.
    static void type(QWidget *w, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
    // Clears the edit with keys and types text.
    static void retype(QWidget *edit, const QString &text)
    {
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        type(edit, text);
    }
    // Selects n characters from the start with Shift+Right.
    static void selectFirst(QWidget *edit, int n)
    {
        QTest::keyClick(edit, Qt::Key_Home);
        for (int i = 0; i < n; ++i)
            QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    }
    void save(orvik::TMainForm &f) { f.action(QStringLiteral("AFile_Save"))->trigger(); }
    // Clicks the first key of the sheet that holds a code; that code (0: none).
    static int clickFirstCodedKey(keyboard::TEditKeyForm *w)
    {
        const keyboard::KeySheet &sheet = w->Job().Sheet;
        const int cs = w->View().scale.cellSize;
        for (int r = 1; r <= sheet.rows(); ++r)
            for (int k = 1; k <= sheet.cols(); ++k)
                if (const int code = sheet.at(k, r).KeyCode & 0xFFFF; code != 0) {
                    QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                                      QPoint((k - 1) * cs + cs / 2, (r - 1) * cs + cs / 2));
                    return code;
                }
        return 0;
    }
    std::string line(const QString &name, const std::string &prefix) const
    {
        const auto l = lines(name, prefix);
        EXPECT_EQ(l.size(), 1u) << prefix;
        return l.empty() ? std::string() : l.front();
    }
    static bool has(const std::string &l, const std::string &part) { return l.find(part) != std::string::npos; }
    static void clickToolButton(orvik::TMainForm &f, const char *action)
    {
        QAction *a = f.action(QLatin1String(action));
        for (QToolBar *bar : f.findChildren<QToolBar *>())
            if (QWidget *b = bar->widgetForAction(a); b && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << action << " has no tool button";
    }
};

const QString kSample210 = QStringLiteral("KORVK210.EDF");

// PLU window of the large register: a kanji marked with the main window's tool
// button, and two kanji marked with the pane's W, reach the PLU line, its
// caption line and the look-up key captions as kanji, mark, blank.
TEST_F(DoubleWidthWindows, KanjiMarkedInThePluNameIsSavedInTheRegisterForm)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const std::string from = "R00000000000020\tNPLU 2\t";
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), "R00000000000020\tN\xB0\xA1\xB0\xA2X\t");
    };
    orvik::TMainForm *f = openWith("ORVK210.EDF", "SHIFT_JIS", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *edit = kid<controls::TEcrNameEdit>(plu, "PluNameEdt");
    ASSERT_NE(edit, nullptr);

    // PLU 10: the tool button after a typed kanji, then a letter.
    clickCell(plu->DataGrid(), 0);
    clickInto(edit);
    retype(edit, kA);
    clickToolButton(*f, "AToolBar_DoubleChar");
    type(edit, QStringLiteral("A"));
    EXPECT_EQ(edit->Bytes(), "\x88\x9F\xAF A");
    QTest::keyClick(edit, Qt::Key_Tab);

    // PLU 20: both kanji selected, the W clicked with the mouse.
    clickCell(plu->DataGrid(), 1);
    clickInto(edit);
    ASSERT_EQ(edit->Bytes(), "\x88\x9F\x88\xA0X");
    selectFirst(edit, 2);
    QTest::mouseClick(kid<QToolButton>(plu, "DbBtn"), Qt::LeftButton);
    EXPECT_EQ(edit->Bytes(), "\x88\x9F\xAF \x88\xA0\xAF X");
    EXPECT_TRUE(edit->hasFocus());
    clickCell(plu->DataGrid(), 2);
    save(*f);

    const std::string a = "\xB0\xA1\x7F A", ab = "\xB0\xA1\x7F \xB0\xA2\x7F X";
    EXPECT_TRUE(has(line(kSample210, "9010:R00000000000010\t"), "\tN" + a + "\t"));
    EXPECT_TRUE(has(line(kSample210, "9010:R00000000000020\t"), "\tN" + ab + "\t"));
    std::string captions;
    for (const std::string &l : lines(kSample210, "9011:"))
        captions += l + "\n";
    EXPECT_TRUE(has(captions, "\tX" + a)) << captions;
    EXPECT_TRUE(has(captions, "\tX" + ab)) << captions;
    std::string keys;
    for (const std::string &l : lines(kSample210, "5107:"))
        keys += l + "\n";
    EXPECT_TRUE(has(keys, "\tN" + a)) << keys;
    EXPECT_TRUE(has(keys, "\tN" + ab)) << keys;
    EXPECT_FALSE(has(readFile(kSample210), "????"));
}

// Supplementary messages: two kanji marked with W; a row read with marks
// without their blanks is written back with its own bytes.
TEST_F(DoubleWidthWindows, NameTableRowsKeepKanjiMarksAndUntouchedRowsTheirBytes)
{
    const std::string row3 = "0405:3/\xB0\xA1\x7F\xB0\xA2\x7F" "CD";
    SampleEdits edits;
    edits.job = [&](std::string &bytes) {
        const size_t at = bytes.find("0405:3/");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, bytes.find('\r', at) - at, row3);
    };
    orvik::TMainForm *f = openWith("ORVK210.EDF", "SHIFT_JIS", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    auto *edit = kid<controls::TEcrNameEdit>(w, "NameEdt");
    ASSERT_NE(edit, nullptr);
    clickCell(w->DataGrid(), 2);
    EXPECT_EQ(edit->Bytes(), "\x88\x9F\xAF\x88\xA0\xAF" "CD");   // no "?" for a kanji of the table
    clickCell(w->DataGrid(), 0);
    clickInto(edit);
    retype(edit, kA + kB + QStringLiteral("AB"));
    selectFirst(edit, 2);
    QTest::mouseClick(kid<QToolButton>(w, "DbBtn"), Qt::LeftButton);
    EXPECT_EQ(edit->Bytes(), "\x88\x9F\xAF \x88\xA0\xAF AB");
    clickCell(w->DataGrid(), 1);
    save(*f);
    EXPECT_EQ(line(kSample210, "0405:1/").substr(0, 17), "0405:1/\xB0\xA1\x7F \xB0\xA2\x7F AB");
    EXPECT_EQ(line(kSample210, "0405:3/"), row3);
}

// Clerk names: the same through the master record frame.
TEST_F(DoubleWidthWindows, ClerkNameKeepsKanjiMarkedWithW)
{
    orvik::TMainForm *f = openWith("ORVK210.EDF", "SHIFT_JIS");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *edit = kid<controls::TEcrNameEdit>(w, "ClkNameEdt");
    ASSERT_NE(edit, nullptr);
    clickCell(w->DataGrid(), 0);
    clickInto(edit);
    retype(edit, kA + kB + QStringLiteral("AB"));
    selectFirst(edit, 2);
    QTest::mouseClick(kid<QToolButton>(w, "DbBtn"), Qt::LeftButton);
    EXPECT_EQ(edit->Bytes(), "\x88\x9F\xAF \x88\xA0\xAF AB");
    clickCell(w->DataGrid(), 1);
    save(*f);
    EXPECT_TRUE(has(line(kSample210, "7001:1/"), "7001:1/N\xB0\xA1\x7F \xB0\xA2\x7F AB"));
}

// A touch key caption: the first of two kanji marked with W.
TEST_F(DoubleWidthWindows, TouchCaptionKeepsAKanjiMarkedWithW)
{
    orvik::TMainForm *f = openWith("ORVK210.EDF", "SHIFT_JIS");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, "AEdit_TouchREG"));
    ASSERT_NE(w, nullptr);
    QWidget *canvas = f->findChild<QWidget *>(QStringLiteral("KeyCav"));
    ASSERT_NE(canvas, nullptr);
    const touch::CanvasScale &s = w->Scale();
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      QPoint(2 * s.cellW + s.cellW / 2, s.strip + 12 * s.cellH + s.cellH / 2));
    QApplication::processEvents();
    auto *edit = kid<controls::TEcrNameEdit>(w, "BtnCapEdit");
    ASSERT_NE(edit, nullptr);
    clickInto(edit);
    retype(edit, kA + kB);
    selectFirst(edit, 1);
    QTest::mouseClick(kid<QAbstractButton>(w, "DbBtn"), Qt::LeftButton);
    EXPECT_EQ(edit->Bytes(), "\x88\x9F\xAF \x88\xA0");
    save(*f);
    const auto keys = lines(kSample210, "5101:27/");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(has(keys[0], "\tN\xB0\xA1\x7F \xB0\xA2")) << keys[0];
}


// Double-byte text mode under the double-byte code pages: a mark typed after
// a character and one put by W are stored as 127 with their blanks, and the
// mark the job holds is shown as the mark again.
TEST_F(DoubleWidthWindows, TouchCaptionMarksUnderDoubleByteCodePages)
{
    struct Case {
        const char *page;
        QString a, b;          // two double-byte characters of the mode
        std::string aBytes, bBytes;
        QChar mark;            // the mark as the edit shows it
    };
    const QChar standIn(common::kDoubleWidthStandIn);
    const Case cases[] = {
        {"GBK", QString::fromUtf8("\xe6\xb1\x89"), QString::fromUtf8("\xe5\xad\x97"), "\xBA\xBA", "\xD7\xD6", standIn},
        {"BIG5", QString::fromUtf8("\xe4\xb8\xad"), QString::fromUtf8("\xe5\xad\x97"), "\xA4\xA4", "\xA6\x72", standIn},
        {"EUC-KR", QString::fromUtf8("\xe4\xb8\xad"), QString::fromUtf8("\xe5\xad\x97"), "\xF1\xE9", "\xED\xAE", standIn},
        {"SHIFT_JIS", QString::fromUtf8("\xe6\xbc\xbe"), QString::fromUtf8("\xe7\x86\x99"), "\xE0\x40", "\xEA\xA4",
         QChar(0xFF6F)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        SampleEdits edits;
        edits.para = [](std::string &pam) {
            const size_t at = pam.find("%1001,1\r");
            ASSERT_NE(at, std::string::npos);
            pam.replace(at, 7, "%1001,99");
        };
        QFile::remove(path(kSample210));
        orvik::TMainForm *f = openWith("ORVK210.EDF", c.page, edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        auto *w = qobject_cast<touch::TEditTouchTovelForm *>(openFromMenu(*f, "AEdit_TouchREG"));
        ASSERT_NE(w, nullptr);
        QWidget *canvas = f->findChild<QWidget *>(QStringLiteral("KeyCav"));
        ASSERT_NE(canvas, nullptr);
        const touch::CanvasScale &s = w->Scale();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(s.cellW / 2, s.strip + s.cellH / 2));
        QApplication::processEvents();
        auto *edit = kid<controls::TEcrNameEdit>(w, "BtnCapEdit");
        ASSERT_NE(edit, nullptr);
        clickInto(edit);
        // The mark typed after the second character, then the first marked by W.
        retype(edit, c.a + c.b + QString(c.mark));
        selectFirst(edit, 1);
        QTest::mouseClick(kid<QAbstractButton>(w, "DbBtn"), Qt::LeftButton);
        EXPECT_EQ(edit->text(), c.a + c.mark + QLatin1Char(' ') + c.b + c.mark + QLatin1Char(' '));
        save(*f);
        std::string key;
        for (const std::string &l : lines(kSample210, "5101:"))
            if (has(l, c.aBytes))
                key = l;
        EXPECT_TRUE(has(key, "\tN" + c.aBytes + "\x7F " + c.bBytes + "\x7F ")) << key;
        EXPECT_FALSE(has(key, "?")) << key;

    }
}

// A kanji the kanji table lacks (Shift-JIS 8A A3) typed into a clerk name: a
// beep, the edit shows what it showed before the key (no trail byte left as a
// katakana), and a save keeps the record's name.
TEST_F(DoubleWidthWindows, KanjiOutsideTheTableIsRefusedWhole)
{
    orvik::TMainForm *f = openWith("ORVK210.EDF", "SHIFT_JIS");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string record = line(kSample210, "7001:1/");
    job::EditorBase *w = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *edit = kid<controls::TEcrNameEdit>(w, "ClkNameEdt");
    ASSERT_NE(edit, nullptr);
    clickCell(w->DataGrid(), 0);
    clickInto(edit);
    QTest::keyClick(edit, Qt::Key_End);
    const QString shown = edit->text();
    const int beeps = DialogService::beeps();
    type(edit, QString::fromUtf8("\xe4\xb9\xbe"));
    EXPECT_EQ(edit->text(), shown);
    EXPECT_GT(DialogService::beeps(), beeps);
    clickCell(w->DataGrid(), 1);
    save(*f);
    EXPECT_EQ(line(kSample210, "7001:1/"), record);
}

// A mouse click on the W beside a name field, in every window kind that has
// one, marks the character selected in its edit, and the edit has the focus
// again (windows-1252 samples: the mark is a character of its own).
TEST_F(DoubleWidthWindows, EveryWButtonMarksTheSelectionWhenClicked)
{
    struct Case { const char *sample, *templ, *edit; };
    const Case cases[] = {
        {"ORV101.EDF", "AEdit_PLU", "PluNameEdt"},
        {"ORV101.EDF", "AEdit_RPlu", "NameEdt"},
        {"ORV101.EDF", "AEdit_QtyDiscount", "NameEdt"},
        {"ORV101.EDF", "AEdit_Lookup", "NameEdt"},
        {"ORV101.EDF", "AEdit_CustomerFile", "NameEdt"},
        {"ORV101.EDF", "AEdit_Clerk", "ClkNameEdt"},
        {"ORV101.EDF", "AEdit_Media", "MdaNameEdt"},
        {"ORVK203.EDF", "AEdit_SuppMess", "NameEdt"},
        {"ORVK203.EDF", "AEdit_PLU", "PluNameEdt"},
        {"ORVK203.EDF", "AEdit_TouchREG", "BtnCapEdit"},
    };
    QString open;
    orvik::TMainForm *f = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        if (open != QLatin1String(c.sample)) {
            if (f) {
                BoxAnswers no({QMessageBox::No, QMessageBox::No});
                f->jobs()->AFile_CloseExecute();
                closeForm();
            }
            open = QLatin1String(c.sample);
            f = openSample(c.sample, QStringLiteral("W") + open);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
        }
        job::EditorBase *w = openFromMenu(*f, c.templ);
        ASSERT_NE(w, nullptr);
        // The main window is the active one, as when the user works in it.
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        if (auto *touchForm = qobject_cast<touch::TEditTouchTovelForm *>(w)) {
            QWidget *canvas = f->findChild<QWidget *>(QStringLiteral("KeyCav"));
            ASSERT_NE(canvas, nullptr);
            const touch::CanvasScale &s = touchForm->Scale();
            QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(s.cellW / 2, s.strip + s.cellH / 2));
        } else if (w->DataGrid()) {
            clickCell(w->DataGrid(), 0);
        }
        QApplication::processEvents();
        auto *edit = kid<controls::TEcrNameEdit>(w, c.edit);
        ASSERT_NE(edit, nullptr);
        clickInto(edit);
        retype(edit, QStringLiteral("AB"));
        QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(edit->selectedText(), QStringLiteral("B"));
        QAbstractButton *wButton = nullptr;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>(QStringLiteral("DbBtn")))
            if (b->isVisible())
                wButton = b;
        ASSERT_NE(wButton, nullptr);
        QTest::mouseClick(wButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(edit->text().size(), 3) << edit->text().toStdString();
        EXPECT_TRUE(edit->text().startsWith(QStringLiteral("AB"))) << edit->text().toStdString();
        EXPECT_TRUE(edit->hasFocus());
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            w->close();
            QApplication::processEvents();
        }
    }
}

// The key-top W of the key layout window clicked with the mouse inside the
// MDI window, on the large keyboard under GBK: with one character of a line
// selected (before, on and after a double-byte character) the mark goes after
// that character whole, never between its two bytes, as the key's line in a
// saved layout file shows.
TEST_F(DoubleWidthWindows, KeyTopWMarksTheSelectedCharacterWhole)
{
    SampleEdits edits;
    edits.para = [](std::string &pam) {
        const size_t at = pam.find("%1001,0\r");
        ASSERT_NE(at, std::string::npos);
        pam.replace(at, 7, "%1001,99");
    };
    orvik::TMainForm *f = openWith("ORVK220.EDF", "GBK", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(*f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(kid<QAbstractButton>(w, "DispGrpItem1"), Qt::LeftButton);
    ASSERT_EQ(w->EditMode(), 1);
    const int code = clickFirstCodedKey(w);
    ASSERT_GT(code, 0);
    const std::string keyLine = "D" + std::to_string(code) + ",1:";
    QApplication::processEvents();
    const std::string mark(1, orvik::jobState().DoubleWidthChar);
    const std::string han = "\xBA\xBA", zi = "\xD7\xD6";
    struct Case {
        int at;  // the character selected
        std::string bytes;
    };
    const Case cases[] = {
        {1, "AB" + mark + han + zi},
        {2, "AB" + han + mark + zi},
        {3, "AB" + han + zi + mark},
    };
    auto *line = kid<QLineEdit>(w, "Line1");
    ASSERT_NE(line, nullptr);
    int saves = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        retype(line, QString::fromUtf8("AB\xe6\xb1\x89\xe5\xad\x97"));
        QTest::keyClick(line, Qt::Key_Home);
        for (int i = 0; i < c.at; ++i)
            QTest::keyClick(line, Qt::Key_Right);
        QTest::keyClick(line, Qt::Key_Right, Qt::ShiftModifier);
        ASSERT_EQ(line->selectedText().size(), 1);
        QTest::mouseClick(kid<QAbstractButton>(w, "DbBtn"), Qt::LeftButton);
        QApplication::processEvents();
        const QString name = QStringLiteral("w%1.klf").arg(++saves);
        {
            FileDialogAnswer file(path(name));
            QTest::mouseClick(kid<QAbstractButton>(w, "SavBtn"), Qt::LeftButton);
            ASSERT_TRUE(file.done());
        }
        // The key's first line, once per menu level.
        std::string stored;
        for (const std::string &l : common::SplitLines(readFile(name)))
            if (l.rfind(keyLine, 0) == 0)
                stored += l + "\n";
        EXPECT_TRUE(has(stored, c.bytes)) << stored;
    }
    BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
}

// The supplementary message window of the kanji sample: while a message is
// typed (kanji, then letters) the edit and its L, C, R and W buttons keep their
// place in the window, so that a click meant for one button hits it.
TEST_F(DoubleWidthWindows, TheMessageEditAndItsButtonsStayInPlaceWhileTyping)
{
    orvik::TMainForm *f = openWith("ORVK210.EDF", "SHIFT_JIS");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_SuppMess");
    ASSERT_NE(w, nullptr);
    clickCell(w->DataGrid(), 0);
    auto *edit = kid<controls::TEcrNameEdit>(w, "NameEdt");
    ASSERT_NE(edit, nullptr);
    clickInto(edit);
    retype(edit, QString());
    const std::vector<QWidget *> controls = {edit, kid<QWidget>(w, "LefBtn"), kid<QWidget>(w, "CenBtn"),
                                             kid<QWidget>(w, "RgtBtn"), kid<QWidget>(w, "DbBtn")};
    auto places = [&] {
        QApplication::processEvents();
        std::vector<QRect> out;
        for (QWidget *c : controls)
            out.emplace_back(c->mapTo(w, QPoint(0, 0)), c->size());
        return out;
    };
    const std::vector<QRect> before = places();
    QString typed;
    for (const QString &piece : {kA, kB, QStringLiteral("A"), QStringLiteral("B"), kA, kB, kA, kB}) {
        type(edit, piece);
        typed += piece;
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(places(), before);
    }
    EXPECT_EQ(edit->text(), typed);
    BoxAnswers no({QMessageBox::No, QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
}

// ---- key-top fonts ------------------------------------------------------------------------------

// Picks family in the real font dialog with a click in its family list, then OK.
class FontDialogAnswer : public DialogAnswer {
public:
    explicit FontDialogAnswer(const QString &family) : family_(family) {}

private:
    void tick() override
    {
        auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        if (done_ || !d || !d->isVisible())
            return;
        const QList<QListView *> lists = d->findChildren<QListView *>();
        if (lists.isEmpty())
            return;
        QListView *families = lists.front();   // family, style, size in that order
        const QModelIndexList found =
            families->model()->match(families->model()->index(0, 0), Qt::DisplayRole, family_, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        done_ = true;
        families->scrollTo(found.front());
        QTest::mouseClick(families->viewport(), Qt::LeftButton, {}, families->visualRect(found.front()).center());
        QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    QString family_;
};

// A key-top font chosen in the real font dialog (this machine's stand-ins for
// the layout file's faces) is written by Save As under the face name the
// layout file knows; the lines not chosen keep the names they were read with.
TEST_F(DoubleWidthWindows, AKeyTopFontChosenInTheFontDialogIsSavedUnderTheLayoutFilesFaceName)
{
    // The sample's flat keyboard holds no key: one cell takes one.
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const size_t at = bytes.find("\r\n0201:1/00\r\n");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 14, "\r\n0201:1/05\r\n");
    };
    orvik::TMainForm *f = openWith("ORV101.EDF", "windows-1252", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = qobject_cast<keyboard::TEditKeyForm *>(openFromMenu(*f, "AEdit_FlatKey"));
    ASSERT_NE(w, nullptr);
    const int code = clickFirstCodedKey(w);
    ASSERT_GT(code, 0);
    const std::string firstLine = "D" + std::to_string(code) + ",1:";
    int saves = 0;
    const auto saveAs = [&] {
        const QString name = QStringLiteral("k%1.klf").arg(++saves);
        FileDialogAnswer file(path(name));
        QTest::mouseClick(kid<QAbstractButton>(w, "SavBtn"), Qt::LeftButton);
        EXPECT_TRUE(file.done());
        return readFile(name);
    };
    std::string before = saveAs();
    // Each pick changes the first line's face from what the one before left.
    // The Gothic stand-in is stored as the Gothic face name of kanji mode.
    struct Case { const char *pick; std::string stored; };
    for (const Case &c : {Case{"Liberation Serif", "Times New Roman"}, Case{"IPAGothic", std::string(keyboard::kGothicFontName)},
                          Case{"Liberation Sans", "Arial"}}) {
        SCOPED_TRACE(c.pick);
        QTest::mouseClick(kid<QLineEdit>(w, "Line1"), Qt::LeftButton, {}, QPoint(5, 5));
        {
            FontDialogAnswer pick(QLatin1String(c.pick));
            QTest::mouseClick(kid<QAbstractButton>(w, "FntBtn"), Qt::LeftButton);
            ASSERT_TRUE(pick.done());
        }
        const std::string after = saveAs();
        // Only the key's first line changed (written once per cell of the
        // key), and it names the layout file's face.
        const std::vector<std::string> a = common::SplitLines(after), b = common::SplitLines(before);
        ASSERT_EQ(a.size(), b.size());
        int changed = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                ++changed;
                EXPECT_EQ(a[i].rfind(firstLine, 0), 0u) << a[i];
                EXPECT_TRUE(has(a[i], "," + c.stored + ",")) << a[i];
            }
        EXPECT_GT(changed, 0);
        EXPECT_FALSE(has(after, "Liberation")) << "a line took a face name of this machine";
        EXPECT_FALSE(has(after, "IPA")) << "a line took a face name of this machine";
        before = after;
    }
    BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
}

}  // namespace
}  // namespace apptest
