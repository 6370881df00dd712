/*
 * Answers two signed-in GET requests with downloads built in memory: a ZIP of one year's invoices
 * as PDFs, and customers as vCards. Both handlers first let exportCompanies turn the query into a
 * list of companies or a refusal, then walk the store company by company. The ZIP path gathers
 * named PDFs in a list and packs them in a second step, so a year without invoices is answered
 * before libzip is touched. The vCard path simply joins the text of the cards.
 */
#include "demo/demo_pdf.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <zip.h>

#include <sys/stat.h>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// The companies an export covers: the one asked for (when the user may see it), else all of
// the user's companies. Answers nothing and sets the refusal when the request is refused.
std::optional<QList<qint64>> exportCompanies(DemoStore &store, const DemoRequest &request,
                                             std::optional<DemoAnswer> &refusal)
{
    const QString text = request.queryValue(QStringLiteral("companyId")).trimmed();
    // A blank parameter counts as missing. An unknown user gets an empty list, not a refusal, so
    // the callers go on with no companies.
    if (text.isEmpty()) {
        const DemoUser *user = store.user(request.userId);
        return user ? user->companyIds : QList<qint64>();
    }
    bool ok = false;
    const qint64 companyId = text.toLongLong(&ok);
    // Text that is no number, or overflows 64 bits, leaves ok false; 0 and negative numbers do
    // parse, so they need the second test.
    if (!ok || companyId < 1) {
        refusal = DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Bitte gib ein gültiges Unternehmen an.")}});
        return std::nullopt;
    }
    if (!store.hasCompanyAccess(request.userId, companyId)) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return QList<qint64>{companyId};
}

// An archive entry's name: no path separators, no leading dots, unique within the archive.
QString exportEntryName(const QString &number, qint64 id, QSet<QString> &taken)
{
    QString base = number;
    // Each character outside the set becomes one underscore, so RE/2024/7 ends up as
    // RE_2024_7.pdf. Stripping the leading dots can leave nothing, as with "..", and then the id
    // supplies the name.
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("rechnung-%1").arg(id);
    QString name = base + QStringLiteral(".pdf");
    // Counting starts at 2: a second RE-1 becomes RE-1-2.pdf, a third RE-1-3.pdf. The caller keeps
    // one set for the whole archive, since two companies may use the same number.
    for (int n = 2; taken.contains(name); ++n)
        name = base + QStringLiteral("-%1.pdf").arg(n);
    taken.insert(name);
    return name;
}

struct DemoZipEntry
{
    QString name;
    QByteArray bytes;
};

