#pragma once
// The characters of a number as an input method types them in its
// full-width or kana modes: the full-width digits, sign and point, the
// ideographic full stop and comma and the long vowel mark a kana keyboard
// gives for the minus key. Every box that takes a number reads them as
// their ASCII forms.

#include <QChar>
#include <QString>

namespace controls {

// The ASCII form of such a character; any other character as it is.
QChar NarrowNumberChar(QChar c);
QString NarrowNumberText(const QString &text);
// The same, and every other full-width form of an ASCII character (the
// letters, the signs, the ideographic space) as that character: the text of
// a box that holds ASCII only (an address, a port, a telephone number).
QString NarrowAsciiText(const QString &text);

} // namespace controls
