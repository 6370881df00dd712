#include "core/app_controller.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_handset_bar.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_layout.h"
#include "documents/document_line_editor_page.h"
#include "documents/document_line_list.h"
#include "documents/document_line_list_row.h"
#include "documents/document_recipient_form.h"
#include "kit/app_bar_title.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/decimal_text_field.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_line_list.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/document_editor_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The width lies below the 600 pixels at which the last test expects the desktop form, and the
// height is kept there, so only the width decides the switch.
const QSize kOfferPhone(390, 844);

struct OfferHandsetRig : DocumentEditorRig<OfferEditorPage>
{
    OfferHandsetRig()
    {
        // The company has id 1, the companyId that the customers and the stored offer in these
        // tests carry. The routes are set in the constructor, before open creates a page that
        // could ask for them.
        rig.serveCompanies(QJsonArray{json(R"({"id":1,"name":"Tischlerei Holz"})")});
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(test::page({})));
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/customers"),
                       StandInService::json(test::page({})));
    }

    // A QTRY macro that fails here records the failure and returns from this helper only, so the
    // calling test continues with its next line.
    void open(OfferEditorStart start = {})
    {
        openEditor(start, kOfferPhone);
        // Being visible is not enough: a tap on an action counts only once the page allows saving
        // drafts, so both are awaited before the test goes on.
        QTRY_VERIFY(page->isVisible() && page->draftSavingEnabled());
        QTRY_VERIFY(page->showsHandsetLayout());
    }

    // Gives an empty string both when the label does not exist and when it is hidden inside the
    // page. Because isVisibleTo asks relative to the page, the result does not depend on whether
    // the page itself is on screen.
    QString emptyLinesText() const
    {
        auto *label = handset<TextLabel>(QStringLiteral("offer-lines-empty"));
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }

    // With a card name the view first scrolls until that card is in sight, so the name has to
    // belong to an existing card. An empty name leaves the scroll position as it is.
    void shoot(const QString &name, const QString &card = QString()) const
    {
        if (!card.isEmpty())
            page->handsetLayout()->scrollArea()->ensureWidgetVisible(handset(card), 0, 0);
        // The short wait runs the event loop, so pending layout and paint work is done before the
        // window is captured.
        QTest::qWait(30);
        saveScreenshot(window.get(), name);
    }
};

} // namespace

