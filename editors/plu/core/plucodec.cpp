#include "editors/plu/core/plucodec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/keycode.h"
#include "common/services.h"
#include "controls/gridstore.h"
#include "app/core/charconv.h"
#include "editors/plu/core/pluamount.h"

#include <algorithm>
#include <span>
#include <optional>

namespace plu {

namespace {

// Calls fn with each non-empty TAB-separated field of a record's data.
template <class Fn>
void forEachField(std::string_view data, Fn &&fn)
{
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t tab = data.find('\t', start);
        if (tab == std::string_view::npos)
            tab = data.size();
        const std::string_view field = data.substr(start, tab - start);
        start = tab + 1;
        if (!field.empty())
            fn(field);
    }
}

} // namespace

// ---- reading ---------------------------------------------------------------

namespace {

// common::FormatPriceText of digits, into out: zeros to the width, the
// separator before the decimals, the integer part's leading zeros blank but
// its last digit.
void formatPrice(std::string &out, std::string_view digits, int width, int decimals, char separator)
{
    if (width <= 0) {
        out.assign(digits);
        return;
    }
    const std::size_t places = decimals > 0 ? std::size_t(decimals) : 0;
    std::size_t n = std::max(digits.size(), std::size_t(width));
    if (places > 0)
        n = std::max(n, places + 1);
    const std::size_t integer = n - places;
    const std::size_t zeros = n - digits.size();
    out.resize(n + (places > 0 ? 1 : 0));
    char *p = out.data();
    for (std::size_t i = 0; i < n; ++i)
        p[i < integer ? i : i + 1] = i < zeros ? '0' : digits[i - zeros];
    if (places > 0)
        p[integer] = separator;
    for (std::size_t i = 0; i + 1 < integer && p[i] == '0'; ++i)
        p[i] = ' ';
}

} // namespace

PluRowReader::PluRowReader(const PluContext &ctx) : ctx_(ctx)
{
    for (int b = 0; b < 256; ++b) {
        const orvik::PluParaEntry *e = ctx.Entry(char(b));
        if (e && e->Column > 0) {
            entry_[std::size_t(b)] = e;
            cells_[std::size_t(b)] = CellCount(ctx.series, *e);
        }
    }
    // A code maps alone when it is no kanji lead byte and no double-width
    // mark (127), and its character is none of those either; it is plain
    // when that character gives the code back.
    for (int b = 32; b < 127; ++b) {
        const std::string one(1, char(b));
        if (!ctx.Chars) {
            plain_[std::size_t(b)] = char(b);
            continue;
        }
        if (ctx.Chars->KanjiMode == 1 && b >= ctx.Chars->KanjiLeadMin && b <= ctx.Chars->KanjiLeadMax)
            continue;
        const std::string pc = ctx.EcrToPc(one);
        if (pc.size() != 1 || std::uint8_t(pc[0]) < 32 || std::uint8_t(pc[0]) >= 127 || pc[0] == ctx.Chars->DoubleWidthChar ||
            pc[0] == '?' || ctx.PcToEcr(pc) != one)
            continue;
        plain_[std::size_t(b)] = pc[0];
    }
}

const char *PluRowReader::kanjiPair(std::uint8_t lead, std::uint8_t trail)
{
    const orvik::CharMaps *maps = ctx_.Chars;
    // The double-width mark (127) joins what stands before it: never taken here.
    if (!maps || maps->KanjiMode != 1 || lead == 127 || lead < maps->KanjiLeadMin || lead > maps->KanjiLeadMax ||
        trail < maps->KanjiTrailMin || trail > maps->KanjiTrailMax)
        return nullptr;
    const std::size_t span = std::size_t(maps->KanjiTrailMax - maps->KanjiTrailMin + 1);
    const std::size_t k = std::size_t(lead - maps->KanjiLeadMin) * span + std::size_t(trail - maps->KanjiTrailMin);
    if (kanji_.empty())
        kanji_.resize(std::size_t(maps->KanjiLeadMax - maps->KanjiLeadMin + 1) * span);
    KanjiPair &pair = kanji_[k];
    if (pair.state == 0) {
        // It converts as two PC bytes whose first is no plain character and
        // no double-width mark (so that nothing beside it reads otherwise),
        // and they convert back to it.
        const std::string code{char(lead), char(trail)};
        const std::string pc = ctx_.EcrToPc(code);
        const bool back = pc.size() == 2 && std::uint8_t(pc[0]) >= 0x80 && pc[0] != maps->DoubleWidthChar &&
                          ctx_.PcToEcr(pc) == code;
        pair.state = back ? 1 : 2;
        if (back) {
            pair.pc[0] = pc[0];
            pair.pc[1] = pc[1];
        }
    }
    return pair.state == 1 ? pair.pc : nullptr;
}

