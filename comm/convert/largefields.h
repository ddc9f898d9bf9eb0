// A large-register record's data as the send reads it: its TAB-separated
// fields by letter, and the "/"-separated values inside a field.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varrow::convert {

// One field of a record: its letter and the text after it. A used field
// becomes "-"; a multi-valued field keeps its letter and the rest of its values.
struct Field {
    bool empty = false;
    char letter = 0;
    std::string_view body;

    void use()
    {
        empty = false;
        letter = '-';
        body = {};
    }
    bool isUsedMark() const { return !empty && letter == '-' && body.empty(); }
};

// The record's fields (its data split at TAB), with each letter's fields
// chained in order so that a letter is found without a scan of the line.
class Fields {
public:
    void split(std::string_view data)
    {
        for (char c : used_)
            head_[static_cast<unsigned char>(c)] = -1;
        used_.clear();
        items.clear();
        next_.clear();
        tail_.clear();
        // The TABs are found sixteen bytes at a time; each ends a field.
        const char* p = data.data();
        const size_t size = data.size();
        size_t start = 0;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi8('\t');
        for (; i + 16 <= size; i += 16) {
            unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), tab)));
            while (mask != 0) {
                const size_t end = i + size_t(__builtin_ctz(mask));
                add(data.substr(start, end - start));
                start = end + 1;
                mask &= mask - 1;
            }
        }
#endif
        for (; i < size; ++i) {
            if (p[i] == '\t') {
                add(data.substr(start, i - start));
                start = i + 1;
            }
        }
        add(data.substr(start));
    }

    // Calls fn(field) for every field that begins with letter now, in order.
    template <typename Fn>
    void forEach(char letter, Fn fn)
    {
        if (letter == '-') {
            // Used fields read "-" too: the plain scan sees them as it should.
            for (Field& f : items)
                if (!f.empty && f.letter == '-')
                    fn(f);
            return;
        }
        for (int i = head_[static_cast<unsigned char>(letter)]; i >= 0; i = next_[size_t(i)]) {
            Field& f = items[size_t(i)];
            if (!f.empty && f.letter == letter)
                fn(f);
        }
    }

    std::vector<Field> items;

private:
    void add(std::string_view text)
    {
        Field f;
        f.empty = text.empty();
        if (!f.empty) {
            f.letter = text.front();
            f.body = text.substr(1);
        }
        const int index = int(items.size());
        items.push_back(f);
        next_.push_back(-1);
        if (!f.empty) {
            const auto key = static_cast<unsigned char>(f.letter);
            if (head_[key] < 0) {
                head_[key] = index;
                used_.push_back(f.letter);
                tail_.push_back(index);
                tailOf_[key] = int(tail_.size()) - 1;
            } else {
                next_[size_t(tail_[size_t(tailOf_[key])])] = index;
                tail_[size_t(tailOf_[key])] = index;
            }
        }
    }

    std::vector<int> next_;
    std::vector<int> tail_;
    std::vector<char> used_;
    std::array<int, 256> head_ = filled(-1);
    std::array<int, 256> tailOf_ = filled(-1);

    static std::array<int, 256> filled(int v)
    {
        std::array<int, 256> a;
        a.fill(v);
        return a;
    }
};

// Where the n-th "/" (n >= 1) of text is, npos when text has fewer; seen gets
// how many it has seen. Sixteen bytes at a time where the processor has SSE2.
size_t nthSlash(std::string_view text, int32_t n, int32_t& seen);

// Every "/" of the text becomes the separator, sixteen bytes at a time where
// the processor has SSE2.
void slashesToSeparator(char* text, size_t size, char separator);

// Whether every "/"-separated value of text is at most width characters
// (always when width is 0 or less).
bool valuesWithin(std::string_view text, int32_t width);

} // namespace varrow::convert
