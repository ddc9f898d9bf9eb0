// The main window with the real editor windows over copies of the bundled
// samples: the move keys, and ending the program with edits pending. The
// questions are answered in the real message box.
#include "editorwindows.h"
#include "../common/recordchange.h"

#include "app/core/presetline.h"
#include "controls/cutesplitter.h"
#include "controls/ecrnameedit.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QRect>
#include <QScreen>
#include <QFontDatabase>
#include <QFontMetrics>

#include <map>

namespace apptest {
namespace {

TEST_F(EditorWindows, CtrlHomeAndCtrlEndMoveTheGridOfThePluAndClerkWindows)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromTree(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QAbstractItemView *pluGrid = plu->DataGrid();
    ASSERT_NE(pluGrid, nullptr);
    const int pluRows = pluGrid->model()->rowCount();
    ASSERT_GT(pluRows, 3);

    clickCell(pluGrid, 2);
    ASSERT_EQ(pluGrid->currentIndex().row(), 2);
    QTest::keyClick(pluGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), pluRows - 1);
    QTest::keyClick(pluGrid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), 0);

    // With the focus on the tree the keys move the active window's grid.
    f->editMenuTree()->setFocus();
    QTest::keyClick(f->editMenuTree(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), pluRows - 1);
    QTest::keyClick(f->editMenuTree(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(pluGrid->currentIndex().row(), 0);

    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    ASSERT_NE(clerk, plu);
    QAbstractItemView *clerkGrid = clerk->DataGrid();
    ASSERT_NE(clerkGrid, nullptr);
    const int clerkRows = clerkGrid->model()->rowCount();
    ASSERT_GT(clerkRows, 3);
    clickCell(clerkGrid, 1);
    QTest::keyClick(clerkGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), clerkRows - 1);
    QTest::keyClick(clerkGrid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), 0);
    f->editMenuTree()->setFocus();
    QTest::keyClick(f->editMenuTree(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), clerkRows - 1);

    // The other move keys go on as they did: one row down, one up.
    clickCell(clerkGrid, 2);
    QTest::keyClick(clerkGrid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), 3);
    QTest::keyClick(clerkGrid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(clerkGrid->currentIndex().row(), 2);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->jobs()->JobOpen());
}

TEST_F(EditorWindows, AClickOnTheSplitterBandCollapsesTheTreeAndTheNextRestoresIt)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *split = qobject_cast<controls::TCuteSplitter *>(f->split());
    ASSERT_NE(split, nullptr);
    auto *band = static_cast<controls::TCuteSplitterHandle *>(split->handle(1));
    QWidget *tree = f->treePanel();
    const int open = tree->width();
    ASSERT_GT(open, 100);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(band, Qt::LeftButton, {}, band->BandRect().center());
        QApplication::processEvents();
        EXPECT_EQ(tree->width(), split->MinSize());
        QTest::mouseClick(band, Qt::LeftButton, {}, band->BandRect().center());
        QApplication::processEvents();
        EXPECT_EQ(tree->width(), open);
    }
}

TEST_F(EditorWindows, ExitAnsweredCancelKeepsTheProgramTheJobAndTheEdit)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = readFile(QStringLiteral("S.EDF"));
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("ANNA"));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), QStringLiteral("ANNA"));

    BoxAnswers cancel({QMessageBox::Cancel});
    f->action(QStringLiteral("AFile_Exit"))->trigger();
    ASSERT_TRUE(cancel.done());
    EXPECT_EQ(cancel.texts, QStringList{QStringLiteral("Save changes to \"S.EDF\" ?")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->jobs()->JobOpen());
    ASSERT_EQ(f->jobs()->EditorWindows().size(), 1);
    EXPECT_EQ(f->jobs()->EditorWindows().front(), clerk);
    EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), before);

    // The window manager's close button takes the same way.
    BoxAnswers again({QMessageBox::Cancel});
    f->close();
    ASSERT_TRUE(again.done());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("ANNA"));
}

