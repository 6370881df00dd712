/*
 * Checks how the offer editor takes over, edits, links and saves its recipient, and how the fields
 * rearrange with the available width. The rig registers service routes, and its open signs in,
 * shows a window, starts collecting snack messages and only then pushes the editor. A test that
 * needs a further answer, such as the one for saving, registers it before the request can go out.
 * Data functions supply the rows for the tests of the same name, and cleanup resets the one
 * setting that outlives a rig's page.
 */
#include "core/app_controller.h"
#include "documents/document_recipient_form.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/mobile_editor_section.h"
#include "kit/responsive_field_pair.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "offers/offer_editor_page.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The save test appends "/51" to this path, the id of the stored offer below.
const QString kRecipientOffers = QStringLiteral("/api/offers");

// A stored draft offer as the service answers it; `address` adds the address keys some
// services send along.
QJsonObject recipientStoredOffer(bool address)
{
    // The version is 3 here; the save test raises it to 4 in the service's answer.
    QJsonObject offer = json(
        R"({"id":51,"companyId":1,"status":"DRAFT","offerNumber":"AN-2026-0051","customerName":"Huber KG",)"
        R"("customerEmail":"office@huber.at","currency":"EUR","bindingType":"NON_BINDING","version":3,)"
        R"("allowedActions":["EDIT","FINALIZE","EMAIL_PREPARE"],)"
        R"("lines":[{"id":5,"position":1,"description":"Wartung","quantity":1,"unitPrice":100,)"
        R"("taxRatePercent":20,"unitType":"FLAT"}]})");
    offer.insert("offerDate", QDate::currentDate().toString(Qt::ISODate));
    offer.insert("validUntil", QDate::currentDate().addDays(14).toString(Qt::ISODate));
    // Without the flag the address keys are missing altogether, not present with empty values.
    if (address) {
        offer.insert("customerAddressLine", "Gasse 2");
        offer.insert("customerPostalCode", "4020");
        offer.insert("customerCity", "Linz");
    }
    return offer;
}

// A customer as the service keeps it, complete for an offer.
QJsonObject recipientCustomer()
{
    // The name, e-mail, address and country are all filled, so a test can spoil or change a single
    // value and put the result down to that one.
    return json(
        R"({"id":12,"companyId":1,"firstName":"Eva","lastName":"Huber","email":"eva@huber.at",)"
        R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien","country":"Österreich"})");
}

