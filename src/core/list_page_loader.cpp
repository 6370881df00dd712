#include "core/list_page_loader.h"

#include <QPointer>

namespace torvana {

QCoro::Task<ListPageOutcome> ListPageLoader::load(QObject *context, int page, Fetch fetch,
                                                  std::function<bool()> sameScope)
{
    QPointer<QObject> guard(context);
    // Read before any wait: the loader may be gone when an answer arrives.
    const int pageSize = m_pageSize;
    ListPageOutcome outcome;
    for (;;) {
        const int ticket = m_requests.start();
        outcome = ListPageOutcome();
        outcome.requestedPage = page;
        try {
            QCoro::Task<QJsonValue> request = fetch(page);
            const QJsonValue answer = co_await std::move(request);
            outcome.result = PageResult::fromResponse(answer, page, pageSize);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        // The loader goes with its page: nothing of it is touched once the page is gone.
        if (!guard || !m_requests.isNewest(ticket)) {
            outcome.kind = ListPageOutcome::Kind::dropped;
            co_return outcome;
        }
        if (outcome.failure) {
            outcome.kind = ListPageOutcome::Kind::failed;
            co_return outcome;
        }
        if (!sameScope()) {
            outcome.kind = ListPageOutcome::Kind::dropped;
            co_return outcome;
        }
        const std::optional<int> last = pageBeyondTheEnd(outcome.result, page);
        if (!last) {
            outcome.kind = ListPageOutcome::Kind::loaded;
            co_return outcome;
        }
        page = *last;
    }
}

} // namespace torvana
