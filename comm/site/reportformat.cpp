// The report formatters of both register families: each takes the fields of one
// report item off the front of its data and writes its item lines.
#include "comm/site/reportlink.h"

#include <algorithm>

namespace varrow::site::report {

namespace {

// Both ends of a range belong to it, so a single type is written as a pair of equal numbers, such
// as {265, 265}.
bool in(int t, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto &[first, last] : ranges)
        if (t >= first && t <= last)
            return true;
    return false;
}

// Fills up with zeros on the left and never cuts: "7" at width 3 gives "007", while "1234" stays
// as it is.
std::string padded(const std::string &text, size_t width)
{
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

std::string padded(int value, size_t width) { return padded(std::to_string(value), width); }

// Zero suppression: not empty and, read with "." as the decimal point, not zero.
bool nonZero(const std::string &value)
{
    if (value.empty())
        return false;
    bool digits = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c >= '1' && c <= '9')
            return true;
        if (c == '0')
            digits = true;
        else if (!(c == '.' || ((c == '-' || c == '+') && i == 0)))
            return true;  // no number: not suppressed
    }
    // Reached when no digit from 1 to 9 and no foreign character was found. "0.00" and "-0" have a
    // zero digit and so count as zero; a comma, as in "0,00", has already returned true as no
    // number.
    return !digits;
}

// A quantity with its sign turned.
std::string turned(const std::string &q)
{
    // "3" becomes "-3". A negative text loses its sign and its leading zeros, except one that
    // stands before the point: "-05.00" gives "5.00" and "-0.50" gives "0.50".
    if (!q.empty() && q[0] == '-') {
        std::string s = q.substr(1);
        size_t z = 0;
        while (z + 1 < s.size() && s[z] == '0' && s[z + 1] != '.')
            ++z;
        return s.substr(z);
    }
    return "-" + q;
}

// The first of seven characters is dropped and the other six are split in pairs: "0151230" gives
// "15/12:30". A tens digit above 3 is lowered by 4 and marked with a star, so "0551230" gives
// "*15/12:30". A field of another length gives the dashes.
std::string clockTime(const std::string &field)
{
    if (field.size() != 6 && field.size() != 7)
        return "--/--:--";
    if (field.size() != 7)
        return "--/--:--";
    std::string t = field.substr(1);
    std::string mark;
    if (t[0] > '3') {
        t[0] = char(t[0] - 4);
        mark = "*";
    }
    return mark + t.substr(0, 2) + "/" + t.substr(2, 2) + ":" + t.substr(4, 2);
}

// Four characters of hours and two of minutes: "000830" gives "8:30". The hours go through a
// number to lose their leading zeros, the minutes are copied as they are.
std::string workedTime(const std::string &field)
{
    if (field.size() != 6)
        return "--:--";
    return std::to_string(decimalOr(field.substr(0, 4), 0)) + ":" + field.substr(4, 2);
}

std::string q2(const std::string &s) { return "\"" + s + "\""; }

} // namespace

// Writes one line, or two when ReportKind is 3. read takes its fields off the caller's data, so
// the second call gets the fields that follow the first. The record is a copy, which keeps these
// values out of the caller's; the second line starts from the first one's values, so read must set
// each field it is to change. Nothing is suppressed here, zero or empty.
void ReportLink::writeTwoPeriods(TReportData r, bool secondIsTwo, const std::function<void(TReportData &)> &read)
{
    if (ReportKind == 3) {
        read(r);
        r.Period = 1;
        WriteReportItem(r);
        read(r);
        r.Period = secondIsTwo ? 2 : 1;
        WriteReportItem(r);
        return;
    }
    read(r);
    r.Period = uint8_t(periodK());
    WriteReportItem(r);
}

