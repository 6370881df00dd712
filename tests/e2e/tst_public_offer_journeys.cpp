/*
 * Drives the client through an offer's status link, once with an open offer that gets accepted and
 * once with an expired one. Each test builds its own JourneyRig, opens the link through the app
 * and finds widgets by key, polling wherever the interface needs time to catch up. The accepting
 * test then moves to the company's offer list and looks for the decision both in the page's data
 * and on screen.
 */
#include "demo/demo_data.h"
#include "demo/demo_routes.h"
#include "e2e/journey_rig.h"
#include "kit/status_badge.h"
#include "kit/status_pill.h"
#include "offers/offer_list_page.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

// The customer's side of an offer: the link from the offer's e-mail opened in the client,
// with the company's user signed in on the same machine, and what the company sees after.
class TestPublicOfferJourneys : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void acceptAnOfferFromItsLink();
    void anExpiredOfferCannotBeDecided();
};

void TestPublicOfferJourneys::cleanup()
{
    // Qt Test runs this after each test function, even one that a failed check left early. The rig
    // is a local of the test and already destroyed by then, hence the static call.
    JourneyRig::verifyEveryRequestServed();
}

namespace {

// Matches the end of the link against the token derived from each stored offer's id. Without a
// match the object is empty, so its offerNumber reads as an empty string, which the caller
// rejects.
QJsonObject offerOfLink(demo::DemoService &service, const QString &link)
{
    for (const QJsonObject &offer : service.store().offers.all())
        if (link.endsWith(demo::offerStatusToken(offer.value(QStringLiteral("id")).toInteger())))
            return offer;
    return {};
}

// A pill that isn't found gives an empty string, so a comparison fails or keeps polling instead of
// dereferencing null.
QString shownPill(const JourneyRig &rig, const QString &key)
{
    auto *pill = rig.shown<StatusPill>(key);
    return pill ? pill->label() : QString();
}

} // namespace

void TestPublicOfferJourneys::acceptAnOfferFromItsLink()
{
    JourneyRig rig;
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    // Sign-in has to finish, and loading to settle, before the link is opened on top of the
    // session.
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
    QTRY_VERIFY(!rig.controller().loading());

    // The link the demo prints at start.
    const QString link = rig.service->offerStatusLink();
    QVERIFY(link.startsWith(QStringLiteral("torvana://angebotsstatus/")));
    const QJsonObject offer = offerOfLink(*rig.service, link);
    const QString number = offer.value(QStringLiteral("offerNumber")).toString();
    QVERIFY(!number.isEmpty());

    rig.app->openLink(link);
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("public-offer-accept")), 10000);
    QCOMPARE(shownPill(rig, QStringLiteral("public-offer-status")), QStringLiteral("Zur Prüfung"));
    rig.shot(QStringLiteral("e2e-public-offer-open"));

    rig.click(QStringLiteral("public-offer-accept"));
    QTRY_VERIFY(rig.shown(QStringLiteral("public-offer-decision-name")));
    rig.type(QStringLiteral("public-offer-decision-name"), QStringLiteral("Maria Mayr"));
    auto *confirm = rig.shown<QCheckBox>(QStringLiteral("public-offer-decision-confirm"));
    QVERIFY(confirm);
    // A plain mouseClick hits the widget's centre, which in a wide check box can lie outside the
    // area that toggles it. Aiming 8 pixels from the left edge at half height, such as (8, 10) for
    // a height of 20, reaches the indicator.
    QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(8, confirm->height() / 2));
    rig.click(QStringLiteral("public-offer-decision-submit"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("public-offer-status-notice")), 10000);
    QTRY_COMPARE(shownPill(rig, QStringLiteral("public-offer-status")), QStringLiteral("Angenommen"));
    QVERIFY(!rig.shown(QStringLiteral("public-offer-accept")));
    rig.shot(QStringLiteral("e2e-public-offer-accepted"));

    // The signed-in company finds the offer accepted in its list.
    rig.app->openLink(QStringLiteral("/dashboard/angebote"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("offer-search")), 10000);
    rig.type(QStringLiteral("offer-search"), number);
    auto *list = rig.shown<OfferListPage>(QStringLiteral("offer-list-page"));
    QVERIFY(list);
    // Reads the page result afresh on every poll. Until the searched number is among the items it
    // returns false, so the wait also covers the search itself.
    const auto acceptedInList = [&] {
        for (const QJsonObject &item : list->pageResult().items)
            if (item.value(QStringLiteral("offerNumber")).toString() == number)
                return item.value(QStringLiteral("effectiveStatus")).toString() == QLatin1String("ACCEPTED");
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(acceptedInList(), 10000);
    // The status may be drawn as a pill or a badge, so either counts. Hidden widgets are skipped,
    // and the children are looked up again on each poll because the list may rebuild them.
    const auto acceptedShown = [&] {
        for (auto *pill : list->findChildren<StatusPill *>())
            if (pill->isVisible() && pill->label() == QLatin1String("Angenommen"))
                return true;
        for (auto *badge : list->findChildren<StatusBadge *>())
            if (badge->isVisible() && badge->label() == QLatin1String("Angenommen"))
                return true;
        return false;
    };
    QTRY_VERIFY(acceptedShown());
    rig.shot(QStringLiteral("e2e-public-offer-in-list"));
}

void TestPublicOfferJourneys::anExpiredOfferCannotBeDecided()
{
    JourneyRig rig;
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("auth"), 10000);
    // Passing true asks for the link of the expired offer.
    const QString link = rig.service->offerStatusLink(true);
    QVERIFY(link.startsWith(QStringLiteral("torvana://angebotsstatus/")));
    // No session is needed for it.
    rig.app->openLink(link);
    QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("public-offer-status-notice")), 10000);
    QCOMPARE(shownPill(rig, QStringLiteral("public-offer-status")), QStringLiteral("Abgelaufen"));
    // Checked only once the notice is up, so a missing button can't just mean that the page hasn't
    // appeared yet.
    QVERIFY(!rig.shown(QStringLiteral("public-offer-accept")));
    rig.shot(QStringLiteral("e2e-public-offer-expired"));
}

QTEST_MAIN(TestPublicOfferJourneys)
#include "tst_public_offer_journeys.moc"
