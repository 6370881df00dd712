/*
 * Turns a list of offers into the bytes of a CSV file and supplies the file name and the message
 * for a finished export. Titles and cell values are put together here, while the file format
 * itself is left to buildCsvBytes.
 */
#include "offers/offer_list_csv.h"

#include "core/csv_export.h"
#include "core/json_readers.h"
#include "documents/document_list_page.h"
#include "documents/offer_status_rules.h"

namespace torvana {

QByteArray offersCsvFile(const QList<QJsonObject> &offers)
{
    // Nine titles that must stay in step with the nine values appended per offer below; nothing
    // here checks that the two match.
    const QStringList header{
        QStringLiteral("Angebotsnummer"), QStringLiteral("Datum"),   QStringLiteral("Gültig bis"),
        QStringLiteral("Kunde"),          QStringLiteral("Netto"),   QStringLiteral("USt."),
        QStringLiteral("Brutto"),         QStringLiteral("Währung"), QStringLiteral("Status")};
    QList<QVariantList> rows;
    rows.reserve(offers.size());
    // Net, tax and gross are handed on as doubles, not as formatted text.
    for (const QJsonObject &offer : offers)
        rows.append(QVariantList{
            text(offer, "offerNumber"),
            formatCsvDate(text(offer, "offerDate")),
            formatCsvDate(text(offer, "validUntil")),
            text(offer, "customerName"),
            asDouble(offer.value(QStringLiteral("netAmount"))),
            asDouble(offer.value(QStringLiteral("taxAmount"))),
            asDouble(offer.value(QStringLiteral("grossAmount"))),
            text(offer, "currency"),
            offerListStatusLabel(offer),
        });
    return buildCsvBytes(header, rows);
}

QString offerCsvFileName(const QString &yearFilter)
{
    return QStringLiteral("angebote-") +
           (yearFilter == QLatin1String("ALL") ? QStringLiteral("alle") : yearFilter) +
           QStringLiteral(".csv");
}

QString offerCsvExportedMessage(int count)
{
    return documentListExportedMessage(count, QStringLiteral("Angebot"), QStringLiteral("Angebote"));
}

} // namespace torvana
