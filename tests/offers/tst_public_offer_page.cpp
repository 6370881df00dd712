#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_files.h"
#include "kit/app_text_field.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "offers/public_offer_rules.h"
#include "offers/public_offer_status_page.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kPublicToken = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString kPublicPath = QStringLiteral("/api/offers/status/") + kPublicToken;
const QSize kPublicDesktop(1100, 1000);

QString redLogo()
{
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(QColor(0x14, 0x63, 0xFF));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A sent offer of 10 March 2026, valid for five more days, with two lines at 20 %.
QJsonObject publicOffer(const QString &status = "SENT", bool decisionAllowed = true)
{
    return QJsonObject{{"offerNumber", "AN-2026-014"},
                       {"customerName", " Bäckerei Mayr "},
                       {"companyName", "Tischlerei Holz GmbH"},
                       {"currency", "EUR"},
                       {"grossAmount", 2280.0},
                       {"netAmount", 1900.0},
                       {"taxAmount", 380.0},
                       {"validUntil", "2026-03-15"},
                       {"offerDate", "2026-03-01"},
                       {"updatedAt", "2026-03-02T10:00:00Z"},
                       {"bindingType", "BINDING"},
                       {"notes", "Anfahrt ist <b>inklusive</b>.\n• Montage am Vormittag"},
                       {"effectiveStatus", status},
                       {"status", status},
                       {"decisionAllowed", decisionAllowed},
                       {"lines", QJsonArray{QJsonObject{{"position", 1},
                                                        {"description", "Montage Küchenzeile"},
                                                        {"quantity", 12.5},
                                                        {"unitType", "HOUR"},
                                                        {"unitLabel", "Stunden"},
                                                        {"unitPrice", 80},
                                                        {"netAmount", 1000},
                                                        {"taxRatePercent", 20},
                                                        {"serviceDate", "2026-03-20"},
                                                        {"serviceDetails", "Aufbau und Anschluss"}},
                                            QJsonObject{{"description", "Arbeitsplatte Eiche"},
                                                        {"quantity", 1},
                                                        {"unitType", "PIECE"},
                                                        {"unitLabel", "Stück"},
                                                        {"unitPrice", 900},
                                                        {"netAmount", QJsonValue::Null},
                                                        {"taxRatePercent", 20}}}}};
}

struct PublicOfferRig : ShellWindowRig
{
    PublicOfferRig()
    {
        applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        rig.service.on("GET", "/api/offers/status/:token", StandInService::json(offer));
        rig.service.on("GET", "/api/offers/status/:token/pdf",
                       StandInService::text("%PDF-1.4 demo", 200, "application/pdf"));
        setDocumentFileOpenerForTesting([this](const QString &path) {
            opened << path;
            return true;
        });
    }

    ~PublicOfferRig()
    {
        window.reset();
        setDocumentFileOpenerForTesting({});
        Clock::setNowForTesting(std::nullopt);
    }

    void open(const QString &token = kPublicToken, QSize size = kPublicDesktop)
    {
        page = new PublicOfferDecisionPage(*rig.controller, token);
        showPage(page, size);
    }

    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *candidate : window->findChildren<T *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    QString shownText(const QString &name) const
    {
        auto *label = shown<TextLabel>(name);
        return label ? label->text() : QString();
    }

    void press(const QString &name) const
    {
        QTRY_VERIFY2(shown<QWidget>(name), qPrintable(name));
        QVERIFY2(shown<QWidget>(name)->isEnabled(), qPrintable(name + " is disabled"));
        QTest::mouseClick(shown<QWidget>(name), Qt::LeftButton);
    }

    QString pillLabel() const
    {
        auto *pill = shown<StatusPill>("public-offer-status");
        return pill ? pill->label() : QString();
    }

    PublicOfferDecisionDialog *dialog() const
    {
        for (auto *candidate : window->findChildren<PublicOfferDecisionDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Opens the dialog of the button, types the name and ticks the confirmation.
    void decide(const QString &button, const QString &name)
    {
        press(button);
        QTRY_VERIFY(dialog());
        auto *field = dialog()->findChild<AppTextField *>("public-offer-decision-name");
        QVERIFY(field);
        if (!name.isEmpty())
            QTest::keyClicks(field->lineEdit(), name);
        auto *box = dialog()->findChild<QCheckBox *>("public-offer-decision-confirm");
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
    }

    QPushButton *submitButton() const
    {
        return dialog() ? dialog()->findChild<QPushButton *>("public-offer-decision-submit") : nullptr;
    }

    QList<StandInService::Request> pageRequests() const
    {
        QList<StandInService::Request> found;
        for (const auto &request : rig.service.requests())
            if (request.path.startsWith("/api/offers/status/"))
                found.append(request);
        return found;
    }

    QJsonObject offer = publicOffer();
    PublicOfferDecisionPage *page = nullptr;
    QStringList opened;
};

} // namespace

class PublicOfferPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void noRequestCarriesTheSignedInToken()
    {
        PublicOfferRig s;
        s.rig.signIn();
        QVERIFY(s.rig.controller->token());
        QJsonObject accepted = publicOffer("ACCEPTED", false);
        s.rig.service.on("POST", "/api/offers/status/:token/decision", StandInService::json(accepted));
        s.open();
        QTRY_VERIFY(s.page->shownOffer());
        QTRY_COMPARE(s.shownText("public-offer-heading"), QString("Angebot AN-2026-014"));

        s.press("public-offer-pdf");
        // The download goes through the service; a machine busy with other builds needs longer.
        QTRY_COMPARE_WITH_TIMEOUT(s.opened.size(), 1, 20000);
        QVERIFY(s.opened.first().endsWith("/AN-2026-014.pdf"));

        s.decide("public-offer-accept", "  Maria Mayr ");
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());

        const QList<StandInService::Request> requests = s.pageRequests();
        QCOMPARE(requests.size(), 3);
        for (const auto &request : requests)
            QVERIFY2(!request.hasHeader("authorization"), qPrintable(request.method + " " + request.path));
        const StandInService::Request decision = requests.last();
        QCOMPARE(decision.path, kPublicPath + "/decision");
        QVERIFY(decision.header("idempotency-key").startsWith("public-offer-decision-"));
        const QJsonObject body = decision.json().toObject();
        QCOMPARE(body.value("decision").toString(), QString("ACCEPT"));
        QCOMPARE(body.value("name").toString(), QString("Maria Mayr"));
        QCOMPARE(body.value("confirmed"), QJsonValue(true));

        // The reply is the page now: no reload, no buttons, the accepted notice, the name gone.
        QCOMPARE(s.rig.service.count("GET", kPublicPath), 1);
        QTRY_VERIFY(s.shown<QWidget>("public-offer-status-notice"));
        QTRY_VERIFY(!s.shown<QWidget>("public-offer-accept"));
        QVERIFY(!s.shown<QWidget>("public-offer-decision"));
        QTRY_COMPARE(s.pillLabel(), QString("Angenommen"));
        QCOMPARE(s.page->nameInput(), QString());
        // The controller's session is untouched by the anonymous calls.
        QVERIFY(s.rig.controller->token());
    }

    void retryKeepsTheKeyAndReopeningMakesANewOne()
    {
        PublicOfferRig s;
        s.rig.service.onSequence(
            "POST", "/api/offers/status/:token/decision",
            {StandInService::error(502), StandInService::json(publicOffer("DECLINED", false))});
        s.open();
        QTRY_VERIFY(s.page->shownOffer());

        // A name of blanks is no name.
        s.decide("public-offer-decline", "   ");
        QVERIFY(!s.submitButton()->isEnabled());
        auto *field = s.dialog()->findChild<AppTextField *>("public-offer-decision-name");
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), "Franz Huber");
        QVERIFY(s.submitButton()->isEnabled());
        const QString firstKey = s.dialog()->idempotencyKey();

        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog()->errorText().isEmpty());
        QVERIFY(s.shown<QWidget>("public-offer-decision-error"));
        saveScreenshot(s.window.get(), "public-offer-dialog-error");
        QVERIFY(s.dialog()->findChild<QCheckBox *>("public-offer-decision-confirm")->isChecked());

        // Cancel and open again: the name is still there, the key is new.
        QTest::mouseClick(s.dialog()->findChild<QPushButton *>("public-offer-decision-cancel"),
                          Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QCOMPARE(s.page->nameInput(), QString("Franz Huber"));
        s.decide("public-offer-decline", QString());
        QCOMPARE(s.dialog()->findChild<AppTextField *>("public-offer-decision-name")->text(),
                 QString("Franz Huber"));
        const QString secondKey = s.dialog()->idempotencyKey();
        QVERIFY(secondKey != firstKey);

        // It fails once more under the new key, and the retry carries that same key.
        s.rig.service.onSequence(
            "POST", "/api/offers/status/:token/decision",
            {StandInService::error(504), StandInService::json(publicOffer("DECLINED", false))});
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog()->errorText().isEmpty());
        QTRY_VERIFY(s.submitButton()->isEnabled());
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        const auto posts = s.rig.service.requests("POST", kPublicPath + "/decision");
        QCOMPARE(posts.size(), 3);
        QCOMPARE(QString::fromLatin1(posts.at(0).header("idempotency-key")), firstKey);
        QCOMPARE(QString::fromLatin1(posts.at(1).header("idempotency-key")), secondKey);
        QCOMPARE(QString::fromLatin1(posts.at(2).header("idempotency-key")), secondKey);
        QCOMPARE(posts.at(2).json().toObject().value("decision").toString(), QString("DECLINE"));
        QTRY_COMPARE(s.pillLabel(), QString("Abgelehnt"));
    }

    void closingWhileSendingDropsTheReply()
    {
        PublicOfferRig s;
        StandInService::Answer held = StandInService::json(publicOffer("ACCEPTED", false));
        held.held();
        s.rig.service.on("POST", "/api/offers/status/:token/decision", held);
        s.open();
        QTRY_VERIFY(s.page->shownOffer());
        s.decide("public-offer-accept", "Maria Mayr");
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(s.dialog()->isSubmitting());
        QTest::keyClick(s.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!s.dialog());
        s.rig.service.release();
        QTest::qWait(200);
        QCOMPARE(publicOfferStatus(*s.page->shownOffer()), QString("SENT"));
        QVERIFY(s.shown<QWidget>("public-offer-accept"));
        QCOMPARE(s.page->nameInput(), QString("Maria Mayr"));
    }

    void tokenIsOneEncodedPathSegment()
    {
        PublicOfferRig s;
        s.rig.service.on("GET", "/api/offers/status/:token", StandInService::json(s.offer));
        // Sent as it stands, "%41" would arrive as "A", "?" would start a query and "#" would end the path.
        s.open(QStringLiteral("x%41 y?z#w"));
        QTRY_VERIFY(s.page->shownOffer());
        QCOMPARE(s.pageRequests().size(), 1);
        QCOMPARE(s.pageRequests().first().path, QString("/api/offers/status/x%41 y?z#w"));
        QVERIFY(s.pageRequests().first().query.isEmpty());
    }

    void failedLoadShowsTheErrorCardAndLoadsAgain()
    {
        PublicOfferRig s;
        s.rig.service.onSequence("GET", "/api/offers/status/:token",
                                 {StandInService::error(500, QJsonObject{{"message", "<html>boom</html>"}}),
                                  StandInService::json(s.offer)});
        s.open();
        QTRY_VERIFY(s.shown<QWidget>("public-offer-error"));
        saveScreenshot(s.window.get(), "public-offer-load-error");
        QVERIFY(!s.page->loadError().isEmpty());
        QVERIFY(!s.page->loadError().contains("<html>"));
        s.press("public-offer-retry");
        QTRY_VERIFY(s.page->shownOffer());
        QTRY_VERIFY(s.shown<QWidget>("public-offer-lines"));
    }

    void whatTheOfferShows()
    {
        PublicOfferRig s;
        s.open();
        QTRY_VERIFY(s.shown<QWidget>("public-offer-lines"));
        QCOMPARE(s.shownText("public-offer-customer"), QString("für Bäckerei Mayr"));
        QCOMPARE(s.shownText("public-offer-tax-included"), QString("inkl. 20 % USt."));
        QCOMPARE(s.shownText("public-offer-valid-until-value"), QString("15.03.2026"));
        QCOMPARE(s.shownText("public-offer-valid-until-hint"), QString("noch 5 Tage"));
        QCOMPARE(s.shown<TextLabel>("public-offer-valid-until-hint")->textColor(), colors::warningInk);
        QCOMPARE(s.shownText("public-offer-binding-value"), QString("Verbindlich"));
        QCOMPARE(s.shownText("public-offer-sum-tax-label"), QString("USt. 20 %"));
        QStringList amounts;
        for (auto *label : s.window->findChildren<TextLabel *>("public-offer-line-amount"))
            if (label->isVisible())
                amounts << label->text();
        QCOMPARE(amounts, (QStringList{"€ 1.000,00", "€ 900,00"}));
        QVERIFY(s.shown<QWidget>("public-offer-decision"));
        QVERIFY(!s.shown<QWidget>("public-offer-questions"));
        QVERIFY(s.shown<QWidget>("public-offer-notes"));
        saveScreenshot(s.window.get(), "public-offer-open");
    }

    void finishedOffersShowTheirNotice_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("questions");
        QTest::newRow("accepted") << "ACCEPTED"
                                  << "Angenommen" << false;
        QTest::newRow("expired") << "EXPIRED"
                                 << "Abgelaufen" << false;
        QTest::newRow("sent without decision") << "SENT"
                                               << "Zur Prüfung" << true;
    }

    void finishedOffersShowTheirNotice()
    {
        QFETCH(QString, status);
        PublicOfferRig s;
        s.offer = publicOffer(status, false);
        // "true" as text is no permission.
        s.offer.insert("decisionAllowed", "true");
        s.rig.service.on("GET", "/api/offers/status/:token", StandInService::json(s.offer));
        s.open();
        QTRY_VERIFY(s.shown<QWidget>("public-offer-status-notice"));
        QFETCH(QString, pill);
        QTRY_COMPARE(s.pillLabel(), pill);
        QTEST(s.shown<QWidget>("public-offer-questions") != nullptr, "questions");
        QVERIFY(!s.shown<QWidget>("public-offer-accept"));
        QVERIFY(!s.shown<QWidget>("public-offer-decision"));
        QVERIFY(!s.shown<QWidget>("public-offer-review"));
        // Only a sent offer counts its days.
        QCOMPARE(s.shown<QWidget>("public-offer-valid-until-hint") != nullptr, status == "SENT");
        saveScreenshot(s.window.get(), "public-offer-" + status.toLower());
    }

    void logoOrInitials_data()
    {
        QTest::addColumn<QJsonValue>("logo");
        QTest::addColumn<QJsonValue>("companyName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("png logo") << QJsonValue(redLogo()) << QJsonValue("Tischlerei Holz GmbH")
                                  << "Tischlerei Holz GmbH" << true;
        QTest::newRow("pdf data url")
            << QJsonValue("data:application/pdf;base64,JVBERg==") << QJsonValue("Tischlerei Holz GmbH")
            << "Tischlerei Holz GmbH" << false;
        QTest::newRow("no comma, no name") << QJsonValue("data:image/png;base64")
                                           << QJsonValue(QJsonValue::Undefined) << "Unternehmen" << false;
    }

    void logoOrInitials()
    {
        QFETCH(QJsonValue, logo);
        QFETCH(QJsonValue, companyName);
        PublicOfferRig s;
        s.offer.insert("companyLogoDataUrl", logo);
        if (companyName.isUndefined())
            s.offer.remove("companyName");
        s.rig.service.on("GET", "/api/offers/status/:token", StandInService::json(s.offer));
        s.open();
        QTRY_VERIFY(s.page->shownOffer());
        QTRY_VERIFY(s.shown<QWidget>("public-offer-company-mark"));
        QTEST(s.shownText("public-offer-title"), "title");
        const QWidget *mark = s.shown<QWidget>("public-offer-company-mark");
        QFETCH(bool, drawn);
        // The logo keeps its proportions within 96 × 36; the initials fill a 36 square.
        QCOMPARE(mark->size(), drawn ? QSize(96, 32) : QSize(36, 36));
    }
};

QTEST_MAIN(PublicOfferPageTest)
#include "tst_public_offer_page.moc"
