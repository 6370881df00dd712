#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <optional>

namespace torvana {

enum class DocumentPdfState { notCreated, generating, available, failed, unknown };
enum class DocumentSnapshotState { notCreated, created, reviewRequired, unknown };

// Trimmed and case-insensitive; anything unrecognised, null included, is unknown.
DocumentPdfState documentPdfStateFromApi(const QJsonValue &value);
DocumentSnapshotState documentSnapshotStateFromApi(const QJsonValue &value);

// What a document's JSON says about its life. It is derived from the map at
// every use and never stored, so it cannot go stale against the map.
struct DocumentContract
{
    std::optional<qint64> version;
    // Both status fields keep the service's text unchanged; only null falls through to the next key.
    QString lifecycleStatus;
    QString effectiveStatus;
    QSet<QString> allowedActions; // trimmed, upper-case, no empty entries
    bool hasAllowedActions = false;
    DocumentPdfState pdfState = DocumentPdfState::unknown;
    DocumentSnapshotState snapshotState = DocumentSnapshotState::unknown;
    std::optional<qint64> convertedInvoiceId;

    static DocumentContract fromJson(const QJsonObject &document);

    // The service's list decides; the caller's own rule applies only to documents without one.
    bool allows(const QString &action, bool fallback) const;

    // A copy of the body carrying the document's version, so a stale write is refused with 409.
    QJsonObject mutationBody(const QJsonObject &body) const;
};

DocumentContract documentContract(const QJsonObject &document);
bool documentAllows(const QJsonObject &document, const QString &action, bool fallback);
QString documentEffectiveStatus(const QJsonObject &document);
// True when the stored PDF of the finalised document can be fetched.
bool isDocumentSnapshotReady(const QJsonObject &document);
// One German line on snapshot, PDF and delivery state, e.g. "PDF bereit · Zugestellt".
QString documentLifecycleSummary(const QJsonObject &document, bool includeSnapshot = true);
QJsonObject documentMutationBody(const QJsonObject &document, const QJsonObject &body);

} // namespace torvana
