// What the main window shows on laptop screens of 768 lines: the list of
// what a send left out, and Print Preview's page.
#include "windowsize.h"

#include "app/job/sendstep.h"
#include "common/ui/dialogservice.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

namespace apptest {
namespace {

using common::ui::DialogService;

// A main window on a laptop screen, and File > Print Preview of its PLU
// window: the preview opens on the screen's free area with the whole first
// page in view.
class LaptopScreen : public EditorWindowSize {
protected:
    void previewShowsTheWholePage();
};

class SmallLaptopScreen : public LaptopScreen {
protected:
    SmallLaptopScreen() { screen_ = QSize(1024, 768); }
};

class WideLaptopScreen : public LaptopScreen {
protected:
    WideLaptopScreen() { screen_ = QSize(1366, 768); }
};

// Send ECR Preset Data > All of a classic sample, the file typed into the
// real file dialog: the box that comes up lists every kind the register
// takes no send of, the last one too, inside the screen; the status bar's
// tip holds the same list. Another job opened starts with an empty panel.
TEST_F(SmallLaptopScreen, TheWholeListOfWhatASendLeftOutIsShownAndANewJobStartsWithoutIt)
{
    orvik::TMainForm *f = openSample("ORV150.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::CommCalls calls = f->jobs()->commCalls();
    int sends = 0;
    calls.putPreset = [&](int, int, const QString &, const QString &, QWidget *) {
        ++sends;
        return 0;
    };
    f->jobs()->setCommCalls(calls);
    const QString job = jobFolder() + QStringLiteral("/ORV150.EDF");
    DialogService::setScripted(false);
    QString shown;
    QRect boxAt;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal); files && files->isVisible()) {
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setFocus();
            if (name->text() != job) {
                name->clear();
                QTest::keyClicks(name, job);
            }
            // Return goes where the keyboard goes: to the name's completion
            // list while it is open (which passes it on to the name).
            QWidget *popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup : name, Qt::Key_Return);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->isVisible()) {
            shown = box->text();
            boxAt = box->frameGeometry();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    });
    timer.start();
    f->action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    timer.stop();
    DialogService::setScripted(true);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(shown.endsWith(QLatin1String("\n0902 Menu Level (4 lines)"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String("\n0415 Category Names (20 lines)\n"))) << shown.toStdString();
    EXPECT_TRUE(QRect(QPoint(0, 0), QSize(1024, 768)).contains(boxAt)) << boxAt.width() << " x " << boxAt.height();
    QLabel *panel = f->statusPanel(2);
    EXPECT_TRUE(panel->text().startsWith(QLatin1String("Preset data sent. Not sent,"))) << panel->text().toStdString();
    EXPECT_EQ(panel->toolTip(), shown);

    const QString other = jobFolder() + QStringLiteral("/OTHER.EDF");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF"), other));
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(f->jobs()->OpenJob(other), 0);
    EXPECT_EQ(panel->text(), QString());
    EXPECT_EQ(panel->toolTip(), QString());
}

void LaptopScreen::previewShowsTheWholePage()
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_NE(openFromMenu(*f, "AEdit_PLU"), nullptr);
    const QSize screen = screen_;
    bool seen = false;
    withDialog("PrintPreviewForm", [&] { f->action(QStringLiteral("APrint_Preview"))->trigger(); },
                           [&](QDialog *preview) {
                               seen = true;
                               QTest::qWait(50);
                               const QRect free = preview->screen()->availableGeometry();
                               EXPECT_EQ(free.size(), screen);
                               EXPECT_GE(preview->width(), free.width() * 9 / 10) << preview->width();
                               EXPECT_GE(preview->height(), free.height() * 9 / 10) << preview->height();
                               auto *box = preview->findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
                               auto *page = preview->findChild<QLabel *>(QStringLiteral("Image1"));
                               ASSERT_NE(box, nullptr);
                               ASSERT_NE(page, nullptr);
                               const QRect inView(page->mapTo(box->viewport(), QPoint(0, 0)), page->size());
                               EXPECT_TRUE(box->viewport()->rect().contains(inView))
                                   << inView.width() << " x " << inView.height() << " at " << inView.x() << ","
                                   << inView.y() << " in " << box->viewport()->width() << " x "
                                   << box->viewport()->height();
                               // The page fills the height it is given, a portrait sheet's shape.
                               EXPECT_GE(inView.height(), box->viewport()->height() * 8 / 10);
                               EXPECT_NEAR(double(inView.height()) / inView.width(), 297.0 / 210.0, 0.1);
                           });
    EXPECT_TRUE(seen);
}

TEST_F(SmallLaptopScreen, PrintPreviewShowsTheWholePage) { previewShowsTheWholePage(); }
TEST_F(WideLaptopScreen, PrintPreviewShowsTheWholePage) { previewShowsTheWholePage(); }

} // namespace
} // namespace apptest