// A name field: its cell, and its bytes when the cell would not give them back.
// A name of plain characters and kanji that come back from their PC bytes
// is converted here code by code; any other the character maps convert whole.
template <class Put>
void PluRowReader::readName(char letter, std::string_view bytes, Put &&put, NameBytes *lossy)
{
    scratch_.resize(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (const char pc = plain_[std::uint8_t(bytes[i])]) {
            scratch_[i++] = pc;
            continue;
        }
        const char *two = i + 1 < bytes.size() ? kanjiPair(std::uint8_t(bytes[i]), std::uint8_t(bytes[i + 1])) : nullptr;
        if (!two)
            break;
        scratch_[i] = two[0];
        scratch_[i + 1] = two[1];
        i += 2;
    }
    if (i == bytes.size()) {
        put(0, std::string_view(scratch_));
        return;
    }
    const std::string cell = ctx_.EcrToPc(bytes);
    put(0, std::string_view(cell));
    if (lossy && ctx_.PcToEcr(cell) != bytes)
        lossy->emplace_back(letter, std::string(bytes));
}

template <class Put>
void PluRowReader::readFields(std::string_view data, Put &&put, NameBytes *lossy)
{
    const bool large = ctx_.Large();
    const char sep = ctx_.Separator;
    std::string &s = scratch_;
    std::size_t start = 0;
    while (start < data.size()) {
        // Fields are short: a plain scan beats a library search here.
        std::size_t tab = start;
        while (tab < data.size() && data[tab] != '\t')
            ++tab;
        const std::string_view field = data.substr(start, tab - start);
        start = tab + 1;
        if (field.empty())
            continue;
        const char letter = field[0];
        const orvik::PluParaEntry *e = entry_[std::uint8_t(letter)];
        if (!e)
            continue;
        const std::string_view value = field.substr(1);
        const int cells = cells_[std::uint8_t(letter)];
        const int col = e->Column;
        // Cell k of the field (a field fills at most its own cells).
        auto cell = [&](int k, std::string_view text) {
            if (k < cells && col + k < std::max(ctx_.ColumnCount, 1))
                put(col + k, text);
        };
        auto padded = [&](std::string_view v, int width) -> std::string_view {
            if (int(v.size()) >= width)
                return v;
            s.assign(std::size_t(width) - v.size(), '0');
            s.append(v);
            return s;
        };
        auto price = [&](std::string_view v) -> std::string_view {
            formatPrice(s, v, e->Width, ctx_.PriceDecimals, sep);
            return s;
        };
        // Letters whose value is one text.
        if (large) {
            switch (letter) {
            case 'N':
            case 'n':
                readName(letter, value, cell, lossy);
                continue;
            case 'Q':
                if (value.empty()) {
                    cell(0, {});
                } else {
                    s.assign(1, value[0]);
                    s += sep;
                    s += "000";
                    cell(0, s);
                }
                continue;
            case 'S':
                cell(0, {});   // the stock the job holds is never shown
                continue;
            case 'Z':
                s.clear();
                for (char c : value)
                    if (c != '.' && c != sep)
                        s.push_back(c);
                common::FormatDecimalText(s, e->Count, sep);
                cell(0, s);
                continue;
            case 'g':
                cell(0, padded(value, 4));
                continue;
            default:
                break;
            }
        } else {
            switch (letter) {
            case 'N':
            case 'U':
                readName(letter, value, cell, lossy);
                continue;
            case 'S':
                s.assign(1, '0');
                s += sep;
                s += "000";
                cell(0, s);
                continue;
            default:
                break;
            }
        }
        // Values joined by "/"; an empty part after a final "/" is no value.
        std::size_t from = 0;
        for (int k = 0; from < value.size() && k < cells; ++k) {
            std::size_t slash = from;
            while (slash < value.size() && value[slash] != '/')
                ++slash;
            const std::string_view v = value.substr(from, slash - from);
            from = slash + 1;
            if (!large) {
                cell(k, letter == 'P' ? price(v) : v);
                continue;
            }
            switch (letter) {
            case 'R': case 'A': case 'C': case 'D': case 'I': case 'L': case 'V':
                cell(k, padded(v, e->Width));
                break;
            case 'E': case 'P':
                cell(k, price(v));
                break;
            default:
                cell(k, v);
                break;
            }
        }
    }
}

