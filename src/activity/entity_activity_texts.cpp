/*
 * Turns activity entries into the German wording of the timeline: labels for event, tone and
 * actor, day headings, time lines and counts. It holds no changing state; the current time comes
 * in as an argument, so the same input gives the same day heading. A free-text description takes
 * the longest path: it is split into lines, each line is sorted into heading, item or text, and
 * items and texts then pass through the arrow and money formatting of the unnamed namespace.
 * Missing titles, actors and times are replaced by fixed wording.
 */
#include "activity/entity_activity_texts.h"

#include "core/formatting.h"

#include <QRegularExpression>

namespace torvana {

namespace {

// The whitespace after the bullet is required, so a line such as "-5 Stück" stays text and keeps
// its minus sign.
const QRegularExpression &itemPrefixPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[-•]\\s+"));
    return pattern;
}

const QRegularExpression &arrowPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\s*->\\s*"));
    return pattern;
}

// The label ends at the first colon, and the lazy second group ends at the first arrow. "Status: a
// → b → c" therefore gives "a" as the old value and "b → c" as the new one.
const QRegularExpression &valueChangePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([^:]+):\\s*(.+?)\\s*→\\s*(.+)$"));
    return pattern;
}

// The closing word boundary keeps longer words out: "Steuer" matches, "Steuernummer" does not.
// Unicode properties make umlauts count as letters here; without them the boundary would also be
// found before the "ä" of "Nettoänderung".
const QRegularExpression &moneyLabelPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(Netto|Brutto|USt\\.?|Umsatzsteuer|Steuer|Betrag|Gesamt|Gesamtbetrag)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &plainNumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return pattern;
}

QString formatMoneyToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (!plainNumberPattern().match(trimmed).hasMatch())
        return trimmed;
    return formatMoney(QJsonValue(trimmed.toDouble()), QStringLiteral("EUR"));
}

// Formats both sides of a value change as euros when the label names an amount. "Netto: 100.00 ->
// 120.00" splits into "Netto", "100.00" and "120.00", and each number goes through
// formatMoneyToken on its own, so one side may be a word. Other lines keep their wording.
QString formatDescriptionLine(const QString &line)
{
    QString text = line;
    // This must come before the match, because valueChangePattern knows only the "→" sign. It also
    // reaches lines that are not value changes.
    text.replace(arrowPattern(), QStringLiteral(" → "));
    const QRegularExpressionMatch change = valueChangePattern().match(text);
    if (!change.hasMatch())
        return text;
    const QString label = change.captured(1).trimmed();
    if (!moneyLabelPattern().match(label).hasMatch())
        return text;
    return label + QStringLiteral(": ") + formatMoneyToken(change.captured(2)) + QStringLiteral(" → ") +
           formatMoneyToken(change.captured(3));
}

} // namespace

// There is no default branch, so a compiler that checks enum switches can report a new event type
// without a label. Until it has one, it gets the general label at the end.
QString entityActivityEventLabel(EntityActivityEventType type)
{
    switch (type) {
    case EntityActivityEventType::customerCreated:
        return QStringLiteral("Kunde angelegt");
    case EntityActivityEventType::customerUpdated:
        return QStringLiteral("Kunde aktualisiert");
    case EntityActivityEventType::invoiceCreated:
        return QStringLiteral("Rechnung erstellt");
    case EntityActivityEventType::invoiceUpdated:
        return QStringLiteral("Rechnung aktualisiert");
    case EntityActivityEventType::invoiceStatusChanged:
        return QStringLiteral("Rechnungsstatus geändert");
    case EntityActivityEventType::invoiceSent:
        return QStringLiteral("Rechnung versendet");
    case EntityActivityEventType::invoiceFinalized:
        return QStringLiteral("Rechnung finalisiert");
    case EntityActivityEventType::invoiceReopened:
        return QStringLiteral("Rechnung wieder geöffnet");
    case EntityActivityEventType::invoicePaymentStatusChanged:
        return QStringLiteral("Zahlungsstatus geändert");
    case EntityActivityEventType::invoiceDunningSent:
        return QStringLiteral("Mahnung versendet");
    case EntityActivityEventType::creditNoteCreated:
        return QStringLiteral("Gutschrift erstellt");
    case EntityActivityEventType::offerCreated:
        return QStringLiteral("Angebot erstellt");
    case EntityActivityEventType::offerUpdated:
        return QStringLiteral("Angebot aktualisiert");
    case EntityActivityEventType::offerStatusChanged:
        return QStringLiteral("Angebotsstatus geändert");
    case EntityActivityEventType::offerSent:
        return QStringLiteral("Angebot versendet");
    case EntityActivityEventType::offerPublicAccepted:
        return QStringLiteral("Angebot angenommen");
    case EntityActivityEventType::offerPublicDeclined:
        return QStringLiteral("Angebot abgelehnt");
    case EntityActivityEventType::offerConvertedToInvoice:
        return QStringLiteral("Angebot in Rechnung umgewandelt");
    case EntityActivityEventType::unknown:
        break;
    }
    return QStringLiteral("Aktivität");
}

QString entityActivityToneLabel(EntityActivityTone tone)
{
    switch (tone) {
    case EntityActivityTone::neutral:
        break;
    case EntityActivityTone::info:
        return QStringLiteral("Information");
    case EntityActivityTone::success:
        return QStringLiteral("Erfolgreich");
    case EntityActivityTone::warning:
        return QStringLiteral("Warnung");
    case EntityActivityTone::critical:
        return QStringLiteral("Kritisch");
    }
    return QStringLiteral("Neutral");
}

