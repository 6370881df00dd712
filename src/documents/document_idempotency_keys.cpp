#include "documents/document_idempotency_keys.h"

namespace torvana {

DocumentIdempotencyKeys::DocumentIdempotencyKeys(QString scope) : m_scope(std::move(scope)) {}

QString DocumentIdempotencyKeys::keyFor(const QString &action)
{
    auto it = m_keys.find(action);
    if (it == m_keys.end())
        it = m_keys.insert(action, newIdempotencyKey(m_scope + QLatin1Char('-') + action));
    return it.value();
}

TextPairs DocumentIdempotencyKeys::headerFor(const QString &action)
{
    return {{QStringLiteral("Idempotency-Key"), keyFor(action)}};
}

void DocumentIdempotencyKeys::clear(const QString &action)
{
    m_keys.remove(action);
}

void DocumentIdempotencyKeys::clearAll()
{
    m_keys.clear();
}

} // namespace torvana
