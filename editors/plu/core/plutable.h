// The PLUs of an editor window over the grid's row store: row 0 the headings,
// one row per PLU, column 0 the row status. A code-to-row index is kept
// current by reading, adding, deleting, sorting and filtering.
//
// The table also keeps the order of its last full copy (reading, adding,
// deleting, and the list as a filter found it): a list filter moves the
// store's rows aside (no copy), shows copies of the matching rows in their
// order, writes every mark through to the set-aside row, and on unfiltering
// moves the rows back in that order, edits included.
//
// Range operations take codes as digit strings and report what happened; the
// window turns the results into its messages.
#pragma once

#include "common/lineblock.h"
#include <QString>

#include "app/core/edffile.h"
#include "app/core/savereads.h"
#include "controls/gridstore.h"
#include "editors/plu/core/codeindex.h"
#include "editors/plu/core/plucodec.h"
#include "editors/plu/core/plufields.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plu {

// The job's PLU lists as they are, where known (each of every PLU in grid
// order as a save made it, or null).
struct JobPluLists {
    const std::vector<std::string> *Codes = nullptr, *Names = nullptr, *GFields = nullptr;
};

class PluTable {
public:
    PluTable(controls::GridStore &store, PluContext ctx);
    ~PluTable();
    PluTable(const PluTable &) = delete;
    PluTable &operator=(const PluTable &) = delete;

    const PluContext &Context() const { return ctx_; }
    // The PLUs the register holds (the classic editor's RAM option can change it).
    void SetCapacity(int capacity) { ctx_.Capacity = capacity; }
    controls::GridStore &Store() { return *store_; }
    const controls::GridStore &Store() const { return *store_; }

    // ---- reading ----
    // progress(done, total) is called with line counts; may be empty.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;
    // Every record line of the job file; false when the file does not exist
    // (the table is then empty). Raises orvik::EdfIoError on a read error.
    bool ReadEdf(const std::string &path, const Progress &progress = {});
    // The PLU lines among lines (other codes skipped), replacing the rows.
    // Lines read so have no record of the job kept: their save writes the
    // marked rows whole.
    void ReadLines(const std::vector<std::string_view> &lines, const Progress &progress = {});
    // A job file read (ReadEdf) lays its first rows at once and the rest on
    // other threads: until they are all laid, the store waits for them
    // wherever one of them is asked for, and so does every step of the table.
    bool RowsLaidLater() const { return store_->RowsLaidLater(); }
    // The cells of columns cols of every row, row 0 included, as the rows
    // hold them (or will once laid), given row by row in rising order:
    // put(i, row, text) for the cell of cols[i]. Reads the job's lines
    // rather than waiting for the rows.
    void ForColumnCells(const std::vector<int> &cols,
                        const std::function<void(std::size_t i, int row, std::string_view text)> &put) const;

    // The job file read again after it changed under the window: each PLU
    // whose line changed is shown anew, a marked row with the cells its user
    // changed laid over. Reread: PLUs came or went (the window reads the file
    // whole, and lays the edits it holds over it: EditsHeld, LayOver).
    // A character map changed since the rows were read, while some are
    // marked: the rows are first shown anew through the new maps (see
    // ShowThroughMaps), and Rows said at least.
    enum class Refreshed { Nothing, Rows, Reread };
    Refreshed Refresh(const std::string &path);
    // While the save's merge writes the job (the rows neither change nor
    // show anything meanwhile), the rows are looked at beside it on a thread
    // of their own: which of them show the lines the window wrote (lines,
    // whose bytes owner holds) as the job will hold them. EndLookAhead waits
    // for it; the next Refresh takes what it found (keep), or it is dropped.
    void StartLookAhead(std::shared_ptr<const void> owner, std::vector<std::string_view> lines);
    void EndLookAhead(bool keep);
    // The job's character maps are no longer those the rows were read with.
    bool MapsChanged() const;
    // Every row shown anew through the job's maps now, of the job's lines it
    // was read from: a marked row keeps the cells its user changed, a changed
    // name showing the register codes it was typed as (the bytes the save
    // would have written), read through the new maps.
    void ShowThroughMaps();

