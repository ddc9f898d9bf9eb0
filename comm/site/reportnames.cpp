/*
 * Turns the name records of a register's EDF into position lists and finds the printable name of a
 * report item from them. readNameLists runs first: it empties the lists and appends records in
 * line order, so item n is usually found at position n - 1, while PLUs and customers are found by
 * code through index maps. GetReportItemName then tries the parameter file's name line, next the
 * list chosen by the item type, and last the built-in texts. NameContext carries the lists and
 * settings into a lookup, and its pointers may be null.
 */
#include "comm/site/reportnames.h"

#include "comm/services.h"

#include <cstdio>

namespace varrow::site::report {

// Assigning a fresh object empties the index maps together with the lists, so no index can point
// into a list that is gone.
void NameLists::clear() { *this = NameLists(); }

std::string reportText(int form, int item)
{
    // The size is passed along, so the copy doesn't depend on a terminating zero.
    const QByteArray text = formTextBytes(20, form, item);
    return std::string(text.constData(), size_t(text.size()));
}

namespace {

struct RecordLine {
    // Stays -1 for a line without a colon or with a code that is no number; no case in
    // readNameLists matches it, so such a line is passed over.
    int code = -1;
    std::string data;
};

// "cccc:n/data"; codes above 9000 and from 6500 to 6999 have no number.
RecordLine splitRecordLine(const std::string &line)
{
    RecordLine r;
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return r;
    r.code = decimalOr(line.substr(0, colon), -1);
    // For these codes a slash belongs to the data: "9001:R12/3" keeps "R12/3", while "7001:3/Nxyz"
    // gives "Nxyz". Code 9000 itself still has a number.
    if (r.code > 9000 || (r.code >= 6500 && r.code <= 6999)) {
        r.data = line.substr(colon + 1);
        return r;
    }
    const size_t slash = line.find('/', colon + 1);
    // Without a slash the code is kept and the data is empty, so the record can still take its
    // place in a list and later entries don't move up.
    r.data = slash == std::string::npos ? std::string() : line.substr(slash + 1);
    return r;
}

std::string rtrim(std::string s)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be cut
    // off as if they were blanks.
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.pop_back();
    return s;
}

// Puts a decimal point before the last digits: "1250" with 2 decimals becomes "12.50", "50"
// becomes ".50", and "5" is too short and stays as it is.
std::string withPoint(std::string s, size_t decimals)
{
    if (s.size() >= decimals)
        s.insert(s.size() - decimals, 1, '.');
    return s;
}

// The pairs "code,number:code,number" of a parameter, each the data of that record.
Strings recordList(const std::string &pairs, const std::vector<std::string> &edfLines)
{
    Strings out;
    if (pairs.empty())
        return out;
    size_t from = 0;
    while (from <= pairs.size()) {
        // The last pair has no colon after it, so npos is brought down to the text's length; from
        // then passes the end and the loop stops.
        const size_t next = std::min(pairs.find(':', from), pairs.size());
        const std::string pair = pairs.substr(from, next - from);
        const size_t comma = pair.find(',');
        const int code = decimalOr(pair.substr(0, comma), 0);
        const int number = comma == std::string::npos ? 0 : decimalOr(pair.substr(comma + 1), 0);
        // A record that isn't found is added as an empty string, which keeps the n-th pair at
        // position n - 1.
        out.push_back(FindEdfRecordData(code, number, edfLines));
        from = next + 1;
    }
    return out;
}

} // namespace

