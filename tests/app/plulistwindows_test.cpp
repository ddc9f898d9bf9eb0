// The PLU windows' list as the user sees it, filtered or whole: an edit, an
// Add or a Copy takes the PLU of the row the user chose, a save keeps the
// filter, the pane shows each cell in its own box, and the filter's lists
// name every choice. Each opened from Edit > PLU, driven by clicks and keys,
// and checked in the record lines and the send file a save writes.
#include "plulistwindows.h"

#include "controls/ecrnameedit.h"
#include "controls/statusprogressbar.h"
#include "editors/plu/pluwindowbase.h"
#include "tools/edfgen.h"

#include <QComboBox>
#include <QPointer>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPaintEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <set>

namespace apptest {
namespace {

using testing_support::LineChange;
using testing_support::RecordChange;

// A generated job of 5,000 PLUs, whose group 2 lists PLUs 20, 120, 220, ...:
// the price cell of the whole list's third row (PLU 30) chosen, the filter
// ticked and group 2 chosen by clicks and keys; the third listed row's price
// typed, the filter unticked, File > Save: only PLU 220 is written and
// queued. Then a save while the list is filtered keeps the filter and the
// PLU chosen, and the next edit there writes its PLU alone; unticking and
// saving without an edit leaves the job as it was.
TEST_F(PluListWindows, AnEditInTheFilteredListWritesOnlyThatPlu)
{
    jobgen::EdfSpec spec;
    spec.paraPath = ORVIK_BIN_DIR "/para/ORVK203.PAM";
    spec.model = 203;
    spec.pluCount = 5000;
    ASSERT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec), 0);
    const std::string generated = readFile(QStringLiteral("gen.edf"));
    controls::TStringGridEx *grid =
        openPlu("ORVK203.EDF", QStringLiteral("G.EDF"), {[&](std::string &bytes) { bytes = generated; }, {}});
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    auto code = [&](long n) { return jobgen::PluCode(spec, n); };
    auto *filter = kid<QCheckBox>(plu_, "SetCheckBox");
    const int price = columnHeaded(grid, QStringLiteral("Std Prices 1"));
    ASSERT_GT(price, 0);

    struct Edit {
        const char *what;
        int row;            // the listed row typed into
        const char *typed;
        const char *field;  // the price field saved
        bool untickFirst;   // the filter unticked before the save
    };
    const Edit edits[] = {
        {"an edit, the filter unticked, Save", 3, "9.99", "\tP00000999/", true},
        {"an edit saved while filtered", 4, "8.88", "\tP00000888/", false},
        {"the next edit saved while filtered", 5, "7.77", "\tP00000777/", false},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        if (!filter->isChecked()) {
            // The whole list's third row entered in the price column first.
            clickGridCell(grid, price, 3);
            ASSERT_EQ(grid->Cells(1, 3).toStdString(), code(3));
            filterBy("PluGRoundBtn", "PluGroupCb", 2);
        }
        const std::vector<std::string> group = listed(grid);
        ASSERT_GE(group.size(), 500u);
        ASSERT_EQ(group[2], code(22));
        const std::string edited = group[std::size_t(e.row - 1)];
        const RecordChange job(path(job_));
        const std::string sentBefore = sendBytes();
        typeIntoRow(grid, "Std Prices 1", e.row, QLatin1String(e.typed));
        if (e.untickFirst)
            filterOff();
        save();
        EXPECT_TRUE(job.Changed({{"9010:R" + edited, LineChange::Holds(e.field)}}));
        EXPECT_EQ(codesSent(sentBefore, 9010, 14), std::set<std::string>{edited});
        if (!e.untickFirst) {
            // The filter as it was, on the PLU edited.
            EXPECT_TRUE(filter->isChecked());
            EXPECT_EQ(listed(grid), group);
            EXPECT_EQ(grid->Cells(1, grid->Row()).toStdString(), edited);
            EXPECT_EQ(kid<QLabel>(plu_, "TilNoLb")->text().toStdString(), edited);
        }
    }
    const std::string before = readFile(job_);
    const std::string sentBefore = sendBytes();
    filterOff();
    save();
    EXPECT_TRUE(readFile(job_) == before);
    EXPECT_EQ(sendBytes(), sentBefore);
}

