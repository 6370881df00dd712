#pragma once

#include <QJsonObject>
#include <QString>

namespace torvana {

// Whether a document has anything to show about its recipient or notes: contact
// person, e-mail, VAT or register number, an address, or the given notes.
bool hasDocumentContext(const QJsonObject &document, const QString &notes);
// The stored recipient address, or street, postal code and city, and country
// ("Österreich" when blank) on up to three lines; "" without street and city.
QString documentAddressMultilineFromDocument(const QJsonObject &document);

} // namespace torvana
