/*
 * Rebuilds a list of record lines in a template's layout while keeping the source's values.
 * MergeEdfUpdate gathers both lists by record code, pairs the lines of a code by position and lets
 * EdfDataCompare lay each source line over its partner field by field. Template lines without a
 * partner are added as they are, and a last pass drops those whose record the source already
 * supplied. KeepDescribedRecords then filters finished lines by code, and KeepButtonSizeRule works
 * out from model parameters whether source button sizes are kept.
 */
#include "app/core/updateedf.h"

#include <algorithm>
#include <charconv>
#include <list>
#include <unordered_set>
#include <utility>

namespace orvik {

namespace {

constexpr char kTab = '\t';

std::string codeOf(std::string_view line)
{
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(0, colon));
}

// The whole text has to be a number, so "12a" and an empty code throw. Codes are compared by
// value: "0201" and "201" are the same code.
int number(const std::string& code)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || ec != std::errc() || end != code.data() + code.size())
        throw UpdateEdfError("record code is not a number: " + code);
    return value;
}

// The text before the first sep (all when none); text loses it and the sep.
std::string takeField(std::string& text, char sep)
{
    const size_t at = text.find(sep);
    std::string field = text.substr(0, at);
    text = at == std::string::npos ? std::string() : text.substr(at + 1);
    return field;
}

// The record a line stands for: its code with its record part ("0201:3",
// "9010:R0001"); a line without a record part stands for itself.
std::string_view recordOf(std::string_view line)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return line;
    const std::string_view rest = line.substr(colon + 1);
    const size_t end = !rest.empty() && rest[0] == 'R' ? rest.find(kTab) : rest.find('/');
    return end == std::string_view::npos ? line : line.substr(0, colon + 1 + end);
}

bool isButtonSizeCode(const std::string& code)
{
    return code == "5110" || code == "5111" || code == "5112" || code == "5113" || code == "5114";
}

}  // namespace

