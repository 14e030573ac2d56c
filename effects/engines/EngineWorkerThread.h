// The worker thread of an engine whose heavy work (filter designs, impulse
// loads) must not run on the audio thread: it sleeps until woken and then
// runs its owner's work once for all the wake-ups that came meanwhile.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string_view>
#include <utility>

#include "foundation/Thread.h"

// The requests an engine makes of its worker. Any thread asks for one more
// run, the audio thread included: request() is an atomic increment and a
// semaphore release, it never waits. A control thread that must see the work
// done waits for every request made before its call.
class EngineRequests
{
public:
    void request() noexcept
    {
        requested_.fetch_add(1, std::memory_order_acq_rel);
        wake_.release();
    }
    // Not on the audio thread: waits at most `limit` until the runs that
    // began after every request made so far have ended.
    void waitForRequested(std::chrono::milliseconds limit)
    {
        const uint64_t wanted = requested_.load(std::memory_order_acquire);
        std::unique_lock lock(doneMutex_);
        doneSignal_.wait_for(lock, limit, [&] { return done_ >= wanted; });
    }

private:
    friend class EngineWorkerThread;

    std::counting_semaphore<> wake_ {0};
    std::atomic<uint64_t> requested_ {0};
    std::mutex doneMutex_;
    std::condition_variable doneSignal_;
    uint64_t done_ = 0;   // under doneMutex_
};

class EngineWorkerThread : public Thread
{
public:
    // `requests` is the owner's: each request asks for one more run of
    // `work`; the runs for requests that came while one ran are one run.
    EngineWorkerThread(std::string_view name, EngineRequests& requests, std::function<void()> work)
        : requests_(requests), work_(std::move(work))
    {
        setName(name);
    }
    // Stops and joins: destroy it before the members `work` uses.
    ~EngineWorkerThread() override
    {
        requestStop();
        requests_.wake_.release();
        stopAndJoin();
    }

protected:
    int run() override
    {
        while (!stopRequested()) {
            if (!requests_.wake_.try_acquire_for(std::chrono::milliseconds(200)))
                continue;
            while (requests_.wake_.try_acquire()) {
            }
            if (stopRequested())
                break;
            // Every request counted by now is served by this run.
            const uint64_t wanted = requests_.requested_.load(std::memory_order_acquire);
            work_();
            std::lock_guard lock(requests_.doneMutex_);
            requests_.done_ = std::max(requests_.done_, wanted);
            requests_.doneSignal_.notify_all();
        }
        return 0;
    }

private:
    EngineRequests& requests_;
    std::function<void()> work_;
};
