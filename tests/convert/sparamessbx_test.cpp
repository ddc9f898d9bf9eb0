// The converter dialog runs its job once it is shown and closes itself.
#include "comm/convert/sparamessbx.h"
#include "testutil.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

using namespace varrow::convert;
using namespace convtest;

namespace {

// Both tests share one QApplication, built on the first call and never deleted. QApplication keeps
// references to argc and argv, so these are static and outlive the call.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "sparamessbx_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

TEST(SParaMessBx, RunsTheJobWhenShownAndClosesItself)
{
    // Must come before the dialog, as Qt widgets cannot be built without a QApplication.
    app();
    Scratch s;
    // The separator is given as a hex character code: $3B is 59, the semicolon expected below.
    const std::string settings = s.write("job.pnt", "[Font]\r\nSize=12\r\n[Other]\r\nSeparator=$3B\r\n");
    TSParaMessBx box(QString::fromStdString(settings));
    EXPECT_EQ(SParaMessBx, &box);
    for (const char* name : {"Panel2", "Panel3"})
        EXPECT_NE(box.findChild<QFrame*>(name), nullptr) << name;
    ASSERT_EQ(box.findChild<QLabel*>("LbSts1"), box.LbSts1);
    ASSERT_EQ(box.findChild<QProgressBar*>("Gauge1"), box.Gauge1);
    EXPECT_EQ(box.Gauge1->accessibleName(), QStringLiteral("Progress"));
    EXPECT_EQ(box.font().pointSize(), 12);
    EXPECT_EQ(box.LbSts1->font().pointSize(), 16);
    EXPECT_TRUE(box.LbSts1->font().bold());
    EXPECT_EQ(box.converter().separator, ';');

    Converter& cv = box.converter();
    // The job is set up between construction and exec(), because showing the dialog starts it.
    setUp(cv, JobToEdf, 42, fixture("classic.par"), s.dir.path().toStdString());
    cv.inPath = fixture("classic.hex");
    cv.outPath = s.path("job.edf");
    // Returns without user input, since the dialog accepts itself when the job ends.
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(box.resultCode(), 0);
    EXPECT_EQ(box.Gauge1->value(), box.Gauge1->maximum());
    EXPECT_EQ(box.LbSts2->text(), QStringLiteral("Convert PLU Data"));
    EXPECT_EQ(readBytes(cv.outPath), readBytes(fixture("classic.hex.edf")));

    // The job runs once: a second start changes nothing.
    std::remove(cv.outPath.c_str());
    // With the output deleted first, a second run would show itself by creating the file again.
    box.StJob();
    EXPECT_FALSE(fileExists(cv.outPath));
}

TEST(SParaMessBx, BadSettingsValuesGiveTheDefaults)
{
    app();
    Scratch s;
    // Neither value parses as a number, so size 8 and the comma are expected.
    const std::string settings = s.write("job.pnt", "[Font]\r\nSize=big\r\n[Other]\r\nSeparator=comma\r\n");
    {
        // The inner block destroys the dialog, so the check after it sees the global pointer
        // cleared.
        TSParaMessBx box(QString::fromStdString(settings));
        EXPECT_EQ(box.font().pointSize(), 8);
        EXPECT_EQ(box.converter().separator, ',');
    }
    EXPECT_EQ(SParaMessBx, nullptr);
}

} // namespace
