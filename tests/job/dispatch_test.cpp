#include "jobfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <stdexcept>

using common::ui::DialogService;
using namespace jobtest;

namespace {

// An editor under a real class name whose pending edits are lines to append.
class AppendEditor : public job::EditorBase {
public:
    using job::EditorBase::EditorBase;
    // One list serves every AppendEditor window: the first one visited by a save writes all the
    // lines and later ones find it empty.
    static inline std::vector<std::string> pending;
    static inline int fontCalls = 0;
    static inline bool failWrite = false;
    static inline std::vector<std::string> writers;

    void WriteModData() override
    {
        // The name is recorded before the failure is thrown, so a failed visit counts as a visit
        // too.
        writers.push_back(ClassName().toStdString());
        if (failWrite)
            throw std::runtime_error("disk full");
        // Dropping the four characters of ".edf" turns job.edf into job.mod. Append mode keeps
        // lines already there from an earlier editor or an earlier attempt.
        QFile mod(EdfFile().chopped(4) + QStringLiteral(".mod"));
        if (!mod.open(QIODevice::Append))
            throw std::runtime_error("cannot open");
        for (const std::string& l : pending)
            mod.write((l + "\r\n").c_str());
        // Without this the second window visited would append the same lines again. After a throw
        // the list stays as it was.
        pending.clear();
    }
    void SetFont() override { ++fontCalls; }
    static job::EditorBase* make(job::EditorHost& h, const job::EditorClass& c, job::TActionA* e)
    {
        // The line edit gives the window a text field, which the double-width character test looks
        // up and types into.
        auto* ed = new AppendEditor(h, c, e);
        auto* layout = new QVBoxLayout(ed);
        layout->addWidget(new QLineEdit(ed));
        return ed;
    }
};

class DispatchTest : public JobFixture {
protected:
    // The statics outlive a test, so they are reset here. Registering again also replaces the
    // throwing factory that one test puts under TEditSuppMess.
    void SetUp() override
    {
        JobFixture::SetUp();
        AppendEditor::pending.clear();
        AppendEditor::fontCalls = 0;
        AppendEditor::failWrite = false;
        AppendEditor::writers.clear();
        job::SetEditorFactory("TEditSuppMess", &AppendEditor::make);
        job::SetEditorFactory("TEditWarnMess", &AppendEditor::make);
    }
};

TEST_F(DispatchTest, FileSaveMergesWhatTheEditorsWrote)
{
    QString edf = openJob(150, {{101, 405, 410}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_SuppMess")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_WarnMess")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Flag")));  // the stand-in window writes nothing
    // One line has the key of an existing record and one a new key, so the save has to both
    // replace and add.
    AppendEditor::pending = {"0405:1/CHANGED", "0405:2/NEW"};
    jobs_->File_Save();
    // Back to front: the message editor opened first is visited first.
    EXPECT_EQ(AppendEditor::writers, (std::vector<std::string>{"TEditSuppMess", "TEditWarnMess"}));
    std::string text = readFile(edf);
    EXPECT_NE(text.find("0405:1/CHANGED"), std::string::npos);
    EXPECT_NE(text.find("0405:2/NEW"), std::string::npos);
    // The old text must be gone, not merely joined by the new line.
    EXPECT_EQ(text.find("0405:1/405"), std::string::npos);
    EXPECT_NE(readFile(path(QStringLiteral("job.sed"))).find("0405:2/NEW"), std::string::npos);
    // A merged .mod file has to disappear, or its lines would still be waiting at the next save.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.mod"))));
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(DispatchTest, FileSaveWithoutEditorsStillMerges)
{
    QString edf = openJob(150, {{101, 405}, {}});
    // With no window to write it, the .mod file is laid down by hand; the merge must depend on the
    // file, not on open editors.
    QFile mod(path(QStringLiteral("job.mod")));
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:1/BYHAND\r\n");
    mod.close();
    jobs_->File_Save();
    EXPECT_NE(readFile(edf).find("0405:1/BYHAND"), std::string::npos);
}

TEST_F(DispatchTest, WriteFailureStopsTheSave)
{
    QString edf = openJob(150, {{101, 405, 410}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_SuppMess")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_WarnMess")));
    // Lines from before the failing save show whether the merge is skipped: they must stay out of
    // the EDF and stay in the .mod file.
    QFile mod(path(QStringLiteral("job.mod")));
    ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
    mod.write("0405:1/EARLIER\r\n");
    mod.close();
    AppendEditor::failWrite = true;
    jobs_->File_Save();
    // Two windows are open, but the first throws, so one name is recorded instead of two.
    EXPECT_EQ(AppendEditor::writers.size(), 1u);  // the front window was not visited
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(DialogService::requests().back().text,
              QStringLiteral("disk full\nFile > Save As saves it under another name."));
    EXPECT_EQ(readFile(edf).find("EARLIER"), std::string::npos);  // nothing merged
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("job.mod"))));
}

