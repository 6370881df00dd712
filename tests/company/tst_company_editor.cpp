/*
 * Runs the whole company editor in a window against a scripted service and checks what it sends,
 * what it shows and what it hands back to its opener. The rig's constructor prepares the stored
 * companies and signs in; open() then pushes the editor over an empty page and keeps the outcome
 * of that push. Tests set the service's answers before they tap save, then wait for the result, a
 * snack or a request count, since saving is asynchronous. Checks that something did not happen
 * wait a fixed moment first.
 */
#include "company/company_editor_page.h"
#include "company/company_form_controls.h"
#include "company/company_section_nav.h"
#include "core/app_controller.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kCompanies = QStringLiteral("/api/companies");

// The tests lean on details of this company: version 3 must come back in the update, the bank
// details are complete, and there is no logo, which leaves the branding section open. A change
// here can move those expectations.
QJsonObject storedCompany()
{
    return json(R"({"id":4,"name":"Tischlerei Holz","version":3,"addressLine":"Hauptstraße 1",)"
                R"("postalCode":"4020","city":"Linz","email":"office@holz.at","iban":"AT611904300234573201",)"
                R"("bic":"GIBAATWW","bankName":"Erste","defaultDueDays":14,"baseInterestRatePercent":1.53,)"
                R"("latePaymentInterestSurchargePercent":9.12,"personType":"NATURAL_PERSON",)"
                R"("smallBusiness":false,"brandStyle":"CLASSIC","invoiceTemplate":"MINIMAL_MODERN"})");
}

// The editor pushed over a first page, as the company list, the onboarding or an invoice's
// review opens it, against a stand-in service.
struct CompanyEditorRig : ShellWindowRig
{
    // The companies are put in place before signing in, so that whatever is loaded from then on
    // finds them.
    explicit CompanyEditorRig(const QJsonArray &companies = {})
    {
        applyTestLook();
        // Long enough for a snack to be still on screen when a slow test reads it. The setting is
        // static and outlives the rig, so cleanup() puts it back.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(companies);
        rig.signIn();
    }

    // Without a company the editor creates one; with a company it edits that one. The empty page
    // shown first gives the editor something to return to, without which it would not close after
    // saving.
    void open(QSize size, std::optional<QJsonObject> company = std::nullopt,
              CompanyEditorSection section = CompanyEditorSection::identity, bool onboarding = false)
    {
        showPage(new QWidget(), size);
        page = new CompanyEditorPage(*rig.controller, company, section, onboarding);
        // A coroutine that outlives this function. Everything it needs comes in as a parameter,
        // because parameters are copied into the coroutine's frame while captures would die with
        // the lambda at the end of open(). The shared pointer keeps the result valid even if the
        // push ends after the rig is gone.
        auto run = [](Navigator *on, QWidget *pushed,
                      std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<void> {
            *out = co_await on->push(pushed);
        };
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        run(navigator, page, result);
        QTRY_VERIFY(page->isVisible());
    }

    CompanyTextField *field(const QString &key) const { return page->field(key); }

    // Sends real key presses, so formatting and checks run after each character as they do for a
    // user. Existing text is kept and the new text is added to it: typing "XXX" into "GIBAATWW"
    // gives "GIBAATWWXXX". Call clear() first to replace a value.
    void type(const QString &key, const QString &text) const
    {
        QLineEdit *line = field(key)->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    void clear(const QString &key) const
    {
        QLineEdit *line = field(key)->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
    }

    QString status() const { return key<CompanyStatusLine>("company-editor-status")->text(); }

    // Looks for a visible dialog, because one that was answered can remain a child of the window
    // for a while after it is hidden.
    ConfirmDialog *dialog() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    std::optional<AppNotice> snackShown() const { return SnackMessenger::of(window.get())->current(); }

    // The outer optional is filled when the push returns, whatever the reason. Whether something
    // was saved is told by the QVariant inside, which is invalid when the editor was left without
    // saving.
    bool closed() const { return result->has_value(); }

    // Turns null when the page is deleted after closing, where a plain pointer would dangle.
    QPointer<CompanyEditorPage> page;
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
};

} // namespace

class CompanyEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { DisplaySettings::instance().setReduceMotion(true); }
    // Undoes the 60 seconds set by the rig's constructor.
    void cleanup() { SnackMessenger::setDisplayDuration(std::chrono::milliseconds(4000)); }

