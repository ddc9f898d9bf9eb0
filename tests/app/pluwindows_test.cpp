// What both PLU windows do alike, run once for a classic and once for a
// large-register sample: opened from Edit > PLU in the main window, driven
// with clicks and keys, and the job file compared before and after.
#include "gridinput.h"
#include "pluwindowinput.h"

#include "../common/sendablejob.h"
#include "../common/windowcheck.h"

#include "controls/stringgridex.h"

#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <map>
#include <set>

namespace apptest {
namespace {

struct PluSample {
    const char *sample, *job;
    const char *code;        // PLU 20's code as the grid shows it
    const char *record;      // the start of its record line
    const char *price;       // the heading of the first price
    const char *priceBefore, *priceTyped;  // the price field before and after 34 typed
    int codeWidth;
    const char *groupBefore, *groupOne;   // a PLU's group field: group 0, group 1
    const char *groupRadio, *groupCombo;  // the list filter's choice of the group
    const char *pricePane;                // the pane's edit of the first price
    int priceWidth;                       // the digits of a price field
};

std::ostream &operator<<(std::ostream &out, const PluSample &s) { return out << s.sample; }

class PluWindows : public EditorWindows, public ::testing::WithParamInterface<PluSample> {
protected:
    PluWindows() { screen_ = QSize(1600, 1000); }
    // The PLU window of the sample, maximised as the user does; nullptr without the sample.
    controls::TStringGridEx *openPlu(const SampleEdits &edits = {})
    {
        orvik::TMainForm *f = openSample(GetParam().sample, QLatin1String(GetParam().job), edits);
        if (!f)
            return nullptr;
        plu_ = openFromMenu(*f, "AEdit_PLU");
        EXPECT_NE(plu_, nullptr);
        if (!plu_)
            return nullptr;
        f->mdiArea()->activeSubWindow()->showMaximized();
        QApplication::processEvents();
        return qobject_cast<controls::TStringGridEx *>(plu_->DataGrid());
    }
    std::string jobBytes() const { return readFile(QLatin1String(GetParam().job)); }
    // The send file a save writes beside the job (empty before the first).
    std::string sendBytes() const
    {
        const QString name = QString::fromLatin1(GetParam().job).section(QLatin1Char('.'), 0, 0) + QStringLiteral(".sed");
        return QFile::exists(path(name)) ? readFile(name) : std::string();
    }
    // Every file of the job's folder but the workbooks, by name; the
    // settings without their section lines, the folder the file dialogs keep
    // for workbooks and an empty column setting (as good as none: the
    // import drops the column setting).
    std::map<QString, std::string> jobFiles() const
    {
        std::map<QString, std::string> files;
        for (const QString &name : QDir(path(QString())).entryList(QDir::Files)) {
            if (name.endsWith(QLatin1String(".xlsx")))
                continue;
            std::string bytes = readFile(name);
            if (name.endsWith(QLatin1String(".ini")) || name.endsWith(QLatin1String(".pnt"))) {
                std::string kept;
                for (const std::string &l : common::SplitLines(bytes))
                    if ((l.empty() || l[0] != '[') && l.rfind("Edit_Plu_Excel=", 0) != 0 && l != "ColumnList=")
                        kept += l + "\n";
                bytes = kept;
                if (bytes.empty())
                    continue;
            }
            files[name] = bytes;
        }
        return files;
    }
    // Compares two states of a job file, naming the lines that differ.
    static void expectSameJob(const std::string &actual, const std::string &expected)
    {
        EXPECT_TRUE(actual == expected);
        if (actual == expected)
            return;
        const std::vector<std::string> a = common::SplitLines(actual), e = common::SplitLines(expected);
        std::size_t shown = 0;
        for (const std::string &l : a)
            if (std::find(e.begin(), e.end(), l) == e.end() && shown++ < 8)
                ADD_FAILURE() << "line not expected: " << l;
        for (const std::string &l : e)
            if (std::find(a.begin(), a.end(), l) == a.end() && shown++ < 16)
                ADD_FAILURE() << "line missing: " << l;
    }
    // PLU n's code as the job writes it.
    std::string code(int n) const
    {
        const std::string s = std::to_string(n);
        return std::string(std::size_t(GetParam().codeWidth) - s.size(), '0') + s;
    }
    // The job as it was with PLU n's main line changed from before to after.
    std::string withPlu(std::string job, int n, const std::string &before, const std::string &after) const
    {
        const std::string record(GetParam().record, 4);
        const std::size_t line = job.find("\n" + record + ":R" + code(n) + "\t");
        EXPECT_NE(line, std::string::npos) << n;
        if (line == std::string::npos)
            return job;
        const std::size_t at = job.find(before, line);
        EXPECT_LT(at, job.find('\n', line + 1)) << n;
        return job.replace(at, before.size(), after);
    }
    std::string withPlu20(std::string job, const std::string &before, const std::string &after) const
    {
        return withPlu(std::move(job), 20, before, after);
    }
    // The job without the lines of the PLUs' records (main record and any other).
    std::string withoutPlus(const std::string &job, const std::vector<int> &plus) const
    {
        std::string out;
        for (std::size_t at = 0; at < job.size();) {
            const std::size_t end = std::min(job.find('\n', at), job.size() - 1) + 1;
            const std::string line = job.substr(at, end - at);
            bool drop = false;
            for (int n : plus)
                drop = drop || (line.size() > 6 && line.compare(4, 2, ":R") == 0 &&
                                line.compare(6, std::size_t(GetParam().codeWidth) + 1, code(n) + "\t") == 0);
            if (!drop)
                out += line;
            at = end;
        }
        return out;
    }
    // The PLU codes the grid shows, in code order.
    static std::string gridCodes(controls::TStringGridEx *grid)
    {
        QStringList codes;
        for (int row = 1; row < grid->RowCount(); ++row)
            codes << grid->Cells(1, row);
        codes.sort();
        return codes.join(QLatin1Char(' ')).toStdString();
    }
    std::string gridCodes(std::initializer_list<int> plus) const
    {
        std::string codes;
        for (int n : plus)
            codes += (codes.empty() ? "" : " ") + code(n);
        return codes;
    }
    // Clicks the cell of PLU n under the heading and types text into it.
    void typeIntoPlu(controls::TStringGridEx *grid, int n, const char *heading, const QString &text)
    {
        const int col = columnHeaded(grid, QLatin1String(heading));
        const int row = rowHolding(grid, 1, QString::fromStdString(code(n)));
        ASSERT_GT(col, 0) << heading;
        ASSERT_GT(row, 0);
        // The main window active again, as the window system leaves it when a dialog closes.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        clickGridCell(grid, col, row);
        typeKeys(text);
        // The cell editor is still open over the typed text.
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), grid->InplaceEditor());
    }
    void typeIntoPlu20(controls::TStringGridEx *grid, const char *heading, const QString &text)
    {
        typeIntoPlu(grid, 20, heading, text);
    }
    // Chooses PLU n in a code list of the copy and delete dialog.
    void chooseCode(QComboBox *box, int n) const
    {
        const int at = box->findText(QString::fromStdString(code(n)), Qt::MatchStartsWith);
        ASSERT_GE(at, 0) << n;
        chooseEntry(box, at);
    }
    // Each text typed as PLU 20's, 30's ... first price, once into the grid's
    // cell (Return) and once into the pane's edit (Tab or Return by turns),
    // each saved: each writes its digits and shows its amount. The pane's edit
    // shows the text as typed until it is left, and what the cell shows
    // whenever a row is chosen and as soon as the cell is left.
    struct TypedPrice {
        const char *typed, *written, *shown;
        const char *whileTyped = nullptr;  // the pane's text until it is left (nullptr: as typed)
        // Typed into the pane (nullptr: as in the cell).
        const char *paneWritten = nullptr, *paneShown = nullptr;
    };
    void typePricesBothWays(controls::TStringGridEx *grid, std::initializer_list<TypedPrice> prices)
    {
        auto *pane = plu_->findChild<QLineEdit *>(QLatin1String(GetParam().pricePane));
        ASSERT_NE(pane, nullptr);
        const int w = GetParam().priceWidth;
        const int col = columnHeaded(grid, QLatin1String(GetParam().price));
        ASSERT_GT(col, 0);
        auto digits = [w](const std::string &d) { return std::string(std::size_t(w) - d.size(), '0') + d; };
        int plu = 10;
        bool tab = true;
        for (const TypedPrice &c : prices) {
            for (bool inPane : {false, true}) {
                SCOPED_TRACE(std::string(c.typed) + (inPane ? " in the pane" : " in the grid"));
                plu = plu == 100 ? 10 : plu + 10;
                const int row = rowHolding(grid, 1, QString::fromStdString(code(plu)));
                const std::string before = jobBytes();
                const char *written = inPane && c.paneWritten ? c.paneWritten : c.written;
                const char *shown = inPane && c.paneShown ? c.paneShown : c.shown;
                if (inPane) {
                    // The price cell brings the pane's price page to the front.
                    clickGridCell(grid, col, row);
                    ASSERT_TRUE(pane->isVisible());
                    EXPECT_EQ(pane->text(), grid->Cells(col, row).trimmed()) << "the row's price when it is chosen";
                    QTest::mouseClick(pane, Qt::LeftButton);
                    pane->selectAll();
                    typeKeys(QLatin1String(c.typed));
                    EXPECT_EQ(pane->text(), QLatin1String(c.whileTyped ? c.whileTyped : c.typed)) << "while it is typed";
                    EXPECT_EQ(grid->Cells(col, row).trimmed(), QLatin1String(shown));
                    pressKey(tab ? Qt::Key_Tab : Qt::Key_Return);
                    tab = !tab;
                    EXPECT_EQ(pane->text(), QLatin1String(shown)) << "the amount once left";
                } else {
                    typeIntoPlu(grid, plu, GetParam().price, QLatin1String(c.typed));
                    pressKey(Qt::Key_Return);
                    EXPECT_TRUE(pane->isVisible());
                    EXPECT_EQ(pane->text(), QLatin1String(shown)) << "the pane beside the cell left";
                }
                EXPECT_EQ(grid->Cells(col, row).trimmed(), QLatin1String(shown));
                save();
                expectSameJob(jobBytes(), withPlu(before, plu, GetParam().priceBefore,
                                                  std::string(GetParam().priceBefore)
                                                      .replace(2, std::size_t(w), digits(written))));
            }
        }
    }
    // Ctrl+S with no message box, and every file of the job as it was before.
    void expectCtrlSLeavesTheJob(const std::map<QString, std::string> &before)
    {
        NoBoxes none;
        pressKey(Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
        const std::map<QString, std::string> after = jobFiles();
        EXPECT_EQ(after.size(), before.size());
        for (const auto &[name, bytes] : before) {
            SCOPED_TRACE(name.toStdString());
            expectSameJob(after.count(name) ? after.at(name) : std::string(), bytes);
        }
    }
    // File > Save with no message box expected.
    void save()
    {
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
    }
    job::EditorBase *plu_ = nullptr;
};

// Save (Ctrl+S) with the cell editor still open counts the cell as left: the
// typed price and the HALO (padded to its two digits) reach the job, and
// nothing else of it changes.
TEST_P(PluWindows, SaveFinishesTheCellBeingTyped)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    struct Cell {
        const char *heading, *typed;
        std::string before, after;
    };
    for (const Cell &c : {Cell{GetParam().price, "34", GetParam().priceBefore, GetParam().priceTyped},
                          Cell{"HL", "7", "\tH00\t", "\tH07\t"}}) {
        SCOPED_TRACE(c.heading);
        const std::string before = jobBytes();
        typeIntoPlu20(grid, c.heading, QLatin1String(c.typed));
        NoBoxes none;
        // Ctrl+S pressed in the open cell editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
        EXPECT_EQ(jobBytes(), withPlu20(before, c.before, c.after));
    }
}

