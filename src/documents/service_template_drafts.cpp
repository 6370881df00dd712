/*
 * Turns free-text invoice lines into proposals for new service templates and checks the edited
 * proposals before they are posted. buildServiceTemplateDrafts drops blank, covered and repeated
 * lines and gives the others a free code; validateServiceTemplateDrafts later compares the chosen,
 * unsaved drafts with the templates and with one another. Both rest on two normal forms, one for
 * codes and one for names, and a value must be brought into the right form before it is looked up
 * in a set or counted. Templates and drafts come in as arguments and results go out as new lists,
 * so no result is kept between calls.
 */
#include "documents/service_template_drafts.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/invoice_line_draft.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace torvana {

namespace {

// Text that does not parse as a decimal counts as 0, so the line still becomes a draft, and
// signatureOf sees an unreadable price as equal to a typed 0.
double priceOf(const QString &text)
{
    return parseDecimalInput(text).value_or(0);
}

// The set holds codes in normal form, so callers must normalize a code before they look it up.
// Templates without a code are left out.
QSet<QString> codesInUse(const QList<QJsonObject> &templates)
{
    QSet<QString> codes;
    for (const QJsonObject &entry : templates) {
        const QString code =
            normalizeServiceTemplateCode(asString(entry.value(QStringLiteral("serviceCode"))));
        if (!code.isEmpty())
            codes.insert(code);
    }
    return codes;
}

// The description may match a template's name or its code, so a line that just says "a3" is
// covered by the template with code A3. The caller has already dropped blank descriptions; one
// would equal a missing name here. An empty line code is not compared, since it would match any
// template that has no code.
bool coveredByTemplate(const QList<QJsonObject> &templates, const InvoiceLineDraft &line)
{
    const QString description = normalizeServiceTemplateCheckValue(line.descriptionController);
    const QString lineCode = normalizeServiceTemplateCheckValue(line.serviceCodeController);
    for (const QJsonObject &entry : templates) {
        const QString name =
            normalizeServiceTemplateCheckValue(asString(entry.value(QStringLiteral("name"))));
        const QString code =
            normalizeServiceTemplateCheckValue(asString(entry.value(QStringLiteral("serviceCode"))));
        if (name == description || code == description || (!lineCode.isEmpty() && lineCode == code))
            return true;
    }
    return false;
}

// Two lines with the same signature yield one draft. The price enters with two decimals, so 10 and
// 10.001 both read "10.00". The line's own service code is not part of it: lines that differ in
// nothing else still count as one.
QString signatureOf(const InvoiceLineDraft &line)
{
    return QStringList{normalizeServiceTemplateCheckValue(line.descriptionController),
                       normalizeServiceTemplateCheckValue(line.serviceDetailsController),
                       normalizeServiceTemplateCheckValue(line.customUnitNameController), line.unitType,
                       QString::number(priceOf(line.unitPriceController), 'f', 2)}
        .join(QLatin1Char('|'));
}

// Blank optional text goes out as JSON null and not as an empty string.
QJsonValue textOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

// The texts are trimmed copies and the price is already parsed, so later changes to the line do
// not reach the draft. selected and saved keep their defaults: a new draft starts out chosen and
// unsaved.
ServiceTemplateDraft ServiceTemplateDraft::fromLine(const InvoiceLineDraft &line, int lineNumber,
                                                    const QString &code)
{
    ServiceTemplateDraft draft;
    draft.lineNumber = lineNumber;
    draft.code = code;
    draft.name = line.descriptionController.trimmed();
    draft.description = line.serviceDetailsController.trimmed();
    draft.customUnitName = line.customUnitNameController.trimmed();
    draft.unitPrice = priceOf(line.unitPriceController);
    draft.unitType = line.unitType;
    return draft;
}

// Normalizes code and name once more, so the body does not depend on how the sheet's fields left
// them.
QJsonObject ServiceTemplateDraft::toRequest(qint64 companyId) const
{
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("serviceCode"), normalizeServiceTemplateCode(code));
    body.insert(QStringLiteral("name"), name.trimmed());
    body.insert(QStringLiteral("description"), textOrNull(description));
    body.insert(QStringLiteral("unitType"), unitType);
    // A custom unit name left over from another unit type must not be sent, so it counts with
    // CUSTOM alone.
    body.insert(QStringLiteral("customUnitName"), unitType == QStringLiteral("CUSTOM")
                                                      ? textOrNull(customUnitName)
                                                      : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("unitPrice"), unitPrice);
    return body;
}

