// The text of a time box (hours, separator, minutes) after a key or a paste.
#pragma once

#include <string>

namespace orvik {

// Every run of characters that are neither digits nor the separator stands
// for one separator (caret moved with the text): typed where the separator
// stands, a dot or a blank steps over it as the separator itself does;
// anywhere else it is dropped as a separator typed there is. A run in front
// of the time that the caret is not just behind (pasted with the time) goes.
void TimeSeparatorsTyped(std::string &text, int &caretPos, char separator);

// A key or paste in a time box: TimeSeparatorsTyped, then FixTimeText, with
// one reading for a first hour digit that no hour begins with (3 to 9): typed
// at the front, however the box came to be empty or whatever it held, it is
// the hour itself (7 gives 07, the minutes stay) and the caret goes on to the
// minutes. Three digits that come in whole beginning with such a digit are
// the hour and the minutes (730 gives 07:30, as typed one by one).
void TypeTimeText(std::string &text, int &caretPos, char separator);

} // namespace orvik
