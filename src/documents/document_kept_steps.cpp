#include "documents/document_kept_steps.h"

#include "core/json_readers.h"

#include <QJsonArray>

namespace torvana {

KeptEntity documentKeptEntity(DocumentCollection collection)
{
    return collection == DocumentCollection::offers ? KeptEntity::offer : KeptEntity::invoice;
}

KeptName documentStepKeptName(DocumentCollection collection, qint64 documentId, const QString &step)
{
    const std::optional<KeptAction> action = keptActionOfWord(step);
    // The set of names is closed: a step without a word of its own never borrows another's request
    // (the save's, whose repeat would send the wrong body), in any build.
    if (!action)
        qFatal("no kept request for the document step \"%s\"", qPrintable(step));
    return keptActionName(documentKeptEntity(collection), documentId, *action);
}

QCoro::Task<std::optional<QJsonObject>>
storedDocumentShowingRepeat(AppController &controller, DocumentCollection collection, qint64 documentId,
                            std::function<bool(const QJsonObject &)> shows)
{
    std::optional<QJsonObject> stored;
    try {
        stored = asMap(co_await fetchDocument(controller, collection, documentId));
    } catch (...) {
        co_return std::nullopt;
    }
    if (!stored || !shows(*stored))
        co_return std::nullopt;
    co_return stored;
}

// Whether `document` shows the effect of the held request of `step` (which sent `held`): a
// reload that shows it ends the request. `statusField` is the field of the kind's status change.
bool documentStepShownDone(const QString &step, const QString &statusAction, const QString &statusField,
                           const QJsonObject &held, const QJsonObject &document)
{
    const QString status = asString(document.value(QLatin1String("status")));
    // A stored document says whether it is locked; one that does not is locked once past its draft.
    const QJsonValue lockedValue = document.value(QLatin1String("locked"));
    const bool locked =
        lockedValue.isBool() ? lockedValue.toBool() : !status.isEmpty() && status != QLatin1String("DRAFT");
    if (step == QLatin1String("finalize"))
        return locked;
    if (step == QLatin1String("unlock"))
        return !status.isEmpty() && !locked;
    if (step == QLatin1String("credit-note"))
        return asInt(document.value(QLatin1String("creditNoteId"))) > 0 ||
               status == QLatin1String("CANCELLED");
    if (step == QLatin1String("conversion"))
        return asInt(document.value(QLatin1String("convertedInvoiceId"))) > 0;
    if (!statusAction.isEmpty() && step == statusAction) {
        const QString target = asString(held.value(statusField));
        return !target.isEmpty() && asString(document.value(statusField)) == target;
    }
    return false;
}

void askDocumentStatus(KeyedRequest &request, const QString &field, const QString &target)
{
    if (asString(request.body().toObject().value(field)) != target)
        request.supersede();
}

// A success of one step tells the outcome of another's lost answer: a document that could be
// unlocked was final, and one that could be finalised was unlocked.
QString documentStepEndedBy(const QString &step)
{
    if (step == QLatin1String("unlock"))
        return QStringLiteral("finalize");
    if (step == QLatin1String("finalize"))
        return QStringLiteral("unlock");
    return {};
}

// The lines of `sent` as the stored document holds them: every field the client sent of each
// line, by position (amounts the service works out itself are left aside).
bool documentLinesStored(const QJsonObject &sent, const QJsonObject &document)
{
    const QJsonArray sentLines = sent.value(QLatin1String("lines")).toArray();
    const QJsonArray storedLines = document.value(QLatin1String("lines")).toArray();
    if (sentLines.size() != storedLines.size())
        return false;
    for (qsizetype index = 0; index < sentLines.size(); ++index) {
        const QJsonObject line = sentLines.at(index).toObject();
        const QJsonObject stored = storedLines.at(index).toObject();
        for (auto field = line.constBegin(); field != line.constEnd(); ++field) {
            if (field.key() == QLatin1String("id") || field.key().endsWith(QLatin1String("Amount")) ||
                !stored.contains(field.key()))
                continue;
            const QJsonValue value = field.value();
            const QJsonValue kept = stored.value(field.key());
            const bool same = value.isDouble() && kept.isDouble()
                                  ? qFuzzyCompare(1.0 + value.toDouble(), 1.0 + kept.toDouble())
                                  : value == kept;
            if (!same)
                return false;
        }
    }
    return true;
}

namespace {

bool documentKeptBlank(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ||
           (value.isString() && value.toString().trimmed().isEmpty());
}

} // namespace

bool documentSaveStored(const QJsonObject &sent, const QJsonObject &document)
{
    for (auto field = sent.constBegin(); field != sent.constEnd(); ++field) {
        const QString &key = field.key();
        // The version moves with every save, and the amounts are the service's own.
        if (key == QLatin1String("version") || key == QLatin1String("lines") ||
            key.endsWith(QLatin1String("Amount")))
            continue;
        const QJsonValue value = field.value();
        const QJsonValue kept = document.value(key);
        if (documentKeptBlank(value) && documentKeptBlank(kept))
            continue;
        if (!document.contains(key))
            continue;
        const bool same = value.isDouble() && kept.isDouble()
                              ? qFuzzyCompare(1.0 + value.toDouble(), 1.0 + kept.toDouble())
                              : value == kept;
        if (!same)
            return false;
    }
    return !sent.contains(QLatin1String("lines")) || documentLinesStored(sent, document);
}

QString documentChangeBusyText()
{
    return QStringLiteral("Eine Änderung läuft gerade. Versuche es erneut, sobald sie abgeschlossen ist.");
}

} // namespace torvana
