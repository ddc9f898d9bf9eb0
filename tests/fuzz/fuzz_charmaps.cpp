// The character maps: a .ecm (or "ascii.dat"), parameter 1240 and a .kcm (or
// "kanji.dat") read into the main program's maps and the report link's, and
// register text converted through them both ways. Input: the .ecm bytes, the
// parameter text, the kanji bytes and a text, cut by "\n====\n" lines; the
// first byte picks the model series and whether the .kcm is missing.
#include "fuzzcommon.h"

#include "app/core/charconv.h"
#include "comm/site/reportlists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const uint8_t mode = data.empty() ? 0 : uint8_t(data.front());
    if (!data.empty())
        data.remove_prefix(1);
    const auto p = fuzz::parts(data, 4);
    const int model = (mode & 1) ? 210 : 101;
    const std::string ecm = fuzz::path("job.ecm");
    const std::string kcm = fuzz::path("job.kcm");
    fuzz::write(ecm, p[0]);
    // Without a .kcm the table comes from kanji.dat of the program folder.
    fuzz::write((mode & 2) ? fuzz::path("kanji.dat") : kcm, p[2]);
    const std::string folder = QFile::encodeName(fuzz::scratch().path()).toStdString();

    orvik::CharMaps maps;
    maps.KanjiMode = (mode & 4) ? 1 : (mode & 8) ? 99 : 0;
    maps.ReadEcrCharFile(ecm, model);
    fuzz::check(maps.EcrCharTable[orvik::kEcrCharTableSize - 1] == 0 || p[0].size() >= size_t(orvik::kEcrCharTableSize),
                "the table keeps its closing 0 unless the file gives all 225 bytes");
    maps.SetKanjiParams(p[1]);
    maps.LoadKanjiTable(kcm, folder);
    fuzz::check(maps.KanjiTable().size() == size_t(maps.KanjiCount) * 2, "the kanji table holds KanjiCount entries");
    const std::string text(p[3]);
    const std::string pc = maps.EcrToPcText(text);
    const std::string ecr = maps.PcToEcrText(pc);
    (void)maps.PcToEcrText(text);
    std::string edited = text;
    int caret = int(edited.size() / 2);
    maps.FilterEcrText(edited, caret);
    fuzz::check(caret >= 0 && size_t(caret) <= edited.size(), "the caret stays in the text");
    maps.SetKanjiEntry(int(mode) % 8, "AB");
    (void)maps.KanjiEntry(int(mode));
    std::string digits = text;
    caret = int(digits.size());
    orvik::FilterDigitText(digits, caret);
    fuzz::check(caret >= 0 && size_t(caret) <= digits.size(), "the caret stays in the digits");
    std::string time = text.substr(0, 8);
    caret = int(time.size() / 2);
    orvik::FixTimeText(time, caret, ':');

    varrow::site::report::CharMaps report;
    report.LoadEcrMap(model, ecm);
    report.LoadKanjiMap((mode & 2) ? std::string() : kcm, std::string(p[1]), folder);
    for (int m : {0, 1, 99})
        (void)report.EcrTextToPc(text, m);
    fuzz::clear();
    return 0;
}
