#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace torvana {

namespace {

// Links travel as one line of UTF-8.
constexpr char kEndOfLink = '\n';

QString userTag()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return QString::fromLatin1(
        QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

QString SingleInstance::defaultServerName()
{
#ifdef Q_OS_UNIX
    // Qt creates the runtime folder for the user alone (mode 0700), so the socket in
    // it cannot be taken over or reached by another account.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("torvana-links"));
#endif
    return QStringLiteral("torvana-links-") + userTag();
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunning(const QString &link)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    QByteArray message = link.toUtf8();
    // A link never holds a line break; one would end the message early.
    message.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (message.size() >= kMaxMessageBytes)
        message.clear();
    message.append(kEndOfLink);
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_serverName))
        return true;
    // Nobody answered on the socket (forwardToRunning failed), so a file left there
    // belongs to a client that ended without closing it.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName))
            return true;
    }
    qWarning("Torvana: links from later starts cannot be received (%s)", qPrintable(m_server->errorString()));
    return false;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            read(socket);
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // A sender that never finishes its line is cut off.
        QTimer::singleShot(kTimeoutMs * 5, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (socket->property("torvana.done").toBool())
        return;
    QByteArray buffer = socket->property("torvana.buffer").toByteArray();
    buffer.append(socket->readAll());
    const qsizetype end = buffer.indexOf(kEndOfLink);
    if ((end < 0 ? buffer.size() : end) > kMaxMessageBytes) {
        socket->setProperty("torvana.done", true);
        socket->abort();
        return;
    }
    if (end < 0) {
        socket->setProperty("torvana.buffer", buffer);
        return;
    }
    socket->setProperty("torvana.done", true);
    socket->setProperty("torvana.buffer", QByteArray());
    const QString link = QString::fromUtf8(buffer.left(end)).trimmed();
    socket->disconnectFromServer();
    emit linkReceived(link);
}

} // namespace torvana
