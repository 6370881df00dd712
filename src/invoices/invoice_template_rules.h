#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// A company keeps at most this many templates of its own.
inline constexpr int kMaxCustomInvoiceTemplates = 3;
// The most a template's JRXML may hold, in UTF-8 bytes after trimming.
inline constexpr qint64 kMaxJrxmlBytes = 512000;

// One of the service's own invoice layouts. The client knows them only by this list.
struct DesignerBuiltInTemplate
{
    QString value; // the service's key
    QString label;
    QString badge; // a short style word
    QString description;
};

const QList<DesignerBuiltInTemplate> &designerBuiltInTemplates();
// The label of a known built-in key; any other key comes back as it is.
QString builtInTemplateLabel(const QString &value);

// Nothing for acceptable JRXML, else the message of the first check that fails. The
// checks read the text only: it is never handed to an XML parser here, so nothing in it
// is resolved or loaded.
std::optional<QString> validateJrxml(const QString &text);
qint64 utf8ByteCount(const QString &text);
// "2,6 KB von 500,0 KB": the text's own size (untrimmed) and the limit.
QString jrxmlSizeText(qint64 bytes);

// Newest "updatedAt" first; a missing or unreadable date counts as 1 January 1900, so
// such templates come last. Equal dates keep their order.
QList<QJsonObject> sortTemplatesNewestFirst(QList<QJsonObject> templates);

// --- Which template is active; `company` is absent without a selected company ---

// The company's "customInvoiceTemplateId" when above 0, else the id of the first listed
// template marked active, else 0.
qint64 activeCustomTemplateId(const std::optional<QJsonObject> &company, const QList<QJsonObject> &templates);
bool isCustomTemplateActive(const QJsonObject &customTemplate, const std::optional<QJsonObject> &company,
                            const QList<QJsonObject> &templates);
// The company's "invoiceTemplate", else "MINIMAL_MODERN".
QString activeBuiltInTemplateValue(const std::optional<QJsonObject> &company);
bool isBuiltInTemplateActive(const DesignerBuiltInTemplate &builtIn,
                             const std::optional<QJsonObject> &company, const QList<QJsonObject> &templates);
QString activeTemplateName(const std::optional<QJsonObject> &company, const QList<QJsonObject> &templates);
std::optional<QJsonObject> templateById(const QList<QJsonObject> &templates, qint64 id);
bool canCreateTemplate(bool hasCompany, qsizetype templateCount);

// A template's "name", or the fallback when it has none (missing, null or blank).
QString templateNameOr(const QJsonObject &customTemplate, const QString &fallback);

// --- The template editor ---

// The editor's first field values: the template's own, else the given start values, else
// "Neue Vorlage", an empty description and the starter template. Only a missing or null
// value falls back, so an empty text stays empty.
struct TemplateEditorFields
{
    QString name;
    QString description;
    QString jrxml;
};

TemplateEditorFields templateEditorFields(const std::optional<QJsonObject> &customTemplate,
                                          const std::optional<QString> &initialName,
                                          const std::optional<QString> &initialDescription,
                                          const std::optional<QString> &initialJrxml);

// The message that blocks a preview or a save: a blank name, else the JRXML check.
std::optional<QString> templateDraftError(const QString &name, const QString &jrxml);

// The body of a create or update: trimmed texts, a blank description as null.
QJsonObject templateSaveBody(qint64 companyId, const QString &name, const QString &description,
                             const QString &jrxml);

// The template a save produced: the service's answer when it is a non-empty map, else
// the map built from what was sent under the id.
QJsonObject savedTemplateFrom(const QJsonValue &answer, qint64 id, const QString &name,
                              const QString &description, const QString &jrxml);

// A service timestamp in the local time zone, "dd.MM.yyyy HH:mm".
QString templateChangedAt(const QString &timestamp);

} // namespace torvana
