#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace torvana::test {

// Runs a task to its end inside the test's event loop and hands back its value.
template<typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

// Runs a task that must fail and hands back its exception; fails the test otherwise.
template<typename E, typename T>
std::optional<E> awaitError(QCoro::Task<T> &&task)
{
    try {
        QCoro::waitFor(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace torvana::test
