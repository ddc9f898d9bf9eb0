// The commands that write a whole job: File New (the model's initial data in
// the chosen name's place) and Save As (the job under a new name, which
// becomes the open job). Each holds the lock of the name it writes from its
// check until the new job is open there, and puts the new family of files in
// place by renames (app/core/jobfamily.h), so that a failure leaves the old
// family as it was.
#include "app/core/heldpending.h"
#include "app/core/siteedf.h"
#include "common/filelayer.h"
#include "app/job/jobcontroller_p.h"
#include "common/codepage.h"
#include "common/ui/savename.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace job {

namespace {

// The part of a side file's name after the job's stem (".Ext" of "JOB.Ext", as the folder spells it).
std::string extensionOf(const std::string& sidePath, const std::string& edfPath)
{
    const std::string stem = orvik::ChangeFileExt(edfPath, "");
    const size_t slash = stem.find_last_of('/');
    const std::string stemName = slash == std::string::npos ? stem : stem.substr(slash + 1);
    const size_t at = sidePath.find_last_of('/');
    const std::string name = at == std::string::npos ? sidePath : sidePath.substr(at + 1);
    return name.substr(std::min(stemName.size(), name.size()));
}

}  // namespace

// --- File New -------------------------------------------------------------------

int JobController::NewJob(int model, const QString& fileName)
{
    if (refuseSiteFile(fileName))
        return kResultCancelled;
    const QString init = d->initDataFile(model);
    const bool replacing = QFileInfo::exists(fileName);
    // Without initial data there is nothing to put in an existing job's place:
    // it stays as it is.
    if (replacing && (init.isEmpty() || !QFileInfo(init).isFile())) {
        showFileError(kResultFileError, bytesPath(init.isEmpty() ? fileName : init) + ": "
                                            + common::GetFormText(10, 901, 120));
        return kResultFileError;
    }
    // The name is this program's from here until the new job is open there:
    // another orvik that opens the job meanwhile meets its lock.
    bool refused = false;
    std::unique_ptr<QLockFile> lock = holdJobToReplace(fileName, refused);
    if (refused)
        return kResultCancelled;
    // The open job goes first, its question answered; Cancel there leaves
    // every file as it was (the chosen name may be the open job itself).
    orvik::JobState& st = orvik::jobState();
    if (st.JobOpen) {
        AFile_CloseExecute();
        if (st.JobOpen) {
            giveBackJobLock(std::move(lock));
            return kResultEditorOpen;
        }
    }
    // The initial data, a new file of the user's, and the replaced job's side
    // files that are not the new job's go together.
    std::string data;
    const bool hasInit = !init.isEmpty() && QFileInfo(init).isFile();
    if (hasInit && !common::ReadFileBytes(init, data)) {
        showFileError(kResultFileError, bytesPath(init) + ": " + common::UnreadableFileReason(init).toStdString());
        return kResultFileError;
    }
    StartWait();
    orvik::JobFamilyWriter family(bytesPath(fileName));
    bool placed = !hasInit || family.stage({}, data, orvik::NewJobFileMode());
    if (placed) {
        family.dropOld(orvik::JobChange::NewData);
        placed = family.commit();
    }
    StopWait();
    if (!placed) {
        showFileError(kResultFileError, family.error());
        return kResultFileError;
    }
    handJobLock(fileName, std::move(lock));
    const int r = OpenJob(fileName);
    // Only a file this New made goes again when it cannot be opened.
    if (r != 0 && !replacing && QFile::exists(fileName))
        common::RemoveWorkFile(fileName);
    return r;
}

int JobController::ReopenWithLock(const QString& fileName, std::unique_ptr<QLockFile> lock)
{
    handJobLock(fileName, std::move(lock));
    const int r = OpenJob(fileName);
    d->handedLock.reset();
    return r;
}

bool JobController::placeJobFile(const QString& fileName, std::string_view bytes, orvik::JobChange change,
                                 unsigned mode, QString& error)
{
    orvik::JobFamilyWriter family(bytesPath(fileName));
    bool placed = family.stage({}, bytes, mode);
    if (placed) {
        family.dropOld(change);
        placed = family.commit();
    }
    if (!placed)
        error = QString::fromLocal8Bit(family.error());
    return placed;
}

// --- Save As --------------------------------------------------------------------

