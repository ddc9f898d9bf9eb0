// The first worksheet of an .xlsx workbook: the zip package read with libzip,
// its XML parts streamed through expat. The sheet is read twice: once to find
// which shared strings the kept cells use, once for the cells, so that only
// those strings are held.
#include "common/sheet/sheetsink.h"

#include <QFile>

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace sheet::detail {

namespace {

// The local name of an element or attribute ("x:sheet" -> "sheet").
std::string_view localName(const char* name)
{
    // One pass: every element and attribute of the sheet comes through here.
    const char* start = name;
    const char* p = name;
    for (; *p; ++p)
        if (*p == ':')
            start = p + 1;
    return std::string_view(start, std::size_t(p - start));
}

const char* attribute(const char** atts, std::string_view name)
{
    for (int i = 0; atts[i]; i += 2)
        if (localName(atts[i]) == name)
            return atts[i + 1];
    return nullptr;
}

// The namespace prefix that matters for r:id is not fixed; match by local name
// and take the relationship namespace's "id".
const char* relationshipId(const char** atts)
{
    for (int i = 0; atts[i]; i += 2) {
        std::string_view n(atts[i]);
        if (n != "id" && localName(atts[i]) == "id")
            return atts[i + 1];
    }
    return nullptr;
}

class ZipPackage {
public:
    ~ZipPackage()
    {
        if (zip_)
            zip_discard(zip_);
    }
    SheetStatus open(const QString& path);

    bool has(const std::string& name) const
    {
        return zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE) >= 0;
    }

    // The uncompressed size of a part as its directory gives it (0 unknown).
    std::size_t size(const std::string& name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, name.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return 0;
        return std::size_t(st.size);
    }

    // Streams the part name through handler (an expat parser set up by the
    // caller); Damaged on a missing part, a read error or bad XML.
    SheetStatus parse(const std::string& name, XML_Parser parser, const bool& stop) const;

private:
    zip_t* zip_ = nullptr;
};

SheetStatus ZipPackage::open(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return Failure(SheetError::Missing);
    const QByteArray head = probe.read(8);
    probe.close();
    static const char cfb[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (head.size() == 8 && std::memcmp(head.constData(), cfb, 8) == 0) {
        // A workbook with a password is kept in a compound file holding the
        // encrypted package; any other compound file is an older format.
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray all = f.read(1 << 20);
            const QByteArray mark = QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
            if (all.contains(mark))
                return Failure(SheetError::Protected);
        }
        return Failure(SheetError::Foreign, "an older workbook format");
    }
    int err = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!zip_) {
        if (err == ZIP_ER_OPEN || err == ZIP_ER_READ || err == ZIP_ER_NOENT)
            return Failure(SheetError::Missing);
        if (head.startsWith("PK"))
            return Failure(SheetError::Damaged);
        return Failure(SheetError::Foreign);
    }
    return {};
}

SheetStatus ZipPackage::parse(const std::string& name, XML_Parser parser, const bool& stop) const
{
    zip_file_t* file = zip_fopen(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (!file)
        return Failure(SheetError::Damaged, "missing " + name);
    std::vector<char> buffer(1 << 16);
    SheetStatus status;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            status = Failure(SheetError::Damaged, zip_error_strerror(zip_file_get_error(file)));
            break;
        }
        if (XML_Parse(parser, buffer.data(), int(n), n == 0) == XML_STATUS_ERROR) {
            if (!stop)
                status = Failure(SheetError::Damaged, name + ": " + XML_ErrorString(XML_GetErrorCode(parser)));
            break;
        }
        if (n == 0 || stop)
            break;
    }
    zip_fclose(file);
    return status;
}

