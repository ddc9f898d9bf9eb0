// One orvik at a time on a job: the lock beside the job's file, the
// read-only open of a job another orvik holds, and the question before a
// save merges into a job file that someone else rewrote since it was read.
#include "app/job/jobcontroller_p.h"
#include "common/filelayer.h"

#include <QAbstractButton>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace job {

namespace {

// A lock that only a holder no longer running leaves stale: a job stays
// held however long the other orvik has it open.
std::unique_ptr<QLockFile> jobLockFor(const QString& jobFile)
{
    auto lock = std::make_unique<QLockFile>(lockFileOf(jobFile));
    lock->setStaleLockTime(0);
    return lock;
}

// "process 4711 on shop-pc" of a lock another program holds.
QString lockHolder(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return QString();
    return QStringLiteral("process %1 on %2").arg(pid).arg(host.isEmpty() ? QStringLiteral("?") : host);
}

// The computer named in a lock another computer holds; empty for a lock of this one.
QString otherComputer(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || host.isEmpty() || host == QSysInfo::machineHostName())
        return QString();
    return host;
}

}  // namespace

bool JobController::JobReadOnly() const { return orvik::jobState().ReadOnly; }

bool JobController::JobSendable() const
{
    const orvik::JobState& st = orvik::jobState();
    return st.JobOpen && (!st.ReadOnly || (!d->heldElsewhere && !st.MultiSiteJob));
}

int JobController::takeJobLock(const QString& fileName)
{
    orvik::JobState& st = orvik::jobState();
    releaseJobLock();
    // The lock the command that made the file has held since its check.
    std::unique_ptr<QLockFile> handed = std::move(d->handedLock);
    if (handed && sameFile(d->handedFor, fileName)) {
        d->jobLock = std::move(handed);
        return 0;
    }
    handed.reset();
    const bool site = QFileInfo(fileName).suffix().toLower() == QLatin1String("sgp");
    // A job whose files this user may not replace opens read-only before its
    // lock is made beside it. (A folder that takes no file at all is said
    // below, as its lock meets it; a site job's files are known once its
    // site file is read.)
    if (!site && ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(), W_OK | X_OK,
                             AT_EACCESS) == 0) {
        orvik::EdfListEntry job;
        job.path = bytesPath(fileName);
        if (openReadOnlyWhereUnreplaceable(fileName, {job}))
            return 0;
    }
    std::unique_ptr<QLockFile> lock = jobLockFor(fileName);
    // A lock file this orvik left behind is its own to take back.
    if (const QString left = lockFileOf(fileName); d->leftLocks.count(left) && common::RemoveWorkFile(left))
        d->leftLocks.erase(left);
    if (lock->tryLock(0)) {
        d->jobLock = std::move(lock);
        return 0;
    }
    // A folder that takes no lock file (read-only media, another user's
    // folder) takes no pending edits either: the job opens read-only.
    if (lock->error() != QLockFile::LockFailedError) {
        DialogService::information(
            d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
            tableText(10, 241, 26, "The job \"%1\" is opened read-only: its folder takes neither its lock nor its "
                                   "pending edits.\n%2\nFile > Save As saves your changes under another name.")
                .arg(QDir::toNativeSeparators(fileName), lockRefusal(fileName)));
        st.ReadOnly = true;
        return 0;
    }
    // A lock from another computer never goes stale by itself: this orvik
    // cannot see whether its program still runs. One left by a computer that
    // stopped without closing the job is taken over once the user says that
    // computer no longer uses the job.
    if (const QString host = otherComputer(*lock); !host.isEmpty()) {
        const QString question =
            tableText(10, 241, 30, "The job \"%1\" is held by orvik (%3): its lock file is \"%4\".\n"
                                   "If that computer stopped without closing the job, the lock stays. "
                                   "Does %2 no longer use the job? Then this orvik takes the lock over and opens the job "
                                   "to be saved.")
                .arg(QDir::toNativeSeparators(fileName), host, lockHolder(*lock),
                     QDir::toNativeSeparators(lockFileOf(fileName)));
        if (DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), question,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes) {
            if (lock->removeStaleLockFile() && lock->tryLock(0)) {
                d->jobLock = std::move(lock);
                return 0;
            }
        }
    }
    // Save As of a site job copies its network's job file only.
    const QString text = (site ? tableText(10, 241, 56, "The job \"%1\" is open in another orvik (%2).\n"
                                                        "Open it read-only? It can then be neither saved nor sent; "
                                                        "File > Save As copies its network's job file under another "
                                                        "name, as a job of one register.")
                               : tableText(10, 241, 20, "The job \"%1\" is open in another orvik (%2).\n"
                                                        "Open it read-only? It can then be neither saved nor sent, "
                                                        "only saved under another name."))
                             .arg(QDir::toNativeSeparators(fileName), lockHolder(*lock));
    if (DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return kResultCancelled;
    // The other orvik may have closed the job while the question was up.
    if (lock->tryLock(0)) {
        d->jobLock = std::move(lock);
        return 0;
    }
    st.ReadOnly = true;
    d->heldElsewhere = true;
    return 0;
}

