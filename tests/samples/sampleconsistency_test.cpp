// Every sample against its parameter and text files: each line fits its
// descriptor, each record kind has a send rule or is named as not carried, the
// editors' forms and limits fit the records, and the key, table and report
// lists agree with the layouts that use them.
#include "samplemodels.h"

using namespace sampletest;

namespace {

// ---- consistency of every sample with its parameter and text files -------------------------

// One model's bundled files, read apart.
struct ModelFiles {
    SampleModel model;
    std::vector<Descriptor> table;
    std::map<int, std::string> params;                         // the first line of each number
    std::map<std::string, std::vector<std::string>> pad;       // "#101" -> its lines
    std::vector<std::string> lines;                            // the initial data
    enum class Family { Classic, Vesh3, Kelv } family = Family::Classic;

    bool large() const { return !model.classic(); }
    const Descriptor* descriptor(int code) const { return findDescriptor(table, code); }
    std::string param(int number) const
    {
        auto it = params.find(number);
        return it == params.end() ? std::string() : it->second;
    }
    bool hasParam(int number) const { return params.count(number) != 0; }
    std::vector<std::string> section(const std::string& header) const
    {
        auto it = pad.find(header);
        return it == pad.end() ? std::vector<std::string>() : it->second;
    }
    // A two-number option: the number before the comma and the one after it;
    // without a comma the first is 0 and the second the whole text.
    std::pair<int, int> pair(int number) const
    {
        const std::string t = param(number);
        const size_t comma = t.find(',');
        if (comma == std::string::npos)
            return {0, std::atoi(t.c_str())};
        return {std::atoi(t.substr(0, comma).c_str()), std::atoi(t.substr(comma + 1).c_str())};
    }
    std::vector<std::string> linesOf(int code) const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (std::atoi(l.substr(0, l.find(':')).c_str()) == code)
                out.push_back(l);
        return out;
    }
};

