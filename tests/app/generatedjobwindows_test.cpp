// The test-data generator's classic jobs in the PLU window: a PLU renamed
// there and saved rewrites every PLU line as the window writes it, and the
// generated lines are already those lines.
#include "editorwindows.h"

#include "tools/edfgen.h"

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

// ORV101 and ORV150, three generated PLUs; the second renamed in the pane's
// name box: its line gains the typed letter and every other line of the job
// is saved as generated.
TEST_F(GeneratedJobWindows, AClassicPluJobIsSavedAsItWasGenerated)
{
    for (const auto &[sample, model] : {std::pair{"ORV101", 101}, std::pair{"ORV150", 150}}) {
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
        const std::vector<std::string> saved = linesOf(readFile(name)), wanted = linesOf(expected);
        ASSERT_EQ(saved.size(), wanted.size());
        for (std::size_t i = 0; i < saved.size(); ++i)
            EXPECT_EQ(saved[i], wanted[i]) << "line " << i + 1;
        EXPECT_TRUE(readFile(name) == expected);
        BoxAnswers no({QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

}  // namespace
}  // namespace apptest
