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
// matched field by field in its place. A field that holds a list of values
// joined by "/" (thresholds, times, flag bytes, a look-up's PLU codes) is
// matched value by value: a value the user did not change keeps the job's
// bytes. A TAB after the last lettered field is the line's form, as the job
// keeps it.
#pragma once

#include "heldpending.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace orvik {

// The record's identity in a line: "7001:1" of "7001:1/N..", "9010:R0001" of
// "9010:R0001\tN.." (and of its deletion line "9010:R0001"); empty for a line
// that is no record line.
std::string RecordKeyOf(std::string_view line);

// The record composed for a save. base: the window's rendering of the record
// as it read it (empty: a record the window made); mine: its rendering now;
// theirs: the record as the job holds it now (nullopt: the job has none).
// The fields where mine differs from base are laid over theirs; a field of
// mine theirs lacks goes as mine has it (a stock quantity the job does not
// keep still reaches the send file); a changed text field, whatever its
// characters, takes the padding the job's value has (a name written in the
// width its neighbours keep); of a changed list of as many values in all
// three, only the values mine changed. Where mine has its fields by their letters and
// theirs does not, mine is written whole.
std::string ComposeRecord(std::string_view base, std::string_view mine, const std::optional<std::string_view> &theirs);
// The same into out (its room kept for the next: many records in a row).
void ComposeRecordInto(std::string_view base, std::string_view mine, const std::optional<std::string_view> &theirs,
                       std::string &out);
// One field of a record laid as ComposeRecord lays a field mine changed from
// base over the job's field of the same letter, appended to out (for a
// window that composes its records field by field itself).
void LayChangedFieldInto(std::string_view base, std::string_view mine, std::string_view theirs, std::string &out);

// One field of a record its user changed: which field (its letter and which
// of that letter, where each field of the record leads with a letter; else
// Letter 0 and its place among the fields) and the bytes the user's text makes.
struct FieldEdit {
    char Letter = 0;
    int Index = 0;
    std::string Bytes;
    std::string Was;   // what the field held before the user's first edit of it
    // Which value of the field's list of values ("V00012345/00000700/" holds
    // "V00012345", "00000700" and an empty one) the edit is of: Bytes and Was
    // are that value's; -1: the field whole.
    int Value = -1;
};

// What one edit of a record changed: the fields of after (the record's line
// right after the edit) that differ from before (its line right before it,
// made the same way). nullopt where the fields cannot be told apart (another
// count of fields, a field's letter changed): the record is the user's whole.
std::optional<std::vector<FieldEdit>> FieldsChanged(std::string_view before, std::string_view after);

// The edits of one field that changed from was to now, as FieldsChanged
// tells them (letter and index name the field): each value that changed
// where both are lists of as many values under one letter, else the field
// whole, changed or not.
std::vector<FieldEdit> FieldValuesChanged(char letter, int index, std::string_view was, std::string_view now);

// field with its value-th value of its list (the first with the field's
// letter, as FieldEdit keeps it) made bytes; nullopt where the field holds
// fewer values.
std::optional<std::string> WithListValue(std::string_view field, int value, std::string_view bytes);

// Adds the edits of one more change (FieldsChanged) to a record's noted
// edits: a field or value noted again keeps what it held before the user's
// first edit; a value of a field noted whole goes into that field; a field
// now changed whole takes in the values noted of it.
void AddFieldEdits(std::vector<FieldEdit> &noted, std::vector<FieldEdit> changed);

// The line of a record whose fields its user changed, over the job's line
// theirs (nullopt: the job has none): the fields laid as ComposeRecord lays a
// window's changes, mine being the window's line now (it also lends the
// fields theirs lacks); a lettered text the job keeps without blanks after
// it is written without them.
std::string ComposeFields(std::string_view mine, const std::vector<FieldEdit> &fields,
                          const std::optional<std::string_view> &theirs);

// One record a window saves: its line as read (empty: made by the window) and now.
struct RecordEdit {
    std::string base;
    std::string mine;
};

// Record lines by their record (PendingKey: "CCCC:n/", or for the codes
// keyed by their first field that field and its TAB).
using RecordsByKey = std::unordered_map<std::string, std::string>;

// The record lines of text (lines ended by CR LF or LF) by their record;
// the last line of a record wins. Lines that are no record lines are passed over.
RecordsByKey RecordLinesByKey(std::string_view text);

// The job's record lines as they stand now: the job file's lines, each
// replaced by the last line its pending file holds for the record, and the
// pending file's lines of records the job file lacks. A tagged record's
// deletion line in the pending file ("9010:V0001") leaves the record none; a
// cut last line (one a save did not finish) is no edit. A record the job file
// holds more than once is left out (a window writes it as it makes it, over
// no other line). A file that is not
// there, or a job file that cannot be read, adds nothing. With ofLines, only
// the records of the codes those lines hold.
RecordsByKey JobRecordsAsTheyStand(const std::string &edfFile, const std::string &modFile,
                                   std::optional<std::string_view> ofLines = std::nullopt);

// The last line of each record its pending file holds (a cut last line left
// out; a record whose last line is its deletion left out); empty when the
// file is not there.
RecordsByKey PendingRecords(const std::string &modFile);

// The job's line of each record of lines as the job stands (as
// JobRecordsAsTheyStand reads it). nullopt where the job has none.
std::vector<std::optional<std::string>> JobLinesNow(const std::string &edfFile, const std::string &modFile,
                                                    const std::vector<std::string_view> &lines);