bool JobController::refuseOwnSiteFile(const QString& fileName)
{
    const orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen || !st.MultiSiteJob || st.SgpPath.empty())
        return false;
    // The copy would take the place of the site's own data: the site file, a job file
    // the site names (the network's, a register's), or any file of the site's job
    // folder, which is the site's alone: a register added later and the contents
    // dialog's File New take names there, and the copy's side files (settings, pending
    // edits, lock) would lie among the registers'. The site's files stay as they are.
    const QString caption = tableText(10, 1, 2, "Orvik");
    const QString target = QDir::toNativeSeparators(fileName);
    const QString site = QDir::toNativeSeparators(qpath(st.SgpPath));
    const QString folder = qpath(orvik::SiteJobFolder(st.SgpPath));
    if (sameFile(qpath(st.SgpPath), fileName)) {
        DialogService::information(d->w.mainWindow, caption,
                                   tableText(10, 241, 85, "\"%1\" is the open site's file: Save As would write a job over "
                                                          "it, and the site would lose its networks and registers. Choose "
                                                          "another name.")
                                       .arg(target));
        return true;
    }
    for (size_t i = 0; i < st.EdfList.size(); ++i) {
        if (!sameFile(qpath(st.EdfList[i].path), fileName))
            continue;
        const QString text = i == 0
            ? tableText(10, 241, 86, "\"%1\" is the network's job file of the open site \"%2\": File > Save saves into "
                                     "it. A copy takes a name outside the site's job folder \"%3\".")
                  .arg(target, site, QDir::toNativeSeparators(folder))
            : tableText(10, 241, 80, "\"%1\" is the job file of register \"%4\" of the open site \"%2\": Save As would "
                                     "write the network's job file over it, and the register would lose its own data. "
                                     "Choose a name outside the site's job folder \"%3\".")
                  .arg(target, site, QDir::toNativeSeparators(folder), common::DecodeText(st.EdfList[i].data.Name));
        DialogService::information(d->w.mainWindow, caption, text);
        return true;
    }
    const QString a = QFileInfo(folder).canonicalFilePath(), b = QFileInfo(QFileInfo(fileName).absolutePath()).canonicalFilePath();
    if (!a.isEmpty() && a == b) {
        DialogService::information(
            d->w.mainWindow, caption,
            tableText(10, 241, 87, "\"%1\" lies in the job folder \"%3\" of the open site \"%2\", which holds only the "
                                   "site's own job files: registers added later take their names there. Choose a name "
                                   "outside that folder.")
                .arg(target, site, QDir::toNativeSeparators(folder)));
        return true;
    }
    // A copy beside the site file under its name would share the site's side
    // files: the lock this program holds for the site first of all.
    const QFileInfo siteInfo(qpath(st.SgpPath)), copy(fileName);
    const QString siteFolder = QFileInfo(siteInfo.absolutePath()).canonicalFilePath();
    if (copy.completeBaseName() != siteInfo.completeBaseName() || siteFolder.isEmpty()
        || QFileInfo(copy.absolutePath()).canonicalFilePath() != siteFolder)
        return false;
    DialogService::information(
        d->w.mainWindow, caption,
        tableText(10, 241, 84, "\"%1\" would take the name of the open site's file \"%2\", whose side files (its "
                               "lock first of all) it would share. Choose another name.")
            .arg(target, site));
    return true;
}

bool JobController::File_SaveAs(const QString& fileName)
{
    orvik::JobState& st = orvik::jobState();
    if (!st.JobOpen)
        return false;
    if (refuseOwnSiteFile(fileName))
        return false;
    const QString current = qpath(st.EdfPath);
    if (sameFile(current, fileName))
        return !refuseReadOnlySave() && File_Save();
    // A job file another model's job or other data took the place of is not
    // copied: the copy would hold them, not the job.
    if (refuseSaveAsOfReplacedJob())
        return false;
    if (st.MultiSiteJob && !confirmSiteSaveAs())
        return false;
    // The new name is this program's job from here until the copy is open
    // there.
    bool refused = false;
    std::unique_ptr<QLockFile> lock = holdJobToReplace(fileName, refused);
    if (refused)
        return false;
    // The job's own files cannot take its edits: the copy takes them.
    if (st.ReadOnly)
        return saveJobAsFromSource(fileName, std::move(lock));
    // The pending edits go into the job first, so the copy holds what the user
    // sees. When they cannot be saved there (a full disk, a folder that keeps
    // the file for another user, a folder that has gone), its error has been
    // shown and the copy takes them instead.
    d->savingAsTo = fileName;
    const bool saved = File_Save();
    d->savingAsTo.clear();
    if (!saved)
        return saveJobAsFromSource(fileName, std::move(lock), true);
    std::string job;
    if (!QFileInfo(current).isFile() || !common::ReadFileBytes(current, job)) {
        // A job file that has gone leaves nothing to copy.
        const QString why = common::UnreadableFileReason(current);
        showFileError(kResultFileError, why.isEmpty() ? bytesPath(current) + ": " + common::GetFormText(10, 901, 120)
                                                      : why.toStdString());
        return false;
    }
    // A copy that fails shows its file error and the current job stays open:
    // the target may be an older job the user would go on editing unaware.
    if (!writeCopiedFamily(current, fileName, job, nullptr))
        return false;
    st.EdfPath = bytesPath(fileName);
    st.EdfIniPath = bytesPath(sideFile(fileName, orvik::JobFileRole::WindowList));
    handJobLock(fileName, std::move(lock));
    return true;
}

