#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

class AppController;
class InvoiceLineDraft;

// The record a new document's local draft is stored as: the form, the linked customer and
// company, and when it was saved.
// `draftId` names the draft for as long as it lives (a create sent from it is kept by it).
QJsonObject documentDraftRecord(const QJsonObject &form, std::optional<qint64> linkedCustomerId,
                                std::optional<qint64> selectedCompanyId, const QDateTime &savedAt,
                                const QString &draftId = {});

// What to do with the stored draft text when a new document opens.
struct DocumentDraftRestore
{
    enum class Outcome {
        nothing, // no draft stored
        remove,  // unreadable or empty: drop it
        keep,    // another company's draft: leave it stored, do not apply it
        apply,
    };
    Outcome outcome = Outcome::nothing;
    QJsonObject form;
    qint64 customerId = 0;
    // Empty for a draft stored before drafts had ids.
    QString draftId;
};
DocumentDraftRestore readDocumentDraftRecord(const std::optional<QString> &text,
                                             std::optional<qint64> selectedCompanyId);

// The stored form of one line: texts as typed, numbers as read, no id for an unsaved line.
QJsonObject documentLineDraftPayload(const InvoiceLineDraft &line, int position);
// The stored form of all lines, numbered from 1, and the lines read back from a stored form.
QJsonArray documentLinesDraftPayload(const QList<InvoiceLineDraft> &lines);
QList<InvoiceLineDraft> documentLinesFromDraft(const QJsonObject &form);

// The draft's customer among the controller's loaded customers; none for an id below 1.
std::optional<QJsonObject> findDocumentCustomerForDraft(const AppController &controller, qint64 customerId);

// The recipient keys of a draft form copied from a customer record.
void insertDraftRecipientFromCustomer(QJsonObject &form, const QJsonObject &customer);

// The source lines of a copied document, read as maps, empty ones dropped, by position.
QList<QJsonObject> documentSourceLinesByPosition(const QJsonObject &source);

} // namespace torvana
