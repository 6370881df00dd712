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

// Whether the service answered a create and refused it: nothing was stored, so the next
// attempt is a new request with what the form holds then. Lost answers, timeouts and
// gateway failures are not refusals: their retry repeats the first request.
bool isDocumentCreateRefused(const std::exception_ptr &failure);

// Core data follow a change the page already shows; a failed reload must not undo it.
QCoro::Task<void> reloadCoreDataQuietly(AppController &controller);

// The body first sent under an editor's create key. A retry under that key repeats it
// unchanged, so that the service can recognise it; what was edited since follows as a
// change of the document it created.
class DocumentCreateAttempt
{
public:
    // The body to send under the key: the first one sent under it, else this one.
    QJsonObject bodyFor(const QString &key, const QJsonObject &body);
    void reset() { m_attempt.reset(); }

private:
    struct Attempt
    {
        QString key;
        QJsonObject body;
    };
    std::optional<Attempt> m_attempt;
};

} // namespace torvana
