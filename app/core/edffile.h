// The EDF job file: record lines (CR LF) followed by the trailer, the byte 0x1A
// and the model code as four ASCII digits. Readers stop at 0x1A; every rewrite
// goes to a temporary file in the EDF's folder that then replaces it in one step.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

constexpr char kEdfEndMark = '\x1A';

// Raised when a job file cannot be read or rewritten.
class EdfIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lines of a job file up to its end mark (CR LF, LF or CR line ends).
// An empty last line is not a line. A missing file gives no lines and
// exists() false; a file that cannot be read raises EdfIoError.
class EdfLines {
public:
    explicit EdfLines(const std::string &path);
    bool exists() const { return exists_; }
    const std::vector<std::string_view> &lines() const { return lines_; }
    size_t size() const { return lines_.size(); }
    std::string_view operator[](size_t i) const { return lines_[i]; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::string bytes_;
    std::vector<std::string_view> lines_;
    bool exists_ = false;
};

// Splits bytes into lines (CR LF, LF, CR), stopping at the first 0x1A when
// stopAtEndMark is set.
std::vector<std::string_view> SplitLines(std::string_view bytes, bool stopAtEndMark = true);

// The first line of a job file that no register takes as a record line: one
// holding a control character other than TAB (a NUL among them), or longer
// than any record can be. number 0: every line up to the end mark is
// readable (a missing file, or one that cannot be read, included). why says
// what is wrong with the line. Only reads; never raises.
struct UnreadableLine {
    size_t number = 0;   // from 1, as an editor counts the lines
    std::string why;
};
constexpr size_t kLongestRecordLine = 65536;
UnreadableLine FirstUnreadableLineIn(std::string_view bytes);
UnreadableLine FirstUnreadableLine(const std::string &edfPath);

// The first numbered record ("CCCC:n/") a job file holds on more than one
// line: its key ("CCCC:n") and the numbers of its first two lines (from 1);
// an empty key when every record has one line. Only reads; never raises.
struct DoubledRecord {
    std::string key;
    size_t first = 0, second = 0;
};
DoubledRecord FirstDoubledRecordIn(std::string_view bytes);
DoubledRecord FirstDoubledRecord(const std::string &edfPath);

// The trailer: 0x1A and the model code as four zero-padded ASCII digits.
std::string EdfTrailer(int model);

// Reads the model code from a file's trailer. Returns 0 (model set, or a
// missing file with model 0) or 102 (no readable trailer, or a file that
// cannot be read; model 0). Only reads; never raises.
int ReadEDFStatus(int &model, const std::string &fileName);

// Writes lines (each ended by CR LF) and, when model >= 0, the trailer to path
// through a temporary file in the same folder that replaces it in one step.
// Raises EdfIoError on failure; the old file is then untouched.
void WriteEdfFile(const std::string &path, const std::vector<std::string_view> &lines, int model);
// Told of each job file WriteEdfFile has replaced, so that the open job takes
// this program's own rewrites for its own (empty: nobody is told).
void SetEdfWrittenHook(std::function<void(const std::string &path)> hook);
// Tells that hook of a job file this program has rewritten another way.
void NoteEdfWritten(const std::string &path);

// The line as FinishEdfFile writes it: for codes 9001 and 8001 the first field
// beginning with TAB "S" is removed; other lines unchanged.
std::string FinishEdfLine(std::string_view line);
// Appends FinishEdfLine(line) and CR LF to out.
void AppendFinishedLine(std::string &out, std::string_view line);

// The lines of received or converted data, up to the end mark: a line that starts
// with it (an end mark inside a line is no end, a job received whole is kept
// whole). A byte inside a line that cannot stand in a job line (below 32, TAB
// apart) becomes a blank; *changed, when given, gets the number of lines changed so.
std::vector<std::string> ReceivedJobLines(std::string_view data, size_t *changed = nullptr);

// Normalises a received or converted EDF (its lines as ReceivedJobLines takes
// them): drops the S fields (FinishEdfLine) and writes the trailer for model.
// Nothing when the file is missing.
// Raises EdfIoError when the rewrite fails (the file is then unchanged).
void FinishEdfFile(int model, const std::string &fileName);

// Table-plan fill run when a job opens on a model with record 612: the
// default line "T0<TAB>S0<TAB>G0" of every number 1..616 the job has no 612
// line of is inserted, in number order, after the job's last 612 line (after
// its last line when it has none). Every line already there, repeated or out
// of order, stays byte for byte where it was. A file without a trailer that
// gets lines gets the trailer of model too. Nothing when the file is missing
// or no number is missing (the file is not rewritten). Raises EdfIoError when
// the rewrite fails (the file is then unchanged).
void FillTablePlan(const std::string &edfPath, int model);

// What the open of a job file without trailer leaves to the job's first save:
// the table-plan fill (when fillPlan) and the trailer of model when the file
// has no readable one. Lines are kept as FillTablePlan keeps them; a file that
// needs neither is not written.
void CompleteJobFile(const std::string &edfPath, int model, bool fillPlan);

// Data of the first line whose key "%4.4d:%d" matches code and number as a whole
// (the next character is not a digit), after the key and one more character.
// Empty when the file is missing or no line matches.
std::string ReadEdfRecordFrom(const std::string &edfPath, int fileCode, int recNo);

// System flag n of a job: from sysFlagList (entry n-1) when given, else from
// the EDF's record 0101:n. The data is read as a hexadecimal number; -1 when it
// is not one or the EDF is missing, 0 when there is no such record or flag.
int ReadSysFlagValueFrom(const std::vector<std::string> *sysFlagList, const std::string &edfPath, int n);

} // namespace orvik
