#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace torvana::fuzz {

// Cuts a fuzzer's bytes into the pieces a target needs: small numbers from the front,
// texts separated by a zero byte.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }

    bool atEnd() const { return m_at >= m_bytes.size(); }

    int takeByte() { return atEnd() ? 0 : static_cast<unsigned char>(m_bytes.at(m_at++)); }

    int takeInt(int lowest, int highest)
    {
        const int span = highest - lowest + 1;
        const int value = (takeByte() << 8) | takeByte();
        return lowest + value % span;
    }

    // The bytes up to the next zero byte (or the end), read as UTF-8.
    QString takeText() { return QString::fromUtf8(takeBytes()); }

    QByteArray takeBytes()
    {
        const qsizetype end = m_bytes.indexOf('\0', m_at);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        const QByteArray piece = m_bytes.mid(m_at, stop - m_at);
        m_at = stop + 1;
        return piece;
    }

    QByteArray rest() const { return m_at < m_bytes.size() ? m_bytes.mid(m_at) : QByteArray(); }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// The bytes as JSON when they parse, else as one JSON text.
inline QJsonValue jsonOf(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QString::fromUtf8(bytes));
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QString::fromUtf8(bytes));
}

// A broken promise of the code under test: libFuzzer keeps the input that shows it.
[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char *what)
{
    if (!holds)
        broken(what);
}

} // namespace torvana::fuzz