class OfferEditorHandsetTest : public QObject
{
    Q_OBJECT

private slots:
    // A new offer: the cards in their order, saving and reviewing at the bottom, the first
    // line written on its own page replaces the untouched one.
    void newOfferOnAPhone()
    {
        OfferHandsetRig rig;
        rig.open();
        OfferEditorPage *page = rig.page;
        // The desktop form exists on a phone too and is merely hidden, which is why its visibility
        // is tested and not its presence.
        QVERIFY(!page->layout()->isVisible());
        QCOMPARE(page->handsetLayout()->titleView()->titleLabel()->text(),
                 QStringLiteral("Angebot erstellen"));
        QCOMPARE(page->handsetLayout()->titleView()->subtitleLabel()->text(), QStringLiteral("Entwurf"));
        // The card's name doubles as the failure message, so a failed run tells which of the four
        // is absent.
        for (const char *card :
             {"offer-basis-card", "offer-recipient-card", "offer-positions-card", "offer-notes-card"})
            QVERIFY2(rig.handset(QLatin1String(card)), card);
        QVERIFY(rig.handset(QStringLiteral("offer-wizard-open")));
        QCOMPARE(rig.emptyLinesText(),
                 QStringLiteral("Noch keine Positionen. Nutze den Assistenten, füge eine "
                                "Leistung hinzu oder übernimm eine Vorlage."));
        // Ancestry proves that both actions sit in the bar itself and not in a card that scrolls
        // away.
        auto *bar = page->handsetLayout()->handsetBar();
        QVERIFY(bar->isAncestorOf(rig.handset(QStringLiteral("document-action-saveDraft"))));
        QVERIFY(bar->isAncestorOf(rig.handset(QStringLiteral("document-action-review"))));
        QVERIFY(!rig.handset(QStringLiteral("offer-further-steps")));
        rig.shoot(QStringLiteral("offer-editor-handset-new"));

        DocumentRecipientForm *form = page->recipientForm();
        QVERIFY(form->fieldsBox()->isVisibleTo(page));
        rig.retype(form->firstNameField()->lineEdit(), QStringLiteral("Eva"));
        rig.retype(form->lastNameField()->lineEdit(), QStringLiteral("Huber"));
        // The subtitle joins the state and the typed name: "Entwurf" with "Eva" and "Huber"
        // becomes "Entwurf · Eva Huber".
        QTRY_COMPARE(page->handsetLayout()->titleView()->subtitleLabel()->text(),
                     QStringLiteral("Entwurf · Eva Huber"));

        DocumentLineEditorPage *line =
            rig.tapOpen(rig.handset<QPushButton>(QStringLiteral("offer-add-line")));
        QVERIFY(line);
        // A null delete button means the page offers no deletion. That holds while a line is being
        // added; opening the finished row further down does give a button.
        QVERIFY(!line->deleteButton());
        rig.retype(line->descriptionField()->lineEdit(), QStringLiteral("Bad planen"));
        rig.retype(line->unitPriceField()->lineEdit(), QStringLiteral("480"));
        rig.shoot(QStringLiteral("offer-editor-handset-line-page"));
        QTest::mouseClick(line->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.navigator->currentPage() == page);
        // A new offer already holds one untouched line. The count of 1 therefore shows that the
        // written line took its place, since appending would have made it 2.
        QTRY_COMPARE(page->lineList()->lines()->count(), 1);
        QTRY_COMPARE(page->lineList()->lines()->drafts().first().descriptionController,
                     QStringLiteral("Bad planen"));
        // Rows are named by their index from zero, so the first line is row 0.
        QVERIFY(rig.handset<DocumentLineListRow>(QStringLiteral("offer-line-row-0")));
        QCOMPARE(rig.emptyLinesText(), QString());
        QVERIFY(rig.handset(QStringLiteral("offer-handset-amounts"))->isVisibleTo(page));
        rig.shoot(QStringLiteral("offer-editor-handset-positions"), QStringLiteral("offer-positions-card"));

        // Deleting the only line leaves a fresh one and the empty text.
        line = rig.tapOpen(rig.handset(QStringLiteral("offer-line-row-0")));
        QVERIFY(line && line->deleteButton());
        QTest::mouseClick(line->deleteButton(), Qt::LeftButton);
        // The line page asks before a line goes.
        QVERIFY(QTest::qWaitFor([&] {
            // The condition runs repeatedly until it returns true. Hidden dialogs are passed over,
            // and returning right after the click keeps the confirmation from being pressed twice.
            for (auto *dialog : rig.window->findChildren<ConfirmDialog *>()) {
                if (dialog->isVisible()) {
                    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
                    return true;
                }
            }
            // The wait also ends when the editor is already the current page, so it does not hang
            // on a dialog that is no longer needed.
            return rig.navigator->currentPage() == page;
        }));
        QTRY_VERIFY(rig.navigator->currentPage() == page);
        QTRY_VERIFY(!rig.emptyLinesText().isEmpty());
        // The count is 1 again, not 0, although the empty text shows: an untouched line counts as
        // no position for the user. Its unit is the default FLAT.
        QCOMPARE(page->lineList()->lines()->count(), 1);
        QCOMPARE(page->lineList()->lines()->drafts().first().unitType, QStringLiteral("FLAT"));
    }