// Add with "Create having selected PLU's preset data" and PLU Copy while the
// list filter shows one group: the PLU chosen in the filtered list is the
// source, whatever row of the whole list has its row number; with a filter
// that lists no PLU nothing is chosen, and the new PLU is made as without
// the source's data. A large-register and a classic sample.
struct FilterSample {
    const char *sample, *job;
    int record, codeWidth;
    const char *groupBefore, *groupThree;  // a PLU's group field: group 0, group 3
    const char *radio, *combo;             // the list filter's choice of the group
    const char *price;                     // the heading of the first price
    const char *priceBefore;               // the price field the sample's PLUs have
    const char *priceChosen, *priceTen;    // the price field given to PLU 40, to PLU 10
};

std::ostream &operator<<(std::ostream &out, const FilterSample &s) { return out << s.sample; }

class PluListFilterSources : public PluListWindows, public ::testing::WithParamInterface<FilterSample> {
protected:
    std::string code(int n) const
    {
        const std::string s = std::to_string(n);
        return std::string(std::size_t(GetParam().codeWidth) - s.size(), '0') + s;
    }
    std::string key(int n) const { return std::to_string(GetParam().record) + ":R" + code(n); }
    // The record line of PLU n as the job holds it, its code and names taken
    // out (a new PLU is named by its code).
    std::string dataOf(const std::string &job, int n) const
    {
        std::string line = lineOf(job, key(n) + "\t");
        EXPECT_FALSE(line.empty()) << n;
        std::string out;
        for (const QString &field : QString::fromStdString(line.substr(key(n).size())).trimmed().split(QLatin1Char('\t')))
            if (!field.isEmpty() && !QStringLiteral("NnU").contains(field[0]))
                out += "\t" + field.toStdString();
        return out;
    }
    void add(int code, bool withData)
    {
        fromButton<editors::TEditPluAddForm>(plu_, "NewBtn", [&](editors::TEditPluAddForm *d) {
            clickButton(kid<QRadioButton>(d, "SngRadio"));
            auto *data = kid<QCheckBox>(d, "DefaultCh");
            if (data->isChecked() != withData)
                clickButton(data);
            typeInto(kid<QLineEdit>(d, "PluCdSt"), QString::number(code));
            QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        });
    }
};