// Both record parts are cut off, then the fields are walked tab by tab, f from the template and g
// from the source. Template "0201:1/A000", tab, "B00" under source "0201:3/A12" gives
// "0201:3/A120", tab, "B00": the source's record and value, the template's width and its extra
// field.
std::optional<std::string> EdfDataCompare(std::string_view templ, std::string_view source, bool keepButtonSize)
{
    const size_t tColon = templ.find(':');
    const size_t sColon = source.find(':');
    const std::string tCode(templ.substr(0, tColon == std::string_view::npos ? templ.size() : tColon));
    const std::string sCode(source.substr(0, sColon == std::string_view::npos ? source.size() : sColon));
    std::string t = tColon == std::string_view::npos ? std::string() : std::string(templ.substr(tColon + 1));
    std::string s = sColon == std::string_view::npos ? std::string() : std::string(source.substr(sColon + 1));

    if (!t.empty() && t[0] == 'R') {
        if (const size_t tab = t.find(kTab); tab != std::string::npos)
            t.erase(0, tab + 1);
    } else if (const size_t slash = t.find('/'); slash != std::string::npos) {
        t.erase(0, slash + 1);
    }
    std::string rec;
    const bool rForm = !s.empty() && s[0] == 'R';
    if (rForm) {
        const size_t tab = s.find(kTab);
        // The second argument is a length counted from index 1, so rec takes in the tab itself:
        // "R0001" and a tab gives "0001" with the tab, and prefix needs no separator of its own.
        rec = tab == std::string::npos ? s.substr(1) : s.substr(1, tab);
        s = tab == std::string::npos ? std::string() : s.substr(tab + 1);
    } else {
        const size_t slash = s.find('/');
        rec = slash == std::string::npos ? std::string() : s.substr(0, slash);
        if (slash != std::string::npos)
            s.erase(0, slash + 1);
    }
    if (number(tCode) != number(sCode))
        return std::nullopt;
    const std::string prefix = sCode + ":" + (rForm ? "R" + rec : rec + "/");
    if (t == s)
        return prefix + s;
    if (t.find(kTab) == std::string::npos)
        return sCode + ":" + rec + "/" + s;

    std::string d;
    // A source line with a single field is laid over the template field less its first character,
    // which goes out on its own. Template "A00", tab, "B0" with source "7" gives "A70", tab, "B0".
    if (sCode == "0416" && s.find(kTab) == std::string::npos && !t.empty()) {
        d += t[0];
        t.erase(0, 1);
    }
    while (!s.empty()) {
        std::string f = (!t.empty() && t.find(kTab) != std::string::npos) ? takeField(t, kTab) : std::exchange(t, {});
        std::string g;
        if (s.find(kTab) != std::string::npos) {
            g = takeField(s, kTab);
            if (f.empty())
                g.clear();
        } else {
            g = f.empty() ? std::string() : s;
            s.clear();
        }
        // No template field here: the source's value is dropped but its tab stays, so the fields
        // after it keep their positions.
        if (f.empty()) {
            d += kTab;
        } else if (f[0] == 'N' || (sCode == "9011" && f[0] == 'X')) {
            // Filled up to the template's width and not cut when longer: "NABC" over "N12345"
            // becomes "NABC``".
            if (g.size() < f.size())
                g.append(f.size() - g.size(), '`');
            d += g + kTab;
        } else if ((f[0] == 'H' || f[0] == 'V' || f[0] == 'I' || f[0] == 'W') && isButtonSizeCode(sCode)) {
            d += (keepButtonSize ? g : f) + kTab;
        } else if (g.find('/') != std::string::npos) {
            // Values are paired slash by slash, the source's going out and the template's being
            // discarded. What then remains of the template wins over the source's rest: "T1/2/"
            // over "T0/0/0/" gives "T1/2/0/", while "T1/2/" over "T0/" keeps both source values.
            while (f.find('/') != std::string::npos && g.find('/') != std::string::npos) {
                d += takeField(g, '/') + '/';
                takeField(f, '/');
            }
            d += (!f.empty() ? f : g) + kTab;
        } else if (f.size() > g.size()) {
            d += g + f.substr(g.size()) + kTab;
        } else {
            d += g + kTab;
        }
    }
    // Template fields beyond the source's last one follow unchanged; d still ends in a tab here,
    // which separates them. An empty source therefore gives the template's fields whole.
    if (!t.empty())
        d += t;
    if (!d.empty() && d.back() == kTab)
        d.pop_back();
    return prefix + d;
}