void PluRowReader::Read(std::string_view data, controls::GridStore &store, int r, NameBytes &lossy)
{
    lossy.clear();
    writer_.Start(store, r, true);
    writer_.Set(0, status::Unchanged);
    readFields(data, [&](int col, std::string_view text) { writer_.Set(col, text); }, &lossy);
    writer_.Finish(store, r);
}

void PluRowReader::ReadNewRow(std::string_view data, controls::GridStore &store, int r, NameBytes &lossy)
{
    lossy.clear();
    writer_.Start(store, r, false);
    writer_.Set(0, status::Unchanged);
    readFields(data, [&](int col, std::string_view text) { writer_.Set(col, text); }, &lossy);
    writer_.Finish(store, r, true);
}

template <class Put>
bool PluRowReader::readField(std::string_view field, Put &&put, NameBytes *lossy)
{
    if (field.empty())
        return false;
    const orvik::PluParaEntry *e = entry_[std::uint8_t(field[0])];
    if (!e)
        return false;
    const int end = std::min(e->Column + cells_[std::uint8_t(field[0])], std::max(ctx_.ColumnCount, 1));
    // The field's cells gathered, then each written once.
    fieldText_.clear();
    fieldCells_.clear();
    readFields(
        field.substr(0, field.find('\t')),
        [&](int col, std::string_view text) {
            fieldCells_.push_back({col, std::uint32_t(fieldText_.size()), std::uint32_t(text.size())});
            fieldText_.append(text);
        },
        lossy);
    const auto valueOf = [&](int col) -> std::optional<std::string_view> {
        for (auto it = fieldCells_.rbegin(); it != fieldCells_.rend(); ++it)
            if (it->col == col)
                return std::string_view(fieldText_).substr(it->at, it->size);
        return std::nullopt;
    };
    for (int c = e->Column; c < end; ++c)
        put(c, valueOf(c).value_or(std::string_view()));
    for (const FieldCell &cell : fieldCells_)
        if (cell.col < e->Column || cell.col >= end)
            put(cell.col, std::string_view(fieldText_).substr(cell.at, cell.size));
    return true;
}

bool PluRowReader::ReadField(std::string_view field, controls::GridStore &store, int r, NameBytes *lossy)
{
    return readField(field, [&](int c, std::string_view text) { store.SetCell(c, r, text); }, lossy);
}

bool PluRowReader::ReadField(std::string_view field, std::vector<std::string_view> &cells, NameBytes *lossy)
{
    return readField(
        field,
        [&](int c, std::string_view text) {
            if (c >= 0 && std::size_t(c) < cells.size())
                cells[std::size_t(c)] = text;
        },
        lossy);
}

