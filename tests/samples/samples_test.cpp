// The sample models of the program folder (para/para.idx, their parameter
// files and initial-data EDFs) through the converter exports of a copy of
// libvarrow.so: every initial-data EDF converts to send data, and the send data
// comes back as the same records, through the memory of a classic register or
// through the value lines of a large register.
#include "comm/varrow.h"
#include "registerimage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace samples;

namespace {

using ConvertHexFn = int32_t (*)(int32_t, const char*, const char*, const char*, intptr_t);
using ConvertSendFn = int32_t (*)(int32_t, const char*, const char*, const char*, const char*, intptr_t);

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct SampleModel {
    int code = 0;
    std::string para; // paths in the scratch program folder
    std::string init;
    bool classic() const { return (code >= 0 && code < 200) || (code >= 800 && code < 1000); }
};

// Record lines by record code, in file order.
using Records = std::map<int, std::vector<std::string>>;

Records recordsOf(const std::string& edf)
{
    Records out;
    for (const std::string& line : textLines(edf))
        out[std::atoi(line.substr(0, line.find(':')).c_str())].push_back(line);
    return out;
}

// Record kinds of the classic samples that neither direction of the classic
// conversion carries: the send data has no place for them and a register's
// memory gives no line for them. (424 and 425 are read but never sent: they
// come back as the cleared register holds them, which is what the samples
// hold. The media fields H, L and P go as zero bytes, likewise.)
const std::set<int> kClassicNotCarried = {103, 104, 309, 414, 415, 417, 418, 419, 420, 422,
                                          611, 612, 706, 707, 708, 709, 803, 901, 902};

// Record kinds of the large-register samples that are sent but do not read
// back from the register's value lines:
// - sent as plain values, but the receive has no rule for their codes;
// - 411 and 426, sent as hex pairs, likewise;
// - 5107 and 5114, sent as key-text blocks under their block heads, which are
//   not the file numbers their receive looks for;
// - 5123, 7003 and 8002 have a rule in neither direction.
const std::set<int> kLargeNotCarried = {303, 402, 405, 421, 423, 503, 602, 605, 606, 608, 609, 702, 703, 804,
                                        411, 426, 5107, 5114, 5123, 7003, 8002};

// A change of one field of one record line: the line's start, the field text
// and its new text.
struct Edit {
    const char* line;
    const char* from;
    const char* to;
};

// The EDF with the edits made; a line or field that is not there fails the test.
std::string withEdits(std::string edf, const std::vector<Edit>& edits)
{
    for (const Edit& e : edits) {
        size_t at = edf.find(std::string("\n") + e.line);
        size_t end = at == std::string::npos ? at : edf.find('\n', at + 1);
        size_t field = at == std::string::npos ? at : edf.find(e.from, at);
        if (field == std::string::npos || field > end) {
            ADD_FAILURE() << "no " << e.from << " in " << e.line;
            continue;
        }
        edf.replace(field, std::string(e.from).size(), e.to);
    }
    return edf;
}

class SampleModels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        const QString dir = folder_->path();
        const QString bin = QStringLiteral(ORVIK_BIN_DIR);
        ASSERT_TRUE(QFile::copy(bin + "/libvarrow.so", dir + "/libvarrow.so"));
        for (const char* sub : {"para", "InitData"}) {
            ASSERT_TRUE(QDir(dir).mkdir(sub));
            const QDir from(bin + "/" + sub);
            for (const QString& name : from.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from.filePath(name), dir + "/" + sub + "/" + name));
        }
        handle_ = dlopen((dir + "/libvarrow.so").toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        toEdf_ = reinterpret_cast<ConvertHexFn>(dlsym(handle_, "ecr_Convert_Hex_Preset"));
        toSend_ = reinterpret_cast<ConvertSendFn>(dlsym(handle_, "ecr_Convert_Preset_SendData"));
        ASSERT_NE(toEdf_, nullptr);
        ASSERT_NE(toSend_, nullptr);
    }
    // The scratch program folder goes with the suite (the library stays
    // mapped until the process ends).
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // The models of the copied model index: "#" code ":" ... ":" parameter file ":" initial data.
    static std::vector<SampleModel> models()
    {
        const std::string dir = folder_->path().toStdString();
        std::vector<SampleModel> out;
        for (const std::string& raw : textLines(readBytes(dir + "/para/para.idx"))) {
            if (raw.empty() || raw[0] != '#')
                continue;
            std::string line = raw.substr(1, raw.find(';') - 1);
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string part; std::getline(s, part, ':');)
                f.push_back(part);
            if (f.size() < 6)
                continue;
            out.push_back({std::atoi(f[0].c_str()), dir + "/para/" + f[4], dir + "/InitData/" + f[5]});
        }
        return out;
    }

    std::string path(const std::string& name) const { return work_.path().toStdString() + "/" + name; }

    // EDF to send data; the two send files are made empty first, as the caller does.
    int toSend(const SampleModel& m, const std::string& edf, std::string& send, std::string& list)
    {
        writeBytes(path("send.tmp"), "");
        writeBytes(path("list.tmp"), "");
        std::remove(path("listd.tmp").c_str());
        int result = toSend_(m.code, edf.c_str(), path("send.tmp").c_str(), path("list.tmp").c_str(),
                             settings_.c_str(), 0);
        send = readBytes(path("send.tmp"));
        list = readBytes(path("list.tmp"));
        return result;
    }

    int toEdf(const SampleModel& m, const std::string& data, std::string& edf)
    {
        writeBytes(path("register.dat"), data);
        std::remove(path("back.edf").c_str());
        int result = toEdf_(m.code, path("register.dat").c_str(), path("back.edf").c_str(), settings_.c_str(), 0);
        edf = readBytes(path("back.edf"));
        return result;
    }

    // Every record kind that came back equals the original's lines; the kinds
    // that did not are exactly `missing`.
    static void expectSameRecords(const Records& original, const Records& back, const std::set<int>& missing)
    {
        std::set<int> notBack;
        for (const auto& [code, lines] : original) {
            auto it = back.find(code);
            if (it == back.end()) {
                notBack.insert(code);
                continue;
            }
            EXPECT_EQ(it->second, lines) << "record " << code;
        }
        for (const auto& [code, lines] : back)
            EXPECT_TRUE(original.count(code)) << "record " << code << " not in the original: " << lines.front();
        EXPECT_EQ(notBack, missing);
    }

    QTemporaryDir work_;
    std::string settings_ = [this] {
        writeBytes(path("job.pnt"), "[Font]\r\nSize=9\r\n");
        return path("job.pnt");
    }();
    static inline QTemporaryDir* folder_ = nullptr;
    static inline void* handle_ = nullptr;
    static inline ConvertHexFn toEdf_ = nullptr;
    static inline ConvertSendFn toSend_ = nullptr;
};

