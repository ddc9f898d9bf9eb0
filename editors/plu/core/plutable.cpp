#include "editors/plu/core/plutable.h"

#include "app/core/charconv.h"
#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/recordcompose.h"
#include "common/memoryhints.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "editors/plu/core/plucopyrules.h"
#include "editors/plu/core/pluvalues.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <unistd.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <exception>
#include <numeric>
#include <optional>
#include <thread>

namespace plu {

namespace {

// A digit text as a number; nullopt beyond 18 digits.
std::optional<unsigned long long> digitValue(std::string_view s)
{
    const auto first = s.find_first_not_of('0');
    if (first == std::string_view::npos)
        return 0ULL;
    s.remove_prefix(first);
    if (s.size() > 18)
        return std::nullopt;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + unsigned(c - '0');
    }
    return v;
}

} // namespace

PluTable::PluTable(controls::GridStore &store, PluContext ctx) : store_(&store), ctx_(std::move(ctx))
{
    codeCol_ = ctx_.ColumnOf('R');
    codeWidth_ = ctx_.WidthOf('R');
    if (store_->ColCount() != ctx_.ColumnCount)
        store_->SetColCount(ctx_.ColumnCount);
    if (store_->RowCount() < 1)
        store_->SetRowCount(1);
    rebuildIndex();
    takeFullCopy();
}

PluTable::~PluTable()
{
    // The rows still being laid hold this table.
    try {
        store_->AwaitRows();
    } catch (...) {
    }
}

std::shared_ptr<const PluTable::RecordText> ReadRecordLines(const std::string &path, std::string_view prefix)
{
    if (!orvik::corefiles::exists(path))
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw orvik::EdfIoError("cannot read " + path);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    auto text = std::make_shared<PluTable::RecordText>();
    // The file is read a piece at a time through one small buffer, used over
    // and over, and each kept line copied once into room for the whole file,
    // of which only what is copied into is ever touched (a file grown since
    // it was looked at takes more).
    std::size_t room = std::size_t(std::max<off_t>(st.st_size, 0)) + 1;
    std::size_t used = 0;
    text->bytes.reset(new char[room]);
    common::OfferHugePages(text->bytes.get(), room);
    std::vector<std::string_view> &kept = text->lines;
    const auto keep = [&](std::string_view line) {
        if (used + line.size() > room) {
            room = 2 * room + line.size();
            std::unique_ptr<char[]> more(new char[room]);
            std::memcpy(more.get(), text->bytes.get(), used);
            for (std::string_view &l : kept)
                l = std::string_view(more.get() + (l.data() - text->bytes.get()), l.size());
            text->bytes = std::move(more);
        }
        std::memcpy(text->bytes.get() + used, line.data(), line.size());
        kept.emplace_back(text->bytes.get() + used, line.size());
        used += line.size();
    };
    std::size_t pieceRoom = std::size_t(256) << 10;
    std::unique_ptr<char[]> piece(new char[pieceRoom]);
    std::size_t carried = 0;   // the start of a line not read whole yet
    bool last = false;
    while (!last) {
        // A line longer than the piece gets room for more of it.
        const long n = common::ReadMoreInto(fd, piece, pieceRoom, carried);
        if (n < 0)
            throw orvik::EdfIoError("cannot read " + path);
        last = n == 0;
        std::string_view data(piece.get(), carried + std::size_t(n));
        if (const std::size_t z = data.find(orvik::kEdfEndMark, carried); z != std::string_view::npos) {
            data = data.substr(0, z);
            last = true;
        }
        // The whole lines (all that is left at the end); a line end cut
        // between its CR and LF leaves an empty line, which no record is.
        std::size_t whole = data.size();
        if (!last) {
            const std::size_t end = data.find_last_of("\r\n");
            whole = end == std::string_view::npos ? 0 : end + 1;
        }
        const std::vector<std::string_view> lines = orvik::SplitLines(data.substr(0, whole), false);
        // As many lines again in the rest of the file, at the length of these.
        if (kept.empty() && !last && whole > 0)
            kept.reserve(lines.size() + lines.size() * (room - std::min(room, data.size())) / whole + 16);
        for (std::string_view line : lines)
            if (line.substr(0, prefix.size()) == prefix)
                keep(line);
        carried = data.size() - whole;
        std::memmove(piece.get(), data.data() + whole, carried);
    }
    return text;
}