bool PluRowReader::Shows(std::string_view data, const controls::GridStore &store, int r, int codeCol,
                         std::string &code, NameBytes &lossy)
{
    lossy.clear();
    code.clear();
    const int columns = std::max(ctx_.ColumnCount, 1);
    shown_.assign(std::size_t(columns), 0);
    // The row's cells at hand, each told from its text with a plain compare
    // (cells are a few bytes: a library call costs more than the bytes).
    rowCells_.assign(std::size_t(columns), std::string_view());
    store.Row(r).Views(rowCells_);
    const auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    // A later field of the same cell stands, as Read leaves it.
    readFields(
        data,
        [&](int col, std::string_view text) {
            shown_[std::size_t(col)] = same(rowCells_[std::size_t(col)], text) ? 1 : -1;
            if (col == codeCol)
                code.assign(text);
        },
        &lossy);
    if (rowCells_[0] != status::Unchanged)
        return false;
    for (int c = 1; c < columns; ++c)
        if (shown_[std::size_t(c)] < 0 || (shown_[std::size_t(c)] == 0 && !rowCells_[std::size_t(c)].empty()))
            return false;
    return true;
}

void PluRowReader::Read(std::string_view data, Row &row)
{
    row.resize(std::size_t(std::max(ctx_.ColumnCount, 1)));
    row[0] = std::string(status::Unchanged);
    readFields(data, [&](int col, std::string_view text) { row[std::size_t(col)].assign(text); }, nullptr);
}

void PluRowReader::ReadLetters(std::string_view data, const std::array<bool, 256> &letters,
                               const std::function<void(int col, std::string_view text)> &put)
{
    // The line's TABs found sixteen bytes at a time; only the fields of the
    // letters asked for are read (each as readFields reads it).
    const auto field = [&](std::size_t begin, std::size_t end) {
        if (end > begin && letters[std::uint8_t(data[begin])])
            readFields(data.substr(begin, end - begin), put, nullptr);
    };
    std::size_t begin = 0, i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= data.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data.data() + i));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tab))); mask; mask &= mask - 1) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            field(begin, at);
            begin = at + 1;
        }
    }
#endif
    for (; i < data.size(); ++i)
        if (data[i] == '\t') {
            field(begin, i);
            begin = i + 1;
        }
    field(begin, data.size());
}

void ReadPluData(const PluContext &ctx, std::string_view data, Row &row)
{
    PluRowReader(ctx).Read(data, row);
}

static bool isNameLetter(const PluContext &ctx, char letter)
{
    return letter == 'N' || (ctx.Large() ? letter == 'n' : letter == 'U');
}

NameBytes LossyNames(const PluContext &ctx, std::string_view data)
{
    NameBytes out;
    forEachField(data, [&](std::string_view field) {
        if (!isNameLetter(ctx, field[0]))
            return;
        const std::string_view bytes = field.substr(1);
        if (ctx.PcToEcr(ctx.EcrToPc(bytes)) != bytes)
            out.emplace_back(field[0], std::string(bytes));
    });
    return out;
}