// Escape in the cell editor takes the typing back: the cell shows what it held,
// the pane agrees, and Ctrl+S then leaves every file of the job as it was.
TEST_P(PluWindows, EscapeInACellTakesTheTypingBack)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *nameEdit = plu_->findChild<QWidget *>(QStringLiteral("PluNameEdt"));
    const std::map<QString, std::string> before = jobFiles();
    struct Typing {
        int plu;
        const char *heading, *typed;
    };
    for (const Typing &t : {Typing{30, GetParam().price, "999"}, Typing{20, "PLU Name", "ZZZ"}}) {
        SCOPED_TRACE(t.heading);
        const int col = columnHeaded(grid, QLatin1String(t.heading));
        const int row = rowHolding(grid, 1, QString::fromStdString(code(t.plu)));
        ASSERT_GT(col, 0);
        ASSERT_GT(row, 0);
        const QString held = grid->Cells(col, row);
        const QString status = grid->Cells(0, row);
        typeIntoPlu(grid, t.plu, t.heading, QLatin1String(t.typed));
        EXPECT_NE(grid->Cells(col, row), held);
        pressKey(Qt::Key_Escape);
        EXPECT_EQ(grid->InplaceEditor(), nullptr);
        EXPECT_EQ(grid->Cells(col, row), held);
        EXPECT_EQ(grid->Cells(0, row), status);
        if (nameEdit && col == columnHeaded(grid, QStringLiteral("PLU Name"))) {
            EXPECT_EQ(nameEdit->property("text").toString().trimmed(), held.trimmed());
        }
    }
    expectCtrlSLeavesTheJob(before);
}

