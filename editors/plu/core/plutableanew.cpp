// The PLU rows shown anew: the job read again after it changed under the
// window (PluTable::Refresh), the names shown through changed character
// maps (PluTable::ShowThroughMaps), and the edits a window holds laid over
// the job read whole (PluTable::EditsHeld, PluTable::LayOver).
#include "editors/plu/core/plutable.h"
#include "editors/plu/core/pluparts.h"

#include "common/filelayer.h"
#include "app/core/charconv.h"
#include "app/core/edffile.h"
#include "editors/plu/core/plucodec.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace plu {

namespace {

// The look beside a merge goes through its lines in parts of about so many,
// and at most so many parts.
constexpr std::size_t kLinesPerLook = 4000, kMostLooks = 64;

// Whether the row of a PLU line shows it as PluRowReader::Read makes it: the
// row unmarked, found by the code the line's first field gives (rowOf),
// showing the line's cells. Each looker reads with a reader of its own; it
// changes nothing.
class RowLooker {
public:
    using RowOf = std::function<int(std::string_view code)>;
    RowLooker(const PluContext &ctx, int codeCol, const controls::GridStore &rows, std::size_t prefix, const RowOf &rowOf)
        : reader_(ctx), codeCol_(codeCol), rows_(rows), prefix_(prefix), rowOf_(rowOf),
          cells_(std::size_t(std::max(ctx.ColumnCount, 0)))
    {
    }
    // The row of the PLU whose code the line's first field gives, -1 when
    // there is none.
    int RowOfLine(std::string_view line)
    {
        if (codeCol_ <= 0 || line.size() < prefix_)
            return -1;
        const std::string_view data = line.substr(prefix_);
        if (!reader_.ReadField(data.substr(0, data.find('\t')), cells_))
            return -1;
        guess_.assign(std::size_t(codeCol_) < cells_.size() ? cells_[std::size_t(codeCol_)] : std::string_view());
        int at = -1;
        if (nextFirst_ && next_ < rows_.RowCount() && rows_.Cell(codeCol_, next_) == guess_)
            at = next_;
        else
            at = rowOf_(guess_);
        if (at < 1)
            return -1;
        next_ = at + 1;
        return at;
    }
    // Where every row's code is its own (the index holds a row of each), the
    // row after the one found last is looked at before the index: a
    // window's lines mostly come in the order of its rows.
    void NextRowFirst() { nextFirst_ = true; }
    // The row that shows line, -1 when none does; names: the names' bytes
    // its cells do not give back.
    int Row(std::string_view line, NameBytes &names)
    {
        const int at = RowOfLine(line);
        if (at < 1 || status::IsMarked(rows_.Cell(0, at))
            || !reader_.Shows(line.substr(prefix_), rows_, at, codeCol_, code_, names) || code_ != guess_)
            return -1;
        return at;
    }

private:
    PluRowReader reader_;
    int codeCol_;
    const controls::GridStore &rows_;
    std::size_t prefix_;
    const RowOf &rowOf_;
    std::vector<std::string_view> cells_;   // the first field's cells as read (the others as last read)
    std::string guess_, code_;
    bool nextFirst_ = false;
    int next_ = 1;
};

// Of each line, whether the row of its PLU shows it already (RowLooker).
// lossy: the names' bytes of each line shown whose cells do not give them
// back, in line order. Many lines are looked at on a few threads.
struct RowsShowing {
    std::vector<char> shows;
    std::vector<std::pair<std::size_t, NameBytes>> lossy;
};

RowsShowing rowsShowing(const PluContext &ctx, int codeCol, const controls::GridStore &rows,
                        const std::vector<std::string_view> &lines, std::size_t prefix, const RowLooker::RowOf &rowOf)
{
    RowsShowing out;
    out.shows.assign(lines.size(), 0);
    if (codeCol <= 0 || lines.empty())
        return out;
    const auto look = [&](std::size_t from, std::size_t to, std::vector<std::pair<std::size_t, NameBytes>> &lossy) {
        RowLooker looker(ctx, codeCol, rows, prefix, rowOf);
        NameBytes names;
        for (std::size_t k = from; k < to; ++k) {
            if (looker.Row(lines[k], names) < 0)
                continue;
            out.shows[k] = 1;
            if (!names.empty())
                lossy.emplace_back(k, names);
        }
    };
    const std::size_t threads = PartCount(lines.size(), kLinesPerThread, kMostThreads);
    if (threads == 1) {
        look(0, lines.size(), out.lossy);
        return out;
    }
    prepareMaps(ctx);
    std::vector<std::vector<std::pair<std::size_t, NameBytes>>> lossy(threads);
    std::vector<char> failed(threads, 0);
    std::vector<std::thread> workers;
    const std::size_t step = (lines.size() + threads - 1) / threads;
    const auto part = [&](std::size_t t) {
        try {
            look(t * step, std::min(lines.size(), (t + 1) * step), lossy[t]);
        } catch (...) {
            failed[t] = 1;   // its lines are read whole, one by one
        }
    };
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(part, t);
    part(0);
    for (std::thread &w : workers)
        w.join();
    for (std::size_t t = 0; t < threads; ++t) {
        if (failed[t]) {
            std::fill(out.shows.begin() + std::ptrdiff_t(t * step),
                      out.shows.begin() + std::ptrdiff_t(std::min(lines.size(), (t + 1) * step)), 0);
            continue;
        }
        for (auto &l : lossy[t])
            out.lossy.push_back(std::move(l));
    }
    return out;
}

} // namespace

