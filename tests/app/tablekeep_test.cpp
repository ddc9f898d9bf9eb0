// The table windows keep their user's unsaved edits on their records while
// the job changes around them: another window's save, a record held twice,
// a save from the toolbar.
#include "tablewindows.h"
#include "gridinput.h"

namespace apptest {
namespace {

// Table Plan: unsaved tables of two locations, then another window saved by
// its Close and Yes: each stays on its table of its location, the window
// still on location 2 and table 3, and the save writes both beside the other
// window's clerk, every other line as it was.
TEST_F(TableWindows, TablePlanEditsOfTwoLocationsStayThroughAnotherWindowsSave)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_TablePlan");
    ASSERT_NE(w, nullptr);
    auto *location = w->findChild<QComboBox *>(QStringLiteral("TPlanLocCb"));
    ASSERT_NE(location, nullptr);
    ASSERT_GE(location->count(), 2);
    const QString table = QStringLiteral("TABLE PLAN");
    pickRow(w, 3);
    typeInto<controls::TVornNumericEdit>(w, "TPlanTblEdt", QStringLiteral("5"));
    QTest::mouseClick(location, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    location->setFocus();
    QTest::keyClick(location, Qt::Key_Down);
    ASSERT_EQ(location->currentIndex(), 1);
    pickRow(w, 3);
    ASSERT_EQ(cellOf(w, table, 3), QStringLiteral("0"));
    typeInto<controls::TVornNumericEdit>(w, "TPlanTblEdt", QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    saveAnotherWindowByItsClose(*f, w);
    EXPECT_EQ(location->currentIndex(), 1);
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), 3);
    EXPECT_EQ(cellOf(w, table, 3), QStringLiteral("7"));
    location->setFocus();
    QTest::keyClick(location, Qt::Key_Up);
    ASSERT_EQ(location->currentIndex(), 0);
    EXPECT_EQ(cellOf(w, table, 3), QStringLiteral("5"));
    EXPECT_TRUE(w->HasUnsavedEdits());
    save(*f);
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                               {"0612:3", testing_support::LineChange::Is("T5\tS0\tG0")},
                               {"0612:80", testing_support::LineChange::Is("T7\tS0\tG0")}}));
}

// Cheque Printing Format: the dot spacing, its record held in a box beside
// the grid, changed and not saved, then another window saved by its Close:
// the box still shows it, and the save writes it.
TEST_F(TableWindows, AnUnsavedChequeDotSpaceStaysThroughAnotherWindowsSave)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    ASSERT_EQ(lineOf("0702:8/"), "0702:8/0800");
    editors::EditorFrame *w = edit(*f, "AEdit_Cheque");
    ASSERT_NE(w, nullptr);
    pickRow(w, 2);
    auto *dot = typeInto<controls::TVornNumericEdit>(w, "DotSpcEdt", QStringLiteral("5"));
    ASSERT_NE(dot, nullptr);
    QTest::keyClick(dot, Qt::Key_Tab);
    saveAnotherWindowByItsClose(*f, w);
    EXPECT_EQ(dot->text().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), 2);
    save(*f);
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                               {"0702:8", testing_support::LineChange::Is("0500")}}));
}

// Key/Symbol Name of a kanji model, two records to a row: item 02's data
// typed and not saved, then another window saved by its Close. Item 02 still
// shows it and item 03 its own; a name typed on item 03 goes to record 5 and
// the save writes both records, every other line as it was.
TEST_F(TableWindows, AKeySymbolNamePairRowKeepsItsRecordsThroughAnotherWindowsSave)
{
    orvik::TMainForm *f = open("ORVK210.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_KySyName");
    ASSERT_NE(w, nullptr);
    const QString data = w->DataGrid()->model()->headerData(1, Qt::Horizontal).toString().trimmed();
    pickRow(w, 2);
    auto *name = typeInto<controls::TEcrNameEdit>(w, "NameEdt", QStringLiteral("PAIRTWO"));
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_Tab);
    saveAnotherWindowByItsClose(*f, w);
    EXPECT_EQ(cellOf(w, data, 2), QStringLiteral("PAIRTWO"));
    EXPECT_EQ(cellOf(w, data, 3), QString());
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), 2);
    pickRow(w, 3);
    typeInto<controls::TEcrNameEdit>(w, "NameEdt", QStringLiteral("FIVE"));
    save(*f);
    EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                               {"0401:3", testing_support::LineChange::Holds("PAIRTWO")},
                               {"0401:5", testing_support::LineChange::Holds("FIVE")}}));
}

