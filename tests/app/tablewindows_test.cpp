// The table editors in the main window on copies of the bundled samples:
// each opened from the Edit menu at its opening size, typed into with real
// key and mouse events, and the job's lines compared after File Save.
#include "tablewindows.h"

namespace apptest {
namespace {

// A rate window writes back the fields it does not edit as they were read:
// on a layout of a name and two other fields a typed name leaves them in
// place and adds no value field; the rows left alone are written as read.
TEST_F(TableWindows, ARateWindowKeepsTheFieldsItDoesNotEdit)
{
    SampleEdits edits;
    edits.para = [](std::string &pam) { replaceLine(pam, "#0603,", "#0603,3824,0,16,5,N12_12:R3_4:F1_2:"); };
    edits.job = [](std::string &bytes) {
        replaceLine(bytes, "0603:1/", "0603:1/NRATE 1\tR0010/0020/0030\tF05");
        replaceLine(bytes, "0603:2/", "0603:2/NRATE 2\tR0011/0021/0031\tF06");
        replaceLine(bytes, "0603:3/", "0603:3/00000000000000000000000000000000");
    };
    orvik::TMainForm *f = open("ORV101.EDF", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<std::string> before = jobLines();
    editors::EditorFrame *w = edit(*f, "AEdit_PcntRate");
    ASSERT_NE(w, nullptr);
    pickRow(w, 1);
    typeInto<controls::TEcrNameEdit>(w, "RnameEdt", QStringLiteral("TEN OFF"));
    save(*f);
    std::vector<std::string> expected = before;
    for (std::string &l : expected)
        if (l.rfind("0603:1/", 0) == 0)
            l = "0603:1/NTEN OFF\tR0010/0020/0030\tF05";
    EXPECT_EQ(jobLines(), expected);

    // The sample's own layout: the rate typed is written in its digits.
    f = open("ORV101.EDF");
    const std::vector<std::string> sample = jobLines();
    w = edit(*f, "AEdit_PcntRate");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    typeInto<controls::TVornNumericEdit>(w, "NameEdt", QStringLiteral("12.50"));
    save(*f);
    expected = sample;
    for (std::string &l : expected)
        if (l.rfind("0603:2/", 0) == 0)
            l = "0603:2/001250";
    EXPECT_EQ(jobLines(), expected);
}

// A percentage rate of 10 and more is typed and written in the record's
// digits on both forms of the window (the look-up family on 203, the rate
// table on 210); the flags that follow stay as they were.
TEST_F(TableWindows, LargePercentageRatesAreTypedWholeAndCappedAt100)
{
    struct Case {
        const char *typed;
        const char *shown;
        const char *digits;
    };
    for (const char *sample : {"ORVK210.EDF", "ORVK203.EDF"}) {
        const bool family = std::string_view(sample) == "ORVK203.EDF";
        for (const Case &c : {Case{"12.50", "12.50", "001250"}, Case{"100", "100.00", "010000"},
                              Case{"150", "100.00", "010000"}}) {
            SCOPED_TRACE(std::string(sample) + " " + c.typed);
            orvik::TMainForm *f = open(sample);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            editors::EditorFrame *w = edit(*f, "AEdit_PcntRate");
            ASSERT_NE(w, nullptr);
            pickRow(w, 1);
            auto *rate = typeInto<controls::TVornNumericEdit>(w, family ? "RateEdit" : "NameEdt",
                                                              QString::fromLatin1(c.typed));
            ASSERT_NE(rate, nullptr);
            EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown));
            save(*f);
            EXPECT_EQ(lineOf("0603:1/"), std::string("0603:1/NRATE 1\tL") + c.digits + "\tF00/");
            EXPECT_EQ(lineOf("0603:2/"), "0603:2/NRATE 2\tL000000\tF00/");
        }
    }

