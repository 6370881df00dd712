#include "core/clock.h"
#include "core/keyed_request.h"
#include "documents/document_detail_page.h"
#include "documents/document_kept_steps.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "invoices/invoice_list_card.h"
#include "invoices/invoice_list_page.h"
#include "kit/app_menu_row.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "offers/offer_api.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_list_page.h"
#include "support/client_idle.h"
#include "support/document_editor_rig.h"
#include "support/document_list_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// A stored draft of the kind as the service answers it.
QJsonObject followStoredDraft(bool offer)
{
    QJsonObject document = json(
        R"({"companyId":1,"status":"DRAFT","customerName":"Huber KG","customerEmail":"office@huber.at",)"
        R"("customerAddressLine":"Gasse 2","customerPostalCode":"4020","customerCity":"Linz","currency":"EUR",)"
        R"("grossAmount":120,"version":3,"allowedActions":["EDIT","FINALIZE","EMAIL_PREPARE","DELETE"],)"
        R"("lines":[{"id":5,"position":1,"description":"Wartung","quantity":1,"unitPrice":100,)"
        R"("taxRatePercent":20,"unitType":"FLAT"}]})");
    const QString today = QStringLiteral("2026-03-13");
    const QString later = QStringLiteral("2026-03-27");
    if (offer) {
        document.insert("id", 51);
        document.insert("offerNumber", "AN-2026-0051");
        document.insert("bindingType", "NON_BINDING");
        document.insert("offerDate", today);
        document.insert("validUntil", later);
    } else {
        document.insert("id", 41);
        document.insert("invoiceNumber", "RE-2026-0041");
        document.insert("invoiceDate", today);
        document.insert("dueDate", later);
    }
    return document;
}

// The first line's description field as shown.
template <typename Page> QLineEdit *followLineDescription(Page *page)
{
    for (InvoiceLineEditor *line : page->template findChildren<InvoiceLineEditor *>())
        if (line->isVisible() && line->descriptionEdit())
            return line->descriptionEdit();
    return nullptr;
}

// How many of the editor's shown step buttons are enabled (or not).
template <typename Page> int followWorkflowButtons(Page *page, bool enabled)
{
    int count = 0;
    for (QPushButton *button : page->template findChildren<QPushButton *>())
        if (button->isVisible() && button->objectName().startsWith(QStringLiteral("document-action-")) &&
            button->isEnabled() == enabled)
            ++count;
    return count;
}

