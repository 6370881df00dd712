/*
 * Turns the export page's raw input (typed text, scope strings and loaded JSON) into years,
 * company ids, counts, labels and file names. The scope string ties the functions together:
 * exportScopeOptions() writes "company:<id>" values, exportScopeCompanyId() reads them back, and
 * the id it gives fits the label and the file names, where no id means all companies. Unreadable
 * input is not reported but ends as an empty optional, a fallback name or a skipped entry.
 */
#include "tools/export_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace torvana {

namespace {

constexpr int kExportFirstYear = 2000;
constexpr int kExportLastYear = 2100;

// Both ends count: 2000 and 2100 pass, 1999 and 2101 do not. The typed year and the year chips
// share this check, so a chip cannot offer a year that exportArchiveYear() refuses.
bool exportYearInRange(int year)
{
    return year >= kExportFirstYear && year <= kExportLastYear;
}

std::optional<int> exportYearOfInvoice(const QJsonObject &invoice)
{
    const std::optional<QDateTime> date = parseIsoDate(text(invoice, "invoiceDate"));
    // An invoice without a readable date has no year, so it is not counted and adds no chip.
    if (!date || !date->isValid())
        return std::nullopt;
    return date->date().year();
}

// Ids arrive as numbers or as digit texts.
std::optional<qint64> exportCompanyIdOf(const QJsonObject &company)
{
    const QJsonValue id = company.value(QStringLiteral("id"));
    if (id.isDouble())
        return qint64(id.toDouble());
    // A missing id or one of another JSON type reads as an empty text here, which fails the
    // conversion and leaves the company without an id.
    bool ok = false;
    const qint64 parsed = id.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

QString exportCompanyName(const QJsonObject &company, const QString &fallback)
{
    const QJsonValue name = company.value(QStringLiteral("name"));
    if (name.isUndefined() || name.isNull())
        return fallback;
    // toString() gives an empty text for a JSON number, hence the detour through QVariant: a name
    // of 42 shows as "42".
    const QString shown = name.isString() ? name.toString() : name.toVariant().toString();
    return shown.isEmpty() ? fallback : shown;
}

} // namespace

std::optional<int> exportArchiveYear(const QString &text)
{
    // The pattern refuses signs that toInt() would take, such as "+2024"; toInt() still fails on
    // digits too large for an int.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int year = trimmed.toInt(&ok);
    if (!ok || !exportYearInRange(year))
        return std::nullopt;
    return year;
}

std::optional<qint64> exportScopeCompanyId(const QString &scope,
                                           const std::optional<qint64> &selectedCompanyId)
{
    if (scope == QLatin1String("selected"))
        return selectedCompanyId;
    // "company:7" gives 7, while "all", "company:" and "company:-7" do not match and give none.
    static const QRegularExpression companyScope(QStringLiteral("^company:([0-9]+)$"));
    const QRegularExpressionMatch match = companyScope.match(scope);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

int exportableInvoiceCount(const QList<QJsonObject> &invoices, const std::optional<int> &year)
{
    if (!year)
        return 0;
    return int(std::count_if(invoices.begin(), invoices.end(), [&year](const QJsonObject &invoice) {
        // Two optionals are compared: without the check for an empty year above, undated invoices
        // would equal it and be counted.
        return text(invoice, "status") != QLatin1String("DRAFT") && exportYearOfInvoice(invoice) == year;
    }));
}

QList<int> exportYearOptions(const QList<QJsonObject> &invoices, int currentYear)
{
    // The set drops repeated years and sorts downwards: with 2024 as the current year and an
    // invoice from 2019, the result is 2025, 2024, 2023, 2022, 2019.
    std::set<int, std::greater<>> years;
    for (int year = currentYear - 2; year <= currentYear + 1; ++year)
        years.insert(year);
    for (const QJsonObject &invoice : invoices) {
        if (const std::optional<int> year = exportYearOfInvoice(invoice))
            years.insert(*year);
    }
    QList<int> shown;
    for (int year : years) {
        if (exportYearInRange(year))
            shown.append(year);
    }
    return shown;
}

QString invoiceArchiveFileName(int year, const std::optional<qint64> &companyId)
{
    QString name = QStringLiteral("rechnungen-") + QString::number(year);
    if (companyId)
        name += QStringLiteral("-unternehmen-") + QString::number(*companyId);
    return name + QStringLiteral(".zip");
}

QString customerVcardFileName(const std::optional<qint64> &companyId)
{
    if (!companyId)
        return QStringLiteral("kunden.vcf");
    return QStringLiteral("kunden-unternehmen-") + QString::number(*companyId) + QStringLiteral(".vcf");
}

QString exportInvoiceCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Rechnung") : QString::number(count) + QStringLiteral(" Rechnungen");
}

QString exportCustomerCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Kunde") : QString::number(count) + QStringLiteral(" Kunden");
}

QList<ExportScopeOption> exportScopeOptions(const std::optional<qint64> &selectedCompanyId,
                                            const std::optional<QJsonObject> &selectedCompany,
                                            const QList<QJsonObject> &companies)
{
    QList<ExportScopeOption> options;
    options.append({QStringLiteral("all"), QStringLiteral("Alle Unternehmen"),
                    QStringLiteral("Daten aller deiner Unternehmen")});
    // Starting with the selected company keeps it from appearing twice: with 7 selected and a list
    // of 7, 9 and 9, only "company:9" is added below.
    QSet<qint64> listed;
    if (selectedCompanyId) {
        options.append({QStringLiteral("selected"),
                        selectedCompany ? exportCompanyName(*selectedCompany, QStringLiteral("Unternehmen"))
                                        : QStringLiteral("Unternehmen"),
                        QStringLiteral("Aktives Unternehmen")});
        listed.insert(*selectedCompanyId);
    }
    for (const QJsonObject &company : companies) {
        const std::optional<qint64> id = exportCompanyIdOf(company);
        if (!id || listed.contains(*id))
            continue;
        listed.insert(*id);
        options.append({QStringLiteral("company:") + QString::number(*id),
                        exportCompanyName(company, QStringLiteral("Unternehmen")), QString()});
    }
    return options;
}

QString exportScopeLabel(const std::optional<qint64> &scopeCompanyId, const QList<QJsonObject> &companies,
                         const std::optional<QJsonObject> &selectedCompany)
{
    if (!scopeCompanyId)
        return QStringLiteral("Alle Unternehmen");
    for (const QJsonObject &company : companies) {
        if (exportCompanyIdOf(company) == scopeCompanyId)
            return exportCompanyName(company, QStringLiteral("Ausgewähltes Unternehmen"));
    }
    if (selectedCompany)
        return exportCompanyName(*selectedCompany, QStringLiteral("Ausgewähltes Unternehmen"));
    return QStringLiteral("Ausgewähltes Unternehmen");
}

} // namespace torvana
