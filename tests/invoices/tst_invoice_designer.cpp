/*
 * Clicks through the invoice designer page in a real window and checks what it shows, what it
 * sends and where it navigates. DesignerRig holds the company and the template list, and its
 * request handlers read and change those two members, so a reload after an activation or a
 * deletion sees the new state. A test builds the rig, replaces single handlers or flags where it
 * needs other answers, calls open(), then acts on controls looked up by object name. Replies
 * arrive through the event loop, which is why results are polled with the QTRY macros before the
 * plain comparisons that depend on them.
 */
#include "invoices/invoice_designer_page.h"
#include "invoices/invoice_template_editor_page.h"
#include "invoices/invoice_template_starter.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/confirm_dialog_summary.h"
#include "kit/entity_card.h"
#include "kit/snack_messenger.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// This path serves three routes: the list is read from it, the editor posts new templates to it,
// and the delete route appends the id to it.
const QString kTemplates = QStringLiteral("/api/invoice-design-templates");
const QString kSelection = QStringLiteral("/api/invoice-design-templates/selection");
const QString kSource = QStringLiteral("/api/invoice-design-templates/built-in/MINIMAL_MODERN/source");

// The description is built from the name, and the content is the starter template, so entries
// differ just in id, name, description and date.
QJsonObject customTemplate(qint64 id, const QString &name, const QString &updatedAt)
{
    QJsonObject entry{{"id", id},
                      {"name", name},
                      {"description", name + QStringLiteral(" für Stammkunden")},
                      {"jrxmlContent", starterInvoiceTemplate()},
                      {"companyName", "Tischlerei Holz"}};
    // An empty date leaves the key out altogether, so the page receives an undated template and
    // not one with an empty date string.
    if (!updatedAt.isEmpty())
        entry.insert("updatedAt", updatedAt);
    return entry;
}

// The designer pushed over a first page, against a stand-in that keeps the company's
// templates and its layout selection the way the service does.
struct DesignerRig : ShellWindowRig
{
    // The handlers capture this and read the members when a request comes in, so a test can still
    // change company, withCompany or templates after construction. Keys in companyExtra overwrite
    // those of the base company.
    explicit DesignerRig(QList<QJsonObject> kept = {}, QJsonObject companyExtra = {})
        : templates(std::move(kept))
    {
        applyTestLook();
        // The duration is a static setting; one minute keeps a message from running out while a
        // test is still looking at the window.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        company = test::company(1, "Tischlerei Holz");
        for (auto it = companyExtra.begin(); it != companyExtra.end(); ++it)
            company.insert(it.key(), it.value());
        // withCompany is evaluated per request: false yields a page with no entries, as for a user
        // without a company.
        rig.service.on(GET, "/api/companies", [this](const StandInService::Request &) {
            return StandInService::json(test::page(withCompany ? QJsonArray{company} : QJsonArray{}));
        });
        // Entries go out in the order they are held, with no sorting here, so the order of the
        // cards on screen is the page's own work.
        rig.service.on(GET, kTemplates, [this](const StandInService::Request &) {
            QJsonArray list;
            for (const QJsonObject &entry : std::as_const(templates))
                list.append(entry);
            return StandInService::json(list);
        });
        // Choosing a custom template stores its id and leaves invoiceTemplate as it was; choosing
        // a built-in one drops the id. The presence of customInvoiceTemplateId therefore decides
        // which kind is active.
        rig.service.on(POST, kSelection, [this](const StandInService::Request &request) {
            const QJsonObject body = request.json().toObject();
            if (body.value("mode") == "CUSTOM") {
                company.insert("customInvoiceTemplateId", body.value("customTemplateId"));
            } else {
                company.remove("customInvoiceTemplateId");
                company.insert("invoiceTemplate", body.value("builtInTemplate"));
            }
            return StandInService::empty();
        });
        // The id is the last path segment, so ".../invoice-design-templates/3" removes the entry
        // with id 3.
        rig.service.on(DELETE, kTemplates + "/:id", [this](const StandInService::Request &request) {
            const qint64 id = request.path.section('/', -1).toLongLong();
            templates.removeIf(
                [id](const QJsonObject &entry) { return entry.value("id").toInteger() == id; });
            // Deleting the active template also clears the selection, which sends the company back
            // to its built-in template. A company without the key reads as 0 here, an id that none
            // of the tests use.
            if (company.value("customInvoiceTemplateId").toInteger() == id)
                company.remove("customInvoiceTemplateId");
            return StandInService::empty();
        });
    }

