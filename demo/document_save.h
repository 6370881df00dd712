#pragma once

#include "demo/demo_answer.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana::demo {

class DemoCollection;
class DemoStore;
struct DemoRequest;

// What saving an invoice and saving an offer have in common on the service's side.
namespace DocumentSave {

double cents(double amount);
QString trimmedText(const QJsonObject &record, const char *key);
// The next free number of the company's "<prefix>-<year>-" series, read from `numberKey`.
QString nextNumber(const DemoCollection &documents, qint64 companyId, const QString &numberKey,
                   const QString &prefix, const QDate &date);
// Whether the body names a version other than the stored one; a body without one is not stale.
bool staleVersion(const QJsonObject &body, const QJsonObject &stored);
bool smallBusinessCompany(DemoStore &store, qint64 companyId);
// Takes the lines into the document and computes its amounts as the service does: a line that
// names its id keeps it, new ones get ids after the highest; positions run 1 to n; the net of a
// line is rounded to cents, its tax taken on the rounded net (none for a small business).
void takeLines(const QJsonArray &lines, QJsonObject &document, bool smallBusiness);
// The stored record of the path when the caller may see it; else the refusal.
std::optional<QJsonObject> pathDocument(DemoStore &store, const DemoCollection &documents,
                                        const DemoRequest &request, const QString &notFound,
                                        std::optional<DemoAnswer> &refusal);

// The body of a create when it names a company the caller may write to; else the refusal.
std::optional<QJsonObject> createBody(DemoStore &store, const DemoRequest &request,
                                      std::optional<DemoAnswer> &refusal);
// A new draft of the company as the service starts it: nothing rendered or sent, unlocked,
// version 1.
QJsonObject newDraft(qint64 companyId);
// Creation and change stamps of a new record.
void stampCreated(DemoStore &store, QJsonObject &document);
// Makes a document's reviewed state a locked snapshot with its PDF under `pdfFileName`,
// finalised `now`.
void finalizeSnapshot(QJsonObject &document, const QString &pdfFileName, const QString &now);
// The same for an offer, its PDF named by its number and stored `now`.
void finalizeOfferSnapshot(QJsonObject &offer, const QString &now);

} // namespace DocumentSave

} // namespace torvana::demo