std::string stripComment(std::string s)
{
    s = s.substr(0, s.find(';'));
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

ModelFiles readModel(const SampleModel& m)
{
    ModelFiles f;
    f.model = m;
    const std::string pam = readBytes(m.para);
    f.table = readDescriptors(pam);
    for (const std::string& raw : textLines(pam)) {
        const std::string line = stripComment(raw);
        if (line.size() < 2 || line[0] != '%')
            continue;
        const size_t comma = line.find(',');
        const int number = std::atoi(line.substr(1, comma - 1).c_str());
        if (number && !f.params.count(number))
            f.params[number] = comma == std::string::npos ? std::string() : line.substr(comma + 1);
    }
    std::string padPath = m.para.substr(0, m.para.rfind('.')) + ".PAD";
    std::string section;
    for (const std::string& line : textLines(readBytes(padPath))) {
        if (line.size() == 4 && line[0] == '#') {
            section = line == "#000" ? std::string() : line;
            if (!section.empty())
                f.pad[section];
        } else if (!section.empty()) {
            f.pad[section].push_back(line);
        }
    }
    f.lines = textLines(readBytes(m.init));
    if (f.large())
        f.family = ModelFiles::Family::Kelv;
    else
        f.family = f.param(1230) == "1" ? ModelFiles::Family::Vesh3 : ModelFiles::Family::Classic;
    return f;
}

// Records keyed by a field of their data instead of a record number.
bool keyed(int code)
{
    return (code > 9000 && code != 9901) || (code >= 6500 && code <= 6999);
}

// Whether a record's data is tagged fields: the converters' rules of each series.
bool tagged(const ModelFiles& f, int code, const std::string& data)
{
    if (f.large()) {
        // (the tare table 610 is a tagged list, but its rate window writes a
        // value without a name untagged)
        static const std::set<int> kTagged = {422,  5001, 5010, 5201, 5202, 5301, 5302, 5303, 5304, 5305, 5401,
                                              611,  7001, 7004, 7005, 7006, 7007, 7008, 7009, 7010, 8001, 8003, 8010,
                                              8011, 8012, 612,  5101, 5102, 5103, 5104, 5105, 5106, 5110, 5111, 5112,
                                              5113, 5120, 5121, 5122, 5131, 5132, 5133, 5141, 5142, 5143, 5160, 5161,
                                              5162, 5163, 5164, 5165, 5107, 5114, 9010, 9011, 6501};
        return kTagged.count(code) || data.find('\t') != std::string::npos;
    }
    static const std::set<int> kTagged = {5001, 6501, 7001, 7002, 7003, 7004, 8001, 8002, 8003, 9001};
    return kTagged.count(code) || data.find('\t') != std::string::npos;
}

// The rate tables, whose L item counts the digits of its value.
bool rateValue(int code, char letter)
{
    return letter == 'L' && (code == 603 || code == 610 || code == 611);
}

// A layout letter of a record: the values its field may hold and the
// characters of each value ("/" items add their values to the letter
// before them; a repeated letter adds its count).
struct LetterRule {
    int values = 0;
    int width = 0;
    bool text = false;   // one value of characters, "/" included
};

std::map<char, LetterRule> letterRules(int code, const std::string& layout)
{
    std::map<char, LetterRule> rules;
    char last = 0;
    for (const LayoutEntry& e : layoutEntries(layout)) {
        const char letter = e.letter == '/' ? last : e.letter;
        if (!letter)
            continue;
        LetterRule& r = rules[letter];
        if (e.letter != '/' && r.values == 0) {
            r.width = rateValue(code, letter) ? e.count : e.width;
            r.text = letter == 'N' || letter == 'n' || (std::strchr("UMAX", letter) && e.count == e.width);
        }
        r.values += e.count;
        last = letter;
    }
    return rules;
}

bool hexDigits(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Every line of every sample fits the descriptor of its code: numbered
// within the count, tagged fields of the layout's letters with no more
// values than the field holds and none wider than its width, untagged data
// of the record's size.
TEST_F(SampleModels, EveryLineFitsItsDescriptor)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        std::map<int, std::set<int>> numbers;
        std::map<int, int> keys;
        for (const std::string& line : f.lines) {
            const size_t colon = line.find(':');
            ASSERT_NE(colon, std::string::npos) << line;
            const int code = std::atoi(line.substr(0, colon).c_str());
            const Descriptor* d = f.descriptor(code);
            if (!d) {
                ADD_FAILURE() << "no descriptor: " << line;
                continue;
            }
            std::string data;
            if (keyed(code)) {
                data = line.substr(colon + 1);
                EXPECT_LE(++keys[code], d->count) << line;
            } else {
                const size_t slash = line.find('/');
                ASSERT_NE(slash, std::string::npos) << line;
                const int n = std::atoi(line.substr(colon + 1, slash - colon - 1).c_str());
                EXPECT_TRUE(n >= 1 && n <= d->count) << "record number beyond " << d->count << ": " << line;
                EXPECT_TRUE(numbers[code].insert(n).second) << "record twice: " << line;
                data = line.substr(slash + 1);
            }
            if (tagged(f, code, data)) {
                const std::map<char, LetterRule> rules = letterRules(code, d->layout);
                std::stringstream fields(data);
                for (std::string field; std::getline(fields, field, '\t');) {
                    auto rule = field.empty() ? rules.end() : rules.find(field[0]);
                    if (rule == rules.end()) {
                        ADD_FAILURE() << "field " << field.substr(0, 1) << " not in " << d->layout << ": " << line;
                        continue;
                    }
                    const std::string value = field.substr(1);
                    std::vector<std::string> values;
                    if (rule->second.text) {
                        values.push_back(value);
                    } else {
                        std::stringstream pieces(value);
                        for (std::string v; std::getline(pieces, v, '/');)
                            values.push_back(v);
                    }
                    EXPECT_LE(int(values.size()), rule->second.values) << field << " in " << line;
                    for (const std::string& v : values)
                        EXPECT_LE(int(v.size()), rule->second.width) << field << " in " << line;
                }
            } else if ((code == 411 || code == 426) && f.large()) {
                EXPECT_TRUE(hexDigits(data) && int(data.size()) == 2 * d->bytes) << line;
            } else if (f.large()) {
                // the converter sends the first RecBytes characters
                EXPECT_LE(int(data.size()), d->bytes) << line;
            } else if (code != 9901) {   // 9901 holds the RAM option of its layout
                const std::vector<LayoutEntry> items = layoutEntries(d->layout);
                const bool characters = items.size() == 1 && std::strchr("NC", items[0].letter)
                                        && items[0].count == d->bytes && items[0].width == d->bytes;
                if (characters)
                    EXPECT_EQ(int(data.size()), d->bytes) << line;
                else
                    EXPECT_TRUE(hexDigits(data) && int(data.size()) == 2 * d->bytes) << line;
            }
        }
    }
}

