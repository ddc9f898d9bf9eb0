// The PLU table's save: the lines of the marked rows and the deletions
// (PluTable::BuildSave), laid over the job as it stands
// (PluTable::ComposeOverJob), appended to the pending file (AppendSaveLines)
// and the marks cleared once written (PluTable::CommitSave).
#include "editors/plu/core/plutable.h"
#include "editors/plu/core/pluparts.h"

#include "app/core/corefiles.h"
#include "app/core/recordcompose.h"
#include "app/core/savereads.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/textdiff.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_set>

namespace plu {

namespace {

// One of the job's PLU lists made of rows in grid order, beside the list the
// job holds (known, or null): while each row's entry is the one known has in
// its place nothing is made; from the first that is not, the entries before
// it are taken from known and the rest made.
struct MadeList {
    std::vector<std::string> items;
    bool same = true;   // every entry so far as known has it (items empty)

    void put(std::string_view entry, int row, int firstRow, std::size_t expected, const std::vector<std::string> *known)
    {
        if (same) {
            if (known && std::size_t(row - 1) < known->size() && (*known)[std::size_t(row - 1)] == entry)
                return;
            takeKnown(firstRow, row, expected, known);
        }
        items.emplace_back(entry);
    }
    // The entries of rows [firstRow, endRow) taken from known, as made.
    void takeKnown(int firstRow, int endRow, std::size_t expected, const std::vector<std::string> *known)
    {
        same = false;
        items.reserve(std::max(expected, items.size() + std::size_t(std::max(endRow - firstRow, 0))));
        if (known && endRow > firstRow)
            items.insert(items.end(), known->begin() + (firstRow - 1), known->begin() + (endRow - 1));
    }
};

// The lines of the marked rows of a part of the grid, in grid order, each
// with the job's line as read, its row and whether its name's mark stays;
// the rows written; the job's code, name and G lists of the part's rows.
struct Written {
    common::LineBlock rows;
    std::vector<std::string_view> read;
    std::vector<int> rowOf, written;
    std::vector<char> renamed;
    bool rising = true;
    MadeList codes, names, gFields;
    int listFrom = 0, listTo = 0;   // the rows in the lists
    int from = 0, to = 0;           // the part's rows
};

bool isFieldLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : static_cast<unsigned char>(c);
}

// Where two lines of TAB-separated fields differ: the bytes from `from` up to
// the start of the first field that differs, and those from the TAB before
// the first field after it of the same bytes to the end as the other's
// (whole fields alike in place from either end). Most changes of a record
// are one field or two: the fields between are all that is looked at.
struct FieldSpan {
    std::size_t head = 0;   // the fields before those that differ end here (a field's start)
    std::size_t tail = 0;   // so many bytes at the end of each, from a TAB, are alike
};

FieldSpan differingFields(std::string_view a, std::string_view b, std::size_t from)
{
    FieldSpan out;
    const common::TextDiff d = common::DiffBytes(a, b);
    std::size_t p = std::max(d.head, from);
    // Back to the start of the field p is in.
    while (p > from && a[p - 1] != '\t')
        --p;
    out.head = p;
    // Forward to the TAB that ends the field the alike bytes start in.
    std::size_t s = std::min(d.tail, std::min(a.size(), b.size()) - p);
    while (s > 0 && a[a.size() - s] != '\t')
        --s;
    out.tail = s;
    return out;
}

// Text order ignoring the case of ASCII letters.
bool lessNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = folded(a[i]), y = folded(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace

PluTable::RowCodec::RowCodec(const PluTable &table)
    : table_(table), prefix_(std::to_string(table.ctx_.RecordCode()) + ":"), reader_(table.ctx_), writer_(table.ctx_)
{
    scratch_.SetColCount(table.ctx_.ColumnCount);
    scratch_.SetRowCount(2);
    cells_.resize(std::size_t(std::max(table.ctx_.ColumnCount, 0)));
}

const NameBytes *PluTable::RowCodec::namesOf(int row) const
{
    if (table_.readNames_.empty())
        return nullptr;
    const auto read = table_.readNames_.find(std::string(table_.Code(row)));
    return read == table_.readNames_.end() ? nullptr : &read->second;
}

void PluTable::RowCodec::Base(std::string_view read, int row, std::string &out)
{
    out.clear();
    for (int c = 0; c < table_.ctx_.ColumnCount; ++c)
        scratch_.SetCell(c, 1, std::string_view());
    reader_.Read(read.substr(prefix_.size()), scratch_, 1, lossy_);
    scratch_.SetCell(0, 1, table_.Status(row));
    writer_.Write(scratch_, 1, out, &after_, namesOf(row));
}

bool PluTable::RowCodec::ChangedFields(std::string_view mine, std::string_view read, int row, std::string &out)
{
    // Each line's fields after its record code, the same letters in the same
    // order in both, else the whole base is made. The fields alike at either
    // end are the job's.
    if (mine.substr(0, prefix_.size()) != prefix_ || read.substr(0, prefix_.size()) != prefix_)
        return false;
    const FieldSpan span = differingFields(mine, read, prefix_.size());
    if (span.head >= mine.size() - span.tail || span.head >= read.size() - span.tail)
        return false;
    std::string_view m = mine.substr(span.head, mine.size() - span.tail - span.head),
                     r = read.substr(span.head, read.size() - span.tail - span.head);
    out.clear();
    out.reserve(read.size() + 32);
    out.append(read.substr(0, span.head));
    bool any = span.head > prefix_.size();
    if (any)
        out.pop_back();   // the TAB before the first field that differs goes with it
    while (true) {
        const std::size_t em = m.find('\t'), er = r.find('\t');
        const std::string_view fm = m.substr(0, em), fr = r.substr(0, er);
        if (fm.empty() || fr.empty() || fm[0] != fr[0])
            return false;
        if (any)
            out += '\t';
        if (fm == fr) {
            out += fr;
            any = true;
        } else if (const std::optional<std::string_view> written = fieldAsWritten(fr, row)) {
            out += *written;
            any = true;
        } else if (any) {
            out.pop_back();   // a field the window does not write
        }
        if (em == std::string_view::npos || er == std::string_view::npos) {
            const std::string_view tail = read.substr(read.size() - span.tail);
            out.append(any || tail.empty() ? tail : tail.substr(1));
            return em == er;
        }
        m.remove_prefix(em + 1);
        r.remove_prefix(er + 1);
    }
}

std::optional<std::string_view> PluTable::RowCodec::fieldAsWritten(std::string_view read, int row)
{
    if (WrittenAsRead(table_.ctx_, read))
        return read;
    field_.clear();
    if (cells_.empty() || !reader_.ReadField(read, cells_))
        return std::nullopt;
    cells_[0] = table_.Status(row);
    if (!writer_.WriteField(read[0], cells_, field_, namesOf(row)))
        return std::nullopt;
    return field_;
}

PluTable::RowCodec::Over PluTable::RowCodec::ComposeOverRead(std::string_view mine, std::string_view read, int row,
                                                             std::string &out)
{
    // The record's code and key alike, and the fields that differ between
    // those alike at either end; each field a letter and its value, those
    // that differ the window's to write: then each is laid over the job's
    // field as the compose lays it over the record, the others are the
    // job's, as ComposeRecord makes the line of its base.
    if (mine.substr(0, prefix_.size()) != prefix_ || read.substr(0, prefix_.size()) != prefix_)
        return Over::Other;
    const FieldSpan span = differingFields(mine, read, prefix_.size());
    if (span.head <= prefix_.size() || span.head >= mine.size() - span.tail || span.head >= read.size() - span.tail)
        return Over::Other;
    std::string_view m = mine.substr(span.head, mine.size() - span.tail - span.head),
                     r = read.substr(span.head, read.size() - span.tail - span.head);
    out.assign(read.substr(0, span.head));
    bool changed = false;
    while (true) {
        const std::size_t em = m.find('\t'), er = r.find('\t');
        const std::string_view fm = m.substr(0, em), fr = r.substr(0, er);
        if (fm.empty() || fr.empty() || fm[0] != fr[0] || !isFieldLetter(fm[0]))
            return Over::Other;
        if (fm == fr) {
            out += fr;
        } else {
            const std::optional<std::string_view> written = fieldAsWritten(fr, row);
            if (!written)
                return Over::Other;
            if (*written == fm) {
                out += fr;
            } else {
                orvik::LayChangedFieldInto(*written, fm, fr, out);
                changed = true;
            }
        }
        if (em == std::string_view::npos || er == std::string_view::npos) {
            if (em != er)
                return Over::Other;
            out.append(read.substr(read.size() - span.tail));
            return changed ? Over::Laid : Over::Same;
        }
        out += '\t';
        m.remove_prefix(em + 1);
        r.remove_prefix(er + 1);
    }
}

void PluTable::ComposeOverJob(SaveLines &save, const std::string &edfFile, const std::string &modFile) const
{
    store_->AwaitRows();
    if (save.Lines.empty())
        return;
    // The job's lines as the window read them need not be copied again where the job still holds them.
    if (read_)
        orvik::KnowJobLines(edfFile, read_, &read_->lines);
    const orvik::JobLinesView now = orvik::JobLinesNowViews(edfFile, modFile, save.Lines.Views());
    // Each line is composed on its own: many of them on a few threads, each
    // line changed in its place, those that change nothing dropped after.
    std::vector<char> keep(save.Lines.size(), 0);
    prepareMaps(ctx_);
    // The lines composed anew are kept in blocks of their part's own.
    std::vector<common::LineBlock> composed(PartCount(save.Lines.size(), kLinesPerThread, kMostThreads));
    InParts(save.Lines.size(), composed.size(), [&](std::size_t part, std::size_t from, std::size_t to) {
        std::optional<RowCodec> codec;
        std::string base, line;
        for (std::size_t i = from; i < to; ++i) {
            // The status of a row a few lines on, asked for ahead (rows far apart in memory).
            if (i + 4 < std::min(to, save.Rows.size()) && save.Rows[i + 4] > 0)
                __builtin_prefetch(store_->Row(save.Rows[i + 4]).Bytes());
            const std::string_view mine = save.Lines[i];
            const std::string_view read = i < save.Read.size() ? save.Read[i] : std::string_view();
            const std::optional<std::string_view> &theirs = now.lines[i];
            // A row whose line the job still holds as it was read is laid over
            // it field by field. Else the row as the window made it of the
            // job's line it was read from (of the fields the row changed
            // while the job holds that line, else whole) is the base the
            // row's line is composed from.
            base.clear();
            RowCodec::Over over = RowCodec::Over::Other;
            if (!read.empty()) {
                if (!codec)
                    codec.emplace(*this);
                if (theirs == read)
                    over = codec->ComposeOverRead(mine, read, save.Rows[i], line);
                if (over == RowCodec::Over::Same)
                    continue;
                if (over == RowCodec::Over::Other
                    && (theirs != read || !codec->ChangedFields(mine, read, save.Rows[i], base)))
                    codec->Base(read, save.Rows[i], base);
            }
            if (over == RowCodec::Over::Other) {
                if (base == mine)
                    continue;
                orvik::ComposeRecordInto(base, mine, theirs, line);
            }
            if (theirs && line == *theirs)
                continue;
            if (line != mine)
                save.Lines.Views()[i] = composed[part].Keep(line);
            keep[i] = 1;
        }
    });
    std::vector<std::string_view> &lines = save.Lines.Views();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!keep[i])
            continue;
        lines[kept++] = lines[i];
    }
    lines.resize(kept);
    for (common::LineBlock &part : composed)
        save.Lines.TakeBlocks(std::move(part));
    save.Read.clear();
    save.Rows.clear();
}