TEST_P(PluListFilterSources, AddAndCopyTakeThePluChosenInTheFilteredList)
{
    const FilterSample &s = GetParam();
    // PLUs 40 and 50 in group 3, PLUs 40 and 10 with prices of their own, group 5 empty.
    controls::TStringGridEx *grid = openPlu(s.sample, QLatin1String(s.job), {[&](std::string &job) {
        for (int n : {40, 50}) {
            const std::size_t line = job.find("\n" + key(n) + "\t");
            ASSERT_NE(line, std::string::npos);
            job.replace(job.find(s.groupBefore, line), std::strlen(s.groupBefore), s.groupThree);
        }
        for (auto [n, price] : {std::pair{40, s.priceChosen}, std::pair{10, s.priceTen}}) {
            const std::size_t line = job.find("\n" + key(n) + "\t");
            job.replace(job.find(s.priceBefore, line), std::strlen(s.priceBefore), price);
        }
    }, {}});
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string job40 = dataOf(readFile(job_), 40);

    // PLU 40 chosen in the group's list, Add 45 with its data.
    filterBy(s.radio, s.combo, 3);
    ASSERT_EQ(listed(grid), (std::vector<std::string>{code(40), code(50)}));
    clickGridCell(grid, columnHeaded(grid, QStringLiteral("PLU Name")), 1);
    add(45, true);
    // PLU 40 chosen again, its price copied onto PLU 50.
    filterBy(s.radio, s.combo, 3);
    ASSERT_EQ(listed(grid), (std::vector<std::string>{code(40), code(45), code(50)}));
    const int price = columnHeaded(grid, QLatin1String(s.price));
    clickGridCell(grid, price, 1);
    fromButton<editors::TEditPluCopyForm>(plu_, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
        clickButton(kid<QRadioButton>(d, "SngRadio"));
        auto *start = kid<QComboBox>(d, "PluStCb");
        chooseEntry(start, start->findText(QString::fromStdString(code(50)), Qt::MatchStartsWith));
        EXPECT_TRUE(fieldTicked(d, QLatin1String(s.price)));
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    // Group 5 lists no PLU: Add 25 with the box ticked, and 26 without.
    filterBy(s.radio, s.combo, 5);
    EXPECT_FALSE(grid->isEnabled());
    add(25, true);
    add(26, false);
    save();
    const std::string after = readFile(job_);
    EXPECT_EQ(dataOf(after, 45), job40);
    EXPECT_NE(lineOf(after, key(50) + "\t").find(s.priceChosen), std::string::npos) << lineOf(after, key(50) + "\t");
    EXPECT_EQ(dataOf(after, 25), dataOf(after, 26));
    EXPECT_NE(dataOf(after, 25), dataOf(after, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PluListFilterSources,
    ::testing::Values(FilterSample{"ORVK220.EDF", "K.EDF", 9010, 14, "\tL0000/\t", "\tL0003/\t", "PluGRoundBtn",
                                   "PluGroupCb", "Std Prices 1", "\tP00000000/", "\tP00001234/", "\tP00000777/"},
                      FilterSample{"ORV150.EDF", "C.EDF", 9001, 6, "\tL00/00\t", "\tL03/00\t", "PluGARoundBtn",
                                   "PluGroupACb", "1st Price", "\tP000000/", "\tP001234/", "\tP000777/"}),
    [](const ::testing::TestParamInfo<FilterSample> &info) {
        return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.'));
    });

// A price cell entered, a heading click that sorts the rows by name (another
// PLU then stands at the row number), a click on another row's price: Save
// leaves the job and its send file as they were. A price typed after the sort,
// its cell left by a heading click that sorts the rows again, reaches the PLU
// its row showed, alone. A classic and a large-register sample, each PLU with
// a price of its own.
TEST_F(PluListWindows, ASortMarksNoPlu)
{
    struct Sample {
        const char *sample, *job, *record, *price, *priceField;
        int codeWidth;
    };
    for (const Sample &s : {Sample{"ORV101.EDF", "C.EDF", "9001", "1st Price", "\tP000000/", 6},
                            Sample{"ORVK203.EDF", "K.EDF", "9010", "Std Prices 1", "\tP00000000/", 14}}) {
        SCOPED_TRACE(s.sample);
        auto code = [&](int n) {
            const std::string d = std::to_string(n);
            return std::string(std::size_t(s.codeWidth) - d.size(), '0') + d;
        };
        const std::string field(s.priceField);
        controls::TStringGridEx *grid = openPlu(s.sample, QLatin1String(s.job), {[&](std::string &job) {
            for (int n = 10; n <= 100; n += 10) {
                const std::size_t line = job.find(std::string("\n") + s.record + ":R" + code(n) + "\t");
                ASSERT_NE(line, std::string::npos);
                std::string price = field;
                price.replace(field.size() - 1 - std::to_string(n).size(), std::to_string(n).size(), std::to_string(n));
                job.replace(job.find(field, line), field.size(), price);
            }
        }, {}});
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        const int price = columnHeaded(grid, QLatin1String(s.price));
        ASSERT_GT(price, 0);
        const std::string before = readFile(job_), sentBefore = sendBytes();
        activate();
        clickGridCell(grid, price, rowHolding(grid, 1, QString::fromStdString(code(30))));
        const int row = grid->Row();
        QHeaderView *heading = grid->horizontalHeader();
        const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
        auto sortByName = [&] {
            QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                              QPoint(heading->sectionViewportPosition(name) + heading->sectionSize(name) / 2,
                                     heading->height() / 2));
        };
        sortByName();
        ASSERT_NE(grid->Cells(1, row).toStdString(), code(30)) << "the sort moved the rows";
        clickGridCell(grid, price, rowHolding(grid, 1, QString::fromStdString(code(50))));
        save();
        EXPECT_TRUE(readFile(job_) == before);
        EXPECT_EQ(sendBytes(), sentBefore);
        const std::string shown = grid->Cells(1, row).toStdString();
        const RecordChange job(path(job_));
        activate();
        clickGridCell(grid, price, row);
        typeKeys(QStringLiteral("9.99"));
        sortByName();
        ASSERT_NE(grid->Cells(1, row).toStdString(), shown) << "the sort moved the rows";
        save();
        EXPECT_TRUE(job.Changed({{std::string(s.record) + ":R" + shown, LineChange::Holds(field.substr(0, field.size() - 4) + "999/")}}));
        EXPECT_EQ(codesSent(sentBefore, std::atoi(s.record), s.codeWidth), std::set<std::string>{shown});
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        form_->jobs()->AFile_CloseExecute();
    }
}

// A save while the list is filtered, the first listed PLU's cell chosen far
// right: the cell stays chosen and the columns stay scrolled as they were (the
// save showed the whole list a moment and came back on the PLU name, its
// column scrolled sideways). A large-register and a classic sample.
TEST_F(PluListWindows, ASaveWhileFilteredKeepsTheCellAndTheColumnsInView)
{
    struct Sample {
        const char *sample, *job, *radio, *combo;
    };
    for (const Sample &s : {Sample{"ORVK203.EDF", "K.EDF", "PluGRoundBtn", "PluGroupCb"},
                            Sample{"ORV150.EDF", "C.EDF", "PluGARoundBtn", "PluGroupACb"}}) {
        SCOPED_TRACE(s.sample);
        controls::TStringGridEx *grid = openPlu(s.sample, QLatin1String(s.job));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        filterBy(s.radio, s.combo, 0);
        ASSERT_GE(listed(grid).size(), 2u);
        // The first shown column past the grid's right edge.
        int far = -1;
        for (int col = grid->FixedCols(); col < grid->ColCount() && far < 0; ++col)
            if (!grid->isColumnHidden(col) && grid->horizontalHeader()->sectionPosition(col) > grid->viewport()->width())
                far = col;
        ASSERT_GT(far, 0);
        activate();
        clickGridCell(grid, far, 1);
        const int scrolled = grid->horizontalScrollBar()->value();
        ASSERT_GT(scrolled, 0);
        save();
        EXPECT_EQ(grid->Col(), far);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), scrolled);
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        form_->jobs()->AFile_CloseExecute();
    }
}

