/*
 * Drives the real window against an in-process demo service and checks each save at both ends: in
 * the service's store and in what the client then shows. Each test builds its own rig, so no store
 * contents pass from one test to the next; where a test needs special company data, it edits the
 * store before signing in, because the client loads the company after that. The steps then follow
 * the user's path through sign-in, the company editor and the page behind it. Since requests and
 * page changes finish later than the click that starts them, nearly every step is polled before
 * the next one relies on it.
 */
#include "auth/onboarding_task_card.h"
#include "company/company_editor_page.h"
#include "company/company_logo_picker.h"
#include "demo/demo_data.h"
#include "documents/invoice_line_editor.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_editor_page.h"
#include "kit/page_directory.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/app_theme.h"
#include "support/readable_texts.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

// The company editor against the demo service: a new account creates its company from the
// onboarding, and the demo account adds the bank data an invoice's review asks for.
class TestCompanyJourneys : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole run, as the settings are one instance shared by every rig that
    // follows.
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    // Qt Test calls this after each test function, also after a failed one. The test's local rig
    // is already destroyed by then, so the check has to be static.
    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // Saves twice: first with only a name, which must be refused, then with the address filled in.
    // The store's company count tells the two apart, staying at 1 after the first and reaching 2
    // after the second.
    void theOnboardingAccountCreatesItsCompany()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kOnboardingEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("onboarding"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("onboarding-task-1")), 10000);
        // The button is taken from the card itself, so the click tests the card's own action and
        // not a key looked up elsewhere.
        QPushButton *create = rig.shown<OnboardingTaskCard>(QStringLiteral("onboarding-task-1"))->button();
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("company-editor-page")), 10000);

        rig.type(QStringLiteral("company-field-name"), QStringLiteral("Backstube Sonnleitner e.U."));
        rig.click(QStringLiteral("company-editor-save"));
        // A new company from the onboarding needs its address.
        QTRY_VERIFY(rig.shown<CompanyEditorPage>(QStringLiteral("company-editor-page"))->showsErrors());
        // That nothing was created can't be polled for, as it is true at once. The pause runs the
        // event loop so that a create request sent in spite of the errors could still reach the
        // store before the count.
        QTest::qWait(100);
        QCOMPARE(rig.service->store().companies.size(), 1);
        rig.type(QStringLiteral("company-field-addressLine"), QStringLiteral("Hauptplatz 3"));
        rig.type(QStringLiteral("company-field-postalCode"), QStringLiteral("8010"));
        rig.type(QStringLiteral("company-field-city"), QStringLiteral("Graz"));
        rig.shot(QStringLiteral("e2e-company-onboarding-editor"));
        rig.click(QStringLiteral("company-editor-save"));

        // The company exists, so the onboarding gives way to the home shell.
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QCOMPARE(rig.service->store().companies.size(), 2);
        // With no company selected this is an empty object, so the name comparison below fails
        // with a readable message instead of reading an empty optional.
        const QJsonObject stored = rig.controller().selectedCompany().value_or(QJsonObject());
        QCOMPARE(stored.value(QStringLiteral("name")).toString(),
                 QStringLiteral("Backstube Sonnleitner e.U."));
        // No step typed a payment term, so 30 has to be filled in on the way from the editor to
        // the stored company.
        QCOMPARE(stored.value(QStringLiteral("defaultDueDays")).toInt(), 30);

        // The set-up list shows the name task done.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("shell-tab-Mehr")), 10000);
        QTest::qWait(50);
        rig.click(QStringLiteral("shell-tab-Mehr"));
        QTRY_VERIFY(rig.shown(QStringLiteral("more-onboarding")));
        rig.click(QStringLiteral("more-onboarding"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("onboarding-task-1")), 10000);
        const QStringList texts = readableTexts(rig.shown(QStringLiteral("onboarding-task-1")));
        QVERIFY2(texts.contains(QStringLiteral("Backstube Sonnleitner e.U.")), qPrintable(texts.join(" | ")));
        // Both halves are needed: a card showing the old and the new state together would pass the
        // other check alone.
        QVERIFY(!texts.contains(QStringLiteral("Noch offen")));
        QVERIFY2(texts.contains(QStringLiteral("Erledigt")), qPrintable(texts.join(" | ")));
        rig.shot(QStringLiteral("e2e-company-onboarding-done"));
    }

    // Leaves a half-written invoice for the company editor through the review's own action, saves
    // there and returns, so it covers the way back as well as the bank data.
    void theDemoAccountAddsTheBankDataTheReviewAsksFor()
    {
        JourneyRig rig;
        // The demo company without its IBAN, as an account that never entered one.
        demo::DemoStore &store = rig.service->store();
        const qint64 companyId = store.userByEmail(DemoData::kDemoEmail)->companyIds.first();
        QJsonObject company = store.companies.value(companyId);
        // A default QJsonValue is null, so the key stays in the object with a null value instead
        // of being removed.
        company.insert(QStringLiteral("iban"), QJsonValue());
        store.companies.replace(companyId, company);

        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(rig.shown(QStringLiteral("command-palette-field")));
        rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Neue Rechnung"));
        QWidget *action = nullptr;
        // The lambda runs again on each poll, because the palette's rows appear only after the
        // typed text is handled. Hidden rows are skipped, and the pattern is anchored at both ends
        // so that a longer title starting with the same words doesn't match.
        QTRY_VERIFY([&] {
            const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*Neue Rechnung$"));
            for (QWidget *row : rig.app->findChildren<QWidget *>(key)) {
                if (row->isVisible())
                    action = row;
            }
            return action != nullptr;
        }());
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
        InvoiceEditorPage *invoice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (invoice = rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page"))), 10000);
        // The number arrives after the page is shown; typing starts only once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(!invoice->automaticInvoiceNumber().isEmpty(), 10000);
        rig.type(QStringLiteral("invoice-customer-first-name"), QStringLiteral("Eva"));
        rig.type(QStringLiteral("invoice-customer-last-name"), QStringLiteral("Bankweg"));
        rig.type(QStringLiteral("invoice-customer-address"), QStringLiteral("Seeweg 4"));
        rig.type(QStringLiteral("invoice-customer-postal-code"), QStringLiteral("5020"));
        InvoiceLineEditor *line = invoice->lineEditor(0);
        line->descriptionEdit()->setFocus();
        QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Beratung"));

        const QString issue = QStringLiteral("document-review-issue-action-company-iban");
        rig.click(QStringLiteral("document-action-review"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(issue), 10000);
        rig.click(issue);
        CompanyEditorPage *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (editor = rig.shown<CompanyEditorPage>(QStringLiteral("company-editor-page"))), 10000);
        QTRY_COMPARE(editor->activeSection(), CompanyEditorSection::bank);
        // Typed in lower case and in groups of four on purpose: "at61 1904 3002 3457 3201" must be
        // stored as the 20 characters "AT611904300234573201", without spaces and in capitals.
        rig.type(QStringLiteral("company-field-iban"), QStringLiteral("at61 1904 3002 3457 3201"));
        rig.shot(QStringLiteral("e2e-company-bank-data"));
        rig.click(QStringLiteral("company-editor-save"));

        // The editor closing is the sign that the save has ended, so the store is read only after
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("company-editor-page")), 10000);
        QCOMPARE(store.companies.value(companyId).value(QStringLiteral("iban")).toString(),
                 QStringLiteral("AT611904300234573201"));
        QCOMPARE(store.companies.value(companyId).value(QStringLiteral("version")).toInt(), 2);
        QTRY_VERIFY(rig.shown<InvoiceEditorPage>(QStringLiteral("invoice-editor-page")));
        rig.click(QStringLiteral("document-action-review"));
        // The issue's absence would hold at once, before the review has had time to run, so a
        // fixed pause stands here instead of a poll.
        QTest::qWait(200);
        QVERIFY(!rig.shown(QStringLiteral("document-review-issue-company-iban")));
    }

    // Takes a picture through the picker, saves it, and opens a second editor to prove that the
    // logo comes back from the saved company and not from the first editor's fields.
    void theDemoAccountUploadsALogoAndSeesItAgain()
    {
        JourneyRig rig;
        demo::DemoStore &store = rig.service->store();
        const qint64 companyId = store.userByEmail(DemoData::kDemoEmail)->companyIds.first();
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        QImage picture(800, 200, QImage::Format_RGB32);
        // A QImage made from a size has uninitialised pixels, so it is filled before it is
        // encoded.
        picture.fill(QColor(0x14, 0x63, 0xFF));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Replaces the file dialog, which a test can't operate. The bytes are captured by value,
        // after the buffer has written them, so the chooser holds its own copy.
        setLogoFileChooserForTesting([png](QWidget *) -> QCoro::Task<std::optional<LogoFile>> {
            co_return LogoFile{QStringLiteral("logo.png"), png};
        });

        // The editor as the company list opens it, on the selected company.
        const auto openEditor = [&rig] {
            // The company is read from the controller at each call, so the second opening gets it
            // as the controller holds it after the save and not as a copy from before.
            rig.app->navigator()->push(createCompanyEditorPage(rig.controller(),
                                                               rig.controller().companies().first(),
                                                               CompanyEditorSection::branding, false));
        };
        openEditor();
        CompanyEditorPage *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (editor = rig.shown<CompanyEditorPage>(QStringLiteral("company-editor-page"))), 10000);
        rig.click(QStringLiteral("company-logo-pick"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("company-logo-take")), 10000);
        rig.click(QStringLiteral("company-logo-take"));
        QTRY_VERIFY(!editor->currentValues().logoDataUrl.isEmpty());
        // The expected value is read from the editor, not worked out from the PNG, so the test
        // doesn't depend on how the picker encodes a picture.
        const QString logo = editor->currentValues().logoDataUrl;
        rig.click(QStringLiteral("company-editor-save"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("company-editor-page")), 10000);
        QCOMPARE(store.companies.value(companyId).value(QStringLiteral("logoDataUrl")).toString(), logo);

        openEditor();
        // The first editor has left the screen, so the pointer is fetched anew before it is used
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(
            (editor = rig.shown<CompanyEditorPage>(QStringLiteral("company-editor-page"))), 10000);
        auto *picker = rig.shown<CompanyLogoPicker>(QStringLiteral("company-logo-picker"));
        QVERIFY(picker);
        QTRY_VERIFY(picker->showsLogo());
        QCOMPARE(editor->currentValues().logoDataUrl, logo);
        rig.shot(QStringLiteral("e2e-company-logo"));
        // The chooser is set for the whole process and would outlive this test, so it is cleared
        // for the next one.
        setLogoFileChooserForTesting({});
    }

    void switchingWhiteLabelOnShowsTheCompanysColours()
    {
        JourneyRig rig;
        demo::DemoStore &store = rig.service->store();
        const qint64 companyId = store.userByEmail(DemoData::kDemoEmail)->companyIds.first();
        QJsonObject company = store.companies.value(companyId);
        // White label must start switched off, because the click further down toggles it. The
        // second colour is set to a known value that the finished style sheet can be searched for.
        company.insert(QStringLiteral("whiteLabelEnabled"), false);
        company.insert(QStringLiteral("brandSecondaryColor"), QStringLiteral("#0B6E4F"));
        store.companies.replace(companyId, company);
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);
        const QString plain = buildTorvanaTheme().styleSheet;
        // The baseline: while white label is off, the stored brand colour must not reach the
        // application's style sheet.
        QCOMPARE(qApp->styleSheet(), plain);

        rig.app->navigator()->push(createCompanyEditorPage(
            rig.controller(), rig.controller().companies().first(), CompanyEditorSection::branding, false));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(QStringLiteral("company-editor-page")), 10000);
        rig.click(QStringLiteral("company-white-label"));
        rig.click(QStringLiteral("company-editor-save"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shown(QStringLiteral("company-editor-page")), 10000);
        QVERIFY(store.companies.value(companyId).value(QStringLiteral("whiteLabelEnabled")).toBool());

        // The saved company comes back with the core data and the window takes its colours.
        QTRY_VERIFY_WITH_TIMEOUT(whiteLabelActiveFor(rig.controller()), 10000);
        const std::optional<TorvanaBrandTheme> brand = whiteLabelBrandFor(rig.controller());
        QVERIFY(brand);
        QTRY_COMPARE(qApp->styleSheet(), buildTorvanaTheme(brand).styleSheet);
        // Matching the expected theme isn't enough, as both could be the plain one. The sheet must
        // also differ from the baseline and contain the stored colour, compared without regard to
        // case because "#0B6E4F" may be written as "#0b6e4f".
        QVERIFY(qApp->styleSheet() != plain);
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#0b6e4f"), Qt::CaseInsensitive));
        // Gives the window time to repaint for the picture; no check depends on this pause.
        QTest::qWait(300);
        rig.shot(QStringLiteral("e2e-company-white-label"));
    }
};

// Creates the QApplication behind qApp and runs the private slots in the order they are declared.
// The moc output is included below because the Q_OBJECT class is defined in a source file, not in
// a header.
QTEST_MAIN(TestCompanyJourneys)
#include "tst_company_journeys.moc"
