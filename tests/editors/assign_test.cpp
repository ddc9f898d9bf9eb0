// The clerk assignment tables: PLU codes of record 209 and 208, group-A
// numbers of 208 with option 1160, the pick-up round trip, an empty table.
#include "editorsfixture.h"

#include "app/core/assigncodec.h"
#include "app/core/jobtables.h"
#include "app/dialogs/pickupform.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/tables/assignform.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>

using common::ui::DialogService;
using editors::TEditAssignForm;
using namespace edtest;

// A three-byte field holds two digits a byte with option "0", giving 6, and one digit a byte with
// "1", giving 3. Codes are fitted to that width by adding or removing leading zeros only, so
// "1234567" stays whole at width 4. A code of zeros reads as empty, and an empty code is written
// as "0".
TEST(AssignCodec, WidthsAndCodes)
{
    EXPECT_EQ(orvik::AssignCodeWidth(3, "0"), 6);
    EXPECT_EQ(orvik::AssignCodeWidth(3, "1"), 3);
    struct Case {
        const char* data;
        int width;
        const char* code;
    } cases[] = {{"000123", 6, "000123"}, {"123", 6, "000123"}, {"0000", 4, ""}, {"03", 2, "03"},
                 {"03", 1, "3"}, {"", 4, ""}, {"1234567", 4, "1234567"}};
    for (const Case& c : cases)
        EXPECT_EQ(orvik::ReadAssignCode(c.data, c.width), c.code) << c.data;
    EXPECT_EQ(orvik::AssignData(""), "0");
}

namespace {

// Opens the assignment window on altered copies of sample 101. A test first changes the model with
// classicWith, then opens a job built by lines, and only then the window, since the window's
// widths and mode follow the model.
class AssignTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        DialogService::clearScript();
    }
    // Replaces each model line that starts with a key by the whole value. A key that no line
    // starts with has no effect, as nothing is added.
    void classicWith(std::map<std::string, std::string> lines)
    {
        useSample(101, [lines](std::string& l) {
            for (const auto& [key, value] : lines)
                if (l.rfind(key, 0) == 0)
                    l = value;
        });
    }
    // Sample lines starting with a prefix in drop are left out, and those in add go to the end.
    // Dropping a code first keeps the sample's own records from mixing with the test's.
    static std::vector<std::string> lines(const std::vector<std::string>& drop, const std::vector<std::string>& add)
    {
        std::vector<std::string> out;
        for (const std::string& l : sampleLines(101)) {
            bool dropped = false;
            for (const std::string& d : drop)
                dropped = dropped || l.rfind(d, 0) == 0;
            if (!dropped)
                out.push_back(l);
        }
        out.insert(out.end(), add.begin(), add.end());
        return out;
    }
    // Gives null when another kind of window opens, so callers check the result before using it.
    TEditAssignForm* openAssign(const char* templ) { return qobject_cast<TEditAssignForm*>(open(QString::fromLatin1(templ))); }
    // The click handler is called by hand after the focus has moved, because the two boxes are to
    // show the row that is now current.
    void select(TEditAssignForm* w, int row)
    {
        auto* g = child<controls::TStringGridEx>(w, "DataGrid");
        g->FocusCell(1, row);
        g->OnClick();
    }
    // Setting the index from code does not send Qt's activated signal, which stands for a user's
    // choice, so the matching change handler is called directly. Any box name other than NumberCb
    // leads to NameCbChange.
    void choose(TEditAssignForm* w, const char* box, int index)
    {
        auto* b = child<QComboBox>(w, box);
        b->setCurrentIndex(index);
        if (QLatin1String(box) == QLatin1String("NumberCb"))
            w->NumberCbChange();
        else
            w->NameCbChange();
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

// Grid rows count the records present, not their numbers: record 4 is absent, so record 5 stands
// in row 4 under the label "05". Both boxes start with an entry for no code, and a choice in one
// moves the other.
TEST_F(AssignTest, LargePluAssignmentsShowAndWriteTheirCodes)
{
    classicWith({{"#0209,", "#0209,672,0,3,20,A3_6:"}, {"%1215,", "%1215,0"}});
    openSampleJob(101, lines({"9001:", "0209:"}, {"9001:R000123\tNAPPLE", "9001:R000456\tNPEAR", "0209:1/000123",
                                                 "0209:2/0", "0209:3/789", "0209:5/000456"}));
    TEditAssignForm* w = openAssign("AEdit_LargeAssign");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->GroupMode());
    EXPECT_EQ(w->CodeWidth(), 6);
    controls::TStringGridEx* g = w->Grid();
    ASSERT_EQ(w->DataRowCount(), 4);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("000123"));
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("APPLE"));
    EXPECT_EQ(g->Cells(1, 2), QString());
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("000789"));   // not a PLU of the job: kept, no name
    EXPECT_EQ(g->Cells(2, 3), QString());
    EXPECT_EQ(g->Cells(0, 4), QStringLiteral("05"));
    auto* number = child<QComboBox>(w, "NumberCb");
    auto* name = child<QComboBox>(w, "NameCb");
    EXPECT_EQ(number->itemText(0), QStringLiteral("----------------"));
    EXPECT_EQ(number->count(), int(orvik::jobTables().Lists.PluCodeList.items.size()) + 1);
    select(w, 1);
    EXPECT_EQ(number->currentText(), QStringLiteral("000123"));
    EXPECT_EQ(name->currentText(), QStringLiteral("APPLE"));
    // Entry 0 clears the assignment, which is later written as "0209:1/0".
    choose(w, "NumberCb", 0);
    EXPECT_EQ(name->currentIndex(), 0);
    select(w, 2);
    choose(w, "NameCb", 2);
    EXPECT_EQ(number->currentText(), QStringLiteral("000456"));
    EXPECT_TRUE(w->Modified());
    w->WriteModData();
    // The edited rows in the window's form; the untouched ones (an unknown
    // code among them) are not written.
    EXPECT_EQ(linesOf(mod(), "0209:"), (std::vector<std::string>{"0209:1/0", "0209:2/000456"}));
}

