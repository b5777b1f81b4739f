#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace tallyvane::test {

// The end of one coroutine run to completion in a nested event loop: its value, or what it threw.
// QCoro::waitFor alone never returns when the task throws, so tests await through this instead:
//
//   const auto outcome = TaskOutcome<UsageSnapshot>::of(provider.fetchUsage(account, range));
//   ASSERT_TRUE(outcome.value);                       // or:
//   const auto *error = outcome.errorAs<UsageProviderError>();
template <typename T> class TaskOutcome {
public:
    static TaskOutcome of(QCoro::Task<T> task)
    {
        TaskOutcome outcome;
        QCoro::waitFor(capture(std::move(task), outcome));
        return outcome;
    }

    std::optional<T> value;
    std::exception_ptr error;

    // The thrown error when it has type E, else nullptr (also when nothing was thrown).
    template <typename E> const E *errorAs() const
    {
        if (!error)
            return nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const E &typed) {
            // libstdc++ rethrows the very object `error` keeps alive, so the address stays valid.
            return &typed;
        } catch (...) {
            return nullptr;
        }
    }

private:
    static QCoro::Task<> capture(QCoro::Task<T> task, TaskOutcome &outcome)
    {
        try {
            outcome.value.emplace(co_await std::move(task));
        } catch (...) {
            outcome.error = std::current_exception();
        }
    }
};

} // namespace tallyvane::test
