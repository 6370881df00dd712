#pragma once

#include "core/status_tone.h"
#include "documents/document_api.h"
#include "kit/area_registry.h"
#include "kit/icons.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace torvana {

class AppController;

// The palette's search over one kind of document: its group and order, and the collection the
// selected company's first matches of a term are searched in.
PaletteSearchContribution
documentSearchProvider(const QString &group, int order, DocumentCollection collection,
                       std::function<PaletteHit(AppController &controller, const QJsonObject &record)> hit);

// How the palette shows a found document of a kind: its key is "<keyPrefix>-<id>", its title the
// number under `numberKey` (the singular without one), then the customer and the amount.
struct DocumentPaletteKind
{
    QString keyPrefix;
    QString numberKey;
    QString singular;
    Icon icon = IconKind::document;
    std::function<QWidget *(AppController &controller, qint64 id)> detailPage;
};

PaletteHit documentPaletteHit(AppController &controller, const QJsonObject &record,
                              const DocumentPaletteKind &kind, const QString &statusLabel,
                              StatusTone statusTone);

} // namespace torvana