// The item number comes from pending and not from data, which starts with the figures. The last
// two digits of the type are the level: 9402 gives group 94 and level 2.
void ReportLink::formatPlu(bool large, int t, int ecrPos, std::string &data, const std::string &pending)
{
    const int level = t % 100;
    TReportData r;
    r.EcrIndex = ecrPos;
    r.ItemGroup = uint8_t(t / 100);
    r.ItemSub = uint8_t(level);
    r.ItemNumber = pluWidthCode(pending);
    r.ItemName = name(t, r.ItemNumber);
    r.Value4 = large && t == 9601 ? reportText(7, 179) : name(9302, std::to_string(level));
    r.Period = uint8_t(ReportKind == 3 ? 1 : periodK());
    if (large) {
        // Counted before the first field is taken, since field shortens data and the count below
        // is meant for the whole of it.
        const long separators = std::count(data.begin(), data.end(), ReportSeparator);
        r.Value2 = field(data);
        r.Value1 = field(data);
        r.Value3 = para_ && TestParaFlagCondition(para_->param(1400), names_.FlagRecords) ? name(7010, r.ItemNumber) : std::string();
        WriteReportItem(r);
        // The number of separators tells whether one more quantity follows: at least 8 at level 1,
        // 5 at level 2 and 2 at level 3. It gets a line of its own with the level raised by 3, so
        // level 2 is written as 5.
        if (separators >= 11 - 3 * level) {
            r.Value4 = reportText(6, level + 76);
            r.ItemSub = uint8_t(level + 3);
            r.Value2 = field(data);
            // The record is reused, so the amount of the line before has to be cleared or it would
            // be written again.
            r.Value1.clear();
            WriteReportItem(r);
        }
    } else {
        // Here the amount stands before the quantity, while the large form has the quantity first.
        // The order of the calls is the order of the fields in data.
        r.Value1 = NextAmountField(data, ReportSeparator);
        r.Value2 = NextQuantityField(data, ReportSeparator);
        WriteReportItem(r);
    }
    // For ReportKind 3 another pair of fields follows in data. Its line keeps period 1 and is told
    // apart by the level name in Value4.
    if (ReportKind == 3) {
        if (large) {
            r.Value2 = field(data);
            r.Value1 = field(data);
        } else {
            r.Value1 = NextAmountField(data, ReportSeparator);
            r.Value2 = NextQuantityField(data, ReportSeparator);
        }
        r.Value4 = name(9302, "2");
        WriteReportItem(r);
    }
}

void ReportLink::formatEmployee(int t, int s, int ecrPos, std::string &data, std::string &pending, int &counter)
{
    TReportData r;
    r.EcrIndex = ecrPos;
    r.ItemNumber = std::to_string(s);
    r.ItemGroup = uint8_t(t / 100);
    r.ItemSub = uint8_t(t % 100);
    const std::string sep(1, ReportSeparator);
    // Takes the text up to the separator unchanged. Without a separator it takes the whole rest
    // and leaves data empty.
    const auto rawField = [&] {
        const size_t at = data.find(ReportSeparator);
        std::string f = data.substr(0, at);
        data.erase(0, at == std::string::npos ? std::string::npos : at + 1);
        return f;
    };
    // Type 322 is put together again with its fourth field in quotes: with "," as separator,
    // pending "7" and data "a,b,c,d,e" give 7,a,b,"c",d,e. Fields that are missing are left out.
    if (t == 322) {
        std::string text = pending + sep;
        for (int n = 0; n < 2; ++n)
            if (data.find(ReportSeparator) != std::string::npos)
                text += rawField() + sep;
        if (data.find(ReportSeparator) != std::string::npos)
            text += "\"" + rawField() + "\"" + sep;
        // The rest must be appended before the field calls below, which use it up. The first of
        // them drops one field, the next one takes the clerk number; "0" leaves Value2 empty.
        text += data;
        r.ItemName = text;
        field(data);
        const std::string clerk = field(data);
        if (clerk != "0")
            r.Value2 = name(5000, clerk);
    } else {
        // The name keeps the data whole, so it is copied before the fields are taken. The clerk
        // number is the third of them.
        r.ItemName = data;
        r.Value3 = pending;
        field(data);
        field(data);
        const std::string clerk = field(data);
        if (clerk != "0")
            r.Value2 = name(5000, clerk);
        r.Value1 = (t == 323 && pending == "0") ? reportText(7, 80) : name(5000, pending);
    }
    r.Period = uint8_t(periodK());
    if (!r.ItemName.empty())
        WriteReportItem(r);
    // Set whether or not a line was written above.
    counter = -1;
}

