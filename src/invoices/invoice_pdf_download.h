#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace torvana {

class AppController;

// "A fehlt", "A und B fehlen", "A, B und 2 weitere fehlen"; empty for no names.
QString batchMissingText(const QStringList &names);
// " 2 Entwürfe ohne PDF übersprungen." and the like, with its leading blank; empty for none.
QString bulkDownloadSkippedText(int skippedCount, bool skippedAreDrafts);
// "Rechnungen_2026-03-10.zip".
QString bulkPdfArchiveName(const QDate &day);

// Fetches the invoices' stored PDFs one after the other, calling onProgress with (n, total)
// before the n-th, and saves one PDF, or several as one ZIP archive, in the documents
// folder and opens it. The outcome, with what was missing and what was skipped
// beforehand, is a snack on the context. It never fails; once the context has gone it
// stops without a word.
QCoro::Task<void> downloadInvoicePdfs(QWidget *context, AppController &controller,
                                      QList<QJsonObject> invoices, std::function<void(int, int)> onProgress,
                                      int skippedCount, bool skippedAreDrafts);

} // namespace torvana
