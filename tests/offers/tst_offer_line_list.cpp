#include "documents/document_line_list.h"
#include "documents/invoice_line_editor.h"
#include "documents/service_template_picker.h"
#include "kit/list_square_icon_button.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "offers/offer_line_list.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kOfferImprove = QStringLiteral("/api/ai/text-improvement");

// The offer's line list on a page of its own, against a stand-in service with one company.
struct OfferLinesRig : ShellWindowRig
{
    // A test can pass a company of its own, since the tax rate of new lines depends on it.
    explicit OfferLinesRig(QJsonObject company = test::company(1, "Tischlerei Holz"))
    {
        applyTestLook();
        // Snacks stay up for a minute, so snackText() can still read one after slower steps.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        // The answers are set before the sign-in and before the list is built, so loads started by
        // either find them.
        rig.serveCompanies(QJsonArray{company});
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(test::page({})));
        // The single template carries a price and the unit PIECE, which tells its line apart from
        // a new one, which is FLAT and has no price.
        rig.service.on(
            QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
            StandInService::json(test::page(QJsonArray{QJsonObject{{"id", 3},
                                                                   {"serviceCode", "W1"},
                                                                   {"name", "Wartung"},
                                                                   {"description", "Jahreswartung"},
                                                                   {"unitType", "PIECE"},
                                                                   {"unitPrice", 120}}})));
        rig.signIn();
        auto *host = new QScrollArea;
        host->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // The flag true gives the list its wizard button; with false there is none.
        list = new OfferLineList(*rig.controller, true, content);
        // The facts are untidy on purpose, with repeated spaces, padding and a line break. The
        // rewriting test expects them cleaned up in the request.
        list->setFactsProvider([] {
            OfferLineAiFacts facts;
            facts.customerName = QStringLiteral("Eva   Berger");
            facts.bindingType = QStringLiteral("BINDING");
            facts.validUntil = QStringLiteral(" 30.06.2025 ");
            facts.closingText = QStringLiteral("Preise\nfreibleibend");
            return facts;
        });
        column->addWidget(list);
        column->addStretch();
        host->setWidget(content);
        showPage(host, QSize(900, 1400));
        QTRY_VERIFY(list->isVisible());
    }

    DocumentLineList *lines() const { return list->lines(); }
    InvoiceLineEditor *card(int index) const { return lines()->editor(index); }
    // Joins position and description of the drafts in list order, such as "1:A 2:B", so one
    // comparison covers both order and numbering.
    QString draftsShown() const
    {
        QStringList shown;
        for (const auto &line : lines()->lines())
            shown << line->positionController + QLatin1Char(':') + line->descriptionController;
        return shown.join(QLatin1Char(' '));
    }
    // Selecting everything makes the typed text replace the old one. An empty text sends no keys,
    // so the old text stays selected; callers that want to clear the field press Backspace
    // afterwards.
    void type(QLineEdit *edit, const QString &text) const
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void pickFirstTemplate() const
    {
        ServiceTemplatePicker *picker = nullptr;
        // The picker opens after the click, so the lookup is repeated; the assignment inside the
        // lambda keeps the pointer that was found.
        QVERIFY(QTest::qWaitFor([&] { return (picker = window->findChild<ServiceTemplatePicker *>()); }));
        QWidget *tile = nullptr;
        // The tiles may come later than the picker itself, so they get a wait of their own.
        QVERIFY(QTest::qWaitFor([&] {
            const auto tiles = picker->findChildren<QWidget *>("service-template-tile");
            return !tiles.isEmpty() && (tile = tiles.first())->isVisible();
        }));
        QTest::mouseClick(tile, Qt::LeftButton);
        // Waits until the picker is gone, so the next call cannot find the old one.
        QTRY_VERIFY(!window->findChild<ServiceTemplatePicker *>());
    }
    QString snackText() const
    {
        // Reads the snack on display now, not a history. With none showing the result is an empty
        // string.
        const std::optional<AppNotice> current = SnackMessenger::of(list)->current();
        return current ? current->message : QString();
    }

    // The list belongs to the page in the window; the QPointer turns null when it is deleted.
    QPointer<OfferLineList> list;
};

} // namespace

