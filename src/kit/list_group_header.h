#pragma once

#include "kit/text_label.h"

#include <QJsonObject>
#include <QList>

#include <functional>

namespace torvana {

// The heading of a group in a list, such as a month.
class ListGroupHeader : public TextLabel
{
    Q_OBJECT

public:
    explicit ListGroupHeader(const QString &label, QWidget *parent = nullptr);
};

// The Austrian name of the month (1 = "Jänner"), or an empty text.
QString austrianMonthName(int month);

// The views of a list body in item order: with grouping, a month heading ("Jänner
// 2024") before the first item of each month read under the date key; items without a
// date get no heading and keep the one before. Every item is followed by an 8-pixel gap.
QList<QWidget *> groupedByMonth(const QList<QJsonObject> &items, const QString &dateKey, bool grouping,
                                const std::function<QWidget *(const QJsonObject &item)> &itemBuilder);

} // namespace torvana
