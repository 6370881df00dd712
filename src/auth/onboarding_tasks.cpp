/*
 * Derives the set-up checklist from a company's JSON and a count of service templates, keeping no
 * state between calls. onboardingTasks builds the list; onboardingProgress and onboardingNextTask
 * then read that list alone, so the progress and the suggested next step rest on the same done,
 * enabled and optional flags. The label functions turn stored codes into the words shown as a
 * task's status. Without a company the list has the same tasks, but just the name task is enabled,
 * so the next step is then to create the company.
 */
#include "auth/onboarding_tasks.h"

#include "core/company_business_type.h"
#include "core/json_readers.h"
#include "kit/area_glyphs.h"
#include "kit/shell_icons.h"

namespace torvana {

namespace {

// Blanks alone count as missing, so a name of three spaces leaves its task open.
bool hasText(const QJsonObject &company, const char *key)
{
    return !text(company, key).trimmed().isEmpty();
}

// Both callers test the result with > 0, so zero and negative numbers count as not set.
qint64 number(const QJsonObject &company, const char *key)
{
    return asInt(company.value(QLatin1String(key)));
}

const QString kNoCompany = QStringLiteral("Unternehmen fehlt");

} // namespace

QString OnboardingProgress::doneText() const
{
    return QStringLiteral("%1 von %2 Pflichtschritten erledigt").arg(done).arg(required);
}

QString OnboardingProgress::remainingText() const
{
    // With 3 of 6 done, open is 3 and the plural text is used; with 5 of 6 it is 1 and needs the
    // singular sentence.
    const int open = required - done;
    if (open > 1)
        return QStringLiteral("Noch %1 Schritte, dann ist dein Unternehmen startklar.").arg(open);
    if (open == 1)
        return QStringLiteral("Noch ein Schritt, dann ist dein Unternehmen startklar.");
    // Reached with nothing open, also when no task is required at all. A done above required would
    // end here too, in line with complete().
    return QStringLiteral("Dein Unternehmen ist startklar.");
}

QString onboardingBusinessTypeLabel(const QJsonObject &company)
{
    const QString id = companyBusinessTypeIdFor(text(company, "customLegalForm"), text(company, "legalForm"),
                                                text(company, "personType"));
    if (id == QLatin1String("einzelunternehmer"))
        return QStringLiteral("Einzelunternehmer");
    if (id == QLatin1String("einzelunternehmer-eingetragen"))
        return QStringLiteral("Einzelunternehmer (e.U.)");
    if (id == QLatin1String("og"))
        return QStringLiteral("OG");
    if (id == QLatin1String("kg"))
        return QStringLiteral("KG");
    if (id == QLatin1String("gmbh"))
        return QStringLiteral("GmbH");
    if (id == QLatin1String("verein"))
        return QStringLiteral("Verein");
    if (id == QLatin1String("ag"))
        return QStringLiteral("AG");
    // An id without a label above ends here. The custom text counts only under the legal form
    // FREITEXT, so text kept beside another form is not shown.
    const QString custom = text(company, "customLegalForm").trimmed();
    if (text(company, "legalForm") == QLatin1String("FREITEXT") && !custom.isEmpty())
        return custom;
    return QStringLiteral("Juristische Person");
}

QString onboardingTemplateLabel(const QJsonObject &company)
{
    const QString name = text(company, "invoiceTemplateName");
    if (!name.isEmpty())
        return name;
    // Only the stored code has its underscores replaced; a template name is returned above as it
    // stands. The same code is the fallback handed to asString.
    return asString(company.value(QStringLiteral("invoiceTemplate")), QStringLiteral("MINIMAL_MODERN"))
        .replace(QLatin1Char('_'), QLatin1Char(' '));
}

QList<OnboardingTask> onboardingTasks(const std::optional<QJsonObject> &selected, qint64 serviceTemplateCount)
{
    const bool exists = selected.has_value();
    // A missing company makes every key missing.
    const QJsonObject company = selected.value_or(QJsonObject());
    QList<OnboardingTask> tasks;
    // The number is the list's size before the append plus one, so the first task added gets 1 and
    // the last 7. Moving an add call therefore renumbers the tasks and also changes which one
    // onboardingNextTask finds first.
    const auto add = [&tasks](OnboardingTask task) {
        task.number = int(tasks.size()) + 1;
        tasks.append(std::move(task));
    };

    OnboardingTask name;
    name.icon = Icon(AreaIcon::storefrontAdd);
    name.title = QStringLiteral("Name");
    name.description = QStringLiteral("Der Name steht in den Stammdaten und auf deinen Dokumenten.");
    name.done = hasText(company, "name");
    name.status = name.done ? text(company, "name") : QStringLiteral("Noch offen");
    // Enabled even without a company, since this task is also the way to create one. The other
    // tasks are enabled only once a company exists.
    name.enabled = true;
    name.actionLabel = exists ? QStringLiteral("Bearbeiten") : QStringLiteral("Anlegen");
    name.section = CompanyEditorSection::identity;
    add(name);

    OnboardingTask type;
    type.icon = Icon(AreaIcon::bank);
    type.title = QStringLiteral("Unternehmensart");
    type.description = QStringLiteral(
        "Wähle, ob dein Einzelunternehmen im Firmenbuch eingetragen ist, oder eine andere Rechtsform.");
    // The label function returns some type even for an empty object, so a missing company has to
    // be caught here.
    type.status = exists ? onboardingBusinessTypeLabel(company) : kNoCompany;
    // Open in one case only: a LEGAL_PERSON with the form FREITEXT and no custom text. Another
    // legal form, or another person type, is enough by itself.
    type.done = exists && (text(company, "personType") != QLatin1String("LEGAL_PERSON") ||
                           text(company, "legalForm") != QLatin1String("FREITEXT") ||
                           hasText(company, "customLegalForm"));
    type.enabled = exists;
    type.actionLabel = QStringLiteral("Prüfen");
    type.section = CompanyEditorSection::businessType;
    add(type);

    OnboardingTask tax;
    tax.icon = Icon(ShellIcon::receipt);
    tax.title = QStringLiteral("Steuer");
    tax.description = QStringLiteral("Kleinunternehmerregelung oder Regelbesteuerung für neue Positionen.");
    // Any value other than the text "true" reads as Regelbesteuerung, so an existing company has a
    // tax status in each case and the task is done as soon as the company exists.
    if (!exists)
        tax.status = kNoCompany;
    else if (text(company, "smallBusiness") == QLatin1String("true"))
        tax.status = QStringLiteral("Kleinunternehmer");
    else
        tax.status = QStringLiteral("Regelbesteuerung");
    tax.done = exists;
    tax.enabled = exists;
    tax.actionLabel = QStringLiteral("Anpassen");
    tax.section = CompanyEditorSection::tax;
    add(tax);

    OnboardingTask address;
    address.icon = Icon(AreaIcon::locationPin);
    address.title = QStringLiteral("Adresse");
    address.description = QStringLiteral("Anschrift und Kontaktangaben für Dokumente und Vorlagen.");
    // All three parts are needed; a street and city without a postal code leave the task open.
    address.done =
        hasText(company, "addressLine") && hasText(company, "postalCode") && hasText(company, "city");
    // One arg call with three values fills the places in a single pass, so a "%2" typed into the
    // address line is not replaced again. "Ring 1", "1010" and "Wien" give "Ring 1, 1010 Wien".
    address.status = address.done
                         ? QStringLiteral("%1, %2 %3")
                               .arg(text(company, "addressLine").trimmed(),
                                    text(company, "postalCode").trimmed(), text(company, "city").trimmed())
                         : QStringLiteral("Angaben offen");
    address.enabled = exists;
    address.actionLabel = QStringLiteral("Ergänzen");
    address.section = CompanyEditorSection::address;
    add(address);

    OnboardingTask documents;
    documents.icon = Icon(AreaIcon::banknote);
    documents.title = QStringLiteral("Dokumentdaten");
    documents.description =
        QStringLiteral("Zahlungsziel, Nummernformate und optionale Bankdaten für deine Dokumente.");
    documents.done = number(company, "defaultDueDays") > 0;
    // One of the three bank fields is enough to count as bank data. They change the status text
    // but not done, which depends on the due days alone.
    const bool bankData = hasText(company, "iban") || hasText(company, "bic") || hasText(company, "bankName");
    if (!documents.done)
        documents.status = QStringLiteral("Zahlungsziel fehlt");
    else if (bankData)
        documents.status = QStringLiteral("Zahlungsziel und Bankdaten hinterlegt");
    else
        documents.status = QStringLiteral("Zahlungsziel hinterlegt, Bankdaten optional");
    documents.enabled = exists;
    documents.actionLabel = QStringLiteral("Bearbeiten");
    documents.section = CompanyEditorSection::documents;
    add(documents);

    OnboardingTask design;
    design.icon = Icon(AreaIcon::palette);
    design.title = QStringLiteral("Rechnungsvorlage");
    design.description = QStringLiteral("Wähle einen PDF-Stil oder pflege eine eigene JRXML-Vorlage.");
    // One of three signs is enough: a stored template code, a template name, or the id of a custom
    // template above zero.
    design.done = (exists && hasText(company, "invoiceTemplate")) ||
                  hasText(company, "invoiceTemplateName") || number(company, "customInvoiceTemplateId") > 0;
    if (design.done)
        design.status = onboardingTemplateLabel(company);
    else
        design.status = exists ? QStringLiteral("Standardvorlage offen") : kNoCompany;
    design.enabled = exists;
    design.actionLabel = QStringLiteral("Designer öffnen");
    design.target = OnboardingTaskTarget::invoiceDesigner;
    add(design);

    OnboardingTask templates;
    templates.icon = Icon(AreaIcon::list);
    templates.title = QStringLiteral("Leistungsvorlagen");
    templates.description = QStringLiteral("Standardpositionen für Rechnungen und Angebote");
    templates.optional = true;
    // Taken from the count alone, not from the company's JSON. A count of zero or below leaves the
    // task open with the status "Optional".
    templates.done = serviceTemplateCount > 0;
    if (serviceTemplateCount == 1)
        templates.status = QStringLiteral("1 Vorlage");
    else if (serviceTemplateCount > 1)
        templates.status = QStringLiteral("%1 Vorlagen").arg(serviceTemplateCount);
    else
        templates.status = QStringLiteral("Optional");
    templates.enabled = exists;
    templates.actionLabel = templates.done ? QStringLiteral("Verwalten") : QStringLiteral("Anlegen");
    templates.target = OnboardingTaskTarget::serviceTemplates;
    add(templates);

    return tasks;
}

OnboardingProgress onboardingProgress(const QList<OnboardingTask> &tasks)
{
    OnboardingProgress progress;
    for (const OnboardingTask &task : tasks) {
        if (task.optional)
            continue;
        ++progress.required;
        if (task.done)
            ++progress.done;
    }
    // The cast keeps the division from being done in integers, where 3 of 6 would give 0 instead
    // of 0.5. The check for zero avoids 0 / 0 and reports an empty or purely optional list as
    // finished.
    progress.fraction = progress.required == 0 ? 1.0 : double(progress.done) / progress.required;
    return progress;
}

// Two passes keep an optional task from being suggested before an open required one, wherever it
// stands in the list. Disabled tasks are passed over in both, so an empty result means nothing can
// be worked on now, not that everything is done.
std::optional<OnboardingTask> onboardingNextTask(const QList<OnboardingTask> &tasks, bool requiredOnly)
{
    for (const OnboardingTask &task : tasks) {
        if (!task.optional && !task.done && task.enabled)
            return task;
    }
    // Stops before the optional pass, so a caller can tell that no enabled required task is open.
    if (requiredOnly)
        return std::nullopt;
    for (const OnboardingTask &task : tasks) {
        if (task.optional && !task.done && task.enabled)
            return task;
    }
    return std::nullopt;
}

} // namespace torvana