struct PluTable::LookAhead {
    std::shared_ptr<const void> owner;   // holds the bytes of lines
    std::vector<std::string_view> lines;
    bool filtered = false;
    int rows = 0;
    bool kept = false;
    RowLooker::RowOf rowOf;
    bool codesOwn = false;                      // every row's code is its own
    std::vector<int> rowOfLine;                 // per line of lines: the row that shows it, or 0
    std::vector<std::string_view> shown;        // per row: the line it shows, of lines
    std::unordered_map<int, NameBytes> lossy;   // per row shown: the names' bytes its cells do not give back
    // The lines are looked at in parts, each thread taking the next part
    // not taken yet: per part, the names of its lines shown whose cells do
    // not give their bytes back, in line order.
    std::vector<std::thread> workers;
    // A thread's look at a part (with a looker of the thread's own).
    std::function<std::function<void(std::size_t part)>()> looker;
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<std::pair<std::size_t, NameBytes>>> names;
    std::vector<char> failed;
    void takeParts()
    {
        std::function<void(std::size_t)> look;
        for (std::size_t part = next++; part < failed.size(); part = next++) {
            try {
                if (!look)
                    look = looker();
            } catch (...) {
                failed[part] = 1;   // its lines are looked at when shown
                continue;
            }
            look(part);
        }
    }
    // Every part looked at, the caller's thread taking those still waiting
    // (help), or no part more begun.
    void finish(bool help)
    {
        if (help)
            takeParts();
        else
            next = failed.size();
        for (std::thread &w : workers)
            if (w.joinable())
                w.join();
    }
    ~LookAhead() { finish(false); }
};