// The paints a widget gets from now on, over a rectangle of it.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *w, const QRect &r) : rect_(r) { w->installEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && static_cast<QPaintEvent *>(e)->region().contains(rect_))
            painted_ = true;
        return false;
    }

private:
    QRect rect_;
    bool painted_ = false;
};

// A PLU renamed in the pane's name box, then a click into the other window of
// a tiled pair: the PLU grid, its window no longer the active one, shows the
// new name at once (the classic window kept the old name in view until it
// was activated again). A classic and a large-register sample.
TEST_F(PluListWindows, ARenameInThePaneShowsInTheGridOfAWindowLeftInactive)
{
    for (const char *sample : {"ORV101.EDF", "ORVK203.EDF"}) {
        SCOPED_TRACE(sample);
        controls::TStringGridEx *grid = openPlu(sample, QLatin1String(sample));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *clerk = openFromMenu(*form_, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        QMenu *menu = form_->menu(QStringLiteral("Menu_Window"));
        menu->popup(form_->mapToGlobal(QPoint(20, 20)));
        QTest::qWait(20);
        QAction *tile = form_->action(QStringLiteral("WindowTileHorizontal1"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(tile).center());
        QTest::qWait(20);
        const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
        ASSERT_GT(name, 0);
        activate();
        clickGridCell(grid, name, 4);
        auto *edit = kid<controls::TEcrNameEdit>(plu_, "PluNameEdt");
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::qWait(20);
        // The paints of the name's cell once the grid has drawn the focus's move.
        const QRect r = grid->CellRect(name, 4);
        const PaintWatch watch(grid->viewport(), QRect(grid->viewport()->mapFrom(grid, r.topLeft()), r.size()));
        typeKeys(QStringLiteral("LEMON"));
        auto *other = qobject_cast<controls::TCustomStringGrid *>(clerk->DataGrid());
        ASSERT_NE(other, nullptr);
        clickGridCell(other, 1, 2);
        QTest::qWait(20);
        ASSERT_NE(form_->mdiArea()->activeSubWindow(), plu_->parentWidget());
        EXPECT_EQ(grid->Cells(name, 4).trimmed(), QStringLiteral("LEMON"));   // padded as the job keeps the classic names
        EXPECT_TRUE(watch.painted()) << "the grid's cell was not drawn again";
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        form_->jobs()->AFile_CloseExecute();
    }
}

// A price typed into a price column of the large-register grid (each into
// its own PLU) shows in the pane's box of that price, the other boxes as they
// were; the save writes each in its place.
TEST_F(PluListWindows, APriceTypedInAnyPriceColumnShowsInItsOwnBox)
{
    controls::TStringGridEx *grid = openPlu("ORVK203.EDF", QStringLiteral("K.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const char *boxes[9] = {"PriceEdt11", "PriceEdt12", "PriceEdt13", "PriceEdt21", "PriceEdt22",
                            "PriceEdt23", "PriceEdt31", "PriceEdt32", "PriceEdt33"};
    struct Typed {
        const char *code, *heading, *typed;
        int box;
        const char *shown, *prices;
    };
    const Typed typed[] = {
        {"00000000000020", "Std Prices 2", "333", 1, "3.33", "\tP00000000/00000333/00000000/00000000/"},
        {"00000000000030", "Std Prices 3", "444", 2, "4.44", "\tP00000000/00000000/00000444/00000000/"},
        {"00000000000040", "Happy Hour 1", "5.5", 3, "5.50", "\tP00000000/00000000/00000000/00000550/"},
    };
    const RecordChange job(path(job_));
    std::map<std::string, LineChange> changes;
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.heading);
        const int row = rowHolding(grid, 1, QLatin1String(t.code));
        ASSERT_GT(row, 0);
        typeIntoRow(grid, t.heading, row, QLatin1String(t.typed));
        for (int k = 0; k < 9; ++k) {
            auto *box = kid<QLineEdit>(plu_, boxes[k]);
            EXPECT_EQ(box->text().trimmed(), k == t.box ? QLatin1String(t.shown) : QStringLiteral("0.00")) << boxes[k];
        }
        changes.emplace(std::string("9010:R") + t.code, LineChange::Holds(t.prices));
    }
    save();
    EXPECT_TRUE(job.Changed(changes));
}

// The name for the kitchen printer changed alone, in the pane or in its grid
// cell, leaves the PLU's key caption (9011) as it was; a change of the PLU
// name, typed or copied from another PLU, writes the caption from the new name.
TEST_F(PluListWindows, OnlyThePluNameWritesTheKeyCaption)
{
    controls::TStringGridEx *grid = openPlu("ORVK203.EDF", QStringLiteral("K.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    struct Case {
        const char *what;
        const char *code;
        std::function<void()> type;
        std::map<std::string, LineChange> changes;
    };
    auto typeInPane = [&](const char *edit, const QString &text) {
        auto *e = kid<QLineEdit>(plu_, edit);
        activate();
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        typeKeys(text);
        pressKey(Qt::Key_Tab);
    };
    auto rowOf = [&](const char *code) { return rowHolding(grid, 1, QLatin1String(code)); };
    const Case cases[] = {
        {"the KP name in the pane",
         "00000000000010",
         [&] {
             clickGridCell(grid, columnHeaded(grid, QStringLiteral("PLU Name")), rowOf("00000000000010"));
             typeInPane("PluNameEdt2", QStringLiteral("HOT COFFEE"));
         },
         {{"9010:R00000000000010", LineChange::Holds("\tnHOT COFFEE")}}},
        {"the KP name in the grid",
         "00000000000020",
         [&] { typeIntoRow(grid, "PLU Name for KP", rowOf("00000000000020"), QStringLiteral("HOT TEA")); },
         {{"9010:R00000000000020", LineChange::Holds("\tnHOT TEA")}}},
        {"the PLU name in the pane",
         "00000000000030",
         [&] {
             clickGridCell(grid, columnHeaded(grid, QStringLiteral("PLU Name")), rowOf("00000000000030"));
             typeInPane("PluNameEdt", QStringLiteral("FRESH JUICE"));
         },
         {{"9010:R00000000000030", LineChange::Holds("NFRESH JUICE\t")},
          {"9011:R00000000000030", LineChange::Holds("\tXFRESH JUICE`````")},
          {"5107:3", LineChange::Holds("\tNFRESH JUICE`````")}}},
        {"the PLU name copied onto a PLU by PLU Contents Copy",
         "00000000000030",
         [&] {
             clickGridCell(grid, columnHeaded(grid, QStringLiteral("PLU Name")), rowOf("00000000000010"));
             fromButton<editors::TEditPluCopyForm>(plu_, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
                 clickButton(kid<QRadioButton>(d, "SngRadio"));
                 auto *start = kid<QComboBox>(d, "PluStCb");
                 chooseEntry(start, start->findText(QStringLiteral("00000000000030"), Qt::MatchStartsWith));
                 EXPECT_TRUE(fieldTicked(d, QStringLiteral("PLU Name")));
                 QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
             });
         },
         {{"9010:R00000000000030", LineChange::Holds("NPLU 1\t")},
          {"9011:R00000000000030", LineChange::Holds("\tXPLU 1```````````")},
          {"5107:3", LineChange::Holds("\tNPLU 1```````````")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(rowOf(c.code), 0);
        const RecordChange job(path(job_));
        c.type();
        save();
        EXPECT_TRUE(job.Changed(c.changes));
    }
}

// The category and kitchen printer filters of a job whose categories and
// printers have no names: every choice names its number and no two read
// alike; chosen by keys, each lists the PLUs of its number.
TEST_F(PluListWindows, TheCategoryAndPrinterFiltersNameEveryChoice)
{
    controls::TStringGridEx *grid = openPlu("ORVK203.EDF", QStringLiteral("K.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    struct Choice {
        const char *radio, *combo;
        int first;  // the first item that stands for a number (the printers' list starts with "----------")
    };
    for (const Choice &c : {Choice{"PluCRoundBtn", "PluCategoryCb", 0}, Choice{"PluKRoundBtn", "PluKPCb", 1}}) {
        SCOPED_TRACE(c.combo);
        filterBy(c.radio, c.combo, 0);
        EXPECT_EQ(listed(grid).size(), 10u) << "every PLU has number 0";
        auto *box = kid<QComboBox>(plu_, c.combo);
        ASSERT_GT(box->count(), 5);
        std::set<QString> texts;
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i).trimmed();
            texts.insert(text);
            if (i >= c.first) {
                EXPECT_TRUE(text.startsWith(QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0')))) << i << " " << text.toStdString();
            }
        }
        EXPECT_EQ(int(texts.size()), box->count());
        chooseEntry(box, 5);
        EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("05 -"));
        EXPECT_FALSE(grid->isEnabled()) << "no PLU has number 5";
    }
}

// A job whose PLU 10 goes to kitchen printer 1 and PLU 20 to printer 2: with the
// PLU window open, printer 1 renamed GRILL in Edit > Kitchen Printer Name and
// saved. The PLU window's printer filter then offers GRILL where printer 1 stood,
// and choosing it lists PLU 10; BAR (printer 2) lists PLU 20.
TEST_F(PluListWindows, APrinterRenamedAndSavedFiltersItsOwnPlus)
{
    auto named = [](const char *name) { return std::string(name) + std::string(16 - std::strlen(name), ' '); };
    SampleEdits edits;
    edits.job = [&](std::string &bytes) {
        for (const auto &[line, with] : {std::pair<std::string, std::string>{"0407:1/", "0407:1/" + named("KITCHEN")},
                                         {"0407:2/", "0407:2/" + named("BAR")},
                                         {"9010:R00000000000010\t", "\tK80"},
                                         {"9010:R00000000000020\t", "\tK40"}}) {
            const size_t at = bytes.find("\n" + line);
            ASSERT_NE(at, std::string::npos) << line;
            const size_t end = bytes.find('\r', at + 1);
            if (line.rfind("0407", 0) == 0) {
                bytes.replace(at + 1, end - at - 1, with);
            } else {
                const size_t k = bytes.find("\tK00", at);
                ASSERT_LT(k, end) << line;
                bytes.replace(k, 4, with);
            }
        }
    };
    controls::TStringGridEx *grid = openPlu("ORVK203.EDF", QStringLiteral("P.EDF"), edits);
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *printers = openFromMenu(*form_, "AEdit_KcPrName");
    ASSERT_NE(printers, nullptr);
    activate();
    clickGridCell(qobject_cast<controls::TStringGridEx *>(printers->DataGrid()), 1, 1);
    auto *name = kid<controls::TEcrNameEdit>(printers, "NameEdt");
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    typeKeys(QStringLiteral("GRILL"));
    const RecordChange job(path(job_));
    save();
    EXPECT_TRUE(job.Changed({{"0407:1", LineChange::Holds("GRILL")}}));

    form_->findChild<QMdiArea *>()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(plu_->parentWidget()));
    auto *box = kid<QComboBox>(plu_, "PluKPCb");
    for (const auto &[printer, listedPlu] : {std::pair<const char *, const char *>{"GRILL", "00000000000010"},
                                             {"BAR", "00000000000020"}}) {
        SCOPED_TRACE(printer);
        filterBy("PluKRoundBtn", "PluKPCb", 0);
        const int item = box->findText(QLatin1String(printer), Qt::MatchStartsWith);
        ASSERT_GE(item, 0);
        chooseEntry(box, item);
        EXPECT_EQ(listed(grid), std::vector<std::string>{listedPlu});
    }
    filterOff();
}

// Both PLU windows with "Show PLUs with" a group in use: group 1 renamed in
// Edit > Group-A and saved, the PLU window shows the new name in its group
// list at once (no activation needed), the choice kept.
TEST_F(PluListWindows, AGroupRenamedAndSavedShowsInTheGroupFilter)
{
    struct Case {
        const char *sample, *radio, *combo;
    };
    int n = 0;
    for (const Case &c : {Case{"ORV101.EDF", "PluGARoundBtn", "PluGroupACb"}, Case{"ORVK203.EDF", "PluGRoundBtn", "PluGroupCb"}}) {
        SCOPED_TRACE(c.sample);
        controls::TStringGridEx *grid = openPlu(c.sample, QStringLiteral("R%1.EDF").arg(++n));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        filterBy(c.radio, c.combo, 1);
        auto *box = kid<QComboBox>(plu_, c.combo);
        ASSERT_EQ(box->currentIndex(), 1);
        job::EditorBase *groups = openFromMenu(*form_, "AEdit_GroupA");
        ASSERT_NE(groups, nullptr);
        activate();
        clickGridCell(qobject_cast<controls::TStringGridEx *>(groups->DataGrid()), 1, 1);
        auto *name = kid<controls::TEcrNameEdit>(groups, "GrpNameEdt");
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("RENAMED"));
        QTest::keyClick(name, Qt::Key_Tab);
        save();
        EXPECT_NE(box->findText(QStringLiteral("RENAMED"), Qt::MatchStartsWith), -1);
        EXPECT_EQ(box->currentIndex(), 1);
        filterOff();
        closeForm();
    }
}

// The list sorted by name descending by heading clicks, then "Show PLUs
// with" ticked: the PLUs listed keep that order and the heading its mark; a
// price typed and saved while filtered keeps them too, and the whole list
// comes back in that order, marked, when the filter is taken off. A
// large-register and a classic sample.
TEST_F(PluListWindows, ANameSortedListKeepsItsOrderAndMarkThroughTheFilterAndASave)
{
    struct Sample {
        const char *sample, *job, *radio, *combo, *price;
    };
    for (const Sample &s : {Sample{"ORVK203.EDF", "K.EDF", "PluCRoundBtn", "PluCategoryCb", "Std Prices 1"},
                            Sample{"ORV150.EDF", "C.EDF", "PluGARoundBtn", "PluGroupACb", "1st Price"}}) {
        SCOPED_TRACE(s.sample);
        controls::TStringGridEx *grid = openPlu(s.sample, QLatin1String(s.job));
        if (!grid)
            GTEST_SKIP() << "no sample job in the program folder";
        const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
        ASSERT_GT(name, 0);
        activate();
        clickHeading(grid, name);
        QTest::qWait(QApplication::doubleClickInterval() + 20);   // two clicks, not a double click
        clickHeading(grid, name);
        ASSERT_TRUE(grid->SortedHeadingShown());
        ASSERT_FALSE(grid->GlyphAscending());
        const std::vector<std::string> whole = listed(grid);
        ASSERT_FALSE(std::is_sorted(whole.begin(), whole.end()));
        // The PLUs of a list in the whole list's order.
        auto inWholeOrder = [&](const std::vector<std::string> &some) {
            const std::set<std::string> taken(some.begin(), some.end());
            std::vector<std::string> out;
            for (const std::string &code : whole)
                if (taken.count(code))
                    out.push_back(code);
            return out;
        };
        auto markedByName = [&] {
            return grid->SortedHeadingShown() && grid->SortedHeadingCol() == name && !grid->GlyphAscending();
        };
        filterBy(s.radio, s.combo, 0);
        const std::vector<std::string> filtered = listed(grid);
        ASSERT_GE(filtered.size(), 2u);
        EXPECT_EQ(filtered, inWholeOrder(filtered));
        EXPECT_TRUE(markedByName());
        typeIntoRow(grid, s.price, 2, QStringLiteral("1"));
        save();
        EXPECT_EQ(listed(grid), filtered);
        EXPECT_TRUE(markedByName());
        filterOff();
        EXPECT_EQ(listed(grid), whole);
        EXPECT_TRUE(markedByName());
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        form_->jobs()->AFile_CloseExecute();
    }
}

// A category no PLU has (05 on ORVK203): the pane keeps its tabs in place,
// disabled, the filter and button boxes keep their sizes, PLU Copy and Delete
// wait for a PLU and the title names none ("PLU#-" gone); the next choice
// that lists PLUs gives them back.
TEST_F(PluListWindows, AFilterThatListsNoPluKeepsThePaneInPlace)
{
    controls::TStringGridEx *grid = openPlu("ORVK203.EDF", QStringLiteral("E.EDF"));
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    filterBy("PluCRoundBtn", "PluCategoryCb", 0);
    QTest::qWait(20);
    auto *pages = plu_->findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    const QRect pagesAt = pages->geometry();
    const QSize menuBox = kid<QWidget>(plu_, "MenuBox")->size(), buttons = kid<QWidget>(plu_, "PLU")->size();
    auto *copy = kid<QWidget>(plu_, "PluCopyBtn");
    auto *title = kid<QLabel>(plu_, "Label1");
    ASSERT_TRUE(copy->isEnabled());
    auto *nameBox = kid<QLineEdit>(plu_, "PluNameEdt");
    const QString firstName = nameBox->text();
    ASSERT_FALSE(firstName.trimmed().isEmpty());
    chooseEntry(kid<QComboBox>(plu_, "PluCategoryCb"), 5);
    QTest::qWait(20);
    ASSERT_FALSE(grid->isEnabled()) << "no PLU has category 5";
    EXPECT_TRUE(pages->isVisible());
    EXPECT_FALSE(pages->isEnabled());
    EXPECT_EQ(pages->geometry(), pagesAt);
    EXPECT_EQ(kid<QWidget>(plu_, "MenuBox")->size(), menuBox);
    EXPECT_EQ(kid<QWidget>(plu_, "PLU")->size(), buttons);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(title->isVisible());
    // The greyed pane shows no PLU's values.
    for (QLineEdit *e : pages->findChildren<QLineEdit *>())
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    for (QComboBox *c : pages->findChildren<QComboBox *>())
        EXPECT_EQ(c->currentText(), QString()) << c->objectName().toStdString();
    EXPECT_TRUE(kid<QCheckBox>(plu_, "SetCheckBox")->isChecked());
    chooseEntry(kid<QComboBox>(plu_, "PluCategoryCb"), 0);
    EXPECT_EQ(nameBox->text(), firstName);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(pages->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(title->isVisible());
    filterOff();
}

}  // namespace
}  // namespace apptest
