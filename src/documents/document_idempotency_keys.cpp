#include "documents/document_idempotency_keys.h"

#include "core/clock.h"

#include <QRandomGenerator>

#include <array>

namespace torvana {

QString newIdempotencyKey(const QString &prefix)
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), int(sizeof(words)));
    const qint64 micros = Clock::now().toMSecsSinceEpoch() * 1000;
    return prefix + QLatin1Char('-') + QString::number(micros) + QLatin1Char('-') +
           QString::fromLatin1(bytes.toHex());
}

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
