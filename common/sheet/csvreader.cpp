// CSV with standard quoting: fields split at commas, a field in double quotes
// may hold commas, line breaks and doubled quotes; records end at CR LF, LF or
// CR. The bytes are taken as they stand unless a UTF-8 byte-order mark says
// the file is UTF-8, or the whole file is valid UTF-8 holding characters
// beyond ASCII. A file that is not text (a NUL or another control byte
// than TAB, CR and LF anywhere in it) is refused as a foreign file; one that
// is neither UTF-8 nor text of the program's code page is refused naming the
// encoding it reads in, never read as that code page.
#include "common/codepage.h"
#include "common/sheet/sheetsink.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace sheet::detail {

namespace {

class CsvParser {
public:
    explicit CsvParser(CellSink& sink) : sink_(sink) {}

    void setUtf8(bool utf8) { utf8_ = utf8; }
    // False once the rows asked for are all read.
    bool feed(const char* data, qint64 size);
    void end();

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    void endField();
    void endRecord();

    CellSink& sink_;
    bool utf8_ = false;
    State state_ = State::FieldStart;
    bool afterCr_ = false;    // a CR ended the last record: a following LF belongs to it
    bool recordOpen_ = false;  // something of the current record was read
    int row_ = 0;
    int column_ = 0;
    std::string field_;
};

void CsvParser::endField()
{
    if (!field_.empty() && sink_.wantRow(row_)) {
        if (sink_.wantColumn(column_)) {
            if (utf8_) {
                bool lost = false;
                const std::string text = FromUtf8(field_, &lost);
                sink_.cell(row_, column_, text, lost ? SheetTable::LostCharacters : 0);
            } else {
                sink_.cell(row_, column_, field_);
            }
        }
        else
            sink_.present(row_, column_);
    }
    field_.clear();
    ++column_;
    state_ = State::FieldStart;
}

void CsvParser::endRecord()
{
    endField();
    ++row_;
    column_ = 0;
    recordOpen_ = false;
}

bool CsvParser::feed(const char* data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        const char c = data[i];
        if (afterCr_) {
            afterCr_ = false;
            if (c == '\n')
                continue;
        }
        if (state_ == State::Quoted) {
            if (c == '"')
                state_ = State::QuoteInQuoted;
            else
                field_ += c;
            continue;
        }
        if (state_ == State::QuoteInQuoted) {
            if (c == '"') {  // a doubled quote
                field_ += '"';
                state_ = State::Quoted;
                continue;
            }
            state_ = State::Unquoted;  // text after the closing quote joins the field
        }
        if (c == ',') {
            recordOpen_ = true;
            endField();
        } else if (c == '\r' || c == '\n') {
            afterCr_ = c == '\r';
            endRecord();
            if (!sink_.wantRow(row_))
                return false;
        } else if (c == '"' && state_ == State::FieldStart) {
            recordOpen_ = true;
            state_ = State::Quoted;
        } else {
            recordOpen_ = true;
            field_ += c;
            state_ = State::Unquoted;
        }
    }
    return true;
}

void CsvParser::end()
{
    if (recordOpen_ || state_ != State::FieldStart)
        endRecord();
}

// Follows the bytes of a file as UTF-8: whether they all form valid
// sequences, and whether any of them is longer than one byte.
class Utf8Check {
public:
    void feed(const char* data, qint64 size)
    {
        for (qint64 i = 0; i < size && valid_; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (pending_ > 0) {
                if ((c & 0xC0) != 0x80 || (first_ && c < lowest_) || (first_ && c > highest_)) {
                    valid_ = false;
                    return;
                }
                first_ = false;
                --pending_;
                continue;
            }
            if (c < 0x80)
                continue;
            multiByte_ = true;
            lowest_ = 0x80;
            highest_ = 0xBF;
            first_ = true;
            if (c >= 0xC2 && c <= 0xDF) {
                pending_ = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                pending_ = 2;
                lowest_ = c == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
                highest_ = c == 0xED ? 0x9F : 0xBF;  // no surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                pending_ = 3;
                lowest_ = c == 0xF0 ? 0x90 : 0x80;
                highest_ = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                valid_ = false;
            }
        }
    }
    bool utf8() const { return valid_ && pending_ == 0 && multiByte_; }

private:
    bool valid_ = true, multiByte_ = false, first_ = false;
    int pending_ = 0;
    unsigned char lowest_ = 0x80, highest_ = 0xBF;
};