void readNameLists(const std::vector<std::string> &edfLines, const ModelPara &para, const CharMaps &maps, int textMode,
                   char separator, int reportNumber, NameLists &out)
{
    out.clear();
    // Names are converted while being read, so lookups return them as stored. Codes and the
    // records of 401 stay raw: codes are compared as bytes, and FindParaItemName converts the 401
    // text itself.
    const auto conv = [&](const std::string &s) { return maps.EcrTextToPc(s, textMode); };
    const bool names603 = para.param(1214) == "1";
    for (const std::string &line : edfLines) {
        // 0x1A is the old DOS end-of-file mark; lines from there on aren't read into the lists.
        if (!line.empty() && line[0] == '\x1A')
            break;
        const RecordLine r = splitRecordLine(line);
        const std::string &d = r.data;
        switch (r.code) {
        case 101: out.FlagRecords.push_back(d); break;
        case 208: out.PluLinkRecords.push_back(d); break;
        case 413: out.PersonTypeNames.push_back(conv(d)); break;
        case 417: out.PaidOutNames.push_back(conv(d)); break;
        case 401: out.Records0401.push_back(d); break;
        case 603: {
            if (names603) {
                out.Names603.push_back(conv(GetTaggedField('N', d)));
            } else {
                const size_t colon = line.find(':'), slash = line.find('/');
                // The text between colon and slash: "603:4/..." gives "4", which follows the
                // built-in text when names aren't taken from the record.
                const std::string number = colon != std::string::npos && slash != std::string::npos ? line.substr(colon + 1, slash - colon - 1) : "";
                out.Names603.push_back(reportText(7, 50) + number);
            }
            break;
        }
        case 708: {
            const size_t at = d.find(separator);
            // With ',' as separator, "0800,0900" gives "0900" for reports 34 and 50 and "0800" for
            // the others. An entry without a separator is taken whole.
            out.ZoneStarts.push_back(at == std::string::npos ? d : (reportNumber == 34 || reportNumber == 50) ? d.substr(at + 1) : d.substr(0, at));
            break;
        }
        case 5001: out.MediaNames.push_back(conv(GetTaggedField('N', d))); break;
        case 6501: {
            const std::string code = rtrim(GetTaggedField('R', d));
            // Skipped before anything is added, so CustomerCodes and CustomerNames keep the same
            // positions.
            if (code.empty())
                break;
            // The size before push_back is the position the new entry is about to get. emplace
            // leaves an existing key alone, which makes the first of equal codes win.
            out.customerIndex.emplace(code, out.CustomerCodes.size());
            out.CustomerCodes.push_back(code);
            out.CustomerNames.push_back(conv(GetTaggedField('N', d)));
            break;
        }
        case 7001:
            out.ClerkNames.push_back(conv(GetTaggedField('N', d)));
            out.ClerkRates.push_back(withPoint(GetTaggedField('J', d), 2));
            break;
        case 7002:
        // Both codes feed one list in line order, and item types 1701 and 1702 read from it.
        case 7007: out.QtyDiscountNames.push_back(conv(GetTaggedField('N', d))); break;
        case 7003: out.RecyclePluNames.push_back(conv(GetTaggedField('N', d))); break;
        case 7008: out.ComboNames.push_back(conv(GetTaggedField('N', d))); break;
        case 7009: out.DestinationNames.push_back(conv(GetTaggedField('N', d))); break;
        case 7010: {
            // Three decimals, then leading zeros go, but one is put back before a bare point:
            // "01500" becomes "1.500" and "00500" becomes "0.500".
            std::string rate = withPoint(GetTaggedField('J', d), 3);
            size_t z = 0;
            while (z < rate.size() && rate[z] == '0')
                ++z;
            rate.erase(0, z);
            if (!rate.empty() && rate[0] == '.')
                rate.insert(0, "0");
            out.RateNames.push_back(conv(rate + " " + GetTaggedField('N', d)));
            break;
        }
        case 8001: out.GroupANames.push_back(conv(GetTaggedField('N', d))); break;
        case 8002: out.GroupBNames.push_back(conv(GetTaggedField('N', d))); break;
        case 8003: out.MainGroupNames.push_back(conv(GetTaggedField('N', d))); break;
        case 9001:
        case 9010: {
            const std::string code = GetTaggedField('R', d);
            out.pluIndex.emplace(code, out.PluCodes.size());
            out.PluCodes.push_back(code);
            out.PluNames.push_back(conv(GetTaggedField('N', d)));
            // Only 9010 records with a V field add an entry, so positions in PluRateRefs count
            // those records and don't match positions in PluCodes.
            if (r.code == 9010) {
                const std::string v = GetTaggedField('V', d);
                if (!v.empty())
                    out.PluRateRefs.push_back(conv(v));
            }
            break;
        }
        default: break;
        }
    }
    out.ParamRecords1321 = recordList(para.param(1321), edfLines);
    out.ParamRecords1323 = recordList(para.param(1323), edfLines);
    out.ParamRecords1324 = recordList(para.param(1324), edfLines);
}

