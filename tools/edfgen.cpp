#include "edfgen.h"

#include "app/core/paratable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace jobgen {

namespace {

bool isLarge(int model) { return model >= 200 && model <= 399; }

constexpr int kTablePlanCode = 612;
constexpr int kTablePlanTables = 616;

int pluCodeWidth(const orvik::ParaTable &table, int code)
{
    std::vector<orvik::ParaField> fields;
    orvik::MakeParaFieldList(table, code, fields);
    for (const auto &f : fields) {
        if (f.Letter == 'R')
            return f.Width > 0 ? f.Width : 6;
    }
    return 6;
}

// How many codes width digits can write (0 to 10^width - 1), at most 10^18.
long codeCount(int width)
{
    long count = 1;
    for (int i = 0; i < width && i < 18; ++i)
        count *= 10;
    return count;
}

// The step between PLU codes: the one asked for, or a smaller one that keeps the
// codes of all the PLUs (and those inserted after the last) within width
// digits; 0 when the PLUs do not fit even at step 1.
long codeStep(const EdfSpec &spec, int width)
{
    const long fit = codeCount(width) / (long(std::max(spec.pluCount, 0)) + 1);
    return std::min<long>(std::max(spec.pluStep, 1), fit);
}

std::string digits(long value, int width)
{
    std::string s = std::to_string(value);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

// Default values of one tagged record from its layout.
std::string taggedData(const orvik::TParaDat &dat, const std::string &key, long n)
{
    std::vector<orvik::ParaField> fields;
    orvik::ParseFieldLayout(dat.Layout, fields);
    std::string out;
    for (const auto &f : fields) {
        if (!out.empty())
            out += '\t';
        out += f.Letter;
        switch (f.Letter) {
        case 'R': out += key; break;
        case 'N': out += "ITEM " + std::to_string(n); break;
        case 'F':
            for (int i = 0; i < f.Count; ++i)
                out += "00/";
            break;
        case 'P': {
            const int count = f.Count > 1 && f.Count < 20 ? f.Count : 1;
            for (int i = 0; i < count; ++i) {
                if (i)
                    out += '/';
                out += digits((n * 7) % 100000, f.Width > 0 && f.Width < 12 ? f.Width : 6);
            }
            break;
        }
        case 'S': break;
        default: out += '0'; break;
        }
    }
    return out;
}

// A PLU's name: "ITEM n", or three kanji and n. The kanji are register
// codes of the kanji models' table (lead bytes B0-B1, trail bytes A1-FE, as
// their parameter 1240 gives), which the program's kanji.dat maps to kanji
// of code page 932.
std::string pluName(long n, bool kanji)
{
    if (!kanji)
        return "ITEM " + std::to_string(n);
    static const char *const kKanji[] = {"\xB0\xA1", "\xB0\xAA", "\xB0\xB3", "\xB0\xBC", "\xB0\xC5",
                                         "\xB0\xCE", "\xB0\xD7", "\xB0\xE0", "\xB0\xE9", "\xB0\xF2",
                                         "\xB1\xA1", "\xB1\xAA", "\xB1\xB3", "\xB1\xBC", "\xB1\xC5",
                                         "\xB1\xCE", "\xB1\xD7", "\xB1\xE0", "\xB1\xE9", "\xB1\xF2"};
    constexpr long k = long(sizeof kKanji / sizeof kKanji[0]);
    return std::string(kKanji[n % k]) + kKanji[(n / k) % k] + kKanji[(n / (k * k)) % k] + std::to_string(n);
}

// A PLU record with a value in every field of its layout: prices, flag
// bytes, condiment groups and limits, KDS ids, stock and image number.
std::string pluData(const orvik::TParaDat &dat, const std::string &key, long n, bool large, bool kanji = false)
{
    std::vector<orvik::ParaField> fields;
    orvik::ParseFieldLayout(dat.Layout, fields);
    std::string out;
    for (const auto &f : fields) {
        // A classic PLU's stock field is a change of its stock: the PLU
        // windows write none while the stock is not changed.
        if (f.Letter == '/' || (f.Letter == 'S' && !large))
            continue;
        const int w = f.Width > 0 && f.Width < 16 ? f.Width : 4;
        if (!out.empty())
            out += '\t';
        out += f.Letter;
        auto values = [&](int count, const std::string &v) {
            for (int i = 0; i < count; ++i)
                out += v + "/";
        };
        switch (f.Letter) {
        case 'R': out += key; break;
        case 'N': case 'n': case 'U': out += pluName(n, kanji); break;
        case 'P':
            for (int i = 0; i < (large ? 9 : 2); ++i) {
                if (i && !large)
                    out += '/';
                out += digits((n * 7 + i) % 100000, w);
                if (large)
                    out += '/';
            }
            break;
        case 'E': out += digits((n * 3) % 100000, w); break;
        case 'F': case 'J': values(std::max(f.Count, 1), "00"); break;
        case 'C': values(5, digits(n % 5, w)); break;
        case 'D': values(5, "00"); break;
        case 'L': out += large ? digits(n % 10, w) + "/" : digits(n % 10, w) + "/" + digits(0, w); break;
        case 'G': out += digits(n % 20, w); break;
        case 'H': case 'K': out += "00"; break;
        case 'S': break;   // no change of the stock, as the PLU windows write it
        case 'Y': out += digits(1, w); break;
        case 'Q': out += digits(0, w); break;
        case 'g': out += digits(n % 50, 4); break;
        default: out += digits(0, w); break;
        }
    }
    return out;
}

// The bundled sample job of the parameter file's model: the job of the same
// name in the InitData folder beside the parameter file's folder ("" when none).
std::string samplePath(const std::string &paraPath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path para(paraPath);
    const fs::path folder = para.parent_path().parent_path() / "InitData";
    std::string stem = para.stem().string();
    for (char &c : stem)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().stem().string();
        for (char &c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        std::string ext = it->path().extension().string();
        for (char &c : ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (name == stem && ext == ".EDF" && it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}

// The record data of a sample job (the text after "NNNN:n/") by record code and
// number; records without a number (PLUs) are left out.
std::map<int, std::map<long, std::string>> sampleRecords(const std::string &path)
{
    std::map<int, std::map<long, std::string>> records;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    all = all.substr(0, all.find('\x1A'));
    std::istringstream lines(all);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 6 || line[4] != ':')
            continue;
        const size_t slash = line.find('/');
        if (slash == std::string::npos || line.find_first_not_of("0123456789", 5) != slash)
            continue;
        records[std::atoi(line.substr(0, 4).c_str())].emplace(std::atol(line.substr(5, slash - 5).c_str()),
                                                               line.substr(slash + 1));
    }
    return records;
}

} // namespace

std::string PluCode(const EdfSpec &spec, long n)
{
    orvik::ParaTable table{};
    orvik::LoadParaTable(spec.paraPath, table);
    const int width = pluCodeWidth(table, isLarge(spec.model) ? 9010 : 9001);
    return digits(n * codeStep(spec, width), width);
}

long MaxPluCount(const EdfSpec &spec)
{
    orvik::ParaTable table{};
    if (orvik::LoadParaTable(spec.paraPath, table) != 0)
        return -1;
    return codeCount(pluCodeWidth(table, isLarge(spec.model) ? 9010 : 9001)) - 1;
}

long GenerateEdf(const std::string &edfPath, const EdfSpec &spec)
{
    orvik::ParaTable table{};
    // A file without record descriptors (a ".PAD" text file, say) is no parameter file.
    if (orvik::LoadParaTable(spec.paraPath, table) != 0 || table[0].Code == 0)
        return -1;
    std::ofstream out(edfPath, std::ios::binary | std::ios::trunc);
    if (!out)
        return -1;
    const int pluCode = isLarge(spec.model) ? 9010 : 9001;
    const int width = pluCodeWidth(table, pluCode);
    const long step = codeStep(spec, width);
    if (step < 1)
        return -1;  // codes wider than the register's field
    // Records other than the PLUs take the form of the model's bundled sample
    // (tagged or not, its field letters and widths); a record the sample lacks
    // is left out. Without a sample they get default tagged values.
    const std::string sample = samplePath(spec.paraPath);
    const std::map<int, std::map<long, std::string>> forms = sample.empty() ? std::map<int, std::map<long, std::string>>()
                                                                            : sampleRecords(sample);
    long lines = 0;
    std::string line;
    for (const auto &dat : table) {
        if (dat.Code == 0)
            break;
        if (dat.Code == 9001 || dat.Code == 9010) {
            if (dat.Code != pluCode)
                continue;
            for (long n = 1; n <= spec.pluCount; ++n) {
                const std::string key = digits(n * step, width);
                line = std::to_string(pluCode) + ":" + pluData(dat, key, n, isLarge(spec.model), spec.kanjiNames);
                out << line << "\r\n";
                ++lines;
            }
            continue;
        }
        if (dat.Code > 9000 || dat.Code == 6501 || (dat.Code >= 6500 && dat.Code <= 6999))
            continue;
        // The table plan has every table, as the program completes it at opening.
        const int count = dat.Code == kTablePlanCode ? kTablePlanTables : std::min(dat.RecCount, spec.recordsPerCode);
        const auto form = forms.find(int(dat.Code));
        if (!sample.empty() && form == forms.end())
            continue;
        for (int n = 1; n <= count; ++n) {
            char head[32];
            std::snprintf(head, sizeof head, "%4.4d:%d/", dat.Code, n);
            line = head;
            if (form != forms.end()) {
                // The sample's record of this number, else its first one.
                const auto same = form->second.find(n);
                line += same != form->second.end() ? same->second : form->second.begin()->second;
            } else if (dat.Code == 101) {
                line += "00";
            } else {
                line += taggedData(dat, std::to_string(n), n);
            }
            out << line << "\r\n";
            ++lines;
        }
    }
    char trailer[16];
    std::snprintf(trailer, sizeof trailer, "\x1A%4.4d", spec.model);
    out << trailer;
    out.close();
    return out ? lines : -1;
}

long GenerateMod(const std::string &modPath, const EdfSpec &edf, const ModSpec &spec)
{
    orvik::ParaTable table{};
    if (orvik::LoadParaTable(edf.paraPath, table) != 0)
        return -1;
    const int pluCode = isLarge(edf.model) ? 9010 : 9001;
    const orvik::TParaDat *dat = orvik::FindParaDat(table, pluCode);
    if (!dat)
        return -1;
    const int width = pluCodeWidth(table, pluCode);
    const long step = codeStep(edf, width);
    if (step < 1)
        return -1;
    std::ofstream out(modPath, std::ios::binary | std::ios::trunc);
    std::mt19937 rng(spec.seed);
    std::uniform_int_distribution<long> pick(1, std::max(1, edf.pluCount));
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> offset(1, std::max(1, int(step) - 1));
    for (int i = 0; i < spec.lines; ++i) {
        const long n = pick(rng);
        const int k = kind(rng);
        long code = n * step;
        if (k >= spec.replacePercent && k < spec.replacePercent + spec.insertPercent)
            code += offset(rng);   // a new PLU between two existing ones
        const std::string key = digits(code, width);
        if (k >= spec.replacePercent + spec.insertPercent)
            out << pluCode << ":V" << key << "\r\n";
        else
            out << pluCode << ":" << pluData(*dat, key, n + 1000000, isLarge(edf.model)) << "\r\n";
    }
    out.close();
    return out ? spec.lines : -1;
}

} // namespace jobgen