bool PluTable::ReadEdf(const std::string &path, const Progress &progress)
{
    store_->AwaitRows();
    deleted_.clear();
    // The job as read before goes first: the new one takes its room.
    setRead(nullptr);
    auto lines = ReadRecordLines(path, std::to_string(ctx_.RecordCode()) + ":");
    if (!lines) {
        ReadLines({}, progress);
        return false;
    }
    readLines(lines->lines, progress, lines);
    setRead(std::move(lines));
    return true;
}

void PluTable::ReadLines(const std::vector<std::string_view> &lines, const Progress &progress)
{
    readLines(lines, progress, nullptr);
}

// The rows of a large read beyond the first few, laid on other threads while
// the window opens. The lines are taken a chunk at a time by whichever
// thread is free (the window's own too, once it waits for them); the one that
// lays the last chunk indexes the rows.
struct PluTable::Laying {
    struct Chunk {
        std::size_t begin = 0, end = 0;   // lines
        int firstRow = 1;
        std::vector<std::pair<int, NameBytes>> lossy;
        std::exception_ptr error;
    };
    PluTable *table = nullptr;
    std::shared_ptr<const void> owner;   // holds the lines' bytes
    std::vector<std::string_view> lines;
    std::string prefix;
    // The readers' own context, over the maps the rows are read with.
    PluContext ctx;
    std::vector<Chunk> chunks;
    std::vector<std::string> firstCodes;   // of the rows of the first chunk, as laid
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> left{0};
    // Set before the waiting thread lays a chunk: from then on it indexes
    // the rows itself, after the others are joined (see run).
    std::atomic<bool> waiting{false};
    bool indexed = false;
    std::vector<std::thread> threads;

    void lay(Chunk &chunk, PluRowReader &reader) const
    {
        NameBytes lossy;
        int r = chunk.firstRow;
        for (std::size_t i = chunk.begin; i < chunk.end; ++i) {
            const std::string_view l = lines[i];
            if (l.substr(0, prefix.size()) != prefix)
                continue;
            reader.ReadNewRow(l.substr(prefix.size()), *table->store_, r, lossy);
            if (!lossy.empty())
                chunk.lossy.emplace_back(r, std::move(lossy));
            ++r;
        }
    }
    // Lays chunks until none is left; the thread that lays the last one
    // indexes the rows. A thread of the laying reads only what it laid or
    // what other threads of the laying laid: once the waiting thread (the
    // window's) lays chunks too, the rows are indexed by it, after it has
    // joined the others, never by them from what it wrote. (The order is the
    // same either way; the thread sanitizer cannot follow the window's thread
    // through the counter once the process has started a child program, as
    // the tool's tests do, and would report every such read.)
    void run(bool waiter)
    {
        std::optional<PluRowReader> reader;
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < chunks.size();) {
            try {
                if (!reader)
                    reader.emplace(ctx);
                lay(chunks[k], *reader);
            } catch (...) {
                chunks[k].error = std::current_exception();
            }
            if (left.fetch_sub(1, std::memory_order_acq_rel) == 1 && (waiter || !waiting.load(std::memory_order_relaxed))) {
                table->indexLaidRows(*this);
                indexed = true;
            }
        }
    }
};

