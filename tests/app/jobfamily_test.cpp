// A job is a family of files: Save As takes the files that hold the user's
// work along, and File New holds the job it replaces from its check until the
// new job is open. Through the real File menu, file dialogs, editor windows
// and message boxes, on copies of the bundled samples.
#include "otherorvik.h"
#include "touchwindows.h"

#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/keyform.h"
#include "editors/keyboard/keyimageform.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QToolButton>

namespace apptest {
namespace {

template <typename T> T *kid(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks the first key of the key sheet that holds a code; its cell (0, 0: none).
QPoint clickFirstCodedKey(keyboard::TEditKeyForm *w)
{
    const keyboard::KeySheet &sheet = w->Job().Sheet;
    const int cs = w->View().scale.cellSize;
    for (int r = 1; r <= sheet.rows(); ++r)
        for (int k = 1; k <= sheet.cols(); ++k)
            if ((sheet.at(k, r).KeyCode & 0xFFFF) != 0) {
                QTest::mouseClick(w->EditKeyImageForm()->KeyCav(), Qt::LeftButton, {},
                                  QPoint((k - 1) * cs + cs / 2, (r - 1) * cs + cs / 2));
                QApplication::processEvents();
                return QPoint(k, r);
            }
    return {};
}

// Closes the editor's window as the user does, answering Yes to its question.
void closeSaving(job::EditorBase *w)
{
    BoxAnswers yes({QMessageBox::Yes});
    w->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(yes.done()) << "no question on closing";
}

class JobFamilyWindows : public TouchSave {
protected:
    // File > Save As through the real dialog; the texts of any boxes.
    QStringList saveAs(orvik::TMainForm &f, const QString &name)
    {
        FileDialogAnswer file(path(name));
        NoBoxes none;
        f.action(QStringLiteral("AFile_SaveAs"))->trigger();
        EXPECT_TRUE(file.done());
        return none.texts;
    }
};

// What an edit leaves in a window, looked at again in the window opened on the copy.
struct LayoutEdit {
    const char *name;
    const char *sample;
    const char *templ;
    const char *ext;  // the layout file the window's save writes
    // Edits the window; returns what the window then shows.
    std::function<std::string(job::EditorBase *)> edit;
    // What the window opened on the copy shows at the same place.
    std::function<std::string(job::EditorBase *)> look;
};

// Save As carries what only the job's layout files hold: a key top of the
// flat keyboard, a double key of the stroke keyboard (the classic sample) and
// a touch key's caption (the touch screens of the large sample), each saved by closing its window with Yes. The copy's layout file
// is the source's byte for byte, and its window shows the same.
TEST_F(JobFamilyWindows, SaveAsTakesTheKeyAndTouchLayoutFilesAlong)
{
    // The keyboards of the classic sample hold no key: one cell of each takes one.
    SampleEdits oneKey;
    oneKey.job = [](std::string &bytes) {
        for (const std::string code : {"0201", "0202"}) {
            const size_t at = bytes.find("\r\n" + code + ":1/00\r\n");
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, 14, "\r\n" + code + ":1/05\r\n");
        }
    };
    auto keyTop = [](job::EditorBase *e, bool retype) {
        auto *w = qobject_cast<keyboard::TEditKeyForm *>(e);
        QTest::mouseClick(kid<QAbstractButton>(w, "DispGrpItem1"), Qt::LeftButton);
        if (clickFirstCodedKey(w).isNull())
            return std::string("no key");
        auto *line = kid<QLineEdit>(w, "Line1");
        if (retype) {
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Delete);
            QTest::keyClicks(line, QStringLiteral("COFFEE"));
            QTest::keyClick(line, Qt::Key_Tab);
        }
        return line->text().toStdString();
    };
    auto keyShape = [](job::EditorBase *e, bool widen) {
        auto *w = qobject_cast<keyboard::TEditKeyForm *>(e);
        QTest::mouseClick(kid<QAbstractButton>(w, "DispGrpItem1"), Qt::LeftButton);
        const QPoint cell = clickFirstCodedKey(w);
        if (cell.isNull())
            return std::string("no key");
        const int first = w->Job().Sheet.at(cell.x(), cell.y()).Shape;
        if (widen)
            for (const char *shape : {"T21Btn", "T20Btn", "T26Btn", "T25Btn"})
                if (w->Job().Sheet.at(cell.x(), cell.y()).Shape == first)
                    QTest::mouseClick(kid<QAbstractButton>(w, shape), Qt::LeftButton);
        if (widen && w->Job().Sheet.at(cell.x(), cell.y()).Shape == first)
            return "the shape stays " + std::to_string(first);
        return std::to_string(w->Job().Sheet.at(cell.x(), cell.y()).Shape);
    };
    auto caption = [](job::EditorBase *e, bool type) {
        auto *w = qobject_cast<touch::TEditTouchTovelForm *>(e);
        // The first cell that holds a key.
        touch::TouchEditorState &st = w->State();
        int col = 0, row = 0;
        for (int c = 1; c <= st.Cols && !col; ++c)
            for (int r = 1; r <= st.Rows && !col; ++r)
                if (touch::IsKeySize(st.Cell(c, r).SizeCode) && st.KeyDataOfCell(c, r))
                    col = c, row = r;
        if (!col)
            return std::string("no key");
        clickCell(w, col, row);
        if (type) {
            typeCaption(w, QStringLiteral("TEA"));
            QTest::keyClick(kid<controls::TEcrNameEdit>(w, "BtnCapEdit"), Qt::Key_Return);
        }
        return kid<controls::TEcrNameEdit>(w, "BtnCapEdit")->text().toStdString();
    };
    const LayoutEdit cases[] = {
        {"a flat key's top", "ORV101.EDF", "AEdit_FlatKey", ".klf", [&](job::EditorBase *e) { return keyTop(e, true); },
         [&](job::EditorBase *e) { return keyTop(e, false); }},
        {"a stroke key made double", "ORV101.EDF", "AEdit_StrokeKey", ".kls",
         [&](job::EditorBase *e) { return keyShape(e, true); }, [&](job::EditorBase *e) { return keyShape(e, false); }},
        {"a touch key's caption", "ORVK210.EDF", "AEdit_TouchREG", ".tlr",
         [&](job::EditorBase *e) { return caption(e, true); }, [&](job::EditorBase *e) { return caption(e, false); }},
    };
    for (const LayoutEdit &c : cases) {
        SCOPED_TRACE(c.name);
        closeForm();
        for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("KB."), QStringLiteral("K2.")}))
            QFile::remove(path(name));
        orvik::TMainForm *f = openSample(c.sample, QStringLiteral("KB.EDF"), c.ext[1] == 'k' ? oneKey : SampleEdits{});
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        job::EditorBase *w = openFromMenu(*f, c.templ);
        ASSERT_NE(w, nullptr);
        const std::string shown = c.edit(w);
        ASSERT_NE(shown, "no key");
        ASSERT_EQ(shown.rfind("the shape stays", 0), std::string::npos) << shown;
        closeSaving(w);
        const QString ext = QLatin1String(c.ext);
        const std::string layout = readFile(QStringLiteral("KB") + ext);
        ASSERT_FALSE(layout.empty()) << "the window's save wrote no layout file";

        EXPECT_EQ(saveAs(*f, QStringLiteral("K2.EDF")), QStringList());
        ASSERT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("K2.EDF")));
        EXPECT_EQ(readFile(QStringLiteral("K2") + ext), layout);
        EXPECT_EQ(readFile(QStringLiteral("KB") + ext), layout);
        job::EditorBase *again = openFromMenu(*f, c.templ);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->EdfFile(), path(QStringLiteral("K2.EDF")));
        EXPECT_EQ(c.look(again), shown);
        BoxAnswers no({QMessageBox::No, QMessageBox::No});
        f->jobs()->AFile_CloseExecute();
    }
}

