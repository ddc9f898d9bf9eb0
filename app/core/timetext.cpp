#include "app/core/timetext.h"

#include "app/core/charconv.h"

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void TimeSeparatorsTyped(std::string &text, int &caretPos, char separator)
{
    std::string out;
    out.reserve(text.size());
    int caret = caretPos;
    for (size_t i = 0; i < text.size();) {
        if (digit(text[i]) || text[i] == separator) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !digit(text[end]) && text[end] != separator)
            ++end;
        if (i == 0 && caretPos > int(end)) {
            // A run in front of the time that was not just typed (a pasted
            // " 7.30"): nothing stands before it to separate, so it goes.
            caret -= int(end);
            i = end;
            continue;
        }
        // The run [i, end) becomes one separator at out.size().
        const int at = int(out.size());
        const int removed = int(end - i) - 1;
        if (caretPos >= int(end))
            caret -= removed;
        else if (caretPos > int(i))
            caret = at + 1;
        out += separator;
        i = end;
    }
    text = std::move(out);
    caretPos = std::clamp(caret, 0, int(text.size()));
}

void TypeTimeText(std::string &text, int &caretPos, char separator)
{
    TimeSeparatorsTyped(text, caretPos, separator);
    if (text.size() == 3 && caretPos == 3 && std::all_of(text.begin(), text.end(), digit) && text[0] > '2') {
        // Three digits come in whole (a paste): no hour begins with the first,
        // so it is the hour and the other two the minutes, as typed one by one.
        text = std::string{'0', text[0], separator} + text.substr(1);
        caretPos = int(text.size());
    }
    if (caretPos == 1 && text.size() > 1 && text[0] > '2' && text[0] <= '9') {
        // The hour digit typed at the front of a time: the minutes that
        // follow its separator stay.
        const size_t sep = text.find(separator);
        std::string minutes = sep == std::string::npos ? std::string() : text.substr(sep + 1, 2);
        if (!std::all_of(minutes.begin(), minutes.end(), digit))
            minutes.clear();
        minutes.resize(2, '0');
        const int m = std::min((minutes[0] - '0') * 10 + (minutes[1] - '0'), 59);
        text = std::string{'0', text[0], separator, char('0' + m / 10), char('0' + m % 10)};
        caretPos = 3;
        return;
    }
    FixTimeText(text, caretPos, separator);
}

} // namespace orvik
