// Dates and times of a workbook: a number cell whose number format shows a
// date or a time, and the text the sheet shows for it.
#include "common/sheet/sheetsink.h"

#include <QDate>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace sheet::detail {

namespace {

// The format text without its quoted texts, escaped characters and bracketed
// parts (colours, locales); an elapsed-time part ("[h]") is kept as its letter.
std::string formatLetters(std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"') {
            // The index is left on the closing quote and the loop's own step passes it. With no
            // closing quote the rest of the format counts as quoted and the scan ends.
            const std::size_t end = format.find('"', i + 1);
            i = end == std::string_view::npos ? format.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after the mark is dropped too, so the d of \d is not taken for a day.
            ++i;
        } else if (c == '[') {
            const std::size_t end = format.find(']', i + 1);
            const std::string_view inner = format.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            // Only brackets made up wholly of h, m and s letters count as elapsed time: [h] leaves
            // "h", while [Red] leaves nothing, though it holds a d.
            if (!inner.empty() && inner.find_first_not_of("hHmMsS") == std::string_view::npos)
                out += inner;
            i = end == std::string_view::npos ? format.size() : end;
        } else if (c == ';') {
            // Only the first section decides; those after it, for negative numbers, zero and text,
            // are not looked at.
            break;
        } else {
            out += char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday; the lookup
// subtracts one.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// digits is a least width, not a limit: 5 in two digits gives "05", and 36 in one digit stays
// "36".
std::string padded(long long value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", digits, value);
    return buf;
}

}  // namespace

// The texts are in the syntax DateCellText walks: id 46 with serial 1.5 comes out as "36:00:00".
std::string BuiltinDateFormat(int id)
{
    switch (id) {
    case 14: return "m/d/yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yyyy h:mm";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    default: break;
    }
    // The East Asian built-in dates: year, month and day in the locale's order.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return "yyyy/m/d";
    return std::string();
}

// Looks for date letters in what formatLetters leaves: [Red]0.00 becomes "0.00" and is no date, 0"
// days" becomes "0 " without its quoted letters and is none either, [h]:mm becomes "h:mm" and is
// one.
bool IsDateFormat(std::string_view format)
{
    const std::string letters = formatLetters(format);
    if (letters == "general")
        return false;
    return letters.find_first_of("dmyhs") != std::string::npos;
}

// Splits the serial into whole days and seconds of the day, turns the days into a calendar date,
// then walks the format's first section and replaces each part with its value.
std::string DateCellText(double serial, std::string_view format, bool date1904)
{
    // Must come before the rounding, which has no defined result for a NaN or infinity. Serials
    // outside the range are shown as plain numbers.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return NumberText(serial);
    // Whole seconds, rounded as the sheet shows them.
    long long seconds = std::llround(serial * 86400.0);
    // Rounding happens before the split, so a time just short of midnight carries into the next
    // day: 0.999999 gives 86400 seconds, which is day 1 at 0:00. Serial 1.5 gives day 1 and 43200
    // seconds, 12:00.
    const long long days = seconds / 86400;
    seconds %= 86400;
    QDate date;
    // Counting from 1900 needs two starting days because the sheet's calendar has a day 60 that
    // QDate lacks: day 59 is 28 February counted from 31 December 1899, and day 61 is 1 March
    // counted from 30 December.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else if (days == 60)
        date = QDate(1900, 2, 28);  // the sheet's 29 February 1900, a day that never was
    else
        date = QDate(1899, 12, 31).addDays(days);
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);