TEST_F(SampleModels, IndexNamesBothSeries)
{
    std::vector<SampleModel> all = models();
    int classic = 0;
    for (const SampleModel& m : all) {
        SCOPED_TRACE(m.code);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(m.para)));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(m.init)));
        classic += m.classic();
    }
    EXPECT_GE(classic, 1);
    EXPECT_GE(int(all.size()) - classic, 1);
}

// No two record blocks of a classic model share a byte of the register.
TEST_F(SampleModels, ClassicRecordBlocksDoNotOverlap)
{
    for (const SampleModel& m : models()) {
        if (!m.classic())
            continue;
        SCOPED_TRACE(m.code);
        std::map<uint32_t, const Descriptor*> blocks;
        std::vector<Descriptor> table = readDescriptors(readBytes(m.para));
        for (const Descriptor& d : table)
            if (d.code != 9002 && d.bytes * d.count > 0)
                blocks[d.start()] = &d;
        uint32_t end = 0;
        int previous = 0;
        for (const auto& [start, d] : blocks) {
            EXPECT_GE(start, end) << "record " << d->code << " overlaps record " << previous;
            end = start + uint32_t(d->bytes * d->count);
            previous = d->code;
        }
    }
}

TEST_F(SampleModels, InitialDataConvertsToSendData)
{
    for (const SampleModel& m : models()) {
        SCOPED_TRACE(m.code);
        std::string send, list;
        ASSERT_EQ(toSend(m, m.init, send, list), VARROW_OK);
        EXPECT_FALSE(list.empty());
        // The classic series sends its setting records as memory; the large
        // series sends everything as list lines.
        EXPECT_EQ(send.empty(), !m.classic());
        EXPECT_EQ(readBytes(path("listd.tmp")), "");
    }
}