// In the Clerk window's grid, keys typed onto a cell and Escape, then Ctrl+S,
// leave every file of the job as it was.
TEST_F(EditorWindows, KeysAndEscapeInTheClerkGridChangeNothing)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    auto files = [this] {
        std::map<QString, std::string> out;
        for (const QString &name : QDir(path(QString())).entryList(QDir::Files))
            if (!name.endsWith(QLatin1String(".ini")))
                out[name] = readFile(name);
        return out;
    };
    const auto before = files();
    auto *grid = clerk->DataGrid();
    ASSERT_NE(grid, nullptr);
    for (const char *typed : {"999", "ZZZ"}) {
        clickCell(grid, 1);
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    NoBoxes none;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_TRUE(files() == before);
}

TEST_F(EditorWindows, ExitAnsweredYesOrNoEndsTheProgram)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("S.mod")));
        QFile::remove(path(QStringLiteral("S.sed")));
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = readFile(QStringLiteral("S.EDF"));
        ASSERT_NE(renameFirstClerk(openFromMenu(*f, "AEdit_Clerk"), QStringLiteral("ANNA")), nullptr);
        BoxAnswers boxes({answer});
        f->action(QStringLiteral("AFile_Exit"))->trigger();
        ASSERT_TRUE(boxes.done());
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(orvik::jobState().JobOpen);
        const std::string after = readFile(QStringLiteral("S.EDF"));
        if (answer == QMessageBox::Yes) {
            EXPECT_NE(after.find("ANNA"), std::string::npos);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.mod"))));
        }
        closeForm();
    }
}

TEST_F(EditorWindows, SaveOfAVanishedJobFileShowsItsErrorAndKeepsTheEdits)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string job = readFile(QStringLiteral("S.EDF"));
    job::EditorBase *clerk = openFromMenu(*f, "AEdit_Clerk");
    ASSERT_NE(clerk, nullptr);
    controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("ANNA"));
    ASSERT_NE(edit, nullptr);
    // The job file is moved away behind the program's back.
    QDir(dir_.path()).mkdir(QStringLiteral("away"));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("S.EDF")), path(QStringLiteral("away/S.EDF"))));
    const QStringList before = filesIn(dir_.path());

    {
        BoxAnswers ok({QMessageBox::Ok});
        f->action(QStringLiteral("AFile_Save"))->trigger();
        ASSERT_TRUE(ok.done());
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts.front().startsWith(QStringLiteral("EDF File Error\n"))) << ok.texts.front().toStdString();
        EXPECT_TRUE(ok.texts.front().contains(path(QStringLiteral("S.EDF")))) << ok.texts.front().toStdString();
        EXPECT_TRUE(ok.texts.front().contains(QStringLiteral("File Not Found"))) << ok.texts.front().toStdString();
    }
    // No job was made of the edits: the only new file holds them, waiting.
    QStringList now = filesIn(dir_.path());
    EXPECT_FALSE(now.contains(QStringLiteral("S.EDF")));
    EXPECT_FALSE(now.contains(QStringLiteral("S.sed")));
    EXPECT_FALSE(now.contains(QStringLiteral("S.~ed")));
    now.removeOne(QStringLiteral("S.mod"));
    EXPECT_EQ(now, before);
    const std::string pending = readFile(QStringLiteral("S.mod"));
    EXPECT_NE(pending.find("ANNA"), std::string::npos);
    EXPECT_TRUE(f->jobs()->JobOpen());
    ASSERT_EQ(f->jobs()->EditorWindows().size(), 1);
    EXPECT_EQ(f->jobs()->EditorWindows().front(), clerk);

    // Save As in that state: the save fails again, then the job file that
    // cannot be read is said, and the copy holds what the windows held (the
    // pending edit) "instead": the job's own pending file goes.
    {
        BoxAnswers ok({QMessageBox::Ok, QMessageBox::Ok});
        FileDialogAnswer name(path(QStringLiteral("COPY.EDF")));
        f->action(QStringLiteral("AFile_SaveAs"))->trigger();
        ASSERT_TRUE(name.done());
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].startsWith(QStringLiteral("EDF File Error\n"))) << ok.texts[0].toStdString();
        EXPECT_TRUE(ok.texts[0].contains(path(QStringLiteral("S.EDF")))) << ok.texts[0].toStdString();
        EXPECT_TRUE(ok.texts[1].startsWith(QStringLiteral("The job file cannot be read any more:\n")
                                           + path(QStringLiteral("S.EDF"))))
            << ok.texts[1].toStdString();
    }
    const std::string copy = readFile(QStringLiteral("COPY.EDF"));
    EXPECT_NE(copy.find("7001:1/NANNA"), std::string::npos);
    EXPECT_EQ(copy.find("0101:1/"), std::string::npos);   // nothing the windows did not hold
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.mod"))));
    EXPECT_TRUE(f->jobs()->JobOpen());
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("COPY.EDF")));

    // The file back in its place: it opens as it was, nothing waiting beside it.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("away/S.EDF")), path(QStringLiteral("S.EDF"))));
    {
        NoBoxes none;
        FileDialogAnswer name(path(QStringLiteral("S.EDF")));
        f->action(QStringLiteral("AFile_Open"))->trigger();
        ASSERT_TRUE(name.done());
        QTest::qWait(10);
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("S.EDF")));
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), job);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.mod"))));
}


