#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace torvana {

// Whether the customer's names, contact and address contain the lower-cased query;
// an empty query matches everyone.
bool matchesDocumentCustomerSearch(const QJsonObject &customer, const QString &lowerQuery);
// The second line of a picker row: the town and the person, e-mail or phone, joined by " · ".
QString customerPickerSubtitle(const QJsonObject &customer);
// The remote results first, then the local matches; a customer with an id is kept once,
// so the remote record wins. Records without an id all stay.
QList<QJsonObject> mergePickerCustomers(const QList<QJsonObject> &remote, const QList<QJsonObject> &local);
// Sorted by the shown name, code unit by code unit: capitals before small letters.
void sortPickerCustomers(QList<QJsonObject> &customers);
// "1 Kunde", else the number and "Kunden".
QString pickerCountText(int count);

} // namespace torvana
