// A screen reader's client in a process of its own: it joins the
// accessibility bus at the address it is given and walks the objects of
// every program on it depth-first, as a reader exploring a window does: for
// each object its number of children, then each child by its index, with the
// child's name and role read. It stops after the given number of objects and
// prints how many it met and how many of them were cells.
//
//   readerwalk <accessibility bus address> <most objects>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Object = QPair<QString, QString>;   // bus name, path

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kInFlight = 64;         // calls sent before their answers are read

QDBusMessage call(const Object &o, const QString &interface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(o.first, o.second, interface, method);
    m.setArguments(args);
    return m;
}

QVariant property(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

Object objectOf(const QVariant &v)
{
    Object o;
    const auto arg = v.value<QDBusArgument>();
    arg.beginStructure();
    QDBusObjectPath path;
    arg >> o.first >> path;
    arg.endStructure();
    o.second = path.path();
    return o;
}

QList<Object> objectsOf(const QVariant &v)
{
    QList<Object> out;
    const auto arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        Object o;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> o.first >> path;
        arg.endStructure();
        o.second = path.path();
        out << o;
    }
    arg.endArray();
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: readerwalk <accessibility bus address> <most objects>\n");
        return 2;
    }
    const long most = std::atol(argv[2]);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("walk"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    const Object root{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
    const QDBusMessage programs = bus.call(call(root, kAccessible, QStringLiteral("GetChildren")));
    if (programs.type() != QDBusMessage::ReplyMessage || programs.arguments().isEmpty()) {
        std::fprintf(stderr, "the registry named no program\n");
        return 1;
    }
    std::vector<Object> stack;
    const QList<Object> apps = objectsOf(programs.arguments().first());
    for (auto it = apps.rbegin(); it != apps.rend(); ++it)
        stack.push_back(*it);
    long met = 0, cells = 0;
    while (!stack.empty() && met < most) {
        const Object o = stack.back();
        stack.pop_back();
        ++met;
        const QDBusMessage count = bus.call(
            call(o, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("ChildCount")}), QDBus::Block,
            30000);
        const int children = property(count).toInt();
        // The children by index (their calls sent together, as a reader's
        // bridge queues them), each one's name and role read.
        std::vector<Object> found;
        for (int first = 0; first < children && met + long(found.size()) < most; first += kInFlight) {
            const std::size_t before = found.size();
            std::vector<QDBusPendingCall> asked;
            for (int i = first; i < std::min(children, first + kInFlight); ++i)
                asked.push_back(bus.asyncCall(call(o, kAccessible, QStringLiteral("GetChildAtIndex"), {i})));
            for (QDBusPendingCall &c : asked) {
                c.waitForFinished();
                const QDBusMessage reply = c.reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    found.push_back(objectOf(reply.arguments().first()));
            }
            std::vector<QDBusPendingCall> read;
            for (std::size_t i = before; i < found.size(); ++i) {
                read.push_back(bus.asyncCall(
                    call(found[i], kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")})));
                read.push_back(bus.asyncCall(call(found[i], kAccessible, QStringLiteral("GetRoleName"))));
            }
            for (std::size_t i = 1; i < read.size(); i += 2) {
                read[i - 1].waitForFinished();
                read[i].waitForFinished();
                const QDBusMessage role = read[i].reply();
                if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty() &&
                    role.arguments().first().toString() == QLatin1String("cell"))
                    ++cells;
            }
        }
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            stack.push_back(*it);
    }
    std::printf("%ld objects, %ld cells\n", met, cells);
    return 0;
}
