// The graphic logo's BMP reader (ReadMonoBmp), at each logo size the editor asks
// for. A file that reads gives a picture of exactly that size, and the picture
// written as a BMP reads back the same; any other file gives its error.
#include "fuzzcommon.h"

#include "app/core/grphlogo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    static const int kSizes[][2] = {{288, 144}, {224, 112}, {256, 144}};
    for (const auto &s : kSizes) {
        orvik::LogoBitmap picture;
        if (orvik::ReadMonoBmp(data, s[0], s[1], picture) != orvik::BmpReadResult::Ok)
            continue;
        if (std::getenv("FUZZ_SHOW"))
            std::fprintf(stderr, "read as %d x %d\n", s[0], s[1]);
        fuzz::check(picture.Width == s[0] && picture.Height == s[1]
                        && picture.Black.size() == size_t(s[0]) * size_t(s[1]),
                    "a read picture has the wanted size");
        orvik::LogoBitmap again;
        fuzz::check(orvik::ReadMonoBmp(orvik::WriteMonoBmp(picture), s[0], s[1], again) == orvik::BmpReadResult::Ok
                        && again == picture,
                    "the picture written reads back the same");
    }
    return 0;
}
