/*
 * Checks how a later start of the program hands its link to the one already running over a local
 * socket. The running side listens and emits a signal for each link, while the later side forwards
 * its link and learns from the return value whether anybody took it. Both live in one process
 * here, so the signal arrives only once the event loop runs. All tests use the same path in a
 * temporary folder, and it is cleared after each one.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace torvana;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_socket = m_folder.filePath(QStringLiteral("links")); }
    // Because the path is the same every time, a socket file left by one test would otherwise meet
    // the next.
    void cleanup() { QFile::remove(m_socket); }

    void nothingRunsNothingTakesTheLink();
    void linkArrivesWhole_data();
    void linkArrivesWhole();
    void oversizedMessageIsDropped();
    void socketLeftByACrashIsTakenOver();
    void socketIsTheUsersAlone();

private:
    QTemporaryDir m_folder;
    QString m_socket;
};

void TestSingleInstance::nothingRunsNothingTakesTheLink()
{
    SingleInstance later(m_socket);
    QVERIFY(!later.forwardToRunning(QStringLiteral("torvana://dashboard")));
}

void TestSingleInstance::linkArrivesWhole_data()
{
    // The sent and the received text differ only in the row with the line break.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("received");
    QTest::newRow("app link") << "torvana://dashboard/kunden/5"
                              << "torvana://dashboard/kunden/5";
    QTest::newRow("umlauts") << "/dashboard/kunden#Müller"
                             << "/dashboard/kunden#Müller";
    // An empty link still gets through and gives one signal with an empty text.
    QTest::newRow("only the window") << ""
                                     << "";
    // A line break cannot split one link into two.
    QTest::newRow("line break") << "/dashboard\n/login/qr#x"
                                << "/dashboard/login/qr#x";
}

void TestSingleInstance::linkArrivesWhole()
{
    QFETCH(QString, link);
    QFETCH(QString, received);
    SingleInstance running(m_socket);
    QVERIFY(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);

    SingleInstance later(m_socket);
    QVERIFY(later.forwardToRunning(link));

    QTRY_COMPARE(links.count(), 1);
    QCOMPARE(links.first().first().toString(), received);
    // Waits a little longer so that a second signal for the same link would be counted.
    QTest::qWait(20);
    QCOMPARE(links.count(), 1);
}

void TestSingleInstance::oversizedMessageIsDropped()
{
    SingleInstance running(m_socket);
    QVERIFY(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);

    // A raw socket is used to send bytes that no SingleInstance has prepared or limited.
    QLocalSocket flood;
    flood.connectToServer(m_socket);
    QVERIFY(flood.waitForConnected(1000));
    // 100 bytes over the limit, followed by a line break, so the message is complete and only its
    // length can be the reason for dropping it.
    flood.write(QByteArray(SingleInstance::kMaxMessageBytes + 100, 'a'));
    flood.write("\n");
    QVERIFY(flood.waitForBytesWritten(1000));
    // The listener hangs up on this sender and emits nothing, but goes on serving others.
    QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(links.count(), 0);

    // The next start is heard as usual.
    SingleInstance later(m_socket);
    QVERIFY(later.forwardToRunning(QStringLiteral("/dashboard")));
    QTRY_COMPARE(links.count(), 1);
}

void TestSingleInstance::socketLeftByACrashIsTakenOver()
{
    // A socket file nobody listens on, as a client that crashed leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    // Zeroed first, so the copied path is followed by a null byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_socket);
    // The path field of a local socket address is a short fixed array, so a long temporary folder
    // must stop the test before the copy.
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the socket file, and closing the descriptor does not remove it. That leaves a
    // file behind which nobody answers.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(m_socket));

    SingleInstance later(m_socket);
    // The file alone does not count as a running program: the connection is refused and the call
    // returns false.
    QVERIFY(!later.forwardToRunning(QStringLiteral("/dashboard")));
    SingleInstance running(m_socket);
    // Has to clear the dead file first, since a path that exists cannot be bound again. The same
    // forwarding object then succeeds where it failed before.
    QVERIFY(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QVERIFY(later.forwardToRunning(QStringLiteral("/dashboard")));
    QTRY_COMPARE(links.count(), 1);
}

void TestSingleInstance::socketIsTheUsersAlone()
{
    SingleInstance running(m_socket);
    QVERIFY(running.listen());
    // All rights of the group and of others; the owner's rights are left out because they are not
    // what is compared.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(m_socket).permissions() & others, QFileDevice::Permissions());

    // The real socket sits in a folder that only the user can enter.
    const QFileInfo folder(QFileInfo(SingleInstance::defaultServerName()).absolutePath());
    QVERIFY(folder.isDir());
    QCOMPARE(folder.ownerId(), ::getuid());
    QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
