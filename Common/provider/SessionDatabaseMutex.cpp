/*
 * Polls for the session-wide named mutex until it can be created or a stop is wanted, and answers
 * from a short-lived cache whether it exists. Taking and releasing both drop the cached answer, so
 * the next test sees the change at once.
 */
#include "provider/SessionDatabaseMutex.h"

#include <thread>
#include <utility>

SessionDatabaseMutex::SessionDatabaseMutex(std::string_view name)
{
    mutex_.setName(name, false);
}

bool SessionDatabaseMutex::take(const std::function<bool()>& stopWanted, const std::function<void()>& onWait)
{
    for (;;)
    {
        if (stopWanted && stopWanted())
            return false;
        {
            // Held for one attempt only, so test and release can run on other threads during
            // onWait and the sleep.
            std::lock_guard<std::mutex> guard(lock_);
            if (!mutex_.isHeld() && mutex_.tryCreate())
            {
                tested_ = false;
                return true;
            }
        }
        if (onWait)
            onWait();
        // Sleep in short slices so that a stop request ends the wait promptly.
        const auto until = std::chrono::steady_clock::now() + kRetryPeriod;
        while (std::chrono::steady_clock::now() < until)
        {
            if (stopWanted && stopWanted())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void SessionDatabaseMutex::release()
{
    std::lock_guard<std::mutex> guard(lock_);
    mutex_.close();
    tested_ = false;
}

void SessionDatabaseMutex::setClock(Clock clock)
{
    std::lock_guard<std::mutex> guard(lock_);
    clock_ = std::move(clock);
}

bool SessionDatabaseMutex::test(bool& heldHere)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
    // steady_clock never runs backwards, so only the age decides.
    if (!tested_ || now - testedAt_ >= kTestCacheTime)
    {
        cachedHeldHere_ = mutex_.isHeld();
        // Holding it here already proves that it exists, which spares the system-wide lookup.
        cachedExists_ = cachedHeldHere_ || mutex_.existsAnywhere();
        testedAt_ = now;
        tested_ = true;
    }
    heldHere = cachedHeldHere_;
    return cachedExists_;
}