struct OfferRecipientRig : ShellWindowRig
{
    OfferRecipientRig()
    {
        applyTestLook();
        // A minute is far longer than the default QTRY timeout of five seconds, so a message does
        // not vanish while a test still waits. The duration is set through a static call, not on a
        // single window.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{json(R"({"id":1,"name":"Tischlerei Holz"})")});
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(test::page({})));
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/customers"),
                       StandInService::json(test::page({})));
    }

    // The order matters: the window has to exist before its messenger can be asked for, and the
    // listener is connected before the editor is created, so a message sent during its start is
    // collected too.
    void open(OfferEditorStart start = {}, QSize size = QSize(1280, 900))
    {
        rig.signIn();
        // A plain widget serves as the first page, so the editor is pushed on top of something as
        // in normal navigation.
        showPage(new QWidget(), size);
        // The window is the context object, so the connection ends with it and the lambda does not
        // outlive the rig through the window.
        QObject::connect(SnackMessenger::of(window.get()), &SnackMessenger::noticeShown, window.get(),
                         [this](const AppNotice &notice) { snacks << notice.message; });
        page = new OfferEditorPage(*rig.controller, start);
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // keeps its parameters but not the captures of a lambda that is gone. The returned task is
        // dropped: readiness is judged by the page below, not by the push finishing.
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(navigator, page);
        QTRY_VERIFY(page->isVisible() && page->draftSavingEnabled());
    }

    // Selecting everything first makes the keys replace the old text. Key events count as edits by
    // the user, which setting the text in code would not.
    void type(QLineEdit *line, const QString &text) const
    {
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    void press(const QString &name) const
    {
        QPushButton *button = nullptr;
        // The assignment sits inside the condition so that the search is repeated on each try. A
        // button that appears or becomes enabled late is still found, and the click goes to the
        // one found last.
        QTRY_VERIFY2((button = visibleCommand(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Several buttons may carry the same command name, so the first one on screen is taken; null
    // means that none is visible right now.
    QPushButton *visibleCommand(const QString &name) const
    {
        for (auto *button : page->findChildren<QPushButton *>(QStringLiteral("document-action-") + name))
            if (button->isVisible())
                return button;
        return nullptr;
    }

    // The labels of the text fields the page shows.
    QStringList fieldLabels() const
    {
        // Fields in hidden parts of the page are left out, while those merely scrolled out of view
        // still count. The accessible name stands for the label.
        QStringList labels;
        for (AppTextField *field : page->findChildren<AppTextField *>())
            if (field->isVisibleTo(page))
                labels << field->accessibleName();
        return labels;
    }

    // The pointer turns null by itself when the page is destroyed, and the rig does not own the
    // page through it.
    QPointer<OfferEditorPage> page;
    QStringList snacks;
};

} // namespace

class OfferEditorRecipientTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failure. The text scale lives in a
    // shared instance, so a row with scale 2.0 would otherwise enlarge the tests that follow.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    // A stored offer names its recipient in one field with the e-mail: it asks for no address
    // it could not keep, and it saves with or without one in its record.
    void storedOfferSavesWithoutAnAddress_data()
    {
        QTest::addColumn<bool>("address");
        QTest::newRow("record without address") << false;
        QTest::newRow("record with address") << true;
    }
    void storedOfferSavesWithoutAnAddress()
    {
        QFETCH(bool, address);
        OfferRecipientRig rig;
        // The answer repeats the offer with the next version and still says "Huber KG", so the new
        // name checked later can only come from the request.
        QJsonObject saved = recipientStoredOffer(address);
        saved.insert("version", 4);
        rig.rig.service.on(QStringLiteral("PUT"), kRecipientOffers + "/51", StandInService::json(saved));
        OfferEditorStart start;
        start.document = recipientStoredOffer(address);
        rig.open(start);
        const QStringList labels = rig.fieldLabels();
        // Checked for both rows: address keys in the record must not bring the address fields
        // back.
        for (const char *absent : {"Adresse", "PLZ", "Ort", "Land"})
            QVERIFY2(!labels.contains(QLatin1String(absent)), qPrintable(labels.join(", ")));
        QVERIFY(labels.contains(QStringLiteral("Kundenname")));
        QVERIFY(rig.page->isCustomerSectionComplete());
        rig.type(rig.page->recipientForm()->customerNameField()->lineEdit(), QStringLiteral("Huber OG"));
        rig.press(QStringLiteral("saveDraft"));
        QTRY_VERIFY2(rig.snacks.contains(QStringLiteral("Entwurf wurde gespeichert.")),
                     qPrintable(rig.snacks.join(" | ")));
        QVERIFY(!rig.snacks.contains(QStringLiteral("Bitte prüfe die markierten Felder.")));
        // The success message was awaited before, so the request has been recorded and first() has
        // an element to return.
        const QJsonObject body = rig.rig.service.requests(QStringLiteral("PUT"), kRecipientOffers + "/51")
                                     .first()
                                     .json()
                                     .toObject();
        QCOMPARE(body.value("customerName").toString(), QStringLiteral("Huber OG"));
        // Even in the row whose record holds "Gasse 2", the address is not sent back.
        QVERIFY(!body.contains("customerAddressLine"));
        saveScreenshot(rig.window.get(), QStringLiteral("offer-editor-stored-recipient"));
    }

    // A customer's title over 20 characters comes in whole and keeps the recipient open
    // with the limit's message, instead of being cut.
    void longTitleIsTakenWhole()
    {
        OfferRecipientRig rig;
        rig.open();
        QJsonObject customer = recipientCustomer();
        // This title has 26 characters, six over the limit. Cut at 20 it would read "Univ.-Prof.
        // Dipl.-In", which the comparison below would catch.
        customer.insert("titlePrefix", "Univ.-Prof. Dipl.-Ing. Dr.");
        rig.page->applyCustomer(customer);
        DocumentRecipientForm *form = rig.page->recipientForm();
        QCOMPARE(form->titlePrefixField()->text(), QStringLiteral("Univ.-Prof. Dipl.-Ing. Dr."));
        // The rest of the customer is complete, so the title alone makes the section incomplete.
        QVERIFY(!rig.page->isCustomerSectionComplete());
        rig.press(QStringLiteral("review"));
        QTRY_VERIFY(form->titlePrefixField()->isVisible());
        QCOMPARE(form->titlePrefixField()->field()->shownError(),
                 QStringLiteral("Der vorangestellte Titel darf höchstens 20 Zeichen lang sein."));
    }

    // Country is part of who the recipient is: typing it unlinks the customer, the e-mail does not.
    void typedCountryUnlinksTheCustomer_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("unlinks");
        QTest::newRow("country") << "offer-customer-country" << true;
        QTest::newRow("e-mail") << "offer-customer-email-field" << false;
    }
    void typedCountryUnlinksTheCustomer()
    {
        QFETCH(QString, field);
        QFETCH(bool, unlinks);
        OfferRecipientRig rig;
        rig.open();
        rig.page->applyCustomer(recipientCustomer());
        QVERIFY(rig.page->linkedCustomer());
        // A complete linked customer has its inputs folded away, so they must be opened before
        // anything can be typed.
        QTest::mouseClick(rig.page->recipientEditButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.page->recipientForm()->fieldsBox()->isVisible());
        AppTextField *input = rig.page->recipientForm()->findChild<AppTextField *>(field);
        QVERIFY(input);
        // Both rows type the same word, even into the e-mail field: what counts is which field was
        // edited, not whether the value suits it.
        rig.type(input->lineEdit(), QStringLiteral("Deutschland"));
        // For the country the link must be gone and marked as removed by hand; for the e-mail the
        // customer stays linked and the mark stays unset.
        QCOMPARE(!rig.page->linkedCustomer().has_value(), unlinks);
        QCOMPARE(rig.page->unlinkedByHand(), unlinks);
    }

    // The linked customer's card puts "Daten anpassen" beside its texts from 440 pixels on.
    void summaryButtonMovesBelowUnder440_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // The two widths lie on either side of the limit, so a comparison that is off by one pixel
        // fails in one of the rows.
        QTest::newRow("440") << 440 << true;
        QTest::newRow("439") << 439 << false;
    }
    void summaryButtonMovesBelowUnder440()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        OfferRecipientRig rig;
        OfferEditorStart start;
        start.initialCustomer = recipientCustomer();
        rig.open(start);
        QTRY_VERIFY(rig.page->showsRecipientSummary());
        QWidget *card = rig.page->recipientSummaryCard();
        // The window stays 1280 pixels wide and only the card is narrowed, which shows that the
        // arrangement follows the card's own width.
        card->setFixedWidth(width);
        QTRY_COMPARE(card->width(), width);
        QWidget *name = card->findChild<QWidget *>(QStringLiteral("offer-recipient-name"));
        QPushButton *edit = rig.page->recipientEditButton();
        if (beside) {
            QTRY_VERIFY(edit->x() > name->x() + name->width());
        } else {
            // Below means under the name's bottom edge and flush with its left edge; beside, in
            // the other branch, means to the right of its right edge.
            QTRY_VERIFY(edit->y() > name->y() + name->height());
            QCOMPARE(edit->x(), name->x());
        }
    }

    // Paired fields stand side by side from 620 pixels of the form's width divided by the text
    // scale, whatever the window's width class.
    void basisPairsFollowTheFormsWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        // At scale 2.0 the form would need 1240 pixels, since 1240 / 2 is 620, and a 1280 pixel
        // window does not leave it that much. The 660 pixel window exceeds 620 itself, but its
        // form is narrower.
        QTest::newRow("desktop") << 1280 << 1.0 << false;
        QTest::newRow("tablet window") << 660 << 1.0 << true;
        QTest::newRow("desktop, large text") << 1280 << 2.0 << true;
    }
    void basisPairsFollowTheFormsWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        // Set before the rig opens the editor, so the page is built with this scale from the
        // start.
        DisplaySettings::instance().setTextScale(scale);
        OfferRecipientRig rig;
        rig.open({}, QSize(windowWidth, 900));
        auto *dates = rig.page->findChild<ResponsiveFieldPair *>(QStringLiteral("offer-dates-pair"));
        QVERIFY(dates);
        // The dates sit in a folded section, and a click on its header opens it; until then they
        // are not visible.
        QTest::mouseClick(
            rig.page->basisSection()->findChild<QWidget *>(QStringLiteral("mobile-editor-section-header")),
            Qt::LeftButton, {}, QPoint(40, 10));
        QTRY_VERIFY(dates->isVisible());
        QTRY_COMPARE(dates->isStacked(), stacked);
        // Both positions are mapped to the page so that they share one origin, whatever their
        // parents are. This tests the real placement, beyond what the pair reports about itself.
        auto below = [&rig] {
            return rig.page->validUntilField()->mapTo(rig.page, QPoint()).y() >
                   rig.page->offerDateField()->mapTo(rig.page, QPoint()).y();
        };
        QTRY_COMPARE(below(), stacked);
        QTest::qWait(100);
        // Width and scale are part of the name, as in "offer-editor-basis-1280-2", so the three
        // rows do not overwrite each other's picture.
        saveScreenshot(rig.window.get(),
                       QStringLiteral("offer-editor-basis-%1-%2").arg(windowWidth).arg(scale));
    }
};

QTEST_MAIN(OfferEditorRecipientTest)
#include "tst_offer_editor_recipient.moc"
