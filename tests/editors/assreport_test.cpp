// The assorted report records: the codec, the row-type rules and the report
// name lists without a window, then the window on a copy of a sample.
#include "editorsfixture.h"

#include "app/core/assreportcodec.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/tables/assreportform.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

orvik::AssLayout layoutOf(const char* text, const char* order)
{
    std::vector<orvik::ParaField> items;
    orvik::ParseFieldLayout(text, items);
    return orvik::AssLayout::Make(items, order, 1);
}

}  // namespace

TEST(AssReportCodec, LinesReadAndWrittenBack)
{
    struct Case {
        const char* layout;
        const char* data;
        std::vector<std::string> cells;   // from column 1
        const char* written;
    } cases[] = {
        {"W4_2:X4_2:Z1_2:", "W05/12/0/0/\tX01/02/0/0/\tZ01",
         {"Local", "Z1", "Z1-05", "X-12", "-", "-"}, "W05/12/0/0/\tX01/02/0/0/\tZ01"},
        {"W2_2:X2_2:Z1_2:", "W5/0/\tX81/0/\tZ81", {"IRC", "Z1", "Z1-05", "-"}, "W05/0/\tX01/0/\tZ81"},
        {"W2_2:X2_2:Z1_2:", "W7/0/\tX4/0/\tZ84", {"IRC", "Z2", "Z2-07", "-"}, "W07/0/\tX04/0/\tZ84"},
        // a slot of an unknown type keeps its code; a field of another letter is kept
        {"N8_8:W2_2:X2_2:Z1_2:", "NSALES\tW3/4/\tX10/02/\tZ02",
         {"Local", "X", "-03", "X-04"}, "NSALES\tW03/04/\tX10/02/\tZ02"},
        // a slot of number 0 in any width is empty
        {"W2_2:X2_2:Z1_2:", "W00/00/\tX00/00/\tZ00", {"Local", "-", "-", "-"}, "W0/0/\tX0/0/\tZ00"},
        // an unreadable X value counts as Z1
        {"W1_2:X1_2:Z1_2:", "W9/\tXq/\tZ0", {"Local", "-", "Z1-09"}, "W09/\tX01/\tZ00"},
    };
    for (const Case& c : cases) {
        const orvik::AssLayout layout = layoutOf(c.layout, "ZXW");
        const orvik::AssRow row = orvik::ReadAssData(layout, c.data);
        EXPECT_EQ(std::vector<std::string>(row.Cells.begin() + 1, row.Cells.end()), c.cells) << c.data;
        EXPECT_EQ(orvik::WriteAssData(layout, row), c.written) << c.data;
    }
    // Columns follow the option: W before Z puts the cells first.
    const orvik::AssLayout wz = layoutOf("W4_2:X4_2:Z1_2:", "WXZ");
    EXPECT_EQ(wz.SlotColumn(), 1);
    EXPECT_EQ(wz.ModeColumn(), 5);
    EXPECT_EQ(layoutOf("W4_2:X4_2:Z1_2:", "ZXW").SlotColumn(), 3);
}

TEST(AssReportCodec, MovingASlotSavesTheNewOrder)
{
    const orvik::AssLayout layout = layoutOf("W4_2:X4_2:Z1_2:", "ZXW");
    orvik::AssRow row = orvik::ReadAssData(layout, "W05/12/0/0/\tX01/02/0/0/\tZ01");
    std::swap(row.Cells[3], row.Cells[4]);
    EXPECT_EQ(orvik::WriteAssData(layout, row), "W12/05/0/0/\tX02/01/0/0/\tZ01");
}

