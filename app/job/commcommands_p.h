// Private to the register commands' sources: the helpers they share.
#pragma once

#include "app/core/corefiles.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/job/jobcontroller.h"
#include "common/filelayer.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace job {

namespace {

using common::ui::DialogService;
using orvik::corefiles::qpath;

inline QString text(int section, int form, int item, const char* fallback)
{
    const QString t = common::FormText(uint16_t(section), form, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

inline std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline QString edfFilter()
{
    return text(10, 2, 1, "ECR Data File(*.EDF)|*.edf|Varnel ECR Preset Data File(*.LED)|*.led|Site Group File(*.SGP)|*.sgp");
}

// A saved name without extension takes the dialog's default one.
inline QString withExt(const QString& name, const char* ext)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QLatin1String(ext) : name;
}

// The folder a dialog of a job's file starts in: the one remembered for it,
// else the open job's folder.
inline QString jobStartFolder(const char* section, const char* key)
{
    return qpath(orvik::jobState().JobDialogFolder(section, key));
}

// The chosen file's folder, where the dialog starts next time.
inline void storeFolder(const char* section, const char* key, const QString& file)
{
    orvik::jobState().StoreDialogFolder(section, key, bytes(file));
}

// Why a received file cannot be put at file: "folder: reason" when its folder
// takes no new file, the file's own reason when it is there and cannot be
// replaced; empty when it can be written.
inline QString receiveTargetRefusal(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
    QString why;
    if (QFileInfo::exists(file) && !common::CanReplaceFile(file, &why))
        return why;
    return {};
}

// The mode a received file takes: the one of the file it replaces, else a
// new file's.
inline unsigned receivedFileMode(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        return st.st_mode & 07777;
    return orvik::NewJobFileMode();
}

// A receive is to write the job file of that name. A site file and a job
// another orvik holds are refused (said); the open job of that name is closed
// first, its question answered, and opens again afterwards: with the job
// received, or as its file holds it when nothing replaced it (a RAM image in
// its place leaves no job to open). The job's lock is held from the check until
// the received file is in place, so that no other orvik opens the job while
// it is received. Not ready: nothing is to be received.
class Replacing {
public:
    explicit Replacing(JobController& jobs) : jobs_(jobs) {}
    // The open job that stays open gets its lock back. The open job closed for a
    // receive that placed nothing (aborted, failed, its data kept elsewhere) opens
    // again: its file is as it was.
    ~Replacing()
    {
        if (!closed.isEmpty() && !placed)
            jobs_.ReopenWithLock(closed, std::move(lock));
        else
            jobs_.giveBackJobLock(std::move(lock), file);
    }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;
    // The open job closed for a receive that put a job in its place opens
    // again, as the user had it, now holding the data received.
    void reopenPlaced()
    {
        if (closed.isEmpty() || !placed)
            return;
        jobs_.ReopenWithLock(closed, std::move(lock));
        closed.clear();
    }
    bool ready = false;
    bool placed = false;  // the received file is in place
    std::unique_ptr<QLockFile> lock;
    QString file;    // the job the lock is of
    QString closed;  // the open job closed to be replaced

private:
    JobController& jobs_;
};

}  // namespace

}  // namespace job