// Whether a code is in a range list of {first, last} pairs.
bool inRanges(int code, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [first, last] : ranges)
        if (code >= first && code <= last)
            return true;
    return false;
}

// The records a classic send carries: setting records as memory (hex data,
// characters, media fields), list records as lines; and the records that
// describe the model itself (the PLU code ranges, the RAM option).
bool classicSendRule(int code)
{
    return inRanges(code, {{101, 102}, {199, 199}, {201, 212}, {215, 218}, {301, 307}, {411, 411}, {426, 426},
                           {501, 505}, {601, 610}, {701, 703}, {801, 802}, {804, 804}, {903, 903}, {1001, 1001},
                           {401, 410}, {412, 413}, {421, 421}, {423, 423}, {5001, 5001}, {6501, 6501},
                           {7001, 7004}, {8001, 8003}, {9001, 9001}, {9002, 9002}, {9901, 9902}});
}

// The records a large-register send carries: every code below 5000 (as
// its value, its hex pairs or its tagged fields), and the tagged, key-text,
// PLU and look-up kinds.
bool largeSendRule(int code)
{
    return inRanges(code, {{1, 4999}, {5001, 5001}, {5010, 5010}, {5201, 5202}, {5301, 5305}, {5401, 5401},
                           {7001, 7001}, {7004, 7010}, {8001, 8001}, {8003, 8003}, {8010, 8012}, {5101, 5107},
                           {5110, 5114}, {5120, 5122}, {5131, 5133}, {5141, 5143}, {5160, 5165}, {9010, 9011},
                           {6501, 6501}});
}

// Every record a sample's parameter file declares reaches the register by a
// rule of its family's send, or is one of the few kinds the send names as not
// carried (and a get keeps in the job): a window offered for a record the
// send drops without a word would save what never arrives. What the send
// names is what its rules leave out, no more and no less; and each kind of
// the named sets is declared by a sample of its family, so a set that
// outgrew the samples fails too.
TEST_F(SampleModels, EveryDescriptorHasASendRule)
{
    std::set<int> declaredClassic;
    std::set<int> declaredLarge;
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        for (const Descriptor& d : f.table) {
            const bool rule = f.large() ? largeSendRule(d.code) : classicSendRule(d.code);
            const bool named = !common::SendCarriesRecord(m.code, d.code);
            EXPECT_NE(rule, named) << "record " << d.code;
            if (!rule) {
                EXPECT_TRUE((f.large() ? kLargeNotCarried : kClassicNotCarried).count(d.code)) << "record " << d.code;
                (f.large() ? declaredLarge : declaredClassic).insert(d.code);
            }
        }
    }
    EXPECT_EQ(declaredClassic, kClassicNotCarried);
    EXPECT_EQ(declaredLarge, kLargeNotCarried);
}

// The register colours of a model are 16-bit (option 1213 "5", four hex
// digits) or 8-bit (two): every colour field of the key and image records
// holds the model's colours.
TEST_F(SampleModels, ColourFieldsHoldTheModelsColours)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        if (!f.large())
            continue;
        SCOPED_TRACE(m.code);
        const int digits = f.param(1213) == "5" ? 4 : 2;
        for (int code : {5101, 5102, 5103, 5104, 5106, 5107, 5131, 5132, 5133, 5160}) {
            const Descriptor* d = f.descriptor(code);
            if (!d)
                continue;
            for (const LayoutEntry& e : layoutEntries(d->layout))
                if (e.letter == 'O' || e.letter == 'B') {
                    EXPECT_GE(e.width, digits) << "record " << code << ": " << d->layout;
                }
        }
    }
}