// The bytes to write for a name cell that shows what the read bytes show,
// give or take trailing blanks (the value check pads a name to its width, a
// workbook may drop them): the read bytes with the cell's trailing blanks.
// nullopt when the cell shows another name.
static std::optional<std::string> keptName(const PluContext &ctx, std::string_view read, std::string_view cell)
{
    auto body = [](std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    const std::string_view readBody = body(read), cellBody = body(cell);
    if (ctx.EcrToPc(readBody) != cellBody)
        return std::nullopt;
    return std::string(readBody) + std::string(cell.substr(cellBody.size()));
}

// ---- writing ---------------------------------------------------------------

namespace {

// ReadAmount's record digits of a price cell appended to out; false, out as
// it was, where the rule refuses the text.
bool appendAmountDigits(std::string &out, std::string_view text, int width, int decimals, char separator)
{
    if (width <= 0 || decimals < 0)
        return false;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // A price of a cell is a few digits: made in a buffer of its own and
    // appended once.
    if (text.size() + std::size_t(decimals) <= 64) {
        char digits[64];
        std::size_t count = 0;
        bool point = false;
        int fraction = 0;
        for (const char c : text) {
            if (c >= '0' && c <= '9') {
                digits[count++] = c;
                fraction += point ? 1 : 0;
            } else if (c == separator && !point) {
                point = true;
            } else {
                return false;
            }
        }
        if (point) {
            if (fraction > decimals)
                return false;
            for (int k = fraction; k < decimals; ++k)
                digits[count++] = '0';
        }
        std::size_t zeros = 0;
        while (zeros < count && digits[zeros] == '0')
            ++zeros;
        if (count - zeros > std::size_t(width))
            return false;
        out.append(std::size_t(width) - (count - zeros), '0');
        out.append(digits + zeros, count - zeros);
        return true;
    }
    const std::size_t start = out.size();
    bool point = false;
    int fraction = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            out.push_back(c);
            fraction += point ? 1 : 0;
        } else if (c == separator && !point) {
            point = true;
        } else {
            out.resize(start);
            return false;
        }
    }
    if (point) {
        if (fraction > decimals) {
            out.resize(start);
            return false;
        }
        out.append(std::size_t(decimals - fraction), '0');
    }
    // The digits without their leading zeros, zeros in front to the width.
    std::size_t zeros = 0;
    while (start + zeros < out.size() && out[start + zeros] == '0')
        ++zeros;
    const std::size_t digits = out.size() - start - zeros;
    if (digits > std::size_t(width)) {
        out.resize(start);
        return false;
    }
    const std::size_t want = std::size_t(width) - digits;
    if (zeros > want)
        out.erase(start, zeros - want);
    else if (zeros < want)
        out.insert(start, want - zeros, '0');
    return true;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
// The characters of a PLU code: the register reads its digits as nibbles.
bool isCodeDigit(char c) { return common::KeyCodeChar(common::KeyKind::Plu, c); }

// common::RightAlignDigits of text appended to out: its digits (those digit
// says are), the last width of them, zeros in front to the width.
void appendRightAligned(std::string &out, std::string_view text, int width, bool (*digit)(char) = isDecimalDigit)
{
    const std::size_t w = std::size_t(std::max(width, 0));
    if (text.size() <= w && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        out.append(w - text.size(), '0');
        out.append(text);
        return;
    }
    std::size_t digits = 0;
    for (const char c : text)
        digits += digit(c) ? 1 : 0;
    if (digits < w)
        out.append(w - digits, '0');
    std::size_t skip = digits > w ? digits - w : 0;
    for (const char c : text) {
        if (!digit(c))
            continue;
        if (skip > 0)
            --skip;
        else
            out.push_back(c);
    }
}

// v with zeros in front to width.
void appendPadded(std::string &out, std::string_view v, int width)
{
    if (int(v.size()) < width)
        out.append(std::size_t(width) - v.size(), '0');
    out.append(v);
}

} // namespace

bool WrittenAsRead(const PluContext &ctx, std::string_view field)
{
    // Digits of the width a price is written in read as the amount they
    // are and write back as they stand: the zeros in front are put back.
    if (!ctx.Large() || field.empty() || (field[0] != 'P' && field[0] != 'E') || ctx.PriceDecimals < 0
        || isDecimalDigit(ctx.Separator))
        return false;
    const orvik::PluParaEntry *e = ctx.Entry(field[0]);
    // The writer writes nine prices of P, one of E, each of a cell of its
    // own that the reader fills.
    const int values = field[0] == 'P' ? 9 : 1;
    if (!e || e->Column <= 0 || e->Width <= 0 || e->Width > 32 || CellCount(ctx.series, *e) < values
        || e->Column + values > ctx.ColumnCount)
        return false;
    const std::size_t width = std::size_t(e->Width);
    std::string_view rest = field.substr(1);
    for (int k = 0; k < values; ++k) {
        if (rest.size() < width || !std::all_of(rest.begin(), rest.begin() + std::ptrdiff_t(width), isDecimalDigit))
            return false;
        rest.remove_prefix(width);
        if (values > 1) {
            if (rest.empty() || rest[0] != '/')
                return false;
            rest.remove_prefix(1);
        }
    }
    return rest.empty();
}