// One expat parser calling member functions of a handler object.
template <class Handler>
class Parser {
public:
    explicit Parser(Handler& handler) : parser_(XML_ParserCreate(nullptr))
    {
        XML_SetUserData(parser_, &handler);
        XML_SetElementHandler(
            parser_,
            [](void* h, const char* name, const char** atts) { static_cast<Handler*>(h)->start(localName(name), atts); },
            [](void* h, const char* name) { static_cast<Handler*>(h)->end(localName(name)); });
        XML_SetCharacterDataHandler(parser_, [](void* h, const char* s, int len) {
            static_cast<Handler*>(h)->text(std::string_view(s, std::size_t(len)));
        });
        handler.parser = parser_;
    }
    ~Parser() { XML_ParserFree(parser_); }
    XML_Parser get() const { return parser_; }

private:
    XML_Parser parser_;
};

struct HandlerBase {
    XML_Parser parser = nullptr;
    bool stop = false;
    void halt()
    {
        stop = true;
        XML_StopParser(parser, XML_FALSE);
    }
    void text(std::string_view) {}
    void end(std::string_view) {}
};

// "_rels/.rels" and "xl/_rels/workbook.xml.rels": relationship id -> target, and
// the target of the first relationship whose type ends in typeSuffix.
struct RelsHandler : HandlerBase {
    std::unordered_map<std::string, std::string> targets;
    std::unordered_map<std::string, std::string> byType;  // type suffix -> target
    void start(std::string_view name, const char** atts)
    {
        if (name != "Relationship")
            return;
        const char* id = attribute(atts, "Id");
        const char* target = attribute(atts, "Target");
        const char* type = attribute(atts, "Type");
        if (!target)
            return;
        if (id)
            targets.emplace(id, target);
        if (type) {
            std::string_view t(type);
            const auto slash = t.rfind('/');
            byType.emplace(std::string(slash == std::string_view::npos ? t : t.substr(slash + 1)), target);
        }
    }
};

// The first sheet the workbook shows (a hidden sheet is passed over, unless
// every sheet is hidden), and whether its dates count from 1904.
struct WorkbookHandler : HandlerBase {
    std::string firstSheetId, firstHiddenId;
    bool found = false;
    bool date1904 = false;
    void start(std::string_view name, const char** atts)
    {
        if (name == "workbookPr") {
            const char* d = attribute(atts, "date1904");
            date1904 = d && (std::string_view(d) == "1" || std::string_view(d) == "true");
        } else if (name == "sheet" && !found) {
            const char* id = relationshipId(atts);
            const char* state = attribute(atts, "state");
            if (state && std::string_view(state) != "visible") {
                if (firstHiddenId.empty() && id)
                    firstHiddenId = id;
                return;
            }
            found = true;
            if (id)
                firstSheetId = id;
            halt();
        }
    }
    void end(std::string_view name)
    {
        if (name == "sheets" && !found && !firstHiddenId.empty()) {
            found = true;
            firstSheetId = firstHiddenId;
        }
    }
};

// "xl/styles.xml": the date or time format of each cell format (empty when
// it shows no date).
struct StylesHandler : HandlerBase {
    std::unordered_map<int, std::string> custom;  // numFmtId -> formatCode
    std::vector<int> xfFormats;                   // cellXfs, in order
    bool inCellXfs = false;
    void start(std::string_view name, const char** atts)
    {
        if (name == "numFmt") {
            const char* id = attribute(atts, "numFmtId");
            const char* code = attribute(atts, "formatCode");
            if (id && code)
                custom[std::atoi(id)] = code;
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            const char* id = attribute(atts, "numFmtId");
            xfFormats.push_back(id ? std::atoi(id) : 0);
        }
    }
    void end(std::string_view name)
    {
        if (name == "cellXfs")
            inCellXfs = false;
    }
    std::vector<std::string> dateFormats() const
    {
        std::vector<std::string> out;
        for (int id : xfFormats) {
            const auto it = custom.find(id);
            if (it != custom.end())
                out.push_back(IsDateFormat(it->second) ? it->second : std::string());
            else
                out.push_back(BuiltinDateFormat(id));
        }
        return out;
    }
};