TEST_F(EditorWindows, SaveAsOverAnotherJobLeavesNoneOfItsPendingEditsOrSendFile)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string job = readFile(QStringLiteral("S.EDF"));
    // Another copy of the sample, with an edit of PLU 20 pending and a line
    // queued for the register.
    const std::string otherMod = "9001:R000020\tNCHANGED     \tL00/00\tM000\tP000500/000000\r\n";
    const std::string otherSed = "0101:1/FF\r\n";
    auto makeOther = [&] {
        writeFile(QStringLiteral("OTHER.EDF"), job);
        writeFile(QStringLiteral("OTHER.sed"), otherSed);
        writeFile(QStringLiteral("OTHER.ini"), "[Other]\r\nKept=1\r\n");
        writeFile(QStringLiteral("OTHER.~ed"), "an older OTHER");
    };
    auto saveAsOther = [&](QStringList &boxes) {
        // The file dialog asks before it replaces OTHER.EDF: Yes.
        BoxAnswers yes({QMessageBox::Yes, QMessageBox::Ok});
        FileDialogAnswer name(path(QStringLiteral("OTHER.EDF")));
        f->action(QStringLiteral("AFile_SaveAs"))->trigger();
        EXPECT_TRUE(name.done());
        boxes = yes.texts;
    };

    // A .mod that cannot be removed (a folder stands in its place) stops the
    // copy with its file error; the current job stays open.
    makeOther();
    QDir(dir_.path()).mkpath(QStringLiteral("OTHER.mod/inside"));
    QStringList boxes;
    saveAsOther(boxes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("OTHER.EDF")));   // the dialog's replace question
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("EDF File Error\n"))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].contains(path(QStringLiteral("OTHER.mod")))) << boxes[1].toStdString();
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("S.EDF")));
    EXPECT_TRUE(f->jobs()->JobOpen());
    EXPECT_EQ(readFile(QStringLiteral("OTHER.EDF")), job);
    EXPECT_EQ(readFile(QStringLiteral("OTHER.sed")), otherSed);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("OTHER.mod"))).isDir());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("OTHER.pnt"))));
    QDir(path(QStringLiteral("OTHER.mod"))).removeRecursively();

    // Replaced, the other job's pending edit and send file are gone with it.
    makeOther();
    writeFile(QStringLiteral("OTHER.mod"), otherMod);
    saveAsOther(boxes);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("OTHER.EDF")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("OTHER.mod"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("OTHER.sed"))));
    {
        NoBoxes none;
        f->action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_EQ(readFile(QStringLiteral("OTHER.EDF")), job);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("OTHER.sed"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("OTHER.~ed"))));
    EXPECT_NE(readFile(QStringLiteral("OTHER.ini")).find("Kept=1"), std::string::npos);
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), job);
}


