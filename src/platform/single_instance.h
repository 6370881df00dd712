#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace torvana {

// Keeps one client per user. The first start listens on a local socket; a later start
// hands its link (or an empty text, to bring the window forward) to it and exits.
// The socket lives in the user's private runtime folder and accepts only the user's
// own processes, so no other account can listen in place of the client or send it
// links.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // A link is a short address; anything longer is not one and is dropped.
    static constexpr int kMaxMessageBytes = 16 * 1024;
    static constexpr int kTimeoutMs = 2000;

    // The socket of the current user.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    QString serverName() const { return m_serverName; }

    // Hands the link to the running client; true when one took it. Runs before the
    // client's event loop, so it waits on the socket directly (at most kTimeoutMs).
    bool forwardToRunning(const QString &link);
    // Makes this process the running client; false when the socket cannot be opened.
    bool listen();
    bool isListening() const;

signals:
    // A later start sent a link; empty when it only asked for the window.
    void linkReceived(const QString &link);

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};

} // namespace torvana
