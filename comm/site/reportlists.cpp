/*
 * Builds the lookup data that linking a report needs, and supplies the small parsers that work on
 * it. The site file becomes a flat register list addressed by position, and a model's parameter
 * file becomes one ModelPara, whose contents and number records assign hands to the lists that
 * search them. The field readers eat a data line from the front, so the order of calls is the
 * order of the fields. CharMaps turns register text into PC text with the tables loaded before it,
 * and flag conditions are tested against hexadecimal flag records. Text that is no number becomes
 * a default chosen by the caller, not an error.
 */
#include "comm/site/reportlists.h"

#include "comm/site/sitedata.h"
#include "comm/site/siteini.h"
#include "comm/site/sitetree.h"
#include "common/filelayer.h"
#include "common/services.h"

#include <QFileInfo>

#include <algorithm>

namespace varrow::site::report {

namespace {

QByteArray qb(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string sb(const QByteArray &b) { return std::string(b.constData(), size_t(b.size())); }

// A dot counts only after the last slash: "/d/shop.ini" gives "/d/shop", while "/d.x/shop" stays
// whole.
std::string withoutExtension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

// The limit of seven digits keeps the result at or below 0xFFFFFFF, so it cannot overflow an int.
// Empty or longer text, or one character that is no hex digit, gives def for the whole text.
int hexOr(const std::string &text, int def)
{
    if (text.empty() || text.size() > 7)
        return def;
    int value = 0;
    for (char c : text) {
        const int d = common::HexDigitValue(c);
        if (d < 0)
            return def;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

// Callers pass -1 where 0 is a valid number and they must tell it from a bad one, and 0 where 0
// itself means "no code".
int decimalOr(const std::string &text, int def)
{
    const std::optional<int> value = common::DecimalValue(text);
    return value ? *value : def;
}

// ---- Registers of the site file -------------------------------------------------------

void TEcrDataList::Clear()
{
    items_.clear();
    SiteFileName.clear();
}

// Returns 0 when the list is loaded or already holds this file name, 203 when the file is absent
// or unreadable, and 104 when it lists no register. A file changed on disk under the same name is
// read again only after Clear.
int TEcrDataList::Load(const std::string &siteFile)
{
    if (!SiteFileName.empty() && siteFile == SiteFileName)
        return 0;
    std::string bytes;
    if (!QFileInfo(QString::fromLocal8Bit(siteFile.c_str())).isFile() || !common::ReadFileBytes(QString::fromLocal8Bit(siteFile.c_str()), bytes))
        return 203;
    // Cleared only once the bytes are in memory, so a result of 203 leaves the former list usable.
    Clear();
    const SiteIni ini(qb(bytes));
    // EDF files are looked for in a folder named like the site file: for "/d/shop.ini" that is
    // "/d/shop".
    const QString edfFolder = QString::fromLocal8Bit(withoutExtension(siteFile).c_str());
    // Sites, networks and registers are each numbered from 1 without gaps. The first section with
    // no ID, or a negative one, ends its level, so entries after a gap are not read.
    for (int i = 1;; ++i) {
        const QByteArray site = siteSection(i);
        const int siteId = ini.readInt(site, "ID", -1);
        if (siteId < 0)
            break;
        const std::string siteName = sb(ini.readString(site, "Name", {}));
        std::vector<std::string> locations;
        const int locationCount = LocationCountOf(ini, site, 0);
        for (int l = 1; l <= locationCount; ++l)
            locations.push_back(sb(ini.readString(site, "Location" + QByteArray::number(l), {})));
        for (int j = 1;; ++j) {
            const QByteArray net = netSection(i, j);
            const int netId = ini.readInt(net, "ID", -1);
            if (netId < 0)
                break;
            // Holds what all registers of one network share; each register below starts as a copy
            // of it.
            TEcrData base;
            base.SiteId = siteId;
            base.NetworkId = netId;
            base.SiteName = siteName;
            base.NetworkName = sb(ini.readString(net, "Name", {}));
            base.Model = ini.readInt(net, "Model", 203);
            base.ConnectType = uint8_t(ini.readInt(net, "ConnectType", 1));
            base.Separator = sb(ini.readString(net, "Separator", ","));
            const ByteList edfs = splitCommaText(ini.readString(net, "EdfFiles", {}));
            // Only the first name of the list is used. Its backslashes become slashes so that it
            // can be resolved below the EDF folder.
            if (!edfs.isEmpty() && !edfs.first().isEmpty()) {
                const QString name = QString::fromLocal8Bit(edfs.first()).replace(QLatin1Char('\\'), QLatin1Char('/'));
                base.EdfFile = common::ResolvePathNoCase(edfFolder, name).toLocal8Bit().toStdString();
            }
            for (int k = 1;; ++k) {
                const QByteArray ecr = ecrSection(i, j, k);
                const int ecrId = ini.readInt(ecr, "ID", -1);
                if (ecrId < 0)
                    break;
                TEcrData item = base;
                item.EcrId = ecrId;
                item.EcrName = sb(ini.readString(ecr, "Name", {}));
                item.LocationId = ini.readInt(ecr, "LocationID", 1);
                // LocationID counts from 1: with two locations, 2 takes locations[1], and 3 takes
                // no name from the list.
                if (item.LocationId >= 1 && size_t(item.LocationId) <= locations.size())
                    item.LocationName = locations[size_t(item.LocationId - 1)];
                items_.push_back(std::move(item));
            }
        }
    }
    SiteFileName = siteFile;
    return items_.empty() ? 104 : 0;
}

// On a position outside the list, out is left untouched.
bool TEcrDataList::GetItem(int position, TEcrData &out) const
{
    if (position < 0 || position >= Count())
        return false;
    out = items_[size_t(position)];
    return true;
}

// The pointer leads into the list itself, so it must not be kept across Clear or a Load that reads
// a file. A position outside the list, such as the -1 of IndexOfIds, gives null.
const TEcrData *TEcrDataList::item(int position) const
{
    return position >= 0 && position < Count() ? &items_[size_t(position)] : nullptr;
}

int TEcrDataList::IndexOfIds(int32_t site, int32_t network, int32_t ecr) const
{
    for (size_t n = 0; n < items_.size(); ++n)
        if (items_[n].SiteId == site && items_[n].NetworkId == network && items_[n].EcrId == ecr)
            return int(n);
    return -1;
}

// ---- The parameter file ----------------------------------------------------------------

std::string ModelPara::param(int number) const
{
    const auto found = params.find(number);
    return found == params.end() ? std::string() : found->second;
}

// "@$1F,A,1,0:xyz" gives code 31, letter A, period filter 1, source filter 0 and contents "xyz".
// The caller must test ok, since a rejected line still returns a record, perhaps partly filled.
TRepContData parseContentsLine(const std::string &line, bool &ok)
{
    // "@code,L,period,source:contents"
    TRepContData data;
    ok = false;
    const size_t colon = line.find(':');
    const size_t comma = line.find(',');
    if (line.size() <= 5 || colon == std::string::npos || comma == std::string::npos || comma > colon)
        return data;
    // The item code in decimal, or in hexadecimal after "$".
    const std::string code = line.substr(1, comma - 1);
    data.Code = int16_t(code.size() > 1 && code[0] == '$' ? hexOr(code.substr(1), 0) : decimalOr(code, 0));
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> out;
        // The split stops at the colon, so commas within the contents do not matter. When no
        // further comma is found, min turns npos into the colon's position, which ends the last
        // part.
        size_t from = comma + 1;
        while (from <= colon) {
            const size_t next = std::min(line.find(',', from), colon);
            out.push_back(line.substr(from, next - from));
            from = next + 1;
        }
        return out;
    }();
    if (data.Code == 0 || parts.empty() || parts[0].empty())
        return data;
    data.Letter = parts[0][0];
    const int period = parts.size() > 1 ? decimalOr(parts[1], -1) : -1;
    const int source = parts.size() > 2 ? decimalOr(parts[2], -1) : -1;
    // A filter that is absent or no number is stored as 255. FindContents lets 255 pass only for a
    // kind other than 1 and 2, or a source other than 0, 1 and 2.
    data.PeriodFilter = uint8_t(period < 0 ? 255 : period);
    data.SourceFilter = uint8_t(source < 0 ? 255 : source);
    data.Contents = line.substr(colon + 1);
    ok = true;
    return data;
}

// "+12:1,2,3,4,5,6:Net" gives code 12, First 1, Kind 2, Third 3, X, Z and F numbers 4, 5 and 6,
// and the label "Net". Code 0 rejects the line.
TRepNumData parseNumberLine(const std::string &line, bool &ok)
{
    // "+code:first,kind,third,x,z,f[:label]"
    TRepNumData data;
    ok = false;
    const size_t colon = line.find(':');
    if (line.size() <= 5 || colon == std::string::npos)
        return data;
    data.Code = uint16_t(decimalOr(line.substr(1, colon - 1), 0));
    if (data.Code == 0)
        return data;
    const size_t labelColon = line.find(':', colon + 1);
    const std::string numbers = line.substr(colon + 1, labelColon == std::string::npos ? std::string::npos : labelColon - colon - 1);
    std::vector<int> values;
    size_t from = 0;
    while (from <= numbers.size()) {
        const size_t next = std::min(numbers.find(',', from), numbers.size());
        values.push_back(decimalOr(numbers.substr(from, next - from), 0));
        from = next + 1;
    }
    // Pads a short list with zeros and drops surplus values, so indexes 0 to 5 below exist for
    // every line.
    values.resize(6, 0);
    data.First = uint8_t(values[0]);
    data.Kind = uint8_t(values[1]);
    data.Third = uint8_t(values[2]);
    data.XNumber = int16_t(values[3]);
    data.ZNumber = int16_t(values[4]);
    data.FNumber = int16_t(values[5]);
    if (labelColon != std::string::npos)
        data.Label = line.substr(labelColon + 1);
    ok = true;
    return data;
}

// "A4:B2_3:A2" gives two fields in order of first appearance: A with size 6, and B with size 2 and
// second number 3. Empty items between colons are skipped.
std::vector<ParaField> ParseLayout(const std::string &layout)
{
    std::vector<ParaField> fields;
    size_t pos = 0;
    while (pos < layout.size()) {
        size_t end = layout.find(':', pos);
        if (end == std::string::npos)
            end = layout.size();
        const std::string item = layout.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        const size_t under = item.find('_');
        const int first = decimalOr(item.substr(1, under == std::string::npos ? std::string::npos : under - 1), 0);
        const int second = under == std::string::npos ? 0 : decimalOr(item.substr(under + 1), 0);
        auto known = std::find_if(fields.begin(), fields.end(), [&](const ParaField &f) { return f.letter == item[0]; });
        // A repeated letter only adds to the size; the number after its underscore is dropped and
        // the first one stays.
        if (known != fields.end())
            known->size += first;
        else
            fields.push_back({item[0], first, second});
    }
    return fields;
}

// The character at position 0 is skipped, then up to five numbers are read, and the rest is the
// layout: "#12,1,2,3,4,A4:B2" gives code 12, Numbers 1 to 4 and the layout "A4:B2".
TParaListData ParseDescriptor(const std::string &line)
{
    TParaListData data;
    std::vector<std::string> parts;
    size_t from = 1;
    for (int n = 0; n < 5; ++n) {
        const size_t comma = line.find(',', from);
        if (comma == std::string::npos) {
            parts.push_back(line.substr(from));
            // One past the end marks that no layout follows. A line ending in its fifth comma
            // leaves from equal to the size instead, which is still valid for substr and gives an
            // empty layout.
            from = line.size() + 1;
            break;
        }
        parts.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    data.Code = parts.empty() ? 0 : decimalOr(parts[0], 0);
    if (data.Code == 0)
        return data;
    for (size_t n = 1; n < parts.size() && n <= 4; ++n)
        data.Numbers[n - 1] = decimalOr(parts[n], 0);
    if (from <= line.size())
        data.Fields = ParseLayout(line.substr(from));
    return data;
}

// The found flag tells a file that was read, even an empty one, from one that was not. For
// repeated names and parameters the first entry wins. Contents and number records are all kept in
// file order, and since their searches run from the front, the first match wins there too.
ModelPara readModelPara(const std::string &paraFile)
{
    ModelPara para;
    std::vector<std::string> lines;
    if (paraFile.empty() || !common::ReadTextLines(QString::fromLocal8Bit(paraFile.c_str()), lines))
        return para;
    para.found = true;
    for (const std::string &raw : lines) {
        if (raw.empty())
            continue;
        // Handled on the raw line, before StripComment, because the name ends at a tab and its
        // text must not be cut earlier.
        if (raw[0] == '&') {
            // type,number,reference,name<TAB>...
            std::string rest = raw.substr(1);
            // Once a comma is not found, npos is passed along the chain, so the single test of c3
            // covers all three.
            size_t c1 = rest.find(','), c2 = c1 == std::string::npos ? c1 : rest.find(',', c1 + 1);
            size_t c3 = c2 == std::string::npos ? c2 : rest.find(',', c2 + 1);
            if (c3 == std::string::npos)
                continue;
            const std::pair<int, int> key{decimalOr(rest.substr(0, c1), -1), decimalOr(rest.substr(c1 + 1, c2 - c1 - 1), -1)};
            if (para.names.count(key))
                continue;
            ParaName name;
            name.reference = decimalOr(rest.substr(c2 + 1, c3 - c2 - 1), 0);
            const size_t tab = rest.find('\t', c3 + 1);
            // Without a tab the name stays empty, yet the entry is stored and keeps later lines
            // with the same key out.
            if (tab != std::string::npos)
                name.name = rest.substr(c3 + 1, tab - c3 - 1);
            para.names.emplace(key, std::move(name));
            continue;
        }
        const std::string line = common::StripComment(raw);
        if (line.empty())
            continue;
        bool ok = false;
        switch (line[0]) {
        case '@': {
            TRepContData data = parseContentsLine(line, ok);
            if (ok)
                para.contents.push_back(std::move(data));
            break;
        }
        case '+': {
            TRepNumData data = parseNumberLine(line, ok);
            if (ok)
                para.numbers.push_back(std::move(data));
            break;
        }
        case '%': {
            const size_t comma = line.find(',');
            if (comma == std::string::npos)
                break;
            const int number = decimalOr(line.substr(1, comma - 1), -1);
            // The value is everything after the first comma, further commas included.
            if (number >= 0 && !para.params.count(number))
                para.params.emplace(number, line.substr(comma + 1));
            break;
        }
        case '#':
            // Only "#" followed by a decimal digit is a descriptor; the second test shuts out the
            // hex letters.
            if (line.size() > 1 && common::HexDigitValue(line[1]) >= 0 && line[1] <= '9')
                para.descriptors.push_back(ParseDescriptor(line));
            break;
        default: break;
        }
    }
    return para;
}

void TRepContList::assign(int model, const ModelPara &para)
{
    records_ = para.contents;
    Model = model;
    Loaded = true;
}

// Returns the contents of the first record that passes all four tests, so the order in the
// parameter file decides between several. An empty result means no match or a match with empty
// contents.
std::string TRepContList::FindContents(int code, char letter, int source, int kind) const
{
    // Besides its own letter, a record's A serves X and Z, B serves F and X, C serves F and Z, and
    // D serves all three. Any other letter asked for accepts every record.
    const auto letterPasses = [letter](char l) {
        switch (letter) {
        case 'F': return l == 'B' || l == 'C' || l == 'D' || l == 'F';
        case 'X': return l == 'A' || l == 'B' || l == 'D' || l == 'X';
        case 'Z': return l == 'A' || l == 'C' || l == 'D' || l == 'Z';
        default: return true;
        }
    };
    // Only the low byte counts, as in periodK: a kind of 0x0102 is tested as 2.
    const uint8_t k = uint8_t(kind & 0xFF);
    const uint8_t s = uint8_t(source & 0xFF);
    const auto periodPasses = [k](uint8_t f) { return k == 1 ? (f == 0 || f == 1) : k == 2 ? (f == 0 || f == 2) : true; };
    // Filters 0, 1 and 2 name a single source; 10 stands for 0 or 1, 11 for 0 or 2, 12 for 1 or 2,
    // and 13 for all three.
    const auto sourcePasses = [s](uint8_t f) {
        switch (s) {
        case 0: return f == 0 || f == 10 || f == 11 || f == 13;
        case 1: return f == 1 || f == 10 || f == 12 || f == 13;
        case 2: return f == 2 || f == 11 || f == 12 || f == 13;
        default: return true;
        }
    };
    for (const TRepContData &r : records_)
        if (r.Code == code && letterPasses(r.Letter) && periodPasses(r.PeriodFilter) && sourcePasses(r.SourceFilter))
            return r.Contents;
    return {};
}

void TRepNumList::assign(int model, const ModelPara &para)
{
    records_ = para.numbers;
    Model = model;
    Loaded = true;
}

// letterKind selects the number compared: 2 the Z number, 3 the F number, anything else the X
// number. The pointer leads into the records and must not outlive the next assign.
const TRepNumData *TRepNumList::find(int letterKind, int number) const
{
    for (const TRepNumData &r : records_) {
        const int n = letterKind == 2 ? r.ZNumber : letterKind == 3 ? r.FNumber : r.XNumber;
        if (n == number)
            return &r;
    }
    return nullptr;
}

int TRepNumList::KindOf(int letterKind, int number) const
{
    const TRepNumData *r = find(letterKind, number);
    return r ? r->Kind : -1;
}

int TRepNumList::CodeOf(int letterKind, int number) const
{
    const TRepNumData *r = find(letterKind, number);
    return r ? r->Code : -1;
}

// Several records may share a code, so the search goes on when one of them lacks the letter. With
// no match the default field is returned.
ParaField TParaDataList::FindField(int code, char letter) const
{
    for (const TParaListData &d : records_) {
        if (d.Code != code)
            continue;
        for (const ParaField &f : d.Fields)
            if (f.letter == letter)
                return f;
    }
    return {};
}

// ---- Field readers ------------------------------------------------------------------------

std::string NextField(std::string &data, char separator)
{
    const size_t at = data.find(separator);
    std::string field = data.substr(0, at);
    data.erase(0, at == std::string::npos ? std::string::npos : at + 1);
    return field.empty() ? std::string("0") : field;
}

namespace {

// The last character is kept whatever it is, so "000" gives "0" and "007" gives "7".
std::string withoutLeadingZeros(std::string text)
{
    size_t n = 0;
    while (n + 1 < text.size() && text[n] == '0')
        ++n;
    return text.substr(n);
}

// Places the point by text alone, with no rounding: with two decimals "01234" gives "12.34" and
// "5" gives "0.05". An empty field gives a plain "0" without a point.
std::string decimalField(std::string &data, char separator, size_t decimals)
{
    const size_t at = data.find(separator);
    const std::string raw = data.substr(0, at);
    data.erase(0, at == std::string::npos ? std::string::npos : at + 1);
    if (raw.empty())
        return "0";
    std::string text = withoutLeadingZeros(raw);
    // Pads to at least one digit before the point; without it the subtraction in the insert
    // position would wrap for short text.
    if (text.size() < decimals + 1)
        text.insert(0, decimals + 1 - text.size(), '0');
    text.insert(text.size() - decimals, 1, '.');
    return text;
}

} // namespace

std::string NextCountField(std::string &data, char separator) { return withoutLeadingZeros(NextField(data, separator)); }
std::string NextAmountField(std::string &data, char separator) { return decimalField(data, separator, 2); }
std::string NextQuantityField(std::string &data, char separator) { return decimalField(data, separator, 3); }

std::string GetTaggedField(char letter, const std::string &data) { return common::GetFieldByLetter(letter, data); }

// Code 7 and number 3 look for "0007:3/". The slash belongs to the prefix so that number 3 does
// not match 31. The first matching line wins, and the result is what follows the slash.
std::string FindEdfRecordData(int code, int number, const std::vector<std::string> &edfLines)
{
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "%04d:%d/", code, number);
    const std::string_view p(prefix);
    for (const std::string &line : edfLines)
        if (line.compare(0, p.size(), p) == 0)
            return line.substr(p.size());
    return {};
}

// ---- Character maps -------------------------------------------------------------------------

void CharMaps::LoadEcrMap(int model, const std::string &mapFile)
{
    // The model's own table goes in first, so names can be converted even when no map file can be
    // used. A file laid over it leaves the last entry as built in.
    ecr = common::BuiltInEcrCharTable(model);
    ecrLoaded = true;
    std::string bytes;
    // A damaged map (cut short, an entry no map holds) is not laid over the
    // table: the names would read as "?".
    if (!mapFile.empty() && common::ReadFileBytes(QString::fromLocal8Bit(mapFile.c_str()), bytes)
        && common::EcrMapFault(bytes).empty())
        std::copy_n(reinterpret_cast<const uint8_t *>(bytes.data()), ecr.size() - 1, ecr.begin());
}

// ranges holds five numbers: first and last lead byte, lowest and highest second byte, and the
// count of characters. Those left out are 0. When mapFile is no file, "kanji.dat" in hostFolder is
// tried.
void CharMaps::LoadKanjiMap(const std::string &mapFile, const std::string &ranges, const std::string &hostFolder)
{
    std::vector<int> r;
    size_t from = 0;
    while (from <= ranges.size() && r.size() < 5) {
        const size_t next = std::min(ranges.find(',', from), ranges.size());
        r.push_back(decimalOr(ranges.substr(from, next - from), 0));
        from = next + 1;
    }
    r.resize(5, 0);
    // Each bound is a byte, as the main program reads them: beyond one the
    // table's arithmetic would leave an int.
    const auto byte = [](int bound) { return std::clamp(bound, 0, 255); };
    leadFirst = byte(r[0]);
    leadLast = byte(r[1]);
    trailLow = byte(r[2]);
    trailHigh = byte(r[3]);
    count = std::max(r[4], 0);
    std::string bytes;
    QString path = QString::fromLocal8Bit(mapFile.c_str());
    if (!QFileInfo(path).isFile())
        path = QString::fromLocal8Bit(hostFolder.c_str()) + QStringLiteral("/kanji.dat");
    // Emptied before the read, so a failure cannot leave an earlier model's characters in use.
    kanji.clear();
    kanjiLoaded = false;
    if (!common::ReadFileBytes(path, bytes))
        return;
    // The count is in characters of two bytes, and an odd last byte is dropped: a count of 100
    // with a file of 151 bytes keeps 150 bytes.
    const size_t n = std::min(size_t(count), bytes.size() / 2) * 2;
    kanji.assign(bytes.begin(), bytes.begin() + long(n));
    kanjiLoaded = true;
}

// Afterwards EcrTextToPc passes codes from 32 up unchanged and no longer looks for kanji pairs,
// though mode 99 still copies its own pairs.
void CharMaps::Free()
{
    ecrLoaded = false;
    kanji.clear();
    kanjiLoaded = false;
}

// Reads from left to right and tries the two-byte forms before the single-byte table, since a lead
// byte looked up alone would give a wrong character and shift the rest. Mode 99 copies pairs as
// they are, while a loaded kanji table translates them.
std::string CharMaps::EcrTextToPc(const std::string &text, int mode) const
{
    std::string out;
    out.reserve(text.size());
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t i = 0;
    const size_t n = text.size();
    const int trailSpan = trailHigh - trailLow + 1;
    while (i < n) {
        // A lead byte whose second byte the text cut off is half a character: read
        // alone it would join the byte after the text (a closing quote) into one.
        const bool lead = (mode == 99 && at(i) >= 0xA4)
            || (kanjiLoaded && trailSpan > 0 && at(i) >= leadFirst && at(i) <= leadLast);
        if (lead && i + 1 == n) {
            out += '?';
            ++i;
            continue;
        }
        if (mode == 99 && i + 1 < n && at(i) >= 0xA4 && at(i + 1) >= 0x40) {
            out.append(text, i, 2);
            i += 2;
            // Straight after a copied pair, "- " is written as byte 127 and a space.
            if (i + 1 < n && text[i] == '-' && text[i + 1] == ' ') {
                out += char(127);
                out += ' ';
                i += 2;
            }
            continue;
        }
        if (kanjiLoaded && i + 1 < n && at(i) >= leadFirst && at(i) <= leadLast && at(i + 1) >= trailLow && at(i + 1) <= trailHigh
            && trailSpan > 0) {
            const size_t index = size_t(((at(i) - leadFirst) * trailSpan + (at(i + 1) - trailLow)) * 2);
            const std::string pair = index + 1 < kanji.size() ? std::string(reinterpret_cast<const char *>(kanji.data()) + index, 2) : std::string("??");
            if (i + 2 < n && at(i + 2) == 127) {
                if (i + 3 < n && text[i + 3] == ' ') {
                    out += "_ ";
                    i += 4;
                } else if (i + 3 < n) {
                    out += "????";
                    i += 4;
                } else {
                    out += pair;
                    i += 2;
                }
                continue;
            }
            out += pair;
            i += 2;
            continue;
        }
        // Codes below 32, and codes the map marks (values 1 and 2 are marks, not
        // characters), have no character.
        const unsigned char c = at(i);
        const unsigned char pc = c < 32 ? 0 : ecrLoaded ? ecr[size_t(c - 32)] : c;
        out += pc < 32 ? '?' : char(pc);
        ++i;
    }
    return out;
}

// ---- Flag conditions --------------------------------------------------------------------------

int GetFlagByte(int n, const std::vector<std::string> &flagRecords)
{
    if (flagRecords.empty() || n < 1 || size_t(n) > flagRecords.size())
        return 0;
    return hexOr(flagRecords[size_t(n - 1)], 0);
}

// "F3P1xxxxxx0" takes the third flag record and asks for bit 7 set and bit 0 clear: mask 0x81,
// value 0x80. So 0xC0 passes and 0x81 does not. The first P decides and what follows it is not
// read; a condition without P is false.
bool TestParaFlagCondition(const std::string &condition, const std::vector<std::string> &flagRecords)
{
    // A pattern with no F before it is tested against 0, so it holds only if it demands no set
    // bit.
    int flagByte = 0;
    bool stopAtOther = false;
    size_t i = 0;
    while (i < condition.size()) {
        const char c = condition[i];
        if (c == 'F') {
            size_t j = i + 1;
            while (j < condition.size() && condition[j] >= '0' && condition[j] <= '9')
                ++j;
            const int n = decimalOr(condition.substr(i + 1, j - i - 1), 0);
            // F with 0 or without digits selects no record but makes the scan strict: from then on
            // any character other than F or P ends it as false, where it would otherwise be
            // skipped.
            if (n == 0)
                stopAtOther = true;
            else
                flagByte = GetFlagByte(n, flagRecords);
            i = j;
            continue;
        }
        if (c == 'P') {
            // The loop below reads eight characters without checking, so a shorter pattern must be
            // turned away here.
            if (i + 8 >= condition.size() + 0 && condition.size() - i - 1 < 8)
                return false;
            int mask = 0, value = 0;
            for (size_t b = 0; b < 8; ++b) {
                const char bit = condition[i + 1 + b];
                mask <<= 1;
                value <<= 1;
                // An x leaves its bit out of the mask. A 1 demands a set bit, and any other
                // character demands a clear one.
                if (bit != 'x' && bit != 'X') {
                    mask |= 1;
                    value |= bit == '1' ? 1 : 0;
                }
            }
            return (flagByte & mask) == value;
        }
        if (stopAtOther)
            return false;
        ++i;
    }
    return false;
}

} // namespace varrow::site::report