// Codes come out in the order the source first names them, with all lines of a code together, and
// codes that only the template has come last. Both inputs are copied into lists because lines are
// taken out of the middle as each group is collected.
std::vector<std::string> MergeEdfUpdate(const std::vector<std::string>& templ, const std::vector<std::string>& source,
                                        bool keepButtonSize)
{
    std::list<std::string> tpl(templ.begin(), templ.end());
    std::list<std::string> src(source.begin(), source.end());
    std::vector<std::string> out, sizes;
    // Which output lines are the template's own (not laid over by a source line).
    std::vector<bool> fromTemplate;
    std::optional<std::string> firstPlu;
    out.reserve(source.size() + templ.size());
    fromTemplate.reserve(source.size() + templ.size());
    // The two vectors must grow together: the last pass looks up the origin of a line by its index
    // in out.
    auto addLine = [&](std::string line, bool templateLine) {
        out.push_back(std::move(line));
        fromTemplate.push_back(templateLine);
    };

    // A line laid over another; a line with nothing of its own code to be laid
    // over stays as it is.
    auto laid = [&](const std::string& t, const std::string& s) {
        if (s.empty())
            throw UpdateEdfError("empty line");
        std::optional<std::string> r = EdfDataCompare(t, s, keepButtonSize);
        return r ? *r : s;
    };
    // Lines of code c taken out of a list, a 5114 line with the 5107 line
    // that follows it (a 5114 line followed by any other line goes alone).
    auto takeGroup = [](std::list<std::string>& from, const std::string& c, std::vector<std::string>* pairs) {
        std::vector<std::string> group;
        for (auto it = from.begin(); it != from.end();) {
            if (codeOf(*it) != c) {
                ++it;
                continue;
            }
            group.push_back(std::move(*it));
            it = from.erase(it);
            if (c == "5114" && it != from.end() && codeOf(*it) == "5107") {
                // The pair is copied before the 5107 line is moved into the group, as the move
                // would leave nothing to copy.
                if (pairs) {
                    pairs->push_back(group.back());
                    pairs->push_back(*it);
                }
                group.push_back(std::move(*it));
                it = from.erase(it);
            }
        }
        return group;
    };

    // Each round takes out at least the front line, whose code is c, so the loop ends. A 5107 line
    // that follows a 5114 line leaves with it and is not met again under its own code.
    while (!src.empty()) {
        const std::string c = codeOf(src.front());
        const std::vector<std::string> sg = takeGroup(src, c, nullptr);
        const std::vector<std::string> tg = takeGroup(tpl, c, &sizes);
        if (!firstPlu && c == "9010" && !tg.empty())
            firstPlu = tg.front();
        if (tg.empty()) {
            for (const std::string& s : sg) {
                if (s.empty())
                    throw UpdateEdfError("empty line");
                addLine(s, false);
            }
            continue;
        }
        size_t k = 0;
        for (size_t r = 0; r < sg.size(); ++r) {
            const std::string& s = sg[r];
            const std::string code = codeOf(s);
            if (r < tg.size()) {
                // Partners are matched by place, not by record number: the second source line lies
                // over the second template line whatever records they name, and the result carries
                // the source's record.
                addLine(laid(tg[r], s), false);
            } else if (!keepButtonSize && (code == "5114" || code == "5107") && !sizes.empty()) {
                // sizes holds 5114 and 5107 lines in turn, so k stays in step while the surplus
                // source lines alternate too. When they do not, the codes differ and laid returns
                // the source line unchanged.
                addLine(laid(sizes[k], s), false);
                k = (k + 1) % sizes.size();
            } else if (code == "9010" && firstPlu) {
                // Surplus 9010 lines have no partner of their own, so the template's first one
                // lends them its fields and widths.
                addLine(laid(*firstPlu, s), false);
            } else {
                if (s.empty())
                    throw UpdateEdfError("empty line");
                addLine(s, false);
            }
        }
        for (size_t r = sg.size(); r < tg.size(); ++r)
            addLine(tg[r], true);
    }
    for (std::string& t : tpl)
        addLine(std::move(t), true);

    // One line per record: a template line whose record a source line already
    // gave (laid over another template line, or as a 5114 line's companion)
    // does not come a second time.
    std::unordered_set<std::string> supplied;
    // The set has to be complete before any line is moved out of out, and it owns copies of the
    // record texts. If the source's only 0201 line is record 2, it is laid over the template's
    // record 1 line, and the template's own record 2 line is dropped below.
    for (size_t i = 0; i < out.size(); ++i)
        if (!fromTemplate[i])
            supplied.emplace(recordOf(out[i]));
    std::vector<std::string> result;
    result.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        if (!fromTemplate[i] || !supplied.contains(std::string(recordOf(out[i]))))
            result.push_back(std::move(out[i]));
    return result;
}

std::vector<std::string> KeepDescribedRecords(std::vector<std::string> lines,
                                              const std::function<bool(int code)>& described)
{
    std::erase_if(lines, [&](const std::string& line) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        int code = 0;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + colon, code);
        // Only a positive number that described rejects removes the line. A code that is not
        // wholly a number, is out of range or is zero counts as no record, and the line stays.
        return ec == std::errc() && end == line.data() + colon && code > 0 && !described(code);
    });
    return lines;
}

bool KeepButtonSizeRule(const std::string& old1213, const std::string& new1213, const std::string& old1214,
                        const std::string& new1214, const std::string& old1220, bool current)
{
    if (old1220 != "3")
        return current;
    // With 1213 equal in both models, "1" also needs equal 1214 values; any other equal value,
    // even an empty one, keeps the sizes.
    if (old1213 == new1213)
        return old1213 == "1" ? old1214 == new1214 : true;
    // With 1213 different, only a change from empty to "2" or "3" keeps them; "2" to "3" does not.
    return old1213.empty() && (new1213 == "2" || new1213 == "3");
}

}  // namespace orvik
