#include "editors/plu/core/plucodec.h"

#include "common/services.h"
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

// Values of a "/"-joined field; an empty part after a final "/" is no value.
std::vector<std::string_view> splitValues(std::string_view s)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t slash = s.find('/', start);
        if (slash == std::string_view::npos) {
            parts.push_back(s.substr(start));
            break;
        }
        parts.push_back(s.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string priceCell(const PluContext &ctx, std::string_view digits, int width)
{
    std::string s(digits);
    common::FormatPriceText(s, width, ctx.PriceDecimals, ctx.Separator);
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

void readLarge(const PluContext &ctx, const orvik::PluParaEntry &e, std::string_view value, Row &row)
{
    const int col = e.Column;
    const int cells = CellCount(ctx.series, e);
    auto put = [&](int k, std::string text) {
        if (k < cells && std::size_t(col + k) < row.size())
            row[std::size_t(col + k)] = std::move(text);
    };
    switch (e.Letter) {
    case 'N':
    case 'n':
        put(0, ctx.EcrToPc(value));
        return;
    case 'Q': {
        std::string s;
        if (!value.empty())
            s = std::string(1, value[0]) + ctx.Separator + "000";
        put(0, s);
        return;
    }
    case 'S':
        put(0, "");   // the stock the job holds is never shown
        return;
    case 'Z': {
        std::string s;
        for (char c : value)
            if (c != '.' && c != ctx.Separator)
                s.push_back(c);
        common::FormatDecimalText(s, e.Count, ctx.Separator);
        put(0, s);
        return;
    }
    case 'g':
        put(0, padded(value, 4));
        return;
    default:
        break;
    }
    const std::vector<std::string_view> values = splitValues(value);
    for (int k = 0; k < int(values.size()) && k < cells; ++k) {
        const std::string_view v = values[std::size_t(k)];
        switch (e.Letter) {
        case 'R': case 'A': case 'C': case 'D': case 'I': case 'L': case 'V':
            put(k, padded(v, e.Width));
            break;
        case 'E': case 'P':
            put(k, priceCell(ctx, v, e.Width));
            break;
        default:
            put(k, std::string(v));
            break;
        }
    }
}

void readClassic(const PluContext &ctx, const orvik::PluParaEntry &e, std::string_view value, Row &row)
{
    const int col = e.Column;
    const int cells = CellCount(ctx.series, e);
    auto put = [&](int k, std::string text) {
        if (k < cells && std::size_t(col + k) < row.size())
            row[std::size_t(col + k)] = std::move(text);
    };
    switch (e.Letter) {
    case 'N':
    case 'U':
        put(0, ctx.EcrToPc(value));
        return;
    case 'S':
        put(0, std::string("0") + ctx.Separator + "000");
        return;
    default:
        break;
    }
    const std::vector<std::string_view> values = splitValues(value);
    for (int k = 0; k < int(values.size()) && k < cells; ++k)
        put(k, e.Letter == 'P' ? priceCell(ctx, values[std::size_t(k)], e.Width) : std::string(values[std::size_t(k)]));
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

void ReadPluData(const PluContext &ctx, std::string_view data, Row &row)
{
    row.resize(std::size_t(std::max(ctx.ColumnCount, 1)));
    row[0] = std::string(status::Unchanged);
    forEachField(data, [&](std::string_view field) {
        const orvik::PluParaEntry *e = ctx.Entry(field[0]);
        if (!e || e->Column <= 0)
            return;
        if (ctx.Large())
            readLarge(ctx, *e, field.substr(1), row);
        else
            readClassic(ctx, *e, field.substr(1), row);
    });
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