void PluTable::readLines(const std::vector<std::string_view> &lines, const Progress &progress,
                         std::shared_ptr<const void> owner)
{
    store_->AwaitRows();
    ClearFilter();
    setRead(nullptr);
    const std::string prefix = std::to_string(ctx_.RecordCode()) + ":";
    std::size_t count = 0;
    for (std::string_view l : lines)
        if (l.substr(0, prefix.size()) == prefix)
            ++count;
    store_->SetRowCount(1);
    store_->SetColCount(ctx_.ColumnCount);
    store_->SetRowCount(int(1 + count));
    readNames_.clear();
    readChars_ = ctx_.Chars ? std::make_shared<const orvik::CharMaps>(*ctx_.Chars) : nullptr;
    // The first rows (all that a window shows as it opens) are laid here.
    // Where the table holds the lines' bytes the rest are laid on other
    // threads meanwhile (the store waits for them wherever they are asked
    // for first), else here as well, a chunk after another.
    auto laying = std::make_shared<Laying>();
    Laying &l = *laying;
    l.table = this;
    l.owner = std::move(owner);
    l.prefix = prefix;
    l.ctx = ctx_;
    l.ctx.Chars = readChars_.get();
    constexpr int kFirstRows = 256;
    constexpr std::size_t kChunkLines = 2048;
    for (std::size_t i = 0, rows = 0; i < lines.size() || l.chunks.empty();) {
        Laying::Chunk chunk;
        chunk.begin = i;
        chunk.firstRow = int(1 + rows);
        const std::size_t most = l.chunks.empty() ? std::size_t(kFirstRows) : kChunkLines;
        for (std::size_t n = 0; i < lines.size() && n < most; ++i)
            if (lines[i].substr(0, prefix.size()) == prefix)
                ++rows, ++n;
        chunk.end = i;
        l.chunks.push_back(std::move(chunk));
    }
    {
        // The character maps index their kanji on first use: the index is
        // made here, before readers use the maps side by side.
        if (l.ctx.Chars)
            (void)l.ctx.PcToEcr(std::string_view("\x81\x40", 2));
        PluRowReader reader(l.ctx);
        l.lines = lines;   // (views; the first chunk reads them from here)
        l.lay(l.chunks[0], reader);
        if (l.chunks[0].error)
            std::rethrow_exception(l.chunks[0].error);
        const int laid = l.chunks.size() > 1 ? l.chunks[1].firstRow : store_->RowCount();
        l.firstCodes.reserve(std::size_t(laid));
        for (int r = 1; r < laid; ++r)
            l.firstCodes.emplace_back(Code(r));
    }
    if (progress)
        progress(0, lines.size());
    l.next = 1;
    l.left = l.chunks.size() - 1;
    if (l.chunks.size() == 1) {
        indexLaidRows(l);
    } else {
        // As many threads as the process may use (a few at most), this one
        // among them once it waits.
        const int workers = std::clamp(common::ProcessorsAllowed() - 1, 1, 3);
        for (int t = 0; t < workers; ++t)
            l.threads.emplace_back([&l] { l.run(false); });
        laying_ = std::move(laying);
        if (l.owner)
            store_->LayLater(l.chunks[1].firstRow, [this] { awaitLaying(); });
        else
            awaitLaying();
    }
    if (progress)
        progress(lines.size(), lines.size());
}

void PluTable::ForColumnCells(const std::vector<int> &cols,
                              const std::function<void(std::size_t i, int row, std::string_view text)> &put) const
{
    const int rows = store_->RowCount();
    const Laying *laying = laying_.get();
    // The rows laid already as they are; those being laid read from their lines.
    const int laid = laying ? laying->chunks[1].firstRow : rows;
    for (int r = 0; r < laid; ++r)
        for (std::size_t i = 0; i < cols.size(); ++i)
            put(i, r, store_->LaidCell(cols[i], r));
    if (!laying)
        return;
    std::array<bool, 256> letters{};
    std::vector<int> slot(std::size_t(std::max(ctx_.ColumnCount, 1)), -1);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (cols[i] <= 0 || cols[i] >= ctx_.ColumnCount)
            continue;
        slot[std::size_t(cols[i])] = int(i);
        if (const orvik::PluParaEntry *e = ctx_.EntryAtColumn(cols[i]))
            letters[std::uint8_t(e->Letter)] = true;
    }
    PluRowReader reader(laying->ctx);
    std::vector<std::string> cells(cols.size());
    const std::string_view prefix = laying->prefix;
    int r = laid;
    for (std::size_t k = 1; k < laying->chunks.size(); ++k)
        for (std::size_t i = laying->chunks[k].begin; i < laying->chunks[k].end; ++i) {
            const std::string_view l = laying->lines[i];
            if (l.substr(0, prefix.size()) != prefix)
                continue;
            for (std::size_t c = 0; c < cols.size(); ++c)
                cells[c].assign(cols[c] == 0 ? status::Unchanged : std::string_view());
            reader.ReadLetters(l.substr(prefix.size()), letters, [&](int col, std::string_view text) {
                if (col > 0 && col < int(slot.size()) && slot[std::size_t(col)] >= 0)
                    cells[std::size_t(slot[std::size_t(col)])].assign(text);
            });
            for (std::size_t c = 0; c < cols.size(); ++c)
                put(c, r, cells[c]);
            ++r;
        }
}

