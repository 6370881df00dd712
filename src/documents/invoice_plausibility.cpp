/*
 * Looks through an invoice draft for things that are allowed but unusual and returns them as a
 * list of hints, each with an id, a tone and German texts. The checks run from the whole to the
 * detail: company, invoice date, number, customer, totals, then each line, and finally comparisons
 * across lines. The line amounts and the normalised descriptions are computed once and kept in
 * lists that run parallel to the lines, so later steps find them by the same index. Nothing here
 * blocks or changes the invoice.
 */
#include "documents/invoice_plausibility.h"

#include "core/clock.h"
#include "core/json_readers.h"
#include "documents/invoice_status_rules.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace torvana {

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool blankKey(const QJsonObject &map, const char *key)
{
    return isBlank(asString(map.value(QLatin1String(key))));
}

// Lets descriptions that differ only in case or spacing compare as equal: "  Web   Design "
// becomes "web design". Both the generic check and the duplicate search rely on this form.
QString normalisedDescription(const QString &text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return text.toLower().replace(whiteSpace, QStringLiteral(" ")).trimmed();
}

// Expects normalised text. Fewer than four characters or an exact match with a listed word counts
// as generic, so "abc" and "service" do, but "service heizung" does not. An empty text is left
// out, since it is missing rather than vague.
bool isGenericDescription(const QString &normalised)
{
    static const QStringList generic = {QStringLiteral("leistung"),  QStringLiteral("service"),
                                        QStringLiteral("arbeit"),    QStringLiteral("diverses"),
                                        QStringLiteral("sonstiges"), QStringLiteral("test")};
    return !normalised.isEmpty() && (normalised.size() < 4 || generic.contains(normalised));
}

DocumentReviewIssue issue(QString id, DocumentReviewIssueTone tone, QString title, QString message)
{
    DocumentReviewIssue result;
    result.id = std::move(id);
    result.tone = tone;
    result.title = std::move(title);
    result.message = std::move(message);
    return result;
}

// A missing unit reads as hours everywhere else too.
QString unitCode(const QString &unitType)
{
    return unitType.trimmed().isEmpty() ? QStringLiteral("HOUR") : unitType;
}

// The number counts from 1 as in the titles, so the third line with a zero amount gets
// "line-3-zero". Number and kind together keep the ids of one run distinct.
QString lineId(int number, const char *kind)
{
    return QStringLiteral("line-%1-%2").arg(number).arg(QLatin1String(kind));
}

QString lineTitle(int number, const QString &text)
{
    return QStringLiteral("Zeile %1: %2").arg(number).arg(text);
}

} // namespace

InvoiceLineAmounts InvoicePlausibilityLine::amounts(bool smallBusiness) const
{
    return InvoiceLineAmounts::calculate(smallBusiness, unitType, quantity, taxRate, unitPrice);
}

