#include "invoices/invoice_editor_page.h"
#include "kit/empty_state.h"
#include "kit/page_directory.h"
#include "kit/text_label.h"
#include "offers/offer_editor_page.h"
#include "support/document_editor_rig.h"
#include "support/screenshot.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// A stored record as the service sends it, with the given "id" (none when undefined).
QJsonObject refusalRecord(const QJsonValue &id)
{
    QJsonObject record{
        {"status", "DRAFT"},
        {"customerName", "Tischlerei Holz"},
        {"currency", "EUR"},
        {"lines", QJsonArray{QJsonObject{
                      {"description", "Tisch"}, {"quantity", 1}, {"unitPrice", 100}, {"taxRate", 20}}}}};
    if (!id.isUndefined())
        record.insert(QStringLiteral("id"), id);
    return record;
}

// Builds the kind's editor on the record directly, types into its first field and lets it go,
// which writes a new document's local draft.
template <typename Page, typename Start> void refusalOpenAndLeave(const QJsonObject &record)
{
    DocumentEditorRig<Page> s;
    s.rig.serveCompanies(QJsonArray{company(7, QStringLiteral("Tischlerei Holz"))});
    s.rig.signIn();
    s.showWindow();
    Start start;
    start.document = record;
    Page *page = s.push(new Page(*s.rig.controller, start));
    QTRY_VERIFY(page->isVisible());
    // One decision: a record the page does not treat as stored gets the new form's fields.
    QCOMPARE(page->isStructuredRecipient(), !page->isPersisted());
    QLineEdit *field = nullptr;
    for (QLineEdit *line : page->template findChildren<QLineEdit *>()) {
        if (line->isVisible() && line->isEnabled()) {
            field = line;
            break;
        }
    }
    QVERIFY(field);
    s.type(field, QStringLiteral("Neu"));
    // The rig's window goes with the page, which writes its draft as it goes.
}

} // namespace

class TestDocumentEditorRefusal : public QObject
{
    Q_OBJECT

private slots:
    void recordWithoutUsableIdIsRefused_data()
    {
        QTest::addColumn<bool>("offer");
        QTest::addColumn<QJsonValue>("id");
        const QList<std::pair<const char *, QJsonValue>> ids{
            {"no id", QJsonValue::Undefined},
            {"null", QJsonValue()},
            {"zero", 0},
            {"negative", -3},
            {"fraction", 4.5},
            {"text", QStringLiteral("42")},
            {"object", QJsonObject{{"value", 42}}},
            {"list", QJsonArray{42}},
        };
        for (const bool offer : {true, false}) {
            for (const auto &[name, id] : ids)
                QTest::newRow(
                    qPrintable(QString::fromLatin1(offer ? "offer, " : "invoice, ") + QLatin1String(name)))
                    << offer << id;
        }
    }

    // A record the client cannot use opens no editor but says why; built directly, the editor
    // treats it as new throughout, so its draft reads a form it has.
    void recordWithoutUsableIdIsRefused()
    {
        QFETCH(bool, offer);
        QFETCH(QJsonValue, id);
        const QJsonObject record = refusalRecord(id);
        {
            DocumentEditorRig<QWidget> s;
            s.rig.signIn();
            s.showWindow();
            QWidget *pushed = offer ? createOfferEditorPage(*s.rig.controller, record)
                                    : createInvoiceEditorPage(*s.rig.controller, record);
            s.push(pushed);
            QTRY_VERIFY(pushed->isVisible());
            const QString key = offer ? QStringLiteral("offer") : QStringLiteral("invoice");
            QCOMPARE(pushed->objectName(), key + QStringLiteral("-editor-refused"));
            auto *note = pushed->findChild<EmptyState *>(key + QStringLiteral("-editor-refused-note"));
            QVERIFY(note && note->isVisible());
            QCOMPARE(note->messageLabel()->text(),
                     (offer ? QStringLiteral("Dieses Angebot") : QStringLiteral("Diese Rechnung")) +
                         QStringLiteral(" kann nicht bearbeitet werden: Die Antwort des Servers "
                                        "enthält keine gültige Kennung."));
            QVERIFY(!pushed->findChild<DocumentEditorPage *>());
            saveScreenshot(s.window.get(), QStringLiteral("document-editor-refused-") + key);
        }
        if (offer)
            refusalOpenAndLeave<OfferEditorPage, OfferEditorStart>(record);
        else
            refusalOpenAndLeave<InvoiceEditorPage, InvoiceEditorStart>(record);
    }

    // A positive whole id opens the stored form.
    void recordWithIdOpensTheStoredForm()
    {
        DocumentEditorRig<OfferEditorPage> s;
        s.rig.signIn();
        s.showWindow();
        QJsonObject record = refusalRecord(12);
        record.insert(QStringLiteral("offerNumber"), QStringLiteral("AN-12"));
        OfferEditorPage *page = s.push(createOfferEditorPage(*s.rig.controller, record));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QVERIFY(page->isPersisted());
        QVERIFY(!page->isStructuredRecipient());
    }
};

QTEST_MAIN(TestDocumentEditorRefusal)
#include "tst_document_editor_refusal.moc"
