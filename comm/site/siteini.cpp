/*
 * Parses an ini text into sections of key lines that point into the one kept copy of the text,
 * answers reads and writes by key, and gives the text out again. A lookup goes from the lower-case
 * section name to a position in sections_, then through that section's key index, built on first
 * use, to a line. Positions in sections_ never shift, as an erased section is only marked.
 * Positions within a section do shift when keys are deleted, so its index is then rebuilt. Names
 * and values written later live in owned_.
 */
#include "comm/site/siteini.h"

#include "common/filelayer.h"
#include "common/services.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <string>

namespace varrow::site {

namespace {

// Blanks and control characters around a name or value are not part of it.
std::string_view trimmed(std::string_view text)
{
    // The cast matters for bytes from 128 up: where char is signed they would be negative, count
    // as less than a blank and be cut off.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

void SiteIni::Section::reindex() const
{
    index_.clear();
    index_.reserve(qsizetype(lines.size()));
    // Runs from last to first because insert replaces the value under an equal key, so the first
    // line wins: with A=1, B=2, a=3 the key first gets position 2, then 0.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        index_.insert(NoCaseKey{lines[size_t(i)].key()}, i);
    indexed_ = true;
}

const QHash<SiteIni::NoCaseKey, int> &SiteIni::Section::keys() const
{
    if (!indexed_)
        reindex();
    return index_;
}

QHash<SiteIni::NoCaseKey, int> &SiteIni::Section::keys()
{
    if (!indexed_)
        reindex();
    return index_;
}

void SiteIni::releaseIndex(const QByteArray &section) const
{
    const int s = findSection(section);
    if (s < 0)
        return;
    const Section &sec = sections_[size_t(s)];
    sec.index_ = {};
    sec.indexed_ = false;
}

// Adding at a deque's end leaves the earlier elements in place, so pointers given out stay good. A
// replaced value is not taken out again, so owned_ grows until the next parse.
SiteIni::Bytes SiteIni::keep(const QByteArray &bytes)
{
    owned_.push_back(bytes);
    return Bytes{owned_.back().constData(), uint32_t(owned_.back().size())};
}

void SiteIni::parse(const QByteArray &text)
{
    sections_.clear();
    sectionIndex_.clear();
    numberedSections_.clear();
    owned_.clear();
    // Shares the caller's buffer; if the caller changes its array later, that array detaches and
    // the bytes the lines point to stay.
    text_ = text;
    textSize_ = text.size();
    const auto bytes = [](std::string_view view) { return Bytes{view.data(), uint32_t(view.size())}; };
    Section *current = nullptr;
    for (std::string_view view : common::SplitLineViews(std::string_view(text_.constData(), size_t(text_.size())))) {
        const std::string_view line = trimmed(view);
        if (line.empty() || line.front() == ';')
            continue;
        // A header needs both brackets; "[ABC" is taken as a key line of the section before it. A
        // header met again, in whatever case, leads back to the first section of that name, which
        // also gets these lines.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = trimmed(line.substr(1, line.size() - 2));
            current = &sectionFor(QByteArray(name.data(), qsizetype(name.size())));
            continue;
        }
        if (!current)
            continue;
        // Splits at the first "=", so "A=b=c" has key A and value b=c. A line without one is kept
        // whole as its key.
        const size_t eq = line.find('=');
        const Line entry = eq != std::string_view::npos
            ? Line(bytes(trimmed(line.substr(0, eq))), bytes(trimmed(line.substr(eq + 1))), true)
            : Line(bytes(line), Bytes{}, false);
        // The first line of a key is the one that counts (the index is made when needed).
        current->lines.push_back(entry);
    }
}

// The one place that fixes the written form: text and writeTo both go through it and so give the
// same bytes.
template <typename Put>
bool SiteIni::forEachPiece(Put &&put) const
{
    static const std::string_view kEnd("\r\n");
    for (const Section &section : sections_) {
        if (section.erased)
            continue;
        if (!put("[") || !put(std::string_view(section.name.constData(), size_t(section.name.size()))) || !put("]\r\n"))
            return false;
        for (const Line &line : section.lines) {
            if (!put(std::string_view(line.keyData, line.keySize)))
                return false;
            if (line.hasValue && (!put("=") || !put(std::string_view(line.valueData, line.valueSize))))
                return false;
            if (!put(kEnd))
                return false;
        }
        if (!put(kEnd))
            return false;
    }
    return true;
}

QByteArray SiteIni::text() const
{
    // The size first: a large file's text is made once, never grown.
    qsizetype size = 0;
    forEachPiece([&size](std::string_view piece) {
        size += qsizetype(piece.size());
        return true;
    });
    QByteArray out;
    out.reserve(size);
    forEachPiece([&out](std::string_view piece) {
        out.append(piece.data(), qsizetype(piece.size()));
        return true;
    });
    return out;
}

bool SiteIni::writeTo(const std::function<bool(std::string_view)> &put) const
{
    constexpr size_t kChunk = size_t(1) << 20;
    std::string chunk;
    chunk.reserve(kChunk + 4096);
    const bool whole = forEachPiece([&](std::string_view piece) {
        // Empties the chunk before a piece that would take it past 1048576 bytes. This also keeps
        // the order when a larger piece goes straight to put, since nothing older is then waiting.
        if (chunk.size() + piece.size() > kChunk && !chunk.empty()) {
            if (!put(chunk))
                return false;
            chunk.clear();
        }
        if (piece.size() > kChunk)
            return put(piece);
        chunk.append(piece);
        return true;
    });
    return whole && (chunk.empty() || put(chunk));
}

// Gives "ecr1-2-" for "ECR1-2-7". A name of digits alone gives an empty prefix too, and so counts
// as not numbered.
QByteArray SiteIni::numberedPrefix(const QByteArray &name)
{
    qsizetype end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    return end == name.size() ? QByteArray() : lowered(name.left(end));
}

int SiteIni::numberOf(const QByteArray &name)
{
    qint64 value = 0;
    qsizetype i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9')
        --i;
    // Held to the int maximum at every digit, so a number of any length cannot overflow: "007"
    // gives 7, "99999999999" gives 2147483647.
    for (; i < name.size(); ++i)
        value = std::min<qint64>(value * 10 + (name[i] - '0'), std::numeric_limits<int>::max());
    return int(value);
}

// With sections 1 and 5000000 in a text of 100 bytes the bound is 2 + 100 = 102. The count makes
// room for sections written since the parse, which textSize_ leaves out.
int SiteIni::boundedHighest(int count, int highest) const
{
    return int(std::min<qint64>(highest, qint64(count) + textSize_));
}

// An unknown prefix gives an empty entry and so 0. So does a prefix ending in a digit, as the
// table's prefixes have all closing digits cut off.
int SiteIni::numberedSections(const QByteArray &prefix) const
{
    const Numbered n = numberedSections_.value(lowered(prefix));
    return boundedHighest(n.count, n.highest);
}

int SiteIni::numberedKeys(const QByteArray &section, const QByteArray &prefix) const
{
    const int s = findSection(section);
    if (s < 0)
        return 0;
    const QByteArray wanted = lowered(prefix);
    int count = 0, highest = 0;
    // Goes over the index, not the lines, so a key that stands twice counts once, by its first
    // line.
    for (const auto &[key, line] : sections_[size_t(s)].keys().asKeyValueRange()) {
        if (!sections_[size_t(s)].lines[size_t(line)].hasValue)
            continue;
        // The key's closing digits after the wanted prefix, matched without regard to case.
        const QByteArray name = QByteArray::fromRawData(key.name.data, qsizetype(key.name.size));
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
            --digits;
        // For the prefix "Item", "Item12" has 4 bytes before its digits and matches; "MyItem12"
        // has 6 and does not. An empty prefix matches keys of digits alone.
        if (digits == name.size() || digits != wanted.size() || name.first(digits).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        ++count;
        highest = std::max(highest, numberOf(name));
    }
    return boundedHighest(count, highest);
}

void SiteIni::countNumbered(const QByteArray &name)
{
    const QByteArray prefix = numberedPrefix(name);
    if (prefix.isEmpty())
        return;
    Numbered &n = numberedSections_[prefix];
    ++n.count;
    n.highest = std::max(n.highest, numberOf(name));
}

void SiteIni::uncountNumbered(const QByteArray &name)
{
    const QByteArray prefix = numberedPrefix(name);
    if (prefix.isEmpty())
        return;
    Numbered &n = numberedSections_[prefix];
    --n.count;
    // Only the loss of the highest number needs the walk over all sections: with 1, 5 and 7,
    // erasing 5 leaves 7, and erasing 7 finds 5.
    if (numberOf(name) < n.highest)
        return;
    // The highest one went: the next highest of the sections still there.
    n.highest = 0;
    for (const Section &other : sections_)
        if (!other.erased && numberedPrefix(other.name) == prefix)
            n.highest = std::max(n.highest, numberOf(other.name));
}

int SiteIni::findSection(const QByteArray &name) const { return sectionIndex_.value(lowered(name), -1); }

// Adds a missing section at the end, under the spelling given. The reference holds only until
// another section is added, as the vector may then move.
SiteIni::Section &SiteIni::sectionFor(const QByteArray &name)
{
    const int found = findSection(name);
    if (found >= 0)
        return sections_[size_t(found)];
    sections_.emplace_back();
    sections_.back().name = name;
    sectionIndex_.insert(lowered(name), int(sections_.size()) - 1);
    countNumbered(name);
    return sections_.back();
}

// Null also when the key's first line has no "=": with "A" before "A=1" the key counts as missing.
// The pointer holds until the section's lines change.
const SiteIni::Line *SiteIni::findLine(const QByteArray &section, const QByteArray &key) const
{
    const int s = findSection(section);
    if (s < 0)
        return nullptr;
    const Section &sec = sections_[size_t(s)];
    const int i = sec.keys().value(NoCaseKey{Bytes{key.constData(), uint32_t(key.size())}}, -1);
    return i < 0 || !sec.lines[size_t(i)].hasValue ? nullptr : &sec.lines[size_t(i)];
}

bool SiteIni::hasKey(const QByteArray &section, const QByteArray &key) const { return findLine(section, key) != nullptr; }

QByteArray SiteIni::readString(const QByteArray &section, const QByteArray &key, const QByteArray &def) const
{
    const Line *line = findLine(section, key);
    return line ? line->value().copy() : def;
}

bool SiteIni::readView(const QByteArray &section, const QByteArray &key, std::string_view &value) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return false;
    value = std::string_view(line->valueData, line->valueSize);
    return true;
}

int SiteIni::readInt(const QByteArray &section, const QByteArray &key, int def) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return def;
    const std::optional<int> value = common::DecimalValue(std::string_view(line->valueData, line->valueSize));
    return value ? *value : def;
}

bool SiteIni::readBool(const QByteArray &section, const QByteArray &key, bool def) const
{
    return readInt(section, key, def ? 1 : 0) != 0;
}

void SiteIni::writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    Section &sec = sectionFor(section);
    const int i = sec.keys().value(NoCaseKey{Bytes{key.constData(), uint32_t(key.size())}}, -1);
    if (i >= 0) {
        if (!sec.lines[size_t(i)].hasValue || !(sec.lines[size_t(i)].value() == value))
            sec.lines[size_t(i)].setValue(keep(value));
        sec.lines[size_t(i)].hasValue = true;
        return;
    }
    sec.lines.push_back(Line{keep(key), keep(value), true});
    // The index key must point at the bytes in owned_, not at the caller's key, which may be gone
    // after the call. The lookup above has already built the index, so one entry completes it.
    sec.keys().insert(NoCaseKey{sec.lines.back().key()}, int(sec.lines.size()) - 1);
}

