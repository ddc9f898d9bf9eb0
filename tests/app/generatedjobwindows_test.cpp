// The test-data generator's jobs in the main window: opened and closed they
// stay as generated, and in the PLU window a PLU renamed there and saved
// rewrites every PLU line as the window writes it, and the generated lines
// are already those lines; a window whose grid a screen reader walked closes
// at once; the memory a save freed is kept for a save that follows and given
// back once none has for a while.
#include "editorwindows.h"

#include "app/core/jobfamily.h"
#include "editors/plu/pluwindowbase.h"
#include "tools/edfgen.h"
#include "tests/common/procstatus.h"

#include <QAccessible>
#include <QElapsedTimer>

#include <sstream>

namespace apptest {
namespace {

class GeneratedJobWindows : public EditorWindows {
protected:
    static std::vector<std::string> linesOf(const std::string &bytes)
    {
        std::vector<std::string> out;
        std::istringstream in(bytes.substr(0, bytes.find('\x1A')));
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
};

// Three generated PLUs of each series; the second renamed in the pane's name
// box: its line gains the typed letter and every other line of the job is
// saved as generated.
TEST_F(GeneratedJobWindows, APluJobIsSavedAsItWasGenerated)
{
    for (const auto &[sample, model] : {std::pair{"ORV101", 101}, std::pair{"ORV150", 150}, std::pair{"ORVK203", 203}}) {
        SCOPED_TRACE(sample);
        jobgen::EdfSpec spec;
        spec.paraPath = std::string(ORVIK_BIN_DIR "/para/") + sample + ".PAM";
        spec.model = model;
        spec.pluCount = 3;
        const QString name = QLatin1String(sample) + QStringLiteral("G.EDF");
        ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec), 0);
        const std::string generated = readFile(QStringLiteral("gen.edf"));
        orvik::TMainForm *f = openSample((std::string(sample) + ".EDF").c_str(), name,
                                         {[&generated](std::string &bytes) { bytes = generated; }, {}});
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, "AEdit_PLU");
        ASSERT_NE(w, nullptr);
        clickCell(w->DataGrid(), 1);
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("PluNameEdt"));
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->text(), QStringLiteral("ITEM 2"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("X"));
        QTest::keyClick(edit, Qt::Key_Return);
        f->action(QStringLiteral("AFile_Save"))->trigger();

