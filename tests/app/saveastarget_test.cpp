// File > Save As onto an existing job: what refuses the name is said before
// any question about replacing it, and only what truly cannot be replaced
// refuses. The first file dialogs of a job's files start in the job's folder.
#include "otherorvik.h"

#include "editentry.h"

#include <QMdiSubWindow>
#include <QScrollArea>

#include <optional>

#include <sys/stat.h>

namespace apptest {
namespace {

using SaveAsTarget = OtherOrvikWindows;

// Notes the folder the next file dialog starts in and cancels it.
class DialogFolderAnswer : public DialogAnswer {
public:
    QString folder;

private:
    void tick() override
    {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        done_ = true;
        folder = dlg->directory().absolutePath();
        dlg->reject();
    }
};

// Save As onto TWO.EDF, which another orvik holds: the refusal comes first,
// and nothing asks whether to replace it; both jobs stay as they are.
TEST_F(SaveAsTarget, SaveAsOntoAJobAnotherOrvikHoldsRefusesBeforeAskingToReplaceIt)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), sample);
    ASSERT_TRUE(startOther(path(QStringLiteral("TWO.EDF"))));
    const auto held = heldJobFiles(dir_.path());
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
    ASSERT_NE(f, nullptr);
    FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
    // Yes to a question whether to replace it, were one asked; the refusal is closed.
    BoxAnswersThenClose boxes({QMessageBox::Yes});
    f->action(QStringLiteral("AFile_SaveAs"))->trigger();
    ASSERT_TRUE(name.done());
    QTest::qWait(100);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The job \"%1\" is open in another orvik")
                                              .arg(path(QStringLiteral("TWO.EDF")))))
        << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("S.EDF")));
    EXPECT_EQ(changedFiles(held, heldJobFiles(dir_.path())), QStringList());
}

// Save As onto a job whose send file, previous version and pending edits are
// marked read-only: they go with the job they describe (their folder lets
// them), and the copy takes its place after the one question.
TEST_F(SaveAsTarget, SaveAsOntoAJobWithReadOnlySideFilesReplacesItAfterTheQuestion)
{
    const std::string sample = sampleBytes("ORV150.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("OLD.EDF"), sample);
    for (const char *side : {"OLD.sed", "OLD.~ed", "OLD.mod"}) {
        writeFile(QLatin1String(side), "7001:1/NOLD\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path(QLatin1String(side))).constData(), 0444), 0);
    }
    controls::TEcrNameEdit *edit =
        openWithFirstClerkRenamed("ORV101.EDF", QStringLiteral("S.EDF"), QStringLiteral("COPIED"));
    ASSERT_NE(edit, nullptr);
    orvik::TMainForm *f = form_.get();
    FileDialogAnswer name(path(QStringLiteral("OLD.EDF")));
    BoxAnswersThenClose boxes({QMessageBox::Yes});
    f->action(QStringLiteral("AFile_SaveAs"))->trigger();
    ASSERT_TRUE(name.done());
    QTest::qWait(100);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("already exists"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("OLD.EDF")));
    EXPECT_NE(readFile(QStringLiteral("OLD.EDF")).find("7001:1/NCOPIED"), std::string::npos);
    for (const char *side : {"OLD.sed", "OLD.mod"})
        EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
}

// The first Save As, Get EDF, Update EDF and Excel Export dialogs after the
// program starts open in the job's folder, not the program's; so do the
// keyboard's and the touch screen's layout file dialogs.
TEST_F(SaveAsTarget, TheFirstDialogsOfAJobsFilesStartInItsFolder)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
    // The program's default folder for new jobs is there.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Data")));
    orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("shop/S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString shop = QDir(path(QStringLiteral("shop"))).canonicalPath();
    for (const char *action : {"AFile_SaveAs", "AComm_GetEDF", "AComm_UpdateEdf"}) {
        SCOPED_TRACE(action);
        // Get EDF asks for the register's model first.
        std::optional<ModelAnswer> model;
        if (QLatin1String(action) == QLatin1String("AComm_GetEDF"))
            model.emplace(QStringLiteral("ORV-150"));
        DialogFolderAnswer dialog;
        NoBoxes none;
        f->action(QLatin1String(action))->trigger();
        ASSERT_TRUE(dialog.done());
        EXPECT_EQ(QDir(dialog.folder).canonicalPath(), shop);
    }
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *exportButton = plu->findChild<QAbstractButton *>(QStringLiteral("ExportBtn"));
    ASSERT_NE(exportButton, nullptr);
    DialogFolderAnswer dialog;
    QTest::mouseClick(exportButton, Qt::LeftButton);
    ASSERT_TRUE(dialog.done());
    EXPECT_EQ(QDir(dialog.folder).canonicalPath(), shop);
    auto closeWindows = [&] {
        for (QMdiSubWindow *s : f->mdiArea()->subWindowList())
            s->close();
        QApplication::processEvents();
    };
    closeWindows();

    // The layout files' Open and Save As: the flat keyboard's key tops
    // panel, and the touch screen's of the large models.
    auto layoutDialogs = [&](job::EditorBase *w) {
        ASSERT_NE(w, nullptr);
        for (const char *name : {"OpnBtn", "SavBtn"}) {
            SCOPED_TRACE(name);
            auto *button = w->findChild<QAbstractButton *>(QLatin1String(name));
            ASSERT_NE(button, nullptr);
            // Scrolled into view where the window's panel scrolls.
            for (QWidget *up = button->parentWidget(); up; up = up->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(up))
                    scroll->ensureWidgetVisible(button);
            ASSERT_TRUE(button->isVisible() && button->isEnabled());
            DialogFolderAnswer layout;
            NoBoxes none;
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(layout.done());
            EXPECT_EQ(QDir(layout.folder).canonicalPath().toStdString(), shop.toStdString());
        }
    };
    job::EditorBase *keyboard = openFromMenu(*f, "AEdit_FlatKey");
    ASSERT_NE(keyboard, nullptr);
    // The key tops' panel, where the two buttons are.
    auto *keyTops = keyboard->findChild<QAbstractButton *>(QStringLiteral("DispGrpItem1"));
    ASSERT_NE(keyTops, nullptr);
    QTest::mouseClick(keyTops, Qt::LeftButton);
    QApplication::processEvents();
    layoutDialogs(keyboard);
    closeWindows();
    f = openSample("ORVK203.EDF", QStringLiteral("shop/T.EDF"));
    ASSERT_NE(f, nullptr);
    layoutDialogs(openFromMenu(*f, "AEdit_TouchREG"));
}

}  // namespace
}  // namespace apptest
