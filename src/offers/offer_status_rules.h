#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace torvana {

// How an offer's state is worded and coloured in lists and search hits. A sent offer
// whose valid-until date has passed counts as expired.
QString offerListStatusLabel(const QJsonObject &offer);
QColor offerListStatusColor(const QJsonObject &offer);

} // namespace torvana
