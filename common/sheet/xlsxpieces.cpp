// The cells of a large worksheet read on several threads. The main thread
// inflates the sheet part and cuts its XML at row starts; each piece is parsed
// by a parser of its own, set in front with the sheet's text up to <sheetData>
// and behind with the closing tags, and its cells are noted; the main thread
// hands the noted cells to the sink piece by piece in the sheet's order.
// The first pass, which finds the shared strings the kept cells use, is read
// in the same pieces, each noting the string indexes it meets.
//
// A piece gives what one parser reading the whole sheet gives when every piece
// parses (each then holds whole rows, so a cut lies between two rows), the
// text in front holds none of the elements cells are made of, no piece holds
// markup other than elements (a comment, a processing instruction or a CDATA
// section could hold what looks like a row), no piece ends inside a value, and
// every row a piece starts with gives its number. Anything else, an error
// included, leaves the reading to the one parser, which then gives the error
// as it always has.
#include "common/filelayer.h"
#include "common/sheet/xlsxsheet.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace sheet::detail::xlsx {

namespace {

// Stands in for the sink while a piece is parsed: the cells, the cells of
// columns not kept and the merged ranges, noted in the order they come.
class CellNotes {
public:
    explicit CellNotes(const CellSink& sink, std::string& notes) : sink_(sink), notes_(notes) {}
    bool wantRow(int row) const { return sink_.wantRow(row); }
    bool wantColumn(int column) const { return sink_.wantColumn(column); }
    bool cell(int row, int column, std::string_view text, char marks)
    {
        endRun();
        put('c', row, column);
        notes_.push_back(marks);
        const auto size = std::uint32_t(text.size());
        notes_.append(reinterpret_cast<const char*>(&size), sizeof size);
        notes_.append(text);
        return true;
    }
    // A run of cells not kept, one after another in a row, is noted by its
    // first and its last cell: the sink checks the first against what came
    // before, and each of the others only against the one before it, which
    // the run already is sure of; what stays of them is the last.
    bool present(int row, int column)
    {
        if (run_ && row == runRow_ && column > runLast_) {
            runLast_ = column;
            return true;
        }
        endRun();
        run_ = true;
        runRow_ = row;
        runFirst_ = runLast_ = column;
        return true;
    }
    bool merged(int firstRow, int firstColumn, int lastRow, int lastColumn)
    {
        endRun();
        put('m', firstRow, firstColumn);
        putNumber(lastRow);
        putNumber(lastColumn);
        return true;
    }

    // Notes the run of cells not kept that is still open (at the piece's end).
    void endRun()
    {
        if (!run_)
            return;
        put('p', runRow_, runFirst_);
        if (runLast_ != runFirst_)
            put('p', runRow_, runLast_);
        run_ = false;
    }

    // Hands the notes to sink; false where it refuses a cell (the one parser
    // would have stopped there with an error).
    static bool handTo(std::string_view notes, CellSink& sink);

private:
    // A note: its kind, a row and a column.
    void put(char kind, int row, int column)
    {
        notes_.push_back(kind);
        putNumber(row);
        putNumber(column);
    }
    void putNumber(int n) { notes_.append(reinterpret_cast<const char*>(&n), sizeof n); }

    const CellSink& sink_;
    std::string& notes_;
    bool run_ = false;
    int runRow_ = 0, runFirst_ = 0, runLast_ = 0;
};

bool CellNotes::handTo(std::string_view notes, CellSink& sink)
{
    const char* p = notes.data();
    const char* const end = p + notes.size();
    auto take = [&p](auto& value) {
        std::memcpy(&value, p, sizeof value);
        p += sizeof value;
    };
    while (p < end) {
        const char kind = *p++;
        int a = 0, b = 0;
        take(a);
        take(b);
        if (kind == 'c') {
            const char marks = *p++;
            std::uint32_t size = 0;
            take(size);
            const std::string_view text(p, size);
            p += size;
            if (!sink.cell(a, b, text, marks))
                return false;
        } else if (kind == 'p') {
            if (!sink.present(a, b))
                return false;
        } else {
            int lastRow = 0, lastColumn = 0;
            take(lastRow);
            take(lastColumn);
            sink.merged(a, b, lastRow, lastColumn);
        }
    }
    return true;
}

bool oneOf(char ch, std::string_view set) { return set.find(ch) != std::string_view::npos; }

// The elements a sheet's cells are made of: none may come before <sheetData>.
bool cellElement(std::string_view name)
{
    return name == "row" || name == "c" || name == "f" || name == "v" || name == "is" || name == "t" ||
           name == "rPh" || name == "mergeCell";
}

// The sheet's text up to and with <sheetData ...>: the elements it leaves
// open and how many elements it starts.
struct Front {
    std::string text;
    std::vector<std::string> open;  // as written, prefix and all
    int starts = 0;
    bool unsure = false;
};

// Where the <sheetData> start tag ends in text (npos: not yet read whole;
// 0: a sheet without rows, or one written in a way not cut here).
std::size_t frontEnd(std::string_view text)
{
    const std::size_t at = text.find("<sheetData");
    if (at == std::string_view::npos)
        return std::string_view::npos;
    std::size_t i = at + 10;
    if (i >= text.size())
        return std::string_view::npos;
    if (!oneOf(text[i], " \t\r\n>"))
        return 0;
    // An attribute's value may hold '>'.
    char quote = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            return text[i - 1] == '/' ? 0 : i + 1;
        }
    }
    return std::string_view::npos;
}

