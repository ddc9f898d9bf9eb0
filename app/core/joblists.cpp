/*
 * Builds the in-memory name, flag and code lists that correspond to record codes, and decodes the
 * layout and decimal-place texts of the parameter table. DataList_Make first marks the lists named
 * by the table as made, then scans the preset file once and appends to those lists, and fills the
 * button lists last because they depend on finished name lists. listsOfCode is the shared map from
 * record code to lists, used for building and for replacing. A change counter and a hook, both
 * process-wide, tell other code that lists have changed. Call DataLists::Free before rebuilding,
 * since lists already made are appended to, not cleared.
 */
#include "joblists.h"

#include "charconv.h"
#include "edffile.h"
#include "presetline.h"

#include "common/services.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace orvik {

// Declared here by hand, so the signature must stay identical to the definition or the program
// will not link.
int ParseFieldLayoutFirstWidth(std::string_view layout, std::vector<ParaField> &list, size_t maxItems);

namespace {

// First entry of lists that carry a header. It shifts the names by one, so with records numbered
// from 1 without gaps, record n sits at index n.
constexpr const char *kListHeader = "----------";

// Both ends are included: 200 and 399 count as large. The answer decides whether CategoryList and
// MainGroupNameList get a header entry.
bool isLargeSeries(int model) { return model >= 200 && model <= 399; }

// The first two characters as a hexadecimal byte (0 when they are not one).
int hexByte(std::string_view text)
{
    return text.size() < 2 ? 0 : std::max(0, common::HexPairValue(text[0], text[1]));
}

// Parses the whole text as hexadecimal and gives -1 when it is empty, too large for unsigned, or
// holds any character that is not a hex digit. Callers clamp the -1 to 0 before using it.
int hexNumber(std::string_view text)
{
    unsigned v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    return text.empty() || ec != std::errc() || ptr != text.data() + text.size() ? -1 : int(v);
}

// Leading decimal digits of text from pos; pos moves past them.
int readDigits(std::string_view text, size_t &pos, bool &any)
{
    int v = 0;
    any = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        any = true;
        ++pos;
        // Capping at each step keeps the next multiplication by ten inside int, however many
        // digits follow. The remaining digits are still consumed, so pos ends after the number.
        if (v > 1000000)
            v = 1000000;
    }
    return v;
}

// ---- decimal table conditions ----

struct PunctuationParser {
    std::string_view text;
    // Held by reference, so both readers must outlive the parser.
    const SysFlagReader &readFlag;
    const MediaFlagReader &readMedia;
    // Sticky: once a fault has set 34, later conditions that succeed do not clear it.
    int result = 0;

    // Evaluates one condition; a fault sets result 34 and gives 0.
    int condition(std::string_view c)
    {
        size_t p = 0;
        bool any = false;
        int source = 0;
        if (c.empty())
            return fault();
        const char kind = c[0];
        ++p;
        if (kind == 'F' || kind == 'S') {
            // A missing number and a written 0 both read as 0 and count as a fault, so flags are
            // numbered from 1. F and S are handled alike.
            const int n = readDigits(c, p, any);
            if (n == 0)
                return fault();
            source = (readFlag ? readFlag(n) : 0) & 0xFF;
        } else if (kind == 'D') {
            const int m = readDigits(c, p, any);
            // The separator is skipped without being checked. If the text ends here, the next read
            // finds no digits, k is 0 and the condition faults.
            ++p;   // one separator character
            const int k = readDigits(c, p, any);
            if (m == 0 || k == 0)
                return fault();
            std::string flags;
            if (!readMedia || !readMedia(m, flags))
                return fault();
            // Byte k sits at positions 3k-1 and 3k counting the letter F as 1.
            const size_t at = size_t(3 * k - 3);
            // For k = 2 the offset is 3, so the third and fourth characters after the first are
            // passed over correctly: characters at index 3 and 4 form the byte. A byte beyond the
            // end of the flags reads as 0 and is not a fault.
            source = at + 2 <= flags.size() ? hexByte(std::string_view(flags).substr(at, 2)) : 0;
        } else {
            return fault();
        }
        if (p >= c.size())
            return fault();
        const char op = c[p++];
        // Takes at most eight characters, one per bit with the highest bit first. Anything after
        // the eighth is ignored.
        const std::string_view pattern = c.substr(p, 8);
        // A pattern cut short selects nothing: the condition reads 0.
        if (pattern.size() < 8)
            return op == 'A' || op == 'P' || op == 'V' ? 0 : fault();
        // ones collects the bits written as 1, mask the bits that are not x, and trailing counts
        // the x at the low end. Pattern xx11xxxx gives ones 0x30, mask 0x30 and trailing 4.
        int ones = 0, mask = 0, trailing = 0;
        for (char ch : pattern) {
            ones = (ones << 1) | (ch == '1' ? 1 : 0);
            mask = (mask << 1) | (ch == 'x' ? 0 : 1);
        }
        for (size_t i = pattern.size(); i > 0 && pattern[i - 1] == 'x'; --i)
            ++trailing;
        // A tests for an exact match, P gives the selected bits shifted down, and V gives them in
        // place. With pattern xx11xxxx and source 0x25, A gives 0 because 0x20 differs from 0x30,
        // P gives 3 & 2 = 2, and V gives 0x20 = 32.
        switch (op) {
        case 'A': return (source & mask) == ones ? 1 : 0;
        case 'P': return (ones >> trailing) & (source >> trailing);
        case 'V': return ones & source;
        default: return fault();
        }
    }

