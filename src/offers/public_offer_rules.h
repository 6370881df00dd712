#pragma once

#include "core/status_tone.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// How the public view of an offer (the page a customer opens from the offer's link) reads.
// Everything here comes from an anonymous link and is read tolerantly; nothing is written.

// effectiveStatus when it holds a value, else status; trimmed and upper-cased.
QString publicOfferStatus(const QJsonObject &offer);
// Only the JSON value true allows a decision.
bool publicOfferDecisionAllowed(const QJsonObject &offer);

// The pill's label and tone of a status ("Zur Prüfung" for SENT, blank and unknown ones).
QString publicOfferToneLabel(const QString &status);
StatusTone publicOfferTone(const QString &status);
// The sentence shown instead of the decision buttons.
QString publicOfferStatusNotice(const QString &status);

// "inkl. 20 % USt." for one positive rate, "inkl. USt." otherwise, empty without tax.
QString offerTaxIncludedLabel(const QList<double> &rates, double taxAmount);
// A tax amount below half a cent means the offer carries no tax.
bool publicOfferHasNoTax(const QJsonObject &offer);

// The lines that are objects with content, in their order.
QList<QJsonObject> publicOfferLines(const QJsonObject &offer);
QList<double> publicOfferLineRates(const QList<QJsonObject> &lines);
// Two fraction digits at most for hours, three for every other unit.
QString publicOfferLineQuantity(const QJsonObject &line);
// netAmount when it holds a value, else quantity × unitPrice.
double publicOfferLineAmount(const QJsonObject &line);
// "1,5 Stunden × € 80,00 · USt. 20 %" (no rate part without tax).
QString publicOfferLineDetail(const QJsonObject &line, const QString &currency, bool noTax);
// The service date and the details, joined by " · ".
QString publicOfferLineSecondLine(const QJsonObject &line);
// The number in front of a line: its position, else its place counted from 1.
QString publicOfferLineNumber(const QJsonObject &line, int place);

// The days left under "Gültig bis"; only for a sent offer whose deadline has not passed.
struct PublicOfferValidityHint
{
    QString text;
    bool near = false; // seven days or fewer
};
// `daysLeft` is the offer's whole calendar days until its deadline (offerDaysUntil).
std::optional<PublicOfferValidityHint> publicOfferValidityHint(const QString &status,
                                                               std::optional<int> daysLeft);

// "Aktualisiert": the day of the offer's updatedAt in the local time zone, "dd.MM.yyyy" ("-"
// when it does not read); a timestamp late in the evening in UTC is already the next day here.
QString publicOfferUpdatedDate(const QString &updatedAt);

QString publicOfferCurrency(const QJsonObject &offer);
QString publicOfferCompanyName(const QJsonObject &offer); // "Unternehmen" when missing
QString publicOfferHeading(const QJsonObject &offer);     // "Angebot ohne Nummer" when missing
QString publicOfferPdfName(const QJsonObject &offer);     // the offer number or "angebot", ".pdf"

// The bytes after the first "," of a "data:image/…" URL, base64-decoded; nothing for any
// other text or broken base64.
std::optional<QByteArray> publicOfferLogoBytes(const QString &dataUrl);
// The logo decoded by Qt's image reader; a null image when it cannot be drawn.
QImage publicOfferLogoImage(const QString &dataUrl);

} // namespace torvana