        std::string expected = generated;
        const std::size_t at = expected.find("\tNITEM 2\t");
        ASSERT_NE(at, std::string::npos);
        expected.insert(at + 8, "X");
        // The large-register window adds the caption line of the PLU renamed.
        std::vector<std::string> saved = linesOf(readFile(name)), captions;
        const std::vector<std::string> wanted = linesOf(expected);
        for (auto it = saved.begin(); it != saved.end();)
            if (it->rfind("9011:", 0) == 0) {
                captions.push_back(*it);
                it = saved.erase(it);
            } else {
                ++it;
            }
        EXPECT_EQ(captions.size(), model >= 200 ? 1u : 0u);
        if (!captions.empty()) {
            EXPECT_EQ(captions.front().rfind(std::string("9011:R") + jobgen::PluCode(spec, 2) + "\t", 0), 0u)
                << captions.front();
        }
        EXPECT_EQ(saved.size(), wanted.size());
        for (std::size_t i = 0; i < std::min(saved.size(), wanted.size()); ++i)
            if (saved[i] != wanted[i]) {
                ADD_FAILURE() << "line " << i + 1 << ": " << saved[i] << " saved for " << wanted[i];
                break;
            }
        if (model < 200) {
            EXPECT_TRUE(readFile(name) == expected);
        }
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// A job of thousands of PLUs between blocks of other records many kilobytes
// long: two PLUs renamed one after the other, each saved; the job holds the
// generated lines but for those two names (and their caption lines), and
// the previous version the job as the first save left it.
TEST_F(GeneratedJobWindows, TwoSavesOfALargeJobRewriteOnlyTheRenamedLines)
{
    jobgen::EdfSpec spec;
    spec.paraPath = std::string(ORVIK_BIN_DIR "/para/ORVK203.PAM");
    spec.model = 203;
    spec.pluCount = 3000;
    spec.recordsPerCode = 60;
    ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec), 0);
    const std::string generated = readFile(QStringLiteral("gen.edf"));
    const QString name = QStringLiteral("LARGE.EDF");
    orvik::TMainForm *f = openSample("ORVK203.EDF", name, {[&generated](std::string &bytes) { bytes = generated; }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *w = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(w, nullptr);
    std::string expected = generated;
    std::string firstSaved;
    for (const int row : {1500, 2999}) {
        SCOPED_TRACE(row);
        clickCell(w->DataGrid(), row);
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("PluNameEdt"));
        ASSERT_NE(edit, nullptr);
        const std::string was = "\tN" + edit->text().toStdString() + "\t";
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("X"));
        QTest::keyClick(edit, Qt::Key_Return);
        f->action(QStringLiteral("AFile_Save"))->trigger();
        const std::size_t at = expected.find(was);
        ASSERT_NE(at, std::string::npos) << was;
        expected.insert(at + was.size() - 1, "X");
        std::vector<std::string> saved = linesOf(readFile(name));
        std::erase_if(saved, [](const std::string &l) { return l.rfind("9011:", 0) == 0; });
        const std::vector<std::string> wanted = linesOf(expected);
        ASSERT_EQ(saved.size(), wanted.size());
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (saved[i] != wanted[i]) {
                ADD_FAILURE() << "line " << i + 1 << ": " << saved[i] << " saved for " << wanted[i];
                break;
            }
        if (firstSaved.empty())
            firstSaved = readFile(name);
    }
    const std::string previous = orvik::SideFilePath(spath(name), orvik::JobFileRole::PreviousVersion);
    EXPECT_TRUE(readFile(QString::fromStdString(previous.substr(previous.rfind('/') + 1))) == firstSaved);
    BoxAnswers no({QMessageBox::No});
    f->jobs()->AFile_CloseExecute();
}

// A generated job of every sample model, opened in the main window and closed
// without an edit, is byte for byte what was generated: the program finds
// nothing to complete in it (the table plan of the large models has every
// table).
TEST_F(GeneratedJobWindows, AGeneratedJobOpensAndClosesUnchanged)
{
    for (const auto &[sample, model] : {std::pair{"ORV101", 101}, std::pair{"ORV150", 150}, std::pair{"ORVK203", 203},
                                        std::pair{"ORVK210", 210}, std::pair{"ORVK220", 220}}) {
        SCOPED_TRACE(sample);
        jobgen::EdfSpec spec;
        spec.paraPath = std::string(ORVIK_BIN_DIR "/para/") + sample + ".PAM";
        spec.model = model;
        spec.pluCount = 20;
        ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec), 0);
        const std::string generated = readFile(QStringLiteral("gen.edf"));
        const QString name = QLatin1String(sample) + QStringLiteral("O.EDF");
        orvik::TMainForm *f = openSample((std::string(sample) + ".EDF").c_str(), name,
                                         {[&generated](std::string &bytes) { bytes = generated; }, {}});
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
        const std::vector<std::string> kept = linesOf(readFile(name)), wanted = linesOf(generated);
        EXPECT_EQ(kept.size(), wanted.size());
        for (std::size_t i = 0; i < std::min(kept.size(), wanted.size()); ++i)
            if (kept[i] != wanted[i]) {
                ADD_FAILURE() << "line " << i + 1 << ": " << kept[i] << " written for " << wanted[i];
                break;
            }
        EXPECT_TRUE(readFile(name) == generated);
    }
}

