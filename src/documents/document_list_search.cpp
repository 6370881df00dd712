/*
 * Connects document lists to the palette search. One function packs a collection search and a hit
 * builder into a contribution, and the other turns a found record into a hit that can open its
 * detail page later. Both hand out closures that run after the call has returned, so what they
 * capture decides what must stay alive.
 */
#include "documents/document_list_search.h"

#include "core/json_readers.h"
#include "kit/palette_search.h"

namespace torvana {

PaletteSearchContribution
documentSearchProvider(const QString &group, int order, DocumentCollection collection,
                       std::function<PaletteHit(AppController &controller, const QJsonObject &record)> hit)
{
    PaletteSearchContribution provider;
    provider.group = group;
    provider.order = order;
    provider.search = [collection](AppController &controller, qint64 companyId, QString text) {
        return searchDocuments(controller, collection, companyId, std::move(text), 5);
    };
    provider.hit = std::move(hit);
    return provider;
}

PaletteHit documentPaletteHit(AppController &controller, const QJsonObject &record,
                              const DocumentPaletteKind &kind, const QString &statusLabel,
                              StatusTone statusTone)
{
    PaletteHit hit;
    const qint64 id = asInt(record.value(QStringLiteral("id")));
    hit.key = kind.keyPrefix + QLatin1Char('-') + QString::number(id);
    hit.icon = kind.icon;
    hit.title = asString(record.value(kind.numberKey));
    if (hit.title.isEmpty())
        hit.title = kind.singular;
    hit.detail = asString(record.value(QStringLiteral("customerName")));
    hit.amount = paletteDocumentAmount(record);
    hit.statusLabel = statusLabel;
    hit.statusTone = statusTone;
    hit.isDocument = true;
    AppController *owner = &controller;
    // Copies the id and the page function, so neither the record nor `kind` has to outlive this
    // call. The controller is held as a plain pointer and must still exist when the page is built.
    hit.buildPage = [owner, id, page = kind.detailPage] { return page(*owner, id); };
    return hit;
}

} // namespace torvana
