/*
 * Binds the parameter, record and table functions to the open job: the wrappers supply
 * jobState()'s paths and the single JobTables instance as arguments. Flag conditions go through
 * jobFlagReader to ReadSysFlagValue, which passes on the flag list once it is made. The loaders
 * fill the descriptor table, character maps, PLU field table, decimal table and lists. They need
 * the job's paths and model set first, and MakeJobDataLists also needs the descriptor table and
 * the option values in jobState().
 */
#include "jobtables.h"

#include "edffile.h"
#include "jobstate.h"
#include "presetline.h"

#include "common/filelayer.h"
#include "common/services.h"

#include <QFile>

#include <unordered_map>

namespace orvik {

namespace {

SysFlagReader jobFlagReader()
{
    return [](int n) { return ReadSysFlagValue(n); };
}

// Strips blanks at both ends before converting. value is written only on success, so a caller's
// preset survives a text that is not a number.
bool toInt(std::string_view text, int &value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const std::optional<int> number = common::DecimalValue(text, false);
    if (number)
        value = *number;
    return number.has_value();
}

} // namespace

// Takes the Count of the first entry with letter P; 0 when the layout has none.
int JobTables::PriceDigits() const
{
    for (const auto &entry : PluParaList) {
        if (entry.Letter == 'P')
            return entry.Count;
    }
    return 0;
}

void JobTables::Clear()
{
    for (auto &entry : Para)
        entry = TParaDat();
    PluParaList.clear();
    Decimals.fill(DecimalEntry{});
    LocalCurrencyMedia = 0;
    Lists.Free();
    Chars.FreeKanjiTable();
}

JobTables &jobTables()
{
    static JobTables tables;
    return tables;
}

std::string GetParaText(int number)
{
    return GetParaTextFrom(jobState().ParaPath, number);
}

bool IsParaOptionSet(int number)
{
    return orvik::TestFlagCondition(GetParaText(number), jobFlagReader());
}

int GetParaOptionBits(int number)
{
    return ParaOptionBits(GetParaText(number), jobFlagReader());
}

// Needs no flag reader, unlike the two functions above: the mask comes from the parameter text
// alone.
int GetParaOptionMask(int number)
{
    return ParaOptionMask(GetParaText(number));
}

bool TestFlagCondition(std::string_view condition)
{
    return orvik::TestFlagCondition(condition, jobFlagReader());
}

int MakeParaFieldList(std::vector<ParaField> &list, int code)
{
    return orvik::MakeParaFieldList(jobTables().Para, code, list);
}

int FindParaIndex(int code)
{
    return orvik::FindParaIndex(jobTables().Para, code);
}

std::string ReadEdfRecord(int fileCode, int recNo)
{
    return ReadEdfRecordFrom(jobState().EdfPath, fileCode, recNo);
}

// Before SysFlagList is made a null list goes out with the EDF path; afterwards the list's items
// are handed over.
int ReadSysFlagValue(int n)
{
    const NamedList &flags = jobTables().Lists.SysFlagList;
    return ReadSysFlagValueFrom(flags.made ? &flags.items : nullptr, jobState().EdfPath, n);
}

// The parameter holds "code,record" pairs separated by colons. list gets one entry per pair, in
// the parameter's order, and an empty string for a record the job lacks, so positions still match
// the pairs. An empty parameter gives an empty list and true.
bool ReadParaRecordList(int number, std::vector<std::string> &list)
{
    list.clear();
    try {
        const std::string text = GetParaText(number);
        std::string_view rest(text);
        // One pass over the job for all pairs.
        // A malformed pair ends the list: the pairs before it are still read.
        std::vector<std::pair<int, int>> pairs;
        bool wellFormed = true;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view pair = rest.substr(0, colon);
            const size_t comma = pair.find(',');
            int code = 0, recNo = 0;
            if (comma == std::string_view::npos || !toInt(pair.substr(0, comma), code)
                || !toInt(pair.substr(comma + 1), recNo)) {
                wellFormed = false;
                break;
            }
            pairs.emplace_back(code, recNo);
            if (colon == std::string_view::npos)
                break;
            // A colon at the very end leaves rest empty, which ends the loop without counting as
            // malformed.
            rest.remove_prefix(colon + 1);
        }
        if (pairs.empty())
            return wellFormed;
        EdfLines edf(jobState().EdfPath);
        std::unordered_map<std::string, std::string> found;
        // A pair named twice shares one map entry; the final loop over pairs still returns it at
        // both positions.
        for (auto [code, recNo] : pairs)
            found.emplace(RecordKey(code, recNo), std::string());
        // Marks records already met, so the first line of a record wins. An empty found text
        // cannot serve as the mark, since a record may have empty data.
        std::unordered_map<std::string, bool> seen;
        for (std::string_view line : edf) {
            // The key "CCCC:N" of the line, matched as a whole.
            if (line.size() < 5 || line[4] != ':')
                continue;
            // For "0405:12,abc" end stops at 7, the character there is skipped and "abc" is kept.
            // A line that ends right after its number would put end + 1 past the size, where
            // substr throws; std::min prevents that.
            size_t end = 5;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9')
                ++end;
            auto it = found.find(std::string(line.substr(0, end)));
            if (it != found.end() && seen.emplace(it->first, true).second)
                it->second = std::string(line.substr(std::min(end + 1, line.size())));
        }
        for (auto [code, recNo] : pairs)
            list.push_back(found[RecordKey(code, recNo)]);
        return wellFormed;
    } catch (const std::exception &) {
        return false;
    }
}

