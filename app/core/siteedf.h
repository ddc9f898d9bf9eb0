// The EDF files of a multi-site job: one register network of a site file gives one
// EDF for the network and one per register, in the job folder beside the site file
// (the site file's path without its extension). The names are kept in the network's
// section ("EdfFiles"), with the record codes kept per register ("PerECREditContents").
// No widget: the caller shows the notices and the contents dialog.
#pragma once

#include "app/core/jobstate.h"

#include "common/inifile.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace orvik {

// The picked network's section and what the job needs of it.
struct SiteNetwork {
    std::string section;      // "PoSNetwork<s>-<n>"
    int s = 0, n = 0;         // the section numbers of the site and of the network
    int siteId = 0, netId = 0;
    int model = 0;
    int ecrCount = 0;
    std::string edfFiles;     // "EdfFiles" as stored
    std::string perEcrContents;
    std::vector<std::string> ecrNames;  // "Name" of register 1 .. ecrCount
    std::vector<int> ecrIds;            // "ID" of register 1 .. ecrCount (1 when missing)
};

// How many sites, networks or registers a site file holds: the count the section
// states under key (SiteCount, PoSNetworkCount, EcrCount) read as the library reads it
// (common::SiteFileCount), the items being the sections itemPrefix followed by 1, 2, ...
int SiteSectionCount(const common::IniDocument &ini, const std::string &section, const char *key,
                     const std::string &itemPrefix);

// Reads the section and its site's and registers' keys. False when the section name
// is not "PoSNetwork<s>-<n>".
bool ReadSiteNetwork(const common::IniDocument &ini, const std::string &section, SiteNetwork &net);
// True when the network can make a job: site and network ID above 0 and at least one register.
bool SiteNetworkUsable(const SiteNetwork &net);

// The job folder of a site file: its path without the extension.
std::string SiteJobFolder(const std::string &sgpPath);
// "S%3.3dP%3.3d.EDF" for register 0 (the network), else "S%3.3dP%3.3dE%3.3d.EDF".
std::string SiteEdfName(int siteId, int netId, int ecr);
// A name from "EdfFiles" that may be used: a bare file name without folder part,
// blanks, quotes or commas, and not "." or "..".
bool BareEdfName(const std::string &name);

// The standard names, with their display data (allEcrName for the network).
std::vector<EdfListEntry> BuildSiteEdfList(const SiteNetwork &net, const std::string &allEcrName);
// The names of "EdfFiles", one per register. The standard name replaces a name that is
// not a bare name or is the standard name of another site or network. A register past
// the stored names is new: its standard name, or a higher number when another entry
// holds it or inFolder (when given) finds its file already there. Names beyond the
// register count are left out of the list and given in beyond (when given).
std::vector<EdfListEntry> ReadSiteEdfList(const SiteNetwork &net, const std::string &allEcrName,
                                          const std::function<bool(const std::string &name)> &inFolder = {},
                                          std::vector<std::string> *beyond = nullptr);
// The list's names as the value of "EdfFiles".
std::string EdfFilesValue(const std::vector<EdfListEntry> &list);
// Splits a comma list ("EdfFiles", "PerECREditContents"): blanks and outer quotes dropped.
std::vector<std::string> SplitCommaList(const std::string &text);
std::string JoinCommaList(const std::vector<std::string> &items);

// Turns the bare names into paths in the job folder.
void PrefixJobFolder(const std::string &sgpPath, std::vector<EdfListEntry> &list);

// The files of the list (paths in the job folder) that are there although the network's
// "EdfFiles" does not name them: a network deleted earlier may have left them, and a
// split would write over them.
std::vector<std::string> UnnamedJobFiles(const SiteNetwork &net, const std::vector<EdfListEntry> &list);

// Whether a job file holds data a replacement would lose: it is there and holds more
// than a bare end mark.
bool HoldsJobData(const std::string &path);
// A name beside path that no file has: "NAME.bak", else "NAME.bak2", "NAME.bak3", ...
std::string FreeAsideName(const std::string &path);
// Keeps the file at path as aside (a second link where the file system allows it, else
// a copy with the file's mode); the file itself stays. False, error naming the file,
// when it cannot be kept.
bool KeepAside(const std::string &path, const std::string &aside, QString *error = nullptr);

// What CheckRegisterEdfs asks about a register whose job file is there but cannot be
// opened as the network's (empty, cut before its end mark, another model's, unreadable).
struct DamagedRegisterEdf {
    std::string ecr, first;  // the register's and the first register's display names
    std::string path;        // its job file
    QString why;             // the file and why it cannot be used
    std::string aside;       // where the file is kept when it is replaced
};

// Register EDFs (entries 2..) that are missing become copies of the first register's,
// after notice (the register's and the first register's display names). A file that is
// there but damaged is replaced only when replace says so: it is then first kept at
// the aside name (a file that cannot be kept is not replaced; keepFailed gets why).
// Otherwise it stays as it is: sends leave that register out and name it.
void CheckRegisterEdfs(const std::vector<EdfListEntry> &list, int model,
                       const std::function<void(const std::string &ecr, const std::string &first)> &notice,
                       const std::function<bool(const DamagedRegisterEdf &)> &replace = {},
                       const std::function<void(const QString &why)> &keepFailed = {});

// Splits the source EDF: lines whose record code is one of perEcrCodes go to the
// first register's EDF, the others to the network's; both finished for the model;
// every further register's EDF a copy of the first register's. Creates the job
// folder. Raises EdfIoError when a file cannot be written.
void SplitEdfFiles(const std::string &sgpPath, const std::string &sourceEdf, int model,
                   const std::vector<std::string> &perEcrCodes, const std::vector<EdfListEntry> &list);

} // namespace orvik