// Runs once per value of option 1215 to cover both widths of a one-byte field: "03" shows as "03"
// with "0" and as "3" with "1". In this mode a box entry's index is the group number itself, with
// no extra entry in front.
TEST_F(AssignTest, GroupModeTakesGroupNumbers)
{
    for (const char* option1215 : {"0", "1"}) {
        SCOPED_TRACE(option1215);
        classicWith({{"#0208,", "#0208,576,0,1,20,A1_2:"}, {"%1215,", std::string("%1215,") + option1215},
                     {"%1160,", "%1160,F10P1xxxxxxx"}});
        openSampleJob(101, lines({"0208:"}, {"0208:1/0000", "0208:2/03", "0208:3/99"}));
        TEditAssignForm* w = openAssign("AEdit_PluAssign");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->GroupMode());
        const bool narrow = std::string(option1215) == "1";
        const std::vector<std::string>& groups = orvik::jobTables().Lists.GroupANameList.items;
        // Guards the read of groups[3] below, the name that belongs to number 03.
        ASSERT_GT(groups.size(), 3u);
        controls::TStringGridEx* g = w->Grid();
        EXPECT_EQ(g->Cells(1, 1), QString());
        EXPECT_EQ(g->Cells(1, 2), narrow ? QStringLiteral("3") : QStringLiteral("03"));
        EXPECT_EQ(g->CellBytes(2, 2), groups[3]);
        EXPECT_EQ(g->Cells(1, 3), QStringLiteral("99"));   // beyond the names: kept without a name
        EXPECT_EQ(g->Cells(2, 3), QString());
        auto* number = child<QComboBox>(w, "NumberCb");
        EXPECT_EQ(number->count(), int(groups.size()));
        EXPECT_EQ(number->itemText(1), narrow ? QStringLiteral("1") : QStringLiteral("01"));
        select(w, 1);
        choose(w, "NumberCb", 2);
        w->WriteModData();
        // Row 1 edited in the option's width; rows 2 and 3 untouched are not written.
        EXPECT_EQ(linesOf(mod(), "0208:"), std::vector<std::string>{narrow ? "0208:1/2" : "0208:1/02"});
        // The job is closed and its written lines removed, so the second round cannot find those
        // of the first.
        jobs_->AFile_CloseExecute();
        QFile::remove(mod());
    }
}

// The timer is set before PickUpBtnClick because that call returns only once the dialog is closed.
// Its function therefore runs while the dialog is open.
TEST_F(AssignTest, PickUpRoundTripAndAnEmptyTable)
{
    classicWith({{"#0209,", "#0209,672,0,3,20,A3_6:"}, {"%1215,", "%1215,0"}});
    openSampleJob(101, lines({"9001:", "0209:"}, {"9001:R000123\tNAPPLE", "9001:R000456\tNPEAR", "0209:1/0"}));
    TEditAssignForm* w = openAssign("AEdit_LargeAssign");
    ASSERT_NE(w, nullptr);
    select(w, 1);
    // A code that is not in the list beeps and keeps the dialog open; a
    // known one is taken and closes it.
    QTimer::singleShot(0, [w] {
        ASSERT_NE(orvik::PickupForm, nullptr);
        // The picked row arrives as quoted fields with the code in the second. No PLU of this job
        // has 999999.
        w->PickUpExecute(1, QStringLiteral("\"9\",\"999999\",\"X\""));
        EXPECT_EQ(DialogService::beeps(), 1);
        ASSERT_NE(orvik::PickupForm, nullptr);
        EXPECT_TRUE(orvik::PickupForm->isVisible());
        orvik::PickupForm->SetCurrentCell(2, 1);
        // This accepts the selected PLU, 000456, and closes the dialog, which lets PickUpBtnClick
        // return.
        orvik::PickupForm->OkBtnClick();
    });
    w->PickUpBtnClick();
    EXPECT_EQ(orvik::PickupForm, nullptr);
    EXPECT_EQ(child<QComboBox>(w, "NumberCb")->currentText(), QStringLiteral("000456"));
    EXPECT_EQ(w->Grid()->Cells(2, 1), QStringLiteral("PEAR"));
    // The picked code has not been written, so closing asks about it. The answer must be queued
    // before the close.
    DialogService::queueButton(QMessageBox::No);
    jobs_->AFile_CloseExecute();

    // The job still has a PLU but no 0209 record, so it is the lack of rows, not of codes to
    // choose, that disables the grid, the buttons and the number box.
    openSampleJob(101, lines({"9001:", "0209:"}, {"9001:R000123\tNAPPLE"}), QStringLiteral("empty.edf"));
    w = openAssign("AEdit_LargeAssign");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Grid()->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "SendBtn")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "PickUpBtn")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "NumberCb")->isEnabled());
}

}  // namespace