TEST(AssReportCodec, RowTypeAndModeRules)
{
    struct Case {
        std::vector<std::string> cells;
        const char* type;
    } cases[] = {
        {{"X-12", "Z1-05"}, "Z1"},
        {{"Z1-05", "Z2-07"}, "Z2"},
        {{"X-12"}, "X"},
        {{"-", "-"}, "-"},
        {{}, "-"},
        {{"Z2-8801", "X-8802"}, "Z2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvik::AssRowType(c.cells), c.type);
    EXPECT_EQ(orvik::AssConvertSlot("Z1-05", true), "Z1-8805");
    EXPECT_EQ(orvik::AssConvertSlot("Z1-8805", false), "Z1-05");
    EXPECT_EQ(orvik::AssConvertSlot("-", true), "-");
    EXPECT_EQ(orvik::AssSlotText(" Z1 - 05 : DAILY SALES"), "Z1-05");
    // A slot's number fits the W field's width or the record does not take it.
    const orvik::AssLayout two = layoutOf("W4_2:X4_2:Z1_2:", "ZXW"), four = layoutOf("W4_4:X4_4:Z1_2:", "ZXW");
    EXPECT_TRUE(orvik::AssSlotFits(two, "Z1-05"));
    EXPECT_FALSE(orvik::AssSlotFits(two, "Z1-8805"));
    EXPECT_FALSE(orvik::AssSlotFits(two, "X-123"));
    EXPECT_TRUE(orvik::AssSlotFits(four, "Z1-8805"));
    EXPECT_FALSE(orvik::AssSlotFits(layoutOf("Z1_2:", "Z"), "Z1-05"));
    const std::vector<std::string> names{"X-12:HOURLY", "Z1 - 05:DAILY", "Z1-8805:NETWORK DAILY"};
    EXPECT_EQ(orvik::AssNameOfSlot(names, "Z1-05"), "Z1 - 05:DAILY");
    EXPECT_EQ(orvik::AssNameOfSlot(names, "Z1-8805"), "Z1-8805:NETWORK DAILY");
    EXPECT_EQ(orvik::AssNameOfSlot(names, "Z2-01"), "");
    EXPECT_EQ(orvik::AssReportNames({"DAILY,0,1,2,Z1-05:DAILY", "OFF,3,0,0,Z1-06:OFF", "NET,8,0,0,X-12:NET"}),
              (std::vector<std::string>{"Z1-05:DAILY", "X-12:NET"}));
}

// ---- the window on a copy of a sample model ----------------------------------------

namespace {

using editors::TEditAssReportForm;

class AssReportTest : public edtest::EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        common::ui::DialogService::clearScript();
        useSample(203, [](std::string& l) {
            if (l.rfind("#5401,", 0) == 0)
                l = "#5401,83,0,4,40,N8_8:W4_4:X4_2:Z1_2:";   // slots wide enough for the IRC numbers
            else if (l.rfind("%1107,", 0) == 0)
                l = "%1107,ZXW";
        });
        // The report lists in the form "type-number:name" in place of the sample's.
        QFile pad(path(QStringLiteral("para/S203.PAD")));
        ASSERT_TRUE(pad.open(QIODevice::ReadOnly));
        QByteArray text = pad.readAll();
        pad.close();
        ASSERT_GE(text.indexOf("#900\r\n"), 0);
        text.truncate(text.indexOf("#900\r\n"));
        ASSERT_TRUE(pad.open(QIODevice::WriteOnly));
        pad.write(text);
        pad.write("#900\r\nDAILY,0,0,0,Z1-05:DAILY\r\nHOURLY,0,0,0,X-12:HOURLY\r\nOFF,3,0,0,Z2-09:OFF\r\n"
                  "WEEKLY,8,0,0,Z2-07:WEEKLY\r\n#000\r\n#901\r\nNET,0,0,0,Z1-8805:NET DAILY\r\n#000\r\n");
    }
    TEditAssReportForm* openWith(const std::vector<std::string>& records)
    {
        std::vector<std::string> out;
        for (const std::string& l : sampleLines(203))
            if (l.rfind("5401:", 0) != 0)
                out.push_back(l);
        out.insert(out.end(), records.begin(), records.end());
        openSampleJob(203, out);
        return qobject_cast<TEditAssReportForm*>(open(QStringLiteral("AEdit_AssortedReport")));
    }
    void select(TEditAssReportForm* w, int row)
    {
        auto* g = child<controls::TStringGridEx>(w, "DataGrid");
        g->FocusCell(1, row);
        g->OnClick();
    }
    QStringList contents(TEditAssReportForm* w)
    {
        QStringList out;
        auto* l = child<QListWidget>(w, "ContentEdt");
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

TEST_F(AssReportTest, SlotsShownMovedAndSavedUnderTheirNumbers)
{
    TEditAssReportForm* w = openWith({"5401:1/W0/0/0/0/\tX0/0/0/0/\tZ00", "5401:3/W05/12/0/0/\tX01/02/0/0/\tZ01",
                                      "5401:4/NKEEP\tW3/0/0/0/\tX10/0/0/0/\tZ02"});
    ASSERT_NE(w, nullptr);
    controls::TStringGridEx* g = w->Grid();
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("No."));
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("Mode"));
    EXPECT_EQ(g->Cells(3, 0), QStringLiteral("#1"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Local"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("Z1"));
    EXPECT_EQ(g->Cells(3, 2), QStringLiteral("Z1-05"));
    EXPECT_EQ(g->Cells(4, 2), QStringLiteral("X-12"));
    select(w, 2);
    EXPECT_EQ(contents(w), (QStringList{QStringLiteral("Z1-05:DAILY"), QStringLiteral("X-12:HOURLY")}));
    EXPECT_FALSE(child<QGroupBox>(w, "ReportGp")->isEnabled());
    // The drop-down list: the local names whose first number is 0 or 8, sorted.
    auto* cb = child<QComboBox>(w, "ItemCb");
    ASSERT_EQ(cb->count(), 3);
    EXPECT_EQ(cb->itemText(0), QStringLiteral("X-12:HOURLY"));
    // X-12 up, then Z2-07 added at the end: the row becomes Z2.
    child<QListWidget>(w, "ContentEdt")->setCurrentRow(1);
    w->UpBtnClick();
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("Z1"));
    child<QListWidget>(w, "ContentEdt")->clearSelection();
    cb->setCurrentIndex(cb->findText(QStringLiteral("Z2-07:WEEKLY")));
    w->AddBtnClick();
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("Z2"));
    g->SortByColumn(2, true);
    w->WriteModData();
    // Under its own number whatever the sort; rows 1 and 4 untouched are not written.
    EXPECT_EQ(linesOf(mod(), "5401:"), std::vector<std::string>{"5401:3/W12/05/07/0/\tX02/01/04/0/\tZ04"});
}

TEST_F(AssReportTest, ModeSwitchAndDeletingTheLastIrcEntry)
{
    TEditAssReportForm* w = openWith({"5401:1/W0/0/0/0/\tX0/0/0/0/\tZ00", "5401:2/W8805/0/0/0/\tX81/0/0/0/\tZ81",
                                      "5401:3/W0/05/0/0/\tX0/01/0/0/\tZ01"});
    ASSERT_NE(w, nullptr);
    controls::TStringGridEx* g = w->Grid();
    // A report in a later slot is a report too: no mode change would convert it.
    select(w, 3);
    EXPECT_FALSE(child<QGroupBox>(w, "ReportGp")->isEnabled());
    // An empty row switched to IRC: the IRC names, no edit by itself.
    select(w, 1);
    EXPECT_TRUE(child<QGroupBox>(w, "ReportGp")->isEnabled());
    child<QRadioButton>(w, "IrcRb")->setChecked(true);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("IRC"));
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(child<QComboBox>(w, "ItemCb")->itemText(0), QStringLiteral("Z1-8805:NET DAILY"));
    // The IRC row: its last entry deleted makes it local.
    select(w, 2);
    EXPECT_EQ(contents(w), QStringList{QStringLiteral("Z1-8805:NET DAILY")});
    child<QListWidget>(w, "ContentEdt")->setCurrentRow(0);
    w->DelBtnClick();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Local"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("-"));
    EXPECT_TRUE(w->Modified());
    w->WriteModData();
    // Row 1 in its new mode, row 2 made local; row 3 untouched is not written.
    EXPECT_EQ(linesOf(mod(), "5401:"),
              (std::vector<std::string>{"5401:1/W0/0/0/0/\tX0/0/0/0/\tZ80", "5401:2/W0/0/0/0/\tX0/0/0/0/\tZ00"}));
}

class AssReportSampleTest : public edtest::EditorsFixture {};

TEST_F(AssReportSampleTest, TheSampleOpensWithItsReportNames)
{
    useSample(203);
    openSampleJob(203, sampleLines(203));
    auto* w = qobject_cast<TEditAssReportForm*>(open(QStringLiteral("AEdit_AssortedReport")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Grid()->Cells(3, 1), QStringLiteral("Z1-05"));
    EXPECT_EQ(w->Grid()->Cells(4, 1), QStringLiteral("X-12"));
    auto* l = w->findChild<QListWidget*>(QStringLiteral("ContentEdt"));
    ASSERT_EQ(l->count(), 2);
    EXPECT_EQ(l->item(0)->text(), QStringLiteral("Z1-05:PLU"));
    // Five local names (a first number of 0 or 8), sorted.
    auto* cb = w->findChild<QComboBox*>(QStringLiteral("ItemCb"));
    EXPECT_EQ(cb->count(), 5);
    EXPECT_EQ(cb->itemText(0), QStringLiteral("X-12:HOURLY"));
}

}  // namespace
