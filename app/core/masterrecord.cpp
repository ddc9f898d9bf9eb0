/*
 * Translates master records between their tab-separated data text and editable cells, and holds
 * the text rules for flags, times, attendance and group stock that go with them. MasterColumnPlan
 * marks in the fields' Extra which of them have columns; MasterRowAsRead and WriteMasterData
 * depend on that mark, so the plan is made before either is called. The two readers fill a
 * MasterLine with the cells, a copy of them as read, and the raw text. Writing uses the cells for
 * fields with columns and the raw text for the others, and puts raw bytes back where an untouched
 * cell cannot show them fully.
 */
#include "masterrecord.h"

#include "jobtables.h"
#include "common/services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orvik {

namespace {

// Empty text does not count as digits, so callers may convert or index after this test.
bool isDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A closing slash adds no empty piece, but an empty value in the middle is kept: "1/2/" gives two
// pieces, "1//3" gives three.
std::vector<std::string> splitSlash(std::string_view value)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < value.size()) {
        const size_t slash = value.find('/', start);
        if (slash == std::string_view::npos) {
            out.emplace_back(value.substr(start));
            break;
        }
        out.emplace_back(value.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

// Empty fields between tabs are dropped. The readers rely on this when they take a field's first
// character without testing its length.
std::vector<std::string_view> splitTab(std::string_view data)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= data.size()) {
        const size_t tab = data.find('\t', start);
        const size_t end = tab == std::string_view::npos ? data.size() : tab;
        if (end > start)
            out.push_back(data.substr(start, end - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return out;
}

// A field gets at least one cell even when its Count is 0. Whole starts as true and is cleared
// once Raw no longer stands for the entire field.
MasterLine emptyLine(const TPresetDat& data, const std::vector<ParaField>& fields)
{
    MasterLine line;
    line.RecNo = data.RecNo;
    line.Values.resize(fields.size());
    line.Raw.resize(fields.size());
    line.Present.assign(fields.size(), false);
    line.Whole.assign(fields.size(), true);
    for (size_t i = 0; i < fields.size(); ++i)
        line.Values[i].assign(size_t(std::max(fields[i].Count, 1)), std::string());
    return line;
}

// Runs before the readers copy Values to ReadValues, so a filled-in "00" does not look like an
// edit by the user.
void defaultFlags(MasterLine& line, const std::vector<ParaField>& fields, const std::vector<MasterLetter>& letters)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (const MasterLetter* s = FindMasterLetter(letters, fields[i].Letter); s && s->Codec == MasterCodec::FlagHex)
            for (std::string& v : line.Values[i])
                if (v.empty())
                    v = "00";
}

// Fills field i of line from the text after a field's letter; next is the
// first value not filled yet (a repeated letter goes on from there).
void fillField(MasterLine& line, size_t i, const ParaField& f, const MasterLetter* spec, std::string_view value,
               const MasterCodecContext& ctx, size_t& next)
{
    if (!line.Present[i])
        line.Raw[i] = std::string(value);
    else
        line.Whole[i] = false;  // a repeated letter: Raw holds its first field only
    line.Present[i] = true;
    const MasterLetter plain{f.Letter};
    const MasterLetter& s = spec ? *spec : plain;
    std::vector<std::string> pieces;
    // A single column without slashes takes the value as one piece, so a "/" inside a name does
    // not split it.
    if (MasterSingleColumn(s, f) && !s.Slashed)
        pieces.emplace_back(value);
    else
        pieces = splitSlash(value);
    // Because next carries over, a field with Count 3 read as "1/2" and later as "3" under the
    // same letter ends with the cells 1, 2 and 3.
    for (const std::string& p : pieces) {
        if (next >= line.Values[i].size()) {
            line.Whole[i] = false;  // beyond the field's Count: dropped, so the line is not kept as read
            break;
        }
        line.Values[i][next++] = MasterCellFromValue(s, f, p, ctx);
    }
}

}  // namespace

// The pointer refers into letters and is valid only while that vector lives and is not resized. It
// is nullptr for a letter without an entry.
const MasterLetter* FindMasterLetter(const std::vector<MasterLetter>& letters, char letter)
{
    for (const MasterLetter& l : letters)
        if (l.Letter == letter)
            return &l;
    return nullptr;
}

// For the name codecs and CountDecimals the Count is not taken as a number of values;
// CountDecimals uses it as the number of decimals.
bool MasterSingleColumn(const MasterLetter& spec, const ParaField& field)
{
    return spec.Single || field.Count <= 1 || spec.Codec == MasterCodec::Name || spec.Codec == MasterCodec::NameBare
           || spec.Codec == MasterCodec::CountDecimals;
}

std::string MasterCellFromValue(const MasterLetter& spec, const ParaField& field, std::string_view value,
                                const MasterCodecContext& ctx)
{
    std::string text(value);
    switch (spec.Codec) {
    case MasterCodec::Name:
    case MasterCodec::NameBare: return EcrToPcText(value);
    case MasterCodec::Time: return TimeCellFromValue(value);
    // A separator already in the data is removed first, so the formatter starts from bare digits.
    // The configured separator is looked for before ".", and only one character is removed.
    case MasterCodec::CountDecimals: {
        if (const size_t sep = text.find(ctx.Separator); sep != std::string::npos)
            text.erase(sep, 1);
        else if (const size_t dot = text.find('.'); dot != std::string::npos)
            text.erase(dot, 1);
        common::FormatDecimalText(text, std::max(field.Count, 0), ctx.Separator);
        return text;
    }
    case MasterCodec::Decimals: common::FormatDecimalText(text, spec.Decimals, ctx.Separator); return text;
    case MasterCodec::Price: common::FormatPriceText(text, ctx.PriceWidth, ctx.PriceDecimals, ctx.Separator); return text;
    case MasterCodec::FlagHex: return NormalizeFlagValue(value);
    case MasterCodec::AsRead:
    case MasterCodec::ZeroPad:
    case MasterCodec::ZeroWhenEmpty: break;
    }
    return text;
}

std::string MasterValueFromCell(const MasterLetter& spec, const ParaField& field, std::string_view cell,
                                const MasterCodecContext& ctx)
{
    const int width = field.Width;
    std::string text(cell);
    switch (spec.Codec) {
    // Pads the converted bytes with blanks up to Width, measured after conversion because that is
    // the length stored. A longer name is not cut; NameBare skips the padding.
    case MasterCodec::Name: {
        std::string data = PcToEcrText(cell);
        if (int(data.size()) < width)
            data.append(size_t(width) - data.size(), ' ');
        return data;
    }
    case MasterCodec::NameBare: return PcToEcrText(cell);
    case MasterCodec::Time: return TimeValueFromCell(cell);
    case MasterCodec::Decimals: common::RightAlignDigits(text, std::max(width + spec.WidthAdjust, 0)); return text;
    case MasterCodec::CountDecimals: {
        // The digits of the cell with Count decimals ("12.5" with 2: "1250").
        std::string whole = text, fraction;
        size_t sep = text.find(ctx.Separator);
        if (sep == std::string::npos)
            sep = text.find('.');
        if (sep != std::string::npos) {
            whole = text.substr(0, sep);
            fraction = text.substr(sep + 1);
        }
        // The resize both pads and cuts the fraction: with a Count of 2, "12.345" gives "1234",
        // without rounding, and "7" gives "700".
        const size_t decimals = size_t(std::max(field.Count, 0));
        fraction.resize(decimals, '0');
        text = whole + fraction;
        common::RightAlignDigits(text, std::max(width, 0));
        return text;
    }
    case MasterCodec::Price: common::RightAlignDigits(text, std::max(width, 0)); return text;
    case MasterCodec::ZeroWhenEmpty: return text.empty() ? std::string("0") : text;
    case MasterCodec::AsRead:
    case MasterCodec::ZeroPad:
    case MasterCodec::FlagHex: break;
    }
    return text;
}

// The largest amount the field's digits can hold, or nullopt for a codec without a numeric limit.
// A Price of Width 6 with 2 decimals gives 999999 / 100, which is 9999.99.
std::optional<double> MasterDigitsLimit(const MasterLetter& spec, const ParaField& field,
                                        const MasterCodecContext& ctx)
{
    int digits = field.Width, decimals = 0;
    switch (spec.Codec) {
    case MasterCodec::Decimals:
        digits += spec.WidthAdjust;
        decimals = spec.Decimals;
        break;
    case MasterCodec::Price: decimals = ctx.PriceDecimals; break;
    case MasterCodec::CountDecimals: decimals = field.Count; break;
    default: return std::nullopt;
    }
    // Both numbers are exact in a double, so the quotient is the nearest
    // double to the decimal text ("0.999999" reads as the same value).
    auto power = [](int n) {
        // The clamp to 15 keeps the power and the power less one exact in a double. A negative
        // digit count acts as 0, which makes the limit 0.
        double p = 1;
        for (int i = std::clamp(n, 0, 15); i > 0; --i)
            p *= 10;
        return p;
    };
    return (power(digits) - 1) / power(decimals);
}

// Only lengthens: "7" at width 4 becomes "0007", and text at or above the width is returned as it
// is.
std::string ZeroPadDigits(std::string_view text, int width)
{
    std::string s(text);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

// Empty text or any character that is not a hex digit gives "00". Otherwise "a" becomes "0A", and
// a longer value such as "1ff" keeps its length as "1FF".
std::string NormalizeFlagValue(std::string_view value)
{
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return common::HexDigitValue(c) >= 0; }))
        return "00";
    std::string s(value);
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (s.size() < 2)
        s.insert(0, 2 - s.size(), '0');
    return s;
}

