/*
 * Edits a tax table held as an exemption, a first tax and rows of type, break and difference, and
 * converts it to and from text records. A decoder gathers the differences and hands them to Build,
 * which derives the breaks as running sums; the encoders write differences, not breaks. The
 * setters check a change against a TaxLimits before storing it, so a refused edit leaves the table
 * as it was. Irregular rows (I) stay ahead of regular ones (R), which lets a record give the split
 * as a mere count. Limits701 and Limits5201 supply the limits that fit their record.
 */
#include "app/core/taxtable.h"

#include "app/core/joblists.h"

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace {

// Digits of a number read as a 32-bit value; anything else counts 0.
int32_t readNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty())
        return 0;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (v > INT32_MAX)
            return 0;
    }
    return int32_t(negative ? -v : v);
}

// Reads width columns from the 1-based column first. Columns past the end read as '0', and a
// character that is no digit of the base counts 0 but keeps its place, so "1x" gives 10.
int32_t columns(std::string_view data, int first, int width, int base = 10)
{
    int32_t v = 0;
    for (int i = 0; i < width; ++i) {
        const size_t at = size_t(first - 1 + i);
        const char c = at < data.size() ? data[at] : '0';
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        v = v * base + d;
    }
    return v;
}

void put(std::string& data, int first, int width, int64_t value, bool hex = false)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, hex ? "%0*llX" : "%0*lld", width, (long long)value);
    std::string s = buf;
    // A value too wide for its field loses its leading digits: 123 in two columns becomes "23".
    s = s.substr(s.size() - size_t(width));   // the last digits
    for (int i = 0; i < width; ++i)
        if (size_t(first - 1 + i) < data.size())
            data[size_t(first - 1 + i)] = s[size_t(i)];
}

}  // namespace

// ---- amount texts ----------------------------------------------------------------

int32_t AmountUnits(std::string_view text, char separator)
{
    // Only the separator is removed and the number of decimals is not looked at: with '.', "1.25"
    // gives 125 but "1.5" gives 15.
    std::string digits;
    for (char c : text)
        if (c != separator)
            digits += c;
    return readNumber(digits);
}

std::string AmountText(int64_t units, int decimals, char separator)
{
    // The sign is taken off first so that the formatter gets digits only; it goes back in front
    // afterwards.
    const std::string s = FormatDecimalText(std::to_string(units < 0 ? -units : units), decimals, separator);
    return units < 0 ? "-" + s : s;
}

std::string IncStr(std::string_view text, int decimals, char separator)
{
    // Widened before adding, so the largest 32-bit amount does not overflow.
    return AmountText(int64_t(AmountUnits(text, separator)) + 1, decimals, separator);
}

std::string AddStr(std::string_view a, std::string_view b, int decimals, char separator)
{
    return AmountText(int64_t(AmountUnits(a, separator)) + AmountUnits(b, separator), decimals, separator);
}

std::string SubStr(std::string_view a, std::string_view b, int decimals, char separator)
{
    return AmountText(int64_t(AmountUnits(a, separator)) - AmountUnits(b, separator), decimals, separator);
}

int32_t SubStrInt(std::string_view a, std::string_view b, char separator)
{
    return AmountUnits(a, separator) - AmountUnits(b, separator);
}

// ---- the table -----------------------------------------------------------------

TaxTable TaxTable::Default(int32_t exemption, int32_t firstTax)
{
    TaxTable t;
    t.Build(exemption, firstTax, {2, 2}, 1);
    return t;
}

void TaxTable::Build(int32_t exemption, int32_t firstTax, const std::vector<int32_t>& diffs, int irregular)
{
    exemption_ = exemption;
    firstTax_ = firstTax;
    rows_.clear();
    for (size_t n = 0; n < diffs.size(); ++n)
        rows_.push_back({int(n) < irregular ? 'I' : 'R', 0, diffs[n]});
    // The rows were stored with break 0; this fills in the real breaks.
    settle(0);
}

void TaxTable::settle(int from)
{
    // Must run upwards, since a row's break builds on the one before it.
    for (int i = from; i < RowCount(); ++i)
        rows_[size_t(i)].Break = PrevBreak(i) + rows_[size_t(i)].Diff;
}

int32_t TaxTable::Lower(int i) const
{
    // A range normally starts one above the previous break; with difference 0 it has no width, so
    // its lower end is its own break.
    return rows_[size_t(i)].Diff == 0 ? rows_[size_t(i)].Break : PrevBreak(i) + 1;
}

int TaxTable::IrregularCount() const
{
    // Stopping at the first R is enough because irregular rows lead the table.
    int n = 0;
    while (n < RowCount() && rows_[size_t(n)].Type == 'I')
        ++n;
    return n;
}