// Parses the front alone, noting what it leaves open; false when it is not a
// sheet's beginning up to <sheetData> as the cutting takes it.
bool readFront(Front& front)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &front);
    XML_SetElementHandler(
        parser,
        [](void* f, const char* name, const char**) {
            auto& front = *static_cast<Front*>(f);
            front.open.emplace_back(name);
            ++front.starts;
            front.unsure = front.unsure || cellElement(localName(name));
        },
        [](void* f, const char*) { static_cast<Front*>(f)->open.pop_back(); });
    XML_SetCommentHandler(parser, [](void* f, const char*) { static_cast<Front*>(f)->unsure = true; });
    XML_SetProcessingInstructionHandler(
        parser, [](void* f, const char*, const char*) { static_cast<Front*>(f)->unsure = true; });
    XML_SetStartCdataSectionHandler(parser, [](void* f) { static_cast<Front*>(f)->unsure = true; });
    XML_SetStartDoctypeDeclHandler(
        parser, [](void* f, const char*, const char*, const char*, int) { static_cast<Front*>(f)->unsure = true; });
    const bool parsed = XML_Parse(parser, front.text.data(), int(front.text.size()), XML_FALSE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed && !front.unsure && !front.open.empty() && front.open.back() == "sheetData";
}

// Where the first row start tag at or after from begins (npos: none whole in text).
std::size_t rowStart(std::string_view text, std::size_t from)
{
    for (std::size_t at = text.find("<row", from); at != std::string_view::npos; at = text.find("<row", at + 4)) {
        if (at + 4 >= text.size())
            return std::string_view::npos;
        if (oneOf(text[at + 4], " \t\r\n>/"))
            return at;
    }
    return std::string_view::npos;
}

// Sheet text as it is inflated: filled without clearing it first, and kept
// for the next piece once a piece is read.
class Text {
public:
    std::string_view view() const { return {bytes_.get(), size_}; }
    std::size_t size() const { return size_; }
    // Room for more bytes at the end; resize() then tells how many were put there.
    char* room(std::size_t more)
    {
        if (size_ + more > capacity_) {
            const std::size_t capacity = std::max(size_ + more, capacity_ * 2);
            auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0)
                std::memcpy(bytes.get(), bytes_.get(), size_);
            bytes_ = std::move(bytes);
            capacity_ = capacity;
        }
        return bytes_.get() + size_;
    }
    void resize(std::size_t size) { size_ = size; }
    void assign(std::string_view text)
    {
        size_ = 0;
        if (!text.empty())
            std::memcpy(room(text.size()), text.data(), text.size());
        size_ = text.size();
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
};

struct Piece {
    enum State { Waiting, Read, Unsure };
    Text text;  // from a row start (the first: from after <sheetData>) to the next cut, or to the end
    bool first = false;
    bool last = false;
    std::string notes;
    std::vector<std::uint32_t> wanted;  // the first pass: the shared strings the piece's kept cells use
    State state = Waiting;
};

// The sheet handler as it reads one piece: it also notes what the cutting
// cannot be sure of.
struct PieceHandler : SheetHandler<CellNotes> {
    int frontStarts = 0;  // elements the front starts
    int starts = 0;
    bool rowNumberNeeded = false;
    bool unsure = false;

    using SheetHandler<CellNotes>::SheetHandler;

    void start(std::string_view name, const char** atts)
    {
        // A piece but the first starts with a row, which must give its number:
        // the one parser would count on from the row before.
        if (++starts == frontStarts + 1 && rowNumberNeeded && (name != "row" || !attribute(atts, "r")))
            return doubt();
        SheetHandler<CellNotes>::start(name, atts);
    }
    void doubt()
    {
        unsure = true;
        halt();
    }
};