void PluTable::StartLookAhead(std::shared_ptr<const void> owner, std::vector<std::string_view> lines)
{
    store_->AwaitRows();
    lookAhead_.reset();
    if (codeCol_ <= 0 || lines.empty() || MapsChanged())
        return;
    auto ahead = std::make_shared<LookAhead>();
    ahead->owner = std::move(owner);
    ahead->lines = std::move(lines);
    ahead->filtered = filtered_;
    const controls::GridStore &rows = filtered_ ? full_ : *store_;
    ahead->rows = rows.RowCount();
    ahead->rowOfLine.assign(ahead->lines.size(), 0);
    ahead->rowOf = [this](std::string_view code) { return filtered_ ? fullIndex_.find(code) : RowOfCode(code); };
    ahead->codesOwn = (filtered_ ? fullIndex_ : index_).size() == std::size_t(std::max(rows.RowCount() - 1, 0));
    prepareMaps(ctx_);
    LookAhead &a = *ahead;
    const std::string record = std::to_string(ctx_.RecordCode()) + ":";
    // The merge keeps a processor busy; the thread it runs on takes the parts
    // still waiting when it is done.
    const std::size_t threads =
        std::clamp<std::size_t>(std::min(a.lines.size() / kLinesPerThread, std::size_t(common::ProcessorsAllowed()) - 1), 1, kMostThreads);
    const std::size_t parts = std::clamp<std::size_t>(a.lines.size() / kLinesPerLook, 1, kMostLooks);
    const std::size_t step = (a.lines.size() + parts - 1) / parts;
    a.names.resize(parts);
    a.failed.assign(parts, 0);
    a.looker = [this, &a, &rows, record, step]() -> std::function<void(std::size_t)> {
        return [this, &a, &rows, record, step, looker = std::shared_ptr<RowLooker>()](std::size_t part) mutable {
            try {
                if (!looker) {
                    looker = std::make_shared<RowLooker>(ctx_, codeCol_, rows, record.size(), a.rowOf);
                    if (a.codesOwn)
                        looker->NextRowFirst();
                }
                NameBytes names;
                for (std::size_t i = part * step; i < std::min(a.lines.size(), (part + 1) * step); ++i) {
                    const std::string_view line = a.lines[i];
                    if (line.substr(0, record.size()) != record)
                        continue;
                    a.rowOfLine[i] = std::max(looker->Row(line, names), 0);
                    if (a.rowOfLine[i] > 0 && !names.empty())
                        a.names[part].emplace_back(i, names);
                }
            } catch (...) {
                a.failed[part] = 1;   // its lines are looked at when shown
            }
        };
    };
    try {
        for (std::size_t t = 0; t < threads; ++t)
            a.workers.emplace_back([&a] { a.takeParts(); });
    } catch (const std::system_error &) {
        if (a.workers.empty())
            return;   // no thread: the rows are looked at when shown
    }
    lookAhead_ = std::move(ahead);
}

void PluTable::EndLookAhead(bool keep)
{
    store_->AwaitRows();
    if (!lookAhead_)
        return;
    LookAhead &a = *lookAhead_;
    a.finish(keep);
    if (!keep) {
        lookAhead_.reset();
        return;
    }
    a.kept = true;
    // The lines in order, the last of a row's standing.
    a.shown.assign(std::size_t(a.rows), std::string_view());
    const std::size_t step = (a.lines.size() + a.failed.size() - 1) / a.failed.size();
    for (std::size_t part = 0; part < a.failed.size(); ++part) {
        const std::size_t end = std::min(a.lines.size(), (part + 1) * step);
        if (a.failed[part]) {
            std::fill(a.rowOfLine.begin() + std::ptrdiff_t(part * step), a.rowOfLine.begin() + std::ptrdiff_t(end), 0);
            continue;
        }
        auto names = a.names[part].begin();
        for (std::size_t i = part * step; i < end; ++i) {
            const int at = a.rowOfLine[i];
            if (at < 1)
                continue;
            a.shown[std::size_t(at)] = a.lines[i];
            if (names != a.names[part].end() && names->first == i)
                a.lossy[at] = std::move((names++)->second);
            else if (!a.lossy.empty())
                a.lossy.erase(at);
        }
    }
    a.names.clear();
}

bool PluTable::MapsChanged() const { return readChars_ && ctx_.Chars && !ctx_.Chars->SameMaps(*readChars_); }