    // A rate item of one digit: the key the edit has no room for is refused
    // with the beep, and the edit shows what is written.
    SampleEdits edits;
    edits.para = [](std::string &pam) { replaceLine(pam, "#0603,", "#0603,35,0,20,10,N16_16:L1_6:F1_2:"); };
    orvik::TMainForm *f = open("ORVK203.EDF", edits);
    ASSERT_NE(f, nullptr);
    editors::EditorFrame *w = edit(*f, "AEdit_PcntRate");
    ASSERT_NE(w, nullptr);
    pickRow(w, 1);
    DialogService::clearScript();
    auto *rate = typeInto<controls::TVornNumericEdit>(w, "RateEdit", QStringLiteral("12.50"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(DialogService::beeps(), 1);
    const QString shown = rate->text();
    EXPECT_EQ(shown, QStringLiteral("1.50"));
    save(*f);
    EXPECT_EQ(lineOf("0603:1/"), "0603:1/NRATE 1\tL000150\tF00/");
}

// The large tare table: without option 1170 the value shows one decimal
// less than its layout gives and is stored with one more digit; with the
// option every digit shows.
TEST_F(TableWindows, LargeTareIsTypedAndWrittenByTheTareRule)
{
    struct Case {
        const char *option;
        const char *typed;
        const char *written;
    };
    for (const Case &c : {Case{"%1170,", "12.3", "0610:1/01230"}, Case{"%1170,F11Pxxxxxxxx", "1.234", "0610:1/01234"}}) {
        SCOPED_TRACE(c.option);
        SampleEdits edits;
        edits.para = [&c](std::string &pam) { replaceLine(pam, "%1170,", c.option); };
        orvik::TMainForm *f = open("ORVK203.EDF", edits);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        editors::EditorFrame *w = edit(*f, "AEdit_TareTable");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Grid()->ColCount(), 2);
        pickRow(w, 1);
        auto *value = typeInto<controls::TVornNumericEdit>(w, "NameEdt", QString::fromLatin1(c.typed));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), QString::fromLatin1(c.typed));
        save(*f);
        EXPECT_EQ(lineOf("0610:1/"), c.written);
        EXPECT_EQ(lineOf("0610:2/"), "0610:2/00000");
    }
}

// Flash report times: the window shows the last line; the edit goes to it
// and to the lines that held the same times, the others keep their own.
TEST_F(TableWindows, FlashReportTimesKeepTheLinesOfTheirOwn)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        replaceLine(bytes, "5303:1/", "5303:1/T00/30/8/18");
        replaceLine(bytes, "5303:2/", "5303:2/T05/35/8/18");
        replaceLine(bytes, "5303:3/", "5303:3/T15/45/9/17");
        replaceLine(bytes, "5303:8/", "5303:8/T15/45/9/17");
    };
    orvik::TMainForm *f = open("ORVK203.EDF", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::vector<std::string> before = linesOf("5303:");
    ASSERT_EQ(before.size(), 8u);
    editors::EditorFrame *w = edit(*f, "AEdit_TimeFlash");
    ASSERT_NE(w, nullptr);
    auto *minute = typeInto<QSpinBox>(w, "Val1", QStringLiteral("20"));
    ASSERT_NE(minute, nullptr);
    ASSERT_EQ(minute->value(), 20);
    save(*f);
    std::vector<std::string> expected = before;
    expected[2] = "5303:3/T20/45/9/17";
    expected[7] = "5303:8/T20/45/9/17";
    EXPECT_EQ(linesOf("5303:"), expected);

    // The sample's uniform block stays uniform, each time the user left as
    // the job keeps it.
    f = open("ORVK203.EDF");
    w = edit(*f, "AEdit_TimeFlash");
    ASSERT_NE(w, nullptr);
    typeInto<QSpinBox>(w, "Val1", QStringLiteral("20"));
    save(*f);
    const std::vector<std::string> uniform = linesOf("5303:");
    ASSERT_EQ(uniform.size(), 8u);
    for (size_t i = 0; i < uniform.size(); ++i)
        EXPECT_EQ(uniform[i], "5303:" + std::to_string(i + 1) + "/T20/0000/0000/0000/");
}