// A classic register keeps a tagged record's fields one after the other in
// the record's bytes: a layout's counts (bytes; a rate's digits two a byte)
// fit the record.
TEST_F(SampleModels, ClassicTaggedLayoutsFitTheirRecords)
{
    for (const SampleModel& m : models()) {
        if (!m.classic())
            continue;
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        std::set<int> taggedCodes;
        for (const std::string& line : f.lines) {
            const int code = std::atoi(line.c_str());
            const size_t start = keyed(code) ? line.find(':') + 1 : line.find('/') + 1;
            if (tagged(f, code, line.substr(start)))
                taggedCodes.insert(code);
        }
        for (int code : taggedCodes) {
            const Descriptor* d = f.descriptor(code);
            int bytes = 0;
            for (const LayoutEntry& e : layoutEntries(d->layout))
                bytes += rateValue(code, e.letter) ? (e.count + 1) / 2 : e.count;
            EXPECT_LE(bytes, d->bytes) << "record " << code << ": " << d->layout;
        }
    }
}

// Records whose editors' Parts give their form: the classic PLU modifier
// of one byte (a value digit and a hexadecimal digit count), PLU lines as
// the PLU editors write them (no stock on a classic PLU, which a merge
// removes; an empty stock and the weight's first digit and "000" on a
// large one), so that a save that merges the job leaves them as they are.
TEST_F(SampleModels, RecordsKeepTheFormsTheirEditorsWrite)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        if (const Descriptor* d = f.descriptor(801)) {
            EXPECT_EQ(d->bytes, 1);
            for (const std::string& line : f.linesOf(801)) {
                const std::string data = line.substr(line.find('/') + 1);
                EXPECT_TRUE(data.size() == 2 && isDigit(data[0]) && std::strchr("0123456789ABCDE", data[1])) << line;
            }
        }
        for (int code : {9001, 8001})
            for (const std::string& line : f.linesOf(code))
                EXPECT_EQ(line.find("\tS"), std::string::npos) << line;
        if (const Descriptor* d = f.descriptor(9010)) {
            int qWidth = 0;
            for (const LayoutEntry& e : layoutEntries(d->layout))
                if (e.letter == 'Q')
                    qWidth = e.width;
            for (const std::string& line : f.linesOf(9010)) {
                std::stringstream fields(line.substr(5));
                for (std::string field; std::getline(fields, field, '\t');) {
                    if (field[0] == 'S') {
                        EXPECT_EQ(field, "S") << line;
                    }
                    if (field[0] == 'Q') {
                        EXPECT_TRUE(int(field.size()) == qWidth + 1 && field.substr(2) == std::string(size_t(qWidth - 1), '0'))
                            << field << " (Q width " << qWidth << ") in " << line;
                    }
                }
            }
        }
    }
}

// The rate tables hold a value of the digits their L item counts (a
// percentage of 100.00 and a tare fit), untagged or, with a name, tagged;
// the cheque layout one record per item (line and column, two digits each)
// and a last dot-spacing record.
TEST_F(SampleModels, RateAndChequeRecordsAsTheirWindowsEditThem)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        for (int code : {601, 602, 603, 604, 605, 606, 610}) {
            const Descriptor* d = f.descriptor(code);
            if (!d)
                continue;
            int digits = 0;
            for (const LayoutEntry& e : layoutEntries(d->layout))
                if (e.letter == 'L')
                    digits = e.count;
            EXPECT_GE(digits, code == 610 ? 4 : 5) << code << ": " << d->layout;
            for (const std::string& line : f.linesOf(code)) {
                std::string data = line.substr(line.find('/') + 1);
                if (const size_t l = data.find("\tL"); l != std::string::npos)
                    data = data.substr(l + 2, data.find('\t', l + 1) - l - 2);
                EXPECT_GE(int(data.size()), digits) << line;
                EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; })) << line;
            }
        }
        const std::vector<std::string> cheque = f.linesOf(702);
        ASSERT_GE(cheque.size(), 2u);
        for (size_t i = 0; i < cheque.size(); ++i) {
            const std::string data = cheque[i].substr(cheque[i].find('/') + 1);
            EXPECT_EQ(data.size(), 4u) << cheque[i];
            if (i + 1 == cheque.size()) {
                EXPECT_EQ(data.substr(2), "00") << "the dot spacing: " << cheque[i];
            }
        }
    }
}