TEST_F(DispatchTest, SaveAsTakesThePendingEditsAlong)
{
    QString edf = openJob(150, {{101, 405}, {}});
    // An empty companion file beside the job, to see that it is copied under the new base name.
    QFile ecm(path(QStringLiteral("job.ecm")));
    ASSERT_TRUE(ecm.open(QIODevice::WriteOnly));
    ecm.close();
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_SuppMess")));
    AppendEditor::pending = {"0405:1/UNSAVED"};
    QString copy = path(QStringLiteral("copy.edf"));
    EXPECT_EQ(jobs_->SaveJobAs(copy), 0);
    EXPECT_NE(readFile(copy).find("0405:1/UNSAVED"), std::string::npos);
    // The original gets the edit as well, so pending edits are saved to the open job as part of
    // making the copy.
    EXPECT_NE(readFile(edf).find("0405:1/UNSAVED"), std::string::npos);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("copy.ecm"))));
    EXPECT_EQ(QFile::decodeName(orvik::jobState().EdfPath.c_str()), copy);
    // The window list stays with the original job; the copy opens without windows.
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.ini"))));
    EXPECT_EQ(common::IniRead("MDI Children", "Item0", "", path(QStringLiteral("job.ini"))), "TEditSuppMess");
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(DispatchTest, SaveAsOntoTheSameFileOnlySaves)
{
    QString edf = openJob(150, {{101, 405}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_SuppMess")));
    AppendEditor::pending = {"0405:1/SAME"};
    // The added "/./" makes a different string for the same file, so comparing the paths as text
    // would take it for a new name.
    QString sameSpelledOtherwise = dir_.path() + QStringLiteral("/./job.edf");
    jobs_->File_SaveAs(sameSpelledOtherwise);
    EXPECT_EQ(orvik::jobState().EdfPath, QFile::encodeName(edf).toStdString());
    EXPECT_NE(readFile(edf).find("0405:1/SAME"), std::string::npos);
    // The window is still open, unlike after a save to a real copy, where the count drops to 0.
    EXPECT_EQ(windowClasses(), QStringList{"TEditSuppMess"});
}

TEST_F(DispatchTest, AnEditorFailingWhileMadeShowsItsError)
{
    openJob(150, {{101, 405}, {}});
    job::SetEditorFactory("TEditSuppMess", [](job::EditorHost&, const job::EditorClass&, job::TActionA*) -> job::EditorBase* {
        throw std::runtime_error("layout file unreadable");
    });
    // Triggering the action takes the route of a menu click; the exception must end in an error
    // box and leave the entry unchecked.
    entry(QStringLiteral("AEdit_SuppMess"))->trigger();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(entry(QStringLiteral("AEdit_SuppMess"))->isChecked());
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("layout file unreadable"));
}

TEST_F(DispatchTest, FontChangeReachesEveryEditorOfTheTable)
{
    openJob(150, {{101, 405, 410}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_SuppMess")));
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_WarnMess")));
    // Reset after the windows are made, so that only calls caused by FontChange() are counted.
    AppendEditor::fontCalls = 0;
    jobs_->FontChange();
    EXPECT_EQ(AppendEditor::fontCalls, 2);
}

TEST_F(DispatchTest, MoveKeysGoToTheActiveGrid)
{
    // The stand-in window lists the entry's records in its DataGrid.
    std::vector<std::string> lines;
    // Forty records fill rows 0 to 39, so last gives 39, the step back 38 and first 0.
    for (int i = 1; i <= 40; ++i)
        lines.push_back("0101:" + std::to_string(i) + "/00");
    addModel(150, {{101}, {}});
    QString edf = writeEdf(QStringLiteral("grid.edf"), lines, 150);
    ASSERT_EQ(jobs_->OpenJob(edf), 0);
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_Flag")));
    QAbstractItemView* grid = jobs_->EditorWindows().front()->DataGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 40);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    jobs_->Move_Next();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    jobs_->Move_Last();
    EXPECT_EQ(grid->currentIndex().row(), 39);
    jobs_->Move_Prev();
    EXPECT_EQ(grid->currentIndex().row(), 38);
    jobs_->Move_First();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// The window has a grid with a current row, yet Move_Next() must leave it at row 0 because this
// editor class does not take the move keys.
TEST_F(DispatchTest, MoveKeysPassWindowsOutsideTheKeyTable)
{
    openJob(250, {{5101, 101}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_TouchREG")));
    ASSERT_EQ(windowClasses().front(), QStringLiteral("TEditTouchTovelReg"));
    QAbstractItemView* grid = jobs_->EditorWindows().front()->DataGrid();
    ASSERT_NE(grid, nullptr);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    jobs_->Move_Next();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(DispatchTest, EdfLookupAndDoubleWidthCharacter)
{
    QString edf = openJob(150, {{101, 405}, {}});
    jobs_->ExecuteEntry(entry(QStringLiteral("AEdit_SuppMess")));
    EXPECT_EQ(jobs_->GetEdfMDIChildren(0), edf);
    // Only index 0 has a window; an index past the end or below zero gives an empty string.
    EXPECT_EQ(jobs_->GetEdfMDIChildren(1), QString());
    EXPECT_EQ(jobs_->GetEdfMDIChildren(-1), QString());
    auto* line = jobs_->EditorWindows().front()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    area_->subWindowList().front()->setFocus();
    line->setFocus();
    area_->subWindowList().front()->setFocusProxy(nullptr);
    jobs_->AToolBar_DoubleCharExecute();
    EXPECT_EQ(line->text(), QStringLiteral("_"));  // the default double-width mark
}

TEST_F(JobFixture, WaitCursorNests)
{
    // A stray stop must not be counted: from -1, two starts and one stop would end at 0 and the
    // cursor expected below would be missing.
    jobs_->StopWait();  // unmatched: nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    jobs_->StartWait();
    jobs_->StartWait();
    jobs_->StopWait();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    jobs_->StopWait();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(JobFixture, EditContentsListsTheModelsKinds)
{
    openJob(150, {{101, 201, 405, 701}, {}});
    QStringList captions, codes;
    // The two lists run in parallel, one entry per kind. The keyboard entry carries its whole
    // group of codes, although the model was given only 201 of them.
    jobs_->EditContents(captions, codes);
    EXPECT_EQ(captions, (QStringList{"System Function Flag", "Keyboard Layout", "Supplementary Message", "Tax"}));
    EXPECT_EQ(codes, (QStringList{"0101", "0201,0202,0308,5121,0204,0205,0206,0207,0210,0211,0212,0215,0216,0305",
                                  "0405", "0701"}));
}

}  // namespace
