/*
 * Loads a folder of HTML help pages into memory as plain text and searches them by words. The
 * constructor reads each page once, taking the title from the raw HTML and the text from PageText.
 * Search then works on the stored text alone and does not touch the files again.
 */
#include "helppages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace orvik {

namespace {

QString decodeEntities(QString text)
{
    // A number that does not fit its base or the Unicode range stays as written: "&#x41;" becomes
    // "A", while "&#12a;" is kept.
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        bool ok = false;
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        out += ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1)
                                                  : m.captured(0);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Done last, so that "&amp;lt;" ends as the text "&lt;" and not as "<".
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

} // namespace

QString HelpPages::PageText(const QString &html)
{
    // The back-reference makes a block end at its own closing tag, and the word boundary keeps
    // "<header>" from counting as "<head>".
    static const QRegularExpression hidden(QStringLiteral("<(head|style|script)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString text = html;
    text.remove(hidden);
    // A blank in place of each tag keeps neighbouring cells apart: "<td>a</td><td>b</td>" gives "a
    // b".
    text.replace(tag, QStringLiteral(" "));
    // Entities are decoded only after the tags are gone, otherwise an escaped "&lt;b&gt;" would be
    // removed as a tag.
    return decodeEntities(text).replace(space, QStringLiteral(" ")).trimmed();
}

QString HelpPages::PageTitle(const QString &html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? PageText(m.captured(1)) : QString();
}

HelpPages::HelpPages(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // A page that cannot be opened is left out; the others still load.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        QString title = PageTitle(html);
        pages_.push_back({name, title.isEmpty() ? name : title, PageText(html)});
    }
}

// The pointers lead into pages_ and are valid only as long as this object. Each word must occur
// somewhere in the text, also inside a longer word: "print" finds "printer".
std::vector<const HelpPages::Page *> HelpPages::Search(const QString &query) const
{
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::vector<const Page *> hits;
    // Without this a blank query would match every page, since all_of is true for no words.
    if (words.isEmpty())
        return hits;
    for (const Page &page : pages_)
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString &w) { return page.text.contains(w, Qt::CaseInsensitive); }))
            hits.push_back(&page);
    // Pages with equal titles keep their file name order.
    std::stable_sort(hits.begin(), hits.end(), [](const Page *a, const Page *b) {
        return QString::localeAwareCompare(a->title, b->title) < 0;
    });
    return hits;
}

} // namespace orvik
