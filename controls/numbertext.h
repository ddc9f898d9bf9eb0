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

} // namespace controls
