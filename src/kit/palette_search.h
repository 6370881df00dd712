#pragma once

#include <QJsonObject>
#include <QString>

namespace torvana {

// A document's gross amount in its currency (EUR when it names none).
QString paletteDocumentAmount(const QJsonObject &document);

} // namespace torvana
