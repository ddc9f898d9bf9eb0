/*
 * Looks up texts by key, first in an override file and then by binary search in a sorted built-in
 * table. Each lookup compares the file's stat data with the stamp of the last parse and reads the
 * file again only when they differ. One mutex guards the table, the path and the cache, and each
 * method takes it for itself, so none may call another while holding it. The free functions at the
 * end work on a single shared table.
 */
#include "common/texttable.h"

#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/version.h"

#include <QFile>

#include <algorithm>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

namespace common {

namespace {

// A number of an override line: blanks before it, an optional sign, decimal
// digits. Anything else (or a number out of range) counts as 0.
std::int64_t lineNumber(std::string_view field)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    return DecimalValue(field).value_or(0);
}

// Wider than the section of a TextKey, so that 65537 can be told from 1 and dropped by parse.
struct LineKey {
    std::int64_t section = 0, form = 0, item = 0;
};

// Splits "#" section ":" form ":" item ":" text; false for lines of other shapes.
bool splitOverrideLine(std::string_view line, LineKey& key, std::string_view& text)
{
    if (line.empty() || line.front() != '#')
        return false;
    line.remove_prefix(1);
    // Only the first three colons separate fields, so the text may hold more: "#1:2:3:a:b" gives
    // the text "a:b". On false the key may already be partly filled.
    std::int64_t* numbers[] = {&key.section, &key.form, &key.item};
    for (std::int64_t* number : numbers) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        *number = lineNumber(line.substr(0, colon));
        line.remove_prefix(colon + 1);
    }
    // The text is a view into line and is valid only as long as the line's own buffer.
    text = line.substr(0, std::min(line.size(), kMaxFormText));
    return true;
}

struct TextKey {
    std::uint16_t section;
    std::int32_t form;
    std::int32_t item;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const noexcept
    {
        // The cast to unsigned keeps a negative form from spreading its sign bits over the section
        // above it.
        const std::uint64_t a = (std::uint64_t(k.section) << 32) ^ std::uint32_t(k.form);
        // The multiplication comes before the xor. An odd factor maps different values of a to
        // different products, so section and form stay distinct until item is mixed in.
        return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ std::uint32_t(k.item));
    }
};

// What identifies one state of the override file.
struct FileStamp {
    // Device and inode show a file replaced by another one; ctime also shows a rewrite that kept
    // the size and had its mtime set back.
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
               && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// Missing stands for any failure of stat, and Unreadable for something that is no regular file,
// such as a folder. overrideText treats both as having no texts.
enum class StampResult { Missing, Present, Unreadable };

StampResult stampOf(const QByteArray& path, FileStamp& stamp)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return StampResult::Missing;
    if (!S_ISREG(st.st_mode))
        return StampResult::Unreadable;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
    return StampResult::Present;
}

}  // namespace

std::string ParseFormTextLine(std::string_view line, std::uint16_t section, std::int32_t form, std::int32_t item)
{
    LineKey key;
    std::string_view text;
    // An empty result can mean another key, another shape or an empty text; ReadFormTextFile reads
    // on in all three cases.
    if (!splitOverrideLine(line, key, text) || key.section != section || key.form != form || key.item != item)
        return {};
    return std::string(text);
}

struct TextTable::Impl {
    BuiltInTable builtIn;
    QString overridePath;

    std::mutex mutex;
    // True only while texts holds the parse of the file that stamp describes.
    bool cached = false;
    FileStamp stamp;
    std::unordered_map<TextKey, std::string, TextKeyHash> texts;  // first non-empty text per key

    // Reads the override file into texts; false when it cannot be read.
    bool parse(const QString& path)
    {
        // Cleared before reading, so a failed read leaves no texts of the old file behind.
        texts.clear();
        std::vector<std::string> lines;
        if (!ReadTextLines(path, lines))
            return false;
        for (const std::string& line : lines) {
            LineKey key;
            std::string_view text;
            // A line with an empty text is passed over, so a later line or the built-in table can
            // still supply one.
            if (!splitOverrideLine(line, key, text) || text.empty())
                continue;
            if (key.section < 0 || key.section > 0xFFFF)
                continue;  // can never equal a 16-bit section
            // try_emplace leaves an existing entry alone, which lets the earlier of two lines for
            // a key win.
            texts.try_emplace(TextKey{std::uint16_t(key.section), std::int32_t(key.form), std::int32_t(key.item)},
                              std::string(text));
        }
        return true;
    }