// A part's name from a relationship target relative to the folder of base.
std::string resolvePart(const std::string& base, const std::string& target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string folder = base.substr(0, base.rfind('/') + 1);
    std::string t = target;
    while (t.rfind("../", 0) == 0) {
        t.erase(0, 3);
        if (!folder.empty())
            folder.pop_back();
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    return folder + t;
}

// "AB12" -> column 27, row 11 (0-based); false when it is no cell reference.
bool parseReference(std::string_view ref, int& column, int& row)
{
    std::size_t i = 0;
    int c = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4)
        c = c * 26 + (ref[i++] - 'A' + 1);
    int r = 0;
    if (i == 0 || i == ref.size())
        return false;
    auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r < 1)
        return false;
    column = c - 1;
    row = r - 1;
    return true;
}

// The worksheet. In the first pass it only notes the shared strings of kept
// cells; in the second it hands the cells to the sink.
struct SheetHandler : HandlerBase {
    CellSink& sink;
    bool secondPass = false;
    std::vector<bool>* wantedStrings = nullptr;           // pass 1
    // Pass 2: the text of each wanted shared string, and whether characters were left out.
    const std::unordered_map<std::uint32_t, std::pair<std::string, bool>>* strings = nullptr;
    bool broken = false;
    // Pass 2: the date format of each cell format (empty: no date).
    const std::vector<std::string>* dateFormats = nullptr;
    bool date1904 = false;

    int row = -1, column = -1;
    std::string type;
    int style = 0;
    bool formula = false;
    bool inValue = false, inInline = false, inInlineText = false, inPhonetic = false;
    std::string value;
    // A cell of a column not kept: only whether it holds a value matters.
    bool keep = true, seen = false;

    explicit SheetHandler(CellSink& s) : sink(s) {}

    void fail()
    {
        broken = true;
        halt();
    }

