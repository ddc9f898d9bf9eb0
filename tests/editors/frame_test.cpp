// The editor frame through a small grid editor standing in for the plus
// amount window (record 503), on copies of sample 101.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/plulistrows.h"
#include "controls/gridstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <csignal>
#include <sys/resource.h>

using common::ui::DialogService;
using namespace edtest;

namespace {

// How the stand-in reads (the frame's block or whole-file reading).
editors::ReadScope gReadScope = editors::ReadScope::Block;

// Amount rows: column 1 holds the record's data as it is.
class AmountForm : public editors::EditorFrame {
public:
    AmountForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
        : EditorFrame(host, cls, entry, settings())
    {
    }
    static editors::FrameSettings settings()
    {
        editors::FrameSettings s;
        s.RecordCode = 503;
        s.Title = {0, 0, 0, "Plus Amount"};
        s.HelpContext = 7;
        s.Parser = editors::LayoutParser::Plain;
        s.InitDataFallback = true;
        s.StoresActivePage = true;
        s.Read = gReadScope;
        return s;
    }
    static job::EditorBase* make(job::EditorHost& h, const job::EditorClass& c, job::TActionA* e)
    {
        return new AmountForm(h, c, e);
    }
    QLineEdit* valueEdt = nullptr;

protected:
    void DispControl() override
    {
        auto* pages = new QTabWidget(EditPane());
        auto* first = new QWidget;
        first->setObjectName(QStringLiteral("TabSheet1"));
        auto* second = new QWidget;
        second->setObjectName(QStringLiteral("TabSheet2"));
        pages->addTab(first, QStringLiteral("Setup"));
        pages->addTab(second, QStringLiteral("More"));
        SetPageControl(pages);
        valueEdt = new QLineEdit(first);
        valueEdt->setObjectName(QStringLiteral("ValueEdt"));
        connect(valueEdt, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (Updating())
                return;
            Grid()->setCells(1, CurRow(), t);
            MarkModified();
        });
        auto* l = new QVBoxLayout(EditPane());
        l->addWidget(pages);
    }
    void GridControl() override
    {
        Grid()->setColCount(2);
        Grid()->setCells(0, 0, QStringLiteral("No."));
        Grid()->setCells(1, 0, QStringLiteral("Amount"));
    }
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override { Grid()->Store().SetCell(1, row, data.Data); }
    void ShowRow(int row) override { valueEdt->setText(Grid()->Cells(1, row)); }
    std::string RowData(int row) const override { return Grid()->CellBytes(1, row); }
};

class FrameTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        job::SetEditorFactory("TEditPlusAmount", &AmountForm::make);
        gReadScope = editors::ReadScope::Block;
    }
    // Sample 101 with its 503 block replaced (none when empty).
    QString openWith503(const std::vector<std::string>& block)
    {
        std::vector<std::string> lines;
        bool placed = false;
        for (const std::string& l : sampleLines(101)) {
            if (l.rfind("0503:", 0) == 0) {
                if (!placed)
                    lines.insert(lines.end(), block.begin(), block.end());
                placed = true;
                continue;
            }
            lines.push_back(l);
        }
        return openSampleJob(101, lines);
    }
    AmountForm* openAmounts() { return static_cast<AmountForm*>(open(QStringLiteral("AEdit_PlusAmount"))); }
    QString mod() const { return path(QStringLiteral("job.mod")); }
};

const std::vector<std::string> kInitAmounts = {"0503:1/00000150", "0503:2/00000275", "0503:3/00001000"};

