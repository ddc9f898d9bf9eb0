#include "app/job/jobcontroller_p.h"
#include "app/core/heldpending.h"
#include "common/filelayer.h"
#include "common/memoryhints.h"

#include <QDeadlineTimer>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace job {

namespace {
// A node of the editor tree shows its caption without the blanks the menu puts
// before some group captions, and carries it whole as its tool tip (a narrow
// tree cuts long captions).
void setNodeCaption(QTreeWidgetItem* node, const QString& caption)
{
    qsizetype blanks = 0;
    while (blanks < caption.size() && caption[blanks] == QLatin1Char(' '))
        ++blanks;
    const QString text = caption.mid(blanks);
    node->setText(0, text);
    node->setToolTip(0, text);
}
}  // namespace

// ---------------------------------------------------------------------------

JobController::JobController(const JobWidgets& widgets, const QString& programDir, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->w = widgets;
    d->programDir = programDir;
    for (const TemplateDef& t : TemplateDefs()) {
        auto* a = new QAction(tableText(10, 1, t.item, t.caption), this);
        a->setObjectName(QString::fromLatin1(t.name));
        a->setVisible(t.visible);
        d->templates[t.name] = a;
    }
    for (const GroupDef& g : GroupDefs()) {
        auto* a = new QAction(tableText(10, 1, g.item, g.caption), this);
        a->setObjectName(QString::fromLatin1(g.name));
        d->templates[g.name] = a;
    }
    if (QTreeWidget* tree = d->w.editTree) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setIndentation(19);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            if (auto* e = item ? item->data(0, kEntryRole).value<TActionA*>() : nullptr)
                if (e->isEnabled())
                    ExecuteEntry(e);
        });
        auto iconStep = [](QTreeWidgetItem* node, int step) {
            if (!node->data(0, kEntryRole).value<TActionA*>())
                setNodeIcon(node, node->data(0, kIconRole).toInt() + step);
        };
        connect(tree, &QTreeWidget::itemExpanded, this, [iconStep](QTreeWidgetItem* n) { iconStep(n, 1); });
        connect(tree, &QTreeWidget::itemCollapsed, this, [iconStep](QTreeWidgetItem* n) { iconStep(n, -1); });
        tree->installEventFilter(this);
    }
    CloseMenuTree();
    d->giveBack = new QTimer(this);
    d->giveBack->setSingleShot(true);
    d->giveBack->setInterval(kGiveBackAfterMs);
    connect(d->giveBack, &QTimer::timeout, this, [] { common::ReleaseFreeMemory(); });
    // The editors that rewrite a job file themselves: their writes are ours.
    orvik::SetEdfWrittenHook([this](const std::string& path) {
        if (const JobFileStamp now = JobFileStamp::of(path); now.exists && d->stamps.count(path))
            d->stamps[path] = now;
    });
}

JobController::~JobController() { orvik::SetEdfWrittenHook(nullptr); }

void JobController::setHooks(const JobHooks& hooks) { d->hooks = hooks; }

void JobController::setCommCalls(const CommCalls& calls) { d->calls = calls; }

const CommCalls& JobController::commCalls() const { return d->calls; }

int JobController::SelectModel() { return d->modelSelect(); }

QString JobController::ParaFileName(int model) { return d->paraFile(model); }

QString JobController::InitDataFileFor(int model) { return d->initDataFile(model); }

bool JobController::JobOpen() const { return orvik::jobState().JobOpen; }
int JobController::ModelCode() const { return orvik::jobState().ModelCode; }
QString JobController::EdfPath() const { return qpath(orvik::jobState().EdfPath); }
QMdiArea* JobController::MdiArea() const { return d->w.mdiArea; }
bool JobController::BtnEditorOpen() const { return orvik::jobState().BtnEditorOpen; }

void JobController::SetBtnEditorOpen(bool on)
{
    orvik::jobState().BtnEditorOpen = on;
    if (!on)
        d->btnOwner = nullptr;
}

