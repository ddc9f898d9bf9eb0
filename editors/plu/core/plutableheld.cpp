// The edits a PLU window holds, laid over the job read anew after it
// changed elsewhere (PluTable::EditsHeld, PluTable::LayOver).
#include "editors/plu/core/plutable.h"

#include "editors/plu/core/plucodec.h"

namespace plu {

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
        // The job's line of the row's key (the line up to its first TAB).
        const auto was = read.find(std::string_view(lines[i]).substr(0, lines[i].find('\t')));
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