// A cheque column typed beyond its range is 46 at once: Send with the
// focus still in the edit writes 46 (item 2 is line 4 on the sample).
TEST_F(TableWindows, AChequeColumnBeyondItsRangeNeverReachesTheRecord)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Cheque");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    auto *column = typeInto<controls::TVornNumericEdit>(w, "ColumnEdt", QStringLiteral("60"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->text(), QStringLiteral("46"));
    ASSERT_TRUE(column->hasFocus());
    {
        NoBoxes any;   // the send itself fails here: no port opens, so no time-out is waited for
        qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty1;Com2=/nonexistent/tty2;Com3=/nonexistent/tty3;"
                                         "Com4=/nonexistent/tty4");
        auto *send = w->findChild<QToolButton *>(QStringLiteral("SendBtn"));
        ASSERT_NE(send, nullptr);
        QTest::mouseClick(send, Qt::LeftButton);
        QApplication::processEvents();
        qunsetenv("VARROW_SERIAL_DEVICES");
    }
    // What Send wrote, whether it still waits to be merged or to be sent.
    const std::string written = readFile(QStringLiteral("S.mod")) + readFile(QStringLiteral("S.sed"));
    EXPECT_EQ(written.find("0702:2/0460"), std::string::npos);
    EXPECT_NE(written.find("0702:2/0446"), std::string::npos) << written;
}


// The quantity-discount table type stops at 6 on models without a limit
// parameter as on those with one, written in the field's two digits.
TEST_F(TableWindows, QuantityDiscountTypeStopsAt6)
{
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF"}) {
        SCOPED_TRACE(sample);
        orvik::TMainForm *f = open(sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string before = lineOf("7002:2/");
        editors::EditorFrame *w = edit(*f, "AEdit_QtyDiscount");
        ASSERT_NE(w, nullptr);
        pickRow(w, 2);
        auto *type = typeInto<controls::TVornNumericEdit>(w, "TypeEdt", QStringLiteral("9"));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->text(), QStringLiteral("06"));
        save(*f);
        // Left-filled to the field's two digits, as the layout K1_2 gives.
        std::string expected = before;
        expected.replace(expected.find("\tK00\t"), 5, "\tK06\t");
        EXPECT_EQ(lineOf("7002:2/"), expected);
    }
}

// Minutes typed above 59 become 59, hours above 24 make 24:00, in the
// price-level shift times and in the hourly report time zones.
TEST_F(TableWindows, TypedTimesTakeTheirLimitsAndNoMinuteNobodyTyped)
{
    struct Window {
        const char *templ;
        const char *edit;
    };
    struct Case {
        const char *typed;
        const char *shown;
    };
    for (const Window &win : {Window{"AEdit_TimePrice", "StartEdt"}, Window{"AEdit_TimeZone", "NameEdt"}}) {
        for (const Case &c : {Case{"0875", "08:59"}, Case{"2359", "23:59"}, Case{"2530", "24:00"},
                              Case{"0060", "00:59"}}) {
            SCOPED_TRACE(std::string(win.templ) + " " + c.typed);
            orvik::TMainForm *f = open("ORVK203.EDF");
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            editors::EditorFrame *w = edit(*f, win.templ);
            ASSERT_NE(w, nullptr);
            pickRow(w, 1);
            auto *e = w->findChild<controls::TEcrNameEdit *>(QLatin1String(win.edit));
            ASSERT_NE(e, nullptr);
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_Home);
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
            EXPECT_EQ(e->text(), QString::fromLatin1(c.shown));
            save(*f);
            std::string digits = c.shown;
            digits.erase(2, 1);
            const std::string line = std::string(win.templ) == "AEdit_TimePrice" ? lineOf("5301:1/") : lineOf("0708:1/");
            EXPECT_NE(line.find(digits), std::string::npos) << line;
        }
    }
}

