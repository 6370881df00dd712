#pragma once

#include "core/api_client.h"
#include "core/keyed_request.h"

#include <QHash>
#include <QString>

namespace torvana {

// The idempotency keys of one page, one per action. A retried request asks for
// the same action again and so reaches the service under the same key; the
// page clears a key once its request succeeded. Keys live only in memory.
class DocumentIdempotencyKeys
{
public:
    explicit DocumentIdempotencyKeys(QString scope);

    QString scope() const { return m_scope; }

    QString keyFor(const QString &action);
    // The extra request header carrying keyFor(action).
    TextPairs headerFor(const QString &action);
    void clear(const QString &action);
    void clearAll();

private:
    QString m_scope;
    QHash<QString, QString> m_keys;
};

} // namespace torvana
