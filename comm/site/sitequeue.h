// The job queues of a site file's registers: the bodies of the queue exports and
// the job-file operations of a site run. Job file lines are eleven comma-text
// fields: site, network and register ID, then the eight fields of a job line.
#pragma once

#include "comm/site/sitetree.h"

#include <QString>

#include <cstdint>

namespace varrow::site {

void AddJobToEcrs(bool checkedOnly, SiteTree &tree, const QByteArray &jobLine);
void ClearEcrJobs(bool checkedOnly, SiteTree &tree);
// Kind 0 sites, 1 networks, 2 location lines, 3 registers, 4 jobs; else 0.
int CountSiteItems(const SiteTree &tree, int kind);

// One job to queue on every checked register.
struct JobRequest {
    QByteArray command;  // its first character is the job's command
    int32_t sub = 0;
    QByteArray text;
    QByteArray fileName;
    QByteArray caption;
    int32_t append = 0;
    int32_t header = 0;
};

// 46 without the site file; 202 when it is no site file or a value cannot be stored
// (a command that is not a letter or digit, a text with a line break); 0 otherwise,
// also when the file has no register (nothing is then changed).
int32_t ComJobDataSet(const QString &siteFile, const JobRequest &request);
// 46 without the site file; else every queue emptied, every ErrorStatus "0"; 0.
int32_t ComJobDataClear(const QString &siteFile);
// The number of items of the kind; 0 without the site file or without registers.
int32_t ItemCount(const QString &siteFile, int kind);

// Queues the jobs of a job file on their registers and saves the site file. 0, or
// 202 when the site file could not be written (it is then as it was).
int32_t AddJobFileToSite(const QString &siteFile, const QString &jobFile);
// Rewrites the job file with the state of each job as the site file holds it; a line
// that matches no queued job comes back as it was. 0, or 202 when the site file or
// the job file could not be written (the job file is then as it was).
int32_t UpdateJobFileFromSite(const QString &siteFile, const QString &jobFile);

// A register node found by site, network and register ID (nullptr when none).
SiteNode *findRegister(const SiteTree &tree, int32_t siteID, int32_t netID, int32_t ecrID);

} // namespace varrow::site