void PluTable::awaitLaying()
{
    const std::shared_ptr<Laying> laying = std::move(laying_);
    laying_.reset();
    if (!laying)
        return;
    // This thread lays what is left as well.
    laying->waiting.store(true, std::memory_order_relaxed);
    laying->run(true);
    for (std::thread &t : laying->threads)
        t.join();
    laying->threads.clear();
    // A chunk that failed is laid again here, where its failure is told.
    bool failed = false;
    for (std::size_t k = 1; k < laying->chunks.size(); ++k)
        if (laying->chunks[k].error) {
            Laying::Chunk &chunk = laying->chunks[k];
            chunk.error = nullptr;
            chunk.lossy.clear();
            PluRowReader reader(laying->ctx);
            laying->lay(chunk, reader);
            failed = true;
        }
    if (failed || !laying->indexed)
        indexLaidRows(*laying);
}

void PluTable::indexLaidRows(const Laying &laying)
{
    // This may be one of the threads laying the rows: those it laid are read
    // through LaidCell, the first rows' codes as they were laid (the window
    // may be writing to those rows meanwhile).
    const int laid = laying.chunks.size() > 1 ? laying.chunks[1].firstRow : store_->RowCount();
    const auto code = [&](int r) {
        if (codeCol_ <= 0)
            return std::string_view();
        return r < laid ? std::string_view(laying.firstCodes[std::size_t(r - 1)]) : store_->LaidCell(codeCol_, r);
    };
    readNames_.clear();
    if (codeCol_ > 0)
        for (const Laying::Chunk &chunk : laying.chunks)
            for (const auto &[r, lossy] : chunk.lossy)
                readNames_[std::string(code(r))] = lossy;
    index_.clear();
    index_.reserve(std::size_t(store_->RowCount()));
    for (int r = 1; r < store_->RowCount(); ++r)
        index_.emplace(code(r), r);
    order_.clear();
    order_.reserve(std::size_t(PluCount()));
    for (int r = 1; r < store_->RowCount(); ++r)
        order_.emplace_back(code(r));
}

std::string_view PluTable::Code(int row) const { return codeCol_ > 0 ? store_->Cell(codeCol_, row) : std::string_view(); }

int PluTable::RowOfCode(std::string_view code) const
{
    store_->AwaitRows();
    return index_.find(code);
}

Row PluTable::RowCells(int row) const
{
    Row out(std::size_t(ctx_.ColumnCount));
    for (int c = 0; c < ctx_.ColumnCount; ++c)
        out[std::size_t(c)] = std::string(store_->Cell(c, row));
    return out;
}

void PluTable::rebuildIndex()
{
    store_->AwaitRows();
    index_.clear();
    index_.reserve(std::size_t(store_->RowCount()));
    for (int r = 1; r < store_->RowCount(); ++r)
        index_.emplace(Code(r), r);
}

void PluTable::takeFullCopy()
{
    store_->AwaitRows();
    order_.clear();
    order_.reserve(std::size_t(PluCount()));
    for (int r = 1; r < store_->RowCount(); ++r)
        order_.emplace_back(Code(r));
}

