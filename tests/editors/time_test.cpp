// The shift and report time tables: the record codec and the row names
// without a window, then the windows on copies of the large sample.
#include "editorsfixture.h"

#include "app/core/jobtables.h"
#include "app/core/timecodec.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/timeform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <map>

using common::ui::DialogService;
using editors::TEditTimeForm;
using namespace edtest;

TEST(TimeCodec, LinesReadAndWrittenBack)
{
    struct Case {
        const char* layout;
        const char* data;
        std::vector<std::string> cells;   // the T cells
        const char* written;
    } cases[] = {
        {"T2_4:", "T0830/1700/", {"08:30", "17:00"}, "T0830/1700/"},
        {"T1_4:", "T5/", {"00:05"}, "T0005/"},
        {"T2_4:", "T1/2/3/", {"00:01", "00:02"}, "T0001/0002/"},       // values beyond Count dropped
        {"N8_8:T1_4:", "NEOD\tT2330/", {"23:30"}, "NEOD\tT2330/"},     // a field of another letter kept
        {"T1_4:Z1_2:", "T0100/\tZ7\tx1", {"01:00"}, "T0100/\tZ7"},     // lower-case tag of no layout item skipped
        {"T2_4:", "T0900/", {"09:00", ""}, "T0900/0000/"},
    };
    for (const Case& c : cases) {
        std::vector<orvik::ParaField> items;
        orvik::ParseFieldLayout(c.layout, items);
        const orvik::TimeLayout layout = orvik::TimeLayout::Make(items, "NQT", 2);
        const orvik::TimeRow row = orvik::ReadTimeData(layout, c.data, ':');
        EXPECT_EQ(std::vector<std::string>(row.Cells.begin() + 2, row.Cells.end()), c.cells) << c.data;
        EXPECT_EQ(orvik::WriteTimeData(layout, row, ':'), c.written) << c.data;
    }
    EXPECT_EQ(orvik::TimeCellText("830", '.'), "08.30");
}

TEST(TimeCodec, RowNamesByDayLevelAndSlot)
{
    const std::vector<std::string> levels{"BREAKFAST", "LUNCH", "DINNER"};
    struct Case {
        int recNo, count;
        bool withLevels;
        const char *day, *level, *slot;
    } cases[] = {
        {10, 63, true, "Monday", "BREAKFAST", "Price 1"},   // 9 records a day: 10 is Monday's first
        {1, 63, true, "Sunday", "BREAKFAST", "Price 1"},
        {6, 63, true, "Sunday", "LUNCH", "Price 3"},
        {63, 63, true, "Saturday", "DINNER", "Price 3"},
        {3, 7, false, "Tuesday", "", ""},
        {3, 5, false, "", "", ""},                            // fewer than seven records
        {8, 7, false, "", "", ""},                            // beyond the week
    };
    for (const Case& c : cases) {
        const orvik::TimeRowName n = orvik::TimeRowNames(c.recNo, c.count, c.withLevels ? &levels : nullptr);
        EXPECT_EQ(n.Day, c.day) << c.recNo;
        EXPECT_EQ(n.Level, c.level) << c.recNo;
        EXPECT_EQ(n.Slot, c.slot) << c.recNo;
    }
    const std::vector<std::string> none;
    EXPECT_EQ(orvik::TimeRowNames(10, 63, &none).Level, "");
}

