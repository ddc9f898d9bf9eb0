// The Open and Save As dialogs on the screens users have: opened from the
// File menu over a job folder, each lies inside the screen and its file list
// shows every name, size, type and date whole.
#include "windowsize.h"

#include "common/ui/dialogservice.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace apptest {
namespace {

using common::ui::DialogService;

class FileDialogSize : public WindowFixture, public ::testing::WithParamInterface<QSize> {
protected:
    FileDialogSize() { screen_ = GetParam(); }
    void TearDown() override
    {
        DialogService::setScripted(true);
        WindowFixture::TearDown();
    }
};

// What the file dialog that comes up shows cut short, one line each; the
// dialog is cancelled once its folder's files are listed.
class FileListCheck {
public:
    FileListCheck()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    bool done() const { return done_; }
    QStringList faults;
    QSize size;

private:
    void tick()
    {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (done_ || !dlg || !dlg->isVisible())
            return;
        auto *files = dlg->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!files || !files->isVisible())
            return;
        // The folder is read in the background: the job files first.
        if (files->model()->rowCount(files->rootIndex()) < 3 && ++waits_ < 100)
            return;
        done_ = true;
        QTest::qWait(50);
        size = dlg->size();
        const QRect screen = dlg->screen()->availableGeometry();
        if (!screen.contains(dlg->frameGeometry()))
            faults << QStringLiteral("the dialog at %1,%2 %3 x %4 leaves the screen's %5 x %6")
                          .arg(dlg->frameGeometry().x())
                          .arg(dlg->frameGeometry().y())
                          .arg(dlg->frameGeometry().width())
                          .arg(dlg->frameGeometry().height())
                          .arg(screen.width())
                          .arg(screen.height());
        const QHeaderView *header = files->header();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString title = files->model()->headerData(c, Qt::Horizontal).toString();
            // The widest text of the rows shown, and the column's title.
            const int rows = static_cast<QAbstractItemView *>(files)->sizeHintForColumn(c);
            const int need = std::max(rows, header->sectionSizeHint(c));
            if (header->sectionSize(c) < need)
                faults << QStringLiteral("column \"%1\" is %2 wide for %3").arg(title).arg(header->sectionSize(c)).arg(need);
            if (header->sectionViewportPosition(c) + header->sectionSize(c) > files->viewport()->width())
                faults << QStringLiteral("column \"%1\" runs past the list's right edge").arg(title);
        }
        QTest::keyClick(dlg, Qt::Key_Escape);
    }
    QTimer timer_;
    bool done_ = false;
    int waits_ = 0;
};

TEST_P(FileDialogSize, OpenAndSaveAsShowNameSizeTypeAndDateWhole)
{
    orvik::TMainForm *f = openSample("ORV101.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    // A job of some hundred KiB under a long name, and a plain text file.
    writeFile(QStringLiteral("job/SATURDAY MARKET STALL.EDF"), std::string(200 * 1024 + 77, 'x'));
    writeFile(QStringLiteral("job/placement notes.txt"), "left of the door\r\n");
    DialogService::setScripted(false);
    for (const char *action : {"AFile_Open", "AFile_SaveAs"}) {
        SCOPED_TRACE(action);
        FileListCheck check;
        f->action(QLatin1String(action))->trigger();
        ASSERT_TRUE(check.done()) << "no file dialog came up";
        EXPECT_EQ(check.faults.join(QLatin1Char('\n')).toStdString(), "")
            << check.size.width() << " x " << check.size.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FileDialogSize,
                         ::testing::Values(QSize(1024, 768), QSize(1366, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             return "Screen" + std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace apptest