// The table plan (612) is a record of the large-register models.
TEST_F(EditorWindows, OpeningAJobLeavesItsTablePlanLinesAsTheyAre)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const size_t five = sample.find("0612:5/");
    const size_t fiveEnd = sample.find("\r\n", five) + 2;
    const size_t afterPlan = sample.find("\r\n", sample.rfind("0612:")) + 2;
    const size_t trailer = sample.rfind('\x1A');
    ASSERT_TRUE(five != std::string::npos && afterPlan < trailer);
    // Record 5 moved to the end (T changed to 3), a second record 7 after the
    // block: every number is there, so the open writes nothing (it names the
    // record held twice).
    std::string moved = sample.substr(0, five) + sample.substr(fiveEnd, afterPlan - fiveEnd) + "0612:7/T9\tS9\tG9\r\n"
                        + sample.substr(afterPlan, trailer - afterPlan) + "0612:5/T3\tS0\tG0\r\n" + sample.substr(trailer);
    // Record 100 missing as well: its default line alone is added, after the
    // last 612 line (record 5, now the last line).
    const size_t hundred = moved.find("0612:100/");
    std::string gap = moved.substr(0, hundred) + moved.substr(moved.find("\r\n", hundred) + 2);
    const size_t gapTrailer = gap.rfind('\x1A');
    const std::string gapFilled = gap.substr(0, gapTrailer) + "0612:100/T0\tS0\tG0\r\n" + gap.substr(gapTrailer);

    struct Case {
        const char *name;
        std::string bytes, opened;
    } cases[] = {{"moved and repeated", moved, moved}, {"and a number missing", gap, gapFilled}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (form_ && form_->jobs()->JobOpen())
            form_->jobs()->AFile_CloseExecute();
        QFile::remove(path(QStringLiteral("P.EDF")));
        // The open names record 7, held twice.
        BoxAnswers ok({QMessageBox::Ok});
        orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("P.EDF"),
                                         {[&](std::string &bytes) { bytes = c.bytes; }, {}});
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("0612:7"))) << ok.texts[0].toStdString();
        EXPECT_TRUE(f->jobs()->JobOpen());
        EXPECT_EQ(readFile(QStringLiteral("P.EDF")), c.opened);
    }
}

// The table plan (612) is a record of the large-register models.
TEST_F(EditorWindows, AFileWithoutTrailerIsOpenedOnlyWhenTheUserSaysSoAndWrittenOnlyBySave)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const size_t three = sample.find("0612:300/");
    ASSERT_NE(three, std::string::npos);
    ASSERT_EQ(sample.rfind("0612:"), sample.find("0612:616/"));   // 300 is not the plan's last line
    const std::string cut = sample.substr(0, three + 12);         // "0612:300/T0<TAB>S"
    std::string letter;
    for (int i = 0; i < 200; ++i)
        letter += "Line " + std::to_string(i) + " of a letter that is no job file at all.\n";
    struct Case {
        const char *name;
        std::string bytes;
        std::string saved;   // what the first save makes of it
    } cases[] = {
        {"plain text", letter, letter + [] {
             std::string plan;
             for (int n = 1; n <= 616; ++n)
                 plan += "0612:" + std::to_string(n) + "/T0\tS0\tG0\r\n";
             return plan;
         }() + std::string("\x1A" "0203")},
        // Cut inside a table-plan line (record 300): the broken line stays as
        // it was, the numbers after it follow, then the trailer.
        {"cut job", cut, cut + "\r\n" + [] {
             std::string plan;
             for (int n = 301; n <= 616; ++n)
                 plan += "0612:" + std::to_string(n) + "/T0\tS0\tG0\r\n";
             return plan;
         }() + std::string("\x1A" "0203")},
    };
    orvik::TMainForm &f = startForm();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (f.jobs()->JobOpen())
            f.jobs()->AFile_CloseExecute();
        writeFile(QStringLiteral("nj2.EDF"), c.bytes);
        const QString file = path(QStringLiteral("nj2.EDF"));

        // Cancel: nothing opens, no model is asked for, the file is as it was.
        {
            BoxAnswers cancel({QMessageBox::Cancel});
            ModelAnswer model(QStringLiteral("ORV-K203"));
            FileDialogAnswer name(file);
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(name.done());
            ASSERT_TRUE(cancel.done());
            EXPECT_EQ(cancel.texts.front(), QStringLiteral("The file \"") + file
                                                + QStringLiteral("\" has no job trailer: it is not a job file or it "
                                                                 "is damaged.\nOpen it with a model you choose?"));
            EXPECT_FALSE(model.done());
        }
        EXPECT_FALSE(f.jobs()->JobOpen());
        EXPECT_EQ(readFile(QStringLiteral("nj2.EDF")), c.bytes);

        // Yes, then a model: the job opens and its file is not written.
        {
            BoxAnswers yes({QMessageBox::Yes});
            ModelAnswer model(QStringLiteral("ORV-K203"));
            FileDialogAnswer name(file);
            f.action(QStringLiteral("AFile_Open"))->trigger();
            ASSERT_TRUE(yes.done());
            ASSERT_TRUE(model.done());
        }
        ASSERT_TRUE(f.jobs()->JobOpen());
        EXPECT_EQ(f.jobs()->ModelCode(), 203);
        EXPECT_EQ(readFile(QStringLiteral("nj2.EDF")), c.bytes);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("nj2.~ed"))));

        // The first save, with nothing else pending, writes the fill and the trailer.
        {
            NoBoxes none;
            f.action(QStringLiteral("AFile_Save"))->trigger();
            EXPECT_EQ(none.texts, QStringList());
        }
        EXPECT_EQ(readFile(QStringLiteral("nj2.EDF")), c.saved);
        // The next save leaves it as it is.
        f.action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(readFile(QStringLiteral("nj2.EDF")), c.saved);
    }
}