// A price typed with a decimal point is the same amount in the grid's cell
// and the pane's edit (12.5 and 12.50 are 12.50). Digits alone are the
// register's smallest unit in the cell (1250 is 12.50, 12 is 0.12) and whole
// units in the pane's edit, as in every amount edit (1250 is 1250.00). The
// pane's edit shows the text as it is typed and the amount once it is left;
// the cell beside it shows the amount at once, and the pane shows the cell's
// amount once the cell is left.
TEST_P(PluWindows, APriceTypedInTheGridOrThePaneIsReadAsItsBoxReadsIt)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    typePricesBothWays(grid, {{"12.5", "1250", "12.50"},
                              {"12.50", "1250", "12.50"},
                              {"1250", "1250", "12.50", nullptr, "125000", "1250.00"},
                              {"12", "12", "0.12", nullptr, "1200", "12.00"},
                              {".5", "50", "0.50"}});
}

// A job whose prices have no decimals: the point is refused on both paths
// alike, and digits alone are whole units there.
TEST_P(PluWindows, APriceWithoutDecimalsIsTheSameAmountInTheGridAndThePane)
{
    SampleEdits noDecimals;
    noDecimals.para = [](std::string &pam) {
        const std::size_t at = pam.find("SL:F5Pxxxxxx11");
        ASSERT_NE(at, std::string::npos);
        pam.replace(at, 14, "SL:F5Pxxxxxx00");
    };
    controls::TStringGridEx *grid = openPlu(noDecimals);
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    typePricesBothWays(grid, {{"1250", "1250", "1250"}, {"12", "12", "12"}, {"12.5", "125", "125", "125"}});
}

