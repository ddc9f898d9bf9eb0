// The media, group and location editors on copies of the sample models.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/masters/attendform.h"
#include "editors/masters/groupform.h"
#include "editors/masters/jobform.h"
#include "editors/masters/mediaform.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDateEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using common::ui::DialogService;
using editors::TEditGroupForm;
using editors::TEditMediaForm;
using namespace edtest;

namespace {

// Checks how a typed stock change turns into the field that is sent. The large form has no
// separator and puts the sign after a leading 0, so +2.500 becomes 0+2500; an unsigned 3.000 is
// padded to 003000. The other form keeps the separator and turns the sign round, with an unsigned
// number taken as positive. Zero passes through unchanged in both.
TEST(MasterCore, GroupStockValues)
{
    struct Case {
        const char* cell;
        int count;
        bool large;
        const char* written;
    } cases[] = {
        {"+2.500", 6, true, "0+2500"},
        {"-1.250", 6, true, "0-1250"},
        {"3.000", 6, true, "003000"},
        {"+0.000", 6, true, "+0.000"},  // zero: as entered
        {"+2.500", 6, false, "-2.500"},
        {"-2.500", 6, false, "+2.500"},
        {"2.500", 6, false, "-2.500"},
        {"+0.000", 6, false, "+0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvik::GroupStockValue(c.cell, c.count, c.large, '.'), c.written) << c.cell << " " << c.large;
    // A comma typed as the separator is written as ".".
    EXPECT_EQ(orvik::GroupStockValue("+2,500", 6, false, ','), "-2.500");
    // In the large form the comma is dropped just as a point is, so the result is the same as for
    // "+2.500".
    EXPECT_EQ(orvik::GroupStockValue("+2,500", 6, true, ','), "0+2500");
}

// Lets a test choose the record layout, the column order and the job lines for one code, then
// drive the editor much as a user would. openWith comes first in a test, as it prepares the sample
// and opens the job; the other helpers act on a window that is already open.
class MasterGroupTest : public EditorsFixture {
protected:
    // A sample model with the descriptor of code replaced by layout (count
    // records) and the column-order option set, the job holding lines as
    // that code's block.
    QString openWith(int model, int code, const std::string& layout, int option, const std::string& order,
                     const std::vector<std::string>& lines, int count = 10,
                     const QString& name = QStringLiteral("job.edf"))
    {
        // Codes are padded to four digits here and in the job prefix, so 416 looks for "#0416,"
        // and "0416:". Without the padding neither line would be found.
        const std::string descriptor = "#" + orvik::ZeroPadDigits(std::to_string(code), 4) + ",";
        const std::string opt = "%" + std::to_string(option) + ",";
        // The callback gets the sample's lines by reference and rewrites them in place. A model
        // that lacks the descriptor or the option line does not gain one.
        useSample(model, [&](std::string& l) {
            if (l.rfind(descriptor, 0) == 0)
                l = descriptor + "1,0,24," + std::to_string(count) + "," + layout;
            else if (l.rfind(opt, 0) == 0)
                l = opt + order;
        });
        const std::string prefix = orvik::ZeroPadDigits(std::to_string(code), 4) + ":";
        std::vector<std::string> job;
        bool placed = false;
        for (const std::string& l : sampleLines(model)) {
            // As with the flags, the new block takes the place of the first old line and the other
            // old lines go. An empty block therefore removes the code from the job.
            if (l.rfind(prefix, 0) == 0) {
                if (!placed)
                    job.insert(job.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            job.push_back(l);
        }
        // A sample without records of this code gets the block at its end.
        if (!placed)
            job.insert(job.end(), lines.begin(), lines.end());
        return openSampleJob(model, job, name);
    }
    template <typename T> T* openAs(const char* templ) { return qobject_cast<T*>(open(QString::fromLatin1(templ))); }
    // The entry of a template in the Edit menu or one of its submenus.
    QAction* editor(const QString& templ)
    {
        // Held in a std::function because the lambda has to call itself to go down into submenus.
        std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
            for (QAction* a : menu->actions()) {
                if (auto* e = qobject_cast<job::TActionA*>(a); e && e->SrcName == templ)
                    return a;
                if (a->menu())
                    if (QAction* hit = find(a->menu()))
                        return hit;
            }
            return nullptr;
        };
        if (QAction* a = find(editMenu_))
            return a;
        ADD_FAILURE() << templ.toStdString() << " not in the Edit menu";
        // A caller triggers the result at once. The failure is already recorded, so an action that
        // does nothing is returned in place of null and the test can report it without crashing.
        // It is static so that the pointer outlives the call.
        static QAction none;
        return &none;
    }
    // Clicks a data row's first shown cell in the grid (the model has no
    // heading row: data row r is its row r - 1).
    void clickRow(editors::EditorFrame* w, int r)
    {
        controls::TStringGridEx* g = grid(w);
        QModelIndex at;
        // A hidden column has an empty rectangle, so the search stops at the first column that can
        // really be clicked.
        for (int c = 0; c < g->model()->columnCount() && !at.isValid(); ++c)
            if (!g->visualRect(g->model()->index(r - 1, c)).isEmpty())
                at = g->model()->index(r - 1, c);
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(at.isValid());
        g->scrollTo(at);
        // The rectangle is asked for again because scrolling may have moved the cell.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    }
    controls::TStringGridEx* grid(editors::EditorFrame* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    std::vector<std::string> row(editors::EditorFrame* w, int r)
    {
        std::vector<std::string> out;
        // Column 0 is the number column and is left out, so expected rows begin with the first
        // field.
        for (int c = 1; c < grid(w)->ColCount(); ++c)
            out.push_back(grid(w)->CellBytes(c, r));
        return out;
    }
    void select(editors::EditorFrame* w, int r)
    {
        grid(w)->FocusCell(1, r);
        grid(w)->OnClick();
    }
    void typeInto(QLineEdit* e, const QString& keys)
    {
        e->setFocus();
        // The first key replaces the selected text. With no keys at all the old text stays,
        // selected.
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
};

// ---- media -----------------------------------------------------------------------

TEST_F(MasterGroupTest, MediaFlagsAreNormalisedAndWrittenBackInFull)
{
    // The layout has room for three flags of two digits, while the line gives one flag of a single
    // digit.
    const QString job = openWith(101, 5001, "N1_8:F3_2:", 1103, "NF", {"5001:1/NCASH    \tFa"});
    auto* w = openAs<TEditMediaForm>("AEdit_Media");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Media"));
    // The digit a is filled up to 0A and the two absent flags read as 00.
    EXPECT_EQ(row(w, 1), (std::vector<std::string>{"CASH    ", "0A", "00", "00"}));
    EXPECT_EQ(child<QTabBar>(w, "MediaFlag")->count(), 3);
    EXPECT_EQ(child<QTabBar>(w, "MediaFlag")->tabText(0), QStringLiteral("MF-1"));
    typeInto(child<controls::TEcrNameEdit>(w, "MdaNameEdt"), QStringLiteral("CASH1"));
    jobs_->File_Save();
    // Only the name was edited, yet the saved record has all three flags, each closed by a slash,
    // and the name filled up to its eight characters.
    EXPECT_EQ(linesOf(job, "5001:"), (std::vector<std::string>{"5001:1/NCASH1   \tF0A/00/00/"}));
    // The list holds the name without its padding, after a first entry of dashes. Record 1 is
    // therefore at index 1.
    EXPECT_EQ(orvik::jobTables().Lists.MediaNameList.items, (std::vector<std::string>{"----------", "CASH1"}));
}

TEST_F(MasterGroupTest, MediaExchangeRateTakesSixDecimalsWithoutTheOption)
{
    const QString job = openWith(101, 5001, "N1_8:J1_7:", 1103, "NJ", {"5001:1/NFC      \tJ1000000"});
    ASSERT_TRUE(orvik::GetParaText(1301).empty());
    auto* w = openAs<TEditMediaForm>("AEdit_Media");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RateDecimals(), 6);
    // Seven digits with six decimals: 1000000 reads as 1.000000. The decimal point exists only on
    // screen.
    EXPECT_EQ(child<controls::TVornNumericEdit>(w, "MdaFcEdt")->text(), QStringLiteral("1.000000"));
    EXPECT_EQ(grid(w)->Cells(2, 0), QStringLiteral("F.C. Rate"));
    typeInto(child<controls::TEcrNameEdit>(w, "MdaNameEdt"), QStringLiteral("FC2"));
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "5001:"), (std::vector<std::string>{"5001:1/NFC2     \tJ1000000"}));
    // The sample model 150 sets the decimals.
    jobs_->AFile_CloseExecute();
    // The check calls RateDecimalsOption without opening an editor, so the 4 depends only on the
    // job that is open now.
    openSampleJob(150, sampleLines(150), QStringLiteral("m150.edf"));
    EXPECT_EQ(TEditMediaForm::RateDecimalsOption(), 4);
}

// Types into a numeric edit as a user does: a click, every digit selected,
// the keys, Tab out.
void typeNumber(controls::TVornNumericEdit* e, const QString& keys)
{
    QTest::mouseClick(e, Qt::LeftButton);
    // The click sets the caret and drops any selection, so the text is selected after it;
    // otherwise the keys would go into the old number.
    e->selectAll();
    QTest::keyClicks(e, keys);
    // Leaving the box ends the entry, so the tests read the finished text and not a half-typed
    // one.
    QTest::keyClick(e, Qt::Key_Tab);
}

// The field of a letter in a record line ("" when the line lacks it).
std::string fieldOf(const std::string& line, char letter)
{
    // Fields are parted by tabs and the first one that starts with the letter wins, so 'J' in
    // "5001:1/NMEDIA 1\tJ500000" gives "500000". In a line without a slash the search covers the
    // whole line, because npos + 1 is 0.
    const size_t slash = line.find('/');
    for (const QByteArray& f : QByteArray::fromStdString(line.substr(slash + 1)).split('\t'))
        if (!f.isEmpty() && f[0] == letter)
            return f.mid(1).toStdString();
    return {};
}

TEST_F(MasterGroupTest, MediaRateAndTenderAmountAreWrittenAsShown)
{
    // The 203 layout J1_6 without option 1301 (six decimals: at most
    // 0.999999), and a layout of seven rate digits (9.999999).
    struct Case {
        const char* keys;
        const char* shown;
        const char* written;
    };
    // The width decides how many whole digits fit beside six decimals. With six digits there are
    // none, so 1.5 is shown as 0.500000. With seven there is one, so 12.5 loses its 2 and is shown
    // as 1.500000.
    struct Layout {
        const char* name;
        int width;
        std::vector<Case> cases;
    } layouts[] = {
        {"J1_6", 6, {{"1.5", "0.500000", "500000"}, {"12", "0.000000", "000000"}, {"0.5", "0.500000", "500000"},
                     {".999999", "0.999999", "999999"}}},
        {"J1_7", 7, {{"1.5", "1.500000", "1500000"}, {"12", "1.000000", "1000000"}, {"0.5", "0.500000", "0500000"},
                     {"12.5", "1.500000", "1500000"}}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::vector<std::string> lines;
        // One record per case, all starting from a zero rate and a zero amount, so a value left by
        // one case cannot pass for the result of another.
        for (size_t i = 1; i <= l.cases.size(); ++i)
            lines.push_back("5001:" + std::to_string(i) + "/NMEDIA " + std::to_string(i) + "\tJ"
                            + std::string(size_t(l.width), '0') + "\tP00000000");
        const QString job = openWith(203, 5001, std::string("N16_16:") + l.name + ":P1_8:", 1103, "NJP", lines, 16,
                                     QString::fromLatin1(l.name) + QStringLiteral(".edf"));
        ASSERT_TRUE(orvik::GetParaText(1301).empty());
        editor(QStringLiteral("AEdit_Media"))->trigger();
        // The editor is opened through its menu entry, which returns no window, so the newest one
        // is taken from the list.
        auto* w = qobject_cast<TEditMediaForm*>(jobs_->EditorWindows().back());
        ASSERT_NE(w, nullptr);
        auto* rate = child<controls::TVornNumericEdit>(w, "MdaFcEdt");
        for (size_t i = 0; i < l.cases.size(); ++i) {
            const Case& c = l.cases[i];
            SCOPED_TRACE(c.keys);
            // Case i belongs to data row i + 1, as rows count from 1.
            clickRow(w, int(i) + 1);
            typeNumber(rate, QString::fromLatin1(c.keys));
            EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown));
        }
        jobs_->File_Save();
        const std::vector<std::string> saved = linesOf(job, "5001:");
        ASSERT_EQ(saved.size(), l.cases.size());
        for (size_t i = 0; i < l.cases.size(); ++i) {
            std::string written = fieldOf(saved[i], 'J');
            EXPECT_EQ(written, l.cases[i].written) << l.cases[i].keys;
            // Read back, the written digits are the number shown.
            common::FormatDecimalText(written, 6, w->CodecContext().Separator);
            // The digits written and the text shown must be the same number: 0500000 with six
            // decimals reads 0.500000 again. A dropped leading zero would move the point.
            EXPECT_EQ(written, l.cases[i].shown) << l.cases[i].keys;
        }

        // The tender amount: eight digits with the price's decimals.
        auto* tender = child<controls::TVornNumericEdit>(w, "TendAmtEdt");
        const int decimals = w->CodecContext().PriceDecimals;
        const int whole = 8 - decimals;
        // With no decimals there is no point either, so the fraction is empty. With two decimals
        // the largest amount is 999999.99.
        const QString fraction = decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('9')) : QString();
        const QString max = QString(whole, QLatin1Char('9')) + fraction;
        clickRow(w, 1);
        typeNumber(tender, max);
        EXPECT_EQ(tender->text(), max);
        // One integer digit too many: the key that would pass the limit is refused.
        clickRow(w, 2);
        typeNumber(tender, QStringLiteral("1") + max);
        // With two decimals the keys are 1999999.99. The seventh whole digit is refused while the
        // point and the decimals still go in, which leaves 199999.99 and 19999999 in the file.
        EXPECT_EQ(tender->text(), QStringLiteral("1") + QString(whole - 1, QLatin1Char('9')) + fraction);
        jobs_->File_Save();
        EXPECT_EQ(fieldOf(linesOf(job, "5001:")[0], 'P'), "99999999");
        EXPECT_EQ(fieldOf(linesOf(job, "5001:")[1], 'P'), "19999999");
        // The job is closed before the next layout, so that the next round starts with its own job
        // and windows.
        jobs_->AFile_CloseExecute();
    }
}

TEST_F(MasterGroupTest, MediaSymbolDropsWhatTheRegisterLacks)
{
    const QString job = openWith(101, 5001, "N1_8:M1_4:", 1103, "NM", {"5001:1/NCASH    \t$   "});
    auto* w = openAs<TEditMediaForm>("AEdit_Media");
    ASSERT_NE(w, nullptr);
    // The table begins at the blank, character 32, so '#' is entry 3. Marking it as absent makes
    // the edit refuse it whatever the model has.
    orvik::jobTables().Chars.EcrCharTable[size_t('#' - 32)] = orvik::kEcrCharNone;
    auto* sym = child<controls::TEcrNameEdit>(w, "MdaSymEdt");
    // Starts the count of beeps afresh, so those found below come from the typing.
    DialogService::clearScript();
    typeInto(sym, QStringLiteral("E#"));
    EXPECT_GE(DialogService::beeps(), 1);
    // Only the refused character is lost; the E before it stays.
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "E");
    jobs_->File_Save();
    // The symbol is filled up to the four characters its layout asks for.
    EXPECT_EQ(linesOf(job, "5001:"), (std::vector<std::string>{"5001:1/NCASH    \tME   "}));
}

TEST_F(MasterGroupTest, LocalCurrencyMediaTakesItsOwnFlagTexts)
{
    openWith(101, 5001, "N1_8:F1_2:", 1103, "NF",
             {"5001:1/NONE     \tF00/", "5001:2/NTWO     \tF00/", "5001:3/NTHREE   \tF00/"});
    // Set before the editor opens, so that row 2 is the local currency from the start.
    orvik::jobTables().LocalCurrencyMedia = 2;
    auto* w = openAs<TEditMediaForm>("AEdit_Media");
    ASSERT_NE(w, nullptr);
    auto* flags = child<QListWidget>(w, "MdaFlag");
    const QString other = flags->item(0)->text();
    select(w, 2);
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("a,Print receipt"));
    EXPECT_NE(other, flags->item(0)->text());
    select(w, 1);
    // Leaving the local currency media has to bring the common texts back, so the first item is
    // compared with what it showed at the beginning.
    EXPECT_EQ(flags->item(0)->text(), other);
    // Between two other media nothing is read again.
    flags->item(0)->setText(QStringLiteral("marker"));
    select(w, 3);
    // The marker is not a text from any section. Had the texts been loaded again on the way from
    // row 1 to row 3, it would have been overwritten.
    EXPECT_EQ(flags->item(0)->text(), QStringLiteral("marker"));
}

