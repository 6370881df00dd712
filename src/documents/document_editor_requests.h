#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace torvana {

class AppController;

// Whether a failed change was refused because the page edited a stale version (409).
bool isDocumentVersionConflict(const std::exception_ptr &failure);

// Core data follow a change the page already shows; a failed reload must not undo it.
QCoro::Task<void> reloadCoreDataQuietly(AppController &controller);

} // namespace torvana