    void start(std::string_view name, const char** atts)
    {
        if (name == "row") {
            const char* r = attribute(atts, "r");
            int n = 0;
            if (r) {
                auto res = std::from_chars(r, r + std::strlen(r), n);
                if (res.ec != std::errc() || n < 1)
                    return fail();
                row = n - 1;
            } else {
                ++row;
            }
            column = -1;
            if (!sink.wantRow(row) && row >= 0)
                halt();
        } else if (name == "c") {
            // Every cell passes here: its three attributes are found in one walk.
            const char *r = nullptr, *t = nullptr, *st = nullptr;
            for (int i = 0; atts[i]; i += 2) {
                const std::string_view a = localName(atts[i]);
                const char** slot = a == "r" ? &r : a == "t" ? &t : a == "s" ? &st : nullptr;
                if (slot && !*slot)
                    *slot = atts[i + 1];
            }
            if (r) {
                int c = 0, rr = 0;
                if (!parseReference(r, c, rr))
                    return fail();
                column = c;
                if (rr != row)
                    row = rr;
            } else {
                ++column;
            }
            type = t ? t : "n";
            style = st ? std::atoi(st) : 0;
            formula = false;
            value.clear();
            keep = sink.wantColumn(column);
            seen = false;
        } else if (name == "f") {
            formula = true;
        } else if (name == "mergeCell" && secondPass) {
            // "A2:B3"; a single reference is a range of one cell.
            const char* ref = attribute(atts, "ref");
            const std::string_view r = ref ? std::string_view(ref) : std::string_view();
            const std::size_t colon = r.find(':');
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (!r.empty() && parseReference(r.substr(0, colon), c1, r1) &&
                (colon == std::string_view::npos ? (c2 = c1, r2 = r1, true) : parseReference(r.substr(colon + 1), c2, r2)))
                sink.merged(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2));
        } else if (name == "v") {
            inValue = true;
        } else if (name == "is") {
            inInline = true;
        } else if (name == "rPh") {
            inPhonetic = true;
        } else if (name == "t" && inInline && !inPhonetic) {
            inInlineText = true;
        }
    }

    void text(std::string_view s)
    {
        if (!(inValue || inInlineText))
            return;
        if (keep)
            value.append(s);
        else
            seen = seen || !s.empty();
    }

    void end(std::string_view name)
    {
        if (name == "v") {
            inValue = false;
        } else if (name == "t") {
            inInlineText = false;
        } else if (name == "rPh") {
            inPhonetic = false;
        } else if (name == "is") {
            inInline = false;
        } else if (name == "c") {
            cellDone();
        }
    }

    void cellDone()
    {
        if (row < 0 || column < 0 || !sink.wantRow(row))
            return;
        const bool shared = type == "s";
        if (!secondPass) {
            if (shared && sink.wantColumn(column) && !value.empty()) {
                std::uint32_t index = 0;
                auto res = std::from_chars(value.data(), value.data() + value.size(), index);
                if (res.ec != std::errc() || index > (1u << 28))
                    return fail();
                if (wantedStrings->size() <= index)
                    wantedStrings->resize(std::size_t(index) + 1);
                (*wantedStrings)[index] = true;
            }
            return;
        }
        if (!keep) {
            // Only a value widens the used range.
            if (seen && !shared && !sink.present(row, column))
                fail();
            else if (seen && shared)
                sharedPresent();
            return;
        }
        if (value.empty()) {
            // A formula saved without its result: the sheet shows a value this file does not hold.
            if (formula && sink.wantColumn(column) && !sink.cell(row, column, std::string_view(), SheetTable::NoStoredResult))
                fail();
            return;
        }
        if (!sink.wantColumn(column)) {
            if (!shared && !sink.present(row, column))
                fail();
            else if (shared)
                sharedPresent();
            return;
        }
        std::string textValue;
        char marks = 0;
        if (shared) {
            std::uint32_t index = 0;
            std::from_chars(value.data(), value.data() + value.size(), index);
            const auto it = strings->find(index);
            if (it == strings->end())
                return fail();
            textValue = it->second.first;
            marks = it->second.second ? SheetTable::LostCharacters : 0;
        } else if (type == "n") {
            double d = 0;
            auto res = std::from_chars(value.data(), value.data() + value.size(), d);
            const bool number = res.ec == std::errc() && res.ptr == value.data() + value.size();
            const std::string* date = dateFormats && style >= 0 && std::size_t(style) < dateFormats->size() &&
                                              !(*dateFormats)[std::size_t(style)].empty()
                                          ? &(*dateFormats)[std::size_t(style)]
                                          : nullptr;
            if (number && date) {
                textValue = DateCellText(d, *date, date1904);
                marks = SheetTable::DateCell;
            } else {
                textValue = number ? NumberText(d) : value;
                marks = number ? SheetTable::NumberCell : 0;
            }
        } else if (type == "b") {
            textValue = value == "1" ? "TRUE" : "FALSE";
        } else {  // inlineStr, str (a formula's text), e (an error value), d (a date)
            bool lost = false;
            textValue = FromUtf8(value, &lost);
            marks = char((lost ? SheetTable::LostCharacters : 0) | (type == "d" ? SheetTable::DateCell : 0));
        }
        if (!sink.cell(row, column, textValue, marks))
            fail();
    }

    // A shared string in a column not kept: it widens the used range unless it is empty.
    void sharedPresent()
    {
        if (!sink.present(row, column))
            fail();
    }
};

// "xl/sharedStrings.xml": the wanted strings only.
struct StringsHandler : HandlerBase {
    const std::vector<bool>& wanted;
    std::unordered_map<std::uint32_t, std::pair<std::string, bool>> strings;
    std::uint32_t index = 0;
    bool inItem = false, inText = false, inPhonetic = false;
    std::string value;

    explicit StringsHandler(const std::vector<bool>& w) : wanted(w) {}

    bool want() const { return index < wanted.size() && wanted[index]; }

    void start(std::string_view name, const char**)
    {
        if (name == "si") {
            inItem = true;
            value.clear();
        } else if (name == "rPh") {
            inPhonetic = true;
        } else if (name == "t" && inItem && !inPhonetic) {
            inText = true;
        }
    }
    void text(std::string_view s)
    {
        if (inText && want())
            value.append(s);
    }
    void end(std::string_view name)
    {
        if (name == "t") {
            inText = false;
        } else if (name == "rPh") {
            inPhonetic = false;
        } else if (name == "si") {
            if (want()) {
                bool lost = false;
                std::string text = FromUtf8(value, &lost);
                strings.emplace(index, std::pair{std::move(text), lost});
            }
            inItem = false;
            ++index;
            if (index >= wanted.size())
                halt();
        }
    }
};

}  // namespace