std::string ClampLevelText(std::string_view text, int maximum)
{
    // Text that is not purely digits is returned as it stands, and so is a number within the
    // limit, leading zeros included. With a maximum of 20, "007" stays "007" and "025" becomes
    // "20".
    if (isDigits(text)) {
        size_t i = 0;
        while (i + 1 < text.size() && text[i] == '0')
            ++i;
        // More than two significant digits count as above the maximum before std::stoi is reached,
        // so a very long entry cannot make it throw.
        if (text.size() - i > 2 || std::stoi(std::string(text.substr(i))) > maximum)
            return std::to_string(maximum);
    }
    return std::string(text);
}

// ---- the column plan -----------------------------------------------------------

std::vector<MasterColumn> MasterColumnPlan(std::vector<ParaField>& fields, std::string_view order,
                                           const std::vector<MasterLetter>& letters)
{
    // Clearing Extra first lets the plan be made again with another order; a field left out this
    // time must not keep its former column.
    std::vector<MasterColumn> plan;
    for (ParaField& f : fields)
        f.Extra = -1;
    for (char letter : order) {
        const MasterLetter* spec = FindMasterLetter(letters, letter);
        if (!spec)
            continue;
        for (size_t i = 0; i < fields.size(); ++i) {
            ParaField& f = fields[i];
            if (f.Letter != letter)
                continue;
            if (f.Extra >= 0)
                break;  // a letter named twice keeps its first columns
            // Extra counts columns from 1, so the field's first column is plan[Extra - 1]. If a
            // single-column field is followed by one with three values, they get 1 and 2, and the
            // next field gets 5.
            f.Extra = int(plan.size()) + 1;
            const int count = MasterSingleColumn(*spec, f) ? 1 : std::max(f.Count, 1);
            for (int v = 1; v <= count; ++v) {
                // The value number runs from 1 in a field of several columns and is 0 for a lone
                // column.
                MasterColumn c{int(i), letter, count > 1 ? v : 0, spec->HeadingItem, spec->Heading, spec->Align,
                               spec->HeadingForm};
                // ItemPerValue gives the columns consecutive heading items: with HeadingItem 40
                // and three values they are 40, 41 and 42. The items then tell the columns apart,
                // so no number is added.
                if (spec->Headings == MasterLetter::Numbering::ItemPerValue) {
                    c.HeadingItem += v - 1;
                    c.Numbered = false;
                } else if (spec->Headings == MasterLetter::Numbering::None) {
                    c.Numbered = false;
                }
                plan.push_back(c);
            }
            // Only the first field with the letter gets columns. A later field with the same
            // letter keeps Extra at -1.
            break;
        }
    }
    return plan;
}