void PluTable::ShowThroughMaps()
{
    store_->AwaitRows();
    if (!MapsChanged())
        return;
    PluContext readCtx = ctx_;
    readCtx.Chars = readChars_.get();
    PluRowReader was(readCtx), now(ctx_);
    std::vector<int> nameCols;
    for (int c = 1; c < ctx_.ColumnCount; ++c)
        if (const orvik::PluParaEntry *e = ctx_.EntryAtColumn(c); e && NameField(ctx_.series, e->Letter))
            nameCols.push_back(c);
    const auto isName = [&](int c) { return std::find(nameCols.begin(), nameCols.end(), c) != nameCols.end(); };
    // A name its user typed stands for the register codes the old maps gave it.
    const auto asTyped = [&](std::string_view text) { return ctx_.EcrToPc(readCtx.PcToEcr(text)); };
    controls::GridStore &rows = filtered_ ? full_ : *store_;
    const CodeIndex &rowIndex = filtered_ ? fullIndex_ : index_;
    controls::GridStore fresh, old;
    for (controls::GridStore *s : {&fresh, &old}) {
        s->SetColCount(ctx_.ColumnCount);
        s->SetRowCount(2);
    }
    const auto readInto = [&](PluRowReader &reader, controls::GridStore &s, std::string_view data, NameBytes &lossy) {
        for (int c = 0; c < ctx_.ColumnCount; ++c)
            s.SetCell(c, 1, std::string_view());
        reader.Read(data, s, 1, lossy);
    };
    std::vector<char> seen(std::size_t(rows.RowCount()), 0);
    NameBytes lossy, oldLossy;
    const std::string prefix = std::to_string(ctx_.RecordCode()) + ":";
    if (read_)
        for (std::string_view l : read_->lines) {
            if (l.substr(0, prefix.size()) != prefix)
                continue;
            const std::string_view data = l.substr(prefix.size());
            readInto(now, fresh, data, lossy);
            const std::string code(fresh.Cell(codeCol_, 1));
            const int at = rowIndex.find(code);
            if (at < 1 || seen[std::size_t(at)])
                continue;   // deleted in the window, or a line the row was not read from
            seen[std::size_t(at)] = 1;
            if (lossy.empty())
                readNames_.erase(code);
            else
                readNames_[code] = lossy;
            const bool marked = status::IsMarked(rows.Cell(0, at));
            if (marked)
                readInto(was, old, data, oldLossy);
            for (int c = 1; c < ctx_.ColumnCount; ++c) {
                const std::string_view cell = rows.Cell(c, at);
                if (!marked || cell == old.Cell(c, 1))
                    rows.SetCell(c, at, fresh.Cell(c, 1));
                else if (isName(c))
                    rows.SetCell(c, at, asTyped(cell));
            }
        }
    // The PLUs the window made and the job does not hold yet.
    for (int r = 1; r < rows.RowCount(); ++r)
        if (!seen[std::size_t(r)])
            for (int c : nameCols)
                rows.SetCell(c, r, asTyped(rows.Cell(c, r)));
    if (filtered_)
        for (int r = 1; r < store_->RowCount(); ++r)
            if (const int full = fullIndex_.find(Code(r)); full >= 1)
                for (int c = 1; c < ctx_.ColumnCount; ++c)
                    store_->SetCell(c, r, full_.Cell(c, full));
    readChars_ = std::make_shared<const orvik::CharMaps>(*ctx_.Chars);
}