// ---- groups --------------------------------------------------------------------

TEST_F(MasterGroupTest, LargeRegisterStockIsSentOnce)
{
    const QString job = openWith(220, 8001, "N1_8:F1_2:L1_2:S6_6:", 1101, "NFLS", {"8001:1/NFOOD\tF00/\tL02\tS"});
    auto* w = openAs<TEditGroupForm>("AEdit_GroupA");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->TakesStock());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Group-A / Group"));
    auto* stock = child<QLineEdit>(w, "StockEdit");
    EXPECT_TRUE(stock->text().isEmpty());
    // The amount is typed in a separate panel, and the button pressed there decides the sign. The
    // button also hides the panel and puts +2.500 into the read-out, with three decimals made from
    // the 2.5 typed.
    w->StockEditClick();
    EXPECT_FALSE(child<QWidget>(w, "StockEditPanel")->isHidden());
    child<controls::TVornNumericEdit>(w, "StockEEdit")->setText(QStringLiteral("2.5"));
    child<QPushButton>(w, "StockIncBtn")->click();
    EXPECT_TRUE(child<QWidget>(w, "StockEditPanel")->isHidden());
    EXPECT_EQ(stock->text(), QStringLiteral("+2.500"));
    // Stock has a status apart from Edited, because it is a change to send and not a value to
    // keep.
    EXPECT_EQ(w->Status(1), TEditGroupForm::RowStatus::StockEntered);
    // The job file keeps no stock; the send file carries the change.
    const QString sed = job.left(job.size() - 4) + QStringLiteral(".sed");
    jobs_->File_Save();
    // The large form of the value: a leading 0, then the sign, then the digits without a point.
    EXPECT_EQ(linesOf(sed, "8001:").back(), "8001:1/NFOOD\tF00/\tL02\tS0+2500");
    // The saved job record loses the whole stock field, even the empty S it was read with.
    EXPECT_EQ(linesOf(job, "8001:"), (std::vector<std::string>{"8001:1/NFOOD\tF00/\tL02"}));
    EXPECT_EQ(w->Status(1), TEditGroupForm::RowStatus::Unchanged);
    typeInto(child<controls::TEcrNameEdit>(w, "GrpNameEdt"), QStringLiteral("FOOD2"));
    EXPECT_EQ(w->Status(1), TEditGroupForm::RowStatus::Edited);
    jobs_->File_Save();
    // The later name change sends the record again with an empty S. Carrying the 2.500 along would
    // count the same stock a second time.
    EXPECT_EQ(linesOf(sed, "8001:").back(), "8001:1/NFOOD2\tF00/\tL02\tS");
    const orvik::DataLists& lists = orvik::jobTables().Lists;
    EXPECT_EQ(lists.GroupANameList.items, (std::vector<std::string>{"----------", "FOOD2"}));
    EXPECT_EQ(lists.GroupAList2.items, lists.GroupANameList.items);
}