// Whether every byte sequence of bytes is a character of the encoding (an iconv name).
bool validIn(const char* encoding, const QByteArray& bytes)
{
    iconv_t cd = ::iconv_open("UTF-8", encoding);
    if (cd == iconv_t(-1))
        return false;
    char* src = const_cast<char*>(bytes.constData());
    std::size_t left = std::size_t(bytes.size());
    char buffer[4096];
    bool valid = true;
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        if (::iconv(cd, &src, &left, &dst, &room) == std::size_t(-1) && errno != E2BIG) {
            valid = false;
            break;
        }
    }
    ::iconv_close(cd);
    return valid;
}

// Whether the bytes are text of the program's code page: each decodes to a
// character of its own (no replacement, no C1 control of an unassigned byte).
bool validInCodePage(const QByteArray& bytes)
{
    const QString text = common::DecodeText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() == 0xFFFD || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
    });
}

// The encoding a text that is not the code page's reads in, for the error box.
std::string encodingOf(const QByteArray& bytes)
{
    static const std::pair<const char*, const char*> kPages[] = {
        {"CP932", "it reads as Shift-JIS, code page 932"},
        {"GBK", "it reads as GBK, code page 936"},
        {"BIG5", "it reads as Big5, code page 950"},
        {"EUC-KR", "it reads as EUC-KR, code page 949"},
    };
    for (const auto& [name, says] : kPages)
        if (validIn(name, bytes))
            return says;
    return std::string();
}

bool isText(const char* data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

}  // namespace

SheetStatus ReadCsv(const QString& path, CellSink& sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(SheetError::Missing);
    std::vector<char> buffer(1 << 16);
    // A file that is valid UTF-8 with characters beyond ASCII is read as
    // UTF-8, mark or not; any other as bytes of the code page.
    Utf8Check utf8;
    bool high = false;
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return Failure(SheetError::Missing, file.errorString().toStdString());
        if (n == 0)
            break;
        if (!isText(buffer.data(), n))
            return Failure(SheetError::Foreign, "not a text file");
        utf8.feed(buffer.data(), n);
        high = high || std::any_of(buffer.data(), buffer.data() + n, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    if (!utf8.utf8() && high) {
        if (!file.seek(0))
            return Failure(SheetError::Missing, file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        if (!bytes.startsWith("\xEF\xBB\xBF") && !validInCodePage(bytes))
            return Failure(SheetError::Encoding, encodingOf(bytes));
    }
    if (!file.seek(0))
        return Failure(SheetError::Missing, file.errorString().toStdString());
    CsvParser parser(sink);
    parser.setUtf8(utf8.utf8());
    bool first = true;
    bool parsing = true;  // false once the rows asked for are read
    const std::size_t total = std::size_t(std::max<qint64>(file.size(), 0));
    std::size_t done = 0;
    for (;;) {
        qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return Failure(SheetError::Missing, file.errorString().toStdString());
        if (n == 0)
            break;
        done += std::size_t(n);
        sink.readProgress(std::min(done, total), total);
        const char* data = buffer.data();
        if (first) {
            first = false;
            // The mark may be cut by a short read only on files of under three bytes.
            if (n >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB
                && static_cast<unsigned char>(data[2]) == 0xBF) {
                parser.setUtf8(true);
                data += 3;
                n -= 3;
            }
        }
        if (!parser.feed(data, n)) {
            parsing = false;
            break;
        }
    }
    if (parsing)
        parser.end();
    return {};
}

}  // namespace sheet::detail
