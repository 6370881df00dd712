#include "core/app_controller.h"
#include "core/formatting.h"
#include "documents/document_line_list.h"
#include "documents/invoice_line_draft.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "kit/app_text_field.h"
#include "kit/document_email_alert.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_line_list.h"
#include "offers/offer_wizard.h"
#include "offers/offer_wizard_dialog.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace torvana;
using namespace torvana::test;

namespace {

// Tests register a path again to replace the rig's default answer, so both sides must use the same
// constant.
const QString kWizardCatalogPath = QStringLiteral("/api/offer-wizard/catalog");
const QString kWizardDraftPath = QStringLiteral("/api/offer-wizard/draft");

// The data is shaped for the checks. The painter's required surface defaults to "0", which must be
// refused, one work splits labour and the other does not, and one checklist point lacks
// "preselected". The cleaning trade has a work without fields, so its details step passes with no
// input.
QJsonObject wizardDialogCatalog()
{
    return QJsonDocument::fromJson(R"({"trades": [
      {"id": "maler", "label": "Maler & Anstreicher", "group": "BAU_AUSBAU", "icon": "format_paint",
       "summary": "Innenanstrich und Lackierarbeiten", "billingModes": ["FLAT", "MEASURED", "TIME"],
       "works": [
         {"id": "waende", "label": "Wände streichen", "summary": "Dispersionsanstrich", "splitsLabor": true,
          "fields": [
            {"id": "flaeche", "label": "Fläche", "type": "NUMBER", "unit": "m²", "required": true, "default": "0"},
            {"id": "anstriche", "label": "Anstriche", "type": "SELECT", "options": ["1 Anstrich", "2 Anstriche"],
             "required": true},
            {"id": "abdecken", "label": "Möbel abdecken", "type": "TOGGLE", "default": true},
            {"id": "farbton", "label": "Farbton", "type": "TEXT", "helper": "z. B. RAL 9010"}]},
         {"id": "tueren", "label": "Türen lackieren", "splitsLabor": false,
          "fields": [{"id": "anzahl", "label": "Anzahl", "type": "NUMBER", "unit": "Stk."}]}],
       "checklist": [
         {"id": "schutz", "group": "INCLUDED", "label": "Abdeckarbeiten", "preselected": true},
         {"id": "strom", "group": "CLIENT", "label": "Strom und Wasser", "preselected": true},
         {"id": "spachtel", "group": "EXCLUDED", "label": "Spachtelarbeiten"}]},
      {"id": "reinigung", "label": "Gebäudereinigung", "group": "DIENSTLEISTUNG", "icon": "cleaning_services",
       "billingModes": ["TIME"],
       "works": [{"id": "buero", "label": "Büroreinigung", "fields": []}],
       "checklist": [{"id": "mittel", "group": "CLIENT", "label": "Reinigungsmittel"}]}]})")
        .object();
}

// The second line has a null price and a quantity of 1.234, to show an unpriced line in the review
// and the rounding in the editor. The parameter lets a test tell two drafts apart or overfill a
// description.
QJsonObject wizardDialogDraft(const QString &firstDescription = QStringLiteral("Wände streichen"))
{
    QJsonArray lines{QJsonObject{{"description", firstDescription},
                                 {"serviceDetails", "Zwei Anstriche"},
                                 {"quantity", 40},
                                 {"unitType", "CUSTOM"},
                                 {"customUnitName", "m²"},
                                 {"unitPrice", 12.5}},
                     QJsonObject{{"description", "Arbeitszeit"},
                                 {"quantity", 1.234},
                                 {"unitType", "HOUR"},
                                 {"unitPrice", QJsonValue()}}};
    return QJsonObject{{"lines", lines}, {"notes", "Im Angebot enthalten: Abdeckarbeiten"}};
}

