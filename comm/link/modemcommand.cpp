// The modem setup send of the modem settings dialog: one command through the port
// of the settings file, shown in the link's send window.
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/link/comsend.h"
#include "comm/link/linkwindow.h"

namespace varrow {

int32_t sendModemCommand(const QByteArray &command, const QString &settingsPath, const QString &caption)
{
    link::TComSend send(caption, command, settingsPath);
    if (!send.PortOpen())
        return send.Status;
    try {
        link::LinkWindow window(&send);
        send.Prepare(window);
        execOwned(window);
    } catch (...) {
        // The port is closed below in every case.
    }
    send.PortClose();
    return send.Status;
}

} // namespace varrow
