/*
 * Builds a fresh program folder, window and job controller for each test and takes them down
 * again. Tests first bind a model to a generated parameter file, then write a job file whose
 * trailer names that model; on opening, the controller finds the parameter file through the hooks,
 * which read the fixture's maps and answer queue. Job state, job tables, dialog script and editor
 * factories outlive a single test, so set-up and tear-down reset them.
 */
#include "jobfixture.h"

#include "../common/uiapp.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/job/editorbase.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTreeWidget>

namespace jobtest {

using common::ui::DialogService;

void JobFixture::SetUp()
{
    // The application object has to exist before the first widget is made.
    testing_support::uiApp();
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("para"));
    QFile ini(path(QStringLiteral("orvik.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Ports]\r\nPort=1\r\nFTP=1\r\nPCServer=1\r\n[Other]\r\nX=1\r\n");
    ini.close();
    common::SetProgramFolder(dir_.path());
    orvik::jobState().PFormCreate(QFile::encodeName(dir_.path()).toStdString());
    orvik::jobTables().Clear();
    // From here dialogs are answered from the script and recorded, so no box waits for a person.
    DialogService::setScripted(true);
    DialogService::clearScript();

    // The window owns the area, the menu and the tree through Qt parentage, so deleting it in
    // TearDown frees them as well.
    win_ = new QMainWindow;
    area_ = new QMdiArea;
    win_->setCentralWidget(area_);
    editMenu_ = win_->menuBar()->addMenu(QStringLiteral("&Edit"));
    tree_ = new QTreeWidget(win_);
    job::JobWidgets w;
    w.mainWindow = win_;
    w.mdiArea = area_;
    w.editMenu = editMenu_;
    w.editTree = tree_;
    jobs_ = std::make_unique<job::JobController>(w, dir_.path());
    job::JobHooks hooks;
    hooks.modelSelect = [this] {
        // Counted before the queue is looked at, so a question without a prepared answer shows up
        // too. That question gets 0, which means cancelled.
        ++modelQuestions_;
        if (modelAnswers_.empty())
            return 0;
        int m = modelAnswers_.front();
        modelAnswers_.pop_front();
        return m;
    };
    // The lookup runs at call time, so a model added after set-up is found. An unknown model gives
    // an empty name.
    hooks.paraFileName = [this](int model) { return paraFiles_.count(model) ? paraFiles_[model] : QString(); };
    hooks.initDataFileName = [this](int model) { return initFiles_.count(model) ? initFiles_[model] : QString(); };
    hooks.progress = [this](int pos, int max) { progress_.emplace_back(pos, max); };
    hooks.siteNetworkSection = [this](const QString&) { return siteSection_; };
    jobs_->setHooks(hooks);
    sendable_.watch(jobs_.get());
    QObject::connect(jobs_.get(), &job::JobController::editingCommandsEnabled, [this](bool on) { editingEnabled_ = on; });
    // The main window's first-start size on a 1600 x 1000 screen, so that the
    // editors have the room they have for a user.
    win_->resize(1280, 800);
    win_->show();
}

void JobFixture::TearDown()
{
    sendable_.check();
    if (jobs_)
        jobs_->AFile_CloseExecute();
    // Windows a test left open go while the controller they report their close to
    // is still there (a touch editor closes its key image window as it goes).
    QList<QPointer<QMdiSubWindow>> open;
    // Deleting one window can take another with it. The guarded pointers turn null then, and
    // deleting null does nothing.
    for (QMdiSubWindow* sub : area_->subWindowList())
        open.append(sub);
    for (const QPointer<QMdiSubWindow>& sub : open)
        delete sub.data();
    // The controller was given pointers to the window's widgets, so it goes before the window
    // does.
    jobs_.reset();
    delete win_;
    win_ = nullptr;
    // Factories are registered by class name for the whole process; one set by a test would
    // otherwise serve the next.
    for (const job::EditorClass& c : job::EditorClasses())
        job::SetEditorFactory(c.name, nullptr);
    orvik::jobState().BtnEditorOpen = false;
    orvik::jobState().JobOpen = false;
    DialogService::clearScript();
    // The temporary folder is removed after this, when dir_ is destroyed, so the process must not
    // still be standing in it.
    QDir::setCurrent(QDir::tempPath());
}

QString JobFixture::path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

QString JobFixture::addModel(int model, const ModelParams& mp)
{
    std::string text = "; test model\r\n";
    for (int code : mp.codes) {
        char line[96];
        // The two register codes get a layout of four fields, the others a single one: 101 gives
        // "#0101,0,0,20,50,N16_0:".
        const char* layout = (code == 9001 || code == 9010) ? "R14_0:N16_0:P6_2:F4_0:" : "N16_0:";
        std::snprintf(line, sizeof line, "#%04d,0,0,20,50,%s\r\n", code, layout);
        text += line;
    }
    std::map<int, std::string> params = mp.params;
    // emplace adds only what is missing, so a test that sets 1150 itself, even to empty text,
    // keeps its own value.
    params.emplace(1000, "Test model " + std::to_string(model));
    params.emplace(1150, "SM1L,");
    for (auto& [n, v] : params)
        text += "%" + std::to_string(n) + "," + v + "\r\n";
    QString file = path(QStringLiteral("para/M%1.PAM").arg(model));
    QFile f(file);
    // An EXPECT, since gtest's ASSERT macros can only be used in functions that return void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
    paraFiles_[model] = file;
    return file;
}

QString JobFixture::writeEdf(const QString& name, const std::vector<std::string>& lines, int model)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    // The trailer is the byte 0x1A and the model in four digits, with no line end: model 150 ends
    // the file with 0x1A and "0150". Model 0 still gets one.
    if (model >= 0) {
        char trailer[16];
        std::snprintf(trailer, sizeof trailer, "\x1A%04d", model);
        text += trailer;
    }
    QString file = path(name);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
    return file;
}

QString JobFixture::openJob(int model, const ModelParams& mp, const QString& name)
{
    // The model must be bound before the open, which asks for its parameter file.
    addModel(model, mp);
    std::vector<std::string> lines;
    for (int code : mp.codes) {
        char line[64];
        // Codes above 9000 and from 6500 to 6999 get a register record, the rest a numbered one:
        // 9001 gives "9001:R9001", a tab and "NITEM", while 405 gives "0405:1/405".
        if (code > 9000 || (code >= 6500 && code <= 6999))
            std::snprintf(line, sizeof line, "%04d:R%d\tNITEM", code, code);
        else
            std::snprintf(line, sizeof line, "%04d:1/%d", code, code);
        lines.emplace_back(line);
    }
    QString file = writeEdf(name, lines, model);
    EXPECT_EQ(jobs_->OpenJob(file), 0);
    return file;
}

job::TActionA* JobFixture::entry(const QString& templ) const
{
    for (job::TActionA* e : jobs_->Entries())
        if (e->SrcName == templ)
            return e;
    return nullptr;
}

QStringList JobFixture::windowClasses() const
{
    QStringList out;
    for (job::EditorBase* e : jobs_->EditorWindows())
        out << e->ClassName();
    return out;
}

// Counts every window in the area, so also one that is not an editor.
int JobFixture::windowCount() const { return int(area_->subWindowList().size()); }

int JobFixture::errorBoxes() const
{
    int n = 0;
    // Covers the requests since the script was last cleared. Questions, warnings and file dialogs
    // are recorded there too but do not count.
    for (const auto& r : DialogService::requests())
        n += (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Critical) ? 1 : 0;
    return n;
}

std::string JobFixture::readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty text, just like an empty file; a test that must
    // tell them apart has to check that it exists.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

}  // namespace jobtest
