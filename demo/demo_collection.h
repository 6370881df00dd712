#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>

namespace torvana::demo {

// The records of one kind, by id, with the next free id.
class DemoCollection
{
public:
    // Gives the record its id and keeps it; answers the id.
    qint64 insert(QJsonObject record);
    void replace(qint64 id, const QJsonObject &record) { m_items.insert(id, record); }
    bool remove(qint64 id) { return m_items.remove(id) > 0; }
    bool contains(qint64 id) const { return m_items.contains(id); }
    QJsonObject value(qint64 id) const { return m_items.value(id); }
    // Every record whose "companyId" is the given one, by id.
    QList<QJsonObject> ofCompany(qint64 companyId) const;
    QList<QJsonObject> all() const { return m_items.values(); }
    int size() const { return int(m_items.size()); }

private:
    QMap<qint64, QJsonObject> m_items;
    qint64 m_nextId = 1;
};

} // namespace torvana::demo
