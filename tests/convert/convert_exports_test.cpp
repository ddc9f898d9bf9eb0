// The converter exports of libvarrow.so, end to end: a copy of the library
// in a scratch folder with its own model index and parameter files.
#include "comm/varrow.h"
#include "tests/common/privatevarrow.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

using namespace convtest;

namespace {

class ConvertExports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        const QString dir = folder_->path();
        ASSERT_TRUE(QDir(dir).mkdir("para"));
        for (const char* name : {"para.idx", "classic.par", "noplu.par", "badlayout.par", "large.par"})
            ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture(name)), dir + "/para/" + name));
        OpenPrivateVarrow(QStringLiteral(ORVIK_BIN_DIR), dir, lib_);
    }

    int toEdf(int model, const std::string& input, const std::string& edf)
    {
        return lib_.toEdf(model, input.c_str(), edf.c_str(), settings_.c_str(), 0);
    }
    int toSend(int model, const std::string& edf, const std::string& send, const std::string& sub)
    {
        return lib_.toSend(model, edf.c_str(), send.c_str(), sub.c_str(), settings_.c_str(), 0);
    }

    Scratch scratch_;
    std::string settings_ = scratch_.write("job.pnt", "[Font]\r\nSize=9\r\n");
    // The scratch copy of the library goes with the suite (the test process
    // keeps it loaded; removing its file is harmless).
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static inline QTemporaryDir* folder_ = nullptr;
    static inline PrivateVarrow lib_;
};

TEST_F(ConvertExports, RegisterDataToEdf)
{
    const std::string edf = scratch_.path("job.edf");
    EXPECT_EQ(toEdf(42, fixture("classic.hex"), edf), VARROW_OK);
    EXPECT_EQ(readBytes(edf), readBytes(fixture("classic.hex.edf")));
}

TEST_F(ConvertExports, EdfToSendData)
{
    const std::string send = scratch_.write("send.tmp", "");
    const std::string sub = scratch_.write("sub.tmp", "");
    EXPECT_EQ(toSend(42, fixture("classic.edf"), send, sub), VARROW_OK);
    EXPECT_EQ(readBytes(send), readBytes(fixture("classic.edf.snd")));
    EXPECT_EQ(readBytes(sub), readBytes(fixture("classic.edf.sub")));
    // The work files of the conversion are gone again.
    EXPECT_TRUE(QDir(folder_->path()).entryList({"~zelm*"}, QDir::Files).isEmpty());
}

TEST_F(ConvertExports, ErrorCodesFromFixtures)
{
    struct Case {
        const char* name;
        int model;
        const char* input; // a fixture, or a name that does not exist
        bool toEdf;
        int result;
    } cases[] = {
        {"register data missing", 42, "missing.hex", true, 31},
        {"no end of the PLU area", 43, "classic.hex", true, 31},
        {"model not in the index", 77, "classic.hex", true, 33},
        {"layout item without _", 44, "classic.hex", true, 34},
        {"data line without separator", 250, "err35.txt", true, 35},
        {"field letter not in the layout", 42, "err36.edf", false, 36},
        {"list record without data", 42, "err37.edf", false, 37},
        {"EDF missing", 42, "missing.edf", false, 40},
        {"EDF holds only its trailer", 42, "err41.edf", false, 41},
        {"register data without lines", 250, "err41.txt", true, 41},
        {"data line of a wrong length", 42, "err44.hex", true, 44},
    };
    for (const Case& c : cases) {
        const std::string edf = scratch_.write("old.edf", "0101:1/OLD\r\n");
        const std::string send = scratch_.write("send.tmp", "");
        const std::string sub = scratch_.write("sub.tmp", "");
        int result = c.toEdf ? toEdf(c.model, fixture(c.input), edf) : toSend(c.model, fixture(c.input), send, sub);
        EXPECT_EQ(result, c.result) << c.name;
        // A failed conversion leaves the old EDF as it was.
        EXPECT_EQ(readBytes(edf), "0101:1/OLD\r\n") << c.name;
    }
}

// The sample job and the sample register data cut inside their last line, as
// a broken copy leaves them: nothing is sent and the old EDF stays.
TEST_F(ConvertExports, FilesCutInsideALineAreRefused)
{
    const std::string job = readBytes(fixture("classic.edf"));
    const std::string cutJob = scratch_.write("cut.edf", job.substr(0, job.rfind("NP1") + 2));
    const std::string send = scratch_.write("send.tmp", "");
    const std::string sub = scratch_.write("sub.tmp", "");
    EXPECT_EQ(toSend(42, cutJob, send, sub), VARROW_PRESET_FILE);
    EXPECT_EQ(readBytes(send), "");
    EXPECT_EQ(readBytes(sub), "");

    const std::string data = readBytes(fixture("large.txt"));
    const std::string cutData = scratch_.write("cut.txt", data.substr(0, data.size() - 4));
    const std::string edf = scratch_.write("old.edf", "0101:1/OLD\r\n");
    EXPECT_EQ(toEdf(250, cutData, edf), VARROW_RAM_PRESET_PAM_FILE);
    EXPECT_EQ(readBytes(edf), "0101:1/OLD\r\n");
}

} // namespace