void SiteIni::writeInt(const QByteArray &section, const QByteArray &key, int value)
{
    writeString(section, key, QByteArray::number(value));
}

void SiteIni::writeBool(const QByteArray &section, const QByteArray &key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

void SiteIni::deleteKey(const QByteArray &section, const QByteArray &key)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    Section &sec = sections_[size_t(s)];
    const NoCaseKey wanted{Bytes{key.constData(), uint32_t(key.size())}};
    if (!sec.keys().contains(wanted))
        return;
    // Every line of the key: a later duplicate would else come to light as its value.
    sec.lines.erase(std::remove_if(sec.lines.begin(), sec.lines.end(),
                                   [&wanted](const Line &line) { return NoCaseKey{line.key()} == wanted; }),
                    sec.lines.end());
    // Lines behind a removed one have moved up, so the old positions would lead to wrong lines.
    sec.reindex();
}

void SiteIni::deleteKeys(const QByteArray &section, const QList<QByteArray> &keys)
{
    const int s = findSection(section);
    if (s < 0 || keys.isEmpty())
        return;
    Section &sec = sections_[size_t(s)];
    QSet<NoCaseKey> wanted;
    // Only keys that are present are collected, so a call that removes nothing leaves lines and
    // index alone.
    for (const QByteArray &key : keys)
        if (const NoCaseKey k{Bytes{key.constData(), uint32_t(key.size())}}; sec.keys().contains(k))
            wanted.insert(k);
    if (wanted.isEmpty())
        return;
    // One pass over the section however many keys go.
    sec.lines.erase(std::remove_if(sec.lines.begin(), sec.lines.end(),
                                   [&wanted](const Line &line) { return wanted.contains(NoCaseKey{line.key()}); }),
                    sec.lines.end());
    sec.reindex();
}

void SiteIni::eraseSection(const QByteArray &section)
{
    const QByteArray key = lowered(section);
    const int s = sectionIndex_.value(key, -1);
    if (s < 0)
        return;
    // Marked before uncountNumbered, which skips erased sections when it looks for the next
    // highest number. The slot stays so that positions in sectionIndex_ hold; the same name
    // written later gets a new slot at the end.
    sections_[size_t(s)].erased = true;
    uncountNumbered(sections_[size_t(s)].name);
    sections_[size_t(s)].lines.clear();
    sectionIndex_.remove(key);
}

} // namespace varrow::site
