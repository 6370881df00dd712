#include "auth/account_deletion_rules.h"
#include "auth/profile_rules.h"
#include "auth/profile_security_page.h"
#include "core/app_controller.h"
#include "documents/document_files.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/external_url.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// Makes the enum usable as a test column in screenshots_data, where values travel as QVariant. The
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(torvana::ProfileSecuritySection)

using namespace torvana;
using namespace torvana::test;

namespace {

const QSize kSecurityDesktop(1280, 900);
// Narrow enough for the handset layout: the profile section then has no password card until the
// security page is pushed on top, while at the desktop size profile and passkeys share one page.
const QSize kSecurityHandset(390, 844);

// Serves both as the signed-in user and as the default answer of /api/auth/me. The id 9 is the one
// the ownership tests list as the user's own access, and the missing titleBefore is why a save
// sends null for it.
QJsonObject securityLena()
{
    return json(R"({"id":9,"email":"lena@example.at","displayName":"Lena Berger","firstName":"Lena",)"
                R"("lastName":"Berger","salutation":"FRAU"})");
}

// Text that is no valid JSON array gives an empty list instead of an error, so a slip in a fixture
// shows up as missing rows.
QJsonArray jsonList(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// Notes each URL it is handed and reports success, so a test sees what the page wanted to open
// without starting another program.
class RecordingOpener : public ExternalUrlOpener
{
public:
    // The URL comes by value, so the coroutine holds its own copy in its frame and does not depend
    // on the caller's object.
    QCoro::Task<bool> open(QUrl url) override
    {
        opened << url;
        co_return true;
    }
    QList<QUrl> opened;
};

// The order of use is: construct, replace single answers on rig.service, then open(). Tests that
// need an answer held back, or another state at sign-in, do the steps of open() themselves and set
// page by hand.
struct PageRig : ShellWindowRig
{
    // Default answers for what the page loads, so that a test names just the ones it changes. The
    // login history has one too, although the default summary brings its own history and the page
    // then skips that call.
    PageRig()
    {
        StandInService &s = rig.service;
        s.on(GET, "/api/auth/me", StandInService::json(securityLena()));
        s.on(GET, "/api/auth/security", StandInService::json(security()));
        s.on(GET, "/api/auth/login-history", StandInService::json(QJsonArray()));
        s.on(GET, "/api/auth/security/passkeys", StandInService::json(passkeys()));
        s.on(GET, "/api/auth/me/deletion-impact", StandInService::json(impact(0)));
    }

    // The history entry inside the summary keeps the page from asking for /api/auth/login-history.
    // With the authenticator off, the page offers authenticator-setup and not the fields for
    // switching it off.
    static QJsonObject security()
    {
        return json(R"({"passwordSet":true,"authenticatorEnabled":false,)"
                    R"("passkeyAvailable":true,"loginHistory":[{"eventType":"REGISTER",)"
                    R"("provider":"EMAIL","loggedInAt":"2025-03-01T08:00:00Z",)"
                    R"("ipAddress":"10.0.0.1","countryName":"Österreich"}]})");
    }

    // Neither entry is complete: the first has no lastUsedAt, the second has a blank name and no
    // createdAt, so the rows have to cope with missing parts.
    static QJsonArray passkeys()
    {
        return jsonList(R"([{"id":4,"name":"Laptop","createdAt":"2025-01-02T10:00:00Z"},)"
                        R"({"id":5,"name":" ","lastUsedAt":"2025-02-03T11:00:00Z"}])");
    }

    // The argument changes ownershipTransfersRequired alone; company 7 stays marked for a transfer
    // in the list either way. With 1 the account button reads "Zuerst Eigentum übertragen", with 0
    // "Konto endgültig löschen".
    static QJsonObject impact(int transfers)
    {
        QJsonObject map =
            json(R"({"companies":[{"companyId":7,"companyName":"Tischlerei Holz",)"
                 R"("action":"TRANSFER_OWNERSHIP_REQUIRED"},{"companyId":8,"action":"DELETE_COMPANY"}],)"
                 R"("companiesDeleted":1,"membershipsRemoved":0,"deletionAllowed":true,)"
                 R"("passwordReauthenticationAvailable":true})");
        map.insert("ownershipTransfersRequired", transfers);
        return map;
    }

    // Signs in first, because the page takes the user it shows from the controller, and returns
    // once the loads are over. Answers meant for those loads must be registered before this call.
    void open(QSize size, ProfileSecuritySection section = ProfileSecuritySection::profile)
    {
        rig.signIn(securityLena());
        page = new ProfileSecurityPage(*rig.controller, section);
        showPage(page, size);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
        // Gives the event loop another 20 ms for posted events such as layout requests before a
        // test looks at the widgets.
        QTest::qWait(20);
    }

    // Searches the whole window, not just the page, so dialogs, sheets and pushed pages are found
    // too. Several widgets may carry one name, for instance on a covered page, hence the pick of
    // the first visible one; nullptr if there is none. A widget scrolled out of view still counts
    // as visible.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Gives an empty string while the button is missing, so QTRY_COMPARE can poll through a
    // rebuild of the page without touching a null pointer.
    QString buttonText(const QString &name) const
    {
        auto *button = shown<QPushButton>(name);
        return button ? button->text() : QString();
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (auto *label : window->findChildren<TextLabel *>()) {
            if (label->isVisible())
                texts << label->text();
        }
        return texts;
    }

    // Replaces the field's whole text: select all, delete, then one press and release per
    // character. An empty text therefore just clears the field. The events go straight to the line
    // edit, so it needs no focus. A failed QVERIFY2 marks the test as failed but returns from this
    // helper only.
    void type(const QString &field, const QString &text) const
    {
        auto *input = shown<AppTextField>(field);
        QVERIFY2(input, qPrintable("no field " + field));
        input->lineEdit()->selectAll();
        QTest::keyClick(input->lineEdit(), Qt::Key_Backspace);
        // Key by key as a keyboard sends it, also for letters beyond ASCII.
        for (const QChar ch : text) {
            // The line edit inserts the text an event carries, so the key code can stay unknown
            // for every character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(input->lineEdit(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(input->lineEdit(), &release);
        }
    }

    // Looks the button up anew on each try, since the page may rebuild or disable it while a
    // request runs, and clicks it only when it is visible and enabled.
    void press(const QString &name) const
    {
        QPushButton *button = nullptr;
        QTRY_VERIFY2((button = shown<QPushButton>(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Collects the message on display and those queued behind it, so a check does not depend on
    // which one is showing. A message from an earlier step can still be in the list; a test that
    // waits for a new one should look for a text it has not caused before.
    QStringList snacks() const
    {
        QStringList messages;
        auto *messenger = SnackMessenger::of(page);
        if (messenger->current())
            messages << messenger->current()->message;
        for (const AppNotice &notice : messenger->waiting())
            messages << notice.message;
        return messages;
    }

    // Waits for the dialog to appear, clicks one of its buttons and waits until it is gone from
    // the window. The last wait matters when a test confirms twice: the next search then cannot
    // hit the old dialog.
    void confirmDialogWith(bool yes) const
    {
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<ConfirmDialog *>());
    }

    // Set by open() or by the test itself; snacks() finds its messenger through it. It keeps
    // pointing to the first page when the navigator pushes another one.
    ProfileSecurityPage *page = nullptr;
};

} // namespace

// QTest runs each private slot as a test of its own. A slot with the suffix _data runs before its
// partner and fills the rows, initTestCase runs once ahead of them, and the plain private function
// at the end is not run as a test.
class ProfileSecurityPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // A minute is far longer than the waits below, so a message cannot disappear between the
        // action that caused it and the check that looks for it.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
    }

    // The profile's own answer arrives while the user types a name: the typed name stays, and
    // the fields nobody touched take the service's values.
    void typingWhileTheProfileLoadsIsKept()
    {
        PageRig s;
        s.rig.signIn(securityLena());
        QJsonObject me = securityLena();
        me.insert("lastName", "Berger-Huber");
        // The answer is held until release(), so the page first shows the signed-in user's
        // "Berger". Finding "Berger-Huber" in the field later proves that the late answer was
        // applied.
        s.rig.service.on(GET, "/api/auth/me", StandInService::json(me).held());
        s.page = new ProfileSecurityPage(*s.rig.controller, ProfileSecuritySection::profile);
        s.showPage(s.page, kSecurityDesktop);
        // The request has to be waiting at the service before the typing starts, otherwise the
        // answer would not fall into the middle of it.
        QTRY_VERIFY(s.rig.service.heldCount() >= 1);
        QTRY_VERIFY(s.shown<AppTextField>("profile-first-name"));
        QLineEdit *first = s.shown<AppTextField>("profile-first-name")->lineEdit();
        first->setFocus();
        // With the old text selected, the first key replaces "Lena", so the field ends up with
        // "Magdalena" alone.
        first->selectAll();
        QTest::keyClicks(first, "Magdalena");

        s.rig.service.release();
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isLoading(), 20000);
        QTest::qWait(20);
        QCOMPARE(s.shown<AppTextField>("profile-first-name")->text(), QString("Magdalena"));
        QCOMPARE(s.shown<AppTextField>("profile-last-name")->text(), QString("Berger-Huber"));
        QVERIFY(s.shown<QPushButton>("profile-save")->isEnabled());
        // Types into whatever holds the focus now instead of reusing the earlier pointer.
        // "Magdalena!" shows that the focus stayed in the field, that the cursor is still at the
        // end and that nothing got selected, since a key would have replaced a selection.
        auto *focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(focused);
        QTest::keyClicks(focused, "!");
        QCOMPARE(s.shown<AppTextField>("profile-first-name")->text(), QString("Magdalena!"));
    }

    // The security summary, then the passkeys, and the deletion impact arrive while the user types:
    // the field keeps the focus and every key, and a part that stays the same is not rebuilt.
    void loadsLeaveTheTypingAlone_data()
    {
        QTest::addColumn<QString>("field");
        // Says whether the very same QLineEdit must survive the loads. The part with the password
        // field is rebuilt when the summary arrives, so there only the text and the focus carry
        // over to a new control.
        QTest::addColumn<bool>("sameControl");
        QTest::newRow("profile name") << "profile-first-name" << true;
        QTest::newRow("password, whose part changes") << "password-new" << false;
    }

    void loadsLeaveTheTypingAlone()
    {
        QFETCH(QString, field);
        QFETCH(bool, sameControl);
        PageRig s;
        // Holding the summary also holds back the passkeys, which the page requests after it. One
        // release() below thus sets off several updates while the user is in the field.
        s.rig.service.on(GET, "/api/auth/security", StandInService::json(PageRig::security()).held());
        s.rig.service.on(GET, "/api/auth/me/deletion-impact",
                         StandInService::json(PageRig::impact(0)).held());
        s.rig.signIn(securityLena());
        // The profile itself comes first, before the user types (its address tells it has).
        QJsonObject me = securityLena();
        me.insert("email", "lena.berger@example.at");
        s.rig.service.on(GET, "/api/auth/me", StandInService::json(me));
        s.page = new ProfileSecurityPage(*s.rig.controller, ProfileSecuritySection::profile);
        s.showPage(s.page, kSecurityDesktop);
        // The impact request has to be out before the typing, so that its answer arrives during
        // it.
        QTRY_COMPARE(s.rig.service.count(GET, "/api/auth/me/deletion-impact"), 1);
        QTRY_VERIFY(s.shown<AppTextField>("profile-email") &&
                    s.shown<AppTextField>("profile-email")->text() == "lena.berger@example.at");
        QTRY_VERIFY(s.shown<AppTextField>(field) && s.shown<AppTextField>(field)->lineEdit()->isEnabled());
        // QPointer turns null when the line edit is deleted, which is how the test tells a kept
        // control from a rebuilt one.
        const QPointer<QLineEdit> typed = s.shown<AppTextField>(field)->lineEdit();
        typed->setFocus();
        // Puts the cursor behind the existing text without selecting it. The name goes from "Lena"
        // to "Lenaab" and, after the release, to "Lenaabc"; the empty password field goes from
        // "ab" to "abc".
        typed->end(false);
        QTest::keyClicks(typed, "ab");
        const QString before = typed->text();

        // The passkeys are asked for once the summary is in.
        s.rig.service.release();
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isLoading(), 20000);
        QTRY_VERIFY(s.shown<QWidget>("passkey-section"));
        QTRY_VERIFY(s.shown<QPushButton>("account-delete"));
        QTest::qWait(20);
        auto *focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(focused);
        // Checked in both directions: the name field must not be replaced, and the password field
        // must be, or its row would no longer cover a rebuild.
        QCOMPARE(bool(typed), sameControl);
        if (sameControl)
            QCOMPARE(focused, typed.data());
        // Sent to the focused widget, while the next line reads the field found by name. They
        // agree only if the focus is in that field and the cursor behind the typed text.
        QTest::keyClicks(focused, "c");
        QCOMPARE(s.shown<AppTextField>(field)->lineEdit()->text(), before + "c");
    }

