// The PLU rows shown anew: the job read again after it changed under the
// window (PluTable::Refresh), the names shown through changed character
// maps (PluTable::ShowThroughMaps), and the edits a window holds laid over
// the job read whole (PluTable::EditsHeld, PluTable::LayOver).
#include "editors/plu/core/plutable.h"

#include "app/core/charconv.h"
#include "app/core/edffile.h"
#include "editors/plu/core/plucodec.h"

#include <algorithm>
#include <memory>

namespace plu {

bool PluTable::MapsChanged() const { return readChars_ && ctx_.Chars && !ctx_.Chars->SameMaps(*readChars_); }

void PluTable::ShowThroughMaps()
{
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
    const auto pluLines = [&prefix](const RecordText &file) {
        std::vector<std::string_view> out;
        for (std::string_view l : file.lines)
            if (l.substr(0, prefix.size()) == prefix)
                out.push_back(l);
        return out;
    };
    const std::vector<std::string_view> wasLines = pluLines(*read_), nowLines = pluLines(*now);
    const std::size_t count = nowLines.size();
    // The lines that changed, and those of PLUs the job did not hold when the
    // rows were read (the window's own additions, once saved). Most often the
    // job holds the PLUs in the order they were read (a save's merge keeps
    // it): the lines are then compared side by side.
    bool inStep = wasLines.size() == count;
    for (std::size_t i = 0; inStep && i < count; ++i)
        inStep = keyOf(wasLines[i]) == keyOf(nowLines[i]);
    // Each changed line with the line it was when the rows were read (empty
    // for a PLU the job did not hold then).
    std::vector<std::pair<std::string_view, std::string_view>> changed;
    std::vector<std::string_view> gone;
    LineIndex nowIndex;
    if (inStep) {
        for (std::size_t i = 0; i < count; ++i)
            if (wasLines[i] != nowLines[i])
                changed.emplace_back(wasLines[i], nowLines[i]);
    } else {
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
    for (const auto &[wasLine, l] : changed) {
        const std::string code = readLine(l);
        const int at = rowOf(code);
        if (at < 0) {
            if (std::find(deleted_.begin(), deleted_.end(), code) != deleted_.end())
                continue;   // deleted in the window: the save deletes it
            return Refreshed::Reread;   // a PLU the window has no row of
        }
        if (lossy.empty())
            readNames_.erase(code);
        else
            readNames_[code] = lossy;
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
    HeldEdits out;
    out.Deleted = deleted_;
    const controls::GridStore &all = AllRows();
    // The marked rows and their lines' keys, to find the job's lines they
    // were read from in one pass.
    std::vector<int> rows;
    std::vector<std::string> lines;
    PluRowWriter writer(ctx_);
    for (int r = 1; r < all.RowCount(); ++r) {
        if (!status::IsMarked(all.Cell(0, r)))
            continue;
        rows.push_back(r);
        writer.Write(all, r, lines.emplace_back());
    }
    if (rows.empty())
        return out;
    const LineIndex read = read_ ? readLinesOf(lines) : LineIndex();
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