    // Brings the rig to the point where tests can act: signed in, page on top, first load
    // finished. Handlers meant to affect that first load have to be registered before this call;
    // those registered afterwards apply to later requests.
    void open(QSize size = QSize(1280, 900), bool signIn = true)
    {
        if (signIn)
            rig.signIn();
        // The blank page underneath gives the designer something to be pushed over, as the
        // navigator would have in the application.
        showPage(new QWidget(), size);
        page = new InvoiceDesignerPage(*rig.controller);
        navigator->push(page);
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY(!page->isLoading());
    }

    // The shown control of the name: a rebuilt page drops its old controls a moment later.
    template <typename T = QWidget> T *visible(const QString &name) const
    {
        // Several widgets can carry the same name while old controls wait for deletion, so the
        // first one not hidden within the window is taken. Null means that none is shown, and
        // tests use that to check for absence.
        for (T *candidate : window->findChildren<T *>(name)) {
            if (candidate->isVisibleTo(window.get()))
                return candidate;
        }
        return nullptr;
    }

    // The control is looked up afresh for each click, so no pointer from before a rebuild is used.
    // The check on null comes first because mouseClick needs a widget.
    void tap(const QString &name) const
    {
        QWidget *control = visible(name);
        QVERIFY2(control, qPrintable("no shown control " + name));
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // Tests poll this in both directions: non-null once the question has opened, null again once
    // it has closed.
    ConfirmDialog *dialog() const
    {
        for (auto *candidate : window->findChildren<ConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // A label that is not shown reads as an empty string, so QTRY_COMPARE can poll for a text
    // before its label exists.
    QString shown(const QString &name) const
    {
        auto *label = visible<TextLabel>(name);
        return label ? label->text() : QString();
    }

    QPushButton *button(const QString &name) const { return visible<QPushButton>(name); }

    // The custom template cards from top to bottom.
    QStringList cardTitles() const
    {
        QList<EntityCard *> cards;
        for (auto *card : page->findChildren<EntityCard *>()) {
            if (card->isVisibleTo(window.get()) && card->objectName().startsWith("designer-template-"))
                cards.append(card);
        }
        // Sorting by the y position in window coordinates makes the result follow what a user sees
        // and not the order in which findChildren returns the cards. Equal y values would leave
        // the order open, so the cards are expected to be stacked.
        std::sort(cards.begin(), cards.end(), [this](EntityCard *a, EntityCard *b) {
            return a->mapTo(window.get(), QPoint()).y() < b->mapTo(window.get(), QPoint()).y();
        });
        QStringList titles;
        for (auto *card : cards)
            titles << card->titleLabel()->text();
        return titles;
    }

    // Returns an empty string when the badge is not shown, in the same way as shown() does for
    // labels.
    QString badge(const QString &name) const
    {
        auto *shownBadge = visible<StatusBadge>(name);
        return shownBadge ? shownBadge->label() : QString();
    }

    // The value is the suffix of the segment's object name, for example "erstellen". The click
    // does not wait for the new tab, so callers poll for a control on it.
    void chooseTab(const QString &value) const
    {
        auto *segment = visible("app-segment-" + value);
        QVERIFY(segment);
        QTest::mouseClick(segment, Qt::LeftButton);
    }

    // Sent as the answer to the company request and changed by the selection and delete handlers,
    // so it carries the active template between requests.
    QJsonObject company;
    // Set it before open(), since the page reads the companies while it loads.
    bool withCompany = true;
    QList<QJsonObject> templates;
    // A QPointer, because the page belongs to the window's widget tree and the pointer turns null
    // if the page is destroyed.
    QPointer<InvoiceDesignerPage> page;
};

// Held out of date order on purpose: March, undated, May. The expected May, March, undated can
// then come neither from the served order nor from its reverse.
QList<QJsonObject> threeTemplates()
{
    return {customTemplate(1, "März", "2025-03-01T09:00:00Z"), customTemplate(2, "Ohne Datum", QString()),
            customTemplate(3, "Mai", "2025-05-01T09:00:00Z")};
}

} // namespace

// Each test builds its own DesignerRig, so stored templates, selection and request log start
// fresh; functions ending in _data supply the rows for the test of the same name.
class InvoiceDesignerTest : public QObject
{
    Q_OBJECT

private slots:
    // Three kept templates reach the limit, and template 1 is active, so this one setup covers
    // sorting, the active markers and the controls that the limit switches off.
    void listsTemplatesNewestFirstWithTheLimit()
    {
        DesignerRig s(threeTemplates(), json(R"({"customInvoiceTemplateId":1})"));
        s.open();
        const StandInService::Request load = s.rig.service.requests(GET, kTemplates).last();
        QCOMPARE(load.queryValue("companyId"), QStringLiteral("1"));

        // The two dated entries come newest first, May before March, and the entry without a date
        // goes last.
        QCOMPARE(s.cardTitles(), (QStringList{"Mai", "März", "Ohne Datum"}));
        QCOMPARE(s.badge("designer-count-badge"), QStringLiteral("3/3 Vorlagen"));
        QCOMPARE(s.visible<StatusBadge>("designer-count-badge")->color(), QColor(0xB4, 0x53, 0x09));
        QCOMPARE(s.badge("designer-company-badge"), QStringLiteral("Tischlerei Holz"));
        QCOMPARE(s.shown("designer-active-name"), QStringLiteral("März"));
        QCOMPARE(s.shown("designer-limit"), QStringLiteral("Maximal drei eigene Vorlagen gespeichert"));
        // The active template cannot be activated again; the built-in one is not active.
        auto *march = s.visible<EntityCard>("designer-template-1");
        QCOMPARE(march->findChild<StatusBadge *>("designer-template-state")->label(),
                 QStringLiteral("Aktiv"));
        QVERIFY(!s.button("designer-activate-1")->isEnabled());
        QVERIFY(s.button("designer-activate-3")->isEnabled());
        QVERIFY(!s.visible<QWidget>("designer-builtin-active"));
        QVERIFY(s.button("designer-use-MINIMAL_MODERN")->isEnabled());
        // Starting from the built-in template would create a fourth one, so the control is off
        // here; builtInSourceStartsTheEditor presses it with none kept.
        QVERIFY(!s.button("designer-base-MINIMAL_MODERN")->isEnabled());
        // The served entries carry no size field, so the figure has to come from the JRXML text. A
        // change to the length of the starter template can change this expected value.
        QCOMPARE(march->detailLabels().at(2).second->text(), QStringLiteral("2,5 KB"));

        s.chooseTab("erstellen");
        QTRY_VERIFY(s.visible<QWidget>("designer-create-tab"));
        QCOMPARE(s.page->tab(), InvoiceDesignerPage::Tab::create);
        // At the limit the create tab offers no new template, but it still leads back to the tab
        // where the kept ones can be used or deleted.
        QVERIFY(s.visible<QWidget>("designer-limit-reached")->isVisible());
        QVERIFY(!s.button("designer-new-template")->isEnabled());
        QCOMPARE(s.shown("designer-work-mode"), QStringLiteral("Eigene Vorlage erstellen"));
        s.tap("designer-open-builtins");
        QTRY_COMPARE(s.page->tab(), InvoiceDesignerPage::Tab::use);
    }

    // With no company there is no id to ask with, so the template request must not be sent at all,
    // and the page still has to show a complete header.
    void withoutCompanyNothingIsAsked()
    {
        DesignerRig s;
        s.withCompany = false;
        s.open();
        QCOMPARE(s.rig.count(GET, kTemplates), 0);
        QVERIFY(s.visible<QWidget>("designer-no-company")->isVisible());
        QVERIFY(!s.visible<QWidget>("designer-use-tab"));
        QCOMPARE(s.badge("designer-count-badge"), QStringLiteral("0/3 Vorlagen"));
        QCOMPARE(s.visible<StatusBadge>("designer-count-badge")->color(), QColor(0xB4, 0x53, 0x09));
        QVERIFY(!s.visible<QWidget>("designer-company-badge"));
        QCOMPARE(s.shown("designer-active-name"), QStringLiteral("Kein Unternehmen"));
        QCOMPARE(s.shown("designer-limit"), QStringLiteral("Maximal drei eigene Vorlagen gespeichert"));
    }

    // Each row names the control to press, whether to confirm, and what the dialog, the request
    // body and the resulting message should hold.
    void activation_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("activeName");

        QTest::newRow("custom")
            << "designer-activate-3" << true << "Mai"
            << "Eigene Vorlage"
            << R"({"companyId":1,"mode":"CUSTOM","builtInTemplate":null,"customTemplateId":3})"
            << "Eigene Vorlage aktiviert."
            << "Mai wird jetzt für neue PDFs verwendet."
            << "Mai";
        // The two raw strings join into one JSON text. Both selection bodies name the unused
        // template field with an explicit null.
        QTest::newRow("built-in") << "designer-use-MINIMAL_MODERN" << true << "Minimal Modern"
                                  << "Systemvorlage"
                                  << R"({"companyId":1,"mode":"BUILT_IN","builtInTemplate":"MINIMAL_MODERN",)"
                                     R"("customTemplateId":null})"
                                  << "Systemvorlage aktiviert."
                                  << "Minimal Modern wird jetzt für neue PDFs verwendet."
                                  << "Minimal Modern";
        // The body, title and detail stay empty because a cancelled run returns before they are
        // compared.
        QTest::newRow("cancelled") << "designer-activate-3" << false << "Mai"
                                   << "Eigene Vorlage" << QString() << QString() << QString() << "März";
    }

    // Template 1 is active at the start in every row, so the dialog has to name März as the
    // current one whichever template is about to replace it.
    void activation()
    {
        QFETCH(QString, control);
        QFETCH(bool, confirm);
        QFETCH(QString, summary);
        QFETCH(QString, kind);
        QFETCH(QString, body);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, activeName);
        DesignerRig s(
            {customTemplate(1, "März", "2025-03-01T09:00:00Z"), customTemplate(3, "Mai", "2025-05-01")},
            json(R"({"customInvoiceTemplateId":1})"));
        s.open();
        // Taken after the first load, so that a higher count later proves that the company was
        // read again after the activation.
        const int companyLoads = s.rig.count(GET, "/api/companies");

        s.tap(control);
        QTRY_VERIFY(s.dialog());
        ConfirmDialog *dialog = s.dialog();
        QCOMPARE(
            dialog->messageLabel()->text(),
            QStringLiteral("Neue Rechnungs-PDFs von Tischlerei Holz verwenden ab sofort diese Vorlage."));
        auto *box = dialog->findChild<ConfirmDialogSummary *>();
        QVERIFY(box);
        QCOMPARE(box->titleLabel()->text(), summary);
        QCOMPARE(box->subtitleLabel()->text(), kind);
        QCOMPARE(dialog->findChild<TextLabel *>("designer-confirm-current")->text(),
                 QStringLiteral("Aktuell aktiv: März"));
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());