// The cells of a large model's touch layout: a two-layout model's order
// taker and the 11 x 12 model have 132, the others 78.
int touchCells(const ModelFiles& f)
{
    return f.param(1214) == "1" || f.param(1214) == "2" ? 11 * 12 : 6 * 13;
}

// The table plan has a record for every table cell of its eight pages (the
// last cell of a page holds none), and the sample gives each one.
TEST_F(SampleModels, TablePlanCoversEveryCellOfItsLayout)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        const Descriptor* d = f.descriptor(5105);
        if (!d || !f.large())
            continue;
        SCOPED_TRACE(m.code);
        EXPECT_EQ(d->count, 8 * (touchCells(f) - 1));
        EXPECT_EQ(int(f.linesOf(5105).size()), d->count);
    }
}

// The graphic-button function records follow the function keys of the
// ".PAD" "#101": record n holds the code of its n-th function (four hex
// digits, low byte first), so that linking an image to a function rewrites
// its own record.
TEST_F(SampleModels, GraphicFunctionRecordsFollowTheFunctionKeys)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        if (!f.descriptor(5161))
            continue;
        SCOPED_TRACE(m.code);
        std::vector<int> functions;
        for (const std::string& entry : f.section("#101"))
            if (!entry.empty() && entry[0] == '$')
                functions.push_back(int(std::strtol(entry.substr(1, entry.find(',') - 1).c_str(), nullptr, 16)));
        const std::vector<std::string> lines = f.linesOf(5161);
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            const int n = std::atoi(line.substr(5).c_str());
            const std::string c = line.substr(line.find("/C") + 2, 4);
            const int code = int(std::strtol((c.substr(2, 2) + c.substr(0, 2)).c_str(), nullptr, 16));
            ASSERT_TRUE(n >= 1 && n <= int(functions.size())) << line;
            EXPECT_EQ(code, functions[size_t(n - 1)]) << line;
        }
    }
}

// The keys a model's ".PAD" "#101" names, as its keyboard family reads them:
// classic one line per key code from 0 (three digits and a blank, then the
// name; 0 is no key, nor is a line without a name), Vesh3 and the large
// series "code,name" (decimal, or "$" and hexadecimal).
std::vector<std::pair<int, std::string>> namedKeys(const ModelFiles& f)
{
    std::vector<std::pair<int, std::string>> keys;
    const std::vector<std::string> lines = f.section("#101");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (f.family == ModelFiles::Family::Classic) {
            if (i > 0 && l.size() > 4)
                keys.emplace_back(int(i), l.substr(4));
        } else if (!l.empty()) {
            const std::string code = l.substr(0, l.find(','));
            keys.emplace_back(code[0] == '$' ? int(std::strtol(code.c_str() + 1, nullptr, 16)) : std::atoi(code.c_str()),
                              l.substr(l.find(',') + 1));
        }
    }
    return keys;
}

// Key names a click can assign: the classic "#101" line n starts with n in
// three digits; the Vesh3 "#101" gives decimal codes and "#102" and "#103"
// one prefix each for the PLU and look-up key names.
TEST_F(SampleModels, KeyNamesInTheFormsOfTheirKeyboards)
{
    auto digits = [](const std::string& s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        const std::vector<std::string> names = f.section("#101");
        EXPECT_FALSE(names.empty());
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& l = names[i];
            if (f.family == ModelFiles::Family::Classic) {
                char code[8];
                std::snprintf(code, sizeof code, "%03d ", int(i));
                EXPECT_EQ(l.substr(0, 4), code) << l;
            } else if (f.family == ModelFiles::Family::Vesh3) {
                EXPECT_TRUE(digits(l.substr(0, l.find(','))) && l.find(',') != std::string::npos) << l;
            }
        }
        if (f.family == ModelFiles::Family::Vesh3) {
            for (const char* prefix : {"#102", "#103"})
                EXPECT_EQ(f.section(prefix).size(), 1u) << prefix;
        }
    }
}

