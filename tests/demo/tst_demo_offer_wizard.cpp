/*
 * Checks the demo's offer wizard: the catalogue it serves and the drafts it works out from a
 * trade, a work and the answers given. Requests go straight into DemoService::answer with the
 * token of a real login. The draft tests share one body builder and change only the answers, the
 * trade or the pricing mode, so a difference in lines and prices can be traced to that one input.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

using namespace torvana::demo;

namespace {

DemoAnswer offerWizardCall(DemoService &service, const QString &token, const QString &method,
                           const QString &path, const QJsonObject &body = {})
{
    DemoRequest request;
    request.method = method;
    request.path = path;
    if (method != QLatin1String("GET"))
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // The header is sent even for an empty token. The signed-in check in the catalogue test
    // depends on this: it gets its 401 for a bearer header with nothing in it.
    request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
    return service.answer(request);
}

QString offerWizardLogin(DemoService &service)
{
    DemoRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/api/auth/email/login");
    request.body =
        QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
            .toJson();
    // Yields an empty string when the login is refused; the calls after it then fail on their
    // status.
    return QJsonDocument::fromJson(service.answer(request).body).object().value("token").toString();
}

// One work per draft, with the hours and the execution period left null. The fixed values come
// back in the checks: the rate of 70 as the price of the hour line, and the deposit of 30 in the
// notes.
QJsonObject offerWizardDraftBody(const QString &trade, const QString &work, const QJsonObject &answers,
                                 const QString &pricing = QStringLiteral("UNIT_PRICES"))
{
    return QJsonObject{
        {"tradeId", trade},
        {"works", QJsonArray{QJsonObject{{"id", work}, {"answers", answers}, {"laborHours", QJsonValue()}}}},
        {"pricingMode", pricing},
        {"checklistIds", QJsonArray{"protokoll", "maler"}},
        {"billing", "FLAT"},
        {"hourlyRate", 70},
        {"executionPeriod", QJsonValue()},
        {"depositPercent", 30}};
}

} // namespace

// The demo's offer wizard: a catalogue with every kind of question and drafts computed from the answers.
class TestDemoOfferWizard : public QObject
{
    Q_OBJECT

private slots:
    void catalogueCoversEveryQuestionTypeAndGroup()
    {
        DemoService service;
        const QString token = offerWizardLogin(service);
        const DemoAnswer answer = offerWizardCall(service, token, "GET", "/api/offer-wizard/catalog");
        QCOMPARE(answer.status, 200);
        QSet<QString> types;
        QSet<QString> groups;
        for (const QJsonValue &trade :
             QJsonDocument::fromJson(answer.body).object().value("trades").toArray()) {
            groups.insert(trade["group"].toString());
            // Walks trade, work and field, and collects into sets, so repeats do not count.
            for (const QJsonValue &work : trade["works"].toArray())
                for (const QJsonValue &field : work["fields"].toArray())
                    types.insert(field["type"].toString());
        }
        // Equality works both ways: a kind of question that disappears fails the test, and so does
        // a new one not listed here. The same holds for the groups.
        QCOMPARE(types, QSet<QString>({"TEXT", "NUMBER", "SELECT", "TOGGLE"}));
        QCOMPARE(groups, QSet<QString>({"BAU_AUSBAU", "HAUSTECHNIK", "HOLZ_AUSSEN", "DIENSTLEISTUNG"}));
        // Signed in only.
        QCOMPARE(offerWizardCall(service, QString(), "GET", "/api/offer-wizard/catalog").status, 401);
    }

    void draftFollowsTheAnswers()
    {
        DemoService service;
        const QString token = offerWizardLogin(service);
        // Drops the status. A refused draft has no "lines", so the size checks below fail with 0
        // instead.
        auto draft = [&](const QJsonObject &body) {
            return QJsonDocument::fromJson(
                       offerWizardCall(service, token, "POST", "/api/offer-wizard/draft", body).body)
                .object();
        };
        // Answers are strings, numbers included: "4" has to come out as the quantity 4.0.
        const QJsonObject four =
            draft(offerWizardDraftBody("elektro", "steckdosen", {{"anzahl", "4"}, {"montage", "Aufputz"}}));
        QCOMPARE(four["lines"].toArray().size(), 1);
        QCOMPARE(four["lines"][0]["quantity"].toDouble(), 4.0);
        // The unit price follows the kind of mounting: 54.4 for "Aufputz" here, 68.0 for
        // "Unterputz" in the next draft.
        QCOMPARE(four["lines"][0]["unitPrice"].toDouble(), 54.4);
        QVERIFY(four["notes"].toString().contains("Mess- und Prüfprotokoll"));
        QVERIFY(four["notes"].toString().contains("30 % bei Auftragserteilung"));
        // The toggle also travels as a string, and "true" adds a second line for the same work.
        // The main line stays first.
        const QJsonObject chased = draft(offerWizardDraftBody(
            "elektro", "steckdosen", {{"anzahl", "9"}, {"montage", "Unterputz"}, {"schlitze", "true"}}));
        QCOMPARE(chased["lines"].toArray().size(), 2);
        QCOMPARE(chased["lines"][0]["unitPrice"].toDouble(), 68.0);
        // Material and working hours as lines of their own, the hours at the given rate.
        const QJsonObject split = draft(offerWizardDraftBody("elektro", "steckdosen", {{"anzahl", "4"}},
                                                             QStringLiteral("MATERIAL_AND_LABOR")));
        QCOMPARE(split["lines"].toArray().size(), 2);
        QCOMPARE(split["lines"][1]["unitType"].toString(), QStringLiteral("HOUR"));
        QCOMPARE(split["lines"][1]["unitPrice"].toDouble(), 70.0);
    }

    void draftRefusals_data()
    {
        // Qt Test feeds these rows to draftRefusals by its name. The quantity is a string column,
        // so that a row can send an answer that is no number.
        QTest::addColumn<QString>("trade");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown trade") << "schmied"
                                       << "4" << 404 << "Dieser Fachbereich ist nicht mehr verfügbar.";
        QTest::newRow("no number") << "elektro"
                                   << "viele" << 422 << "";
    }
    void draftRefusals()
    {
        QFETCH(QString, trade);
        QFETCH(QString, quantity);
        QFETCH(int, status);
        QFETCH(QString, message);
        // A new service for each row, so no row sees what another one did.
        DemoService service;
        const QString token = offerWizardLogin(service);
        // The work stays "steckdosen" in both rows. With the trade "schmied" the 404 and its
        // message speak of the trade, so that is what gets reported, not the work.
        const DemoAnswer answer =
            offerWizardCall(service, token, "POST", "/api/offer-wizard/draft",
                            offerWizardDraftBody(trade, "steckdosen", {{"anzahl", quantity}}));
        QCOMPARE(answer.status, status);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("message").toString(), message);
    }
};

QTEST_MAIN(TestDemoOfferWizard)
#include "tst_demo_offer_wizard.moc"
