/*
 * Serves the invoice layouts of companies: listing, saving, deleting, selecting and previewing
 * their own JRXML templates, and handing out the built-in one. Handlers that work for a company
 * named in the request pass through `companyOf`, which settles access before anything is read or
 * changed. Templates live in `store.designTemplates`, while the choice of layout is kept on the
 * company record, so selecting and deleting write to `store.companies`. Saving and previewing
 * share the checks in `jrxmlProblem`. `registerDesignerRoutes` binds the handlers to their paths,
 * for signed-in users only.
 */
#include "demo/demo_pdf.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace torvana::demo {

namespace {

// Counted per company, and tested only when a template is created. The refusal text in
// `saveTemplate` spells the number out, so both have to change together.
constexpr int kMaxTemplates = 3;
// 500 × 1024 bytes, the "500 KB" named in the message of `jrxmlProblem`.
constexpr qint64 kMaxJrxmlBytes = 512000;
// The one key accepted for a system template, both when selecting and when fetching the source; it
// is also the value stored on the company as "invoiceTemplate".
const QString kBuiltInKey = QStringLiteral("MINIMAL_MODERN");
const QString kBuiltInName = QStringLiteral("Minimal Modern");

// The service's own layout, as its source endpoint hands it out.
const char kBuiltInSource[] = R"jrxml(<?xml version="1.0" encoding="UTF-8"?>
<jasperReport
    xmlns="http://jasperreports.sourceforge.net/jasperreports"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://jasperreports.sourceforge.net/jasperreports http://jasperreports.sourceforge.net/xsd/jasperreport.xsd"
    name="minimal_modern"
    language="java"
    pageWidth="595"
    pageHeight="842"
    columnWidth="515"
    leftMargin="40"
    rightMargin="40"
    topMargin="36"
    bottomMargin="36">
    <parameter name="companyName" class="java.lang.String"/>
    <parameter name="invoiceNumber" class="java.lang.String"/>
    <parameter name="invoiceDate" class="java.lang.String"/>
    <parameter name="customerName" class="java.lang.String"/>
    <parameter name="totalGross" class="java.lang.String"/>
    <title>
        <band height="120">
            <rectangle>
                <reportElement x="0" y="0" width="515" height="56" backcolor="#1463FF" mode="Opaque"/>
                <graphicElement>
                    <pen lineWidth="0"/>
                </graphicElement>
            </rectangle>
            <textField>
                <reportElement x="16" y="12" width="300" height="32" forecolor="#FFFFFF"/>
                <textElement>
                    <font size="18" isBold="true"/>
                </textElement>
                <textFieldExpression><![CDATA[$P{companyName}]]></textFieldExpression>
            </textField>
            <textField>
                <reportElement x="330" y="16" width="170" height="24" forecolor="#FFFFFF"/>
                <textElement textAlignment="Right">
                    <font size="14"/>
                </textElement>
                <textFieldExpression><![CDATA["Rechnung " + $P{invoiceNumber}]]></textFieldExpression>
            </textField>
            <textField>
                <reportElement x="0" y="72" width="300" height="20"/>
                <textFieldExpression><![CDATA[$P{customerName}]]></textFieldExpression>
            </textField>
            <textField>
                <reportElement x="315" y="72" width="200" height="20"/>
                <textElement textAlignment="Right"/>
                <textFieldExpression><![CDATA[$P{invoiceDate}]]></textFieldExpression>
            </textField>
        </band>
    </title>
    <summary>
        <band height="60">
            <textField>
                <reportElement x="265" y="8" width="250" height="24"/>
                <textElement textAlignment="Right">
                    <font size="14" isBold="true"/>
                </textElement>
                <textFieldExpression><![CDATA["Gesamt: " + $P{totalGross}]]></textFieldExpression>
            </textField>
            <staticText>
                <reportElement x="0" y="36" width="515" height="20" forecolor="#5D6985"/>
                <text><![CDATA[Bitte überweise den Betrag innerhalb der Zahlungsfrist.]]></text>
            </staticText>
        </band>
    </summary>
</jasperReport>
)jrxml";