// Parses a piece with the worker's parser, set up afresh.
bool readPiece(XML_Parser parser, const Front& front, const std::string& back, const CellFormats& formats,
               const CellSink& sink, Piece& piece)
{
    CellNotes notes(sink, piece.notes);
    PieceHandler h(notes);
    h.secondPass = !formats.firstPass;
    h.wantedList = formats.firstPass ? &piece.wanted : nullptr;
    h.strings = formats.strings;
    h.dateFormats = formats.dateFormats;
    h.date1904 = formats.date1904;
    h.frontStarts = front.starts;
    h.rowNumberNeeded = !piece.first;
    BindHandler(parser, h);
    XML_SetCommentHandler(parser, [](void* u, const char*) { static_cast<PieceHandler*>(u)->doubt(); });
    XML_SetProcessingInstructionHandler(
        parser, [](void* u, const char*, const char*) { static_cast<PieceHandler*>(u)->doubt(); });
    XML_SetStartCdataSectionHandler(parser, [](void* u) { static_cast<PieceHandler*>(u)->doubt(); });
    XML_SetStartDoctypeDeclHandler(
        parser, [](void* u, const char*, const char*, const char*, int) { static_cast<PieceHandler*>(u)->doubt(); });
    // In slices, as the one parser is given the sheet: the parser's own buffer
    // stays small.
    auto parse = [parser](std::string_view text, bool final) {
        constexpr std::size_t kSlice = std::size_t(1) << 16;
        do {
            const std::size_t n = std::min(text.size(), kSlice);
            const bool end = final && n == text.size();
            if (XML_Parse(parser, text.data(), int(n), end ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
                return false;
            text.remove_prefix(n);
        } while (!text.empty());
        return true;
    };
    if (!parse(front.text, false) || !parse(piece.text.view(), piece.last) || (!piece.last && !parse(back, true)))
        return false;
    notes.endRun();
    if (h.stop || h.unsure || h.broken)
        return false;
    // The next piece starts as the one parser would be after this one.
    return piece.last || !(h.inValue || h.inInline || h.inInlineText || h.inPhonetic);
}

// The worker threads and the pieces in flight, in the sheet's order.
class PieceQueue {
public:
    PieceQueue(const Front& front, const CellFormats& formats, const CellSink& sink)
        : front_(front), formats_(formats), sink_(sink)
    {
    }
    // Starts the threads once the front is read; false when none can be started.
    bool start(int workers)
    {
        for (auto it = front_.open.rbegin(); it != front_.open.rend(); ++it)
            back_ += "</" + *it + ">";
        try {
            for (int i = 0; i < workers; ++i)
                threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
        return !threads_.empty();
    }
    ~PieceQueue()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    std::size_t inFlight() const { return order_.size(); }

    // A piece to fill: one handed on before, with its memory, when there is one.
    std::unique_ptr<Piece> fresh()
    {
        if (spare_.empty())
            return std::make_unique<Piece>();
        std::unique_ptr<Piece> piece = std::move(spare_.back());
        spare_.pop_back();
        piece->text.resize(0);
        piece->notes.clear();
        piece->wanted.clear();
        piece->first = piece->last = false;
        piece->state = Piece::Waiting;
        return piece;
    }

    void add(std::unique_ptr<Piece> piece)
    {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(piece.get());
            order_.push_back(std::move(piece));
        }
        wake_.notify_one();
    }

    // Hands the first piece's cells to cells, or its shared strings to
    // wanted, once it is read (at once, or nothing when wait is false and it
    // is not read yet); false when the piece cannot be sure or the sink
    // refuses a cell.
    bool handOn(CellSink* cells, std::vector<bool>* wanted, bool wait, int& handed)
    {
        Piece::State state;
        {
            std::unique_lock lock(mutex_);
            if (wait)
                read_.wait(lock, [this] { return order_.front()->state != Piece::Waiting; });
            state = order_.front()->state;
        }
        if (state == Piece::Waiting)
            return true;
        std::unique_ptr<Piece> piece = std::move(order_.front());
        order_.pop_front();
        if (state == Piece::Unsure || (cells && !CellNotes::handTo(piece->notes, *cells)))
            return false;
        if (wanted)
            for (const std::uint32_t index : piece->wanted) {
                if (wanted->size() <= index)
                    wanted->resize(std::size_t(index) + 1);
                (*wanted)[index] = true;
            }
        ++handed;
        spare_.push_back(std::move(piece));
        return true;
    }

private:
    void work()
    {
        // One parser for every piece this thread reads: its memory is kept.
        const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                             XML_ParserFree);
        for (;;) {
            Piece* piece = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !waiting_.empty(); });
                if (quit_)
                    return;
                piece = waiting_.front();
                waiting_.pop_front();
            }
            bool read = false;
            try {
                read = parser && XML_ParserReset(parser.get(), nullptr) &&
                       readPiece(parser.get(), front_, back_, formats_, sink_, *piece);
            } catch (...) {
                // Left to the one parser, which meets the same in the caller's thread;
                // the piece is marked either way, so that nobody waits for it.
            }
            {
                std::lock_guard lock(mutex_);
                piece->state = read ? Piece::Read : Piece::Unsure;
            }
            read_.notify_all();
        }
    }

    const Front& front_;
    std::string back_;  // the closing tags of what the front leaves open
    const CellFormats& formats_;
    const CellSink& sink_;
    std::mutex mutex_;
    std::condition_variable wake_, read_;
    std::deque<Piece*> waiting_;
    // Touched by the main thread only.
    std::deque<std::unique_ptr<Piece>> order_;
    std::vector<std::unique_ptr<Piece>> spare_;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

