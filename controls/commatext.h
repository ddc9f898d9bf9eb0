#pragma once
// Comma text as the string lists of the forms read and write it: fields split
// at commas and at unquoted blanks, a field in double quotes keeps blanks and
// commas and reads "" as one quote; empty fields between commas are kept.

#include <QString>
#include <QStringList>

namespace controls {

QStringList SplitCommaText(const QString &text);
// Quotes a field when it is empty or holds a blank, comma, quote or control character.
QString JoinCommaText(const QStringList &fields);

} // namespace controls
