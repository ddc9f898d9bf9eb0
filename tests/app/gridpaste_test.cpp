// A paste into a grid cell, whatever the clipboard holds: nothing (as on a
// desktop where nobody owns it), an image, or a megabyte of text. F2, End and
// Ctrl+V in a cell of each kind of grid leave the program running and the cell
// and the job as they were, or hold the pasted text within the cell's width;
// Edit > Paste on a grid with no cell open does nothing and says nothing.
#include "editorwindows.h"
#include "gridinput.h"
#include "../common/recordchange.h"

#include "controls/ecrnameedit.h"
#include "controls/inplaceedit.h"
#include "controls/stringgridex.h"

#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <cctype>

namespace apptest {
namespace {

enum class Clip { Empty, Image, Megabyte, Kanji };

// Kana, kanji and full-width letters, longer than any cell's room: the code
// page of the shipped settings holds none of them.
const QString kKanji = QString::fromUtf8("\xe3\x82\xb3\xe3\x83\xbc\xe3\x83\x92\xe3\x83\xbc\xe7\x89\x9b\xe4\xb9\xb3"
                                         "\xe3\x80\x80\xe5\x8c\x97\xe6\xb5\xb7\xe9\x81\x93\xef\xbc\xa1\xef\xbc\xa2");

struct PasteCase {
    const char *sample;
    const char *entry;     // the Edit menu entry
    const char *grid;      // the grid's object name
    const char *heading;   // the cell's column heading (empty: the first shown column)
    int row;               // the cell's row
};

std::ostream &operator<<(std::ostream &out, const PasteCase &c) { return out << c.sample << " " << c.entry; }

void setClipboard(Clip clip)
{
    QClipboard *board = QApplication::clipboard();
    switch (clip) {
    case Clip::Empty:
        board->clear();
        break;
    case Clip::Image: {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        board->setImage(image);
        break;
    }
    case Clip::Megabyte:
        board->setText(QString(1 << 20, QLatin1Char('W')));
        break;
    case Clip::Kanji:
        board->setText(kKanji);
        break;
    }
}

// Records the warnings Qt prints while it lives.
class Warnings {
public:
    Warnings() { previous_ = qInstallMessageHandler(&Warnings::handler); current_ = this; }
    ~Warnings()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList texts;

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (current_ && type != QtDebugMsg && type != QtInfoMsg)
            current_->texts << text;
    }
    static inline Warnings *current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

class GridPaste : public EditorWindows, public ::testing::WithParamInterface<PasteCase> {
protected:
    GridPaste() { screen_ = QSize(1600, 1000); }
};

TEST_P(GridPaste, CtrlVWithAnyClipboardKeepsTheCellAndTheJob)
{
    const PasteCase c = GetParam();
    const QString job = QStringLiteral("P.EDF");
    for (Clip clip : {Clip::Empty, Clip::Image, Clip::Megabyte, Clip::Kanji}) {
        SCOPED_TRACE(int(clip));
        orvik::TMainForm *f = openSample(c.sample, job);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, c.entry);
        ASSERT_NE(w, nullptr);
        f->mdiArea()->activeSubWindow()->showMaximized();
        auto *grid = w->findChild<controls::TCustomStringGrid *>(QLatin1String(c.grid));
        ASSERT_NE(grid, nullptr);
        int col = *c.heading ? columnHeaded(grid, QLatin1String(c.heading)) : -1;
        for (int k = grid->FixedCols(); col < 0 && k < grid->ColCount(); ++k)
            if (grid->ColWidths(k) > 0)
                col = k;
        ASSERT_GE(col, 0);
        // The click alone may change the job (it assigns a key name): the
        // job as saved after it is what the paste must leave.
        clickGridCell(grid, col, c.row);
        NoBoxes boxes;
        ASSERT_TRUE(f->jobs()->File_Save());
        const auto before = jobFilesIn(path(QString()), {QStringLiteral("P.")});
        const std::string cell = grid->CellBytes(col, c.row);
        setClipboard(clip);
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_End);
        pressKey(Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(grid->CellBytes(col, c.row), cell);
        if (auto *editor = qobject_cast<controls::TInplaceEditEx *>(grid->InplaceEditor())) {
            EXPECT_EQ(editor->Text(), grid->Cells(col, c.row));
        }
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(f->jobs()->File_Save());
        EXPECT_EQ(changedFiles(before, jobFilesIn(path(QString()), {QStringLiteral("P.")})), QStringList());
        EXPECT_EQ(boxes.texts, QStringList());
        EXPECT_EQ(testing_support::convertJob(path(job)).result, 0);
        closeForm();
        for (const QString &name : filesIn(path(QString())))
            if (name.startsWith(QLatin1String("P.")))
                QFile::remove(path(name));
    }
}

// A kanji typed into an open cell, as a key and as an input method's text,
// under a code page without it: refused with a beep, never shown one way
// and kept as "?"; the job stays as it was.
TEST_P(GridPaste, AKanjiTypedIntoACellIsRefused)
{
    const PasteCase c = GetParam();
    orvik::TMainForm *f = openSample(c.sample, QStringLiteral("P.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, c.entry);
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<controls::TCustomStringGrid *>(QLatin1String(c.grid));
    ASSERT_NE(grid, nullptr);
    int col = *c.heading ? columnHeaded(grid, QLatin1String(c.heading)) : -1;
    for (int k = grid->FixedCols(); col < 0 && k < grid->ColCount(); ++k)
        if (grid->ColWidths(k) > 0)
            col = k;
    ASSERT_GE(col, 0);
    clickGridCell(grid, col, c.row);
    NoBoxes boxes;
    ASSERT_TRUE(f->jobs()->File_Save());
    const auto before = jobFilesIn(path(QString()), {QStringLiteral("P.")});
    const std::string cell = grid->CellBytes(col, c.row);
    pressKey(Qt::Key_F2);
    pressKey(Qt::Key_End);
    // A grid that opens no cell editor gets the key itself.
    auto *editor = qobject_cast<controls::TInplaceEditEx *>(grid->InplaceEditor());
    QWidget *target = editor ? static_cast<QWidget *>(editor) : grid;
    const QString kanji = kKanji.mid(4, 1);
    const int beeps = DialogService::beeps();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, kanji);
    QApplication::sendEvent(target, &press);
    QInputMethodEvent commit;
    commit.setCommitString(kanji);
    QApplication::sendEvent(target, &commit);
    QApplication::processEvents();
    if (editor) {
        EXPECT_EQ(DialogService::beeps(), beeps + 2);
        EXPECT_EQ(editor->Text(), grid->Cells(col, c.row));
    }
    EXPECT_EQ(grid->CellBytes(col, c.row), cell);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(f->jobs()->File_Save());
    EXPECT_EQ(changedFiles(before, jobFilesIn(path(QString()), {QStringLiteral("P.")})), QStringList());
    EXPECT_EQ(boxes.texts, QStringList());
}

// The pasted text of a clipboard that holds text and fits goes in at the
// caret of a PLU name cell, without the line break a copied line ends with.
// A clipboard whose text the cell would not show whole (a tab, a second
// line, an emoji the code page lacks, a letter the register lacks) is
// refused whole with a beep; the cell keeps its text and selection.
class PluNamePaste : public GridPaste {};

TEST_P(PluNamePaste, TextThatFitsIsPastedAtTheCaretAndTextPartlyLostIsRefused)
{
    const PasteCase c = GetParam();
    orvik::TMainForm *f = openSample(c.sample, QStringLiteral("P.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, c.entry);
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<controls::TCustomStringGrid *>(QLatin1String(c.grid));
    ASSERT_NE(grid, nullptr);
    const int col = columnHeaded(grid, QLatin1String(c.heading));
    ASSERT_GT(col, 0);
    clickGridCell(grid, col, c.row);
    pressKey(Qt::Key_F2);
    auto *editor = qobject_cast<controls::TInplaceEditEx *>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    const QString name = editor->Text();
    for (const QString &clip : {QStringLiteral("AB\tCD\nEF"), QStringLiteral("Ab\nsecond line"),
                                QString::fromUtf8("CAKE \xf0\x9f\x8d\xb0"), QString::fromUtf8("Cr\xc3\xa8me")}) {
        SCOPED_TRACE(clip.toStdString());
        QApplication::clipboard()->setText(clip);
        const int beeps = DialogService::beeps();
        pressKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
        EXPECT_EQ(editor->Text(), name);
        EXPECT_EQ(editor->textCursor().selectedText(), name);
        EXPECT_EQ(grid->Cells(col, c.row), name);
    }
    pressKey(Qt::Key_Home);
    QApplication::clipboard()->setText(QStringLiteral("Abc\r\n"));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    // (the padding after the name gives way to the pasted letters)
    EXPECT_TRUE(editor->Text().startsWith(QStringLiteral("Abc") + name.trimmed())) << editor->Text().toStdString();
    EXPECT_EQ(editor->CaretPos(), 3);
    EXPECT_EQ(grid->Cells(col, c.row), editor->Text());
}

// Edit > Paste (and Cut, Copy) with the focus on a grid without an open cell:
// nothing happens and Qt prints nothing.
TEST_P(GridPaste, EditPasteOnAGridWithoutACellEditorDoesNothing)
{
    const PasteCase c = GetParam();
    orvik::TMainForm *f = openSample(c.sample, QStringLiteral("P.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, c.entry);
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<controls::TCustomStringGrid *>(QLatin1String(c.grid));
    ASSERT_NE(grid, nullptr);
    clickGridCell(grid, grid->Col(), c.row);
    ASSERT_EQ(grid->InplaceEditor(), nullptr);
    const std::string cell = grid->CellBytes(grid->Col(), c.row);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    Warnings warnings;
    for (const char *name : {"EditPaste1", "EditCopy1", "EditCut1"})
        f->action(QLatin1String(name))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(warnings.texts, QStringList());
    EXPECT_EQ(grid->CellBytes(grid->Col(), c.row), cell);
}

// A paste of more than a flag cell's two characters (typed, the second key
// would be refused): refused whole with a beep; the cell and the job stay.
class FlagPaste : public GridPaste {};

TEST_P(FlagPaste, MoreThanAFlagCellTakesIsRefusedWhole)
{
    const PasteCase c = GetParam();
    orvik::TMainForm *f = openSample(c.sample, QStringLiteral("P.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("P.EDF")));
    job::EditorBase *w = openFromMenu(*f, c.entry);
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<controls::TCustomStringGrid *>(QLatin1String(c.grid));
    ASSERT_NE(grid, nullptr);
    const int col = columnHeaded(grid, QLatin1String(c.heading));
    ASSERT_GT(col, 0);
    clickGridCell(grid, col, c.row);
    const std::string cell = grid->CellBytes(col, c.row);
    ASSERT_EQ(cell.size(), 2u);
    for (const char *clip : {"zz", "1A", "00"}) {
        SCOPED_TRACE(clip);
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_End);
        QApplication::clipboard()->setText(QLatin1String(clip));
        const int beeps = DialogService::beeps();
        pressKey(Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
        EXPECT_EQ(grid->CellBytes(col, c.row), cell);
        pressKey(Qt::Key_Return);
        clickGridCell(grid, col, c.row);
    }
    NoBoxes boxes;
    EXPECT_TRUE(lines.Saved([&] { ASSERT_TRUE(f->jobs()->File_Save()); }));
    EXPECT_EQ(boxes.texts, QStringList());
}

// A key typed after the two digits of a flag cell (F2, End, then the key):
// refused, the cell keeps its byte; keys typed over the cell without F2 take
// its place, so a new byte is typed as before. The save writes that byte.
TEST_P(FlagPaste, AKeyAfterTheTwoDigitsOfAFlagCellIsRefused)
{
    const PasteCase c = GetParam();
    orvik::TMainForm *f = openSample(c.sample, QStringLiteral("P.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, c.entry);
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<controls::TCustomStringGrid *>(QLatin1String(c.grid));
    ASSERT_NE(grid, nullptr);
    const int col = columnHeaded(grid, QLatin1String(c.heading));
    ASSERT_GT(col, 0);
    clickGridCell(grid, col, c.row);
    const std::string cell = grid->CellBytes(col, c.row);
    ASSERT_EQ(cell.size(), 2u);
    for (const char *key : {"z", "0", "A"}) {
        SCOPED_TRACE(key);
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_End);
        typeKeys(QLatin1String(key));
        EXPECT_EQ(grid->CellBytes(col, c.row), cell);
        pressKey(Qt::Key_Return);
        EXPECT_EQ(grid->CellBytes(col, c.row), cell);
        clickGridCell(grid, col, c.row);
    }
    typeKeys(QStringLiteral("1A"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(grid->CellBytes(col, c.row), "1A");
    NoBoxes boxes;
    ASSERT_TRUE(f->jobs()->File_Save());
    EXPECT_EQ(boxes.texts, QStringList());
    const std::string job = readFile(QStringLiteral("P.EDF"));
    EXPECT_NE(job.find("\tF1A/"), std::string::npos);
    EXPECT_EQ(testing_support::convertJob(path(QStringLiteral("P.EDF"))).result, 0);
}

// Kana and kanji pasted into the clerk name box of a register without kanji,
// under a code page that holds them: the register cannot, so nothing of them
// is taken, shown or saved; the clerk keeps the name.
class NamePaste : public EditorWindows {
protected:
    void TearDown() override
    {
        EditorWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
};

TEST_F(NamePaste, KanjiARegisterWithoutKanjiLacksAreNotTakenIntoAClerkName)
{
    writeFile(QStringLiteral("orvik.ini"), "[Option]\r\nCodePage=SHIFT_JIS\r\n");
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("P.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("P.EDF")));
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    auto *edit = clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    const QString before = edit->text();
    ASSERT_EQ(before, QStringLiteral("CLERK 1"));
    // Longer than the name's room, and within it (four kana).
    for (const QString &clip : {kKanji, kKanji.left(4)}) {
        QApplication::clipboard()->setText(clip);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text().toStdString(), before.toStdString());
    }
    QTest::keyClick(edit, Qt::Key_Tab);
    NoBoxes boxes;
    EXPECT_TRUE(lines.Saved([&] { ASSERT_TRUE(f->jobs()->File_Save()); }));
    EXPECT_EQ(boxes.texts, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GridPaste,
    ::testing::Values(PasteCase{"ORV101.EDF", "AEdit_PLU", "DataGrid", "PLU Name", 2},
                      PasteCase{"ORVK203.EDF", "AEdit_PLU", "DataGrid", "PLU Name", 2},
                      PasteCase{"ORV101.EDF", "AEdit_PLU", "DataGrid", "F1", 2},
                      PasteCase{"ORVK203.EDF", "AEdit_PLU", "DataGrid", "F1", 2},
                      PasteCase{"ORV101.EDF", "AEdit_SuppMess", "DataGrid", "", 2},
                      PasteCase{"ORV101.EDF", "AEdit_Clerk", "DataGrid", "", 2},
                      PasteCase{"ORV101.EDF", "AEdit_FlatKey", "KeyNameGrid", "", 2}),
    [](const ::testing::TestParamInfo<PasteCase> &info) {
        std::string heading = info.param.heading;
        heading.erase(std::remove_if(heading.begin(), heading.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                      heading.end());
        return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.')) + "_" +
               std::string(info.param.entry).substr(6) + heading;
    });

INSTANTIATE_TEST_SUITE_P(PluGrids, FlagPaste,
                         ::testing::Values(PasteCase{"ORV101.EDF", "AEdit_PLU", "DataGrid", "F1", 2},
                                           PasteCase{"ORVK203.EDF", "AEdit_PLU", "DataGrid", "F1", 2}),
                         [](const ::testing::TestParamInfo<PasteCase> &info) {
                             return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(PluGrids, PluNamePaste,
                         ::testing::Values(PasteCase{"ORV101.EDF", "AEdit_PLU", "DataGrid", "PLU Name", 2},
                                           PasteCase{"ORVK203.EDF", "AEdit_PLU", "DataGrid", "PLU Name", 2}),
                         [](const ::testing::TestParamInfo<PasteCase> &info) {
                             return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.'));
                         });

}  // namespace
}  // namespace apptest