// The clerk's name box after Ctrl+S with the caret in it: it holds the name
// without the blanks the job pads it with, so the letter typed next is taken;
// each save writes the name in the form the job's clerk names keep (unpadded
// on the kanji sample, padded on the classic one), and a letter past the
// field's room is refused with the word.
TEST_F(TableWindows, TheClerkNameBoxAfterASaveHoldsTheNameAndTheJobItsForm)
{
    struct Case {
        const char *sample;
        const char *saved, *savedAgain;
    };
    for (const Case &c : {Case{"ORVK203.EDF", "NTHIRD\t", "NTHIRDX\t"}, Case{"ORV101.EDF", "NTHIRD       \t", "NTHIRDX      \t"}}) {
        SCOPED_TRACE(c.sample);
        orvik::TMainForm *f = open(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        editors::EditorFrame *w = edit(*f, "AEdit_Clerk");
        ASSERT_NE(w, nullptr);
        pickRow(w, 3);
        auto *name = typeInto<controls::TEcrNameEdit>(w, "ClkNameEdt", QStringLiteral("THIRD"));
        ASSERT_NE(name, nullptr);
        {
            NoBoxes none;
            QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
            settle();
        }
        EXPECT_EQ(lineOf("7001:3/").substr(0, 7 + std::strlen(c.saved)), std::string("7001:3/") + c.saved);
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(name->text(), QStringLiteral("THIRD"));
        QTest::keyClicks(name, QStringLiteral("X"));
        EXPECT_EQ(name->text(), QStringLiteral("THIRDX"));
        EXPECT_EQ(f->statusPanel(2)->text(), QString());
        {
            NoBoxes none;
            QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
            settle();
        }
        EXPECT_TRUE(lines.Changed({{"7001:3", testing_support::LineChange::Holds(c.savedAgain)}}));
        EXPECT_EQ(lineOf("7001:3/").substr(0, 7 + std::strlen(c.savedAgain)), std::string("7001:3/") + c.savedAgain);
        // The field full, one letter more: refused with the word.
        name->selectAll();
        QTest::keyClicks(name, QString(name->MaxLength(), QLatin1Char('W')));
        QTest::keyClick(name, Qt::Key_Z);
        EXPECT_EQ(name->text(), QString(name->MaxLength(), QLatin1Char('W')));
        EXPECT_TRUE(f->statusPanel(2)->text().startsWith(QStringLiteral("Not taken"))) << f->statusPanel(2)->text().toStdString();
    }
}

// The number and the name the pane's title shows (the group windows name
// their labels for groups).
QString paneTitle(QWidget *w)
{
    QString number, name;
    for (auto *l : w->findChildren<QLabel *>()) {
        const QString n = l->objectName();
        if (n == QLatin1String("TilNoLb") || n == QLatin1String("TilGrpNoLb"))
            number = l->text().trimmed();
        if (n == QLatin1String("TilNameLb") || n == QLatin1String("TilGrpNameLb"))
            name = l->text().trimmed();
    }
    return number + QLatin1Char(' ') + name;
}

// A table sorted by its name heading, descending, its row 07 renamed in the
// pane and not saved; another window saved by its Close and Yes, then Ctrl+S
// with the caret in the name box. After each the pane shows row 07: its
// number and name in the title, the name in the box; the save writes the
// name to the row's record.
TEST_F(TableWindows, ASortedTablesPaneShowsItsRecordThroughAnotherWindowsSaveAndItsOwn)
{
    struct Case {
        const char *sample, *templ, *box, *record;
    };
    for (const Case &c : {Case{"ORV101.EDF", "AEdit_GroupA", "GrpNameEdt", "8001:7"},
                          Case{"ORVK220.EDF", "AEdit_GroupA", "GrpNameEdt", "8001:7"},
                          Case{"ORVK203.EDF", "AEdit_PcntRate", "NameEdt", "0603:7"},
                          Case{"ORVK210.EDF", "AEdit_KySyName", "NameEdt", "0401:13"},
                          Case{"ORVK220.EDF", "AEdit_Locations", "GrpNameEdt", "0416:7"},
                          Case{"ORVK210.EDF", "AEdit_MandM", "NameEdt", "7007:7"}}) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        orvik::TMainForm *f = open(c.sample);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        editors::EditorFrame *w = edit(*f, c.templ);
        ASSERT_NE(w, nullptr);
        auto *g = qobject_cast<controls::TStringGridEx *>(w->DataGrid());
        ASSERT_NE(g, nullptr);
        clickHeading(g, 1);
        clickHeading(g, 1);
        ASSERT_TRUE(g->SortedHeadingShown());
        ASSERT_FALSE(g->GlyphAscending());
        pickRow(w, 7);
        auto *name = typeInto<controls::TEcrNameEdit>(w, c.box, QStringLiteral("FIRSTX"));
        ASSERT_NE(name, nullptr);
        QTest::keyClick(name, Qt::Key_Tab);
        auto shown = [&](const char *after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(w->RowRecordNo(w->CurRow()), 7);
            EXPECT_EQ(paneTitle(w).toStdString(), "07 FIRSTX");
            EXPECT_EQ(name->text().toStdString(), "FIRSTX");
        };
        saveAnotherWindowByItsClose(*f, w);
        shown("another window's save");
        QTest::mouseClick(name, Qt::LeftButton);
        {
            NoBoxes none;
            QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
            settle();
            EXPECT_EQ(none.texts, QStringList());
        }
        shown("the save");
        EXPECT_TRUE(lines.Changed({{"7001:1", testing_support::LineChange::Holds("NOTHERWIN")},
                                   {c.record, testing_support::LineChange::Holds("FIRSTX")}}));
    }
}

