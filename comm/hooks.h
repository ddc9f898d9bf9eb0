// The points where the work of other parts of the library plugs into the export
// frame. Each function has a weak stand-in in hooks.cpp that reports the work as not
// available (result 30, or the empty answer); the real definition, in the folder that
// owns the work, replaces it at link time with no change here.
//
//   converter   (comm/convert/): runConverter
//   register jobs (comm/jobs/):  runEcrCommand, runSiteCommunication, runSiteJobFile
//   link        (comm/link/):    sendModemCommand
//   flash jobs  (comm/flashjob.cpp): putFlashJob, putPrbFlashJob
//   sites       (comm/site/):    siteControl, selectSiteItem, siteMultiSelect,
//                                siteComJobDataSet, siteComJobDataClear, siteItemCount
//
// When one of these runs, the caller's window is already the owner of the library's
// dialogs (HostWindowScope, comm/hostwindow.h); show modal windows with execOwned().
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QWidget;

namespace varrow {

class TForm1;

// One run of the converter window.
struct ConvertRequest {
    int jobType = 0;        // 1 register data to EDF, 2 EDF to send data, 3 flash image, 4 report link, 5 and 6 ".prb"
    int modelCode = 0;      // 0 for the report link
    QString settingsPath;   // the settings file (the site group file for the report link)
    QString inputPath;
    QString outputPath;
    QString subPath;        // job 2: the sub file (sub-command 90); its "d" companion takes 91
    QString caption;        // window caption
    QString statusLine1;
    QString statusLine2;    // empty when not shown
    bool closeBox = false;  // the window gets its close box (the ".prb" conversions)
};
// The converter's result code (0 success).
int32_t runConverter(const ConvertRequest &request);

// One register job: the body of cmEcrCom. command's low byte is the letter. It checks
// the letter and the data file first and only then takes the caller's window (and
// makes the application when there is none).
int32_t runEcrCommand(int32_t port, int32_t model, int32_t command, int32_t sub, const QString &dataFile,
                      const QString &settingsFile, intptr_t host);
// Every queued job of a site file; the job lines of a job file on a site.
int32_t runSiteCommunication(const QString &siteFile, intptr_t host);
int32_t runSiteJobFile(const QString &siteFile, const QString &jobFile, intptr_t host);

// Sends one command (with its CR LF) to the register's modem through the port of the
// settings file, in the link's send window captioned caption. The window's status:
// 1 when the port could not be opened.
int32_t sendModemCommand(const QByteArray &command, const QString &settingsPath, const QString &caption);

// Flash jobs of the job form: set form.JobResult.
void putFlashJob(TForm1 &form);
void putPrbFlashJob(TForm1 &form);

// Site functions.
int32_t siteControl(const QString &siteFile, intptr_t host);
// The chosen item: mode 0 its IDs joined by ",", mode 1 its section name; empty when none.
QByteArray selectSiteItem(const QString &siteFile, int32_t kind, int32_t mode, intptr_t host);
int32_t siteMultiSelect(const QString &siteFile, const QString &selectionFile, intptr_t host);
int32_t siteComJobDataSet(const QString &siteFile, const QByteArray &command, int32_t sub, const QByteArray &text,
                          const QString &dataFile, const QByteArray &caption, int32_t append, int32_t header, intptr_t host);
int32_t siteComJobDataClear(const QString &siteFile, intptr_t host);
int32_t siteItemCount(const QString &siteFile, int32_t kind, intptr_t host);

} // namespace varrow
