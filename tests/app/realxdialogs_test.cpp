// Dialogs and questions under a real X server with a window manager: once one
// closes, the window that opened it has the keyboard again, and the next key
// the user types reaches the editor.
#include "importwindows.h"
#include "realx.h"

#include "app/dialogs/plulistform.h"
#include "app/helpform.h"
#include "app/helpsystem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>


namespace apptest {
namespace {

class RealXDialogs : public PluImportWindows {
protected:
    RealXDialogs() { screen_ = QSize(1024, 768); }
    void SetUp() override
    {
        const QString why = RealX::start(screen_);
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        PluImportWindows::SetUp();
    }
};

// Waits (up to five seconds) until done() holds, the events handled meanwhile.
bool waitUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// A click through the server on the middle of the widget.
bool realClick(QWidget *w)
{
    return w && RealX::click(w->mapToGlobal(w->rect().center()));
}

// The steps of an Excel Import as a user takes them through the server, each
// once its window has the keyboard: the file's name typed into the file
// dialog, "<<" and OK clicked in the column dialog, Yes (else OK) clicked in
// each message box. Notes the boxes' texts.
class ImportByHand {
public:
    explicit ImportByHand(QString file) : file_(std::move(file))
    {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    QStringList texts;
    bool named = false, matched = false;

private:
    void tick()
    {
        QWidget *d = QApplication::activeModalWidget();
        if (busy_ || !d || !d->isVisible() || QApplication::activeWindow() != d || d == last_)
            return;
        busy_ = true;
        if (qobject_cast<QFileDialog *>(d) && !named) {
            last_ = d;
            named = RealX::type(file_) && RealX::keys({QStringLiteral("Return")});
        } else if (qobject_cast<orvik::TEditPluListForm *>(d) && !matched) {
            last_ = d;
            matched = realClick(d->findChild<QPushButton *>(QStringLiteral("AllBtn"))) &&
                      realClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")));
        } else if (auto *box = qobject_cast<QMessageBox *>(d)) {
            last_ = d;
            texts << box->text();
            QAbstractButton *b = box->button(QMessageBox::Yes);
            realClick(b ? b : box->button(QMessageBox::Ok));
        }
        busy_ = false;
    }
    QString file_;
    QTimer timer_;
    QPointer<QWidget> last_;
    bool busy_ = false;
};

// Excel Import of a workbook of renamed PLUs in the large register's PLU
// window, by clicks and keys through the server: Excel Import, the file's
// name, "<<", OK, Yes to the question on the columns left unpaired; then
// Ctrl+S without a click anywhere: the job holds the new names (before, no
// window had the keyboard and nothing was saved).
TEST_F(RealXDialogs, CtrlSAfterAnExcelImportSavesTheImportedNames)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    writeFile(QStringLiteral("names.csv"), "PLU Code,PLU Name\r\n20,RENAMED 20\r\n30,RENAMED 30\r\n");
    auto *import = plu->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
    ASSERT_NE(import, nullptr);
    {
        ImportByHand user(path(QStringLiteral("names.csv")));
        ASSERT_TRUE(realClick(import));
        // Until the import is through and its windows are gone.
        ASSERT_TRUE(waitUntil([&] { return user.matched && !QApplication::activeModalWidget(); }));
        ASSERT_FALSE(user.texts.isEmpty());
        EXPECT_TRUE(user.texts.front().startsWith(QStringLiteral("If the columns are not selected")))
            << user.texts.front().toStdString();
    }
    // The keyboard comes back to the main window (it stayed with no window).
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == f; }));
    const QString focusBefore = RealX::keyboardFocus();
    ASSERT_TRUE(RealX::keys({QStringLiteral("ctrl+s")}));
    const bool arrived = RealX::lastKeysArrived();
    // The name field as saved, without the blanks that pad it.
    auto name = [&](const std::string &code) { return QString::fromStdString(field(lineOf(code), 'N')).trimmed(); };
    const bool saved = waitUntil([&] { return name("00000000000020") == QLatin1String("NRENAMED 20"); });
    EXPECT_TRUE(saved) << "saved line: " << lineOf("00000000000020") << "; the keyboard with "
                       << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                        : std::string("no window"))
                       << ", the server's keyboard focus on " << focusBefore.toStdString() << " (the main window "
                       << f->winId() << "), Ctrl+S " << (arrived ? "reached" : "never reached") << " the program"
                       << (QApplication::activePopupWidget() ? ", a popup open" : "");
    EXPECT_EQ(name("00000000000030"), QStringLiteral("NRENAMED 30"));
}

// The help window, opened first and kept at the top of the screen, shows
// its title bar on the screen: its place is taken again once the window
// manager framed it (before, the frame's margins were read at the show,
// when there were none yet, and the bar lay above the screen).
TEST_F(RealXDialogs, TheHelpWindowOpensWithItsTitleBarOnTheScreen)
{
    // The program's help pages in the test's program folder.
    const QString pages = path(QStringLiteral("HELP/orvik"));
    QDir().mkpath(pages);
    for (const QFileInfo &file : QDir(QStringLiteral(ORVIK_BIN_DIR "/HELP/orvik")).entryInfoList(QDir::Files))
        QFile::copy(file.filePath(), pages + QLatin1Char('/') + file.fileName());
    writeFile(QStringLiteral("orvik.ini"), readFile(QStringLiteral("orvik.ini")) +
                                              "\r\n[THelpForm]\r\nLeft=40\r\nTop=0\r\nWidth=600\r\nHeight=500\r\n");
    orvik::TMainForm *f = openSample("ORVK210.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    orvik::ShowHelpContext(77);
    orvik::THelpForm *help = f->helpForm();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(waitUntil([&] { return help->isVisible() && help->frameGeometry() != help->geometry(); }))
        << "the window manager framed no help window";
    const QRect room = help->screen()->availableGeometry();
    // Placed again after the frame came: the events that tell it through.
    waitUntil([&] { return room.contains(help->frameGeometry()); });
    EXPECT_TRUE(room.contains(help->frameGeometry()))
        << "frame at " << help->frameGeometry().x() << "," << help->frameGeometry().y() << " "
        << help->frameGeometry().width() << " x " << help->frameGeometry().height() << " on " << room.width() << " x "
        << room.height();
    help->close();
}

}  // namespace
}  // namespace apptest