// A time typed as people write it, over the whole box (Ctrl+A): with its
// colon, without it, with a one-digit hour. The colon typed where the colon
// stands steps over it; the saved line holds the time typed (25 hours are
// 24:00), and no other line changes.
TEST_F(TableWindows, TimesTypedWithOrWithoutTheirColonAreSavedAsTyped)
{
    struct Window {
        const char *sample;
        const char *templ;
        int row;
        const char *edit;
        const char *line;    // the record line of the row
        const char *before;  // its data around the time: before it
        const char *after;   // and after it
    };
    struct Case {
        const char *typed;
        const char *time;  // hhmm saved
    };
    const Window windows[] = {{"ORV101.EDF", "AEdit_TimeZone", 2, "NameEdt", "0708:2", "", ""},
                              {"ORVK203.EDF", "AEdit_TimeZone", 2, "NameEdt", "0708:2", "", ""},
                              {"ORVK203.EDF", "AEdit_TimePrice", 1, "StartEdt", "5301:1", "T", "/0000/"}};
    const Case cases[] = {{"07:30", "0730"}, {"7:30", "0730"}, {"0730", "0730"},
                          {"23:59", "2359"}, {"25", "2400"},  {"12:5", "1250"},
                          // One hour digit, then the colon: the hour is that digit.
                          {"1:30", "0130"},  {"2:30", "0230"}, {"0:45", "0045"}};
    for (const Window &win : windows) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(win.sample) + " " + win.templ + " " + c.typed);
            orvik::TMainForm *f = open(win.sample);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
            editors::EditorFrame *w = edit(*f, win.templ);
            ASSERT_NE(w, nullptr);
            pickRow(w, win.row);
            auto *e = w->findChild<controls::TEcrNameEdit *>(QLatin1String(win.edit));
            ASSERT_NE(e, nullptr);
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
            QTest::keyClick(e, Qt::Key_Tab);
            const std::string time = c.time;
            EXPECT_EQ(e->text().toStdString(), time.substr(0, 2) + ":" + time.substr(2));
            EXPECT_TRUE(lines.Saved([&] { save(*f); },
                                    {{win.line, testing_support::LineChange::Is(win.before + time + win.after)}}));
        }
    }
}

// Look-up contents: zero-padded empty values are empty; Add puts the PLU
// into the first free slot and the list keeps its width.
TEST_F(TableWindows, LookUpContentsAddIntoTheFirstEmptySlot)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = lineOf("7004:2/");
    ASSERT_NE(before.find("\tU00000000000040/00000000000050/00000000/"), std::string::npos) << before;
    editors::EditorFrame *w = edit(*f, "AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ContentEdt"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    auto *box = w->findChild<controls::TMultiColComboBox *>(QStringLiteral("PluNameCb"));
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->count(), 3);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), 3);
    auto *add = w->findChild<QToolButton *>(QStringLiteral("AddBtn"));
    ASSERT_NE(add, nullptr);
    list->setCurrentRow(-1);
    DialogService::clearScript();
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(DialogService::beeps(), 0);
    ASSERT_EQ(list->count(), 3);
    save(*f);
    const std::string after = lineOf("7004:2/");
    const size_t u = after.find("\tU");
    ASSERT_NE(u, std::string::npos) << after;
    std::vector<std::string> values;
    std::stringstream s(after.substr(u + 2));
    for (std::string v; std::getline(s, v, '/');)
        values.push_back(v);
    ASSERT_EQ(values.size(), 20u) << after;
    EXPECT_EQ(values[0], "00000000000040");
    EXPECT_EQ(values[1], "00000000000050");
    EXPECT_EQ(values[2].size(), 14u);
    EXPECT_NE(values[2], std::string(14, '0'));
    // The empty slots the Add did not touch stay as they were read.
    for (size_t i = 3; i < values.size(); ++i)
        EXPECT_EQ(values[i], "00000000") << i;
}