struct ZipFile {
    zip_file_t* file;
    ~ZipFile()
    {
        if (file)
            zip_fclose(file);
    }
};

// Reads the sheet part in pieces: the cells into cells (the second pass),
// or the shared strings used into wanted (the first).
bool readInPieces(zip_t* zip, const std::string& part, const CellFormats& formats, const CellSink& sink,
                  CellSink* cells, std::vector<bool>* wanted, XlsxThreads& threads)
{
    threads.pieces = 0;
    // This thread inflates and cuts the sheet while the others parse it; with
    // one processor they would only take turns.
    const int allowed = threads.workers > 0 ? threads.workers : common::ProcessorsAllowed();
    const int workers = threads.workers > 0 ? threads.workers : allowed >= 2 ? std::min(allowed - 1, 8) : 0;
    const std::size_t pieceBytes = std::max<std::size_t>(threads.pieceBytes, 1);
    const ZipFile file{zip_fopen(zip, part.c_str(), ZIP_FL_NOCASE)};
    if (!file.file || workers < 1)
        return false;
    bool atEnd = false;
    std::size_t inflated = 0;
    // Appends what the part inflates to next to text; false on a read error.
    auto readMore = [&](Text& text) {
        constexpr std::size_t kChunk = std::size_t(1) << 16;
        const zip_int64_t n = zip_fread(file.file, text.room(kChunk), kChunk);
        if (n > 0) {
            text.resize(text.size() + std::size_t(n));
            inflated += std::size_t(n);
            sink.partRead(inflated);
        }
        atEnd = n == 0;
        return n >= 0;
    };

    Front front;
    PieceQueue queue(front, formats, sink);
    std::unique_ptr<Piece> piece = queue.fresh();
    piece->first = true;
    // The front: the sheet's text up to and with <sheetData>, within the first MB.
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
        if (!readMore(piece->text) || atEnd || piece->text.size() > (std::size_t(1) << 20))
            return false;
        end = frontEnd(piece->text.view());
    }
    if (end == 0)
        return false;
    front.text = piece->text.view().substr(0, end);
    const std::string rest(piece->text.view().substr(end));
    piece->text.assign(rest);
    if (!readFront(front) || !queue.start(workers))
        return false;

    int handed = 0;
    // Every worker busy with one piece and the next one waiting: the pieces
    // memory stays a few megabytes a worker.
    const std::size_t mostInFlight = std::size_t(workers) + 1;
    for (;;) {
        // As many pieces as the text read holds.
        for (std::size_t cut; piece->text.size() > pieceBytes &&
                              (cut = rowStart(piece->text.view(), pieceBytes)) != std::string::npos;) {
            std::unique_ptr<Piece> next = queue.fresh();
            next->text.assign(piece->text.view().substr(cut));
            piece->text.resize(cut);
            queue.add(std::move(piece));
            piece = std::move(next);
            while (queue.inFlight() >= mostInFlight)
                if (!queue.handOn(cells, wanted, true, handed))
                    return false;
        }
        // A row far longer than a piece is not cut.
        if (piece->text.size() > pieceBytes + (std::size_t(16) << 20))
            return false;
        // What is read already is handed on without waiting.
        for (int before = -1; queue.inFlight() > 0 && before != handed;) {
            before = handed;
            if (!queue.handOn(cells, wanted, false, handed))
                return false;
        }
        if (!readMore(piece->text))
            return false;
        if (atEnd)
            break;
    }
    piece->last = true;
    queue.add(std::move(piece));
    while (queue.inFlight() > 0)
        if (!queue.handOn(cells, wanted, true, handed))
            return false;
    threads.pieces = handed;
    return true;
}

}  // namespace

bool ReadCellsInPieces(zip_t* zip, const std::string& part, const CellFormats& formats, CellSink& sink,
                       XlsxThreads& threads)
{
    return readInPieces(zip, part, formats, sink, &sink, nullptr, threads);
}

bool FindStringsInPieces(zip_t* zip, const std::string& part, const CellSink& sink, std::vector<bool>& wanted,
                         XlsxThreads& threads)
{
    CellFormats formats;
    formats.firstPass = true;
    return readInPieces(zip, part, formats, sink, nullptr, &wanted, threads);
}

}  // namespace sheet::detail::xlsx
