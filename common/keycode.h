// What the code a record is known by may hold: a PLU's code and a customer's
// number. The send conversion refuses a record whose code holds anything
// else, and every way into the windows (a box, a paste, a sheet) takes a code
// only in the form the conversion takes, so that a save never writes a
// record that stops the job from being sent.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace common {

enum class KeyKind {
    Plu,       // the register reads a PLU code's digits as nibbles: hex digits of either case
    Customer,  // decimal digits
};

// The kind of code the key field of a record code holds (9001, 9010 and
// 9011 a PLU's, 6501 a customer's); none for the other records.
std::optional<KeyKind> KeyKindOfRecord(int code);

// Whether a code of kind may hold the byte.
bool KeyCodeChar(KeyKind kind, char c);
// Whether every byte of the code is one a code of kind may hold.
bool KeyCodeChars(KeyKind kind, std::string_view code);

// The characters a typed code may carry that are no part of it, as the
// customers' duplicate test passes them over ("12-34" is 1234): blanks,
// # $ % & ' * - . / : < > ? @ and the double-width mark (127).
bool KeyCodeSeparator(char c);

// A code as a way into a window takes it: full-width forms read as their
// ASCII characters (as an input method's full-width mode types them), and a
// customer's number without the separators it may be typed with ("12-34");
// a PLU code is its digits alone. None when what is left is empty, or holds
// a character a code of kind cannot hold: such a code is refused with a word.
std::optional<std::string> KeyCodeTaken(KeyKind kind, const QString& typed);

}  // namespace common