    // Returning 0 lets callers write "return fault()" and carry on with the rest of the text,
    // while the error stays in result.
    int fault()
    {
        result = 34;
        return 0;
    }
};

// Text from pos up to the first of the stop characters (or the end); pos moves there.
std::string_view upTo(std::string_view text, size_t &pos, std::string_view stops)
{
    // Clamping pos lets callers step over fixed characters without checking the length first; past
    // the end they get an empty view.
    const size_t start = std::min(pos, text.size());
    size_t end = text.find_first_of(stops, start);
    if (end == std::string_view::npos)
        end = text.size();
    // pos is left on the stop character, not after it, so the caller can see which one ended the
    // text.
    pos = end;
    return text.substr(start, end - start);
}

// Moves to the start of the next item. From any pos inside the text this advances by at least one
// character, which is what guarantees that the item loops end.
void skipPastComma(std::string_view text, size_t &pos)
{
    const size_t comma = text.find(',', pos);
    pos = comma == std::string_view::npos ? text.size() : comma + 1;
}

} // namespace

// Turns the layout of the first 9001 or 9010 entry into a field list, whichever comes first in the
// table. With no such entry the list is left empty and the result is 0; otherwise the layout
// parser's result is passed on.
int MakePluParaList(const ParaTable &table, std::vector<PluParaEntry> &list)
{
    list.clear();
    const TParaDat *plu = nullptr;
    for (const auto &entry : table) {
        // Code 0 ends the table; entries after it are not looked at.
        if (entry.Code == 0)
            break;
        if (entry.Code == 9001 || entry.Code == 9010) {
            plu = &entry;
            break;
        }
    }
    if (!plu)
        return 0;
    std::vector<ParaField> fields;
    const int result = ParseFieldLayoutFirstWidth(plu->Layout, fields, kPluParaMax);
    for (const auto &f : fields)
        list.push_back(PluParaEntry{f.Letter, f.Count, f.Width, 0});
    return result;
}