std::string FindParaItemName(const NameContext &ctx, int type, int number)
{
    if (!ctx.para)
        return {};
    const auto found = ctx.para->names.find({type, number});
    if (found == ctx.para->names.end())
        return {};
    const ParaName &name = found->second;
    // The reference counts from 1 into the 401 records. One that points outside them gives an
    // empty name, not the line's own text, and GetReportItemName then goes on to its other
    // sources. The line's own text serves when the reference is 0 or there are no 401 records.
    if (name.reference != 0 && ctx.names && !ctx.names->Records0401.empty()) {
        const int i = name.reference - 1;
        if (i < 0 || size_t(i) >= ctx.names->Records0401.size())
            return {};
        const std::string &text = ctx.names->Records0401[size_t(i)];
        return ctx.maps ? ctx.maps->EcrTextToPc(text, ctx.textMode) : text;
    }
    return name.name;
}

namespace {

// "hhmm" (hours, then two digits of minutes) as minutes of the day; -1 when invalid.
int minutesOf(const std::string &t)
{
    if (t.size() < 3)
        return -1;
    // The last two characters are minutes and the rest hours, so "830" is 8 * 60 + 30 = 510.
    // "2400" gives -1, because hour 24 is out of range.
    const int h = decimalOr(t.substr(0, t.size() - 2), -1);
    const int m = decimalOr(t.substr(t.size() - 2), -1);
    if (h < 0 || h > 23 || m < 0 || m > 59 || t.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return h * 60 + m;
}

std::string hhnn(int minutes)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (minutes / 60) % 24, minutes % 60);
    return buf;
}

std::string startText(const std::string &t)
{
    const int m = minutesOf(t);
    if (m >= 0)
        return hhnn(m);
    // A start that is no time is shown as it stands.
    return t.size() >= 3 ? t.substr(0, t.size() - 2) + ":" + t.substr(t.size() - 2) : t;
}

std::string pickTime(const std::string &entry, bool second)
{
    const size_t mark = entry.find('\x02');
    // Without the mark the entry holds one time, which then serves as both the first and the
    // second.
    if (mark == std::string::npos)
        return entry;
    return second ? entry.substr(mark + 1) : entry.substr(0, mark);
}

std::string zoneName(const NameContext &ctx, int n, bool twoTimes)
{
    // The conditional yields a temporary, and binding it to the const reference keeps it alive
    // until the function returns.
    const Strings &zones = ctx.names ? ctx.names->ZoneStarts : Strings();
    const int i = n - 1;
    // With no usable entry, two-time zones get a built-in text, and so do one-time zones when the
    // list is empty; a one-time number outside a filled list gives an empty name.
    if (zones.empty() || i < 0 || size_t(i) >= zones.size()) {
        if (twoTimes)
            return reportText(8, n);
        if (zones.empty())
            return reportText(8, (ctx.reportNumber == 34 || ctx.reportNumber == 50) ? n + 200 : n);
        return {};
    }
    const auto time = [&](size_t k) { return twoTimes ? pickTime(zones[k], ctx.zoneSecondTime) : zones[k]; };
    std::string start = time(size_t(i));
    size_t nextIndex = size_t(i) + 1;
    // minutesOf rejects "2400", so it is turned into midnight here, and the zone that follows is
    // the first in the list.
    if (start == "2400") {
        start = "0000";
        nextIndex = 0;
    } else if (nextIndex >= zones.size()) {
        // The last zone runs to the start of the first: with starts "0800", "1200" and "2000",
        // zone 3 reads "20:00 - 07:59".
        nextIndex = 0;
    }
    const std::string next = time(nextIndex);
    const int nextMinutes = minutesOf(next);
    const int startMinutes = minutesOf(start);
    std::string end;
    // Without a valid next start, a two-time zone lasts 60 minutes and a one-time zone runs to the
    // end of its hour: "0830" gives "08:30 - 08:59".
    if (nextMinutes < 0) {
        if (twoTimes)
            end = startMinutes >= 0 ? hhnn((startMinutes + 60) % (24 * 60)) : std::string("--:--");
        else
            end = startText(start).substr(0, 2) + ":59";
    } else {
        // One-time zones end a minute before the next start, two-time zones exactly on it. Adding
        // a day first keeps the remainder from going negative: a next start of 0 gives 1439,
        // "23:59".
        end = twoTimes ? hhnn(nextMinutes) : hhnn((nextMinutes + 24 * 60 - 1) % (24 * 60));
    }
    return startText(start) + " - " + end;
}