// ---- record lines --------------------------------------------------------------

MasterLine ReadMasterLine(const TPresetDat& data, const std::vector<ParaField>& fields,
                          const std::vector<MasterLetter>& letters, const MasterCodecContext& ctx)
{
    // Fields are matched by letter, so their order in the data does not matter. One next counter
    // per layout field lets a repeated letter continue behind the values already filled.
    MasterLine line = emptyLine(data, fields);
    std::vector<size_t> next(fields.size(), 0);
    for (std::string_view field : splitTab(data.Data)) {
        const char letter = field[0];
        if (letter < 'A' || letter > 'Z')
            continue;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].Letter != letter)
                continue;
            fillField(line, i, fields[i], FindMasterLetter(letters, letter), field.substr(1), ctx, next[i]);
            break;
        }
    }
    defaultFlags(line, fields, letters);
    line.ReadValues = line.Values;
    line.Data = data.Data;
    return line;
}

// Matches fields by their place in the data, not by their letter: the first character of a part is
// cut off without being compared. Empty parts are already gone, so they do not count as places.
MasterLine ReadMasterLineByPosition(const TPresetDat& data, const std::vector<ParaField>& fields,
                                    const std::vector<MasterLetter>& letters, const MasterCodecContext& ctx)
{
    MasterLine line = emptyLine(data, fields);
    const std::vector<std::string_view> parts = splitTab(data.Data);
    for (size_t i = 0; i < fields.size() && i < parts.size(); ++i) {
        // A layout field receives at most one part here, so the counter starts again for each.
        size_t next = 0;
        fillField(line, i, fields[i], FindMasterLetter(letters, fields[i].Letter), parts[i].substr(1), ctx, next);
    }
    // Fields beyond the layout's are not written back: such a line is not
    // written as read.
    if (parts.size() > fields.size() && !fields.empty())
        line.Whole.back() = false;
    defaultFlags(line, fields, letters);
    line.ReadValues = line.Values;
    line.Data = data.Data;
    return line;
}

