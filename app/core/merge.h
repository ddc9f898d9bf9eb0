// Folding the pending edits (.mod) into the job file and the send file (.sed).
// Edits are matched through hash maps keyed by record code and key; the job
// file is read once and written once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// One held pending-edit line.
struct TPData {
    int Code = 0;         // first four characters of the line as a number
    std::string Key;      // matching key (see PendingKey)
    std::string Line;     // the whole line
};

// Key of a pending-edit line: for 6501, 9001, 9010 and 9011 the line up to and
// including its first TAB, or, for a deletion (no TAB), the record's number;
// for other codes the line up to and including its first "/".
std::string PendingKey(int code, std::string_view line);

// A window that writes every record it shows writes those it left alone as
// the job file holds them. Where the pending file already holds an edit of
// such a record (a save that did not reach the job file, or another window
// of the same save), that edit stays the record's last word: the window's
// line is left out, and the merge takes the edit. lines: what the window
// appends, each line ended by CR LF (or LF); leftAlone tells the lines of
// records the window has not changed since it read them or last wrote them
// (a record changed and changed back is an edit of its own); without it every
// line may be. Returns the lines without those left out; kept gets each line
// left out with the pending line that stands for it. Nothing is left out when
// the pending file is empty or missing, or the job file cannot be read.
struct KeptPendingEdit {
    std::string written;   // the window's line, as the job holds the record
    std::string pending;   // the pending file's last line of that record
};
std::string KeepPendingEdits(const std::string &edfFile, const std::string &modFile, std::string_view lines,
                             std::vector<KeptPendingEdit> *kept = nullptr,
                             const std::function<bool(std::string_view line)> &leftAlone = {});

struct MergeProgress {
    std::function<void(int min, int max)> setRange;
    std::function<void(int position)> setPosition;
};

constexpr int kMergeFailed = 102;   // "EDF File Error"

// What a merge has to tell beyond its result code.
struct MergeReport {
    std::string error;      // a failure's file and reason (empty when not known)
    long long leftOut = 0;  // pending lines that were no record lines (not merged, not sent)
    // Last pending lines without their line end: writes cut short by a crash,
    // a power cut or a full disk (not merged, not sent), as they were found.
    std::vector<std::string> cutLines;
    std::vector<std::string> cutFiles;  // the pending file of each cut line
};

// A pending file whose last line has no line end ends in a write that was cut
// short: that line is taken off the file (the file goes when nothing else is
// left) and returned; empty when the file ends whole or is not there. Throws
// EdfIoError when the file cannot be cut back.
std::string TakeCutPendingLine(const std::string &modFile);

// Merges modFile into edfFile (existing records replaced in place, new ones
// inserted at their key's place in their record code's block, deletions
// applied), keeps the job as it was in edfFile's previous-version file,
// appends modFile to sedFile and deletes modFile. model goes into the trailer.
// A pending line that is no record line (a record code and ":" as
// ParsePresetLine reads them, no control character but TAB) is left out of
// both files and counted in report; an empty line is passed over. A last line
// without its line end is a cut write: it is left out of both files and
// named in report; when nothing else is pending the job and send files stay
// untouched.
// 0; nothing happens for an empty modFile; 102 on any failure, with the EDF
// as it was, modFile kept and sedFile untouched. A job file that is not there
// is a failure: its edits wait in modFile until the file is back.
int MergeModIntoJob(const std::string &edfFile, const std::string &modFile,
                    const std::string &sedFile, int model, const MergeProgress &progress = {},
                    MergeReport *report = nullptr);

// The path with its extension replaced (a job's side file: JOB.mod ...).
std::string ChangeFileExt(const std::string &path, std::string_view ext);

// For each EDF whose .mod exists and is not empty, MergeModIntoJob with its .mod
// and .sed. 0, or the first failure's 102 (the remaining EDFs are still merged);
// report gets the first failure's reason.
int BuildSendFiles(const std::vector<std::string> &edfList, int model, const MergeProgress &progress = {},
                   MergeReport *report = nullptr);

} // namespace orvik
