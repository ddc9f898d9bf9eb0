// The one write rule of every window that edits job records: a window writes
// only the fields its user changed, laid over the record as the job holds it
// at the moment of the save (the job file with the edits waiting in its
// pending file). A record nobody touched is not written; an untouched field
// of an edited record keeps the job's value, whoever put it there.
//
// A record line is "CCCC:" and its key ("n/" of a numbered record, the first
// field of a tagged one: 6501, 9001, 9010, 9011), then its fields separated
// by TABs. Fields that each lead with a letter are matched by the letter and
// its place among the fields of that letter (several A items); other data is
// matched field by field in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// The record's identity in a line: "7001:1" of "7001:1/N..", "9010:R0001" of
// "9010:R0001\tN.." (and of its deletion line "9010:R0001"); empty for a line
// that is no record line.
std::string RecordKeyOf(std::string_view line);

// The record composed for a save. base: the window's rendering of the record
// as it read it (empty: a record the window made); mine: its rendering now;
// theirs: the record as the job holds it now (nullopt: the job has none).
// The fields where mine differs from base are laid over theirs; a changed
// text field of ASCII characters takes the padding the job's value has (a
// name written in the width its neighbours keep).
std::string ComposeRecord(std::string_view base, std::string_view mine, const std::optional<std::string_view> &theirs);

// One record a window saves: its line as read (empty: made by the window) and now.
struct RecordEdit {
    std::string base;
    std::string mine;
};

// The job's line of each record of lines as the job stands: the job file with
// the pending file's lines taken in (the last of a record wins; a tagged
// record's deletion line leaves it none). nullopt where the job has none.
std::vector<std::optional<std::string>> JobLinesNow(const std::string &edfFile, const std::string &modFile,
                                                    const std::vector<std::string_view> &lines);

// The lines a window appends for its edits: each edit whose mine differs from
// its base, composed over the job's line now; none where the composed line is
// what the job holds already. In the order of edits.
std::vector<std::string> ComposeEdits(const std::string &edfFile, const std::string &modFile,
                                      const std::vector<RecordEdit> &edits);

} // namespace orvik
