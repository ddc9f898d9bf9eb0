// The large-register PLU window's exchange with workbooks: export to an
// .xlsx workbook and import of a CSV file through the column matching step.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/inifile.h"
#include "common/sheet/sheet.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"
#include "editors/plu/plukelvform.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QApplication>

using common::ui::DialogService;
using namespace edtest;

namespace {

class PluExchangeTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        orvik::HelpSystem::instance().setOpener([this](const QUrl& url) {
            opened_.push_back(url.toLocalFile().toStdString());
            return true;
        });
    }
    void TearDown() override
    {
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
                const auto ti = std::find(targets.begin(), targets.end(), t);
                const auto si = std::find(sources.begin(), sources.end(), src);
                EXPECT_TRUE(ti != targets.end() && si != sources.end()) << t << " " << src;
                if (ti != targets.end() && si != sources.end())
                    out.push_back({int(ti - targets.begin()), int(si - sources.begin())});
            }
            return out;
        };
    }
    QString writeFile(const QString& name, const std::string& bytes)
    {
        const QString file = path(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qint64(bytes.size()));
        return file;
    }
    static std::string lineOf(const std::vector<std::string>& lines, const std::string& code)
    {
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
    std::vector<std::string> opened_;
    std::vector<std::string> shownSources_;
};

}  // namespace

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
    const std::vector<std::string> lines = linesOf(job, "9010:");
    const std::string l20 = lineOf(lines, "00000000000020");
    EXPECT_NE(l20.find("\tS12500\t"), std::string::npos) << l20;
    EXPECT_NE(l20.find("\tN00000000000020\t"), std::string::npos) << l20;
    EXPECT_NE(lineOf(lines, "00000000000030").find("\tS+3000\t"), std::string::npos);
    const std::string l25 = lineOf(lines, "00000000000025");
    EXPECT_NE(l25.find("\tS\t"), std::string::npos) << l25;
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
    EXPECT_EQ(t.cell(0, 0), w->Grid()->CellBytes(1, 0));
    EXPECT_EQ(t.cell(1, 0), "00000000000010");
    const int stock = ctx.ColumnOf('S') - 1;
    EXPECT_EQ(t.cell(0, stock), w->Grid()->CellBytes(stock + 1, 0));
    const int price = ctx.ColumnOf('P') - 1;
    for (int r = 1; r < t.rowCount(); ++r) {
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
    QTimer::singleShot(0, [&caption] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<orvik::TEditPluListForm*>(top)) {
                caption = f->windowTitle();
                f->AllBtnClick();
                DialogService::queueButton(QMessageBox::Yes);
                f->OkBtnClick();
                return;
            }
    });
    DialogService::queueFileName(writeFile(QStringLiteral("s.csv"), "PLU Code,Stock,PLU Name\r\n20,12.5,TEA\r\n"));
    w->ImportBtnClick();
    EXPECT_EQ(caption, QStringLiteral("Excel Import - PLU Column Matching"));
    jobs_->File_Save();
    const std::string l20 = lineOf(linesOf(job, "9010:"), "00000000000020");
    EXPECT_NE(l20.find("\tS12500\t"), std::string::npos) << l20;
    EXPECT_NE(l20.find("\tNTEA"), std::string::npos) << l20;
}
