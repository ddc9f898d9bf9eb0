// The sample models of the program folder (para/para.idx, their parameter
// files and initial-data EDFs) through the converter exports of a copy of
// libvarrow.so: every initial-data EDF converts to send data, and the send data
// comes back as the same records, through the memory of a classic register or
// through the value lines of a large register.
#include "samplemodels.h"

using namespace sampletest;

namespace {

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
        {"9001:R000010", "B000020", "B000020\tS-12.345"},
        {"9001:R000020", "B000000", "B000000\tS1234.500"},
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
            std::set<int> notBack;
            for (int code : kClassicNotCarried)
                if (!kClassicReadNotSent.count(code))
                    notBack.insert(code);
            expectSameRecords(original, withoutReceivedStock(recordsOf(back), original), notBack);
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
        {"0610:1/", "/00000", "/99900"},
        {"0612:1/", "T0", "T250"},
        {"5160:1/", "O92", "OFFE0"},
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
            const Records original = recordsOf(*edf);
            expectSameRecords(original, withTareUntagged(withoutReceivedStock(recordsOf(back), original)),
                              kLargeNotCarried);
        }
    }
}

// A conversion that fails sends nothing: the send files stay as the caller
// handed them (empty), whichever record fails and however much of the job
// was converted before it.
TEST_F(SampleModels, FailedConversionLeavesTheSendFilesEmpty)
{
    const std::string longName = "N" + std::string(5000, 'X');
    struct Case {
        int model;
        const char* what;
        std::vector<Edit> edits;
    } cases[] = {
        {101, "a clerk's flags shorter than their field", {{"7001:20/", "F00/00/00/", "F0"}}},
        {203, "a PLU name of 5000 characters", {{"9010:R00000000000100", "NPLU 10", longName.c_str()}}},
        {203, "a look-up key text of 5000 characters", {{"5107:264/", "N`", longName.c_str()}}},
        {210, "a clerk name of 5000 characters", {{"7001:20/", "NCLERK 20", longName.c_str()}}},
    };
    const std::vector<SampleModel> all = models();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + ": " + c.what);
        auto m = std::find_if(all.begin(), all.end(), [&](const SampleModel& s) { return s.code == c.model; });
        ASSERT_NE(m, all.end());
        writeBytes(path("job.edf"), withEdits(readBytes(m->init), c.edits));
        std::string send, list;
        EXPECT_NE(toSend(*m, path("job.edf"), send, list), VARROW_OK);
        EXPECT_EQ(send.size(), 0u);
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(readBytes(path("listd.tmp")).size(), 0u);
    }
}

// A job whose look-up screens hold every key their records allow (as the
// touch editor completes them on a save), and one with a screen left part
// full: every key pair goes out in block lines that a register frame holds,
// and each comes back as it went.
TEST_F(SampleModels, EveryLookUpKeyComesBackFromTheBlockLines)
{
    for (const SampleModel& m : models()) {
        if (m.classic())
            continue;
        const std::vector<Descriptor> table = readDescriptors(readBytes(m.para));
        const Descriptor* keys = findDescriptor(table, 5107);
        ASSERT_NE(keys, nullptr);
        const std::string sample = readBytes(m.init);
        const Records records = recordsOf(sample);
        ASSERT_FALSE(records.at(5107).empty());
        for (int count : {keys->count, keys->count - 40}) {
            SCOPED_TRACE(std::to_string(m.code) + ": " + std::to_string(count) + " keys");
            // The sample's key pairs, numbered on to count; each key's text names it.
            std::string pairs;
            for (int n = 1; n <= count; ++n) {
                const std::string& position = records.at(5114)[size_t(n - 1) % records.at(5114).size()];
                const std::string& text = records.at(5107)[size_t(n - 1) % records.at(5107).size()];
                char name[24];
                std::snprintf(name, sizeof name, "NKEY %-12d", n);
                std::string t = text.substr(text.find('/') + 1);
                const size_t at = t.find("\tN");
                const size_t end = std::min(t.find('\t', at + 1), t.size());
                t.replace(at + 1, end - at - 1, name);
                pairs += "5114:" + std::to_string(n) + position.substr(position.find('/')) + "\r\n";
                pairs += "5107:" + std::to_string(n) + "/" + t + "\r\n";
            }
            std::string job;
            for (const std::string& line : textLines(sample))
                if (line.rfind("5114:", 0) != 0 && line.rfind("5107:", 0) != 0)
                    job += line + "\r\n";
            job.insert(job.find("5121:"), pairs);
            job += sample.substr(sample.find('\x1a'));
            writeBytes(path("job.edf"), job);
            std::string send, list;
            ASSERT_EQ(toSend(m, path("job.edf"), send, list), VARROW_OK);
            size_t longest = 0;
            for (const std::string& line : textLines(list))
                longest = std::max(longest, line.size());
            EXPECT_LT(longest, 4096u);
            std::string back;
            ASSERT_EQ(toEdf(m, list, back), VARROW_OK);
            const Records sent = recordsOf(job), got = recordsOf(back);
            for (int code : {5114, 5107}) {
                ASSERT_TRUE(got.count(code)) << code;
                EXPECT_EQ(got.at(code).size(), size_t(count)) << code;
                EXPECT_EQ(got.at(code), sent.at(code)) << code;
            }
        }
    }
}

} // namespace
