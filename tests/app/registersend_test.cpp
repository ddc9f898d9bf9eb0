// Sends from the main window through libvarrow.so's own exports to the
// simulated register on a pseudo-terminal, on copies of the bundled samples:
// what the register receives after edits made in the real editor windows.
#include "editorwindows.h"

#include "app/job/editorbase.h"
#include "common/inifile.h"
#include "simulator.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace apptest {
namespace {

class RegisterSend : public EditorWindows {
protected:
    void TearDown() override
    {
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        EditorWindows::TearDown();
    }
    // The sample open in the main window, its settings file on the serial line
    // to the simulated register of the family.
    orvik::TMainForm *openOnRegister(const char *sample, const char *family)
    {
        orvik::TMainForm *f = openSample(sample, QStringLiteral("S.EDF"));
        if (!f)
            return nullptr;
        const QString settings = path(QStringLiteral("S.pnt"));
        common::IniWriteString("Ports", "Port", "Com1", settings);
        common::IniWriteString("Ports", "FTP", "0", settings);
        common::IniWriteString("Ports", "PCServer", "0", settings);
        sim_ = std::make_unique<linktest::SimRegister>(QStringList{QStringLiteral("--family"), QLatin1String(family)});
        EXPECT_TRUE(sim_->started());
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
        return f;
    }
    // Everything the register has been sent so far.
    QByteArray received() const { return sim_->storeFile(QStringLiteral("received.txt")); }
    // Communications > Send ECR Preset Data > All of the open job, the file chosen in the (scripted) dialog.
    void sendAll(orvik::TMainForm &f)
    {
        DialogService::setScripted(true);
        DialogService::clearScript();
        DialogService::queueFileName(path(QStringLiteral("S.EDF")));
        f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
        for (const DialogService::Request &r : DialogService::requests())
            EXPECT_NE(r.kind, DialogService::Kind::Message) << r.text.toStdString();
        DialogService::setScripted(false);
    }
    // The job's line that starts with prefix.
    std::string jobLine(const std::string &prefix) const
    {
        const std::string bytes = readFile(QStringLiteral("S.EDF"));
        const size_t at = bytes.find("\r\n" + prefix);
        return at == std::string::npos ? std::string() : bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
    }

    std::unique_ptr<linktest::SimRegister> sim_;
};

TEST_F(RegisterSend, AStockIncreaseReachesTheRegisterOnceAndALaterFullSendLeavesTheStock)
{
    orvik::TMainForm *f = openOnRegister("ORVK203.EDF", "kelv");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QAbstractItemView *grid = plu->DataGrid();
    ASSERT_NE(grid, nullptr);
    // The first PLU, 10; its stock page and the stock panel's Increase.
    clickCell(grid, 0);
    auto *pages = plu->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    QWidget *stockPage = plu->findChild<QWidget *>(QStringLiteral("TabSheet8"));
    const int tab = pages->indexOf(stockPage);
    ASSERT_GE(tab, 0);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(tab).center());
    ASSERT_EQ(pages->currentWidget(), stockPage);
    auto *stock = plu->findChild<QLineEdit *>(QStringLiteral("StockEdit"));
    ASSERT_NE(stock, nullptr);
    QTest::mouseClick(stock, Qt::LeftButton);
    auto *amount = plu->findChild<QLineEdit *>(QStringLiteral("StockEEdit"));
    ASSERT_NE(amount, nullptr);
    ASSERT_TRUE(amount->isVisible());
    QTest::keyClicks(amount, QStringLiteral("5"));
    QTest::mouseClick(plu->findChild<QPushButton *>(QStringLiteral("StockIncBtn")), Qt::LeftButton);
    ASSERT_EQ(stock->text(), QStringLiteral("+5.000"));

    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    // The save's send file carries the increase; the job keeps the field empty.
    const std::string pending = readFile(QStringLiteral("S.sed"));
    EXPECT_NE(pending.find("9010:R00000000000010\t"), std::string::npos);
    EXPECT_NE(pending.find("\tS+5000"), std::string::npos) << pending;
    const std::string line = jobLine("9010:R00000000000010\t");
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find("\tS\t"), std::string::npos) << line;

    // Send All sends the pending edits first, then the job: the increase goes once.
    sendAll(*f);
    EXPECT_EQ(received().count("+5000"), 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.sed"))));
    // Sent again later, the job changes the register's stock no more.
    const qsizetype before = received().size();
    sendAll(*f);
    EXPECT_GT(received().size(), before);
    EXPECT_EQ(received().count("+5000"), 1);
}

} // namespace
} // namespace apptest
