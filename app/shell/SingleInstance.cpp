#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr int kWaitMs = 3000;
constexpr qint64 kMaxMessage = 1 << 20;

// Only letters, digits, "-" and "_" of a display name such as ":0" or "wayland-0".
QString Sanitized(const QString& display)
{
    QString name;
    for (const QChar c : display)
        name += c.isLetterOrNumber() || c == '-' || c == '_' ? c : QChar('_');
    return name;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            receive(socket);
    });
}

QString SingleInstance::ServerName()
{
    const QString display = Sanitized(qEnvironmentVariable("WAYLAND_DISPLAY", qEnvironmentVariable("DISPLAY")));
    const QString name = "solvane-ofd-reader-" + display;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + "/" + name;
    return name + "-" + QString::number(::getuid());
}

bool SingleInstance::HandOver(const QStringList& files)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kWaitMs))
        return false;
    QByteArray message = QByteArray::number(files.size()) + '\n';
    for (const QString& file : files)
        message += file.toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    // The running viewer answers once it has read everything.
    return socket.waitForReadyRead(kWaitMs) && socket.readAll().startsWith("ok");
}

bool SingleInstance::listen()
{
    if (m_server->listen(ServerName()))
        return true;
    // A socket left behind by a viewer that did not end normally: nothing answered on it.
    QLocalServer::removeServer(ServerName());
    return m_server->listen(ServerName());
}

// The files come as lines, the number of them first.
void SingleInstance::receive(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->bytesAvailable() > kMaxMessage) {
            socket->abort();
            return;
        }
        const QList<QByteArray> lines = socket->peek(kMaxMessage).split('\n');
        bool counted = false;
        const int count = lines.first().toInt(&counted);
        // The last piece is what follows the last line break: complete once it is empty.
        if (!counted || count < 0 || lines.size() < count + 2)
            return;
        socket->readAll();
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files.append(QString::fromUtf8(lines[i]));
        socket->write("ok\n");
        socket->flush();
        emit filesReceived(files);
    });
}