// Drops blanks inside the text too: " a 1 2" becomes "A12".
QString normalizeServiceTemplateCode(const QString &text)
{
    QString code;
    for (const QChar c : text.toUpper()) {
        if (!c.isSpace())
            code.append(c);
    }
    return code;
}

// The text is normalized first, so "a 3" passes as A3, while A0, A03 and a bare A fail.
bool isServiceTemplateCodePattern(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^A[1-9]\\d*$"));
    return pattern.match(normalizeServiceTemplateCode(text)).hasMatch();
}

// For comparison only, not for display or storage: "  Web   Design " and "web design" become
// equal, but "webdesign" stays different.
QString normalizeServiceTemplateCheckValue(const QString &text)
{
    return text.toLower().simplified();
}

QList<ServiceTemplateDraft> buildServiceTemplateDrafts(const QList<QJsonObject> &templates,
                                                       const QList<InvoiceLineDraft> &lines)
{
    QSet<QString> codes = codesInUse(templates);
    QSet<QString> signatures;
    QList<ServiceTemplateDraft> drafts;
    int lineNumber = 0;
    for (const InvoiceLineDraft &line : lines) {
        ++lineNumber;
        if (normalizeServiceTemplateCheckValue(line.descriptionController).isEmpty())
            continue;
        if (coveredByTemplate(templates, line))
            continue;
        const QString signature = signatureOf(line);
        if (signatures.contains(signature))
            continue;
        signatures.insert(signature);
        // The search starts at 1 for each draft and so fills gaps. With A1 and A3 taken, the first
        // draft gets A2; as that code joins the set, the next one gets A4.
        int number = 1;
        while (codes.contains(QStringLiteral("A") + QString::number(number)))
            ++number;
        const QString code = QStringLiteral("A") + QString::number(number);
        codes.insert(code);
        drafts.append(ServiceTemplateDraft::fromLine(line, lineNumber, code));
    }
    return drafts;
}

// Works in two passes: the first counts codes and names over the active drafts, so that the second
// can mark both partners of a clash and not just the later one. The result has one entry per draft
// in the same order, which the sheet relies on when it reads errors by index.
QList<ServiceTemplateDraftErrors> validateServiceTemplateDrafts(const QList<QJsonObject> &templates,
                                                                const QList<ServiceTemplateDraft> &drafts)
{
    const QSet<QString> codes = codesInUse(templates);
    QSet<QString> names;
    for (const QJsonObject &entry : templates) {
        const QString name =
            normalizeServiceTemplateCheckValue(asString(entry.value(QStringLiteral("name"))));
        if (!name.isEmpty())
            names.insert(name);
    }
    QHash<QString, int> codeCounts;
    QHash<QString, int> nameCounts;
    for (const ServiceTemplateDraft &draft : drafts) {
        if (!draft.selected || draft.saved)
            continue;
        const QString code = normalizeServiceTemplateCode(draft.code);
        const QString name = normalizeServiceTemplateCheckValue(draft.name);
        if (!code.isEmpty())
            ++codeCounts[code];
        if (!name.isEmpty())
            ++nameCounts[name];
    }
    QList<ServiceTemplateDraftErrors> errors;
    for (const ServiceTemplateDraft &draft : drafts) {
        // Added for inactive drafts as well, left empty, to keep the indexes in step.
        ServiceTemplateDraftErrors entry;
        if (draft.selected && !draft.saved) {
            const QString code = normalizeServiceTemplateCode(draft.code);
            const QString name = normalizeServiceTemplateCheckValue(draft.name);
            // The first rule that fails gives the message. A draft is itself part of the counts,
            // so only a count above 1 means that another draft uses the same value.
            if (code.isEmpty())
                entry.codeError = QStringLiteral("Code ist erforderlich.");
            else if (!isServiceTemplateCodePattern(code))
                entry.codeError = QStringLiteral("Bitte A und eine Zahl eingeben, z. B. A3.");
            else if (codes.contains(code))
                entry.codeError = QStringLiteral("Code ist bereits vergeben.");
            else if (codeCounts.value(code) > 1)
                entry.codeError = QStringLiteral("Code wird mehrfach verwendet.");
            if (name.isEmpty())
                entry.nameError = QStringLiteral("Bezeichnung ist erforderlich.");
            else if (names.contains(name))
                entry.nameError = QStringLiteral("Bezeichnung existiert bereits.");
            else if (nameCounts.value(name) > 1)
                entry.nameError = QStringLiteral("Bezeichnung wird mehrfach verwendet.");
        }
        errors.append(entry);
    }
    return errors;
}

} // namespace torvana