// Tabbing through the pane from the price edit on, Escape at the end and a
// save leave every file of the job as it was: showing a price and leaving
// its edit write nothing.
TEST_P(PluWindows, TabbingThroughThePaneChangesNothing)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *pane = plu_->findChild<QLineEdit *>(QLatin1String(GetParam().pricePane));
    ASSERT_NE(pane, nullptr);
    const std::map<QString, std::string> before = jobFiles();
    clickGridCell(grid, columnHeaded(grid, QLatin1String(GetParam().price)),
                  rowHolding(grid, 1, QString::fromStdString(code(20))));
    QTest::mouseClick(pane, Qt::LeftButton);
    std::set<QWidget *> visited;
    for (int tab = 0; tab < 40; ++tab) {
        visited.insert(QApplication::focusWidget());
        pressKey(Qt::Key_Tab);
    }
    EXPECT_GT(visited.size(), 3u);
    pressKey(Qt::Key_Escape);
    expectCtrlSLeavesTheJob(before);
}

// Tab walks the cells of the row and from its last cell goes on to the pane;
// Shift+Tab comes back into the grid and from
// the row's first cell goes on to the control before the grid.
TEST_P(PluWindows, TabLeavesTheGridForThePaneAndShiftTabComesBack)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *pane = plu_->findChild<QWidget *>(QStringLiteral("Panel1"));
    ASSERT_NE(pane, nullptr);
    auto inGrid = [grid] {
        QWidget *w = QApplication::focusWidget();
        return w && (w == grid || grid->isAncestorOf(w));
    };
    auto inPane = [pane] {
        QWidget *w = QApplication::focusWidget();
        return w && pane->isAncestorOf(w);
    };
    const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
    const int row = rowHolding(grid, 1, QString::fromStdString(code(20)));
    clickGridCell(grid, name, row);
    ASSERT_TRUE(inGrid());
    int tabs = 0, last = -1;
    while (inGrid() && tabs < 100) {
        last = grid->Col();
        pressKey(Qt::Key_Tab);
        ++tabs;
    }
    EXPECT_TRUE(inPane()) << tabs << " Tabs";
    EXPECT_EQ(grid->Row(), row) << "Tab stays in the row";
    pressKey(Qt::Key_Backtab);
    EXPECT_TRUE(inGrid());
    // From the row's last cell a single Tab leaves, for a control of the
    // pane that shows where the focus is (not its scroll area or a page).
    clickGridCell(grid, last, row);
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(inPane());
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(testing_support::isInput(first) || qobject_cast<QTabBar *>(first))
        << testing_support::widgetName(first).toStdString();
    // Shift+Tab from the row's first cell leaves the grid backwards.
    clickGridCell(grid, 1, row);
    pressKey(Qt::Key_Backtab);
    EXPECT_FALSE(inGrid());
    EXPECT_FALSE(inPane());
}

// The page the user chose stays in front while the grid has the focus: a
// click on another page's tab brings that page, and a click on a blank part
// of the page keeps it there (the window's frame takes the click's focus and
// gives it back to the grid, which is no entry into the grid).
TEST_P(PluWindows, AClickInThePaneKeepsThePageChosen)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    auto *pages = plu_->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    clickGridCell(grid, columnHeaded(grid, QStringLiteral("PLU Name")), 1);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTabBar *bar = pages->tabBar();
    int other = -1;
    for (int i = bar->count() - 1; i >= 0 && other < 0; --i)
        if (bar->isTabVisible(i) && i != pages->currentIndex() && bar->rect().contains(bar->tabRect(i)))
            other = i;
    ASSERT_GE(other, 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
    QTest::qWait(10);
    EXPECT_EQ(pages->currentIndex(), other) << bar->tabText(other).toStdString();
    // The page's right margin, in the part of the pane in view.
    QWidget *page = pages->currentWidget();
    auto *view = plu_->findChild<QScrollArea *>(QStringLiteral("PaneScroll"))->viewport();
    const QRect shown = QRect(page->mapFrom(view, QPoint(0, 0)), view->size()) & page->rect();
    const QPoint blank(shown.right() - 2, shown.center().y());
    ASSERT_EQ(page->childAt(blank), nullptr);
    QTest::mouseClick(page, Qt::LeftButton, {}, blank);
    QTest::qWait(10);
    EXPECT_EQ(pages->currentIndex(), other) << bar->tabText(other).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// A name cell never holds more than its field's register bytes: the blanks
// that pad the name give way to what is typed at its end, typing past the
// field beeps, and a paste that does not fit is refused with a beep.
TEST_P(PluWindows, ANameCellHoldsNoMoreThanItsField)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const int col = columnHeaded(grid, QStringLiteral("PLU Name"));
    ASSERT_GT(col, 0);
    for (int n : {20, 30}) {
        SCOPED_TRACE(n);
        const int row = rowHolding(grid, 1, QString::fromStdString(code(n)));
        ASSERT_GT(row, 0);
        form_->activateWindow();
        clickGridCell(grid, col, row);
        pressKey(Qt::Key_Return);   // the cell editor, its text selected
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        pressKey(Qt::Key_End);
        const int beeps = DialogService::beeps();
        if (n == 20) {
            typeKeys(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
        } else {
            QApplication::clipboard()->setText(QStringLiteral("x3.4567"));
            pressKey(Qt::Key_V, Qt::ControlModifier);
            pressKey(Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_GT(DialogService::beeps(), beeps);
        const std::string cell = grid->CellBytes(col, row);
        pressKey(Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        const std::string line = lineOf(jobBytes(), std::string(GetParam().record, 4) + ":R" + code(n));
        const std::size_t at = line.find("\tN");
        ASSERT_NE(at, std::string::npos) << line;
        const std::string name = line.substr(at + 2, line.find('\t', at + 1) - at - 2);
        const std::size_t field = GetParam().codeWidth == 6 ? 12 : 16;
        EXPECT_LE(name.size(), field) << name;
        EXPECT_LE(cell.size(), field) << cell;
        EXPECT_EQ(name.substr(0, 5), "PLU " + std::to_string(n / 10)) << name;
        if (n == 20) {
            EXPECT_NE(name.find("ABC"), std::string::npos) << name;
        } else {
            EXPECT_EQ(std::count(name.begin(), name.end(), 'x'), 1) << name;
        }
    }
}

// The code cell takes no typing: F2 and the keys that take text away
// (Backspace, Delete, Ctrl+X) leave the PLU its code, and a Save leaves the
// job's files as they were.
TEST_P(PluWindows, ThePluCodeCellKeepsItsCode)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::map<QString, std::string> before = jobFiles();
    const QString code20 = QString::fromStdString(code(20));
    const int row = rowHolding(grid, 1, code20);
    ASSERT_GT(row, 0);
    form_->activateWindow();
    clickGridCell(grid, 1, row);
    pressKey(Qt::Key_F2);
    pressKey(Qt::Key_End);
    for (int i = 0; i < 20; ++i)
        pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Home);
    for (int i = 0; i < 20; ++i)
        pressKey(Qt::Key_Delete);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_X, Qt::ControlModifier);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, rowHolding(grid, 1, code20)), code20);
    expectCtrlSLeavesTheJob(before);
}

