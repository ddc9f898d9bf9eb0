#include "comm/convert/converter.h"

#include "comm/convert/flashconv.h"

#include "comm/convert/convutil.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

namespace varrow::convert {

std::vector<LayoutEntry> parseLayout(const std::string& layout, int* result)
{
    std::vector<LayoutEntry> entries;
    size_t pos = 0;
    while (pos < layout.size() && int(entries.size()) < MaxLayoutEntries) {
        size_t colon = layout.find(':', pos);
        size_t end = colon == std::string::npos ? layout.size() : colon;
        std::string_view item(layout.data() + pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        LayoutEntry entry;
        entry.letter = item.front();
        item.remove_prefix(1);
        size_t underscore = item.find('_');
        if (underscore == std::string_view::npos) {
            if (result && *result == ResultOk)
                *result = ResultLayoutItem;
        } else {
            entry.count = int32_t(toIntDef(item.substr(0, underscore), 0));
            entry.width = int32_t(toIntDef(item.substr(underscore + 1), 0));
        }
        entries.push_back(entry);
    }
    return entries;
}

const std::vector<LayoutEntry>& LayoutCache::get(const ParaDat& dat, int* result)
{
    auto it = layouts_.find(&dat);
    if (it == layouts_.end()) {
        int parsed = ResultOk;
        std::vector<LayoutEntry> entries = parseLayout(dat.layout, &parsed);
        it = layouts_.emplace(&dat, std::make_pair(std::move(entries), parsed)).first;
    }
    *result = it->second.second;
    return it->second.first;
}

bool isClassicModel(int model)
{
    return (model >= 0 && model <= 199) || (model >= 800 && model <= 999);
}

bool isLargeModel(int model)
{
    return model >= 200 && model <= 399;
}

std::string paraTextFrom(const std::string& paraFile, int number)
{
    if (number < 0)
        return std::string();
    std::string bytes;
    if (!readFileBytes(paraFile, bytes))
        return std::string();
    for (const std::string& raw : splitLines(bytes, false)) {
        std::string_view line = stripComment(raw);
        if (line.empty() || line.front() != '%')
            continue;
        size_t comma = line.find(',');
        std::string_view num = line.substr(1, comma == std::string_view::npos ? std::string_view::npos : comma - 1);
        if (toIntDef(num, 0) != number)
            continue;
        return comma == std::string_view::npos ? std::string() : std::string(line.substr(comma + 1));
    }
    return std::string();
}

Converter::Converter(std::string settings)
    : settingsPath(std::move(settings))
{
    // The value separator of the large-register data: a character code.
    separator = char(toIntDef(iniReadString(settingsPath, "Other", "Separator", "$2C", 4), 44));
}

void Converter::readParaTable(const std::string& paraFile)
{
    for (ParaDat& dat : paraTable)
        dat.code = 0;
    std::string bytes;
    if (!readFileBytes(paraFile, bytes))
        return;
    size_t next = 0;
    for (const std::string& raw : splitLines(bytes, false)) {
        if (!ok())
            break;
        if (raw.find("%1214") != std::string::npos)
            flag1214 = true;
        std::string_view line = stripComment(raw);
        if (line.empty() || line.front() != '#')
            continue;
        size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;
        int64_t code = toIntDef(line.substr(1, comma - 1), 0);
        if (code == 0)
            continue;
        ParaDat dat;
        dat.code = uint32_t(code);
        std::string_view rest = line.substr(comma + 1);
        for (int field = 0; field < 5; ++field) {
            size_t cut = rest.find(',');
            std::string_view text = rest.substr(0, cut);
            switch (field) {
            case 0: dat.param2 = int32_t(toIntDef(text, 0)); break;
            case 1: dat.param3 = uint8_t(toIntDef(text, 0) & 0xFF); break;
            case 2: dat.recBytes = int32_t(toIntDef(text, 0)); break;
            case 3: dat.recCount = int32_t(toIntDef(text, 0)); break;
            case 4: dat.layout.assign(text); break;
            }
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
        // Further descriptors than the table holds are ignored.
        if (next < paraTable.size())
            paraTable[next++] = dat;
    }
}

int Converter::findDescriptor(uint32_t code) const
{
    for (int i = 0; i < ParaTableSize && paraTable[size_t(i)].code != 0; ++i) {
        if (paraTable[size_t(i)].code == code)
            return i;
    }
    return NoDescriptor;
}

void Converter::readSkipRanges()
{
    skipRanges.clear();
    int index = findDescriptor(9002);
    if (index == NoDescriptor)
        return;
    const std::string& layout = paraTable[size_t(index)].layout;
    size_t pos = 0;
    while (pos < layout.size() && int(skipRanges.size()) < MaxSkipRanges) {
        size_t colon = layout.find(':', pos);
        size_t end = colon == std::string::npos ? layout.size() : colon;
        std::string_view item(layout.data() + pos, end - pos);
        pos = end + 1;
        size_t dash = item.find('-');
        if (dash == std::string_view::npos)
            break;
        int64_t first = toIntDef(item.substr(0, dash), 0);
        int64_t last = toIntDef(item.substr(dash + 1), 0);
        if (first == 0 || last == 0)
            break;
        skipRanges.push_back({uint32_t(first), uint32_t(last)});
    }
}

void Converter::stJob()
{
    if (running)
        return;
    running = true;
    resultCode = ResultNotFinished;
    try {
        switch (jobType) {
        case JobToEdf:
            runToEdf();
            break;
        case JobToSendData:
            runToSendData();
            break;
        case JobFlashImage:
            resultCode = convertS24ToImage(inPath, outPath, progress);
            break;
        case JobFlashPrb:
        case JobFlashPrbQuiet:
            resultCode = convertS24ToPrb(inPath, outPath, &flashChecksum, progress);
            break;
        default:
            // The report link is handed in by the window's creator as otherJob.
            if (otherJob)
                resultCode = otherJob();
            break;
        }
    } catch (const std::exception&) {
        resultCode = ResultNotFinished;
    }
}

// The steps both directions start with: the input file, the model's parameter
// file and table, then the input's bytes. False (result code set) when one fails.
bool Converter::loadInput(std::string& data, bool readInput)
{
    if (!fileExists(inPath)) {
        resultCode = ResultInputMissing;
        return false;
    }
    resultCode = ResultOk;
    paraPath = findParaFile ? findParaFile(modelCode) : std::string();
    if (paraPath.empty() || !fileExists(paraPath)) {
        resultCode = ResultNoParaFile;
        return false;
    }
    readParaTable(paraPath);
    if (!ok())
        return false;
    if (readInput && !readFileBytes(inPath, data)) {
        resultCode = ResultInputMissing;
        return false;
    }
    return true;
}

void Converter::runToEdf()
{
    std::string data;
    if (!loadInput(data))
        return;
    std::string edf;
    // Large-register data that ends inside a line was cut on its way: a
    // partial job is not to replace the old one.
    if (isLargeModel(modelCode) && lastLineCut(data, false)) {
        resultCode = ResultBadValue;
        return;
    }
    if (isClassicModel(modelCode))
        convertClassicToEdf(*this, data, edf);
    else if (isLargeModel(modelCode))
        convertLargeToEdf(*this, data, edf);
    if (!ok())
        return; // the old EDF stays as it was
    // Data that gives no line (an empty file, a model of neither family) is
    // a failure too: the old EDF stays rather than being replaced by nothing.
    if (edf.empty())
        resultCode = ResultEdfEmpty;
    else if (!replaceFileBytes(outPath, edf))
        resultCode = ResultNotFinished;
}

namespace {

// The send files as the caller handed them over: a conversion that fails
// leaves them so, with nothing of its own, so that no part of a job that
// cannot be converted whole is ever sent.
class SendFilesAsHanded {
public:
    explicit SendFilesAsHanded(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths) {
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            files_.push_back({path, !error, error ? 0 : uintmax_t(size)});
        }
    }
    void restore() const
    {
        for (const File& f : files_) {
            std::error_code error;
            if (f.existed)
                std::filesystem::resize_file(f.path, f.size, error);
            else
                std::filesystem::remove(f.path, error);
        }
    }

private:
    struct File {
        std::string path;
        bool existed = false;
        uintmax_t size = 0;
    };
    std::vector<File> files_;
};

} // namespace

void Converter::checkRecords(int64_t records, int64_t undescribed)
{
    // A job of which no line is a record (another encoding, bytes of another kind, a
    // text without separators) has nothing to send: sending nothing is no success.
    if (records == 0)
        fail(ResultEdfEmpty);
    // A record the parameter file has no descriptor for would be left out without a
    // word: the parameter file is damaged (empty, cut short) or of another model.
    else if (undescribed > 0)
        fail(ResultParaLacks);
}

void Converter::runToSendData()
{
    const SendFilesAsHanded handed({outPath, outPath2, companionPath(outPath2)});
    convertToSendData();
    if (!ok())
        handed.restore();
}

void Converter::convertToSendData()
{
    if (isLargeModel(modelCode)) {
        // The large-register conversion reads the job through a mapping of
        // the file: no copy of its bytes.
        std::string none;
        if (!loadInput(none, false))
            return;
        MappedFile edf;
        if (!edf.open(inPath)) {
            resultCode = ResultInputMissing;
            return;
        }
        // The mark is no part of the job: a file of the mark alone is a job without
        // records, as on the classic models.
        std::string_view bytes = edf.bytes();
        if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
            bytes.remove_prefix(kUtf8Mark.size());
        // A job cut inside its last line, with no trailer, is not sent in part.
        if (lastLineCut(bytes, true)) {
            resultCode = ResultBadField;
            return;
        }
        convertEdfToLarge(*this, bytes);
        return;
    }
    std::string edf;
    if (!loadInput(edf))
        return;
    if (!isClassicModel(modelCode))
        return;
    // A job saved by an editor that marks its text as UTF-8 keeps its first record.
    if (std::string_view(edf).substr(0, kUtf8Mark.size()) == kUtf8Mark)
        edf.erase(0, kUtf8Mark.size());
    if (lastLineCut(edf, true)) {
        resultCode = ResultBadField;
        return;
    }
    convertEdfToClassic(*this, edf);
}

std::string companionPath(const std::string& listPath)
{
    size_t slash = listPath.rfind('/');
    size_t dot = listPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return listPath + "d";
    return listPath.substr(0, dot) + "d" + listPath.substr(dot);
}

} // namespace varrow::convert