// Fills the table of decimal places per media from a text whose first character picks the grammar.
// Returns 101 for empty text, 34 if any condition faulted, else 0; on 34 the table still holds
// what could be read. localCurrencyMedia is written only by an M item marked L in grammar S or T,
// so the caller must set it beforehand.
int MakePunctuationList(std::string_view text, const SysFlagReader &readFlag,
                        const MediaFlagReader &readMedia, DecimalTable &table, int &localCurrencyMedia)
{
    table.fill(DecimalEntry{});
    if (text.empty())
        return 101;
    PunctuationParser parser{text, readFlag, readMedia};
    const char grammar = text[0];
    // Set by an E item and read by the M items after it, so the order of items in the text
    // matters.
    bool euro = false;
    int euroDecimals = 0;
    size_t pos = 1;
    // Slot 0 holds the default from the L item, so media numbers start at 1. Numbers outside the
    // table are dropped silently.
    auto setMedia = [&](int m, int decimals) {
        if (m >= 1 && m < kDecimalTableSize)
            table[size_t(m)] = DecimalEntry{1, uint8_t(decimals & 0xFF)};
    };
    // An M without digits means media 1. A written 0 stays 0 and is then ignored by setMedia.
    auto mediaNumber = [&](size_t &p) {
        bool any = false;
        const int m = readDigits(text, p, any);
        return any ? m : 1;
    };

    if (grammar == 'S' || grammar == 'T') {
        while (pos < text.size()) {
            const char item = text[pos];
            if (item == 'L') {
                // Steps over the item letter and the one character after it.
                pos += 2;
                const int v = parser.condition(upTo(text, pos, ":,"));
                // The default for later M items. For F3Vxxxxxx11 with flag 3 reading 2, the
                // condition gives 3 & 2 = 2, so the default becomes two decimals.
                table[0] = DecimalEntry{1, uint8_t(v & 0xFF)};
            } else if (item == 'E') {
                pos += 2;
                if (parser.condition(upTo(text, pos, ":,")) == 1) {
                    euro = true;
                    if (pos < text.size() && text[pos] == ':') {
                        ++pos;
                        euroDecimals = parser.condition(upTo(text, pos, ":,"));
                    }
                } else {
                    euro = false;
                    euroDecimals = table[0].Decimals;
                }
            } else if (item == 'M') {
                ++pos;
                const int m = mediaNumber(pos);
                // The default goes in first, so the media keeps it when no alternative below
                // matches.
                setMedia(m, table[0].Decimals);
                if (pos < text.size() && text[pos] == 'L') {
                    // An L directly after the number names the local currency media and ends the
                    // whole scan, so later items are not read.
                    localCurrencyMedia = m;
                    break;
                }
                if (pos < text.size() && text[pos] == ':')
                    ++pos;
                // Both expressions, decimals and then selector, are needed here: an empty one
                // counts as a fault. They are evaluated even if no alternative ends up using them.
                const int decimals = parser.condition(upTo(text, pos, ":,"));
                if (pos < text.size() && text[pos] == ':')
                    ++pos;
                const int selector = parser.condition(upTo(text, pos, ":,"));
                // Each alternative is F or U plus a number, and the first whose number equals the
                // selector wins. In M2:a:b:F0:U1, where a and b are conditions, b = 0 gives media
                // 2 the value of a, and b = 1 gives it the euro decimals.
                while (pos < text.size() && text[pos] == ':') {
                    ++pos;
                    const std::string_view alt = upTo(text, pos, ":,");
                    if (alt.empty())
                        break;
                    size_t p = 1;
                    bool any = false;
                    const int k = readDigits(alt, p, any);
                    if (alt[0] == 'F' && k == selector) {
                        setMedia(m, decimals);
                        break;
                    }
                    if (alt[0] == 'U' && k == selector) {
                        // A matching U without the euro flag leaves the default in place and still
                        // ends the search.
                        if (euro)
                            setMedia(m, euroDecimals);
                        break;
                    }
                }
            }
            skipPastComma(text, pos);
        }
    } else if (grammar == 'U') {
        constexpr size_t kUnit = 12;
        auto unit = [&](size_t p) { return text.substr(std::min(p, text.size()), kUnit); };
        // Unlike in the S and T grammar, a unit that is empty or starts with another letter simply
        // reads 0 and raises no fault.
        auto unitValue = [&](std::string_view u) {
            return !u.empty() && (u[0] == 'D' || u[0] == 'F' || u[0] == 'S') ? parser.condition(u) : 0;
        };
        while (pos < text.size()) {
            const char item = text[pos];
            if (item == 'L') {
                table[0] = DecimalEntry{1, uint8_t(unitValue(unit(pos + 2)) & 0xFF)};
            } else if (item == 'E') {
                if (unitValue(unit(pos + 2)) == 1) {
                    euro = true;
                    // The second unit starts 15 characters after the item letter: 2 before the
                    // first unit, 12 for the unit and 1 separator.
                    euroDecimals = unitValue(unit(pos + 2 + kUnit + 1));
                } else {
                    euro = false;
                }
            } else if (item == 'M') {
                size_t p = pos + 1;
                const int m = mediaNumber(p);
                setMedia(m, table[0].Decimals);
                // An L here ends the scan as in the other grammar, but localCurrencyMedia is left
                // untouched.
                if (p < text.size() && text[p] == 'L')
                    break;
                if (p < text.size() && text[p] == ':')
                    ++p;
                // Units of 12 characters, each followed by a marker: "," ends
                // the item; "C": when the unit holds, the unit after the marker
                // gives the media's decimals; "E": when the unit holds and the
                // euro flag is set, the media takes the euro decimals.
                while (p + kUnit <= text.size() && text[p] != ',') {
                    const std::string_view u = unit(p);
                    // A unit that reaches the end of the text is treated as if a comma followed,
                    // which ends the item.
                    const char marker = p + kUnit < text.size() ? text[p + kUnit] : ',';
                    if (marker == 'C') {
                        const bool holds = unitValue(u) == 1;
                        // Evaluated before holds is tested, so a fault in the decimals unit is
                        // reported even when the condition fails.
                        const int decimals = unitValue(unit(p + kUnit + 1));
                        if (holds)
                            setMedia(m, decimals);
                        // Skips 25 characters: the condition, its marker and the decimals unit.
                        // The loop then goes on, so a later unit that holds overrides an earlier
                        // one.
                        p += 2 * kUnit + 1;
                    } else if (marker == 'E') {
                        if (unitValue(u) == 1 && euro)
                            setMedia(m, euroDecimals);
                        p += kUnit + 1;
                    } else {
                        break;
                    }
                }
                // Resuming from p makes the comma search start after the units already consumed.
                pos = p;
            }
            skipPastComma(text, pos);
        }
    }
    return parser.result;
}

