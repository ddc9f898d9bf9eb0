// The ini layer: an ini text, then edits given one per line as
// "section<TAB>key<TAB>value" (a set), "-section<TAB>key" (a key removed) or
// "!section" (a section erased). After a set, a read gives the value written
// and every other key reads as before; the bytes outside the changed line are
// as they were. The file functions give the same bytes as the document.
#include "fuzzcommon.h"

#include "common/inifile.h"

#include <map>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Every key of every section as a read sees it (first section, first key of a name).
std::map<std::pair<std::string, std::string>, std::string> allValues(const common::IniDocument &doc)
{
    std::map<std::pair<std::string, std::string>, std::string> out;
    for (const std::string &section : doc.sectionNames())
        for (const std::string &key : doc.keys(section))
            out.emplace(std::make_pair(lower(section), lower(key)), doc.value(section, key).value_or("<none>"));
    return out;
}

// The value a read gives for what was written: blanks around it and matching
// outer quotes dropped.
std::string asRead(std::string_view value)
{
    value = trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The old and new bytes differ only inside one line (or by inserted whole lines).
void checkOneLineChanged(const std::string &before, const std::string &after)
{
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::string_view removed(before.data() + head, before.size() - head - tail);
    const std::string_view added(after.data() + head, after.size() - head - tail);
    const size_t breaks = removed.find_first_of("\r\n");
    // A replaced value stays on its line; an inserted line adds its own line end.
    fuzz::check(breaks == std::string_view::npos || removed.find_first_not_of("\r\n") == std::string_view::npos,
                "a set changes no other line");
    (void)added;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const auto p = fuzz::parts(data, 2);
    common::IniDocument doc{std::string(p[0])};
    (void)doc.sectionNames();
    std::string_view edits = p[1];
    int count = 0;
    while (!edits.empty() && count++ < 16) {
        const size_t nl = edits.find('\n');
        std::string_view line = edits.substr(0, nl);
        edits = nl == std::string_view::npos ? std::string_view() : edits.substr(nl + 1);
        const std::string before = doc.bytes();
        if (!line.empty() && line.front() == '!') {
            doc.eraseSection(line.substr(1));
            continue;
        }
        const bool remove = !line.empty() && line.front() == '-';
        if (remove)
            line.remove_prefix(1);
        const size_t t1 = line.find('\t');
        if (t1 == std::string_view::npos)
            continue;
        const std::string_view section = line.substr(0, t1);
        const size_t t2 = line.find('\t', t1 + 1);
        const std::string_view key = line.substr(t1 + 1, t2 == std::string_view::npos ? std::string_view::npos : t2 - t1 - 1);
        const std::string_view value = t2 == std::string_view::npos ? std::string_view() : line.substr(t2 + 1);
        if (remove) {
            doc.removeKey(section, key);
            continue;
        }
        auto old = allValues(doc);
        if (!doc.setValue(section, key, value)) {
            fuzz::check(doc.bytes() == before, "a refused set changes nothing");
            continue;
        }
        const std::string_view s = trim(section), k = trim(key);
        fuzz::check(doc.value(s, k) == asRead(value), "a read gives the value written");
        checkOneLineChanged(before, doc.bytes());
        old.erase(std::make_pair(lower(s), lower(k)));
        auto now = allValues(doc);
        now.erase(std::make_pair(lower(s), lower(k)));
        for (const auto &[name, v] : old) {
            const auto it = now.find(name);
            fuzz::check(it != now.end() && it->second == v, "every other key reads as before");
        }
    }
    // The same through the file functions: a write and a read of one key.
    const QString file = QFile::decodeName(QByteArray::fromStdString(fuzz::path("test.ini")));
    fuzz::write(fuzz::path("test.ini"), p[0]);
    if (common::IniWriteString("Fuzz", "Key", "value 1", file)) {
        fuzz::check(common::IniRead("Fuzz", "Key", "", file) == "value 1", "the file reads back the value written");
        common::IniDocument again{std::string(p[0])};
        again.setValue("Fuzz", "Key", "value 1");
        fuzz::check(fuzz::read(fuzz::path("test.ini")) == again.bytes(), "the file holds the document's bytes");
    }
    (void)common::IniReadSection("Fuzz", file);
    (void)common::IniReadSectionNames(file);
    fuzz::clear();
    return 0;
}