bool TaxTable::diffFits(int32_t diff, const TaxLimits& limits) const
{
    if (diff < 0 || diff > limits.MaxDiff)
        return false;
    // A zero difference is tolerated while the table is off, even under ZeroRefused; SetFirstTax
    // catches it when the table is switched on.
    return !(diff == 0 && limits.ZeroRefused && On());
}

bool TaxTable::SetFirstTax(int32_t value, const TaxLimits& limits)
{
    if (value < 0)
        return false;
    if (value > 0 && !On() && limits.ZeroRefused) {
        // The record could not carry the table switched on.
        if (exemption_ == 0)
            return false;
        for (const TaxRow& r : rows_)
            if (r.Diff == 0)
                return false;
    }
    firstTax_ = value;
    return true;
}

bool TaxTable::SetExemption(int32_t value, const TaxLimits& limits)
{
    if (value < 0 || (value == 0 && limits.ZeroRefused && On()))
        return false;
    exemption_ = value;
    // The differences stay, so the breaks move along with the exemption.
    settle(0);
    return true;
}

// Moves one break and leaves the others in place: the next row's difference takes up the change.
// With a previous break of 10 and breaks 12 and 14, setting 12 to 13 gives differences 3 and 1.
bool TaxTable::SetBreak(int i, int32_t value, const TaxLimits& limits)
{
    if (i < 0 || i >= RowCount())
        return false;
    const int32_t prev = PrevBreak(i);
    const bool last = i == RowCount() - 1;
    const int64_t diff = int64_t(value) - prev;
    if (diff < 0 || diff > INT32_MAX || !diffFits(int32_t(diff), limits))
        return false;
    if (!last) {
        const int64_t nextDiff = int64_t(rows_[size_t(i) + 1].Break) - value;
        if (nextDiff < 0 || !diffFits(int32_t(nextDiff), limits))
            return false;
        // Stored only now, when both differences have passed, so a refusal changes neither row.
        rows_[size_t(i) + 1].Diff = int32_t(nextDiff);
    }
    rows_[size_t(i)].Diff = int32_t(diff);
    rows_[size_t(i)].Break = value;
    return true;
}

bool TaxTable::SetDiff(int i, int32_t value, const TaxLimits& limits)
{
    if (i < 0 || i >= RowCount() || !diffFits(value, limits))
        return false;
    const int64_t candidate = int64_t(PrevBreak(i)) + value;
    if (candidate > INT32_MAX)
        return false;
    // Goes through SetBreak, so the following break stays put and limits the change: after a break
    // of 10, difference 5 is refused if the next break is 14.
    return SetBreak(i, int32_t(candidate), limits);
}

// Returns the type the row really got, which may differ from the one asked for: row 0 stays I, and
// a last row after it stays R.
char TaxTable::SetType(int i, bool irregular)
{
    if (i < 0 || i >= RowCount())
        return 'R';
    const bool last = i == RowCount() - 1;
    if ((irregular && !last) || i == 0) {
        rows_[size_t(i)].Type = 'I';
        for (int r = i - 1; r >= 0 && rows_[size_t(r)].Type == 'R'; --r)
            rows_[size_t(r)].Type = 'I';
        return 'I';
    }
    rows_[size_t(i)].Type = 'R';
    for (int r = i + 1; r < RowCount() && rows_[size_t(r)].Type == 'I'; ++r)
        rows_[size_t(r)].Type = 'R';
    return 'R';
}

bool TaxTable::Add(const TaxLimits& limits)
{
    if (RowCount() >= std::min(limits.MaxRows, 99) || rows_.empty())
        return false;
    const TaxRow& prev = rows_.back();
    // The new row repeats the last difference, so an empty table has nothing to extend.
    const int64_t brk = int64_t(prev.Break) + prev.Diff;
    if (brk > INT32_MAX)
        return false;
    rows_.push_back({'R', int32_t(brk), prev.Diff});
    return true;
}

bool TaxTable::Delete(int i, const TaxLimits& limits, int* current)
{
    if (RowCount() <= 2 || i < 0 || i >= RowCount())
        return false;
    const bool last = i == RowCount() - 1;
    if (!last) {
        // The deleted range joins the next one.
        const int32_t merged = rows_[size_t(i) + 1].Break - PrevBreak(i);
        if (!diffFits(merged, limits))
            return false;
        rows_.erase(rows_.begin() + i);
        // After the erase, i is the former next row. Its break stays and its difference covers
        // both ranges: deleting break 12 between 10 and 14 leaves difference 4.
        rows_[size_t(i)].Diff = merged;
    } else {
        rows_.pop_back();
        --i;
        // The new last row may have been irregular, but the table has to end with a regular one.
        rows_[size_t(i)].Type = 'R';
    }
    if (i == 0)
        rows_[0].Type = 'I';
    if (current)
        *current = i;
    return true;
}

