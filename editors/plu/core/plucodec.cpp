#include "editors/plu/core/plucodec.h"

#include "common/services.h"
#include "controls/gridstore.h"
#include "app/core/charconv.h"
#include "editors/plu/core/pluamount.h"

#include <algorithm>
#include <optional>

namespace plu {

namespace {

std::string padded(std::string_view v, int width)
{
    std::string s(v);
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

// A price cell as record digits: through the amount rule; a cell the rule
// refuses (it was never typed through it) keeps the plain conversion.
std::string priceDigits(const PluContext &ctx, std::string_view cell, int width)
{
    if (auto a = ReadAmount(cell, width, ctx.PriceDecimals, ctx.Separator))
        return a->Digits;
    std::string s(cell);
    common::UnformatPriceText(s, width, ctx.Separator);
    return s;
}

std::string cellOf(const Row &row, int col)
{
    return col >= 0 && std::size_t(col) < row.size() ? row[std::size_t(col)] : std::string();
}

bool writeLarge(const PluContext &ctx, const orvik::PluParaEntry &e, const Row &row, std::string &status,
                std::string &field)
{
    const int col = e.Column;
    const std::string cell = cellOf(row, col);
    switch (e.Letter) {
    case 'R': {
        std::string s = cell;
        common::RightAlignDigits(s, e.Width);
        field += s;
        return true;
    }
    case 'N': case 'n': field += ctx.PcToEcr(cell); return true;
    case 'L': field += cell + "/"; return true;
    case 'G': case 'H': case 'I': case 'K': case 'T': case 'V': field += cell; return true;
    case 'A': case 'Y': field += cell.empty() ? "0" : cell; return true;
    case 'E': field += priceDigits(ctx, cell, e.Width); return true;
    case 'P':
        for (int k = 0; k < 9; ++k)
            field += priceDigits(ctx, cellOf(row, col + k), e.Width) + "/";
        return true;
    case 'F': case 'J':
        for (int k = 0; k < e.Count; ++k)
            field += cellOf(row, col + k) + "/";
        return true;
    case 'C': case 'D':
        for (int k = 0; k < 5; ++k)
            field += cellOf(row, col + k) + "/";
        return true;
    case 'Q': field += (cell.empty() ? std::string() : cell.substr(0, 1)) + "000"; return true;
    case 'Z': {
        std::string s = cell;
        common::RightAlignDigits(s, e.Width);
        field += s;
        return true;
    }
    case 'g': field += padded(cell, e.Width); return true;
    case 'S':
        if (status::HasStock(status)) {
            std::string s = cell;
            const auto sep = s.find(ctx.Separator);
            if (sep != std::string::npos)
                s.erase(sep, 1);
            field += padded(s, e.Count);
            status = status == status::NameStock ? std::string(status::Name) : std::string(status::Unchanged);
        }
        return true;
    default:
        return false;
    }
}

bool writeClassic(const PluContext &ctx, const orvik::PluParaEntry &e, const Row &row, std::string &field)
{
    const int col = e.Column;
    const std::string cell = cellOf(row, col);
    switch (e.Letter) {
    case 'B': case 'H': case 'M': case 'O': case 'R': case 'T': field += cell; return true;
    case 'F':
        for (int k = 0; k < e.Count; ++k)
            field += cellOf(row, col + k) + "/";
        return true;
    case 'L': field += cell + "/" + cellOf(row, col + 1); return true;
    case 'N': case 'U': field += ctx.PcToEcr(cell); return true;
    case 'P':
        field += priceDigits(ctx, cell, e.Width) + "/" + priceDigits(ctx, cellOf(row, col + 1), e.Width);
        return true;
    case 'S':
        if (cell.empty())
            return false;
        field += ClassicStockText(cell, ctx.Separator, ctx.StockOption1180);
        return true;
    default:
        return false;
    }
}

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

// A name field: its cell, and its bytes when the cell would not give them back.
template <class Put>
void PluRowReader::readName(char letter, std::string_view bytes, Put &&put, NameBytes *lossy)
{
    scratch_.resize(bytes.size());
    std::size_t i = 0;
    for (; i < bytes.size(); ++i) {
        const char pc = plain_[std::uint8_t(bytes[i])];
        if (!pc)
            break;
        scratch_[i] = pc;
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
    store.SetCell(0, r, status::Unchanged);
    readFields(data, [&](int col, std::string_view text) { store.SetCell(col, r, text); }, &lossy);
}

void PluRowReader::Read(std::string_view data, Row &row)
{
    row.resize(std::size_t(std::max(ctx_.ColumnCount, 1)));
    row[0] = std::string(status::Unchanged);
    readFields(data, [&](int col, std::string_view text) { row[std::size_t(col)].assign(text); }, nullptr);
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

std::string WritePluLine(const PluContext &ctx, const Row &row, std::string *newStatus, const NameBytes *readNames)
{
    std::string status = cellOf(row, 0);
    std::string line = std::to_string(ctx.RecordCode()) + ":";
    bool any = false;
    for (const orvik::PluParaEntry &e : ctx.Fields) {
        if (e.Column <= 0 || ctx.Entry(e.Letter) != &e)
            continue;
        std::string field(1, e.Letter);
        // A name the user left as it was keeps the bytes it was read with.
        std::optional<std::string> kept;
        if (readNames && isNameLetter(ctx, e.Letter))
            for (const auto &[letter, bytes] : *readNames)
                if (letter == e.Letter && !kept)
                    kept = keptName(ctx, bytes, cellOf(row, e.Column));
        if (kept) {
            field += *kept;
            line += any ? "\t" + field : field;
            any = true;
            continue;
        }
        const bool written = ctx.Large() ? writeLarge(ctx, e, row, status, field) : writeClassic(ctx, e, row, field);
        if (!written)
            continue;
        if (any)
            line += '\t';
        line += field;
        any = true;
    }
    if (newStatus)
        *newStatus = status;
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

std::string CaptionText(const PluContext &ctx, std::string_view name, int width, int kanjiMode)
{
    if (width <= 0)
        return {};
    std::string text = ctx.PcToEcr(name.substr(0, std::min<std::size_t>(name.size(), std::size_t(width))));
    if (int(text.size()) < width)
        text.append(std::size_t(width) - text.size(), ' ');
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == ' '; --i)
        text[i - 1] = '`';
    if (kanjiMode == 99 && text.size() >= 2)
        text = CvtKoreanFormat(text);
    return text;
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