PluTable::SaveLines PluTable::BuildSave(int ramOption, const JobPluLists &now)
{
    store_->AwaitRows();
    ClearFilter();
    SaveLines out;
    const int nameCol = ctx_.ColumnOf('N');
    const int gCol = ctx_.ColumnOf('g');
    // A map changed since the rows were read: a name nobody edited is
    // written with the bytes it was read with, not through the new map.
    PluContext readCtx = ctx_;
    const bool mapChanged = readChars_ && ctx_.Chars && !ctx_.Chars->SameMaps(*readChars_);
    if (mapChanged)
        readCtx.Chars = readChars_.get();
    // A marked row that makes the job's line as it was read holds no edit:
    // its mark clears with the save and it writes nothing. The job's line of
    // a row is found by its key among the lines as read: by their order where
    // the job keeps its lines in the order of their keys (most rows then
    // stand where their lines do), else through the index of all of them
    // once it is made or worth making (many rows marked), else for the few
    // marked rows.
    std::size_t marked = 0;
    for (int r = 1; r < store_->RowCount(); ++r)
        marked += status::IsMarked(Status(r)) ? 1 : 0;
    const bool inOrder = read_ && marked > 0 && readInOrder();
    const bool indexed = read_ && !inOrder && (readIndexed_ || marked * 8 > std::size_t(store_->RowCount()));
    const auto readOf = [&](std::string_view line, std::size_t &hint) -> std::string_view {
        if (!pendingRead_.empty())
            if (const auto p = pendingRead_.find(keyOf(line)); p != pendingRead_.end())
                return p->second;
        if (inOrder)
            return readLineOf(keyOf(line), hint);
        if (!indexed)
            return {};
        const auto was = readIndex_.find(keyOf(line));
        return was == readIndex_.end() ? std::string_view() : was->second;
    };
    if (indexed)
        readIndex();
    // The job's code and name lists change only with a line written or a
    // PLU deleted; then they are made anew of every row in grid order, but
    // for a list whose entries are all as the job's (now) has them.
    // The lists of rows [from, to) appended to those of w, which come to
    // hold about expected rows.
    const auto listRows = [&](int from, int to, Written &w, int expected) {
        if (w.listTo == 0)
            w.listFrom = w.listTo = from;
        const std::size_t room = std::size_t(std::max(expected, 0));
        std::string g;
        for (int r = from; r < to; ++r) {
            w.codes.put(Code(r), r, w.listFrom, room, now.Codes);
            w.names.put(nameCol > 0 ? store_->Cell(nameCol, r) : std::string_view(), r, w.listFrom, room, now.Names);
            if (gCol > 0) {
                g.assign(store_->Cell(gCol, r));
                if (g.size() < 4)
                    g.insert(0, 4 - g.size(), '0');
                w.gFields.put(g, r, w.listFrom, room, now.GFields);
            }
        }
        w.listTo = std::max(w.listTo, to);
    };
    // A row's cells are a dozen cache lines, each waited for when read in
    // turn: where most rows are written, the cells of the row after next are
    // asked for while this one is.
    const bool most = marked * 2 > std::size_t(PluCount());
    const auto ahead = [this](int r) {
        const controls::RowView cells = store_->Row(r);
        const char *const bytes = static_cast<const char *>(cells.Bytes());
        for (std::size_t b = 0; b < cells.ByteCount(); b += 64)
            __builtin_prefetch(bytes + b);
    };
    // The marked rows of [from, to) written, in grid order. Once a line is
    // written the lists are made as the rows are gone through (a row written
    // is at hand), the rows before it first, to the end of the part.
    const auto writeRows = [&](int from, int to, Written &w) {
        w.from = from;
        w.to = to;
        PluRowWriter writer(ctx_);
        if (mapChanged)
            writer.KeepNamesReadWith(&readCtx);
        NameBytes asRead;
        std::string line, after;
        std::size_t hint = 0;
        int listed = from;   // the rows before this one are in the lists
        const auto listUpTo = [&](int end) {
            if (listed < end)
                listRows(listed, end, w, to - from);
            listed = std::max(listed, end);
        };
        for (int r = from; r < to; ++r) {
            if (most)
                ahead(r + 2);
            if (!w.rows.empty())
                listUpTo(r + 1);
            if (!status::IsMarked(Status(r)))
                continue;
            const auto names = readNames_.empty() ? readNames_.end() : readNames_.find(std::string(Code(r)));
            const NameBytes *namesRead = names == readNames_.end() ? nullptr : &names->second;
            if (mapChanged) {
                asRead = PluRowWriter::NamesAsRead(readCtx, *store_, r, namesRead);
                namesRead = &asRead;
            }
            line.clear();
            writer.Write(*store_, r, line, &after, namesRead);
            w.written.push_back(r);
            const std::string_view was = readOf(line, hint);
            if (!was.empty() && was == line)
                continue;
            if (most && w.rows.empty()) {
                // Most of the part's rows to come are written too, their lines
                // about as long as this one: their room at once.
                const std::size_t left = std::size_t(to - r);
                w.rows.Expect(left, left * (line.size() + line.size() / 8));
                w.read.reserve(left);
                w.rowOf.reserve(left);
                w.renamed.reserve(left);
            }
            if (w.rising && !w.rows.empty())
                w.rising = lessNoCase(w.rows.back(), line);
            w.rows.push_back(line);
            w.read.push_back(was);
            w.rowOf.push_back(r);
            w.renamed.push_back(status::HasName(after) ? 1 : 0);
            listUpTo(r + 1);
        }
    };
    // Most rows of a large job marked: parts of the rows are written on a
    // few threads, each making its part of the lists too, joined in order.
    const std::size_t rowCount = std::size_t(std::max(store_->RowCount() - 1, 0));
    std::vector<Written> parts(1);
    if (most && rowCount >= 2 * kLinesPerThread) {
        prepareMaps(ctx_);
        prepareMaps(readCtx);
        parts.resize(PartCount(rowCount, kLinesPerThread, kMostThreads));
        InParts(rowCount, parts.size(), [&](std::size_t k, std::size_t from, std::size_t to) {
            writeRows(int(from) + 1, int(to) + 1, parts[k]);
        });
        // Once the lists change, the parts that wrote no line list their rows.
        const bool listed = !deleted_.empty() || std::any_of(parts.begin(), parts.end(), [](const Written &w) { return !w.rows.empty(); });
        for (Written &w : parts)
            if (listed && w.rows.empty())
                listRows(w.from, w.to, w, w.to - w.from);
    } else {
        writeRows(1, store_->RowCount(), parts[0]);
    }
    // The parts joined in grid order, each list given its whole room first
    // (not grown, and its items moved, part by part).
    Written all = std::move(parts[0]);
    const auto room = [&](auto member) {
        std::size_t n = (all.*member).size();
        for (std::size_t k = 1; k < parts.size(); ++k)
            n += (parts[k].*member).size();
        (all.*member).reserve(n);
    };
    // A job's list joined: kept as the job's where every part found it so,
    // else each part's entries made or taken from the job's.
    const auto joinList = [&](MadeList Written::*member, const std::vector<std::string> *known) {
        MadeList &to = all.*member;
        if (std::all_of(parts.begin() + 1, parts.end(), [&](const Written &w) { return (w.*member).same; }) && to.same)
            return;
        std::size_t n = 0;
        for (const Written &w : parts)
            n += std::size_t(std::max(w.listTo - w.listFrom, 0));
        if (to.same)
            to.takeKnown(all.listFrom, all.listTo, n, known);
        to.items.reserve(n);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            MadeList &from = parts[k].*member;
            if (from.same) {
                if (known && parts[k].listTo > parts[k].listFrom)
                    to.items.insert(to.items.end(), known->begin() + (parts[k].listFrom - 1),
                                    known->begin() + (parts[k].listTo - 1));
            } else {
                to.items.insert(to.items.end(), std::make_move_iterator(from.items.begin()),
                                std::make_move_iterator(from.items.end()));
            }
        }
    };
    if (parts.size() > 1) {
        room(&Written::read);
        room(&Written::rowOf);
        room(&Written::renamed);
        room(&Written::written);
        joinList(&Written::codes, now.Codes);
        joinList(&Written::names, now.Names);
        joinList(&Written::gFields, now.GFields);
        // Where the lists were made, every part listed its rows.
        all.listTo = parts.back().listTo;
    }
    for (std::size_t k = 1; k < parts.size(); ++k) {
        Written &w = parts[k];
        all.rising = all.rising && w.rising && (all.rows.empty() || w.rows.empty() || lessNoCase(all.rows.back(), w.rows.front()));
        const auto join = [](auto &to, auto &from) { to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end())); };
        all.rows.Append(std::move(w.rows));
        join(all.read, w.read);
        join(all.rowOf, w.rowOf);
        join(all.renamed, w.renamed);
        join(all.written, w.written);
        w = Written();
    }
    common::LineBlock &rows = all.rows;
    std::vector<std::string_view> &read = all.read;   // per line of rows: the job's line as read
    std::vector<int> &rowOf = all.rowOf;              // the grid row of each line of rows
    std::vector<char> &renamed = all.renamed;         // per line of rows: the name's mark stays after the write
    bool &rising = all.rising;   // whether the lines come in strictly rising order, as the sort would give them
    out.WrittenRows = std::move(all.written);
    if (read_ && !inOrder && !indexed && !rows.empty()) {
        const LineIndex few = readLinesOf(rows.Views());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto was = few.find(keyOf(rows[i]));
            if (was != few.end() && was->second == rows[i])
                continue;
            if (kept != i) {
                rows.Views()[kept] = rows[i];
                rowOf[kept] = rowOf[i];
                renamed[kept] = renamed[i];
            }
            read[kept] = was == few.end() ? std::string_view() : was->second;
            ++kept;
        }
        rows.resize(kept);
        read.resize(kept);
        rowOf.resize(kept);
        renamed.resize(kept);
        rising = std::adjacent_find(rows.begin(), rows.end(), [](std::string_view a, std::string_view b) {
                     return !lessNoCase(a, b);
                 }) == rows.end();
    }

    out.ListsChanged = !rows.empty() || !deleted_.empty();
    if (out.ListsChanged) {
        // The rows after those listed as they were written.
        listRows(all.listTo > 0 ? all.listTo : 1, store_->RowCount(), all, PluCount());
        // A list the same as the job's so far but longer has fewer entries now.
        const auto finish = [&](MadeList &list, const std::vector<std::string> *known, std::vector<std::string> &made) {
            if (list.same && (!known || known->size() != std::size_t(PluCount())))
                list.takeKnown(1, store_->RowCount(), std::size_t(PluCount()), known);
            made = std::move(list.items);
            return list.same;
        };
        out.CodesSame = finish(all.codes, now.Codes, out.Codes);
        out.NamesSame = finish(all.names, now.Names, out.Names);
        out.GFieldsSame = gCol > 0 && finish(all.gFields, now.GFields, out.GFields);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (renamed[i])
                out.NameChanged.push_back(std::size_t(rowOf[i] - 1));
    }
    // Rows in code order with the code leading the line are in order already;
    // lines in strictly rising order are what the sort would give.
    if (!rising) {
        std::vector<std::size_t> order(rows.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lessNoCase(rows[a], rows[b]); });
        std::vector<std::string_view> sortedRows;
        std::vector<std::string_view> sortedRead;
        std::vector<int> sortedRowOf;
        sortedRows.reserve(rows.size());
        sortedRead.reserve(rows.size());
        sortedRowOf.reserve(rows.size());
        for (std::size_t i : order) {
            sortedRows.push_back(rows[i]);
            sortedRead.push_back(read[i]);
            sortedRowOf.push_back(rowOf[i]);
        }
        rows.Views() = std::move(sortedRows);
        read = std::move(sortedRead);
        rowOf = std::move(sortedRowOf);
    }
    if (ramOption < 0 && deleted_.empty()) {
        out.Lines = std::move(rows);
        out.Read = std::move(read);
        out.Rows = std::move(rowOf);
        return out;
    }
    if (ramOption >= 0)
        out.Lines.push_back(RamOptionLine(ramOption));
    std::vector<std::string> deleted = deleted_;
    std::sort(deleted.begin(), deleted.end(), lessNoCase);
    out.Lines.reserve(out.Lines.size() + deleted.size() + rows.size());
    for (const std::string &code : deleted)
        out.Lines.push_back(DeletionLine(ctx_, code));
    out.Read.assign(out.Lines.size(), std::string_view());
    out.Rows.assign(out.Lines.size(), 0);
    out.Lines.Append(std::move(rows));
    out.Read.insert(out.Read.end(), read.begin(), read.end());
    out.Rows.insert(out.Rows.end(), rowOf.begin(), rowOf.end());
    return out;
}