// Picks the branch by the item type t; a type that none of them names writes nothing. Fields come
// off the front of data in the order of the calls, so swapping two reads swaps their values. The
// type is split into group and sub number: 9601 gives 96 and 1.
void ReportLink::FormatLargeReportItem(int t, int s, int &counter, int ecrPos, std::string &data, std::string &pending)
{
    TReportData r;
    r.EcrIndex = ecrPos;
    r.ItemGroup = uint8_t(t / 100);
    r.ItemSub = uint8_t(t % 100);
    const uint8_t k = uint8_t(periodK());
    const TEcrData *e = ecr(ecrPos);
    // Decides which fields types 1102, 1011 and 7000 carry and in what order. An unknown register
    // counts as not large.
    const bool largeRegister = e && e->Model >= 200 && e->Model <= 399;
    const auto f = [&] { return field(data); };
    const auto one = [&](uint8_t period) {
        r.Period = period;
        WriteReportItem(r);
    };
    // The clerk number is read from data only while pending is empty. It then stays in the
    // caller's variable, so a later call that still brings it finds the figures at the front of
    // data.
    const auto clerkPending = [&] {
        if (pending.empty())
            pending = f();
        r.ItemNumber = pending;
        r.ItemName = name(5000, pending);
    };

    if (in(t, {{101, 103}, {265, 265}})) {
        r.ItemNumber = "1";
        r.ItemName = name(t, "1");
        r.Value1 = f();
        // Only an empty field holds the line back in this family; a "0" is written, whereas many
        // types of FormatClassicReportItem suppress it.
        if (!r.Value1.empty())
            one(k);
    } else if (in(t, {{225, 226}, {232, 233}, {266, 266}})) {
        r.ItemNumber = "1";
        r.ItemName = name(t, "1");
        r.Value2 = f();
        if (!r.Value2.empty())
            one(k);
    } else if (t == 242) {
        r.ItemNumber = f();
        r.ItemName = name(t, r.ItemNumber);
        r.Value2 = f();
        if (!r.Value2.empty())
            one(k);
    } else if (t == 1403) {
        r.ItemNumber = "1";
        r.ItemName = name(t, "1");
        r.Value1 = f();
        r.Value2 = f();
        r.Value3 = f();
        if (!r.Value1.empty() || !r.Value2.empty() || !r.Value3.empty())
            one(k);
    } else if (in(t, {{219, 222}, {228, 228}, {234, 234}, {237, 240}, {243, 250}, {258, 262}, {264, 264}, {320, 321}})
               || in(t, {{201, 201}, {241, 241}, {251, 251}, {1702, 1702}, {1901, 1901}, {216, 216}, {263, 263}, {229, 229}})) {
        // Where the number comes from depends on the type: the data for the first group, the
        // argument s for the next two, and a fixed "1" for the rest. A number in data has to be
        // taken before writeTwoPeriods reads the figures behind it.
        if (in(t, {{201, 201}, {241, 241}, {251, 251}, {1702, 1702}, {1901, 1901}}))
            r.ItemNumber = padded(f(), 3);
        else if (t == 216 || t == 263)
            r.ItemNumber = padded(s, 2);
        else if (t == 229)
            r.ItemNumber = std::to_string(s);
        else
            r.ItemNumber = "1";
        r.ItemName = name(t, r.ItemNumber);
        writeTwoPeriods(r, true, [&](TReportData &x) { x.Value2 = f(); x.Value1 = f(); });
    } else if (in(t, {{1301, 1303}, {1310, 1311}, {9301, 9302}})) {
        r.ItemNumber = t == 9301 ? padded(f(), 16) : f();
        r.ItemName = name(t, r.ItemNumber);
        writeTwoPeriods(r, false, [&](TReportData &x) { x.Value2 = f(); x.Value1 = f(); });
    } else if (t == 1102) {
        r.ItemNumber = padded(f(), 2);
        r.ItemName = name(t, r.ItemNumber);
        writeTwoPeriods(r, true, [&](TReportData &x) {
            if (largeRegister) {
                x.Value2 = f();
                x.Value1 = f();
                x.Value3 = f();
            } else {
                x.Value1 = f();
                x.Value2 = f();
            }
        });
    } else if (t == 1011) {
        r.ItemNumber = f();
        r.ItemName = name(t, r.ItemNumber);
        writeTwoPeriods(r, true, [&](TReportData &x) {
            x.Value1 = f();
            if (largeRegister) {
                x.Value2 = f();
                x.Value3 = f();
                x.Value4 = f();
            }
        });
    } else if (t == 7000) {
        // s gives the item number and counter the sub number, and the two names come from the
        // tables of types 1310 and 1102.
        r.ItemNumber = std::to_string(s);
        r.ItemSub = uint8_t(counter);
        r.ItemName = name(1310, r.ItemNumber);
        r.Value4 = name(1102, std::to_string(counter));
        writeTwoPeriods(r, true, [&](TReportData &x) {
            if (largeRegister) {
                x.Value2 = f();
                x.Value1 = f();
            } else {
                x.Value1 = f();
                x.Value2 = f();
            }
        });
    } else if (t == 2001 || t == 2002) {
        // Type 2001 has its number in data, followed by a field that is dropped; type 2002 brings
        // the number in pending. What is left of data goes into Value3 uncut.
        if (t == 2001) {
            r.ItemNumber = f();
            f();
        } else {
            r.ItemNumber = pluWidthCode(pending);
        }
        r.ItemName = name(t, r.ItemNumber);
        r.Value3 = data;
        // A period code of 3 is written as 1, because this type has a single line and no second
        // set of figures.
        one(k == 3 ? 1 : k);
    } else if (t == 2101) {
        r.ItemNumber = padded(f(), 2);
        r.ItemName = r.ItemNumber == "97" ? std::string() : name(t, r.ItemNumber);
        r.Value1 = f();
        r.Value2 = f();
        r.Value3 = f();
        r.Value4 = data + ",";
        one(k);
    } else if (t == 231) {
        r.ItemNumber = std::to_string(s);
        r.ItemName = e ? e->EcrName : std::string();
        r.Value2 = std::to_string(counter);
        one(k);
        counter = -1;
    } else if (t == 1401 || t == 1402 || t == 1404 || t == 1405) {
        r.ItemNumber = std::to_string(s);
        r.ItemName = name(t, r.ItemNumber);
        // The amount of these types is in pending; data is not read.
        r.Value1 = pending;
        if (!r.Value1.empty())
            one(k);
        counter = -1;
    } else if (t >= 322 && t <= 324) {
        formatEmployee(t, s, ecrPos, data, pending, counter);
    } else if (in(t, {{5003, 5006}, {5013, 5013}, {5020, 5030}, {5050, 5050}, {5062, 5063}, {5101, 5110}, {5201, 5202}})) {
        int type = t;
        // With the flag set, 5030 is reported as 5046. Group and sub number were filled from t at
        // the top, so they have to be set again, to 50 and 46.
        if (t == 5030 && para_ && TestParaFlagCondition(para_->param(1316), names_.FlagRecords)) {
            type = 5046;
            r.ItemGroup = uint8_t(type / 100);
            r.ItemSub = uint8_t(type % 100);
        }
        clerkPending();
        r.Value2 = f();
        r.Value1 = f();
        r.Value4 = name(type, pending);
        if (!r.Value1.empty())
            one(k);
    } else if (in(t, {{5007, 5008}, {5031, 5036}, {5064, 5064}})) {
        clerkPending();
        r.Value2 = f();
        r.Value4 = name(t, pending);
        if (!r.Value2.empty())
            one(k);
    } else if (in(t, {{5012, 5012}, {5038, 5045}})) {
        clerkPending();
        r.Value1 = f();
        r.Value4 = name(t, pending);
        if (!r.Value1.empty())
            one(k);
    } else if (t == 5300 || t == 5400) {
        clerkPending();
        r.ItemSub = uint8_t(s);
        if (t == 5300) {
            r.Value1 = f();
            // Clerk numbers start at 1 and the rates at index 0, so clerk 3 takes ClerkRates[2]. A
            // number outside the table, or an empty list of names, gives the rate "0".
            const int clerk = decimalOr(pending, 1);
            r.Value3 = names_.ClerkNames.empty() ? std::string("0")
                : clerk >= 1 && size_t(clerk) <= names_.ClerkRates.size() ? names_.ClerkRates[size_t(clerk - 1)] : std::string("0");
            r.Value4 = name(5300 + s, pending);
        } else {
            r.Value2 = f();
            r.Value1 = f();
            r.Value4 = name(201, std::to_string(s));
        }
        if (!r.Value1.empty())
            one(k);
    } else if (t == 6400) {
        if (pending == "FF")
            return;
        r.ItemNumber = pending;
        r.ItemName = name(5000, pending);
        // Takes pairs until data is used up. n also counts the pairs skipped for a "0" quantity,
        // so the third pair keeps sub number 3 when the second was left out.
        for (int n = 1; !data.empty(); ++n) {
            r.Value2 = f();
            r.Value1 = f();
            if (r.Value2 != "0") {
                r.ItemSub = uint8_t(n);
                r.Value4 = name(6400, std::to_string(n));
                one(k);
            }
        }
    } else if (t == 6501) {
        // The entry is copied before its first field is taken, as the name needs it whole behind
        // the register's position.
        const std::string entry = data;
        r.ItemNumber = f();
        r.ItemName = std::to_string(ecrPos) + ReportSeparator + entry;
        r.Value1 = name(5000, r.ItemNumber);
        one(k);
    } else if (t == 1501) {
        r.ItemNumber = f();
        r.ItemName = name(t, r.ItemNumber);
        r.Value2 = f();
        r.Value1 = f();
        r.Value3 = f();
        one(k == 3 ? 1 : k);
    } else if (in(t, {{9100, 9199}, {9400, 9599}, {9601, 9601}})) {
        formatPlu(true, t, ecrPos, data, pending);
    } else if (t == 9600 || t == 9901) {
        // Data that begins with "D1" or "D6" and has a comma as fifth character, or with "60" or
        // "61" and a slash there, is not written as an item. The length test comes first because
        // data[4] is read.
        const bool report = data.size() > 4 && ((data.compare(0, 2, "D1") == 0 || data.compare(0, 2, "D6") == 0) ? data[4] == ','
                                                 : (data.compare(0, 2, "60") == 0 || data.compare(0, 2, "61") == 0) && data[4] == '/');
        if (!report) {
            r.ItemNumber = "1";
            r.ItemName = data;
            one(k);
        }
    }
}