bool JobController::HasRecordCode(int code) const
{
    return orvik::FindParaIndex(orvik::jobTables().Para, code) >= 0;
}

bool JobController::refuseSiteFile(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().toLower() != QLatin1String("sgp"))
        return false;
    // A job's EDF written over a site file would destroy the site.
    DialogService::information(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tr("A job cannot be saved as a site file."));
    return true;
}

// --- Wait cursor -------------------------------------------------------------

void JobController::StartWait()
{
    if (d->waitCount == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    ++d->waitCount;
}

void JobController::StopWait()
{
    if (d->waitCount <= 0)
        return;
    if (--d->waitCount == 0)
        QApplication::restoreOverrideCursor();
}

// --- File New / Open / Close / Save ----------------------------------------------

void JobController::AFile_NewExecute()
{
    const KeyboardThroughJobChange keyboard(d->w);
    orvik::JobState& st = orvik::jobState();
    int model = d->modelSelect();
    if (model == 201) {
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                             tableText(10, 901, 111, "This function is not available in this ECR."));
        model = 0;
    }
    if (model <= 0)
        return;
    QString start = qpath(st.DialogFolder("SaveDialog", "File_New"));
    QString name = DialogService::saveFileName(d->w.mainWindow, QString(), start, fileFilter());
    if (!name.isEmpty()) {
        name = absoluteJobPath(withDefaultExt(name));
        if (NewJob(model, name) == 0 && model < 200) {
            QString pnt = sideFile(name, orvik::JobFileRole::Settings);
            if (QFile::exists(pnt)) {
                common::IniWriteString("Ports", "FTP", "0", pnt);
                common::IniWriteString("Ports", "PCServer", "0", pnt);
            }
        }
        st.StoreDialogFolder("SaveDialog", "File_New", bytesPath(name));
    }
    emit columnOptionEnabled(true);
}

void JobController::AFile_OpenExecute()
{
    const KeyboardThroughJobChange keyboard(d->w);
    orvik::JobState& st = orvik::jobState();
    QString start = qpath(st.DialogFolder("OpenDialog", "File_Open"));
    QString name = DialogService::openFileName(d->w.mainWindow, QString(), start, fileFilter());
    if (name.isEmpty())
        return;
    OpenJob(name);
    st.StoreDialogFolder("OpenDialog", "File_Open", bytesPath(name));
}