// A click in the PLU Code column (the fixed column the rows are known by)
// marks its cell as a click in any other column does, and the mark moves on
// with the next click.
TEST_P(PluWindows, AClickInThePluCodeColumnMarksItsCell)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    form_->activateWindow();
    const int row = rowHolding(grid, 1, QString::fromStdString(code(20)));
    const int price = columnHeaded(grid, QLatin1String(GetParam().price));
    ASSERT_GT(row, 0);
    ASSERT_GT(price, 1);
    // The colour a cell shows a little inside its top left corner.
    auto shade = [&](int col) {
        const QRect r = grid->CellRect(col, row);
        const QImage shot = grid->grab().toImage();
        return shot.pixelColor((r.topLeft() + QPoint(2, 2)) * shot.devicePixelRatio());
    };
    const QColor mark = grid->palette().color(QPalette::Highlight);
    for (int col : {1, price, 1}) {
        SCOPED_TRACE(col);
        grid->scrollTo(grid->model()->index(row - grid->FixedRows(), col));
        QApplication::processEvents();
        // The click goes to whatever shows at the cell, as a real one does.
        const QPoint at = grid->CellRect(col, row).center();
        QWidget *under = grid->childAt(at);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(grid, at));
        QApplication::processEvents();
        EXPECT_EQ(grid->Col(), col);
        EXPECT_EQ(grid->Row(), row);
        EXPECT_EQ(shade(col), mark) << "the clicked cell";
        EXPECT_NE(shade(col == 1 ? price : 1), mark) << "the other one";
    }
}

