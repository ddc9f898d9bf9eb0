// The PLU windows' exchange with workbooks (large-register and classic):
// export to an .xlsx workbook and import of a CSV file or workbook through
// the column matching step.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/inifile.h"
#include "common/sheet/sheet.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/core/pluexchange.h"
#include "editors/plu/pluclassicform.h"
#include "editors/plu/plukelvform.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QApplication>

using common::ui::DialogService;
using namespace edtest;

namespace {

// Keeps two hooks under the test's control: the opener, which would show an exported workbook, and
// the column matcher, which would show a dialog. Both store what they were given in members, so
// the tests can check it afterwards.
class PluExchangeTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        // Only records the path and reports success, so an export goes on as if the workbook had
        // been opened while no other program starts.
        orvik::HelpSystem::instance().setOpener([this](const QUrl& url) {
            opened_.push_back(url.toLocalFile().toStdString());
            return true;
        });
    }
    void TearDown() override
    {
        // Both hooks outlive the test object, and their lambdas can point to it or to a window of
        // the test. They are removed before the base class takes the rest down.
        orvik::HelpSystem::instance().setOpener(nullptr);
        editors::ColumnMatcher() = nullptr;
        EditorsFixture::TearDown();
    }
    editors::TEditPluKelvForm* openPlu()
    {
        return qobject_cast<editors::TEditPluKelvForm*>(open(QStringLiteral("AEdit_PLU")));
    }
    // The matching answers pairs of (target field code, source heading), or cancels.
    void answerMatching(std::vector<std::pair<std::string, std::string>> pairs, bool cancel = false)
    {
        // The matcher is called later, from within the import, so pairs and cancel are captured by
        // copy. The this pointer is needed for storing the headings it was shown.
        editors::ColumnMatcher() = [=, this](QWidget*, const std::vector<std::string>& sources,
                                             const std::vector<std::string>& targets, int mode,
                                             const QString& caption) -> std::optional<std::vector<editors::ColumnPair>> {
            EXPECT_EQ(mode, 3);
            EXPECT_EQ(caption, QStringLiteral("Excel Import - PLU Column Matching"));
            shownSources_ = sources;
            if (cancel)
                return std::nullopt;
            std::vector<editors::ColumnPair> out;
            for (const auto& [t, src] : pairs) {
                // Turns the names into positions, as the import expects pairs of target index and
                // source index. With equal headings the first one is taken.
                const auto ti = std::find(targets.begin(), targets.end(), t);
                const auto si = std::find(sources.begin(), sources.end(), src);
                EXPECT_TRUE(ti != targets.end() && si != sources.end()) << t << " " << src;
                // EXPECT_TRUE only records the failure and goes on, so a name that was not found
                // must be kept out here. The distance to the end would otherwise pass for an
                // index.
                if (ti != targets.end() && si != sources.end())
                    out.push_back({int(ti - targets.begin()), int(si - sources.begin())});
            }
            return out;
        };
    }
    QString writeFile(const QString& name, const std::string& bytes)
    {
        // The input gets a folder of its own, so a test can list that folder and see whether the
        // import left anything beside the file.
        const QString file = path(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // The length is passed and the file is opened without text mode, so the bytes and the line
        // ends arrive as the test wrote them. The file is closed when f goes out of scope, before
        // the import reads it.
        f.write(bytes.data(), qint64(bytes.size()));
        return file;
    }
    // The job's send file (what the next send gives the register).
    static QString sendFileOf(const QString& job) { return job.left(job.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".sed"); }
    static std::string lineOf(const std::vector<std::string>& lines, const std::string& code)
    {
        // The tab after the code makes sure that the whole code matches. If no line fits, the
        // empty result holds no field, so the search that follows in the test fails.
        for (const std::string& l : lines)
            if (l.rfind("9010:R" + code + "\t", 0) == 0)
                return l;
        return {};
    }
    std::string columnList() const
    {
        return common::IniRead("ColumnSetting", "ColumnList", "<none>",
                               QString::fromStdString(orvik::jobState().EdfIniPath));
    }
    void nameRoundTrip(int model);
    std::vector<std::string> opened_;
    std::vector<std::string> shownSources_;
};

