#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace torvana::test {

// Runs a task to its end inside a nested event loop (tests only) and hands back
// its value; an exception of the task is rethrown here. QCoro::waitFor alone
// would never return when the task throws.
template<typename T>
T await(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    std::optional<T> result;
    auto run = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(inner));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void> &&task)
{
    std::exception_ptr error;
    auto run = [&](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task)));
    if (error)
        std::rethrow_exception(error);
}

// Runs a task that must fail with E and hands back that exception; nothing when
// it succeeded or failed otherwise.
template<typename E, typename T>
std::optional<E> awaitError(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace torvana::test