// Closing the window with the cell editor still open asks to save the typed
// price, and Yes writes it.
TEST_P(PluWindows, CloseAsksToSaveTheCellBeingTyped)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = jobBytes();
    typeIntoPlu20(grid, GetParam().price, QStringLiteral("34"));
    {
        BoxAnswers yes({QMessageBox::Yes});
        auto *close = plu_->findChild<QToolButton *>(QStringLiteral("CloseBtn"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(yes.done());
        ASSERT_EQ(yes.texts.size(), 1);
        EXPECT_TRUE(yes.texts[0].startsWith(QStringLiteral("Save changes"))) << yes.texts[0].toStdString();
    }
    EXPECT_EQ(activeEditor(*form_), nullptr);
    EXPECT_EQ(jobBytes(), withPlu20(before, GetParam().priceBefore, GetParam().priceTyped));
}

// The add, copy and delete dialogs opened from the window's buttons and
// filled in as a user does, then File Save: the records of the PLUs the
// dialog named change, nothing else of the job does.
TEST_P(PluWindows, AddCopyAndDeleteChangeOnlyTheirPlus)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString price = QLatin1String(GetParam().price);
    const std::string typed = GetParam().priceTyped, untyped = GetParam().priceBefore;
    struct Case {
        const char *what;
        std::function<void()> act;
        std::function<std::string(std::string)> expected;  // of the job before, but for the PLUs added
        std::vector<int> added;
        std::vector<int> sent;       // the PLUs the send file gains
        const char *asks = nullptr;  // the start of the one question answered Yes
    };
    const auto add = [this](int start, int end) {
        fromButton<editors::TEditPluAddForm>(plu_, "NewBtn", [&](editors::TEditPluAddForm *d) {
            clickButton(kid<QRadioButton>(d, end ? "RngRadio" : "SngRadio"));
            typeInto(kid<QLineEdit>(d, "PluCdSt"), QString::number(start));
            if (end)
                typeInto(kid<QLineEdit>(d, "PluCdEd"), QString::number(end));
            QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        });
    };
    const Case cases[] = {
        {"a single PLU", [&] { add(25, 0); }, [](std::string job) { return job; }, {25}, {25}},
        {"a range of PLUs", [&] { add(101, 103); }, [](std::string job) { return job; }, {101, 102, 103}, {101, 102, 103}},
        {"the price of PLU 20 copied onto PLUs 30 to 50",
         [&] {
             // 34 typed into PLU 20's price, Enter, back to the price cell: the
             // copy dialog offers that field ticked.
             typeIntoPlu20(grid, GetParam().price, QStringLiteral("34"));
             pressKey(Qt::Key_Return);
             pressKey(Qt::Key_Left);
             fromButton<editors::TEditPluCopyForm>(plu_, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
                 clickButton(kid<QRadioButton>(d, "RngRadio"));
                 chooseCode(kid<QComboBox>(d, "PluStCb"), 30);
                 chooseCode(kid<QComboBox>(d, "PluEdCb"), 50);
                 EXPECT_TRUE(fieldTicked(d, price));
                 QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
                 EXPECT_FALSE(d->isVisible());
             });
         },
         [&](std::string job) {
             for (int n : {20, 30, 40, 50})
                 job = withPlu(job, n, untyped, typed);
             return job;
         },
         {},
         {20, 30, 40, 50}},
        {"PLUs 70 to 90 deleted",
         [&] {
             fromButton<editors::TEditPluCopyForm>(plu_, "DelBtn", [&](editors::TEditPluCopyForm *d) {
                 clickButton(kid<QRadioButton>(d, "RngRadio"));
                 chooseCode(kid<QComboBox>(d, "PluStCb"), 70);
                 chooseCode(kid<QComboBox>(d, "PluEdCb"), 90);
                 QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
                 EXPECT_FALSE(d->isVisible());
             });
         },
         [&](const std::string &job) { return withoutPlus(job, {70, 80, 90}); },
         {},
         {70, 80, 90},
         "Do you delete"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = jobBytes();
        {
            AnyBox boxes;
            c.act();
            ASSERT_EQ(boxes.texts.size(), c.asks ? 1 : 0) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
            if (c.asks) {
                EXPECT_TRUE(boxes.texts[0].startsWith(QLatin1String(c.asks))) << boxes.texts[0].toStdString();
            }
        }
        const std::string sentBefore = sendBytes();
        save();
        const std::string after = jobBytes();
        expectSameJob(withoutPlus(after, c.added), c.expected(before));
        for (int n : c.added)
            EXPECT_NE(after.find("\n" + std::string(GetParam().record, 4) + ":R" + code(n) + "\t"), std::string::npos) << n;
        // The send file gains the records of those PLUs as the job now holds
        // them, or a deleted PLU's delete line, and nothing else.
        const std::string sent = sendBytes();
        ASSERT_EQ(sent.compare(0, sentBefore.size(), sentBefore), 0);
        std::set<int> plus;
        for (const std::string &l : common::SplitLines(sent.substr(sentBefore.size()))) {
            ASSERT_GE(l.size(), 6u + std::size_t(GetParam().codeWidth)) << l;
            const bool deleted = l.compare(4, 2, ":V") == 0;
            EXPECT_TRUE(deleted || after.find("\n" + l + "\r\n") != std::string::npos) << l;
            plus.insert(std::stoi(l.substr(6, std::size_t(GetParam().codeWidth))));
        }
        EXPECT_EQ(plus, std::set<int>(c.sent.begin(), c.sent.end()));
    }
    EXPECT_EQ(gridCodes(grid), gridCodes({10, 20, 25, 30, 40, 50, 60, 100, 101, 102, 103}));
}

// PLU Copy opened while the cell editor still holds a number typed into a
// group cell (never left, so never finished): the copies are saved in the
// field's own width as the typed PLU is, and the job converts for sending.
TEST_P(PluWindows, CopyOfAGroupStillBeingTypedSavesTheFieldsWidth)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const bool classic = GetParam().codeWidth == 6;
    const std::string before = jobBytes();
    typeIntoPlu20(grid, classic ? "GB" : "Grp", QStringLiteral("6"));
    {
        NoBoxes none;
        fromButton<editors::TEditPluCopyForm>(plu_, "PluCopyBtn", [&](editors::TEditPluCopyForm *d) {
            clickButton(kid<QRadioButton>(d, "RngRadio"));
            chooseCode(kid<QComboBox>(d, "PluStCb"), 40);
            chooseCode(kid<QComboBox>(d, "PluEdCb"), 40);
            QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
            EXPECT_FALSE(d->isVisible());
        });
        EXPECT_EQ(none.texts, QStringList());
    }
    save();
    const std::string six = classic ? "\tL00/06\t" : "\tL0006/\t";
    expectSameJob(jobBytes(), withPlu(withPlu20(before, GetParam().groupBefore, six), 40, GetParam().groupBefore, six));
    EXPECT_TRUE(testing_support::JobIsSendable(path(QLatin1String(GetParam().job))));
}

