#include "core/api_error.h"
#include "core/app_controller.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/qr_login_page.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/readable_texts.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kRedeem = QStringLiteral("/api/auth/qr-login/redeem");
const QString kQrToken = QStringLiteral("qrTOKEN_0123456789-abcdefghijklmnopqrstuv");

QJsonObject qrSignInAnswer()
{
    return QJsonObject{{"token", "session-qr"}, {"user", ControllerRig::defaultUser()}};
}

// A window with a navigator whose first page stands for the start; the QR page is
// pushed above it as the router does for a link.
struct QrScreen
{
    explicit QrScreen(AppController &controller, QSize size = {480, 720}, bool recordNavigation = true)
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->resetTo(new QWidget);
        page = new QrLoginPage(controller, kQrToken);
        if (recordNavigation)
            page->setNavigate([this](const QString &path) { paths.append(path); });
        navigator->push(page);
        window.show();
    }

    QString shownMessage() const
    {
        return page->errorBox() ? page->errorBox()->messageLabel()->text() : QString();
    }

    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<QrLoginPage> page;
    QStringList paths;
};

} // namespace

class QrLoginPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }

    void redeemsAtOnceAndGoesToTheStart()
    {
        ControllerRig rig;
        rig.service.on("POST", kRedeem, StandInService::json(qrSignInAnswer()).held());
        QrScreen screen(*rig.controller, {480, 720}, false);

        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(screen.page->progressView()->isVisible());
        auto *text = screen.page->findChild<TextLabel *>(QStringLiteral("qr-login-progress-text"));
        QCOMPARE(text->text(), QStringLiteral("Du wirst angemeldet …"));
        QVERIFY(!screen.page->errorCard());

        const auto sent = rig.service.requests("POST", kRedeem);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().toObject(), (QJsonObject{{"token", kQrToken}}));
        QVERIFY(!sent.first().hasHeader("Authorization"));

        rig.service.release();
        // Without a navigation of its own the page returns to the navigator's first page.
        QTRY_COMPARE(screen.navigator->depth(), 1);
        QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-qr")));
        QCOMPARE(rig.count("POST", kRedeem), 1);
        QTRY_VERIFY(!screen.page);
    }

    void refusalsShowTheirReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString invalid = QrLoginPage::kInvalidCode;
        QTest::newRow("400") << 400 << "Token unbekannt." << invalid;
        QTest::newRow("404") << 404 << "Not found" << invalid;
        QTest::newRow("401") << 401 << "Unauthorized" << invalid;
        QTest::newRow("410") << 410 << "Der QR-Code wurde bereits verwendet." << invalid;
        QTest::newRow("429") << 429 << "Zu viele Anmeldeversuche. Warte kurz."
                             << "Zu viele Anmeldeversuche. Warte kurz.";
        QTest::newRow("500") << 500 << "Interner Fehler."
                             << "Interner Fehler.";
        QTest::newRow("503") << 503 << "Wartungsarbeiten bis 22 Uhr."
                             << "Wartungsarbeiten bis 22 Uhr.";
        // A sign-in answer without a session token is no sign-in.
        QTest::newRow("answer without token") << 200 << QString() << invalid;
        QTest::newRow("markup stays text") << 503 << "Wartung <b>bis 22 Uhr</b>"
                                           << "Wartung <b>bis 22 Uhr</b>";
        // A gateway's error page is no message.
        QTest::newRow("HTML page") << 502 << "<html><body><h1>502 Bad Gateway</h1></body></html>"
                                   << "Anfrage fehlgeschlagen.";
    }

    void refusalsShowTheirReason()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ControllerRig rig;
        rig.service.on("POST", kRedeem,
                       status == 200
                           ? StandInService::json(QJsonObject{{"user", ControllerRig::defaultUser()}})
                           : StandInService::error(status, QJsonObject{{"message", message}}));
        QrScreen screen(*rig.controller);

        QTRY_VERIFY(screen.page->errorCard());
        QCOMPARE(screen.page->errorText(), std::optional<QString>(shown));
        QCOMPARE(screen.page->errorCard()->titleLabel()->text(), QStringLiteral("Anmeldung nicht möglich"));
        QTRY_VERIFY(screen.page->errorCard()->isVisible());
        QCOMPARE(screen.page->errorBox()->titleLabel()->text(), QStringLiteral("QR-Code"));
        QCOMPARE(screen.shownMessage(), shown);
        QCOMPARE(screen.page->errorBox()->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(screen.page->errorBox()->accessibleName(), QStringLiteral("Fehler: ") + shown);
        QVERIFY(!screen.page->progressView());
        QVERIFY(!rig.controller->token());
        QVERIFY(screen.paths.isEmpty());
        QVERIFY(!torvana::test::readableTexts(&screen.window).join('\n').contains(kQrToken));

        // The page never tries again by itself; the only way on is the start page.
        QTest::qWait(50);
        QCOMPARE(rig.count("POST", kRedeem), 1);
        QPushButton *start = screen.page->startPageButton();
        QCOMPARE(start->text(), QStringLiteral("Zur Torvana-Startseite"));
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(screen.paths, QStringList{QStringLiteral("/")});
        QCOMPARE(rig.count("POST", kRedeem), 1);
    }

    void droppedConnectionShowsTheFailureText()
    {
        ControllerRig rig;
        rig.service.on("POST", kRedeem, StandInService::dropped());
        // What the client reports for a dropped connection, through the same pipeline.
        const auto expected = awaitError<TransportError>(rig.controller->request(
            QStringLiteral("POST"), kRedeem, RequestOptions().unauthenticated().withBody(QJsonObject{})));
        QVERIFY(expected);
        QVERIFY(!expected->message().trimmed().isEmpty());

        QrScreen screen(*rig.controller);
        QTRY_VERIFY(screen.page->errorBox());
        QCOMPARE(screen.shownMessage(), expected->message());
        QVERIFY(screen.shownMessage() != QrLoginPage::kInvalidCode);
        QCOMPARE(screen.page->errorBox()->titleLabel()->text(), QStringLiteral("QR-Code"));
        QVERIFY(screen.paths.isEmpty());
    }

    void closingThePageWhileSigningInIsHarmless()
    {
        ControllerRig rig;
        rig.service.on("POST", kRedeem, StandInService::json(qrSignInAnswer()).held());
        QrScreen screen(*rig.controller);
        QTRY_COMPARE(rig.service.heldCount(), 1);
        screen.navigator->pop();
        QTRY_VERIFY(!screen.page);

        rig.service.release();
        // The session is still taken; only the closed page stays out of it.
        QTRY_COMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("session-qr")));
        QTest::qWait(20);
        QVERIFY(screen.paths.isEmpty());
        QCOMPARE(screen.navigator->depth(), 1);
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("qr_login_desktop");
        QTest::newRow("handset") << QSize(390, 844) << QStringLiteral("qr_login_handset");
    }

    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        ControllerRig rig;
        rig.service.on("POST", kRedeem,
                       StandInService::error(404, QJsonObject{{"message", "Not found"}}).held());
        QrScreen screen(*rig.controller, size);
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        QTRY_COMPARE(rig.service.heldCount(), 1);
        saveScreenshot(&screen.window, name + QStringLiteral("_progress"));

        rig.service.release();
        QTRY_VERIFY(screen.page->errorCard());
        QTest::qWait(20);
        // The card is never wider than the content column and sits inside the window.
        QVERIFY(screen.page->errorCard()->width() <= 560);
        const QRect card(screen.page->errorCard()->mapTo(&screen.window, QPoint()),
                         screen.page->errorCard()->size());
        QVERIFY(screen.window.rect().contains(card));
        saveScreenshot(&screen.window, name + QStringLiteral("_error"));
    }
};

QTEST_MAIN(QrLoginPageTest)
#include "tst_qr_login_page.moc"