// Reads the code with its low byte first and prints it in decimal, padded to four digits. "3412"
// gives 0x12 * 256 + 0x34 = 4660; with fewer than four characters the high byte counts as 0.
std::string ButtonCodeText(std::string_view e)
{
    if (e.empty() || e == "0000")
        return "0000";
    const int lo = hexByte(e.substr(0, 2));
    const int hi = e.size() >= 4 ? hexByte(e.substr(2, 2)) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", hi * 256 + lo);
    return buf;
}

// Keeps only the digits of the text and places the separator before the last "decimals" of them.
// "0001234" with 3 decimals gives "1.234" when the separator is a dot; signs and existing
// separators are dropped.
std::string FormatDecimalText(std::string_view text, int decimals, char separator)
{
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    if (decimals < 0)
        decimals = 0;
    if (int(digits.size()) <= decimals) {
        // Pads with zeros until one digit stands before the separator: "12" with 3 decimals
        // becomes "0012" and then "0.012". Empty text gives "0.000".
        digits.insert(0, size_t(decimals + 1) - digits.size(), '0');
        if (decimals > 0)
            digits.insert(1, 1, separator);
        return digits;
    }
    std::string integer = digits.substr(0, digits.size() - size_t(decimals));
    // Strips leading zeros from the integer part but keeps a single 0 when nothing else is left.
    const size_t nz = integer.find_first_not_of('0');
    integer = nz == std::string::npos ? "0" : integer.substr(nz);
    if (decimals == 0)
        return integer;
    return integer + separator + digits.substr(digits.size() - size_t(decimals));
}

// Free resets exactly the lists named here, so a new list must be added or it will keep its old
// content. The pointers refer to members of this object and are valid only while it lives.
std::vector<NamedList *> DataLists::all()
{
    return {&SysFlagList, &SuppMessList, &KpNameList, &CookingList, &CategoryList, &CategoryNameList,
            &JobCodeNameList, &PcntRateNameList, &PcntRateFlagList, &PcntRateList3, &PayRateNameList,
            &MediaNameList, &GButtonOList, &GButtonFList, &GButtonList3, &GButtonList4,
            &GButtonFuncList1, &GButtonFuncList2, &GButtonFuncList3, &GButtonFuncList4, &GButtonFuncList5,
            &GButton5164List, &GButton5165List, &ClerkNameList, &ClerkCodeList, &QtyDiscNameList,
            &RPluNameList, &LookUpPluNameList, &LookUpPluFlagList, &GracePeriodNameList, &ComboNameList,
            &ComboFlagList, &ComboList3, &DestinationNameList, &DestinationFlagList, &StockRateList,
            &StockRateNameList, &GroupANameList, &GroupAList2, &GroupBNameList, &GroupBList2,
            &MainGroupNameList, &CondGroupNameList, &CustGroupNameList, &PluNameList, &PluCodeList,
            &PluGFieldList};
}

namespace {
// A plain counter without locking, so the functions that change lists must not run at the same
// time on different threads.
std::uint64_t listChanges = 0;
} // namespace

// Comparing two readings shows whether lists were freed, built or replaced in between. The value
// itself has no meaning.
std::uint64_t JobListChanges() { return listChanges; }

void DataLists::Free()
{
    ++listChanges;
    for (NamedList *list : all())
        list->reset();
    padRead = false;
}

