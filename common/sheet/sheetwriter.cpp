// .xlsx writing through libxlsxwriter in constant-memory mode: one worksheet,
// every cell a string, written to a temporary file beside the target and
// renamed over it when the workbook is complete.
#include "common/codepage.h"
#include "common/sheet/sheetsink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

struct SheetWriter::Impl {
    QString target;
    QString temp;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = 0;
    std::vector<std::size_t> widths;  // characters per column
    std::string utf8;                 // the cell being written, reused
    // The stream buffer of the library's temporary file of rows: it needs to
    // outlive the workbook.
    std::unique_ptr<char[]> rowBuffer;
    bool failed = false;
    // The rows to come and who is told how far the writing stands, in
    // thousandths of each half (the rows, then the packing).
    static constexpr std::size_t kHalf = 1000;
    std::size_t rowsToCome = 0;
    Progress progress;
    std::size_t told = 0;

    void tell(std::size_t units)
    {
        if (progress && units > told) {
            told = units;
            progress(units, 2 * kHalf);
        }
    }
    std::size_t packedEstimate() const;
    lxw_error packTelling();

    void discard()
    {
        if (book) {
            // Closing is the only way to free the workbook; its output is dropped.
            workbook_close(book);
            book = nullptr;
        }
        if (!temp.isEmpty())
            QFile::remove(temp);
        temp.clear();
    }
};

SheetWriter::SheetWriter() : d_(std::make_unique<Impl>()) {}

SheetWriter::~SheetWriter()
{
    d_->discard();
}

// The size of the packed workbook foreseen: the rows' text (the bulk of it)
// at the rate a few pieces of it pack at; 0 where it cannot be told.
std::size_t SheetWriter::Impl::packedEstimate() const
{
    FILE* rows = sheet ? sheet->optimize_tmpfile : nullptr;
    if (!rows || std::fflush(rows) != 0)
        return 0;
    const int fd = fileno(rows);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0)
        return 0;
    const auto size = std::size_t(st.st_size);
    constexpr std::size_t kPiece = std::size_t(256) << 10, kPieces = 4;
    std::size_t raw = 0, packed = 0;
    QByteArray piece;
    for (std::size_t k = 0; k < kPieces; ++k) {
        const std::size_t at = size > kPiece ? (size - kPiece) * k / (kPieces - 1) : 0;
        piece.resize(qsizetype(std::min(kPiece, size)));
        const ssize_t n = ::pread(fd, piece.data(), std::size_t(piece.size()), off_t(at));
        if (n <= 0)
            break;
        piece.resize(qsizetype(n));
        raw += std::size_t(n);
        // zlib's usual level, as the workbook's parts are packed with.
        packed += std::size_t(qCompress(piece).size());
        if (size <= kPiece)
            break;
    }
    return raw == 0 ? 0 : std::size_t(double(size) * double(packed) / double(raw)) + 4096;
}