// A grace period, overtime or stock rate renamed and saved on each large
// model: the line is the job's with the new name, its end as the job has it
// (no TAB the window's own form of a new line would add after its last field).
TEST_F(TableWindows, ARenamedJobCodeRecordKeepsItsLineEnd)
{
    struct Case {
        const char *templ, *box, *key;
    };
    for (const char *sample : {"ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"})
        for (const Case &c : {Case{"AEdit_OverTime", "NameEdt", "7006:2"}, Case{"AEdit_StockRate", "UnitEdt", "7010:2"},
                              Case{"AEdit_GraceP", "NameEdt", "7005:2"}}) {
            SCOPED_TRACE(std::string(sample) + " " + c.templ);
            orvik::TMainForm *f = open(sample);
            if (!f)
                GTEST_SKIP() << "no sample job in the program folder";
            const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
            std::string was = lines.Before().at(c.key);
            editors::EditorFrame *w = edit(*f, c.templ);
            ASSERT_NE(w, nullptr);
            pickRow(w, 2);
            auto *name = typeInto<controls::TEcrNameEdit>(w, c.box, QStringLiteral("RENAMED"));
            ASSERT_NE(name, nullptr);
            QTest::keyClick(name, Qt::Key_Tab);
            save(*f);
            ASSERT_EQ(was.substr(0, 1), "N");
            EXPECT_TRUE(lines.Changed({{c.key, testing_support::LineChange::Is("NRENAMED" + was.substr(was.find('\t')))}}));
        }
}

// A record the job holds twice: the open names it, the clerk window shows its
// first line, and a save of the clerk leaves one line of it, the saved one,
// every other line as it was.
TEST_F(TableWindows, ARecordHeldTwiceIsNamedAndASaveLeavesOneLineOfIt)
{
    std::string bytes = sampleBytes("ORV101.EDF");
    if (bytes.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string twice = "7001:3/NDUPCLK3     \tR0033\tK00\tJ0000\tF00/00/00/\r\n";
    const size_t after = bytes.find("\n", bytes.find("7001:20/")) + 1;
    ASSERT_NE(after, std::string::npos);
    bytes.insert(after, twice);
    writeFile(QStringLiteral("S.EDF"), bytes);
    orvik::TMainForm &f = startForm();
    f.activateWindow();
    {
        BoxAnswers ok({QMessageBox::Ok});
        ASSERT_EQ(f.jobs()->OpenJob(path(QStringLiteral("S.EDF"))), 0);
        settle();
        ASSERT_EQ(ok.texts.size(), 1) << ok.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("7001:3"))) << ok.texts[0].toStdString();
    }
    editors::EditorFrame *w = edit(f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    pickRow(w, 3);
    auto *name = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("CLERK 3"));
    auto *code = typeInto<QLineEdit>(w, "SecretNoEdt", QStringLiteral("77"));
    ASSERT_NE(code, nullptr);
    QTest::keyClick(code, Qt::Key_Tab);
    save(f);
    const std::vector<std::string> three = linesOf("7001:3/");
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0], "7001:3/NCLERK 3     \tR0077\tK00\tJ0000\tF00/00/00/");
    std::vector<std::string> others = jobLines(), was = textLines(bytes);
    auto drop = [](std::vector<std::string> &l) { std::erase_if(l, [](const std::string &x) { return x.rfind("7001:3/", 0) == 0; }); };
    drop(others);
    drop(was);
    EXPECT_TRUE(others == was);
}