NameEncoder::NameEncoder(const PluContext &ctx) : ctx_(ctx)
{
    // Below 128 only the double-width mark converts with its neighbour (a
    // kanji or double-byte character starts above): every other character
    // is one code of the table, or "?".
    for (int c = 32; c < 127; ++c) {
        if (ctx.Chars && char(c) == ctx.Chars->DoubleWidthChar)
            continue;
        const std::string code = ctx.PcToEcr(std::string(1, char(c)));
        if (code.size() == 1 && code[0] != 0)
            code_[std::size_t(c)] = code[0];
    }
}

void NameEncoder::Append(std::string_view text, std::string &out) const
{
    const std::size_t start = out.size();
    for (const char c : text) {
        const char code = code_[std::uint8_t(c)];
        if (!code) {
            out.resize(start);
            out += ctx_.PcToEcr(text);
            return;
        }
        out.push_back(code);
    }
}

PluRowWriter::PluRowWriter(const PluContext &ctx)
    : ctx_(ctx), prefix_(std::to_string(ctx.RecordCode()) + ":"), names_(ctx)
{
    for (const orvik::PluParaEntry &e : ctx.Fields)
        if (e.Column > 0 && ctx.Entry(e.Letter) == &e)
            fields_.push_back(&e);
}

void PluRowWriter::price(std::string_view cell, int width, std::string &line)
{
    if (appendAmountDigits(line, cell, width, ctx_.PriceDecimals, ctx_.Separator))
        return;
    // A cell the rule refuses (it was never typed through it) keeps the plain conversion.
    std::string s(cell);
    common::UnformatPriceText(s, width, ctx_.Separator);
    line += s;
}

template <class Cell>
bool PluRowWriter::writeLarge(const orvik::PluParaEntry &e, Cell &&cell, std::string &status, std::string &line)
{
    const int col = e.Column;
    const std::string_view v = cell(col);
    switch (e.Letter) {
    case 'R': appendRightAligned(line, v, e.Width, isCodeDigit); return true;
    case 'Z': appendRightAligned(line, v, e.Width); return true;
    case 'N': case 'n': names_.Append(v, line); return true;
    // A number as its finished cell holds it (digits to the field's width,
    // zeros in front), whatever route the value took to the cell.
    case 'L': appendPadded(line, v, e.Width); line += '/'; return true;
    case 'G': line += v; return true;
    case 'H': case 'I': case 'T': case 'V': appendPadded(line, v, e.Width); return true;
    case 'K': appendPadded(line, v, 2); return true;
    case 'A': case 'Y': appendPadded(line, v, e.Width); return true;
    case 'E': price(v, e.Width, line); return true;
    case 'P':
        for (int k = 0; k < 9; ++k) {
            price(cell(col + k), e.Width, line);
            line += '/';
        }
        return true;
    case 'F': case 'J': case 'C': case 'D': {
        const bool flags = e.Letter == 'F' || e.Letter == 'J';
        const int count = flags ? e.Count : 5;
        for (int k = 0; k < count; ++k) {
            appendPadded(line, cell(col + k), flags ? 2 : e.Width);
            line += '/';
        }
        return true;
    }
    case 'Q':
        line += v.substr(0, 1);
        line += "000";
        return true;
    case 'g': appendPadded(line, v, e.Width); return true;
    case 'S':
        if (status::HasStock(status)) {
            std::string s(v);
            const auto sep = s.find(ctx_.Separator);
            if (sep != std::string::npos)
                s.erase(sep, 1);
            appendPadded(line, s, e.Count);
            status = status == status::NameStock ? std::string(status::Name) : std::string(status::Unchanged);
        }
        return true;
    default:
        return false;
    }
}

