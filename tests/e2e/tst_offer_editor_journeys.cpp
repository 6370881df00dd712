#include "demo/demo_data.h"
#include "documents/document_line_list.h"
#include "documents/document_recipient_form.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_editor.h"
#include "documents/rich_notes_field.h"
#include "e2e/journey_rig.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/date_offset_option.h"
#include "kit/date_offset_quick_select.h"
#include "kit/mobile_editor_section.h"
#include "kit/snack_messenger.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_line_list.h"
#include "platform/display_settings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

// Signs in and opens "Neues Angebot" from the command palette.
OfferEditorPage *openNewOffer(JourneyRig &rig, QStringList &snacks)
{
    rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
    if (!QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000))
        return nullptr;
    if (!QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000))
        return nullptr;
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });
    QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
    if (!QTest::qWaitFor([&rig] { return rig.shown(QStringLiteral("command-palette-field")); }))
        return nullptr;
    rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Neues Angebot"));
    QWidget *action = nullptr;
    QTest::qWaitFor([&] {
        const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*Neues Angebot$"));
        for (QWidget *row : rig.app->findChildren<QWidget *>(key)) {
            if (row->isVisible())
                action = row;
        }
        return action != nullptr;
    });
    if (!action)
        return nullptr;
    QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
    OfferEditorPage *page = nullptr;
    QTest::qWaitFor([&] { return (page = rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page"))); });
    return page;
}

// A private customer of the demo company with a whole address and an e-mail.
QJsonObject completePrivateCustomer(JourneyRig &rig)
{
    const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
    for (const QJsonObject &customer : rig.service->store().customers.ofCompany(companyId)) {
        bool complete = customer.value("businessName").toString().isEmpty();
        for (const char *key : {"firstName", "lastName", "email", "addressLine", "postalCode", "city"})
            complete = complete && !customer.value(QLatin1String(key)).toString().trimmed().isEmpty();
        if (complete)
            return customer;
    }
    return {};
}

bool pickCustomer(JourneyRig &rig, const QJsonObject &customer)
{
    const qint64 id = customer.value("id").toInteger();
    rig.click(QStringLiteral("offer-pick-customer"));
    const QString row = QStringLiteral("customer-picker-row-") + QString::number(id);
    if (!QTest::qWaitFor(
            [&] { return rig.shown(row) || rig.shown(QStringLiteral("customer-picker-search")); }, 10000))
        return false;
    if (!rig.shown(row))
        rig.type(QStringLiteral("customer-picker-search"), customer.value("displayName").toString());
    if (!QTest::qWaitFor([&] { return rig.shown(row) != nullptr; }, 10000))
        return false;
    rig.click(row);
    return QTest::qWaitFor([&] { return !rig.shown(QStringLiteral("customer-picker-search")); }, 10000);
}

void openSection(MobileEditorSection *section)
{
    if (section->isExpanded())
        return;
    auto *header = section->findChild<QWidget *>(QStringLiteral("mobile-editor-section-header"));
    QVERIFY(header);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(40, header->height() / 2));
    QTRY_VERIFY(section->isExpanded());
}

void typeLine(InvoiceLineEditor *line, const QString &description, const QString &quantity,
              const QString &price)
{
    line->descriptionEdit()->setFocus();
    QTest::keyClicks(line->descriptionEdit(), description);
    line->quantityEdit()->setFocus();
    line->quantityEdit()->selectAll();
    QTest::keyClicks(line->quantityEdit(), quantity);
    line->unitPriceEdit()->setFocus();
    line->unitPriceEdit()->selectAll();
    QTest::keyClicks(line->unitPriceEdit(), price);
}

ConfirmDialog *shownDialog(JourneyRig &rig)
{
    return rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"));
}

} // namespace

class TestOfferEditorJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        const QStringList unserved = std::exchange(JourneyRig::unservedRequests(), {});
        QVERIFY2(unserved.isEmpty(), qPrintable(QStringLiteral("the demo could not serve: ") +
                                                unserved.join(QStringLiteral(", "))));
    }

    void writeAWholeOffer()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        // A new offer: today, no validity, non-binding, one empty line.
        QCOMPARE(page->offerDateField()->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(page->validUntilField()->text().isEmpty());
        QCOMPARE(page->bindingType(), QStringLiteral("NON_BINDING"));
        QCOMPARE(page->recipientForm()->countryField()->text(), QStringLiteral("Österreich"));
        QCOMPARE(page->lineList()->lines()->count(), 1);
        rig.shot(QStringLiteral("e2e-offer-editor-empty"));

        const QJsonObject customer = completePrivateCustomer(rig);
        QVERIFY(!customer.isEmpty());
        QVERIFY(pickCustomer(rig, customer));
        QTRY_VERIFY(page->showsRecipientSummary());
        QVERIFY(rig.shown(QStringLiteral("offer-recipient-summary")));
        QVERIFY(!rig.shown(QStringLiteral("offer-customer-first-name")));
        QCOMPARE(page->recipientForm()->emailField()->text(), customer.value("email").toString());

        openSection(page->linesSection());
        DocumentLineList *lines = page->lineList()->lines();
        typeLine(lines->editor(0), QStringLiteral("Planung"), QStringLiteral("1"), QStringLiteral("400"));
        rig.click(QStringLiteral("offer-add-line"));
        QTRY_COMPARE(lines->count(), 2);
        typeLine(lines->editor(1), QStringLiteral("Montage"), QStringLiteral("8"), QStringLiteral("75"));
        rig.click(QStringLiteral("offer-add-line"));
        QTRY_COMPARE(lines->count(), 3);
        typeLine(lines->editor(2), QStringLiteral("Material"), QStringLiteral("2"), QStringLiteral("50,50"));

        openSection(page->basisSection());
        DateOffsetOption *thirtyDays = page->validityQuickSelect()->option(30);
        QVERIFY(thirtyDays);
        QTest::mouseClick(thirtyDays, Qt::LeftButton, {}, thirtyDays->rect().center());
        const QString validUntil = QDate::currentDate().addDays(30).toString(QStringLiteral("dd.MM.yyyy"));
        QTRY_COMPARE(page->validUntilField()->text(), validUntil);

        openSection(page->closingTextSection());
        QTextEdit *notes = page->notesField()->textEdit();
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Wir freuen uns auf den Auftrag."));

        // 400 + 600 + 101 net, 20 % tax.
        const InvoiceTotals sums = page->totals();
        QCOMPARE(sums.net, 1101.0);
        QCOMPARE(sums.gross, 1321.2);
        QVERIFY(page->isOfferSectionComplete() && page->isCustomerSectionComplete() &&
                page->isPositionsSectionComplete());
        QVERIFY(page->hasUnsavedChanges());
        rig.shot(QStringLiteral("e2e-offer-editor-complete"));

        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        const int before = int(rig.service->store().offers.ofCompany(companyId).size());
        rig.click(QStringLiteral("document-action-saveDraft"));
        QTRY_VERIFY_WITH_TIMEOUT(snacks.contains(QStringLiteral("Angebot wurde erstellt.")), 10000);
        const QList<QJsonObject> offers = rig.service->store().offers.ofCompany(companyId);
        QCOMPARE(int(offers.size()), before + 1);
        QJsonObject stored;
        for (const QJsonObject &offer : offers) {
            if (offer.value("id").toInteger() > stored.value("id").toInteger())
                stored = offer;
        }
        QCOMPARE(stored.value("customerId").toInteger(), customer.value("id").toInteger());
        QCOMPARE(stored.value("validUntil").toString(),
                 QDate::currentDate().addDays(30).toString(Qt::ISODate));
        QCOMPARE(stored.value("bindingType").toString(), QStringLiteral("NON_BINDING"));
        QVERIFY(stored.value("notes").toString().contains(QStringLiteral("Wir freuen uns auf den Auftrag.")));
        QCOMPARE(stored.value("lines").toArray().size(), 3);
        QCOMPARE(stored.value("grossAmount").toDouble(), 1321.2);
        QVERIFY(!stored.value("offerNumber").toString().isEmpty());
    }

    void identityEditsUnlinkAndKeepATypedEmail()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        const QJsonObject customer = completePrivateCustomer(rig);
        QVERIFY(pickCustomer(rig, customer));
        QTRY_VERIFY(page->showsRecipientSummary());

        // "Daten anpassen" opens the form while the customer stays linked.
        rig.click(QStringLiteral("offer-recipient-edit"));
        QTRY_VERIFY(rig.shown(QStringLiteral("offer-customer-first-name")));
        QVERIFY(page->linkedCustomer());
        QVERIFY(rig.shown(QStringLiteral("offer-recipient-done")));
        // A new address typed first survives fixing the name.
        QLineEdit *email = page->recipientForm()->emailField()->field()->lineEdit();
        email->setFocus();
        email->selectAll();
        QTest::keyClicks(email, QStringLiteral("neu@kunde.example"));
        rig.type(QStringLiteral("offer-customer-last-name"), QStringLiteral("-Berger"));
        QTRY_VERIFY(!page->linkedCustomer());
        QVERIFY(page->customerUnlinked());
        QCOMPARE(page->recipientForm()->emailField()->text(), QStringLiteral("neu@kunde.example"));
        QVERIFY(!page->recipientForm()->gender());
        // The summary card does not come back.
        QVERIFY(!page->showsRecipientSummary());
        QVERIFY(rig.shown(QStringLiteral("offer-customer-first-name")));

        // Picked again and the name changed without a typed address: the customer's e-mail goes.
        QVERIFY(pickCustomer(rig, customer));
        QTRY_VERIFY(page->linkedCustomer());
        rig.click(QStringLiteral("offer-recipient-edit"));
        QTRY_VERIFY(rig.shown(QStringLiteral("offer-customer-first-name")));
        rig.type(QStringLiteral("offer-customer-first-name"), QStringLiteral("a"));
        QTRY_VERIFY(!page->linkedCustomer());
        QVERIFY(page->recipientForm()->emailField()->text().isEmpty());
    }

    void anIncompleteOfferIsNotSent()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        rig.type(QStringLiteral("offer-customer-first-name"), QStringLiteral("Anna"));
        rig.type(QStringLiteral("offer-customer-postal-code"), QStringLiteral("12"));
        const qint64 companyId = rig.controller().selectedCompanyId().value_or(0);
        const int before = int(rig.service->store().offers.ofCompany(companyId).size());
        rig.click(QStringLiteral("document-action-saveDraft"));
        QTRY_VERIFY(snacks.contains(QStringLiteral("Bitte prüfe die markierten Felder.")));
        // The basis is complete, so the recipient and the lines carry the errors.
        QVERIFY(page->isOfferSectionComplete());
        QVERIFY(!page->isCustomerSectionComplete());
        QVERIFY(!page->isPositionsSectionComplete());
        QCOMPARE(page->recipientForm()->lastNameField()->shownError(),
                 QStringLiteral("Bitte gib den Nachnamen ein."));
        QCOMPARE(page->recipientForm()->postalCodeField()->shownError(),
                 QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein."));
        // What was typed stays.
        QCOMPARE(page->recipientForm()->firstNameField()->text(), QStringLiteral("Anna"));
        QCOMPARE(int(rig.service->store().offers.ofCompany(companyId).size()), before);
        rig.shot(QStringLiteral("e2e-offer-editor-errors"));
    }

    void leavingWithUnsavedChangesAsks()
    {
        JourneyRig rig;
        QStringList snacks;
        OfferEditorPage *page = openNewOffer(rig, snacks);
        QVERIFY(page);
        rig.type(QStringLiteral("offer-customer-last-name"), QStringLiteral("Huber"));
        QTRY_VERIFY(page->hasUnsavedChanges());

        // A link from outside asks first; staying keeps the page and what was typed.
        rig.app->openLink(QStringLiteral("/dashboard"));
        QTRY_VERIFY(shownDialog(rig));
        QCOMPARE(shownDialog(rig)->messageLabel()->text(),
                 QStringLiteral("Der lokale Angebotsentwurf und alle Änderungen werden verworfen."));
        QTest::mouseClick(shownDialog(rig)->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(rig));
        QTest::qWait(50);
        QPointer<OfferEditorPage> still = rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page"));
        QCOMPARE(still.data(), page);
        QCOMPARE(page->recipientForm()->lastNameField()->text(), QStringLiteral("Huber"));

        // The page's own close asks too; confirming leaves.
        QPointer<OfferEditorPage> guarded(page);
        rig.click(QStringLiteral("document-editor-back"));
        QTRY_VERIFY(shownDialog(rig));
        QCOMPARE(shownDialog(rig)->confirmButton()->text(), QStringLiteral("Änderungen verwerfen"));
        QTest::mouseClick(shownDialog(rig)->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!guarded || !guarded->isVisible());
    }
};

QTEST_MAIN(TestOfferEditorJourneys)
#include "tst_offer_editor_journeys.moc"
