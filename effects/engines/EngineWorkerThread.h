// The worker thread of an engine whose heavy work (filter designs, impulse
// loads) must not run on the audio thread: it sleeps until woken and then
// runs its owner's work once for all the wake-ups that came meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <semaphore>
#include <string_view>
#include <utility>

#include "Thread.h"

class EngineWorkerThread : public Thread
{
public:
    // `wake` is the owner's: releasing it (from any thread, the audio thread
    // included) asks for one more run of `work`.
    EngineWorkerThread(std::string_view name, std::counting_semaphore<>& wake, std::function<void()> work)
        : wake_(wake), work_(std::move(work))
    {
        setName(name);
    }
    // Stops and joins: destroy it before the members `work` uses.
    ~EngineWorkerThread() override
    {
        requestStop();
        wake_.release();
        stopAndJoin();
    }

protected:
    int run() override
    {
        while (!stopRequested()) {
            if (!wake_.try_acquire_for(std::chrono::milliseconds(200)))
                continue;
            while (wake_.try_acquire()) {
            }
            if (!stopRequested())
                work_();
        }
        return 0;
    }

private:
    std::counting_semaphore<>& wake_;
    std::function<void()> work_;
};
