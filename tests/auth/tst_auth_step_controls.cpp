/*
 * Drives the sign-in controls and the step frame through Qt Test, with simulated clicks and keys,
 * and checks what they then show. Counters, lists or signal spies record what a control reports,
 * while geometry, accessible names, tooltips and colours are read straight from the widgets. The
 * tests share no widgets or counters, so each one can run alone. Checks of visibility or position
 * come after show(), and the frame tests also process pending events first, because Qt lays out
 * and reveals child widgets only then.
 */
#include "auth/auth_action_bar.h"
#include "auth/auth_code_field.h"
#include "auth/auth_consent_checkbox.h"
#include "auth/auth_inline_link.h"
#include "auth/auth_oauth_button.h"
#include "auth/auth_or_divider.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_rule_hint.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_step_list.h"
#include "auth/auth_text_link.h"
#include "auth/google_logo_mark.h"
#include "auth/password_visibility_button.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/test_look.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

namespace {

// Stands in for step content of a known size. The fixed height keeps a layout from stretching or
// squeezing it, so the caller decides whether the content fits. It has no parent; adding it to a
// frame's content layout hands it over to that widget tree.
QWidget *filler(int height)
{
    auto *widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

} // namespace

// Qt Test calls the private slots in declaration order, with initTestCase once before the rest. A
// slot whose name ends in _data is not a test but fills the table for the slot of the same name,
// which then runs once per row.
class TestAuthStepControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Box looks follow at once, so a test reads the final look.
        torvana::test::applyTestLook();
    }

    void primaryButtonFollowsActionAndBusy()
    {
        // Without an action the button starts disabled, even though it was never set busy.
        AuthPrimaryButton idle(QStringLiteral("Anmelden"));
        QVERIFY(!idle.isEnabled());

        int runs = 0;
        // The lambda holds a reference to runs, so the counter is declared before the button and
        // outlives it.
        AuthPrimaryButton button(QStringLiteral("Code bestätigen"), [&] { ++runs; });
        button.resize(320, 48);
        button.show();
        QVERIFY(button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 1);

        // Busy blocks the button at once but leaves the label alone until a busy label exists;
        // after that the shown text and the accessible name both switch to it.
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        QCOMPARE(button.shownText(), QStringLiteral("Code bestätigen"));
        button.setBusyLabel(QStringLiteral("Code wird geprüft …"));
        QCOMPARE(button.shownText(), QStringLiteral("Code wird geprüft …"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Code wird geprüft …"));
        // A disabled widget gets no click, so the count stays at 1.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(button.heightForWidth(320) >= 48);

        // The busy label is still set here, yet the normal text returns because only the busy
        // state brings it up.
        button.setBusy(false);
        QCOMPARE(button.shownText(), QStringLiteral("Code bestätigen"));
        QVERIFY(button.isEnabled());
    }

    void linksAndProviderButtonsNeedAnAction()
    {
        int runs = 0;
        AuthTextLink link(QStringLiteral("Passwort vergessen?"), {}, 14, false, authColors::link);
        QVERIFY(!link.isEnabled());
        link.setAction([&] { ++runs; });
        link.show();
        // Both directions must reach 48 although the text is only 14 high, so the link reserves
        // more room than its letters need.
        QVERIFY(link.sizeHint().height() >= 48 && link.sizeHint().width() >= 48);
        QTest::mouseClick(&link, Qt::LeftButton);
        QCOMPARE(runs, 1);

        AuthOAuthButton google(new GoogleLogoMark(20), QStringLiteral("Mit Google anmelden"));
        QVERIFY(!google.isEnabled());
        // The counter is shared by all three controls, so the expected totals climb 1, 2, 3 and a
        // control that fired twice would upset the later checks.
        google.setAction([&] { ++runs; });
        google.resize(360, 48);
        google.show();
        QTest::mouseClick(&google, Qt::LeftButton);
        QCOMPARE(runs, 2);
        // The mark sits just before the centred label.
        QVERIFY(google.mark()->geometry().right() < google.width() / 2);
        // Together with the check above, this rules out a mark pinned to the left edge: in a
        // button 360 wide it must start beyond 20 and end before 180.
        QVERIFY(google.mark()->geometry().left() > 20);

        AuthInlineLink inline_(QStringLiteral("Noch kein Konto?"), QStringLiteral("Konto erstellen"),
                               [&] { ++runs; });
        // No layout manages this widget, so the test asks for the height that fits the width and
        // applies it by hand.
        inline_.resize(400, inline_.heightForWidth(400));
        inline_.show();
        // Equal vertical centres mean that text and link share one line at this width.
        QCOMPARE(inline_.leadingLabel()->geometry().center().y(), inline_.link()->geometry().center().y());
        QTest::mouseClick(inline_.link(), Qt::LeftButton);
        QCOMPARE(runs, 3);
        // Too narrow for one line: the link moves below the text, still centred.
        inline_.resize(140, inline_.heightForWidth(140));
        QVERIFY(inline_.link()->geometry().top() >= inline_.leadingLabel()->geometry().bottom());
    }

    void bannerReadsAsFailureOrNotice()
    {
        // The markup is there on purpose: the tags must appear literally in the accessible name
        // and the label must stay plain text, so a message can't format itself.
        AuthStatusBanner failure(QStringLiteral("<b>Falsches</b> Passwort"), true);
        QCOMPARE(failure.accessibleName(), QStringLiteral("Fehler: <b>Falsches</b> Passwort"));
        QCOMPARE(failure.messageLabel()->textFormat(), Qt::PlainText);
        // This asks isHidden() because the banner was never shown; isVisible() would be false for
        // any child here and prove nothing.
        QVERIFY(failure.titleLabel()->isHidden());
        QCOMPARE(failure.messageLabel()->font().weight(), QFont::Weight(600));

        AuthStatusBanner notice(QStringLiteral("Link versendet."), false, QStringLiteral("Erledigt"));
        notice.show();
        QCOMPARE(notice.accessibleName(), QStringLiteral("Hinweis: Link versendet."));
        QVERIFY(notice.titleLabel()->isVisible());
        QCOMPARE(notice.messageLabel()->font().weight(), QFont::Weight(400));
    }

    void ruleHintAndStepListReadAsUnits()
    {
        AuthRuleHint hint(QStringLiteral("Mindestens 8 Zeichen"), false);
        QCOMPARE(hint.accessibleName(), QStringLiteral("Noch nicht erfüllt: Mindestens 8 Zeichen"));
        QCOMPARE(hint.label()->textColor(), authColors::muted);
        // One call has to change both the spoken prefix and the colour, so the state is never
        // carried by colour alone.
        hint.setMet(true);
        QCOMPARE(hint.accessibleName(), QStringLiteral("Erfüllt: Mindestens 8 Zeichen"));
        QCOMPARE(hint.label()->textColor(), authColors::success);

        AuthStepList list(QStringLiteral("So geht es weiter"),
                          {QStringLiteral("Eins"), QStringLiteral("Zwei")});
        // Object names count from 1, so item 2 is "Zwei", the second entry of the list.
        auto *second = list.findChild<QWidget *>(QStringLiteral("auth-step-item-2"));
        QVERIFY(second);
        QCOMPARE(second->accessibleName(), QStringLiteral("2. Zwei"));
        // Qt's accessibility cache owns this interface, so the test must not delete it.
        QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(list.titleLabel());
        QVERIFY(heading);
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), QStringLiteral("So geht es weiter"));

        AuthOrDivider divider(QStringLiteral("oder"));
        QCOMPARE(divider.accessibleName(), QStringLiteral("oder"));
    }

    void consentRowTogglesAnywhere()
    {
        QList<bool> wishes;
        AuthConsentCheckbox consent(false,
                                    QStringLiteral("Ich akzeptiere die AGB und die Datenschutzerklärung."));
        // The handler receives the wished value and writes it back through setValue. That call
        // must not report again, or the exact lists compared below would hold extra entries.
        consent.setOnChanged([&](bool value) {
            wishes << value;
            consent.setValue(value);
        });
        consent.resize(360, consent.heightForWidth(360));
        consent.show();
        QVERIFY(consent.height() >= 48);

        // On the label's far end, then on the box.
        QTest::mouseClick(&consent, Qt::LeftButton, {}, QPoint(consent.width() - 10, consent.height() / 2));
        QCOMPARE(wishes, QList<bool>({true}));
        QVERIFY(consent.value());
        QTest::mouseClick(&consent, Qt::LeftButton, {}, QPoint(20, consent.height() / 2));
        QCOMPARE(wishes, QList<bool>({true, false}));
        QVERIFY(!consent.value());
        // The third toggle turns the value from false to true, which is the state the last check
        // of this test relies on.
        QTest::keyClick(&consent, Qt::Key_Space);
        QCOMPARE(wishes.size(), 3);

        // Taking the handler away disables the row but keeps its value: the click adds no fourth
        // wish and the box stays ticked.
        consent.setOnChanged({});
        QVERIFY(!consent.isEnabled());
        QTest::mouseClick(&consent, Qt::LeftButton, {}, QPoint(consent.width() - 10, consent.height() / 2));
        QCOMPARE(wishes.size(), 3);
        QVERIFY(consent.value());
    }

    void visibilityButtonSwapsEyeAndTooltip()
    {
        QLineEdit field;
        field.resize(320, 50);
        bool hidden = true;
        // The action is set in a second step because it uses eye, and an auto variable can't
        // appear in its own initializer.
        auto *eye = new PasswordVisibilityButton(hidden, {});
        eye->setAction([&] {
            hidden = !hidden;
            eye->setPasswordHidden(hidden);
            field.setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        });
        // The button becomes a child of the field, which then deletes it.
        eye->placeInside(&field);
        field.show();
        QCOMPARE(eye->parentWidget(), &field);
        // QRect::right() is left + width - 1, so a button flush with the edge of a field 320 wide
        // ends at 319.
        QCOMPARE(eye->geometry().right(), field.width() - 1);
        // The text margin equals the button's width, which keeps typed text from running
        // underneath it.
        QCOMPARE(field.textMargins().right(), eye->width());
        // The tooltip names what the next click does, not the current state: while the password is
        // hidden it offers to show it.
        QCOMPARE(eye->toolTip(), QStringLiteral("Passwort anzeigen"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(!hidden);
        QCOMPARE(eye->toolTip(), QStringLiteral("Passwort ausblenden"));
        QCOMPARE(field.echoMode(), QLineEdit::Normal);
    }

    void cardFrameShowsTitleRowOnlyWithTitle()
    {
        AuthStepFrame frame(false);
        frame.contentLayout()->addWidget(new TextLabel(QStringLiteral("Inhalt")));
        frame.resize(480, 400);
        frame.show();
        // The back button exists from the start and is merely hidden, whereas the card form has no
        // scroll area at all.
        QVERIFY(frame.backButton()->isHidden());
        QVERIFY(!frame.scrollArea());

        int backs = 0;
        frame.setTitle(QStringLiteral("Konto erstellen"));
        frame.setBackAction([&] { ++backs; });
        QVERIFY(frame.backButton()->isVisible());
        QCOMPARE(frame.backButton()->toolTip(), QStringLiteral("Zurück zur Anmeldung"));
        QTest::mouseClick(frame.backButton(), Qt::LeftButton);
        QCOMPARE(backs, 1);

        frame.setPrimaryButton(new AuthPrimaryButton(QStringLiteral("Registrieren"), [] {}));
        frame.addFooter(new AuthInlineLink(QStringLiteral("Du hast schon ein Konto?"),
                                           QStringLiteral("Anmelden"), [] {}));
        // Lets the queued layout work run; without it the positions below could still be the old
        // ones.
        QCoreApplication::processEvents();
        // Content, then 20 to the button, then 12 to the footer.
        QCOMPARE(frame.primaryButton()->mapTo(&frame, QPoint()).y() -
                     (frame.content()->mapTo(&frame, QPoint()).y() + frame.content()->height()),
                 20);
        QCOMPARE(frame.footer()->mapTo(&frame, QPoint()).y() -
                     (frame.primaryButton()->mapTo(&frame, QPoint()).y() + frame.primaryButton()->height()),
                 12);
    }

    void handsetFrameKeepsFooterAtTheBottom_data()
    {
        // Column names and types must match the QFETCH calls in the test. In a frame 844 high, 200
        // leaves room to spare and 1400 can't fit.
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << 200 << false;
        QTest::newRow("long") << 1400 << true;
    }

    void handsetFrameKeepsFooterAtTheBottom()
    {
        QFETCH(int, contentHeight);
        QFETCH(bool, scrolls);
        AuthStepFrame frame(true);
        frame.setTitle(QStringLiteral("Passwort zurücksetzen"));
        frame.setTopSpacing(24);
        frame.contentLayout()->addWidget(filler(contentHeight));
        // Footer first, then button, is the reverse of the card test, so the frame has to cope
        // with either order.
        frame.addFooter(new AuthInlineLink(QStringLiteral("Du kennst dein Passwort?"),
                                           QStringLiteral("Zur Anmeldung"), [] {}));
        frame.setPrimaryButton(new AuthPrimaryButton(QStringLiteral("Link anfordern"), [] {}));
        frame.resize(390, 844);
        frame.show();
        QCoreApplication::processEvents();

        QScrollArea *scroll = frame.scrollArea();
        QVERIFY(scroll);
        QVERIFY(frame.actionBar() && frame.actionBar()->isVisible());
        // Measured against the scrolled body rather than the viewport, so the scroll position
        // doesn't matter; the 24 is the top spacing set above.
        QCOMPARE(frame.content()->mapTo(scroll->widget(), QPoint()).y(), 24);
        // A maximum above 0 means there is something to scroll.
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
        const int footerBottom =
            frame.footer()->mapTo(scroll->widget(), QPoint()).y() + frame.footer()->height();
        if (!scrolls) {
            // The footer rests 16 above the end of the visible body.
            QCOMPARE(footerBottom, scroll->viewport()->height() - 16);
        } else {
            // With no spare height left, the footer follows the content at a gap of 16 instead of
            // resting at the bottom of the view.
            const int contentBottom =
                frame.content()->mapTo(scroll->widget(), QPoint()).y() + frame.content()->height();
            QCOMPARE(frame.footer()->mapTo(scroll->widget(), QPoint()).y() - contentBottom, 16);
        }

        // The same content survives a switch to the card form.
        QWidget *content = frame.content();
        // The switch drops the scroll area and action bar, so pointers fetched earlier, such as
        // scroll, must not be used from here on. The content is compared by address: it must be
        // the same widget, not a copy.
        frame.setHandset(false);
        QCOMPARE(frame.content(), content);
        QVERIFY(!frame.scrollArea());
        QVERIFY(!frame.actionBar());
        QVERIFY(frame.primaryButton()->isVisible());
    }

    void handsetFrameWithoutTitleHasNoAppBar()
    {
        AuthStepFrame frame(true);
        frame.contentLayout()->addWidget(filler(100));
        frame.resize(390, 844);
        frame.show();
        QVERIFY(!frame.findChild<QWidget *>(QStringLiteral("auth-step-app-bar")));
        QVERIFY(frame.backButton()->isHidden());
        // No primary button was set, and so no action bar appears; the test above sets one and
        // gets the bar.
        QVERIFY(!frame.actionBar());
    }

    void codeFieldTakesDigitsAndMarksTheNextBox()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new AuthCodeField(QStringLiteral("6-stelliger Authenticator-Code"));
        field->setAutofocus(true);
        // Gives the focus somewhere to go later in the test.
        auto *other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(380, 200);
        window.show();
        // Keyboard focus needs an active window, and the window system activates it some time
        // after show(); the QTRY checks poll for the same reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(field->input()->hasFocus());
        QCOMPARE(field->input()->property("autofillHints").toStringList(), QStringList({"oneTimeCode"}));
        QCOMPARE(field->input()->accessibleName(), QStringLiteral("6-stelliger Authenticator-Code"));
        QCOMPARE(field->activeBox(), std::optional<int>(0));

        QSignalSpy changes(field, &AuthCodeField::codeChanged);
        // The letter and the space are dropped, leaving 123. Boxes count from 0, so three digits
        // fill 0 to 2 and box 3 is next.
        QTest::keyClicks(field->input(), QStringLiteral("1a2 3"));
        QCOMPARE(field->code(), QStringLiteral("123"));
        QCOMPARE(field->activeBox(), std::optional<int>(3));
        QCOMPARE(field->boxes()->targetLook(3).border, authColors::brandBlue);
        QCOMPARE(field->boxes()->targetLook(3).glow, 1.0);
        QCOMPARE(field->boxes()->targetLook(2).border, authColors::border);
        // At least one signal per accepted digit; the check leaves room for more.
        QVERIFY(changes.count() >= 3);

        // Only 4, 5 and 6 still fit and the 7 is dropped. With the code full, the mark stays on
        // the last box, 5, since there is no box 6.
        QTest::keyClicks(field->input(), QStringLiteral("4567"));
        QCOMPARE(field->code(), QStringLiteral("123456"));
        QCOMPARE(field->activeBox(), std::optional<int>(5));

        // Without focus no box is marked.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(field->activeBox(), std::nullopt);
        QCOMPARE(field->boxes()->targetLook(5).border, authColors::border);

        // The spy starts only after the typing, so it counts just what Return sends.
        QSignalSpy submitted(field, &AuthCodeField::submitted);
        field->input()->setFocus();
        QTRY_VERIFY(field->input()->hasFocus());
        QTest::keyClick(field->input(), Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);

        // Disabling removes the mark even though the input had the focus a moment ago.
        field->setEnabled(false);
        QCOMPARE(field->activeBox(), std::nullopt);
        QCOMPARE(field->boxes()->targetLook(0).ground, authColors::disabledGround);
    }

    void codeFieldTakesPastedCodes_data()
    {
        // Each row pairs the pasted text with the code it must leave: non-digits vanish first,
        // then the first six digits stay, so "12345678" becomes 123456.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "654321"
                               << "654321";
        QTest::newRow("spaced") << "123 456"
                                << "123456";
        QTest::newRow("with words") << "Code: 98-76-54"
                                    << "987654";
        QTest::newRow("too long") << "12345678"
                                  << "123456";
    }

    void codeFieldTakesPastedCodes()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, code);
        AuthCodeField field(QStringLiteral("Code"));
        field.resize(380, 100);
        field.show();
        // This writes to the real clipboard of the machine running the test and replaces what it
        // held.
        QGuiApplication::clipboard()->setText(pasted);
        field.input()->setFocus();
        // QKeySequence::Paste resolves to the platform's own paste shortcut, so the test isn't
        // tied to one key combination.
        QTest::keySequence(field.input(), QKeySequence::Paste);
        QCOMPARE(field.code(), code);
    }

    void codeFieldErrorTurnsEveryBoxRed()
    {
        AuthCodeField field(QStringLiteral("Code"));
        field.resize(380, 140);
        field.show();
        field.setErrorText(QStringLiteral("Bitte gib den 6-stelligen Code ein."));
        // An error colours the whole row, filled or not; here the code is still empty.
        for (int i = 0; i < AuthCodeField::kLength; ++i)
            QCOMPARE(field.boxes()->targetLook(i).border, authColors::fieldError);
        QVERIFY(field.errorLabel()->isVisible());
        QCOMPARE(field.errorLabel()->text(), QStringLiteral("Bitte gib den 6-stelligen Code ein."));

        // Text made only of spaces counts as no error: the label hides and the borders go back to
        // normal.
        field.setErrorText(QStringLiteral("   "));
        QVERIFY(!field.errorLabel()->isVisible());
        for (int i = 0; i < AuthCodeField::kLength; ++i)
            QCOMPARE(field.boxes()->targetLook(i).border, authColors::border);
    }
};

// Supplies main() with an application object and runs the class. The moc include below is needed
// because a Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestAuthStepControls)
#include "tst_auth_step_controls.moc"
