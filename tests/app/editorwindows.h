// The main window with the real editor windows over copies of the bundled
// samples; message boxes answered by clicks in the real boxes.
#pragma once

#include "appfixture.h"
#include "editentry.h"

#include "app/core/jobstate.h"
#include "app/job/editorbase.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "editors/editors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

using common::ui::DialogService;

// What the event loop does between two of the user's actions: the posted
// events run and the windows closed meanwhile go. A test body runs outside any
// event loop, where processEvents() deletes nothing, so without this the
// closed windows' widgets pile up and every later Tab and open walks them.
// It does not sleep: where a test waits for a box, a timer or a window, it
// waits for that.
inline void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Clicks the buttons given, one per message box, in the boxes as they come up.
class BoxAnswers {
public:
    explicit BoxAnswers(std::deque<QMessageBox::StandardButton> buttons) : buttons_(std::move(buttons))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    QStringList texts;  // the texts of the boxes answered
    bool done() const { return buttons_.empty(); }

private:
    void tick()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || buttons_.empty() || !box->isVisible())
            return;
        QAbstractButton *b = box->button(buttons_.front());
        if (!b)
            return;
        buttons_.pop_front();
        texts << box->text();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::deque<QMessageBox::StandardButton> buttons_;
    QTimer timer_;
};

// As BoxAnswers, and every box that comes up once the buttons given are used
// is closed as Escape closes it and noted, so that a test that meets more
// boxes than it expects goes on.
class BoxAnswersThenClose {
public:
    explicit BoxAnswersThenClose(std::deque<QMessageBox::StandardButton> buttons) : buttons_(std::move(buttons))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    QStringList texts;  // the texts of the boxes answered or closed
    bool done() const { return buttons_.empty(); }

private:
    void tick()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (buttons_.empty()) {
            texts << box->text();
            box->done(box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::Cancel);
            return;
        }
        QAbstractButton *b = box->button(buttons_.front());
        if (!b) {
            // Not the box the next answer is for: closed and noted.
            texts << box->text();
            box->done(QMessageBox::Cancel);
            return;
        }
        buttons_.pop_front();
        texts << box->text();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::deque<QMessageBox::StandardButton> buttons_;
    QTimer timer_;
};

// Notes every message box that comes up and closes it, so that a test that
// expects none goes on when one comes all the same.
class NoBoxes {
public:
    NoBoxes()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                texts << box->text();
                box->done(QMessageBox::Cancel);
            }
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

// Answers one dialog once it comes up: tick() runs every 20 ms until it
// sets done_.
class DialogAnswer {
public:
    DialogAnswer()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!done_)
                tick();
        });
        timer_.start();
    }
    virtual ~DialogAnswer() = default;
    bool done() const { return done_; }

protected:
    virtual void tick() = 0;
    bool done_ = false;

private:
    QTimer timer_;
};