TEST_F(FrameTest, WithoutTheCodeTheInitialDataFillsTheWindowAndAsksWhenClosed)
{
    // The model's initial data is a scripted file with three amounts.
    useSample(101);
    initFiles_[101] = writeEdf(QStringLiteral("init101.edf"), kInitAmounts, 101);
    const QString job = openWith503({});

    // No: nothing written.
    AmountForm* w = openAmounts();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Plus Amount"));
    EXPECT_EQ(w->DataRowCount(), 3);
    EXPECT_EQ(w->Grid()->Cells(0, 3), QStringLiteral("3"));
    EXPECT_EQ(w->valueEdt->text(), QStringLiteral("00000150"));
    EXPECT_TRUE(w->Modified());
    DialogService::queueButton(QMessageBox::No);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("Save changes to \"job.edf\" ?"));
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(QFile::exists(mod()));

    // Cancel keeps the window; Yes appends the lines and merges them.
    w = openAmounts();
    ASSERT_NE(w, nullptr);
    DialogService::queueButton(QMessageBox::Cancel);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 1);
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(QFile::exists(mod()));
    EXPECT_EQ(linesOf(job, "0503:"), kInitAmounts);
    EXPECT_EQ(errorBoxes(), 0);

    // Now the job has the lines: the window reads them and closes quietly.
    w = openAmounts();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Modified());
    const int asked = questions();
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), asked);
    EXPECT_EQ(windowCount(), 0);
}

// A read-only job's window closed with changes offers Discard or Cancel. A register's
// window of a site job is told that File > Save As cannot keep them either (the copy
// is the network's job file alone); the network's own window is pointed to Save As.
TEST_F(FrameTest, AReadOnlySiteJobsRegisterWindowDoesNotOfferSaveAs)
{
    useSample(101);
    initFiles_[101] = writeEdf(QStringLiteral("init101.edf"), kInitAmounts, 101);
    const QString job = openWith503({});
    orvik::JobState& st = orvik::jobState();
    const orvik::JobState before = st;
    for (const bool registerWindow : {true, false}) {
        SCOPED_TRACE(registerWindow ? "a register's window" : "the network's window");
        AmountForm* w = openAmounts();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Modified());
        // The window shows a register's job file of a site job open read-only.
        st.ReadOnly = true;
        st.MultiSiteJob = true;
        st.EdfPath = QFile::encodeName(registerWindow ? path(QStringLiteral("S003P012.EDF")) : job).toStdString();
        DialogService::clearScript();
        DialogService::queueButton(QMessageBox::Discard);
        w->CloseBtnClick();
        QCoreApplication::processEvents();
        st = before;
        ASSERT_EQ(DialogService::requests().size(), 1u);
        const DialogService::Request& r = DialogService::requests()[0];
        EXPECT_EQ(r.buttons, QMessageBox::Discard | QMessageBox::Cancel);
        EXPECT_EQ(r.text, registerWindow
                              ? QStringLiteral("The job is open read-only: the changes to \"job.edf\" cannot be saved into "
                                               "it, nor kept by File > Save As, which copies only the network's job "
                                               "file.\nDiscard them? (Cancel keeps the window open.)")
                              : QStringLiteral("The job is open read-only: the changes to \"job.edf\" cannot be saved into "
                                               "it.\nDiscard them? (Cancel keeps them, to be saved under another name "
                                               "with File > Save As.)"));
        EXPECT_EQ(windowCount(), 0);
        EXPECT_FALSE(QFile::exists(mod()));
    }
}

