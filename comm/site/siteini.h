// The site file as an ini text held whole in memory: read at once, changed, and
// written back whole. Sections and keys match without regard to case; empty lines,
// comment lines (";") and lines before the first section are dropped on reading;
// every section is written as its line, its key lines and one empty line, CR LF.
// A key written again keeps its place, a new key goes to the end of its section,
// a new section to the end of the file. Names and values are bytes, kept as read.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

namespace varrow::site {

class SiteIni {
public:
    SiteIni() = default;
    explicit SiteIni(const QByteArray &text) { parse(text); }

    void parse(const QByteArray &text);
    QByteArray text() const;
    // The text given piece by piece to put (a large file is not made whole at once):
    // false as soon as put is.
    bool writeTo(const std::function<bool(std::string_view)> &put) const;

    bool hasSection(const QByteArray &section) const { return findSection(section) >= 0; }
    bool hasKey(const QByteArray &section, const QByteArray &key) const;

    // A missing key gives def; a present key its value, also when empty.
    QByteArray readString(const QByteArray &section, const QByteArray &key, const QByteArray &def) const;
    // The value as it stands in the text parsed (or in a value written since): false,
    // and value untouched, when the key is missing.
    bool readView(const QByteArray &section, const QByteArray &key, std::string_view &value) const;
    // The text parsed: values read as views stay valid while a copy of it is held.
    const QByteArray &parsedText() const { return text_; }
    // A missing key, or a value that is no decimal number, gives def.
    int readInt(const QByteArray &section, const QByteArray &key, int def) const;
    // Any integer other than 0 is true.
    bool readBool(const QByteArray &section, const QByteArray &key, bool def) const;

    // The highest number of a section named prefix followed by a decimal number ("ECR1-2-"
    // gives 7 for [ECR1-2-1] and [ECR1-2-7]), and of a key of a section named so: the
    // bound for a count a file states, whatever number it states. A gap in the numbering
    // stays inside the bound (the items in it read with their defaults), but a gap never
    // reaches further than the text is long, so a short file cannot stand for millions.
    int numberedSections(const QByteArray &prefix) const;
    int numberedKeys(const QByteArray &section, const QByteArray &prefix) const;

    void writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void writeInt(const QByteArray &section, const QByteArray &key, int value);
    void writeBool(const QByteArray &section, const QByteArray &key, bool value);
    void deleteKey(const QByteArray &section, const QByteArray &key);
    // deleteKey for each of the keys, in one pass over the section.
    void deleteKeys(const QByteArray &section, const QList<QByteArray> &keys);
    // Lets go of the key index of a section read or written through (made again
    // when needed): a reader of a large file holds the index of one section at a time.
    void releaseIndex(const QByteArray &section) const;
    void eraseSection(const QByteArray &section);

private:
    // A run of bytes of the parsed text, or of a name or value written since (held in
    // owned_): a large file is kept once, its lines pointing into it.
    struct Bytes {
        const char *data = nullptr;
        uint32_t size = 0;
        QByteArray copy() const { return QByteArray(data, qsizetype(size)); }
        bool operator==(const QByteArray &other) const
        {
            return qsizetype(size) == other.size() && std::memcmp(data, other.constData(), size) == 0;
        }
    };
    // A key line in 24 bytes (a large file has millions).
    struct Line {
        Line() = default;
        Line(Bytes k, Bytes v, bool has) : keyData(k.data), valueData(v.data), keySize(k.size), valueSize(v.size), hasValue(has) {}
        Bytes key() const { return {keyData, keySize}; }
        Bytes value() const { return {valueData, valueSize}; }
        void setValue(Bytes v)
        {
            valueData = v.data;
            valueSize = v.size;
        }
        const char *keyData = nullptr;
        const char *valueData = nullptr;
        uint32_t keySize = 0;
        uint32_t valueSize : 31 = 0;
        uint32_t hasValue : 1 = 1;  // 0 for a line without "=" (kept as it was)
    };
    // A key matched without regard to (ASCII) case. It points at the line's own key,
    // so the index of a large file makes no second copy of every name.
    struct NoCaseKey {
        Bytes name;
        static char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }
        bool operator==(const NoCaseKey &other) const
        {
            if (name.size != other.name.size)
                return false;
            for (uint32_t i = 0; i < name.size; ++i)
                if (fold(name.data[i]) != fold(other.name.data[i]))
                    return false;
            return true;
        }
        friend size_t qHash(const NoCaseKey &key, size_t seed = 0) noexcept
        {
            size_t h = seed ^ 1469598103934665603ull;
            for (uint32_t i = 0; i < key.name.size; ++i)
                h = (h ^ size_t(uchar(fold(key.name.data[i])))) * 1099511628211ull;
            return h;
        }
    };
    struct Section {
        QByteArray name;
        std::vector<Line> lines;
        bool erased = false;
        // Key -> first line with it, made when first needed and let go by releaseIndex:
        // a large file is not indexed whole at once.
        const QHash<NoCaseKey, int> &keys() const;
        QHash<NoCaseKey, int> &keys();
        void reindex() const;
        mutable QHash<NoCaseKey, int> index_;
        mutable bool indexed_ = false;
    };

    static QByteArray lowered(const QByteArray &name) { return name.toLower(); }
    // The name without its closing decimal digits, lower case; empty when it has none.
    static QByteArray numberedPrefix(const QByteArray &name);
    // The closing decimal digits of a name as a number (at most INT_MAX).
    static int numberOf(const QByteArray &name);
    // Bytes that stay where they are for as long as this file is held.
    Bytes keep(const QByteArray &bytes);
    // The highest number seen, held within count and the gap the text can pay for.
    int boundedHighest(int count, int highest) const;

    // Gives each run of bytes of the text, in order, to put (false from put stops it).
    template <typename Put>
    bool forEachPiece(Put &&put) const;
    int findSection(const QByteArray &name) const;
    const Line *findLine(const QByteArray &section, const QByteArray &key) const;
    Section &sectionFor(const QByteArray &name);

    std::vector<Section> sections_;
    QHash<QByteArray, int> sectionIndex_;  // lower-case name -> section
    struct Numbered {
        int count = 0;    // sections so named
        int highest = 0;  // their highest number
    };
    void countNumbered(const QByteArray &name);
    void uncountNumbered(const QByteArray &name);
    QHash<QByteArray, Numbered> numberedSections_;  // numberedPrefix -> sections so named
    qsizetype textSize_ = 0;  // bytes of the text parsed
    QByteArray text_;         // the text parsed, never changed: lines point into it
    std::deque<QByteArray> owned_;  // names and values written since, never changed
};

} // namespace varrow::site
