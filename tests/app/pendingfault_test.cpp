// Pending edits whose write a full disk cuts short: the PLU window's append
// to the pending file is taken back whole, the job stays as it was and the
// edit stays in the window for the next save. The file-fault library is
// linked into this program; it does nothing until a test arms it.
#include "editorwindows.h"
#include "gridinput.h"

#include "controls/stringgridex.h"

#include "../faults/filefault.h"

namespace apptest {
namespace {

class PendingFault : public EditorWindows {
protected:
    // The PLU window's grid, opened from the Edit menu.
    controls::TStringGridEx *pluGrid(orvik::TMainForm &f)
    {
        job::EditorBase *plu = openFromMenu(f, "AEdit_PLU");
        return plu ? qobject_cast<controls::TStringGridEx *>(plu->DataGrid()) : nullptr;
    }
};

TEST_F(PendingFault, AShortWriteDuringAPluWindowSaveLeavesThePendingFileAsBefore)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("K.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    controls::TStringGridEx *grid = pluGrid(*f);
    ASSERT_NE(grid, nullptr);
    // An earlier save's pending line waits in the file (PLU 10 as the job has it).
    const std::string job = readFile(QStringLiteral("K.EDF"));
    const std::string waiting = lineOf(job, "9010:R00000000000010\t");
    ASSERT_FALSE(waiting.empty());
    writeFile(QStringLiteral("K.mod"), waiting + "\n");
    const std::string pending = readFile(QStringLiteral("K.mod"));

    const int col = columnHeaded(grid, QStringLiteral("PLU Name"));
    const int row = rowHolding(grid, 1, QStringLiteral("00000000000020"));
    ASSERT_GT(col, 0);
    ASSERT_GT(row, 0);
    clickGridCell(grid, col, row);
    typeKeys(QStringLiteral("ANNA"));
    pressKey(Qt::Key_Return);
    {
        ASSERT_EQ(filefault_arm("step=write,path=*/K.mod,do=short"), 0);
        BoxAnswers ok({QMessageBox::Ok});
        pressKey(Qt::Key_S, Qt::ControlModifier);
        const bool fired = filefault_fired() != 0;
        filefault_disarm();
        ASSERT_TRUE(fired);
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].contains(path(QStringLiteral("K.mod")) + QStringLiteral(": No space left on device")))
            << ok.texts[0].toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("K.mod")), pending);
    EXPECT_EQ(readFile(QStringLiteral("K.EDF")), job);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.sed"))));

    // The edit is still the window's: the next save (File > Save) puts it in.
    NoBoxes none;
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_NE(lineOf(readFile(QStringLiteral("K.EDF")), "9010:R00000000000020\t").find("ANNA"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.mod"))));
}

// A damaged pending file met at a save: the box names the line left out with every
// byte that is not text of the code page in one escaped form: control codes and the
// bytes windows-1252 has no character for alike; a letter of the page stays a letter.
TEST_F(PendingFault, ADamagedPendingLineShowsEveryByteThatIsNoTextEscaped)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("K.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    controls::TStringGridEx *grid = pluGrid(*f);
    ASSERT_NE(grid, nullptr);
    clickGridCell(grid, columnHeaded(grid, QStringLiteral("PLU Name")), rowHolding(grid, 1, QStringLiteral("00000000000020")));
    typeKeys(QStringLiteral("ANNA"));
    pressKey(Qt::Key_Return);
    const std::string damaged = "\x81\x8d\x8f\x90\x9d\xe9\\AB\x01\x7f";
    writeFile(QStringLiteral("K.mod"), damaged);
    BoxAnswers ok({QMessageBox::Ok});
    pressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(ok.done());
    const QString shown = QStringLiteral("\\x81\\x8d\\x8f\\x90\\x9d") + QChar(0xe9) + QStringLiteral("\\\\AB\\x01\\x7f");
    EXPECT_TRUE(ok.texts.value(0).endsWith(QStringLiteral(" (11 bytes): ") + shown)) << ok.texts.value(0).toStdString();
    EXPECT_NE(lineOf(readFile(QStringLiteral("K.EDF")), "9010:R00000000000020\t").find("ANNA"), std::string::npos);
}

}  // namespace
}  // namespace apptest
