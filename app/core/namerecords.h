// The text tables whose record lines have a format of their own, without a
// widget: user name and password (422), screen-saver message (424), clerk
// iButton or bar-code numbers (425) and hourly report time zones (708); and
// the alignment of a name within its record's bytes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik {

// Tagged fields "Xtext<TAB>Ytext...": at most count fields, each without its
// first character (the tag).
std::vector<std::string> SplitTaggedFields(std::string_view data, int count);
// 422: "N" + user + TAB + "N" + password.
std::string UserNameRecord(std::string_view user, std::string_view password);

// 424: the places of the screen-saver message, whatever the record's bytes.
inline constexpr int kScreenMessagePlaces = 24;
// 424: the message in register codes padded with "`" to 24 characters;
// trailing blanks and characters of code 2 become "`" back to the second
// character.
std::string ScreenMessageRecord(std::string_view data);
// 424 read: the message without the "`" that pad it (register codes).
std::string ScreenMessageFromRecord(std::string_view data);

// 425 outside hex mode: the first 32 characters read as pairs of hex digits,
// one character each; reading stops at a pair that is not hex, and trailing
// characters of code 0 (the record's "0" padding) are dropped.
std::string BarcodeFromRecord(std::string_view data);
// 425: outside hex mode each character as two upper-case hex digits; then
// right-padded with "0" to bytes.
std::string BarcodeRecord(std::string_view text, int bytes, bool hexMode);
// 425 in hex mode: the typed text right-padded with "0" to maxLength.
std::string PadHexText(std::string_view text, int maxLength);

// 708: "HHMM" or "HHMM,HHMM" as shown times ("08:30"); the second is empty
// when the record has one time.
std::pair<std::string, std::string> TimeZoneFromRecord(std::string_view data, char separator);
// A shown time back to its digits; with a second time, "," and its digits.
std::string TimeZoneRecord(std::string_view first, std::string_view second, char separator);

// Alignment of a name in maxLength bytes: leading blanks removed, then
// 1 left, 2 centre ((maxLength - length) / 2 blanks in front), 3 right.
enum class NameAlign { Left = 1, Center = 2, Right = 3 };
std::string AlignNameText(std::string_view text, int maxLength, NameAlign align);

} // namespace orvik
