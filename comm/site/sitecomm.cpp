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
#include <QTreeWidgetItemIterator>

#include <unordered_map>

namespace varrow {

namespace {

constexpr QSize kRunWindowSize(560, 420);

// The run of a site file's queues; namedAs is the site file the report headers and the
// report link name (the user's file when the run works on a copy of it).
int32_t runSite(const QString &siteFile, const QString &namedAs, intptr_t host)
{
    HostWindowScope scope(host);
    if (!ensureApplication())
        return offApplicationThread() ? VARROW_PORT_OPEN : VARROW_ABORT;
    site::TComIfSite runner(siteFile);
    runner.NamedSiteFile = namedAs;
    runner.HostWnd = host;
    runner.FormCreate();
    runner.Status = VARROW_ABORT;

    link::LinkWindow window(&runner);
    window.setSizeGripEnabled(true);
    window.DtlBtnClick();
    window.resize(kRunWindowSize);
    // The items read their pictures from the runner's trees: a job's change is a
    // repaint of the rows in view, the same for each job however long the queue.
    site::showSiteTree(window.NetTree, runner.NetTree, true);
    site::showSiteTree(window.LocTree, runner.LocTree, true);
    window.NetTree->expandAll();
    window.LocTree->expandAll();
    runner.ImagesChanged = [&window] {
        window.NetTree->viewport()->update();
        window.LocTree->viewport()->update();
    };
    // The register on the line: its running job's row is the current one and in
    // view, in both trees (a register's job rows follow its other children).
    const auto registerRows = [](QTreeWidget *view) {
        std::unordered_map<const site::TECRData *, QTreeWidgetItem *> rows;
        for (QTreeWidgetItemIterator it(view); *it; ++it)
            if (const site::SiteNode *node = site::nodeOf(*it); node && node->kind == site::NodeKind::Register && node->ecr)
                rows.emplace(node->ecr.get(), *it);
        return rows;
    };
    const auto netRows = registerRows(window.NetTree), locRows = registerRows(window.LocTree);
    runner.JobStarted = [&](const site::SiteNode &ecr, int job) {
        for (const auto &[view, rows] : {std::pair{window.NetTree, &netRows}, std::pair{window.LocTree, &locRows}}) {
            const auto found = rows->find(ecr.ecr.get());
            if (found == rows->end())
                continue;
            QTreeWidgetItem *row = found->second;
            const int at = row->childCount() - int(ecr.jobs.size()) + job;
            if (at >= 0 && at < row->childCount())
                row = row->child(at);
            view->setCurrentItem(row);
            view->scrollToItem(row);
        }
    };
    bool walked = false;
    window.setJob([&runner, &walked] {
        runner.ComJob();
        walked = true;
    });
    execOwned(window);
    runner.ImagesChanged = nullptr;
    runner.JobStarted = nullptr;
    if (!walked)
        return runner.Status;
    runner.CheckJobDataAfter();
    runner.saveTree();
    return runner.Status;
}

} // namespace

int32_t runSiteCommunication(const QString &siteFile, intptr_t host) { return runSite(siteFile, siteFile, host); }

// The job file's lines run on a private copy of the site file (readable by its owner
// only: a site file holds passwords): the user's site file and its backup are never
// written, so they stay whole whatever happens to the process. The statuses go back
// into the job file.
int32_t runSiteJobFile(const QString &siteFile, const QString &jobFile, intptr_t host)
{
    if (!QFileInfo(siteFile).isFile())
        return VARROW_FILE_MISSING;
    const QString work = makeTempFile();
    if (work.isEmpty())
        return VARROW_CONVERT_UNFINISHED;
    struct Remove {
        const QString &work;
        ~Remove()
        {
            // The backup first: once the copy goes, its name (and the backup's
            // with it) may be another run's.
            common::RemoveWorkFile(site::backupFileName(work));
            common::RemoveWorkFile(work);
        }
    } remove{work};
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::string bytes;
    if (!common::ReadFileBytes(siteFile, bytes)
        || !common::ReplaceFileAtomic(work, bytes, common::kModePrivate))
        return VARROW_SGP_FILE;

    int32_t result = VARROW_CONVERT_UNFINISHED;
    try {
        result = site::ComJobDataClear(work);
        if (result == VARROW_OK)
            result = site::AddJobFileToSite(work, jobFile);
        if (result == VARROW_OK)
            result = runSite(work, siteFile, host);
    } catch (...) {
        site::UpdateJobFileFromSite(work, jobFile);
        throw;
    }
    site::UpdateJobFileFromSite(work, jobFile);
    return result;
}

} // namespace varrow