// Tells whether the row still stands for what was read, so that its original text can be used. The
// tests follow the same precedence as WriteMasterData: override first, then cells, then raw text.
// A change to one usually needs the same change in the other.
bool MasterRowAsRead(const std::vector<ParaField>& fields, const std::vector<MasterLetter>& letters,
                     const MasterLine& line, const std::vector<MasterFieldOverride>* overrides)
{
    // A line not built for these fields, such as one with empty vectors, counts as changed and is
    // not indexed.
    if (line.ReadValues.size() != fields.size() || line.Values.size() != fields.size()
        || line.Raw.size() != fields.size() || line.Present.size() != fields.size() || line.Whole.size() != fields.size())
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (line.Present[i] && !line.Whole[i])
            return false;
        const MasterFieldOverride* over = overrides && i < overrides->size() ? &(*overrides)[i] : nullptr;
        // Leaving out a field that was absent changes nothing; leaving out one that was read does.
        if (over && over->How == MasterFieldOverride::Omit) {
            if (line.Present[i])
                return false;
        } else if (over && over->How == MasterFieldOverride::Text) {
            if (!line.Present[i] || over->Value != line.Raw[i])
                return false;
        } else if (fields[i].Extra >= 0 && FindMasterLetter(letters, fields[i].Letter)) {
            // A field with columns that was absent from the data also counts as a change, because
            // WriteMasterData would add it from its cells.
            if (!line.Present[i] || line.Values[i] != line.ReadValues[i])
                return false;
        }
    }
    return true;
}