namespace {

// Points into the caller's DataLists and owns nothing.
struct ListSpec {
    NamedList *list;
    bool header;
};

// The lists of one record code, and whether each starts with the header entry.
std::vector<ListSpec> listsOfCode(DataLists &l, int code, int model, bool pluGFieldUsed)
{
    const bool large = isLargeSeries(model);
    switch (code) {
    case 101: return {{&l.SysFlagList, false}};
    case 405: return {{&l.SuppMessList, true}};
    case 407: return {{&l.KpNameList, true}};
    case 414: return {{&l.CookingList, true}};
    // Only the first list depends on the model; CategoryNameList has no header for any model.
    case 415: return {{&l.CategoryList, !large}, {&l.CategoryNameList, false}};
    case 420: return {{&l.JobCodeNameList, true}};
    case 603: return {{&l.PcntRateNameList, true}, {&l.PcntRateFlagList, false}, {&l.PcntRateList3, false}};
    case 611: return {{&l.PayRateNameList, true}};
    case 5001: return {{&l.MediaNameList, true}};
    case 5160: return {{&l.GButtonOList, false}, {&l.GButtonFList, false}, {&l.GButtonList3, false},
                       {&l.GButtonList4, false}};
    case 5161: return {{&l.GButtonFuncList1, false}, {&l.GButtonFuncList2, false}, {&l.GButtonFuncList3, false},
                       {&l.GButtonFuncList4, false}, {&l.GButtonFuncList5, false}};
    case 5164: return {{&l.GButton5164List, false}};
    case 5165: return {{&l.GButton5165List, false}};
    case 7001: return {{&l.ClerkNameList, true}, {&l.ClerkCodeList, true}};
    case 7002:
    // 7002 and 7007 feed the same list, so their names are mixed in file order if both occur.
    case 7007: return {{&l.QtyDiscNameList, true}};
    case 7003: return {{&l.RPluNameList, true}};
    case 7004: return {{&l.LookUpPluNameList, true}, {&l.LookUpPluFlagList, false}};
    case 7005: return {{&l.GracePeriodNameList, true}};
    case 7008: return {{&l.ComboNameList, true}, {&l.ComboFlagList, false}, {&l.ComboList3, false}};
    case 7009: return {{&l.DestinationNameList, true}, {&l.DestinationFlagList, false}};
    case 7010: return {{&l.StockRateList, true}, {&l.StockRateNameList, true}};
    case 8001: return {{&l.GroupANameList, true}, {&l.GroupAList2, true}};
    case 8002: return {{&l.GroupBNameList, true}, {&l.GroupBList2, true}};
    case 8003: return {{&l.MainGroupNameList, !large}};
    case 8010: return {{&l.CondGroupNameList, true}};
    case 8012: return {{&l.CustGroupNameList, true}};
    case 9001: return {{&l.PluNameList, false}, {&l.PluCodeList, false}};
    case 9010: {
        std::vector<ListSpec> specs{{&l.PluNameList, false}, {&l.PluCodeList, false}};
        // Left out of the specs unless the option is set. The list then stays unmade, unless
        // something else made it, and the values found later are not added.
        if (pluGFieldUsed)
            specs.push_back({&l.PluGFieldList, false});
        return specs;
    }
    default: return {};
    }
}

} // namespace

namespace {
std::function<void()> &listReplacedHook()
{
    // A static inside the function is created on first use, so the hook can be set during the
    // start-up of other source files.
    static std::function<void()> hook;
    return hook;
}
} // namespace

// There is one hook at a time: setting a new one replaces the last, and an empty function turns
// the notice off.
void SetJobListReplacedHook(std::function<void()> hook) { listReplacedHook() = std::move(hook); }

void TellJobListsReplaced()
{
    if (listReplacedHook())
        listReplacedHook()();
}

// Swaps in new content, marks the list as made and then calls the hook. The hook runs last, so it
// already sees the new items.
void ReplaceJobList(NamedList &list, std::vector<std::string> items)
{
    ++listChanges;
    list.items = std::move(items);
    list.made = true;
    TellJobListsReplaced();
}

namespace {

// A category's numbered entry: "0", the record number minus one, " - ", the name.
std::string numberedCategory(int recNo, const std::string &name)
{
    return "0" + std::to_string(recNo - 1) + " - " + name;
}

} // namespace

