// accessible-names: prints every accessible object of the applications on the desktop's
// accessibility bus (AT-SPI), one a line: its name, a tab, its description. The acceptance
// run reads what the viewer's labels show through it.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTextStream>

#include <cstdio>

namespace {

struct Reference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(Reference)
Q_DECLARE_METATYPE(QList<Reference>)

namespace {

const char* const kAccessible = "org.a11y.atspi.Accessible";
constexpr int kMaxDepth = 60;

QString Property(const QDBusConnection& bus, const Reference& at, const char* name)
{
    QDBusInterface properties(at.service, at.path.path(), "org.freedesktop.DBus.Properties", bus);
    const QDBusReply<QDBusVariant> reply = properties.call("Get", kAccessible, name);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

void Walk(const QDBusConnection& bus, const Reference& at, int depth, QTextStream& out)
{
    if (depth > kMaxDepth)
        return;
    out << Property(bus, at, "Name").simplified() << '\t' << Property(bus, at, "Description").simplified() << '\n';
    QDBusInterface accessible(at.service, at.path.path(), kAccessible, bus);
    const QDBusReply<QList<Reference>> children = accessible.call("GetChildren");
    if (!children.isValid())
        return;
    for (const Reference& child : children.value())
        Walk(bus, child, depth + 1, out);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call("GetAddress");
    if (!address.isValid()) {
        std::fprintf(stderr, "no accessibility bus: %s\n", qPrintable(address.error().message()));
        return 2;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(address.value(), "a11y");
    if (!bus.isConnected()) {
        std::fprintf(stderr, "cannot connect to the accessibility bus\n");
        return 2;
    }
    QTextStream out(stdout);
    Walk(bus, {"org.a11y.atspi.Registry", QDBusObjectPath("/org/a11y/atspi/accessible/root")}, 0, out);
    return 0;
}