    // The user's edits the rows hold, to be laid over the job read anew: of
    // each marked row its cells and which of them are its user's (those that
    // differ from the job's line the row was read from; every cell of a PLU
    // the window made), and the deletions still to be saved.
    struct HeldEdits {
        struct Plu {
            std::string Code;
            Row Cells;                 // column 0 the mark
            std::vector<char> Users;   // per column: the user's cell
            bool Made = false;         // the job held no line of it when read
            NameBytes Names;           // its names as read, where its cells cannot give them back
        };
        std::vector<Plu> Plus;
        std::vector<std::string> Deleted;
    };
    HeldEdits EditsHeld() const;
    // After the job was read anew (ReadEdf): the user's cells laid over the
    // rows of their PLUs, the PLUs the window made added again (in code order
    // where the job keeps it), the PLUs it deleted taken out again (those the
    // job no longer holds need no deletion). An edited PLU the job no longer
    // holds stays as a PLU the window makes, with all its cells: the codes of
    // those.
    std::vector<std::string> LayOver(HeldEdits held);

    // ---- rows ----
    int PluCount() const { return store_->RowCount() > 0 ? store_->RowCount() - 1 : 0; }
    std::string_view Code(int row) const;
    std::string_view Status(int row) const { return store_->Cell(0, row); }
    int RowOfCode(std::string_view code) const;   // -1 when not shown
    Row RowCells(int row) const;
    // A cell of a shown row (written through to the set-aside row while filtered).
    void SetCell(int col, int row, std::string_view text);

    // ---- marks (each writes the row through while filtered) ----
    void SetEditStatus(int row);
    void SetEditStatusName(int row);
    void SetEditStatusStock(int row);
    // A shown row whose cells were put back as they were (its marks too).
    void RowPutBack(int row) { writeThrough(row); }
    // Any row marked or any code deleted (over every PLU, filtered or not).
    bool HasChanges() const;
    const std::vector<std::string> &DeletedCodes() const { return deleted_; }

    // The code index again after the rows were reordered outside the table.
    void Reindex() { rebuildIndex(); }

    // ---- sort (a heading click) ----
    void Sort(int col, const controls::SortSpec &spec);

    // Every row in code order, as the rows are read (after Add put new ones
    // last); whether a row moved.
    bool OrderByCode();

    // ---- list filter ----
    using Match = std::function<bool(const controls::GridStore &store, int row)>;
    void ApplyFilter(Match match);
    void ClearFilter();
    bool Filtered() const { return filtered_; }
    // Every PLU (the set-aside rows while filtered).
    const controls::GridStore &AllRows() const { return filtered_ ? full_ : *store_; }

    // ---- range engine ----
    enum class AddError { None, MemoryFull, Invalid, Duplicate };
    struct AddResult {
        AddError Error = AddError::None;
        std::string Code;     // Duplicate: the first existing code of the range
        int Added = 0;
        int LastRow = 0;      // the row of the last PLU added
    };
    // Adds start..end (end empty or zero: start alone); withData copies the
    // cells of sourceRow. Nothing is added on an error.
    AddResult Add(std::string start, std::string end, bool withData, int sourceRow);
    // Deletes the PLUs of start..end in one pass; the number deleted.
    int Delete(std::string start, std::string end);
    // What Delete(start, end) would take: every PLU of the code range, and
    // how many of them the list shows (as many while it is not filtered).
    struct RangeCount {
        int All = 0;
        int Listed = 0;
    };
    RangeCount CountRange(std::string start, std::string end) const;
    // A range of codes as the table takes it: both right-aligned to width
    // (where it is one), an end empty or of zeros the start alone, the lower
    // first.
    static void OrderRange(std::string &start, std::string &end, int width);
    // A code right-aligned to width with zeros, its hex digits kept.
    static void AlignCode(std::string &code, int width);
    // Appends a PLU with initial values for each code (full width, none in
    // the table, none all zeros) in one pass, past the capacity check of the
    // caller; the row of the first.
    int AddCodes(const std::vector<std::string> &codes);
    // Copies the columns marked "2" in pattern (pattern[i] is grid column
    // i + 1) from sourceRow onto every PLU of start..end, or with a block
    // start each PLU of the range onto the block's codes (large register:
    // the existing sources in code order onto consecutive codes; classic: by
    // code distance), creating the missing targets that receive data first.
    // The "2"s become "1"s afterwards. Returns the number of target rows
    // written, or kCopyMemoryFull (nothing changed, the pattern neither) when
    // the missing targets do not fit the free PLU memory.
    static constexpr int kCopyMemoryFull = -1;
    int Copy(std::string start, std::string end, std::string blockStart, std::string &pattern, int sourceRow);

