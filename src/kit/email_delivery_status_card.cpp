/*
 * Turns the JSON record of a sent e-mail into an info card with a status pill, a description and
 * labelled rows. The public constructor passes the record through read, which settles the texts
 * and fallbacks in a Content, and the private one builds the widgets from it as arguments for the
 * base class. Both steps run before the base is constructed, so read and contentWidgets must not
 * touch the state of the card. The accessors at the end look the widgets up again instead of
 * keeping pointers.
 */
#include "kit/email_delivery_status_card.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QVBoxLayout>

namespace torvana {

// Holds finished display texts; only status keeps the raw value, from which the pill's tone is
// chosen.
struct EmailDeliveryStatusCard::Content
{
    QString status;
    bool bounced = false;
    QString pillLabel;
    QString description;
    QList<QPair<QString, QString>> rows;
};

EmailDeliveryStatusCard::Content EmailDeliveryStatusCard::read(const QJsonObject &delivery,
                                                               const QString &documentDative)
{
    Content c;
    c.status = asString(delivery.value(QStringLiteral("status")));
    c.bounced = c.status == QLatin1String("BOUNCED");
    const QString recipient = asString(delivery.value(QStringLiteral("recipientEmail"))).trimmed();
    const QString sent = asString(delivery.value(QStringLiteral("sentAt"))).trimmed();
    QString lastEvent = asString(delivery.value(QStringLiteral("lastEventAt")));
    // Unlike the description and the label, this falls back on an empty value as well as on a
    // missing one.
    if (lastEvent.isEmpty())
        lastEvent = asString(delivery.value(QStringLiteral("updatedAt")));

    // The fallbacks stand in only for a missing value; an empty one from the service is meant.
    const QJsonValue description = delivery.value(QStringLiteral("statusDescription"));
    // documentDative follows "zu" in the German sentence and has to be in that case, with its
    // article if it needs one. When the text is missing and the mail did not bounce, the
    // description stays empty and gets no widget.
    if (!isAbsent(description))
        c.description = asString(description);
    else if (c.bounced)
        c.description = QStringLiteral("Die letzte E-Mail zu ") + documentDative +
                        QStringLiteral(" konnte nicht zugestellt werden.");
    c.description = c.description.trimmed();

    const QJsonValue label = delivery.value(QStringLiteral("statusLabel"));
    if (!isAbsent(label))
        c.pillLabel = asString(label);
    else
        c.pillLabel = c.bounced ? QStringLiteral("Nicht zugestellt") : QStringLiteral("Unbekannt");

    // Empty values add no row, so the list can end up empty; contentWidgets and the constructor
    // both choose their spacing by that.
    if (!recipient.isEmpty())
        c.rows.append({QStringLiteral("An"), recipient});
    if (!sent.isEmpty())
        c.rows.append({QStringLiteral("Versendet am"), formatServiceDateTime(sent)});
    if (!lastEvent.isEmpty())
        c.rows.append({QStringLiteral("Letzte Statusmeldung"), formatServiceDateTime(lastEvent)});
    return c;
}

QList<QWidget *> EmailDeliveryStatusCard::contentWidgets(const Content &c)
{
    // The widgets are created without a parent, in the order they are to appear. The accessors
    // find them only once they are descendants of the card.
    QList<QWidget *> widgets;
    if (!c.description.isEmpty()) {
        auto *description = new TextLabel(c.description);
        description->setObjectName(QStringLiteral("email-delivery-description"));
        description->setTextFont(14, c.bounced ? 600 : 400);
        description->setTextColor(c.bounced ? colors::destructiveRed : colors::muted);
        description->setLineHeight(1.45);
        description->setWrapping(true);
        if (c.rows.isEmpty()) {
            widgets.append(description);
        } else {
            // The wrapper exists for its bottom margin of 10, which parts the description from the
            // first row. With no rows the label goes in bare.
            auto *spaced = new QWidget;
            auto *layout = new QVBoxLayout(spaced);
            layout->setContentsMargins(0, 0, 0, 10);
            layout->addWidget(description);
            widgets.append(spaced);
        }
    }
    for (const auto &[label, value] : c.rows)
        widgets.append(new DocumentInfoRow(label, value));
    return widgets;
}

StatusTone EmailDeliveryStatusCard::statusTone(const QString &status)
{
    if (status == QLatin1String("DELIVERED"))
        return StatusTone::success;
    if (status == QLatin1String("BOUNCED"))
        return StatusTone::danger;
    if (status == QLatin1String("COMPLAINT"))
        return StatusTone::warning;
    // The comparisons are exact and case-sensitive, so an empty or unknown status ends here too.
    return StatusTone::info;
}

EmailDeliveryStatusCard::EmailDeliveryStatusCard(const QJsonObject &delivery, const QString &documentDative,
                                                 QWidget *parent)
    : EmailDeliveryStatusCard(read(delivery, documentDative), parent)
{
}

EmailDeliveryStatusCard::EmailDeliveryStatusCard(const Content &c, QWidget *parent)
    : DocumentInfoCard(QStringLiteral("Letzte E-Mail"), new StatusPill(c.pillLabel, statusTone(c.status)),
                       contentWidgets(c), 8, c.rows.isEmpty() ? 16 : 6, nullptr, parent)
{
    setObjectName(QStringLiteral("email-delivery-status-card"));
}

StatusPill *EmailDeliveryStatusCard::statusPill() const
{
    // Gives null if the trailing widget is not a StatusPill.
    return qobject_cast<StatusPill *>(trailing());
}

TextLabel *EmailDeliveryStatusCard::descriptionLabel() const
{
    // The search goes through all levels, so it finds the label bare or inside its wrapper. It
    // gives null when there was no description.
    return findChild<TextLabel *>(QStringLiteral("email-delivery-description"));
}

QList<DocumentInfoRow *> EmailDeliveryStatusCard::rows() const
{
    return findChildren<DocumentInfoRow *>();
}

} // namespace torvana
