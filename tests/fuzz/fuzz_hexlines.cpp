// Hex line files the library sends: a RAM image as ecr_Put_RamData sends it
// (its lines with the bank byte rewritten, in data frames to a register that
// acknowledges every frame), and the ".s24" S-record file of a flash update in
// both conversions. The first byte picks the reader: bit 0 the ".s24" file,
// bit 1 the network adapter instead of the direct line.
#include "fuzzcommon.h"
#include "linktransport.h"

#include "comm/convert/flashconv.h"
#include "comm/jobs/comsteps.h"
#include "common/filelayer.h"

#include <QFileInfo>

namespace {

void ramImage(std::string_view data, bool adapter)
{
    using namespace varrow::link;
    const std::string file = fuzz::path("image.ram");
    fuzz::write(file, data);
    std::vector<std::string> lines;
    common::ReadTextLines(QString::fromStdString(file), lines);
    for (const std::string &line : lines) {
        const QByteArray bytes = QByteArray::fromStdString(line);
        for (int direction : {1, 2})
            fuzz::check(ModBankMorv(bytes, direction).size() == bytes.size(), "the bank byte is rewritten in place");
        const QByteArray sent = ModBankMorv(bytes, 1);
        fuzz::check(ModBankMorv(ModBankMorv(sent, 2), 1) == sent, "a received line sent again is the line sent");
        (void)ModHexHobrin(bytes, 1);
    }

    varrow::jobs::TComSteps link;
    auto transport = std::make_unique<fuzz::MemoryTransport>();
    fuzz::MemoryTransport *port = transport.get();
    port->answer = [adapter](const QByteArray &) { return adapter ? MakeAckHobrin(1) : MakeAckMorv(1); };
    link.setTransport(std::move(transport));
    link.ModelCode = 101;
    link.ConnectType = adapter ? 2 : 0;
    link.Command = 'S';
    link.SubCode = 99;
    link.DataPath = QString::fromStdString(file);
    fuzz::check(link.PortOpen(), "the memory port opens");
    link.Status = 0;
    link.SendDataFile();
    fuzz::check(link.Status == 0, "every frame the register acknowledged is sent");
    // The RAM data send reads the text up to a 0x1A byte.
    std::vector<std::string> sentLines;
    common::ReadTextLines(QString::fromStdString(file), sentLines, common::LineEnd::StopAtCtrlZ);
    bool anyLine = false;
    for (const std::string &line : sentLines)
        anyLine = anyLine || !line.empty();
    fuzz::check(!anyLine || port->writes > 0, "a file with lines is sent");
    port->close();   // not PortClose: it waits for a modem line to settle
}

void s24(std::string_view data)
{
    using namespace varrow::convert;
    const std::string in = fuzz::path("rom.s24");
    fuzz::write(in, data);
    const std::string image = fuzz::path("rom.bin");
    if (convertS24ToImage(in, image) == FlashOk)
        fuzz::check(QFileInfo(QString::fromStdString(image)).size() % 2 == 0, "an image has an even length");
    uint16_t sum = 0;
    const int rc = convertS24ToPrb(in, fuzz::path("rom.prb"), &sum);
    fuzz::check(rc == FlashOk || rc == FlashBadRecord || rc == FlashInputMissing, "a flash result code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    fuzz::application();
    std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const uint8_t mode = data.empty() ? 0 : uint8_t(data.front());
    if (!data.empty())
        data.remove_prefix(1);
    if (mode & 1)
        s24(data);
    else
        ramImage(data, mode & 2);
    fuzz::clear();
    return 0;
}