TEST_F(MasterGroupTest, StockAlertKeepsItsDecimals)
{
    const QString job = openWith(101, 8001, "N1_8:Z2_7:", 1101, "NZ", {"8001:1/NA\tZ0000000"});
    auto* w = openAs<TEditGroupForm>("AEdit_GroupA");
    ASSERT_NE(w, nullptr);
    // On this model a stock entry is allowed only if option 1180 holds.
    EXPECT_FALSE(w->TakesStock() && !orvik::IsParaOption1180());
    auto* alert = child<controls::TVornNumericEdit>(w, "StockAEdit");
    EXPECT_EQ(alert->Decimals(), 2);
    typeInto(alert, QStringLiteral("12.5"));
    jobs_->File_Save();
    // 12.5 is filled up to two decimals, then written without the point in seven digits: 0001250.
    EXPECT_EQ(linesOf(job, "8001:"), (std::vector<std::string>{"8001:1/NA\tZ0001250"}));
    w->close();
    // Lets the close run its course, so that the next call opens a new editor which reads the
    // saved record.
    QCoreApplication::processEvents();
    w = openAs<TEditGroupForm>("AEdit_GroupA");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "12.50");
    alert = child<controls::TVornNumericEdit>(w, "StockAEdit");
    // 80000 would fit into seven digits with two decimals, but the edit does not take it and falls
    // back to 0.
    alert->setValue(80000);
    EXPECT_EQ(alert->Value(), 0.0);
}

