/*
 * Builds the German plain text of an offer e-mail from the offer's JSON. The full text starts with
 * the subject line, followed by salutation, offer facts and signature. Subject, opening sentence
 * and signature all take the sender from one function, so they name the same company. Nothing is
 * stored, and each call depends only on its arguments.
 */
#include "offers/offer_email_template.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/offer_status_rules.h"

#include <QStringList>

namespace torvana {

namespace {

QString offerTemplateField(const QJsonObject &offer, const char *key)
{
    return asString(offer.value(QLatin1String(key)));
}

} // namespace

// The offer's own company name wins over the fallback. Both are trimmed, and if both are blank the
// result is empty.
QString offerTemplateCompanyName(const QJsonObject &offer, const QString &fallbackCompanyName)
{
    const QString own = offerTemplateField(offer, "companyName").trimmed();
    return own.isEmpty() ? fallbackCompanyName.trimmed() : own;
}

QString offerEmailTemplateSubject(const QJsonObject &offer, const QString &fallbackCompanyName)
{
    return QStringLiteral("Angebot ") + offerTemplateField(offer, "offerNumber") + QStringLiteral(" von ") +
           offerTemplateCompanyName(offer, fallbackCompanyName);
}

// The gender must match exactly in upper case; "male" or an empty value gives the neutral
// greeting. A blank name leaves the greeting alone, without a trailing space.
QString offerCustomerSalutation(const QString &gender, const QString &customerName)
{
    const QString name = customerName.trimmed();
    QString greeting = QStringLiteral("Guten Tag");
    if (gender == QLatin1String("MALE"))
        greeting = QStringLiteral("Sehr geehrter Herr");
    else if (gender == QLatin1String("FEMALE"))
        greeting = QStringLiteral("Sehr geehrte Frau");
    return name.isEmpty() ? greeting : greeting + QLatin1Char(' ') + name;
}

QString offerEmailTemplateText(const QJsonObject &offer, const QString &fallbackCompanyName)
{
    const QString sender = offerTemplateCompanyName(offer, fallbackCompanyName);
    const QString number = offerTemplateField(offer, "offerNumber");
    const QString validUntil = offerTemplateField(offer, "validUntil").trimmed();
    // Only a blank currency is replaced by EUR.
    QString currency = offerTemplateField(offer, "currency");
    if (currency.trimmed().isEmpty())
        currency = QStringLiteral("EUR");
    // The empty strings become blank lines when the list is joined. The salutation has no
    // punctuation of its own, so its comma is added here.
    const QStringList body{
        offerCustomerSalutation(offerTemplateField(offer, "customerGender"),
                                offerTemplateField(offer, "customerName")) +
            QLatin1Char(','),
        QString(),
        QStringLiteral("anbei erhalten Sie das Angebot ") + number + QStringLiteral(" von ") + sender +
            QLatin1Char('.'),
        QString(),
        QStringLiteral("Angebotsdatum: ") + formatDate(offerTemplateField(offer, "offerDate")),
        QStringLiteral("Gültig bis: ") +
            (validUntil.isEmpty() ? QStringLiteral("Nicht festgelegt") : formatDate(validUntil)),
        QStringLiteral("Verbindlichkeit: ") +
            offerBindingTypeLabel(offer.value(QStringLiteral("bindingType"))),
        QStringLiteral("Gesamtbetrag: ") + formatMoney(offer.value(QStringLiteral("grossAmount")), currency),
        QString(),
        QStringLiteral("Mit freundlichen Grüßen"),
        sender,
    };
    // For number "A-7" and company "Muster" the text opens with "Betreff: Angebot A-7 von Muster",
    // then a blank line and the body.
    return QStringLiteral("Betreff: ") + offerEmailTemplateSubject(offer, fallbackCompanyName) +
           QStringLiteral("\n\n") + body.join(QLatin1Char('\n'));
}

} // namespace torvana