bool JobController::writeCopiedFamily(const QString& source, const QString& fileName, const std::string& job,
                                      const std::string* pending)
{
    const std::string from = bytesPath(source);
    orvik::JobFamilyWriter family(bytesPath(fileName));
    StartWait();
    // The status bar's progress over the bytes the copy puts on the disk.
    std::size_t total = job.size() + (pending ? pending->size() : 0), staged = 0;
    for (const orvik::JobFamilyFile& side : orvik::ExistingSideFiles(from))
        if (orvik::CarriedBySaveAs(side.kind.role))
            total += std::size_t(std::max<qint64>(QFileInfo(qpath(side.path)).size(), 0));
    const auto onDisk = [&](std::size_t bytes) {
        d->progress(int(std::min(staged + bytes, total) >> 10), std::max(int(total >> 10), 1));
    };
    auto stage = [&](std::string_view ext, std::string_view bytes, unsigned mode) {
        const bool done = family.stage(ext, bytes, mode, onDisk);
        staged += bytes.size();
        onDisk(0);
        return done;
    };
    // The copy is a new job of the user's: its files take the modes a new
    // file takes, whatever the source's were.
    bool written = stage({}, job, orvik::NewJobFileMode());
    if (written && pending)
        written = stage(orvik::SideFileExt(orvik::JobFileRole::Pending), *pending, orvik::NewJobFileMode(orvik::JobFileRole::Pending));
    QStringList unread;
    for (const orvik::JobFamilyFile& side : orvik::ExistingSideFiles(from)) {
        if (!written || !orvik::CarriedBySaveAs(side.kind.role))
            continue;
        std::string bytes;
        if (!common::ReadFileBytes(qpath(side.path), bytes)) {
            // Another user's settings kept to himself: the copy makes its own.
            unread << common::UnreadableFileReason(qpath(side.path));
            continue;
        }
        written = stage(extensionOf(side.path, from), bytes, orvik::NewJobFileMode(side.kind.role));
    }
    if (written) {
        family.dropOld(orvik::JobChange::SaveAs);
        written = family.commit();
    }
    d->progress(0, 0);
    StopWait();
    if (!written) {
        showFileError(kResultFileError, family.error());
        return false;
    }
    if (!unread.isEmpty())
        DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tableText(10, 241, 50, "These files of the job could not be read and are not in the "
                                                      "copy:")
                                   + QLatin1Char('\n') + unread.join(QLatin1Char('\n')));
    return true;
}

