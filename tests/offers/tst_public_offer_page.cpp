#include "core/app_controller.h"
#include "core/clock.h"
#include "core/keyed_request.h"
#include "documents/document_files.h"
#include "kit/app_text_field.h"
#include "kit/document_title_amount.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "offers/offer_handset_controls.h"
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

#include <time.h>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kPublicToken = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
// Must stay below kPublicToken, as the two are initialised in the order they stand here. The token
// needs no percent-encoding, so this string can be compared directly with the path of a received
// request.
const QString kPublicPath = QStringLiteral("/api/offers/status/") + kPublicToken;
const QSize kPublicDesktop(1100, 1000);

// Gives a one-colour PNG as a data URL. Its 120 × 40 size matters to logoOrInitials: fitted into
// 96 × 36 the width is the tighter limit (96 / 120 = 0.8 against 36 / 40 = 0.9), which makes 96 ×
// 32.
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
    // The amounts agree with each other and with whatTheOfferShows: 12.5 × 80 = 1000 and 1 × 900 =
    // 900 give 1900 net, 20 % of that is 380, and the total is 2280. Some values are awkward on
    // purpose of the tests: the customer name has blanks around it, the notes hold markup, and the
    // second line has a null net amount and no position or service date.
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

// Sets up the service, the clock and the file opener for one test, and undoes the two process-wide
// settings when it ends. The look-up helpers consider visible widgets alone, so a null result
// means either missing or hidden, which is how the tests check that something is gone.
struct PublicOfferRig : ShellWindowRig
{
    PublicOfferRig()
    {
        applyTestLook();
        // Relative texts depend on this day: with the offer valid until 15 March the page has to
        // say that five days are left.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
        // The member offer already has its value here, since default member initialisers run
        // before the constructor body. A test that changes offer afterwards registers this route
        // again with the new object, and the later registration is the one that answers.
        rig.service.on("GET", "/api/offers/status/:token", StandInService::json(offer));
        rig.service.on("GET", "/api/offers/status/:token/pdf",
                       StandInService::text("%PDF-1.4 demo", 200, "application/pdf"));
        // Records the path where a document would otherwise be opened, so the download can be
        // checked without starting a viewer. The lambda holds this, which is why the destructor
        // has to take it out again.
        setDocumentFileOpenerForTesting([this](const QString &path) {
            opened << path;
            return true;
        });
    }

    ~PublicOfferRig()
    {
        // The window goes first, while the opener, the list it writes to and the fixed clock are
        // still there for whatever the page does as it closes.
        window.reset();
        setDocumentFileOpenerForTesting({});
        // The fixed time outlives a single test unless it is cleared, because it is set on the
        // Clock class and not on an object of this rig.
        Clock::setNowForTesting(std::nullopt);
    }

    void open(const QString &token = kPublicToken, QSize size = kPublicDesktop)
    {
        // The page gets the controller of the rig, signed in or not, so a test can compare what
        // the controller knows with what the page sends.
        page = new PublicOfferDecisionPage(*rig.controller, token);
        showPage(page, size);
    }

