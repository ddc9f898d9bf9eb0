// Bytes from the register: chunks fed through an in-memory transport into the
// link's data event (Comm1Data), each complete frame checked (CheckBccMorv,
// CheckBccKelv, the answer checks) and saved as a received report frame (the
// frame savers and the report reformattings) into the data file. The first
// byte picks family, command and sequence number; then each chunk is a length
// byte (1..64 bytes follow) and its bytes.
#include "fuzzcommon.h"
#include "linktransport.h"

#include "comm/jobs/comsteps.h"

#include <QFileInfo>

namespace {

// The reformatting only inserts blanks: the text stays a subsequence of it.
void checkKeepsText(const QByteArray &text, const QByteArray &out)
{
    qsizetype j = 0;
    for (qsizetype i = 0; i < out.size() && j < text.size(); ++i)
        if (out[i] == text[j])
            ++j;
    fuzz::check(j == text.size(), "a report reformatting keeps every byte of the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    using namespace varrow::link;
    fuzz::application();
    std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const uint8_t mode = data.empty() ? 0 : uint8_t(data.front());
    if (!data.empty())
        data.remove_prefix(1);
    const bool kelv = mode & 1;

    varrow::jobs::TComSteps link;
    auto transport = std::make_unique<fuzz::MemoryTransport>();
    fuzz::MemoryTransport *port = transport.get();
    link.setTransport(std::move(transport));
    link.ModelCode = kelv ? 210 : 101;
    link.ConnectType = (!kelv && (mode & 2)) ? 2 : 0;
    link.Command = (mode & 4) ? 'Z' : 'X';
    link.SubCode = (mode & 8) ? (kelv ? 99 : 79) : 1;
    link.SeqNo = uint8_t(mode >> 4);
    const std::string file = fuzz::path("report.txt");
    fuzz::write(file, "");
    link.DataPath = QString::fromStdString(file);
    fuzz::check(link.PortOpen(), "the memory port opens");
    link.Status = 0;

    qint64 saved = 0;
    while (!data.empty()) {
        const size_t n = std::min(data.size() - 1, size_t(uint8_t(data.front()) % 64 + 1));
        const QByteArray chunk = fuzz::bytes(data.substr(1, n));
        data.remove_prefix(1 + n);
        port->feed(chunk);
        checkKeepsText(chunk, varrow::jobs::ReformatReportMorv(chunk, 'X', 79));
        checkKeepsText(chunk, varrow::jobs::ReformatReportKelv(chunk, 'Z', 99));
        if (link.FrameLength == 0) {
            fuzz::check(link.RxCount >= 0 && link.RxCount <= TComDiag::ReadBufferSize, "the receive count stays in the buffer");
            if (link.Status != 0) {   // a frame too long for the buffer: the next attempt starts clean
                link.Status = 0;
                link.Finished = false;
            }
            continue;
        }
        const QByteArray frame = link.Frame();
        (void)CheckBccMorv(frame);
        (void)CheckBccKelv(frame, link.SeqNo);
        (void)CheckAnswerMorv(frame, '1');
        (void)CheckAnswerHobrin(frame, '1');
        (void)CheckAnswerKelv(frame, '1', link.SeqNo);
        (void)BccMorv(frame, nullptr);
        const int r = link.Check_SaveRcvData();
        const qint64 now = QFileInfo(link.DataPath).size();
        fuzz::check(now >= saved, "the data file only grows");
        fuzz::check(r == varrow::jobs::FrameSaved || now == saved, "only a saved frame adds to the data file");
        saved = now;
        link.Status = 0;
        link.Finished = false;
    }
    port->close();   // not PortClose: it waits for a modem line to settle
    fuzz::clear();
    return 0;
}