// The service's checks of a template's JRXML: the message of the first that fails.
std::optional<QString> jrxmlProblem(const QString &jrxml)
{
    // Callers trim the text first, so input of nothing but spaces ends here as well.
    if (jrxml.isEmpty())
        return QStringLiteral("Bitte gib XML im Jasper-Reports-Format ein.");
    // Measured in UTF-8 bytes, not characters: an "ü" counts as two. Exactly 512000 bytes still
    // pass.
    if (jrxml.toUtf8().size() > kMaxJrxmlBytes)
        return QStringLiteral("Die XML-Vorlage ist zu groß. Maximal 500 KB sind erlaubt.");
    // The searches below run on a lower-case copy, so any spelling such as "<!DocType" is found.
    // They look at plain text without parsing it, so a template that merely mentions "xinclude" in
    // a label or comment is refused too.
    const QString lower = jrxml.toLower();
    if (lower.contains(QLatin1String("<!doctype")) || lower.contains(QLatin1String("<!entity")))
        return QStringLiteral("DOCTYPE und ENTITY sind nicht erlaubt.");
    if (lower.contains(QLatin1String("xinclude")) || lower.contains(QLatin1String("<xi:include")))
        return QStringLiteral("XInclude ist nicht erlaubt.");
    // Matched against the original text, because XML names are case-sensitive. A namespace prefix
    // as in "<jr:jasperReport " is accepted, and the character after the name keeps
    // "<jasperReportX" from matching.
    static const QRegularExpression root(QStringLiteral("<(?:\\w+:)?jasperReport[\\s>]"));
    if (!root.match(jrxml).hasMatch())
        return QStringLiteral("Die Vorlage muss ein jasperReport-Dokument sein.");
    return std::nullopt;
}

// Takes the name attribute from the opening jasperReport tag; the built-in source would give
// "minimal_modern". `[^>]*` keeps the search inside that tag, so the names of parameters further
// down are not picked up, and it also spans line breaks between attributes. Without a
// double-quoted name the result is "Vorlage".
QString reportName(const QString &jrxml)
{
    static const QRegularExpression name(QStringLiteral("<(?:\\w+:)?jasperReport[^>]*\\sname=\"([^\"]*)\""));
    const QRegularExpressionMatch match = name.match(jrxml);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("Vorlage");
}

QString companyName(DemoStore &store, qint64 companyId)
{
    return store.companies.value(companyId).value(QStringLiteral("name")).toString();
}

// The template as the service lists it, with whether it is the company's layout.
QJsonObject described(DemoStore &store, QJsonObject record)
{
    // Both added fields are worked out from the company at the time of the answer and are not
    // stored with the template. Renaming the company or selecting another layout therefore shows
    // at once, with no template to update.
    const qint64 companyId = record.value(QStringLiteral("companyId")).toInteger();
    const QJsonObject company = store.companies.value(companyId);
    record.insert(QStringLiteral("companyName"), company.value(QStringLiteral("name")));
    record.insert(QStringLiteral("active"),
                  company.value(QStringLiteral("customInvoiceTemplateId")).toInteger() ==
                      record.value(QStringLiteral("id")).toInteger());
    return record;
}

// The company's templates, or the refusal when the caller may not see them.
std::optional<qint64> companyOf(DemoStore &store, const DemoRequest &request,
                                std::optional<DemoAnswer> &refusal, const QJsonObject *body = nullptr)
{
    // With a `body` the id must be a JSON number, since the string "5" reads as 0; without one it
    // comes from the query text, where anything that is not a number also becomes 0. The check
    // below turns both into a validation answer. Whenever no id is returned, `refusal` has been
    // filled, which is why callers dereference it without testing.
    const qint64 companyId = body ? body->value(QStringLiteral("companyId")).toInteger(0)
                                  : request.queryValue(QStringLiteral("companyId")).toLongLong();
    if (companyId < 1) {
        refusal = DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Bitte gib ein Unternehmen an.")}});
        return std::nullopt;
    }
    if (!store.hasCompanyAccess(request.userId, companyId)) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return companyId;
}

DemoAnswer listTemplates(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = companyOf(store, request, refusal);
    if (!companyId)
        return *refusal;
    QJsonArray templates;
    for (const QJsonObject &record : store.designTemplates.ofCompany(*companyId))
        templates.append(described(store, record));
    return DemoAnswer::json(templates);
}