// Looks up the option number from record 9901:1 (0 when empty or not a number) in parameter 2000,
// a list of "option_count" entries: with "0_1000:1_2500" and option 1 the result is 2500. -1 means
// no count was found. err is set only for an entry without "_" met before the match and is never
// cleared here, so the caller presets it.
int GetRamOptionPluCount(int &err)
{
    int option = 0;
    const std::string optionText = ReadEdfRecord(9901, 1);
    if (!optionText.empty() && !toInt(optionText, option))
        option = 0;
    const std::string text = StripComment(GetParaText(2000));
    if (text.empty())
        return -1;
    std::string_view rest(text);
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view pair = rest.substr(0, colon);
        const size_t underscore = pair.find('_');
        if (underscore == std::string_view::npos) {
            err = 38;
        } else {
            int number = 0;
            if (toInt(pair.substr(0, underscore), number) && number == option) {
                int count = 0;
                return toInt(pair.substr(underscore + 1), count) ? count : -1;
            }
        }
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return -1;
}

std::string GetParaIdxText(int number)
{
    // The folder is kept as a local 8-bit file name, hence the decoding here and the encoding of
    // the result; the lookup ignores letter case.
    const QString idx = common::ResolvePathNoCase(QFile::decodeName(QByteArray::fromStdString(jobState().ProgramDir)),
                                                  QStringLiteral("para/para.idx"));
    return GetParaIdxTextFrom(QFile::encodeName(idx).toStdString(), number);
}

std::string EcrToPcText(std::string_view data) { return jobTables().Chars.EcrToPcText(data); }
std::string PcToEcrText(std::string_view text) { return jobTables().Chars.PcToEcrText(text); }
bool FilterEcrText(std::string &text, int &caretPos) { return jobTables().Chars.FilterEcrText(text, caretPos); }

int LoadJobParaTable()
{
    return LoadParaTable(jobState().ParaPath, jobTables().Para);
}