// Rebuilds the lists of one name record from edited rows, following the same header rules as
// DataList_Make. Codes other than the five below, or no rows at all, change nothing. The names are
// stored as given, without character conversion.
void ReplaceNameRecordLists(DataLists &lists, int code, int model,
                            const std::vector<std::pair<int, std::string>> &rows)
{
    const bool nameRecord = code == 405 || code == 407 || code == 414 || code == 415 || code == 420;
    if (!nameRecord || rows.empty())
        return;
    for (const ListSpec &spec : listsOfCode(lists, code, model, false)) {
        std::vector<std::string> items;
        if (spec.header)
            items.emplace_back(kListHeader);
        const bool numbered = spec.list == &lists.CategoryList;
        for (const auto &[recNo, name] : rows)
            items.push_back(numbered ? numberedCategory(recNo, name) : name);
        // The hook runs once per list, so for code 415 it is called first while CategoryNameList
        // still has its old content.
        ReplaceJobList(*spec.list, std::move(items));
    }
}

namespace {

// Drops entries for lists that were not made, which is how records whose code is absent from the
// table are ignored. The entry has already been computed by the caller at that point.
void addIfMade(NamedList &list, std::string entry)
{
    if (list.made)
        list.items.push_back(std::move(entry));
}

// The function names of the pad file: #101 lines, then the "$key,text" lines of
// #109 whose key is not among them yet.
std::vector<std::string> padFunctionNames(const std::string &padPath)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> keys;
    for (auto &line : ReadPadSection(padPath, "#101")) {
        if (line.empty())
            continue;
        // The result of the insert is ignored on purpose of order: every non-empty #101 line is
        // kept, even with a repeated key. Without a comma the whole line is the key.
        keys.insert(line.substr(0, line.find(',')));
        names.push_back(line);
    }
    for (auto &line : ReadPadSection(padPath, "#109")) {
        if (line.empty() || line[0] != '$' || line.find(',') == std::string::npos)
            continue;
        std::string key = line.substr(0, line.find(','));
        if (keys.insert(key).second)
            names.push_back(line);
    }
    return names;
}

// "$1200".."$1207" stand for "$1201".."$1208".
std::string renamedPadKey(const std::string &key)
{
    // "$1203" becomes "$1204", while "$1208" stays as it is. Two pad lines can therefore end up
    // with the same key.
    if (key.size() == 5 && key.compare(0, 4, "$120") == 0 && key[4] >= '0' && key[4] <= '7')
        return std::string("$120") + char(key[4] + 1);
    return key;
}

// Fills the five function lists from the kept lines and the pad file. It must run after the
// complete file scan, because it compares record numbers with the lengths of LookUpPluNameList and
// CookingList.
void buildButtonLists(DataLists &l, const std::vector<std::string> &kept, const std::string &padPath)
{
    const std::vector<std::string> names = padFunctionNames(padPath);
    l.padRead = true;
    std::unordered_map<std::string, size_t> nameByKey;   // renamed key -> first pad line
    // emplace keeps the first line when several share a renamed key.
    for (size_t i = 0; i < names.size(); ++i)
        nameByKey.emplace(renamedPadKey(names[i].substr(0, names[i].find(','))), i);
    std::unordered_set<std::string> values;   // entries of GButtonFuncList5
    bool open = true;
    int count5161 = 0;
    TPresetDat rec;
    for (const auto &line : kept) {
        ParsePresetLine(line, rec);
        if (rec.FileCode == 5161) {
            ++count5161;
            // After the record with FFFF, further 5161 records are only counted. The FFFF record
            // itself is still processed.
            if (!open)
                continue;
            const std::string c = GetFieldByLetter('C', rec.Data);
            if (c == "FFFF")
                open = false;
            std::string key = "$";
            // The field has its low byte first, so the halves are swapped: "0312" gives the key
            // "$1203".
            if (c.size() >= 4)
                key += c.substr(2, 2) + c.substr(0, 2);
            auto it = nameByKey.find(key);
            if (it != nameByKey.end()) {
                const std::string &name = names[it->second];
                // Lists 4 and 5 grow together, so the same index gives a function's text and its
                // number. The number is the key in decimal: "$1203" gives 4611.
                l.GButtonFuncList4.items.push_back(name.substr(name.find(',') + 1));
                const std::string value = std::to_string(std::max(0, hexNumber(std::string_view(key).substr(1))));
                l.GButtonFuncList5.items.push_back(value);
                values.insert(value);
            }
            // Added even when the pad file has no name for the key, so this list can be longer
            // than lists 4 and 5.
            l.GButtonFuncList1.items.push_back(ButtonCodeText(GetFieldByLetter('E', rec.Data)));
        } else if (rec.FileCode == 5162) {
            // The size minus the header is the number of names, and records beyond it are skipped.
            // The cast to int matters: an empty list gives -1 and not a huge unsigned number.
            if (rec.RecNo <= int(l.LookUpPluNameList.items.size()) - 1)
                l.GButtonFuncList2.items.push_back(ButtonCodeText(GetFieldByLetter('E', rec.Data)));
        } else if (rec.FileCode == 5163) {
            if (rec.RecNo <= int(l.CookingList.items.size()) - 1)
                l.GButtonFuncList3.items.push_back(ButtonCodeText(GetFieldByLetter('E', rec.Data)));
        }
    }
    // When fewer functions were matched than there are 5161 records, the rest of the pad names are
    // offered too. With 12 matches the walk starts at names[11] and runs to the end of the names;
    // numbers already listed are skipped.
    if (int(l.GButtonFuncList4.items.size()) < count5161) {
        const size_t from = size_t(std::max(0, int(l.GButtonFuncList4.items.size()) - 1));
        for (size_t i = from; i < names.size(); ++i) {
            const std::string key = names[i].substr(0, names[i].find(','));
            const std::string value = std::to_string(std::max(0, hexNumber(std::string_view(key).substr(key.empty() ? 0 : 1))));
            if (values.insert(value).second) {
                l.GButtonFuncList4.items.push_back(names[i].substr(names[i].find(',') + 1));
                l.GButtonFuncList5.items.push_back(value);
            }
        }
    }
}

} // namespace

