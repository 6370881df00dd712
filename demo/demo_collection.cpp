/*
 * Stores JSON records by id and, in parallel, grouped by company, so a write has to touch both
 * maps. Each write ends in changed(), which drops the lists and bodies derived from the records;
 * the next read rebuilds them through the caller's function.
 */
#include "demo/demo_collection.h"

namespace torvana::demo {

namespace {

// Lists kept at most; typing a search makes a new one per key stroke.
constexpr qsizetype kDerivedListsKept = 64;
// Bytes of kept answer bodies at most: all pages of both large lists, with room to spare.
constexpr qsizetype kDerivedBytesKept = qsizetype(32) * 1024 * 1024;

// A record without "companyId" counts as company 0.
qint64 companyOfRecord(const QJsonObject &record)
{
    return record.value(QStringLiteral("companyId")).toInteger();
}

} // namespace

qint64 DemoCollection::insert(QJsonObject record)
{
    const qint64 id = m_nextId++;
    record.insert(QStringLiteral("id"), id);
    m_items.insert(id, record);
    m_byCompany[companyOfRecord(record)].insert(id, record);
    changed();
    return id;
}

void DemoCollection::replace(qint64 id, const QJsonObject &record)
{
    // The old index entry goes before the record is overwritten, since the new record may name
    // another company. An unknown id is simply stored; neither m_nextId nor the record's "id" is
    // adjusted.
    const auto stored = m_items.constFind(id);
    if (stored != m_items.cend()) {
        const qint64 oldCompany = companyOfRecord(*stored);
        auto byCompany = m_byCompany.find(oldCompany);
        byCompany->remove(id);
        if (byCompany->isEmpty())
            m_byCompany.erase(byCompany);
    }
    m_items.insert(id, record);
    m_byCompany[companyOfRecord(record)].insert(id, record);
    changed();
}

bool DemoCollection::remove(qint64 id)
{
    const auto stored = m_items.constFind(id);
    if (stored == m_items.cend())
        return false;
    auto byCompany = m_byCompany.find(companyOfRecord(*stored));
    byCompany->remove(id);
    if (byCompany->isEmpty())
        m_byCompany.erase(byCompany);
    m_items.erase(stored);
    changed();
    return true;
}

QList<QJsonObject> DemoCollection::derivedList(const QString &key,
                                               const std::function<QList<QJsonObject>()> &make) const
{
    const auto kept = m_derived.constFind(key);
    if (kept != m_derived.cend())
        return *kept;
    if (m_derived.size() >= kDerivedListsKept)
        m_derived.clear();
    QList<QJsonObject> list = make();
    m_derived.insert(key, list);
    return list;
}

QByteArray DemoCollection::derivedBody(const QString &key, const std::function<QByteArray()> &make) const
{
    const auto kept = m_derivedBodies.constFind(key);
    if (kept != m_derivedBodies.cend())
        return *kept;
    QByteArray body = make();
    // The whole cache is dropped, not single entries. A body larger than the budget is still kept,
    // and the next new one then clears it.
    if (m_derivedBytes + body.size() > kDerivedBytesKept) {
        m_derivedBodies.clear();
        m_derivedBytes = 0;
    }
    m_derivedBodies.insert(key, body);
    m_derivedBytes += body.size();
    return body;
}

void DemoCollection::changed()
{
    m_derived.clear();
    m_derivedBodies.clear();
    m_derivedBytes = 0;
}

} // namespace torvana::demo