int JobController::OpenJob(const QString& name)
{
    const QString fileName = absoluteJobPath(name);
    orvik::JobState& st = orvik::jobState();
    if (st.JobOpen) {
        // The open job opened again (after Save As) keeps its lock throughout.
        if (!st.ReadOnly && d->jobLock && !d->handedLock && sameFile(qpath(st.EdfPath), fileName))
            handJobLock(fileName, std::move(d->jobLock));
        AFile_CloseExecute();
        if (st.JobOpen) {
            if (!d->jobLock && d->handedLock && sameFile(qpath(st.EdfPath), fileName))
                d->jobLock = std::move(d->handedLock);
            d->handedLock.reset();
            return kResultEditorOpen;
        }
    }
    if (const int r = takeJobLock(fileName))
        return r;
    const bool siteJob = QFileInfo(fileName).suffix().toLower() == QLatin1String("sgp");
    std::vector<orvik::EdfListEntry> list;
    orvik::EdfListEntry item;
    int r = 0;
    if (!siteJob) {
        st.MultiSiteJob = false;
        st.PerEcrContents.clear();
        item.path = bytesPath(fileName);
        item.data.Name = item.path;
        list.push_back(item);
    } else {
        r = SelectEditContents(fileName, list, st.PerEcrContents);
        st.MultiSiteJob = true;
        st.SgpPath = bytesPath(fileName);
        if (r != 0) {
            st.MultiSiteJob = false;
            st.SgpPath.clear();
            releaseJobLock();
            common::ui::ShowErrorCode(r, d->w.mainWindow);
            return r;
        }
        item = list.front();
        if (!st.ReadOnly)
            openReadOnlyWhereUnreplaceable(fileName, list);
    }

    try {
        // A job file that is there but cannot be read opens nothing.
        orvik::corefiles::checkReadable(item.path);
        r = File_Open(list);
    } catch (const std::exception& ex) {
        // A damaged job file: its file error is shown and no job stays open.
        while (d->waitCount > 0)
            StopWait();
        st.ClearJobFields();
        st.JobOpen = false;
        st.MultiSiteJob = false;
        orvik::jobTables().Clear();
        releaseJobLock();
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), QString::fromLocal8Bit(ex.what()));
        return kResultFileError;
    }
    if (r != 0) {
        st.MultiSiteJob = false;
        releaseJobLock();
        if (r == 101 && !d->damagedPara.isEmpty())
            // The file is there: it is damaged, not missing.
            DialogService::error(d->w.mainWindow, common::ui::ErrorBoxCaption(),
                                 tableText(10, 241, 95, "The parameter file \"%1\" is damaged: it does not hold the "
                                                        "settings this model's jobs need. Nothing was opened.")
                                     .arg(QDir::toNativeSeparators(d->damagedPara)));
        else
            common::ui::ShowErrorCode(r, d->w.mainWindow);
        return r;
    }
    if (siteJob) {
        st.SgpPath = bytesPath(fileName);
        st.SiteSectionNo = d->siteSectionNo;
        st.NetSectionNo = d->netSectionNo;
    }
    // The job's side files are made only now that it is open: a failed or
    // cancelled open leaves nothing beside the chosen file.
    // A job open read-only gets none: its files are the other orvik's.
    const QString pnt = sideFile(qpath(item.path), orvik::JobFileRole::Settings);
    const bool writable = !siteJob && !st.ReadOnly;
    if (writable && !QFile::exists(pnt) && QFile::exists(qpath(st.ProgramIni)))
        orvik::JobState::CopyCommPortSetting(st.ProgramIni, bytesPath(pnt));
    int model = 0;
    if (writable && orvik::ReadEDFStatus(model, item.path) == 0 && model < 200 && QFile::exists(pnt)) {
        // FTP and the PC server serve the large-register series only.
        common::IniWriteString("Ports", "FTP", "0", pnt);
        common::IniWriteString("Ports", "PCServer", "0", pnt);
    }
    // Settings another user keeps to himself are not taken for defaults.
    if (const QString unreadable = common::UnreadableFileReason(pnt); !unreadable.isEmpty())
        DialogService::warning(d->w.mainWindow, common::ui::ErrorBoxCaption(),
                               QStringLiteral("The communication settings of this job cannot be read; "
                                              "nothing can be sent until they can.\n%1")
                                   .arg(unreadable));
    if (!st.ReadOnly) {
        keepKanjiMap(d->programDir);
        takeCutPendingLines();
        sayPendingEdits();
    }
    d->editsHeldBack = false;
    d->pendingBefore = pendingSizes(st.EdfList);
    warnLookUpKeyMismatch();
    st.ReadPluColumnList();
    MenuModify();
    OpenMenuTree();
    d->placementIni = qpath(st.EdfIniPath);
    if (d->hooks.restorePlacement)
        d->hooks.restorePlacement(d->placementIni);
    RestoreMDIChildren(d->placementIni);
    emit jobOpened(fileName, QString::fromStdString(orvik::GetParaText(1000)));
    return 0;
}

