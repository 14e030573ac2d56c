// The editor's side of the session-wide groove database mutex: every instance
// of the instrument in the user's session serialises its database writes
// through one named mutex, which exists only while an instance holds it.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string_view>

#include "foundation/NamedMutex.h"

class SessionDatabaseMutex
{
public:
    // Retry period of a take that finds the mutex held elsewhere.
    static constexpr std::chrono::milliseconds kRetryPeriod {100};
    // How long a test answer is reused.
    static constexpr std::chrono::milliseconds kTestCacheTime {50};

    // "Local\" + name: shared by the user's processes.
    explicit SessionDatabaseMutex(std::string_view name);

    // Loops until this instance created the mutex (true), or until stopWanted
    // answers true (false, nothing held). onWait runs before each sleep.
    // Never succeeds while this instance already holds the mutex.
    bool take(const std::function<bool()>& stopWanted, const std::function<void()>& onWait);
    void release();
    // Whether the mutex exists anywhere, and in heldHere whether this
    // instance holds it; recomputed at most every kTestCacheTime.
    bool test(bool& heldHere);

    // The clock that ages test answers; steady_clock::now when empty. Tests
    // step a clock of their own across the cache window.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock);

private:
    std::mutex lock_;   // guards mutex_ and the cache; held for one operation
    NamedMutex mutex_;
    Clock clock_;
    std::chrono::steady_clock::time_point testedAt_ {};
    bool tested_ = false;
    bool cachedExists_ = false;
    bool cachedHeldHere_ = false;
};