std::string numbered(int item, int n) { return reportText(7, item) + std::to_string(n); }

std::string entryOr(const Strings &list, int i, int fallbackItem, int n)
{
    if (list.empty())
        return numbered(fallbackItem, n);
    // A number outside a list that has entries gives the fallback text too.
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : numbered(fallbackItem, n);
}

std::string pluName(const NameLists &names, const std::string &code, int fallbackItem)
{
    // Codes are compared as text, so "12" and "0012" are different PLUs.
    const auto found = names.pluIndex.find(code);
    if (found == names.pluIndex.end())
        return reportText(7, fallbackItem) + code;
    return names.PluNames[found->second];
}

// Item types whose name is one fixed text of form 7.
const std::unordered_map<int, int> &fixedTexts()
{
    // Built on the first call and kept; the loops below add runs of types whose text items are
    // consecutive, such as 243 to 247 for items 39 to 43.
    static const std::unordered_map<int, int> table = [] {
        std::unordered_map<int, int> t = {
            {101, 1}, {102, 2}, {103, 3}, {202, 160}, {203, 134}, {204, 135}, {207, 146}, {217, 142}, {218, 143}, {219, 34},
            {220, 35}, {221, 36}, {222, 145}, {223, 44}, {224, 144}, {225, 27}, {226, 28}, {228, 45}, {227, 147}, {230, 148},
            {232, 29}, {233, 30}, {234, 37}, {237, 38}, {238, 9}, {239, 19}, {240, 20}, {252, 45}, {253, 158}, {254, 159},
            {255, 169}, {256, 170}, {257, 171}, {258, 172}, {259, 175}, {260, 174}, {261, 176}, {262, 178}, {264, 181},
            {265, 155}, {266, 184}, {301, 162}, {306, 161}, {307, 140}, {308, 141}, {320, 17}, {321, 18}, {1801, 164},
            {1802, 165}, {5001, 149}, {5002, 150}, {5006, 151}, {5007, 89}, {5008, 90}, {5012, 155}, {5013, 120}, {5014, 156},
            {5015, 167}, {5016, 168}, {5046, 132}, {5050, 175}, {5060, 157}, {5062, 176}, {5063, 178}, {5064, 184},
        };
        for (int x = 243; x <= 247; ++x) t[x] = 39 + (x - 243);
        for (int x = 248; x <= 250; ++x) t[x] = 46 + (x - 248);
        for (int x = 302; x <= 305; ++x) t[x] = 136 + (x - 302);
        for (int x = 5003; x <= 5005; ++x) t[x] = 97 + (x - 5003);
        for (int x = 5009; x <= 5011; ++x) t[x] = 152 + (x - 5009);
        for (int x = 5020; x <= 5030; ++x) t[x] = x - 4899;
        for (int x = 5031; x <= 5036; ++x) t[x] = x - 4940;
        for (int x = 5038; x <= 5045; ++x) t[x] = x - 4957;
        for (int x = 5047; x <= 5049; ++x) t[x] = 169 + (x - 5047);
        for (int x = 5101; x <= 5110; ++x) t[x] = x - 5001;
        for (int x = 5201; x <= 5204; ++x) t[x] = x - 5091;
        for (int x = 5301; x <= 5310; ++x) t[x] = x - 5231;
        return t;
    }();
    return table;
}

} // namespace