int JobController::File_Open(const std::vector<orvik::EdfListEntry>& list)
{
    orvik::JobState& st = orvik::jobState();
    orvik::JobTables& tables = orvik::jobTables();
    if (File_Close() != 0)
        return kResultEditorOpen;
    StartWait();
    st.EdfPath = list.empty() ? std::string() : list.front().path;
    st.EdfList = list;
    st.DeriveJobPaths(st.EdfPath);
    removeStaleTemporaries(list);

    int r = 0;
    int model = 0;
    d->completeAtSave = false;
    const bool noTrailer = orvik::ReadEDFStatus(model, st.EdfPath) == 102;
    if (noTrailer) {
        // Not a job file, or one cut short: the user learns which before a
        // model is asked for, and may leave it unopened.
        const QString text = tableText(10, 241, 1, "The file \"") + QDir::toNativeSeparators(qpath(st.EdfPath))
                             + tableText(10, 241, 2, "\" has no job trailer: it is not a job file or it is damaged.\n"
                                                     "Open it with a model you choose?");
        if (DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text,
                                    QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Yes) {
            model = d->modelSelect();
            r = model > 0 ? 0 : kResultNoModel;
        } else {
            r = kResultNoModel;
        }
    }
    // A line no register takes (a NUL or another control character in it, a
    // line longer than any record) is named before anything is read into the
    // windows: the job could be edited and saved, never sent.
    bool unreadableLine = false;
    for (size_t i = 0; r == 0 && i < list.size(); ++i) {
        const orvik::UnreadableLine bad = orvik::FirstUnreadableLine(list[i].path);
        if (bad.number == 0)
            continue;
        unreadableLine = true;
        const QString text =
            tableText(10, 241, 89, "The file \"%1\" has a line the register cannot take: line %2, %3.\n"
                                   "It is not a job file or it is damaged; until that line is corrected or removed "
                                   "the job cannot be sent. Open it all the same?")
                .arg(QDir::toNativeSeparators(qpath(list[i].path)))
                .arg(bad.number)
                .arg(QString::fromStdString(bad.why));
        if (DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text,
                                    QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Yes)
            r = kResultCancelled;
    }
    // A record the file holds on two lines is named: the windows show its
    // first line, and a save of it leaves that one line, as the window makes it.
    for (size_t i = 0; r == 0 && i < list.size(); ++i) {
        const orvik::DoubledRecord twice = orvik::FirstDoubledRecord(list[i].path);
        if (twice.key.empty())
            continue;
        DialogService::warning(
            d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
            tableText(0, 0, 0, "The file \"%1\" holds record %2 twice: lines %3 and %4.\nThe windows show the first "
                               "of them; a save of that record leaves one line of it, the one the window saves.")
                .arg(QDir::toNativeSeparators(qpath(list[i].path)), QString::fromStdString(twice.key))
                .arg(twice.first)
                .arg(twice.second));
    }
    st.ModelCode = r == 0 ? model : 0;
    if (r == 0) {
        st.ParaPath = bytesPath(d->paraFile(st.ModelCode));
        orvik::ProgressSink saved = st.Progress;
        if (d->hooks.progress) {
            orvik::MergeProgress bar = d->progressBar();
            st.Progress.setRange = bar.setRange;
            st.Progress.setPosition = bar.setPosition;
        }
        r = orvik::OpenJobTables();
        d->damagedPara = r == 101 && QFileInfo(qpath(st.ParaPath)).isFile() ? qpath(st.ParaPath) : QString();
        st.Progress = saved;
        d->progress(0, 0);
        // A damaged character map is not taken (names would turn into "?" or
        // blanks at the next save of any of their records): named, the
        // model's or the program's own table kept.
        const auto nameDamagedMap = [&](const std::string& file, const std::string& fault, const char* table,
                                        const char* window) {
            DialogService::warning(
                d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                tableText(0, 0, 0, "The %1 \"%2\" is damaged: %3.\nThe names are shown and saved through %4; the "
                                   "file stays as it is until a map edited in the %5 window is saved over it.")
                    .arg(QLatin1String(window[0] == 'E' ? "character map" : "kanji character map"),
                         QDir::toNativeSeparators(qpath(file)), QString::fromStdString(fault), QLatin1String(table),
                         QLatin1String(window)));
        };
        if (r == 0 && !tables.Chars.EcrFileFault.empty())
            nameDamagedMap(st.EcmPath, tables.Chars.EcrFileFault, "the model's own character table", "ECR Character Map");
        if (r == 0 && tables.Chars.KanjiMode == 1 && !tables.Chars.KanjiFileFault.empty())
            nameDamagedMap(st.KcmPath, tables.Chars.KanjiFileFault, "the program's own kanji table", "Kanji Character Map");
    } else {
        tables.Lists.Free();
        st.PluGFieldUsed = false;
    }
    if (r != 0) {
        st.ClearJobFields();
        st.ModelCode = 0;
        st.KanjiMode = 0;
        tables.Clear();
    } else {
        st.JobOpen = true;
        st.RestoreFont();
    }
    emit bmpEntryEnabled(isLargeSeries(st.ModelCode));
    if (r == 0 && (noTrailer || unreadableLine)) {
        // Opening writes nothing over a file the user has only looked at.
        d->completeAtSave = true;
        d->completeFillsPlan = HasRecordCode(612);
    } else if (r == 0 && HasRecordCode(612) && !st.ReadOnly) {
        try {
            orvik::FillTablePlan(st.EdfPath, st.ModelCode);
        } catch (const std::exception& ex) {
            // The job file stays as it was; the table plan editor shows what is there.
            DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                                 tableText(10, 241, 5, "The table plan cannot be completed in the job file.")
                                     + QLatin1Char('\n') + QString::fromLocal8Bit(ex.what()));
        }
    }
    bool canada = r == 0 && orvik::GetParaText(1216) == "1";
    d->templates["AEdit_Tax_Gst"]->setText(canada ? tableText(10, 1, 196, "Canada Thresholds")
                                                  : tableText(10, 1, 133, "&GST Thresholds"));
    d->templates["AEdit_GSTmerchant"]->setText(canada ? tableText(10, 1, 197, "Merchant Message")
                                                      : tableText(10, 1, 125, "&GST Merchant"));
    if (r == 0) {
        d->stamps.clear();
        stampJobFiles();
    }
    StopWait();
    return r;
}

