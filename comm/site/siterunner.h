// TComIfSite: runs every queued job of a site file in one link window. It walks the
// site tree network by network, opens one link per network, addresses each register
// in turn and runs its job lines with the job entries of the job window, writing each
// job's result into its line and saving the site file after every job. Before the
// walk it checks the jobs' data files and turns EDF send jobs into the send files
// the link transfers; after it, received register data becomes EDF lines and
// received report data report files.
//
// No widget: a window that shows the trees sets ImagesChanged and calls Run() once
// it is visible.
#pragma once

#include "comm/jobs/comif.h"
#include "comm/site/jobimages.h"
#include "comm/site/sitetree.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <utility>

namespace varrow::site {

class TComIfSite : public jobs::TComIF {
    Q_OBJECT
public:
    explicit TComIfSite(const QString &siteFile, QObject *parent = nullptr);
    // Deletes the send files made for groups that did not run (their lines go when the
    // site file is saved).
    ~TComIfSite() override;

    QString SiteFile;
    // The site file the report headers and the report link name: the user's file when
    // the run works on a copy of it (empty: SiteFile).
    QString NamedSiteFile;
    SiteTree NetTree;   // network view with job nodes
    SiteTree LocTree;   // the same registers by location
    intptr_t HostWnd = 0;
    // Called after the images of the trees changed: once when the walk has given them
    // their roll-up images, then after each job whose images changed (the job's own in
    // both views and the roll-ups of its registers and their ancestors, nothing else).
    std::function<void()> ImagesChanged;
    // Called as a register's job starts: the register's node in NetTree and the
    // job's place among its jobs (a window shows that row as the current one).
    std::function<void(const SiteNode &ecr, int job)> JobStarted;

    // Loads the trees and prepares the job lines (in memory only).
    void FormCreate();
    // The walk, the after-processing and the save; Status is the result.
    void Run();

    void ComJob();
    TComJob StJob(TComJob job, int32_t siteID, int32_t netID, int32_t locationID, int32_t ecrID);
    static int JobItemCount(const SiteNode &network);
    void CheckJobDataBefore();
    // The after-processing of what was received; a job it fails makes a Status of 0
    // that failure.
    void CheckJobDataAfter();
    // Saves the run's queues into the site file as it is now.
    void saveTree();

private:
    void runHandler();
    // Runs the register's job lines; the first status other than 0 of its jobs.
    int runRegister(SiteNode &node, const TNetData &net, int32_t siteID, int32_t netID);
    void reportJob(const TComJob &job, int32_t siteID, int32_t netID, int32_t locationID, int32_t ecrID);
    void expandGroup(SiteNode &ecr, const SiteNode &net, int line, char generated);
    void imagesChanged();
    // Saves the tree when a job line changed since the last save: a job that was done
    // already leaves the file as it is.
    void saveChangedTree();
    void setJobImage(SiteNode &ecr, int k, int image);
    void setJobLine(JobLines &jobs, int i, const TComJob &job);
    QString namedSiteFile() const { return NamedSiteFile.isEmpty() ? SiteFile : NamedSiteFile; }

    QStringList generatedFiles_;  // the send files expandGroup made
    // The send groups waiting to run whose files expandGroup could not make (the job's
    // file is missing or its conversion refused it), by register and job file: nothing
    // of them can go, and the run counts them as failed with the status in their line.
    std::set<std::pair<const TECRData *, QByteArray>> unmadeGroups_;
    JobImageTracker images_;
    bool imagesChanged_ = false;              // since the last imagesChanged()
    bool unsaved_ = true;                     // a job line changed since the last save
    std::unordered_map<const TECRData *, qsizetype> loadedLines_;  // each register's lines as the run read them
};

// The report header line of a report job.
QByteArray ReportHeaderLine(int32_t siteID, int32_t netID, int32_t locationID, int32_t ecrID, int model,
                            const QString &siteFile, const QString &dataFile, int header, char letter, int sub,
                            int connectType);

} // namespace varrow::site
