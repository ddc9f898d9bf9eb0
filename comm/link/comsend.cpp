// TComSend: one command text to a modem, its answer shown for a moment.
#include "comm/link/comsend.h"

#include "comm/link/linkwindow.h"

#include <QPushButton>
#include <QTabWidget>

namespace varrow::link {

// Sends one command text over a port the caller has opened and shows the reply as the second
// status text. Exec builds the window, Prepare gives it Run as its job, and Run does the sending
// and waiting.
TComSend::TComSend(const QString &statusCaption, const QByteArray &commandText, const QString &settingsFile,
                   QObject *parent)
    : TComDiag(settingsFile, parent), CommandText(commandText), StatusCaption(statusCaption)
{
}

void TComSend::Run()
{
    SetStatus2(StatusCaption);
    WaitMilliseconds(10);
    // Bytes left from earlier are dropped so that they are not shown as the answer.
    FrameLength = 0;
    RxCount = 0;
    WriteBytes(CommandText);
    // The full 800 ms pass even when bytes come early, which leaves time for an answer arriving in
    // pieces.
    for (int i = 0; i < 8; ++i)
        WaitMilliseconds(100);
    const QByteArray answer = ReceivedBytes();
    if (answer.size() >= 2) {
        // The unsigned cast below keeps bytes from 128 up, which a signed char would make negative
        // and so blank.
        QByteArray shown = answer;
        for (char &c : shown)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        SetStatus2(QString::fromLocal8Bit(shown));
        WaitMilliseconds(1200);
    }
}

void TComSend::Prepare(LinkWindow &window)
{
    window.DtlBtn->setEnabled(false);
    window.AbtBtn->setEnabled(false);
    window.PageControl1->hide();
    window.setJob([this] {
        try {
            Run();
        } catch (...) {
            // The window closes in every case.
        }
    });
}

int TComSend::Exec(QWidget *parent)
{
    LinkWindow window(this, parent);
    Prepare(window);
    window.exec();
    return Status;
}

} // namespace varrow::link
