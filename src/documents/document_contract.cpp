/*
 * Reads a document's JSON into a typed contract of version, status, allowed actions and PDF and
 * snapshot state, and answers questions from it. Codes are trimmed and upper-cased before they are
 * compared, while status texts pass through unchanged. The free functions parse the object anew on
 * each call, so they hold no state and follow any change to it. Values that cannot be read become
 * an empty optional or the unknown state instead of an error.
 */
#include "documents/document_contract.h"

#include "core/json_readers.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace torvana {

namespace {

// Integral numbers are truncated; texts must be plain base-10 integers ("7.0" is not).
std::optional<qint64> nullableDocumentInt(const QJsonValue &value)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isDouble()) {
        // A number stored as an integer is taken over with all 64 bits. Going through double would
        // round above 2^53: 9007199254740993 would become 9007199254740992.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return variant.toLongLong();
        const double d = value.toDouble();
        // The bound lies just below the largest qint64, about 9.22e18; converting a double outside
        // that range is undefined in C++.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        // Truncation goes towards zero: 7.9 gives 7 and -7.9 gives -7.
        return static_cast<qint64>(std::trunc(d));
    }
    bool ok = false;
    const qint64 parsed = asString(value).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// The order of the keys is their priority. An empty text counts as present and ends the search, so
// {"effectiveStatus": "", "status": "X"} gives "" for the effective status.
QString firstPresentText(const QJsonObject &document, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = document.value(QLatin1String(key));
        if (!isAbsent(value))
            return asString(value);
    }
    return QString();
}

QString normalizedCode(const QJsonValue &value)
{
    return asString(value).trimmed().toUpper();
}

// Gives the German text for a normalised code, or "" for one without a text, which the summary
// leaves out. GENERATING and FAILED have none under pdfState. The delivery code UNKNOWN does have
// its own text, unlike a code that is not listed.
QString summaryText(const QString &key, const QString &value)
{
    if (key == QLatin1String("snapshotState")) {
        if (value == QLatin1String("NOT_CREATED"))
            return QStringLiteral("Noch nicht finalisiert");
        if (value == QLatin1String("CREATED"))
            return QStringLiteral("Finalisierter Stand gespeichert");
        if (value == QLatin1String("REVIEW_REQUIRED"))
            return QStringLiteral("Positionen müssen geprüft werden");
    } else if (key == QLatin1String("pdfState")) {
        if (value == QLatin1String("NOT_CREATED"))
            return QStringLiteral("PDF noch nicht erstellt");
        if (value == QLatin1String("AVAILABLE"))
            return QStringLiteral("PDF bereit");
    } else if (key == QLatin1String("deliveryStatus")) {
        if (value == QLatin1String("NOT_SENT"))
            return QStringLiteral("Noch nicht versendet");
        if (value == QLatin1String("ACCEPTED_BY_MAIL_SERVER"))
            return QStringLiteral("Vom Mailserver angenommen");
        if (value == QLatin1String("DELIVERED"))
            return QStringLiteral("Zugestellt");
        if (value == QLatin1String("BOUNCED"))
            return QStringLiteral("Nicht zugestellt");
        if (value == QLatin1String("COMPLAINT"))
            return QStringLiteral("Als unerwünscht gemeldet");
        if (value == QLatin1String("UNKNOWN"))
            return QStringLiteral("Versandstatus unbekannt");
    }
    return QString();
}

} // namespace

DocumentPdfState documentPdfStateFromApi(const QJsonValue &value)
{
    const QString code = normalizedCode(value);
    if (code == QLatin1String("NOT_CREATED"))
        return DocumentPdfState::notCreated;
    if (code == QLatin1String("GENERATING"))
        return DocumentPdfState::generating;
    if (code == QLatin1String("AVAILABLE"))
        return DocumentPdfState::available;
    if (code == QLatin1String("FAILED"))
        return DocumentPdfState::failed;
    return DocumentPdfState::unknown;
}