// JobLinesNow without a copy of each line: views into the bytes it keeps.
struct JobFileText;
struct JobLinesView {
    std::shared_ptr<const JobFileText> job;
    std::string mod;
    std::vector<std::optional<std::string_view>> lines;
};
JobLinesView JobLinesNowViews(const std::string &edfFile, const std::string &modFile,
                              const std::vector<std::string_view> &lines);

// Pending record lines laid over an older job laid over the job as it stands
// now (now) instead: of each line whose record its base holds and now holds
// otherwise, the fields where it differs from the base over now's record
// (ComposeRecord); deletions and other lines as they are. The base of a
// record held (edits an earlier save held back) is the held one; of any other
// the record as read holds it (the job this save's windows laid their edits
// over; none: no base). A changed line's bytes go to store (its room taken
// beforehand) and lines views them.
struct JobFileText;
void LayPendingOverJobNow(const JobFileText *read, const HeldBases *held, const JobFileText &now,
                          std::vector<std::string_view> &lines, std::vector<std::string> &store);

// The lines a window appends for its edits: each edit whose mine differs from
// its base, composed over the job's line now; none where the composed line is
// what the job holds already. In the order of edits.
std::vector<std::string> ComposeEdits(const std::string &edfFile, const std::string &modFile,
                                      const std::vector<RecordEdit> &edits);

// What a window that makes every line of its screen appends at a save, of
// made (its lines now, each ended CR LF): a line the window makes as it made
// it from the job it last showed (base) is left out; any other is the user's
// and is composed over the job's line (ComposeRecord). A record the job does
// not hold or the window did not make before gets the window's line; so does
// a record with one field, or whose fields the window makes in another order
// than before. wholeList(code) tells the codes whose records are written as
// one list: where the user changed one of its records, every record of that
// code the window makes is written, each record the user left as the job
// holds it (as made where the job lacks it). Lines end CR LF.
std::string ChangedRecordLines(std::string_view made, const RecordsByKey &base, const RecordsByKey &job,
                               const std::function<bool(int code)> &wholeList = {});


// The fields a window's user changed, by record, with the bytes the window
// made of them. The window notes its lines just before anything else can
// change what it shows (a save, the job shown anew, another character map)
// against its lines as it last showed the job: both made from one reading
// through one map, so a field is noted only where the user's changes made
// it differ. Later, whatever the job or the maps do, the save lays exactly
// those fields over the record as the job then holds it, and a window shown
// anew lays them over the job's line again.
class NotedEdits {
public:
    // markByte: a byte that alone marks a name's last place (0 none); a name
    // field of which only that place changed is noted as that mark, laid over
    // the job's name filled to the window's width with padByte.
    explicit NotedEdits(char markByte = 0, char padByte = ' ') : mark_(markByte), pad_(padByte) {}

    // Notes the fields where after's records differ from before's (lines
    // ended CR LF or LF); a record before lacks is noted whole.
    void Note(std::string_view before, std::string_view after);
    // Notes a record's line whole (a record the job lacks that the window makes).
    void NoteWhole(std::string_view line);
    bool empty() const { return order_.empty(); }
    void clear();
    // The records noted (PendingKey), in the order first noted.
    const std::vector<std::string> &Keys() const { return order_; }
    // The record's line with its noted fields over job (the job's line now;
    // nullopt: the job has none, and the window's line goes as noted).
    std::string Over(const std::string &key, const std::optional<std::string_view> &job) const;
    // The lines a save appends (each ended CR LF): every noted record over
    // the job's line; none where that is the job's line already (a record
    // noted whole goes all the same). A code
    // wholeList names goes whole where one of its records was noted: every
    // record of it in made, those not noted as the job holds them (as made
    // where the job lacks them).
    // With written, only the noted records of those lines go (the records a
    // window's writer makes of what its flags say was edited).
    std::string Compose(const RecordsByKey &job, std::string_view made = {},
                        const std::function<bool(int code)> &wholeList = {},
                        std::optional<std::string_view> written = std::nullopt) const;

private:
    struct Field {
        std::string value;
        bool markOnly = false;
    };
    struct Noted {
        std::string line;                 // the window's line as last noted
        bool whole = false;               // fields not told apart: the line goes whole
            // By letter, which of that letter and which value of its list (-1: the field whole).
        std::map<std::tuple<char, int, int>, Field> lettered;
        std::map<std::pair<size_t, int>, Field> placed;   // fields without letters, by place and value
    };
    Noted &entry(const std::string &key);
    char mark_, pad_;
    std::unordered_map<std::string, Noted> noted_;
    std::vector<std::string> order_;
};

// A window's mark that its user changed something. Each edit sets it, and
// each setting tells the window (OnEdit), which notes that edit's fields
// then. Restore puts a value back without telling (the window's own
// bookkeeping, no edit). A copy takes the value, not the listener.
class EditMark {
public:
    EditMark(bool on = false) : on_(on) {}
    EditMark(const EditMark &other) : on_(other.on_) {}
    EditMark &operator=(const EditMark &other) { return *this = bool(other.on_); }
    EditMark &operator=(bool on)
    {
        on_ = on;
        if (on && onEdit_)
            onEdit_();
        return *this;
    }
    operator bool() const { return on_; }
    void Restore(bool on) { on_ = on; }
    void OnEdit(std::function<void()> f) { onEdit_ = std::move(f); }

private:
    bool on_ = false;
    std::function<void()> onEdit_;
};

} // namespace orvik