// Reads parameter 1001 for the mode, with 0 for a missing or faulty value. The kanji range
// parameters and table are loaded for mode 1 only.
void LoadJobCharMaps()
{
    JobState &state = jobState();
    CharMaps &chars = jobTables().Chars;
    int mode = 0;
    if (!toInt(GetParaText(1001), mode))
        mode = 0;
    chars.KanjiMode = mode;
    chars.ReadEcrCharFile(state.EcmPath, state.ModelCode);
    if (mode == 1) {
        chars.SetKanjiParams(GetParaText(1240));
        chars.FreeKanjiTable();
        chars.LoadKanjiTable(state.KcmPath, state.ProgramDir);
    }
    // The job state keeps a copy for the windows that show the maps.
    state.KanjiMode = mode;
    // These are copies by value: a later change to jobTables().Chars does not reach them until
    // this function runs again.
    state.EcrCharTable.assign(chars.EcrCharTable.begin(), chars.EcrCharTable.end());
    state.EcrCharTableSize = kEcrCharTableSize;
    state.DoubleWidthChar = chars.DoubleWidthChar;
    state.KanjiTable = chars.KanjiTable();
    state.KanjiCount = chars.KanjiCount;
    state.KanjiLeadMin = chars.KanjiLeadMin;
    state.KanjiLeadMax = chars.KanjiLeadMax;
    state.KanjiTrailMin = chars.KanjiTrailMin;
    state.KanjiTrailMax = chars.KanjiTrailMax;
}

int MakeJobPluParaList()
{
    return MakePluParaList(jobTables().Para, jobTables().PluParaList);
}

// Collects flags and media itself in one pass, because OpenJobTables calls it before the lists,
// SysFlagList among them, are made.
int MakeJobPunctuationList()
{
    JobTables &t = jobTables();
    // The job's flags and media records, read once.
    std::unordered_map<int, std::string> flags;
    std::unordered_map<int, std::string> media;
    EdfLines edf(jobState().EdfPath);
    TPresetDat rec;
    for (std::string_view line : edf) {
        const int code = LineCode(line);
        if (code != 101 && code != 5001)
            continue;
        ParsePresetLine(line, rec);
        if (rec.FileCode == 101)
            flags.emplace(rec.RecNo, rec.Data);
        else if (rec.FileCode == 5001)
            media.emplace(rec.RecNo, GetFlagField(rec.Data));
    }
    const bool edfExists = edf.exists();
    // Gives -1 without an EDF and 0 for a flag with no record. Both readers refer to this
    // function's local maps, so they must not be kept beyond the call below.
    SysFlagReader readFlag = [&](int n) {
        if (!edfExists)
            return -1;
        auto it = flags.find(n);
        if (it == flags.end())
            return 0;
        // The list is read by position from 1, so flag 37's data, alone in the list, is asked for
        // as flag 1.
        std::vector<std::string> one{it->second};
        return ReadSysFlagValueFrom(&one, {}, 1);
    };
    MediaFlagReader readMedia = [&](int m, std::string &field) {
        auto it = media.find(m);
        if (it == media.end())
            return false;
        field = it->second;
        return true;
    };
    return MakePunctuationList(GetParaText(1150), readFlag, readMedia, t.Decimals, t.LocalCurrencyMedia);
}

void MakeJobDataLists()
{
    JobState &state = jobState();
    JobTables &t = jobTables();
    DataListOptions opt;
    opt.model = state.ModelCode;
    opt.option1361 = state.Option1361;
    // Read here as it stands, so it has to be set before this call, as OpenJobTables does.
    opt.pluGFieldUsed = state.PluGFieldUsed;
    opt.setRange = [&state](int min, int max) { state.Progress.range(min, max); };
    opt.setPosition = [&state](int pos) { state.Progress.position(pos); };
    t.Lists.Free();
    DataList_Make(t.Lists, t.Para, state.EdfPath, PadPathOf(state.ParaPath), t.Chars, opt);
}

// The hook is called only after the lists are complete, so the windows take the new entries.
// Opening a job uses MakeJobDataLists directly, without that call.
void RemakeJobDataLists()
{
    MakeJobDataLists();
    TellJobListsReplaced();
}

} // namespace orvik
