#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace torvana::demo {

class DemoStore;

enum class DemoPdfKind { invoice, offer };

// The document as its customer receives it: the company with its logo, address, UID and bank
// details, the customer's address, number and dates, the lines with tax and totals. The
// document may be unsaved (a preview's body); company and customer come from the store. Drawn
// with Qt's PDF writer, which needs a QGuiApplication; without one the page is a plain one
// with number, customer and total.
QByteArray documentPdf(const DemoStore &store, const QJsonObject &document, DemoPdfKind kind);

// Draws a stored document's PDF at its finalisation and keeps it: from then on it is the PDF
// served, whatever changes in the company's data.
void storeDocumentPdf(DemoStore &store, const QJsonObject &document, DemoPdfKind kind);
// Drops the kept PDF of a document that was unlocked or deleted.
void dropDocumentPdf(DemoStore &store, const QJsonObject &document, DemoPdfKind kind);
// The PDF of a stored document as the service hands it out: a finalised one as kept (a seeded
// one is kept at its first request, drawn with the company as the seed made it); any other one
// drawn from what it holds now.
QByteArray servedDocumentPdf(DemoStore &store, const QJsonObject &document, DemoPdfKind kind);

// The dunning letter of a notice as its customer receives it, drawn like the documents: the
// company's letterhead and footer, the customer's address, the claim with fees and interest as a
// table, the total and the deadline. `title` is the level's name ("1. Mahnung").
QByteArray dunningLetterPdf(const DemoStore &store, const QJsonObject &notice, const QString &title,
                            const QString &salutation, const QString &message);
// The same with the letterhead of `company` as given (a seeded notice's, as the seed left it).
QByteArray dunningLetterPdf(const DemoStore &store, const QJsonObject &notice, const QString &title,
                            const QString &salutation, const QString &message, const QJsonObject &company);

} // namespace torvana::demo
