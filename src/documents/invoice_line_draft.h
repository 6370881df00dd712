#pragma once

#include "documents/invoice_line_amounts.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// The tax rate of a new line: 0 for a small business (the selected company's
// "smallBusiness" is true), else 20.
double defaultLineTaxRate(const QJsonObject &selectedCompany);

// A stored line's amounts as a document page shows them: each amount the service stored
// with the line, and those it left out computed from quantity, price and tax rate.
InvoiceLineAmounts storedLineAmounts(const QJsonObject &line, bool smallBusiness);

// One invoice or offer line as edited in a form: the texts of its fields, its
// unit code and, once saved, its id. A plain value: editors copy it in and out
// of their fields, and amounts are recomputed from the texts whenever asked.
// The text members are named after the form fields that edit them; numbers are
// written the Austrian way and read back with parseDecimalInput.
class InvoiceLineDraft
{
public:
    explicit InvoiceLineDraft(int position = 1, double taxRate = 20);

    static InvoiceLineDraft fromMap(const QJsonObject &line);

    std::optional<qint64> id;
    QString positionController;
    QString serviceCodeController;
    QString descriptionController;
    QString serviceDetailsController;
    QString serviceDateController; // "TT.MM.JJJJ"
    QString quantityController = QStringLiteral("1");
    QString unitPriceController = QStringLiteral("0,00");
    QString taxRateController;
    QString customUnitNameController; // only used with unit "CUSTOM"
    QString unitType = QStringLiteral("HOUR");

    // Unreadable texts count as 0.
    double quantity() const;
    double taxRate() const;
    double unitPrice() const;
    double normalizedQuantity() const;
    QString unitLabel() const;

    double effectiveTaxRate(bool smallBusiness) const;
    InvoiceLineAmounts amounts(bool smallBusiness) const;
    // The line as sent to the service; `position` is the line's place in the list, from 1.
    QJsonObject toRequest(int position, bool smallBusiness) const;
    bool isValid(bool smallBusiness) const;

    // Takes code, name, details, unit and price from a service template; quantity,
    // tax, date, position and id stay.
    void applyServiceTemplate(const QJsonObject &serviceTemplate);
    // A copy without id, so that it is saved as a new line.
    InvoiceLineDraft duplicate(int position) const;
    // Takes the other line's values; position and id stay.
    void copyValuesFrom(const InvoiceLineDraft &other);
    void setQuantity(double value);
    // Whether the line differs from an untouched new line of that unit and tax rate.
    bool hasContent(double defaultTaxRate, const QString &newLineUnitType) const;
};

} // namespace torvana