    template <typename T = QWidget> T *shown(const QString &name) const
    {
        // Goes through every widget of that name instead of taking the first, because a hidden one
        // may come before the visible one. isVisible() is also false when a parent is hidden.
        for (T *candidate : window->findChildren<T *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    QString shownText(const QString &name) const
    {
        // An empty string stands for a label that is not shown, so comparing with a non-empty text
        // also proves that the label is visible.
        auto *label = shown<TextLabel>(name);
        return label ? label->text() : QString();
    }

    void press(const QString &name) const
    {
        // Waits for the widget, since it may appear only after a reply has been handled. A failing
        // check here returns from this helper alone, and the calling test goes on with its next
        // line.
        QTRY_VERIFY2(shown<QWidget>(name), qPrintable(name));
        QVERIFY2(shown<QWidget>(name)->isEnabled(), qPrintable(name + " is disabled"));
        // The widget is looked up again for each step instead of being kept in a variable, so a
        // page that rebuilds its content in the meantime leaves no stale pointer here.
        QTest::mouseClick(shown<QWidget>(name), Qt::LeftButton);
    }

    QString pillLabel() const
    {
        auto *pill = shown<StatusPill>("public-offer-status");
        return pill ? pill->label() : QString();
    }

    PublicOfferDecisionDialog *dialog() const
    {
        // A closed dialog can remain a child of the window for a while, so visibility decides
        // whether one counts as open. Tests wait for null to know that it has closed.
        for (auto *candidate : window->findChildren<PublicOfferDecisionDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Opens the dialog of the button, types the name and ticks the confirmation.
    void decide(const QString &button, const QString &name)
    {
        // Either decision button can be named here. Which decision the dialog then holds is up to
        // the page: with a sent decision still waiting, the other button opens that one.
        press(button);
        QTRY_VERIFY(dialog());
        auto *field = dialog()->findChild<AppTextField *>("public-offer-decision-name");
        QVERIFY(field);
        // An empty name leaves the field as the dialog filled it, which lets a test check that an
        // earlier name was kept.
        if (!name.isEmpty())
            QTest::keyClicks(field->lineEdit(), name);
        auto *box = dialog()->findChild<QCheckBox *>("public-offer-decision-confirm");
        // A click on a ticked box would untick it, hence the check first. The click lands near the
        // left edge, where the indicator is drawn, because the middle of a wide check box may lie
        // beyond its text.
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
    }

    QPushButton *submitButton() const
    {
        // Null when no dialog is open, so a caller that needs the button has to be sure of the
        // dialog first.
        return dialog() ? dialog()->findChild<QPushButton *>("public-offer-decision-submit") : nullptr;
    }

    QList<StandInService::Request> pageRequests() const
    {
        // Keeps the load, the PDF and the decision, which share this prefix, and leaves out
        // requests made elsewhere in the application, so that tests can count exactly.
        QList<StandInService::Request> found;
        for (const auto &request : rig.service.requests())
            if (request.path.startsWith("/api/offers/status/"))
                found.append(request);
        return found;
    }

    // The default answer of the load. Changing it has to be followed by registering the route
    // again and must happen before open().
    QJsonObject offer = publicOffer();
    // Null until open() has run, and no longer usable once the window has been reset.
    PublicOfferDecisionPage *page = nullptr;
    QStringList opened;
};

// Whether the icon a disabled (busy) button shows stands out from the ground it is painted on:
// some of its opaque pixels differ clearly from the button's own colour in the middle of its
// top edge.
bool publicOfferBusyRingShows(QPushButton *button)
{
    const QImage shot = button->grab().toImage();
    // Taken four pixels below the top edge in the middle, above the icon and the text, so it is
    // the plain ground of the button in its present state.
    const QColor ground = shot.pixelColor(shot.width() / 2, 4);
    // Asks for the Disabled variant because a busy button is disabled. The normal variant could
    // stand out well and still say nothing about what the customer sees.
    const QImage ring = button->icon().pixmap(button->iconSize(), QIcon::Disabled).toImage();
    for (int y = 0; y < ring.height(); ++y) {
        for (int x = 0; x < ring.width(); ++x) {
            const QColor pixel = ring.pixelColor(x, y);
            // Half-transparent pixels at the rim would mix with the ground when painted, so their
            // own colour proves nothing.
            if (pixel.alpha() < 200)
                continue;
            // The largest difference in a single channel counts. With a ground of (20, 99, 255), a
            // pixel of (90, 99, 255) is 70 apart and passes, while one of (80, 99, 255) is exactly
            // 60 apart and does not.
            const int apart =
                std::max({std::abs(pixel.red() - ground.red()), std::abs(pixel.green() - ground.green()),
                          std::abs(pixel.blue() - ground.blue())});
            if (apart > 60)
                return true;
        }
    }
    // A button without an icon also ends here: its pixmap is empty and the loops have nothing to
    // visit.
    return false;
}

} // namespace

// Each test builds its own rig, so requests, stored answers and widgets do not carry over. A slot
// ending in _data is run by Qt Test before the slot of the same name and supplies its rows.
class PublicOfferPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests and turns the standard locations to test folders, so that files
    // written through them stay out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void noRequestCarriesTheSignedInToken()
    {
        PublicOfferRig s;
        // Signing in comes first on purpose: without a token in the controller, a missing
        // authorization header would prove nothing.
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
        // The file name comes from the offer number, not from the token in the link.
        QVERIFY(s.opened.first().endsWith("/AN-2026-014.pdf"));

        // The blanks around the name must be gone in the request body, which is compared with the
        // trimmed name below.
        s.decide("public-offer-accept", "  Maria Mayr ");
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());

        const QList<StandInService::Request> requests = s.pageRequests();
        // One load, one PDF and one decision, in this order. A reload after the decision would
        // make it four, and the last request would no longer be the decision.
        QCOMPARE(requests.size(), 3);
        for (const auto &request : requests)
            QVERIFY2(!request.hasHeader("authorization"), qPrintable(request.method + " " + request.path));
        const StandInService::Request decision = requests.last();
        QCOMPARE(decision.path, kPublicPath + "/decision");
        QVERIFY(decision.header("idempotency-key").startsWith("public-offer-"));
        const QJsonObject body = decision.json().toObject();
        QCOMPARE(body.value("decision").toString(), QString("ACCEPT"));
        QCOMPARE(body.value("name").toString(), QString("Maria Mayr"));
        // Compares JSON values and not texts, so the string "true" in the body would fail.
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

    void refusedDecisionShowsTheFailureAndReopeningMakesANewKey()
    {
        PublicOfferRig s;
        // The answers are used up in order: the first decision is refused, the second is accepted
        // by the service. The status 422 is a definite answer, unlike the dropped connection in
        // lostDecisionIsRepeatedUnchanged.
        s.rig.service.onSequence(
            "POST", "/api/offers/status/:token/decision",
            {StandInService::error(422, QJsonObject{{"message", "Schlüssel schon verwendet"}}),
             StandInService::json(publicOffer("DECLINED", false))});
        s.open();
        QTRY_VERIFY(s.page->shownOffer());

        // A name of blanks is no name.
        s.decide("public-offer-decline", "   ");
        QVERIFY(!s.submitButton()->isEnabled());
        auto *field = s.dialog()->findChild<AppTextField *>("public-offer-decision-name");
        // Cleared first because typed keys are added to what the field holds, and the three blanks
        // would otherwise become part of the name.
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), "Franz Huber");
        QVERIFY(s.submitButton()->isEnabled());

        // Refused: a failure in the dialog, inputs as they were, and nothing sent on its own.
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog()->errorText().isEmpty());
        QVERIFY(s.shown<QWidget>("public-offer-decision-error"));
        QVERIFY(!s.shown<QWidget>("public-offer-decision-held"));
        saveScreenshot(s.window.get(), "public-offer-dialog-error");
        QVERIFY(s.dialog()->findChild<QCheckBox *>("public-offer-decision-confirm")->isChecked());
        QVERIFY(field->isEnabled());
        // An automatic repeat would come a little later, so the requests are counted after a pause
        // and not right after the error appears.
        QTest::qWait(200);
        const auto refused = s.rig.service.requests("POST", kPublicPath + "/decision");
        QCOMPARE(refused.size(), 1);
        const QString firstKey = QString::fromLatin1(refused.first().header("idempotency-key"));
        QVERIFY(firstKey.startsWith("public-offer-"));