// The key code ranges of options 1200-1205 (first code, count; a macro or
// arrangement range counts at least its record's records), the function
// keys of "#101" and, on a Vesh3 keyboard, the key record values that mark
// a PLU or look-up key are disjoint; a key a classic or Vesh3 key record
// holds in one byte lies within the key code limit (option 1221, 255).
TEST_F(SampleModels, KeyCodeRangesAreDisjoint)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        std::map<int, std::string> owner;
        auto claim = [&](int code, const std::string& what) {
            auto [it, fresh] = owner.emplace(code, what);
            EXPECT_TRUE(fresh) << "key code " << code << " is " << it->second << " and " << what;
        };
        const bool large = f.large();
        const int limit = f.hasParam(1221) ? std::atoi(f.param(1221).c_str()) : 255;
        // A name of a PLU or arrangement key that lies in its option's range
        // names that key (the key list places it), no function.
        std::map<int, std::pair<int, int>> ranges;  // option -> first code, count
        for (int option = 1200; option <= 1205; ++option) {
            if (!f.hasParam(option))
                continue;
            auto [base, count] = f.pair(option);
            if (option == 1201) {
                if (f.param(1201).find(',') == std::string::npos)
                    std::tie(base, count) = std::make_pair(count, 0);
                if (const Descriptor* d = f.descriptor(large ? 5121 : 207))
                    count = std::max(count, d->count);
            }
            ranges[option] = {base, count};
        }
        auto namesKeyOf = [&](int option, const char* prefix, int code, const std::string& name) {
            const auto r = ranges.find(option);
            return !large && r != ranges.end() && code >= r->second.first && code < r->second.first + r->second.second &&
                   name.rfind(prefix, 0) == 0;
        };
        for (const auto& [code, name] : namedKeys(f)) {
            if (namesKeyOf(1200, "PLU ", code, name) || namesKeyOf(1201, "Arrangement ", code, name))
                continue;
            claim(code, "a function key");
            if (!large) {
                EXPECT_LE(code, limit) << "function key";
            }
        }
        for (const auto& [option, range] : ranges) {
            const auto [base, count] = range;
            for (int k = 0; k < count; ++k) {
                claim(base + k, "option " + std::to_string(option));
                // PLU and look-up keys of a Vesh3 keyboard go through two bytes
                const bool split = f.family == ModelFiles::Family::Vesh3 && (option == 1200 || option == 1204);
                if (!large && !split) {
                    EXPECT_LE(base + k, limit) << "option " << option;
                }
            }
        }
        if (f.family == ModelFiles::Family::Vesh3) {
            claim(f.pair(1200).first - 256, "the PLU key mark");
            claim(f.pair(1204).first - 511, "the look-up key mark");
        }
    }
}

// Option 1220 names a keyboard type the model's family lists (classic 0,
// 1, 4; Vesh3 0-2, 4-7; large 2 and 6), or "3" on a touch model, which has
// no key sheet: the samples 203 and 210.
TEST_F(SampleModels, KeyboardTypeIsOneTheFamilyLists)
{
    std::set<int> withoutSheet;
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        SCOPED_TRACE(m.code);
        const std::string type = f.param(1220);
        static const std::map<ModelFiles::Family, std::set<std::string>> kTypes = {
            {ModelFiles::Family::Classic, {"0", "1", "4"}},
            {ModelFiles::Family::Vesh3, {"0", "1", "2", "4", "5", "6", "7"}},
            {ModelFiles::Family::Kelv, {"2", "6"}}};
        if (kTypes.at(f.family).count(type))
            continue;
        EXPECT_EQ(type, "3");
        EXPECT_FALSE(f.linesOf(5101).empty()) << "a keyboard type 3 model without a touch screen";
        withoutSheet.insert(m.code);
    }
    EXPECT_EQ(withoutSheet, (std::set<int>{203, 210}));
}

// Every model with look-up tables can add one: option 1204 gives the
// table's limit after the comma.
TEST_F(SampleModels, LookUpTablesHaveALimit)
{
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        if (!f.descriptor(7004))
            continue;
        SCOPED_TRACE(m.code);
        EXPECT_NE(f.param(1204).find(','), std::string::npos) << f.param(1204);
        EXPECT_GT(f.pair(1204).second, 0);
    }
}