class OfferLineListTest : public QObject
{
    Q_OBJECT

private slots:
    void newLinesAreFlatAtTheCompanyRate()
    {
        OfferLinesRig rig;
        QCOMPARE(rig.lines()->count(), 1);
        QCOMPARE(rig.lines()->lines().first()->unitType, QStringLiteral("FLAT"));
        // A new line takes its tax rate from the company: 20 here, 0 for the small business below.
        QCOMPARE(rig.lines()->lines().first()->taxRateController, QStringLiteral("20"));
        QVERIFY(rig.list->wizardButton());
        QCOMPARE(rig.list->wizardButton()->objectName(), QStringLiteral("offer-wizard-open"));
        // While the list is busy the wizard must not be started.
        rig.list->setBusy(true);
        QVERIFY(!rig.list->wizardButton()->isEnabled());
        saveScreenshot(rig.window.get(), QStringLiteral("offer-line-list"));

        QJsonObject small = test::company(2, "Kleinbetrieb");
        small.insert("smallBusiness", true);
        OfferLinesRig smallRig(small);
        QCOMPARE(smallRig.lines()->lines().first()->taxRateController, QStringLiteral("0"));
        // A saved offer has no wizard.
        OfferLineList saved(*smallRig.rig.controller, false);
        QVERIFY(!saved.wizardButton());
    }

    void everyOperationKeepsALine()
    {
        OfferLinesRig rig;
        QSignalSpy changed(rig.list, &OfferLineList::changed);
        // With a single line there is nothing to delete or move, so these buttons do not exist at
        // all; the getters return null.
        QVERIFY(!rig.card(0)->deleteButton() && !rig.card(0)->moveUpButton() &&
                !rig.card(0)->moveDownButton());
        rig.type(rig.card(0)->descriptionEdit(), QStringLiteral("A"));
        QTest::mouseClick(rig.list->addButton(), Qt::LeftButton);
        rig.type(rig.card(1)->descriptionEdit(), QStringLiteral("B"));
        QTest::mouseClick(rig.list->addButton(), Qt::LeftButton);
        rig.type(rig.card(2)->descriptionEdit(), QStringLiteral("C"));
        QCOMPARE(rig.draftsShown(), QStringLiteral("1:A 2:B 3:C"));
        // The ends of the list lack the button that would lead out of it.
        QVERIFY(!rig.card(0)->moveUpButton() && rig.card(0)->moveDownButton());
        QVERIFY(rig.card(2)->moveUpButton() && !rig.card(2)->moveDownButton());

        // The copy of line 2 becomes line 3, the old line 3 becomes 4.
        QTest::mouseClick(rig.card(1)->duplicateButton(), Qt::LeftButton);
        QCOMPARE(rig.draftsShown(), QStringLiteral("1:A 2:B 3:B 4:C"));
        QCOMPARE(rig.card(3)->badgeLabel()->text(), QStringLiteral("4"));
        // Moving swaps the line with the one above, and the numbers are given out again: the
        // descriptions change places while the positions still run from 1 to 4.
        QTest::mouseClick(rig.card(3)->moveUpButton(), Qt::LeftButton);
        QCOMPARE(rig.draftsShown(), QStringLiteral("1:A 2:B 3:C 4:B"));
        QCOMPARE(rig.card(2)->descriptionEdit()->text(), QStringLiteral("C"));

        // The remaining lines move up after a deletion, so pressing on card 0 three times removes
        // A, B and C and leaves the copied B.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(rig.card(0)->deleteButton(), Qt::LeftButton);
        QCOMPARE(rig.draftsShown(), QStringLiteral("1:B"));
        QVERIFY(!rig.card(0)->deleteButton());
        // Called directly, as the last card has no delete button: the list itself refuses to
        // become empty.
        rig.lines()->removeLine(0);
        QCOMPARE(rig.lines()->count(), 1);
        // A lower bound, so the exact number of signals for one step is left open.
        QVERIFY(changed.count() >= 9);

        // A wizard result without lines still leaves one fresh line once the empty ones go.
        rig.type(rig.card(0)->descriptionEdit(), QString());
        // type() with an empty text has just selected the "B"; this key removes it.
        QTest::keyClick(rig.card(0)->descriptionEdit(), Qt::Key_Backspace);
        QCOMPARE(rig.lines()->lines().first()->descriptionController, QString());
        rig.list->takeOverWizardLines({});
        QCOMPARE(rig.lines()->count(), 1);
        QCOMPARE(rig.lines()->lines().first()->unitType, QStringLiteral("FLAT"));
        // This second way of removing a line also leaves one in the list.
        rig.lines()->removeOrRenewLine(0);
        QCOMPARE(rig.lines()->count(), 1);
    }