TEST_F(PluExchangeTest, StockImportFromCsvAddsResetsAndClearsTheColumnSetting)
{
    const QString job = openSampleJob(203, sampleLines(203));
    orvik::jobState().PluColumnList = "RNP1";
    orvik::jobState().WritePluColumnList();
    answerMatching({}, true);
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    auto* import = w->findChild<QToolButton*>(QStringLiteral("ImportBtn"));
    ASSERT_NE(import, nullptr);

    // Cancel: nothing changes, the column setting stays.
    const QString csv = writeFile(QStringLiteral("stock.csv"), "PLU Code,Stock\r\n20,12.5\r\n30,+3\r\n25,1.2.3\r\n");
    DialogService::queueFileName(csv);
    w->ImportBtnClick();
    // PLU Code finds the row and is not offered for matching, so Stock is the only heading shown.
    EXPECT_EQ(shownSources_, (std::vector<std::string>{"Stock"}));
    EXPECT_FALSE(w->HasChanges());
    EXPECT_EQ(columnList(), "RNP1");

    answerMatching({{"S", "Stock"}});
    EXPECT_TRUE(import->isEnabled());
    DialogService::queueFileName(csv);
    w->ImportBtnClick();
    EXPECT_TRUE(w->HasChanges());
    EXPECT_EQ(columnList(), "");
    jobs_->File_Save();
    // The stock values go with the save's send file; the job keeps the fields empty.
    const std::vector<std::string> sent = linesOf(sendFileOf(job), "9010:");
    // Stock is sent in thousandths, so 12.5 becomes 12500, and +3 becomes +3000 with its sign
    // kept. The name of PLU 20 is now its code: a PLU that is in the file is reset, and only the
    // matched fields are filled from the file.
    const std::string l20 = lineOf(sent, "00000000000020");
    EXPECT_NE(l20.find("\tS12500\t"), std::string::npos) << l20;
    EXPECT_NE(l20.find("\tN00000000000020\t"), std::string::npos) << l20;
    EXPECT_NE(lineOf(sent, "00000000000030").find("\tS+3000\t"), std::string::npos);
    const std::vector<std::string> lines = linesOf(job, "9010:");
    // Finding PLU 25 here also shows that it was added, although its stock text is not a number.
    for (const char* code : {"00000000000020", "00000000000030", "00000000000025"})
        EXPECT_NE(lineOf(lines, code).find("\tS\t"), std::string::npos) << code;
    // A PLU absent from the file keeps its name.
    EXPECT_NE(lineOf(lines, "00000000000010").find("\tNPLU 1\t"), std::string::npos);
    // Nothing written beside the file.
    EXPECT_EQ(QDir(path(QStringLiteral("in"))).entryList(QDir::Files), QStringList{QStringLiteral("stock.csv")});
}

TEST_F(PluExchangeTest, ExportWritesTheGridAndOpensTheWorkbook)
{
    openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    const QString out = path(QStringLiteral("plu.xlsx"));
    DialogService::queueFileName(out);
    w->ExportBtnClick();
    ASSERT_EQ(opened_, (std::vector<std::string>{out.toStdString()}));
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::ReadSheet(out, {}, t).ok());
    const plu::PluContext& ctx = w->Table()->Context();
    ASSERT_EQ(t.rowCount(), w->Table()->PluCount() + 1);
    // Grid column 0 is not exported, so sheet column n holds grid column n + 1. Row numbers are
    // the same on both sides, with the headings in row 0.
    EXPECT_EQ(t.cell(0, 0), w->Grid()->CellBytes(1, 0));
    EXPECT_EQ(t.cell(1, 0), "00000000000010");
    const int stock = ctx.ColumnOf('S') - 1;
    EXPECT_EQ(t.cell(0, stock), w->Grid()->CellBytes(stock + 1, 0));
    const int price = ctx.ColumnOf('P') - 1;
    for (int r = 1; r < t.rowCount(); ++r) {
        // The stock column keeps its heading but has no values in any row, while the price is
        // written just as the grid shows it.
        EXPECT_EQ(t.cell(r, stock), "");
        EXPECT_EQ(t.cell(r, price), w->Grid()->CellBytes(price + 1, r));
    }

    // A folder that cannot be written: the error, nothing opened.
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("no/such/folder/x.xlsx")));
    w->ExportBtnClick();
    EXPECT_EQ(opened_.size(), 1u);
    ASSERT_FALSE(DialogService::requests().empty());
    EXPECT_TRUE(DialogService::requests().back().text.startsWith(QStringLiteral("Excel Error")));
}

