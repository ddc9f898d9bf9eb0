// The site run behind the library's exports: the run of a site file's queues in the
// link window, and the run of a job file's lines on a site.
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/link/linkwindow.h"
#include "comm/services.h"
#include "comm/site/siterunner.h"
#include "comm/site/sitequeue.h"
#include "comm/site/sitewidgets.h"
#include "comm/varrow.h"
#include "common/filelayer.h"

#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

namespace varrow {

namespace {

constexpr QSize kRunWindowSize(560, 420);

// The temporary copy of a file, readable by its owner only (a site file holds passwords).
void copyPrivate(const QString &source, const QString &copy)
{
    common::CopyFileIfExists(source, copy);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

int32_t runSiteCommunication(const QString &siteFile, intptr_t host)
{
    HostWindowScope scope(host);
    if (!ensureApplication())
        return VARROW_ABORT;
    site::TComIfSite runner(siteFile);
    runner.HostWnd = host;
    runner.FormCreate();
    runner.Status = VARROW_ABORT;

    link::LinkWindow window(&runner);
    window.setSizeGripEnabled(true);
    window.DtlBtnClick();
    window.resize(kRunWindowSize);
    site::showSiteTree(window.NetTree, runner.NetTree);
    site::showSiteTree(window.LocTree, runner.LocTree);
    window.NetTree->expandAll();
    window.LocTree->expandAll();
    runner.ImagesChanged = [&window] {
        site::refreshSiteImages(window.NetTree);
        site::refreshSiteImages(window.LocTree);
    };
    bool walked = false;
    window.setJob([&runner, &walked] {
        runner.ComJob();
        walked = true;
    });
    execOwned(window);
    runner.ImagesChanged = nullptr;
    if (!walked)
        return runner.Status;
    runner.CheckJobDataAfter();
    SaveSiteTree(siteFile, runner.NetTree);
    return runner.Status;
}

int32_t runSiteJobFile(const QString &siteFile, const QString &jobFile, intptr_t host)
{
    const QString backup = site::backupFileName(siteFile);
    const bool hadBackup = QFileInfo::exists(backup);
    const QString siteCopy = makeTempFile();
    const QString backupCopy = makeTempFile();
    copyPrivate(siteFile, siteCopy);
    if (hadBackup)
        copyPrivate(backup, backupCopy);

    // Both files are put back whatever happens; a backup that was not there before
    // stays absent (an empty one would empty the site when restored from).
    struct Restore {
        const QString &siteFile, &backup, &siteCopy, &backupCopy;
        bool hadBackup;
        ~Restore()
        {
            common::CopyFileIfExists(siteCopy, siteFile);
            if (hadBackup)
                common::CopyFileIfExists(backupCopy, backup);
            else
                QFile::remove(backup);
            QFile::remove(siteCopy);
            QFile::remove(backupCopy);
        }
    } restore{siteFile, backup, siteCopy, backupCopy, hadBackup};

    int32_t result = VARROW_CONVERT_UNFINISHED;
    try {
        result = site::ComJobDataClear(siteFile);
        if (result == VARROW_OK)
            result = site::AddJobFileToSite(siteFile, jobFile);
        if (result == VARROW_OK)
            result = runSiteCommunication(siteFile, host);
    } catch (...) {
        site::UpdateJobFileFromSite(siteFile, jobFile);
        throw;
    }
    site::UpdateJobFileFromSite(siteFile, jobFile);
    return result;
}

} // namespace varrow