void PluTable::SetCell(int col, int row, std::string_view text)
{
    if (filtered_ && col != codeCol_) {
        if (const int full = fullIndex_.find(Code(row)); full >= 0)
            full_.SetCell(col, full, text);
    }
    store_->SetCell(col, row, text);
}

// ---- marks -------------------------------------------------------------------

void PluTable::setStatus(int row, std::string_view s)
{
    if (row < 1 || row >= store_->RowCount())
        return;
    const std::string text(s);   // s may view the cell itself
    store_->SetCell(0, row, text);
    writeThrough(row);
}

void PluTable::writeThrough(int row)
{
    if (!filtered_)
        return;
    const int full = fullIndex_.find(Code(row));
    if (full < 0)
        return;
    for (int c = 0; c < ctx_.ColumnCount; ++c)
        full_.SetCell(c, full, store_->Cell(c, row));
}

void PluTable::SetEditStatus(int row)
{
    const std::string_view s = Status(row);
    setStatus(row, s == status::Name || s == status::NameStock || s == status::Stock ? s : status::Changed);
}

void PluTable::SetEditStatusName(int row)
{
    setStatus(row, status::HasStock(Status(row)) ? status::NameStock : status::Name);
}

void PluTable::SetEditStatusStock(int row)
{
    setStatus(row, status::HasName(Status(row)) ? status::NameStock : status::Stock);
}

bool PluTable::HasChanges() const
{
    if (!deleted_.empty())
        return true;
    const controls::GridStore &all = AllRows();
    for (int r = 1; r < all.RowCount(); ++r)
        if (status::IsMarked(all.Cell(0, r)))
            return true;
    return false;
}

// ---- sort --------------------------------------------------------------------

bool PluTable::OrderByCode()
{
    store_->AwaitRows();
    if (filtered_ || codeCol_ < 0 || store_->RowCount() <= 2)
        return false;
    std::vector<int> order(std::size_t(store_->RowCount() - 1));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i) + 1;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return Code(a) < Code(b); });
    if (std::is_sorted(order.begin(), order.end()))
        return false;
    store_->ApplyRowOrder(1, order);
    rebuildIndex();
    return true;
}

void PluTable::Sort(int col, const controls::SortSpec &spec)
{
    store_->AwaitRows();
    if (store_->RowCount() <= 2)
        return;
    store_->ApplyRowOrder(1, controls::SortRowOrder(*store_, col, 1, spec));
    rebuildIndex();
}

// ---- filter ------------------------------------------------------------------