        // Cancel and open again: the name is still there, and the new decision has a new key.
        QTest::mouseClick(s.dialog()->findChild<QPushButton *>("public-offer-decision-cancel"),
                          Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QCOMPARE(s.page->nameInput(), QString("Franz Huber"));
        // Types nothing, so the name checked next can only come from what the page remembered when
        // the dialog was cancelled.
        s.decide("public-offer-decline", QString());
        QCOMPARE(s.dialog()->findChild<AppTextField *>("public-offer-decision-name")->text(),
                 QString("Franz Huber"));
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        const auto posts = s.rig.service.requests("POST", kPublicPath + "/decision");
        QCOMPARE(posts.size(), 2);
        // The refused decision is finished, so the next one is a new request. Under the old key a
        // service could take it for a repeat of the first.
        QVERIFY(QString::fromLatin1(posts.at(1).header("idempotency-key")) != firstKey);
        QCOMPARE(posts.at(1).json().toObject().value("decision").toString(), QString("DECLINE"));
        QTRY_COMPARE(s.pillLabel(), QString("Abgelehnt"));
    }

    void lostDecisionIsRepeatedUnchanged_data()
    {
        // Says what the customer does between the lost answer and the repeat. "reload" also goes
        // through the steps of "reopen" and adds F5 before the dialog is opened again.
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("said"); // the words of a 502; none: the connection drops
        QTest::newRow("retry in the same dialog") << "nothing" << QString();
        QTest::newRow("dialog closed and opened again") << "reopen" << QString();
        QTest::newRow("page reloaded meanwhile") << "reload" << QString();
        QTest::newRow("gateway answered with words")
            << "reopen" << QStringLiteral("Der Angebotsdienst ist vorübergehend nicht erreichbar.");
    }

