// The test-data generator's jobs as the converters take them: a small generated
// job of every bundled model converts to send data with result 0, and every
// record other than the PLUs has the form of the model's bundled sample, so no
// field letter ends up inside an untagged value.
#include "testutil.h"
#include "tools/edfgen.h"

#include "common/filelayer.h"

#include <map>
#include <set>

using namespace varrow::convert;
using namespace convtest;

namespace {

// Record lines (before the trailer) of a job.
std::vector<std::string> recordLines(const std::string& path)
{
    const std::string bytes = readBytes(path);
    return splitLines(bytes.substr(0, bytes.find('\x1a')), false);
}

} // namespace

TEST(GeneratedJobs, EveryModelConvertsAndKeepsTheSamplesForms)
{
    const std::string data = std::string(ORVIK_SOURCE_DIR) + "/data/";
    const struct {
        int model;
        const char* name;
    } models[] = {{101, "ORV101"}, {150, "ORV150"}, {203, "ORVK203"}, {210, "ORVK210"}, {220, "ORVK220"}};
    for (const auto& m : models) {
        for (int plus : {0, 3}) {
            Scratch s;
            jobgen::EdfSpec spec;
            spec.paraPath = data + "para/" + m.name + ".PAM";
            spec.model = m.model;
            spec.pluCount = plus;
            const std::string edf = s.path("gen.edf");
            ASSERT_GT(jobgen::GenerateEdf(edf, spec), 0) << m.name;

            Converter send;
            setUp(send, JobToSendData, m.model, spec.paraPath, s.dir.path().toStdString());
            send.inPath = edf;
            send.outPath = s.write("send.tmp", "");
            send.outPath2 = s.write("sub.tmp", "");
            send.stJob();
            EXPECT_EQ(send.resultCode, 0) << m.name << " with " << plus << " PLUs";

            // Each record but the PLUs holds data of the sample's record of its code.
            std::map<std::string, std::set<std::string>> sample;
            for (const std::string& line : recordLines(data + "InitData/" + m.name + ".EDF"))
                if (line.find('/') != std::string::npos)
                    sample[line.substr(0, 4)].insert(line.substr(line.find('/') + 1));
            size_t checked = 0;
            for (const std::string& line : recordLines(edf)) {
                const std::string code = line.substr(0, 4);
                if (code == "9001" || code == "9010")
                    continue;
                ASSERT_TRUE(sample.contains(code)) << m.name << ": " << line;
                EXPECT_TRUE(sample[code].contains(line.substr(line.find('/') + 1))) << m.name << ": " << line;
                ++checked;
            }
            EXPECT_GT(checked, 100u) << m.name;
        }
    }
    // The large register gets the sample's untagged values as they are: the
    // logo text (file 8) and the record of file 2 carry no field letter.
    Scratch s;
    jobgen::EdfSpec spec;
    spec.paraPath = data + "para/ORVK203.PAM";
    spec.model = 203;
    spec.pluCount = 1;
    ASSERT_GT(jobgen::GenerateEdf(s.path("gen.edf"), spec), 0);
    Converter send;
    setUp(send, JobToSendData, 203, spec.paraPath, s.dir.path().toStdString());
    send.inPath = s.path("gen.edf");
    send.outPath = s.write("send.tmp", "");
    send.outPath2 = s.write("sub.tmp", "");
    send.stJob();
    ASSERT_EQ(send.resultCode, 0);
    const std::vector<std::string> list = splitLines(readBytes(send.outPath2), false);
    const std::set<std::string> lines(list.begin(), list.end());
    EXPECT_TRUE(lines.contains("8,1," + std::string(16, ' ')));
    EXPECT_TRUE(lines.contains("2,1,0000"));
}

// A parameter file that cannot be read (a folder) gives no job.
TEST(GeneratedJobs, AnUnreadableParameterFileGivesNoJob)
{
    Scratch s;
    jobgen::EdfSpec spec;
    spec.paraPath = s.dir.path().toStdString();
    spec.model = 101;
    EXPECT_LT(jobgen::GenerateEdf(s.path("gen.edf"), spec), 0);
}

// A classic register numbers its PLUs with 6 digits: a job of 100,000 PLUs
// gets codes closer together than the usual step of 10, all different and
// within the field, and converts; a million PLUs cannot be numbered at all
// and give no job.
TEST(GeneratedJobs, PluCodesStayWithinTheRegistersField)
{
    Scratch s;
    jobgen::EdfSpec spec;
    spec.paraPath = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORV101.PAM";
    spec.model = 101;
    spec.pluCount = 100000;
    spec.recordsPerCode = 1;
    EXPECT_EQ(jobgen::MaxPluCount(spec), 999999);
    const std::string edf = s.path("gen.edf");
    ASSERT_GT(jobgen::GenerateEdf(edf, spec), 0);
    std::set<std::string> codes;
    for (const std::string& line : recordLines(edf))
        if (line.rfind("9001:R", 0) == 0)
            codes.insert(line.substr(6, line.find('\t') - 6));
    EXPECT_EQ(codes.size(), 100000u);
    EXPECT_EQ(codes.rbegin()->size(), 6u) << *codes.rbegin();
    EXPECT_EQ(*codes.rbegin(), jobgen::PluCode(spec, 100000));

    Converter send;
    setUp(send, JobToSendData, 101, spec.paraPath, s.dir.path().toStdString());
    send.inPath = edf;
    send.outPath = s.write("send.tmp", "");
    send.outPath2 = s.write("sub.tmp", "");
    send.stJob();
    EXPECT_EQ(send.resultCode, 0);

    spec.pluCount = 1000000;
    EXPECT_LT(jobgen::GenerateEdf(s.path("million.edf"), spec), 0);
}
