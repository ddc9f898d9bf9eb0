// The flash ROM conversions of ".s24" files: to the binary image and to ".prb".
#include "comm/convert/flashconv.h"
#include "testutil.h"

#include <vector>

using namespace varrow::convert;
using namespace convtest;

namespace {

// Builds S2 record text in memory, writes it to a scratch folder, runs one of the two converters
// on it and compares the output byte for byte. Each case gets a Files of its own, so no output
// carries over to the next. The converters judge the same input differently: the image conversion
// refuses a wrong record checksum but appends a record that steps back, while the .prb conversion
// accepts the first and refuses the second.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

// The cast keeps the low byte, so a run that passes $FF goes on at 0.
std::string run(uint8_t first, int count) // count bytes first, first+1, ...
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += char(uint8_t(first + i));
    return out;
}

// An S2 record of data at address, with its checksum (or a wrong one).
std::string s2(uint32_t address, const std::string &data, bool badChecksum = false)
{
    std::string line = "S2";
    // The count covers the three address bytes, the data and the checksum byte, hence the 4: 8
    // data bytes give $0C. It must fit one byte, so data can be 251 bytes at most.
    const uint8_t head[4] = {uint8_t(data.size() + 4), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    unsigned sum = 0;
    for (uint8_t b : head) {
        appendHexPair(line, b);
        sum += b;
    }
    for (char c : data) {
        appendHexPair(line, uint8_t(c));
        // Without the cast a signed char of $80 or more would be added as a negative number.
        sum += uint8_t(c);
    }
    // The complement makes count, address, data and checksum add up to $FF in the low byte. Adding
    // 1 breaks just that, leaving the rest of the record well formed.
    appendHexPair(line, uint8_t(~sum + (badChecksum ? 1 : 0)));
    return line;
}

// Same checksum rule as in s2: the bytes before it add up to $04, and the complement is $FB.
const std::string kS8 = "S804000000FB";

std::string lines(std::initializer_list<std::string> list)
{
    std::string out;
    for (const std::string &line : list)
        out += line + "\r\n";
    return out;
}

// Members are initialised in the order declared, so scratch must stay ahead of in and out, which
// are built from it.
struct Files {
    Scratch scratch;
    std::string in, out;
    explicit Files(const std::string &s24) : in(scratch.write("fw.s24", s24)), out(scratch.path("out.bin")) {}
};

} // namespace

TEST(FlashImage, RecordsBecomeTheImageFromTheFirstAddress)
{
    // The sizes fit the cases: a ends at $100010, so b at $100020 leaves 16 bytes to fill, while b
    // at $100004 falls inside a and is still appended whole. c has 15 bytes to make the image odd.
    const std::string a = run(0x10, 16), b = run(0x80, 8), c = run(0x40, 15);
    struct Case {
        const char *name;
        std::string s24;
        std::string image;
    } cases[] = {
        {"a gap up to a higher address is filled with $FF", lines({s2(0x100000, a), s2(0x100020, b), kS8}),
         a + std::string(16, '\xFF') + b},
        {"an odd image gets one $FF", lines({s2(0x000100, c), kS8}), c + "\xFF"},
        {"a record below the end of the previous one follows right after it",
         lines({s2(0x100000, a), s2(0x100004, b), kS8}), a + b},
        {"empty lines are skipped, lines after S8 are not read",
         "\r\n" + s2(0x2000, b) + "\n\n" + kS8 + "\r\nnot a record\r\n", b},
        {"no S8: the file's end ends the image", s2(0x2000, b) + "\r" + s2(0x2008, b), b + b},
    };
    for (const Case &c : cases) {
        Files f(c.s24);
        EXPECT_EQ(convertS24ToImage(f.in, f.out), FlashOk) << c.name;
        EXPECT_EQ(readBytes(f.out), c.image) << c.name;
    }
}

TEST(FlashImage, BadRecordsGive45AndAMissingFile46)
{
    const std::string good = s2(0x1000, run(1, 8));
    // The S203 record carries a matching checksum ($03 + $10 = $13, complement $EC), so its count
    // alone must get it refused: 3 cannot hold three address bytes and a checksum.
    struct Case {
        const char *name;
        std::string s24;
    } cases[] = {
        {"an S0 header", lines({"S00600004844521B", good, kS8})},
        {"an S1 record", lines({good, "S1050000010203F6", kS8})},
        {"a line not starting with S", lines({good, "X2080000000102030405", kS8})},
        {"a character that is no hex digit", lines({"S20810000001020G0405E1", kS8})},
        {"a record checksum that does not match", lines({good, s2(0x1008, run(9, 4), true), kS8})},
        {"a count below the address bytes", lines({"S203100000EC", kS8})},
    };
    for (const Case &c : cases) {
        Files f(c.s24);
        EXPECT_EQ(convertS24ToImage(f.in, f.out), FlashBadRecord) << c.name;
    }
    Scratch scratch;
    EXPECT_EQ(convertS24ToImage(scratch.path("none.s24"), scratch.path("out.bin")), FlashInputMissing);
}