    // The service stores the decision and its answer is lost on the way back. Whatever the
    // customer does next, the one decision goes out again as it was, and the service
    // recognises it by its key.
    void lostDecisionIsRepeatedUnchanged()
    {
        QFETCH(QString, between);
        QFETCH(QString, said);
        PublicOfferRig s;
        // Maps each idempotency key to the body it first came with. After the lost answer it holds
        // one entry and answered is 0; after a correct repeat it still holds one entry and
        // answered is 1.
        QHash<QByteArray, QByteArray> stored;
        int answered = 0;
        s.rig.service.on(POST, "/api/offers/status/:token/decision",
                         [&](const StandInService::Request &request) {
                             const QByteArray key = request.header("idempotency-key");
                             // A known key is a repeat, and it must carry the same bytes. The same
                             // key with another body gets 422, which would show up as an error in
                             // the dialog and fail the test.
                             if (stored.contains(key)) {
                                 if (stored.value(key) != request.body)
                                     return StandInService::error(422);
                                 ++answered;
                                 return StandInService::json(publicOffer("ACCEPTED", false));
                             }
                             // Stored before the answer is lost, so the service has the decision
                             // although the page cannot know it.
                             stored.insert(key, request.body);
                             if (!said.isEmpty())
                                 return StandInService::error(502, QJsonObject{{"message", said}});
                             return StandInService::dropped();
                         });
        s.open();
        QTRY_VERIFY(s.page->shownOffer());
        s.decide("public-offer-accept", "Maria Mayr");
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        // Proves that the decision has reached the service before the state of the dialog is
        // examined.
        QTRY_COMPARE(stored.size(), 1);

        // An unknown outcome, not a failure: the note, the inputs locked, the dialog open.
        QTRY_VERIFY(s.dialog() && s.dialog()->isHeld() && !s.dialog()->isSubmitting());
        QVERIFY(s.dialog()->errorText().isEmpty());
        QVERIFY(!s.shown<QWidget>("public-offer-decision-error"));
        QVERIFY(s.shown<QWidget>("public-offer-decision-held"));
        // An answer with words was an answer: the note says so after them.
        const QString note =
            said.isEmpty() ? unknownOutcomeNote() : said + QLatin1Char(' ') + answeredOutcomeNote();
        // Searches the open dialog by text, as the label of the note has no name used here. It
        // asks for s.dialog() at each call because the same check runs again on the dialog opened
        // later.
        const auto noteShown = [&s, &note] {
            const auto labels = s.dialog()->findChildren<TextLabel *>();
            return std::any_of(labels.cbegin(), labels.cend(), [&note](const TextLabel *label) {
                return label->isVisible() && label->text() == note;
            });
        };
        QVERIFY(noteShown());
        QVERIFY(!s.dialog()->findChild<AppTextField *>("public-offer-decision-name")->isEnabled());
        QVERIFY(!s.dialog()->findChild<QCheckBox *>("public-offer-decision-confirm")->isEnabled());
        saveScreenshot(s.window.get(), "public-offer-dialog-held");

        if (between != "nothing") {
            QTest::mouseClick(s.dialog()->findChild<QPushButton *>("public-offer-decision-cancel"),
                              Qt::LeftButton);
            QTRY_VERIFY(!s.dialog());
            // The page asks the service again before the buttons are offered.
            QTRY_COMPARE(s.rig.service.count("GET", kPublicPath), 2);
            QTRY_VERIFY(!s.page->isLoading());
            if (between == "reload") {
                QTest::keyClick(s.page, Qt::Key_F5);
                QTRY_COMPARE(s.rig.service.count("GET", kPublicPath), 3);
                QTRY_VERIFY(!s.page->isLoading());
            }
            // Even the other button opens the decision that is waiting, as it was sent.
            QTRY_VERIFY(s.shown<QWidget>("public-offer-decline"));
            s.press("public-offer-decline");
            QTRY_VERIFY(s.dialog());
            QVERIFY(s.dialog()->isHeld());
            // Decline was pressed, yet the waiting ACCEPT comes up. A DECLINE sent now would
            // contradict the decision that the service may already have.
            QCOMPARE(s.dialog()->decision(), QString("ACCEPT"));
            QCOMPARE(s.dialog()->findChild<AppTextField *>("public-offer-decision-name")->text(),
                     QString("Maria Mayr"));
            // The dialog opened again says what the first answer was.
            QVERIFY(noteShown());
        }
        // The inputs stay locked, but sending must remain possible, since the repeat is how the
        // customer learns the outcome.
        QVERIFY(s.submitButton()->isEnabled());
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QTRY_COMPARE(s.pillLabel(), QString("Angenommen"));
        QVERIFY(!s.shown<QWidget>("public-offer-accept"));

        QCOMPARE(stored.size(), 1);
        QCOMPARE(answered, 1);
        const auto posts = s.rig.service.requests("POST", kPublicPath + "/decision");
        QCOMPARE(posts.size(), 2);
        // Key and body must both match the first request: a new key would count as a second
        // decision, and a changed body under the old key would be refused.
        QCOMPARE(posts.at(1).header("idempotency-key"), posts.at(0).header("idempotency-key"));
        QCOMPARE(posts.at(1).body, posts.at(0).body);
        QCOMPARE(s.page->nameInput(), QString());
    }