    // ---- save ----
    struct SaveLines {
        common::LineBlock Lines;   // in file order
        // Per line: the job's line its row was read from, as read (a view of
        // it), or empty (a line the window makes, or no line read).
        // ComposeOverJob lays each line over the job as the row's line made
        // of that line (its base).
        std::vector<std::string_view> Read;
        std::vector<int> Rows;                // per line: its grid row (0: no row's)
        std::vector<int> WrittenRows;     // rows whose marks clear once written
        // Whether the save changes the job's PLU codes or names (a line
        // written or a PLU deleted); then Codes, Names and GFields hold every
        // PLU in grid order, else they are empty. A list that is the job's
        // as BuildSave was given it (now), entry for entry, is not made
        // again: it is left empty and its ...Same is set.
        bool ListsChanged = false;
        std::vector<std::string> Codes, Names, GFields;
        bool CodesSame = false, NamesSame = false, GFieldsSame = false;
        std::vector<std::size_t> NameChanged;   // the renamed PLUs' places in Codes and Names
    };
    // The lines one save appends: the RAM option line (when ramOption >= 0),
    // the deleted codes sorted, the marked rows' lines sorted ignoring case
    // (a marked row that makes the job's line as it was read writes none);
    // now: the job's PLU lists as they stand, where known.
    // Turns the filter off first. Changes nothing else.
    SaveLines BuildSave(int ramOption = -1, const JobPluLists &now = JobPluLists());
    // The lines a save of this table wrote to the pending file (its rows'
    // lines first), kept until the job takes them (ForgetLinesWritten): where
    // the merge did not take them (No to the changed-on-disk question), the
    // next BuildSave takes a row whose line still waits as read from that
    // line (TakePendingLines, before it), so that a value typed back to the
    // job's old one is an edit. A line another window wrote since is not
    // this table's, and is not taken.
    void NoteLinesWritten(std::shared_ptr<const orvik::WrittenPendingFile> written);
    void ForgetLinesWritten()
    {
        pendingRead_.clear();
        written_.clear();
    }
    void TakePendingLines(const std::string &modFile);
    // The lines of save composed over the job as it stands at the save
    // (orvik::ComposeEdits over edfFile with its pending file modFile): each
    // line only where it changes the job's record, laid over that record.
    // A line's base is its row made of the job's line it was read from: of
    // the fields the row changed while the job holds that line (the others
    // as the job has them), else whole.
    void ComposeOverJob(SaveLines &save, const std::string &edfFile, const std::string &modFile) const;
    // After a successful write: the written rows' marks and the deleted codes cleared.
    void CommitSave(const SaveLines &save);

    // A job file's record lines of one code, as read: their bytes, one after
    // another, and the lines in file order.
    struct RecordText {
        std::unique_ptr<char[]> bytes;
        std::vector<std::string_view> lines;
    };

    // Approximate bytes held by the rows.
    std::size_t MemoryUsage() const { return store_->MemoryUsage() + full_.MemoryUsage(); }

private:
    struct Laying;
    void readLines(const std::vector<std::string_view> &lines, const Progress &progress,
                   std::shared_ptr<const void> owner);
    // Waits for the rows being laid (the store's wait); this thread lays what is left.
    void awaitLaying();
    // The index, names read and full copy of rows just laid (on any thread).
    void indexLaidRows(const Laying &laying);
    void rebuildIndex();
    // Record lines by key (the line up to its first TAB).
    using LineIndex = std::unordered_map<std::string_view, std::string_view>;
    static std::string_view keyOf(std::string_view line) { return line.substr(0, line.find('\t')); }
    // Whether the job's lines as read each begin with the record code and
    // come in strictly rising order of their keys (bytes): each key once, a
    // line found by its key in that order (readLineOf). Known once per read.
    bool readInOrder();
    // The line of key among the lines as read, while readInOrder: the line
    // at hint first (the rows mostly stand in the order of their lines),
    // else searched; hint then past it. Empty when there is none.
    std::string_view readLineOf(std::string_view key, std::size_t &hint) const;
    // The base of a row's line: the job's line it was read from read into a
    // row of its own and written as the window writes it; or, where the
    // row's line and the job's have the same fields, only the fields that
    // differ read and written (the rest as the job's line has them).
    class RowCodec {
    public:
        explicit RowCodec(const PluTable &table);
        void Base(std::string_view read, int row, std::string &out);
        bool ChangedFields(std::string_view mine, std::string_view read, int row, std::string &out);
        // A row's line composed over the job's line it was read from, which
        // the job still holds, field by field as orvik::ComposeRecord lays
        // it over its base: where both lines have their fields under the
        // same letters in the same order and the window writes each field
        // that differs, out is the job's line with each field the row
        // changed laid over it (Laid), or the row changes nothing (Same);
        // else Other, out undefined (the line is composed whole).
        enum class Over { Laid, Same, Other };
        Over ComposeOverRead(std::string_view mine, std::string_view read, int row, std::string &out);