TEST_F(MasterGroupTest, GroupBFlagsWithoutTextsStayAsRead)
{
    const QString job = openWith(101, 8002, "N1_8:F1_2:", 1101, "NF", {"8002:1/NDRINK\tF5A/"});
    auto* w = openAs<TEditGroupForm>("AEdit_GroupB");
    ASSERT_NE(w, nullptr);
    auto* flags = child<QListWidget>(w, "ClkFlag");
    // A bit without a text is shown as its letter and a point.
    EXPECT_EQ(flags->item(1)->text(), QStringLiteral("b."));
    // Turns every tick round. If the ticks counted, 5A would become A5 and the record would be
    // changed.
    for (int k = 0; k < 8; ++k)
        flags->item(k)->setCheckState(flags->item(k)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    w->FlagClickCheck();
    EXPECT_FALSE(w->Modified());
    typeInto(child<controls::TEcrNameEdit>(w, "GrpNameEdt"), QStringLiteral("DRINKS"));
    jobs_->File_Save();
    // The name change writes the record again, and the flags go out just as they came in.
    EXPECT_EQ(linesOf(job, "8002:"), (std::vector<std::string>{"8002:1/NDRINKS\tF5A/"}));
    // No stock field on a classic model.
    EXPECT_EQ(orvik::jobTables().Lists.GroupBNameList.items, (std::vector<std::string>{"----------", "DRINKS"}));
}

TEST_F(MasterGroupTest, LocationsWithoutLayoutAreBareNames)
{
    const QString job = openWith(220, 416, "", 1101, "NFLQZ", {"0416:1/LOBBY", "0416:2/BAR"});
    auto* w = openAs<TEditGroupForm>("AEdit_Locations");
    ASSERT_NE(w, nullptr);
    // With no layout there is only the number column and the name column, whatever the
    // column-order option says.
    EXPECT_EQ(grid(w)->ColCount(), 2);
    EXPECT_EQ(grid(w)->Cells(1, 0), QStringLiteral("Location Name"));
    EXPECT_EQ(row(w, 2), (std::vector<std::string>{"BAR"}));
    select(w, 2);
    auto* name = child<controls::TEcrNameEdit>(w, "GrpNameEdt");
    typeInto(name, QStringLiteral("TERRACE"));
    // These keys follow the text already typed, as nothing is selected now. The name stops at 16
    // characters: seven of TERRACE and nine digits.
    QTest::keyClicks(name, QStringLiteral("0123456789X"));
    EXPECT_EQ(name->Bytes(), "TERRACE012345678");
    typeInto(name, QStringLiteral("TERRACE"));
    jobs_->File_Save();
    // The bare form has no N before the name and no padding after it.
    EXPECT_EQ(linesOf(job, "0416:"), (std::vector<std::string>{"0416:1/LOBBY", "0416:2/TERRACE"}));
}

TEST_F(MasterGroupTest, LargeMainGroupsCountFromZeroAndReachTheGroupALinks)
{
    const QString job = openWith(220, 8003, "N1_8:F1_2:", 1101, "NF", {"8003:1/NMEAT\tF00/", "8003:2/NFISH\tF00/"});
    auto* main = openAs<TEditGroupForm>("AEdit_MainGroup");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->MainFromZero());
    // Only the number shown starts at zero. The record behind row 1 is still 8003:1, as the saved
    // lines show.
    EXPECT_EQ(grid(main)->CellBytes(0, 1), "00");
    auto* groupA = openAs<TEditGroupForm>("AEdit_GroupA");
    ASSERT_NE(groupA, nullptr);
    auto* link = child<QComboBox>(groupA, "MainGrpLstCb");
    ASSERT_FALSE(link->isHidden());

    // Both editors are open, so the main group window is made the active one before it is edited.
    // The parent of an editor is its MDI subwindow.
    area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(main->parentWidget()));
    select(main, 2);
    typeInto(child<controls::TEcrNameEdit>(main, "GrpNameEdt"), QStringLiteral("POULTRY"));
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "8003:"), (std::vector<std::string>{"8003:1/NMEAT\tF00/", "8003:2/NPOULTRY\tF00/"}));
    // This list has no entry of dashes. Counting from zero, index 0 is a real group.
    EXPECT_EQ(orvik::jobTables().Lists.MainGroupNameList.items, (std::vector<std::string>{"MEAT", "POULTRY"}));

    area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(groupA->parentWidget()));
    // The link list is looked at once its window is active again and pending events have run. It
    // must show the new name without the editor being opened again.
    QCoreApplication::processEvents();
    ASSERT_GE(link->count(), 2);
    EXPECT_EQ(link->itemText(1), QStringLiteral("POULTRY"));
}

TEST_F(MasterGroupTest, CustomerGroupsStartFromTheInitialData)
{
    const QString job = openWith(220, 8012, "N16_16:F1_2:", 1101, "NF", {});
    auto* w = openAs<TEditGroupForm>("AEdit_CFileGroup");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Customer Group"));
    EXPECT_EQ(w->DataRowCount(), 10);
    // The rows came from the initial data and are not in the job yet, so the editor counts as
    // changed before anything is typed.
    EXPECT_TRUE(w->Modified());
    // The answer is queued before the close, because the question comes up during the click and
    // the test could not answer it then.
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    // Answering Yes writes all ten records, though none of them was touched.
    EXPECT_EQ(linesOf(job, "8012:").size(), 10u);
    EXPECT_EQ(orvik::jobTables().Lists.CustGroupNameList.items.size(), 11u);
}

