#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One viewer per user and display: the first launch listens on a local socket named from the
// user and the display; a later launch hands its files to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The socket's name: in the user's runtime folder when there is one, else named with the
    // user id; the display (X11 or Wayland) in the name in either case.
    static QString ServerName();
    // True when a running viewer took the files (absolute paths); false when none answers.
    static bool HandOver(const QStringList& files);
    // Starts listening; false when the socket cannot be made (the viewer then runs alone).
    bool listen();

signals:
    // Files a later launch handed over, maybe none (it was started without files).
    void filesReceived(const QStringList& files);

private:
    void receive(QLocalSocket* socket);

    QLocalServer* m_server;
};