// Layout files of an older job under the name Save As writes go: the copy's
// layout files are the source's, none more (here the source has none).
TEST_F(JobFamilyWindows, SaveAsOverAnOlderJobLeavesNoneOfItsLayoutFiles)
{
    const std::string init101 = sampleBytes("ORV101.EDF");
    if (init101.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("OLD.EDF"), init101);
    for (const char *side : {"OLD.klf", "OLD.TLS", "OLD.~kf", "OLD.mod", "OLD.sed", "OLD.~ed", "OLD.seb"})
        writeFile(QLatin1String(side), "the older job's");
    writeFile(QStringLiteral("OLD.ini"), "[Other]\r\nKept=1\r\n");
    orvik::TMainForm *f = openSample("ORV150.EDF", QStringLiteral("NEW.EDF"));
    ASSERT_NE(f, nullptr);
    {
        FileDialogAnswer file(path(QStringLiteral("OLD.EDF")));
        BoxAnswers yes({QMessageBox::Yes});   // replace it?
        f->action(QStringLiteral("AFile_SaveAs"))->trigger();
        ASSERT_TRUE(file.done());
    }
    EXPECT_EQ(f->jobs()->EdfPath(), path(QStringLiteral("OLD.EDF")));
    EXPECT_EQ(readFile(QStringLiteral("OLD.EDF")), readFile(QStringLiteral("NEW.EDF")));
    // The copy is the job this orvik holds; the job it came from is free.
    QLockFile copyLock(path(QStringLiteral("OLD.lck"))), sourceLock(path(QStringLiteral("NEW.lck")));
    EXPECT_FALSE(copyLock.tryLock(0));
    EXPECT_TRUE(sourceLock.tryLock(0));
    sourceLock.unlock();
    QStringList left;
    for (const auto &[name, bytes] : jobFilesIn(dir_.path(), {QStringLiteral("OLD.")}))
        left << name;
    left.removeAll(QStringLiteral("OLD.lck"));   // this orvik's lock of the open job
    EXPECT_EQ(left, (QStringList{QStringLiteral("OLD.EDF"), QStringLiteral("OLD.ini"), QStringLiteral("OLD.pnt")}));
    EXPECT_NE(readFile(QStringLiteral("OLD.ini")).find("Kept=1"), std::string::npos);
}