// For each layout field the first source that applies wins: an Omit or Text override, the cells
// when the field has columns, or the raw text as read. A field with none of these is left out.
// Output follows the layout's order.
std::string WriteMasterData(const std::vector<ParaField>& fields, const std::vector<MasterLetter>& letters,
                            const MasterLine& line, const MasterCodecContext& ctx,
                            const std::vector<MasterFieldOverride>* overrides)
{
    std::string out;
    bool first = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        const ParaField& f = fields[i];
        const MasterLetter* spec = FindMasterLetter(letters, f.Letter);
        const MasterFieldOverride* over = overrides && i < overrides->size() ? &(*overrides)[i] : nullptr;
        std::string text;
        if (over && over->How == MasterFieldOverride::Omit) {
            continue;
        } else if (over && over->How == MasterFieldOverride::Text) {
            text = over->Value;
        } else if (spec && f.Extra >= 0 && i < line.Values.size()) {
            const std::vector<std::string>& values = line.Values[i];
            if (MasterSingleColumn(*spec, f) && !spec->Slashed) {
                const std::string cell = values.empty() ? std::string() : values[0];
                text = MasterValueFromCell(*spec, f, cell, ctx);
                // A name left as it was keeps its bytes: codes the character
                // table lacks ("?" in the cell), and its length as read (a
                // change of another field of the row does not pad it).
                const bool name = spec->Codec == MasterCodec::Name || spec->Codec == MasterCodec::NameBare;
                const bool present = i < line.Present.size() && line.Present[i];
                if (name && present && i < line.ReadValues.size() && i < line.Whole.size() && line.Whole[i]
                    && values == line.ReadValues[i]) {
                    text = line.Raw[i];
                } else if (name && present && PcToEcrText(EcrToPcText(line.Raw[i])) != line.Raw[i]
                    && EcrToPcText(line.Raw[i]) == cell) {
                    text = line.Raw[i];
                    if (spec->Codec == MasterCodec::Name && int(text.size()) < f.Width)
                        text.append(size_t(f.Width) - text.size(), ' ');
                }
            } else {
                // A time whose cell still shows what was read keeps its bytes
                // as read: the seconds the cell does not show.
                const bool read = spec->Codec == MasterCodec::Time && i < line.Present.size() && line.Present[i]
                                  && i < line.Whole.size() && line.Whole[i] && i < line.ReadValues.size()
                                  && i < line.Raw.size();
                const std::vector<std::string> pieces = read ? splitSlash(line.Raw[i]) : std::vector<std::string>();
                for (size_t k = 0; k < values.size(); ++k) {
                    // Decided value by value: with "093015/100000/" read and only the second cell
                    // changed to "10:05", the result is "093015/100500/". For other codecs pieces
                    // is empty, so their cells are always converted.
                    const bool asRead = k < pieces.size() && k < line.ReadValues[i].size() && values[k] == line.ReadValues[i][k];
                    text += asRead ? pieces[k] : MasterValueFromCell(*spec, f, values[k], ctx);
                    if (spec->Slashed)
                        text += '/';
                }
            }
        } else if (i < line.Present.size() && line.Present[i]) {
            text = line.Raw[i];
        } else {
            continue;
        }
        // Omitted and absent fields have already left through continue, so no stray tab is written
        // for them.
        if (!first)
            out += '\t';
        first = false;
        out += f.Letter;
        out += text;
    }
    return out;
}

// The code is padded to four digits, the record number is not: code 603 and record 12 give
// "0603:12/" followed by the data.
std::string MasterRecordLine(int code, int recNo, std::string_view data)
{
    return ZeroPadDigits(std::to_string(code), 4) + ":" + std::to_string(recNo) + "/" + std::string(data);
}

// ---- flags ---------------------------------------------------------------------