    void wizardLinesReplaceEmptyOnes()
    {
        OfferLinesRig rig;
        QTest::mouseClick(rig.list->addButton(), Qt::LeftButton);
        // The list now holds an empty line, this one and another empty one. The takeover should
        // drop the empty two and keep "Aufmaß".
        rig.type(rig.card(1)->descriptionEdit(), QStringLiteral("Aufmaß"));
        QTest::mouseClick(rig.list->addButton(), Qt::LeftButton);

        OfferWizardDraftLine hours;
        // 100 characters over the limit: the draft is expected to hold 500.
        hours.description = QString(600, QLatin1Char('x'));
        hours.serviceDetails = QStringLiteral("Vor Ort");
        hours.quantity = 1.234;
        hours.unitType = QStringLiteral("HOUR");
        // A name for the unit has a meaning with CUSTOM alone. With HOUR it is dropped, while "m²"
        // below is kept.
        hours.customUnitName = QStringLiteral("wird ignoriert");
        hours.unitPrice = 80;
        OfferWizardDraftLine custom;
        custom.description = QStringLiteral("Fliesen");
        custom.quantity = 12.5;
        custom.unitType = QStringLiteral("CUSTOM");
        custom.customUnitName = QStringLiteral("m²");
        rig.list->takeOverWizardLines({hours, custom});

        // One line kept and two taken over.
        QCOMPARE(rig.lines()->count(), 3);
        const InvoiceLineDraft kept = *rig.lines()->lines().at(0);
        const InvoiceLineDraft first = *rig.lines()->lines().at(1);
        const InvoiceLineDraft second = *rig.lines()->lines().at(2);
        QCOMPARE(kept.descriptionController, QStringLiteral("Aufmaß"));
        QCOMPARE(kept.positionController, QStringLiteral("1"));
        QCOMPARE(first.descriptionController.size(), 500);
        // 1.234 is rounded to two decimals, while 12.5 below stays "12,5": quantities are not
        // padded, but prices are, as "80,00" shows.
        QCOMPARE(first.quantityController, QStringLiteral("1,23"));
        QCOMPARE(first.unitPriceController, QStringLiteral("80,00"));
        QCOMPARE(first.customUnitNameController, QString());
        // The wizard names no tax rate, so its lines get the company's.
        QCOMPARE(first.taxRateController, QStringLiteral("20"));
        QCOMPARE(first.positionController, QStringLiteral("2"));
        QCOMPARE(second.quantityController, QStringLiteral("12,5"));
        // The wizard gave no price for this line, so the field stays empty instead of showing a
        // zero the user might overlook.
        QCOMPARE(second.unitPriceController, QString());
        QCOMPARE(second.customUnitNameController, QStringLiteral("m²"));
        QCOMPARE(second.positionController, QStringLiteral("3"));
        // The cards have to follow the new drafts as well.
        QCOMPARE(rig.card(2)->descriptionEdit()->text(), QStringLiteral("Fliesen"));
        QCOMPARE(offerWizardTakeOverMessage(1), QStringLiteral("1 Position und Schlusstext übernommen."));
        QCOMPARE(offerWizardTakeOverMessage(2), QStringLiteral("2 Positionen und Schlusstext übernommen."));
    }