// ---- record 701 ----------------------------------------------------------------

TaxLimits Limits701(int recordSize)
{
    TaxLimits l;
    // The first 26 columns are fixed fields and each row takes two more: a size of 20 gives 40
    // columns and room for 7 rows.
    l.MaxRows = std::clamp((2 * recordSize - 26) / 2, 0, 99);
    l.MaxDiff = 99;
    return l;
}

TaxTable Decode701(std::string_view data)
{
    const int32_t exemption = columns(data, 23, 4);
    // The record holds one less than the number of irregular rows.
    const int irregular = columns(data, 5, 2) + 1;
    const int regular = columns(data, 17, 2);
    const int total = columns(data, 7, 2, 16);
    // An all-zero record has no regular rows, so a table written while off comes back as the
    // default rows with its exemption kept.
    if (irregular < 1 || regular < 1 || total < 1)
        return TaxTable::Default(exemption, 0);
    std::vector<int32_t> diffs;
    for (int n = 1; n <= irregular + regular; ++n)
        diffs.push_back(columns(data, 25 + 2 * n, 2));
    TaxTable t;
    t.Build(exemption, columns(data, 1, 4), diffs, irregular);
    return t;
}

std::string Encode701(const TaxTable& table, int recordSize)
{
    std::string data(size_t(std::max(2 * recordSize, 26)), '0');
    put(data, 23, 4, table.Exemption());
    if (!table.On())
        return data;
    put(data, 1, 4, table.FirstTax());
    int irregular = 0, regular = 0;
    int64_t irregularSum = table.Exemption(), regularSum = 0;
    for (int i = 0; i < table.RowCount(); ++i) {
        // The sums below add this two-digit value, not the full difference, so they agree with the
        // row columns.
        const int32_t written = table.Row(i).Diff % 100;
        put(data, 27 + 2 * i, 2, written);
        if (table.Row(i).Type == 'I') {
            ++irregular;
            irregularSum += written;
        } else {
            ++regular;
            regularSum += written;
        }
    }
    put(data, 5, 2, irregular - 1);
    // Hexadecimal, unlike the regular count: 12 rows are written as 0C.
    put(data, 7, 2, irregular + regular, true);
    put(data, 9, 2, irregular, true);
    put(data, 11, 6, irregularSum);
    put(data, 17, 2, regular);
    put(data, 19, 4, regularSum);
    return data;
}

// ---- records 5201 and 707 ------------------------------------------------------

TaxLimits Limits5201(int bCount)
{
    TaxLimits l;
    // The first B value is the exemption, which leaves one fewer for rows.
    l.MaxRows = std::clamp(bCount - 1, 0, 99);
    l.ZeroRefused = true;
    return l;
}

TaxTable Decode5201(std::string_view data, int32_t firstTax)
{
    std::vector<int32_t> values;
    int k = 0;
    size_t start = 0;
    while (start <= data.size()) {
        size_t end = data.find('\t', start);
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view field = data.substr(start, end - start);
        if (!field.empty() && field.front() == 'B') {
            values.clear();
            std::string_view rest = field.substr(1);
            while (!rest.empty()) {
                const size_t slash = rest.find('/');
                const int32_t v = readNumber(rest.substr(0, slash));
                // Zero ends the list, as unused places are filled with it; "10/2/0/3/" yields only
                // 10 and 2. This is why Limits5201 refuses zeros.
                if (v <= 0)
                    break;
                values.push_back(v);
                if (slash == std::string_view::npos)
                    break;
                rest.remove_prefix(slash + 1);
            }
        } else if (!field.empty() && field.front() == 'R') {
            k = readNumber(field.substr(1));
        }
        start = end + 1;
    }
    const int n = int(values.size());
    const int32_t exemption = n > 0 ? values[0] : 0;
    // R counts the exemption along with the irregular rows: "B10/2/2/0/" with R2 has three values,
    // hence one irregular and one regular row.
    const int irregular = k - 1, regular = n - k;
    if (irregular < 1 || regular < 1)
        return TaxTable::Default(exemption, firstTax);
    TaxTable t;
    t.Build(exemption, firstTax, std::vector<int32_t>(values.begin() + 1, values.end()), irregular);
    return t;
}

std::string Encode5201(const TaxTable& table, int bCount)
{
    std::string data = "B";
    for (int n = 1; n <= bCount; ++n) {
        int32_t v = 0;
        if (n == 1)
            v = table.Exemption();
        else if (table.On() && n - 2 < table.RowCount())
            v = table.Row(n - 2).Diff;
        data += std::to_string(v) + "/";
    }
    data += "\tR" + std::to_string(1 + table.IrregularCount());
    return data;
}

std::string Encode707(const TaxTable& table) { return std::to_string(table.FirstTax()); }

}  // namespace orvik