PluTable::Refreshed PluTable::Refresh(const std::string &path)
{
    store_->AwaitRows();
    // What the look beside the save's merge found, for this showing only.
    std::shared_ptr<LookAhead> ahead = std::move(lookAhead_);
    lookAhead_.reset();
    // The names show through the maps they were read with: once a map
    // window changed the job's maps every row is read anew, the user's
    // edits laid over where rows are marked.
    bool reshown = false;
    if (MapsChanged()) {
        if (!HasChanges())
            return Refreshed::Reread;
        ShowThroughMaps();
        reshown = true;
    }
    const std::string prefix = std::to_string(ctx_.RecordCode()) + ":";
    std::shared_ptr<const RecordText> now = read_ ? ReadRecordLines(path, prefix) : nullptr;
    if (!now)
        return Refreshed::Reread;
    // Both reads hold the PLU lines only.
    const std::vector<std::string_view> &wasLines = read_->lines, &nowLines = now->lines;
    const std::size_t count = nowLines.size();
    // The lines that changed, and those of PLUs the job did not hold when the
    // rows were read (the window's own additions, once saved). Most often the
    // job holds the PLUs in the order they were read (a save's merge keeps
    // it): the lines are then compared side by side.
    // Each changed line with the line it was when the rows were read (empty
    // for a PLU the job did not hold then).
    // Room for every line at once (only what is put in it is touched).
    std::vector<std::pair<std::string_view, std::string_view>> changed;
    changed.reserve(count);
    bool inStep = wasLines.size() == count;
    for (std::size_t i = 0; inStep && i < count; ++i)
        if (wasLines[i] != nowLines[i]) {
            inStep = keyOf(wasLines[i]) == keyOf(nowLines[i]);
            changed.emplace_back(wasLines[i], nowLines[i]);
        }
    std::vector<std::string_view> gone;
    LineIndex nowIndex;
    if (!inStep) {
        changed.clear();
        const LineIndex &was = readIndex();
        std::size_t kept = 0;
        nowIndex.reserve(count);
        for (std::string_view l : nowLines) {
            const bool first = nowIndex.emplace(keyOf(l), l).second;
            const auto it = was.find(keyOf(l));
            if (it == was.end()) {
                changed.emplace_back(std::string_view(), l);
                continue;
            }
            kept += first ? 1 : 0;
            if (it->second != l)
                changed.emplace_back(it->second, l);
        }
        if (kept != was.size())
            for (const auto &[key, line] : was)
                if (!nowIndex.count(key))
                    gone.push_back(line);
    }
    // Every row stands for a line of the job or for a deletion still to be
    // saved; anything else came or went elsewhere.
    if (std::size_t(AllRows().RowCount() - 1) + deleted_.size() != count)
        return Refreshed::Reread;
    PluRowReader reader(ctx_);
    controls::GridStore scratch;
    scratch.SetColCount(ctx_.ColumnCount);
    scratch.SetRowCount(3);
    NameBytes lossy, wasLossy;
    // A line into row k of scratch (1: the job's line now, 2: as it was read).
    auto readLine = [&](std::string_view l, int k = 1) {
        for (int c = 0; c < ctx_.ColumnCount; ++c)
            scratch.SetCell(c, k, std::string_view());
        reader.Read(l.substr(prefix.size()), scratch, k, k == 1 ? lossy : wasLossy);
        return std::string(scratch.Cell(codeCol_, k));
    };
    auto rowOf = [&](const std::string &code) { return filtered_ ? fullIndex_.find(code) : RowOfCode(code); };
    // The lines gone from the job: PLUs the window deleted and saved have no
    // row; a PLU still listed was deleted by another program.
    for (std::string_view line : gone)
        if (rowOf(readLine(line)) >= 0)
            return Refreshed::Reread;
    // Each changed line into its row; a marked row keeps the cells its user
    // changed (those that differ from the line it was read from), and all of
    // them where it was read from none (a PLU the window made).
    controls::GridStore &rowsOf = filtered_ ? full_ : *store_;
    bool shown = false;
    // The names' bytes the row's cells do not give back, as read of its line now.
    const auto keepNames = [this](const std::string &code, const NameBytes &names) {
        if (!names.empty())
            readNames_[code] = names;
        else if (!readNames_.empty())
            readNames_.erase(code);
    };
    // Whether each changed line's row shows it already (most often the
    // window's own save wrote the line), looked at without reading the line
    // into cells: its row found by the code of its first field. The look
    // beside the merge tells it of the rows that show the very line it
    // looked at; the others are looked at here.
    const RowLooker::RowOf rowOfCode = [&](std::string_view code) {
        return filtered_ ? fullIndex_.find(code) : RowOfCode(code);
    };
    if (ahead && (!ahead->kept || reshown || ahead->filtered != filtered_ || ahead->rows != rowsOf.RowCount()))
        ahead.reset();
    RowsShowing already;
    std::vector<std::string_view> rest;   // the lines looked at here
    std::vector<std::size_t> restAt;      // the changed line of each
    if (ahead) {
        already.shows.assign(changed.size(), 0);
        RowLooker looker(ctx_, codeCol_, rowsOf, prefix.size(), rowOfCode);
        // The window's lines mostly come in the job's order: the next one
        // shown is tried before the line's row is looked up.
        std::size_t next = 0;
        for (std::size_t k = 0; k < changed.size(); ++k) {
            const std::string_view l = changed[k].second;
            while (next < ahead->lines.size() && ahead->rowOfLine[next] < 1)
                ++next;
            int at = -1;
            if (next < ahead->lines.size() && ahead->lines[next] == l)
                at = ahead->rowOfLine[next++];
            else
                at = looker.RowOfLine(l);
            if (at >= 1 && ahead->shown[std::size_t(at)] == l && !status::IsMarked(rowsOf.Cell(0, at))) {
                already.shows[k] = 1;
                if (const auto names = ahead->lossy.find(at); names != ahead->lossy.end())
                    already.lossy.emplace_back(k, names->second);
                continue;
            }
            rest.push_back(l);
            restAt.push_back(k);
        }
        ahead.reset();
    } else {
        rest.reserve(changed.size());
        for (const auto &c : changed)
            rest.push_back(c.second);
    }
    RowsShowing restShowing = rowsShowing(ctx_, codeCol_, rowsOf, rest, prefix.size(), rowOfCode);
    if (restAt.empty() && already.shows.empty()) {
        already = std::move(restShowing);
    } else if (!rest.empty()) {
        for (std::size_t i = 0; i < rest.size(); ++i)
            already.shows[restAt[i]] = restShowing.shows[i];
        // Both in line order: merged.
        std::vector<std::pair<std::size_t, NameBytes>> lossy;
        lossy.reserve(already.lossy.size() + restShowing.lossy.size());
        auto a = already.lossy.begin();
        for (auto &r : restShowing.lossy) {
            const std::size_t k = restAt[r.first];
            for (; a != already.lossy.end() && a->first < k; ++a)
                lossy.push_back(std::move(*a));
            lossy.emplace_back(k, std::move(r.second));
        }
        for (; a != already.lossy.end(); ++a)
            lossy.push_back(std::move(*a));
        already.lossy = std::move(lossy);
    }
    std::size_t nextLossy = 0;
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const auto &[wasLine, l] = changed[k];
        if (already.shows[k]) {
            const NameBytes *names = nullptr;
            if (nextLossy < already.lossy.size() && already.lossy[nextLossy].first == k)
                names = &already.lossy[nextLossy++].second;
            if (names || !readNames_.empty()) {
                reader.ReadField(keyOf(l).substr(prefix.size()), scratch, 1);
                keepNames(std::string(scratch.Cell(codeCol_, 1)), names ? *names : NameBytes());
            }
            continue;
        }
        const std::string code = readLine(l);
        const int at = rowOf(code);
        if (at < 0) {
            if (std::find(deleted_.begin(), deleted_.end(), code) != deleted_.end())
                continue;   // deleted in the window: the save deletes it
            return Refreshed::Reread;   // a PLU the window has no row of
        }
        keepNames(code, lossy);
        const bool marked = status::IsMarked(rowsOf.Cell(0, at));
        if (marked && wasLine.empty())
            continue;
        if (marked)
            readLine(wasLine, 2);
        // The columns the job's line gives the row: all but the mark, and of
        // a marked row those its user left as read.
        const auto takes = [&](int c) { return c > 0 && (!marked || rowsOf.Cell(c, at) == scratch.Cell(c, 2)); };
        bool differs = !marked && rowsOf.Cell(0, at) != scratch.Cell(0, 1);
        for (int c = 1; c < ctx_.ColumnCount && !differs; ++c)
            differs = takes(c) && rowsOf.Cell(c, at) != scratch.Cell(c, 1);
        if (!differs)
            continue;   // the row shows the line already (the window wrote it)
        shown = true;
        const int row = filtered_ ? RowOfCode(code) : -1;
        for (int c = 0; c < ctx_.ColumnCount; ++c) {
            if (c == 0 ? marked : !takes(c))
                continue;
            const std::string_view cell = scratch.Cell(c, 1);
            rowsOf.SetCell(c, at, cell);
            if (row >= 0)
                store_->SetCell(c, row, cell);
        }
    }
    // The PLU lines as the job now holds them are those the rows stand for
    // (unchanged ones: the lines as read are kept, and their index).
    if (!inStep)
        setRead(std::move(now), std::move(nowIndex));
    else if (!changed.empty())
        setRead(std::move(now));
    return shown || reshown ? Refreshed::Rows : Refreshed::Nothing;
}

