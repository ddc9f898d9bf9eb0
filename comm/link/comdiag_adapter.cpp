// The connection check of a network adapter that serves several classic registers.
#include "comm/link/comdiag.h"

#include "common/texttable.h"

namespace varrow::link {

// Asks a network adapter whether its line is free. HobrinConnectCheck sends an enquiry carrying
// the adapter number, gathers the reply frames and lets adapterAnswer turn the joined text into an
// outcome for Status. Silence leads to another try, while a recognised answer ends the check at
// once. The waits come from one static set of timings that every link shares.
AdapterTimings &adapterTimings()
{
    static AdapterTimings timings;
    return timings;
}

namespace {

constexpr int kNoAnswer = 10;
constexpr int kBusy = 11;
constexpr int kRefused = 12;

// The outcome an answer text gives, or -1 while it says nothing yet.
int adapterAnswer(const QByteArray &answer)
{
    // Refusal is tested first, so it wins when the gathered text also holds a busy or ready mark.
    if (answer.contains(QByteArray() + EOT + '!') || answer.contains(QByteArray() + DLE + '0'))
        return kRefused;
    if (answer.contains(QByteArray() + EOT + '"'))
        return kBusy;
    if (answer.contains(QByteArray() + EOT + '#'))
        return status::Ok;
    return -1;
}

} // namespace

bool TComDiag::HobrinConnectCheck()
{
    if (IsLargeRegister(ModelCode) || ConnectType != 2)
        return true;
    const AdapterTimings &t = adapterTimings();
    ShowAnimation(0);
    SetStatus2(common::FormText(1, 3, 41));
    // Adapter 5 gives EOT, 05, ENQ.
    const QByteArray frame = QByteArray(1, EOT) + QByteArray::number(AdapterNo).rightJustified(2, '0') + ENQ;

    for (int attempt = 0; attempt < Tries; ++attempt) {
        ClearStatus();
        if (Status == status::Abort)
            return false;
        FrameLength = 0;
        RxCount = 0;
        ProcessMessages();
        TimedOut = false;
        // A status set during the wait also ends it with true, so false means only that
        // clear-to-send stayed off; that ends the check without another try.
        const bool clear = WaitUntil([this] { return Status != 0 || ClearToSend(); }, t.ctsTimeout, 10);
        if (Status == 0 && !clear)
            Status = kNoAnswer;
        if (Status != 0)
            return false;
        QByteArray answer;
        WriteBytes(frame);
        for (int poll = 0; poll < t.polls; ++poll) {
            WaitUntil([this] { return Status == status::Abort || FrameLength > 1; }, t.pollInterval);
            if (Status == status::Abort)
                return false;
            if (FrameLength > 1) {
                // Frames are joined across polls, so a two-byte mark split between two frames is
                // still found.
                answer += Frame();
                FrameLength = 0;
                const int outcome = adapterAnswer(answer);
                if (outcome >= 0) {
                    Status = outcome;
                    if (Status != 0)
                        return false;
                    WaitMilliseconds(t.readyPause);
                    return true;
                }
            }
        }
    }
    Status = kNoAnswer;
    return false;
}

} // namespace varrow::link