void JobController::releaseJobLock()
{
    d->jobLock.reset();
    d->stamps.clear();
    orvik::jobState().ReadOnly = false;
    d->heldElsewhere = false;
}

std::unique_ptr<QLockFile> JobController::holdJobToReplace(const QString& fileName, bool& refused)
{
    refused = false;
    const orvik::JobState& st = orvik::jobState();
    if (st.JobOpen && !st.ReadOnly && sameFile(qpath(st.EdfPath), fileName))
        return std::move(d->jobLock);
    std::unique_ptr<QLockFile> lock = jobLockFor(fileName);
    if (lock->tryLock(0))
        return lock;
    // A folder that takes no lock file has none to hold.
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr;
    DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                         tableText(10, 241, 21, "The job \"%1\" is open in another orvik (%2): it cannot be replaced.")
                             .arg(QDir::toNativeSeparators(fileName), lockHolder(*lock)));
    refused = true;
    return nullptr;
}

bool JobController::refuseUnreplaceableTarget(const QString& fileName)
{
    // Another orvik holds the job.
    std::unique_ptr<QLockFile> lock = jobLockFor(fileName);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError) {
        DialogService::error(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                             tableText(10, 241, 21, "The job \"%1\" is open in another orvik (%2): it cannot be "
                                                    "replaced.")
                                 .arg(QDir::toNativeSeparators(fileName), lockHolder(*lock)));
        return true;
    }
    lock.reset();
    // The job file itself (a read-only one, another user's kept by its folder);
    // its side files go with it where the folder lets them.
    QString why;
    if (common::CanReplaceFile(fileName, &why))
        return false;
    if (const QString note = keptForOwnerNote(bytesPath(fileName)); !note.isEmpty())
        why += QLatin1Char('\n') + note;
    showFileError(kResultFileError, why.toLocal8Bit().toStdString());
    return true;
}

void JobController::handJobLock(const QString& fileName, std::unique_ptr<QLockFile> lock)
{
    d->handedLock = std::move(lock);
    d->handedFor = fileName;
}

void JobController::giveBackJobLock(std::unique_ptr<QLockFile> lock, const QString& fileName)
{
    if (JobOpen() && !d->jobLock && !orvik::jobState().ReadOnly) {
        d->jobLock = std::move(lock);
        return;
    }
    const bool held = lock && lock->isLocked();
    lock.reset();
    if (!held || fileName.isEmpty())
        return;
    // A folder that turned read-only while the job was replaced keeps the
    // lock file: every other orvik would open the job read-only until this
    // one ends.
    const QString left = lockFileOf(fileName);
    QLockFile probe(left);
    qint64 pid = 0;
    QString host, app;
    if (!QFileInfo::exists(left) || !probe.getLockInfo(&pid, &host, &app) || pid != QCoreApplication::applicationPid())
        return;
    d->leftLocks.insert(left);
    DialogService::warning(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                           tableText(10, 241, 57, "The lock file \"%1\" of the job could not be removed (%2).\n"
                                                  "Until it is, another orvik opens the job read-only. This orvik "
                                                  "takes it back when it opens the job.")
                               .arg(QDir::toNativeSeparators(left), lockRefusal(fileName)));
}

