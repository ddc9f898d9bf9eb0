// The record lines a window that makes every line of its screen appends at
// a save: only the records its user changed, each applied to the record as
// the job holds it at that moment (the job file with the edits waiting in
// its pending file laid over it).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvik {

// Record lines by their record (PendingKey: "CCCC:n/", or for the codes
// keyed by their first field that field and its TAB).
using RecordsByKey = std::unordered_map<std::string, std::string>;

// The record lines of text (lines ended by CR LF or LF) by their record;
// the last line of a record wins. Lines that are no record lines are passed over.
RecordsByKey RecordLinesByKey(std::string_view text);

// The job's record lines as they stand now: the job file's lines, each
// replaced by the last line its pending file holds for the record (a cut
// last line, one a save did not finish, is no edit), and the pending file's
// lines of records the job file lacks. A file that is not there adds nothing.
// With ofLines, only the records of the codes those lines hold.
RecordsByKey JobRecordsAsTheyStand(const std::string &edfFile, const std::string &modFile,
                                   std::optional<std::string_view> ofLines = std::nullopt);

// The last line of each record its pending file holds (a cut last line left
// out); empty when the file is not there.
RecordsByKey PendingRecords(const std::string &modFile);

// What a save appends, of made (the window's lines now, each ended CR LF):
// a line the window makes as it made it from the job it last showed (base)
// is left out; any other is the user's. Of the user's, a record the job
// holds gets the job's line with the fields the user changed (fields are
// the TAB-separated parts after the record's key, told apart by their first
// letter and its count), so a field the user left keeps the job's value; a
// record with one field, or whose fields the window makes in another order
// than before, gets the window's line whole; a record the job does not hold
// or the window did not make before gets the window's line. wholeList(code)
// tells the codes whose records are written as one list: where the user
// changed one of its records, every record of that code the window makes is
// written, each record the user left as the job holds it. Lines end CR LF.
std::string ChangedRecordLines(std::string_view made, const RecordsByKey &base, const RecordsByKey &job,
                               const std::function<bool(int code)> &wholeList = {});

} // namespace orvik