// A PLU added between others takes its place in code order at once, and a
// column the user widened keeps its width through the add and a delete.
TEST_P(PluWindows, AnAddedPluTakesItsPlaceAndColumnsKeepTheirWidths)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    // The price column's right border dragged 60 pixels to the right.
    const int col = columnHeaded(grid, QLatin1String(GetParam().price));
    ASSERT_GT(col, 2);
    QHeaderView *header = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, col));
    QApplication::processEvents();
    const int width = header->sectionSize(col);
    const QPoint border(header->sectionViewportPosition(col) + width - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(header->viewport(), border + QPoint(30, 0));
    QTest::mouseMove(header->viewport(), border + QPoint(60, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(60, 0));
    ASSERT_EQ(header->sectionSize(col), width + 60);
    // The dialog opens with the focus in the code field: a code typed at once goes there.
    fromButton<editors::TEditPluAddForm>(plu_, "NewBtn", [&](editors::TEditPluAddForm *d) {
        EXPECT_TRUE(kid<QRadioButton>(d, "SngRadio")->isChecked());
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QStringLiteral("25"));
        EXPECT_EQ(kid<QLineEdit>(d, "PluCdSt")->text(), QStringLiteral("25"));
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    QStringList codes;
    for (int row = 1; row < grid->RowCount(); ++row)
        codes << grid->Cells(1, row);
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(codes, sorted);
    EXPECT_EQ(grid->Cells(1, grid->Row()).toStdString(), code(25));
    EXPECT_EQ(header->sectionSize(col), width + 60);
    fromButton<editors::TEditPluCopyForm>(plu_, "DelBtn", [&](editors::TEditPluCopyForm *d) {
        clickButton(kid<QRadioButton>(d, "SngRadio"));
        chooseCode(kid<QComboBox>(d, "PluStCb"), 25);
        BoxAnswers yes({QMessageBox::Yes});
        QTest::mouseClick(kid<QPushButton>(d, "OkBtn"), Qt::LeftButton);
    });
    EXPECT_EQ(rowHolding(grid, 1, QString::fromStdString(code(25))), -1);
    EXPECT_EQ(header->sectionSize(col), width + 60);
}

// The list filter on group 1 shows that group's PLUs alone; a price typed
// into one of them reaches that PLU's record when the filter goes off and
// the job is saved.
TEST_P(PluWindows, TheListFilterShowsAGroupsPlusAndTheirEditsReachTheirRecords)
{
    controls::TStringGridEx *grid = openPlu({[this](std::string &job) {
                                                 for (int n : {30, 50})
                                                     job = withPlu(job, n, GetParam().groupBefore, GetParam().groupOne);
                                             },
                                             {}});
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string before = jobBytes();
    auto *filter = kid<QCheckBox>(plu_, "SetCheckBox");
    ASSERT_NE(filter, nullptr);
    clickButton(filter);
    auto *group = kid<QRadioButton>(plu_, GetParam().groupRadio);
    ASSERT_NE(group, nullptr);
    if (!group->isChecked())
        clickButton(group);
    chooseEntry(kid<QComboBox>(plu_, GetParam().groupCombo), 1);
    EXPECT_EQ(gridCodes(grid), gridCodes({30, 50}));
    typeIntoPlu(grid, 50, GetParam().price, QStringLiteral("34"));
    clickButton(filter);
    EXPECT_EQ(gridCodes(grid), gridCodes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    save();
    expectSameJob(jobBytes(), withPlu(before, 50, GetParam().priceBefore, GetParam().priceTyped));
}

// Excel Export to a workbook named in the file dialog, then Excel Import of
// that workbook with every column paired, then File Save: every file of the
// job stays byte-identical but for the workbook's folder the settings keep
// for the file dialogs.
TEST_P(PluWindows, AnExportedWorkbookImportedBackLeavesTheJobByteIdentical)
{
    controls::TStringGridEx *grid = openPlu();
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::map<QString, std::string> before = jobFiles();
    const QString book = path(QStringLiteral("plu.xlsx"));
    {
        FileDialogAnswer name(book);
        NoBoxes none;
        QTest::mouseClick(kid<QToolButton>(plu_, "ExportBtn"), Qt::LeftButton);
        EXPECT_TRUE(name.done());
        EXPECT_EQ(none.texts, QStringList());
    }
    ASSERT_TRUE(QFileInfo::exists(book));
    {
        FileDialogAnswer name(book);
        MatchingAnswer matching;
        AnyBox boxes;
        QTest::mouseClick(kid<QToolButton>(plu_, "ImportBtn"), Qt::LeftButton);
        EXPECT_TRUE(name.done());
        EXPECT_TRUE(matching.done());
        // Every column paired and no cell refused: no question, no report.
        EXPECT_EQ(boxes.texts.size(), 0) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(gridCodes(grid), gridCodes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    save();
    const std::map<QString, std::string> after = jobFiles();
    QStringList changed;
    for (const auto &[name, bytes] : after)
        if (!before.count(name) || before.at(name) != bytes)
            changed << name;
    for (const auto &[name, bytes] : before)
        if (!after.count(name))
            changed << name;
    EXPECT_EQ(changed.join(QLatin1Char(' ')).toStdString(), "");
    for (const QString &name : changed)
        expectSameJob(after.count(name) ? after.at(name) : "", before.count(name) ? before.at(name) : "");
}

// A pending file that ends in a line cut short (PLU 30 renamed, the save
// ended 60 bytes into its line by a crash): the open names the line and takes
// it off, so Ctrl+S leaves the job as it was; one found at a save is named the
// same way and only the window's edit reaches the job and its send file.
TEST_P(PluWindows, APendingLineCutShortIsNamedAndNeverMerged)
{
    std::string record30 = GetParam().record;
    record30.replace(record30.size() - 3, 2, "30");
    const QString mod = QString::fromLatin1(GetParam().job).section(QLatin1Char('.'), 0, 0) + QStringLiteral(".mod");
    std::string cut;
    SampleEdits edits;
    edits.job = [&](std::string &bytes) {
        std::string line = lineOf(bytes, record30);
        const std::size_t name = line.find("\tN");
        ASSERT_NE(name, std::string::npos);
        line.replace(name + 2, 5, "PLU X");
        cut = line.substr(0, std::min<std::size_t>(60, line.size() - 3));
        writeFile(mod, cut);
    };
    BoxAnswers atOpen({QMessageBox::Ok});
    controls::TStringGridEx *grid = openPlu(edits);
    if (!grid)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(atOpen.done());
    // Named by its file and length; its tabs, as every control character, escaped.
    const QString head = QStringLiteral("Pending lines that were cut short (a save that did not finish) were left "
                                        "out of the job and the send file:\n");
    const QString named = head + QDir::toNativeSeparators(path(mod)) + QStringLiteral(" (%1 bytes): ").arg(cut.size())
                          + QString::fromStdString(cut).replace(QLatin1Char('\t'), QStringLiteral("\\x09"));
    EXPECT_EQ(atOpen.texts.value(0), named);
    EXPECT_FALSE(QFile::exists(path(mod)));
    expectCtrlSLeavesTheJob(jobFiles());

    const std::string before = jobBytes();
    typeIntoPlu20(grid, "PLU Name", QStringLiteral("ANNA"));
    pressKey(Qt::Key_Return);
    writeFile(mod, cut);
    BoxAnswers atSave({QMessageBox::Ok});
    pressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(atSave.done());
    EXPECT_EQ(atSave.texts.value(0), named);
    const std::string after = jobBytes();
    EXPECT_EQ(lineOf(after, record30), lineOf(before, record30));
    EXPECT_NE(lineOf(after, GetParam().record).find("ANNA"), std::string::npos);
    EXPECT_EQ(sendBytes().find(record30), std::string::npos);
    EXPECT_NE(sendBytes().find(GetParam().record), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(mod)));

    // A damaged pending file (NULs, binary bytes, no line end): its length and a
    // short excerpt with every control character escaped, never the raw bytes.
    const std::string damaged = std::string(70, '\0') + "\x01\x1b" + std::string(10, 'A');
    typeIntoPlu20(grid, "PLU Name", QStringLiteral("BERT"));
    pressKey(Qt::Key_Return);
    writeFile(mod, damaged);
    BoxAnswers atDamaged({QMessageBox::Ok});
    pressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(atDamaged.done());
    QString nuls;
    for (int i = 0; i < 60; ++i)
        nuls += QStringLiteral("\\x00");
    EXPECT_EQ(atDamaged.texts.value(0),
              head + QDir::toNativeSeparators(path(mod)) + QStringLiteral(" (82 bytes): ") + nuls + QStringLiteral("..."));
    EXPECT_NE(lineOf(jobBytes(), GetParam().record).find("BERT"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PluWindows,
    ::testing::Values(PluSample{"ORV101.EDF", "C.EDF", "000020", "9001:R000020\t", "1st Price", "\tP000000/000000",
                                "\tP000034/000000", 6, "\tL00/00\t", "\tL01/00\t", "PluGARoundBtn", "PluGroupACb",
                                "Price1Edt", 6},
                      PluSample{"ORVK203.EDF", "K.EDF", "00000000000020", "9010:R00000000000020\t", "Std Prices 1",
                                "\tP00000000/00000000/", "\tP00000034/00000000/", 14, "\tL0000/\t", "\tL0001/\t",
                                "PluGRoundBtn", "PluGroupCb", "PriceEdt11", 8}),
    [](const ::testing::TestParamInfo<PluSample> &info) {
        return std::string(info.param.sample).substr(0, std::string(info.param.sample).find('.'));
    });

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// A job that holds more PLUs than the memory its model gives (the large
// register's memory of 2 PLUs, three PLUs in the job): the PLU window's
// Information tab says none are left, never a negative count.
TEST_F(EditorWindows, TheInformationTabNeverCountsNegativeRestPlus)
{
    SampleEdits small;
    small.para = [](std::string &pam) {
        const std::size_t at = pam.find("%2000,0_500");
        ASSERT_NE(at, std::string::npos);
        pam.replace(at, 11, "%2000,0_2");
    };
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("SMALL.EDF"), small);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QStringList said;
    for (QLabel *l : plu->findChildren<QLabel *>())
        if (l->objectName().startsWith(QLatin1String("InfoLb")))
            said << l->text();
    ASSERT_FALSE(said.isEmpty());
    const QString all = said.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QLatin1String("Total number of PLUs : 2"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("Number of rest PLUs : 0"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1Char('-'))) << all.toStdString();
    closeEditorWindows(*f);
}

}  // namespace
}  // namespace apptest
