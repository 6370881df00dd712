#include "core/app_controller.h"
#include "kit/feedback.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/accessibility_events.h"
#include "support/client_idle.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"
#include "tools/feedback_page.h"
#include "tools/feedback_rules.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;
using namespace std::chrono_literals;

namespace {

// Shared by the stubbed route and the request counts, so a count of 0 cannot come from two
// spellings of the path.
const QString kFeedbackTestPath = QStringLiteral("/api/feedback");

// A signed-in controller (with company 7 unless told otherwise) and the feedback page.
struct FeedbackPageRig : ShellWindowRig
{
    // The companies and the feedback route are registered before signIn(), and the page is built
    // on the signed-in controller. A test that needs another answer registers the same route again
    // after construction and before it sends.
    explicit FeedbackPageRig(bool withCompany = true, QSize size = QSize(900, 900))
    {
        applyTestLook();
        // Long enough for a notice to remain current while a test polls for it and then reads its
        // text and severity.
        SnackMessenger::setDisplayDuration(60000ms);
        rig.serveCompanies(withCompany ? QJsonArray{company(7, QStringLiteral("Tischlerei Holz"))}
                                       : QJsonArray());
        rig.service.on(POST, kFeedbackTestPath, StandInService::json(QJsonObject{{"id", 1}}, 201));
        rig.signIn();
        feedbackPage = new FeedbackPage(*rig.controller);
        showPage(feedbackPage, size);
    }

    QPlainTextEdit *message() const { return key<QPlainTextEdit>(QStringLiteral("feedback-message")); }
    QPushButton *sendButton() const { return key<QPushButton>(QStringLiteral("feedback-send")); }
    QString hint(const QString &name) const { return key<TextLabel>(name)->text(); }
    // Empty while no notice is showing, so callers wait for a value before they dereference it.
    std::optional<AppNotice> snackNotice() const { return SnackMessenger::of(feedbackPage)->current(); }

    // Sends real key events to the editor, so the text goes in at the cursor and the page reacts
    // as it does to a user. A second call adds to the text already there.
    void type(const QString &text) const
    {
        message()->setFocus();
        QTest::keyClicks(message(), text);
    }

    FeedbackPage *feedbackPage = nullptr;
};

// What assistive technology reads as the widget's name.
QString feedbackReadName(QWidget *widget)
{
    // A widget without an accessibility interface reads as an empty name, which fails the
    // comparison instead of crashing the test.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

// Qt Test runs the private slots as tests, with validation() and counter() called once per row of
// their _data slot. The page tests each build their own rig, so no form state passes from one to
// the next.
class TestFeedbackPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, even one that stopped at a failed check. The text scale lives in a
    // shared instance, so without this a failure in the large text test would leave later pages at
    // double size.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    // An empty error column means that no error is expected for that field.
    void validation_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rating"); // 0: none
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("messageError");
        QTest::addColumn<QString>("ratingError");
        const QString tooShort = QStringLiteral("Bitte beschreib dein Anliegen etwas genauer.");
        const QString tooLong = QStringLiteral("Bitte kürz dein Feedback auf maximal 2500 Zeichen.");
        const QString noRating = QStringLiteral("Bitte wähl eine Bewertung aus.");
        const QString outOfRange = QStringLiteral("Bitte wähl eine Bewertung zwischen 1 und 5 aus.");
        // 15 characters as typed, but 9 once the surrounding blanks and the newline are cut off,
        // and so below the minimum of 10.
        QTest::newRow("9 characters in blanks") << "   123456789  \n" << 3 << "FEEDBACK" << tooShort << "";
        QTest::newRow("10 characters") << "1234567890" << 3 << "FEEDBACK"
                                       << ""
                                       << "";
        // The upper limit is inclusive: 2500 passes and the next row, one longer, fails.
        QTest::newRow("2500 characters") << QString(2500, 'a') << 5 << "FEEDBACK"
                                         << ""
                                         << "";
        QTest::newRow("2501 characters") << QString(2501, 'a') << 5 << "FEEDBACK" << tooLong << "";
        // 2504 characters as typed; the limit applies to the 2500 left after trimming. The rating
        // of 1 also covers the lower end of the valid range.
        QTest::newRow("2500 plus blanks") << "  " + QString(2500, 'a') + "  " << 1 << "FEEDBACK"
                                          << ""
                                          << "";
        QTest::newRow("feedback without rating") << "Ganz gut so weit." << 0 << "FEEDBACK"
                                                 << "" << noRating;
        QTest::newRow("rating 6") << "Ganz gut so weit." << 6 << "FEEDBACK"
                                  << "" << outOfRange;
        // The value below the range is -1 because validation() turns 0 into no rating, which has a
        // different error text.
        QTest::newRow("rating -1") << "Ganz gut so weit." << -1 << "FEEDBACK"
                                   << "" << outOfRange;
        // A missing rating is an error for feedback but not for a bug report.
        QTest::newRow("bug without rating") << "Der Knopf tut nichts." << 0 << "BUG"
                                            << ""
                                            << "";
        // Both errors must come back together, so the check may not stop at the first one.
        QTest::newRow("both wrong") << "kurz" << 0 << "FEEDBACK" << tooShort << noRating;
        // Counted in UTF-16 code units: five emoji are ten units.
        QTest::newRow("surrogate pairs count twice") << QString::fromUtf8("😀😀😀😀😀") << 2 << "FEEDBACK"
                                                     << ""
                                                     << "";
    }

