#pragma once

#include <QJsonObject>

namespace torvana {

// Rules of the stored document that invoices and offers read alike.

// "locked" is the JSON value true or a text reading "true" in any case.
bool documentLockedFlag(const QJsonObject &document);

} // namespace torvana