// A touch model's look-up screens are whole screens of its layout, option
// 1204 counts the keys of one screen, and the job holds no more look-up
// PLUs than there are screens.
TEST_F(SampleModels, LookUpScreensAreWholeAndHoldTheLookUps)
{
    std::set<int> touch;
    for (const SampleModel& m : models()) {
        const ModelFiles f = readModel(m);
        if (!f.large() || f.param(1220) != "3")
            continue;
        SCOPED_TRACE(m.code);
        touch.insert(m.code);
        const int keys = touchCells(f);
        EXPECT_EQ(f.pair(1204).second, keys);
        for (int code : {5107, 5114}) {
            const Descriptor* d = f.descriptor(code);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->count % keys, 0) << code;
        }
        EXPECT_LE(int(f.linesOf(7004).size()), f.descriptor(5107)->count / keys);
    }
    EXPECT_EQ(touch, (std::set<int>{203, 210}));
}

// A report of a sample register links named items: the report numbers and
// contents of the model's parameter file give each report line its
// formatter, and the names come from the register's own job file.
TEST_F(SampleModels, ReportOfASampleRegisterLinksNamedItems)
{
    using LinkFn = int32_t (*)(const char*, const char*, const char*, intptr_t);
    auto link = reinterpret_cast<LinkFn>(dlsym(lib_.handle, "Site_ReportLinkSgp"));
    ASSERT_NE(link, nullptr);
    struct Case {
        int model;
        std::vector<std::string> data;      // report lines after the header
        std::vector<std::string> names;     // item names the output must hold
    };
    const std::vector<Case> cases = {
        {101,
         {"01001234", "101/1250/1500", "111/500/1000", "301/700/2", "4010/450/3000"},
         {"\"Grand total 1\"", "\"MAIN GRP 1", "\"GROUP A 1", "\"CLERK 1", "\"PLU 1 "}},
        {203,
         {"01,0001234", "10,1,1500,1250", "11,1,1000,500", "20,1,3,450", "30,1,2,700", "40,10,3,450"},
         {"\"Grand total 1\"", "\"MAIN GRP 1\"", "\"GROUP A 1\"", "\"MEDIA 1\"", "\"CLERK 1\"", "\"PLU 1\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const SampleModel* m = nullptr;
        const std::vector<SampleModel> all = models();
        for (const SampleModel& s : all)
            if (s.code == c.model)
                m = &s;
        ASSERT_NE(m, nullptr);
        // A site of one register whose job is a copy of the sample.
        QDir(work_.path()).mkpath(QStringLiteral("site"));
        writeBytes(path("site/job.edf"), readBytes(m->init));
        writeBytes(path("site.sgp"), "[SiteGroup]\r\nSiteCount=1\r\n[Site1]\r\nID=1\r\nName=Shop\r\nPoSNetworkCount=1\r\n"
                                     "LocationCount=1\r\nLocation1=1,\"Main\"\r\n[PoSNetwork1-1]\r\nID=1\r\nName=Front\r\n"
                                     "Model=" + std::to_string(c.model) + "\r\nEdfFiles=job.edf\r\nEcrCount=1\r\n"
                                     "[ECR1-1-1]\r\nID=1\r\nName=Till\r\n");
        std::string report = "#1,1,1,1,1," + std::to_string(c.model) + ",\"site.sgp\",\"2026/12/12 10:00\",X,1,0\r\n";
        for (const std::string& l : c.data)
            report += l + "\r\n";
        writeBytes(path("report.txt"), report);
        std::remove(path("out.txt").c_str());
        ASSERT_EQ(link(path("report.txt").c_str(), path("out.txt").c_str(), path("site.sgp").c_str(), 0), 0);
        const std::string out = readBytes(path("out.txt"));
        // Every data line gives an item line, each with its name.
        EXPECT_EQ(std::count(out.begin(), out.end(), '%'), std::ptrdiff_t(c.data.size())) << out;
        for (const std::string& name : c.names)
            EXPECT_NE(out.find(name), std::string::npos) << name << " not in\n" << out;
    }
}

} // namespace