// The editor of the stored draft holds what was typed; a change of the same document, made on
// another page, runs and ends. While it runs the form waits; at its end the editor is told: the
// banner offers the stored state, and what was typed stays.
template <typename Page, typename Start> void followChangeElsewhereKeepsEdits(bool offer)
{
    DocumentEditorRig<Page> s;
    s.rig.serveCompanies(QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))});
    s.rig.service.on(GET, QStringLiteral("/api/custom-units"), StandInService::json(page({})));
    s.rig.service.on(GET, QStringLiteral("/api/service-templates"), StandInService::json(page({})));
    const QJsonObject stored = followStoredDraft(offer);
    const qint64 id = stored.value("id").toInteger();
    const QString path =
        (offer ? QStringLiteral("/api/offers/") : QStringLiteral("/api/invoices/")) + QString::number(id);
    QJsonObject finalized = stored;
    finalized.insert("status", "FINALIZED");
    finalized.insert("version", 4);
    s.rig.service.on(offer ? POST : PATCH, path + QStringLiteral("/finalize"),
                     StandInService::json(finalized).held());
    Start start;
    start.document = stored;
    s.openEditor(start);

    QLineEdit *description = nullptr;
    QTRY_VERIFY((description = followLineDescription(s.page.data())));
    s.retype(description, QStringLiteral("Wartung und Pflege"));
    QTRY_VERIFY(s.page->hasUnsavedChanges());
    QVERIFY(!s.page->saveConflict());
    QVERIFY(waitUntilClientIdle(s.rig.controller->api()));

    // Finalised on the document's page, which the person left: the answer comes late.
    AppController &controller = *s.rig.controller;
    const KeptEntity entity = offer ? KeptEntity::offer : KeptEntity::invoice;
    const KeyedRequestPtr request = keptRequest(controller, keptActionName(entity, id, KeptAction::finalize));
    auto running =
        offer ? finalizeOffer(controller, request, stored) : finalizeInvoice(controller, request, stored);
    QTRY_COMPARE(s.rig.service.heldCount(), 1);
    QTRY_VERIFY(!description->isEnabled());
    QCOMPARE(description->text(), QStringLiteral("Wartung und Pflege"));
    // Nor can its steps be pressed: what they would send meets the version the change moves.
    QTRY_VERIFY(followWorkflowButtons(s.page.data(), false) > 0);
    QCOMPARE(followWorkflowButtons(s.page.data(), true), 0);

    s.rig.service.release();
    DocumentConflictBanner *banner = nullptr;
    QTRY_VERIFY((banner = s.page ? s.page->template findChild<DocumentConflictBanner *>() : nullptr) &&
                banner->isVisible());
    QVERIFY(s.page->saveConflict());
    QCOMPARE(banner->message(), DocumentConflictBanner::messageFor(offer ? QStringLiteral("Dieses Angebot")
                                                                         : QStringLiteral("Diese Rechnung")));
    // What was typed stays, in the same editor; nothing was read over it.
    QTRY_VERIFY((description = followLineDescription(s.page.data())) && description->isEnabled());
    QCOMPARE(description->text(), QStringLiteral("Wartung und Pflege"));
    QVERIFY(s.page->hasUnsavedChanges());
    QCOMPARE(s.rig.count(GET, path), 0);
    saveScreenshot(s.window.get(), offer ? QStringLiteral("offer-editor-changed-elsewhere")
                                         : QStringLiteral("invoice-editor-changed-elsewhere"));
}

