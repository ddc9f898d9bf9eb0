// Every bundled sample sent to the simulated register and received back
// through the exports: what the send carries comes back as the job held it.
#include "jobsfixture.h"

#include "../samples/registerimage.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace regjobs;

namespace {

// Record lines by record code, in file order.
using SampleRecords = std::map<int, std::vector<std::string>>;

SampleRecords sampleRecordsOf(const QByteArray &edf)
{
    SampleRecords out;
    for (const std::string &line : samples::textLines(edf.toStdString()))
        out[std::atoi(line.c_str())].push_back(line);
    return out;
}

// The field of letter in each line of code emptied, or dropped (a field the
// job keeps empty or leaves out and the register fills: a PLU's stock, which
// a receive over a job then finishes as the job keeps it).
void emptyField(SampleRecords &records, int code, char letter, bool drop)
{
    for (std::string &line : records[code]) {
        const size_t at = line.find(std::string("\t") + letter);
        if (at == std::string::npos)
            continue;
        const size_t end = std::min(line.find('\t', at + 1), line.size());
        if (drop)
            line.erase(at, end - at);
        else
            line.erase(at + 2, end - at - 2);
    }
}

class SamplesRoundTrip : public RegisterJobTest {
protected:
    QByteArray sampleJob(int model) const
    {
        const QString name = (model >= 200 ? QStringLiteral("InitData/ORVK") : QStringLiteral("InitData/ORV"))
                             + QString::number(model) + QStringLiteral(".EDF");
        return readAll(lib.filePath(name));
    }
    QByteArray descriptors(int model) const
    {
        const QString name = (model >= 200 ? QStringLiteral("para/ORVK") : QStringLiteral("para/ORV"))
                             + QString::number(model) + QStringLiteral(".PAM");
        return readAll(lib.filePath(name));
    }
    // What a classic register's memory holds after the lines it was sent,
    // as its preset receive gives it (the register's own RAM option set).
    QByteArray classicMemory(int model, const QByteArray &received, const SampleRecords &job) const
    {
        const std::vector<samples::Descriptor> table = samples::readDescriptors(descriptors(model).toStdString());
        samples::ClassicRegister reg(model, table);
        std::string send, list;
        for (const std::string &line : samples::textLines(received.toStdString()))
            (line.rfind(':', 0) == 0 ? send : list) += line + "\r\n";
        reg.loadListFile(list);
        reg.loadSendFile(send);
        EXPECT_TRUE(reg.refused().empty()) << reg.refused().front();
        const std::string option = job.at(9901).front().substr(7);
        const samples::Descriptor *ident = samples::findDescriptor(table, 9901);
        if (ident) {
            std::string layout = ident->layout;
            for (size_t at = 0; at < layout.size();) {
                const size_t colon = std::min(layout.find(':', at), layout.size());
                const std::string item = layout.substr(at, colon - at);
                const size_t u = item.find('_');
                if (u != std::string::npos && item.substr(u + 1) == option)
                    reg.setIdentification(uint32_t(std::stoul(item.substr(0, u))));
                at = colon + 1;
            }
        }
        return QByteArray::fromStdString(reg.dataLines());
    }
};

// Each sample goes out with a put and comes back with a get: every record kind
// the send carries comes back line for line; the kinds the send names as not
// carried are the only ones missing. (Large samples: the register gives every
// PLU its stock, which the job keeps empty, and the tare table in the tagged
// form of a list record.)
TEST_F(SamplesRoundTrip, EverySampleComesBackFromTheRegister)
{
    struct Case {
        int model;
        const char *family;
        std::set<int> notCarried;
    };
    // (424 and 425 come back: the receive reads them as the cleared register
    // holds them, which is what the samples hold.)
    const std::set<int> classicNotCarried = {415, 417, 708, 901, 902};
    const Case cases[] = {{101, "morv", classicNotCarried},
                          {150, "morv", classicNotCarried},
                          {203, "kelv", {5123, 7003, 8002}},
                          {210, "kelv", {5123, 7003, 8002}},
                          {220, "kelv", {5123, 7003, 8002}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const QByteArray job = sampleJob(c.model);
        ASSERT_FALSE(job.isEmpty());
        writeAll(path("job.edf"), job);
        startRegister({"--family", c.family});
        ASSERT_EQ(ecr_Put_Preset(1, c.model, arg("job.edf"), settings(), 0), VARROW_OK);
        const QByteArray received = sim->storeFile("received.txt");
        ASSERT_FALSE(received.isEmpty());

        const SampleRecords sent = sampleRecordsOf(job);
        const bool classic = QByteArray(c.family) == "morv";
        startRegister({"--family", c.family});
        sim->putStoreFile("data.txt", classic ? classicMemory(c.model, received, sent) : received);
        ASSERT_EQ(ecr_Get_Preset(1, c.model, 9999, arg("got.edf"), settings(), 0), VARROW_OK);

        SampleRecords back = sampleRecordsOf(readAll(path("got.edf")));
        emptyField(back, 9001, 'S', true);
        if (!classic) {
            emptyField(back, 9010, 'S', false);
            for (std::string &line : back[610])
                if (line.find("/L") != std::string::npos && line.find('\t') == std::string::npos)
                    line.erase(line.find("/L") + 1, 1);
        }
        std::set<int> missing;
        for (const auto &[code, lines] : sent) {
            auto it = back.find(code);
            if (it == back.end() || it->second.empty()) {
                missing.insert(code);
                continue;
            }
            EXPECT_EQ(it->second.size(), lines.size()) << "record " << code;
            for (size_t i = 0; i < std::min(lines.size(), it->second.size()); ++i)
                EXPECT_EQ(it->second[i], lines[i]) << "record " << code;
        }
        EXPECT_EQ(missing, c.notCarried);
    }
}

} // namespace
