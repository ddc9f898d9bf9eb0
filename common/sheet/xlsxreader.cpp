// The first worksheet of an .xlsx workbook: the zip package read with libzip,
// its XML parts streamed through expat. The sheet is read twice: once to find
// which shared strings the kept cells use, once for the cells, so that only
// those strings are held. Both passes over a large sheet are read on several
// threads (xlsxpieces.cpp).
#include "common/sheet/xlsxsheet.h"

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

using namespace xlsx;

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

// The most bytes of a part read without an element starting.
constexpr std::uint64_t kLongestQuietRun = std::uint64_t(64) << 20;

class ZipPackage {
public:
    ~ZipPackage()
    {
        if (zip_)
            zip_discard(zip_);
    }
    SheetStatus open(const QString& path);
    zip_t* get() const { return zip_; }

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

    // Streams the part name through the parser of handler (set up by the
    // caller); Damaged on a missing part, a read error, bad XML or a long
    // run of bytes in which no element starts (what no program that writes
    // workbooks gives, and a packed part of blanks would take minutes).
    // progress (when given) is told the bytes of the part read as they come.
    SheetStatus parse(const std::string& name, const HandlerBase& handler, const CellSink* progress = nullptr) const;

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

SheetStatus ZipPackage::parse(const std::string& name, const HandlerBase& handler, const CellSink* progress) const
{
    std::size_t inflated = 0;
    const XML_Parser parser = handler.parser;
    zip_file_t* file = zip_fopen(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (!file)
        return Failure(SheetError::Damaged, "missing " + name);
    std::vector<char> buffer(1 << 16);
    SheetStatus status;
    // Bytes read since an element last started. A cell's text is at most
    // 32,767 characters; a run far beyond that holds nothing to read.
    std::uint64_t quiet = 0, elements = handler.elements;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            status = Failure(SheetError::Damaged, zip_error_strerror(zip_file_get_error(file)));
            break;
        }
        if (XML_Parse(parser, buffer.data(), int(n), n == 0) == XML_STATUS_ERROR) {
            if (!handler.stop)
                status = Failure(SheetError::Damaged, name + ": " + XML_ErrorString(XML_GetErrorCode(parser)));
            break;
        }
        if (n == 0 || handler.stop)
            break;
        inflated += std::size_t(n);
        if (progress)
            progress->partRead(inflated);
        quiet = handler.elements != elements ? 0 : quiet + std::uint64_t(n);
        elements = handler.elements;
        if (quiet > kLongestQuietRun) {
            status = Failure(SheetError::Damaged, name + ": " + std::to_string(kLongestQuietRun >> 20) +
                                                      " MB without a cell or any other element");
            break;
        }
    }
    zip_fclose(file);
    return status;
}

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

SheetStatus ReadXlsx(const QString& path, CellSink& sink, XlsxThreads* threads)
{
    XlsxThreads usual;
    if (!threads)
        threads = &usual;
    threads->pieces = 0;
    ZipPackage zip;
    if (SheetStatus s = zip.open(path); !s.ok())
        return s;

    // The workbook part, its first sheet and the shared strings.
    std::string workbook = "xl/workbook.xml";
    {
        RelsHandler rels;
        Parser<RelsHandler> p(rels);
        if (zip.has("_rels/.rels") && zip.parse("_rels/.rels", rels).ok()) {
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
        if (SheetStatus s = zip.parse(workbook, book); !s.ok())
            return s;
    }
    if (!book.found || book.firstSheetId.empty())
        return Failure(SheetError::Damaged, "no worksheet");
    const std::string relsName = resolvePart(workbook, "_rels/" + workbook.substr(workbook.rfind('/') + 1) + ".rels");
    RelsHandler rels;
    {
        Parser<RelsHandler> p(rels);
        if (SheetStatus s = zip.parse(relsName, rels); !s.ok())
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
        if (zip.has(stylesPart) && zip.parse(stylesPart, styles).ok())
            dateFormats = styles.dateFormats();
    }
    const auto stringsIt = rels.byType.find("sharedStrings");
    const std::string stringsPart = stringsIt == rels.byType.end() ? std::string() : resolvePart(workbook, stringsIt->second);

    // Pass 1: the shared strings the kept cells use (a workbook without
    // shared strings, as written in constant memory, needs no such pass).
    // A large sheet is read in pieces on several threads, as in pass 2.
    const std::size_t sheetBytes = zip.size(sheetPart);
    bool inPieces = sink.everyRow() && sheetBytes >= threads->minimumBytes;
    // The progress goes over the sheet's text once for each pass that reads it.
    const bool twoPasses = !stringsPart.empty() && zip.has(stringsPart);
    const std::size_t progressTotal = sheetBytes * (twoPasses ? 2 : 1);
    sink.progressPart(0, progressTotal);
    std::vector<bool> wanted;
    bool found = false;
    if (inPieces && !stringsPart.empty() && zip.has(stringsPart)) {
        found = FindStringsInPieces(zip.get(), sheetPart, sink, wanted, *threads);
        // What stops the pieces here (markup they cannot be sure of, an
        // error) would stop them in pass 2 as well.
        if (!found) {
            wanted.clear();
            inPieces = false;
        }
    }
    if (!found && !stringsPart.empty() && zip.has(stringsPart)) {
        SheetHandler<CellSink> h(sink);
        h.wantedStrings = &wanted;
        Parser<SheetHandler<CellSink>> p(h);
        SheetStatus s = zip.parse(sheetPart, h, &sink);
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
        if (SheetStatus s = zip.parse(stringsPart, strings); !s.ok())
            return s;
    }

    // Pass 2: the cells; those of a large sheet on several threads when that
    // gives the same, else (or when it fails) in one parser.
    sink.progressPart(twoPasses ? sheetBytes : 0, progressTotal);
    if (inPieces) {
        const CellSink before = sink;
        sink.expectBytes(sheetBytes);
        const CellFormats formats{&strings.strings, &dateFormats, book.date1904};
        if (ReadCellsInPieces(zip.get(), sheetPart, formats, sink, *threads))
            return {};
        sink = before;
    }
    sink.expectBytes(sheetBytes);
    SheetHandler<CellSink> h(sink);
    h.secondPass = true;
    h.strings = &strings.strings;
    h.dateFormats = &dateFormats;
    h.date1904 = book.date1904;
    Parser<SheetHandler<CellSink>> p(h);
    if (SheetStatus s = zip.parse(sheetPart, h, &sink); !s.ok())
        return s;
    if (h.broken)
        return Failure(SheetError::Damaged, "bad cell in " + sheetPart);
    return {};
}

}  // namespace sheet::detail