// Packs the workbook on a thread of its own while this one tells how far the
// packed file has grown against the size foreseen (never all of it before
// it is done).
lxw_error SheetWriter::Impl::packTelling()
{
    tell(kHalf);
    const std::size_t foreseen = packedEstimate();
    lxw_workbook* const packing = book;
    std::atomic<bool> packed{false};
    lxw_error result = LXW_NO_ERROR;
    std::thread packer;
    try {
        packer = std::thread([&] {
            result = workbook_close(packing);
            packed.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return workbook_close(packing);
    }
    const QByteArray file = QFile::encodeName(temp);
    auto next = std::chrono::steady_clock::now();
    while (!packed.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (const auto now = std::chrono::steady_clock::now(); now >= next) {
            next = now + std::chrono::milliseconds(50);
            struct stat st {};
            if (foreseen > 0 && ::stat(file.constData(), &st) == 0 && st.st_size > 0)
                tell(kHalf + std::min(kHalf - 1, std::size_t(st.st_size) * kHalf / foreseen));
        }
    }
    packer.join();
    tell(2 * kHalf);
    return result;
}

SheetStatus SheetWriter::open(const QString& path, std::size_t rows, Progress progress)
{
    d_->discard();
    d_->target = path;
    d_->row = 0;
    d_->widths.clear();
    d_->failed = false;
    d_->rowsToCome = rows;
    d_->progress = std::move(progress);
    d_->told = 0;
    const QFileInfo info(path);
    QTemporaryFile reserve(info.absoluteDir().filePath(QStringLiteral("~sheetXXXXXX.tmp")));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return detail::Failure(SheetError::WriteFailed, reserve.errorString().toStdString());
    d_->temp = reserve.fileName();
    reserve.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    d_->book = workbook_new_opt(QFile::encodeName(d_->temp).constData(), &options);
    if (d_->book)
        d_->sheet = workbook_add_worksheet(d_->book, nullptr);
    if (!d_->book || !d_->sheet) {
        d_->discard();
        return detail::Failure(SheetError::WriteFailed);
    }
    // The rows go through a temporary file, written as they come and read back
    // when the workbook is closed: in large blocks rather than the stream's
    // usual 4 KB (set before the file is first used).
    if (FILE* rows = d_->sheet->optimize_tmpfile) {
        constexpr std::size_t kRowBuffer = std::size_t(1) << 20;
        auto buffer = std::make_unique_for_overwrite<char[]>(kRowBuffer);
        if (std::setvbuf(rows, buffer.get(), _IOFBF, kRowBuffer) == 0)
            d_->rowBuffer = std::move(buffer);
    }
    return {};
}

void SheetWriter::addRow(const std::vector<std::string>& cells)
{
    if (!d_->sheet || d_->failed)
        return;
    if (d_->widths.size() < cells.size())
        d_->widths.resize(cells.size(), 0);
    const common::Utf8Text toUtf8;
    std::string& utf8 = d_->utf8;
    for (std::size_t c = 0; c < cells.size() && c <= LXW_COL_MAX; ++c) {
        const std::string& text = cells[c];
        if (text.empty())
            continue;
        d_->widths[c] = std::max(d_->widths[c], toUtf8.encode(text, utf8));
        if (worksheet_write_string(d_->sheet, d_->row, lxw_col_t(c), utf8.c_str(), nullptr) != LXW_NO_ERROR)
            d_->failed = true;
    }
    ++d_->row;
    if (d_->rowsToCome > 0)
        d_->tell(std::min<std::size_t>(d_->row, d_->rowsToCome) * Impl::kHalf / d_->rowsToCome);
}

SheetStatus SheetWriter::close()
{
    if (!d_->book)
        return detail::Failure(SheetError::WriteFailed);
    for (std::size_t c = 0; c < d_->widths.size() && c <= LXW_COL_MAX; ++c)
        if (d_->widths[c] > 0)
            // Widths count the default font's digits; a program that shows the
            // sheet in a wider substitute font still shows the longest text whole.
            worksheet_set_column(d_->sheet, lxw_col_t(c), lxw_col_t(c),
                                 std::min(double(d_->widths[c]) * 1.3 + 2, 255.0), nullptr);
    const lxw_error result = d_->progress ? d_->packTelling() : workbook_close(d_->book);
    d_->book = nullptr;
    d_->sheet = nullptr;
    if (result != LXW_NO_ERROR || d_->failed) {
        const std::string reason = result != LXW_NO_ERROR ? lxw_strerror(result) : std::string();
        d_->discard();
        return detail::Failure(SheetError::WriteFailed, reason);
    }
    const QByteArray from = QFile::encodeName(d_->temp);
    const QByteArray to = QFile::encodeName(d_->target);
    // The temporary is private; the workbook gets the mode of the file it
    // replaces, or the process's usual mode for a new file (0666 less the umask).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat st {};
    if (::stat(to.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    ::chmod(from.constData(), mode);
    if (std::rename(from.constData(), to.constData()) != 0) {
        d_->discard();
        return detail::Failure(SheetError::WriteFailed);
    }
    d_->temp.clear();
    return {};
}

}  // namespace sheet