    void validation()
    {
        QFETCH(QString, message);
        QFETCH(int, rating);
        QFETCH(QString, type);
        QFETCH(QString, messageError);
        QFETCH(QString, ratingError);
        // The int column cannot hold an empty optional, so 0 stands for it here.
        const std::optional<int> given = rating == 0 ? std::nullopt : std::optional<int>(rating);
        const FeedbackFormErrors errors = validateFeedbackForm(message, given, type);
        // A missing error is compared as empty text, matching the blank columns; isValid() must
        // then agree with the two fields.
        QCOMPARE(errors.message.value_or(QString()), messageError);
        QCOMPARE(errors.rating.value_or(QString()), ratingError);
        QCOMPARE(errors.isValid(), messageError.isEmpty() && ratingError.isEmpty());
    }

    void counter_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        // Groups of three digits are split by a dot whatever the locale of the machine; 999 above
        // is the largest count without one.
        QTest::newRow("2500") << qint64(2500) << "2.500";
        QTest::newRow("1234567") << qint64(1234567) << "1.234.567";
    }

    void counter()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(feedbackCount(count), text);
    }

    void userAgentNamesTheRunningSystem()
    {
        // Fixed arguments pin the exact format; the agent of the running system can only be
        // checked for its frame and the product name Qt reports.
        QCOMPARE(feedbackUserAgentFor("windows", "10"), QStringLiteral("Torvana App (windows 10)"));
        const QString agent = feedbackUserAgent();
        QVERIFY(agent.startsWith(QStringLiteral("Torvana App (")) && agent.endsWith(QLatin1Char(')')));
        QVERIFY2(agent.contains(QSysInfo::prettyProductName()), qPrintable(agent));
#ifndef Q_OS_WIN
        // On other systems this word would mean that the platform is a fixed text and not the one
        // running.
        QVERIFY2(!agent.contains(QStringLiteral("windows")), qPrintable(agent));
#endif
    }

    void sendsTheExactBodyAndEmptiesTheForm()
    {
        FeedbackPageRig page;
        page.type(QStringLiteral("  Die Suche ist super schnell.  "));
        // 32 characters were typed, but the counter shows 28: it leaves out the two blanks at
        // either end, as validation does.
        QCOMPARE(page.feedbackPage->counterText(), QStringLiteral("28 / 2.500"));
        page.tap(QStringLiteral("feedback-star-4"));
        QCOMPARE(page.hint("feedback-rating-value"), QStringLiteral("4 von 5"));
        QTRY_VERIFY(page.key<TextLabel>("feedback-rating-value")->isVisible());
        // Being visible is not enough: a label squeezed by the layout could still cut off its
        // text. The measured width is printed on failure.
        QTRY_VERIFY2(page.key<TextLabel>("feedback-rating-value")->width() > 40,
                     qPrintable(QString::number(page.key<TextLabel>("feedback-rating-value")->width())));
        QVERIFY(page.key<QToolButton>("feedback-star-4")->isChecked());
        QCOMPARE(page.sendButton()->text(), QStringLiteral("Feedback senden"));
        saveScreenshot(page.window.get(), QStringLiteral("feedback-page"));
        page.tap(QStringLiteral("feedback-send"));
        // The request leaves after the click returns, so last() is read only once it has been
        // counted.
        QTRY_COMPARE(page.rig.count(POST, kFeedbackTestPath), 1);
        // Comparing the whole object makes an extra field fail as well as a missing one. The
        // company id is the 7 served by the rig, and the message is sent without its outer blanks.
        const QJsonObject expected{{"type", "FEEDBACK"},
                                   {"rating", 4},
                                   {"companyId", 7},
                                   {"message", "Die Suche ist super schnell."},
                                   {"pageUrl", "torvana-mobile"},
                                   {"userAgent", feedbackUserAgent()}};
        QCOMPARE(page.rig.service.last().json().toObject(), expected);
        // The form is emptied when the answer arrives, not when the request leaves, so the checks
        // below wait for sending to end.
        QTRY_VERIFY(!page.feedbackPage->isSending());
        QCOMPARE(page.message()->toPlainText(), QString());
        QCOMPARE(page.feedbackPage->rating(), std::nullopt);
        QCOMPARE(page.feedbackPage->type(), QStringLiteral("FEEDBACK"));
        QCOMPARE(page.feedbackPage->counterText(), QStringLiteral("0 / 2.500"));
        QTRY_VERIFY(page.snackNotice());
        QCOMPARE(page.snackNotice()->message, QStringLiteral("Danke, dein Feedback wurde gespeichert."));
        QCOMPARE(page.snackNotice()->severity, FeedbackSeverity::success);
    }

    // Switches from feedback to bug and back before sending, to show that a rating chosen earlier
    // neither returns to the form nor reaches the body of a bug report.
    void bugReportWithoutCompanySendsNulls()
    {
        FeedbackPageRig page(false);
        QVERIFY(!page.rig.controller->selectedCompanyId());
        page.tap(QStringLiteral("feedback-star-4"));
        page.tap(QStringLiteral("feedback-type-BUG"));
        QVERIFY(page.key<QWidget>("feedback-rating")->isHidden());
        QCOMPARE(page.sendButton()->text(), QStringLiteral("Meldung senden"));
        QCOMPARE(page.hint("feedback-message-label"), QStringLiteral("Was ist passiert?"));
        page.tap(QStringLiteral("feedback-type-FEEDBACK"));
        // Back to feedback: the earlier stars are gone.
        QCOMPARE(page.feedbackPage->rating(), std::nullopt);
        QVERIFY(!page.key<QToolButton>("feedback-star-4")->isChecked());
        page.tap(QStringLiteral("feedback-type-BUG"));
        page.type(QStringLiteral("Beim Speichern friert alles ein."));
        page.tap(QStringLiteral("feedback-send"));
        QTRY_COMPARE(page.rig.count(POST, kFeedbackTestPath), 1);
        const QJsonObject body = page.rig.service.last().json().toObject();
        QCOMPARE(body.value("type").toString(), QStringLiteral("BUG"));
        // The key must be present with an explicit null. Leaving it out would be a different body,
        // which contains() tells apart.
        QVERIFY(body.contains("rating") && body.value("rating").isNull());
        QVERIFY(body.contains("companyId") && body.value("companyId").isNull());
        QTRY_VERIFY(!page.feedbackPage->isSending());
        // The chosen type outlasts a successful send, although the text and the rating are reset.
        QCOMPARE(page.feedbackPage->type(), QStringLiteral("BUG"));
    }

    void invalidInputIsShownAndNotSent()
    {
        FeedbackPageRig page;
        // Has to exist before the first press on send, since it can only report alerts raised
        // while it is listening.
        test::AccessibilityEventLog events;
        page.type(QStringLiteral("zu kurz"));
        page.tap(QStringLiteral("feedback-send"));
        QCOMPARE(page.hint("feedback-message-hint"),
                 QStringLiteral("Bitte beschreib dein Anliegen etwas genauer."));
        QVERIFY(page.key<TextLabel>("feedback-message-hint")->property("liveRegion").toBool());
        // Each error is read out once as it appears, not again on every refresh.
        QCOMPARE(events.alerts(page.key<TextLabel>("feedback-message-hint")),
                 QStringList{QStringLiteral("Bitte beschreib dein Anliegen etwas genauer.")});
        QCOMPARE(events.alerts(page.key<TextLabel>("feedback-rating-hint")),
                 QStringList{QStringLiteral("Bitte wähl eine Bewertung aus.")});
        page.tap(QStringLiteral("feedback-send"));
        QCOMPARE(events.alerts(page.key<TextLabel>("feedback-message-hint")).size(), 1);
        QCOMPARE(page.hint("feedback-rating-hint"), QStringLiteral("Bitte wähl eine Bewertung aus."));
        QVERIFY(page.message()->property("error").toBool());
        // A count of 0 proves something only after the client has gone idle; a request still on
        // its way would otherwise be missed.
        QVERIFY(waitUntilClientIdle(page.rig.controller->api()));
        QCOMPARE(page.rig.count(POST, kFeedbackTestPath), 0);
        // Choosing stars clears only the rating error; typing clears the message error. A
        // mended error is no longer what a reader reads: it reads the helper text shown.
        page.tap(QStringLiteral("feedback-star-2"));
        QCOMPARE(page.hint("feedback-rating-hint"), QStringLiteral("1 Stern schlecht, 5 Sterne sehr gut."));
        QCOMPARE(feedbackReadName(page.key<TextLabel>("feedback-rating-hint")),
                 QStringLiteral("1 Stern schlecht, 5 Sterne sehr gut."));
        QCOMPARE(page.hint("feedback-message-hint"),
                 QStringLiteral("Bitte beschreib dein Anliegen etwas genauer."));
        QCOMPARE(feedbackReadName(page.key<TextLabel>("feedback-message-hint")),
                 QStringLiteral("Bitte beschreib dein Anliegen etwas genauer."));
        // The text is now "zu kurz!", 8 characters and still too short. The error goes because the
        // text was edited, not because it became valid; the length is judged again on the next
        // send.
        page.type(QStringLiteral("!"));
        QCOMPARE(page.hint("feedback-message-hint"), QStringLiteral("Mindestens 10 Zeichen."));
        QCOMPARE(feedbackReadName(page.key<TextLabel>("feedback-message-hint")),
                 QStringLiteral("Mindestens 10 Zeichen."));
        QVERIFY(!page.message()->property("error").toBool());
    }

    void counterTurnsRedBeyondTheLimit()
    {
        FeedbackPageRig page;
        // Set in one go, which spares 2501 key events. The counter must go on past the limit, so a
        // user can see how much to cut.
        page.message()->setPlainText(QString(2501, 'x'));
        QCOMPARE(page.feedbackPage->counterText(), QStringLiteral("2.501 / 2.500"));
        QWidget *counter = page.key<QWidget>("feedback-counter");
        QVERIFY(counter->accessibleName().isEmpty());
        // Not blocked: the text stays whole.
        QCOMPARE(page.message()->toPlainText().size(), 2501);
        // With a rating chosen, the length of the message is the one thing left to stop the send.
        page.tap(QStringLiteral("feedback-star-5"));
        page.tap(QStringLiteral("feedback-send"));
        QCOMPARE(page.hint("feedback-message-hint"),
                 QStringLiteral("Bitte kürz dein Feedback auf maximal 2500 Zeichen."));
        QCOMPARE(page.rig.count(POST, kFeedbackTestPath), 0);
    }

    void doublePressSendsOnce()
    {
        FeedbackPageRig page;
        // Replaces the rig's immediate answer with one held back until release(), so the page
        // stays in its sending state while it is examined.
        page.rig.service.on(POST, kFeedbackTestPath,
                            StandInService::json(QJsonObject{{"id", 2}}, 201).held());
        page.type(QStringLiteral("Zweimal gedrueckt, einmal gesendet."));
        page.tap(QStringLiteral("feedback-star-3"));
        QTest::mouseClick(page.sendButton(), Qt::LeftButton);
        QTest::mouseClick(page.sendButton(), Qt::LeftButton);
        // One held request after two clicks: the first click must already have put the page into
        // sending when the second arrives.
        QTRY_COMPARE(page.rig.service.heldCount(), 1);
        QVERIFY(page.feedbackPage->isSending());
        QCOMPARE(page.sendButton()->text(), QStringLiteral("Wird gesendet …"));
        QVERIFY(!page.sendButton()->isEnabled());
        QVERIFY(!page.message()->isEnabled());
        // Calling send() directly goes around the disabled button, so the method itself has to
        // refuse a second run.
        page.feedbackPage->send(); // a keyboard press while sending
        page.rig.service.release();
        QTRY_VERIFY(!page.feedbackPage->isSending());
        // Gives a wrongly started second request time to show up before the final count.
        QVERIFY(waitUntilClientIdle(page.rig.controller->api()));
        QCOMPARE(page.rig.count(POST, kFeedbackTestPath), 1);
    }

    void failureKeepsTheInput()
    {
        FeedbackPageRig page;
        // The error body carries markup as its message, as a proxy in between might return; the
        // notice must not pass that on to the user.
        page.rig.service.on(POST, kFeedbackTestPath,
                            StandInService::error(500, QJsonObject{{"message", "<html>Proxy</html>"}}));
        page.type(QStringLiteral("Bitte mehr Vorlagen."));
        page.tap(QStringLiteral("feedback-star-5"));
        page.tap(QStringLiteral("feedback-send"));
        QTRY_VERIFY(page.snackNotice());
        QTRY_VERIFY(!page.feedbackPage->isSending());
        QCOMPARE(page.snackNotice()->severity, FeedbackSeverity::error);
        QVERIFY(!page.snackNotice()->message.contains(QStringLiteral("<html>")));
        // After a failure the text and the stars stay, so the user can send again without
        // retyping, and the button has its normal label back.
        QCOMPARE(page.message()->toPlainText(), QStringLiteral("Bitte mehr Vorlagen."));
        QCOMPARE(page.feedbackPage->rating(), 5);
        QCOMPARE(page.sendButton()->text(), QStringLiteral("Feedback senden"));
    }

    void narrowWindowsPutTheButtonInTheBottomBar()
    {
        FeedbackPageRig page(true, QSize(420, 800));
        // At 420 pixels the send button sits in a bar of its own at the bottom; at 900 it is part
        // of the page and the bar no longer exists.
        QVERIFY(!page.feedbackPage->isSendInline());
        QVERIFY(page.key<QWidget>("feedback-bottom-bar"));
        QVERIFY(page.key<QWidget>("feedback-bottom-bar")->isAncestorOf(page.sendButton()));
        QVERIFY(page.sendButton()->isVisible());
        saveScreenshot(page.window.get(), QStringLiteral("feedback-page-narrow"));
        page.window->resize(900, 800);
        // The new size takes effect through the event loop, hence the wait. The button is looked
        // up afresh afterwards, so the check holds whether the page moves it or builds a new one.
        QTRY_VERIFY(page.feedbackPage->isSendInline());
        QVERIFY(!page.key<QWidget>("feedback-bottom-bar"));
        QVERIFY(page.sendButton()->isVisible());
    }

    void typeCardsStackWithLargeText()
    {
        // Set before the page is built, so its first layout already uses the large text.
        DisplaySettings::instance().setTextScale(2.0);
        FeedbackPageRig page(true, QSize(480, 900));
        QWidget *feedback = page.key<QWidget>("feedback-type-FEEDBACK");
        QWidget *bug = page.key<QWidget>("feedback-type-BUG");
        // bottom() is top + height - 1: a card at 0 that is 100 high ends at 99, and a card right
        // below it starts at 100.
        QTRY_VERIFY(bug->geometry().top() >= feedback->geometry().bottom());
        DisplaySettings::instance().setTextScale(1.0);
        // Same width as before, so the text scale alone decides between stacked cards and cards
        // side by side.
        FeedbackPageRig wide(true, QSize(480, 900));
        QWidget *left = wide.key<QWidget>("feedback-type-FEEDBACK");
        QWidget *right = wide.key<QWidget>("feedback-type-BUG");
        QTRY_COMPARE(left->geometry().top(), right->geometry().top());
        QCOMPARE(left->width(), right->width());
        QCOMPARE(left->height(), right->height());
    }
};

// Supplies main() with a widget application. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFeedbackPage)
#include "tst_feedback_page.moc"