int JobController::File_Close()
{
    orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return 0;
    if (!st.ReadOnly && d->editsHeldBack) {
        // Edits the user kept out of a job file changed on disk are saved or
        // dropped before the job closes, never left waiting unsaid.
        QStringList waiting;
        for (const orvik::EdfListEntry& e : st.EdfList)
            if (const QFileInfo mod(sideFile(qpath(e.path), orvik::JobFileRole::Pending));
                mod.isFile() && mod.size() > d->pendingBefore[e.path])
                waiting << QDir::toNativeSeparators(mod.filePath());
        if (!waiting.isEmpty()) {
            const auto answer = st.DropEditsAtClose ? QMessageBox::No : DialogService::question(
                d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                tableText(10, 241, 60, "Edits saved from the windows wait in:\n%1\nThey are not in the job file, "
                                       "which was changed on disk since it was read here. Save them into it now?\n"
                                       "No drops them and leaves the job file as it is on disk.")
                    .arg(waiting.join(QLatin1Char('\n'))),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel)
                return 1;
            if (answer == QMessageBox::Yes) {
                d->stamps.clear();   // the user has said: into the file as it is now
                if (BuildSendFiles() != 0)
                    return 1;
            } else {
                for (const orvik::EdfListEntry& e : st.EdfList) {
                    const QString mod = sideFile(qpath(e.path), orvik::JobFileRole::Pending);
                    const qint64 before = d->pendingBefore[e.path];
                    if (before <= 0)
                        common::RemoveWorkFile(mod);
                    else if (QFileInfo(mod).size() > before)
                        QFile(mod).resize(before);
                    orvik::ForgetHeldPendingBases(orvik::SideFilePath(e.path, orvik::JobFileRole::Pending));
                }
            }
        }
        d->editsHeldBack = false;
    }
    StartWait();
    // The window list goes back where it was read from (after Save As the
    // new name's .ini is only for what the copy stores itself), where a save
    // could go: not beside a job that a folder made sticky since the open
    // keeps for another user.
    if (!st.ReadOnly && unreplaceableJobFiles(st.EdfList).isEmpty()) {
        if (d->hooks.savePlacement)
            d->hooks.savePlacement(d->placementIni);
        SaveMDIChildren(d->placementIni);
    }
    QList<QMdiSubWindow*> subs = d->w.mdiArea ? d->w.mdiArea->subWindowList() : QList<QMdiSubWindow*>();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        try {
            (*it)->close();
        } catch (...) {
            // A window that fails while closing is left to the count below.
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    int left = d->w.mdiArea ? int(d->w.mdiArea->subWindowList().size()) : 0;
    if (left == 0) {
        // What was kept of edits held back ends with the job.
        for (const orvik::EdfListEntry& e : st.EdfList)
            orvik::ForgetHeldPendingBases(orvik::SideFilePath(e.path, orvik::JobFileRole::Pending));
        st.JobOpen = false;
        d->completeAtSave = false;   // closed unsaved: the file stays as it was found
        orvik::jobTables().Clear();
        st.PntPath = st.ProgramIni;
        releaseJobLock();
        emit bmpEntryEnabled(true);
    }
    StopWait();
    return left;
}

void JobController::AFile_CloseExecute()
{
    orvik::JobState& st = orvik::jobState();
    if (File_Close() != 0)
        return;
    st.MultiSiteJob = false;
    CloseMDIFalse();
    CloseMenuTree();
    if (d->w.editMenu)
        d->w.editMenu->setEnabled(false);
    st.ModelCode = 0;
    emit jobClosed();
}

bool JobController::AskToReplaceOpenJob(const QString& said)
{
    const orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return true;
    const QList<EditorBase*> windows = EditorWindows();
    const bool unsaved = std::any_of(windows.begin(), windows.end(), [](const EditorBase* e) { return e->HasUnsavedEdits(); });
    QStringList waiting;
    if (!st.ReadOnly)
        for (const orvik::EdfListEntry& e : st.EdfList)
            if (const QFileInfo mod(sideFile(qpath(e.path), orvik::JobFileRole::Pending)); mod.isFile() && mod.size() > 0)
                waiting << QDir::toNativeSeparators(mod.filePath());
    if (!unsaved && waiting.isEmpty())
        return true;
    QString text = said;
    if (!waiting.isEmpty())
        text += QLatin1Char(' ') + tableText(10, 241, 157, "The edits waiting in %1 for the next save go as well.")
                                       .arg(waiting.join(QStringLiteral(", ")));
    text += QLatin1Char('\n') + tableText(10, 241, 158, "Replace the open job?");
    return DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
        == QMessageBox::Yes;
}

void JobController::CloseDroppingEdits()
{
    orvik::JobState& st = orvik::jobState();
    const bool before = st.DropEditsAtClose;
    st.DropEditsAtClose = true;
    AFile_CloseExecute();
    st.DropEditsAtClose = before;
}

QString JobController::InitDataFileName() const { return d->initDataFile(ModelCode()); }

void JobController::StartUpOpen(const QStringList& arguments, const QString& startFolder)
{
    QString name;
    for (const QString& a : arguments) {
        if (a.isEmpty())
            break;
        name += a;
    }
    name = absoluteJobPath(name, startFolder);
    if (!name.isEmpty() && QFileInfo(name).isFile())
        OpenJob(name);
    else
        QCoreApplication::processEvents();
    CleanTempFiles();
}

int JobController::CleanTempFiles()
{
    // The temporary files, and the lock that guards them, are the program
    // folder's, or the user's own where this user may not write that folder.
    if (d->lockTried)
        return 0;
    d->lockTried = true;
    QString refused;
    const QString folder =
        common::FolderWritable(d->programDir) ? d->programDir : common::UserRuntimeFolder(&refused);
    // The user's folder of that name is someone else's: said once, the files
    // going to a private folder of a random name instead.
    if (!refused.isEmpty() && !folder.isEmpty())
        DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tableText(10, 241, 31, "The folder for this user's temporary files cannot be used: %1.\n"
                                                      "They go to %2 instead.")
                                   .arg(refused, QDir::toNativeSeparators(folder)));
    if (folder.isEmpty())
        return 0;
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/orvik-instance.lock"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    d->instanceLockFd = fd;
    // Alone: no other orvik runs on this folder, so no temporary file left
    // there is in use. Otherwise another one may be sending from one of them.
    int count = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        count = common::DeleteTempFiles(folder);
    // From now on this orvik is one of those running. Another one, just
    // started, may be clearing the folder: that takes a moment, so the wait
    // is short; a lock held longer (not by an orvik of this kind) is left.
    QDeadlineTimer wait(2000);
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0 && !wait.hasExpired())
        QThread::msleep(10);
    return count;
}