class NewOverAJob : public OtherOrvikWindows {};

// File New onto a job while the open job's question is up: the job New
// replaces is this orvik's from the check on. Another orvik started on it
// meanwhile meets its lock and takes nothing, and the job's files stay as
// they are until New puts the new job in their place.
TEST_F(NewOverAJob, AnotherOrvikOpeningTheJobMeanwhileMeetsItsLock)
{
    const std::string init101 = sampleBytes("ORV101.EDF");
    if (init101.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("TWO.EDF"), init101);
    writeFile(QStringLiteral("TWO.sed"), "7001:1/NSAVED BY A\r\n");
    writeFile(QStringLiteral("TWO.~ed"), "the job before A's save");
    controls::TEcrNameEdit *edit = openWithFirstClerkRenamed("ORV150.EDF", QStringLiteral("STORE.EDF"),
                                                             QStringLiteral("UNSAVED"));
    ASSERT_NE(edit, nullptr);
    orvik::TMainForm &f = *form_;
    const auto before = heldJobData(dir_.path());
    bool otherTookIt = true;
    qint64 heldBy = 0;
    std::map<QString, std::string> meanwhile;
    {
        ModelAnswer model(QStringLiteral("ORV-100 Classic"));
        FileDialogAnswer name(path(QStringLiteral("TWO.EDF")));
        BoxAnswers replace({QMessageBox::Yes});   // the file dialog's "replace it?"
        AnswerWhileAsked no(QStringLiteral("Save changes to"), QMessageBox::No, [&] {
            heldBy = holder();
            otherTookIt = launchOther(path(QStringLiteral("TWO.EDF"))) && otherTakesTheJob(3000);
            meanwhile = heldJobData(dir_.path());
        });
        f.action(QStringLiteral("AFile_New"))->trigger();
        ASSERT_TRUE(no.done());
        EXPECT_EQ(no.text, QStringLiteral("Save changes to \"STORE.EDF\" ?"));
    }
    EXPECT_EQ(heldBy, QCoreApplication::applicationPid());
    EXPECT_FALSE(otherTookIt);
    EXPECT_EQ(meanwhile, before);
    // New went on: the new job is open, this orvik's, with none of the old one's files.
    ASSERT_TRUE(f.jobs()->JobOpen());
    EXPECT_FALSE(f.jobs()->JobReadOnly());
    EXPECT_EQ(f.jobs()->EdfPath(), path(QStringLiteral("TWO.EDF")));
    EXPECT_EQ(readFile(QStringLiteral("TWO.EDF")), init101);
    EXPECT_EQ(holder(), QCoreApplication::applicationPid());
    for (const char *side : {"TWO.sed", "TWO.~ed"})
        EXPECT_FALSE(QFile::exists(path(QLatin1String(side)))) << side;
}

}  // namespace
}  // namespace apptest
