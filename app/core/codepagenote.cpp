#include "codepagenote.h"

#include "jobtables.h"

#include "common/codepage.h"
#include "common/texttable.h"

namespace orvik {

namespace {
// Whether the job's register takes kanji the program's code page cannot hold.
bool kanjiUnheld()
{
    // 1: the register's kanji table; 99: double-byte text passed through.
    const int kanji = jobTables().Chars.KanjiMode;
    return (kanji == 1 || kanji == 99) && common::EncodeText(QStringLiteral("\u611B")).size() != 2;
}
} // namespace

QString KanjiCodePageNote()
{
    if (!kanjiUnheld())
        return {};
    QString text = common::FormText(10, 240, 24);
    if (text.isEmpty())
        text = QStringLiteral("This model's register takes kanji, which the program's code page (%1) cannot hold: "
                              "set CodePage=932 in the [Option] section of orvik.ini beside the program and start "
                              "orvik again.");
    return text.arg(common::CodePage());
}

QString KanjiCodePageShortNote()
{
    if (!kanjiUnheld())
        return {};
    QString text = common::FormText(10, 240, 25);
    if (text.isEmpty())
        text = QStringLiteral("Kanji need CodePage=932 in orvik.ini (now %1)");
    return text.arg(common::CodePage());
}

} // namespace orvik