FlagTexts MasterFlagTexts(const std::vector<std::string>& section, int tab, bool lowerFirst)
{
    // Items start as "a." to "h.", so a tab below 1 or beyond the section still gives usable
    // captions, with Found left unset.
    FlagTexts t;
    for (int k = 0; k < 8; ++k)
        t.Items[size_t(k)] = std::string(1, char('a' + k)) + ".";
    if (tab < 1)
        return t;
    // A group is nine lines, a title and eight items, and tab counts from 1: tab 2 starts at index
    // 9.
    const size_t first = size_t(tab - 1) * 9;
    if (first >= section.size())
        return t;
    t.Found = true;
    t.Title = StripComment(section[first]);
    t.Hint = t.Title + "\r\n";
    for (size_t k = 0; k < 8; ++k) {
        // A group cut short by the end of the section reads as empty lines, which become bare
        // letters below.
        std::string line = first + 1 + k < section.size() ? section[first + 1 + k] : std::string();
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n' || line.back() == '\t'))
            line.pop_back();
        std::string item;
        if (line.empty())
            item = std::string(1, char('a' + k)) + ".";
        else if (line[0] >= 'a' && line[0] <= 'h')
            item = line;
        else
            item = std::string(1, char(std::tolower(static_cast<unsigned char>(line[0])))) + ".";
        if (lowerFirst && !item.empty())
            item[0] = char(std::tolower(static_cast<unsigned char>(item[0])));
        // A flag can be ticked only when something other than blanks follows the first two
        // characters: "a.Void" qualifies, "b." does not.
        t.Tickable[k] = item.size() > 2 && item.find_first_not_of(' ', 2) != std::string::npos;
        t.Items[k] = item;
        t.Hint += item + "\r\n";
    }
    return t;
}

uint8_t FlagByteOf(std::string_view cell)
{
    // The last two digits: a flag record of two bytes shows its low byte.
    int v = 0;
    // Masking at each digit keeps the value small for text of any length. "1FF" goes through 01
    // and 1F to FF; a character that is not hex makes the whole result 0.
    for (char c : cell) {
        const int d = common::HexDigitValue(c);
        if (d < 0)
            return 0;
        v = (v * 16 + d) & 0xFF;
    }
    return uint8_t(v);
}

// Digits ahead of the last two are kept, so "12A0" keeps its "12" when the low byte changes. Text
// of up to two characters, or not hex, is replaced entirely.
std::string WithFlagByte(std::string_view cell, uint8_t byte)
{
    const std::string low = common::ByteToHexText(byte);
    const bool hex = std::all_of(cell.begin(), cell.end(), [](char c) { return common::HexDigitValue(c) >= 0; });
    if (!hex || cell.size() <= 2)
        return low;
    return std::string(cell.substr(0, cell.size() - 2)) + low;
}

// Item 0 is the highest bit, 0x80, and item 7 the lowest. A bit that cannot be ticked is carried
// over from old: with old 0x81, and only item 0 tickable and now unchecked, the result is 0x01.
uint8_t RebuildFlagByte(uint8_t old, const std::array<bool, 8>& checked, const std::array<bool, 8>& tickable)
{
    uint8_t v = 0;
    for (int k = 0; k < 8; ++k) {
        const uint8_t bit = uint8_t(0x80 >> k);
        const bool on = tickable[size_t(k)] ? checked[size_t(k)] : (old & bit) != 0;
        if (on)
            v |= bit;
    }
    return v;
}

// ---- flag tables -----------------------------------------------------------------

namespace {

std::string rtrimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t'))
        s.pop_back();
    return s;
}