    void createsWithDefaultsAndNormalisedValues()
    {
        CompanyEditorRig s;
        s.open(QSize(1280, 860));
        // The answer's name differs from the typed one on purpose, and its id exists nowhere else,
        // so the id 9 found in the result below can only come from the service.
        s.rig.service.on(POST, kCompanies,
                         StandInService::json(json(R"({"id":9,"name":"Holz e.U.","version":1})"), 201));
        s.type("name", "Tischlerei Holz");
        s.type("iban", "at61 1904 3002 3457 3201");
        // The helper line shows the IBAN in upper case and in groups of four, whatever blanks were
        // typed. The request carries it without blanks.
        QCOMPARE(s.field("iban")->helperLabel()->text(), QStringLiteral("AT61 1904 3002 3457 3201"));
        s.type("bic", "giba at ww");
        s.type("website", "holz.at");
        // Signing in and opening may have loaded the list already, so the check below compares
        // with this count and expects exactly one more load.
        const int loads = s.rig.count(GET, kCompanies);
        s.tap("company-editor-save");

        QTRY_VERIFY(s.closed());
        QCOMPARE((*s.result)->toJsonObject().value("id").toInt(), 9);
        QCOMPARE(s.rig.count(GET, kCompanies), loads + 1);
        const QJsonObject body = s.rig.service.requests(POST, kCompanies).first().json().toObject();
        const QJsonObject expected = json(
            R"({"name":"Tischlerei Holz","addressLine":null,"postalCode":null,"city":null,"phone":null,"email":null,)"
            R"("website":"https://holz.at","uidNumber":null,"customLegalForm":null,"commercialRegisterNumber":null,)"
            R"("iban":"AT611904300234573201","bic":"GIBAATWW","bankName":null,"brandPrimaryColor":"#081331",)"
            R"("brandSecondaryColor":"#1463FF","brandAccentColor":"#1463FF","defaultDueDays":30,)"
            R"("invoiceNumberFormat":"RE-{year}-{sequence:0000}","offerNumberFormat":"AN-{year}-{sequence:0000}",)"
            R"("baseInterestRatePercent":1.53,"latePaymentInterestSurchargePercent":9.12,)"
            R"("personType":"NATURAL_PERSON","legalForm":null,"smallBusiness":false,"whiteLabelEnabled":false,)"
            R"("logoDataUrl":null,"brandStyle":"CLASSIC","invoiceTemplate":"MINIMAL_MODERN"})");
        // Compared key by key so that a failure names the field. A key absent from the body reads
        // as undefined, which differs from null, so the null fields must really be sent.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(body.value(it.key()) == it.value(), qPrintable(it.key()));
        // The loop visits just the expected keys; the size catches any additional one.
        QCOMPARE(body.size(), expected.size());
    }