    // The recipient's inputs fold away once a complete customer is taken over and open again
    // where a review finds them incomplete, also after the user folded them.
    void recipientInputsFollowTheRecipient()
    {
        OfferHandsetRig rig;
        rig.open();
        OfferEditorPage *page = rig.page;
        QVERIFY(page->recipientFieldsVisible());
        // This customer has a name, street, postal code and city but neither e-mail nor country,
        // so the completeness check below also shows that those two are not required.
        page->applyCustomer(json(R"({"id":12,"companyId":1,"firstName":"Eva","lastName":"Huber",)"
                                 R"("addressLine":"Hauptstrasse 1","postalCode":"1010","city":"Wien"})"));
        QVERIFY(page->isCustomerSectionComplete());
        QVERIFY(!page->recipientFieldsVisible());
        // The folded state changes at once, while the box may take a moment to disappear, so only
        // the box is awaited.
        QTRY_VERIFY(!page->recipientForm()->fieldsBox()->isVisible());

        // An incomplete customer opens them; the user folds them, the review opens them again.
        page->applyCustomer(json(R"({"id":13,"companyId":1,"firstName":"Max","lastName":"Muster"})"));
        QVERIFY(page->recipientFieldsVisible());
        auto *toggle = rig.handset(QStringLiteral("offer-recipient-fields-toggle"));
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(40, toggle->height() / 2));
        QTRY_VERIFY(!page->recipientFieldsVisible());
        QTest::mouseClick(rig.handset<QPushButton>(QStringLiteral("document-action-review")), Qt::LeftButton);
        QTRY_COMPARE(page->reviewState(), DocumentEditorReviewState::issues);
        // Checked without waiting: by the time the review reports issues, the inputs must already
        // be open again. Only the address field's appearance on screen may come later.
        QVERIFY(page->recipientFieldsVisible());
        QTRY_VERIFY(page->recipientForm()->addressField()->isVisible());
        rig.shoot(QStringLiteral("offer-editor-handset-recipient-review"),
                  QStringLiteral("offer-recipient-card"));
    }

    // A stored offer: its number heads the page, the later steps stand in their own card.
    void storedOfferOnAPhone()
    {
        OfferHandsetRig rig;
        QJsonObject offer = json(
            R"({"id":51,"companyId":1,"status":"DRAFT","offerNumber":"AN-2026-0051","customerName":"Huber KG",)"
            R"("customerEmail":"office@huber.at","currency":"EUR","bindingType":"BINDING","version":2,)"
            R"("allowedActions":["EDIT","FINALIZE","EMAIL_PREPARE"],)"
            R"("lines":[{"id":5,"position":1,"description":"Wartung","quantity":2,"unitPrice":100,)"
            R"("taxRatePercent":20,"unitType":"HOUR"}]})");
        // Both dates are counted from today, so validity ends seven days after the offer date
        // whenever the test runs. The plus-7 button is expected to be checked because of that
        // distance.
        offer.insert("offerDate", QDate::currentDate().toString(Qt::ISODate));
        offer.insert("validUntil", QDate::currentDate().addDays(7).toString(Qt::ISODate));
        OfferEditorStart start;
        start.document = offer;
        rig.open(start);
        OfferEditorPage *page = rig.page;
        QCOMPARE(page->handsetLayout()->titleView()->titleLabel()->text(),
                 QStringLiteral("Angebot bearbeiten"));
        QCOMPARE(page->handsetLayout()->titleView()->subtitleLabel()->text(),
                 QStringLiteral("AN-2026-0051 · Huber KG"));
        QVERIFY(!rig.handset(QStringLiteral("offer-wizard-open")));
        auto *week = rig.handset<QPushButton>(QStringLiteral("offer-valid-until-plus-7"));
        QVERIFY(week && week->isChecked());
        QWidget *steps = rig.handset(QStringLiteral("offer-further-steps"));
        QVERIFY(steps);
        // The offer allows FINALIZE and EMAIL_PREPARE, and the matching finalize and send buttons
        // must be inside this card. The new offer above has no such card.
        QVERIFY(steps->isAncestorOf(rig.handset(QStringLiteral("document-action-finalize"))));
        QVERIFY(steps->isAncestorOf(rig.handset(QStringLiteral("document-action-send"))));
        rig.shoot(QStringLiteral("offer-editor-handset-stored"));
        auto *scroll = page->handsetLayout()->scrollArea();
        // Scrolling to the maximum brings the end of the page into the second picture.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        rig.shoot(QStringLiteral("offer-editor-handset-end"));

        QCOMPARE(page->validUntilField()->field()->labelWidget()->text(),
                 QStringLiteral("Gültig bis (optional)"));

        // At exactly 600 pixels the desktop form is back, with the same state.
        rig.window->resize(600, 844);
        // The window went from 390 to 600 pixels with the same page object, so the widgets checked
        // next carry on from the phone view. The validity label loses its "(optional)" in the
        // desktop form.
        QTRY_VERIFY(!page->showsHandsetLayout());
        QVERIFY(page->layout()->isVisible());
        QVERIFY(page->recipientForm()->fieldsBox()->isVisibleTo(page));
        QCOMPARE(page->validUntilField()->field()->labelWidget()->text(), QStringLiteral("Gültig bis"));
    }
};

// Generates main for this test alone. The moc include is needed because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_MAIN(OfferEditorHandsetTest)
#include "tst_offer_editor_handset.moc"