// A screen reader walked up to 20,000 cells of an editor window's grid (each
// cell's name read, as a reader's bridge does for its client) in a job of
// 3,000 PLUs; the job is then closed: the windows go at once, the wide ones
// (the PLU windows, the kanji Look Up PLU and Clerk windows) as the narrow.
TEST_F(GeneratedJobWindows, AWindowAReaderWalkedClosesAtOnce)
{
    QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    QAccessible::setActive(true);
    struct Case {
        const char *sample;
        int model;
        std::vector<const char *> windows;
    };
    for (const Case &c : {Case{"ORV101", 101, {"AEdit_PLU", "AEdit_GroupA"}},
                          Case{"ORVK210", 210, {"AEdit_PLU", "AEdit_Lookup", "AEdit_Clerk"}}}) {
        jobgen::EdfSpec spec;
        spec.paraPath = std::string(ORVIK_BIN_DIR "/para/") + c.sample + ".PAM";
        spec.model = c.model;
        spec.pluCount = 3000;
        ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec), 0);
        const std::string generated = readFile(QStringLiteral("gen.edf"));
        for (const char *window : c.windows) {
            SCOPED_TRACE(std::string(c.sample) + " " + window);
            const QString name = QLatin1String(c.sample) + QStringLiteral("W.EDF");
            QFile::remove(path(name));
            orvik::TMainForm *f = openSample((std::string(c.sample) + ".EDF").c_str(), name,
                                             {[&generated](std::string &bytes) { bytes = generated; }, {}});
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            job::EditorBase *w = openFromMenu(*f, window);
            ASSERT_TRUE(w && w->DataGrid());
            QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w->DataGrid());
            ASSERT_NE(table, nullptr);
            const int cells = std::min(table->childCount(), 20000);
            for (int i = 0; i < cells; ++i)
                if (QAccessibleInterface *cell = table->child(i))
                    cell->text(QAccessible::Name);
            QElapsedTimer closing;
            closing.start();
            f->jobs()->AFile_CloseExecute();
            settle();
            const qint64 took = closing.elapsed();
            EXPECT_FALSE(f->jobs()->JobOpen());
            EXPECT_LT(took, 1500) << "the job took " << took << " ms to close after " << cells << " cells were read";
        }
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
}

// The resident memory of this process, in MB.
double residentMb() { return double(testing_support::ProcessStatusKb("VmRSS:")) / 1024; }

// Every name of a 50,000-PLU job changed and saved, a name typed and saved
// again at once: what the first save freed is still held after the second
// (which reused it), half the quiet time later too; once no save has
// followed for the quiet time, it has gone back to the system.
TEST_F(GeneratedJobWindows, TheMemoryASaveFreedGoesBackOnceNoSaveFollows)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory its own way";
#endif
    jobgen::EdfSpec spec;
    spec.paraPath = std::string(ORVIK_BIN_DIR "/para/ORVK203.PAM");
    spec.model = 203;
    spec.pluCount = 50000;
    ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec), 0);
    const std::string generated = readFile(QStringLiteral("gen.edf"));
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("ORVK203M.EDF"),
                                     {[&generated](std::string &bytes) { bytes = generated; }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *w = dynamic_cast<editors::PluWindowBase *>(openFromMenu(*f, "AEdit_PLU"));
    ASSERT_NE(w, nullptr);
    // A price list's worth of change, as an import leaves it.
    const int nameCol = w->Table()->Context().ColumnOf('N');
    for (int r = 1; r <= w->Table()->PluCount(); ++r) {
        w->Table()->SetCell(nameCol, r, "RENAMED " + std::to_string(r));
        w->Table()->SetEditStatus(r);
    }
    f->action(QStringLiteral("AFile_Save"))->trigger();
    settle();
    const double afterWholeSave = residentMb();
    clickCell(w->DataGrid(), 1);
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("PluNameEdt"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("X"));
    QTest::keyClick(edit, Qt::Key_Return);
    f->action(QStringLiteral("AFile_Save"))->trigger();
    settle();
    EXPECT_NE(readFile(QStringLiteral("ORVK203M.EDF")).find("\tNRENAMED 2X\t"), std::string::npos);
    const double afterSecondSave = residentMb();
    QTest::qWait(job::kGiveBackAfterMs / 2);
    const double halfQuiet = residentMb();
    QTest::qWait(job::kGiveBackAfterMs / 2 + 1500);
    const double quiet = residentMb();
    EXPECT_GT(afterSecondSave, afterWholeSave - 5) << "the second save gave back what the first freed";
    EXPECT_GT(halfQuiet, afterSecondSave - 5) << "memory given back before the quiet time was over";
    EXPECT_LT(quiet, halfQuiet - 10) << "the saves' freed memory was not given back after the quiet time";
}

}  // namespace
}  // namespace apptest