bool JobController::saveJobAsFromSource(const QString& fileName, std::unique_ptr<QLockFile> lock, bool takesEdits)
{
    orvik::JobState& st = orvik::jobState();
    const QString current = qpath(st.EdfPath);
    // The copy becomes the open job to be saved: a folder that takes no lock
    // would make it read-only again.
    if (!lock) {
        showFileError(kResultFileError, bytesPath(lockRefusal(fileName)));
        return false;
    }
    if (st.MultiSiteJob && !closeRegisterWindows())
        return false;
    // The job as read. One that cannot be read any more (its folder renamed,
    // its stick removed) leaves the windows' edits only.
    std::string job;
    if (!common::ReadFileBytes(current, job)) {
        QString why = common::UnreadableFileReason(current);
        if (why.isEmpty())
            why = current + QStringLiteral(": ") + common::DecodeText(common::GetFormText(10, 901, 120));
        DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tableText(10, 241, 51, "The job file cannot be read any more:\n%1\nThe new job \"%2\" "
                                                      "holds only the edits of the open windows.")
                                   .arg(QDir::toNativeSeparators(why), QDir::toNativeSeparators(fileName)));
        job = orvik::EdfTrailer(st.ModelCode);
    }
    // Its pending edits (those a failed save wrote among them) go into the
    // copy's merge, before the windows' own. Of a job open read-only only
    // this user's own: those of the orvik that holds the job (written as its
    // save runs, perhaps never to be confirmed) or of another user are theirs
    // to save, and are named instead.
    std::string pending;
    const QString mod = sideFile(current, orvik::JobFileRole::Pending);
    QString othersEdits;
    if (!takesEdits && common::FileHasData(mod)) {
        struct stat owner {};
        const bool anotherUsers = ::stat(bytesPath(mod).c_str(), &owner) == 0 && owner.st_uid != ::geteuid();
        if (d->heldElsewhere)
            othersEdits = tableText(10, 241, 178, "The edits waiting in %1 are not in the copy: they are those of the "
                                                  "orvik that holds the job, and only its File > Save puts them into "
                                                  "the job.")
                              .arg(QDir::toNativeSeparators(mod));
        else if (anotherUsers)
            othersEdits = tableText(10, 241, 179, "The edits waiting in %1 are not in the copy: another user (%2) saved "
                                                  "them from a window of this job, and only that user's File > Save "
                                                  "puts them into it.")
                              .arg(QDir::toNativeSeparators(mod), userName(owner.st_uid));
    }
    const bool hasPending = othersEdits.isEmpty() && common::FileHasData(mod) && common::ReadFileBytes(mod, pending);
    if (!writeCopiedFamily(current, fileName, job, hasPending ? &pending : nullptr))
        return false;
    // Edits held back beside the job go into the copy as they were laid.
    if (hasPending)
        orvik::CarryHeldPendingBases(bytesPath(mod), bytesPath(sideFile(fileName, orvik::JobFileRole::Pending)));
    // From here the copy is the open job: the windows write their edits into
    // its pending file and the save merges them into it.
    const std::string source = st.EdfPath;
    if (st.MultiSiteJob) {
        st.EdfList.resize(1);
        st.MultiSiteJob = false;
        st.SgpPath.clear();
        st.PerEcrContents.clear();
    }
    st.DeriveJobPaths(bytesPath(fileName));
    for (orvik::EdfListEntry& e : st.EdfList) {
        if (e.path == source) {
            e.path = st.EdfPath;
            e.data = {};
            e.data.Name = st.EdfPath;
        }
    }
    for (TActionA* entry : std::as_const(d->entries))
        if (entry->EdfName == qpath(source))
            entry->EdfName = fileName;
    for (EditorBase* editor : EditorWindows())
        if (editor->EdfFile() == qpath(source))
            editor->RetargetEdfFile(fileName);
    st.ReadOnly = false;
    d->jobLock = std::move(lock);
    d->placementIni = sideFile(fileName, orvik::JobFileRole::WindowList);
    d->stamps.clear();
    stampJobFiles();
    if (!File_Save())
        return false;
    if (!othersEdits.isEmpty())
        DialogService::information(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), othersEdits);
    // The copy holds the edits the job refused: none of them waits beside the
    // job any more, which stays as it is on disk.
    if (takesEdits && hasPending && QFile::exists(mod) && !common::RemoveWorkFile(mod))
        DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tableText(10, 241, 151, "The edits are in \"%1\", but their pending file \"%2\" "
                                                       "could not be removed: the next save of \"%3\" would put "
                                                       "them into it as well.")
                                   .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(mod),
                                        QDir::toNativeSeparators(current)));
    return true;
}