TEST_F(PluExchangeTest, TheColumnMatchingDialogPairsTheImport)
{
    const QString job = openSampleJob(203, sampleLines(203));
    editors::TEditPluKelvForm* w = openPlu();
    ASSERT_NE(w, nullptr);
    // RegisterEditors installed the dialog: "<<" pairs the equal captions, Yes confirms.
    QString caption;
    // Looks for the form among all top-level windows while ImportBtnClick waits for the dialog.
    // The caption is written by reference, and it stays empty and fails its check if no such form
    // was open.
    QTimer::singleShot(0, [&caption] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<orvik::TEditPluListForm*>(top)) {
                caption = f->windowTitle();
                f->AllBtnClick();
                // Queued just before the OK click, which asks the question at once.
                DialogService::queueButton(QMessageBox::Yes);
                f->OkBtnClick();
                return;
            }
    });
    // The columns are not in the order of the grid, so the values can reach the right fields only
    // through their captions. Both the stock and the name of PLU 20 must arrive.
    DialogService::queueFileName(writeFile(QStringLiteral("s.csv"), "PLU Code,Stock,PLU Name\r\n20,12.5,TEA\r\n"));
    w->ImportBtnClick();
    EXPECT_EQ(caption, QStringLiteral("Excel Import - PLU Column Matching"));
    jobs_->File_Save();
    const std::string l20 = lineOf(linesOf(sendFileOf(job), "9010:"), "00000000000020");
    EXPECT_NE(l20.find("\tS12500\t"), std::string::npos) << l20;
    EXPECT_NE(l20.find("\tNTEA"), std::string::npos) << l20;
}

TEST_F(PluExchangeTest, ClassicExportReadsBackUnchanged)
{
    openSampleJob(101, sampleLines(101));
    auto* w = qobject_cast<editors::TEditPluForm*>(open(QStringLiteral("AEdit_PLU")));
    ASSERT_NE(w, nullptr);
    auto* exportBtn = w->findChild<QToolButton*>(QStringLiteral("ExportBtn"));
    ASSERT_NE(exportBtn, nullptr);
    EXPECT_TRUE(exportBtn->isEnabled());
    const plu::PluContext& ctx = w->Table()->Context();
    const int rows = w->Table()->PluCount();
    ASSERT_GT(rows, 0);
    // The state before the export is kept cell by cell, headings included and without column 0, to
    // be compared after the import.
    std::vector<std::string> before;
    for (int r = 0; r <= rows; ++r)
        for (int c = 1; c < ctx.ColumnCount; ++c)
            before.push_back(w->Grid()->CellBytes(c, r));

    const QString out = path(QStringLiteral("plu101.xlsx"));
    DialogService::queueFileName(out);
    exportBtn->click();
    ASSERT_EQ(opened_, (std::vector<std::string>{out.toStdString()}));
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::ReadSheet(out, {}, t).ok());
    ASSERT_EQ(t.rowCount(), rows + 1);
    EXPECT_EQ(t.cell(1, 0), w->Grid()->CellBytes(1, 1));

    // Every column of the file paired with its own field: grid column c is
    // sheet column c - 1, the headings offered start at sheet column 1.
    editors::ColumnMatcher() = [&ctx](QWidget*, const std::vector<std::string>& sources,
                                      const std::vector<std::string>& targets, int,
                                      const QString&) -> std::optional<std::vector<editors::ColumnPair>> {
        // The offered targets are the grid columns that have a field code, in grid order, so t
        // goes up only for those. The offered headings leave out the PLU code, so grid column c is
        // source c - 2: grid column 5 is sheet column 4 and source 3. The last check makes sure
        // that no target was left over.
        std::vector<editors::ColumnPair> out;
        int t = 0;
        for (int c = 2; c < ctx.ColumnCount; ++c)
            if (!plu::FieldCodeOfColumn(ctx, c).empty()) {
                EXPECT_LT(c - 2, int(sources.size()));
                out.push_back({t++, c - 2});
            }
        EXPECT_EQ(t, int(targets.size()));
        return out;
    };
    // Drops what the export asked for, so a message found after the import belongs to the import.
    DialogService::clearScript();
    DialogService::queueFileName(out);
    w->ImportBtnClick();
    EXPECT_TRUE(DialogService::requests().empty() ||
                !DialogService::requests().back().text.contains(QStringLiteral("not imported")));
    // The number of rows must be the same before the cells are compared, because the loop below
    // still uses the old count.
    ASSERT_EQ(w->Table()->PluCount(), rows);
    std::vector<std::string> after;
    for (int r = 0; r <= rows; ++r)
        for (int c = 1; c < ctx.ColumnCount; ++c)
            after.push_back(w->Grid()->CellBytes(c, r));
    EXPECT_EQ(after, before);
}