bool JobController::refuseReadOnlySave()
{
    if (!orvik::jobState().ReadOnly)
        return false;
    DialogService::information(d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
                               tableText(10, 241, 23, "The job is open read-only: it can be neither saved nor sent. "
                                                     "File > Save As saves it under another name."));
    return true;
}

QString JobController::unreplaceableJobFiles(const std::vector<orvik::EdfListEntry>& list) const
{
    using R = orvik::JobFileRole;
    for (const orvik::EdfListEntry& e : list) {
        // The send file and the previous version are rebuilt by every save:
        // the folder decides whether they are replaced, not their own mode.
        struct File {
            std::string path;
            bool rebuilt = false, pending = false;
        };
        std::vector<File> files;
        if (QFileInfo::exists(qpath(e.path)))
            files.push_back({e.path});
        for (const orvik::JobFamilyFile& side : orvik::ExistingSideFiles(e.path)) {
            switch (side.kind.role) {
            case R::Pending:
            case R::SendData:
            case R::PreviousVersion:
            case R::BitmapList:
            case R::KeyLayout:
            case R::TouchLayout:
            case R::CharacterMap:
                files.push_back({side.path, side.kind.role == R::SendData || side.kind.role == R::PreviousVersion,
                                 side.kind.role == R::Pending});
                break;
            default:
                break;   // settings and window places are kept where they can be
            }
        }
        for (const File& file : files) {
            QString why;
            if (file.rebuilt ? common::CanRebuildFile(qpath(file.path), &why)
                             : common::CanReplaceFile(qpath(file.path), &why))
                continue;
            if (const QString note = keptForOwnerNote(file.path); !note.isEmpty())
                why += QLatin1Char('\n') + note;
            if (file.pending)
                why += pendingOfAnotherUserNote(file.path);
            return why;
        }
    }
    return {};
}

bool JobController::openReadOnlyWhereUnreplaceable(const QString& fileName,
                                                   const std::vector<orvik::EdfListEntry>& list)
{
    const QString why = unreplaceableJobFiles(list);
    if (why.isEmpty())
        return false;
    d->jobLock.reset();
    orvik::jobState().ReadOnly = true;
    DialogService::information(
        d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
        tableText(10, 241, 40, "The job \"%1\" is opened read-only: its files cannot be replaced by this user.\n%2\n"
                               "File > Save As saves your changes under another name.")
            .arg(QDir::toNativeSeparators(fileName), why));
    return true;
}

bool JobController::refuseUnreplaceableSave()
{
    const QString why = unreplaceableJobFiles(orvik::jobState().EdfList);
    if (why.isEmpty())
        return false;
    // Save As, saving the job first, names where the edits go instead.
    const QString wayOut = d->savingAsTo.isEmpty()
                               ? QLatin1Char('\n') + tableText(10, 241, 41, "File > Save As saves it under another name.")
                               : QString();
    showFileError(kResultFileError, (why + wayOut).toLocal8Bit().toStdString());
    return true;
}

bool JobController::RefuseJobWrite()
{
    // The check Save makes, made before a window's pending edits are written.
    return JobOpen() && (refuseReadOnlySave() || refuseUnreplaceableSave());
}