bool JobController::confirmSiteSaveAs()
{
    const orvik::JobState& st = orvik::jobState();
    // The kinds kept per register, by their Edit-menu captions.
    QStringList captions, codes, left;
    EditContents(captions, codes);
    for (const std::string& code : st.PerEcrContents) {
        const QString c = QString::fromStdString(code);
        QString named = c;
        for (qsizetype i = 0; i < codes.size(); ++i)
            if (codes[i].split(QLatin1Char(',')).contains(c))
                named = captions[i];
        if (!left.contains(named))
            left << named;
    }
    QString text = tableText(10, 241, 52, "Save As copies only the network's job file \"%1\", as a job of one "
                                          "register: the records each register keeps of its own (%2) are not in "
                                          "the copy, and its sends go to one register.")
                       .arg(QFileInfo(qpath(st.EdfPath)).fileName(),
                            left.isEmpty() ? tableText(10, 241, 53, "none") : left.join(QStringLiteral(", ")));
    // A writable site job saves the open windows' edits into the site's files before
    // the copy is made; a read-only one writes nothing of the site.
    if (st.ReadOnly)
        text += QLatin1Char(' ') + tableText(10, 241, 82, "The site's files stay as they are.") + QLatin1Char('\n')
                + tableText(10, 241, 54, "The edits made in the registers' windows cannot be kept: they go with "
                                         "their windows.");
    else
        text += QLatin1Char(' ')
                + tableText(10, 241, 81, "The edits of the open windows are first saved into the site's files; "
                                         "beyond them the site's files stay as they are.");
    text += QLatin1Char('\n') + tableText(10, 241, 55, "Save the copy?");
    return DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool JobController::closeRegisterWindows()
{
    const std::string network = orvik::jobState().EdfPath;
    for (EditorBase* editor : EditorWindows()) {
        if (bytesPath(editor->EdfFile()) == network)
            continue;
        if (QMdiSubWindow* sub = d->subOf(editor))
            sub->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<EditorBase*> left = EditorWindows();
    return std::all_of(left.begin(), left.end(),
                       [&network](EditorBase* e) { return bytesPath(e->EdfFile()) == network; });
}

int JobController::SaveJobAs(const QString& name)
{
    const QString fileName = absoluteJobPath(name);
    if (refuseSiteFile(fileName))
        return kResultCancelled;
    const std::string oldEdf = orvik::jobState().EdfPath;
    // A failed save or copy has shown its error; the job stays as it is.
    if (!File_SaveAs(fileName)) {
        d->handedLock.reset();
        return kResultFileError;
    }
    const int r = OpenJob(fileName);
    d->handedLock.reset();
    if (r == 0)
        forgetOldSendFolders(oldEdf);
    return r;
}

void JobController::forgetOldSendFolders(const std::string& oldEdf)
{
    // The Send ECR Preset Data dialogs start in the folder the copy's settings
    // remember, else in the job's folder: the old job's folder, remembered because
    // the old job was sent from there, gives way to the copy's own.
    const orvik::JobState& st = orvik::jobState();
    const QString before = QDir::cleanPath(QFileInfo(qpath(oldEdf)).absolutePath());
    if (oldEdf.empty() || before == QDir::cleanPath(QFileInfo(qpath(st.EdfPath)).absolutePath()))
        return;
    const QString settings = qpath(st.PntPath);
    for (const char* key : {"Comm_Send_Edf", "Send_Sel_Edf", "Comm_SendEdfCustomize"}) {
        const std::string stored = common::IniRead("OpenDialog", key, "", settings);
        if (!stored.empty() && QDir::cleanPath(qpath(stored)) == before)
            common::IniDeleteKey("OpenDialog", key, settings);
    }
}

void JobController::AFile_SaveAsExecute()
{
    const KeyboardThroughJobChange keyboard(d->w);
    orvik::JobState& st = orvik::jobState();
    // The copy starts beside the job (a site job's beside its site file).
    QString start = qpath(st.JobDialogFolder("SaveDialog", "File_SaveAs"));
    // What refuses the name is said before any question about replacing the
    // file: one of a site job's own files, a job another orvik holds, a job
    // file this user cannot replace.
    QString name = common::ui::SaveFileNameUnconfirmed(d->w.mainWindow, QString(), start, fileFilter());
    if (name.isEmpty())
        return;
    name = withDefaultExt(name);
    if (st.MultiSiteJob && refuseOwnSiteFile(name))
        return;
    if (QFileInfo::exists(name) && !sameFile(qpath(st.EdfPath), name)) {
        if (refuseSiteFile(name) || refuseUnreplaceableTarget(name))
            return;
        if (DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                                    tableText(10, 241, 88, "%1 already exists.\nDo you want to replace it?")
                                        .arg(QDir::toNativeSeparators(name)),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    SaveJobAs(name);
    st.StoreDialogFolder("SaveDialog", "File_SaveAs", bytesPath(name));
}

}  // namespace job