// Creates a template when `id` is 0 and otherwise updates that one. The checks run in a fixed
// order: body, company access, the template itself or the limit, then the fields. Nothing is
// written until they have passed, so a refused request leaves the store as it was.
DemoAnswer saveTemplate(DemoStore &store, const DemoRequest &request, qint64 id)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = companyOf(store, request, refusal, &*body);
    if (!companyId)
        return *refusal;
    QJsonObject record;
    if (id != 0) {
        // Access is tested again for the template's own company, because the company in the body
        // may be a different one. A missing template and one of a company out of the user's reach
        // get the same answer, so the reply does not reveal which ids exist.
        record = store.designTemplates.value(id);
        if (record.isEmpty() ||
            !store.hasCompanyAccess(request.userId, record.value(QStringLiteral("companyId")).toInteger()))
            return DemoAnswer::notFound(QStringLiteral("Die Vorlage wurde nicht gefunden."));
    } else if (store.designTemplates.ofCompany(*companyId).size() >= kMaxTemplates) {
        // Reached only when creating: a company with three templates cannot add a fourth but can
        // still edit the three.
        return DemoAnswer::refused(QStringLiteral("Es sind bereits drei eigene Vorlagen gespeichert."),
                                   QStringLiteral("TEMPLATE_LIMIT_REACHED"));
    }
    const QString name = body->value(QStringLiteral("name")).toString().trimmed();
    const QString jrxml = body->value(QStringLiteral("jrxmlContent")).toString().trimmed();
    // Problems are collected instead of returned one by one, so an empty name and a faulty layout
    // are reported in the same answer.
    QMap<QString, QString> fields;
    if (name.isEmpty())
        fields.insert(QStringLiteral("name"), QStringLiteral("Bitte gib einen Vorlagennamen ein."));
    if (const std::optional<QString> problem = jrxmlProblem(jrxml))
        fields.insert(QStringLiteral("jrxmlContent"), *problem);
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);

    // Taken once, so a new template has equal "createdAt" and "updatedAt".
    const QString now = DemoStore::timestamp(store.now());
    if (id == 0)
        record.insert(QStringLiteral("createdAt"), now);
    // An update keeps the template with its company; the "companyId" in the body serves only the
    // access check and cannot move a template elsewhere.
    record.insert(QStringLiteral("companyId"),
                  id != 0 ? record.value(QStringLiteral("companyId")).toInteger() : *companyId);
    record.insert(QStringLiteral("name"), name);
    // Stored as received. If the body has no description, inserting the undefined value removes
    // the key, so an update that omits it clears the old text.
    record.insert(QStringLiteral("description"), body->value(QStringLiteral("description")));
    record.insert(QStringLiteral("jrxmlContent"), jrxml);
    record.insert(QStringLiteral("updatedAt"), now);
    if (id == 0) {
        // Read back from the store because `described` needs the record's "id", which the record
        // built here does not have before the insert.
        id = store.designTemplates.insert(record);
        return DemoAnswer::json(described(store, store.designTemplates.value(id)), 201);
    }
    // The record began as a copy of the stored one, so fields not set above, such as "createdAt",
    // survive the replacement.
    store.designTemplates.replace(id, record);
    return DemoAnswer::json(described(store, record));
}

// Takes no company from the request: the template's own record says whose it is, and access is
// judged by that. As in `saveTemplate`, missing and inaccessible templates are answered alike.
DemoAnswer deleteTemplate(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    const QJsonObject record = store.designTemplates.value(id);
    const qint64 companyId = record.value(QStringLiteral("companyId")).toInteger();
    if (record.isEmpty() || !store.hasCompanyAccess(request.userId, companyId))
        return DemoAnswer::notFound(QStringLiteral("Die Vorlage wurde nicht gefunden."));
    store.designTemplates.remove(id);
    // The company falls back to its built-in layout when its own one goes.
    QJsonObject company = store.companies.value(companyId);
    // Deleting a template that is not the selected one leaves the company record untouched.
    if (company.value(QStringLiteral("customInvoiceTemplateId")).toInteger() == id) {
        // Id and name were set together by `selectTemplate` and have to go together, or the
        // company would still name a layout that is gone.
        company.remove(QStringLiteral("customInvoiceTemplateId"));
        company.remove(QStringLiteral("customInvoiceTemplateName"));
        store.companies.replace(companyId, company);
    }
    return DemoAnswer::noContent();
}

// Switches a company between the built-in layout and one of its own. The changes are made on a
// copy that is written back only at the end, so a refusal on the way leaves the stored company as
// it was.
DemoAnswer selectTemplate(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = companyOf(store, request, refusal, &*body);
    if (!companyId)
        return *refusal;
    QJsonObject company = store.companies.value(*companyId);
    const QString mode = body->value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("BUILT_IN")) {
        if (body->value(QStringLiteral("builtInTemplate")).toString() != kBuiltInKey)
            return DemoAnswer::validation(
                {{QStringLiteral("builtInTemplate"), QStringLiteral("Diese Systemvorlage gibt es nicht.")}});
        company.insert(QStringLiteral("invoiceTemplate"), kBuiltInKey);
        company.insert(QStringLiteral("invoiceTemplateName"), kBuiltInName);
        // Dropping the id is what ends the old choice: `described` compares against it to mark a
        // template as active.
        company.remove(QStringLiteral("customInvoiceTemplateId"));
        company.remove(QStringLiteral("customInvoiceTemplateName"));
    } else if (mode == QLatin1String("CUSTOM")) {
        const qint64 id = body->value(QStringLiteral("customTemplateId")).toInteger(0);
        const QJsonObject record = store.designTemplates.value(id);
        // The template has to belong to this very company; access to its owner is not enough. A
        // user with companies 1 and 2 cannot give company 1 a template of company 2.
        if (record.isEmpty() || record.value(QStringLiteral("companyId")).toInteger() != *companyId)
            return DemoAnswer::notFound(QStringLiteral("Die Vorlage wurde nicht gefunden."));
        // "invoiceTemplate" stays as it is, so the company still has a built-in layout to return
        // to when `deleteTemplate` removes these two fields.
        company.insert(QStringLiteral("customInvoiceTemplateId"), id);
        company.insert(QStringLiteral("customInvoiceTemplateName"), record.value(QStringLiteral("name")));
    } else {
        return DemoAnswer::validation({{QStringLiteral("mode"), QStringLiteral("Unbekannter Modus.")}});
    }
    store.companies.replace(*companyId, company);
    return DemoAnswer::noContent();
}

