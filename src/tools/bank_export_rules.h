#pragma once

#include "core/message_error.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace torvana {

// The JSON export of account transactions from George, the Austrian online banking, read
// on the device before it is uploaded for the analysis report. Plain functions without
// state; they are safe to call from a worker thread.

// The largest export the analysis takes, in bytes (25 MiB).
inline constexpr qint64 kBankExportByteLimit = 26214400;

inline const QString kBankExportNotJsonText = QStringLiteral("Die Datei ist keine gültige JSON-Datei.");
inline const QString kBankExportNoListText =
    QStringLiteral("In der Datei wurden keine George-Umsätze gefunden.");
inline const QString kBankExportTooLargeText =
    QStringLiteral("Die JSON-Datei ist zu groß. Maximal 25 MB sind erlaubt.");

// The two directions of the analysis.
inline const QString kTransactionIncoming = QStringLiteral("incoming");
inline const QString kTransactionOutgoing = QStringLiteral("outgoing");

// "Einnahmen"/"Einnahme" for "incoming", "Ausgaben"/"Ausgabe" for "outgoing", empty for any
// other key.
QString transactionDirectionLabel(const QString &direction, bool plural = true);

// A file that is not JSON or holds no transaction list; the message is shown unchanged.
class BankExportFormatError : public MessageError
{
public:
    using MessageError::MessageError;
};

struct GeorgeTransaction
{
    std::optional<QString> bookingDate; // "yyyy-MM-dd"
    double amount = 0;                  // positive is money in, negative money out
    QString currency = QStringLiteral("EUR");
    bool hasPartner = false;
};

struct GeorgeExport
{
    // Every element of the file's list, whatever it is.
    qsizetype itemCount = 0;
    // Only the elements that name a partner, in file order.
    QList<GeorgeTransaction> transactions;
    // The distinct booking years of all dated elements, newest first.
    QList<int> years;
};

struct TransactionAnalysisSummary
{
    qsizetype count = 0;
    double sum = 0; // every counted amount, whatever its currency
    // The one currency of the counted transactions, else "EUR".
    QString currency = QStringLiteral("EUR");
    // The sums per currency (as given in the export), so mixed currencies are shown apart.
    QMap<QString, double> currencySums;
    QString period; // "dd.MM.yyyy – dd.MM.yyyy", one date, or empty
};

// Reads the export: a top-level list, or a map's "georgeTransactionList" (when the key is
// there, whatever it holds) or else its "transactions". Throws BankExportFormatError.
GeorgeExport parseGeorgeExport(const QByteArray &utf8);
GeorgeExport parseGeorgeExport(const QString &text);

// One element; anything malformed gives amount 0, "EUR", no date and no partner.
GeorgeTransaction georgeTransaction(const QJsonValue &element);
// "2024-03-15…", "15.03.2024" or "20240315" as "yyyy-MM-dd"; nothing for anything else.
std::optional<QString> georgeBookingDate(const QJsonValue &value);
// The date when year 1900..2100, month 1..12 and day 1..31 (whatever the month's length).
std::optional<QString> isoBookingDate(const QString &year, const QString &month, const QString &day);
// A number, or a text holding a number, truncated toward zero; else the fallback.
qint64 georgeInt(const QJsonValue &value, qint64 fallback);

// The preview of one direction; an empty year means all years.
TransactionAnalysisSummary summarizeGeorgeExport(const GeorgeExport &data, const QString &direction,
                                                 const QString &year);
// The summary's amount: one sum per currency, e.g. "-€ 15,50" or "€ 10,00 · USD 5,00".
QString transactionSummaryAmount(const TransactionAnalysisSummary &summary);

// "1.284 Buchungen · 2023–2025 · 412,3 KB"; the size only when above 0.
QString georgeExportDetails(const GeorgeExport &data, qint64 fileSize);
// Years newest first: "" / "2024" / "2023–2025".
QString transactionYearSpan(const QList<int> &years);
// "Transaktionsanalyse Einnahmen 2024.pdf"; without a year the span of the export's years.
QString transactionAnalysisPdfFileName(const QString &direction, const QString &year,
                                       const QList<int> &years);

} // namespace torvana
