// The send of a multi-site job: the site job file of the registers' pending data
// (one line per register whose send file has data), its clean-up after a site run,
// and the model lists of the model index. No widget.
#pragma once

#include "app/core/jobstate.h"
#include "app/core/sendselect.h"

#include <QString>

#include <set>
#include <string>
#include <vector>

namespace orvik {

// One line of a site job file for register entry e: eleven comma fields, the register
// addressed by its site, network and register ID, the send file's path as comma text (inner
// double quotes doubled).
std::string SiteSendLine(const EdfListEntry &e, const std::string &sedPath, char command);

// Appends the job's send lines to jobFile (V, or G for the second run). The network
// EDF's send file (entry 0) is first appended to every register's and deleted.
// Returns the send files written, as canonical paths.
//
// Every writer of a site job file below stops at the first file it cannot write:
// it returns nothing, error (when given) gets the file error naming the file, and
// the job file is not written, so no job is sent from it. Here the network's send file
// then stays and every register's send file keeps its old bytes.
// The entries of leaveOut get no line: their pending lines wait in their send file.
std::set<std::string> WriteSendList(const std::vector<EdfListEntry> &edfList, const std::string &jobFile, bool second,
                                    QString *error = nullptr, const std::set<size_t> &leaveOut = {});

// Rewrites the job file after a site run: lines with status 0 are dropped and their
// send file deleted when it is one of the files written (compared as canonical paths);
// other lines stay. True when a line is left.
bool CleanJobFile(const std::string &jobFile, const std::set<std::string> &written);

// A register whose job line failed in a site run: its IDs and the line's status.
struct FailedRegister {
    int siteId = 0, netId = 0, ecrId = 0;
    int status = 0;
};
// The registers of the job file's lines with a status above 0, each once, in file order.
std::vector<FailedRegister> FailedRegisters(const std::string &jobFile);
// The registers of the job file's lines the run did not reach (status still below 0:
// the site file held no such register when the run read it, or the line's file held
// nothing the register takes), each once, in file order.
std::vector<FailedRegister> UnrunRegisters(const std::string &jobFile);

// Drops the lines of a job file whose file (field 7) is no longer there: a second run
// has sent and deleted it, so running the line again would fail. True when a line is left.
bool DropSentLines(const std::string &jobFile);

// The record codes a site's Send EDF All leaves out, from the value of parameter 1320:
// entries separated by ",", each a code, "_" and a name (an entry without "_" is a code
// as a whole).
std::vector<std::string> SendSkipCodes(const std::string &value);
// Appends the record lines of an EDF (up to its end mark) to target with CR LF, leaving
// out the lines whose code (the text before the first ":") is one of skip.
// False (error gets the file error) when the source cannot be read (a missing one
// among them) or target cannot be written.
bool AppendEdfToTmpFile(const std::string &target, const std::string &source, const std::vector<std::string> &skip,
                        QString *error = nullptr);

// Whether a job file of a site can be sent: it opens, holds something, and its end
// mark gives model (the network's). error names the file and why not.
bool SendableJobFile(const std::string &path, int model, QString *error);

// A register of a site job that a send of the whole EDFs cannot carry, and why.
struct UnsentRegister {
    size_t entry = 0;     // its entry in the EDF list
    bool inSite = true;   // false: the site file no longer holds it
    QString error;        // else: why its own EDF cannot be sent (naming the file)
};
// The registers of the list (entries 1..) whose own EDF cannot be sent, or that the site
// file no longer holds: by the site, network and register IDs its job lines address them
// by. An EDF cannot be sent when it cannot be read, is empty, or its end mark does not
// give model (the network's). A site file that cannot be read is taken to hold every
// register (its run says why).
std::vector<UnsentRegister> UnsendableRegisters(const std::vector<EdfListEntry> &edfList, const std::string &siteFile,
                                                int model);

// Send EDF All of a site: a temporary copy of every EDF without the skipped codes, the
// network's copy appended to every register's and deleted, one V line per register copy
// with data appended to jobFile. The entries of leaveOut get no copy and no line. An EDF
// that cannot be read stops the send with its error. Returns the copies named by the job
// file (canonical).
std::set<std::string> WriteEdfAllList(const std::vector<EdfListEntry> &edfList, const std::vector<std::string> &skip,
                                      const std::string &jobFile, QString *error = nullptr,
                                      const std::set<size_t> &leaveOut = {});
// Partial send of a site: for every register, the selection from its EDF's record lines
// followed by the network EDF's, in a temporary file of its own; one V line per register
// whose selection has data appended to jobFile. The entries of leaveOut get no file and
// no line. Returns the files named by the job file (canonical).
std::set<std::string> WritePartialSendList(const std::vector<EdfListEntry> &edfList, const SendSelection &selection,
                                           const std::string &jobFile, QString *error = nullptr,
                                           const std::set<size_t> &leaveOut = {});
// Date and time of a site: one T line per register appended to jobFile.
bool WriteTimeList(const std::vector<EdfListEntry> &edfList, const std::string &jobFile, QString *error = nullptr);

// The text of "T<number>:" in the model index ("para/para.idx" of the program folder),
// comment stripped; empty when none.
std::string GetParaIdxText(const std::string &programDir, int number);
// True when the comma list of model codes holds the model (items that are no number skipped).
bool ModelListHas(const std::string &list, int model);

} // namespace orvik