// Needs neither store nor company, as the source is the same for every user. The key comes from
// the ":key" part of the path and must match exactly, including case.
DemoAnswer builtInSource(const DemoRequest &request)
{
    if (request.params.value(QStringLiteral("key")) != kBuiltInKey)
        return DemoAnswer::notFound(QStringLiteral("Die Systemvorlage wurde nicht gefunden."));
    return DemoAnswer::json(QJsonObject{{QStringLiteral("key"), kBuiltInKey},
                                        {QStringLiteral("displayName"), kBuiltInName},
                                        {QStringLiteral("jrxmlContent"), QString::fromUtf8(kBuiltInSource)}});
}

// A one-page PDF that shows what the template would print for a sample invoice.
DemoAnswer previewTemplate(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = companyOf(store, request, refusal, &*body);
    if (!companyId)
        return *refusal;
    // Trimmed and checked just as in `saveTemplate`, so a layout refused here would be refused on
    // saving for the same reason. Nothing is stored.
    const QString jrxml = body->value(QStringLiteral("jrxmlContent")).toString().trimmed();
    if (const std::optional<QString> problem = jrxmlProblem(jrxml))
        return DemoAnswer::validation({{QStringLiteral("jrxmlContent"), *problem}});
    // The report name is the one thing the PDF takes from the template. The layout is not
    // rendered: company name and date come from the store, and the remaining lines are fixed
    // sample text.
    const QString name = reportName(jrxml);
    const QByteArray pdf =
        demoPdf({companyName(store, *companyId), QStringLiteral("Rechnung RE-2026-0001"),
                 QStringLiteral("Kunde: Muster GmbH"),
                 QStringLiteral("Datum: ") + store.today().toString(QStringLiteral("dd.MM.yyyy")),
                 QStringLiteral("Summe: 1.440,00 EUR"), QString(),
                 QStringLiteral("Vorschau der Vorlage \"%1\"").arg(name)});
    // The PDF travels inside the JSON as a base64 data URL, so it needs no second request and no
    // stored file. Base64 is plain ASCII, which makes the Latin-1 conversion exact.
    return DemoAnswer::json(
        QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Vorschau ") + name},
                    {QStringLiteral("pdfDataUrl"),
                     QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64())}});
}

} // namespace

void registerDesignerRoutes(DemoService &service)
{
    // The handlers capture this reference and so refer to the service's own store, not to a local
    // copy. That store has to exist for as long as the routes can be called.
    DemoStore &store = service.store();
    const QString base = QStringLiteral("/api/invoice-design-templates");
    const auto signedIn = DemoService::Access::signedIn;
    service.route(QStringLiteral("GET"), base, signedIn,
                  [&store](const DemoRequest &request) { return listTemplates(store, request); });
    service.route(QStringLiteral("POST"), base, signedIn,
                  [&store](const DemoRequest &request) { return saveTemplate(store, request, 0); });
    // "/selection" and "/preview" cannot be mistaken for an id, because the "/:id" routes below
    // answer only PUT and DELETE.
    service.route(QStringLiteral("POST"), base + QStringLiteral("/selection"), signedIn,
                  [&store](const DemoRequest &request) { return selectTemplate(store, request); });
    service.route(QStringLiteral("POST"), base + QStringLiteral("/preview"), signedIn,
                  [&store](const DemoRequest &request) { return previewTemplate(store, request); });
    service.route(QStringLiteral("GET"), base + QStringLiteral("/built-in/:key/source"), signedIn,
                  [](const DemoRequest &request) { return builtInSource(request); });
    service.route(QStringLiteral("PUT"), base + QStringLiteral("/:id"), signedIn,
                  [&store](const DemoRequest &request) {
                      // An id below 1 must be stopped here: `saveTemplate` takes 0 to mean a new
                      // template, so a PUT with such an id would otherwise create one.
                      const qint64 id = request.idParam();
                      if (id < 1)
                          return DemoAnswer::notFound(QStringLiteral("Die Vorlage wurde nicht gefunden."));
                      return saveTemplate(store, request, id);
                  });
    service.route(QStringLiteral("DELETE"), base + QStringLiteral("/:id"), signedIn,
                  [&store](const DemoRequest &request) { return deleteTemplate(store, request); });
}

} // namespace torvana::demo