    void editSendsTheVersionAndAConflictKeepsTheInput()
    {
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(QSize(1280, 860), storedCompany(), CompanyEditorSection::bank);
        // 409 is the service's answer to an update based on an outdated version. Its message is
        // shown to the user as it stands.
        s.rig.service.on(
            PUT, kCompanies + "/4",
            StandInService::error(409, json(R"({"message":"Das Unternehmen wurde geändert."})")));
        s.clear("bankName");
        s.type("bankName", "Bank Austria");
        s.tap("company-editor-save");

        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->message, QStringLiteral("Das Unternehmen wurde geändert."));
        QJsonObject body = s.rig.service.requests(PUT, kCompanies + "/4").first().json().toObject();
        // The version the editor was opened with, which lets the service notice that someone else
        // saved in between. The due days show that unedited fields are sent along.
        QCOMPARE(body.value("version").toInt(), 3);
        QCOMPARE(body.value("defaultDueDays").toInt(), 14);
        // A conflict must not cost the user any input: the page stays, the typed bank name stays,
        // and the change still counts as unsaved.
        QVERIFY(!s.closed());
        QVERIFY(s.page->hasConflict());
        QCOMPARE(s.field("bankName")->text(), QStringLiteral("Bank Austria"));
        QCOMPARE(s.status(), QStringLiteral("Ungespeicherte Änderungen"));
        auto *banner = s.key<DocumentConflictBanner>("company-editor-conflict");
        QVERIFY(banner && banner->isVisible());
        QVERIFY(s.key<QPushButton>("company-editor-save")->isEnabled());