// A media record whose name is longer than the register's field (a job made
// elsewhere): a change to the record in the media window and its Send end in
// the error box that names the record and the field, and nothing is sent.
TEST_F(EditorWindows, SendOfAValueLongerThanItsFieldNamesTheRecordAndField)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        const std::string name = "5001:2/NMEDIA 2     ";
        const size_t at = bytes.find(name);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, name.size(), "5001:2/NMEDIA 2 TOO LONG");
    };
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *media = openFromTree(*f, "AEdit_Media");
    ASSERT_NE(media, nullptr);
    clickCell(media->DataGrid(), 1);
    auto *symbol = media->findChild<controls::TEcrNameEdit *>(QStringLiteral("MdaSymEdt"));
    ASSERT_NE(symbol, nullptr);
    QTest::mouseClick(symbol, Qt::LeftButton);
    symbol->selectAll();
    QTest::keyClicks(symbol, QStringLiteral("CA"));

    BoxAnswers boxes({QMessageBox::Ok});
    auto *send = media->findChild<QAbstractButton *>(QStringLiteral("SendBtn"));
    ASSERT_NE(send, nullptr);
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(boxes.done());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("ECR Preset Data File Error"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Record 5001 No. 2, field N"))) << boxes.texts[0].toStdString();
    // The edit waits in the send file for the next Send.
    EXPECT_NE(readFile(QStringLiteral("S.sed")).find("5001:2/"), std::string::npos);
}

TEST_F(EditorWindows, SaveAndTablePlanErrorsNameTheFileAndTheReasonInTheTextsOfTheTable)
{
    // The words come from the text table: an itext.txt that replaces them shows.
    writeFile(QStringLiteral("itext.txt"), "#10:901:102:Job file trouble\r\n#10:241:5:Plan not completed.\r\n");

    // A job made read-only once open: the save says which file and why, and
    // writes nothing beside it (the window keeps the edit for Save As).
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string job = readFile(QStringLiteral("S.EDF"));
    ASSERT_NE(renameFirstClerk(openFromMenu(*f, "AEdit_Clerk"), QStringLiteral("ANNA")), nullptr);
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("S.EDF")), QFile::ReadOwner | QFile::ReadGroup));
    {
        BoxAnswers ok({QMessageBox::Ok});
        f->action(QStringLiteral("AFile_Save"))->trigger();
        ASSERT_TRUE(ok.done());
        EXPECT_EQ(ok.texts.front(), QStringLiteral("Job file trouble\n") + path(QStringLiteral("S.EDF"))
                                        + QStringLiteral(" is read-only\nFile > Save As saves it under another name."));
    }
    EXPECT_EQ(readFile(QStringLiteral("S.EDF")), job);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.mod"))));
    {
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }

    // A read-only job that lacks a table-plan record: it opens read-only, says
    // which file and why, and its file stays as it is.
    std::string gap = job;
    const size_t at = gap.find("0612:9/");
    gap.erase(at, gap.find("\r\n", at) + 2 - at);
    writeFile(QStringLiteral("R.EDF"), gap);
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("R.EDF")), QFile::ReadOwner | QFile::ReadGroup));
    {
        BoxAnswers ok({QMessageBox::Ok});
        FileDialogAnswer name(path(QStringLiteral("R.EDF")));
        f->action(QStringLiteral("AFile_Open"))->trigger();
        ASSERT_TRUE(name.done());
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts.front().contains(QStringLiteral("opened read-only")) &&
                    ok.texts.front().contains(QLatin1Char('\n') + path(QStringLiteral("R.EDF")) + QStringLiteral(" is read-only\n")))
            << ok.texts.front().toStdString();
    }
    EXPECT_TRUE(f->jobs()->JobOpen());
    EXPECT_TRUE(f->jobs()->JobReadOnly());
    EXPECT_EQ(readFile(QStringLiteral("R.EDF")), gap);
}