PluTable::HeldEdits PluTable::EditsHeld() const
{
    store_->AwaitRows();
    HeldEdits out;
    out.Deleted = deleted_;
    const controls::GridStore &all = AllRows();
    // The marked rows and their lines' keys, to find the job's lines they
    // were read from in one pass.
    std::vector<int> rows;
    common::LineBlock lines;
    PluRowWriter writer(ctx_);
    std::string line;
    for (int r = 1; r < all.RowCount(); ++r) {
        if (!status::IsMarked(all.Cell(0, r)))
            continue;
        rows.push_back(r);
        line.clear();
        writer.Write(all, r, line);
        lines.push_back(line);
    }
    if (rows.empty())
        return out;
    const LineIndex read = read_ ? readLinesOf(lines.Views()) : LineIndex();
    const std::size_t prefix = std::to_string(ctx_.RecordCode()).size() + 1;
    PluRowReader reader(ctx_);
    controls::GridStore scratch;
    scratch.SetColCount(ctx_.ColumnCount);
    scratch.SetRowCount(2);
    NameBytes lossy;
    out.Plus.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        HeldEdits::Plu p;
        p.Code = std::string(all.Cell(codeCol_, r));
        p.Cells.resize(std::size_t(ctx_.ColumnCount));
        for (int c = 0; c < ctx_.ColumnCount; ++c)
            p.Cells[std::size_t(c)] = std::string(all.Cell(c, r));
        p.Users.assign(std::size_t(ctx_.ColumnCount), 1);
        // The job's line of the row's key.
        const auto was = read.find(keyOf(lines[i]));
        p.Made = was == read.end();
        if (!p.Made) {
            for (int c = 0; c < ctx_.ColumnCount; ++c)
                scratch.SetCell(c, 1, std::string_view());
            reader.Read(was->second.substr(prefix), scratch, 1, lossy);
            bool any = false;
            for (int c = 1; c < ctx_.ColumnCount; ++c) {
                p.Users[std::size_t(c)] = all.Cell(c, r) != scratch.Cell(c, 1);
                any = any || p.Users[std::size_t(c)];
            }
            if (!any)
                continue;   // changed and changed back: no edit
        }
        if (const auto names = readNames_.find(p.Code); names != readNames_.end())
            p.Names = names->second;
        out.Plus.push_back(std::move(p));
    }
    return out;
}

