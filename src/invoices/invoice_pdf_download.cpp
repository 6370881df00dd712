/*
 * Fetches a set of invoice PDFs in one coroutine, saves them as a single PDF or a ZIP archive and
 * reports the result in one message. Failed fetches are collected instead of ending the run, so
 * the outcome can be full, partial or empty, and the small text functions above the coroutine word
 * each case. The context widget may disappear at any wait, so it is held through a QPointer that
 * is tested again before further use.
 */
#include "invoices/invoice_pdf_download.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/json_readers.h"
#include "documents/document_files.h"
#include "documents/pdf_files.h"
#include "documents/zip_archive.h"
#include "invoices/invoice_api.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace torvana {

namespace {

QString invoiceCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Rechnung") : QStringLiteral("%1 Rechnungen").arg(count);
}

} // namespace

// From three names on, two are named and the rest counted: A, B, C and D give "A, B und 2 weitere
// fehlen".
QString batchMissingText(const QStringList &names)
{
    switch (names.size()) {
    case 0:
        return {};
    case 1:
        return names.first() + QStringLiteral(" fehlt");
    case 2:
        return names.at(0) + QStringLiteral(" und ") + names.at(1) + QStringLiteral(" fehlen");
    default:
        break;
    }
    return names.at(0) + QStringLiteral(", ") + names.at(1) + QStringLiteral(" und ") +
           QString::number(names.size() - 2) + QStringLiteral(" weitere fehlen");
}

// The leading blank lets the text follow a finished sentence directly. A count of 1 with drafts
// gives " 1 Entwurf ohne PDF übersprungen.", a count of 3 without gives " 3 Rechnungen ohne PDF
// übersprungen."
QString bulkDownloadSkippedText(int skippedCount, bool skippedAreDrafts)
{
    if (skippedCount <= 0)
        return {};
    QString what;
    if (skippedAreDrafts)
        what =
            skippedCount == 1 ? QStringLiteral("1 Entwurf") : QStringLiteral("%1 Entwürfe").arg(skippedCount);
    else
        what = invoiceCountText(skippedCount);
    return QLatin1Char(' ') + what + QStringLiteral(" ohne PDF übersprungen.");
}

QString bulkPdfArchiveName(const QDate &day)
{
    return QStringLiteral("Rechnungen_") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".zip");
}

// The invoices are taken by value so that the coroutine owns them across its waits. The controller
// is held only by reference and must outlive the run.
QCoro::Task<void> downloadInvoicePdfs(QWidget *context, AppController &controller,
                                      QList<QJsonObject> invoices, std::function<void(int, int)> onProgress,
                                      int skippedCount, bool skippedAreDrafts)
{
    const QPointer<QWidget> page(context);
    const int total = int(invoices.size());
    QList<ZipEntry> files;
    // Shared by all rounds of the loop, so that uniqueBulkPdfName can tell apart invoices with the
    // same label, such as several without a number.
    QSet<QString> taken;
    QStringList missing;
    std::exception_ptr lastError;
    for (int i = 0; i < total; ++i) {
        // Tested before the progress callback in each round, since the widget may have been
        // destroyed during the previous fetch.
        if (!page)
            co_return;
        if (onProgress)
            onProgress(i + 1, total);
        const QJsonObject &invoice = invoices.at(i);
        const QString label =
            asString(invoice.value(QStringLiteral("invoiceNumber")), QStringLiteral("Rechnung"));
        try {
            const QByteArray bytes =
                co_await fetchInvoicePdf(controller, asInt(invoice.value(QStringLiteral("id"))));
            ZipEntry file;
            file.name = uniqueBulkPdfName(label, taken);
            file.bytes = bytes;
            files.append(file);
        } catch (...) {
            // One failed fetch only marks its invoice as missing and the loop goes on. The
            // exception is kept beyond the catch block for the message shown when a single invoice
            // was asked for.
            missing.append(label);
            lastError = std::current_exception();
        }
    }
    if (!page)
        co_return;

    if (files.isEmpty()) {
        if (total == 1)
            snack(
                page,
                userFacingErrorMessage(lastError, QStringLiteral("PDF konnte nicht heruntergeladen werden.")),
                FeedbackSeverity::error);
        else
            snack(page, QStringLiteral("PDFs konnten nicht heruntergeladen werden."),
                  FeedbackSeverity::error);
        co_return;
    }

    QByteArray bytes;
    QString fileName;
    // What counts is how many were fetched, not how many were asked for: if one of three succeeds,
    // it is saved as a plain PDF.
    if (files.size() == 1) {
        bytes = files.first().bytes;
        fileName = files.first().name;
    } else {
        try {
            bytes = zipArchive(files);
        } catch (...) {
            snack(page, std::current_exception(),
                  QStringLiteral("PDFs konnten nicht heruntergeladen werden."));
            co_return;
        }
        fileName = bulkPdfArchiveName(Clock::today());
    }
    const QString fileLabel = files.size() == 1 ? QStringLiteral("PDF") : QStringLiteral("ZIP-Datei");
    const bool written = co_await openDocumentBytes(page, bytes, fileName, fileLabel);
    // Without a written file the run ends here, so no download is reported as done.
    if (!page || !written)
        co_return;
    const QString skipped = bulkDownloadSkippedText(skippedCount, skippedAreDrafts);
    // The total leaves out invoices skipped beforehand. With five asked for and A and B failing,
    // the text is "3 von 5 heruntergeladen, A und B fehlen.", followed by the skipped sentence if
    // there is one.
    if (!missing.isEmpty())
        snack(page,
              QStringLiteral("%1 von %2 heruntergeladen, ").arg(files.size()).arg(total) +
                  batchMissingText(missing) + QLatin1Char('.') + skipped,
              FeedbackSeverity::warning);
    else
        snack(page, invoiceCountText(int(files.size())) + QStringLiteral(" heruntergeladen.") + skipped,
              FeedbackSeverity::success);
}

} // namespace torvana