bool PluTable::readInOrder()
{
    store_->AwaitRows();
    if (readOrdered_ < 0) {
        const std::string prefix = std::to_string(ctx_.RecordCode()) + ":";
        bool ordered = true;
        std::string_view last;
        for (std::string_view l : read_->lines) {
            const std::string_view key = keyOf(l);
            if (l.substr(0, prefix.size()) != prefix || (!last.empty() && !(last < key))) {
                ordered = false;
                break;
            }
            last = key;
        }
        readOrdered_ = ordered ? 1 : 0;
    }
    return readOrdered_ == 1;
}

std::string_view PluTable::readLineOf(std::string_view key, std::size_t &hint) const
{
    const std::vector<std::string_view> &lines = read_->lines;
    if (hint < lines.size() && keyOf(lines[hint]) == key)
        return lines[hint++];
    const auto at = std::lower_bound(lines.begin(), lines.end(), key,
                                     [](std::string_view l, std::string_view k) { return keyOf(l) < k; });
    if (at == lines.end() || keyOf(*at) != key)
        return {};
    hint = std::size_t(at - lines.begin()) + 1;
    return *at;
}

void PluTable::NoteLinesWritten(std::shared_ptr<const orvik::WrittenPendingFile> written)
{
    if (written)
        written_.push_back(std::move(written));
}

