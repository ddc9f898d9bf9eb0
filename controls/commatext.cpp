/*
 * Splits comma text into fields with one forward scan and joins fields back, quoting where the
 * scan would otherwise cut or drop something. What the join writes, the split reads back as the
 * same fields.
 */
#include "controls/commatext.h"

namespace controls {

namespace {

// Zero is left out because it ends the text in SplitCommaText rather than separating fields.
bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

} // namespace

QStringList SplitCommaText(const QString &text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isBlank(text[p]))
        ++p;
    while (p < n && text[p].unicode() != 0) {
        QString field;
        if (text[p] == QLatin1Char('"')) {
            // A quoted field: "" inside stands for one quote.
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    // The text "a""b" reads as a"b. A field whose closing quote is missing runs to
                    // the end of the text.
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            const qsizetype start = p;
            // A quote that does not open the field is an ordinary character here.
            while (p < n && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                ++p;
            field = text.mid(start, p - start);
        }
        out << field;
        while (p < n && isBlank(text[p]))
            ++p;
        if (p < n && text[p] == QLatin1Char(',')) {
            // A comma as the very last character leaves one more empty field: "a," gives "a" and
            // an empty one.
            if (p + 1 >= n)
                out << QString();
            do
                ++p;
            while (p < n && isBlank(text[p]));
        }
    }
    return out;
}

QString JoinCommaText(const QStringList &fields)
{
    if (fields.size() == 1 && fields[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString &f : fields) {
        // An empty field is written as two quotes, which keeps a list of one empty field apart
        // from an empty list.
        bool quote = f.isEmpty();
        for (QChar c : f)
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(','))
                quote = true;
        if (quote) {
            QString q = f;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << f;
        }
    }
    return parts.join(QLatin1Char(','));
}

} // namespace controls
