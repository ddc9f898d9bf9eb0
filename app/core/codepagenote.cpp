#include "codepagenote.h"

#include "jobstate.h"
#include "jobtables.h"

#include "common/codepage.h"
#include "common/texttable.h"

#include <QDir>
#include <QFile>

namespace orvik {

namespace {

// 1: the register's kanji table; 99: double-byte text passed through.
bool jobTakesKanji()
{
    const int kanji = jobTables().Chars.KanjiMode;
    return kanji == 1 || kanji == 99;
}

bool codePageIsDoubleByte() { return common::EncodeText(QStringLiteral("\u611B")).size() == 2; }

// The note of the texts' item (its own words where the texts lack it), the
// code page named in it and, where it names one, the settings file this run
// read the code page from: the program folder's own orvik.ini where the user
// may write that folder, else the user's own copy.
QString noteNamingTheCodePage(int item, const QString &fallback)
{
    const QString text = common::FormText(10, 240, item);
    QString note = (text.isEmpty() ? fallback : text).arg(common::CodePage());
    if (note.contains(QLatin1String("%2")))
        note = note.arg(QDir::toNativeSeparators(QFile::decodeName(jobState().ProgramIni.c_str())));
    return note;
}

}  // namespace

bool JobHoldsKanjiOfItsTable() { return jobTables().Chars.KanjiMode == 1; }

QString SingleByteJobCodePageNote()
{
    if (jobTakesKanji() || !codePageIsDoubleByte())
        return {};
    return noteNamingTheCodePage(27, QStringLiteral("This job's register takes no kanji, and the program's code page "
                                                   "(%1) is the CodePage setting in [Option] of %2, one for every job: "
                                                   "set windows-1252 there and start orvik again."));
}

QString KanjiCodePageNote()
{
    if (!jobTakesKanji() || codePageIsDoubleByte())
        return {};
    return noteNamingTheCodePage(24, QStringLiteral("This model's register takes kanji, which the program's code page "
                                                   "(%1) cannot hold: set CodePage=932 in the [Option] section of %2 "
                                                   "and start orvik again."));
}

QString KanjiCodePageShortNote()
{
    if (!jobTakesKanji() || codePageIsDoubleByte())
        return {};
    return noteNamingTheCodePage(31, QStringLiteral("Kanji need CodePage=932 in orvik.ini (now %1)"));
}

} // namespace orvik
