#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace torvana::demo {

// The records of one kind, by id, with the next free id.
class DemoCollection
{
public:
    // Gives the record its id and keeps it; answers the id.
    qint64 insert(QJsonObject record);
    void replace(qint64 id, const QJsonObject &record);
    bool remove(qint64 id);
    bool contains(qint64 id) const { return m_items.contains(id); }
    QJsonObject value(qint64 id) const { return m_items.value(id); }
    // Every record whose "companyId" is the given one, by id.
    QList<QJsonObject> ofCompany(qint64 companyId) const { return m_byCompany.value(companyId).values(); }
    QList<QJsonObject> all() const { return m_items.values(); }
    int size() const { return int(m_items.size()); }
    // The highest id given so far; 0 before the first.
    qint64 lastId() const { return m_nextId - 1; }

    // The list `make` builds, kept under `key` until the records change. Only for lists that
    // depend on nothing but these records and what the key names (the day included, where it counts).
    QList<QJsonObject> derivedList(const QString &key, const std::function<QList<QJsonObject>()> &make) const;
    // The same for an answer's body (a page of such a list), within a budget of bytes.
    QByteArray derivedBody(const QString &key, const std::function<QByteArray()> &make) const;

private:
    void changed();

    QMap<qint64, QJsonObject> m_items;
    // The same records by company: the list pages read one company of thousands of records.
    QHash<qint64, QMap<qint64, QJsonObject>> m_byCompany;
    qint64 m_nextId = 1;
    mutable QHash<QString, QList<QJsonObject>> m_derived;
    mutable QHash<QString, QByteArray> m_derivedBodies;
    mutable qsizetype m_derivedBytes = 0;
};

} // namespace torvana::demo