    // The override text, or nullopt when the file has none (or is missing or unreadable).
    std::optional<std::string> overrideText(const TextKey& key)
    {
        // Held through the parse as well, so that no other thread sees texts half filled; the text
        // is returned as a copy for the same reason.
        std::lock_guard lock(mutex);
        if (overridePath.isEmpty())
            return std::nullopt;
        FileStamp now;
        const StampResult state = stampOf(QFile::encodeName(overridePath), now);
        if (state != StampResult::Present) {
            cached = false;
            texts.clear();
            return std::nullopt;
        }
        if (!cached || !(now == stamp)) {
            cached = parse(overridePath);
            // The stamp was taken before the file was read, so an edit made during the read
            // differs from it and causes another parse at the next lookup.
            stamp = now;
            if (!cached)
                return std::nullopt;
        }
        const auto it = texts.find(key);
        if (it == texts.end())
            return std::nullopt;
        return it->second;
    }
};

TextTable::TextTable() : d(std::make_unique<Impl>()) {}

TextTable::TextTable(BuiltInTable builtIn, QString overridePath) : d(std::make_unique<Impl>())
{
    d->builtIn = builtIn;
    d->overridePath = std::move(overridePath);
}

TextTable::~TextTable() = default;

void TextTable::setBuiltIn(BuiltInTable builtIn)
{
    std::lock_guard lock(d->mutex);
    d->builtIn = builtIn;
}

void TextTable::setOverridePath(const QString& path)
{
    std::lock_guard lock(d->mutex);
    // GetFormText sets the path at every call; without this return each call would throw the cache
    // away.
    if (path == d->overridePath)
        return;
    d->overridePath = path;
    d->cached = false;
    d->texts.clear();
}

QString TextTable::overridePath() const
{
    std::lock_guard lock(d->mutex);
    return d->overridePath;
}

std::string TextTable::GetBuiltInText(std::uint16_t section, std::int32_t form, std::int32_t item) const
{
    BuiltInTable table;
    {
        // Only the pointer and the count are copied under the lock. The search runs without it, so
        // the entries themselves must stay in place unchanged.
        std::lock_guard lock(d->mutex);
        table = d->builtIn;
    }
    const BuiltInText* begin = table.entries;
    const BuiltInText* end = table.entries + table.count;
    // Must order by the same three fields as the sorted entries, or lower_bound would miss texts
    // that are there.
    auto less = [](const BuiltInText& e, const TextKey& k) {
        if (e.section != k.section)
            return e.section < k.section;
        if (e.form != k.form)
            return e.form < k.form;
        return e.item < k.item;
    };
    const TextKey key{section, form, item};
    const BuiltInText* it = std::lower_bound(begin, end, key, less);
    // lower_bound gives the first entry not below the key, which may belong to another key or be
    // the end; an empty table ends here too.
    if (it == end || it->section != section || it->form != form || it->item != item || !it->text)
        return {};
    const std::string_view text(it->text);
    return std::string(text.substr(0, std::min(text.size(), kMaxFormText)));
}

std::string TextTable::GetFormText(std::uint16_t section, std::int32_t form, std::int32_t item) const
{
    if (auto text = d->overrideText(TextKey{section, form, item}))
        return std::move(*text);
    return GetBuiltInText(section, form, item);
}

// Reads the named file afresh at each call, leaving the cache and the override path out of it.
std::string TextTable::ReadFormTextFile(const QString& fileName, std::uint16_t section, std::int32_t form,
                                        std::int32_t item) const
{
    LineReader reader(fileName);
    std::string line;
    while (reader.readLine(line)) {
        std::string text = ParseFormTextLine(line, section, form, item);
        if (!text.empty())
            return text;
    }
    return GetBuiltInText(section, form, item);
}

// ---- The binary's own table --------------------------------------------------------

TextTable& FormTextTable()
{
    // Built at first use, so a registration that runs during static initialisation finds the table
    // ready.
    static TextTable table;
    return table;
}

void RegisterBuiltInTexts(BuiltInTable table)
{
    // Every binary with a text table carries the version block too.
    static const char* volatile anchor = detail::VersionBlock();
    (void)anchor;
    FormTextTable().setBuiltIn(table);
}

std::string GetFormText(std::uint16_t section, std::int32_t form, std::int32_t item)
{
    TextTable& table = FormTextTable();
    // Set at each call, so a change in what ProgramFilePath returns takes effect at the next
    // lookup.
    table.setOverridePath(ProgramFilePath(QStringLiteral("itext.txt")));
    return table.GetFormText(section, form, item);
}

QString FormText(std::uint16_t section, std::int32_t form, std::int32_t item)
{
    return DecodeText(GetFormText(section, form, item));
}

}  // namespace common
