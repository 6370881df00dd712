#pragma once

#include "core/list_page_loading.h"
#include "core/page_result.h"

#include <QJsonValue>
#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

namespace torvana {

// What one page load of a list came to.
struct ListPageOutcome
{
    enum class Kind { dropped, loaded, failed };
    Kind kind = Kind::dropped;
    // The page asked for last (after a correction beyond the end, that page).
    int requestedPage = 0;
    PageResult result;
    std::exception_ptr failure;
};

// The paging of a list page: one page at a time, newest load wins, an answer for a scope
// that is no longer the current one (another company) is dropped, and an empty page beyond
// the end loads the last page instead. Owned by the page given as context to `load`.
class ListPageLoader
{
public:
    using Fetch = std::function<QCoro::Task<QJsonValue>(int page)>;

    explicit ListPageLoader(int pageSize) : m_pageSize(pageSize) {}

    // Starts a load that drops every load still running.
    QCoro::Task<ListPageOutcome> load(QObject *context, int page, Fetch fetch,
                                      std::function<bool()> sameScope);
    // Makes every running load stale without starting one (no company, the page closes).
    void dropAll() { m_requests.dropAll(); }
    int pageSize() const { return m_pageSize; }

private:
    int m_pageSize;
    NewestLoadCounter m_requests;
};

} // namespace torvana