// Works like FormatLargeReportItem, but amounts, quantities and counts go through their own
// readers, and the amount mostly stands first in data. Many types drop a line whose figure is zero
// and not just an empty one.
void ReportLink::FormatClassicReportItem(int t, int s, int &counter, int ecrPos, std::string &data, std::string &pending)
{
    TReportData r;
    r.EcrIndex = ecrPos;
    r.ItemGroup = uint8_t(t / 100);
    r.ItemSub = uint8_t(t % 100);
    const uint8_t k = uint8_t(periodK());
    const TEcrData *e = ecr(ecrPos);
    const char sep = ReportSeparator;
    const auto f = [&] { return field(data); };
    const auto a = [&] { return NextAmountField(data, sep); };
    const auto q = [&] { return NextQuantityField(data, sep); };
    const auto c = [&] { return NextCountField(data, sep); };
    const auto one = [&](uint8_t period) {
        r.Period = period;
        WriteReportItem(r);
    };
    const auto clerkPending = [&] {
        if (pending.empty()) {
            pending = f();
            // Besides filling pending, the first call sets the caller's counter to the clerk
            // number.
            counter = decimalOr(pending, 0);
        }
        r.ItemNumber = pending;
        r.ItemName = name(5000, pending);
    };

    if (in(t, {{101, 103}, {230, 230}, {252, 252}, {306, 308}})) {
        r.ItemNumber = "1";
        r.ItemName = name(t, "1");
        r.Value1 = a();
        if (nonZero(r.Value1))
            one(k);
    } else if (in(t, {{202, 204}, {207, 207}, {217, 224}, {253, 257}, {264, 264}, {301, 305}})) {
        r.ItemNumber = "1";
        r.ItemName = name(t, "1");
        writeTwoPeriods(r, false, [&](TReportData &x) { x.Value1 = a(); x.Value2 = c(); });
    } else if (in(t, {{225, 227}, {232, 232}})) {
        r.ItemNumber = "1";
        r.ItemName = name(t, "1");
        r.Value2 = c();
        if (nonZero(r.Value2))
            one(k);
    } else if (in(t, {{201, 201}, {251, 251}, {216, 216}, {229, 229}, {1101, 1101}, {237, 237}, {259, 259}, {1701, 1701}})) {
        // Types 201 and 251 have no number in data and use s, so 7 becomes "007"; reading a field
        // here for them would swallow the amount.
        r.ItemNumber = (t == 201 || t == 251) ? padded(s, 3) : f();
        r.ItemName = name(t, r.ItemNumber);
        // These three types mark the second line of a two-period report as period 2, the others
        // leave it at 1.
        const bool secondIsTwo = t == 216 || t == 229 || t == 1101;
        writeTwoPeriods(r, secondIsTwo, [&](TReportData &x) { x.Value1 = a(); x.Value2 = c(); });
    } else if (in(t, {{1301, 1303}})) {
        r.ItemNumber = f();
        r.ItemName = name(t, r.ItemNumber);
        writeTwoPeriods(r, false, [&](TReportData &x) { x.Value1 = a(); x.Value2 = q(); });
    } else if (t == 1304 || t == 1305) {
        r.ItemNumber = f();
        r.ItemName = name(1302, r.ItemNumber);
        // The sign is turned before the zero test, which still holds back a zero because it reads
        // "-0" as zero.
        r.Value2 = turned(q());
        if (nonZero(r.Value2))
            one(k);
    } else if (t == 1401 || t == 1402) {
        r.ItemNumber = f();
        r.ItemName = name(t, r.ItemNumber);
        r.Value1 = a();
        if (nonZero(r.Value1))
            one(k);
    } else if (t == 231) {
        r.ItemNumber = std::to_string(s);
        r.ItemName = e ? e->EcrName : std::string();
        r.Value2 = c();
        one(k);
        counter = -1;
    } else if (t == 235 || t == 236) {
        r.ItemNumber = f();
        r.ItemName = e ? e->EcrName : std::string();
        r.Value4 = data;
        one(k);
    } else if (t == 1001) {
        if (pending.empty())
            pending = f();
        r.ItemNumber = pending;
        r.ItemName = name(t, pending);
        r.Value1 = a();
        // A zero amount is written for this type; only an empty one is left out.
        if (!r.Value1.empty())
            one(k);
    } else if (t >= 1601 && t <= 1698) {
        if (data.empty())
            return;
        r.ItemNumber = pending;
        // The last two digits of the type choose the name from table 201, so 1605 takes the name
        // of number 5, while the item number comes from pending.
        r.ItemName = name(201, std::to_string(t % 100));
        r.Value1 = a();
        one(k);
    } else if (t == 1801 || t == 1802) {
        clerkPending();
        // Replaces the name that clerkPending has just set from table 5000.
        r.ItemName = name(1800, pending);
        r.Value1 = a();
        r.Value2 = c();
        r.Value4 = name(t, pending);
        if (nonZero(r.Value1))
            one(k);
    } else if (in(t, {{5001, 5001}, {5003, 5006}, {5013, 5016}, {5047, 5049}, {5101, 5103}, {5201, 5204}})) {
        clerkPending();
        r.Value1 = a();
        // The minus sign goes on before the zero test below, which takes "-0.00" for zero as well.
        if (t == 5003 || t == 5004)
            r.Value1 = "-" + r.Value1;
        r.Value2 = c();
        r.Value4 = name(t, pending);
        if (nonZero(r.Value1))
            one(k);
    } else if (t == 5002 || t == 5012 || t == 5060) {
        clerkPending();
        r.Value1 = a();
        r.Value4 = name(t, pending);
        if (nonZero(r.Value1))
            one(k);
    } else if (t >= 5007 && t <= 5011) {
        clerkPending();
        r.Value2 = c();
        r.Value4 = name(t, pending);
        if (nonZero(r.Value2))
            one(k);
    } else if (t == 5017 || t == 5018) {
        clerkPending();
        const std::string ecrName = e ? e->EcrName : std::string();
        if (t == 5017) {
            // The two times are read in separate statements because the operands of + have no
            // fixed order of evaluation, and the fields could otherwise change places.
            const std::string first = clockTime(f());
            const std::string second = clockTime(f());
            r.Value4 = q2(ecrName) + "," + q2(first) + "," + q2(second);
        } else {
            r.Value4 = q2(ecrName) + "," + q2(workedTime(f()));
        }
        one(k);
    } else if (t == 5300 || t == 5400) {
        clerkPending();
        r.ItemSub = uint8_t(s);
        r.Value1 = a();
        if (t == 5300) {
            const int clerk = decimalOr(pending, 1);
            r.Value3 = names_.ClerkNames.empty() ? std::string("0")
                : clerk >= 1 && size_t(clerk) <= names_.ClerkRates.size() ? names_.ClerkRates[size_t(clerk - 1)] : std::string("0");
            r.Value4 = name(5300 + s, pending);
        } else {
            r.Value2 = c();
            r.Value4 = name(201, std::to_string(s));
        }
        if (nonZero(r.Value1))
            one(k);
    } else if (t == 6100 || t == 6300) {
        if (pending == "FF")
            return;
        r.ItemNumber = pending;
        r.ItemSub = uint8_t(s);
        r.ItemName = name(5000, pending);
        r.Value1 = a();
        r.Value2 = q();
        r.Value4 = name(t, std::to_string(s));
        if (nonZero(r.Value1))
            one(k);
    } else if (t == 6501) {
        const std::string entry = data;
        r.ItemNumber = f();
        r.ItemName = std::to_string(ecrPos) + sep + entry;
        r.Value1 = name(5000, r.ItemNumber);
        one(k);
    } else if (t == 6502) {
        f();
        // Built after the first field is dropped and before the others are taken, so that the name
        // holds the rest of the record.
        r.ItemName = std::to_string(ecrPos) + data;
        r.Value1 = a();
        r.Value2 = f();
        r.ItemNumber = f();
        r.Value3 = r.ItemNumber;
        if (r.ItemNumber != "0")
            r.Value4 = name(5000, r.ItemNumber);
        if (!r.ItemName.empty())
            one(k);
        counter = -1;
    } else if (t >= 1201 && t <= 1204) {
        r.ItemName = std::to_string(ecrPos) + data;
        r.ItemNumber = f();
        // The number of type 1203 loses its first character: "C12" becomes "12". The name above
        // has already kept the record as it came.
        if (t == 1203 && !r.ItemNumber.empty())
            r.ItemNumber.erase(0, 1);
        r.Value1 = a();
        // Types 1202 and 1204 keep the clerk number in Value3 beside the name, type 1203 uses it
        // just to look up the name, and 1201 ends with the amount. A clerk "0" gets no name.
        if (t == 1202 || t == 1204) {
            r.Value2 = f();
            r.Value3 = f();
            if (r.Value3 != "0")
                r.Value4 = name(5000, r.Value3);
        } else if (t == 1203) {
            r.Value2 = f();
            const std::string clerk = f();
            if (clerk != "0")
                r.Value4 = name(5000, clerk);
        }
        if (!r.ItemName.empty())
            one(k);
        counter = -1;
    } else if (t == 7100 || t == 7200) {
        // The first field serves twice, as sub number and as key of the name, which comes from
        // table 1302 for 7100 and 1303 for 7200. The second is the item number and, unless empty,
        // gives Value4 its name.
        const std::string g = f();
        r.ItemSub = uint8_t(decimalOr(g, 1));
        r.ItemNumber = f();
        r.ItemName = name(t == 7100 ? 1302 : 1303, g);
        r.Value2 = turned(q());
        if (!r.ItemNumber.empty())
            r.Value4 = name(9100, r.ItemNumber);
        if (!r.ItemName.empty())
            one(k);
    } else if (in(t, {{9100, 9199}, {9400, 9599}})) {
        formatPlu(false, t, ecrPos, data, pending);
    } else if (t == 9201) {
        r.ItemNumber = pluWidthCode(f());
        r.ItemName = name(t, r.ItemNumber);
        if (ReportKind == 3) {
            r.Value2 = turned(q());
            one(1);
            r.Value2 = q();
            one(1);
        } else {
            r.Value2 = turned(q());
            one(k);
        }
    } else if (t == 9901) {
        // The same test on the start of the data as for type 9901 in FormatLargeReportItem; a
        // change to one has to be made in the other.
        const bool report = data.size() > 4 && ((data.compare(0, 2, "D1") == 0 || data.compare(0, 2, "D6") == 0) ? data[4] == ','
                                                 : (data.compare(0, 2, "60") == 0 || data.compare(0, 2, "61") == 0) && data[4] == '/');
        if (!report) {
            r.ItemNumber = "1";
            r.ItemName = data;
            one(k);
        }
    }
}

} // namespace varrow::site::report