    // The first section; its parts in order, "m" after "h" or before "s" a minute.
    std::string_view f = format;
    // Settled before the walk, since the AM/PM mark usually follows the hour it changes. Going
    // through formatLetters keeps a quoted "AM/PM" from switching the clock.
    bool twelve = false;
    {
        std::string upper;
        for (char c : formatLetters(f))
            upper += char(std::toupper(static_cast<unsigned char>(c)));
        twelve = upper.find("AM/PM") != std::string::npos || upper.find("A/P") != std::string::npos;
    }
    std::string out;
    char lastPart = 0;  // 'h' after an hour, so that the next "m" is a minute
    // Every branch moves i on itself, past all it has used; one that did not would loop forever.
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        const char lower = char(std::tolower(static_cast<unsigned char>(c)));
        // Length of the run of one letter from i, in either case; it picks the form of the part,
        // as in d, dd, ddd.
        auto run = [&](char letter) {
            std::size_t n = 0;
            while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == letter)
                ++n;
            return n;
        };
        if (c == ';')
            break;
        if (c == '"') {
            const std::size_t end = f.find('"', i + 1);
            out += f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1);
            i = end == std::string_view::npos ? f.size() : end + 1;
        } else if (c == '\\' && i + 1 < f.size()) {
            out += f[i + 1];
            i += 2;
        } else if (c == '_' && i + 1 < f.size()) {
            // The mark asks for a gap as wide as the next character; in plain text one space
            // stands for it.
            out += ' ';
            i += 2;
        } else if (c == '*' && i + 1 < f.size()) {
            // A fill character repeats to the cell's width, which text does not have, so nothing
            // is written.
            i += 2;
        } else if (c == '[') {
            const std::size_t end = f.find(']', i + 1);
            const std::string_view inner = f.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            if (!inner.empty() && std::tolower(static_cast<unsigned char>(inner[0])) == 'h') {
                // Elapsed hours include the whole days: serial 1.5 gives 1 * 24 + 12 = 36.
                out += padded(days * 24 + hour, int(inner.size()));
                lastPart = 'h';
            }
            i = end == std::string_view::npos ? f.size() : end + 1;
        } else if (lower == 'y') {
            const std::size_t n = run('y');
            out += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            i += n;
            lastPart = 'y';
        } else if (lower == 'd') {
            const std::size_t n = run('d');
            if (n <= 2)
                out += padded(date.day(), int(n));
            else
                out += n == 3 ? std::string(kDays[date.dayOfWeek() - 1]).substr(0, 3) : kDays[date.dayOfWeek() - 1];
            i += n;
            lastPart = 'd';
        } else if (lower == 'h') {
            const std::size_t n = run('h');
            // On the twelve-hour clock hours 0 and 12 both show as 12, and 13 as 1.
            const int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += padded(h, int(std::min<std::size_t>(n, 2)));
            i += n;
            lastPart = 'h';
        } else if (lower == 's') {
            const std::size_t n = run('s');
            out += padded(second, int(std::min<std::size_t>(n, 2)));
            i += n;
            lastPart = 's';
        } else if (lower == 'm') {
            const std::size_t n = run('m');
            // A minute after an hour or before a second (blanks and separators between).
            std::size_t next = i + n;
            // Looks ahead without moving i: in "mm:ss" the colon is passed and the s found, so mm
            // is minutes; in "m/d/yyyy" a d follows, so m is the month.
            while (next < f.size() && std::string_view(" :.,-/").find(f[next]) != std::string_view::npos)
                ++next;
            const bool minuteNext = next < f.size() && std::tolower(static_cast<unsigned char>(f[next])) == 's';
            if (n <= 2 && (lastPart == 'h' || minuteNext)) {
                out += padded(minute, int(n));
            } else if (n <= 2) {
                out += padded(date.month(), int(n));
            } else {
                const std::string name = kMonths[date.month() - 1];
                // Three letters give "Jan", four "January", five or more the initial "J".
                out += n == 3 ? name.substr(0, 3) : n == 4 ? name : name.substr(0, 1);
            }
            i += n;
            // Replaces the 'h', so a later m is a minute only if seconds follow it.
            lastPart = 'm';
        } else if ((c == 'A' || c == 'a') && (f.substr(i, 5) == "AM/PM" || f.substr(i, 5) == "am/pm")) {
            // The mark is used up whole, so its M never reaches the month branch.
            out += hour < 12 ? "AM" : "PM";
            i += 5;
        } else if ((c == 'A' || c == 'a') && (f.substr(i, 3) == "A/P" || f.substr(i, 3) == "a/p")) {
            out += hour < 12 ? "A" : "P";
            i += 3;
        } else if (c == '0' && lastPart == 's') {
            // Fractions of a second: whole seconds are all this reading keeps.
            out += '0';
            // The point before it was copied as a literal and left lastPart at 's', so "ss.00" at
            // 5 seconds gives "05.00".
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace sheet::detail
