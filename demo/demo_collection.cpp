#include "demo/demo_collection.h"

namespace torvana::demo {

qint64 DemoCollection::insert(QJsonObject record)
{
    const qint64 id = m_nextId++;
    record.insert(QStringLiteral("id"), id);
    m_items.insert(id, record);
    return id;
}

QList<QJsonObject> DemoCollection::ofCompany(qint64 companyId) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &record : m_items) {
        if (record.value(QStringLiteral("companyId")).toInteger() == companyId)
            result.append(record);
    }
    return result;
}

} // namespace torvana::demo
