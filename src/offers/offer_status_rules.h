#pragma once

#include "core/status_tone.h"

#include <QJsonObject>
#include <QString>

namespace torvana {

// How an offer's state is worded and toned in lists and search hits. A sent offer
// whose valid-until date has passed counts as expired.
QString offerListStatusLabel(const QJsonObject &offer);
StatusTone offerListStatusTone(const QJsonObject &offer);

} // namespace torvana