// A ZIP archive in memory, or nothing when libzip fails.
std::optional<QByteArray> exportZip(const QList<DemoZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        return std::nullopt;
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        // A failed open leaves the source with the caller, hence the free.
        zip_source_free(target);
        return std::nullopt;
    }
    // The opened archive owns the source and zip_close releases it. This extra reference keeps the
    // buffer alive for reading back, and is why each later exit frees target itself.
    zip_source_keep(target);
    for (const DemoZipEntry &entry : entries) {
        // The final 0 tells libzip not to free the bytes, and it does not copy them either. They
        // are read during zip_close, so entries must stay unchanged until then.
        zip_source_t *data =
            zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes over data only when it succeeds, so a failed add frees it here.
        // Discarding the archive drops its reference to target, and the free after it drops the
        // kept one.
        if (index < 0) {
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            zip_source_free(target);
            return std::nullopt;
        }
        // Unix permissions sit in the upper 16 bits of the attributes, hence the shift: a regular
        // file with mode 0644.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0644) << 16);
    }
    // The entries are compressed and written here. A failed close leaves the archive open, so it
    // still has to be discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }
    QByteArray bytes;
    if (zip_source_open(target) == 0) {
        char chunk[64 * 1024];
        for (;;) {
            const zip_int64_t read = zip_source_read(target, chunk, sizeof chunk);
            if (read <= 0)
                break;
            bytes.append(chunk, qsizetype(read));
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    return bytes;
}

DemoAnswer invoiceYearArchive(DemoStore &store, const DemoRequest &request)
{
    const QString yearText = request.queryValue(QStringLiteral("year")).trimmed();
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // toInt alone would also take "+2024" or "02024". The pattern insists on four digits, and the
    // range then bounds the year.
    const int year = yearText.toInt();
    if (!fourDigits.match(yearText).hasMatch() || year < 2000 || year > 2100)
        return DemoAnswer::validation(
            {{QStringLiteral("year"), QStringLiteral("Bitte gib ein Jahr zwischen 2000 und 2100 an.")}});
    std::optional<DemoAnswer> refusal;
    const std::optional<QList<qint64>> companies = exportCompanies(store, request, refusal);
    if (!companies)
        return *refusal;
    QList<DemoZipEntry> entries;
    QSet<QString> taken;
    for (qint64 companyId : *companies) {
        for (const QJsonObject &invoice : store.invoices.ofCompany(companyId)) {
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT"))
                continue;
            // The first ten characters are the date part, so 2024-03-05T10:00:00 parses too. An
            // invalid date has year 0, which can't equal a year that passed the range check, so
            // such an invoice is left out.
            const QDate date = QDate::fromString(
                invoice.value(QStringLiteral("invoiceDate")).toString().left(10), Qt::ISODate);
            if (date.year() != year)
                continue;
            const QString number = invoice.value(QStringLiteral("invoiceNumber")).toString();
            const qint64 id = invoice.value(QStringLiteral("id")).toInteger();
            const QByteArray pdf = demoPdf(
                {QStringLiteral("Torvana Demo"), QStringLiteral("Rechnung ") + number,
                 invoice.value(QStringLiteral("customerName")).toString(), date.toString(Qt::ISODate)});
            entries.append({exportEntryName(number, id, taken), pdf});
        }
    }
    if (entries.isEmpty())
        return DemoAnswer::notFound(
            QStringLiteral("Für %1 gibt es keine Rechnungen zum Exportieren.").arg(year));
    const std::optional<QByteArray> zip = exportZip(entries);
    if (!zip)
        return DemoAnswer::error(500, QStringLiteral("Das Archiv konnte nicht erstellt werden."),
                                 QStringLiteral("INTERNAL_ERROR"));
    DemoAnswer answer;
    answer.body = *zip;
    answer.contentType = "application/zip";
    return answer;
}

// vCard 3.0 text: backslash, comma, semicolon and line breaks escaped.
QString vcardText(const QJsonValue &value)
{
    QString text = value.isString() ? value.toString() : QString();
    // Backslashes must go first, or this step would double those added by the replacements below.
    // "A,B;C" becomes "A\,B\;C". Values that aren't strings have already become empty text.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(','), QStringLiteral("\\,"));
    text.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

QString customerVcard(const QJsonObject &customer)
{
    const auto field = [&customer](const char *key) { return vcardText(customer.value(QLatin1String(key))); };
    QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0")};
    const QString business = field("businessName");
    lines.append(QStringLiteral("FN:") + field("displayName"));
    // The parts are family name, given name, additional names (left empty), prefix and suffix. A
    // business name takes the family name's place: "Muster GmbH" without other names gives
    // "N:Muster GmbH;;;;". One arg call fills the places in a single pass, so a "%2" inside a
    // value stays as it is.
    lines.append(QStringLiteral("N:%1;%2;;%3;%4")
                     .arg(business.isEmpty() ? field("lastName") : business, field("firstName"),
                          field("titlePrefix"), field("titleSuffix")));
    if (!business.isEmpty())
        lines.append(QStringLiteral("ORG:") + business);
    if (!field("email").isEmpty())
        lines.append(QStringLiteral("EMAIL;TYPE=INTERNET:") + field("email"));
    if (!field("phone").isEmpty())
        lines.append(QStringLiteral("TEL;TYPE=WORK:") + field("phone"));
    // The two empty leading parts are the post office box and the extended address. The city
    // decides whether there is an address line at all.
    if (!field("city").isEmpty())
        lines.append(QStringLiteral("ADR;TYPE=WORK:;;%1;%2;%3;%4;%5")
                         .arg(field("addressLine"), field("city"), field("federalState"), field("postalCode"),
                              field("country")));
    lines.append(
        QStringLiteral("UID:torvana-customer-%1").arg(customer.value(QStringLiteral("id")).toInteger()));
    lines.append(QStringLiteral("END:VCARD"));
    // vCard lines end in CRLF, the last one included, so customerVcards can join cards without a
    // separator.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

DemoAnswer customerVcards(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QList<qint64>> companies = exportCompanies(store, request, refusal);
    if (!companies)
        return *refusal;
    QString text;
    for (qint64 companyId : *companies) {
        for (const QJsonObject &customer : store.customers.ofCompany(companyId))
            text += customerVcard(customer);
    }
    DemoAnswer answer;
    answer.body = text.toUtf8();
    answer.contentType = "text/vcard; charset=utf-8";
    return answer;
}

} // namespace

void registerExportRoutes(DemoService &service)
{
    // The handlers capture this reference, so the store must outlive the registered routes.
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/export/year"), Access::signedIn,
                  [&store](const DemoRequest &request) { return invoiceYearArchive(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/customers/export/vcf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return customerVcards(store, request); });
}

} // namespace torvana::demo
