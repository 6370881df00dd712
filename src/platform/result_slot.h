#pragma once

#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>

namespace torvana {

struct ResultSlotState;

// A one-shot result that a coroutine can co_await: the navigator hands one out per
// pushed page, a dialog per opening. The first completion wins. The waiting coroutine
// is resumed from the event loop, never from inside the call that completed the slot,
// so a page that pops itself from a click handler is not re-entered by its caller.
// Waiters still pending when the application shuts down are resumed then, with
// whatever value they were given, so no suspended coroutine is left behind.
class ResultSlot
{
public:
    ResultSlot();

    void complete(QVariant value = {}) const;
    bool isCompleted() const;

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<ResultSlotState> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        QVariant await_resume() const;

    private:
        std::shared_ptr<ResultSlotState> m_state;
    };

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    std::shared_ptr<ResultSlotState> m_state;
};

} // namespace torvana