        // Reloading takes the service's newer state; the next save carries its version.
        QJsonObject newer = storedCompany();
        newer.insert("version", 4);
        newer.insert("bankName", "Raiffeisen");
        // Has to be in place before the click, since reloading fetches the list again.
        s.rig.serveCompanies(QJsonArray{newer});
        QTest::mouseClick(banner->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.page->hasConflict());
        // Reloading replaces the typed "Bank Austria" with the service's value, after which
        // nothing is unsaved.
        QCOMPARE(s.field("bankName")->text(), QStringLiteral("Raiffeisen"));
        QCOMPARE(s.status(), QStringLiteral("Alle Änderungen gespeichert"));
        s.rig.service.on(PUT, kCompanies + "/4", StandInService::json(newer));
        s.type("bic", "XXX");
        s.tap("company-editor-save");
        QTRY_VERIFY(s.closed());
        // The last request, because the first one is the update that was refused with version 3.
        body = s.rig.service.requests(PUT, kCompanies + "/4").last().json().toObject();
        QCOMPARE(body.value("version").toInt(), 4);
        QCOMPARE(body.value("bic").toString(), QStringLiteral("GIBAATWWXXX"));
    }

    void aSecondCompanyIsRefused()
    {
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(QSize(1280, 860));
        // One company is stored and none was handed to the editor, so it is about to create a
        // second. The notice is there before any attempt to save.
        QVERIFY(s.key<CompanyNoticeBox>("company-editor-limit")->isVisible());
        s.type("name", "Zweite GmbH");
        s.tap("company-editor-save");
        QTRY_VERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->message,
                 QStringLiteral("Du kannst aktuell maximal ein Unternehmen anlegen."));
        // A request that must not come cannot be waited for, so this leaves time for one to arrive
        // before counting.
        QTest::qWait(50);
        QCOMPARE(s.rig.count(POST, kCompanies), 0);
        QVERIFY(!s.closed());
    }

    void aCreatedCompanyStaysCreatedWhenTheReloadFails()
    {
        CompanyEditorRig s;
        s.open(QSize(1280, 860));
        s.rig.service.on(POST, kCompanies,
                         StandInService::json(json(R"({"id":9,"name":"Holz","version":1})"), 201));
        // The handler below asks the service about its own requests, so it captures a pointer to
        // it. The service lives in the rig and is there as long as the handler can be called.
        StandInService *service = &s.rig.service;
        // Answers by what has happened so far: an empty list until the company is created, a 503
        // from then on. That way opening works and just the reload after creating fails.
        s.rig.service.on(GET, kCompanies, [service](const StandInService::Request &) {
            if (service->count(QStringLiteral("POST"), QStringLiteral("/api/companies")) > 0)
                return StandInService::error(503);
            return StandInService::json(page({}));
        });
        s.type("name", "Holz");
        s.tap("company-editor-save");
        QTRY_VERIFY(s.closed());
        // The editor closes with the created company although the list could not be loaded. The
        // failure appears as a warning, and no second create request follows.
        QCOMPARE((*s.result)->toJsonObject().value("id").toInt(), 9);
        QVERIFY(s.snackShown());
        QCOMPARE(s.snackShown()->severity, FeedbackSeverity::warning);
        QCOMPARE(s.rig.count(POST, kCompanies), 1);
    }

    void aCompanyCreatedOnTheFirstPageIsSavedNotCreatedAgain()
    {
        // Opened as the only page (nothing to go back to), the editor stays after creating;
        // the next press saves the company it created.
        CompanyEditorRig s;
        // Bypasses open(), so nothing is pushed and the result stays empty; closed() says nothing
        // in this test. The page pointer, which open() would set, is filled by hand below.
        s.showPage(
            new CompanyEditorPage(*s.rig.controller, std::nullopt, CompanyEditorSection::identity, false),
            QSize(1280, 860));
        s.page = qobject_cast<CompanyEditorPage *>(s.navigator->currentPage());
        s.rig.service.on(POST, kCompanies,
                         StandInService::json(json(R"({"id":9,"name":"Holz","version":1})"), 201));
        s.rig.service.on(PUT, kCompanies + "/9",
                         StandInService::json(json(R"({"id":9,"name":"Holz KG","version":2})")));
        // With the list failing, the answer to the create request is the editor's one source for
        // the new id and version.
        s.rig.service.on(GET, kCompanies, StandInService::error(503));
        s.type("name", "Holz");
        s.tap("company-editor-save");
        // Not saving is also true before a save begins, so the request count is checked along with
        // it.
        QTRY_VERIFY(!s.page->isSaving() && s.rig.count(POST, kCompanies) == 1);
        QTRY_VERIFY(s.page->isEditing());
        // Added to the "Holz" still in the field, which makes it "Holz KG".
        s.type("name", " KG");
        s.tap("company-editor-save");
        QTRY_COMPARE(s.rig.count(PUT, kCompanies + "/9"), 1);
        QCOMPARE(s.rig.count(POST, kCompanies), 1);
        // Version 1 comes from the answer to the create request and was not typed or loaded.
        QCOMPARE(s.rig.service.requests(PUT, kCompanies + "/9").first().json()["version"].toInt(), 1);
    }

    void typingAndDeletingLeavesNoUnsavedChange()
    {
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(QSize(1280, 860), storedCompany());
        QCOMPARE(s.status(), QStringLiteral("Alle Änderungen gespeichert"));
        // The status compares the form with the stored values and doesn't remember that a field
        // was touched. "Linzx" is a change; once the "x" is deleted the text is "Linz" again and
        // the change is gone.
        s.type("city", "x");
        QCOMPARE(s.status(), QStringLiteral("Ungespeicherte Änderungen"));
        QTest::keyClick(s.field("city")->lineEdit(), Qt::Key_Backspace);
        // Blanks around a text are no change either.
        s.type("bankName", " ");
        QCOMPARE(s.status(), QStringLiteral("Alle Änderungen gespeichert"));
        s.tap("company-editor-close");
        QTRY_VERIFY(s.closed());
        QVERIFY(!s.dialog());
        // Closed, but with an invalid value: the opener learns that nothing was saved.
        QVERIFY(!(*s.result)->isValid());
    }

    void leavingWithAChangeAsks()
    {
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(QSize(1280, 860), storedCompany());
        // A change made without typing, to show that switches count as unsaved changes too.
        QTest::mouseClick(s.key<CompanySwitchRow>("company-small-business"), Qt::LeftButton);
        QCOMPARE(s.status(), QStringLiteral("Ungespeicherte Änderungen"));
        s.tap("company-editor-cancel");
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.dialog()->messageLabel()->text(),
                 QStringLiteral("Deine Änderungen am Unternehmen wurden noch nicht gespeichert."));
        QCOMPARE(s.dialog()->cancelButton()->text(), QStringLiteral("Weiterbearbeiten"));
        QTest::mouseClick(s.dialog()->cancelButton(), Qt::LeftButton);
        QVERIFY(!s.dialog());

        // Every next way out asks again, also one taken right after the answer.
        s.tap("company-editor-close");
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->cancelButton(), Qt::LeftButton);
        QVERIFY(!s.dialog());
        // Sent to the page itself, as the third way out after the cancel and close buttons.
        QTest::keyClick(s.page, Qt::Key_Escape);
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        // Gives a close that was wrongly set off by one of the answers time to happen before the
        // page is checked.
        QTest::qWait(20);
        QVERIFY(!s.closed());
        QCOMPARE(s.navigator->currentPage(), s.page.data());
        // The stored company has this switch off, so true proves that the change survived every
        // dialog.
        QVERIFY(s.key<CompanySwitchRow>("company-small-business")->value());
        QCOMPARE(s.status(), QStringLiteral("Ungespeicherte Änderungen"));

        // The back key asks the same question.
        QTest::keyClick(s.navigator, Qt::Key_Back);
        // Discarding closes the editor with an invalid value and sends no update.
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.dialog()->confirmButton()->text(), QStringLiteral("Änderungen verwerfen"));
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.closed());
        QVERIFY(!(*s.result)->isValid());
        QCOMPARE(s.rig.count(PUT, kCompanies + "/4"), 0);
    }

    void validationFollowsTheFirstSaveAttempt()
    {
        CompanyEditorRig s;
        // The last argument opens the editor as the onboarding does, which makes the address
        // fields required.
        s.open(QSize(1280, 860), std::nullopt, CompanyEditorSection::identity, true);
        s.type("name", "Holz");
        s.type("iban", "AT12");
        // "AT12" is no valid IBAN, but nothing is marked before the first attempt to save.
        QVERIFY(s.field("iban")->shownError().isEmpty());
        s.tap("company-editor-save");
        // Creating from the onboarding needs the address too.
        QCOMPARE(s.field("addressLine")->shownError(),
                 QStringLiteral("Bitte gib Straße und Hausnummer ein."));
        QCOMPARE(s.field("city")->shownError(), QStringLiteral("Bitte gib den Ort ein."));
        QCOMPARE(s.field("iban")->shownError(), QStringLiteral("Bitte gib eine gültige IBAN ein."));
        // Both address and bank have errors now. The page goes to the first of them in the order
        // of the form.
        QCOMPARE(s.page->activeSection(), CompanyEditorSection::address);
        // Under postal code and city, 6 pixels down: where the city comes from.
        auto *note = s.page->findChild<TextLabel *>(QStringLiteral("company-postal-code-note"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Der Ort wird aus der PLZ ergänzt."));
        // Both positions are mapped to the page, so their difference is the gap between the two
        // however far the form is scrolled.
        const int cityBottom = s.field("city")->mapTo(s.page, QPoint(0, s.field("city")->height())).y();
        QCOMPARE(note->mapTo(s.page, QPoint()).y() - cityBottom, 6);
        // From now on every change is checked as it is typed.
        s.type("city", "Linz");
        QVERIFY(s.field("city")->shownError().isEmpty());
        // Typed behind the default of 30 this gives "30000", which is over 3650. By itself "000"
        // would be 0 and within the range.
        s.type("defaultDueDays", "000");
        QCOMPARE(s.field("defaultDueDays")->shownError(), QStringLiteral("Bitte gib 0 bis 3650 Tage ein."));
        QTest::qWait(50);
        QCOMPARE(s.rig.count(POST, kCompanies), 0);
    }

    void opensAtTheSectionAskedFor_data()
    {
        // The section travels as an int, which test data can hold without registering the enum as
        // a metatype; the test casts it back.
        QTest::addColumn<int>("sectionValue");
        QTest::addColumn<QString>("chip");
        QTest::newRow("bank") << int(CompanyEditorSection::bank) << "company-section-bank";
        // The template choice has no chip of its own and belongs to the documents chip, as the
        // business type belongs to identity. companyNavigationSectionOf() makes the same mapping
        // in the last check.
        QTest::newRow("template") << int(CompanyEditorSection::templateChoice) << "company-section-documents";
        QTest::newRow("business type")
            << int(CompanyEditorSection::businessType) << "company-section-identity";
        QTest::newRow("tax") << int(CompanyEditorSection::tax) << "company-section-tax";
    }

    void opensAtTheSectionAskedFor()
    {
        QFETCH(int, sectionValue);
        const auto section = CompanyEditorSection(sectionValue);
        QFETCH(QString, chip);
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(QSize(1280, 860), storedCompany(), section);
        QTRY_VERIFY(s.key<CompanySectionChip>(chip)->isCurrent());
        QWidget *anchor = s.page->sectionAnchor(section);
        QScrollArea *scroll = s.page->scrollArea();
        // The business type stands in the first section, so no scrolling is expected for it.
        if (section != CompanyEditorSection::businessType) {
            QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
            // The anchor stands at the top of the view, or as high as the end of the form allows.
            const int top =
                anchor->mapTo(scroll->widget(), QPoint()).y() - scroll->verticalScrollBar()->value();
            QVERIFY(top == 0 ||
                    scroll->verticalScrollBar()->value() == scroll->verticalScrollBar()->maximum());
        }
        QCOMPARE(s.page->activeSection(), companyNavigationSectionOf(section));
    }

    void chipsAndScrollingFollowEachOther()
    {
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(QSize(1280, 860), storedCompany());
        // Logo and bank name missing would mark sections; this company misses the logo only.
        QVERIFY(s.key<CompanySectionChip>("company-section-branding")->isOpen());
        QVERIFY(!s.key<CompanySectionChip>("company-section-bank")->isOpen());
        QCOMPARE(s.key<CompanySectionChip>("company-section-branding")->shownText(),
                 QStringLiteral("Branding offen"));
        s.clear("bankName");
        // The mark follows the typing and does not wait for a save.
        QVERIFY(s.key<CompanySectionChip>("company-section-bank")->isOpen());

        // One direction: tapping a chip moves the form. The scroll bar steps below test the other,
        // where scrolling decides the active section.
        s.tap("company-section-documents");
        QTRY_COMPARE(s.page->activeSection(), CompanyEditorSection::documents);
        QScrollBar *bar = s.page->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // At the very end the last section counts as active, even if the form is too short below
        // it to bring it to the top.
        QTRY_COMPARE(s.page->activeSection(), CompanyEditorSection::lateInterest);
        bar->setValue(0);
        QTRY_COMPARE(s.page->activeSection(), CompanyEditorSection::identity);
    }

    void looksFinished_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }

    void looksFinished()
    {
        QFETCH(QSize, size);
        CompanyEditorRig s(QJsonArray{storedCompany()});
        s.open(size, storedCompany(), CompanyEditorSection::identity);
        QTest::qWait(50);
        // The width is part of the file name, so the desktop and handset rows do not overwrite
        // each other's pictures.
        saveScreenshot(s.window.get(), QStringLiteral("company-editor-top-%1").arg(size.width()));
        s.clear("iban");
        // One digit short of the 20 characters of an Austrian IBAN, so saving stops at the check
        // and the page goes to the bank section.
        s.type("iban", "AT61 1904 3002 3457 320");
        s.tap("company-editor-save");
        QCOMPARE(s.page->activeSection(), CompanyEditorSection::bank);
        QVERIFY(!s.field("iban")->shownError().isEmpty());
        QVERIFY(s.key<CompanyActionBar>("company-action-bar")->isVisible());
        // Two buttons fit side by side even at the handset's 390 pixels.
        QCOMPARE(s.key<CompanyActionBar>("company-action-bar")->isStacked(), false);
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-editor-bank-error-%1").arg(size.width()));
        s.tap("company-section-branding");
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-editor-branding-%1").arg(size.width()));
    }
};

QTEST_MAIN(CompanyEditorTest)
#include "tst_company_editor.moc"