TEST_F(MasterGroupTest, BadInput)
{
    // A flag value that is not hexadecimal shows and writes 00; without
    // the .PAD the items are "a." to "h.".
    const QString job = openWith(101, 8001, "N1_8:F2_2:", 1101, "NF", {"8001:1/NA\tFZZ/81/"});
    // Removed before the editor opens, as the flag texts come from this file.
    QFile::remove(QString::fromStdString(orvik::PadPathOf(orvik::jobState().ParaPath)));
    auto* w = openAs<TEditGroupForm>("AEdit_GroupA");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(row(w, 1), (std::vector<std::string>{"A", "00", "81"}));
    EXPECT_EQ(child<QListWidget>(w, "ClkFlag")->item(0)->text(), QStringLiteral("a."));
    typeInto(child<controls::TEcrNameEdit>(w, "GrpNameEdt"), QStringLiteral("B"));
    jobs_->File_Save();
    // The unreadable first flag is written as 00, while the good second one keeps its 81.
    EXPECT_EQ(linesOf(job, "8001:"), (std::vector<std::string>{"8001:1/NB\tF00/81/"}));
    jobs_->AFile_CloseExecute();

    // No initial-data file for customer groups: an empty editor that writes nothing.
    const QString empty = openWith(220, 8012, "N16_16:F1_2:", 1101, "NF", {}, 10, QStringLiteral("empty.edf"));
    // Without these files there is nothing to start from, so the editor stays at zero rows instead
    // of ten.
    initFiles_.clear();
    w = openAs<TEditGroupForm>("AEdit_CFileGroup");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DataRowCount(), 0);
    const std::string before = readFile(empty);
    jobs_->File_Save();
    EXPECT_EQ(readFile(empty), before);
}

// ---- grace periods, overtime, stock rates ------------------------------------------

namespace {

// The text of a case is what the box holds just after a key, before it is put right; the caret
// stands behind the new character. In the first case a 1 typed before 08:30 gives 108:30, and the
// digit after the caret is dropped to leave 18:30.
TEST(MasterCore, TimeTyping)
{
    struct Case {
        const char* text;
        int caret;
        const char* fixed;
        int caretAfter;
    } grace[] = {
        {"108:30", 1, "18:30", 1},   // typing over the first hour digit
        {"208:30", 1, "24:00", 1},   // 28 is cut to 24
        {"250:00", 2, "24:00", 3},   // 25 is cut to 24, which forces 00
        {"12:605", 4, "12:59", 5},   // minutes at most 59; the caret leaves the units
        {"09:150", 5, "09:15", 4},
    };
    for (const Case& c : grace) {
        std::string t = c.text;
        int caret = c.caret;
        // The text and the caret are both changed in place, so each case works on copies of its
        // own.
        orvik::FixTimeText(t, caret, ':');
        EXPECT_EQ(t, c.fixed) << c.text;
        EXPECT_EQ(caret, c.caretAfter) << c.text;
    }
    // Overtime counts hours and is not a time of day, so there is no limit of 24. Minutes are
    // still held to 59. A missing hour digit is filled with a 0 on the right, so 2:30 becomes
    // 20:30.
    Case overtime[] = {
        {"912:30", 1, "91:30", 1},   // a third hour digit: the one before ":" goes
        {"99:30", 2, "99:30", 2},    // 99 hours stay
        {"99:30", 3, "99:30", 4},    // the caret steps over ":"
        {"2:30", 0, "20:30", 0},     // an hour digit deleted
        {"99:605", 4, "99:59", 5},   // the minutes limited, the hours kept
        {"48:150", 4, "48:10", 4},
    };
    for (const Case& c : overtime) {
        std::string t = c.text;
        int caret = c.caret;
        orvik::FixOverTimeText(t, caret);
        EXPECT_EQ(t, c.fixed) << c.text;
        EXPECT_EQ(caret, c.caretAfter) << c.text;
    }
    // The cell drops the seconds and the way back adds 00, so 083059 does not come back as it was.
    // A value too short to be a time passes through unchanged.
    EXPECT_EQ(orvik::TimeCellFromValue("083059"), "08:30");
    EXPECT_EQ(orvik::TimeValueFromCell("08:30"), "083000");
    EXPECT_EQ(orvik::TimeCellFromValue("08"), "08");
}

}  // namespace

