/*
 * Carries one value from complete() to a coroutine through a state that the slot, its copies and
 * its awaiters share. Completing stores the value and moves the waiter into a queue, which a
 * single posted call empties in order of completion.
 */
#include "platform/result_slot.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>

namespace torvana {

struct ResultSlotState
{
    std::optional<QVariant> value;
    // Room for one waiter: a slot is awaited by one coroutine at a time.
    std::coroutine_handle<> waiter;
};

namespace {

std::deque<std::coroutine_handle<>> &pendingResumptions()
{
    static std::deque<std::coroutine_handle<>> queue;
    return queue;
}

bool flushScheduled = false;

void resumeAllPending()
{
    // Cleared before the loop, so that a coroutine running a nested event loop can still get a new
    // flush posted.
    flushScheduled = false;
    auto &queue = pendingResumptions();
    // A resumed coroutine may complete further slots; they join this same run.
    while (!queue.empty()) {
        // Taken off the queue first, since resuming may append to it or start another run.
        const std::coroutine_handle<> next = queue.front();
        queue.pop_front();
        next.resume();
    }
}

void resumeLater(std::coroutine_handle<> waiter)
{
    auto *app = QCoreApplication::instance();
    if (!app) {
        waiter.resume();
        return;
    }
    static const bool postRoutineAdded = [] {
        qAddPostRoutine(resumeAllPending);
        return true;
    }();
    Q_UNUSED(postRoutineAdded);
    pendingResumptions().push_back(waiter);
    if (!flushScheduled) {
        flushScheduled = true;
        QMetaObject::invokeMethod(app, &resumeAllPending, Qt::QueuedConnection);
    }
}

} // namespace

ResultSlot::ResultSlot() : m_state(std::make_shared<ResultSlotState>()) {}

void ResultSlot::complete(QVariant value) const
{
    if (m_state->value)
        return;
    m_state->value = std::move(value);
    // The exchange empties the handle, so it is queued once.
    if (const auto waiter = std::exchange(m_state->waiter, {}))
        resumeLater(waiter);
}

bool ResultSlot::isCompleted() const
{
    return m_state->value.has_value();
}

bool ResultSlot::Awaiter::await_ready() const noexcept
{
    return m_state->value.has_value();
}

void ResultSlot::Awaiter::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    m_state->waiter = waiter;
}

QVariant ResultSlot::Awaiter::await_resume() const
{
    return m_state->value.value_or(QVariant());
}

} // namespace torvana
