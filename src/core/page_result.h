#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace torvana {

// One page of a paged list answer, read from the service's several paging shapes.
struct PageResult
{
    QList<QJsonObject> items;
    int page = 0;
    int size = 10;
    int totalItems = 0;
    int totalPages = 0;

    static PageResult fromResponse(const QJsonValue &response, int fallbackPage, int fallbackSize);
    // Pages a local list by 10.
    static PageResult fromItems(const QList<QJsonObject> &items, int page);
    // The frame of that page of a local list of `total` records: its page (clamped), counts and
    // size, without its items.
    static PageResult pageOf(int total, int page);
    static PageResult initial() { return fromItems({}, 0); }
};

} // namespace torvana