void PluTable::ApplyFilter(Match match)
{
    store_->AwaitRows();
    ClearFilter();
    if (!match)
        return;
    // The whole list comes back in the order it shows now (a heading's sort).
    takeFullCopy();
    match_ = std::move(match);
    full_ = std::move(*store_);
    fullIndex_ = std::move(index_);
    *store_ = controls::GridStore(ctx_.ColumnCount, 1);
    for (int c = 0; c < ctx_.ColumnCount; ++c)
        store_->SetCell(c, 0, full_.Cell(c, 0));
    std::vector<int> rows;
    for (int r = 1; r < full_.RowCount(); ++r)
        if (match_(full_, r))
            rows.push_back(r);
    store_->SetRowCount(int(1 + rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < ctx_.ColumnCount; ++c)
            store_->SetCell(c, int(i + 1), full_.Cell(c, rows[i]));
    filtered_ = true;
    rebuildIndex();
}

void PluTable::ClearFilter()
{
    if (!filtered_)
        return;
    filtered_ = false;
    match_ = nullptr;
    // Headings may have changed while filtered (a sort mark).
    for (int c = 0; c < ctx_.ColumnCount; ++c)
        full_.SetCell(c, 0, store_->Cell(c, 0));
    *store_ = std::move(full_);
    full_ = controls::GridStore();
    fullIndex_.clear();
    // Back to the order of the last full copy.
    CodeIndex rank;
    rank.reserve(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        rank.emplace(order_[i], int(i));
    std::vector<int> keys(static_cast<std::size_t>(PluCount()));
    for (int r = 1; r < store_->RowCount(); ++r) {
        const int k = rank.find(Code(r));
        keys[std::size_t(r - 1)] = k < 0 ? int(order_.size()) : k;
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[std::size_t(a - 1)] < keys[std::size_t(b - 1)]; });
    store_->ApplyRowOrder(1, order);
    rebuildIndex();
}

// ---- range engine ------------------------------------------------------------

int PluTable::appendRows(int count)
{
    const int first = store_->RowCount();
    store_->SetRowCount(first + count);
    return first;
}

void PluTable::fillDefaults(int row, const std::string &code)
{
    auto set = [&](int col, std::string_view text) { store_->SetCell(col, row, text); };
    for (const orvik::PluParaEntry &e : ctx_.Fields) {
        if (e.Column <= 0 || ctx_.Entry(e.Letter) != &e)
            continue;
        const int n = CellCount(ctx_.series, e);
        const std::string zeros(std::size_t(std::max(e.Width, 0)), '0');
        std::string price = zeros;
        common::FormatPriceText(price, e.Width, ctx_.PriceDecimals, ctx_.Separator);
        switch (e.Letter) {
        case 'R': case 'N': case 'n': case 'U': set(e.Column, code); break;
        case 'F': case 'J':
            for (int k = 0; k < n; ++k)
                set(e.Column + k, "00");
            break;
        case 'E': case 'P':
            for (int k = 0; k < n; ++k)
                set(e.Column + k, price);
            break;
        case 'S': set(e.Column, ""); break;
        case 'D': break;   // no default
        default:
            if (ctx_.Large() && (e.Letter == 'A' || e.Letter == 'Q' || e.Letter == 'T' || e.Letter == 'Y')) {
                set(e.Column, "0");
            } else if (ctx_.Large() && e.Letter == 'Z') {
                std::string z = zeros;
                common::FormatDecimalText(z, e.Count, ctx_.Separator);
                set(e.Column, z);
            } else if (ctx_.Large() && e.Letter == 'g') {
                set(e.Column, "0000");
            } else {
                for (int k = 0; k < n; ++k)
                    set(e.Column + k, zeros);
            }
            break;
        }
    }
}

PluTable::AddResult PluTable::Add(std::string start, std::string end, bool withData, int sourceRow)
{
    store_->AwaitRows();
    AddResult out;
    ClearFilter();
    OrderRange(start, end, codeWidth_);
    const auto span = digitValue(common::SubtractDigitText(end, start));
    const long long freePlaces = ctx_.Capacity < 0 ? -1 : (long long)ctx_.Capacity - PluCount();
    if (!span || freePlaces < 0 || (unsigned long long)freePlaces < *span + 1) {
        out.Error = AddError::MemoryFull;
        return out;
    }
    if (common::IsAllZeroText(start)) {
        out.Error = AddError::Invalid;
        return out;
    }
    for (int r = 1; r < store_->RowCount(); ++r) {
        const std::string_view c = Code(r);
        if (c >= start && c <= end) {
            out.Error = AddError::Duplicate;
            out.Code = std::string(c);
            return out;
        }
    }
    const bool copyRow = withData && PluCount() > 0 && sourceRow >= 1 && sourceRow < store_->RowCount();
    const Row source = copyRow ? RowCells(sourceRow) : Row();
    const int count = int(*span + 1);
    int row = appendRows(count);
    std::string code = start;
    const std::string_view mark = ctx_.NameMarks ? status::Name : status::Changed;
    // The range's codes are no longer deleted ones.
    std::erase_if(deleted_, [&](const std::string &c) { return c >= start && c <= end; });
    for (int i = 0; i < count; ++i, ++row) {
        if (copyRow) {
            for (int c = 0; c < ctx_.ColumnCount; ++c)
                store_->SetCell(c, row, source[std::size_t(c)]);
            store_->SetCell(codeCol_, row, code);
        } else {
            fillDefaults(row, code);
        }
        store_->SetCell(0, row, mark);
        index_.emplace(code, row);
        ++out.Added;
        out.LastRow = row;
        if (common::IncDigitText(code)) {
            store_->SetRowCount(row + 1);   // the code overflowed its width
            break;
        }
    }
    takeFullCopy();
    return out;
}

namespace {

// A range of the delete as it takes it: both codes at the code's width, an
// end of zeros the start alone, the lower first; false for a start of zeros.
bool deleteRange(std::string &start, std::string &end, int width)
{
    PluTable::OrderRange(start, end, width);
    return !common::IsAllZeroText(start);
}

int countCodes(const controls::GridStore &rows, int codeCol, const std::string &start, const std::string &end)
{
    int n = 0;
    for (int r = 1; r < rows.RowCount(); ++r) {
        const std::string_view c = rows.Cell(codeCol, r);
        n += c >= start && c <= end ? 1 : 0;
    }
    return n;
}

} // namespace

void PluTable::AlignCode(std::string &code, int width)
{
    // A PLU code holds hex digits of either case: a letter of one is no
    // blank to drop (0b10 is not PLU 10).
    common::RightAlignDigits(code, width, true);
}

void PluTable::OrderRange(std::string &start, std::string &end, int width)
{
    if (width > 0) {
        AlignCode(start, width);
        AlignCode(end, width);
    }
    if (common::IsAllZeroText(end))
        end = start;
    else if (start > end)
        std::swap(start, end);
}

PluTable::RangeCount PluTable::CountRange(std::string start, std::string end) const
{
    store_->AwaitRows();
    RangeCount out;
    if (codeCol_ <= 0 || !deleteRange(start, end, codeWidth_))
        return out;
    out.All = countCodes(AllRows(), codeCol_, start, end);
    out.Listed = filtered_ ? countCodes(*store_, codeCol_, start, end) : out.All;
    return out;
}

int PluTable::Delete(std::string start, std::string end)
{
    store_->AwaitRows();
    ClearFilter();
    if (!deleteRange(start, end, codeWidth_))
        return 0;
    // One pass: the kept rows first, in their order, the deleted after them.
    std::vector<int> kept, gone;
    for (int r = 1; r < store_->RowCount(); ++r) {
        const std::string_view c = Code(r);
        (c >= start && c <= end ? gone : kept).push_back(r);
    }
    if (gone.empty())
        return 0;
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        deleted_.emplace_back(Code(*it));
    std::vector<int> order = kept;
    order.insert(order.end(), gone.begin(), gone.end());
    store_->ApplyRowOrder(1, order);
    store_->SetRowCount(int(1 + kept.size()));
    rebuildIndex();
    takeFullCopy();
    return int(gone.size());
}

int PluTable::Copy(std::string start, std::string end, std::string blockStart, std::string &pattern, int sourceRow)
{
    store_->AwaitRows();
    Match filter = filtered_ ? match_ : Match();
    const std::string sourceCode = sourceRow >= 1 && sourceRow < store_->RowCount() ? std::string(Code(sourceRow)) : "";
    ClearFilter();
    if (!deleteRange(start, end, codeWidth_))
        return 0;

    std::vector<int> cols;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '2' && int(i) + 1 < ctx_.ColumnCount)
            cols.push_back(int(i) + 1);
    const int stockCol = ctx_.ColumnOf('S');
    const int nameCol = ctx_.ColumnOf('N');

    const bool block = !blockStart.empty() && !common::IsAllZeroText(blockStart);
    std::vector<std::pair<std::string, std::string>> pairs;   // source code, target code
    if (block) {
        // A block that would reach into the copied range is no copy at all.
        if (BlockCopyRefused(start, end, blockStart, codeWidth_))
            return 0;
        common::RightAlignDigits(blockStart, codeWidth_);
        // The sources are the PLUs there before the copy.
        std::vector<std::string> sources;
        for (int r = 1; r < store_->RowCount(); ++r) {
            const std::string_view c = Code(r);
            if (c >= start && c <= end)
                sources.emplace_back(c);
        }
        std::sort(sources.begin(), sources.end());
        if (ctx_.Large()) {
            // Each existing source in code order onto consecutive codes.
            std::string target = blockStart;
            for (const std::string &s : sources) {
                pairs.emplace_back(s, target);
                if (common::IncDigitText(target))
                    break;
            }
        } else {
            // By code distance from the range's start.
            for (const std::string &s : sources) {
                const auto d = digitValue(common::SubtractDigitText(s, start));
                const auto b = digitValue(blockStart);
                if (!d || !b)
                    continue;
                std::string t = std::to_string(*b + *d);
                if (int(t.size()) > codeWidth_)
                    continue;
                common::RightAlignDigits(t, codeWidth_);
                pairs.emplace_back(s, t);
            }
        }
    } else if (!sourceCode.empty()) {
        for (int r = 1; r < store_->RowCount(); ++r) {
            const std::string_view c = Code(r);
            if (c >= start && c <= end)
                pairs.emplace_back(sourceCode, std::string(c));
        }
    }

    // Only the targets that receive a source's data are made, all of them or
    // none: a copy that does not fit the free memory changes nothing.
    std::vector<std::string> missing;
    if (!cols.empty())
        for (const auto &pair : pairs)
            if (RowOfCode(pair.second) < 0)
                missing.push_back(pair.second);
    if (!missing.empty()) {
        const long long freePlaces = ctx_.Capacity < 0 ? -1 : (long long)ctx_.Capacity - PluCount();
        if (freePlaces < (long long)missing.size()) {
            if (filter)
                ApplyFilter(std::move(filter));
            return kCopyMemoryFull;
        }
        AddCodes(missing);
    }

    int written = 0;
    for (const auto &[from, to] : pairs) {
        const int src = RowOfCode(from), dst = RowOfCode(to);
        if (src < 0 || dst < 0 || cols.empty())
            continue;
        bool renamed = false;
        for (int c : cols) {
            const std::string value(store_->Cell(c, src));
            renamed = renamed || (c == nameCol && store_->Cell(c, dst) != value);
            store_->SetCell(c, dst, value);
        }
        if (std::find(cols.begin(), cols.end(), stockCol) != cols.end())
            SetEditStatusStock(dst);
        // The key captions show the PLU name: a name copied onto a PLU is
        // written to them as a typed one is.
        if (renamed && ctx_.NameMarks)
            SetEditStatusName(dst);
        SetEditStatus(dst);
        ++written;
    }
    for (char &c : pattern)
        if (c == '2')
            c = '1';
    if (filter)
        ApplyFilter(std::move(filter));
    return written;
}