// Types name into the next file dialog's name field and presses Enter.
class FileDialogAnswer : public DialogAnswer {
public:
    explicit FileDialogAnswer(const QString &name) : name_(name) {}

private:
    void tick() override
    {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (done_ || !dlg || !dlg->isVisible())
            return;
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        done_ = true;
        edit->setText(name_);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString name_;
};

// Picks the model (a part of its name; empty cancels) in the model choice
// dialog when it comes up; meanwhile (when given) runs first.
class ModelAnswer : public DialogAnswer {
public:
    explicit ModelAnswer(QString model, std::function<void()> meanwhile = {})
        : model_(std::move(model)), meanwhile_(std::move(meanwhile))
    {
    }

private:
    void tick() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (done_ || w->objectName() != QLatin1String("SelMod") || !w->isVisible())
                continue;
            if (meanwhile_)
                std::exchange(meanwhile_, {})();
            auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
            if (!model_.isEmpty() && tree) {
                const QList<QTreeWidgetItem *> hits = tree->findItems(model_, Qt::MatchContains | Qt::MatchRecursive);
                if (!hits.isEmpty())
                    tree->setCurrentItem(hits.front());
            }
            if (auto *b = w->findChild<QPushButton *>(model_.isEmpty() ? QStringLiteral("CanBtn") : QStringLiteral("OkBtn"))) {
                done_ = true;
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
    }
    QString model_;
    std::function<void()> meanwhile_;
};

// The commands that put another job in the open one's place, as a user gives
// them: File Open of other (open: how the user calls File Open), File New of
// model into newJob, and other's item of the recent files.
struct JobChangeCommand {
    const char *what;
    std::function<void()> act;
};
inline std::vector<JobChangeCommand> jobChangeCommands(orvik::TMainForm &f, const QString &other, const QString &newJob,
                                                       const QString &model, const std::function<void()> &open)
{
    return {
        {"File Open",
         [other, open] {
             common::ui::DialogService::queueFileName(other);
             open();
         }},
        {"File New",
         [&f, newJob, model] {
             ModelAnswer answer(model);
             common::ui::DialogService::queueFileName(newJob);
             f.action(QStringLiteral("AFile_New"))->trigger();
             EXPECT_TRUE(answer.done());
         }},
        {"a recent file",
         [&f, other] {
             for (int item = 1; item <= 4; ++item)
                 if (QAction *a = f.action(QStringLiteral("AFile_Item%1").arg(item));
                     a && a->isVisible() && a->data().toString() == other) {
                     a->trigger();
                     return;
                 }
             ADD_FAILURE() << "no recent-file item for " << other.toStdString();
         }},
    };
}

// Types over the first clerk's name with key events; the name field.
inline controls::TEcrNameEdit *renameFirstClerk(job::EditorBase *clerk, const QString &name)
{
    auto *edit = clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt"));
    if (!edit)
        return nullptr;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    return edit;
}

// The push and tool buttons of an editor window that may open a dialog: not
// Send (it runs a register job), Help or Close (they leave the window), nor
// the checkable ones.
inline std::vector<QPointer<QAbstractButton>> editorPushButtons(QWidget *editor)
{
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : editor->findChildren<QAbstractButton *>()) {
        const QString name = b->objectName();
        if (name == QLatin1String("SendBtn") || name == QLatin1String("HelpBtn") ||
            name == QLatin1String("CloseBtn") || b->isCheckable() ||
            !(qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b)))
            continue;
        buttons.emplace_back(b);
    }
    return buttons;
}

// Closes the editor windows one at a time (the images go with their
// owners), the events of each close run before the next; at most 8 rounds.
// The answers to the questions a close asks are the caller's.
inline void closeEditorWindows(orvik::TMainForm &f)
{
    for (int round = 0; round < 8 && !f.mdiArea()->subWindowList().isEmpty(); ++round) {
        for (QMdiSubWindow *s : f.mdiArea()->subWindowList()) {
            auto *ed = qobject_cast<job::EditorBase *>(s->widget());
            if (ed && !ed->ImageOwner()) {
                s->close();
                break;
            }
        }
        settle();
    }
}

// Clicks the check box of a check list's row; the tick must change.
inline void tickListRow(QListWidget *boxes, int row)
{
    QListWidgetItem *item = boxes->item(row);
    ASSERT_NE(item, nullptr) << "row " << row;
    boxes->scrollToItem(item);
    QStyleOptionViewItem opt;
    opt.initFrom(boxes->viewport());
    opt.rect = boxes->visualItemRect(item);
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = item->text();
    const QRect box = boxes->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, boxes);
    const Qt::CheckState before = item->checkState();
    QTest::mouseClick(boxes->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_NE(item->checkState(), before) << "row " << row;
}

// The names of the folder's files.
inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The files of the folder whose names start with one of the prefixes, with
// their bytes.
inline std::map<QString, std::string> jobFilesIn(const QString &folder, const QStringList &prefixes)
{
    std::map<QString, std::string> out;
    for (const QString &name : filesIn(folder)) {
        for (const QString &prefix : prefixes) {
            if (name.startsWith(prefix)) {
                common::ReadFileBytes(folder + QLatin1Char('/') + name, out[name]);
                break;
            }
        }
    }
    return out;
}

// The names of the files that differ between two such snapshots: changed,
// made or gone.
inline QStringList changedFiles(const std::map<QString, std::string> &before, const std::map<QString, std::string> &after)
{
    QStringList out;
    for (const auto &[name, bytes] : before)
        if (!after.count(name) || after.at(name) != bytes)
            out << name;
    for (const auto &[name, bytes] : after)
        if (!before.count(name))
            out << name;
    return out;
}

// The bytes of the bundled sample.
inline std::string sampleBytes(const char *sample)
{
    std::string bytes;
    common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample), bytes);
    return bytes;
}