TEST_F(EditorWindows, AnOverLongPasteIntoThePluNameIsRefusedWithABeep)
{
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromTree(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    clickCell(plu->DataGrid(), 0);
    auto *name = plu->findChild<controls::TEcrNameEdit *>(QStringLiteral("PluNameEdt"));
    ASSERT_NE(name, nullptr);
    // The page that holds the field, by a click on its tab.
    for (QWidget *w = name->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int page = 0; page < tabs->count(); ++page)
                if (tabs->widget(page)->isAncestorOf(name) && tabs->currentIndex() != page)
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
    ASSERT_TRUE(name->isVisible());
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_Left);
    const QString before = name->text();
    const int caret = name->cursorPosition();
    ASSERT_FALSE(before.isEmpty());

    for (const int length : {30, 40000}) {
        SCOPED_TRACE(length);
        QApplication::clipboard()->setText(QString(length, QLatin1Char('X')));
        const int beeps = DialogService::beeps();
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name->text(), before);
        EXPECT_EQ(name->cursorPosition(), caret);
        EXPECT_EQ(DialogService::beeps(), beeps + 1);
    }
    // A paste that fits goes in without a sound.
    QApplication::clipboard()->setText(QStringLiteral("ABC"));
    const int beeps = DialogService::beeps();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("ABC"));
    EXPECT_EQ(DialogService::beeps(), beeps);
}


// The editor tree as a job opens it: every node carries its whole caption as
// its tool tip (a narrow tree cuts the long ones), and the group captions the
// menu indents show in the tree without their leading blanks.
TEST_F(EditorWindows, TheEditorTreeNodesCarryTheirWholeCaptions)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QTreeWidget *tree = f->editMenuTree();
    QStringList tips, blanks, captions;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            const QModelIndex index = tree->model()->index(row, 0, parent);
            const QString text = index.data().toString();
            captions << text;
            if (index.data(Qt::ToolTipRole).toString() != text)
                tips << text;
            if (text.startsWith(QLatin1Char(' ')))
                blanks << text;
            walk(index);
        }
    };
    walk(QModelIndex());
    EXPECT_GT(captions.size(), 50);
    EXPECT_EQ(tips.join(QStringLiteral(" | ")).toStdString(), "") << "nodes without their caption as tool tip";
    EXPECT_EQ(blanks.join(QStringLiteral(" | ")).toStdString(), "");
    EXPECT_TRUE(captions.contains(QStringLiteral("Clerk/Cashier Related")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Customer File Related")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Cheque Cashing / Currency Exchange Charge Rate")));
    const QMenu *group = nullptr;
    for (QMenu *m : f->findChildren<QMenu *>())
        if (m->menuAction()->objectName() == QLatin1String("AEdit_ClerkRelate"))
            group = m;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("   Clerk/Cashier Related")) << "the menu keeps its blanks";
}

// The large-register PLU window and a touch-screen layout window share the
// button data: the one asked for second does not open, the open one comes
// forward, and a box names the window to close first; either way round.
TEST_F(EditorWindows, ATouchWindowBesideTheLargePluWindowSaysWhichToCloseFirst)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("T.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto windows = [f] {
        QStringList names;
        for (QMdiSubWindow *sub : f->mdiArea()->subWindowList())
            names << sub->widget()->objectName();
        return names;
    };
    struct Order {
        const char *first, *second;
    };
    for (const Order &o : {Order{"AEdit_PLU", "AEdit_TouchLookup"}, Order{"AEdit_TouchLookup", "AEdit_PLU"}}) {
        SCOPED_TRACE(o.first);
        f->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        ASSERT_TRUE(f->mdiArea()->subWindowList().isEmpty());
        job::EditorBase *open = openFromMenu(*f, o.first);
        ASSERT_NE(open, nullptr);
        QApplication::processEvents();
        const QStringList before = windows();
        BoxAnswers ok({QMessageBox::Ok});
        openFromEditMenu(*f, o.second);
        QApplication::processEvents();
        EXPECT_TRUE(ok.done());
        ASSERT_EQ(ok.texts.size(), 1);
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("open one at a time"))) << ok.texts[0].toStdString();
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("Close \"%1\" first").arg(open->windowTitle())))
            << ok.texts[0].toStdString();
        EXPECT_EQ(windows(), before);
        EXPECT_EQ(activeEditor(*f), open);
    }
}