JobController::Impl::~Impl()
{
    if (instanceLockFd >= 0)
        ::close(instanceLockFd);
}

// --- Edit menu and tree ------------------------------------------------------

QAction* JobController::TemplateAction(const QString& name) const
{
    auto it = d->templates.find(name.toStdString());
    return it == d->templates.end() ? nullptr : it->second;
}

QList<TActionA*> JobController::Entries() const
{
    QList<TActionA*> out;
    if (!d->w.editTree)
        return out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (auto* e = n->data(0, kEntryRole).value<TActionA*>())
            out << e;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < d->w.editTree->topLevelItemCount(); ++i)
        walk(d->w.editTree->topLevelItem(i));
    return out;
}

void JobController::MenuModify()
{
    orvik::JobState& st = orvik::jobState();
    std::vector<int> codes;
    for (const orvik::TParaDat& p : orvik::jobTables().Para)
        codes.push_back(p.Code);
    std::vector<std::string> menuCodes = MenuCodes(codes, st.PerEcrContents);

    // Remove the previous job's entries.
    if (d->w.editTree)
        d->w.editTree->clear();
    if (d->w.editMenu) {
        for (QAction* a : d->w.editMenu->actions()) {
            d->w.editMenu->removeAction(a);
            if (QMenu* sub = a->menu())
                delete sub;  // takes its own entries' menu items along, not the entries
            else if (!qobject_cast<TActionA*>(a))
                delete a;
        }
    }
    qDeleteAll(d->entries);
    d->entries.clear();

    auto paraText = [](int n) { return orvik::GetParaText(n); };
    auto addEdf = [&](QMenu* parent, const std::vector<std::string>& edfCodes, const orvik::EdfListEntry& edf,
                      QTreeWidgetItem* edfNode) {
        const QString edfName = qpath(edf.path);
        const QString ecrName = st.MultiSiteJob ? qpath(edf.data.Name) : QString();
        auto addEntry = [&](QMenu* menu, QTreeWidgetItem* node, const std::string& templ) {
            QAction* t = d->templates[templ];
            auto* e = new TActionA(this);
            e->setObjectName(QString::fromStdString(templ));
            e->setText(t->text());
            e->setToolTip(t->toolTip());
            e->setStatusTip(t->statusTip());
            // An entry the menu hides still opens from the tree, so it stays an
            // enabled action (Qt disables hidden actions) and only the menu leaves it out.
            const bool inMenu = t->isVisible();
            e->setEnabled(!inMenu || t->isEnabled());
            e->setCheckable(true);
            e->EdfName = edfName;
            e->SrcName = QString::fromStdString(templ);
            e->EcrName = ecrName;
            connect(e, &QAction::triggered, this, [this, e]() {
                // Checked follows the window, not the click.
                e->setChecked(!e->isChecked());
                ExecuteEntry(e);
            });
            d->entries << e;
            if (menu && inMenu)
                menu->addAction(e);
            if (node) {
                auto* leaf = new QTreeWidgetItem(node);
                setNodeCaption(leaf, QString::fromStdString(StripAccelerators(e->text().toStdString())));
                leaf->setData(0, kEntryRole, QVariant::fromValue(e));
                setNodeIcon(leaf, 5);
            }
        };
        for (const MenuNode& n : PlanEditMenu(edfCodes, paraText)) {
            if (n.kind == MenuNode::Separator) {
                if (parent)
                    parent->addSeparator();
            } else if (n.kind == MenuNode::Entry) {
                addEntry(parent, edfNode, n.name);
            } else {
                QAction* g = d->templates[n.name];
                QMenu* sub = parent ? parent->addMenu(g->text()) : nullptr;
                if (sub)
                    sub->menuAction()->setObjectName(QString::fromStdString(n.name));
                QTreeWidgetItem* gnode = nullptr;
                if (edfNode) {
                    gnode = new QTreeWidgetItem(edfNode);
                    setNodeCaption(gnode, QString::fromStdString(StripAccelerators(g->text().toStdString())));
                    setNodeIcon(gnode, 4);
                }
                for (const MenuNode& c : n.children) {
                    if (c.kind == MenuNode::Separator) {
                        if (sub)
                            sub->addSeparator();
                    } else {
                        addEntry(sub, gnode, c.name);
                    }
                }
            }
        }
    };

    auto rootNode = [&](const QString& text) -> QTreeWidgetItem* {
        if (!d->w.editTree)
            return nullptr;
        auto* node = new QTreeWidgetItem(d->w.editTree);
        setNodeCaption(node, text);
        setNodeIcon(node, 1);
        return node;
    };
    if (st.EdfList.empty())
        return;
    const orvik::EdfListEntry& first = st.EdfList.front();
    QTreeWidgetItem* firstNode = nullptr;
    if (!st.MultiSiteJob) {
        firstNode = rootNode(QFileInfo(qpath(first.path)).fileName());
        addEdf(d->w.editMenu, menuCodes, first, firstNode);
    } else {
        firstNode = rootNode(qpath(first.data.Name));
        QMenu* m = d->w.editMenu ? d->w.editMenu->addMenu(qpath(first.data.Name)) : nullptr;
        addEdf(m, menuCodes, first, firstNode);
        if (!st.PerEcrContents.empty() && st.EdfList.size() >= 2) {
            for (size_t i = 1; i < st.EdfList.size(); ++i) {
                const orvik::EdfListEntry& edf = st.EdfList[i];
                QTreeWidgetItem* node = rootNode(qpath(edf.data.Name));
                QMenu* sub = d->w.editMenu ? d->w.editMenu->addMenu(qpath(edf.data.Name)) : nullptr;
                addEdf(sub, st.PerEcrContents, edf, node);
            }
        }
    }
    if (firstNode) {
        firstNode->setExpanded(true);  // the expand handler raises the icon to 2
        setNodeIcon(firstNode, 2);
    }
    if (d->w.editMenu)
        d->w.editMenu->setEnabled(true);
}