template <class Cell>
bool PluRowWriter::writeClassic(const orvik::PluParaEntry &e, Cell &&cell, std::string &line)
{
    const int col = e.Column;
    const std::string_view v = cell(col);
    switch (e.Letter) {
    case 'R': line += v; return true;
    // A number as its finished cell holds it (digits to the field's width,
    // zeros in front), whatever route the value took to the cell.
    case 'B': case 'H': case 'M': case 'O': case 'T': appendPadded(line, v, e.Width); return true;
    case 'F':
        for (int k = 0; k < e.Count; ++k) {
            appendPadded(line, cell(col + k), 2);
            line += '/';
        }
        return true;
    case 'L':
        appendPadded(line, v, e.Width);
        line += '/';
        appendPadded(line, cell(col + 1), e.Width);
        return true;
    case 'N': case 'U': names_.Append(v, line); return true;
    case 'P':
        price(v, e.Width, line);
        line += '/';
        price(cell(col + 1), e.Width, line);
        return true;
    case 'S':
        if (v.empty())
            return false;
        line += ClassicStockText(v, ctx_.Separator, ctx_.StockOption1180);
        return true;
    default:
        return false;
    }
}

template <class Cell>
bool PluRowWriter::writeEntry(const orvik::PluParaEntry &e, Cell &&cell, std::string &status, std::string &line,
                              const NameBytes *readNames)
{
    const std::size_t start = line.size();
    line += e.Letter;
    // A name the user left as it was keeps the bytes it was read with.
    std::optional<std::string> kept;
    if (readNames && isNameLetter(ctx_, e.Letter))
        for (const auto &[letter, bytes] : *readNames)
            if (letter == e.Letter && !kept)
                kept = keptName(readCtx_ ? *readCtx_ : ctx_, bytes, cell(e.Column));
    if (kept) {
        line += *kept;
        return true;
    }
    const bool written = ctx_.Large() ? writeLarge(e, cell, status, line) : writeClassic(e, cell, line);
    if (!written)
        line.resize(start);
    return written;
}

template <class Cell>
void PluRowWriter::write(Cell &&cell, std::string &line, std::string *newStatus, const NameBytes *readNames)
{
    std::string status(cell(0));
    line += prefix_;
    bool any = false;
    for (const orvik::PluParaEntry *e : fields_) {
        if (any)
            line += '\t';
        if (writeEntry(*e, cell, status, line, readNames))
            any = true;
        else if (any)
            line.pop_back();
    }
    if (newStatus)
        *newStatus = status;
}

bool PluRowWriter::WriteField(char letter, const std::vector<std::string_view> &cells, std::string &out,
                              const NameBytes *readNames)
{
    const auto cell = [&](int c) {
        return c >= 0 && std::size_t(c) < cells.size() ? cells[std::size_t(c)] : std::string_view();
    };
    for (const orvik::PluParaEntry *e : fields_)
        if (e->Letter == letter) {
            std::string status(cell(0));
            return writeEntry(*e, cell, status, out, readNames);
        }
    return false;
}

NameBytes PluRowWriter::NamesAsRead(const PluContext &readCtx, const controls::GridStore &store, int r,
                                    const NameBytes *lossy)
{
    NameBytes out;
    if (lossy)
        out = *lossy;
    for (const char letter : {'N', readCtx.Large() ? 'n' : 'U'}) {
        const int col = readCtx.ColumnOf(letter);
        if (col <= 0 || col >= store.ColCount())
            continue;
        const std::string_view cell = store.Cell(col, r);
        std::string bytes = readCtx.PcToEcr(cell);
        if (readCtx.EcrToPc(bytes) == cell)
            out.emplace_back(letter, std::move(bytes));
    }
    return out;
}

void PluRowWriter::Write(const controls::GridStore &store, int r, std::string &line, std::string *newStatus,
                         const NameBytes *readNames)
{
    // The row's cells at hand, those past the context's columns left out.
    const controls::RowView cells = store.Row(r);
    cells_.resize(std::size_t(std::min(cells.size(), std::max(ctx_.ColumnCount, 0))));
    cells.Views(cells_);
    write([&](int c) { return c >= 0 && std::size_t(c) < cells_.size() ? cells_[std::size_t(c)] : std::string_view(); },
          line, newStatus, readNames);
}

