#pragma once

#include "kit/page_directory.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// One text field of the company form: its JSON key and the text a new company starts with.
struct CompanyTextKey
{
    QString key;
    QString initialText;
};

// The 21 text keys of the company form, in the form's order.
const QList<CompanyTextKey> &companyTextKeys();

inline const QString kDefaultInvoiceNumberFormat = QStringLiteral("RE-{year}-{sequence:0000}");
inline const QString kDefaultOfferNumberFormat = QStringLiteral("AN-{year}-{sequence:0000}");
inline const QString kDefaultInvoiceTemplate = QStringLiteral("MINIMAL_MODERN");

// Everything the company editor lets the user change, as the user sees it.
struct CompanyFormValues
{
    QHash<QString, QString> texts; // by JSON key, as typed
    bool smallBusiness = false;
    bool whiteLabelEnabled = false;
    QString personType = QStringLiteral("NATURAL_PERSON");
    QString legalForm;
    QString brandStyle = QStringLiteral("CLASSIC");
    QString invoiceTemplate = kDefaultInvoiceTemplate;
    QString logoDataUrl;

    QString text(const QString &key) const { return texts.value(key); }
};

// The form's starting values: the company's where it has them, else the defaults.
CompanyFormValues companyFormValuesFrom(const std::optional<QJsonObject> &company);
// What "unsaved changes" compares: every text trimmed and the choices.
QJsonObject companyFormSnapshot(const CompanyFormValues &values);
// The body of the create or save request.
QJsonObject companyRequestBody(const CompanyFormValues &values);

// The offered invoice template of that value, else the default one.
QString selectableInvoiceTemplateValue(const QString &value);

// One entry of the form's completeness.
struct CompanySetupItem
{
    bool done = false;
    QString openHint;
    CompanyEditorSection section = CompanyEditorSection::identity;
};
QList<CompanySetupItem> companySetupItems(const CompanyFormValues &values);

// The eight sections that have a card and a chip, in the form's order.
const QList<CompanyEditorSection> &companyNavigationSections();
// The chip a section belongs to (the legal-form block to the identity card, the template
// choice to the documents card).
CompanyEditorSection companyNavigationSectionOf(CompanyEditorSection section);
QString companyEditorNavLabel(CompanyEditorSection section);
// The section value's name ("bank", "template" ...), as in the chips' keys.
QString companyEditorSectionName(CompanyEditorSection section);

} // namespace torvana
