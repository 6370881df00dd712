/*
 * Keeps recurring invoice series in the store, serves their routes and writes the invoices that
 * fall due. A series is a JSON record with a schedule, a mode and an invoice template; its run
 * dates are worked out from the start date, and nextRunDate holds the next one, or null once there
 * is none. The scheduler pass turns due dates into invoices that point back to their series by
 * recurringInvoiceId. Requests that change a series load it through one access check, compare the
 * version the caller knows, and replace the whole stored record with a changed copy.
 */
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_list_query.h"
#include "demo/demo_recurring.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace torvana::demo {

namespace {

const QString kSeriesNotFound = QStringLiteral("Die wiederkehrende Rechnung wurde nicht gefunden.");
// The values takeSchedule accepts. scheduleStep treats whatever it does not name as monthly, so a
// new value here needs its own branch there.
const QStringList kSeriesIntervals{QStringLiteral("WEEKLY"), QStringLiteral("MONTHLY"),
                                   QStringLiteral("QUARTERLY"), QStringLiteral("YEARLY")};

// A missing key, a JSON null and a value that is not text all read as empty. That is why
// deletedAt, lastError, endDate and nextRunDate can be tested for "not set" with isEmpty.
QString seriesText(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString().trimmed();
}

// Gives an invalid date for missing or malformed text, so callers check isValid before they
// calculate with it.
QDate seriesDate(const QJsonObject &record, const char *key)
{
    return QDate::fromString(seriesText(record, key), Qt::ISODate);
}

// Rounds to two decimals. Applied after each multiplication and addition so that binary fractions
// do not pile up over many lines.
double seriesCents(double amount)
{
    return std::round(amount * 100) / 100;
}

// Step `step` of a schedule: weeks from the start, or months that keep the start's day
// where the month has it.
QDate scheduleStep(const QDate &start, const QString &interval, int count, int step)
{
    if (interval == QLatin1String("WEEKLY"))
        return start.addDays(qint64(7) * count * step);
    // Months in one interval. MONTHLY falls into the last case, and so would an unknown value.
    const int months = interval == QLatin1String("QUARTERLY") ? 3
                       : interval == QLatin1String("YEARLY")  ? 12
                                                              : 1;
    // Months are counted from January of the start year, then split into year and month. Quarterly
    // from 30 November with count 1: step 1 gives offset 10 + 3 = 13, so next year, month 2.
    const int offset = start.month() - 1 + count * step * months;
    const int year = start.year() + offset / 12;
    const int month = offset % 12 + 1;
    // The day is cut to the month's length but taken from the start each time, not from the
    // previous run. A monthly series from 31 January runs on 28 February, or 29 in a leap year,
    // and then on 31 March again; stepping from the previous run would leave it stuck on the 28th.
    const int day = std::min(start.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

// The first date of the series' schedule on or after `from`, or nothing after its end.
std::optional<QDate> firstRunFrom(const QJsonObject &series, const QDate &from)
{
    const QDate start = seriesDate(series, "startDate");
    const QString interval = seriesText(series, "interval");
    // A count of 0 would make each step land on the start date, so the search would never move on;
    // at least 1 is used.
    const int count = std::max(1, series.value(QStringLiteral("intervalCount")).toInt(1));
    const QDate end = seriesDate(series, "endDate");
    if (!start.isValid())
        return std::nullopt;
    // Walks the schedule from its start on each call, so the result is a true schedule date
    // whatever `from` is. The bound ends the search when `from` lies too far ahead: 5000 steps of
    // one week cover about 95 years.
    for (int step = 0; step < 5000; ++step) {
        const QDate date = scheduleStep(start, interval, count, step);
        // The end date itself still counts as a run day. The dates only rise, so the first one
        // past the end settles that no run is left.
        if (end.isValid() && date > end)
            return std::nullopt;
        if (date >= from)
            return date;
    }
    return std::nullopt;
}

// In nextRunDate the null means that no run is left: runDueSeries skips such a series and
// setSeriesActive refuses it as ended.
QJsonValue isoOrNull(const std::optional<QDate> &date)
{
    return date ? QJsonValue(date->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// The ISO week of the day.
int seriesIsoWeek(const QDate &date)
{
    return date.weekNumber();
}

// Fills the placeholders of a template text for the invoice date, as the service does.
QString fillPlaceholders(const QString &text, const QDate &date)
{
    // Own month names because the invoice text uses the Austrian "Jänner"; the list is indexed by
    // month minus one.
    static const QStringList months{
        QStringLiteral("Jänner"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    // Both spellings are matched, {monat} and {{monat}}. Without the double form, {{monat}} would
    // match from its second brace and leave the outer pair in the text. The names are
    // case-sensitive, so {Monat} stays as it is.
    static const QRegularExpression pattern(
        QStringLiteral("\\{\\{(monat|woche|jahr|datum)\\}\\}|\\{(monat|woche|jahr|datum)\\}"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one. Replacements go straight into
        // the result and are not searched again.
        result += text.mid(last, match.capturedStart() - last);
        // Each spelling has its own capture group, and the one that did not take part is empty.
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        if (name == QLatin1String("monat"))
            result += months.at(date.month() - 1);
        else if (name == QLatin1String("woche"))
            result += QString::number(seriesIsoWeek(date));
        else if (name == QLatin1String("jahr"))
            result += QString::number(date.year());
        else
            result += date.toString(QStringLiteral("dd.MM.yyyy"));
        last = match.capturedEnd();
    }
    // The rest after the last match, or the whole text when there was none.
    result += text.mid(last);
    return result;
}

// The invoice a series writes for one run date, with its amounts computed from its lines.
QJsonObject invoiceForRun(DemoStore &store, const QJsonObject &series, const QDate &runDate, bool send)
{
    const QJsonObject invoiceTemplate = series.value(QStringLiteral("template")).toObject();
    const qint64 companyId = series.value(QStringLiteral("companyId")).toInteger();
    // Starts from a copy of the template, so fields that are not set below, such as customerEmail,
    // pass to the invoice unchanged.
    QJsonObject invoice = invoiceTemplate;
    // These belong to one stored record and must not be carried over from the template. The
    // number, version and timestamps are set again below; the id is left to the store, since
    // runDueSeries takes it from the insert.
    for (const char *key : {"id", "version", "invoiceNumber", "createdAt", "updatedAt"})
        invoice.remove(QLatin1String(key));
    const QDate templateDate = seriesDate(invoiceTemplate, "invoiceDate");
    const QDate templateDue = seriesDate(invoiceTemplate, "dueDate");
    // The payment term is the distance between the template's two dates, carried over to the run
    // date. A template dated the 1st and due on the 15th gives 14 days. A due date before the
    // invoice date counts as 0 days, and a missing date gives 14.
    const qint64 dueDays = templateDate.isValid() && templateDue.isValid()
                               ? std::max<qint64>(0, templateDate.daysTo(templateDue))
                               : 14;
    // A company with this flag gets zero tax on each line, whatever rate the line carries.
    const bool smallBusiness =
        store.companies.value(companyId).value(QStringLiteral("smallBusiness")).toBool();
    QJsonArray lines;
    double net = 0;
    double tax = 0;
    int position = 1;
    for (const QJsonValue &value : invoiceTemplate.value(QStringLiteral("lines")).toArray()) {
        QJsonObject line = value.toObject();
        // The lines are numbered anew from 1 in template order; id and position get the same
        // number, and the counter moves on only with the second insert.
        line.insert(QStringLiteral("id"), position);
        line.insert(QStringLiteral("position"), position++);
        for (const char *key : {"description", "serviceDetails"})
            line.insert(QLatin1String(key),
                        fillPlaceholders(line.value(QLatin1String(key)).toString(), runDate));
        // Each line is rounded by itself and the totals add the rounded values, so the invoice
        // equals the sum of its lines. 3 * 19.99 at 20 % is net 59.97 and tax 11.99; two such
        // lines make 23.98 tax, where taxing the total of 119.94 would give 23.99.
        const double lineNet = seriesCents(line.value(QStringLiteral("quantity")).toDouble() *
                                           line.value(QStringLiteral("unitPrice")).toDouble());
        const double rate = smallBusiness ? 0 : line.value(QStringLiteral("taxRatePercent")).toDouble();
        const double lineTax = seriesCents(lineNet * rate / 100);
        line.insert(QStringLiteral("netAmount"), lineNet);
        line.insert(QStringLiteral("taxAmount"), lineTax);
        line.insert(QStringLiteral("grossAmount"), seriesCents(lineNet + lineTax));
        net = seriesCents(net + lineNet);
        tax = seriesCents(tax + lineTax);
        lines.append(line);
    }
    const QString now = DemoStore::timestamp(store.now());
    invoice.insert(QStringLiteral("companyId"), companyId);
    invoice.insert(QStringLiteral("companyName"),
                   store.companies.value(companyId).value(QStringLiteral("name")));
    invoice.insert(QStringLiteral("documentType"), QStringLiteral("INVOICE"));
    // The invoice carries the run date, not today, so a run that is caught up late still has its
    // scheduled date, due date and placeholder texts.
    invoice.insert(QStringLiteral("invoiceDate"), runDate.toString(Qt::ISODate));
    invoice.insert(QStringLiteral("dueDate"), runDate.addDays(dueDays).toString(Qt::ISODate));
    invoice.insert(QStringLiteral("notes"),
                   fillPlaceholders(invoiceTemplate.value(QStringLiteral("notes")).toString(), runDate));
    invoice.insert(QStringLiteral("lines"), lines);
    invoice.insert(QStringLiteral("netAmount"), net);
    invoice.insert(QStringLiteral("taxAmount"), tax);
    invoice.insert(QStringLiteral("grossAmount"), seriesCents(net + tax));
    invoice.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    invoice.insert(QStringLiteral("paidAmount"), 0);
    invoice.insert(QStringLiteral("version"), 1);
    // The link seriesInvoices filters by; without it the invoice would not show up under its
    // series.
    invoice.insert(QStringLiteral("recurringInvoiceId"), series.value(QStringLiteral("id")));
    invoice.insert(QStringLiteral("recurringInvoiceName"), series.value(QStringLiteral("name")));
    invoice.insert(QStringLiteral("createdAt"), now);
    invoice.insert(QStringLiteral("updatedAt"), now);
    // The mode decides the state of the invoice: sent ones are numbered and locked at once, drafts
    // stay open to changes and have no number yet.
    if (send) {
        // nextNumber is handed the stored invoices along with the run date. runDueSeries inserts
        // each invoice before it builds the next one, and that order has to stay.
        invoice.insert(QStringLiteral("invoiceNumber"),
                       DocumentSave::nextNumber(store.invoices, companyId, QStringLiteral("invoiceNumber"),
                                                QStringLiteral("RE"), runDate));
        invoice.insert(QStringLiteral("status"), QStringLiteral("SENT"));
        invoice.insert(QStringLiteral("locked"), true);
        invoice.insert(QStringLiteral("snapshotState"), QStringLiteral("CREATED"));
        invoice.insert(QStringLiteral("pdfState"), QStringLiteral("AVAILABLE"));
        invoice.insert(QStringLiteral("deliveryStatus"), QStringLiteral("ACCEPTED_BY_MAIL_SERVER"));
    } else {
        invoice.insert(QStringLiteral("invoiceNumber"), QJsonValue(QJsonValue::Null));
        invoice.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
        invoice.insert(QStringLiteral("locked"), false);
        invoice.insert(QStringLiteral("snapshotState"), QStringLiteral("NOT_CREATED"));
        invoice.insert(QStringLiteral("pdfState"), QStringLiteral("NOT_CREATED"));
        invoice.insert(QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT"));
    }
    return invoice;
}

// What the scheduler did to a series' new invoice: written, finalised and, when the series sends, mailed.
void recordRunInvoice(DemoStore &store, const QJsonObject &series, const QJsonObject &invoice,
                      const QString &mailedTo)
{
    // The entries name the series as the one who acted, under SYSTEM, because no user is behind a
    // scheduled run.
    const QString name = QStringLiteral("Serienrechnung ") + seriesText(series, "name");
    const QString number = invoice.value(QStringLiteral("invoiceNumber")).toString();
    DemoHistory::addBy(
        store, DemoHistory::Subject::invoice, invoice, QStringLiteral("SYSTEM"), name,
        QStringLiteral("CREATED"),
        QStringLiteral("Rechnung erstellt · ") + invoice.value(QStringLiteral("companyName")).toString(),
        QStringLiteral("Aus der Serie ") + seriesText(series, "name") + QStringLiteral(" geschrieben"));
    DemoHistory::addBy(
        store, DemoHistory::Subject::invoice, invoice, QStringLiteral("SYSTEM"), name,
        QStringLiteral("LOCKED"), QStringLiteral("Rechnung gesperrt"),
        QStringLiteral("Nach dem Finalisieren sind Änderungen nur mehr über eine Gutschrift möglich."));
    // An empty address means nothing was mailed; runDueSeries passes one only for a series in SEND
    // mode.
    if (!mailedTo.isEmpty())
        DemoHistory::addBy(store, DemoHistory::Subject::invoice, invoice, QStringLiteral("SYSTEM"), name,
                           QStringLiteral("EMAIL_SENT"), QStringLiteral("Per E-Mail versendet"),
                           QStringLiteral("Rechnung ") + number + QStringLiteral(" an ") + mailedTo +
                               QStringLiteral(" versendet"));
}

// The scheduler: every running series whose next run has come writes its invoices up to
// today and moves its next run on; a run it cannot do stops the series with a last error.
void runDueSeries(DemoStore &store)
{
    const QDate today = store.today();
    // `series` is a copy. Changes made to it in the loop reach the store only through the replace
    // at the end.
    for (QJsonObject series : store.recurringInvoices.all()) {
        // Archived, paused and failed series are left out. A failed one stays out until
        // updateSeries clears its lastError.
        if (!seriesText(series, "deletedAt").isEmpty() || !series.value(QStringLiteral("active")).toBool() ||
            !seriesText(series, "lastError").isEmpty())
            continue;
        QDate next = seriesDate(series, "nextRunDate");
        if (!next.isValid() || next > today)
            continue;
        const qint64 seriesId = series.value(QStringLiteral("id")).toInteger();
        const bool send = seriesText(series, "mode") == QLatin1String("SEND");
        const QString email =
            seriesText(series.value(QStringLiteral("template")).toObject(), "customerEmail");
        int written = 0;
        std::optional<QDate> following = next;
        // Catches up on each missed date, today included. A weekly series whose next run was 21
        // days ago writes four invoices, for 21, 14, 7 and 0 days ago, and moves on to 7 days from
        // now. After 100 invoices the pass stops; nextRunDate is then still due, so a later pass
        // continues from there.
        while (following && *following <= today && written < 100) {
            // Checked before anything is written, so no invoice is left behind for a mail that
            // cannot go out. `following` still holds the failed date and is stored as nextRunDate,
            // so the same run is tried again once the error is cleared.
            if (send && email.isEmpty()) {
                series.insert(
                    QStringLiteral("lastError"),
                    QStringLiteral("Die Rechnung konnte nicht versendet werden: Für die Vorlage ist "
                                   "keine Kunden-E-Mail hinterlegt."));
                break;
            }
            const QJsonObject invoice = invoiceForRun(store, series, *following, send);
            // Inserted first because the history and the mail record both need the id the store
            // assigns.
            const qint64 invoiceId = store.invoices.insert(invoice);
            recordRunInvoice(store, series, store.invoices.value(invoiceId), send ? email : QString());
            if (send)
                store.sentMails.append(
                    QJsonObject{{QStringLiteral("documentType"), QStringLiteral("INVOICE")},
                                {QStringLiteral("documentId"), invoiceId},
                                {QStringLiteral("recipientEmail"), email},
                                {QStringLiteral("sentAt"), DemoStore::timestamp(store.now())}});
            ++written;
            // firstRunFrom includes the day it is given, so the search starts one day later;
            // otherwise it would return the same date and write the same invoice again.
            following = firstRunFrom(series, following->addDays(1));
        }
        // Becomes null when the schedule has passed its end date, which ends the series.
        series.insert(QStringLiteral("nextRunDate"), isoOrNull(following));
        series.insert(QStringLiteral("generatedInvoiceCount"),
                      series.value(QStringLiteral("generatedInvoiceCount")).toInt() + written);
        // Holds the day the scheduler did the work, not the date on the invoice; a pass that wrote
        // nothing leaves it alone.
        if (written > 0)
            series.insert(QStringLiteral("lastRunDate"), today.toString(Qt::ISODate));
        // The version is not raised here, so a run in the background does not make a change stale
        // that a user has just open.
        store.recurringInvoices.replace(seriesId, series);
    }
}

// The company's series that are not archived, paged like the other lists.
DemoAnswer listSeries(DemoStore &store, const DemoRequest &request)
{
    // The reading helpers return nothing and fill this answer when they refuse, so it is only
    // dereferenced after an empty result.
    std::optional<DemoAnswer> refusal;
    std::optional<DemoListQuery> query =
        DemoListQuery::read(request, {QStringLiteral("name"), QStringLiteral("nextRunDate")},
                            QStringLiteral("name,asc"), refusal);
    if (!query)
        return *refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    QList<QJsonObject> series;
    // Archived series are dropped before paging, so they take up no place on a page.
    for (const QJsonObject &record : store.recurringInvoices.ofCompany(*companyId)) {
        if (record.value(QStringLiteral("deletedAt")).toString().isEmpty())
            series.append(record);
    }
    query->sort(series);
    return DemoAnswer::json(query->pageOf(series));
}

// The series of the path when the caller may see it, archived ones included.
std::optional<QJsonObject> pathSeries(DemoStore &store, const DemoRequest &request,
                                      std::optional<DemoAnswer> &refusal)
{
    const qint64 id = request.idParam();
    // An unknown id is answered with not found, an existing series of a company the caller has no
    // access to with forbidden. The refusal is filled in each case that returns nothing, and the
    // callers rely on that when they dereference it.
    if (!store.recurringInvoices.contains(id)) {
        refusal = DemoAnswer::notFound(kSeriesNotFound);
        return std::nullopt;
    }
    const QJsonObject series = store.recurringInvoices.value(id);
    if (!store.hasCompanyAccess(request.userId, series.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return series;
}

DemoAnswer oneSeries(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> series = pathSeries(store, request, refusal);
    return series ? DemoAnswer::json(*series) : *refusal;
}

// The invoices the series wrote, newest first.
DemoAnswer seriesInvoices(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> series = pathSeries(store, request, refusal);
    if (!series)
        return *refusal;
    std::optional<DemoListQuery> query = DemoListQuery::read(request, {QStringLiteral("invoiceDate")},
                                                             QStringLiteral("invoiceDate,desc"), refusal);
    if (!query)
        return *refusal;
    const qint64 id = request.idParam();
    QList<QJsonObject> invoices;
    // The link is looked up only among invoices of the series' own company, whose access
    // pathSeries has already checked.
    for (const QJsonObject &invoice :
         store.invoices.ofCompany(series->value(QStringLiteral("companyId")).toInteger())) {
        if (invoice.value(QStringLiteral("recurringInvoiceId")).toInteger() == id)
            invoices.append(invoice);
    }
    query->sort(invoices);
    const QDate today = store.today();
    // The stored records are turned into their outward view only when the page is built; today is
    // passed in so that all rows are judged by the same day.
    return DemoAnswer::json(query->pageOf(invoices, [today](const QJsonObject &invoice) {
        return DemoDocuments::invoiceView(invoice, today);
    }));
}

// The schedule and mode of a create or change; a refusal when something is missing or wrong.
std::optional<DemoAnswer> takeSchedule(const QJsonObject &body, QJsonObject &series)
{
    // Problems are collected by field, so the caller learns of them all in one answer. The series
    // is touched only once this map is empty; a refused request leaves it unchanged.
    QMap<QString, QString> fields;
    const QString name = seriesText(body, "name");
    if (name.isEmpty())
        fields.insert(QStringLiteral("name"), QStringLiteral("Bitte gib eine Bezeichnung an."));
    else if (name.size() > 120)
        fields.insert(QStringLiteral("name"), QStringLiteral("Höchstens 120 Zeichen."));
    const QString interval = seriesText(body, "interval");
    if (!kSeriesIntervals.contains(interval))
        fields.insert(QStringLiteral("interval"), QStringLiteral("Unbekanntes Intervall."));
    // A missing, non-numeric or fractional count becomes 0 and is refused by the range check.
    const int count = body.value(QStringLiteral("intervalCount")).toInt(0);
    if (count < 1 || count > 120)
        fields.insert(QStringLiteral("intervalCount"), QStringLiteral("Zwischen 1 und 120."));
    const QDate start = seriesDate(body, "startDate");
    if (!start.isValid())
        fields.insert(QStringLiteral("startDate"), QStringLiteral("Bitte gib ein gültiges Startdatum an."));
    const QJsonValue endValue = body.value(QStringLiteral("endDate"));
    const QDate end = seriesDate(body, "endDate");
    // A missing, null or blank end means the series runs without end. A given one has to be a real
    // date not before the start; the start day itself is allowed and makes a series with a single
    // run. With an invalid start only the end's own form is checked.
    if (!endValue.isNull() && !endValue.isUndefined() && !seriesText(body, "endDate").isEmpty() &&
        (!end.isValid() || (start.isValid() && end < start)))
        fields.insert(QStringLiteral("endDate"),
                      QStringLiteral("Das Enddatum muss am oder nach dem Start liegen."));
    const QString mode = seriesText(body, "mode");
    if (mode != QLatin1String("DRAFT") && mode != QLatin1String("SEND"))
        fields.insert(QStringLiteral("mode"), QStringLiteral("Unbekannter Modus."));
    const QJsonObject invoiceTemplate = body.value(QStringLiteral("template")).toObject();
    if (invoiceTemplate.value(QStringLiteral("lines")).toArray().isEmpty())
        fields.insert(QStringLiteral("template"),
                      QStringLiteral("Die Vorlage braucht mindestens eine Position."));
    // runDueSeries would stop such a series with an error on its first run, so it is refused at
    // the time of saving.
    if (mode == QLatin1String("SEND") && seriesText(invoiceTemplate, "customerEmail").isEmpty())
        fields.insert(QStringLiteral("mode"),
                      QStringLiteral("Für den automatischen Versand ist eine Kunden-E-Mail erforderlich."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);
    series.insert(QStringLiteral("name"), name);
    series.insert(QStringLiteral("interval"), interval);
    series.insert(QStringLiteral("intervalCount"), count);
    series.insert(QStringLiteral("startDate"), start.toString(Qt::ISODate));
    // Always written, also as null, so that a change which drops the end date replaces the stored
    // one.
    series.insert(QStringLiteral("endDate"),
                  end.isValid() ? QJsonValue(end.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    series.insert(QStringLiteral("mode"), mode);
    return std::nullopt;
}

// Company, number and states are overwritten whatever the request sent, so the template always
// belongs to the series' company and never holds a number. The other template fields are stored as
// they came.
QJsonObject storedTemplate(const QJsonObject &body, qint64 companyId)
{
    QJsonObject invoiceTemplate = body.value(QStringLiteral("template")).toObject();
    invoiceTemplate.insert(QStringLiteral("companyId"), companyId);
    invoiceTemplate.insert(QStringLiteral("invoiceNumber"), QJsonValue(QJsonValue::Null));
    invoiceTemplate.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
    invoiceTemplate.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    return invoiceTemplate;
}

DemoAnswer createSeries(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger();
    // An unknown company and one the caller has no access to get the same answer.
    if (!store.companies.contains(companyId) || !store.hasCompanyAccess(request.userId, companyId))
        return DemoAnswer::forbidden();
    QJsonObject series{{QStringLiteral("companyId"), companyId}};
    // Has to come before nextRunDate is worked out, because firstRunFrom reads start, interval,
    // count and end from the series.
    if (const std::optional<DemoAnswer> refusal = takeSchedule(*body, series))
        return *refusal;
    const QString now = DemoStore::timestamp(store.now());
    series.insert(QStringLiteral("active"), body->value(QStringLiteral("active")).toBool(true));
    series.insert(QStringLiteral("version"), 1);
    series.insert(QStringLiteral("deletedAt"), QJsonValue(QJsonValue::Null));
    series.insert(QStringLiteral("lastError"), QJsonValue(QJsonValue::Null));
    series.insert(QStringLiteral("generatedInvoiceCount"), 0);
    series.insert(QStringLiteral("template"), storedTemplate(*body, companyId));
    series.insert(QStringLiteral("createdAt"), now);
    series.insert(QStringLiteral("updatedAt"), now);
    // For a new series this is the start date itself, as step 0 of the schedule. A start in the
    // past is allowed: the series is then due at once, and the next scheduler pass writes the
    // missed invoices up to today.
    series.insert(QStringLiteral("nextRunDate"),
                  isoOrNull(firstRunFrom(series, seriesDate(series, "startDate"))));
    // The id is known only after the insert, so the record is stored a second time with its id in
    // it; the later calls read it from there.
    const qint64 id = store.recurringInvoices.insert(series);
    series.insert(QStringLiteral("id"), id);
    store.recurringInvoices.replace(id, series);
    return DemoAnswer::json(series, 201);
}

// A missing or non-integer version reads as -1, which matches no stored version, since those start
// at 1 and only rise.
bool staleSeries(const QJsonValue &sent, const QJsonObject &stored)
{
    return sent.toInteger(-1) != stored.value(QStringLiteral("version")).toInteger();
}

DemoAnswer staleSeriesAnswer()
{
    return DemoAnswer::conflict(
        QStringLiteral("Die wiederkehrende Rechnung wurde inzwischen geändert. Bitte lade sie neu."));
}

DemoAnswer archivedRefusal()
{
    return DemoAnswer::refused(QStringLiteral("Die wiederkehrende Rechnung ist archiviert."),
                               QStringLiteral("ACTION_NOT_ALLOWED"));
}

DemoAnswer updateSeries(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    std::optional<QJsonObject> stored = pathSeries(store, request, refusal);
    if (!stored)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // The version is compared before the archive check, so a caller with an old copy is told to
    // reload first.
    if (staleSeries(body->value(QStringLiteral("version")), *stored))
        return staleSeriesAnswer();
    if (!seriesText(*stored, "deletedAt").isEmpty())
        return archivedRefusal();
    // Working on a copy keeps what takeSchedule does not set, such as active, nextRunDate and
    // generatedInvoiceCount.
    QJsonObject series = *stored;
    if (const std::optional<DemoAnswer> rejected = takeSchedule(*body, series))
        return *rejected;
    // Taken from the stored series, so a companyId in the request cannot move the series to
    // another company.
    const qint64 companyId = stored->value(QStringLiteral("companyId")).toInteger();
    series.insert(QStringLiteral("template"), storedTemplate(*body, companyId));
    // Only these four fields move the run dates. A change of name, mode or template leaves
    // nextRunDate as it was, including a run that is already due.
    const bool scheduleChanged =
        seriesText(series, "startDate") != seriesText(*stored, "startDate") ||
        seriesText(series, "interval") != seriesText(*stored, "interval") ||
        series.value(QStringLiteral("intervalCount")) != stored->value(QStringLiteral("intervalCount")) ||
        seriesText(series, "endDate") != seriesText(*stored, "endDate");
    if (scheduleChanged) {
        // A series that already wrote invoices goes on from today; a fresh one from its start.
        QDate from = seriesDate(series, "startDate");
        // With invoices written, the search begins tomorrow at the earliest, so days up to today
        // are not billed again. Monthly from 5 January, changed on 10 March: the search starts on
        // 11 March and finds 5 April. Without invoices it begins at the start date, even one in
        // the past.
        if (series.value(QStringLiteral("generatedInvoiceCount")).toInt() > 0)
            from = std::max(from, store.today().addDays(1));
        series.insert(QStringLiteral("nextRunDate"), isoOrNull(firstRunFrom(series, from)));
    }
    // The change also clears a failed run: the user has looked at the series.
    series.insert(QStringLiteral("lastError"), QJsonValue(QJsonValue::Null));
    series.insert(QStringLiteral("version"), stored->value(QStringLiteral("version")).toInteger() + 1);
    series.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.recurringInvoices.replace(request.idParam(), series);
    return DemoAnswer::json(series);
}

DemoAnswer setSeriesActive(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    std::optional<QJsonObject> stored = pathSeries(store, request, refusal);
    if (!stored)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // Only a real JSON boolean is taken; reading the value without this check would turn a missing
    // one into false and pause the series.
    if (!body->value(QStringLiteral("active")).isBool())
        return DemoAnswer::validation(
            {{QStringLiteral("active"), QStringLiteral("Bitte sende true oder false.")}});
    if (staleSeries(body->value(QStringLiteral("version")), *stored))
        return staleSeriesAnswer();
    if (!seriesText(*stored, "deletedAt").isEmpty())
        return archivedRefusal();
    // No run is left, so there is nothing to pause or resume; a later end date sent through
    // updateSeries can bring the series back.
    if (seriesText(*stored, "nextRunDate").isEmpty())
        return DemoAnswer::refused(QStringLiteral("Die wiederkehrende Rechnung ist beendet."),
                                   QStringLiteral("ACTION_NOT_ALLOWED"));
    QJsonObject series = *stored;
    // nextRunDate stays as it is, so a resumed series catches up on the dates that passed while it
    // was paused. A lastError stays too, and keeps the series stopped even when active is true.
    series.insert(QStringLiteral("active"), body->value(QStringLiteral("active")).toBool());
    series.insert(QStringLiteral("version"), stored->value(QStringLiteral("version")).toInteger() + 1);
    series.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.recurringInvoices.replace(request.idParam(), series);
    return DemoAnswer::json(series);
}

DemoAnswer archiveSeries(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    std::optional<QJsonObject> stored = pathSeries(store, request, refusal);
    if (!stored)
        return *refusal;
    bool ok = false;
    // The version comes from the query here, not from a body; text that is not a number is refused
    // as a validation error.
    const qint64 version = request.queryValue(QStringLiteral("version")).toLongLong(&ok);
    if (!ok)
        return DemoAnswer::validation(
            {{QStringLiteral("version"), QStringLiteral("Bitte sende die Version mit, "
                                                        "auf der die Änderung beruht.")}});
    if (version != stored->value(QStringLiteral("version")).toInteger())
        return staleSeriesAnswer();
    // Archiving again with the current version succeeds and changes nothing. With the version from
    // before the first archiving it is a conflict, because that raised the number.
    if (!seriesText(*stored, "deletedAt").isEmpty())
        return DemoAnswer::noContent();
    QJsonObject series = *stored;
    const QString now = DemoStore::timestamp(store.now());
    // The record is kept and only marked: deletedAt hides it from the list and blocks changes, and
    // the cleared run date leaves the scheduler nothing to do. It can still be read by its id, as
    // can the invoices it wrote.
    series.insert(QStringLiteral("deletedAt"), now);
    series.insert(QStringLiteral("active"), false);
    series.insert(QStringLiteral("nextRunDate"), QJsonValue(QJsonValue::Null));
    series.insert(QStringLiteral("version"), version + 1);
    series.insert(QStringLiteral("updatedAt"), now);
    store.recurringInvoices.replace(request.idParam(), series);
    return DemoAnswer::noContent();
}

} // namespace

namespace DemoRecurring {

QJsonObject invoiceForRun(DemoStore &store, const QJsonObject &series, const QDate &runDate, bool send)
{
    // The full name is needed: an unqualified call would find this function itself and recurse
    // without end. The same holds for firstRunFrom below.
    return torvana::demo::invoiceForRun(store, series, runDate, send);
}

// All run dates from the start up to and including `until`, with no regard to which have already
// been written. Each search begins a day after the last hit, and the list stops at 5000 dates.
QList<QDate> runDatesUntil(const QJsonObject &series, const QDate &until)
{
    QList<QDate> dates;
    std::optional<QDate> next = torvana::demo::firstRunFrom(series, seriesDate(series, "startDate"));
    while (next && *next <= until && dates.size() < 5000) {
        dates.append(*next);
        next = torvana::demo::firstRunFrom(series, next->addDays(1));
    }
    return dates;
}

// Same search for callers outside, with an invalid QDate in place of the empty optional when no
// run is left.
QDate firstRunFrom(const QJsonObject &series, const QDate &from)
{
    return torvana::demo::firstRunFrom(series, from).value_or(QDate());
}

} // namespace DemoRecurring

void registerRecurringRoutes(DemoService &service)
{
    // The handlers and the clock work hold this reference, so the store has to outlive the
    // service's use of them.
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    // The only caller of runDueSeries: reading or changing a series through a route does not write
    // invoices by itself.
    service.addClockWork([&store] { runDueSeries(store); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/recurring-invoices"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listSeries(store, request); });
    // The create route is registered with the idempotency key and the two PUT routes with the
    // version. DELETE passes neither, and archiveSeries reads the version from the query itself.
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/recurring-invoices"), Access::signedIn,
        [&store](const DemoRequest &request) { return createSeries(store, request); },
        DemoService::idempotencyKey);
    service.route(QStringLiteral("GET"), QStringLiteral("/api/recurring-invoices/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return oneSeries(store, request); });
    service.route(
        QStringLiteral("PUT"), QStringLiteral("/api/recurring-invoices/:id"), Access::signedIn,
        [&store](const DemoRequest &request) { return updateSeries(store, request); }, DemoService::version);
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/recurring-invoices/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return archiveSeries(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/recurring-invoices/:id/invoices"),
                  Access::signedIn,
                  [&store](const DemoRequest &request) { return seriesInvoices(store, request); });
    service.route(
        QStringLiteral("PUT"), QStringLiteral("/api/recurring-invoices/:id/active"), Access::signedIn,
        [&store](const DemoRequest &request) { return setSeriesActive(store, request); },
        DemoService::version);
}

} // namespace torvana::demo