void JobController::OpenMenuTree()
{
    if (!d->w.editTree)
        return;
    d->w.editTree->setEnabled(true);
    d->w.editTree->setBackgroundRole(QPalette::Base);
    MenuTreeRefresh();
}

void JobController::CloseMenuTree()
{
    if (!d->w.editTree)
        return;
    d->w.editTree->clear();
    d->w.editTree->setEnabled(false);
    d->w.editTree->setBackgroundRole(QPalette::Button);
}

void JobController::MenuTreeRefresh()
{
    if (!d->w.editTree)
        return;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (auto* e = n->data(0, kEntryRole).value<TActionA*>())
            setNodeIcon(n, e->isChecked() ? 6 : 5);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < d->w.editTree->topLevelItemCount(); ++i)
        walk(d->w.editTree->topLevelItem(i));
}

void JobController::EditContents(QStringList& captions, QStringList& codes) const
{
    captions.clear();
    codes.clear();
    for (const ContentKind& k : ContentKinds()) {
        if (!HasRecordCode(k.code))
            continue;
        captions << QString::fromStdString(StripAccelerators(d->caption(k.templ).toStdString()));
        codes << QStringLiteral("%1").arg(k.code, 4, 10, QLatin1Char('0')) + QString::fromLatin1(k.companion);
    }
}

}  // namespace job