SheetStatus ReadXlsx(const QString& path, CellSink& sink)
{
    ZipPackage zip;
    if (SheetStatus s = zip.open(path); !s.ok())
        return s;

    // The workbook part, its first sheet and the shared strings.
    std::string workbook = "xl/workbook.xml";
    {
        RelsHandler rels;
        Parser<RelsHandler> p(rels);
        if (zip.has("_rels/.rels") && zip.parse("_rels/.rels", p.get(), rels.stop).ok()) {
            auto it = rels.byType.find("officeDocument");
            if (it != rels.byType.end())
                workbook = resolvePart("", it->second);
        }
    }
    if (!zip.has(workbook))
        return Failure(SheetError::Foreign, "no workbook in the package");
    WorkbookHandler book;
    {
        Parser<WorkbookHandler> p(book);
        if (SheetStatus s = zip.parse(workbook, p.get(), book.stop); !s.ok())
            return s;
    }
    if (!book.found || book.firstSheetId.empty())
        return Failure(SheetError::Damaged, "no worksheet");
    const std::string relsName = resolvePart(workbook, "_rels/" + workbook.substr(workbook.rfind('/') + 1) + ".rels");
    RelsHandler rels;
    {
        Parser<RelsHandler> p(rels);
        if (SheetStatus s = zip.parse(relsName, p.get(), rels.stop); !s.ok())
            return s;
    }
    const auto sheetIt = rels.targets.find(book.firstSheetId);
    if (sheetIt == rels.targets.end())
        return Failure(SheetError::Damaged, "no worksheet");
    const std::string sheetPart = resolvePart(workbook, sheetIt->second);
    // The cell formats that show dates.
    std::vector<std::string> dateFormats;
    if (const auto stylesIt = rels.byType.find("styles"); stylesIt != rels.byType.end()) {
        const std::string stylesPart = resolvePart(workbook, stylesIt->second);
        StylesHandler styles;
        Parser<StylesHandler> p(styles);
        if (zip.has(stylesPart) && zip.parse(stylesPart, p.get(), styles.stop).ok())
            dateFormats = styles.dateFormats();
    }
    const auto stringsIt = rels.byType.find("sharedStrings");
    const std::string stringsPart = stringsIt == rels.byType.end() ? std::string() : resolvePart(workbook, stringsIt->second);

    // Pass 1: the shared strings the kept cells use (a workbook without
    // shared strings, as written in constant memory, needs no such pass).
    std::vector<bool> wanted;
    if (!stringsPart.empty() && zip.has(stringsPart)) {
        SheetHandler h(sink);
        h.wantedStrings = &wanted;
        Parser<SheetHandler> p(h);
        SheetStatus s = zip.parse(sheetPart, p.get(), h.stop);
        if (!s.ok())
            return s;
        if (h.broken)
            return Failure(SheetError::Damaged, "bad cell in " + sheetPart);
    }
    StringsHandler strings(wanted);
    if (!wanted.empty()) {
        if (stringsPart.empty() || !zip.has(stringsPart))
            return Failure(SheetError::Damaged, "no shared strings");
        Parser<StringsHandler> p(strings);
        if (SheetStatus s = zip.parse(stringsPart, p.get(), strings.stop); !s.ok())
            return s;
    }

    // Pass 2: the cells.
    sink.expectBytes(zip.size(sheetPart));
    SheetHandler h(sink);
    h.secondPass = true;
    h.strings = &strings.strings;
    h.dateFormats = &dateFormats;
    h.date1904 = book.date1904;
    Parser<SheetHandler> p(h);
    if (SheetStatus s = zip.parse(sheetPart, p.get(), h.stop); !s.ok())
        return s;
    if (h.broken)
        return Failure(SheetError::Damaged, "bad cell in " + sheetPart);
    return {};
}

}  // namespace sheet::detail
