// The job lifecycle over the library's own model services: the model dialog
// of the library is answered through its widgets, and the parameter and
// initial-data files come from the program folder's model index.
#include "jobfixture.h"

#include "app/core/jobstate.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "common/ui/dialogservice.h"

using common::ui::DialogService;
using namespace jobtest;

namespace {

// Answers the library's model dialog when it shows: picks the node whose text
// contains `model` (or cancels when empty).
class ModelDialogAnswer {
public:
    explicit ModelDialogAnswer(QString model) : model_(std::move(model))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    bool answered() const { return answered_; }

private:
    void poll()
    {
        // A dialog other than the model choice would wait for a person: close it.
        if (++polls_ > 300) {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            timer_.stop();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("SelMod") || !w->isVisible())
                continue;
            auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            if (!model_.isEmpty() && tree) {
                QList<QTreeWidgetItem*> hits = tree->findItems(model_, Qt::MatchContains | Qt::MatchRecursive);
                if (!hits.isEmpty())
                    tree->setCurrentItem(hits.front());
            }
            auto* button = w->findChild<QPushButton*>(model_.isEmpty() ? QStringLiteral("CanBtn") : QStringLiteral("OkBtn"));
            if (button)
                button->click();
            answered_ = true;
            timer_.stop();
            return;
        }
    }
    QString model_;
    QTimer timer_;
    bool answered_ = false;
    int polls_ = 0;
};

class LibraryTest : public JobFixture {
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        jobs_->setHooks({});  // the library's exports
    }
    static std::string initData(const char* name)
    {
        return readFile(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QString::fromLatin1(name));
    }
};

TEST_F(LibraryTest, MissingTrailerAsksThroughTheModelDialog)
{
    std::string data = initData("ORV150.EDF");
    ASSERT_FALSE(data.empty());
    data.resize(data.find('\x1A'));
    QFile f(path(QStringLiteral("bare.edf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data.data(), qint64(data.size()));
    f.close();
    ModelDialogAnswer answer(QStringLiteral("ORV-150"));
    DialogService::queueButton(QMessageBox::Yes);   // open it with a model
    EXPECT_EQ(jobs_->OpenJob(path(QStringLiteral("bare.edf"))), 0);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(orvik::jobState().ModelCode, 150);
    EXPECT_NE(orvik::jobState().ParaPath.find("ORV150.PAM"), std::string::npos);
    EXPECT_FALSE(jobs_->Entries().isEmpty());

    // The open wrote nothing: the file still has no trailer and asks again.
    jobs_->AFile_CloseExecute();
    EXPECT_EQ(readFile(path(QStringLiteral("bare.edf"))), data);
    ModelDialogAnswer cancel{QString()};
    DialogService::queueButton(QMessageBox::Yes);
    EXPECT_EQ(jobs_->OpenJob(path(QStringLiteral("bare.edf"))), 904);
    EXPECT_TRUE(cancel.answered());
    EXPECT_FALSE(orvik::jobState().JobOpen);
}

TEST_F(LibraryTest, FileNewWithTheLibrarysInitialData)
{
    ModelDialogAnswer answer(QStringLiteral("ORV-K203"));
    DialogService::queueFileName(path(QStringLiteral("large.edf")));
    jobs_->AFile_NewExecute();
    EXPECT_TRUE(answer.answered());
    ASSERT_TRUE(orvik::jobState().JobOpen);
    EXPECT_EQ(orvik::jobState().ModelCode, 203);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_NE(entry(QStringLiteral("AEdit_PLU")), nullptr);
}

}  // namespace
