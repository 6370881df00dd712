#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana {

// The offers as a CSV file's bytes, one row per offer in the order given.
QByteArray offersCsvFile(const QList<QJsonObject> &offers);
// "angebote-2026.csv", or "angebote-alle.csv" for every year.
QString offerCsvFileName(const QString &yearFilter);
// "1 Angebot exportiert.", "7 Angebote exportiert.".
QString offerCsvExportedMessage(int count);

} // namespace torvana