// The current clerk's secret code typed (77), then a composition ("q") begun
// at caret in its name box, and the toolbar's Save clicked: the box keeps its
// focus and the composition, whose commit ("Q") lands where the user composed.
void saveCodeDuringNameComposition(orvik::TMainForm &f, editors::EditorFrame *w, int caret)
{
    auto *code = w->findChild<QLineEdit *>(QStringLiteral("SecretNoEdt"));
    ASSERT_NE(code, nullptr);
    QTest::mouseClick(code, Qt::LeftButton);
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("77"));
    QTest::keyClick(code, Qt::Key_Tab);
    auto *name = w->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    name->setCursorPosition(caret);
    const QString was = name->text();
    QInputMethodEvent compose(QStringLiteral("q"), {});
    QApplication::sendEvent(name, &compose);
    QToolButton *saveButton = nullptr;
    for (auto *b : f.findChildren<QToolButton *>())
        if (b->defaultAction() == f.action(QStringLiteral("AFile_Save")) && b->isVisible())
            saveButton = b;
    ASSERT_NE(saveButton, nullptr);
    {
        NoBoxes none;
        QTest::mouseClick(saveButton, Qt::LeftButton);
        settle();
    }
    EXPECT_TRUE(name->hasFocus());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("Q"));
    QApplication::sendEvent(name, &commit);
    EXPECT_EQ(name->text(), was.left(caret) + QLatin1Char('Q') + was.mid(caret));
}

// A composition under way in the clerk's name box while the toolbar's Save
// writes the window's other edit: the box keeps its caret and composition
// (the commit lands where the user composed), and the grid stays scrolled
// where it was.
TEST_F(TableWindows, AToolbarSaveLeavesTheNameBoxCompositionAndTheGridScrollAlone)
{
    orvik::TMainForm *f = open("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(w->DataGrid());
    ASSERT_NE(grid, nullptr);
    pickRow(w, w->RowRecordNo(w->DataRowCount()));
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    const int scroll = grid->verticalScrollBar()->value();
    const int clerk = w->RowRecordNo(w->CurRow());
    saveCodeDuringNameComposition(*f, w, 2);
    EXPECT_NE(lineOf("7001:" + std::to_string(clerk) + "/").find("\tR0077"), std::string::npos);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scroll);
}

// The Clerk window at the opening size on a laptop's screen, its grid
// scrolled and sorted by the Code heading (two clicks: descending).
class ClerkGridView : public TableWindows, public ::testing::WithParamInterface<QSize> {
protected:
    ClerkGridView() { screen_ = GetParam(); }

    controls::TStringGridEx *grid(editors::EditorFrame *w) { return qobject_cast<controls::TStringGridEx *>(w->DataGrid()); }
    // The record numbers of the rows, first to last.
    static std::vector<int> recordOrder(editors::EditorFrame *w)
    {
        std::vector<int> out;
        for (int r = 1; r <= w->DataRowCount(); ++r)
            out.push_back(w->RowRecordNo(r));
        return out;
    }
    // Another window saved by its Close and Yes: supplementary message 1
    // renamed; the window w active again.
    void saveMessageByItsClose(orvik::TMainForm &f, QWidget *w)
    {
        job::EditorBase *x = openFromMenu(f, "AEdit_SuppMess");
        ASSERT_NE(x, nullptr);
        clickCell(x->DataGrid(), 0);
        controls::TEcrNameEdit *text = nullptr;
        for (auto *e : x->findChildren<controls::TEcrNameEdit *>())
            if (!text && e->isVisible() && e->isEnabled())
                text = e;
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text, Qt::LeftButton);
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("OTHERWIN"));
        QTest::keyClick(text, Qt::Key_Tab);
        {
            BoxAnswers yes({QMessageBox::Yes});
            ASSERT_TRUE(x->parentWidget()->close());
            settle();
            EXPECT_EQ(yes.texts.size(), 1) << yes.texts.join(QLatin1Char('|')).toStdString();
        }
        f.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        settle();
    }
};