TEST(FlashPrb, EveryControlByteIsEscapedAddressBytesIncluded)
{
    // Count byte $13 (15 data bytes + 4), address $0A0D2C: all escaped.
    const std::string data = bytes({0x00, 0x01, 0x02, 0x03, 0x05, 0x0A, 0x0D, 0x11, 0x13, 0x19, 0x1A, 0x1B, 0x2C, 0x04, 0xFF});
    Files f(lines({s2(0x0A0D2C, data), kS8}));
    uint16_t checksum = 0;
    EXPECT_EQ(convertS24ToPrb(f.in, f.out, &checksum), FlashOk);
    // A zero byte becomes a single $19. The other control bytes become $1B and the byte with its
    // top bit set, so $2C gives $1B $AC; $19 and $1B need this too, as they have a meaning of
    // their own. $04 and $FF pass unchanged.
    const std::string escaped = bytes({0x19, 0x1B, 0x81, 0x1B, 0x82, 0x1B, 0x83, 0x1B, 0x85, 0x1B, 0x8A, 0x1B, 0x8D, 0x1B, 0x91,
                                       0x1B, 0x93, 0x1B, 0x99, 0x1B, 0x9A, 0x1B, 0x9B, 0x1B, 0xAC, 0x04, 0xFF});
    // Checksum: the data bytes, and $FF for each of the other $17FFFC - 15 addresses.
    unsigned sum = 0;
    for (char c : data)
        sum += uint8_t(c);
    sum += (0x17FFFC - 15) * 0xFF;
    // The count still includes the record's checksum byte, but that byte itself is not written.
    // The last line holds the low 16 bits of the sum in decimal, here 61142.
    const std::string expected = "9,1," + bytes({0x1B, 0x93, 0x1B, 0x8A, 0x1B, 0x8D, 0x1B, 0xAC}) + escaped + "\r\n9,3,"
                                 + std::to_string(sum & 0xFFFF) + "\r\n";
    EXPECT_EQ(readBytes(f.out), expected);
    EXPECT_EQ(checksum, sum & 0xFFFF);
}

TEST(FlashPrb, LineKindsAndTheChecksumOverGapsAndBeyondTheArea)
{
    // prbLines leaves out the line ends and the closing 9,3 line, which the loop below adds from
    // checksum.
    struct Case {
        const char *name;
        std::string s24;
        std::vector<std::string> prbLines;
        unsigned checksum;
    } cases[] = {
        {"kinds 1, 2 and 3; gaps before, between and after the records count as $FF",
         lines({s2(0x000010, bytes({0x41, 0x42})), "", s2(0x000020, bytes({0x43})), kS8, "S9 after the end"}),
         {"9,1," + bytes({0x06, 0x19, 0x19, 0x10, 0x41, 0x42}), "9,2," + bytes({0x1B, 0x85, 0x19, 0x19, 0x20, 0x43})},
         unsigned((0x17FFFC - 3) * 0xFF + 0x41 + 0x42 + 0x43) & 0xFFFF},
        {"data beyond $17FFFB counts too", lines({s2(0x17FFFA, bytes({0xAA, 0xBB, 0xCC, 0xDD})), kS8}),
         {"9,1," + bytes({0x08, 0x17, 0xFF, 0xFA, 0xAA, 0xBB, 0xCC, 0xDD})},
         unsigned(0x17FFFA * 0xFF + 0xAA + 0xBB + 0xCC + 0xDD) & 0xFFFF},
        {"a wrong record checksum is not checked", lines({s2(0x000000, bytes({0x30}), true), kS8}),
         {"9,1," + bytes({0x1B, 0x85, 0x19, 0x19, 0x19, 0x30})}, unsigned((0x17FFFC - 1) * 0xFF + 0x30) & 0xFFFF},
    };
    for (const Case &c : cases) {
        Files f(c.s24);
        uint16_t checksum = 0;
        EXPECT_EQ(convertS24ToPrb(f.in, f.out, &checksum), FlashOk) << c.name;
        std::string expected;
        for (const std::string &line : c.prbLines)
            expected += line + "\r\n";
        expected += "9,3," + std::to_string(c.checksum) + "\r\n";
        EXPECT_EQ(readBytes(f.out), expected) << c.name;
        EXPECT_EQ(checksum, c.checksum) << c.name;
    }
}

TEST(FlashPrb, BadRecordsGive45WithTheChecksumSoFar)
{
    const std::string first = s2(0x000000, bytes({0x10, 0x20}));
    // $10 + $20 from the first record. It starts at address 0, so no gap adds $FF, and after an
    // error the rest of the area is not counted either.
    const unsigned soFar = 0x30;
    struct Case {
        const char *name;
        std::string s24;
    } cases[] = {
        {"an S1 record", lines({first, "S1050000010203F6", kS8})},
        {"a line not starting with S", lines({first, "X2080000000102030405", kS8})},
        {"a character that is no hex digit", lines({first, "S206000002G0F7", kS8})},
        {"a record going back below the running address", lines({first, s2(0x000001, bytes({0x01})), kS8})},
    };
    for (const Case &c : cases) {
        Files f(c.s24);
        // Starts at a value no case expects, so the check fails if the converter leaves it
        // unwritten on an error.
        uint16_t checksum = 0xFFFF;
        EXPECT_EQ(convertS24ToPrb(f.in, f.out, &checksum), FlashBadRecord) << c.name;
        EXPECT_EQ(checksum, soFar) << c.name;
    }
    // Here the very first record is refused, so the sum must come back as 0 instead of $30.
    Files header(lines({"S00600004844521B", first, kS8}));
    uint16_t checksum = 0xFFFF;
    EXPECT_EQ(convertS24ToPrb(header.in, header.out, &checksum), FlashBadRecord) << "an S0 header";
    EXPECT_EQ(checksum, 0);
    Scratch scratch;
    EXPECT_EQ(convertS24ToPrb(scratch.path("none.s24"), scratch.path("out.prb"), &checksum), FlashInputMissing);
}