// A detail page of the stored draft, pushed over a first page, against the stand-in service; a
// change of the same document runs meanwhile on another page (its unlock, whose answer is held
// back and then refused).
struct FollowDetailRig : ShellWindowRig
{
    // `headerAfterCreate`: the invoice's page as its editor opens it after the create, with the
    // header dialog, while the change elsewhere already runs.
    explicit FollowDetailRig(bool offer, QSize size = QSize(1280, 2000), const QJsonObject &changes = {},
                             bool headerAfterCreate = false)
        : offer(offer)
    {
        applyTestLook();
        rig.serveCompanies(QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))});
        rig.service.on(GET, QStringLiteral("/api/email/deliveries/latest"),
                       StandInService::json(QJsonObject()));
        QJsonObject stored = followStoredDraft(offer);
        for (auto field = changes.constBegin(); field != changes.constEnd(); ++field)
            stored.insert(field.key(), field.value());
        id = stored.value("id").toInteger();
        path =
            (offer ? QStringLiteral("/api/offers/") : QStringLiteral("/api/invoices/")) + QString::number(id);
        rig.service.on(GET, path, StandInService::json(stored));
        rig.service.on(offer ? POST : PATCH, path + QStringLiteral("/unlock"),
                       StandInService::error(422, QJsonObject{{"message", "Nicht möglich."}}).held());
        rig.signIn();
        showPage(new QWidget(), size);
        if (headerAfterCreate)
            startChangeElsewhere();
        if (offer)
            page = new OfferDetailPage(*rig.controller, id);
        else
            page = new InvoiceDetailPage(*rig.controller, id, headerAfterCreate);
        navigator->push(page);
        QTRY_VERIFY(page->isVisible() && !page->isLoading());
    }

    QString key(const QString &suffix) const
    {
        return (offer ? QStringLiteral("offer-") : QStringLiteral("invoice-")) + suffix;
    }

    QWidget *shown(const QString &name) const
    {
        for (QWidget *widget : window->findChildren<QWidget *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    // The controls of the page that would change the document and are shown.
    QStringList changers() const
    {
        QStringList names;
        for (const QString &name : {key("action-finalize"), key("action-delete"), key("edit-header"),
                                    key("edit"), key("add-line"), key("line-edit-0")})
            if (shown(name))
                names << name;
        return names;
    }

    QStringList enabled(const QStringList &names) const
    {
        QStringList found;
        for (const QString &name : names)
            if (QWidget *widget = shown(name); widget && widget->isEnabled())
                found << name;
        return found;
    }

    // The unlock of the same document, started on another page; its answer waits.
    void startChangeElsewhere()
    {
        AppController &controller = *rig.controller;
        const KeyedRequestPtr request =
            keptRequest(controller, keptActionName(offer ? KeptEntity::offer : KeptEntity::invoice, id,
                                                   KeptAction::unlock));
        const QJsonObject document{{"id", id}, {"version", 3}};
        elsewhere.emplace(offer ? unlockOffer(controller, request, document)
                                : unlockInvoice(controller, request, document));
        QTRY_COMPARE(rig.service.heldCount(), 1);
    }

    ConfirmDialog *confirmation() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    bool offer = false;
    qint64 id = 0;
    QString path;
    QPointer<DocumentDetailPage> page;
    std::optional<QCoro::Task<QJsonValue>> elsewhere;
};

// A list of three records, the first one open to a decision (an invoice to be marked paid, an offer
// to be accepted or declined), against the stand-in service.
struct FollowListRig : DocumentListRig
{
    explicit FollowListRig(bool offer)
        : DocumentListRig(offer ? QStringLiteral("/api/offers") : QStringLiteral("/api/invoices")),
          offer(offer)
    {
        rig.serveCompanies(QJsonArray{company(1, QStringLiteral("Tischlerei Holz"))});
        for (qint64 id = 1; id <= 3; ++id) {
            QJsonObject record =
                offer ? sampleDocument(id, "SENT", "offerDate", "2026-03-04", "offerNumber", "AN")
                      : sampleDocument(id, "SENT", "invoiceDate", "2026-03-04", "invoiceNumber", "RE");
            if (offer) {
                record.insert("validUntil", "2026-04-04");
                record.insert("allowedActions", QJsonArray{"ACCEPT", "DECLINE"});
            } else {
                record.insert("dueDate", "2026-03-18");
                record.insert("paymentStatus", "OPEN");
            }
            core << record;
            service << record;
        }
        countAnswer = [](const StandInService::Request &) { return documentCountAnswer(3); };
        rig.service.on(GET, QStringLiteral("/api/invoices/summary"), StandInService::error(500));
        rig.service.on(offer ? POST : PATCH, path + QStringLiteral("/1/unlock"),
                       StandInService::error(422, QJsonObject{{"message", "Nicht möglich."}}).held());
        openList(kDocumentListDesktop, [offer](AppController &controller) -> DocumentListPage * {
            if (offer)
                return new OfferListPage(controller, false);
            return new InvoiceListPage(controller, false);
        });
    }

    // The first record's decisions as its row shows them.
    QList<QPushButton *> decisions() const
    {
        QList<QPushButton *> found;
        if (offer) {
            for (const QString &name : {QStringLiteral("offer-accept-1"), QStringLiteral("offer-decline-1")})
                if (auto *button = shown<QPushButton>(name))
                    found << button;
        } else if (auto *card = shown<InvoiceListCard>(QStringLiteral("invoice-card-1"));
                   card && card->markPaidButton()) {
            found << card->markPaidButton();
        }
        return found;
    }

    bool decisionsEnabled(bool enabled) const
    {
        const QList<QPushButton *> shownNow = decisions();
        if (shownNow.size() != (offer ? 2 : 1))
            return false;
        for (QPushButton *button : shownNow)
            if (button->isEnabled() != enabled)
                return false;
        return true;
    }

    // The first record's unlock, started on another page; its answer waits.
    void startChangeElsewhere()
    {
        AppController &controller = *rig.controller;
        const KeyedRequestPtr request =
            keptRequest(controller, keptActionName(offer ? KeptEntity::offer : KeptEntity::invoice, 1,
                                                   KeptAction::unlock));
        const QJsonObject document{{"id", 1}, {"version", 3}};
        elsewhere.emplace(offer ? unlockOffer(controller, request, document)
                                : unlockInvoice(controller, request, document));
        QTRY_COMPARE(rig.service.heldCount(), 1);
    }

    QString decisionPath() const
    {
        return path + (offer ? QStringLiteral("/1/status") : QStringLiteral("/1/payment-status"));
    }

    bool offer = false;
    std::optional<QCoro::Task<QJsonValue>> elsewhere;
};

} // namespace

