// Golden pairs: each input fixture is converted and the output compared byte
// for byte with the fixture named after it.
#include "testutil.h"

using namespace varrow::convert;
using namespace convtest;

namespace {

// "classic.hex" -> "classic_hex"
std::string caseName(std::string input)
{
    for (char& c : input) {
        if (c == '.')
            c = '_';
    }
    return input;
}

struct ToEdfCase {
    const char* input;
    const char* para;
    int model;
};

class ToEdfGolden : public ::testing::TestWithParam<ToEdfCase> {};

TEST_P(ToEdfGolden, ConvertsRegisterDataToExpectedEdf)
{
    const ToEdfCase& c = GetParam();
    Scratch scratch;
    // An old EDF at the output path is replaced whole.
    std::string edf = scratch.write("job.edf", "0101:1/FFFF\r\n");
    Converter cv;
    setUp(cv, JobToEdf, c.model, fixture(c.para), scratch.dir.path().toStdString());
    cv.inPath = fixture(c.input);
    cv.outPath = edf;
    cv.stJob();
    EXPECT_EQ(cv.resultCode, 0);
    EXPECT_EQ(readBytes(edf), readBytes(fixture(std::string(c.input) + ".edf")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ToEdfGolden,
                         ::testing::Values(ToEdfCase{"classic.hex", "classic.par", 42},
                                           ToEdfCase{"large.txt", "large.par", 250}),
                         [](const auto& info) { return caseName(info.param.input); });

struct ToSendCase {
    const char* input;
    const char* para;
    const char* settings; // empty: none
    int model;
    const char* sendExpected; // empty: the send file stays empty
    const char* listExpected;
    const char* deleteExpected; // empty: the companion stays empty
};

class ToSendGolden : public ::testing::TestWithParam<ToSendCase> {};

TEST_P(ToSendGolden, ConvertsEdfToExpectedSendFiles)
{
    const ToSendCase& c = GetParam();
    Scratch scratch;
    std::string send = scratch.write("out.snd", "");
    std::string list = scratch.write("out.sub", "");
    Converter cv(*c.settings ? fixture(c.settings) : std::string());
    setUp(cv, JobToSendData, c.model, fixture(c.para), scratch.dir.path().toStdString());
    cv.inPath = fixture(c.input);
    cv.outPath = send;
    cv.outPath2 = list;
    cv.stJob();
    EXPECT_EQ(cv.resultCode, 0);
    auto expected = [](const char* name) { return *name ? readBytes(fixture(name)) : std::string(); };
    EXPECT_EQ(readBytes(send), expected(c.sendExpected));
    EXPECT_EQ(readBytes(list), expected(c.listExpected));
    EXPECT_EQ(readBytes(scratch.path("outd.sub")), expected(c.deleteExpected));
    // The work files of the PLU links and look-up PLUs are gone again.
    EXPECT_EQ(QDir(scratch.dir.path()).entryList({"~zelm*"}, QDir::Files).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToSendGolden,
                         ::testing::Values(ToSendCase{"classic.edf", "classic.par", "", 42, "classic.edf.snd",
                                                      "classic.edf.sub", ""},
                                           ToSendCase{"large.edf", "large.par", "large.pnt", 250, "",
                                                      "large.edf.sub", "large.edf.del"}),
                         [](const auto& info) { return caseName(info.param.input); });

} // namespace