std::vector<std::string> PluTable::LayOver(HeldEdits held)
{
    store_->AwaitRows();
    ClearFilter();
    std::vector<std::string> gone;
    const int rowCount = store_->RowCount();
    // The deletions the job still has a PLU for.
    std::vector<char> drop(std::size_t(rowCount), 0);
    deleted_.clear();
    for (std::string &code : held.Deleted)
        if (const int at = RowOfCode(code); at >= 1 && !drop[std::size_t(at)]) {
            drop[std::size_t(at)] = 1;
            deleted_.push_back(std::move(code));
        }
    bool inCodeOrder = true;
    for (int r = 2; r < rowCount && inCodeOrder; ++r)
        inCodeOrder = Code(r - 1) < Code(r);
    bool added = false;
    for (HeldEdits::Plu &p : held.Plus) {
        const int at = RowOfCode(p.Code);
        if (at >= 1) {
            if (at < rowCount && drop[std::size_t(at)])
                continue;
            for (int c = 0; c < ctx_.ColumnCount; ++c)
                if (p.Users[std::size_t(c)])
                    store_->SetCell(c, at, p.Cells[std::size_t(c)]);
            continue;
        }
        // A PLU the window made, or one its user edited that the job no
        // longer holds: the window makes it whole.
        if (!p.Made)
            gone.push_back(p.Code);
        const int row = appendRows(1);
        for (int c = 0; c < ctx_.ColumnCount; ++c)
            store_->SetCell(c, row, p.Cells[std::size_t(c)]);
        index_.emplace(p.Code, row);
        if (!p.Names.empty())
            readNames_[p.Code] = std::move(p.Names);
        added = true;
    }
    if (!deleted_.empty()) {
        std::vector<int> kept, out;
        for (int r = 1; r < store_->RowCount(); ++r)
            (r < rowCount && drop[std::size_t(r)] ? out : kept).push_back(r);
        const int keptCount = int(kept.size());
        kept.insert(kept.end(), out.begin(), out.end());
        store_->ApplyRowOrder(1, kept);
        store_->SetRowCount(1 + keptCount);
        rebuildIndex();
    }
    if (added && inCodeOrder)
        OrderByCode();
    takeFullCopy();
    return gone;
}

} // namespace plu