TEST_F(MasterGroupTest, GracePeriodTimesAreWrittenWithZeroSeconds)
{
    const QString job = openWith(220, 7005, "N1_8:T4_6:", 1101, "NFLQZ",
                                 {"7005:1/NGP1\tT083000/120000/000000/240000/"});
    auto* w = qobject_cast<editors::TEditJobForm*>(open(QStringLiteral("AEdit_GraceP")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Grace Period"));
    EXPECT_EQ(row(w, 1), (std::vector<std::string>{"GP1", "08:30", "12:00", "00:00", "24:00"}));
    EXPECT_EQ(grid(w)->Cells(2, 0), QStringLiteral("Time 1"));
    EXPECT_EQ(grid(w)->Cells(5, 0), QStringLiteral("Time 4"));
    auto* t1 = child<controls::TEcrNameEdit>(w, "JtimeEdt1");
    auto* t2 = child<controls::TEcrNameEdit>(w, "JtimeEdt2");
    EXPECT_EQ(t1->Bytes(), "08:30");
    // Only digits are typed, and the box puts in the separator. The second entry, 2530, runs into
    // the limit on the hour, which also forces the minutes to 00.
    typeInto(t1, QStringLiteral("0915"));
    typeInto(t2, QStringLiteral("2530"));
    EXPECT_EQ(t1->Bytes(), "09:15");
    EXPECT_EQ(t2->Bytes(), "24:00");
    // A dot typed at the separator steps over it; a box emptied by BackSpace
    // takes 7 as the hour, as one emptied by Ctrl+A does.
    auto* t3 = child<controls::TEcrNameEdit>(w, "JtimeEdt3");
    auto* t4 = child<controls::TEcrNameEdit>(w, "JtimeEdt4");
    typeInto(t3, QStringLiteral("07.30"));
    t4->setFocus();
    // The caret goes to the end without selecting anything, so five presses of BackSpace remove
    // the five characters of 24:00 one at a time.
    t4->end(false);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(t4, Qt::Key_Backspace);
    QTest::keyClicks(t4, QStringLiteral("7"));
    EXPECT_EQ(t3->Bytes(), "07:30");
    EXPECT_EQ(t4->Bytes(), "07:00");
    jobs_->File_Save();
    // All four times go out as six digits with 00 seconds, including the two that reached their
    // values by way of a correction.
    EXPECT_EQ(linesOf(job, "7005:"), (std::vector<std::string>{"7005:1/NGP1\tT091500/240000/073000/070000/"}));
    EXPECT_EQ(orvik::jobTables().Lists.GracePeriodNameList.items, (std::vector<std::string>{"----------", "GP1"}));
}

TEST_F(MasterGroupTest, StockRatesShowTheRateBeforeTheUnit)
{
    const QString job = openWith(220, 7010, "N1_4:J1_7:", 1101, "NFLQZ", {"7010:1/NKG\tJ001500"});
    auto* w = qobject_cast<editors::TEditJobForm*>(open(QStringLiteral("AEdit_StockRate")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stock Rate"));
    // The record has the unit first and the rate second; the grid shows them the other way round.
    EXPECT_EQ(row(w, 1), (std::vector<std::string>{"1.500", "KG"}));
    EXPECT_EQ(child<QLabel>(w, "TilRateLb")->text(), QStringLiteral("1.500"));
    typeInto(child<controls::TEcrNameEdit>(w, "UnitEdt"), QString());
    // The call above types nothing and only leaves the text selected, so this is what empties the
    // box.
    child<controls::TEcrNameEdit>(w, "UnitEdt")->del();
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "");
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    // The line's end as the job has it: no TAB after the rate.
    EXPECT_EQ(linesOf(job, "7010:"), (std::vector<std::string>{"7010:1/N \tJ001500"}));
    // An entry is made of the number, the rate and the unit. With the unit gone, the blank before
    // it remains at the end.
    EXPECT_EQ(orvik::jobTables().Lists.StockRateList.items, (std::vector<std::string>{"----------", "01 - 1.500 "}));
}

TEST_F(MasterGroupTest, GracePeriodsStartFromTheInitialData)
{
    const QString job = openWith(220, 7005, "N16_16:T4_4:", 1101, "NFLQZ", {});
    auto* w = qobject_cast<editors::TEditJobForm*>(open(QStringLiteral("AEdit_GraceP")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DataRowCount(), 10);
    // As with customer groups, rows taken from the initial data count as a change, which is why
    // closing asks a question.
    EXPECT_TRUE(w->Modified());
    DialogService::queueButton(QMessageBox::Yes);
    w->CloseBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(linesOf(job, "7005:").size(), 10u);
}

TEST_F(MasterGroupTest, OvertimeFlagClicksCountAsChanges)
{
    const QString job = openWith(220, 7006, "N1_8:T1_6:F1_2:", 1101, "NFLQZ", {"7006:1/NOT\tT480000/\tF00/"});
    auto* w = qobject_cast<editors::TEditJobForm*>(open(QStringLiteral("AEdit_OverTime")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(grid(w)->Cells(2, 0), QStringLiteral("Time"));
    EXPECT_EQ(child<QTabBar>(w, "OverTimeFlag")->tabText(0), QStringLiteral("OF-1"));
    auto* t1 = child<controls::TEcrNameEdit>(w, "JtimeEdt1");
    EXPECT_EQ(t1->Bytes(), "48:00");
    t1->setFocus();
    // Typing at the very start gives 748:00 for a moment. The digit before the colon goes, which
    // leaves 74:00, a value a time of day could not have.
    t1->setCursorPosition(0);
    QTest::keyClicks(t1, QStringLiteral("7"));
    EXPECT_EQ(t1->Bytes(), "74:00");
    w->FlagClickCheck();
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "7006:"), (std::vector<std::string>{"7006:1/NOT\tT740000/\tF00/"}));
    // Saving overtime must not put its names into the grace period list, though the same form
    // serves both. The list is either empty or does not end in OT.
    EXPECT_TRUE(orvik::jobTables().Lists.GracePeriodNameList.items.empty()
                || orvik::jobTables().Lists.GracePeriodNameList.items.back() != "OT");
}

// ---- time and attendance ---------------------------------------------------------

TEST(MasterCore, AttendanceRules)
{
    // The span is in seconds from login to logout: nine and a half hours here, or 34200.
    EXPECT_TRUE(orvik::AttendSpanValid((17 * 60 + 30 - 8 * 60) * 60));  // 08:00 to 17:30
    EXPECT_FALSE(orvik::AttendSpanValid(0));                            // equal
    EXPECT_FALSE(orvik::AttendSpanValid(-60));
    // The longest span allowed is 99 hours and 58 minutes; one minute more is refused.
    EXPECT_TRUE(orvik::AttendSpanValid(((4 * 24 + 3) * 60 + 58) * 60LL));   // 4 d 3 h 58 min
    EXPECT_FALSE(orvik::AttendSpanValid(((4 * 24 + 3) * 60 + 59) * 60LL));  // 4 d 3 h 59 min
    int y = 0, m = 0, d = 0;
    // The two-digit year turns at 80: 79 is read as 2079 and 80 as 1980.
    ASSERT_TRUE(orvik::AttendDate("790101", y, m, d));
    EXPECT_EQ(y, 2079);
    ASSERT_TRUE(orvik::AttendDate("800101", y, m, d));
    EXPECT_EQ(y, 1980);
    // Zeros mean that no date is set, and text is no date either, so both are refused.
    EXPECT_FALSE(orvik::AttendDate("000000", y, m, d));
    EXPECT_FALSE(orvik::AttendDate("ITEM 1", y, m, d));
    struct Status {
        const char* read;
        const char* edited;
    } statuses[] = {{"00", "01"}, {"1A", "1B"}, {"01", "01"}, {"", "01"}, {"zz", "01"}, {"1a", "1B"}};
    // An edit sets the lowest bit and keeps the others, so 1A becomes 1B and 01 stays. An empty or
    // unreadable status becomes 01, and letters come out in upper case.
    for (const Status& s : statuses)
        EXPECT_EQ(orvik::AttendStatusEdited(s.read), s.edited) << s.read;
}

TEST_F(MasterGroupTest, AttendanceCorrectionsKeepTheClerkNumber)
{
    const std::string layout = "C1_2:D1_6:T1_6:E1_6:U1_6:Y1_2:S1_2:";
    const QString job = openWith(220, 5304, layout, 1108, "CDTEUY",
                                 {"5304:1/C3\tD240115\tT080000\tE240115\tU173000\tY5/\tS00"}, 100);
    orvik::NamedList& clerks = orvik::jobTables().Lists.ClerkNameList;
    // The record says C3 and the grid shows a name, so the list is filled before the editor opens.
    // The dashes take index 0, which puts CAROL at 3.
    clerks.items = {"----------", "ANN", "BOB", "CAROL"};
    clerks.made = true;
    auto* w = qobject_cast<editors::TEditTimeAttendForm*>(open(QStringLiteral("AEdit_TimeAttend")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Clerk Time & Attendance"));
    EXPECT_EQ(grid(w)->CellBytes(1, 1), "CAROL");
    EXPECT_EQ(grid(w)->Cells(1, 0), QStringLiteral("  Clerk Name"));
    auto* outDate = child<QDateEdit>(w, "OutDateEdt");
    EXPECT_EQ(outDate->date(), QDate(2024, 1, 15));

    // A logout four days later fails the check: a beep, and the picker back.
    DialogService::clearScript();
    // From 08:00 on the 15th to 17:30 on the 19th is 4 days, 9 hours and 30 minutes, beyond the
    // longest span allowed.
    outDate->setDate(QDate(2024, 1, 19));
    EXPECT_EQ(DialogService::beeps(), 1);
    EXPECT_EQ(outDate->date(), QDate(2024, 1, 15));
    EXPECT_FALSE(w->Modified());

    child<QSpinBox>(w, "JobCdEdt")->setValue(6);
    EXPECT_TRUE(w->Modified());
    jobs_->File_Save();
    // The job code goes from 5 to 6, and the status turns from 00 to 01 to mark the record as
    // corrected.
    EXPECT_EQ(linesOf(job, "5304:"),
              (std::vector<std::string>{"5304:1/C3\tD240115\tT080000\tE240115\tU173000\tY6/\tS01"}));

    // Clerk 3 renamed in the clerk list: the record still carries C3.
    clerks.items = {"----------", "ANN", "BOB", "CARLA"};
    child<QTimeEdit>(w, "OutTimeEdt")->setTime(QTime(18, 0));
    jobs_->File_Save();
    // A second correction leaves the status at 01. The clerk field is still the number, so the new
    // name does not touch it.
    EXPECT_EQ(linesOf(job, "5304:"),
              (std::vector<std::string>{"5304:1/C3\tD240115\tT080000\tE240115\tU180000\tY6/\tS01"}));
}

// Blocks whose odd lines the clerk and attendance editors cannot show as
// records: after an edit of record 1 and File Save, every line is as it was
// but the edited one (a second line of record 1 goes with its edit: the job
// keeps one line of a record), and no record number is added.
TEST_F(MasterGroupTest, MalformedRecordBlocksKeepEveryLineTheyCannotShow)
{
    // What differs between the two editors: how to open them, the layout of their records, and an
    // edit of record 1 done with mouse and keys. The same blocks then run through both.
    struct Editor {
        const char* templ;
        int code;
        const char* layout;
        int option;
        const char* order;
        std::string one, two, edited;  // records 1 and 2; record 1 after the edit
        std::function<void(editors::EditorFrame*)> edit;
    };
    const Editor editorsUnderTest[] = {
        {"AEdit_Clerk", 7001, "N1_8:F4_2:", 1102, "NF", "7001:1/NANN     \tF01/02/03/04/",
         "7001:2/NBOB     \tF00/00/00/00/", "7001:1/NANNA    \tF01/02/03/04/",
         [this](editors::EditorFrame* w) {
             auto* name = child<controls::TEcrNameEdit>(w, "ClkNameEdt");
             QTest::mouseClick(name, Qt::LeftButton);
             name->selectAll();
             QTest::keyClicks(name, QStringLiteral("ANNA"));
         }},
        {"AEdit_TimeAttend", 5304, "C1_2:D1_6:E1_6:T1_6:U1_6:Y1_2:S1_2:", 1108, "CDETUY",
         "5304:1/C1\tD240115\tE240115\tT080000\tU173000\tY5/\tS00",
         "5304:2/C2\tD240115\tE240115\tT090000\tU170000\tY2/\tS00",
         "5304:1/C1\tD240115\tE240115\tT080000\tU173000\tY7/\tS01",
         [this](editors::EditorFrame* w) {
             auto* job = child<QSpinBox>(w, "JobCdEdt");
             QTest::mouseClick(job, Qt::LeftButton);
             job->selectAll();
             QTest::keyClicks(job, QStringLiteral("7"));
             QTest::keyClick(job, Qt::Key_Tab);
         }},
    };
    struct Block {
        const char* what;
        // The ends of numbers without the prefix, which the loop adds. 2147483648 is one more than
        // a 32-bit int can hold, while 1000000000 would fit and still must not show as a row.
        std::vector<std::string> odd;  // after the code and its colon
    } blocks[] = {
        {"a number twice", {"1/", "1/C9\tNDUP     \tF0A/0B/0C/0D/\tD240116\tY9/"}},
        {"not a number", {"x/garbage", "/NNONE", "5"}},
        {"too large", {"9999999999/NBIG     \tC1", "2147483648/NBIG", "1000000000/NBIG"}},
        {"zero, a sign, a leading zero", {"0/NZERO", "-2/NMINUS", "+3/NPLUS", "02/NLEAD"}},
    };
    int n = 0;
    for (const Editor& e : editorsUnderTest) {
        for (const Block& b : blocks) {
            SCOPED_TRACE(std::string(e.templ) + ": " + b.what);
            const std::string prefix = orvik::ZeroPadDigits(std::to_string(e.code), 4) + ":";
            // The odd lines stand between the two good records, so a reader that stopped at the
            // first bad line would miss record 2.
            std::vector<std::string> lines{e.one};
            for (const std::string& o : b.odd)
                lines.push_back(prefix + o);
            lines.push_back(e.two);
            const QString job = openWith(203, e.code, e.layout, e.option, e.order, lines, 100,
                                         QStringLiteral("m%1.edf").arg(++n));
            editor(QString::fromLatin1(e.templ))->trigger();
            auto* w = qobject_cast<editors::EditorFrame*>(jobs_->EditorWindows().back());
            ASSERT_NE(w, nullptr);
            // Only the two good records become rows, and they keep their own numbers.
            EXPECT_EQ(w->DataRowCount(), 2);
            EXPECT_EQ(w->RowRecordNo(1), 1);
            EXPECT_EQ(w->RowRecordNo(2), 2);
            clickRow(w, 1);
            e.edit(w);
            ASSERT_TRUE(w->Modified());
            jobs_->File_Save();
            std::vector<std::string> expected = lines;
            // The edited line is the first, so the expected block is the input with that line
            // replaced and the order unchanged.
            expected.front() = e.edited;
            // A record held twice keeps one line once its edit is saved: the saved one.
            if (std::string(b.what) == "a number twice")
                expected = {e.edited, e.two};
            EXPECT_EQ(linesOf(job, prefix), expected);
            jobs_->AFile_CloseExecute();
        }
    }
}

TEST_F(MasterGroupTest, OpenAttendanceRecordsStayOpen)
{
    const QString job = openWith(220, 5304, "C1_2:D1_6:T1_6:E1_6:U1_6:Y1_2:S1_2:", 1108, "CDTEUY",
                                 {"5304:1/C1\tD240115\tT080000\tE000000\tU000000\tY1/\tS00",
                                  "5304:2/C2\tD240115\tT090000\tE240115\tU170000\tY2/\tS00"},
                                 100);
    auto* w = qobject_cast<editors::TEditTimeAttendForm*>(open(QStringLiteral("AEdit_TimeAttend")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->OutOpen(1));
    // The zeros in the logout fields mean that the clerk is still logged in, so no date is made
    // out of them.
    EXPECT_EQ(grid(w)->CellBytes(4, 1), "");  // the open logout shows empty
    select(w, 2);
    child<QSpinBox>(w, "JobCdEdt")->setValue(3);
    jobs_->File_Save();
    // Only record 2 was corrected. Record 1 keeps its zeros and its status 00, so saving does not
    // close an open login.
    EXPECT_EQ(linesOf(job, "5304:"),
              (std::vector<std::string>{"5304:1/C1\tD240115\tT080000\tE000000\tU000000\tY1/\tS00",
                                        "5304:2/C2\tD240115\tT090000\tE240115\tU170000\tY3/\tS01"}));
}

// Dates and times read whether or not the line gives them a trailing "/"
// (the converter and the samples write T so): the login shows, a logout
// at or before it is refused with the row put back, and a logout after it
// is written in the form its field had, the fields not corrected as read.
TEST_F(MasterGroupTest, AttendanceTimesReadWithOrWithoutTheirSlash)
{
    struct Case {
        const char* what;
        std::string line;
        std::string corrected;  // after the logout 16:30
    } cases[] = {
        {"plain", "5304:1/C1\tD240115\tE240115\tT080000\tU173000\tY5/\tS00",
         "5304:1/C1\tD240115\tE240115\tT080000\tU163000\tY5/\tS01"},
        {"login slashed", "5304:1/C1\tD240115\tE240115\tT080000/\tU173000\tY5/\tS00",
         "5304:1/C1\tD240115\tE240115\tT080000/\tU163000\tY5/\tS01"},
        {"all slashed", "5304:1/C1\tD240115/\tE240115/\tT080000/\tU173000/\tY5/\tS00",
         "5304:1/C1\tD240115/\tE240115/\tT080000/\tU163000/\tY5/\tS01"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString job = openWith(203, 5304, "C1_2:D1_6:E1_6:T1_6:U1_6:Y1_2:S1_2:", 1108, "CDETUY", {c.line}, 100,
                                     QStringLiteral("a%1.edf").arg(++n));
        editor(QStringLiteral("AEdit_TimeAttend"))->trigger();
        auto* w = qobject_cast<editors::TEditTimeAttendForm*>(jobs_->EditorWindows().back());
        ASSERT_NE(w, nullptr);
        // The grid shows times in the system's short format. The expected text is built the same
        // way, so the test holds under any locale.
        const QLocale locale = QLocale::system();
        // Columns: clerk, in date, out date, in time, out time, job code.
        EXPECT_EQ(grid(w)->Cells(4, 1), locale.toString(QTime(8, 0), QLocale::ShortFormat));
        EXPECT_EQ(grid(w)->Cells(5, 1), locale.toString(QTime(17, 30), QLocale::ShortFormat));
        EXPECT_EQ(child<QTimeEdit>(w, "InTimeEdt")->time(), QTime(8, 0));
        EXPECT_EQ(child<QDateEdit>(w, "InDateEdt")->date(), QDate(2024, 1, 15));

        // The logout's hour ten down (07:30): before the login.
        auto* out = child<QTimeEdit>(w, "OutTimeEdt");
        ASSERT_EQ(out->time(), QTime(17, 30));
        DialogService::clearScript();
        // A click near the left edge makes the hour the current section, and PageDown then takes
        // ten steps: 17:30 becomes 07:30, before the login at 08:00.
        QTest::mouseClick(out, Qt::LeftButton, {}, QPoint(4, out->height() / 2));  // the hour
        QTest::keyClick(out, Qt::Key_PageDown);
        EXPECT_EQ(DialogService::beeps(), 1);
        // The refused time is taken back in the picker and in the grid alike, and the record does
        // not count as changed.
        EXPECT_EQ(out->time(), QTime(17, 30));
        EXPECT_EQ(grid(w)->Cells(5, 1), locale.toString(QTime(17, 30), QLocale::ShortFormat));
        EXPECT_FALSE(w->Modified());

        // One hour down (16:30): after it, written in the field's form.
        QTest::keyClick(out, Qt::Key_Down);
        EXPECT_EQ(DialogService::beeps(), 1);
        EXPECT_EQ(out->time(), QTime(16, 30));
        ASSERT_TRUE(w->Modified());
        jobs_->File_Save();
        EXPECT_EQ(linesOf(job, "5304:"), std::vector<std::string>{c.corrected});
        jobs_->AFile_CloseExecute();
    }
}

TEST_F(MasterGroupTest, AttendanceWithoutRecordsWritesNothing)
{
    const QString job = openWith(220, 5304, "C1_2:D1_6:T1_6:E1_6:U1_6:Y1_2:S1_2:", 1108, "CDTEUY", {}, 100);
    auto* w = qobject_cast<editors::TEditTimeAttendForm*>(open(QStringLiteral("AEdit_TimeAttend")));
    ASSERT_NE(w, nullptr);
    // With no records there is nothing to correct. Other editors here start from initial data;
    // this one hides the grid, disables the edit pane and stays unchanged.
    EXPECT_TRUE(grid(w)->isHidden());
    EXPECT_FALSE(child<QWidget>(w, "EditPane")->isEnabled());
    EXPECT_FALSE(w->Modified());
    const std::string before = readFile(job);
    jobs_->File_Save();
    EXPECT_EQ(readFile(job), before);
}

TEST_F(MasterGroupTest, Option1180ModelsInvertTheStockSign)
{
    const QString job = openWith(101, 8001, "N1_8:S6_6:", 1101, "NS", {"8001:1/NFOOD\tS", "8001:2/NDRINK\tS"});
    // System flag 12 with bit g set makes option 1180 hold.
    orvik::NamedList& flags = orvik::jobTables().Lists.SysFlagList;
    // The list is filled up with 00 so that flag 12 exists, at index 11. Longer lists keep their
    // length.
    flags.items.resize(std::max<size_t>(flags.items.size(), 12), "00");
    flags.items[11] = "02";
    flags.made = true;
    // Everything below depends on this option; without it this model takes no stock.
    ASSERT_TRUE(orvik::IsParaOption1180());
    auto* w = openAs<TEditGroupForm>("AEdit_GroupA");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->TakesStock());
    w->StockEditClick();
    child<controls::TVornNumericEdit>(w, "StockEEdit")->setText(QStringLiteral("2.5"));
    // An increase of 2.5 is sent as -2.500 and the decrease on row 2 as +2.500, with the point
    // kept, since this model uses the form that is not for large registers.
    w->StockIncBtnClick();
    select(w, 2);
    w->StockEditClick();
    child<controls::TVornNumericEdit>(w, "StockEEdit")->setText(QStringLiteral("2.5"));
    w->StockDecBtnClick();
    const QString sed = job.left(job.size() - 4) + QStringLiteral(".sed");
    jobs_->File_Save();
    EXPECT_EQ(linesOf(sed, "8001:"), (std::vector<std::string>{"8001:1/NFOOD\tS-2.500", "8001:2/NDRINK\tS+2.500"}));
    // Not stock-entered any more: no stock field on this model.
    typeInto(child<controls::TEcrNameEdit>(w, "GrpNameEdt"), QStringLiteral("DRINKS"));
    jobs_->File_Save();
    // The large model sends an empty S with a later edit; here the field is left out altogether.
    EXPECT_EQ(linesOf(sed, "8001:").back(), "8001:2/NDRINKS");
}

}  // namespace
