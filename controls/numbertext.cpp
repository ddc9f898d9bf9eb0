#include "controls/numbertext.h"

namespace controls {

QChar NarrowNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)   // full-width digits
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    switch (u) {
    case 0xFF0B: return QLatin1Char('+');   // full-width plus
    case 0xFF0D:                            // full-width hyphen-minus
    case 0x2212:                            // minus sign
    case 0x30FC: return QLatin1Char('-');   // long vowel mark (the minus key in kana mode)
    case 0xFF0E:                            // full-width full stop
    case 0x3002: return QLatin1Char('.');   // ideographic full stop
    case 0xFF0C:                            // full-width comma
    case 0x3001: return QLatin1Char(',');   // ideographic comma
    default: return c;
    }
}

QString NarrowNumberText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = NarrowNumberChar(c);
    return out;
}

QString NarrowAsciiText(const QString &text)
{
    QString out = NarrowNumberText(text);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace controls