void JobController::sayPendingEdits()
{
    QStringList waiting;
    for (const orvik::EdfListEntry& e : orvik::jobState().EdfList)
        if (const QString mod = sideFile(qpath(e.path), orvik::JobFileRole::Pending); common::FileHasData(mod)) {
            // Another user's edits (a folder the group shares) are said to be theirs.
            struct stat owner {};
            QString line = QDir::toNativeSeparators(mod);
            if (::stat(bytesPath(mod).c_str(), &owner) == 0 && owner.st_uid != ::geteuid())
                line += QLatin1Char(' ')
                        + tableText(10, 241, 153, "(edits another user, %1, saved from a window of this job: your "
                                                  "next File > Save puts them into the job with yours)")
                              .arg(userName(owner.st_uid));
            waiting << line;
        }
    if (waiting.isEmpty())
        return;
    DialogService::information(
        d->w.mainWindow, tableText(10, 1, 2, "Orvik"),
        tableText(10, 241, 42, "Edits made earlier, which a save did not put into the job, are waiting in:\n%1\n"
                               "The windows show the job without them; they are saved with the next File > Save. "
                               "A record you change in a window keeps its waiting values except in the fields you change.")
            .arg(waiting.join(QLatin1Char('\n'))));
}

void JobController::takeCutPendingLines()
{
    std::vector<std::string> cut, files;
    for (const orvik::EdfListEntry& e : orvik::jobState().EdfList) {
        const std::string mod = orvik::SideFilePath(e.path, orvik::JobFileRole::Pending);
        try {
            if (std::string line = orvik::TakeCutPendingLine(mod); !line.empty()) {
                cut.push_back(std::move(line));
                files.push_back(mod);
            }
        } catch (const std::exception& ex) {
            // The save's merge leaves the line out all the same.
            showFileError(kResultFileError, ex.what());
        }
    }
    warnCutPendingLines(cut, files);
}

void JobController::stampJobFiles()
{
    // A file that has gone keeps what was seen of it: back unchanged, it is
    // the same job.
    for (const orvik::EdfListEntry& e : orvik::jobState().EdfList)
        if (const JobFileStamp now = JobFileStamp::of(e.path); now.exists || !d->stamps.count(e.path))
            d->stamps[e.path] = now;
}

bool JobController::confirmChangedJobFiles()
{
    for (const orvik::EdfListEntry& e : orvik::jobState().EdfList) {
        auto seen = d->stamps.find(e.path);
        const JobFileStamp now = JobFileStamp::of(e.path);
        // Nothing pending leaves the file as it is; a vanished file is the
        // merge's own error.
        if (seen == d->stamps.end() || now == seen->second || !now.exists
            || !common::FileHasData(qpath(orvik::SideFilePath(e.path, orvik::JobFileRole::Pending))))
            continue;
        // Asked by Save As, the question is about the job it copies.
        const QString text = d->savingAsTo.isEmpty()
            ? tableText(10, 241, 22, "The job file \"%1\" has been changed on disk since it was read "
                                     "here, by another program or another orvik.\n"
                                     "Save your changes into it all the same?")
                  .arg(QDir::toNativeSeparators(qpath(e.path)))
            : tableText(10, 241, 150, "Save As first saves your changes into \"%1\", then copies it to \"%2\"; but \"%1\" "
                                      "has been changed on disk since it was read here.\nSave your changes into it all "
                                      "the same? No leaves it as it is on disk; the copy \"%2\" takes them.")
                  .arg(QDir::toNativeSeparators(qpath(e.path)), QDir::toNativeSeparators(d->savingAsTo));
        if (DialogService::question(d->w.mainWindow, tableText(10, 1, 2, "Orvik"), text,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return false;
    }
    return true;
}

void JobController::disableSending(EditorBase* editor)
{
    if (!orvik::jobState().ReadOnly)
        return;
    for (QAbstractButton* send : editor->findChildren<QAbstractButton*>(QStringLiteral("SendBtn")))
        send->setEnabled(false);
}

}  // namespace job