    // The rule functions run here, while the rows are built; rules() only compares strings. Where
    // a function returns an optional problem, "-" stands for no problem.
    void rules_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title of 41") << profileFieldLengthError(QString(41, 'a'), {}, {}, {}).value_or("-")
                                     << "Maximal 40 Zeichen.";
        // 44 characters with the blanks but 40 without them: the length is measured on the trimmed
        // text, and 40 itself is still allowed.
        QTest::newRow("title of 40 with blanks")
            << profileFieldLengthError("  " + QString(40, 'a') + "  ", {}, {}, {}).value_or("-") << "-";
        // Both names are too long, 81 and 101 characters, and the message is the first name's, so
        // one problem is reported at a time, in the order of the arguments.
        QTest::newRow("first name before last name")
            << profileFieldLengthError({}, QString(81, 'a'), QString(101, 'b'), {}).value_or("-")
            << "Maximal 80 Zeichen.";
        // Address and provider are both trimmed, and the provider is recognised in lower case. The
        // next row shows that an e-mail account gets no provider added.
        QTest::newRow("google subtitle") << profileAccountSubtitle(" lena@example.at ", " google ")
                                         << "lena@example.at · Anmeldung über Google";
        QTest::newRow("email provider")
            << profileAccountSubtitle("lena@example.at", "EMAIL") << "lena@example.at";
        QTest::newRow("preview falls back to e-mail")
            << profilePreviewName({}, " ", "lena@example.at") << "lena@example.at";
        QTest::newRow("preview Benutzer") << profilePreviewName({}, {}, {}) << "Benutzer";
        // The arguments are whether the current password is needed, the current one, the new one
        // and its repetition. Seven characters are refused and eight accepted; with false in
        // front, an empty current password is no problem.
        QTest::newRow("password 7") << passwordChangeProblem(false, {}, "1234567", "1234567").value_or("-")
                                    << "Das Passwort muss mindestens 8 Zeichen lang sein.";
        QTest::newRow("password 8 without current")
            << passwordChangeProblem(false, {}, "12345678", "12345678").value_or("-") << "-";
        QTest::newRow("no current") << passwordChangeProblem(true, {}, "12345678", "12345678").value_or("-")
                                    << "Bitte das aktuelle Passwort eingeben.";
        QTest::newRow("same as current")
            << passwordChangeProblem(true, "abcdefgh", "abcdefgh", "abcdefgh").value_or("-")
            << "Das neue Passwort muss sich vom aktuellen unterscheiden.";
        QTest::newRow("repeat differs")
            << passwordChangeProblem(true, "old-pass", "new-pass1", "new-pass2").value_or("-")
            << "Die Passwörter stimmen nicht überein.";
        QTest::newRow("code with blank") << compactCode(" 123 456 ") << "123456";
        // Stricter than the subtitle above: lower-case "google" is not recognised here and gets
        // the fallback label.
        QTest::newRow("lower-case google") << loginProviderLabel("google") << "E-Mail";
        QTest::newRow("event missing") << loginEventLabel({}) << "Anmeldung";
        QTest::newRow("no country") << loginLocationLabel({}) << "Ort unbekannt";
        QTest::newRow("no ip") << loginIpAddress({}) << "unbekannt";
        QTest::newRow("unreadable passkey date") << passkeyDate("gestern") << "Unbekannt";
        // The second argument replaces "Unbekannt" when the date is blank, so a passkey without
        // any use reads differently from one with an unreadable date.
        QTest::newRow("unused passkey") << passkeyDate(" ", "Noch nicht verwendet") << "Noch nicht verwendet";
        QTest::newRow("archive of one company")
            << invoiceZipFileName(2024, 17) << "rechnungen-2024-unternehmen-17.zip";
        QTest::newRow("archive of all") << invoiceZipFileName(2024, std::nullopt) << "rechnungen-2024.zip";
        QTest::newRow("vcf of one company") << customersVcfFileName(17) << "kunden-unternehmen-17.vcf";
        QTest::newRow("vcf of all") << customersVcfFileName(std::nullopt) << "kunden.vcf";
        // exportYear gives no value for a year out of range or with a letter in it, which value_or
        // turns into 0. 2100 is the last year accepted, and blanks around it do no harm.
        for (const char *year : {"1999", "2101", "20x5"})
            QTest::newRow(year) << QString::number(exportYear(year).value_or(0)) << "0";
        QTest::newRow("2100") << QString::number(exportYear(" 2100 ").value_or(0)) << "2100";
    }

    void rules()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void deletionInputs()
    {
        // The address is compared without regard to case or outer blanks. The confirmation may
        // have outer blanks too, but its capitals must match, as the second set shows. Of the
        // password, only its presence is checked here.
        const DeletionInputProblems fine =
            deletionInputProblems("lena@example.at", "  LENA@Example.at ", "x", " ACCOUNT LÖSCHEN ");
        QVERIFY(!fine.any());
        const DeletionInputProblems wrong =
            deletionInputProblems("lena@example.at", "other@example.at", "", "account löschen");
        // All three problems come back together, so the dialog can mark each field in one go.
        QCOMPARE(wrong.email.value_or(""), "Bitte die Konto-E-Mail-Adresse eingeben.");
        QCOMPARE(wrong.password.value_or(""), "Bitte das aktuelle Passwort eingeben.");
        QCOMPARE(wrong.confirmation.value_or(""), "Bitte exakt ACCOUNT LÖSCHEN eingeben.");
    }

    // Each of the page's loads fails on its own without taking the others down.
    void loadsFailAlone_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("profile") << "/api/auth/me";
        QTest::newRow("security") << "/api/auth/security";
        QTest::newRow("passkeys") << "/api/auth/security/passkeys";
        QTest::newRow("impact") << "/api/auth/me/deletion-impact";
    }

    void loadsFailAlone()
    {
        QFETCH(QString, failing);
        PageRig s;
        s.rig.signIn(securityLena());
        // The sign-in above already gave the controller the user, which is why the form can show
        // "Lena" even in the row where the profile load fails.
        s.rig.service.on(GET, failing, StandInService::error(500, json(R"({"message":"Wartung"})")));
        s.page = new ProfileSecurityPage(*s.rig.controller, ProfileSecuritySection::profile);
        s.showPage(s.page, kSecurityDesktop);
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isLoading(), 5000);
        QTest::qWait(20);
        const QStringList texts = s.shownTexts();
        // The profile form keeps the known values either way.
        QCOMPARE(s.shown<AppTextField>("profile-first-name")->text(), "Lena");
        // This and the next checks compare whether a part shows its failure with whether its own
        // load is the failing one. Each row thus also proves that the other three parts are
        // unharmed.
        QCOMPARE(s.snacks().contains("Profil konnte nicht geladen werden: Wartung"),
                 failing == "/api/auth/me");
        QCOMPARE(texts.contains("Passwort gesetzt"), failing != "/api/auth/security");
        QCOMPARE(texts.contains("Noch keine Anmeldungen aufgezeichnet."), failing == "/api/auth/security");
        // Passkeys load after a failed summary; their section shows whenever the list has entries.
        QCOMPARE(s.shown<QWidget>("passkey-row-4") != nullptr, failing != "/api/auth/security/passkeys");
        QCOMPARE(texts.contains("Auswirkungen nicht verfügbar"), failing == "/api/auth/me/deletion-impact");
        QCOMPARE(s.rig.count(GET, "/api/auth/security/passkeys"), 1);
        // A summary with its own history needs no second call, and a failed one none either.
        QCOMPARE(s.rig.count(GET, "/api/auth/login-history"), 0);
    }

    void historyFallsBackWhenSummaryHasNone()
    {
        PageRig s;
        // The history here is an object, not a list, so the page treats it as absent and makes the
        // second call. The answer of that call, in contrast, may wrap its list in "content".
        s.rig.service.on(GET, "/api/auth/security",
                         StandInService::json(json(R"({"loginHistory":{"items":[]}})")));
        s.rig.service.on(
            GET, "/api/auth/login-history",
            StandInService::json(json(R"({"content":[{"provider":"APPLE","countryIsoCode":"DE"}]})")));
        s.rig.service.on(GET, "/api/auth/security/passkeys",
                         StandInService::json(json(R"({"items":[{"id":1}]})")));
        s.open(kSecurityDesktop);
        QCOMPARE(s.rig.count(GET, "/api/auth/login-history"), 1);
        // The entry has neither an address nor a country name: the first becomes "unbekannt", the
        // second falls back to the ISO code.
        QVERIFY(s.shownTexts().contains("IP-Adresse: unbekannt - DE"));
        // Passkeys as an object are no list: no section without passkeyAvailable.
        QVERIFY(!s.shown<QWidget>("passkey-section"));
    }

    // One save refused by the service and then one accepted, with the text typed just once: the
    // form must keep it over the refusal and settle on the saved state afterwards.
    void profileSaveShowsFieldMessages()
    {
        PageRig s;
        s.rig.service.on(
            PUT, "/api/auth/me/profile",
            StandInService::error(400, json(R"({"message":"Bitte prüfe deine Eingaben.",)"
                                            R"("fields":{"lastName":"Nachname ist ungültig."}})")));
        s.open(kSecurityDesktop);
        QCOMPARE(s.shown<QPushButton>("profile-save")->text(), "Alles gespeichert");
        QVERIFY(!s.shown<QPushButton>("profile-save")->isEnabled());
        // Blanks alone change nothing.
        s.type("profile-first-name", "Lena  ");
        QVERIFY(!s.shown<QPushButton>("profile-save")->isEnabled());
        s.type("profile-last-name", "Berger-Huber");
        QCOMPARE(s.shown<TextLabel>("profile-preview-name")->text(), "Lena Berger-Huber");
        QCOMPARE(s.shown<QPushButton>("profile-save")->text(), "Änderungen speichern");
        s.press("profile-save");
        QTRY_VERIFY(s.snacks().contains("Bitte prüfe deine Eingaben."));
        QTRY_COMPARE(s.shown<AppTextField>("profile-last-name")->shownError(), "Nachname ist ungültig.");
        // The typed text survives the refusal.
        QCOMPARE(s.shown<AppTextField>("profile-last-name")->text(), "Berger-Huber");
        const QJsonObject body = s.rig.service.requests(PUT, "/api/auth/me/profile").last().json().toObject();
        QCOMPARE(body.keys().size(), 5);
        QCOMPARE(body.value("lastName").toString(), "Berger-Huber");
        // isNull() holds for a key that is present with a JSON null. A missing key would be
        // undefined and fail here, so the empty title has to be sent explicitly.
        QVERIFY(body.value("titleBefore").isNull());
        QCOMPARE(body.value("salutation").toString(), "FRAU");

        QJsonObject saved = securityLena();
        saved.insert("lastName", "Berger-Huber");
        saved.insert("displayName", "Lena Berger-Huber");
        // Takes the place of the refusal for the second press; the form itself is left as it is.
        s.rig.service.on(PUT, "/api/auth/me/profile", StandInService::json(saved));
        s.press("profile-save");
        QTRY_VERIFY(s.snacks().contains("Profil wurde gespeichert."));
        // The saved user must reach the controller as well, where other parts of the application
        // read it, and not just the form.
        QTRY_COMPARE(s.rig.controller->user()->value("displayName").toString(), "Lena Berger-Huber");
        QCOMPARE(s.shown<QPushButton>("profile-save")->text(), "Alles gespeichert");
    }

    void passwordChecksAndChange()
    {
        PageRig s;
        s.rig.service.on(POST, "/api/auth/me/password", StandInService::empty());
        s.open(kSecurityHandset, ProfileSecuritySection::security);
        s.type("password-current", "alt-passwort");
        // "neu-pass" has exactly eight characters, the shortest length allowed, so the missing
        // last letter in the repetition is the one thing left to complain about.
        s.type("password-new", "neu-pass");
        s.type("password-repeat", "neu-pas");
        s.press("password-save");
        QTRY_VERIFY(s.snacks().contains("Die Passwörter stimmen nicht überein."));
        // The mismatch is found before any request is made.
        QCOMPARE(s.rig.count(POST, "/api/auth/me/password"), 0);
        s.type("password-repeat", "neu-pass");
        s.press("password-save");
        QTRY_VERIFY(s.snacks().contains("Passwort wurde geändert."));
        const QJsonObject body =
            s.rig.service.requests(POST, "/api/auth/me/password").last().json().toObject();
        QCOMPARE(body.value("currentPassword").toString(), "alt-passwort");
        QCOMPARE(body.value("newPassword").toString(), "neu-pass");
        // After the change the passwords must not stay in the fields. The clearing may come a
        // little after the message, hence the waiting compare.
        QTRY_COMPARE(s.shown<AppTextField>("password-current")->text(), QString());
    }

    // Goes through the whole life of the second factor: set up, wrong code, right code, switching
    // off with nothing typed, with a wrong password and with the right one. Each step relies on
    // the state the one before it left.
    void authenticatorSetupConfirmAndSwitchOff()
    {
        PageRig s;
        RecordingOpener opener;
        setExternalUrlOpener(&opener);
        s.rig.service.on(POST, "/api/auth/security/authenticator/setup",
                         StandInService::json(json("{\"secret\":\"ABCDEFGH\",\"provisioningUri\":"
                                                   "\"otpauth://totp/Torvana:lena?secret=ABCDEFGH\"}")));
        // The answers are given out in order, one per request: the first confirmation is refused,
        // the second returns a summary with the authenticator on, from which the page shows the
        // active state.
        s.rig.service.onSequence(
            POST, "/api/auth/security/authenticator/confirm",
            {StandInService::error(400, json(R"({"message":"Der Code ist nicht korrekt."})")),
             StandInService::json(json(R"({"passwordSet":true,"authenticatorEnabled":true})"))});
        s.open(kSecurityDesktop);
        s.press("authenticator-setup");
        QTRY_VERIFY(s.shown<QWidget>("authenticator-setup-panel"));
        QCOMPARE(s.shown<AppTextField>("authenticator-secret")->text(), "ABCDEFGH");
        saveScreenshot(s.window.get(), "authenticator-setup-desktop");
        s.press("authenticator-open");
        QTRY_COMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first().scheme(), "otpauth");

        s.type("authenticator-code", "111 111");
        s.press("authenticator-confirm");
        QTRY_VERIFY(s.snacks().contains("Der Code ist nicht korrekt."));
        // A wrong code leaves the set-up panel open, so the user can try again with the same
        // secret.
        QVERIFY(s.shown<QWidget>("authenticator-setup-panel"));
        s.type("authenticator-code", "246 810");
        s.press("authenticator-confirm");
        QTRY_VERIFY(s.snacks().contains("Authenticator wurde aktiviert."));
        // Typed as "246 810", as authenticator apps tend to show it, and sent without the blank.
        QCOMPARE(
            s.rig.service.requests(POST, "/api/auth/security/authenticator/confirm").last().json()["code"],
            "246810");
        QTRY_VERIFY(s.shownTexts().contains("Zweiter Faktor aktiv"));
        // Once the factor is active the secret must not be readable any more. The field may be
        // deleted or just hidden; both count.
        QVERIFY(!s.page->findChild<AppTextField *>("authenticator-secret") ||
                !s.page->findChild<AppTextField *>("authenticator-secret")->isVisible());

        // Nothing typed: refused before any dialog.
        s.type("authenticator-disable-code", "   ");
        s.press("authenticator-disable");
        QTRY_VERIFY(
            s.snacks().contains("Bitte Passwort oder Authenticator-Code zur Deaktivierung eingeben."));
        QVERIFY(!s.window->findChild<ConfirmDialog *>());

        s.rig.service.onSequence(
            DELETE, "/api/auth/security/authenticator",
            {StandInService::error(400, json(R"({"message":"Passwort oder Code ist nicht korrekt."})")),
             StandInService::json(json(R"({"passwordSet":true,"authenticatorEnabled":false})"))});
        s.type("authenticator-disable-password", " falsch ");
        s.press("authenticator-disable");
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Passwort oder Code ist nicht korrekt."));
        // The password goes as typed, the empty code as null.
        const QJsonObject refused =
            s.rig.service.requests(DELETE, "/api/auth/security/authenticator").last().json().toObject();
        // The blanks around the password are part of it and must reach the service, unlike those
        // in a code, which are removed.
        QCOMPARE(refused.value("currentPassword").toString(), " falsch ");
        QVERIFY(refused.value("code").isNull());
        QCOMPARE(s.shown<AppTextField>("authenticator-disable-password")->text(), " falsch ");
        s.type("authenticator-disable-password", "richtig!");
        s.press("authenticator-disable");
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Authenticator wurde deaktiviert."));
        QTRY_VERIFY(s.shown<QPushButton>("authenticator-setup"));
        // The opener lives on this function's stack, so it is taken back before the function ends.
        setExternalUrlOpener(nullptr);
    }

    void authenticatorLinkOnlyOtpauth()
    {
        PageRig s;
        RecordingOpener opener;
        setExternalUrlOpener(&opener);
        s.rig.service.on(
            POST, "/api/auth/security/authenticator/setup",
            StandInService::json(
                json("{\"formattedSecret\":\"ABCD EFGH\",\"provisioningUri\":\"file:///etc/passwd\"}")));
        s.open(kSecurityDesktop);
        s.press("authenticator-setup");
        QTRY_VERIFY(s.shown<QWidget>("authenticator-setup-panel"));
        s.press("authenticator-open");
        QTRY_VERIFY(s.snacks().contains("Link konnte nicht geöffnet werden."));
        // The opener reports success for whatever it gets, so the message cannot stem from a
        // failed attempt to open. The empty list proves that the page turned the file link down by
        // its scheme before calling it.
        QVERIFY(opener.opened.isEmpty());
        s.press("authenticator-cancel");
        QTRY_VERIFY(s.shown<QPushButton>("authenticator-setup"));
        setExternalUrlOpener(nullptr);
    }

    // On the handset the sheet both takes the password or code and confirms, so no ConfirmDialog
    // may follow as it does on the desktop.
    void handsetSheetSwitchesOffWithoutSecondDialog()
    {
        PageRig s;
        s.rig.service.on(GET, "/api/auth/security",
                         StandInService::json(json(R"({"passwordSet":true,"authenticatorEnabled":true})")));
        s.rig.service.on(DELETE, "/api/auth/security/authenticator",
                         StandInService::json(json(R"({"passwordSet":true,"authenticatorEnabled":false})")));
        s.open(kSecurityHandset, ProfileSecuritySection::security);
        s.press("authenticator-disable");
        QTRY_VERIFY(s.shown<QWidget>("authenticator-disable-sheet"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "authenticator-disable-sheet");
        // With nothing typed, the sheet stays open and shows the message at its code field, where
        // the desktop layout uses a snack.
        s.press("authenticator-disable-confirm");
        QTRY_COMPARE(s.shown<AppTextField>("authenticator-disable-sheet-code")->shownError(),
                     "Bitte Passwort oder Authenticator-Code zur Deaktivierung eingeben.");
        s.type("authenticator-disable-sheet-code", "24 68 10");
        s.press("authenticator-disable-confirm");
        QTRY_VERIFY(s.snacks().contains("Authenticator wurde deaktiviert."));
        QVERIFY(!s.window->findChild<ConfirmDialog *>());
        QCOMPARE(s.rig.service.requests(DELETE, "/api/auth/security/authenticator").last().json()["code"],
                 "246810");
    }

    // Two of the three entries share the id 4, and one has an unreadable date. All three are
    // counted and shown until a removal succeeds.
    void passkeyRemoval()
    {
        PageRig s;
        s.rig.service.on(GET, "/api/auth/security/passkeys",
                         StandInService::json(jsonList(
                             R"([{"id":4,"name":"Laptop","createdAt":"kaputt"},{"id":4},{"id":6}])")));
        // The pattern covers every passkey id. The first answer carries no message of its own, so
        // the page has to show its own text for the failure.
        s.rig.service.onSequence(DELETE, "/api/auth/security/passkeys/:id",
                                 {StandInService::error(500), StandInService::empty()});
        s.open(kSecurityDesktop);
        QCOMPARE(s.shown<QWidget>("passkey-count")->findChild<TextLabel *>()->text(), "3 aktiv");
        s.press("passkey-remove-4");
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = s.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QVERIFY(readableTextsOf(dialog).contains("Erstellt: Unbekannt"));
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Passkey konnte nicht entfernt werden."));
        // The refused removal must leave the row in place for the second attempt.
        QTRY_VERIFY(s.shown<QWidget>("passkey-row-4"));
        s.press("passkey-remove-4");
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Passkey wurde entfernt."));
        // Both entries with that id leave the list.
        QTRY_VERIFY(!s.shown<QWidget>("passkey-row-4"));
        QVERIFY(s.shown<QWidget>("passkey-row-6"));
        QCOMPARE(s.rig.service.requests(DELETE, "/api/auth/security/passkeys/4").size(), 2);
    }

    // A new owner added and the own access kept is reported as a failure and not undone.
    void transferPartialFailure()
    {
        PageRig s;
        s.rig.service.on(GET, "/api/auth/me/deletion-impact", StandInService::json(PageRig::impact(1)));
        // User 9 is the signed-in one, so the chooser offers the other entry. That one has an
        // empty display name and is therefore shown by its address.
        s.rig.service.on(
            GET, "/api/companies/7/access",
            StandInService::json(jsonList(R"([{"userId":9,"email":"lena@example.at"},)"
                                          R"({"userId":12,"displayName":"","email":"max@example.at"}])")));
        // A transfer takes two requests: the new owner is added first, then the own access is
        // removed. In this order the company is not left without an owner when the second one
        // fails.
        s.rig.service.on(POST, "/api/companies/7/access", StandInService::json(QJsonObject(), 201));
        s.rig.service.on(DELETE, "/api/companies/7/access/9",
                         StandInService::error(409, json(R"({"message":"Letzter Owner."})")));
        s.open(kSecurityDesktop);
        QCOMPARE(s.shown<QPushButton>("account-delete")->text(), "Zuerst Eigentum übertragen");
        s.press("ownership-transfer-7");
        QPushButton *next = nullptr;
        QTRY_VERIFY((next = s.shown<QPushButton>("ownership-transfer-next")));
        QCOMPARE(s.shown<QComboBox>("ownership-transfer-owner")->currentText(), "max@example.at");
        QTest::mouseClick(next, Qt::LeftButton);
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = s.window->findChild<ConfirmDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->accessibleName(), "Eigentum an max@example.at übertragen?");
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Eigentum konnte nicht übertragen werden: Letzter Owner."));
        const QJsonObject granted =
            s.rig.service.requests(POST, "/api/companies/7/access").last().json().toObject();
        QCOMPARE(granted, json(R"({"email":"max@example.at","role":"OWNER"})"));
        QCOMPARE(s.rig.count(DELETE, "/api/companies/7/access/9"), 1);
        // After the failure the button must be usable again, since the test then repeats the
        // transfer.
        QTRY_VERIFY(s.shown<QPushButton>("ownership-transfer-7")->isEnabled());

        s.rig.service.on(DELETE, "/api/companies/7/access/9", StandInService::empty());
        // After a successful transfer the page asks for the impact again. With no transfer left to
        // do, the account button changes to its final text.
        s.rig.service.on(GET, "/api/auth/me/deletion-impact", StandInService::json(PageRig::impact(0)));
        s.press("ownership-transfer-7");
        QTRY_VERIFY((next = s.shown<QPushButton>("ownership-transfer-next")));
        QTest::mouseClick(next, Qt::LeftButton);
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Eigentum wurde an max@example.at übertragen."));
        QTRY_COMPARE(s.buttonText("account-delete"), "Konto endgültig löschen");
    }

    // A double click on "Eigentum übertragen" opens one chooser and transfers once.
    void transferDoubleClickRunsOnce()
    {
        PageRig s;
        s.rig.service.on(GET, "/api/auth/me/deletion-impact", StandInService::json(PageRig::impact(1)));
        // The delay of 150 ms keeps the first request open, so the second click falls into the
        // time when a second chooser could still be started.
        s.rig.service.on(GET, "/api/companies/7/access",
                         StandInService::json(jsonList(R"([{"userId":9,"email":"lena@example.at"},)"
                                                       R"({"userId":12,"email":"max@example.at"}])"))
                             .delayed(150));
        s.rig.service.on(POST, "/api/companies/7/access", StandInService::json(QJsonObject(), 201));
        s.rig.service.on(DELETE, "/api/companies/7/access/9", StandInService::empty());
        s.open(kSecurityDesktop);
        QPushButton *transfer = s.shown<QPushButton>("ownership-transfer-7");
        QVERIFY(transfer);
        QTest::mouseClick(transfer, Qt::LeftButton);
        // After the first click the button may already be gone, in which case there is nothing
        // left to click.
        if (QPushButton *again = s.shown<QPushButton>("ownership-transfer-7"))
            QTest::mouseClick(again, Qt::LeftButton);
        QPushButton *next = nullptr;
        QTRY_VERIFY((next = s.shown<QPushButton>("ownership-transfer-next")));
        // Twice the delay of the access list, long enough for the chooser of a wrongly sent second
        // request to appear as well.
        QTest::qWait(300);
        int choosers = 0;
        for (QWidget *dialog : s.window->findChildren<QWidget *>("ownership-transfer-dialog"))
            choosers += dialog->isVisible() ? 1 : 0;
        QCOMPARE(choosers, 1);
        QCOMPARE(s.rig.count(GET, "/api/companies/7/access"), 1);
        QTest::mouseClick(next, Qt::LeftButton);
        s.confirmDialogWith(true);
        QTRY_VERIFY(s.snacks().contains("Eigentum wurde an max@example.at übertragen."));
        QCOMPARE(s.rig.count(POST, "/api/companies/7/access"), 1);
        QCOMPARE(s.rig.count(DELETE, "/api/companies/7/access/9"), 1);
        QVERIFY(!s.window->findChild<ConfirmDialog *>());
    }

    // The authenticator's set-up and confirm buttons take no second press while the first runs.
    void authenticatorButtonsRefuseASecondPress()
    {
        PageRig s;
        const QString setupPath = "/api/auth/security/authenticator/setup";
        const QString confirmPath = "/api/auth/security/authenticator/confirm";
        s.rig.service.on(
            POST, setupPath,
            StandInService::json(QJsonObject{{"secret", "ABCDEFGH"}, {"provisioningUri", "otpauth://x"}})
                .delayed(150));
        s.rig.service.on(
            POST, confirmPath,
            StandInService::error(400, json(R"({"message":"Der Code ist nicht korrekt."})")).delayed(150));
        s.open(kSecurityDesktop);
        // Clicks directly instead of using press(), which would wait for the button to be enabled
        // again and so let the first request finish before the second click.
        const auto pressTwice = [&s](const QString &name) {
            QTest::mouseClick(s.shown<QPushButton>(name), Qt::LeftButton);
            // Whatever shows under that name after the first press gets the second one.
            if (QPushButton *again = s.shown<QPushButton>(name))
                QTest::mouseClick(again, Qt::LeftButton);
        };
        pressTwice("authenticator-setup");
        QTRY_VERIFY(s.shown<QWidget>("authenticator-setup-panel"));
        // The answers take 150 ms, so after 300 ms more a second request would show in the count.
        QTest::qWait(300);
        QCOMPARE(s.rig.count(POST, setupPath), 1);

        s.type("authenticator-code", "111111");
        pressTwice("authenticator-confirm");
        QTRY_VERIFY(s.snacks().contains("Der Code ist nicht korrekt."));
        QTest::qWait(300);
        QCOMPARE(s.rig.count(POST, confirmPath), 1);
        // Pressable again once the answer is in.
        QTRY_VERIFY(s.shown<QPushButton>("authenticator-confirm")->isEnabled());
    }

    // Covers the exports offered in the deletion dialog, the checks on its inputs, a refusal by
    // the service and finally the deletion with its sign-out.
    void deletionWithExportsAndChecks()
    {
        PageRig s;
        const QString folder = documentFilesFolder();
        QStringList opened;
        // Records the file name instead of starting a program. A name in the list also tells the
        // test that the export has got as far as being opened.
        setDocumentFileOpenerForTesting([&opened](const QString &path) {
            opened << QFileInfo(path).fileName();
            return true;
        });
        s.rig.serveCompanies(QJsonArray{company(17, "Holz GmbH")});
        s.rig.service.on(GET, "/api/invoices/export/year",
                         StandInService::text("PK", 200, "application/zip"));
        s.rig.service.on(GET, "/api/customers/export/vcf",
                         StandInService::text("BEGIN:VCARD", 200, "text/vcard"));
        s.rig.service.onSequence(
            DELETE, "/api/auth/me",
            {StandInService::error(400, json(R"({"message":"Das aktuelle Passwort ist nicht korrekt."})")),
             StandInService::empty()});
        s.open(kSecurityDesktop);
        s.press("account-delete");
        QTRY_VERIFY(s.shown<QWidget>("delete-account-dialog"));
        auto *scope = s.shown<QComboBox>("delete-account-scope");
        // Chosen by the item's data, so the test does not depend on how the company is worded in
        // the list.
        scope->setCurrentIndex(scope->findData("company:17"));
        s.type("delete-account-year", "1999");
        s.press("delete-account-export-invoices");
        QTRY_VERIFY(s.snacks().contains("Bitte ein gültiges Jahr eingeben."));
        s.type("delete-account-year", "2024");
        s.press("delete-account-export-invoices");
        // The name follows from the year and the chosen company, 2024 and 17. The request must
        // carry the same company, or the file would hold other invoices than its name says.
        QTRY_VERIFY(opened.contains("rechnungen-2024-unternehmen-17.zip"));
        QCOMPARE(s.rig.service.requests(GET, "/api/invoices/export/year").last().queryValue("companyId"),
                 "17");
        s.press("delete-account-export-contacts");
        QTRY_VERIFY(opened.contains("kunden-unternehmen-17.vcf"));

        QCOMPARE(s.shown<AppTextField>("delete-account-email")->text(), "lena@example.at");
        saveScreenshot(s.window.get(), "delete-account-dialog");
        // Passes the check although case and blanks differ from the account's address. The body
        // further down shows what is sent: trimmed, but with the capitals as typed.
        s.type("delete-account-email", " LENA@example.AT ");
        s.type("delete-account-confirmation", "account löschen");
        s.press("delete-account-confirm");
        QTRY_COMPARE(s.shown<AppTextField>("delete-account-confirmation")->shownError(),
                     "Bitte exakt ACCOUNT LÖSCHEN eingeben.");
        QCOMPARE(s.shown<AppTextField>("delete-account-password")->shownError(),
                 "Bitte das aktuelle Passwort eingeben.");
        QCOMPARE(s.shown<AppTextField>("delete-account-email")->shownError(), QString());
        s.type("delete-account-confirmation", "ACCOUNT LÖSCHEN");
        s.type("delete-account-password", "falsch");
        s.press("delete-account-confirm");
        QTRY_VERIFY(s.snacks().contains("Das aktuelle Passwort ist nicht korrekt."));
        // The token is still there, so a refused deletion does not sign the user out.
        QVERIFY(s.rig.controller->token());
        QTRY_VERIFY(s.shown<QPushButton>("account-delete")->isEnabled());
        const QJsonObject body = s.rig.service.requests(DELETE, "/api/auth/me").last().json().toObject();
        // Compared as a whole object, so an additional or missing key fails too.
        QCOMPARE(
            body,
            json(
                R"({"email":"LENA@example.AT","confirmationText":"ACCOUNT LÖSCHEN","currentPassword":"falsch"})"));

        // The dialog is opened anew after the refusal, so confirmation and password are typed
        // again; the address comes filled in.
        s.press("account-delete");
        QTRY_VERIFY(s.shown<QWidget>("delete-account-dialog"));
        s.type("delete-account-confirmation", "ACCOUNT LÖSCHEN");
        s.type("delete-account-password", "richtig");
        s.press("delete-account-confirm");
        QTRY_VERIFY(!s.rig.controller->token());
        // The lambda refers to the local list, so it is removed before that list goes away. The
        // exported files are real ones in the documents folder and are deleted for the same reason
        // of leaving nothing behind.
        setDocumentFileOpenerForTesting({});
        QDir(folder).remove("rechnungen-2024-unternehmen-17.zip");
        QDir(folder).remove("kunden-unternehmen-17.vcf");
    }

    // Every choice of the salutation shows whole, "Keine Anrede" the longest.
    void salutationShowsWhole()
    {
        PageRig s;
        s.open(kSecurityDesktop);
        auto *box = s.shown<QComboBox>("profile-salutation");
        QVERIFY(box);
        box->setFocus(Qt::TabFocusReason);
        // Home selects the first entry, so the box really displays its longest text while its
        // width is checked.
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(box->currentText(), QStringLiteral("Keine Anrede"));
        // The box's size hint holds its longest choice with the paddings and the chevron.
        QVERIFY2(box->width() >= box->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(box->sizeHint().width())));
        saveScreenshot(box->parentWidget()->parentWidget(), "profile-salutation");
    }

    // Only figures just loaded open the deletion dialog: a failed reload leaves it shut.
    void failedImpactReloadOpensNoDialog()
    {
        PageRig s;
        s.open(kSecurityDesktop);
        // Replaced after the page has loaded well. The press therefore starts from good figures on
        // screen, and the page must still not use them once the reload has failed.
        s.rig.service.on(GET, "/api/auth/me/deletion-impact",
                         StandInService::error(500, json(R"({"message":"Dienst nicht erreichbar"})")));
        s.press("account-delete");
        // Searches for a part of the message, because the service's own text may follow it.
        QTRY_VERIFY(!s.snacks().filter("Auswirkungen konnten nicht geladen werden").isEmpty());
        // A dialog that opened wrongly would need a moment to appear; without the wait the next
        // check could pass too early.
        QTest::qWait(50);
        QVERIFY(!s.shown<QWidget>("delete-account-dialog"));
        QCOMPARE(s.rig.count(DELETE, "/api/auth/me"), 0);
    }

    void handsetProfileOpensSecurity()
    {
        PageRig s;
        s.open(kSecurityHandset);
        QVERIFY(s.shown<QWidget>("profile-personal-data"));
        QVERIFY(!s.shown<QWidget>("password-card"));
        // Left unsaved on purpose: the check at the end shows that the first page keeps its input
        // while the other one lies on top.
        s.type("profile-first-name", "Lenka");
        QTest::mouseClick(s.shown<QWidget>("profile-open-security"), Qt::LeftButton);
        QTRY_COMPARE(s.navigator->depth(), 2);
        auto *security = qobject_cast<ProfileSecurityPage *>(s.navigator->currentPage());
        QVERIFY(security);
        QTRY_VERIFY_WITH_TIMEOUT(!security->isLoading(), 5000);
        QVERIFY(s.shown<QWidget>("password-card"));
        // One request from each page: the pushed page loads for itself and does not take over the
        // first one's summary.
        QCOMPARE(s.rig.count(GET, "/api/auth/security"), 2);
        s.navigator->pop();
        QTRY_COMPARE(s.navigator->depth(), 1);
        QCOMPARE(s.shown<AppTextField>("profile-first-name")->text(), "Lenka");
    }

    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ProfileSecuritySection>("section");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << kSecurityDesktop << ProfileSecuritySection::profile << "profile-desktop";
        QTest::newRow("desktop security")
            << kSecurityDesktop << ProfileSecuritySection::security << "security-desktop";
        QTest::newRow("handset profile") << kSecurityHandset << ProfileSecuritySection::profile << "profile-handset";
        QTest::newRow("handset security")
            << kSecurityHandset << ProfileSecuritySection::security << "security-handset";
    }

    void screenshots()
    {
        QFETCH(QSize, size);
        QFETCH(ProfileSecuritySection, section);
        QFETCH(QString, name);
        PageRig s;
        s.rig.service.on(GET, "/api/auth/me/deletion-impact", StandInService::json(PageRig::impact(1)));
        s.open(size, section);
        // Waits for something the layout is sure to contain: the desktop shows the passkeys in
        // either section, the handset only in the security section.
        QTRY_VERIFY(s.shown<QWidget>(section == ProfileSecuritySection::security || size == kSecurityDesktop
                                         ? "passkey-row-4"
                                         : "profile-personal-data"));
        if (size == kSecurityDesktop && section == ProfileSecuritySection::security) {
            // The lower half of the one-page layout.
            auto *scroll = s.shown<QScrollArea>("profile-security-scroll");
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(20);
        }
        saveScreenshot(s.window.get(), name);
    }

private:
    // Unlike shownTexts(), this stays below one widget and also takes hidden labels.
    static QStringList readableTextsOf(QWidget *root)
    {
        QStringList texts;
        for (auto *label : root->findChildren<TextLabel *>())
            texts << label->text();
        return texts;
    }
};

// Creates the QApplication and runs the test object. The .moc file has to be included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ProfileSecurityPageTest)
#include "tst_profile_security_page.moc"
