#pragma once

// Runs a coroutine to its end from a plain test function. The outcome carries the value or the
// error, because QCOMPARE cannot be used inside a coroutine and QCoro::waitFor must not see an
// exception (it would never return).

#include "api/APIError.h"

#include <QCoroTask>

#include <optional>
#include <utility>

namespace rondevo::test {

template <class T>
struct Outcome {
    std::optional<T> value;
    std::optional<APIError> apiError;
    std::optional<TransportError> transportError;
    bool cancelled = false;
};

template <class T>
QCoro::Task<Outcome<T>> captured(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const APIError& error) {
        outcome.apiError = error;
    } catch (const TransportError& error) {
        outcome.transportError = error;
    } catch (const CancelledError&) {
        outcome.cancelled = true;
    }
    co_return outcome;
}

template <class T>
Outcome<T> await(QCoro::Task<T> task) {
    return QCoro::waitFor(captured(std::move(task)));
}

// For operations without a result: the value is true when it completed.
inline QCoro::Task<bool> finished(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

inline Outcome<bool> await(QCoro::Task<> task) {
    return await(finished(std::move(task)));
}

} // namespace rondevo::test