// One name typed into the pane of each master window of the large models
// (row 1, Tab, File Save): the edited record changes, every other line of the
// job stays byte-identical, names as the job holds them, and the job converts.
TEST_F(EditorWindows, OneEditInAMasterWindowChangesOnlyItsRecord)
{
    struct Window {
        const char *entry;
        const char *edit;   // the pane's name edit
        const char *line;   // the record line of row 1
    };
    const Window windows[] = {{"AEdit_Clerk", "ClkNameEdt", "7001:1"},      {"AEdit_Media", "MdaNameEdt", "5001:1"},
                              {"AEdit_RPlu", "NameEdt", "7003:1"},          {"AEdit_GroupA", "GrpNameEdt", "8001:1"},
                              {"AEdit_GroupB", "GrpNameEdt", "8002:1"},     {"AEdit_MainGroup", "GrpNameEdt", "8003:1"},
                              {"AEdit_CFileGroup", "GrpNameEdt", "8012:1"}, {"AEdit_GraceP", "NameEdt", "7005:1"},
                              {"AEdit_OverTime", "NameEdt", "7006:1"},      {"AEdit_StockRate", "UnitEdt", "7010:1"}};
    int n = 0;
    for (const char *sample : {"ORVK203.EDF", "ORVK220.EDF"}) {
        for (const Window &win : windows) {
            SCOPED_TRACE(std::string(sample) + " " + win.entry);
            const QString job = QStringLiteral("M%1.EDF").arg(++n);
            orvik::TMainForm *f = openSample(sample, job);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            if (!editMenuEntry(*f, win.entry)) {
                BoxAnswers no({QMessageBox::No});
                f->jobs()->AFile_CloseExecute();
                continue;
            }
            const testing_support::RecordChange lines(path(job));
            ASSERT_TRUE(lines.Before().count(win.line));
            job::EditorBase *w = openFromMenu(*f, win.entry);
            ASSERT_NE(w, nullptr);
            auto *edit = w->findChild<controls::TEcrNameEdit *>(QLatin1String(win.edit));
            ASSERT_NE(edit, nullptr);
            for (QWidget *p = edit->parentWidget(); p; p = p->parentWidget())
                if (auto *tabs = qobject_cast<QTabWidget *>(p))
                    for (int page = 0; page < tabs->count(); ++page)
                        if (tabs->widget(page)->isAncestorOf(edit))
                            tabs->setCurrentIndex(page);
            ASSERT_TRUE(edit->isVisible());
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("ANNA"));
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_TRUE(lines.Saved(
                [&] {
                    NoBoxes none;
                    f->action(QStringLiteral("AFile_Save"))->trigger();
                    QApplication::processEvents();
                    EXPECT_EQ(none.texts, QStringList());
                },
                {{win.line, testing_support::LineChange::Holds("NANNA")}}));
            BoxAnswers no({QMessageBox::No});
            f->jobs()->AFile_CloseExecute();
        }
    }
}

// A dialog narrower than its title is widened before it shows, so the window
// frame shows the title whole beside its icon and buttons: the customer
// file's Add dialog ("New Customer File Addition") opened by its button.
TEST_F(EditorWindows, ADialogOpensWideEnoughForItsTitle)
{
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
    ASSERT_NE(w, nullptr);
    auto *add = w->findChild<QToolButton *>(QStringLiteral("NewBtn"));
    ASSERT_NE(add, nullptr);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Customer File Addition"));
        // The title in the desktop's title font and, beside it, the frame's
        // icon and three buttons.
        const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        EXPECT_GE(d->width(), fm.horizontalAdvance(d->windowTitle()) + 4 * fm.height());
        const QRect screen = d->screen()->availableGeometry();
        EXPECT_GE(d->frameGeometry().left(), screen.left());
        EXPECT_LE(d->frameGeometry().right(), screen.right());
        d->reject();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(seen) << "no Add dialog";
}

} // namespace
} // namespace apptest
