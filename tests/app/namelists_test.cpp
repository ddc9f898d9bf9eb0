// The job's name lists as the windows beside an edit show them: a group renamed
// and saved in its window is named so by the PLU window and the clerk assignment
// open beside it, whether or not they come to the front; a PLU whose group the
// job holds no name for shows its number, not "no group".
#include "editorwindows.h"
#include "gridinput.h"
#include "pluwindowinput.h"

#include "../common/recordchange.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QMdiArea>

namespace apptest {
namespace {

using testing_support::LineChange;
using testing_support::RecordChange;

class NameLists : public EditorWindows {
protected:
    // The job's bytes with the PLU of that line prefix put into group A 1.
    static void intoGroupOne(std::string &bytes, const std::string &plu, const std::string &none, const std::string &one)
    {
        const size_t at = bytes.find(plu);
        ASSERT_NE(at, std::string::npos) << plu;
        const size_t l = bytes.find(none, at);
        ASSERT_LT(l, bytes.find('\n', at)) << plu;
        bytes.replace(l, none.size(), one);
    }
    static std::string gridText(QAbstractItemView *view, int col, int row)
    {
        auto *grid = qobject_cast<controls::TCustomStringGrid *>(view);
        return grid ? grid->Cells(col, row).trimmed().toStdString() : std::string("<no grid>");
    }
    static QMdiSubWindow *activeWindow(orvik::TMainForm &f) { return f.findChild<QMdiArea *>()->activeSubWindow(); }
};

// Edit > Group-A: group 1 renamed by typing in its name box, then File > Save.
// The PLU window (its row of a PLU in group 1 shown) and the Clerk PLU/Group-A
// Assignment (its row assigning group 1 shown) name it at once, behind the group
// window, and only the group's record line changed.
TEST_F(NameLists, ARenamedGroupShowsInTheOpenWindowsOnceSaved)
{
    struct Case {
        const char *sample, *plu, *none, *one;
        bool assignment;  // the sample assigns groups to clerks
    };
    const Case cases[] = {
        {"ORV101.EDF", "9001:R000010\t", "\tL00/00", "\tL01/00", true},
        {"ORVK220.EDF", "9010:R00000000000010\t", "\tL0000/", "\tL0001/", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        const QString job = QStringLiteral("N") + QLatin1String(c.sample);
        SampleEdits edits;
        edits.job = [&](std::string &bytes) {
            intoGroupOne(bytes, c.plu, c.none, c.one);
            if (c.assignment)
                intoGroupOne(bytes, "0208:1/", "0208:1/00000000", "0208:1/00000001");
        };
        orvik::TMainForm *f = openSample(c.sample, job, edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        clickCell(plu->DataGrid(), 0);
        auto *pluGroup = kid<QComboBox>(plu, "GroupACb");
        ASSERT_NE(pluGroup, nullptr);
        const QString before = pluGroup->currentText().trimmed();
        EXPECT_EQ(before, QStringLiteral("GROUP A 1"));
        job::EditorBase *assign = c.assignment ? openFromMenu(*f, "AEdit_PluAssign") : nullptr;
        if (c.assignment) {
            ASSERT_NE(assign, nullptr);
            clickCell(assign->DataGrid(), 0);
            EXPECT_EQ(gridText(assign->DataGrid(), 2, 1), "GROUP A 1");
        }

        job::EditorBase *group = openFromMenu(*f, "AEdit_GroupA");
        ASSERT_NE(group, nullptr);
        clickCell(group->DataGrid(), 0);
        auto *name = kid<controls::TEcrNameEdit>(group, "GrpNameEdt");
        ASSERT_NE(name, nullptr);
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("MEAT"));
        QTest::keyClick(name, Qt::Key_Tab);
        const RecordChange lines(path(job));
        {
            NoBoxes none;
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
            EXPECT_EQ(none.texts, QStringList());
        }
        EXPECT_TRUE(lines.Changed({{"8001:1", LineChange::Holds("NMEAT")}}));
        ASSERT_EQ(activeWindow(*f)->widget(), group) << "the other windows stay behind";
        EXPECT_EQ(pluGroup->currentText().trimmed(), QStringLiteral("MEAT"));
        if (assign) {
            EXPECT_EQ(gridText(assign->DataGrid(), 2, 1), "MEAT");
            EXPECT_EQ(kid<QComboBox>(assign, "NameCb")->currentText().trimmed(), QStringLiteral("MEAT"));
        }
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// A job as received from a register that holds no group names: the PLU's group
// column reads its group, and the window's group box shows that number, not
// "----------" (no group); the next PLU, in no group, shows "----------".
TEST_F(NameLists, APluWhoseGroupTheJobDoesNotNameShowsTheGroupsNumber)
{
    struct Case {
        const char *sample, *plu, *none, *one, *number;
    };
    const Case cases[] = {
        {"ORV101.EDF", "9001:R000010\t", "\tL00/00", "\tL01/00", "01"},
        {"ORVK220.EDF", "9010:R00000000000010\t", "\tL0000/", "\tL0001/", "0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        SampleEdits edits;
        edits.job = [&](std::string &bytes) {
            intoGroupOne(bytes, c.plu, c.none, c.one);
            std::string kept;
            for (const std::string &line : common::SplitLines(bytes.substr(0, bytes.find('\x1a'))))
                if (line.rfind("8001:", 0) != 0)
                    kept += line + "\r\n";
            bytes = kept + bytes.substr(bytes.find('\x1a'));
        };
        const QString job = QStringLiteral("R") + QLatin1String(c.sample);
        orvik::TMainForm *f = openSample(c.sample, job, edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(plu, nullptr);
        auto *box = kid<QComboBox>(plu, "GroupACb");
        ASSERT_NE(box, nullptr);
        clickCell(plu->DataGrid(), 0);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->placeholderText(), QLatin1String(c.number));
        clickCell(plu->DataGrid(), 1);
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("----------"));
        EXPECT_TRUE(box->placeholderText().isEmpty());
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

}  // namespace
}  // namespace apptest