    void refusedRepeatIsAFailureAndNothingMoreIsSent()
    {
        PublicOfferRig s;
        // The first attempt ends without an answer and leaves the dialog held; the repeat gets a
        // definite refusal.
        s.rig.service.onSequence("POST", "/api/offers/status/:token/decision",
                                 {StandInService::dropped(), StandInService::error(422)});
        s.open();
        QTRY_VERIFY(s.page->shownOffer());
        s.decide("public-offer-accept", "Maria Mayr");
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(s.dialog()->isHeld() && !s.dialog()->isSubmitting());
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog()->errorText().isEmpty());
        // The refusal settles the open question, so the dialog moves from held to an ordinary
        // error and no longer insists on the old request.
        QVERIFY(!s.dialog()->isHeld());
        QVERIFY(s.shown<QWidget>("public-offer-decision-error"));
        // Leaves time for a third request that should not come. The count of two is the lost
        // attempt and its repeat.
        QTest::qWait(300);
        QCOMPARE(s.rig.service.count("POST", kPublicPath + "/decision"), 2);
        // Neither the dropped connection nor the refusal brought a new offer, so the page keeps
        // the one it loaded.
        QCOMPARE(publicOfferStatus(*s.page->shownOffer()), QString("SENT"));
    }

    void theDialogStaysWhileTheDecisionIsOnItsWay()
    {
        PublicOfferRig s;
        StandInService::Answer held = StandInService::json(publicOffer("ACCEPTED", false));
        // The service keeps this answer back until release(), which freezes the page in the middle
        // of sending for as long as the checks need.
        held.held();
        s.rig.service.on("POST", "/api/offers/status/:token/decision", held);
        s.open();
        QTRY_VERIFY(s.page->shownOffer());
        s.decide("public-offer-accept", "Maria Mayr");
        QTest::mouseClick(s.submitButton(), Qt::LeftButton);
        // Waits until the request has arrived and is being held; before that, the checks could run
        // ahead of the sending.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(s.dialog()->isSubmitting());
        // The confirm button shows that the decision is on its way: its ring stands out from the
        // ground of a busy button.
        QVERIFY(!s.submitButton()->isEnabled());
        QVERIFY(publicOfferBusyRingShows(s.submitButton()));
        saveScreenshot(s.window.get(), "public-offer-dialog-submitting");
        // Neither Escape nor a click beside it closes it.
        QTest::keyClick(s.dialog(), Qt::Key_Escape);
        // A point in the corner of the window, outside the dialog.
        QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(5, 5));
        // Closing could take a moment, so the dialog is looked for after a short pause; checked at
        // once, it might still be visible on its way out.
        QTest::qWait(100);
        QVERIFY(s.dialog());
        s.rig.service.release();
        QTRY_VERIFY(!s.dialog());
        QTRY_COMPARE(s.pillLabel(), QString("Angenommen"));
        QVERIFY(!s.shown<QWidget>("public-offer-accept"));
        QCOMPARE(s.rig.service.count("POST", kPublicPath + "/decision"), 1);
    }

    void refreshShowsOnlyTheNewestLoad()
    {
        PublicOfferRig s;
        // The second of three loads is held back, so the third overtakes it. Taking answers in
        // order of arrival would end with EXPIRED on the page instead of ACCEPTED.
        StandInService::Answer older = StandInService::json(publicOffer("EXPIRED", false));
        older.held();
        s.rig.service.onSequence(
            "GET", "/api/offers/status/:token",
            {StandInService::json(s.offer), older, StandInService::json(publicOffer("ACCEPTED", false))});
        s.open();
        QTRY_VERIFY(s.shown<QWidget>("public-offer-accept"));
        // The top bar's button, then F5 while that load still runs.
        s.press("public-offer-refresh");
        // F5 may come only when the held answer has been given to the second load. Otherwise the
        // two loads could take their answers from the sequence the other way round.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QTest::keyClick(s.page, Qt::Key_F5);
        QTRY_COMPARE(s.rig.service.count("GET", kPublicPath), 3);
        QTRY_COMPARE(s.pillLabel(), QString("Angenommen"));
        QVERIFY(!s.page->isLoading());
        // The older answer comes last and changes nothing.
        s.rig.service.release();
        // Nothing visible should happen here, so there is no change to wait for and a fixed pause
        // has to do.
        QTest::qWait(300);
        QCOMPARE(s.pillLabel(), QString("Angenommen"));
        QCOMPARE(publicOfferStatus(*s.page->shownOffer()), QString("ACCEPTED"));
        QVERIFY(!s.page->isLoading());
    }

    void aRefusedLinkSaysSoWithoutASession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("onDecision");
        QTest::newRow("load 401") << 401 << false;
        QTest::newRow("load 403") << 403 << false;
        QTest::newRow("decision 403") << 403 << true;
    }

    void aRefusedLinkSaysSoWithoutASession()
    {
        QFETCH(int, status);
        QFETCH(bool, onDecision);
        PublicOfferRig s;
        // The body carries a code and a request number but no message, so the sentence shown has
        // to come from the application, with r-7 as its reference.
        const StandInService::Answer refused =
            StandInService::error(status, QJsonObject{{"code", "FORBIDDEN"}, {"requestId", "r-7"}});
        // For the decision row the load keeps the rig's normal answer, because the dialog can be
        // reached only from a loaded offer.
        if (onDecision)
            s.rig.service.on("POST", "/api/offers/status/:token/decision", refused);
        else
            s.rig.service.on("GET", "/api/offers/status/:token", refused);
        s.open();
        QString shown;
        if (onDecision) {
            QTRY_VERIFY(s.page->shownOffer());
            s.decide("public-offer-accept", "Maria Mayr");
            QTest::mouseClick(s.submitButton(), Qt::LeftButton);
            QTRY_VERIFY(!s.dialog()->errorText().isEmpty());
            shown = s.dialog()->errorText();
        } else {
            QTRY_VERIFY(s.shown<QWidget>("public-offer-error"));
            shown = s.page->loadError();
        }
        // One text for 401 and 403, on loading and on deciding. The reader of a link has no
        // account here, so a request to sign in would lead nowhere.
        QCOMPARE(shown, QString("Dieser Link ist nicht (mehr) gültig. Referenz: r-7."));
    }

    void aLineReadsLikeTheOffersOtherLines()
    {
        PublicOfferRig s;
        // JSON arrays and objects are handed out as copies, so the changed line has to be put back
        // into the array and the array back into the offer.
        QJsonArray lines = s.offer.value("lines").toArray();
        QJsonObject blank = lines.at(1).toObject();
        blank.insert("description", "  ");
        lines.replace(1, blank);
        s.offer.insert("lines", lines);
        // In March before the change to summer time Vienna is one hour ahead of UTC, so 23:30 on
        // the 9th is 00:30 on the 10th there.
        s.offer.insert("updatedAt", "2026-03-09T23:30:00Z");
        s.rig.service.on("GET", "/api/offers/status/:token", StandInService::json(s.offer));
        // Set before open(), since the page formats its dates when it loads. tzset() makes the C
        // library read the changed variable.
        qputenv("TZ", "Europe/Vienna");
        tzset();
        s.open(kPublicToken, QSize(300, 900));
        QTRY_VERIFY(s.shown<QWidget>("public-offer-lines"));
        QStringList titles;
        // Labels that are not visible are skipped, so a title kept in a hidden layout is not
        // counted twice.
        for (auto *label : s.window->findChildren<TextLabel *>("public-offer-line-title"))
            if (label->isVisible())
                titles << label->text();
        QCOMPARE(titles, (QStringList{"Montage Küchenzeile", "Ohne Bezeichnung"}));
        // The service day in Vienna, not in UTC.
        QCOMPARE(s.shownText("public-offer-updated-value"), QString("10.03.2026"));
        // In a column this narrow the amount stands under the title.
        QTRY_VERIFY(s.shown<QWidget>("public-offer-line-amount"));
        for (auto *row : s.window->findChildren<OfferLineRow *>("public-offer-line")) {
            const TextLabel *title = row->titleAmount()->titleLabel();
            const TextLabel *amount = row->titleAmount()->amountLabel();
            // QRect::bottom() is the last row inside the rectangle: a title at the top with a
            // height of 20 ends at 19, and an amount starting at 20 passes.
            QVERIFY2(amount->geometry().top() >= title->geometry().bottom(), qPrintable(title->text()));
        }
        saveScreenshot(s.window.get(), "public-offer-narrow");
    }

    void tokenIsOneEncodedPathSegment()
    {
        PublicOfferRig s;
        s.rig.service.on("GET", "/api/offers/status/:token", StandInService::json(s.offer));
        // Sent as it stands, "%41" would arrive as "A", "?" would start a query and "#" would end the path.
        s.open(QStringLiteral("x%41 y?z#w"));
        QTRY_VERIFY(s.page->shownOffer());
        QCOMPARE(s.pageRequests().size(), 1);
        // The path is compared in decoded form, so the token must read back exactly as it was
        // given. Encoded twice, "%41" would come back as "%2541".
        QCOMPARE(s.pageRequests().first().path, QString("/api/offers/status/x%41 y?z#w"));
        QVERIFY(s.pageRequests().first().query.isEmpty());
    }

    void failedLoadShowsTheErrorCardAndLoadsAgain()
    {
        PublicOfferRig s;
        // The message of the first answer is markup. The page must show some error text, but not
        // this one.
        s.rig.service.onSequence("GET", "/api/offers/status/:token",
                                 {StandInService::error(500, QJsonObject{{"message", "<html>boom</html>"}}),
                                  StandInService::json(s.offer)});
        s.open();
        QTRY_VERIFY(s.shown<QWidget>("public-offer-error"));
        saveScreenshot(s.window.get(), "public-offer-load-error");
        QVERIFY(!s.page->loadError().isEmpty());
        QVERIFY(!s.page->loadError().contains("<html>"));
        // The retry button starts a second load, which takes the second answer of the sequence.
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
        // Both lines carry 20 %, so a single rate can be named for the whole sum.
        QCOMPARE(s.shownText("public-offer-tax-included"), QString("inkl. 20 % USt."));
        QCOMPARE(s.shownText("public-offer-valid-until-value"), QString("15.03.2026"));
        // From the fixed 10 March to 15 March are five days; the next check wants this hint in the
        // warning colour.
        QCOMPARE(s.shownText("public-offer-valid-until-hint"), QString("noch 5 Tage"));
        QCOMPARE(s.shown<TextLabel>("public-offer-valid-until-hint")->textColor(), colors::warningInk);
        QCOMPARE(s.shownText("public-offer-binding-value"), QString("Verbindlich"));
        QCOMPARE(s.shownText("public-offer-sum-tax-label"), QString("USt. 20 %"));
        QStringList amounts;
        for (auto *label : s.window->findChildren<TextLabel *>("public-offer-line-amount"))
            if (label->isVisible())
                amounts << label->text();
        // The second line has no net amount of its own, so its € 900,00 has to come from quantity
        // times unit price, 1 × 900.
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
        // The column questions is true only for the sent offer that cannot be decided here:
        // accepted and expired offers show their notice without it.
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
        // Compares with the questions column of the current row, where null means that the block
        // is not shown.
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
        // Three kinds of input: an image that can be drawn, a data URL of another type, and one
        // that stops before the comma and so has no content. The last two fall back to initials.
        QTest::newRow("png logo") << QJsonValue(redLogo()) << QJsonValue("Tischlerei Holz GmbH")
                                  << "Tischlerei Holz GmbH" << true;
        QTest::newRow("pdf data url")
            << QJsonValue("data:application/pdf;base64,JVBERg==") << QJsonValue("Tischlerei Holz GmbH")
            << "Tischlerei Holz GmbH" << false;
        // Undefined marks a row whose offer has no company name at all, and the title then has to
        // be the general word "Unternehmen".
        QTest::newRow("no comma, no name") << QJsonValue("data:image/png;base64")
                                           << QJsonValue(QJsonValue::Undefined) << "Unternehmen" << false;
    }

    void logoOrInitials()
    {
        QFETCH(QJsonValue, logo);
        QFETCH(QJsonValue, companyName);
        PublicOfferRig s;
        s.offer.insert("companyLogoDataUrl", logo);
        // The key is taken out of the object, so the page meets a missing field and not an empty
        // or null one.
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

// The moc include after it is needed because the class with Q_OBJECT is defined in this .cpp file
// and not in a header.
QTEST_MAIN(PublicOfferPageTest)
#include "tst_public_offer_page.moc"