// Works in three passes: make the lists the table asks for, append the file's records to them,
// then build the button lists if the table has code 5161.
void DataList_Make(DataLists &l, const ParaTable &table, const std::string &edfPath,
                   const std::string &padPath, const CharMaps &chars, const DataListOptions &opt)
{
    ++listChanges;
    bool has5161 = false;
    for (const auto &entry : table) {
        if (entry.Code == 0)
            break;
        for (const ListSpec &spec : listsOfCode(l, entry.Code, opt.model, opt.pluGFieldUsed)) {
            // Codes can share lists, as 9001 and 9010 do, so a list already made must not be
            // cleared or given a second header.
            if (spec.list->made)
                continue;
            spec.list->items.clear();
            if (spec.header)
                spec.list->items.push_back(kListHeader);
            spec.list->made = true;
        }
        has5161 = has5161 || entry.Code == 5161;
    }

    EdfLines edf(edfPath);
    // Without the file the lists stay made but hold at most their header, and neither progress
    // callback runs.
    if (!edf.exists())
        return;
    if (opt.setRange)
        opt.setRange(0, int(edf.size()));
    std::vector<std::string> kept;   // 424 and 5161..5163 lines for the button lists
    TPresetDat rec;
    auto pc = [&](std::string_view data) { return chars.EcrToPcText(data); };
    for (size_t i = 0; i < edf.size(); ++i) {
        if (opt.setPosition && (i & 1023) == 0)
            opt.setPosition(int(i));
        ParsePresetLine(edf[i], rec);
        const std::string &d = rec.Data;
        switch (rec.FileCode) {
        case 101: addIfMade(l.SysFlagList, d); break;
        case 405:
            // With option1361 equal to 1 only odd record numbers are taken; the even ones are left
            // out of the list.
            if (opt.option1361 != 1 || rec.RecNo % 2 == 1)
                addIfMade(l.SuppMessList, pc(d));
            break;
        case 407: addIfMade(l.KpNameList, pc(d)); break;
        case 414: addIfMade(l.CookingList, pc(d)); break;
        case 415:
            addIfMade(l.CategoryList, numberedCategory(rec.RecNo, pc(d)));
            addIfMade(l.CategoryNameList, pc(d));
            break;
        case 420: addIfMade(l.JobCodeNameList, pc(d)); break;
        case 603:
            addIfMade(l.PcntRateNameList, pc(GetNameField(d)));
            addIfMade(l.PcntRateFlagList, GetFlagField(d));
            break;
        case 611: addIfMade(l.PayRateNameList, pc(GetNameField(d))); break;
        case 5001: addIfMade(l.MediaNameList, pc(GetNameField(d))); break;
        case 5160:
            addIfMade(l.GButtonOList, pc(GetFieldByLetter('O', d)));
            addIfMade(l.GButtonFList, pc(GetFlagField(d)));
            break;
        case 5164: addIfMade(l.GButton5164List, ButtonCodeText(GetFieldByLetter('E', d))); break;
        case 5165: addIfMade(l.GButton5165List, ButtonCodeText(GetFieldByLetter('E', d))); break;
        case 7001:
            addIfMade(l.ClerkNameList, pc(GetNameField(d)));
            addIfMade(l.ClerkCodeList, pc(GetCodeField(d)));
            break;
        case 7002:
        case 7007: addIfMade(l.QtyDiscNameList, pc(GetNameField(d))); break;
        case 7003: addIfMade(l.RPluNameList, pc(GetNameField(d))); break;
        case 7004:
            addIfMade(l.LookUpPluNameList, pc(GetNameField(d)));
            addIfMade(l.LookUpPluFlagList, GetFlagField(d));
            break;
        case 7005: addIfMade(l.GracePeriodNameList, pc(GetNameField(d))); break;
        case 7008:
            addIfMade(l.ComboNameList, pc(GetNameField(d)));
            addIfMade(l.ComboFlagList, GetFlagField(d));
            break;
        case 7009:
            addIfMade(l.DestinationNameList, pc(GetNameField(d)));
            addIfMade(l.DestinationFlagList, GetFlagField(d));
            break;
        case 7010:
            // Tested up front so the text is not put together for nothing. Record 5 with J field
            // 1250 and name Tea gives "05 - 1.250 Tea" when the separator is a dot.
            if (l.StockRateList.made) {
                std::string number = std::to_string(rec.RecNo);
                if (number.size() == 1)
                    number.insert(0, "0");
                l.StockRateList.items.push_back(number + " - "
                    + FormatDecimalText(GetFieldByLetter('J', d), 3, opt.decimalSeparator) + " "
                    + pc(GetNameField(d)));
            }
            addIfMade(l.StockRateNameList, pc(GetNameField(d)));
            break;
        case 8001:
            addIfMade(l.GroupANameList, pc(GetNameField(d)));
            addIfMade(l.GroupAList2, pc(GetNameField(d)));
            break;
        case 8002:
            addIfMade(l.GroupBNameList, pc(GetNameField(d)));
            addIfMade(l.GroupBList2, pc(GetNameField(d)));
            break;
        case 8003: addIfMade(l.MainGroupNameList, pc(GetNameField(d))); break;
        case 8010: addIfMade(l.CondGroupNameList, pc(GetNameField(d))); break;
        case 8012: addIfMade(l.CustGroupNameList, pc(GetNameField(d))); break;
        case 9001:
        case 9010:
            if (l.PluNameList.made || l.PluCodeList.made) {
                // One field scan for both lists.
                std::string_view name, code, g;
                // The views point into rec.Data, so they are valid only until the next line is
                // parsed.
                std::string_view data(d);
                size_t start = 0;
                while (start < data.size()) {
                    size_t tab = data.find('\t', start);
                    if (tab == std::string_view::npos)
                        tab = data.size();
                    // Fields are separated by tabs and start with their letter; an empty field has
                    // no letter and is skipped.
                    if (tab > start) {
                        const char letter = data[start];
                        const std::string_view value = data.substr(start + 1, tab - start - 1);
                        // A null data pointer means the field has not been seen yet. The first
                        // occurrence wins even if its value is empty, because that view is not
                        // null.
                        if (letter == 'N' && name.data() == nullptr)
                            name = value;
                        else if (letter == 'R' && code.data() == nullptr)
                            code = value;
                        else if (letter == 'g' && g.data() == nullptr)
                            g = value;
                    }
                    start = tab + 1;
                }
                // An entry is added even when the field is missing, which keeps names and codes at
                // matching indexes.
                addIfMade(l.PluNameList, pc(name));
                addIfMade(l.PluCodeList, pc(code));
                if (rec.FileCode == 9010)
                    addIfMade(l.PluGFieldList, pc(g));
            }
            break;
        default: break;
        }
        // Copied for later because the name lists these records are checked against may still be
        // incomplete at this point in the file.
        if (has5161 && (rec.FileCode == 424 || (rec.FileCode >= 5161 && rec.FileCode <= 5163)))
            kept.emplace_back(edf[i]);
    }
    if (has5161)
        buildButtonLists(l, kept, padPath);
    if (opt.setPosition)
        opt.setPosition(0);
}

} // namespace orvik