const PluTable::LineIndex &PluTable::readIndex()
{
    store_->AwaitRows();
    if (!readIndexed_ && read_) {
        const std::string prefix = std::to_string(ctx_.RecordCode()) + ":";
        readIndex_.reserve(std::size_t(AllRows().RowCount()));
        for (std::string_view l : read_->lines)
            if (l.substr(0, prefix.size()) == prefix)
                readIndex_.emplace(keyOf(l), l);
        readIndexed_ = true;
    }
    return readIndex_;
}

PluTable::LineIndex PluTable::readLinesOf(const std::vector<std::string_view> &lines) const
{
    LineIndex wanted, out;
    wanted.reserve(lines.size());
    for (std::string_view l : lines)
        wanted.emplace(keyOf(l), std::string_view());
    const std::string prefix = std::to_string(ctx_.RecordCode()) + ":";
    for (std::string_view l : read_->lines)
        if (l.substr(0, prefix.size()) == prefix)
            if (const auto it = wanted.find(keyOf(l)); it != wanted.end())
                out.emplace(keyOf(l), l);
    return out;
}

void PluTable::setRead(std::shared_ptr<const RecordText> lines, LineIndex index)
{
    read_ = std::move(lines);
    readOrdered_ = -1;
    readIndexed_ = read_ && !index.empty();
    readIndex_ = std::move(index);
}

} // namespace plu
