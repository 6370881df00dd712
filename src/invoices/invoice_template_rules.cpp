/*
 * Holds the rules for invoice templates apart from any widget: which JRXML is accepted, how
 * templates are ordered, which one is in use and under what name, and how editor fields and save
 * data are put together. The functions work on the JSON and text passed in and keep nothing
 * between calls except constants. The questions about the layout in use all rest on
 * activeCustomTemplateId, where a custom template takes precedence over a built-in one.
 */
#include "invoices/invoice_template_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"
#include "invoices/invoice_template_starter.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace torvana {

namespace {

// Serves both as the value of the listed built-in layout and as the default for a company that
// names none, so the default can be found in the list.
const QString kFallbackBuiltIn = QStringLiteral("MINIMAL_MODERN");

bool isPresent(const QJsonObject &map, const QString &key)
{
    return !isAbsent(map.value(key));
}

// Only a JSON true counts; a number or a string such as "true" does not.
bool isMarkedActive(const QJsonObject &customTemplate)
{
    const QJsonValue active = customTemplate.value(QStringLiteral("active"));
    return active.isBool() && active.toBool();
}

QDateTime updatedAt(const QJsonObject &customTemplate)
{
    // Stands in for a missing or unreadable date, so such entries sort behind those dated later
    // than 1900.
    static const QDateTime kUndated(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    const std::optional<QDateTime> parsed =
        parseIsoDate(asString(customTemplate.value(QStringLiteral("updatedAt"))).trimmed());
    return parsed && parsed->isValid() ? *parsed : kUndated;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<DesignerBuiltInTemplate> &designerBuiltInTemplates()
{
    static const QList<DesignerBuiltInTemplate> kTemplates{
        {kFallbackBuiltIn, QStringLiteral("Minimal Modern"), QStringLiteral("Minimal"),
         QStringLiteral("Blaues, modernes Layout mit markanter Kopfzeile und Zahlungshinweis.")},
    };
    return kTemplates;
}

QString builtInTemplateLabel(const QString &value)
{
    for (const DesignerBuiltInTemplate &entry : designerBuiltInTemplates()) {
        if (entry.value == value)
            return entry.label;
    }
    // A value not in the list is shown as it is rather than as an empty label.
    return value;
}

// Returns the first problem found, or nullopt when the text passes. The checks search the text
// without parsing it as XML, so a forbidden word is refused even inside a comment.
std::optional<QString> validateJrxml(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte gib XML im Jasper-Reports-Format ein.");
    // The limit applies to encoded bytes, not characters, and a text of exactly the limit passes.
    // The trimmed text is measured because templateSaveBody sends it trimmed.
    if (utf8ByteCount(trimmed) > kMaxJrxmlBytes)
        return QStringLiteral("Die XML-Vorlage ist zu groß. Maximal 500 KB sind erlaubt.");
    // Lowercasing lets the searches below catch any spelling such as "<!DocType". The root check
    // goes back to `trimmed`, since its pattern is case-sensitive.
    const QString lower = trimmed.toLower();
    if (lower.contains(QLatin1String("<!doctype")) || lower.contains(QLatin1String("<!entity")))
        return QStringLiteral(
            "DOCTYPE und ENTITY sind nicht erlaubt, damit XML-Bombs und externe Entitäten blockiert werden.");
    // An include element may carry any prefix, or none under a default namespace; what
    // makes it XInclude is its namespace name, so that is refused wherever it stands.
    if (lower.contains(QLatin1String("<xi:include")) || lower.contains(QLatin1String("<xinclude:include")) ||
        lower.contains(QLatin1String("www.w3.org/2001/xinclude")))
        return QStringLiteral("XInclude ist in Rechnungsvorlagen nicht erlaubt.");
    // Allows a namespace prefix, as in "<jr:jasperReport ", and an XML declaration or comments
    // before the element. The final character class keeps longer names such as "jasperReportX"
    // from matching.
    static const QRegularExpression kRoot(QStringLiteral("<(?:\\w+:)?jasperReport[\\s>]"));
    if (!kRoot.match(trimmed).hasMatch())
        return QStringLiteral("Die Vorlage muss ein jasperReport-Dokument sein.");
    return std::nullopt;
}

// Adds up the UTF-8 length of each UTF-16 unit or surrogate pair. For "aä€" that is 1 + 2 + 3 = 6
// bytes, and a character stored as a surrogate pair adds 4.
qint64 utf8ByteCount(const QString &text)
{
    // Counted without building the encoded copy: the field may hold half a megabyte and
    // is measured on every keystroke.
    qint64 bytes = 0;
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            // A complete pair has to be tested before the lone surrogate case. The extra step of
            // `i` skips the low half, which would otherwise be counted again.
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate goes out as "?", as the encoder writes it.
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

QString jrxmlSizeText(qint64 bytes)
{
    return fileSizeLabel(bytes) + QStringLiteral(" von ") + fileSizeLabel(kMaxJrxmlBytes);
}

QList<QJsonObject> sortTemplatesNewestFirst(QList<QJsonObject> templates)
{
    // Pairs each template with its parsed date, so a date is parsed once and not again in every
    // comparison.
    QList<std::pair<QDateTime, QJsonObject>> dated;
    dated.reserve(templates.size());
    // The date is read before the entry is moved into the pair, as a braced list is evaluated from
    // left to right.
    for (QJsonObject &entry : templates)
        dated.append({updatedAt(entry), std::move(entry)});
    // The stable sort keeps templates with equal dates, including undated ones, in the order they
    // came in.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QJsonObject> sorted;
    sorted.reserve(dated.size());
    for (auto &entry : dated)
        sorted.append(std::move(entry.second));
    return sorted;
}

// The id set on the company wins, even when that template is not in the list. Otherwise the first
// entry marked active decides, and 0 means no custom template is in use.
qint64 activeCustomTemplateId(const std::optional<QJsonObject> &company, const QList<QJsonObject> &templates)
{
    if (company) {
        const qint64 chosen = asInt(company->value(QStringLiteral("customInvoiceTemplateId")));
        if (chosen > 0)
            return chosen;
    }
    for (const QJsonObject &entry : templates) {
        if (isMarkedActive(entry))
            return asInt(entry.value(QStringLiteral("id")));
    }
    return 0;
}

bool isCustomTemplateActive(const QJsonObject &customTemplate, const std::optional<QJsonObject> &company,
                            const QList<QJsonObject> &templates)
{
    const qint64 active = activeCustomTemplateId(company, templates);
    // Without the check for a positive id, an entry whose id reads as 0 would count as active
    // whenever no custom template is.
    return active > 0 && active == asInt(customTemplate.value(QStringLiteral("id")));
}

QString activeBuiltInTemplateValue(const std::optional<QJsonObject> &company)
{
    if (!company)
        return kFallbackBuiltIn;
    return asString(company->value(QStringLiteral("invoiceTemplate")), kFallbackBuiltIn);
}

// A custom template switches off every built-in one: with custom id 7 on the company this is false
// for all of them, even if "invoiceTemplate" still names one.
bool isBuiltInTemplateActive(const DesignerBuiltInTemplate &builtIn,
                             const std::optional<QJsonObject> &company, const QList<QJsonObject> &templates)
{
    return activeCustomTemplateId(company, templates) == 0 &&
           builtIn.value == activeBuiltInTemplateValue(company);
}

// Looks for the most specific name first. Without a custom template that is the company's
// "invoiceTemplateName", then the built-in label. With one it is the name in the list, then the
// names stored on the company, then a general text.
QString activeTemplateName(const std::optional<QJsonObject> &company, const QList<QJsonObject> &templates)
{
    if (!company)
        return QStringLiteral("Kein Unternehmen");
    const QString builtInName = QStringLiteral("invoiceTemplateName");
    const qint64 active = activeCustomTemplateId(company, templates);
    if (active < 1) {
        if (isPresent(*company, builtInName))
            return asString(company->value(builtInName));
        return builtInTemplateLabel(activeBuiltInTemplateValue(company));
    }
    // The active id may come from the company alone, so the template can be missing from the list,
    // or listed without a name.
    if (const std::optional<QJsonObject> listed = templateById(templates, active)) {
        if (isPresent(*listed, QStringLiteral("name")))
            return asString(listed->value(QStringLiteral("name")));
    }
    for (const QString &key : {QStringLiteral("customInvoiceTemplateName"), builtInName}) {
        if (isPresent(*company, key))
            return asString(company->value(key));
    }
    return QStringLiteral("Eigene Vorlage");
}

// Returns a copy of the first entry with this id, so changing the result leaves the list as it
// was.
std::optional<QJsonObject> templateById(const QList<QJsonObject> &templates, qint64 id)
{
    for (const QJsonObject &entry : templates) {
        if (asInt(entry.value(QStringLiteral("id"))) == id)
            return entry;
    }
    return std::nullopt;
}

bool canCreateTemplate(bool hasCompany, qsizetype templateCount)
{
    // The comparison is strict, so a company already at the maximum cannot add another.
    return hasCompany && templateCount < kMaxCustomInvoiceTemplates;
}

QString templateNameOr(const QJsonObject &customTemplate, const QString &fallback)
{
    const QString name = asString(customTemplate.value(QStringLiteral("name")));
    // Trimming only decides whether the name is blank; a name that is used keeps its outer spaces.
    return name.trimmed().isEmpty() ? fallback : name;
}

// Each field is settled on its own: the template's value comes first, then the start value handed
// in, then a default. A new template is treated as an empty object, so it takes the same path.
TemplateEditorFields templateEditorFields(const std::optional<QJsonObject> &customTemplate,
                                          const std::optional<QString> &initialName,
                                          const std::optional<QString> &initialDescription,
                                          const std::optional<QString> &initialJrxml)
{
    const QJsonObject map = customTemplate.value_or(QJsonObject());
    TemplateEditorFields fields;
    fields.name =
        asString(map.value(QStringLiteral("name")), initialName.value_or(QStringLiteral("Neue Vorlage")));
    fields.description =
        asString(map.value(QStringLiteral("description")), initialDescription.value_or(QString()));
    fields.jrxml =
        asString(map.value(QStringLiteral("jrxmlContent")), initialJrxml.value_or(starterInvoiceTemplate()));
    return fields;
}

// The name is checked before the JRXML, so the user sees one problem at a time; nullopt means the
// draft can be sent.
std::optional<QString> templateDraftError(const QString &name, const QString &jrxml)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Bitte gib einen Vorlagennamen ein.");
    return validateJrxml(jrxml);
}

QJsonObject templateSaveBody(qint64 companyId, const QString &name, const QString &description,
                             const QString &jrxml)
{
    const QString shortDescription = description.trimmed();
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("name"), name.trimmed());
    // A description that is empty or only spaces is sent as JSON null, not as an empty string.
    body.insert(QStringLiteral("description"),
                shortDescription.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(shortDescription));
    body.insert(QStringLiteral("jrxmlContent"), jrxml.trimmed());
    return body;
}

// Prefers the service's answer and uses it unchanged. If that is empty or not an object, the
// result is built from the id and the submitted texts, trimmed as in templateSaveBody, though an
// empty description stays an empty string here.
QJsonObject savedTemplateFrom(const QJsonValue &answer, qint64 id, const QString &name,
                              const QString &description, const QString &jrxml)
{
    if (answer.isObject() && !answer.toObject().isEmpty())
        return answer.toObject();
    QJsonObject built;
    built.insert(QStringLiteral("id"), id);
    built.insert(QStringLiteral("name"), name.trimmed());
    built.insert(QStringLiteral("description"), description.trimmed());
    built.insert(QStringLiteral("jrxmlContent"), jrxml.trimmed());
    return built;
}

QString templateChangedAt(const QString &timestamp)
{
    return formatServiceDateTime(timestamp);
}

} // namespace torvana