// Assorted Report on a register of two-digit report slots: in IRC mode the
// list offers no report whose number ("88" in front) the slot cannot take, so
// Add puts none in and the saved job converts; local reports are still added.
TEST_F(TableWindows, AssortedReportOffersOnlyReportsItsSlotsTake)
{
    orvik::TMainForm *f = open("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_EQ(lineOf("5401:2/"), "5401:2/W0/0/0/0/\tX0/0/0/0/\tZ00");
    editors::EditorFrame *w = edit(*f, "AEdit_AssortedReport");
    ASSERT_NE(w, nullptr);
    auto *box = w->findChild<QComboBox *>(QStringLiteral("ItemCb"));
    auto *add = w->findChild<QPushButton *>(QStringLiteral("AddBtn"));
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ContentEdt"));
    auto *ircRb = w->findChild<QRadioButton *>(QStringLiteral("IrcRb"));
    ASSERT_TRUE(box && add && list && ircRb);
    auto addFirst = [&] {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QTest::mouseClick(add, Qt::LeftButton);
    };
    pickRow(w, 2);
    QTest::mouseClick(ircRb, Qt::LeftButton);
    ASSERT_TRUE(ircRb->isChecked());
    EXPECT_EQ(box->count(), 0);
    addFirst();
    EXPECT_EQ(list->count(), 0);
    // Row 3 stays local: its reports fit.
    pickRow(w, 3);
    EXPECT_EQ(box->count(), 5);
    addFirst();
    EXPECT_EQ(list->count(), 1);
    save(*f);
    EXPECT_EQ(lineOf("5401:2/"), "5401:2/W0/0/0/0/\tX0/0/0/0/\tZ80");
    EXPECT_EQ(lineOf("5401:3/"), "5401:3/W12/0/0/0/\tX02/0/0/0/\tZ02");
    EXPECT_TRUE(testing_support::JobIsSendable(path(QStringLiteral("S.EDF"))));
}

// Preset Tender Key Link To Media: an Edit menu entry where the model has
// record 212; a media chosen is written to the record.
TEST_F(TableWindows, MediaLinkOpensFromTheEditMenuAndWrites212)
{
    // A model without record 212 has no such entry.
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    bool found = false;
    std::function<void(QMenu *)> walk = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            if (auto *e = qobject_cast<job::TActionA *>(a); e && e->SrcName == QLatin1String("AEdit_MediaLink"))
                found = true;
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(f->menu(QStringLiteral("Menu_Edit")));
    EXPECT_FALSE(found);
    struct Case {
        const char *sample;
        const char *written;
    };
    for (const Case &c : {Case{"ORV101.EDF", "0212:1/02"}, Case{"ORV150.EDF", "0212:1/0002"}}) {
        SCOPED_TRACE(c.sample);
        f = open(c.sample);
        ASSERT_NE(f, nullptr);
        editors::EditorFrame *w = edit(*f, "AEdit_MediaLink");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->metaObject()->className(), std::string("editors::TEditMediaLinkForm"));
        pickRow(w, 1);
        auto *box = w->findChild<QComboBox *>(QStringLiteral("MediaLstCb"));
        ASSERT_NE(box, nullptr);
        ASSERT_GT(box->count(), 2);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), 2);
        save(*f);
        EXPECT_EQ(lineOf("0212:1/"), c.written);
        EXPECT_EQ(lineOf("0212:2/"), c.written == std::string("0212:1/02") ? "0212:2/00" : "0212:2/0000");
    }
}

// Tax table: a first tax amount refused while the exemption is 0 says why,
// and the sentence goes when the exemption is typed.
TEST_F(TableWindows, TaxTableSaysWhyTheFirstTaxAmountIsRefused)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Tax2");   // the sample's table 2 is off
    ASSERT_NE(w, nullptr);
    auto *note = w->findChild<QLabel *>(QStringLiteral("NoteLb"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    DialogService::clearScript();
    auto *first = typeInto<controls::TVornNumericEdit>(w, "FastTaxEdt", QStringLiteral("5"));
    ASSERT_NE(first, nullptr);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_GE(DialogService::beeps(), 1);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("Tax Exemption Limit Amount"))) << note->text().toStdString();
    // The edit shows the amount the table keeps, also once it is left.
    EXPECT_EQ(first->text(), QStringLiteral("0.00"));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(first->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(note->isVisible());
    typeInto<controls::TVornNumericEdit>(w, "ExemptionEdt", QStringLiteral("1"));
    EXPECT_FALSE(note->isVisible());
}

