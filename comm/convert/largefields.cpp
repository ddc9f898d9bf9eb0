#include "comm/convert/largefields.h"

namespace varrow::convert {

// Where the n-th "/" (n >= 1) of text is, npos when text has fewer; seen gets
// how many it has seen. Sixteen bytes at a time where the processor has SSE2.
size_t nthSlash(std::string_view text, int32_t n, int32_t& seen)
{
    seen = 0;
    const char* p = text.data();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i slash = _mm_set1_epi8('/');
    for (; i + 16 <= text.size(); i += 16) {
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), slash)));
        while (mask != 0) {
            if (++seen == n)
                return i + size_t(__builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < text.size(); ++i) {
        if (p[i] == '/' && ++seen == n)
            return i;
    }
    return std::string_view::npos;
}

// Every "/" of the text becomes the separator, sixteen bytes at a time where
// the processor has SSE2.
void slashesToSeparator(char* text, size_t size, char separator)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i sep = _mm_set1_epi8(separator);
    for (; i + 16 <= size; i += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(text + i);
        const __m128i bytes = _mm_loadu_si128(at);
        const __m128i hit = _mm_cmpeq_epi8(bytes, slash);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(hit, sep), _mm_andnot_si128(hit, bytes)));
    }
#endif
    for (; i < size; ++i) {
        if (text[i] == '/')
            text[i] = separator;
    }
}

// Whether every "/"-separated value of text is at most width characters
// (always when width is 0 or less).
bool valuesWithin(std::string_view text, int32_t width)
{
    if (width <= 0 || text.size() <= size_t(width))
        return true;
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find('/', start);
        const size_t end = slash == std::string_view::npos ? text.size() : slash;
        if (end - start > size_t(width))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace varrow::convert