// Trailing blanks are removed first, so "a." followed by spaces is still a line without text.
bool validBitLine(const std::string& line)
{
    const std::string t = rtrimmed(line);
    return !t.empty() && t[0] >= 'a' && t[0] <= 'h' && t.size() > 2;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 0x7F may be as char.
std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::vector<FlagRow> FlagTableRows(const std::vector<std::string>& section, bool hideInvalid)
{
    std::vector<FlagRow> rows;
    int n = 0;
    for (size_t first = 0; first < section.size(); first += 9) {
        // Hidden groups are counted too, so a row's number still leads to its lines in the
        // section: with group 2 hidden, the rows are numbered 1 and 3.
        ++n;
        bool shown = !hideInvalid;
        // One valid item line is enough to show the group. The size test ends the search early in
        // a short last group.
        for (size_t k = 1; k <= 8 && !shown && first + k < section.size(); ++k)
            shown = validBitLine(section[first + k]);
        if (shown)
            rows.push_back({n, StripComment(section[first])});
    }
    return rows;
}

FlagTexts FlagTableTexts(const std::vector<std::string>& section, int n, bool lowerFirst)
{
    FlagTexts t;
    t.Items.fill(std::string());
    // A number below 1 is sent past the end of the section, so the length test that follows
    // rejects it as well.
    const size_t first = n >= 1 ? size_t(n - 1) * 9 : section.size();
    if (first + 8 >= section.size())
        return t;  // a short group: eight empty items
    t.Found = true;
    t.Title = StripComment(section[first]);
    t.Hint = t.Title;
    for (size_t k = 0; k < 8; ++k) {
        std::string item = section[first + 1 + k];
        if (lowerFirst && !item.empty())
            item[0] = char(std::tolower(static_cast<unsigned char>(item[0])));
        // Only the tickable test uses the trimmed text; Items and Hint keep the line's trailing
        // blanks.
        const std::string trimmed = rtrimmed(item);
        t.Tickable[k] = trimmed.size() > 2;
        t.Items[k] = item;
        t.Hint += "\r\n" + item;
    }
    return t;
}

// Searches the groups listed in rows from the current place, without wrapping round. Position 0 is
// a group's title and 1 to 8 are its items. hitRow is an index into rows, not a group number, and
// both hit values stay untouched when nothing is found.
bool FlagTableFind(const std::vector<std::string>& section, const std::vector<int>& rows, int current, int item,
                   std::string_view text, bool matchCase, bool forward, int& hitRow, int& hitPos)
{
    if (text.empty() || rows.empty() || current < 0 || current >= int(rows.size()))
        return false;
    const std::string wanted = matchCase ? std::string(text) : lowered(text);
    auto matches = [&](int row, int pos) {
        const int n = rows[size_t(row)];
        if (n < 1 || pos < 0 || pos > 8)
            return false;
        const size_t line = size_t(n - 1) * 9 + size_t(pos);
        if (line >= section.size())
            return false;
        const std::string& l = section[line];
        return (matchCase ? l : lowered(l)).find(wanted) != std::string::npos;
    };
    if (forward) {
        // item counts from 0, so the current item is at position item + 1. The search begins one
        // beyond it in either direction: for item 2, at position 4 going forward and at position 2
        // going back.
        for (int row = current; row < int(rows.size()); ++row)
            for (int pos = row == current ? item + 2 : 0; pos <= 8; ++pos)
                if (matches(row, pos)) {
                    hitRow = row;
                    hitPos = pos;
                    return true;
                }
    } else {
        for (int row = current; row >= 0; --row)
            for (int pos = row == current ? item : 8; pos >= 0; --pos)
                if (matches(row, pos)) {
                    hitRow = row;
                    hitPos = pos;
                    return true;
                }
    }
    return false;
}

// ---- group stock ------------------------------------------------------------------

std::string GroupStockValue(std::string_view cell, int count, bool largeSeries, char separator)
{
    std::string v(cell);
    std::string t = v;
    // When another separator is configured but does not occur in the cell, a "." is accepted in
    // its place.
    size_t sep = t.find(separator);
    if (sep == std::string::npos && separator != '.')
        sep = t.find('.');
    if (sep != std::string::npos)
        t.erase(sep, 1);
    const std::optional<int> n = common::DecimalValue(t, true);
    // The large series stores bare digits: "12.5" with a count of 6 gives "000125". A cell that is
    // zero or not a number is returned as typed.
    if (largeSeries) {
        if (!n || *n == 0)
            return v;
        if (int(t.size()) < count)
            t.insert(0, size_t(count) - t.size(), '0');
        return t;
    }
    // The file always takes "." whatever the separator typed.
    for (char& c : v)
        if (c == separator)
            c = '.';
    if (!n || *n == 0)
        return v;
    // The stored sign is the reverse of the shown one: "3" becomes "-3", "-3" becomes "+3" and
    // "+3" becomes "-3".
    if (!v.empty() && v[0] == '-')
        v[0] = '+';
    else if (!v.empty() && v[0] == '+')
        v[0] = '-';
    else
        v.insert(0, 1, '-');
    return v;
}

// ---- times and attendance ---------------------------------------------------------

void FixOverTimeText(std::string& text, int& caretPos)
{
    const size_t sep = text.find(':');
    const int p = sep == std::string::npos ? 0 : int(sep) + 1;  // counted from 1
    if (p > 0 && p < caretPos && sep >= 2) {
        // Minutes typed: the hours stay as they are, whatever their value.
        const std::string hours = text.substr(0, sep);
        // The hours are replaced by "00" while FixTimeText works on the minutes, so it never sees
        // the real ones. For "123:4" with the caret at 5 it gets "00:4" and caret 4; afterwards
        // hours and caret offset are put back.
        std::string rest = "00" + text.substr(sep);
        int caret = caretPos - int(sep) + 2;
        FixTimeText(rest, caret, ':');
        text = hours + rest.substr(2);
        caretPos = caret + int(sep) - 2;
    } else if (p > 3) {
        text.erase(sep - 1, 1);  // a third hour digit: overwrite typing
    } else if (p == 2) {
        // The gap is filled behind the remaining digit, so "1:30" becomes "10:30".
        text.insert(1, 1, '0');  // an hour digit deleted
    }
    // The text may have become shorter above, so the caret is brought into range before it is used
    // as an index.
    caretPos = std::clamp(caretPos, 0, int(text.size()));
    if (caretPos > 0 && text[size_t(caretPos - 1)] == ':')
        ++caretPos;
    caretPos = std::min(caretPos, int(text.size()));
}

// Shows hours and minutes only: "093015" becomes "09:30". A value of fewer than four characters is
// shown as it is.
std::string TimeCellFromValue(std::string_view value)
{
    if (value.size() < 4)
        return std::string(value);
    return std::string(value.substr(0, 2)) + ":" + std::string(value.substr(2, 2));
}

// The cell has no seconds, so "09:30" becomes "093000". WriteMasterData avoids this call for an
// untouched time to keep the seconds read.
std::string TimeValueFromCell(std::string_view cell)
{
    std::string s(cell);
    if (const size_t sep = s.find(':'); sep != std::string::npos)
        s.erase(sep, 1);
    return s + "00";
}

bool AttendDate(std::string_view v, int& year, int& month, int& day)
{
    if (v.size() != 6 || !isDigits(v))
        return false;
    const int yy = (v[0] - '0') * 10 + (v[1] - '0');
    // Two-digit years below 80 belong to the 2000s and the others to the 1900s: "79" is 2079, "80"
    // is 1980.
    year = yy < 80 ? 2000 + yy : 1900 + yy;
    month = (v[2] - '0') * 10 + (v[3] - '0');
    day = (v[4] - '0') * 10 + (v[5] - '0');
    // With six digits the outputs are set even when the result is false; with other input they are
    // left alone.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool AttendSpanValid(long long seconds)
{
    // Both ends are excluded: zero fails, and so does exactly 99 hours 59 minutes (359940
    // seconds), while 359939 passes.
    return seconds > 0 && seconds < (99LL * 60 + 59) * 60;
}

std::string AttendStatusEdited(std::string_view status)
{
    int v = 0;
    bool hex = !status.empty();
    for (char c : status) {
        const int d = common::HexDigitValue(c);
        // The size test comes before the multiplication, so v stays within an int. A longer number
        // is treated like text that is not hex.
        if (d < 0 || v > 0xFFFFFF) {
            hex = false;
            break;
        }
        v = v * 16 + d;
    }
    if (!hex)
        v = 0;
    // Sets the lowest bit and keeps the others: "10" becomes "11", while an empty or unreadable
    // status becomes "01".
    v |= 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", unsigned(v));
    return buf;
}

// ---- name lists ------------------------------------------------------------------

std::vector<std::string> NameListByRecord(const std::vector<std::pair<int, std::string>>& entries)
{
    // The index is the record number, so place 0 holds a line of dashes that belongs to no record.
    std::vector<std::string> list{"----------"};
    for (const auto& [no, name] : entries) {
        // The upper bound also limits the list's size, since one large number would make it grow
        // that far.
        if (no < 1 || no > 1000000)
            continue;
        // Numbers in between get empty names: records 1 and 3 give four entries with entry 2
        // empty. When a number occurs twice, the later name stays.
        if (list.size() <= size_t(no))
            list.resize(size_t(no) + 1);
        list[size_t(no)] = name;
    }
    return list;
}

} // namespace orvik