// The wizard over a page of its own, against a stand-in with the catalogue and a draft.
struct OfferWizardRig : ShellWindowRig
{
    OfferWizardRig()
    {
        // Look and answers are set before sign-in and before the dialog exists, so nothing is
        // built or requested without them.
        applyTestLook();
        // A notice must still be up when a test reads it, so it stays for a minute.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company(1, "Malerei Gruber")});
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(test::page({})));
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/customers"),
                       StandInService::json(test::page({})));
        rig.service.on(QStringLiteral("GET"), kWizardCatalogPath,
                       StandInService::json(wizardDialogCatalog()));
        rig.service.on(QStringLiteral("POST"), kWizardDraftPath, StandInService::json(wizardDialogDraft()));
    }

    // Signs in, shows an empty page and opens the wizard over it. The size picks the layout, and
    // existingNotes is the length of the notes the page already holds.
    void open(QSize size = QSize(1100, 860), int existingNotes = 0)
    {
        rig.signIn();
        showPage(new QWidget(), size);
        // The lambda captures nothing on purpose: the coroutine is still suspended after open()
        // returns, and captures would die with the lambda. Parameters are copied into the
        // coroutine's frame, and the shared pointer keeps the result slot alive until it is
        // written.
        auto run =
            [](QWidget *context, AppController *controller, int notes,
               std::shared_ptr<std::optional<std::optional<OfferWizardResult>>> into) -> QCoro::Task<void> {
            *into = co_await showOfferWizardDialog(context, *controller, QStringLiteral("EUR"), notes);
        };
        // The task is dropped, not awaited. It runs up to its first suspension here and goes on
        // from the event loop when the dialog closes.
        run(navigator->pageAt(0), rig.controller.get(), existingNotes, outcome);
        // The search runs again at each poll and leaves its hit in dialog; the inner parentheses
        // mark the assignment as intended.
        QTRY_VERIFY((dialog = window->findChild<OfferWizardDialog *>()));
    }

    // Gives the first visible widget of that name and type, or null. Hidden ones are skipped, so
    // null means "not on screen" even when the widget exists. A widget scrolled out of view still
    // counts as visible.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Waits for the button to appear, but wants it enabled at once. To test a disabled button,
    // read isEnabled() instead of clicking.
    void click(const QString &name) const
    {
        QAbstractButton *button = nullptr;
        QTRY_VERIFY2((button = shown<QAbstractButton>(name)), qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        // A checkbox takes clicks on its box and text only.
        const int x = qobject_cast<QCheckBox *>(button) ? 10 : button->width() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(x, button->height() / 2));
    }
    // Sends key events instead of calling setText(), so the line edit reports an edit as it does
    // for a user.
    void type(const QString &name, const QString &text) const
    {
        AppTextField *field = nullptr;
        QTRY_VERIFY2((field = shown<AppTextField>(name)), qPrintable(name));
        field->lineEdit()->setFocus();
        // Selecting everything makes the typed text replace the old one: "40" over "0" gives "40",
        // not "040".
        field->lineEdit()->selectAll();
        // keyClicks() with an empty text would press nothing and leave the old value; Backspace
        // deletes the selection.
        if (text.isEmpty())
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->lineEdit(), text);
    }
    // An empty text stands for "no error on screen", so tests can check both cases through one
    // call.
    QString stepErrorShown() const
    {
        auto *alert = shown<DocumentEmailAlert>(QStringLiteral("offer-wizard-step-error"));
        return alert ? alert->message() : QString();
    }
    void shoot(const QString &name) const
    {
        // Runs the event loop briefly so that pending layout and paint events are done before the
        // picture is taken.
        QTest::qWait(30);
        saveScreenshot(window.get(), name);
    }
    // Without a request the object is empty. Look-ups then give undefined values and the
    // comparisons fail, where last() on an empty list would not be allowed.
    QJsonObject lastDraftBody() const
    {
        const QList<StandInService::Request> sent =
            rig.service.requests(QStringLiteral("POST"), kWizardDraftPath);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    // Through the first four steps with the painter, both works and a surface of 40.
    void walkToReview()
    {
        QTRY_VERIFY(shown(QStringLiteral("offer-wizard-trade-maler")));
        click(QStringLiteral("offer-wizard-trade-maler"));
        click(QStringLiteral("offer-wizard-next"));
        // Only this work is chosen, so the draft request of this walk holds one work.
        click(QStringLiteral("offer-wizard-work-waende"));
        click(QStringLiteral("offer-wizard-next"));
        // Replaces the default of 0, which would keep the wizard on the details step.
        type(QStringLiteral("offer-wizard-field-waende/flaeche"), QStringLiteral("40"));
        click(QStringLiteral("offer-wizard-next"));
        // The fourth step passes with its defaults: preselected points stay ticked and the deposit
        // stays untouched.
        click(QStringLiteral("offer-wizard-next"));
        // Steps count from 0, so 4 is the review. It is reached as soon as the draft is requested,
        // so callers still have to wait for the lines or the error.
        QTRY_COMPARE(dialog->step(), 4);
    }

    // The two optionals keep three states apart. An empty outer one means the wizard is still
    // open, a filled outer with an empty inner one means it closed without a result, and both
    // filled means the lines were taken over.
    std::shared_ptr<std::optional<std::optional<OfferWizardResult>>> outcome =
        std::make_shared<std::optional<std::optional<OfferWizardResult>>>();
    // Turns null when the dialog is destroyed, so the rig is not left with a dangling pointer.
    QPointer<OfferWizardDialog> dialog;
};

} // namespace