// A flag record of two bytes (0102 on every sample model): the boxes show its
// low byte and a tick changes that bit alone, the value keeping its width and
// its high byte; the rows nobody ticked are written as read, and the register
// receives what a job written by hand with those values sends.
TEST_F(TableWindows, AFlagTickKeepsTheOtherByteOfATwoByteValue)
{
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        replaceLine(bytes, "0102:3/", "0102:3/1234");
        replaceLine(bytes, "0102:4/", "0102:4/00C1");
        replaceLine(bytes, "0102:5/", "0102:5/0000");
    };
    orvik::TMainForm *f = open("ORVK203.EDF", edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    std::vector<std::string> expected = jobLines();
    editors::EditorFrame *w = edit(*f, "AEdit_EsfTable");
    ASSERT_NE(w, nullptr);
    auto *boxes = w->findChild<QListWidget *>(QStringLiteral("SysFlag"));
    ASSERT_NE(boxes, nullptr);
    const auto ticks = [boxes] {
        QString t;
        for (int i = 0; i < boxes->count(); ++i)
            t += boxes->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return t;
    };
    const auto pickFlag = [w](int n) {
        QAbstractItemView *grid = w->DataGrid();
        for (int r = 1; r < grid->model()->rowCount(); ++r)
            if (grid->model()->data(grid->model()->index(r, 0)).toString().toInt() == n)
                clickCell(grid, r);
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("TilFlgNoLb"))->text().toInt(), n);
    };
    struct Case {
        int flag;
        const char *shown;   // the boxes of the low byte, a first
        int bit;             // the box clicked
        const char *line;
    } cases[] = {
        {3, "..xx.x..", 0, "0102:3/12B4"},
        {4, "xx.....x", 7, "0102:4/00C0"},
        {5, "........", 1, "0102:5/0040"},
    };
    for (const Case &c : cases) {
        pickFlag(c.flag);
        EXPECT_EQ(ticks(), QLatin1String(c.shown)) << c.flag;
        tickListRow(boxes, c.bit);
        for (std::string &l : expected)
            if (l.rfind("0102:" + std::to_string(c.flag) + "/", 0) == 0)
                l = c.line;
    }
    save(*f);
    EXPECT_EQ(jobLines(), expected);

    // The same values written by hand into the sample.
    std::string hand = sampleBytes("ORVK203.EDF");
    for (const Case &c : cases)
        replaceLine(hand, std::string(c.line).substr(0, 7), c.line);
    writeFile(QStringLiteral("hand.EDF"), hand);
    const testing_support::JobConversion mine = testing_support::convertJob(path(QStringLiteral("S.EDF")));
    const testing_support::JobConversion byHand = testing_support::convertJob(path(QStringLiteral("hand.EDF")));
    EXPECT_EQ(mine.result, 0);
    EXPECT_EQ(byHand.result, 0);
    EXPECT_FALSE(mine.sent.isEmpty());
    EXPECT_EQ(mine.sent, byHand.sent);
}

// Clicks the keys on the combo range keypad when it comes up, then OK.
class RangeKeysAnswer : public DialogAnswer {
public:
    explicit RangeKeysAnswer(QStringList keys) : keys_(std::move(keys)) {}

private:
    void tick() override
    {
        auto *pad = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (done_ || !pad || !pad->isVisible() || pad->objectName() != QLatin1String("TEditCBRangeForm"))
            return;
        done_ = true;
        for (const QString &k : keys_)
            QTest::mouseClick(pad->findChild<QPushButton *>(k), Qt::LeftButton);
        QTest::mouseClick(pad->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    }
    QStringList keys_;
};

// The combo range takes the lowest PLU its pattern covers: "x0" and "0x0"
// cover PLUs 10 to 90 and find PLU 10 (code 0 is no PLU), "1x" and "xx" find
// PLU 10 too, "2x5" and "x5" cover none of the sample's PLUs and say so. The
// patterns are saved as the keypad fills them, to the code's width; the
// row's empty slots and every other line stay as they were.
TEST_F(TableWindows, ComboRangeFindsTheLowestPluItsPatternCovers)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_Combo");
    ASSERT_NE(w, nullptr);
    pickRow(w, 3);
    auto *contents = w->findChild<QListWidget *>(QStringLiteral("ContentEdt"));
    ASSERT_NE(contents, nullptr);
    struct Case {
        const char *pattern;
        QStringList keys;
        const char *shown;   // the entry added; nullptr: "PLU not found"
    } cases[] = {
        {"x0", {"RngBtn", "Btn0"}, "000000000000x0   PLU 10"},
        {"0x0", {"Btn0", "RngBtn", "Btn0"}, "000000000000x0   PLU 10"},
        {"1x", {"Btn1", "RngBtn"}, "0000000000001x   PLU 10"},
        {"xx", {"RngBtn", "RngBtn"}, "000000000000xx   PLU 10"},
        {"2x5", {"Btn2", "RngBtn", "Btn5"}, nullptr},
        {"x5", {"RngBtn", "Btn5"}, nullptr},
    };
    for (const Case &c : cases) {
        const int before = contents->count();
        RangeKeysAnswer pad(c.keys);
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("RangeBtn")), Qt::LeftButton);
        EXPECT_TRUE(pad.done()) << c.pattern;
        if (c.shown) {
            ASSERT_EQ(contents->count(), before + 1) << c.pattern;
            EXPECT_EQ(contents->item(before)->text(), QLatin1String(c.shown)) << c.pattern;
            EXPECT_EQ(ok.texts, QStringList()) << c.pattern;
        } else {
            EXPECT_EQ(contents->count(), before) << c.pattern;
            EXPECT_EQ(ok.texts, QStringList{QStringLiteral("PLU not found")}) << c.pattern;
        }
    }
    std::string empty;
    for (int slot = 4; slot < 10; ++slot)
        empty += "00000000/";
    EXPECT_TRUE(lines.Saved([&] { save(*f); }, {{"7008:3", testing_support::LineChange::Is(
                                                                "NCOMBO 3\tF00/\tU000000000000?0/000000000000?0/"
                                                                "0000000000001?/000000000000?\?/" + empty)}}));
}