QString entityActivityActorName(EntityActivityActorType type)
{
    switch (type) {
    case EntityActivityActorType::user:
        return QStringLiteral("Benutzer");
    case EntityActivityActorType::recipient:
        return QStringLiteral("Empfänger");
    case EntityActivityActorType::system:
        return QStringLiteral("System");
    case EntityActivityActorType::unknown:
        break;
    }
    return QStringLiteral("Unbekannter Akteur");
}

// Differs from entityActivityActorName only for user and unknown: "Ausgeführt von" in place of
// "Benutzer", "Akteur" in place of "Unbekannter Akteur".
QString entityActivityActorLineLabel(EntityActivityActorType type)
{
    switch (type) {
    case EntityActivityActorType::user:
        return QStringLiteral("Ausgeführt von");
    case EntityActivityActorType::recipient:
        return QStringLiteral("Empfänger");
    case EntityActivityActorType::system:
        return QStringLiteral("System");
    case EntityActivityActorType::unknown:
        break;
    }
    return QStringLiteral("Akteur");
}

// Only an empty title falls back to the event label; one made of spaces is kept.
QString entityActivityTitle(const EntityActivityEntry &entry)
{
    return entry.title.isEmpty() ? entityActivityEventLabel(entry.eventType) : entry.title;
}

QString formatActivityDate(const std::optional<QDateTime> &instant)
{
    return instant ? formatViennaDateTime(*instant) : QStringLiteral("Zeitpunkt unbekannt");
}

// Both instants are turned into Vienna wall-clock time before their dates are compared, so the day
// changes at midnight there: 22:30 UTC in summer already belongs to the next day. An entry dated
// after today gets its day key, like one older than yesterday.
QString entityActivityDayLabel(const EntityActivityEntry &entry, const QDateTime &now)
{
    if (!entry.createdAt)
        return QStringLiteral("Ohne Datum");
    const QDate day = viennaWallClock(*entry.createdAt).date();
    const QDate today = viennaWallClock(now).date();
    if (day == today)
        return QStringLiteral("Heute");
    // The calendar day before: a day of 23 or 25 hours must not move "Gestern".
    if (day == today.addDays(-1))
        return QStringLiteral("Gestern");
    return viennaDayKey(*entry.createdAt);
}

QList<EntityActivityDayGroup> groupEntityActivitiesByDay(const QList<EntityActivityEntry> &entries,
                                                         const QDateTime &now)
{
    // Every entry is measured against the same now, so a midnight passing during the grouping
    // cannot shift the meaning of "Heute" halfway through the list.
    return groupTimelineByDay<EntityActivityEntry>(
        entries, [&now](const EntityActivityEntry &entry) { return entityActivityDayLabel(entry, now); });
}

// Without a time, the separator is dropped too and the actor stands alone. The actor type supplies
// the name only when actorName is unset.
QString entityActivityMetaLabel(const EntityActivityEntry &entry)
{
    const QString actor = entry.actorName.value_or(entityActivityActorName(entry.actorType));
    if (!entry.createdAt)
        return actor;
    return formatViennaTime(*entry.createdAt) + QStringLiteral(" · ") + actor;
}

// Zero takes the plural: "0 Aktivitäten".
QString activityCountLabel(int count)
{
    return count == 1 ? QStringLiteral("1 Aktivität")
                      : QString::number(count) + QStringLiteral(" Aktivitäten");
}

QString ActivityDescriptionLine::toString() const
{
    // Indexed by the numeric value of the kind, so the order must match the enumerators of
    // ActivityDescriptionLineKind, and a new kind needs its name here.
    static const char *const names[] = {"heading", "item", "text"};
    return QStringLiteral("ActivityDescriptionLine(") + QLatin1String(names[int(kind)]) +
           QStringLiteral(", ") + text + QLatin1Char(')');
}

// Keeps the order of the lines and drops blank ones. "Änderungen:", "- Netto: 100 -> 120" and
// "Hinweis" on three lines become a heading "Änderungen", an item with both amounts in euros and a
// text "Hinweis". An empty description gives an empty list.
QList<ActivityDescriptionLine> parseActivityDescription(const QString &description)
{
    QList<ActivityDescriptionLine> lines;
    // A lone dash as the whole description counts as no description. Among other lines, a dash by
    // itself becomes a text line.
    if (description == QLatin1String("-"))
        return lines;
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    for (const QString &raw : description.split(lineBreak)) {
        // Trimming comes first because the bullet pattern is anchored at the start and the heading
        // test looks at the last character; indentation or trailing spaces would defeat them.
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The bullet is tested before the colon, so "- Positionen:" is an item and keeps its
        // colon. A heading loses the colon and skips formatDescriptionLine, so an "->" in it stays
        // as written.
        const QRegularExpressionMatch item = itemPrefixPattern().match(line);
        if (item.hasMatch())
            lines.append(
                {ActivityDescriptionLineKind::item, formatDescriptionLine(line.mid(item.capturedLength()))});
        else if (line.endsWith(QLatin1Char(':')))
            lines.append({ActivityDescriptionLineKind::heading, line.chopped(1)});
        else
            lines.append({ActivityDescriptionLineKind::text, formatDescriptionLine(line)});
    }
    return lines;
}

} // namespace torvana
