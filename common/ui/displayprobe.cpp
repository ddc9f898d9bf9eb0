/*
 * Finds out, before any window is made, whether a display named by the environment can be reached,
 * and puts the reason into words when none can. UnopenableDisplay first settles which platforms
 * are asked for, then runs the X and Wayland probes for those. Each probe makes a real connection
 * and closes it before returning, so nothing is held between calls. An empty text is the go-ahead.
 */
#include "common/ui/displayprobe.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace common::ui {

bool xDisplayOpens()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return false;
    // The connection Qt's X platform would make, authorization included;
    // closed again at once.
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    // xcb_connect reports failure through the connection's error state rather than a null pointer,
    // and a failed connection still has to be released by xcb_disconnect.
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
        // "/run/user/1000" and "wayland-0" give "/run/user/1000/wayland-0".
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The equal case is refused too, which leaves a byte for the closing zero that address{}
    // already put there: with 108 bytes, 107 is the longest path taken.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A socket file whose server has gone still exists, so only a connection tells the two apart.
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

QString UnopenableDisplay(int argc, char **argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The command line overrides QT_QPA_PLATFORM, and the last option given wins. An option with
    // no value after it is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    // "xcb:option=..." and a list of platforms to try ("wayland;xcb") name theirs before the options.
    QByteArrayList names;
    for (const QByteArray &entry : platform.split(';'))
        if (const QByteArray name = entry.split(':').front().trimmed(); !name.isEmpty())
            names << name;
    // With no platform named, either display will do, so both are tried.
    const bool x = names.isEmpty() || names.contains("xcb");
    const bool wayland = names.isEmpty() || names.contains("wayland") || names.contains("wayland-egl");
    // Another platform (offscreen, minimal, vnc, ...) needs no display of these.
    for (const QByteArray &name : names)
        if (name != "xcb" && name != "wayland" && name != "wayland-egl")
            return {};
    // One display that answers is enough; Wayland is tried only when X is not wanted or did not
    // open.
    if ((x && xDisplayOpens()) || (wayland && waylandDisplayAnswers()))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    QStringList why;
    if (x && !display.isEmpty())
        why << QStringLiteral("the X display \"%1\" (DISPLAY) cannot be opened").arg(QString::fromLocal8Bit(display));
    if (wayland && !waylandDisplay.isEmpty())
        why << QStringLiteral("the Wayland display \"%1\" (WAYLAND_DISPLAY) does not answer")
                   .arg(QString::fromLocal8Bit(waylandDisplay));
    // Still empty here means that no wanted variable is set, as each one set has added its line
    // above.
    if (why.isEmpty())
        return x && wayland ? QStringLiteral("no display is named: neither DISPLAY nor WAYLAND_DISPLAY is set")
               : x          ? QStringLiteral("no X display is named: DISPLAY is not set")
                            : QStringLiteral("no Wayland display is named: WAYLAND_DISPLAY is not set");
    return why.join(QStringLiteral(", and "));
}

} // namespace common::ui