// The technician's steps: Code heading twice, a clerk in the middle of the
// view renamed in the pane, Ctrl+S; then another window saved by its Close.
// After each the rows stand in descending code order under the Code mark, the
// clerk is current on its row with the same rows in view, and Down goes to
// the clerk below it in that order; the job holds the new name and the other
// window's message, every other line as it was.
TEST_P(ClerkGridView, TheCodeSortTheClerkAndTheRowsInViewStayThroughSaves)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
    editors::EditorFrame *w = edit(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    controls::TStringGridEx *g = grid(w);
    ASSERT_NE(g, nullptr);
    int code = -1;
    for (int c = 0; c < g->ColCount(); ++c)
        if (g->Cells(c, 0).trimmed() == QLatin1String("Code"))
            code = c;
    ASSERT_GT(code, 0);
    clickHeading(g, code);
    clickHeading(g, code);
    std::vector<int> descending = recordOrder(w);
    std::sort(descending.rbegin(), descending.rend());
    ASSERT_EQ(recordOrder(w), descending);
    ASSERT_GT(int(descending.size()), 12);
    // A clerk four rows below the first row in view, the grid scrolled down by five.
    g->verticalScrollBar()->setValue(5);
    settle();
    const int top = g->TopRow();
    const int row = top + 4;
    clickCell(g, row - 1);
    ASSERT_EQ(w->CurRow(), row);
    ASSERT_EQ(g->TopRow(), top);
    const int clerk = w->RowRecordNo(row);

    auto *name = typeInto<controls::TEcrNameEdit>(w, "ClkNameEdt", QStringLiteral("SORTKEPT"));
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_Tab);
    auto viewKept = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(g->SortedHeadingShown());
        EXPECT_EQ(g->SortedHeadingCol(), code);
        EXPECT_FALSE(g->GlyphAscending());
        EXPECT_EQ(recordOrder(w), descending);
        EXPECT_EQ(w->CurRow(), row);
        EXPECT_EQ(g->Row(), row);
        EXPECT_EQ(w->RowRecordNo(w->CurRow()), clerk);
        EXPECT_EQ(g->TopRow(), top);
        EXPECT_EQ(name->text(), QStringLiteral("SORTKEPT"));
    };
    {
        NoBoxes none;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        settle();
        EXPECT_EQ(none.texts, QStringList());
    }
    viewKept("the save");
    saveMessageByItsClose(*f, w);
    viewKept("another window's save");
    EXPECT_TRUE(lines.Changed({{"7001:" + std::to_string(clerk), testing_support::LineChange::Holds("NSORTKEPT\t")},
                               {"0405:1", testing_support::LineChange::Holds("OTHERWIN")}}));
    clickCell(g, row - 1);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), clerk - 1);
}

// The clerk on the last row in view, cut by the grid's lower edge, edited;
// a composition under way in its name box while the toolbar's Save writes
// the edit: the same rows stay in view, the clerk current, the composition
// in its box.
TEST_P(ClerkGridView, AToolbarSaveDuringACompositionLeavesTheRowsInView)
{
    orvik::TMainForm *f = open("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    editors::EditorFrame *w = edit(*f, "AEdit_Clerk");
    ASSERT_NE(w, nullptr);
    controls::TStringGridEx *g = grid(w);
    ASSERT_NE(g, nullptr);
    g->verticalScrollBar()->setValue(3);
    settle();
    const int top = g->TopRow();
    // The last row the viewport shows any of.
    int row = top;
    while (row + 1 < g->RowCount() && g->visualRect(g->model()->index(row, 0)).top() < g->viewport()->height())
        ++row;
    const QRect cut = g->visualRect(g->model()->index(row - 1, 0));
    ASSERT_LT(cut.top(), g->viewport()->height());
    const int clerk = w->RowRecordNo(row);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cut.center().x(), cut.top() + 2));
    settle();
    ASSERT_EQ(w->RowRecordNo(w->CurRow()), clerk);
    // A click may bring the row into view whole: the rows as the user then sees them.
    const int shownTop = g->TopRow();
    const int scroll = g->verticalScrollBar()->value();
    saveCodeDuringNameComposition(*f, w, 1);
    EXPECT_NE(lineOf("7001:" + std::to_string(clerk) + "/").find("\tR0077"), std::string::npos);
    EXPECT_EQ(g->TopRow(), shownTop);
    EXPECT_EQ(g->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(w->RowRecordNo(w->CurRow()), clerk);
}

INSTANTIATE_TEST_SUITE_P(Laptops, ClerkGridView, ::testing::Values(QSize(1024, 768), QSize(1366, 768)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace apptest