// The send data, stored by a classic register and received again, gives the
// records it was made from: the samples as they are, and with values that
// use every byte of their fields.
TEST_F(SampleModels, ClassicSendDataReadsBackFromRegisterMemory)
{
    const std::vector<Edit> edits = {
        {"0101:2/", "/00", "/7F"},
        {"0401:1/", "/            ", "/GRAND TOTAL "},
        {"5001:1/", "F00/00/00/", "F80/01/FE/"},
        {"5001:1/", "J00000000", "J12345678"},
        {"5001:1/", "NMEDIA 1    ", "NCASH       "},
        {"6501:R000002", "NCUSTOMER 2 ", "NA. BUYER   "},
        {"7001:1/", "F00/00/00/", "F80/01/FF/"},
        {"7001:2/", "J0000", "J1250"},
        {"7001:2/", "K00", "K98"},
        {"7002:1/", "D000000", "D000150"},
        {"7002:1/", "Q0000", "Q0012"},
        {"7003:1/", "L00/00", "L01/12"},
        {"7004:1/", "B0/0/0/0/0/0/0/0/", "B12/5/A00/0/0/0/0/0/"},
        {"8001:3/", "L00", "L07"},
        {"9001:R000010", "L00/00", "L03/12"},
        {"9001:R000010", "M000", "M042"},
        {"9001:R000010", "P000000/000000", "P000150/000099"},
        {"9001:R000010", "F00/00/00/00/", "F80/00/00/01/"},
        {"9001:R000010", "O000", "O255"},
        {"9001:R000010", "B000000", "B000020"},
        {"9001:R000010", "S0.000", "S-12.345"},
        {"9001:R000020", "S0.000", "S1234.500"},
    };
    for (const SampleModel& m : models()) {
        if (!m.classic())
            continue;
        const std::string sample = readBytes(m.init);
        const std::string edited = withEdits(sample, edits);
        for (const std::string* edf : {&sample, &edited}) {
            SCOPED_TRACE(std::to_string(m.code) + (edf == &sample ? " sample" : " edited"));
            writeBytes(path("job.edf"), *edf);
            std::string send, list;
            ASSERT_EQ(toSend(m, path("job.edf"), send, list), VARROW_OK);

            std::vector<Descriptor> table = readDescriptors(readBytes(m.para));
            ClassicRegister reg(m.code, table);
            reg.loadSendFile(send);
            reg.loadListFile(list);
            EXPECT_TRUE(reg.refused().empty()) << reg.refused().front();

            // The register's identification reads as the EDF's RAM option.
            Records original = recordsOf(*edf);
            ASSERT_EQ(original[9901].size(), 1u);
            const std::string option = original[9901][0].substr(7);
            const Descriptor* ident = findDescriptor(table, 9901);
            ASSERT_NE(ident, nullptr);
            bool found = false;
            std::stringstream items(ident->layout);
            for (std::string item; std::getline(items, item, ':');) {
                size_t u = item.find('_');
                if (u != std::string::npos && item.substr(u + 1) == option) {
                    reg.setIdentification(uint32_t(std::stoul(item.substr(0, u))));
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << option;

            std::string back;
            ASSERT_EQ(toEdf(m, reg.dataLines(), back), VARROW_OK);
            expectSameRecords(original, recordsOf(back), kClassicNotCarried);
        }
    }
}

// The list lines of a large register are its own value lines: received again,
// they give the records they were made from.
TEST_F(SampleModels, LargeSendDataReadsBackAsValueLines)
{
    const std::vector<Edit> edits = {
        {"0101:2/", "/00", "/7F"},
        {"0401:1/", "/                ", "/GRAND TOTAL     "},
        {"0422:1/", "N00000000", "NSECRET01"},
        {"5001:1/", "F00/00/00/00/", "F80/01/00/FE/"},
        {"5202:1/", "V00000000/00000000/", "V00001000/00002000/"},
        {"6501:R00000002", "F00/00/", "F80/01/"},
        {"7001:1/", "NCLERK 1", "NMANAGER 1"},
        {"7001:1/", "Y00/00/00/00/", "Y01/02/03/04/"},
        {"7007:2/", "K00", "K11"},
        {"7007:2/", "D00000000", "D00000500"},
        {"7007:2/", "F00/00/00/", "F80/01/60/"},
        {"8001:3/", "L00", "L07"},
        {"9010:R00000000000010", "NPLU 1", "NCOFFEE"},
        {"9010:R00000000000010", "P00000000/00000000/", "P00000150/00000099/"},
    };
    for (const SampleModel& m : models()) {
        if (m.classic())
            continue;
        const std::string sample = readBytes(m.init);
        const std::string edited = withEdits(sample, edits);
        for (const std::string* edf : {&sample, &edited}) {
            SCOPED_TRACE(std::to_string(m.code) + (edf == &sample ? " sample" : " edited"));
            writeBytes(path("job.edf"), *edf);
            std::string send, list;
            ASSERT_EQ(toSend(m, path("job.edf"), send, list), VARROW_OK);
            std::string back;
            ASSERT_EQ(toEdf(m, list, back), VARROW_OK);
            expectSameRecords(recordsOf(*edf), recordsOf(back), kLargeNotCarried);
        }
    }
}

} // namespace