        if (!confirm) {
            // A request that must not happen cannot be polled for; the short wait gives one time
            // to arrive before the count is checked.
            QTest::qWait(50);
            QCOMPARE(s.rig.count(POST, kSelection), 0);
            QVERIFY(s.page->messageTitle().isEmpty());
            return;
        }
        QTRY_COMPARE(s.shown("designer-message-title"), title);
        // Comparing parsed objects ignores the key order but tells a null from a missing key.
        // value(0) gives a default request if none was sent, so the comparison fails without an
        // index out of range.
        QCOMPARE(s.rig.service.requests(POST, kSelection).value(0).json().toObject(), json(body));
        QCOMPARE(s.shown("designer-message-detail"), detail);
        QVERIFY(!s.page->messageIsError());
        // The activation changes the company, so the active name is read from a fresh company
        // answer. The check accepts more than one reload.
        QVERIFY(s.rig.count(GET, "/api/companies") > companyLoads);
        QCOMPARE(s.shown("designer-active-name"), activeName);
        QVERIFY(!s.page->isBusy());
        // The pressed control now belongs to the active template, and that one cannot be activated
        // again.
        QCOMPARE(s.button(control)->isEnabled(), false);

        // The close control empties the message.
        s.tap("designer-message-close");
        // Either outcome counts as closed: the message widget is gone from the lookup, or it is
        // still found but not visible.
        QTRY_VERIFY(!s.visible<QWidget>("designer-message") ||
                    !s.visible<QWidget>("designer-message")->isVisible());
    }

    // The handler registered here takes the place of the rig's own, so the selection stays
    // unchanged. The error's message text must reach the detail line, and the control must be
    // usable again for another try.
    void activationFailureIsReported()
    {
        DesignerRig s({customTemplate(3, "Mai", "2025-05-01")});
        s.rig.service.on(
            POST, kSelection,
            StandInService::error(500, QJsonObject{{"message", "Vorlage kann nicht gerendert werden."}}));
        s.open();
        s.tap("designer-activate-3");
        QTRY_VERIFY(s.dialog());
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(s.shown("designer-message-title"),
                     QStringLiteral("Vorlage konnte nicht aktiviert werden."));
        QCOMPARE(s.shown("designer-message-detail"), QStringLiteral("Vorlage kann nicht gerendert werden."));
        QVERIFY(s.page->messageIsError());
        QVERIFY(s.button("designer-activate-3")->isEnabled());
    }

    // The question depends on whether the template is active, since deleting the active one also
    // changes which layout the company uses.
    void deletion_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("question");
        QTest::newRow("active")
            << qint64(1)
            << "Diese Vorlage ist aktiv. Nach dem Löschen lädt das Unternehmen wieder die "
               "hinterlegte Systemvorlage.";
        QTest::newRow("not active") << qint64(3) << "Die eigene Rechnungsvorlage wird entfernt.";
    }

    // Template 1 is active. Deleting it leaves the card Mai, clears the selection, and shows
    // Minimal Modern with its active marker. Deleting template 3 leaves März both as the card and
    // as the active template, without that marker.
    void deletion()
    {
        QFETCH(qint64, id);
        QFETCH(QString, question);
        DesignerRig s({customTemplate(1, "März", "2025-03-01"), customTemplate(3, "Mai", "2025-05-01")},
                      json(R"({"customInvoiceTemplateId":1})"));
        s.open();
        const QString control = "designer-delete-" + QString::number(id);
        s.tap(control);
        QTRY_VERIFY(s.dialog());
        QCOMPARE(s.dialog()->messageLabel()->text(), question);
        QCOMPARE(s.dialog()->tone(), ConfirmDialogTone::danger);
        QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);

        const QString name = id == 1 ? QStringLiteral("März") : QStringLiteral("Mai");
        QTRY_COMPARE(s.shown("designer-message-title"), QStringLiteral("Vorlage gelöscht."));
        QCOMPARE(s.shown("designer-message-detail"), name + QStringLiteral(" wurde entfernt."));
        // Exactly one request with the id in its path: a double send would show here even though
        // the list would look the same.
        QCOMPARE(s.rig.service.requests(DELETE, kTemplates + "/" + QString::number(id)).size(), 1);
        QCOMPARE(s.cardTitles(), QStringList{id == 1 ? QStringLiteral("Mai") : QStringLiteral("März")});
        QCOMPARE(s.shown("designer-active-name"),
                 id == 1 ? QStringLiteral("Minimal Modern") : QStringLiteral("März"));
        QCOMPARE(s.visible<QWidget>("designer-builtin-active") != nullptr, id == 1);
    }

    // The first load succeeds and the handler is swapped afterwards, so there is a list on screen
    // for the failing refresh to keep.
    void failedLoadKeepsTheList()
    {
        DesignerRig s({customTemplate(3, "Mai", "2025-05-01")}, json(R"({})"));
        s.open();
        s.rig.service.on(GET, kTemplates,
                         StandInService::error(503, QJsonObject{{"message", "Wartung läuft."}}));
        // The spy is connected before the click, so the end of the load cannot slip past it.
        QSignalSpy loaded(s.page.data(), &InvoiceDesignerPage::loadFinished);
        s.tap("designer-refresh");
        QTRY_VERIFY(loaded.count() > 0);
        QTRY_COMPARE(s.shown("designer-message-title"),
                     QStringLiteral("Vorlagen konnten nicht geladen werden."));
        QCOMPARE(s.shown("designer-message-detail"), QStringLiteral("Wartung läuft."));
        QVERIFY(s.page->messageIsError());
        QCOMPARE(s.cardTitles(), QStringList{"Mai"});
        QVERIFY(!s.page->isLoading());
    }

    // Two loads overlap. The first F5 gets an answer with "Alt" that is held back, the second is
    // answered at once with "Neu", and then the old answer is released. The late one must not
    // replace the newer list.
    void newestLoadWins()
    {
        DesignerRig s({customTemplate(3, "Alt", "2025-05-01")});
        s.open();
        s.rig.service.on(GET, kTemplates,
                         StandInService::json(QJsonArray{customTemplate(3, "Alt", "")}).held());
        QTest::keyClick(s.page, Qt::Key_F5);
        // Waiting until the answer is held proves that the first request reached the old handler;
        // swapping the handler earlier could let the new one answer both.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        s.templates = {customTemplate(4, "Neu", "2025-06-01")};
        s.rig.service.on(GET, kTemplates, [&s](const StandInService::Request &) {
            return StandInService::json(QJsonArray{s.templates.first()});
        });
        QTest::keyClick(s.page, Qt::Key_F5);
        QTRY_COMPARE(s.cardTitles(), QStringList{"Neu"});
        s.rig.service.release();
        // Gives the released answer time to reach the page; without the wait, the final check
        // could pass before the old list arrives.
        QTest::qWait(100);
        QCOMPARE(s.cardTitles(), QStringList{"Neu"});
        QVERIFY(!s.page->isLoading());
    }

    // The second row answers with an empty object, so the name has to fall back to the built-in
    // template's own.
    void builtInSourceStartsTheEditor_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("jrxml");
        QTest::newRow("with name and JRXML") << QJsonObject{{"displayName", "Minimal Modern (Blau)"},
                                                            {"jrxmlContent", "<jasperReport name=\"mm\"/>"}}
                                             << "Minimal Modern (Blau)"
                                             << "<jasperReport name=\"mm\"/>";
        // Without JRXML the field starts empty, not with the starter template.
        QTest::newRow("bare answer") << QJsonObject() << "Minimal Modern" << QString();
    }

    // The source is loaded before the editor opens, and its name goes into two fields: "Minimal
    // Modern (Blau)" gives "Eigene Vorlage - Minimal Modern (Blau)" and the matching description.
    void builtInSourceStartsTheEditor()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, name);
        QFETCH(QString, jrxml);
        DesignerRig s;
        s.rig.service.on(GET, kSource, StandInService::json(answer));
        s.open();
        s.tap("designer-base-MINIMAL_MODERN");
        QTRY_VERIFY(qobject_cast<InvoiceTemplateEditorPage *>(s.navigator->currentPage()));
        auto *editor = qobject_cast<InvoiceTemplateEditorPage *>(s.navigator->currentPage());
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Eigene Vorlage - ") + name);
        QCOMPARE(editor->descriptionField()->text(),
                 QStringLiteral("Geladen aus Systemvorlage ") + name + ".");
        QCOMPARE(editor->jrxmlEdit()->toPlainText(), jrxml);
        // Prefilled fields do not make this an edit: the template has no id yet, so saving it
        // would create a new one.
        QVERIFY(!editor->isEditing());
        // The page below has already moved to the create tab, so that is where the user lands on
        // coming back.
        QCOMPARE(s.page->tab(), InvoiceDesignerPage::Tab::create);

        // Leaving without saving reloads the list and says nothing.
        const int loads = s.rig.count(GET, kTemplates);
        QTest::mouseClick(editor->findChild<QWidget *>("page-back"), Qt::LeftButton);
        // The cast gives both sides the same pointer type, which the comparison macro needs.
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        QTRY_COMPARE(s.rig.count(GET, kTemplates), loads + 1);
        QTRY_VERIFY(!s.page->isLoading());
        QVERIFY(s.page->messageTitle().isEmpty());
        QVERIFY(s.visible("designer-create-tab"));
    }

    // Covers the way through the editor: create tab, new template, typed name, save, return,
    // message and reloaded list.
    void savedTemplateIsAnnounced()
    {
        DesignerRig s({customTemplate(3, "Mai", "2025-05-01")});
        s.rig.service.on(POST, kTemplates, [&s](const StandInService::Request &request) {
            QJsonObject saved = request.json().toObject();
            // The handler adds what the service would assign. The entry goes to the end of the
            // stored list, but its date is later than Mai's, so Herbst must still show first.
            saved.insert("id", 8);
            saved.insert("updatedAt", "2025-07-01T08:00:00Z");
            s.templates.append(saved);
            return StandInService::json(saved, 201);
        });
        s.open();
        s.chooseTab("erstellen");
        QTRY_VERIFY(s.button("designer-new-template"));
        s.tap("designer-new-template");
        QTRY_VERIFY(qobject_cast<InvoiceTemplateEditorPage *>(s.navigator->currentPage()));
        auto *editor = qobject_cast<InvoiceTemplateEditorPage *>(s.navigator->currentPage());
        QCOMPARE(editor->jrxmlEdit()->toPlainText(), starterInvoiceTemplate());
        QLineEdit *name = editor->nameField()->lineEdit();
        // Selecting everything first makes the typed name replace whatever the field holds when
        // the editor opens.
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Herbst");
        s.tap("template-save");

        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        QTRY_COMPARE(s.shown("designer-message-title"), QStringLiteral("Vorlage gespeichert."));
        QCOMPARE(s.shown("designer-message-detail"), QStringLiteral("Herbst wurde gespeichert."));
        QTRY_COMPARE(s.cardTitles(), (QStringList{"Herbst", "Mai"}));
        // Two of three places are taken after the save, which leaves 3 - 2 = 1.
        QCOMPARE(s.shown("designer-limit"), QStringLiteral("Noch 1 freie Vorlage(n)"));
    }

    // Takes three pictures per window size, with the width in the file name, such as
    // "designer-use-390". Nothing compares them here; the checks just make sure that the page has
    // reached the wanted state.
    void screenshots()
    {
        for (const QSize size : {QSize(1280, 900), QSize(390, 844)}) {
            DesignerRig s({customTemplate(1, "Herbst 2025", "2025-09-01T08:30:00Z"),
                           customTemplate(3, "Kompakt", "2025-05-01T14:10:00Z")},
                          json(R"({"customInvoiceTemplateId":1})"));
            s.open(size);
            s.tap("designer-activate-3");
            QTRY_VERIFY(s.dialog());
            saveScreenshot(s.window.get(), QStringLiteral("designer-confirm-%1").arg(size.width()));
            QTest::mouseClick(s.dialog()->confirmButton(), Qt::LeftButton);
            QTRY_VERIFY(!s.page->messageTitle().isEmpty());
            QTRY_VERIFY(!s.page->isBusy());
            // Lets the event loop run a little longer after the state has changed, so that the
            // picture shows the page at rest.
            QTest::qWait(150);
            saveScreenshot(s.window.get(), QStringLiteral("designer-use-%1").arg(size.width()));
            s.chooseTab("erstellen");
            QTRY_VERIFY(s.visible<QWidget>("designer-create-tab"));
            QTest::qWait(150);
            saveScreenshot(s.window.get(), QStringLiteral("designer-create-%1").arg(size.width()));
        }
    }
};

// The test class is defined in this .cpp, so the output of moc for it has to be included below the
// class.
QTEST_MAIN(InvoiceDesignerTest)
#include "tst_invoice_designer.moc"