// Digits alone typed into an edit box that shows an amount are whole units
// in every window: the recyclable-PLU editor's price and a table's amount
// read 12 as 12.00 and 1250 as 1250.00, and 12.5 as 12.50, as the PLU panes
// do; the saved lines hold those amounts.
TEST_F(TableWindows, DigitsAloneAreWholeUnitsInEveryAmountEdit)
{
    struct Case {
        const char *typed, *shown, *price, *amount;  // the R.PLU price field, the tender amount's digits
    };
    for (const Case &c : {Case{"12", "12.00", "P001200", "00001200"}, Case{"1250", "1250.00", "P125000", "00125000"},
                          Case{"12.5", "12.50", "P001250", "00001250"}}) {
        SCOPED_TRACE(c.typed);
        orvik::TMainForm *f = open("ORV101.EDF");
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        editors::EditorFrame *rplu = edit(*f, "AEdit_RPlu");
        ASSERT_NE(rplu, nullptr);
        clickCell(rplu->DataGrid(), 1);  // record 2's row
        auto *price = typeInto<controls::TVornNumericEdit>(rplu, "Price1Edt", QString::fromLatin1(c.typed));
        ASSERT_NE(price, nullptr);
        QTest::keyClick(price, Qt::Key_Tab);
        EXPECT_EQ(price->text(), QString::fromLatin1(c.shown));
        editors::EditorFrame *tender = edit(*f, "AEdit_MedaAmount");
        ASSERT_NE(tender, nullptr);
        pickRow(tender, 1);
        auto *amount = typeInto<controls::TVornNumericEdit>(tender, "NameEdt", QString::fromLatin1(c.typed));
        ASSERT_NE(amount, nullptr);
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.shown));
        save(*f);
        EXPECT_EQ(lineOf("7003:2/"), std::string("7003:2/NR.PLU 2     \t") + c.price + "\tL00/00\tF00/");
        EXPECT_EQ(lineOf("0502:1/"), std::string("0502:1/") + c.amount);
    }
}

// Delete of the whole look-up table (a classic register's) rebuilds the send
// file without its look-up lines; a send file marked read-only is rebuilt all
// the same (its folder decides) and the save says nothing.
TEST_F(TableWindows, DeletingTheLookUpTableRebuildsASendFileMarkedReadOnly)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_FALSE(linesOf("7004:").empty());
    const std::string kept = "7001:1/NSENT\tR0001";
    writeFile(QStringLiteral("S.sed"), lineOf("7004:2/") + "\r\n" + kept + "\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("S.sed"))).constData(), 0444), 0);
    editors::EditorFrame *w = edit(*f, "AEdit_Lookup");
    ASSERT_NE(w, nullptr);
    auto *del = w->findChild<QToolButton *>(QStringLiteral("DeleteBtn"));
    ASSERT_NE(del, nullptr);
    {
        BoxAnswers yes({QMessageBox::Yes});
        QTest::mouseClick(del, Qt::LeftButton);
        EXPECT_TRUE(yes.done());
    }
    save(*f);
    EXPECT_TRUE(linesOf("7004:").empty());
    const std::string sent = readFile(QStringLiteral("S.sed"));
    EXPECT_EQ(sent.find("7004:"), std::string::npos) << sent;
    EXPECT_NE(sent.find(kept + "\r\n"), std::string::npos) << sent;
}

}  // namespace
}  // namespace apptest