std::string GetReportItemName(const NameContext &ctx, int t, const std::string &numberText)
{
    // Text that is no number counts as item 1; lookups by code use numberText itself.
    const int n = decimalOr(numberText, 1);
    const int i = n - 1;
    std::string name = FindParaItemName(ctx, t, n);
    if (!name.empty())
        return name;
    // Stands in when the context has no lists, so the lookups below find nothing and take their
    // fallback without testing for null.
    static const NameLists none;
    const NameLists &L = ctx.names ? *ctx.names : none;
    const auto inRange = [](const Strings &list, int k) { return k >= 0 && size_t(k) < list.size(); };
    if ((t >= 9100 && t <= 9199) || t == 9201 || t == 9301 || (t >= 9400 && t <= 9599) || t == 9601)
        return pluName(L, numberText, 16);
    switch (t) {
    case 201:
    case 251: return entryOr(L.MediaNames, i, 31, n);
    case 216: return entryOr(L.Names603, i, 50, n);
    case 241: return entryOr(L.PaidOutNames, i, 32, n);
    case 242: return entryOr(L.PersonTypeNames, i, 33, n);
    case 263: return entryOr(L.DestinationNames, i, 180, n);
    case 229: return reportText(7, n + 59);
    case 1001:
    case 1011: return numbered(10, n);
    case 1101: return reportText(8, n + 100);
    case 1102: return zoneName(ctx, n, false);
    case 2101: return zoneName(ctx, n, true);
    case 1301: return entryOr(L.MainGroupNames, i, 4, n);
    case 1310: return entryOr(L.MainGroupNames, i, 7, n);
    case 1302: return entryOr(L.GroupANames, i, 5, n);
    case 1311: return entryOr(L.GroupANames, i, 8, n);
    case 1303: return entryOr(L.GroupBNames, i, 6, n);
    case 1401: return inRange(L.ParamRecords1324, i) ? L.ParamRecords1324[size_t(i)] : numbered(21, n);
    case 1402: return inRange(L.ParamRecords1323, i) ? L.ParamRecords1323[size_t(i)] : numbered(22, n);
    case 1404:
        return inRange(L.ParamRecords1324, i) ? reportText(7, 23) + L.ParamRecords1324[size_t(i)] + reportText(7, 24) : numbered(25, n);
    case 1405:
        return inRange(L.ParamRecords1323, i) ? reportText(7, 23) + L.ParamRecords1323[size_t(i)] + reportText(7, 24) : numbered(26, n);
    case 1501: {
        const auto found = L.customerIndex.find(numberText);
        return found == L.customerIndex.end() ? reportText(7, 133) : L.CustomerNames[found->second];
    }
    case 1701: return entryOr(L.QtyDiscountNames, i, 166, n);
    case 1702: return entryOr(L.QtyDiscountNames, i, 173, n);
    case 1800: return entryOr(L.RecyclePluNames, i, 163, n);
    case 1901: return entryOr(L.ComboNames, i, 177, n);
    case 2001: return entryOr(L.GroupANames, i, 182, n);
    case 2002: return pluName(L, numberText, 183);
    case 5000: return entryOr(L.ClerkNames, i, 49, n);
    case 6100:
    case 6400:
        if (!inRange(L.PluLinkRecords, i))
            return reportText(7, 16) + numberText;
        {
            // Two steps: the item number picks a link record, and that record's text is the PLU
            // code to look up.
            const auto found = L.pluIndex.find(L.PluLinkRecords[size_t(i)]);
            return found == L.pluIndex.end() ? reportText(7, 16) + numberText : L.PluNames[found->second];
        }
    case 6300: {
        if (!inRange(L.PluLinkRecords, i))
            return reportText(7, 5) + numberText;
        // Here the link record holds a group number: "3" picks GroupANames[2]. The fallback shows
        // that group number, not the item's own.
        const int g = decimalOr(L.PluLinkRecords[size_t(i)], 1);
        return inRange(L.GroupANames, g - 1) ? L.GroupANames[size_t(g - 1)] : numbered(5, g);
    }
    case 7010: {
        if (!inRange(L.PluRateRefs, i))
            return {};
        const int r = decimalOr(L.PluRateRefs[size_t(i)], 0);
        // A reference of 0, or one that is no number, means no rate and gives an empty name.
        return r != 0 && inRange(L.RateNames, r - 1) ? L.RateNames[size_t(r - 1)] : std::string();
    }
    case 9302: return inRange(L.ParamRecords1321, i) ? L.ParamRecords1321[size_t(i)] : numbered(15, n);
    default: break;
    }
    // A type found neither in the switch nor in the table gives an empty name.
    const auto fixed = fixedTexts().find(t);
    return fixed == fixedTexts().end() ? std::string() : reportText(7, fixed->second);
}

} // namespace varrow::site::report