class EditorWindows : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        editors::RegisterEditors();
        DialogService::setScripted(false);   // the real message boxes
    }
    void TearDown() override
    {
        // Whatever is still open ends without saving.
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        DialogService::setScripted(true);
        AppFixture::TearDown();
    }

    // Changes to a bundled sample before it opens: of the job's bytes, and of
    // the model's parameter file (copied with its ".PAD" beside the job).
    struct SampleEdits {
        std::function<void(std::string &bytes)> job, para;
    };
    // A copy of the bundled sample named name, open in a shown, active main window.
    orvik::TMainForm *openSample(const char *sample, const QString &name, const SampleEdits &edits = {})
    {
        const QString src = QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample);
        if (!QFileInfo::exists(src))
            return nullptr;
        EXPECT_TRUE(QFile::copy(src, path(name)));
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
        if (edits.job) {
            std::string bytes = readFile(name);
            edits.job(bytes);
            writeFile(name, bytes);
        }
        orvik::TMainForm &f = startForm();
        if (edits.para) {
            const QString base = QFileInfo(QLatin1String(sample)).completeBaseName();
            const QString para = QStringLiteral(ORVIK_BIN_DIR "/para/") + base;
            std::string pam, pad;
            EXPECT_TRUE(common::ReadFileBytes(para + QStringLiteral(".PAM"), pam));
            EXPECT_TRUE(common::ReadFileBytes(para + QStringLiteral(".PAD"), pad));
            edits.para(pam);
            writeFile(QStringLiteral("para/") + base + QStringLiteral(".PAM"), pam);
            writeFile(QStringLiteral("para/") + base + QStringLiteral(".PAD"), pad);
            job::JobHooks hooks;
            hooks.paraFileName = [this, base](int) { return path(QStringLiteral("para/") + base + QStringLiteral(".PAM")); };
            f.jobs()->setHooks(hooks);
        }
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.jobs()->OpenJob(path(name)), 0);
        return &f;
    }
    // The Shift-JIS code page and the program's shipped kanji table, for the
    // next main window.
    void useShiftJisWithShippedKanji()
    {
        writeFile(QStringLiteral("orvik.ini"), "[Option]\r\nCodePage=SHIFT_JIS\r\n");
        std::string dat;
        ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat));
        writeFile(QStringLiteral("kanji.dat"), dat);
    }
    // A copy of the sample open, its first clerk renamed in the clerk window
    // (typed, then Tab): the name field; nullptr when something did not open.
    controls::TEcrNameEdit *openWithFirstClerkRenamed(const char *sample, const QString &job, const QString &clerkName)
    {
        orvik::TMainForm *f = openSample(sample, job);
        job::EditorBase *clerk = f ? openFromMenu(*f, "AEdit_Clerk") : nullptr;
        controls::TEcrNameEdit *edit = clerk ? renameFirstClerk(clerk, clerkName) : nullptr;
        if (edit)
            QTest::keyClick(edit, Qt::Key_Tab);
        return edit;
    }
    // Double-clicks the editor tree's entry of the template.
    job::EditorBase *openFromTree(orvik::TMainForm &f, const char *templ)
    {
        QTreeWidget *tree = f.editMenuTree();
        QTreeWidgetItem *hit = nullptr;
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
            // An entry node carries its TActionA one role past Qt::UserRole.
            auto *e = n->data(0, Qt::UserRole + 1).value<job::TActionA *>();
            if (!hit && e && e->SrcName == QLatin1String(templ))
                hit = n;
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
        EXPECT_NE(hit, nullptr) << templ;
        if (!hit)
            return nullptr;
        for (QTreeWidgetItem *p = hit->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(hit);
        const QPoint at = tree->visualItemRect(hit).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        return activeEditor(f);
    }
    // The lines of the job file that start with prefix, without their "\r".
    std::vector<std::string> lines(const QString &name, const std::string &prefix) const
    {
        std::vector<std::string> out;
        std::istringstream in(readFile(name));
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0) {
                if (!l.empty() && l.back() == '\r')
                    l.pop_back();
                out.push_back(l);
            }
        return out;
    }
    static job::EditorBase *openFromMenu(orvik::TMainForm &f, const char *templ) { return openFromEditMenu(f, templ); }
    static job::EditorBase *activeEditor(orvik::TMainForm &f) { return apptest::activeEditor(f); }
    // Clicks the row's first cell that shows.
    static void clickCell(QAbstractItemView *grid, int row)
    {
        QModelIndex at;
        for (int col = 0; col < grid->model()->columnCount() && !at.isValid(); ++col)
            if (!grid->visualRect(grid->model()->index(row, col)).isEmpty())
                at = grid->model()->index(row, col);
        ASSERT_TRUE(at.isValid());
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    }
};

}  // namespace apptest
