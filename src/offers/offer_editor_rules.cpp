/*
 * Turns an offer's raw form values into the German labels, summaries and completeness result for
 * the editor, working from the arguments alone and keeping no state beyond one constant label
 * table.
 */
#include "offers/offer_editor_rules.h"

#include "core/formatting.h"
#include "documents/offer_status_rules.h"
#include "kit/date_input_arithmetic.h"
#include "offers/offer_validity_guard.h"

#include <QHash>
#include <QStringList>

namespace torvana {

QString offerEditorStatusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("DRAFT"), QStringLiteral("Entwurf")},
        {QStringLiteral("SENT"), QStringLiteral("Versendet")},
        {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")},
        {QStringLiteral("DECLINED"), QStringLiteral("Abgelehnt")},
        {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
        {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")},
    };
    // The lookup is exact and falls back to the code itself, so "draft" stays "draft" while
    // "DRAFT" becomes "Entwurf".
    return labels.value(status, status);
}

QString offerEditorTitle(bool stored)
{
    return stored ? QStringLiteral("Angebot bearbeiten") : QStringLiteral("Angebot erstellen");
}

QString offerBasisSummary(const QString &offerDate, const QJsonValue &bindingType, const QString &status)
{
    QStringList parts;
    const QString date = offerDate.trimmed();
    // A blank date is left out so that the joined text doesn't begin with a separator.
    if (!date.isEmpty())
        parts << date;
    parts << offerBindingTypeLabel(bindingType) << offerEditorStatusLabel(status);
    return parts.join(QStringLiteral(" · "));
}

bool isOfferBasisComplete(const QString &offerDate, const QString &validUntil, bool stored,
                          const QString &currencyInput)
{
    // A validator result that tests true means an error; the end date is checked against the offer
    // date, so editing either can change completeness.
    if (validateDateInput(offerDate, true) || validateOfferValidUntilInput(validUntil, offerDate))
        return false;
    // Blank currency blocks only stored offers.
    return !stored || !currencyInput.trimmed().isEmpty();
}

QString offerValidUntilAfterOfferDate(const QString &offerDate, int days, const QDate &today)
{
    // Without a shiftable offer date, counting starts from today: 14 days from the 1st gives the
    // 15th.
    if (const std::optional<QString> after = addDaysToDateInput(offerDate, days))
        return *after;
    return dateInputText(today.addDays(days));
}

QString offerClosingTextSummary(const QString &plainText)
{
    const QString text = plainText.trimmed();
    return text.isEmpty() ? QStringLiteral("Optional") : text;
}

} // namespace torvana
