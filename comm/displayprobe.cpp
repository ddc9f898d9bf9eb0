/*
 * Tests each display by making a real connection and closing it at once. Neither check needs an
 * application object, so both can run before one is made. An unset or empty variable counts as no
 * display.
 */
#include "comm/displayprobe.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace varrow {

bool xDisplayOpens()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return false;
    // The connection Qt's X platform would make, authorization included;
    // closed again at once.
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    // xcb_connect hands back an object even when connecting failed, so the error state decides,
    // and a failed connection must be released with xcb_disconnect as well.
    const bool opens = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return opens;
}

bool waylandDisplayAnswers()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    // A relative name lives in the user's runtime folder.
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that exactly fills sun_path is refused too, because the zeroed structure must keep a
    // zero after it to end the name.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

} // namespace varrow