class TestDocumentFollow : public QObject
{
    Q_OBJECT

private slots:
    // The documents are dated on a pinned day, the day the clock shows.
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 13), QTime(9, 0))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void invoiceEditorHoldingEditsShowsTheBanner()
    {
        followChangeElsewhereKeepsEdits<InvoiceEditorPage, InvoiceEditorStart>(false);
    }

    void offerEditorHoldingEditsShowsTheBanner()
    {
        followChangeElsewhereKeepsEdits<OfferEditorPage, OfferEditorStart>(true);
    }

    // While a change of the document runs on another page, every control of its detail page that
    // would change it waits (the tiles, the header or the offer's editing, a new line), wide and
    // narrow; its end frees them, also when it ended refused (nothing to reload).
    void detailPageWaitsForAChangeElsewhere_data()
    {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<QSize>("size");
        QTest::newRow("invoice") << false << QSize(1280, 2000);
        QTest::newRow("offer") << true << QSize(1280, 2000);
        QTest::newRow("invoice, handset") << false << QSize(390, 844);
        QTest::newRow("offer, handset") << true << QSize(390, 844);
    }

    void detailPageWaitsForAChangeElsewhere()
    {
        QFETCH(bool, offer);
        QFETCH(QSize, size);
        FollowDetailRig s(offer, size);
        QStringList changers;
        QTRY_VERIFY(!(changers = s.changers()).isEmpty());
        QCOMPARE(s.enabled(changers), changers);
        // Every load of the page has landed: nothing but the change itself rebuilds it.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QTest::qWait(50);
        const int loads = s.rig.count(GET, s.path);

        s.startChangeElsewhere();
        QTRY_COMPARE(s.enabled(changers), QStringList());
        QVERIFY(s.page->isChanging());
        // Asked for anyway (a tile's handler kept from before, a line tapped), nothing opens.
        s.page->runAction(QStringLiteral("finalize"));
        s.page->editLine(0);
        QTest::qWait(50);
        QVERIFY(!s.confirmation());
        QVERIFY(!s.window->findChild<InvoiceLineEditorSheet *>() ||
                !s.window->findChild<InvoiceLineEditorSheet *>()->isVisible());
        if (QWidget *more = s.shown(s.key(QStringLiteral("more-actions")))) {
            // The narrow page's further actions wait as well: they are offered with the reason.
            QTest::mouseClick(more, Qt::LeftButton);
            // Every row that would change it gives the reason; the invoice's header among them.
            QStringList offered;
            QStringList waiting;
            QTRY_VERIFY([&] {
                offered.clear();
                waiting.clear();
                for (const QString &name :
                     {s.key("action-finalize"), s.key("action-delete"), s.key("action-edit-header")})
                    for (AppMenuRow *row : s.window->findChildren<AppMenuRow *>(name)) {
                        if (!row->isVisible())
                            continue;
                        offered << name;
                        if (row->subtitleLabel() &&
                            row->subtitleLabel()->text() == QStringLiteral("Wird gerade ausgeführt."))
                            waiting << name;
                    }
                return !offered.isEmpty();
            }());
            QCOMPARE(waiting, offered);
            QVERIFY(offer || offered.contains(s.key("action-edit-header")));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s.window.get(),
                            Qt::Key_Escape);
            QTRY_VERIFY(s.window->findChildren<AppMenuRow *>(s.key("action-finalize")).isEmpty() ||
                        !s.window->findChild<AppMenuRow *>(s.key("action-finalize"))->isVisible());
        }
        saveScreenshot(s.window.get(), QStringLiteral("detail-page-waits-") + QTest::currentDataTag());

        s.rig.service.release();
        QTRY_COMPARE(s.enabled(changers), changers);
        QVERIFY(!s.page->isChanging());
        QCOMPARE(s.rig.count(GET, s.path), loads);
    }

    // A list row's decisions wait while a change of its record runs on another page, and are free
    // again at its end, also when it ended refused; a decision whose question was open when that
    // change started is not sent.
    void listRowWaitsForAChangeElsewhere_data()
    {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<bool>("questionOpen");
        QTest::newRow("invoice") << false << false;
        QTest::newRow("offer") << true << false;
        QTest::newRow("invoice, question open") << false << true;
        QTest::newRow("offer, question open") << true << true;
    }

    void listRowWaitsForAChangeElsewhere()
    {
        QFETCH(bool, offer);
        QFETCH(bool, questionOpen);
        FollowListRig s(offer);
        QTRY_VERIFY(s.decisionsEnabled(true));
        // Every load of the list has landed: nothing but the change itself rebuilds its rows.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QTest::qWait(50);
        if (questionOpen) {
            QTest::mouseClick(s.decisions().first(), Qt::LeftButton);
            QTRY_VERIFY(s.shown(QStringLiteral("confirm-dialog-confirm")));
            s.startChangeElsewhere();
            s.press(QStringLiteral("confirm-dialog-confirm"));
            QTRY_VERIFY(s.snacks().contains(documentChangeBusyText()));
            QCOMPARE(s.rig.service.count(PATCH, s.decisionPath()), 0);
        } else {
            s.startChangeElsewhere();
        }
        QTRY_VERIFY(s.decisionsEnabled(false));
        saveScreenshot(s.window.get(), QStringLiteral("list-row-waits-") + QTest::currentDataTag());
        s.rig.service.release();
        QTRY_VERIFY(s.decisionsEnabled(true));
        QCOMPARE(s.rig.service.count(PATCH, s.decisionPath()), 0);
    }

    // The invoice's page opened after its create with the header dialog waits as well when a change
    // of the invoice already runs: the dialog does not open.
    void headerDialogAfterCreateWaitsForAChangeElsewhere()
    {
        FollowDetailRig s(false, QSize(1280, 2000), {}, true);
        QTest::qWait(100);
        QVERIFY(s.page->isChanging());
        QVERIFY(!s.shown(QStringLiteral("invoice-header-dialog")));
        s.rig.service.release();
        QTRY_VERIFY(!s.page->isChanging());
        QTest::qWait(50);
        QVERIFY(!s.shown(QStringLiteral("invoice-header-dialog")));
    }

    // The header's edit, whose question about unsaved lines was open when a change of the invoice
    // started on another page, does not open its dialog once the question is answered.
    void headerAskedBeforeAChangeElsewhereWaits()
    {
        FollowDetailRig s(false);
        s.rig.service.on(PUT, s.path, StandInService::error(502));
        s.page->editLine(0);
        InvoiceLineEditorSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = s.window->findChild<InvoiceLineEditorSheet *>()) && sheet->isVisible());
        QLineEdit *description = sheet->editor()->descriptionEdit();
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("Wartung und Pflege"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        auto *invoicePage = qobject_cast<InvoiceDetailPage *>(s.page.data());
        QTRY_VERIFY(invoicePage->pendingLineDrafts() && !invoicePage->isSavingLines());

        QWidget *edit = nullptr;
        QTRY_VERIFY((edit = s.shown(QStringLiteral("invoice-edit-header"))) && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = s.confirmation()));
        s.startChangeElsewhere();
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.confirmation());
        QTest::qWait(100);
        QVERIFY(!s.shown(QStringLiteral("invoice-header-dialog")));
        s.rig.service.release();
        QTRY_VERIFY(!s.page->isChanging());
    }

    // A step whose question was open when a change of the document started on another page is not
    // sent once the question is answered: the page says that another change runs.
    void stepAskedBeforeAChangeElsewhereWaits_data()
    {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("suffix");
        const auto row = [](const char *name, bool offer, const char *step, const QString &method,
                            const char *suffix) {
            QTest::newRow(name) << offer << QString::fromLatin1(step) << method
                                << QString::fromLatin1(suffix);
        };
        row("invoice finalised", false, "finalize", PATCH, "/finalize");
        row("invoice deleted", false, "delete", DELETE, "");
        row("invoice line edited", false, "line", PUT, "");
        row("offer finalised", true, "finalize", POST, "/finalize");
        row("offer deleted", true, "delete", DELETE, "");
        row("offer line edited", true, "line", PUT, "");
        row("invoice credited", false, "credit-note", POST, "/credit-note");
        row("offer converted", true, "create-invoice", POST, "/invoice");
    }

    void stepAskedBeforeAChangeElsewhereWaits()
    {
        QFETCH(bool, offer);
        QFETCH(QString, step);
        QFETCH(QString, method);
        QFETCH(QString, suffix);
        // A credit note is made of a sent invoice, an invoice of an accepted offer.
        QJsonObject changes;
        if (step == QLatin1String("credit-note"))
            changes =
                json(R"({"status":"SENT","locked":true,"paymentStatus":"OPEN","snapshotState":"CREATED",)"
                     R"("pdfState":"AVAILABLE","allowedActions":["VIEW_PDF","SEND","CREATE_CREDIT_NOTE"]})");
        else if (step == QLatin1String("create-invoice"))
            changes = json(R"({"status":"ACCEPTED","effectiveStatus":"ACCEPTED","locked":true,)"
                           R"("allowedActions":["VIEW_PDF","CREATE_INVOICE"]})");
        FollowDetailRig s(offer, QSize(1280, 2000), changes);
        s.rig.service.on(method, s.path + suffix, StandInService::json(followStoredDraft(offer)));
        QStringList snacks;
        QObject::connect(SnackMessenger::of(s.window.get()), &SnackMessenger::noticeShown, s.window.get(),
                         [&snacks](const AppNotice &notice) { snacks << notice.message; });
        if (step == QLatin1String("line")) {
            // The line's sheet is open, edited, when the change starts; then it is saved.
            s.page->editLine(0);
            InvoiceLineEditorSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = s.window->findChild<InvoiceLineEditorSheet *>()) && sheet->isVisible());
            QLineEdit *description = sheet->editor()->descriptionEdit();
            description->selectAll();
            QTest::keyClicks(description, QStringLiteral("Wartung und Pflege"));
            const QPointer<InvoiceLineEditorSheet> open = sheet;
            s.startChangeElsewhere();
            if (open && open->isVisible() && open->saveButton()->isEnabled())
                QTest::mouseClick(open->saveButton(), Qt::LeftButton);
        } else {
            QTRY_VERIFY(s.shown(s.key(QStringLiteral("action-") + step)));
            s.page->runAction(step);
            ConfirmDialog *question = nullptr;
            QTRY_VERIFY((question = s.confirmation()));
            s.startChangeElsewhere();
            QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
            QTRY_VERIFY(!s.confirmation());
        }
        QTest::qWait(100);
        QCOMPARE(s.rig.count(method, s.path + suffix), 0);
        if (step == QLatin1String("finalize"))
            QTRY_VERIFY(snacks.contains(documentChangeBusyText()));
        s.rig.service.release();
        QTRY_VERIFY(!s.page || !s.page->isChanging());
        QCOMPARE(s.rig.count(method, s.path + suffix), 0);
    }
};

QTEST_MAIN(TestDocumentFollow)
#include "tst_document_follow.moc"