    void templatesFillTheBlankLineOrAppend()
    {
        OfferLinesRig rig;
        QTest::mouseClick(rig.list->templateButton(), Qt::LeftButton);
        rig.pickFirstTemplate();
        // The first line was still blank, so the template fills it and the count stays at 1.
        QTRY_COMPARE(rig.lines()->lines().first()->descriptionController, QStringLiteral("Wartung"));
        QCOMPARE(rig.lines()->count(), 1);
        QCOMPARE(rig.card(0)->descriptionEdit()->text(), QStringLiteral("Wartung"));

        // A priced line without description is no blank line: the template gets a line of its own.
        rig.type(rig.card(0)->descriptionEdit(), QString());
        // The first template left its price of 120 on this line, so clearing the description does
        // not make it blank again.
        QTest::keyClick(rig.card(0)->descriptionEdit(), Qt::Key_Backspace);
        QTest::mouseClick(rig.list->templateButton(), Qt::LeftButton);
        rig.pickFirstTemplate();
        QTRY_COMPARE(rig.lines()->count(), 2);
        QCOMPARE(rig.lines()->lines().at(1)->unitType, QStringLiteral("PIECE"));
        QCOMPARE(rig.lines()->lines().at(1)->positionController, QStringLiteral("2"));
    }

    void detailsAreRewrittenOneAtATime()
    {
        OfferLinesRig rig;
        StandInService::Answer answer =
            StandInService::json(QJsonObject{{"serviceDetails", " Sauber verlegt. "}});
        // The held answer keeps the first rewrite open while the test presses the button on the
        // second card.
        answer.hold = true;
        rig.rig.service.on(QStringLiteral("POST"), kOfferImprove, answer);

        rig.type(rig.card(0)->descriptionEdit(), QStringLiteral("Fliesen   legen"));
        QTest::mouseClick(rig.list->addButton(), Qt::LeftButton);
        rig.type(rig.card(1)->descriptionEdit(), QStringLiteral("Silikonfugen"));
        QTest::mouseClick(rig.card(0)->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        // The list remembers the line being rewritten; as long as there is one, a press on another
        // card must not send a second request.
        QCOMPARE(rig.lines()->improvingLine(), rig.lines()->lines().first());
        QTest::mouseClick(rig.card(1)->improveButton(), Qt::LeftButton);
        // Gives a wrongly sent request time to arrive before counting.
        QTest::qWait(50);
        QCOMPARE(rig.rig.service.count(QStringLiteral("POST"), kOfferImprove), 1);

        const QJsonObject body =
            rig.rig.service.requests(QStringLiteral("POST"), kOfferImprove).first().json().toObject();
        // The run of spaces typed above is reduced to one in the request.
        QCOMPARE(body.value("description").toString(), QStringLiteral("Fliesen legen"));
        QCOMPARE(body.value("context").toString(), QStringLiteral("OFFER_LINE"));
        // The context is built from the signed-in company, the provided facts and the other lines.
        // The line being rewritten is left out of the last entry, as it is already sent as the
        // description.
        QCOMPARE(body.value("documentContext").toString(),
                 QStringLiteral("Dokument: Angebot\nAnbieter: Tischlerei Holz\nKunde: Eva Berger\n"
                                "Angebotsart: Verbindlich\nGültig bis: 30.06.2025\n"
                                "Allgemeine Angebotshinweise: Preise freibleibend\n"
                                "Weitere Angebotspositionen: Silikonfugen"));

        rig.rig.service.release();
        // The answer came with spaces around it, which are cut off before it reaches the draft.
        QTRY_COMPARE(rig.lines()->lines().first()->serviceDetailsController,
                     QStringLiteral("Sauber verlegt."));
        QCOMPARE(rig.card(0)->serviceDetailsEdit()->toPlainText(), QStringLiteral("Sauber verlegt."));
        QCOMPARE(rig.snackText(), QStringLiteral("Details wurden angepasst."));
        QVERIFY(!rig.lines()->improvingLine());

        // A failure leaves the line as it was and frees the action.
        rig.rig.service.on(QStringLiteral("POST"), kOfferImprove, StandInService::error(500));
        QTest::mouseClick(rig.card(1)->improveButton(), Qt::LeftButton);
        // The count goes on from the first request, so 2 means that the second card was free to
        // send its own.
        QTRY_COMPARE(rig.rig.service.count(QStringLiteral("POST"), kOfferImprove), 2);
        // Waits for the end of the failed request before reading the details, since the count
        // rises as soon as it is sent.
        QTRY_VERIFY(!rig.lines()->improvingLine());
        QCOMPARE(rig.lines()->lines().at(1)->serviceDetailsController, QString());
    }

    void noDescriptionOrNoAnswerChangesNothing()
    {
        OfferLinesRig rig;
        // An answer stands ready here too, so the count of 0 shows that the list stopped before
        // asking, for lack of a description.
        rig.rig.service.on(QStringLiteral("POST"), kOfferImprove, StandInService::json(QJsonObject{}));
        QTest::mouseClick(rig.card(0)->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), QStringLiteral("Bitte gib zuerst eine Leistung ein."));
        QCOMPARE(rig.rig.service.count(QStringLiteral("POST"), kOfferImprove), 0);

        // A second rig keeps the snacks and requests of this case apart from those above.
        OfferLinesRig answered;
        answered.rig.service.on(QStringLiteral("POST"), kOfferImprove, StandInService::json(QJsonObject{}));
        answered.type(answered.card(0)->descriptionEdit(), QStringLiteral("Fliesen"));
        QTest::mouseClick(answered.card(0)->improveButton(), Qt::LeftButton);
        // The request succeeds, but its body holds no serviceDetails. That gets a message of its
        // own and leaves the draft alone.
        QTRY_COMPARE(answered.snackText(), QStringLiteral("KI hat keine Details geliefert."));
        QCOMPARE(answered.lines()->lines().first()->serviceDetailsController, QString());
    }

