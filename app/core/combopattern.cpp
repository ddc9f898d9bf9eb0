/*
 * Expands PLU code patterns with "x" wildcards into codes to look up, and collects keypad input
 * into such a pattern. Codes are stored and sought by their CodeKey, so differing widths still
 * match; PluCodeIndex must be built before SearchPattern can find anything in it. SearchPattern
 * steps through digit strings until Find hits. ComboRangeEntry works without the index: Press
 * edits the entry and has explain rebuild the lines describing its range.
 */
#include "app/core/combopattern.h"

#include <algorithm>

namespace orvik {

namespace {

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// value + step as a digit string (digits only).
std::string addTo(std::string_view digits, int step)
{
    // Adding on the text keeps leading zeros and cannot overflow on long codes: "095" + 10 makes
    // 15 at the last digit, keeps 5 and carries 1, giving "105". A carry left at the front
    // lengthens the code, so "99" + 1 is "100".
    std::string s(digits);
    int carry = step;
    for (size_t i = s.size(); i-- > 0 && carry > 0;) {
        const int d = (s[i] - '0') + carry;
        s[i] = char('0' + d % 10);
        carry = d / 10;
    }
    if (carry > 0)
        s.insert(0, std::to_string(carry));
    return s;
}

} // namespace

std::string CodeKey(std::string_view code)
{
    if (!allDigits(code))
        return std::string(code);
    const size_t first = code.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(code.substr(first));
}

std::string FillCode(std::string_view code, int width)
{
    std::string s(code);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

void PluCodeIndex::Build(const std::vector<std::string>& codes)
{
    map_.clear();
    map_.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        map_.emplace(CodeKey(codes[i]), int(i));
}

int PluCodeIndex::Find(std::string_view code) const
{
    const auto it = map_.find(CodeKey(code));
    return it == map_.end() ? -1 : it->second;
}

PatternMatch SearchPattern(std::string_view pattern, int width, const PluCodeIndex& index)
{
    const std::string filled = FillCode(pattern, width);
    const size_t x = filled.find('x');
    const bool two = filled.find("xx") != std::string::npos;
    const int steps = two ? 100 : x != std::string::npos ? 10 : 1;
    // At width 5, "12x" runs from 00120 to 00129 by 1, and "1x5" runs 00105, 00115 up to 00195 by
    // 10.
    const int step = two || (x != std::string::npos && x + 1 == filled.size()) ? 1 : 10;
    std::string candidate = filled;
    std::replace(candidate.begin(), candidate.end(), 'x', '0');
    candidate = FillCode(candidate, width);
    PatternMatch m;
    for (int i = 0; i < steps; ++i) {
        // The covered codes in order; code 0 is no PLU and is passed over.
        if (allDigits(candidate) && CodeKey(candidate) == "0") {
            // Skipping zero uses up one pass, so a lone "x" tries 1 to 9 and does not run on to
            // 10.
            candidate = FillCode(addTo(candidate, step), width);
            continue;
        }
        ++m.Steps;
        if (index.Find(candidate) >= 0) {
            m.Found = true;
            m.Code = candidate;
            return m;
        }
        // Text with other characters is tried once as it stands, since addTo can only count in
        // digits.
        if (!allDigits(candidate))
            break;
        candidate = FillCode(addTo(candidate, step), width);
    }
    return m;
}

// ---- the range keypad --------------------------------------------------------------

void ComboRangeEntry::Clear()
{
    entry_.clear();
    view_ = View{};
}

bool ComboRangeEntry::Press(std::string_view key)
{
    view_ = View{};
    const size_t x = entry_.find('x');
    // "xx", or "x" and one digit, completes a pattern. The view is already reset here, so a
    // refused key blanks the explanation but keeps the entry.
    if (entry_.find("xx") != std::string::npos || (entry_.size() > 1 && x != std::string::npos && x + 2 == entry_.size()))
        return false;
    std::string k(key);
    if (!entry_.empty() && x != std::string::npos && x + 1 == entry_.size() && (k == "00" || k == "000"))
        k = "0";
    // A key goes in whole or not at all: after 14 characters "00" still fits, "000" does not.
    const bool taken = int(entry_.size()) < kMaxLength + 1 - int(k.size());
    if (taken)
        entry_ += k;
    explain();
    return taken;
}

void ComboRangeEntry::explain()
{
    view_ = View{};
    const std::string& e = entry_;
    const size_t x = e.find('x');
    if (x == std::string::npos) {
        view_.Line1 = "PLU Code " + e;
        return;
    }
    const std::string p = e.substr(0, x);
    // Code 0 is no PLU, so after a prefix of zeros the range starts at 1: "00xx" reads 0001 -
    // 0099, but "12xx" reads 1200 - 1299.
    const bool zero = !p.empty() && p.find_first_not_of('0') == std::string::npos;
    const std::string rest = e.substr(x);
    if (rest == "xx") {
        if (p.empty())
            view_.Line1 = "PLU Code 1 - 99";
        else {
            view_.Line1 = "PLU Code " + p + (zero ? "01" : "00 ");
            view_.Line2 = "- " + p + "99";
        }
    } else if (rest == "x") {
        if (p.empty())
            view_.Line1 = "PLU Code 1 - 9";
        else {
            view_.Line1 = "PLU Code " + p + (zero ? "1 " : "0 ");
            view_.Line2 = "- " + p + "9";
        }
    } else {
        const std::string d = rest.substr(1);
        auto code = [&](char tens) { return p + tens + d; };
        if (e.size() < 9) {
            view_.Line1 = "PLU Code " + code('0') + ", " + code('1') + ", " + code('2');
            view_.Line2 = " ... " + code('7') + ", " + code('8') + ", " + code('9');
        } else {
            view_.Line3 = "PLU Code ";
            view_.Line1 = code('0') + ", " + code('1');
            view_.Line2 = " ... " + code('8') + ", " + code('9');
        }
        if (e.size() >= 9)
            view_.Line2Left = 10;
        else if (e.size() > 6)
            view_.Line2Left = 15;
    }
}

} // namespace orvik
