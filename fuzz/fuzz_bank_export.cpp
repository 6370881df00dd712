#include "fuzz_input.h"
#include "tools/bank_export_rules.h"

#include <cmath>

using namespace torvana;
using namespace torvana::fuzz;

// Whatever file the user picks or pastes: the reader fails only with one of its two texts,
// keeps no more transactions than the file holds, reads only real dates, lists each year
// once and newest first; the summary counts only kept transactions of the direction's sign
// and the report's name is one file name ending in ".pdf".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 400000)
        return 0;
    FuzzInput input(data, size);
    const int yearPick = input.takeByte();
    const bool incoming = (input.takeByte() & 1) != 0;
    const QByteArray bytes = input.rest();

    GeorgeExport read;
    try {
        read = parseGeorgeExport(bytes);
    } catch (const BankExportFormatError &error) {
        check(error.message() == kBankExportNotJsonText || error.message() == kBankExportNoListText,
              "a failure carries one of the two texts");
        return 0;
    }
    check(read.transactions.size() <= read.itemCount, "no transaction is made up");
    for (qsizetype i = 0; i < read.years.size(); ++i) {
        check(read.years.at(i) >= 1900 && read.years.at(i) <= 2100, "a year lies in 1900..2100");
        check(i == 0 || read.years.at(i - 1) > read.years.at(i), "years are distinct and newest first");
    }
    for (const GeorgeTransaction &transaction : read.transactions) {
        check(transaction.hasPartner, "only transactions with a partner are kept");
        check(!transaction.currency.isEmpty(), "a currency is never empty");
        check(!std::isnan(transaction.amount), "an amount is a number");
        if (const std::optional<QString> &date = transaction.bookingDate) {
            check(date->size() == 10 && date->at(4) == u'-' && date->at(7) == u'-', "dates read yyyy-MM-dd");
            check(read.years.contains(date->left(4).toInt()), "every booking year is listed");
        }
    }

    const QString direction = incoming ? kTransactionIncoming : kTransactionOutgoing;
    const QString year = read.years.isEmpty() || yearPick % 2 == 0
                             ? QString()
                             : QString::number(read.years.at(yearPick % read.years.size()));
    const TransactionAnalysisSummary summary = summarizeGeorgeExport(read, direction, year);
    check(summary.count <= read.transactions.size(), "the summary counts only kept transactions");
    check(summary.count > 0 || summary.period.isEmpty(), "no period without transactions");
    check(summary.count == 0 || (incoming ? summary.sum > 0 : summary.sum < 0), "the sum has the direction's sign");
    check(!summary.currency.isEmpty(), "the summary names a currency");
    check(!transactionSummaryAmount(summary).isEmpty(), "the amount is shown");
    check(!georgeExportDetails(read, qint64(bytes.size())).isEmpty(), "the details line is never empty");

    const QString name = transactionAnalysisPdfFileName(direction, year, read.years);
    check(name.endsWith(QLatin1String(".pdf")) && !name.contains(u'/') && !name.contains(u'\\'),
          "the report is one PDF file name");
    return 0;
}