QList<DocumentReviewIssue>
buildInvoicePlausibilityIssues(const QString &automaticNumber, const std::optional<QJsonObject> &company,
                               const QString &formUidNumber, const std::optional<QDate> &invoiceDate,
                               const QString &enteredNumber, const QList<InvoicePlausibilityLine> &lines,
                               const std::optional<QJsonObject> &customer, std::optional<qint64> companyId,
                               bool smallBusiness)
{
    using Tone = DocumentReviewIssueTone;
    QList<DocumentReviewIssue> issues;
    // Without a company id of at least 1 no check runs at all, and the list stays empty.
    if (!companyId || *companyId < 1)
        return issues;

    QList<InvoiceLineAmounts> amounts;
    amounts.reserve(lines.size());
    // One entry per line in the same order; the loop over the lines below reads it by index.
    for (const InvoicePlausibilityLine &line : lines)
        amounts.append(line.amounts(smallBusiness));
    const InvoiceTotals totals = InvoiceTotals::fromAmounts(amounts);
    // Read once, so that all date checks of a run use the same day even around midnight.
    const QDate today = Clock::today();

    if (company) {
        // One blank part is enough, and several still give a single issue.
        if (blankKey(*company, "addressLine") || blankKey(*company, "postalCode") ||
            blankKey(*company, "city"))
            issues.append(issue(QStringLiteral("company-address"), Tone::warning,
                                QStringLiteral("Unternehmeradresse unvollständig"),
                                QStringLiteral("Auf der Rechnung sollten Name, Straße, PLZ und Ort des "
                                               "Unternehmers vollständig ausgewiesen sein.")));
        if (blankKey(*company, "iban")) {
            DocumentReviewIssue iban =
                issue(QStringLiteral("company-iban"), Tone::warning, QStringLiteral("Bankverbindung fehlt"),
                      QStringLiteral("Ohne IBAN muss der Kunde die Zahlungsdaten auf anderem Weg erhalten."));
            // This issue also carries an action, which the helper does not set, so it is added
            // before appending.
            iban.actionId = QStringLiteral("bankConnection");
            iban.actionLabel = QStringLiteral("Bankverbindung in Einstellungen setzen");
            issues.append(iban);
        }
    }

    if (invoiceDate && invoiceDate->isValid()) {
        // Positive means after today. An invoice dated tomorrow gives 1 and the warning, 30 days
        // ago gives -30 and nothing, 31 days ago gives -31 and the hint about its age.
        const qint64 days = today.daysTo(*invoiceDate);
        if (days > 0)
            issues.append(issue(
                QStringLiteral("invoice-date-future"), Tone::warning,
                QStringLiteral("Rechnungsdatum liegt in der Zukunft"),
                QStringLiteral("Prüfe, ob die Rechnung wirklich erst später ausgestellt werden soll.")));
        else if (days < -30)
            issues.append(issue(QStringLiteral("invoice-date-old"), Tone::info,
                                QStringLiteral("Rechnungsdatum ist älter als 30 Tage"),
                                QStringLiteral("Prüfe, ob das Ausstellungsdatum und die fortlaufende "
                                               "Rechnungsnummer noch passen.")));
    }

    // The message names the automatic number only when there is one to name.
    if (isCustomInvoiceNumber(enteredNumber, automaticNumber)) {
        const QString automatic = automaticNumber.trimmed();
        issues.append(issue(QStringLiteral("custom-invoice-number"), Tone::info,
                            QStringLiteral("Eigene Rechnungsnummer eingetragen"),
                            automatic.isEmpty()
                                ? QStringLiteral("Prüfe die fortlaufende Nummerierung, weil die automatische "
                                                 "Nummer ersetzt wird.")
                                : QStringLiteral("Die automatische nächste Nummer wäre %1. Prüfe die "
                                                 "fortlaufende Nummerierung.")
                                      .arg(automatic)));
    }

    // Fires only when the customer record has a number and the form does not; a different number
    // in the form is not reported.
    if (customer && !blankKey(*customer, "uidNumber") && isBlank(formUidNumber))
        issues.append(
            issue(QStringLiteral("customer-uid-not-copied"), Tone::warning,
                  QStringLiteral("UID-Nummer aus dem Kundenstamm fehlt"),
                  QStringLiteral("Beim gewählten Kunden ist eine UID-Nummer hinterlegt, sie wird in "
                                 "dieser Rechnung aber nicht übernommen.")));

    // This and the next check exclude each other. A negative total triggers neither.
    if (totals.gross == 0)
        issues.append(
            issue(QStringLiteral("total-zero"), Tone::warning, QStringLiteral("Gesamtbetrag ist 0,00 €"),
                  QStringLiteral("Prüfe, ob Preise und Mengen bereits vollständig erfasst wurden.")));
    // Exactly 10000 already counts as high.
    if (totals.gross >= 10000 && isBlank(formUidNumber))
        issues.append(
            issue(QStringLiteral("high-amount-without-uid"), Tone::info,
                  QStringLiteral("Hoher Betrag ohne UID-Nummer"),
                  QStringLiteral("Bei hohen Beträgen und Firmenkunden kann eine UID-Nummer sinnvoll "
                                 "oder erforderlich sein.")));

    QStringList normalised;
    normalised.reserve(lines.size());
    for (int index = 0; index < lines.size(); ++index) {
        const InvoicePlausibilityLine &line = lines.at(index);
        const int number = index + 1;
        // Appended for every line, even when empty, because the duplicate search below indexes
        // this list by line.
        normalised.append(normalisedDescription(line.description));
        if (isGenericDescription(normalised.last()))
            issues.append(
                issue(lineId(number, "generic-description"), Tone::info,
                      lineTitle(number, QStringLiteral("Leistungsbezeichnung wirkt sehr allgemein")),
                      QStringLiteral("Eine konkrete Leistungsbeschreibung hilft dem Kunden und "
                                     "reduziert Rückfragen.")));
        // Independent of the total: one free line among paid ones is reported here while the total
        // stays above zero.
        if (amounts.at(index).gross == 0)
            issues.append(issue(
                lineId(number, "zero"), Tone::warning, lineTitle(number, QStringLiteral("Betrag ist 0,00 €")),
                QStringLiteral("Prüfe, ob Menge und Preis in dieser Rechnungszeile stimmen.")));
        const double rate = line.taxRate;
        // The exact comparison works because these whole numbers have exact double values. 19 or
        // 20.5 is reported; for a small business the entered rate is not looked at.
        if (!smallBusiness && rate != 0 && rate != 10 && rate != 13 && rate != 20)
            issues.append(
                issue(lineId(number, "tax-rate"), Tone::warning,
                      lineTitle(number, QStringLiteral("ungewöhnlicher Steuersatz")),
                      QStringLiteral("In Österreich sind 20 %, 13 %, 10 % oder 0 % üblich. Prüfe, ob "
                                     "der Steuersatz korrekt ist.")));
        const bool hasServiceDate = line.serviceDate && line.serviceDate->isValid();
        // Compares with the invoice date, the next check with today, so a line can get both. With
        // today and the invoice on 1 March and the service on 5 March, both appear.
        if (hasServiceDate && invoiceDate && invoiceDate->isValid() &&
            invoiceDate->daysTo(*line.serviceDate) > 0)
            issues.append(
                issue(lineId(number, "service-after-invoice"), Tone::warning,
                      lineTitle(number, QStringLiteral("Leistungsdatum nach Rechnungsdatum")),
                      QStringLiteral("Prüfe, ob die Leistung wirklich nach Ausstellung der Rechnung "
                                     "erbracht wird.")));
        if (hasServiceDate && today.daysTo(*line.serviceDate) > 0)
            issues.append(issue(lineId(number, "service-future"), Tone::info,
                                lineTitle(number, QStringLiteral("Leistungsdatum liegt in der Zukunft")),
                                QStringLiteral("Prüfe, ob das Leistungsdatum bewusst vorausdatiert wurde.")));
    }

    // Groups in the order of their first lines; numbers compared exactly on purpose.
    QList<QList<int>> groups;
    for (int index = 0; index < lines.size(); ++index) {
        // Lines without a description would otherwise match each other merely for being
        // unfinished.
        if (normalised.at(index).isEmpty())
            continue;
        const InvoicePlausibilityLine &line = lines.at(index);
        bool placed = false;
        for (QList<int> &group : groups) {
            // Comparing with the first member is enough, since the others joined by being equal to
            // it.
            const InvoicePlausibilityLine &first = lines.at(group.first() - 1);
            // The units go through unitCode, so a blank unit and "HOUR" count as the same.
            if (normalised.at(group.first() - 1) == normalised.at(index) && first.quantity == line.quantity &&
                unitCode(first.unitType) == unitCode(line.unitType) && first.unitPrice == line.unitPrice &&
                first.taxRate == line.taxRate) {
                group.append(index + 1);
                placed = true;
                break;
            }
        }
        if (!placed)
            groups.append(QList<int>{index + 1});
    }
    for (const QList<int> &group : groups) {
        // A group of one is just a line without a twin.
        if (group.size() < 2)
            continue;
        QStringList numbers;
        for (int number : group)
            numbers.append(QString::number(number));
        issues.append(
            issue(QStringLiteral("duplicate-lines-") + numbers.join(QLatin1Char('-')), Tone::info,
                  QStringLiteral("Mögliche doppelte Rechnungszeilen ") + numbers.join(QStringLiteral(", ")),
                  QStringLiteral("Beschreibung, Menge, Einheit, Preis und Steuersatz sind identisch. "
                                 "Prüfe, ob das beabsichtigt ist.")));
    }

    // std::all_of is true for an empty range, so without the isEmpty check an invoice with no
    // lines would get this warning. A rate of 0 passes the check per line above, which makes this
    // the one place that questions it.
    if (!smallBusiness && !lines.isEmpty() &&
        std::all_of(lines.cbegin(), lines.cend(),
                    [](const InvoicePlausibilityLine &line) { return line.taxRate == 0; }))
        issues.append(
            issue(QStringLiteral("all-lines-zero-tax"), Tone::warning,
                  QStringLiteral("Alle Rechnungszeilen haben 0 % Steuer"),
                  QStringLiteral("Das Unternehmen ist nicht als Kleinunternehmer markiert. Prüfe, ob "
                                 "die Steuerbefreiung korrekt ist.")));
    return issues;
}

} // namespace torvana
