#pragma once

#include <QJsonObject>
#include <QString>

namespace torvana {

// A ready e-mail text for an offer that the user sends from their own mail program.
// `fallbackCompanyName` signs it when the offer names no company.
QString offerEmailTemplateText(const QJsonObject &offer, const QString &fallbackCompanyName);
QString offerEmailTemplateSubject(const QJsonObject &offer, const QString &fallbackCompanyName);
// "Sehr geehrter Herr …", "Sehr geehrte Frau …" or "Guten Tag …", without punctuation.
QString offerCustomerSalutation(const QString &gender, const QString &customerName);
QString offerTemplateCompanyName(const QJsonObject &offer, const QString &fallbackCompanyName);

} // namespace torvana