TEST_F(FrameTest, RowsAreWrittenInRecordNumberOrderUnderTheirOwnNumbers)
{
    openWith503({"0503:1/00000100", "0503:2/00000200", "0503:4/00000400"});
    AmountForm* w = openAmounts();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->DataRowCount(), 3);
    EXPECT_FALSE(w->Modified());
    // Nothing changed: File Save writes nothing.
    w->WriteModData();
    EXPECT_FALSE(QFile::exists(mod()));

    // A click on the amount heading sorts the rows; the pane follows the row
    // now under the current one.
    w->Grid()->FocusCell(1, 1);
    QHeaderView* heading = w->Grid()->horizontalHeader();
    const QPoint amount(heading->sectionViewportPosition(1) + 5, heading->height() / 2);
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, amount);
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, amount);  // again: downwards
    EXPECT_EQ(w->Grid()->Cells(0, 1), QStringLiteral("4"));
    EXPECT_EQ(w->valueEdt->text(), QStringLiteral("00000400"));
    // The last row (record 1) edited.
    w->Grid()->FocusCell(1, 3);
    EXPECT_EQ(w->CurRow(), 3);
    w->valueEdt->setText(QString());
    w->valueEdt->setFocus();
    w->valueEdt->insert(QStringLiteral("00000111"));
    w->valueEdt->textEdited(w->valueEdt->text());
    EXPECT_TRUE(w->Modified());
    // And the first row shown (record 4).
    w->Grid()->FocusCell(1, 1);
    ASSERT_EQ(w->Grid()->Cells(0, 1), QStringLiteral("4"));
    w->valueEdt->setText(QString());
    w->valueEdt->setFocus();
    w->valueEdt->insert(QStringLiteral("00000444"));
    w->valueEdt->textEdited(w->valueEdt->text());
    w->WriteModData();
    EXPECT_FALSE(w->Modified());
    // The two records changed, in record-number order; record 2 untouched is not written.
    EXPECT_EQ(linesOf(mod(), ""), (std::vector<std::string>{"0503:1/00000111", "0503:4/00000444"}));
    // The rows stay in the order the heading's mark names (the amounts downwards), record 4 current.
    EXPECT_TRUE(w->Grid()->SortedHeadingShown());
    EXPECT_EQ(w->Grid()->SortedHeadingCol(), 1);
    EXPECT_FALSE(w->Grid()->GlyphAscending());
    EXPECT_EQ((QStringList{w->Grid()->Cells(0, 1), w->Grid()->Cells(0, 2), w->Grid()->Cells(0, 3)}),
              (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(w->CurRow(), 1);
}

TEST_F(FrameTest, PlacementPaneWidthAndPageComeBackWithTheJob)
{
    const QString job = openWith503({"0503:1/00000100"});
    AmountForm* w = openAmounts();
    ASSERT_NE(w, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->setGeometry(30, 40, 600, 400);
    auto* splitter = child<QSplitter>(w, "Splitter1");
    ASSERT_NE(splitter, nullptr);
    splitter->setSizes({400, 170});
    const int panel = child<QWidget>(w, "Panel1")->width();
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);

    jobs_->AFile_CloseExecute();
    EXPECT_EQ(windowCount(), 0);
    ASSERT_EQ(jobs_->OpenJob(job), 0);
    ASSERT_EQ(windowClasses(), QStringList{QStringLiteral("TEditPlusAmount")});
    w = static_cast<AmountForm*>(jobs_->EditorWindows().front());
    sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 600, 400));
    EXPECT_EQ(child<QWidget>(w, "Panel1")->width(), panel);
    EXPECT_EQ(child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
}

TEST_F(FrameTest, AFailedAppendLeavesTheModFileAndTheWindow)
{
    openWith503({"0503:1/00000100", "0503:2/00000200"});
    // Pending edits of another window are already in the .mod.
    const std::string before = "0101:1/00\r\n";
    {
        QFile f(mod());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before.data(), qint64(before.size()));
    }
    AmountForm* w = openAmounts();
    ASSERT_NE(w, nullptr);
    for (const auto& [row, value] : {std::pair{1, "00000111"}, {2, "00000222"}}) {
        w->Grid()->FocusCell(1, row);
        w->valueEdt->setText(QString());
        w->valueEdt->setFocus();
        w->valueEdt->insert(QString::fromLatin1(value));
        w->valueEdt->textEdited(w->valueEdt->text());
    }
    ASSERT_TRUE(w->Modified());

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(before.size() + 20);  // room for the first line and part of the second
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(readFile(mod()), before);
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(w->Modified());

    // With room again every line goes out.
    w->WriteModData();
    EXPECT_EQ(readFile(mod()), before + "0503:1/00000111\r\n0503:2/00000222\r\n");
}

TEST_F(FrameTest, FontChangeRestylesWhatTheClassSays)
{
    openWith503({"0503:1/00000100"});
    AmountForm* amounts = openAmounts();
    auto* rplu = open(QStringLiteral("AEdit_RPlu"));
    ASSERT_NE(amounts, nullptr);
    ASSERT_NE(rplu, nullptr);
    const QFont rpluGrid = rplu->Grid()->font();
    orvik::jobState().Font = orvik::FontSpec{"DejaVu Serif", 15, false};
    jobs_->FontChange();
    for (editors::EditorFrame* w : {static_cast<editors::EditorFrame*>(amounts), rplu}) {
        SCOPED_TRACE(w->ClassName().toStdString());
        EXPECT_EQ(w->font().pointSize(), 15);
        auto* label = child<QLabel>(w, "Label1");
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(child<QLabel>(w, "TilNoLb")->font(), label->font());
    }
    EXPECT_EQ(amounts->Grid()->font().pointSize(), 15);
    EXPECT_EQ(rplu->Grid()->font(), rpluGrid);  // this window's grid keeps its own font
}