DocumentSnapshotState documentSnapshotStateFromApi(const QJsonValue &value)
{
    const QString code = normalizedCode(value);
    if (code == QLatin1String("NOT_CREATED"))
        return DocumentSnapshotState::notCreated;
    if (code == QLatin1String("CREATED"))
        return DocumentSnapshotState::created;
    if (code == QLatin1String("REVIEW_REQUIRED"))
        return DocumentSnapshotState::reviewRequired;
    return DocumentSnapshotState::unknown;
}

DocumentContract DocumentContract::fromJson(const QJsonObject &document)
{
    DocumentContract contract;
    contract.version = nullableDocumentInt(document.value(QLatin1String("version")));
    // The two statuses try the same three keys but start with their own. When only one of the
    // specific keys is present both fields get its text, and when only "status" is present both
    // get that.
    contract.lifecycleStatus = firstPresentText(document, {"lifecycleStatus", "effectiveStatus", "status"});
    contract.effectiveStatus = documentEffectiveStatus(document);
    const QJsonValue actions = document.value(QLatin1String("allowedActions"));
    // An empty list still counts as a list: it allows nothing, whereas a missing one leaves the
    // decision to the caller's fallback.
    contract.hasAllowedActions = actions.isArray();
    if (contract.hasAllowedActions) {
        for (const QJsonValue &action : actions.toArray()) {
            const QString code = normalizedCode(action);
            if (!code.isEmpty())
                contract.allowedActions.insert(code);
        }
    }
    contract.pdfState = documentPdfStateFromApi(document.value(QLatin1String("pdfState")));
    contract.snapshotState = documentSnapshotStateFromApi(document.value(QLatin1String("snapshotState")));
    contract.convertedInvoiceId = nullableDocumentInt(document.value(QLatin1String("convertedInvoiceId")));
    return contract;
}

// The asked action is normalised like the stored ones, so " edit " finds "EDIT". Once a list
// exists the fallback is ignored, even when the list is empty.
bool DocumentContract::allows(const QString &action, bool fallback) const
{
    if (!hasAllowedActions)
        return fallback;
    return allowedActions.contains(action.trimmed().toUpper());
}

QJsonObject DocumentContract::mutationBody(const QJsonObject &body) const
{
    QJsonObject result = body;
    // The document's version replaces one already in the body. Without a readable version the body
    // goes out as it came.
    if (version)
        result.insert(QLatin1String("version"), *version);
    return result;
}

DocumentContract documentContract(const QJsonObject &document)
{
    return DocumentContract::fromJson(document);
}

// Each call parses the whole contract; for several questions about one document it is cheaper to
// keep one DocumentContract and ask that.
bool documentAllows(const QJsonObject &document, const QString &action, bool fallback)
{
    return documentContract(document).allows(action, fallback);
}

// Read alone, without the rest of the contract: lists and figures ask it of every record.
QString documentEffectiveStatus(const QJsonObject &document)
{
    return firstPresentText(document, {"effectiveStatus", "lifecycleStatus", "status"});
}

// Both states must agree: an available PDF whose snapshot is in REVIEW_REQUIRED does not count as
// ready.
bool isDocumentSnapshotReady(const QJsonObject &document)
{
    const DocumentContract contract = documentContract(document);
    return contract.snapshotState == DocumentSnapshotState::created &&
           contract.pdfState == DocumentPdfState::available;
}

QString documentLifecycleSummary(const QJsonObject &document, bool includeSnapshot)
{
    QStringList parts;
    QStringList keys;
    if (includeSnapshot)
        keys << QStringLiteral("snapshotState");
    // The raw keys are read because the contract has no field for the delivery status. Their order
    // is the order in the line: CREATED, GENERATING and NOT_SENT give "Finalisierter Stand
    // gespeichert · Noch nicht versendet", as GENERATING has no text.
    keys << QStringLiteral("pdfState") << QStringLiteral("deliveryStatus");
    for (const QString &key : keys) {
        const QString text = summaryText(key, normalizedCode(document.value(key)));
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}

QJsonObject documentMutationBody(const QJsonObject &document, const QJsonObject &body)
{
    return documentContract(document).mutationBody(body);
}

} // namespace torvana