    private:
        const NameBytes *namesOf(int row) const;
        // A field of the job's line as the window writes it once read: the
        // field itself where it is so written, else made in field_; nullopt
        // where the window does not write it.
        std::optional<std::string_view> fieldAsWritten(std::string_view read, int row);
        const PluTable &table_;
        std::string prefix_;
        PluRowReader reader_;
        PluRowWriter writer_;
        controls::GridStore scratch_;
        std::vector<std::string_view> cells_;   // a field's cells as read, the status at 0
        std::string field_;
        NameBytes lossy_;
        std::string after_;
    };
    // The job's lines as read of the keys of lines.
    LineIndex readLinesOf(const std::vector<std::string_view> &lines) const;
    void takeFullCopy();
    void setStatus(int row, std::string_view s);
    void writeThrough(int row);
    void fillDefaults(int row, const std::string &code);
    int appendRows(int count);

    controls::GridStore *store_;
    PluContext ctx_;
    int codeCol_ = -1;
    int codeWidth_ = 0;
    CodeIndex index_;
    std::vector<std::string> order_;   // codes in the order of the last full copy
    std::vector<std::string> deleted_;
    // By code: the names read with codes their cells cannot give back.
    std::unordered_map<std::string, NameBytes> readNames_;
    // The character maps the rows were read with: a map window may change
    // the job's maps while the rows are shown.
    std::shared_ptr<const orvik::CharMaps> readChars_;
    // The job's PLU lines as read (what the rows were made of).
    std::shared_ptr<const RecordText> read_;
    // Its PLU lines by key, made when a save or a refresh needs them all and
    // kept while read_ is the same.
    const LineIndex &readIndex();
    void setRead(std::shared_ptr<const RecordText> lines, LineIndex index = {});
    LineIndex readIndex_;
    // NoteLinesWritten, and of them those still waiting by their key
    // (TakePendingLines; views of written_'s lines).
    std::vector<std::shared_ptr<const orvik::WrittenPendingFile>> written_;
    std::unordered_map<std::string_view, std::string_view> pendingRead_;
    bool readIndexed_ = false;
    signed char readOrdered_ = -1;   // readInOrder: -1 not known yet
    bool filtered_ = false;
    Match match_;
    controls::GridStore full_;
    CodeIndex fullIndex_;
    // The rows being laid (their threads write the store's rows and, the last
    // of them, the index, the names read and the full copy).
    std::shared_ptr<Laying> laying_;
    // Last: its thread reads the members above until it is gone.
    struct LookAhead;
    std::shared_ptr<LookAhead> lookAhead_;
};

// Appends the lines of a save, each with CR LF, and then tail to the
// pending-edit file, written from where they lie without joining them first;
// false (error gets the reason) when the append failed, the file then as it was.
bool AppendSaveLines(const QString &modFile, const std::vector<const common::LineBlock *> &lines,
                     std::string_view tail, QString *error);

// The lines of a job file (as orvik::EdfLines splits them, up to the end
// mark) that begin with prefix, read a few megabytes at a time: the other
// records of the job (customers, keys) are never held. Null when the file is
// not there; raises orvik::EdfIoError when it cannot be read.
std::shared_ptr<const PluTable::RecordText> ReadRecordLines(const std::string &path, std::string_view prefix);

} // namespace plu