TEST_F(FrameTest, ReadingStopsAfterTheBlockUnlessTheWholeFileIsRead)
{
    // Records of 503 stand apart: 1 and 2, another code, then 4.
    openWith503({"0503:1/00000100", "0503:2/00000200", "0502:9/00000900", "0503:4/00000400"});
    struct Case {
        editors::ReadScope scope;
        int rows;
    };
    for (const Case& c : {Case{editors::ReadScope::Block, 2}, Case{editors::ReadScope::WholeFile, 3}}) {
        gReadScope = c.scope;
        std::vector<int> positions;
        int max = -1;
        orvik::jobState().Progress.setRange = [&](int, int m) { max = m; };
        orvik::jobState().Progress.setPosition = [&](int p) { positions.push_back(p); };
        AmountForm* w = openAmounts();
        orvik::jobState().Progress = {};
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->DataRowCount(), c.rows);
        // The bar counts the job's lines, moves every 1 % (or after 50 ms, looked
        // at every 256 lines) and ends at 0.
        EXPECT_GT(max, 1000);
        EXPECT_LE(positions.size(), size_t(100 + 2 + max / 256));
        ASSERT_FALSE(positions.empty());
        EXPECT_EQ(positions.back(), 0);
        w->CloseBtnClick();
        QCoreApplication::processEvents();
    }
}

// The PLU list rows of the key-name grids, with and without the lists' own
// "----------" item, whole and filtered.
TEST(PluListRows, WholeAndFilteredWithOrWithoutTheListsOwnNoItem)
{
    const std::vector<std::string> names = {"APPLE", "BREAD", "CAKE"};
    const std::vector<std::string> codes = {"10", "20", "30"};
    std::vector<std::string> ownCodes = {"----------", "10", "20", "30"};
    std::vector<std::string> ownNames = {"----------", "APPLE", "BREAD", "CAKE"};
    auto rows = [](const controls::GridStore &s) {
        std::vector<std::string> out;
        for (int r = 0; r < s.RowCount(); ++r)
            out.push_back(std::string(s.Cell(0, r)) + "|" + std::string(s.Cell(1, r)));
        return out;
    };
    for (const bool own : {false, true}) {
        const editors::PluListSource plus(own ? ownCodes : codes, own ? ownNames : names);
        EXPECT_EQ(plus.Count(), 3u);
        controls::GridStore store(1, 7);   // whatever the grid held before
        store.SetCell(0, 5, "old");
        editors::FillPluList(store, plus, "Code", "Name");
        EXPECT_EQ(rows(store), (std::vector<std::string>{"Code|Name", "----------|----------", "10|APPLE", "20|BREAD",
                                                         "30|CAKE"}))
            << own;
        // Values beyond the last PLU are ignored; nothing matching leaves one empty row.
        const std::vector<std::string> groups = {"1", "2", "1", "1"};
        EXPECT_EQ(editors::FillFilteredPluList(store, plus, "Code", "Name", groups,
                                               [](std::string_view v) { return v == "1"; }),
                  2);
        EXPECT_EQ(rows(store), (std::vector<std::string>{"Code|Name", "10|APPLE", "30|CAKE"})) << own;
        EXPECT_EQ(editors::FillFilteredPluList(store, plus, "Code", "Name", groups,
                                               [](std::string_view v) { return v == "9"; }),
                  0);
        EXPECT_EQ(rows(store), (std::vector<std::string>{"Code|Name", "|"})) << own;
    }
    // Fewer names than codes: the name is empty.
    const std::vector<std::string> short_ = {"APPLE"};
    controls::GridStore store;
    editors::FillPluList(store, editors::PluListSource(codes, short_), "C", "N");
    EXPECT_EQ(store.Cell(1, 3), "");
}

}  // namespace
