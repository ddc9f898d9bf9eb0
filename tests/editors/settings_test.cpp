// The small setting windows on copies of the samples: levels, look-up
// shift, flash report times, classic PLU modifiers, GST thresholds, cheque
// layout and media links.
#include "editorsfixture.h"

#include "app/core/jobtables.h"
#include "common/ui/dialogservice.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/tables/linkforms.h"
#include "editors/tables/settingforms.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using common::ui::DialogService;
using namespace edtest;

namespace {

// Each test edits the text of a sample job, opens it, drives one window through its named child
// widgets and compares job.mod with the exact lines expected there. Tests that need another
// parameter line change the sample first and open the job afterwards, so the window is built from
// the changed line.
class SettingsTest : public EditorsFixture {
protected:
    // Drops the lines that begin with the prefix and puts the block where the first of them stood.
    // With an empty block the lines simply disappear. Without a match the block goes in before the
    // last line, so the input needs at least one line.
    static std::vector<std::string> replaced(std::vector<std::string> lines, const std::string& prefix,
                                             const std::vector<std::string>& block)
    {
        std::vector<std::string> out;
        bool placed = false;
        for (const std::string& l : lines) {
            // A search that may only match at position 0 is a test for "starts with"; the same
            // digits further along a line do not count.
            if (l.rfind(prefix, 0) == 0) {
                if (!placed)
                    out.insert(out.end(), block.begin(), block.end());
                placed = true;
                continue;
            }
            out.push_back(l);
        }
        // The sample's last line stays last, so added records land inside the job text.
        if (!placed)
            out.insert(out.end() - 1, block.begin(), block.end());
        return out;
    }
    // A copy of the sample with one parameter line set (or replaced).
    void useSampleWith(int model, const std::string& start, const std::string& line)
    {
        // The match overwrites a line and adds none: a start that fits no line leaves the sample
        // as it was. Callers end the start with a comma, so "#5202," cannot hit a longer number
        // with the same digits.
        useSample(model, [start, line](std::string& l) {
            if (l.rfind(start, 0) == 0)
                l = line;
        });
    }
    // The default type serves checks of enabled or visible state, which need only a QWidget;
    // reading a value needs the real class named.
    template <typename T = QWidget> T* w(editors::EditorFrame* f, const char* name) { return child<T>(f, name); }
    void typeSpin(QSpinBox* s, const QString& keys)
    {
        // Selecting the old text first makes the keys replace it. Real key events are used because
        // setValue would clamp the number itself and skip the handling of typed text.
        s->setFocus();
        s->selectAll();
        QTest::keyClicks(s, keys);
    }
    void typeNumber(controls::TVornNumericEdit* e, const QString& keys)
    {
        // No Enter and no loss of focus follow the keys, so what a test sees next is the effect of
        // typing alone.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    // The path is the same for every job in a test, and tests take the absence of this file as
    // proof that nothing was written.
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

// The price level window, titled after its Edit entry, picks a level from
// the names of its labelled list, never a typed text.
TEST_F(SettingsTest, PriceLevelPicksFromTheNamesWithoutTyping)
{
    useSampleWith(101, "%1321,", "%1321,417,1:417,2:417,3:417,4:417,5");
    std::vector<std::string> lines = replaced(sampleLines(101), "0417:",
                                              {"0417:1/LEVEL A", "0417:2/LEVEL B", "0417:3/LEVEL C",
                                               "0417:4/LEVEL D", "0417:5/LEVEL E"});
    // The stored level counts from 0: the 3 selects the fourth name, LEVEL D, and picking index 1
    // further down writes 0901:1/1.
    openSampleJob(101, replaced(lines, "0901:", {"0901:1/3"}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_PrLv"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Price Level"));
    auto* cb = w<QComboBox>(f, "DataCb");
    // The list has a visible label of its own.
    QApplication::processEvents();
    auto* label = w<QLabel>(f, "DataLb");
    EXPECT_EQ(label->buddy(), cb);
    // isVisibleTo asks whether the label would show together with the window, so the result does
    // not depend on the window being on screen.
    EXPECT_TRUE(label->isVisibleTo(f));
    ASSERT_EQ(cb->count(), 5);
    EXPECT_FALSE(cb->isEditable());
    EXPECT_EQ(cb->currentText(), QStringLiteral("LEVEL D"));
    // Writing before any pick must not even create the file; this has to come first, as the later
    // write does create it.
    f->WriteModData();
    EXPECT_FALSE(QFile::exists(mod()));
    // Nothing else touches the window before Modified is asked, so the change of index alone has
    // to set the flag.
    cb->setCurrentIndex(1);
    EXPECT_TRUE(f->Modified());
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0901:1/1"});
}

TEST_F(SettingsTest, LookUpShiftInHexOnClassicAndCappedOnTheLargeSeries)
{
    // The classic record holds two hexadecimal digits per line: 0A shows as 10 and 1F as 31. The
    // third line is in the job although its field is hidden.
    openSampleJob(101, replaced(sampleLines(101), "0903:", {"0903:1/0A", "0903:2/1F", "0903:3/07"}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_LookUpShift"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w<QLabel>(f, "Label1")->text(), QStringLiteral("Programing Security 1"));
    EXPECT_FALSE(w(f, "Val3")->isVisibleTo(f));
    auto* v1 = w<QSpinBox>(f, "Val1");
    EXPECT_EQ(v1->value(), 10);
    EXPECT_EQ(w<QSpinBox>(f, "Val2")->value(), 31);
    EXPECT_TRUE(v1->isEnabled());
    v1->setValue(11);
    f->WriteModData();
    // Only the value changed; the others (and the hidden third) stay as the job holds them.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0903:1/0B"});
    // The second half uses the same job.mod path, so the first job is closed and its file removed;
    // otherwise the 0903 line from above could be taken for the new result.
    jobs_->AFile_CloseExecute();
    QFile::remove(mod());

    // Large series: four values in decimal, a typed 200 becomes 127; too few
    // menu level names leave the last labels empty.
    useSampleWith(203, "%1322,", "%1322,417,1:417,2:417,3");
    // Only two of the four values have a line here; the changed one alone is expected in the file.
    openSampleJob(203, replaced(sampleLines(203), "0903:", {"0903:1/5", "0903:2/6"}));
    f = open(QStringLiteral("AEdit_LookUpShift"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(w<QLabel>(f, "Label1")->text().trimmed(), QStringLiteral("LEVEL 2"));
    EXPECT_EQ(w<QLabel>(f, "Label2")->text().trimmed(), QStringLiteral("LEVEL 3"));
    EXPECT_TRUE(w<QLabel>(f, "Label3")->text().isEmpty());
    EXPECT_TRUE(w<QLabel>(f, "Label4")->text().isEmpty());
    auto* v4 = w<QSpinBox>(f, "Val4");
    EXPECT_TRUE(v4->isVisibleTo(f));
    // The 200 goes in by keys, and both number and text must read 127 while the focus is still in
    // the field.
    typeSpin(w<QSpinBox>(f, "Val2"), QStringLiteral("200"));
    EXPECT_EQ(w<QSpinBox>(f, "Val2")->value(), 127);
    EXPECT_EQ(w<QSpinBox>(f, "Val2")->text(), QStringLiteral("127"));
    f->WriteModData();
    // The large series writes plain decimal without padding, 127, where the classic record above
    // wrote 0B.
    EXPECT_EQ(linesOf(mod(), "0903:"), std::vector<std::string>{"0903:2/127"});
}

TEST_F(SettingsTest, WindowsThatWouldWriteNothingAreDisabled)
{
    // Classic look-up shift without a look-up list; 5303, 5202 and the large
    // 903 without a line.
    useSample(101, [](std::string& l) {
        // The callback sees one line at a time and cannot remove it, so the parameter line is
        // blanked to a lone ";" and the data lines are taken out separately below.
        if (l.rfind("#7004,", 0) == 0)
            l = ";";
    });
    openSampleJob(101, replaced(sampleLines(101), "7004:", {}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_LookUpShift"));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(w(f, "Val1")->isEnabled());
    EXPECT_FALSE(w(f, "Val2")->isEnabled());
    jobs_->AFile_CloseExecute();

    // The layout has a V part, so the GST window does open; its disabled fields then come from the
    // absent data line and not from the layout.
    useSampleWith(203, "#5202,", "#5202,77,0,8,2,V2_8:");
    std::vector<std::string> lines = replaced(sampleLines(203), "5303:", {});
    lines = replaced(lines, "5202:", {});
    openSampleJob(203, replaced(lines, "0903:", {}));
    for (const char* templ : {"AEdit_TimeFlash", "AEdit_Tax_Gst", "AEdit_LookUpShift"}) {
        SCOPED_TRACE(templ);
        f = open(QString::fromLatin1(templ));
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(w(f, "Val1")->isEnabled());
        EXPECT_FALSE(w(f, "Val2")->isEnabled());
        // Marking the window by hand rules out that the write is skipped merely because nobody
        // changed anything.
        f->MarkModified();
        f->WriteModData();
        EXPECT_FALSE(QFile::exists(mod()));
    }
}

TEST_F(SettingsTest, FlashReportTimesGoToTheLinesOfTheShownTimes)
{
    openSampleJob(203, replaced(sampleLines(203), "5303:", {"5303:1/T15/45/9/17", "5303:3/T0/0/0/0"}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_TimeFlash"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w<QLabel>(f, "Label3")->text(), QStringLiteral("Fast Hour"));
    // The last line wins.
    EXPECT_EQ(w<QSpinBox>(f, "Val1")->value(), 0);
    for (const auto& [name, value] : {std::pair{"Val1", 15}, {"Val2", 45}, {"Val3", 10}, {"Val4", 17}})
        w<QSpinBox>(f, name)->setValue(value);
    // A typed hour of 30 is cut to 23. The 17 is set again afterwards because the cut value would
    // otherwise reach the file.
    typeSpin(w<QSpinBox>(f, "Val4"), QStringLiteral("30"));
    EXPECT_EQ(w<QSpinBox>(f, "Val4")->value(), 23);
    w<QSpinBox>(f, "Val4")->setValue(17);
    f->WriteModData();
    // The times go to line 3, whose times were shown; line 1 held times of
    // its own and is not written.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"5303:3/T15/45/10/17"});
}

TEST_F(SettingsTest, PluModifiersKeepTheirLines)
{
    // Each line packs two hexadecimal digits, the first for the Val field and the second for the
    // Digi field: 5A gives 5 and 10. Raising the 10 to 11 gives 5B.
    openSampleJob(101, replaced(sampleLines(101), "0801:", {"0801:1/12", "0801:2/5A", "0801:3/00", "0801:4/77"}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_PluModifier"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("PLU Modifier"));
    EXPECT_EQ(w<QGroupBox>(f, "Modifier2")->title(), QStringLiteral("PLU Modifier#-2"));
    EXPECT_EQ(w<QSpinBox>(f, "Val2")->value(), 5);
    EXPECT_EQ(w<QSpinBox>(f, "Digi2")->value(), 10);
    w<QSpinBox>(f, "Digi2")->setValue(11);
    f->WriteModData();
    // Modifier 2's line alone; the others keep their lines in the job.
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0801:2/5B"});
    jobs_->AFile_CloseExecute();
    QFile::remove(mod());

    // One line (with a bad character): modifier 1 only.
    openSampleJob(101, replaced(sampleLines(101), "0801:", {"0801:1/X3"}));
    f = open(QStringLiteral("AEdit_PluModifier"));
    ASSERT_NE(f, nullptr);
    // The X is no hexadecimal digit and reads as 0, while the 3 beside it is still taken.
    EXPECT_EQ(w<QSpinBox>(f, "Val1")->value(), 0);
    EXPECT_EQ(w<QSpinBox>(f, "Digi1")->value(), 3);
    EXPECT_TRUE(w(f, "Modifier1")->isEnabled());
    // A modifier without a line in the job has nowhere to be written, so its whole group is
    // disabled.
    EXPECT_FALSE(w(f, "Modifier2")->isEnabled());
    EXPECT_FALSE(w(f, "Modifier3")->isEnabled());
    // Setting the first digit replaces the bad character and keeps the second: X3 becomes 43.
    w<QSpinBox>(f, "Val1")->setValue(4);
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"0801:1/43"});
}

TEST_F(SettingsTest, GstThresholdsInBothModes)
{
    useSampleWith(203, "#5202,", "#5202,77,0,8,2,V2_8:");
    openSampleJob(203, replaced(sampleLines(203), "5202:", {"5202:1/V00000100/00000200", "5202:2/V00000000/00000000"}));
    // The amount texts below assume two price decimals; if the sample changed, the test would stop
    // here instead of failing on each text.
    ASSERT_EQ(orvik::jobTables().Decimals[0].Decimals, 2);
    auto* f = qobject_cast<editors::TEditTaxGstForm*>(open(QStringLiteral("AEdit_Tax_Gst")));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->QuantityMode());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("GST Thresholds"));
    auto* v1 = w<controls::TVornNumericEdit>(f, "Val1");
    auto* v2 = w<controls::TVornNumericEdit>(f, "Val2");
    EXPECT_EQ(v1->text(), QStringLiteral("0.00"));   // the last line shows
    // Keys alone must bring the text into its full form, .5 becoming 0.50. In the record the
    // separator goes and zeros fill up to eight digits: 1234.56 is 00123456 and 0.50 is 00000050.
    typeNumber(v1, QStringLiteral("1234.56"));
    typeNumber(v2, QStringLiteral(".5"));
    ASSERT_EQ(v1->text(), QStringLiteral("1234.56"));
    ASSERT_EQ(v2->text(), QStringLiteral("0.50"));
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), ""),
              (std::vector<std::string>{"5202:1/V00123456/00000050", "5202:2/V00123456/00000050"}));
    jobs_->AFile_CloseExecute();
    QFile::remove(mod());

    // Mode L: value 1 with three decimals in one digit less.
    useSampleWith(203, "#5202,", "#5202,77,0,8,2,L1_8:V1_8:");
    // After the L come seven digits with three decimals, so 0001500 reads as 1.500; the second
    // value keeps its eight digits.
    openSampleJob(203, replaced(sampleLines(203), "5202:", {"5202:1/L0001500/00000200"}));
    f = qobject_cast<editors::TEditTaxGstForm*>(open(QStringLiteral("AEdit_Tax_Gst")));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->QuantityMode());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Canada Threshold"));
    EXPECT_EQ(w<QLabel>(f, "Label1")->text(), QStringLiteral("Threshold Quantity"));
    v1 = w<controls::TVornNumericEdit>(f, "Val1");
    EXPECT_EQ(v1->text(), QStringLiteral("1.500"));
    f->MarkModified();
    f->WriteModData();
    EXPECT_TRUE(linesOf(mod(), "").empty());   // nothing changed: nothing written
    // 2.5 is stored as 0002500. The second value is unchanged but shares the line, so it is
    // written along with the first.
    typeNumber(v1, QStringLiteral("2.5"));
    f->WriteModData();
    EXPECT_EQ(linesOf(mod(), ""), std::vector<std::string>{"5202:1/L0002500/00000200"});
}

TEST_F(SettingsTest, GstLayoutWithoutLOrVIsAMissingDescriptor)
{
    // The entry is there, but its layout names only A and B. The failure therefore comes when the
    // entry is executed: one error box, no window, and the entry left unchecked.
    useSampleWith(203, "#5202,", "#5202,77,0,8,2,A4_8:B4_8:");
    openSampleJob(203, sampleLines(203));
    job::TActionA* e = entry(QStringLiteral("AEdit_Tax_Gst"));
    ASSERT_NE(e, nullptr);
    jobs_->ExecuteEntry(e);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(e->isChecked());
}

TEST_F(SettingsTest, ChequeLayoutItemsAndDotSpacing)
{
    openSampleJob(101, replaced(sampleLines(101), "0702:",
                                {"0702:1/0512", "0702:2/0312", "0702:3/0412", "0702:4/0312", "0702:5/0800"}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_Cheque"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Cheque Printing Format"));
    ASSERT_EQ(f->DataRowCount(), 4);
    EXPECT_EQ(f->Grid()->Cells(1, 0), QStringLiteral("Line"));
    EXPECT_EQ(f->Grid()->Cells(1, 1), QStringLiteral("5"));
    EXPECT_EQ(f->Grid()->Cells(2, 1), QStringLiteral("12"));
    auto* line = w<controls::TVornNumericEdit>(f, "LineEdt");
    auto* column = w<controls::TVornNumericEdit>(f, "ColumnEdt");
    EXPECT_EQ(w<controls::TVornNumericEdit>(f, "DotSpcEdt")->text(), QStringLiteral("8"));
    EXPECT_EQ(line->text(), QStringLiteral("5"));

    typeNumber(line, QStringLiteral("7"));
    EXPECT_EQ(f->Grid()->Cells(1, 1), QStringLiteral("7"));
    // A column out of range becomes 46 when the edit is left.
    f->Grid()->FocusCell(1, 2);
    typeNumber(column, QStringLiteral("60"));
    // The event is sent by hand so that leaving the edit does not depend on the window system
    // moving the focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(column, &out);
    EXPECT_EQ(column->text(), QStringLiteral("46"));
    EXPECT_EQ(f->Grid()->Cells(2, 2), QStringLiteral("46"));

    // Sorted by line first: still written in item order.
    f->Grid()->SortByColumn(1, true);
    f->WriteModData();
    // The two items changed, in item order; the dot spacing (line 5) untouched.
    EXPECT_EQ(linesOf(mod(), ""), (std::vector<std::string>{"0702:1/0712", "0702:2/0346"}));
}

TEST_F(SettingsTest, AnEmptyChequeTableOpensDisabled)
{
    openSampleJob(101, replaced(sampleLines(101), "0702:", {}));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_Cheque"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DataRowCount(), 0);
    EXPECT_FALSE(w(f, "LineEdt")->isEnabled());
    EXPECT_FALSE(w(f, "DotSpcEdt")->isEnabled());
    // Marked by hand for the same purpose as in the disabled windows: even a modified window has
    // no line to write to.
    f->MarkModified();
    f->WriteModData();
    EXPECT_FALSE(QFile::exists(mod()));
}

TEST_F(SettingsTest, MediaLinksInHexadecimalWithTheirNames)
{
    // The H part makes the stored numbers hexadecimal, so the three links are media 5, 12 and 10.
    useSampleWith(101, "#0212,", "#0212,18208,1,1,10,H1_2:");
    openSampleJob(101, replaced(sampleLines(101), "0212:", {"0212:1/05", "0212:2/0C", "0212:3/0A"}));
    // A list of twelve media; the job's own has ten.
    orvik::NamedList& media = orvik::jobTables().Lists.MediaNameList;
    ASSERT_TRUE(media.made);
    // The live list is changed after the job is opened and before the editor is created, because
    // the combo box must offer twelve names. The resize after the loop also cuts a longer list
    // down to twelve.
    while (media.items.size() < 12)
        media.items.push_back("EXTRA " + std::to_string(media.items.size()));
    media.items.resize(12);

    // The Edit menu has no entry for the window: it opens with one of its own.
    auto* own = new job::TActionA(win_);
    own->EdfName = entry(QStringLiteral("AEdit_MedaAmount"))->EdfName;
    own->SrcName = QStringLiteral("AEdit_MediaLink");
    own->setText(QStringLiteral("Preset Tender Key &Link To Media"));
    // A QAction that is not checkable ignores being checked, so without this the isChecked test
    // below could not pass.
    own->setCheckable(true);
    auto* f = qobject_cast<editors::TEditMediaLinkForm*>(
        jobs_->CreateEditor(QStringLiteral("TEditMediaLinkForm"), own));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(own->isChecked());
    EXPECT_TRUE(f->HexNumbers());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Preset Tender Key Link To Media"));
    EXPECT_EQ(f->Grid()->Cells(1, 0), QStringLiteral("Media"));
    // The grid shows decimal: the stored 0A appears as 10, and that number is also the index in
    // the list.
    EXPECT_EQ(f->Grid()->Cells(1, 3), QStringLiteral("10"));
    auto* cb = w<QComboBox>(f, "MediaLstCb");
    ASSERT_EQ(cb->count(), 12);

    f->Grid()->FocusCell(1, 3);
    EXPECT_EQ(cb->currentIndex(), 10);
    EXPECT_EQ(w<QLabel>(f, "TilNameLb")->text(), cb->itemText(10));
    cb->setCurrentIndex(11);
    // setCurrentIndex does not raise the signal of a user's pick, so the handler is called
    // directly.
    f->MediaLstCbChange();
    EXPECT_EQ(f->Grid()->Cells(1, 3), QStringLiteral("11"));
    // Media 12 has no item: no name, the number stays.
    f->Grid()->FocusCell(1, 2);
    // Twelve items end at index 11, so number 12 selects nothing; showing the row must not alter
    // the number behind it.
    EXPECT_EQ(cb->currentIndex(), -1);
    EXPECT_TRUE(w<QLabel>(f, "TilNameLb")->text().isEmpty());
    // "----------" is media 0.
    f->Grid()->FocusCell(1, 1);
    EXPECT_EQ(cb->currentIndex(), 5);
    cb->setCurrentIndex(0);
    f->MediaLstCbChange();
    f->WriteModData();
    // The two links changed; media 12's line untouched is not written.
    EXPECT_EQ(linesOf(mod(), ""), (std::vector<std::string>{"0212:1/00", "0212:3/0B"}));
}

TEST_F(SettingsTest, TheSamplesOpenTheSettingWindowsWithTheirData)
{
    openSampleJob(101, sampleLines(101));
    editors::EditorFrame* f = open(QStringLiteral("AEdit_Cheque"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DataRowCount(), 7);
    EXPECT_EQ(w<controls::TVornNumericEdit>(f, "DotSpcEdt")->text(), QStringLiteral("8"));
    // The cheque window is still open in the same job when this one opens.
    f = open(QStringLiteral("AEdit_PrLv"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w<QComboBox>(f, "DataCb")->count(), 5);
    jobs_->AFile_CloseExecute();

    openSampleJob(203, sampleLines(203));
    auto* gst = qobject_cast<editors::TEditTaxGstForm*>(open(QStringLiteral("AEdit_Tax_Gst")));
    ASSERT_NE(gst, nullptr);
    EXPECT_FALSE(gst->QuantityMode());
    EXPECT_EQ(gst->LineCount(), 2);
    EXPECT_EQ(errorBoxes(), 0);
}

}  // namespace
