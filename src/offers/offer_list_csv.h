#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana {

// The offers as CSV, one row per offer in the order given.
QString offersCsv(const QList<QJsonObject> &offers);
// "angebote-2026.csv", or "angebote-alle.csv" for every year.
QString offerCsvFileName(const QString &yearFilter);
// "1 Angebot exportiert.", "7 Angebote exportiert.".
QString offerCsvExportedMessage(int count);

} // namespace torvana
