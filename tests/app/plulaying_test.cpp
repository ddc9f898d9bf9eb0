// The PLU window of a large job opened from the Edit menu while its rows
// past the first are still being laid on other threads: what the user does
// at once meets every row, and the window closes at once.
#include "plulistwindows.h"

#include "editors/plu/pluwindowbase.h"
#include "tools/edfgen.h"

#include <QPointer>
#include <QToolButton>

namespace apptest {
namespace {

// A large job's rows past those the window shows as it opens are laid while
// it is shown: a PLU far down the job counts for the name column's width
// from the first paint, and a sort clicked at once takes every row in.
TEST_F(PluRangeWindows, ThePlusFarDownCountFromTheOpening)
{
    constexpr int kPlus = 20000;
    spec_.paraPath = ORVIK_BIN_DIR "/para/ORVK203.PAM";
    spec_.model = 203;
    spec_.pluCount = kPlus;
    ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec_), 0);
    std::string generated = readFile(QStringLiteral("gen.edf"));
    const std::string wide = "AWWWWWWWWWWW";
    const std::size_t last = generated.rfind("\tNITEM ");
    ASSERT_NE(last, std::string::npos);
    generated.replace(last + 2, generated.find('\t', last + 1) - last - 2, wide);
    controls::TStringGridEx *grid =
        openPlu("ORVK203.EDF", QStringLiteral("F.EDF"), {[&](std::string &bytes) { bytes = generated; }, {}});
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *window = dynamic_cast<editors::PluWindowBase *>(plu_);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Table()->RowsLaidLater()) << "the test meets the rows before they are all laid";
    const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
    ASSERT_GT(name, 0);
    EXPECT_GT(grid->ColWidths(name), QFontMetrics(grid->font()).horizontalAdvance(QString::fromStdString(wide)));
    activate();
    clickHeading(grid, name);
    ASSERT_EQ(grid->RowCount(), kPlus + 1);
    EXPECT_EQ(grid->Cells(name, 1).trimmed().toStdString(), wide);
    EXPECT_EQ(grid->Cells(1, 1).toStdString(), jobgen::PluCode(spec_, kPlus));
    EXPECT_EQ(window->Table()->RowOfCode(jobgen::PluCode(spec_, kPlus)), 1);
    EXPECT_EQ(window->Table()->RowOfCode(jobgen::PluCode(spec_, kPlus / 2)) > 1, true);
}

// The window of a large job closed, or the job closed, at once after the
// window opened, while its rows past the first are still being laid: it
// closes without a question, the job file as it was.
TEST_F(PluRangeWindows, ALargeJobsWindowClosesWhileItsRowsAreLaid)
{
    struct Case {
        const char *what;
        bool wholeJob;   // File > Close rather than the window's Close button
    };
    int n = 0;
    for (const Case &c : {Case{"the window's Close", false}, Case{"File > Close", true}}) {
        SCOPED_TRACE(c.what);
        spec_.paraPath = ORVIK_BIN_DIR "/para/ORVK203.PAM";
        spec_.model = 203;
        spec_.pluCount = 30000;
        ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec_), 0);
        const std::string generated = readFile(QStringLiteral("gen.edf"));
        const QString name = QStringLiteral("C%1.EDF").arg(++n);
        controls::TStringGridEx *grid =
            openPlu("ORVK203.EDF", name, {[&](std::string &bytes) { bytes = generated; }, {}});
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        auto *window = dynamic_cast<editors::PluWindowBase *>(plu_);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Table()->RowsLaidLater()) << "the test meets the rows before they are all laid";
        const std::string before = readFile(name);
        QPointer<QWidget> shown(plu_);
        {
            NoBoxes none;
            if (c.wholeJob) {
                form_->action(QStringLiteral("AFile_Close"))->trigger();
            } else {
                auto *close = plu_->findChild<QToolButton *>(QStringLiteral("CloseBtn"));
                ASSERT_NE(close, nullptr);
                QTest::mouseClick(close, Qt::LeftButton);
            }
            QTRY_VERIFY(shown.isNull());
            EXPECT_EQ(none.texts, QStringList());
        }
        plu_ = nullptr;
        EXPECT_EQ(activeEditor(*form_), nullptr);
        EXPECT_EQ(readFile(name), before);
    }
}

}  // namespace
}  // namespace apptest
