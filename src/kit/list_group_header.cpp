/*
 * Turns a flat list of JSON items into the widgets of a list body, with a heading wherever the
 * month changes. groupedByMonth compares only with the heading it added last, so items must come
 * in date order; mixed dates would repeat a month's heading. The headings and gaps are made
 * without a parent, which leaves the caller to place them.
 */
#include "kit/list_group_header.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/theme_tokens.h"

namespace torvana {

ListGroupHeader::ListGroupHeader(const QString &label, QWidget *parent) : TextLabel(label, parent)
{
    setObjectName(QStringLiteral("list-group-header"));
    setTextFont(13, 700);
    setTextColor(colors::muted);
    setLineHeight(1.3);
    setContentsMargins(4, 8, 4, 8);
    setAccessibleName(label);
    setAccessibleDescription(QStringLiteral("Überschrift"));
}

QString austrianMonthName(int month)
{
    static const QStringList names{
        QStringLiteral("Jänner"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    // Month 1 reads names[0]; 0 or 13 gives an empty text instead of reading outside the list.
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QList<QWidget *> groupedByMonth(const QList<QJsonObject> &items, const QString &dateKey, bool grouping,
                                const std::function<QWidget *(const QJsonObject &item)> &itemBuilder)
{
    QList<QWidget *> views;
    QString lastLabel;
    for (const QJsonObject &item : items) {
        if (grouping) {
            QString label;
            if (const std::optional<QDate> date = parseIsoCalendarDate(asString(item.value(dateKey)))) {
                const QDate day = *date;
                // The year is part of the label, so January 2023 and January 2024 get separate
                // headings.
                label = austrianMonthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
            }
            if (!label.isEmpty() && label != lastLabel) {
                views.append(new ListGroupHeader(label));
                lastLabel = label;
            }
        }
        // A missing builder or a null view adds no view, yet the gap below is still added.
        if (QWidget *view = itemBuilder ? itemBuilder(item) : nullptr)
            views.append(view);
        auto *gap = new QWidget;
        gap->setObjectName(QStringLiteral("list-gap"));
        gap->setFixedHeight(8);
        views.append(gap);
    }
    return views;
}

} // namespace torvana