void PluRowWriter::Write(const Row &row, std::string &line, std::string *newStatus, const NameBytes *readNames)
{
    write([&](int c) { return c >= 0 && std::size_t(c) < row.size() ? std::string_view(row[std::size_t(c)]) : std::string_view(); },
          line, newStatus, readNames);
}

std::string WritePluLine(const PluContext &ctx, const Row &row, std::string *newStatus, const NameBytes *readNames)
{
    std::string line;
    PluRowWriter(ctx).Write(row, line, newStatus, readNames);
    return line;
}

std::string DeletionLine(const PluContext &ctx, std::string_view code)
{
    return std::to_string(ctx.RecordCode()) + ":V" + std::string(code);
}

std::string RamOptionLine(int optionIndex) { return "9901:1/" + std::to_string(optionIndex); }

std::string ClassicStockText(std::string_view cell, char separator, bool option1180)
{
    const std::size_t blank = cell.find(' ');
    std::string text(cell.substr(0, blank));
    if (text.empty())
        return {};
    if (separator != '.')
        std::replace(text.begin(), text.end(), separator, '.');
    // The number with the point left out; a text that reads as none is 0.
    std::string digits;
    bool number = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits.push_back(c);
        else if (c == '.' || (i == 0 && (c == '+' || c == '-')))
            continue;
        else
            number = false;
    }
    if (!number || digits.empty())
        return "0.000";
    if (digits.find_first_not_of('0') == std::string::npos)
        return text;
    const char sign = text[0] == '+' || text[0] == '-' ? text[0] : 0;
    if (option1180) {
        if (sign == '-')
            text[0] = '+';
        else if (sign == '+')
            text[0] = '-';
        return text;
    }
    if (sign == '-')
        return text.substr(1);
    return "-" + text;
}

namespace {

// A caption's register codes laid out: blanks to the width, trailing blanks
// as "`", the double-byte layout with kanji mode 99.
std::string captionLayout(std::string text, int width, int kanjiMode)
{
    if (int(text.size()) < width)
        text.append(std::size_t(width) - text.size(), ' ');
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == ' '; --i)
        text[i - 1] = '`';
    if (kanjiMode == 99 && text.size() >= 2)
        text = CvtKoreanFormat(text);
    return text;
}

} // namespace

std::string CaptionText(const PluContext &ctx, std::string_view name, int width, int kanjiMode)
{
    if (width <= 0)
        return {};
    return captionLayout(ctx.PcToEcr(name.substr(0, std::min<std::size_t>(name.size(), std::size_t(width)))), width,
                         kanjiMode);
}

std::string CaptionText(const NameEncoder &names, std::string_view name, int width, int kanjiMode)
{
    if (width <= 0)
        return {};
    std::string text;
    names.Append(name.substr(0, std::min<std::size_t>(name.size(), std::size_t(width))), text);
    return captionLayout(std::move(text), width, kanjiMode);
}

std::string CvtKoreanFormat(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return i + k < text.size() ? std::uint8_t(text[i + k]) : std::uint8_t(0); };
    while (i < text.size()) {
        const std::uint8_t b1 = byte(0), b2 = byte(1);
        if (b1 < 0xA4 || b2 < 0x40 || i + 1 >= text.size()) {
            out.push_back(char(b1));
            i += 1;
        } else if (i + 4 <= text.size() && byte(2) == 0x7F && (byte(3) == ' ' || byte(3) == '`')) {
            if (out.size() >= 5 && out.size() <= 7)
                out.append(8 - out.size(), ' ');
            out.push_back(char(b1));
            out.push_back(char(b2));
            out.push_back(char(0x7F));
            out.push_back(' ');
            i += 4;
        } else {
            if (out.size() == 7)
                out.push_back(' ');
            out.push_back(char(b1));
            out.push_back(char(b2));
            i += 2;
        }
    }
    return out;
}

} // namespace plu