namespace {

class TimeTest : public EditorsFixture {
protected:
    void largeWith(std::map<std::string, std::string> lines)
    {
        useSample(203, [lines](std::string& l) {
            for (const auto& [key, value] : lines)
                if (l.rfind(key, 0) == 0)
                    l = value;
        });
    }
    static std::vector<std::string> lines(const std::string& drop, const std::vector<std::string>& add)
    {
        std::vector<std::string> out;
        for (const std::string& l : sampleLines(203))
            if (l.rfind(drop, 0) != 0)
                out.push_back(l);
        out.insert(out.end(), add.begin(), add.end());
        return out;
    }
    TEditTimeForm* openTimes(const char* templ) { return qobject_cast<TEditTimeForm*>(open(QString::fromLatin1(templ))); }
    void select(TEditTimeForm* w, int row)
    {
        auto* g = child<controls::TStringGridEx>(w, "DataGrid");
        g->FocusCell(1, row);
        g->OnClick();
    }
    void typeOver(TEditTimeForm* w, const char* edit, const char* keys)
    {
        auto* e = child<controls::TEcrNameEdit>(w, edit);
        e->setFocus();
        e->home(false);
        QTest::keyClicks(e, QString::fromLatin1(keys));
    }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

TEST_F(TimeTest, PriceLevelShiftTimesNamedAndTypedOver)
{
    largeWith({{"#5301,", "#5301,78,0,4,63,T2_4:"}, {"%1106,", "%1106,NQT"},
               {"%1321,", "%1321,417,1:417,2:417,3:417,4"}});
    openSampleJob(203, lines("5301:", {"5301:4/T0830/1700/", "5301:10/T0000/0000/"}));
    TEditTimeForm* w = openTimes("AEdit_TimePrice");
    ASSERT_NE(w, nullptr);
    std::vector<std::string> names;
    orvik::ReadParaRecordList1321(names);
    ASSERT_EQ(names.size(), 4u);
    const char sep = w->TimeSeparator();
    controls::TStringGridEx* g = w->Grid();
    ASSERT_EQ(w->DataRowCount(), 2);
    EXPECT_EQ(g->Cells(0, 2), QStringLiteral("10"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("Monday"));
    EXPECT_EQ(g->CellBytes(2, 2), orvik::jobTables().Chars.EcrToPcText(names[1]));
    EXPECT_EQ(g->Cells(3, 2), QStringLiteral("Price 1"));
    EXPECT_EQ(g->CellBytes(4, 1), std::string("08") + sep + "30");
    EXPECT_EQ(g->Cells(4, 0), QStringLiteral("Start Time"));
    EXPECT_EQ(g->Cells(5, 0), QStringLiteral("End Time"));

    select(w, 1);
    typeOver(w, "StartEdt", "0915");
    EXPECT_EQ(g->CellBytes(4, 1), std::string("09") + sep + "15");
    select(w, 2);
    typeOver(w, "EndEdt", "2500");
    EXPECT_EQ(g->CellBytes(5, 2), std::string("24") + sep + "00");
    // Sorted by the day first: written by record number.
    g->SortByColumn(1, false);
    w->WriteModData();
    EXPECT_EQ(linesOf(mod(), "5301:"), (std::vector<std::string>{"5301:4/T0915/1700/", "5301:10/T0000/2400/"}));
}

TEST_F(TimeTest, ReportTimesWithoutLinesAndOtherFields)
{
    largeWith({{"#5305,", "#5305,82,0,4,7,N8_8:T1_4:"}, {"%1106,", "%1106,NQT"}});
    openSampleJob(203, lines("5305:", {}));
    TEditTimeForm* w = openTimes("AEdit_EodRep");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->DataRowCount(), 7);
    EXPECT_EQ(w->Grid()->CellBytes(2, 7), std::string("00") + w->TimeSeparator() + "00");
    EXPECT_EQ(w->Grid()->Cells(1, 7), QStringLiteral("Saturday"));
    EXPECT_TRUE(child<controls::TEcrNameEdit>(w, "EndEdt")->isHidden() ||
                !child<controls::TEcrNameEdit>(w, "EndEdt")->isVisibleTo(w));
    EXPECT_FALSE(w->Modified());
    w->WriteModData();
    EXPECT_TRUE(linesOf(mod(), "5305:").empty());
    jobs_->AFile_CloseExecute();

    // A line with a name field: the name goes back as read.
    openSampleJob(203, lines("5305:", {"5305:1/NEOD\tT2330/"}), QStringLiteral("named.edf"));
    w = openTimes("AEdit_EodRep");
    ASSERT_NE(w, nullptr);
    select(w, 1);
    typeOver(w, "StartEdt", "0100");
    w->WriteModData();
    EXPECT_EQ(linesOf(path(QStringLiteral("named.mod")), "5305:"), std::vector<std::string>{"5305:1/NEOD\tT0100/"});
    DialogService::queueButton(QMessageBox::No);
    jobs_->AFile_CloseExecute();

    // Five records: no day names, and no error.
    largeWith({{"#5305,", "#5305,82,0,4,5,T1_4:"}, {"%1106,", "%1106,NQT"}});
    openSampleJob(203, lines("5305:", {"5305:1/T5/"}), QStringLiteral("five.edf"));
    w = openTimes("AEdit_EodRep");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(w->Grid()->Cells(1, 1), QString());
    EXPECT_EQ(w->Grid()->CellBytes(2, 1), std::string("00") + w->TimeSeparator() + "05");
}

TEST_F(TimeTest, TheSampleTablesOpenNamed)
{
    // The sample holds the first 60 of its 84 shift records (12 a day).
    openSampleJob(203, sampleLines(203));
    struct Case {
        const char* templ;
        int rows;
        const char* last;
    } cases[] = {{"AEdit_TimePrice", 60, "Thursday"}, {"AEdit_TimeMenu", 60, "Thursday"}, {"AEdit_EodRep", 7, "Saturday"}};
    for (const Case& c : cases) {
        TEditTimeForm* w = openTimes(c.templ);
        ASSERT_NE(w, nullptr) << c.templ;
        EXPECT_EQ(w->DataRowCount(), c.rows) << c.templ;
        EXPECT_EQ(w->Grid()->Cells(1, 1), QStringLiteral("Sunday")) << c.templ;
        EXPECT_EQ(w->Grid()->Cells(1, c.rows), QString::fromLatin1(c.last)) << c.templ;
        EXPECT_EQ(errorBoxes(), 0);
        w->CloseBtnClick();
        QCoreApplication::processEvents();
    }
}

// The time boxes of the price level shift times and of the hourly report time
// zones take the same keys alike: a dot, a blank or a letter typed where the
// separator stands steps over it as the separator does; a first hour digit
// no hour begins with is the hour, however the box was emptied (Ctrl+A, or
// BackSpace until it reads 00:00) or whatever it held; a time pasted with a
// blank before it, or as three digits, reads as it does typed. Each sequence is
// typed into the box of its own row, which held 08:30, and File Save writes
// the times as they were read.
TEST_F(TimeTest, DotsBlanksAndEmptiedBoxesGiveOneReadingInEveryTimeBox)
{
    // Keys: \x01 Ctrl+A, \x02 Home, \x05 End, \b BackSpace, \x16 Ctrl+V of
    // " 7.30", \x17 Ctrl+V of "730"; the rest typed.
    struct Case {
        const char* keys;
        const char* saved;
    } cases[] = {
        {"\x01" "07.30", "0730"},
        {"\x01" "7 30", "0730"},
        {"\x02" "07.30", "0730"},
        {"\x02" "7.45", "0745"},
        {"\x02" "12x45", "1245"},
        {"\x01" "1.5", "0150"},
        {"\x01" "9", "0900"},
        {"\x01\b" "7", "0700"},
        {"\x05\b\b\b\b\b" "7", "0700"},
        {"\x05\b\b\b\b\b" "745", "0745"},
        {"\x01" "07:30", "0730"},
        {"\x02" "25", "2400"},
        {"\x01\x16", "0730"},
        {"\x01\x17", "0730"},
        {"\x01" "730", "0730"},
    };
    const int n = int(std::size(cases));
    auto press = [](controls::TEcrNameEdit* e, const char* keys) {
        e->setFocus();
        e->end(false);
        for (const char* k = keys; *k; ++k) {
            switch (*k) {
            case '\x01': QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier); break;
            case '\x02': QTest::keyClick(e, Qt::Key_Home); break;
            case '\x05': QTest::keyClick(e, Qt::Key_End); break;
            case '\b': QTest::keyClick(e, Qt::Key_Backspace); break;
            case '\x16':
            case '\x17':
                QGuiApplication::clipboard()->setText(*k == '\x16' ? QStringLiteral(" 7.30") : QStringLiteral("730"));
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                break;
            default: QTest::keyClicks(e, QString(QLatin1Char(*k))); break;
            }
        }
    };
    struct Window {
        const char *templ, *code, *edit;
        int timeCol;
    } windows[] = {{"AEdit_TimePrice", "5301:", "StartEdt", 4}, {"AEdit_TimeZone", "0708:", "NameEdt", 1}};
    largeWith({{"#5301,", "#5301,78,0,4,63,T2_4:"}, {"%1106,", "%1106,NQT"}});
    for (const Window& win : windows) {
        SCOPED_TRACE(win.templ);
        std::vector<std::string> held, expected;
        for (int k = 1; k <= n; ++k) {
            const std::string head = win.code + std::to_string(k) + "/";
            const bool shift = std::string_view(win.code) == "5301:";
            held.push_back(head + (shift ? "T0830/1700/" : "0830"));
            expected.push_back(head + (shift ? "T" : "") + cases[k - 1].saved + (shift ? "/1700/" : ""));
        }
        const QString job = openSampleJob(203, lines(win.code, held), QString::fromLatin1(win.code).left(4) + ".edf");
        editors::EditorFrame* w = open(QString::fromLatin1(win.templ));
        ASSERT_NE(w, nullptr);
        auto* e = child<controls::TEcrNameEdit>(w, win.edit);
        auto* g = child<controls::TStringGridEx>(w, "DataGrid");
        for (int k = 1; k <= n; ++k) {
            g->FocusCell(1, k);
            g->OnClick();
            ASSERT_EQ(g->CellBytes(win.timeCol, k), std::string("08") + char(g->CellBytes(win.timeCol, k)[2]) + "30");
            press(e, cases[k - 1].keys);
        }
        jobs_->File_Save();
        const std::vector<std::string> saved = linesOf(job, win.code);
        ASSERT_EQ(saved.size(), expected.size());
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(saved[std::size_t(k)], expected[std::size_t(k)]) << "case " << k;
        DialogService::queueButton(QMessageBox::No);
        jobs_->AFile_CloseExecute();
    }
}
}  // namespace