// PLU 20 named "Caf", 0xE9, " cr", 0xE8, "me" (codes the grid and the sheet
// show as "?"), exported, the workbook imported back with every column paired
// with its own field, then saved: nothing is marked changed and the name keeps its own bytes.
void PluExchangeTest::nameRoundTrip(int model)
{
    // A hex escape ends at the first character that is not a hex digit. Here these are the blank
    // and the m, so each escape stays one byte.
    const std::string name = "Caf\xE9 cr\xE8me";
    std::vector<std::string> lines = sampleLines(model);
    std::string code;
    for (std::string& l : lines)
        if (l.find(":R") == 4 && l.find("20\t") == l.find('\t') - 2 && code.empty()) {
            code = l.substr(6, l.find('\t') - 6);
            const std::size_t n = l.find("\tN") + 2;
            // Replaces the text between "\tN" and the next tab. If N were the last field, the
            // count would run to the end of the line.
            l.replace(n, l.find('\t', n) - n, name);
        }
    ASSERT_FALSE(code.empty());
    const QString job = openSampleJob(model, lines, QStringLiteral("n%1.edf").arg(model));
    auto* w = open(QStringLiteral("AEdit_PLU"));
    ASSERT_NE(w, nullptr);
    // The two models open different window classes, so each is cast to its own before the table is
    // asked. The pointer leads into the open window, which stays open until the import is done.
    const plu::PluContext* ctx = model == 101 ? &qobject_cast<editors::TEditPluForm*>(w)->Table()->Context()
                                              : &qobject_cast<editors::TEditPluKelvForm*>(w)->Table()->Context();
    const QString out = path(QStringLiteral("n%1.xlsx").arg(model));
    DialogService::clearScript();
    DialogService::queueFileName(out);
    w->findChild<QToolButton*>(QStringLiteral("ExportBtn"))->click();
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::ReadSheet(out, {}, t).ok());
    // Every column of the file paired with its own field.
    editors::ColumnMatcher() = [ctx](QWidget*, const std::vector<std::string>& sources,
                                     const std::vector<std::string>& targets, int,
                                     const QString&) -> std::optional<std::vector<editors::ColumnPair>> {
        std::vector<editors::ColumnPair> pairs;
        int n = 0;
        // Pairs columns and fields by position and keeps the source index inside the headings
        // offered. A field left without a heading shows up in the count check that follows.
        for (int c = 2; c < ctx->ColumnCount; ++c)
            if (!plu::FieldCodeOfColumn(*ctx, c).empty() && c - 2 < int(sources.size()))
                pairs.push_back({n++, c - 2});
        EXPECT_EQ(n, int(targets.size()));
        return pairs;
    };
    DialogService::queueFileName(out);
    w->findChild<QToolButton*>(QStringLiteral("ImportBtn"))->click();
    EXPECT_FALSE(w->HasChanges());  // every value came back as it was: no row is written again
    jobs_->File_Save();
    const std::string prefix = model == 101 ? "9001:R" : "9010:R";
    std::string l20;
    // The first five characters, "9010:" or "9001:", select the kind of line. The full prefix with
    // the code and a tab then picks the one PLU.
    for (const std::string& l : linesOf(job, prefix.substr(0, 5)))
        if (l.rfind(prefix + code + "\t", 0) == 0)
            l20 = l;
    EXPECT_NE(l20.find("\tN" + name), std::string::npos) << l20;
    // A question mark anywhere in the line would mean that the text shown in the sheet was stored
    // in place of the original bytes.
    EXPECT_EQ(l20.find('?'), std::string::npos) << l20;
}

TEST_F(PluExchangeTest, ANameThatComesBackUnchangedFromTheSheetKeepsItsBytes)
{
    nameRoundTrip(203);
}

TEST_F(PluExchangeTest, AClassicNameThatComesBackUnchangedFromTheSheetKeepsItsBytes)
{
    nameRoundTrip(101);
}

TEST_F(PluExchangeTest, ClassicImportReportsARefusedValue)
{
    openSampleJob(101, sampleLines(101));
    auto* w = qobject_cast<editors::TEditPluForm*>(open(QStringLiteral("AEdit_PLU")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("ImportBtn"))->isEnabled());
    const int price = w->Table()->Context().ColumnOf('P');
    // Row 2 is PLU 20, whose new price will be refused. Its value is kept to show that the refusal
    // leaves the cell alone.
    const std::string price20 = w->Grid()->CellBytes(price, 2);
    answerMatching({{"P1", "Price"}});
    // The message counts rows as the file does, with the heading as row 1, so PLU 20 is row 3. The
    // text 1a5 is not a number, while 12.5 for PLU 10 is.
    DialogService::queueFileName(writeFile(QStringLiteral("p.csv"), "PLU Code,Price\r\n10,12.5\r\n20,1a5\r\n"));
    w->ImportBtnClick();
    ASSERT_FALSE(DialogService::requests().empty());
    const QString text = DialogService::requests().back().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Value refused: 1 (row 3: Price)"))) << text.toStdString();
    EXPECT_EQ(w->Grid()->CellBytes(price, 2), price20);
    // One refused value does not stop the import: PLU 10 still gets its price and the window
    // counts as changed. Only the 12 is looked for, so the check does not depend on how the
    // decimals are shown.
    EXPECT_NE(w->Grid()->CellBytes(price, 1).find("12"), std::string::npos) << w->Grid()->CellBytes(price, 1);
    EXPECT_TRUE(w->HasChanges());
}

}  // namespace