    void answerForARemovedLineIsDropped()
    {
        OfferLinesRig rig;
        StandInService::Answer answer = StandInService::json(QJsonObject{{"serviceDetails", "Neu"}});
        answer.hold = true;
        rig.rig.service.on(QStringLiteral("POST"), kOfferImprove, answer);
        rig.type(rig.card(0)->descriptionEdit(), QStringLiteral("Alt"));
        // A single line has no delete button, so a second one is needed before the first can be
        // removed.
        QTest::mouseClick(rig.list->addButton(), Qt::LeftButton);
        QTest::mouseClick(rig.card(0)->improveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        // The line goes away while its request is still held at the service.
        QTest::mouseClick(rig.card(0)->deleteButton(), Qt::LeftButton);
        QCOMPARE(rig.lines()->count(), 1);
        rig.rig.service.release();
        // The rewrite has to end although its line is gone; otherwise no other line could be
        // improved afterwards.
        QTRY_VERIFY(!rig.lines()->improvingLine());
        // The line that is left was not the one asked about, so "Neu" must not land in it.
        QCOMPARE(rig.lines()->lines().first()->serviceDetailsController, QString());
        QVERIFY(rig.snackText() != QStringLiteral("Details wurden angepasst."));
    }

    void sectionSummary()
    {
        // The count picks singular or plural, and a total of zero is still written out with its
        // currency.
        QCOMPARE(offerPositionsSummary(1, 0, "EUR"), QStringLiteral("1 Position · € 0,00"));
        QCOMPARE(offerPositionsSummary(3, 1234.5, "EUR"), QStringLiteral("3 Positionen · € 1.234,50"));
    }
};

QTEST_MAIN(OfferLineListTest)
#include "tst_offer_line_list.moc"
