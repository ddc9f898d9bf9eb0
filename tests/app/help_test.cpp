// The program's help: its pages, the help window (contents, index, context
// pages, links, history, search, one instance, placement) and a page for
// every help context the windows use.
#include "appfixture.h"

#include "app/core/helppages.h"
#include "app/helpform.h"
#include "app/helpsystem.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <set>

namespace apptest {
namespace {

using common::ui::DialogService;

const QString kPages = QStringLiteral(ORVIK_SOURCE_DIR "/data/help");

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The program's help pages copied into the test's program folder.
void installPages(const QString &programDir)
{
    const QString target = programDir + QStringLiteral("/HELP/orvik");
    QDir().mkpath(target);
    for (const QFileInfo &file : QDir(kPages).entryInfoList(QDir::Files))
        QFile::copy(file.filePath(), target + QLatin1Char('/') + file.fileName());
}

QString shownFile(orvik::TMainForm &f) { return QFileInfo(f.helpForm()->CurrentPage()).fileName(); }

TEST_F(AppFixture, HelpWindowShowsContentsIndexAndContextPages)
{
    installPages(dir_.path());
    orvik::TMainForm &f = startForm();
    struct Case {
        const char *name;
        std::function<void()> show;
        const char *page;
    } cases[] = {
        {"Help > Contents", [&] { f.action("AHelp_Contents")->trigger(); }, "index.html"},
        {"Help > Help Topics", [&] { f.action("AHelp_Topics")->trigger(); }, "keywords.html"},
        {"context 77", [] { orvik::ShowHelpContext(77); }, "77.html"},
        {"context without a page", [] { orvik::ShowHelpContext(4711); }, "index.html"},
        {"context 148", [] { orvik::ShowHelpContext(148); }, "148.html"},
        {"Contents button", [&] { f.helpForm()->findChild<QPushButton *>("ContentsBtn")->click(); }, "index.html"},
        {"Index button", [&] { f.helpForm()->findChild<QPushButton *>("IndexBtn")->click(); }, "keywords.html"},
    };
    for (const Case &c : cases) {
        c.show();
        EXPECT_EQ(shownFile(f), QLatin1String(c.page)) << c.name;
        EXPECT_TRUE(f.helpForm()->isVisible()) << c.name;
        auto *browser = f.helpForm()->findChild<QTextBrowser *>("HelpBrowser");
        EXPECT_FALSE(browser->toPlainText().isEmpty()) << c.name;
    }
    // One help window for the program, whatever shows a page.
    EXPECT_EQ(f.findChildren<orvik::THelpForm *>().size(), 1);
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(AppFixture, HelpWindowFollowsLinksAndGoesBackAndForward)
{
    installPages(dir_.path());
    orvik::TMainForm &f = startForm();
    orvik::ShowHelpContext(94);
    orvik::THelpForm *help = f.helpForm();
    auto *browser = help->findChild<QTextBrowser *>("HelpBrowser");
    auto *back = help->findChild<QPushButton *>("BackBtn");
    auto *forward = help->findChild<QPushButton *>("ForwardBtn");
    EXPECT_FALSE(back->isEnabled());
    // The page's first link is its way to the contents: Tab selects it, Enter follows it.
    browser->setFocus();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    EXPECT_EQ(shownFile(f), QStringLiteral("index.html"));
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(shownFile(f), QStringLiteral("94.html"));
    ASSERT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(shownFile(f), QStringLiteral("index.html"));
}

TEST_F(AppFixture, HelpSearchListsThePagesThatHoldTheWords)
{
    writeFile(QStringLiteral("HELP/orvik/index.html"), "<html><head><title>Contents</title></head><body>start</body></html>");
    writeFile(QStringLiteral("HELP/orvik/a.html"),
              "<html><head><title>Tare table</title></head><body><p>Weights &amp; tare</p></body></html>");
    writeFile(QStringLiteral("HELP/orvik/b.html"),
              "<html><head><title>Age table</title></head><body>TARE <b>limits</b> and age</body></html>");
    writeFile(QStringLiteral("HELP/orvik/c.html"),
              "<html><head><title>Other</title><style>tare {}</style></head><body><a href=\"tare.html\">x</a></body></html>");
    orvik::TMainForm &f = startForm();
    orvik::ShowHelpContents();
    orvik::THelpForm *help = f.helpForm();
    struct Case {
        const char *query;
        QStringList hits;
    } cases[] = {
        {"tare", {"b.html", "a.html"}},          // by title; tags, styles and links do not count
        {"Tare  AGE", {"b.html"}},
        {"weights & tare", {"a.html"}},
        {"nothing here", {}},
        {"   ", {}},
    };
    for (const Case &c : cases) {
        help->Search(QString::fromUtf8(c.query));
        EXPECT_EQ(help->SearchHits(), c.hits) << c.query;
    }
    // The field and a hit in the list work as a person uses them.
    auto *edit = help->findChild<QLineEdit *>("SearchEdit");
    edit->setText(QStringLiteral("limits"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(help->SearchHits(), QStringList{"b.html"});
    auto *list = help->findChild<QListWidget *>("SearchHits");
    emit list->itemActivated(list->item(0));
    EXPECT_EQ(shownFile(f), QStringLiteral("b.html"));
}

TEST_F(AppFixture, HelpWindowPlacementSurvivesARestart)
{
    installPages(dir_.path());
    const QRect placed(60, 50, 640, 480);
    {
        orvik::TMainForm &f = startForm();
        orvik::ShowHelpContents();
        f.helpForm()->setGeometry(placed);
        QApplication::processEvents();
        closeForm();
    }
    EXPECT_EQ(ini("THelpForm", "Width"), "640");
    EXPECT_EQ(ini("THelpForm", "Left"), "60");
    orvik::TMainForm &f = startForm();
    orvik::ShowHelpContents();
    QApplication::processEvents();
    EXPECT_EQ(f.helpForm()->geometry(), placed);
}

// On a 1024 x 768 screen: a placement kept on a larger screen (past this
// one's right and lower edges, larger than it), and a window closed where it
// lay partly off the screen, open inside the screen's available part, and
// the next start keeps that placement.
class SmallScreenHelp : public AppFixture {
protected:
    SmallScreenHelp() { screen_ = QSize(1024, 768); }
};

TEST_F(SmallScreenHelp, HelpWindowOpensInsideTheScreen)
{
    installPages(dir_.path());
    writeFile(QStringLiteral("orvik.ini"), "[THelpForm]\r\nLeft=1500\r\nTop=900\r\nWidth=1200\r\nHeight=500\r\n");
    orvik::TMainForm &f = startForm();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    orvik::ShowHelpContents();
    QApplication::processEvents();
    orvik::THelpForm *help = f.helpForm();
    EXPECT_TRUE(screen.contains(help->frameGeometry())) << help->x() << "," << help->y() << " " << help->width() << " x " << help->height();
    EXPECT_GE(help->height(), 490);
    // Dragged half off the screen, closed, opened again by F1's way.
    help->move(screen.right() - 200, screen.bottom() - 100);
    help->close();
    QApplication::processEvents();
    orvik::ShowHelpContext(77);
    QApplication::processEvents();
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(screen.contains(help->frameGeometry())) << help->x() << "," << help->y();
    const QRect shown = help->geometry();
    closeForm();
    orvik::TMainForm &again = startForm();
    orvik::ShowHelpContents();
    QApplication::processEvents();
    EXPECT_EQ(again.helpForm()->geometry(), shown);
}

TEST_F(AppFixture, HelpFromAModalDialogCanBeUsed)
{
    installPages(dir_.path());
    orvik::TMainForm &f = startForm();
    QDialog dialog(&f);
    QWidget *parentWhileOpen = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        orvik::ShowHelpContext(76);
        parentWhileOpen = f.helpForm()->parentWidget();
        dialog.accept();
    });
    dialog.exec();
    // While the dialog ran, the help window belonged to it (a modal dialog
    // blocks every other window); afterwards it is the main window's again.
    EXPECT_EQ(parentWhileOpen, &dialog);
    EXPECT_EQ(f.helpForm()->parentWidget(), &f);
    EXPECT_TRUE(f.helpForm()->isVisible());
    EXPECT_EQ(shownFile(f), QStringLiteral("76.html"));
}

// Every help context that orvik's windows pass to the help layer has a page,
// and every link between the pages leads to a page. The contexts are found in
// the sources: a number given to a name that holds "HelpContext" (a constant,
// a field, a settings member), passed to ShowHelpContext or showContext, or
// set with SetHelpContext. A window with a help context declares it so.
TEST(HelpPages, EveryHelpContextAndEveryLinkHasAPage)
{
    const QRegularExpression constant(QStringLiteral("\\b\\w*[Hh]elpContext\\w*\\s*=\\s*(\\d+)"));
    const QRegularExpression call(QStringLiteral("\\b(?:ShowHelpContext|showContext)\\s*\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpression setter(QStringLiteral("\\bSetHelpContext\\s*\\([^,;()]+,\\s*(\\d+)\\s*\\)"));
    const QRegularExpression library(QStringLiteral("\\bkLibraryHelpContext\\b"));
    std::map<int, QString> contexts;
    for (const char *folder : {"app", "editors"}) {
        QDirIterator it(QStringLiteral(ORVIK_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString text = readText(file);
            for (const QRegularExpression *re : {&constant, &call, &setter})
                for (auto m = re->globalMatch(text); m.hasNext();) {
                    const QRegularExpressionMatch hit = m.next();
                    // The library's own help file has pages of its own.
                    if (library.match(hit.captured(0)).hasMatch() || hit.captured(1).toInt() == 0)
                        continue;
                    contexts.emplace(hit.captured(1).toInt(), QFileInfo(file).fileName());
                }
        }
    }
    EXPECT_TRUE(contexts.count(76) && contexts.count(77) && contexts.count(148)) << "the scan finds no contexts";
    for (const auto &[context, file] : contexts)
        EXPECT_TRUE(QFileInfo::exists(kPages + QStringLiteral("/%1.html").arg(context)))
            << "help context " << context << " of " << file.toStdString() << " has no page in data/help";

    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    const QFileInfoList pages = QDir(kPages).entryInfoList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    for (const QFileInfo &page : pages)
        for (auto m = link.globalMatch(readText(page.filePath())); m.hasNext();) {
            const QString target = m.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(kPages + QLatin1Char('/') + target))
                << page.fileName().toStdString() << " links to " << target.toStdString();
        }
    // The program folder of the build carries the same pages.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/HELP/orvik/index.html")));
}

// A page that only a window's Help button opens is lost to a reader who starts
// from the help itself: every page is reached by following links from the
// Contents, and every page is an entry of the Index.
TEST(HelpPages, EveryPageIsReachedFromTheContentsAndListedInTheIndex)
{
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    const auto linksOf = [&](const QString &page) {
        std::set<QString> out;
        for (auto m = link.globalMatch(readText(kPages + QLatin1Char('/') + page)); m.hasNext();)
            out.insert(m.next().captured(1));
        return out;
    };
    std::set<QString> pages;
    for (const QFileInfo &page : QDir(kPages).entryInfoList({QStringLiteral("*.html")}, QDir::Files))
        pages.insert(page.fileName());
    ASSERT_TRUE(pages.count(QStringLiteral("index.html")) && pages.count(QStringLiteral("keywords.html")));

    std::set<QString> reached{QStringLiteral("index.html")};
    std::vector<QString> todo{QStringLiteral("index.html")};
    while (!todo.empty()) {
        const QString page = todo.back();
        todo.pop_back();
        for (const QString &target : linksOf(page))
            if (pages.count(target) && reached.insert(target).second)
                todo.push_back(target);
    }
    const std::set<QString> indexed = linksOf(QStringLiteral("keywords.html"));
    for (const QString &page : pages) {
        EXPECT_TRUE(reached.count(page)) << page.toStdString() << " is not reached from the Contents";
        EXPECT_TRUE(indexed.count(page)) << page.toStdString() << " has no entry in the Index";
    }
}

// A program folder without its help pages: Help > Contents, Help > Help
// Topics and F1 in the main window each say in a box that the help pages are
// not installed and where they were looked for, where they used to do nothing.
// With the pages installed nothing is said.
TEST_F(AppFixture, HelpWithoutItsPagesSaysThatTheyAreNotInstalled)
{
    orvik::TMainForm &f = startForm();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QString said = QStringLiteral("The help pages are not installed: the folder \"%1\" does not hold them.")
                             .arg(QDir::toNativeSeparators(dir_.path() + QStringLiteral("/HELP/orvik")));
    const struct {
        const char *name;
        std::function<void()> ask;
    } cases[] = {
        {"Help > Contents", [&] { f.action("AHelp_Contents")->trigger(); }},
        {"Help > Help Topics", [&] { f.action("AHelp_Topics")->trigger(); }},
        {"F1", [&] { QTest::keyClick(&f, Qt::Key_F1); }},
    };
    for (const auto &c : cases) {
        DialogService::clearScript();
        c.ask();
        QStringList boxes;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                boxes << r.text;
        EXPECT_EQ(boxes, QStringList{said}) << c.name;
        EXPECT_FALSE(f.helpForm() && f.helpForm()->isVisible()) << c.name;
    }
    installPages(dir_.path());
    DialogService::clearScript();
    f.action("AHelp_Contents")->trigger();
    EXPECT_TRUE(DialogService::requests().empty());
    EXPECT_EQ(shownFile(f), QStringLiteral("index.html"));
}

} // namespace
} // namespace apptest