void PluTable::TakePendingLines(const std::string &modFile)
{
    pendingRead_.clear();
    if (written_.empty())
        return;
    if (orvik::corefiles::size(modFile) <= 0) {
        written_.clear();   // taken in, or dropped
        return;
    }
    std::unordered_set<std::string_view> mine;
    for (const auto &w : written_)
        if (!w->lines.empty())
            mine.insert(w->lines.front().begin(), w->lines.front().end());
    for (const auto &[key, line] : orvik::PendingRecords(modFile))
        if (const auto own = mine.find(line); own != mine.end())
            pendingRead_.emplace(keyOf(*own), *own);
}

void PluTable::CommitSave(const SaveLines &save)
{
    store_->AwaitRows();
    for (int r : save.WrittenRows)
        setStatus(r, status::Unchanged);
    deleted_.clear();
}

bool AppendSaveLines(const QString &modFile, const std::vector<const common::LineBlock *> &lines,
                     std::string_view tail, QString *error)
{
    static constexpr std::string_view kCrLf = "\r\n";
    std::vector<std::string_view> pieces;
    std::size_t count = 1;
    for (const common::LineBlock *list : lines)
        count += list->size() * 2;
    pieces.reserve(count);
    for (const common::LineBlock *list : lines)
        for (std::string_view line : *list) {
            pieces.push_back(line);
            pieces.push_back(kCrLf);
        }
    pieces.push_back(tail);
    return common::AppendFilePieces(modFile, pieces, common::kModeShared, error);
}

} // namespace plu
