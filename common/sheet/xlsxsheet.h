// The worksheet part's XML as the .xlsx reader parses it: expat calling a
// handler object, and the handler that turns a sheet's elements into cells.
#pragma once

#include "common/sheet/sheetsink.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sheet::detail::xlsx {

// The wanted shared strings by index: their text in the code page, and whether
// characters were left out.
using SharedStrings = std::unordered_map<std::uint32_t, std::pair<std::string, bool>>;

// The local name of an element or attribute ("x:sheet" -> "sheet").
inline std::string_view localName(const char* name)
{
    // One pass: every element and attribute of the sheet comes through here.
    const char* start = name;
    const char* p = name;
    for (; *p; ++p)
        if (*p == ':')
            start = p + 1;
    return std::string_view(start, std::size_t(p - start));
}

inline const char* attribute(const char** atts, std::string_view name)
{
    for (int i = 0; atts[i]; i += 2)
        if (localName(atts[i]) == name)
            return atts[i + 1];
    return nullptr;
}

// Has an expat parser call the start, end and text member functions of a
// handler object (element names without their prefix).
template <class Handler>
void BindHandler(XML_Parser parser, Handler& handler)
{
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(
        parser,
        [](void* h, const char* name, const char** atts) {
            ++static_cast<Handler*>(h)->elements;
            static_cast<Handler*>(h)->start(localName(name), atts);
        },
        [](void* h, const char* name) { static_cast<Handler*>(h)->end(localName(name)); });
    XML_SetCharacterDataHandler(parser, [](void* h, const char* s, int len) {
        static_cast<Handler*>(h)->text(std::string_view(s, std::size_t(len)));
    });
    handler.parser = parser;
}

// One expat parser calling member functions of a handler object.
template <class Handler>
class Parser {
public:
    explicit Parser(Handler& handler) : parser_(XML_ParserCreate(nullptr)) { BindHandler(parser_, handler); }
    ~Parser() { XML_ParserFree(parser_); }
    XML_Parser get() const { return parser_; }

private:
    XML_Parser parser_;
};

struct HandlerBase {
    XML_Parser parser = nullptr;
    bool stop = false;
    std::uint64_t elements = 0;  // elements started so far
    void halt()
    {
        stop = true;
        XML_StopParser(parser, XML_FALSE);
    }
    void text(std::string_view) {}
    void end(std::string_view) {}
};

// "AB12" -> column 27, row 11 (0-based); false when it is no cell reference.
inline bool parseReference(std::string_view ref, int& column, int& row)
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
// cells; in the second it hands the cells to the sink (a CellSink, or what
// stands in for one while a piece of the sheet is read apart from the rest).
template <class Sink>
struct SheetHandler : HandlerBase {
    Sink& sink;
    bool secondPass = false;
    std::vector<bool>* wantedStrings = nullptr;           // pass 1
    std::vector<std::uint32_t>* wantedList = nullptr;     // pass 1 over a piece: the indexes as they come
    // Pass 2: the text of each wanted shared string, and whether characters were left out.
    const SharedStrings* strings = nullptr;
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

    explicit SheetHandler(Sink& s) : sink(s) {}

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
                if (wantedList) {
                    wantedList->push_back(index);
                    return;
                }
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

// What the cells of a sheet are read with besides the sheet itself.
struct CellFormats {
    const SharedStrings* strings = nullptr;
    const std::vector<std::string>* dateFormats = nullptr;  // by cell format: the date format, or empty
    bool date1904 = false;
    bool firstPass = false;  // only the shared strings the kept cells use are noted
};

// Reads the cells of the sheet part as XlsxThreads tells, handing them to sink.
// False when the pieces cannot be sure to give what one parser gives, or on any
// error: sink then holds part of the cells, and the caller reads the sheet
// again from a sink as it was.
bool ReadCellsInPieces(zip_t* zip, const std::string& part, const CellFormats& formats, CellSink& sink,
                       XlsxThreads& threads);

// The first pass over the sheet part in pieces: marks in wanted the shared
// strings the kept cells use. False when the pieces cannot be sure to give
// what one parser gives, or on any error: the caller then clears wanted and
// reads the sheet with one parser.
bool FindStringsInPieces(zip_t* zip, const std::string& part, const CellSink& sink, std::vector<bool>& wanted,
                         XlsxThreads& threads);

}  // namespace sheet::detail::xlsx