// Each test builds a rig of its own, so requests, answers and preferences do not carry over. A
// slot ending in _data feeds its rows to the test of the same name.
class OfferWizardDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row, failed ones included. The text scale belongs to a process-wide object,
    // so a larger one would otherwise reach the tests that follow.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    // One width on each side of the 600 pixels where the layout turns compact; the same walk has
    // to work in both.
    void stepsGateTheirInputs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1100, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }
    void stepsGateTheirInputs()
    {
        QFETCH(QSize, size);
        // Part of the screenshot names, so the two rows do not overwrite each other's pictures.
        const QString width = size.width() < 600 ? QStringLiteral("handset") : QStringLiteral("desktop");
        OfferWizardRig wizard;
        // Replaces the rig's immediate answer with one that is held back, which keeps the loading
        // state on screen until release().
        wizard.rig.service.on(QStringLiteral("GET"), kWizardCatalogPath,
                              StandInService::json(wizardDialogCatalog()).held());
        wizard.open(size);
        OfferWizardDialog *dialog = wizard.dialog;
        QTRY_COMPARE(dialog->isCompact(), size.width() < 600);
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-skeleton")));
        // The request must have reached the service before release(), or there would be no held
        // answer to let go.
        QTRY_COMPARE(wizard.rig.service.heldCount(), 1);
        QVERIFY(!wizard.shown<QPushButton>(QStringLiteral("offer-wizard-next"))->isEnabled());
        wizard.shoot(QStringLiteral("offer-wizard-loading-") + width);
        wizard.rig.service.release();

        // Step 1: a trade is needed.
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-trade-maler")));
        // Next is enabled without a trade: pressing it explains what is missing and the step
        // stays.
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(dialog->step(), 0);
        QCOMPARE(wizard.stepErrorShown(), QStringLiteral("Bitte wähle einen Fachbereich."));
        wizard.click(QStringLiteral("offer-wizard-trade-maler"));
        QVERIFY(wizard.stepErrorShown().isEmpty());
        wizard.shoot(QStringLiteral("offer-wizard-1-trade-") + width);
        wizard.click(QStringLiteral("offer-wizard-next"));

        // Step 2: at least one work; chosen in any order, kept in catalogue order.
        QCOMPARE(dialog->step(), 1);
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(wizard.stepErrorShown(), QStringLiteral("Bitte wähle mindestens eine Leistung."));
        // Clicked against the catalogue's order, so the comparison below fails if the dialog
        // simply appends each choice.
        wizard.click(QStringLiteral("offer-wizard-work-tueren"));
        wizard.click(QStringLiteral("offer-wizard-work-waende"));
        QCOMPARE(dialog->selectedWorkIds(),
                 QStringList({QStringLiteral("waende"), QStringLiteral("tueren")}));
        wizard.shoot(QStringLiteral("offer-wizard-2-works-") + width);
        wizard.click(QStringLiteral("offer-wizard-next"));

        // Step 3: the required surface of 0 stops; working hours only with material and labour.
        QCOMPARE(dialog->step(), 2);
        // The pricing mode chosen at the start has no separate labour, so the hours input appears
        // only after the choice below.
        QVERIFY(!wizard.shown(QStringLiteral("offer-wizard-labor-waende")));
        wizard.click(QStringLiteral("offer-wizard-choice-MATERIAL_AND_LABOR"));
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-labor-waende")));
        // This work has "splitsLabor" false and gets no hours input in either mode.
        QVERIFY(!wizard.shown(QStringLiteral("offer-wizard-labor-tueren")));
        // The decimal comma makes this 100000.5, just above the limit. The surface is still at its
        // default of 0, so one press of Next has to mark both inputs.
        wizard.type(QStringLiteral("offer-wizard-labor-waende"), QStringLiteral("100000,5"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(dialog->step(), 2);
        QCOMPARE(wizard.stepErrorShown(), QStringLiteral("Bitte prüfe die markierten Felder."));
        // Errors are looked up as "work/field", and working hours as "labor/work".
        QCOMPARE(dialog->fieldErrors().value(QStringLiteral("waende/flaeche")),
                 QStringLiteral("Bitte gib einen Wert größer als 0 ein."));
        QCOMPARE(dialog->fieldErrors().value(QStringLiteral("labor/waende")),
                 QStringLiteral("Höchstens 100000."));
        wizard.shoot(QStringLiteral("offer-wizard-3-details-errors-") + width);
        // Fixing one of two marked inputs leaves the step error; fixing the last clears it.
        wizard.type(QStringLiteral("offer-wizard-field-waende/flaeche"), QStringLiteral("40"));
        QCOMPARE(wizard.stepErrorShown(), QStringLiteral("Bitte prüfe die markierten Felder."));
        // Exactly 100000 is accepted, so the limit is inclusive.
        wizard.type(QStringLiteral("offer-wizard-labor-waende"), QStringLiteral("100000"));
        QTRY_VERIFY(wizard.stepErrorShown().isEmpty());
        wizard.type(QStringLiteral("offer-wizard-field-waende/farbton"), QStringLiteral("Reinweiß"));
        wizard.shoot(QStringLiteral("offer-wizard-3-details-") + width);
        wizard.click(QStringLiteral("offer-wizard-next"));

        // Step 4: deposit at most 100; the preselected points are ticked.
        QCOMPARE(dialog->step(), 3);
        // The ticks follow "preselected" in the catalogue; a point without that key starts
        // unticked.
        QVERIFY(wizard.shown<QCheckBox>(QStringLiteral("offer-wizard-check-schutz"))->isChecked());
        QVERIFY(!wizard.shown<QCheckBox>(QStringLiteral("offer-wizard-check-spachtel"))->isChecked());
        QVERIFY(wizard.shown(QStringLiteral("offer-wizard-choice-TIME")));
        wizard.type(QStringLiteral("offer-wizard-deposit"), QStringLiteral("101"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(dialog->step(), 3);
        QCOMPARE(dialog->fieldErrors().value(QStringLiteral("depositPercent")),
                 QStringLiteral("Höchstens 100."));
        // As with the hours, the limit itself is valid: 101 was stopped, 100 passes.
        wizard.type(QStringLiteral("offer-wizard-deposit"), QStringLiteral("100"));
        wizard.type(QStringLiteral("offer-wizard-hourly-rate"), QStringLiteral("58"));
        wizard.click(QStringLiteral("offer-wizard-choice-MEASURED"));
        wizard.click(QStringLiteral("offer-wizard-check-spachtel"));
        wizard.shoot(QStringLiteral("offer-wizard-4-frame-") + width);
        wizard.click(QStringLiteral("offer-wizard-next"));

        // Step 5: the request carries the answers as the service reads them.
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-price-0")));
        const QJsonObject body = wizard.lastDraftBody();
        QCOMPARE(body.value("tradeId").toString(), QStringLiteral("maler"));
        QCOMPARE(body.value("pricingMode").toString(), QStringLiteral("MATERIAL_AND_LABOR"));
        QCOMPARE(body.value("billing").toString(), QStringLiteral("MEASURED"));
        QCOMPARE(body.value("depositPercent").toDouble(), 100.0);
        QCOMPARE(body.value("hourlyRate").toDouble(), 58.0);
        // The first two ids come from their preselection, which the test left alone, and the third
        // from the click.
        QCOMPARE(body.value("checklistIds").toArray(), QJsonArray({"schutz", "strom", "spachtel"}));
        const QJsonArray works = body.value("works").toArray();
        QCOMPARE(works.size(), 2);
        QCOMPARE(works.at(0)["id"].toString(), QStringLiteral("waende"));
        QCOMPARE(works.at(0)["laborHours"].toDouble(), 100000.0);
        // Answers travel as text whatever the field's type, the toggle as "true". toString() is
        // empty for numbers and booleans, so these comparisons check the type too.
        QCOMPARE(works.at(0)["answers"]["flaeche"].toString(), QStringLiteral("40"));
        QCOMPARE(works.at(0)["answers"]["abdecken"].toString(), QStringLiteral("true"));
        // The select was left unanswered and did not stop the step although the catalogue marks it
        // required. A missing key and an empty text both pass here.
        QCOMPARE(works.at(0)["answers"]["anstriche"].toString(), QString());
        // The key must be sent with an explicit null: for a missing key the value is undefined,
        // and isNull() is false.
        QVERIFY(works.at(1)["laborHours"].isNull());
        QCOMPARE(wizard.shown<AppTextField>(QStringLiteral("offer-wizard-price-0"))->text(),
                 QStringLiteral("12,50"));
        // A null price stays an empty input and not "0,00". The line then shows a dash as its
        // total, and a note points out the missing price.
        QCOMPARE(wizard.shown<AppTextField>(QStringLiteral("offer-wizard-price-1"))->text(), QString());
        QVERIFY(wizard.shown(QStringLiteral("offer-wizard-empty-price-note")));
        QCOMPARE(wizard.shown<TextLabel>(QStringLiteral("offer-wizard-line-total-1"))->text(),
                 QStringLiteral("–"));
        wizard.shoot(QStringLiteral("offer-wizard-5-review-") + width);
        // The closing notes start folded away and are visible only after this click.
        wizard.click(QStringLiteral("offer-wizard-toggle-notes"));
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-notes")));
        wizard.shoot(QStringLiteral("offer-wizard-5-review-notes-") + width);
    }

    // Follows the price inputs of the review from invalid to valid and checks that the take-over
    // button, the totals and the returned lines keep up.
    void reviewPricesAndTakeOver()
    {
        OfferWizardRig wizard;
        wizard.open();
        wizard.walkToReview();
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-price-0")));
        auto *apply = wizard.shown<QPushButton>(QStringLiteral("offer-wizard-apply"));
        QVERIFY(apply->isEnabled());
        wizard.type(QStringLiteral("offer-wizard-price-0"), QStringLiteral("abc"));
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-price-warning")));
        QCOMPARE(wizard.shown<AppTextField>(QStringLiteral("offer-wizard-price-0"))->shownError(),
                 QStringLiteral("Ungültig"));
        QVERIFY(!apply->isEnabled());
        // This parses as a number, so the total can use it, but it still blocks the take-over.
        wizard.type(QStringLiteral("offer-wizard-price-0"), QStringLiteral("-1"));
        QVERIFY(!apply->isEnabled());
        // A negative price still counts in the totals.
        QCOMPARE(wizard.shown<TextLabel>(QStringLiteral("offer-wizard-net-total"))->text(),
                 formatMoney(-40.0, QStringLiteral("EUR")));
        // The total uses the price as typed: 40 × 7.125 = 285.00. Rounding the price first would
        // give 40 × 7.13 = 285.20.
        wizard.type(QStringLiteral("offer-wizard-price-0"), QStringLiteral("7,125"));
        // A typed 0 counts as a price, unlike an empty input, so the note about missing prices
        // goes away while the line adds nothing to the total.
        wizard.type(QStringLiteral("offer-wizard-price-1"), QStringLiteral("0"));
        QVERIFY(!wizard.shown(QStringLiteral("offer-wizard-price-warning")));
        QVERIFY(!wizard.shown(QStringLiteral("offer-wizard-empty-price-note")));
        QCOMPARE(wizard.shown<TextLabel>(QStringLiteral("offer-wizard-net-total"))->text(),
                 formatMoney(285.0, QStringLiteral("EUR")));
        QVERIFY(apply->isEnabled());
        wizard.click(QStringLiteral("offer-wizard-apply"));
        // The result is written when the coroutine resumes, which happens some time after the
        // click.
        QTRY_VERIFY(wizard.outcome->has_value());
        // The first star follows the shared pointer, the second opens the outer optional; what
        // remains may still be empty.
        const std::optional<OfferWizardResult> result = **wizard.outcome;
        QVERIFY(result);
        QCOMPARE(result->lines.size(), 2);
        // The price is rounded to cents only in the result: 7.125 becomes 7.13.
        QCOMPARE(*result->lines.at(0).unitPrice, 7.13);
        QCOMPARE(*result->lines.at(1).unitPrice, 0.0);
        QCOMPARE(result->notes, QStringLiteral("Im Angebot enthalten: Abdeckarbeiten"));
        // The next wizard starts with the trade chosen.
        QCOMPARE(wizard.rig.preferences->text(kOfferWizardTradeKey).value_or(QString()),
                 QStringLiteral("maler"));
    }

    void rememberedTradeIsChosen()
    {
        OfferWizardRig wizard;
        // Stored before open(), so the wizard finds the trade when it starts.
        wizard.rig.preferences->setText(kOfferWizardTradeKey, QStringLiteral("reinigung"));
        wizard.open();
        // The trade can be resolved only once the catalogue has arrived, hence the wait. No trade
        // is clicked in this test.
        QTRY_VERIFY(wizard.dialog->trade());
        QCOMPARE(wizard.dialog->trade()->id, QStringLiteral("reinigung"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(wizard.dialog->step(), 1);
        // A cleaning trade asks the client, not the site, to provide.
        wizard.click(QStringLiteral("offer-wizard-work-buero"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-checklist-client")));
        // The first label inside the group is its heading.
        QVERIFY(wizard.shown(QStringLiteral("offer-wizard-checklist-client"))
                    ->findChild<TextLabel *>()
                    ->text()
                    .startsWith(QStringLiteral("Vom Kunden beizustellen")));
        // Closing gives no result.
        wizard.click(QStringLiteral("offer-wizard-close"));
        QTRY_VERIFY(wizard.outcome->has_value());
        // The outer optional is filled and the inner one empty: the wizard has ended, and nothing
        // was taken over.
        QVERIFY(!**wizard.outcome);
    }

    void failedCatalogueShowsRetry()
    {
        OfferWizardRig wizard;
        // The first answer is a successful reply with valid JSON, but "trades" is an object and
        // not a list. The wizard must treat the wrong shape as a failed load; the second answer
        // serves the retry.
        wizard.rig.service.onSequence(QStringLiteral("GET"), kWizardCatalogPath,
                                      {StandInService::json(QJsonObject{{"trades", QJsonObject()}}),
                                       StandInService::json(wizardDialogCatalog())});
        wizard.open();
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-retry")));
        QCOMPARE(wizard.shown<DocumentEmailAlert>(QStringLiteral("offer-wizard-error"))->message(),
                 QStringLiteral("Der Angebots-Assistent konnte nicht geladen werden."));
        QVERIFY(!wizard.shown<QPushButton>(QStringLiteral("offer-wizard-next"))->isEnabled());
        wizard.click(QStringLiteral("offer-wizard-retry"));
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-trade-maler")));
        // Enabled again although no trade is chosen yet; only loading and failure disable it.
        QVERIFY(wizard.shown<QPushButton>(QStringLiteral("offer-wizard-next"))->isEnabled());
    }

    // Each row gives the failure to send and the text the alert must show. Status 0 stands for a
    // connection that drops without an answer.
    void draftFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service message") << 422 << "Fläche zu groß."
                                         << "Fläche zu groß.";
        // A message of spaces only counts as none, so the general text takes its place.
        QTest::newRow("blank message") << 422 << "  "
                                       << "Die Positionen konnten nicht erstellt werden.";
        QTest::newRow("lost connection") << 0 << ""
                                         << "Die Positionen konnten nicht erstellt werden.";
        // A gateway's error page is no message (sent as the page itself, not as JSON).
        QTest::newRow("html page") << 502
                                   << "<html><head><title>502 Bad Gateway</title></head>"
                                      "<body><h1>Bad Gateway</h1></body></html>"
                                   << "Die Positionen konnten nicht erstellt werden.";
    }
    void draftFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        OfferWizardRig wizard;
        // Picks the form of the failure: status 0 drops the connection, a text starting with "<"
        // goes out as an HTML page, and anything else becomes the "message" of a JSON error.
        StandInService::Answer failure =
            status == 0 ? StandInService::dropped()
            : message.startsWith(QLatin1Char('<'))
                ? StandInService::text(message, status, "text/html")
                : StandInService::error(status, QJsonObject{{"message", message}});
        // The first request fails and the second succeeds, so the retry at the end must send a new
        // one.
        wizard.rig.service.onSequence(QStringLiteral("POST"), kWizardDraftPath,
                                      {failure, StandInService::json(wizardDialogDraft())});
        wizard.open();
        wizard.walkToReview();
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-error")));
        QCOMPARE(wizard.shown<DocumentEmailAlert>(QStringLiteral("offer-wizard-error"))->message(), shown);
        QVERIFY(!wizard.shown<QPushButton>(QStringLiteral("offer-wizard-apply"))->isEnabled());
        // Retry works from the review itself; the answers are kept and no step has to be repeated.
        wizard.click(QStringLiteral("offer-wizard-retry"));
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-price-0")));
    }

    void staleDraftAfterGoingBackIsDropped()
    {
        OfferWizardRig wizard;
        // The first draft is held back and the second answered at once, so the older answer
        // arrives last.
        wizard.rig.service.onSequence(QStringLiteral("POST"), kWizardDraftPath,
                                      {StandInService::json(wizardDialogDraft(QStringLiteral("Alt"))).held(),
                                       StandInService::json(wizardDialogDraft(QStringLiteral("Neu")))});
        wizard.open();
        wizard.walkToReview();
        // Going back before the first request has reached the service would test nothing, since no
        // old answer would be under way.
        QTRY_COMPARE(wizard.rig.service.heldCount(), 1);
        QVERIFY(wizard.shown(QStringLiteral("offer-wizard-skeleton")));
        wizard.click(QStringLiteral("offer-wizard-back"));
        wizard.click(QStringLiteral("offer-wizard-back"));
        QCOMPARE(wizard.dialog->step(), 2);
        // Changes the surface from 40 to 55, so the two requests differ and the body shows which
        // answers the second one carried.
        wizard.type(QStringLiteral("offer-wizard-field-waende/flaeche"), QStringLiteral("55"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QTRY_VERIFY(wizard.dialog->draft());
        QCOMPARE(wizard.dialog->draft()->lines.first().description, QStringLiteral("Neu"));
        QCOMPARE(wizard.lastDraftBody()["works"][0]["answers"]["flaeche"].toString(), QStringLiteral("55"));
        wizard.rig.service.release();
        // That something does not happen cannot be polled for, so the late answer gets a fixed
        // time to arrive before the draft is checked again.
        QTest::qWait(100);
        QCOMPARE(wizard.dialog->draft()->lines.first().description, QStringLiteral("Neu"));
    }

    void notesTooLongBlocksTakeOver()
    {
        OfferWizardRig wizard;
        QJsonObject draft = wizardDialogDraft();
        // The draft brings 999 characters and open() reports 3000 already on the page, 3999
        // together before anything is put between them. The length check has to count both parts.
        draft.insert("notes", QString(999, QLatin1Char('x')));
        wizard.rig.service.on(QStringLiteral("POST"), kWizardDraftPath, StandInService::json(draft));
        wizard.open(QSize(1100, 860), 3000);
        wizard.walkToReview();
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-notes-too-long")));
        QVERIFY(!wizard.shown<QPushButton>(QStringLiteral("offer-wizard-apply"))->isEnabled());
    }

    // Rows sit close to the limits: 599 is the last compact width, and a height of 639 is low
    // enough for the header to scroll along. A text scale of 1.4 does the same to the header at a
    // height that is enough at normal size.
    void layoutFollowsWindowAndTextScale_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("headerScrolls");
        QTest::newRow("desktop") << QSize(1100, 860) << 1.0 << false << false;
        QTest::newRow("low window") << QSize(1100, 639) << 1.0 << false << true;
        QTest::newRow("large text") << QSize(1100, 860) << 1.4 << false << true;
        QTest::newRow("narrow") << QSize(599, 860) << 1.0 << true << false;
    }
    void layoutFollowsWindowAndTextScale()
    {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(bool, compact);
        QFETCH(bool, headerScrolls);
        // Set before the rig is built, so the dialog is laid out with this scale from the start;
        // cleanup() puts it back.
        DisplaySettings::instance().setTextScale(scale);
        OfferWizardRig wizard;
        wizard.open(size);
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-trade-maler")));
        QTRY_COMPARE(wizard.dialog->isCompact(), compact);
        QCOMPARE(wizard.dialog->headerScrolls(), headerScrolls);
        // In the compact layout the dialog covers the whole window.
        if (compact)
            QCOMPARE(wizard.dialog->size(), wizard.window->size());
        auto *scroll = wizard.shown(QStringLiteral("offer-wizard-scroll"));
        // Checks the widget tree as well as the flag: the title lies inside the scroll area
        // exactly when the header is meant to scroll.
        QCOMPARE(scroll->isAncestorOf(wizard.shown(QStringLiteral("offer-wizard-title"))), headerScrolls);
    }

    // Ids come from the catalogue as they are: a "/" in a work id neither blocks its questions
    // nor files an answer under another work.
    void workIdsWithSlashes()
    {
        OfferWizardRig wizard;
        // The ids are chosen to collide once joined: "innen/wand" with "flaeche" and "innen" with
        // "wand/flaeche" both give "innen/wand/flaeche".
        const QJsonObject catalog = QJsonDocument::fromJson(R"({"trades": [
          {"id": "bau", "label": "Baumeister", "group": "BAU_AUSBAU", "works": [
            {"id": "innen/wand", "label": "Innenwand", "fields": [
              {"id": "flaeche", "label": "Fläche", "type": "NUMBER", "required": true}]},
            {"id": "innen", "label": "Innen", "fields": [
              {"id": "wand/flaeche", "label": "Wandfläche", "type": "NUMBER", "required": true}]}]}]})")
                                        .object();
        wizard.rig.service.on(QStringLiteral("GET"), kWizardCatalogPath, StandInService::json(catalog));
        wizard.open();
        wizard.click(QStringLiteral("offer-wizard-trade-bau"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        wizard.click(QStringLiteral("offer-wizard-work-innen/wand"));
        wizard.click(QStringLiteral("offer-wizard-work-innen"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(wizard.dialog->step(), 2);
        // Both inputs carry the same object name, so shown() and type() would reach only the
        // first. The list follows the order of the works, with "innen/wand" first.
        const QList<AppTextField *> both = wizard.window->findChildren<AppTextField *>(
            QStringLiteral("offer-wizard-field-innen/wand/flaeche"));
        QCOMPARE(both.size(), 2);
        both.at(0)->lineEdit()->setFocus();
        QTest::keyClicks(both.at(0)->lineEdit(), QStringLiteral("12"));
        both.at(1)->lineEdit()->setFocus();
        QTest::keyClicks(both.at(1)->lineEdit(), QStringLiteral("30"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        QCOMPARE(wizard.stepErrorShown(), QString());
        QCOMPARE(wizard.dialog->step(), 3);
        // Answers are kept per work and then per field, so 12 and 30 stay apart where one joined
        // key would let the second overwrite the first.
        QCOMPARE(
            wizard.dialog->answers().value(QStringLiteral("innen/wand")).value(QStringLiteral("flaeche")),
            QStringLiteral("12"));
        QCOMPARE(
            wizard.dialog->answers().value(QStringLiteral("innen")).value(QStringLiteral("wand/flaeche")),
            QStringLiteral("30"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        // Next only starts the request, so the body can be read once the service has counted it.
        QTRY_VERIFY(wizard.rig.service.count(QStringLiteral("POST"), kWizardDraftPath) == 1);
        const QJsonArray works = wizard.lastDraftBody().value("works").toArray();
        QCOMPARE(works.size(), 2);
        QCOMPARE(works.at(0)["id"].toString(), QStringLiteral("innen/wand"));
        QCOMPARE(works.at(0)["answers"]["flaeche"].toString(), QStringLiteral("12"));
        QCOMPARE(works.at(1)["answers"]["wand/flaeche"].toString(), QStringLiteral("30"));
    }

    // Beside the page the wizard is as high as its step, up to the room the window has.
    void heightFollowsTheContent_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("capped");
        QTest::newRow("room to spare") << QSize(1100, 860) << false;
        QTest::newRow("low window") << QSize(1100, 420) << true;
    }
    void heightFollowsTheContent()
    {
        QFETCH(QSize, size);
        QFETCH(bool, capped);
        OfferWizardRig wizard;
        wizard.open(size);
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-trade-maler")));
        OfferWizardDialog *dialog = wizard.dialog;
        // The dialog leaves 56 pixels of the window's height free, which gives 804 for the high
        // window and 364 for the low one.
        const int room = size.height() - 56;
        if (capped) {
            QTRY_COMPARE(dialog->height(), room);
        } else {
            // With room to spare the dialog takes the height its content asks for at this width,
            // and the check below makes sure that this was not the cap.
            QTRY_COMPARE(dialog->height(), dialog->heightForWidth(dialog->width()));
            QVERIFY2(dialog->height() < room, qPrintable(QString::number(dialog->height())));
            // Nothing is hidden below the fold.
            auto *scroll = wizard.shown<QScrollArea>(QStringLiteral("offer-wizard-scroll"));
            QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        }
        // Centred in the window.
        const QRect placed(dialog->mapTo(wizard.window.get(), QPoint(0, 0)), dialog->size());
        QVERIFY(qAbs(placed.top() - (size.height() - placed.bottom() - 1)) <= 1);
        wizard.shoot(QStringLiteral("offer-wizard-height-") +
                     (capped ? QStringLiteral("capped") : QStringLiteral("content")));
        // A capped dialog already fills its room and cannot grow with the next steps.
        if (capped)
            return;
        // A taller step makes a taller dialog.
        const int first = dialog->height();
        wizard.click(QStringLiteral("offer-wizard-trade-maler"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        wizard.click(QStringLiteral("offer-wizard-work-waende"));
        wizard.click(QStringLiteral("offer-wizard-work-tueren"));
        wizard.click(QStringLiteral("offer-wizard-next"));
        // Two works with their fields plus an hours input need more height than the list of
        // trades.
        wizard.click(QStringLiteral("offer-wizard-choice-MATERIAL_AND_LABOR"));
        QTRY_VERIFY(dialog->height() > first);
        QVERIFY(dialog->height() <= room);
        wizard.shoot(QStringLiteral("offer-wizard-height-details"));
    }

    void editorTakesOverTheResult()
    {
        OfferWizardRig wizard;
        // 600 characters are more than a line of the editor takes, so the cut shows below.
        QJsonObject draft = wizardDialogDraft(QString(600, QLatin1Char('d')));
        wizard.rig.service.on(QStringLiteral("POST"), kWizardDraftPath, StandInService::json(draft));
        wizard.rig.signIn();
        wizard.showPage(new QWidget(), QSize(1280, 900));
        auto *page = new OfferEditorPage(*wizard.rig.controller, OfferEditorStart());
        // As in the rig, the lambda captures nothing and the task is dropped, because the push
        // goes on after this statement.
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(wizard.navigator, page);
        QTRY_VERIFY(page->isVisible());
        QPushButton *open = page->lineList()->wizardButton();
        QVERIFY(open);
        open->click();
        // The editor opens the wizard itself, without the rig's open(). The rig's pointer has to
        // be set here because walkToReview() reads the step through it.
        QTRY_VERIFY((wizard.dialog = wizard.window->findChild<OfferWizardDialog *>()));
        wizard.walkToReview();
        QTRY_VERIFY(wizard.shown(QStringLiteral("offer-wizard-price-0")));
        wizard.click(QStringLiteral("offer-wizard-apply"));
        // The editor's lines are read only after the dialog is gone.
        QTRY_VERIFY(!wizard.window->findChild<OfferWizardDialog *>());
        const QList<std::shared_ptr<InvoiceLineDraft>> lines = page->lineList()->lines()->lines();
        // The empty first line gave way to the two wizard lines.
        QCOMPARE(lines.size(), 2);
        // The 600 characters were cut to the first line's limit of 500.
        QCOMPARE(lines.at(0)->descriptionController.size(), 500);
        QCOMPARE(lines.at(0)->unitPriceController, QStringLiteral("12,50"));
        QCOMPARE(lines.at(0)->customUnitNameController, QStringLiteral("m²"));
        // The quantity 1.234 arrives with two decimals and a comma. The null price below stays
        // empty, so the user still has to fill it in.
        QCOMPARE(lines.at(1)->quantityController, QStringLiteral("1,23"));
        QCOMPARE(lines.at(1)->unitPriceController, QString());
        QCOMPARE(page->notesField()->textEdit()->toPlainText(),
                 QStringLiteral("Im Angebot enthalten: Abdeckarbeiten"));
        // The notice names the number of lines taken over and mentions the closing text, as the
        // draft brought both.
        QTRY_COMPARE(SnackMessenger::of(page)->current().value_or(AppNotice()).message,
                     QStringLiteral("2 Positionen und Schlusstext übernommen."));
    }
};

// Creates the QApplication that widgets need and runs the tests. The class with Q_OBJECT is
// declared in this source file, so the generated moc code has to be included after it, or the meta
// object would be missing at link time.
QTEST_MAIN(OfferWizardDialogTest)
#include "tst_offer_wizard_dialog.moc"
