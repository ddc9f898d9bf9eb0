// The text override file "itext.txt": every lookup gives at most 255 bytes,
// the override's text when a line names the key, else the built-in text.
#include "fuzzcommon.h"

#include "common/texttable.h"

#include <charconv>

namespace {

// The same three keys head the lookup list below, so the built-in fallback is tried on every
// input.
const common::BuiltInText kBuiltIn[] = {
    {1, 1, 1, "Built in"},
    {1, 4, 6, "File not found."},
    {10, 901, 207, "No EDF."},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const std::string file = fuzz::path("itext.txt");
    fuzz::write(file, data);
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    common::TextTable table(common::BuiltInTable{kBuiltIn, std::size(kBuiltIn)}, path);

    struct Key { std::uint16_t section; std::int32_t form, item; };
    // The last two keys have no built-in text and sit at the ends of the number ranges; only a
    // line of the input can give them one.
    std::vector<Key> keys = {{1, 1, 1}, {1, 4, 6}, {10, 901, 207}, {0, 0, 0}, {65535, -1, 2147483647}};
    // The keys the input's own lines name ("#section:form:item:text").
    size_t start = 0;
    // At most 64 keys are looked up, the five fixed ones included, however many lines the input
    // has.
    while (start < data.size() && keys.size() < 64) {
        size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view line = data.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2 || line.front() != '#')
            continue;
        int values[3] = {0, 0, 0};
        const char *at = line.data() + 1;
        const char *stop = line.data() + line.size();
        // A number that is missing or does not fit an int stays 0, and one character is skipped
        // after each number whatever it is: "#1:4:6:Hi" gives 1, 4, 6 and "#:5:6:x" gives 0, 5, 6.
        for (int &v : values) {
            const auto r = std::from_chars(at, stop, v);
            at = r.ptr < stop ? r.ptr + 1 : stop;
        }
        // The section wraps to 16 bits, so 65537 looks up section 1.
        keys.push_back({std::uint16_t(values[0]), values[1], values[2]});
        const std::string text = common::ParseFormTextLine(line, keys.back().section, keys.back().form, keys.back().item);
        fuzz::check(text.size() <= common::kMaxFormText, "a parsed text has at most 255 bytes");
    }
    for (const Key &k : keys) {
        const std::string text = table.GetFormText(k.section, k.form, k.item);
        fuzz::check(text.size() <= common::kMaxFormText, "a text has at most 255 bytes");
        // The two must also agree for a key no line names, so the direct read has to fall back to
        // the built-in text as well.
        const std::string direct = table.ReadFormTextFile(path, k.section, k.form, k.item);
        fuzz::check(direct == text, "the cached override gives the file's text");
        // An empty text passes only for a key without a built-in one.
        if (text.empty())
            fuzz::check(table.GetBuiltInText(k.section, k.form, k.item).empty(), "a built-in text is never lost");
    }
    fuzz::clear();
    return 0;
}
