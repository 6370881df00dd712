#pragma once

#include "core/keyed_request.h"

#include <QHash>
#include <QString>

namespace torvana {

// The keyed requests of one page, one per action. A retried request asks for the same
// action again and so repeats the held request; the page clears an action once its
// request succeeded. They live only in memory.
class DocumentIdempotencyKeys
{
public:
    explicit DocumentIdempotencyKeys(QString scope);

    QString scope() const { return m_scope; }

    KeyedRequestPtr requestFor(const QString &action);
    // The key the action's request goes out under.
    QString keyFor(const QString &action) { return requestFor(action)->key(); }
    void clear(const QString &action);
    void clearAll();

private:
    QString m_scope;
    QHash<QString, KeyedRequestPtr> m_requests;
};

} // namespace torvana
