/*
 * Runs the listener's load passes, either on an idle-priority thread or on the caller's. start()
 * and runPassIfIdle() claim running_ under the lock, so only one of them has passes under way at a
 * time, while runPassNow() checks neither running_ nor the hold counter. A reload request is
 * cleared before its pass, so one made during the pass survives and leads to another.
 */
#include "sampledata/Loader.h"

#include <chrono>


#include "foundation/Log.h"
#include "sampledata/SampleMemory.h"
#include "foundation/Thread.h"

class Loader::LoaderThread : public Thread
{
public:
    explicit LoaderThread(Loader& owner) : owner_(owner)
    {
        setName("sample loader");
        setPriority(Priority::Idle);
    }
    // Joins while owner_ and this class's run() still exist for the thread.
    ~LoaderThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        owner_.runPasses(*this);
        return 1;
    }

private:
    Loader& owner_;
};

Loader::Loader() = default;

Loader::~Loader()
{
    // The hold comes first, so that the thread's loop ends after its current pass and start()
    // refuses a new thread.
    raiseHold();
    waitUntilEnded();
}

bool Loader::start()
{
    LockGuard guard(lock_);
    if (running() || hold() > 0)
        return false;
    // The previous thread object has ended; a thread runs once.
    if (thread_) {
        // running_ turns false shortly before the thread really ends, so the old one may still
        // need a moment.
        thread_->join();
        thread_.reset();
    }
    logDebug("Starting loader thread\n");
    // Set before the thread starts; set afterwards, it could overwrite the false that a quick
    // thread stores at its end.
    running_.store(true, std::memory_order_release);
    thread_ = std::make_unique<LoaderThread>(*this);
    if (!thread_->start()) {
        running_.store(false, std::memory_order_release);
        thread_.reset();
        logError("Cannot launch loader thread\n");
        return false;
    }
    return true;
}

void Loader::wake()
{
    if (reloadRequested() && hold() == 0 && !running())
        start();
}

void Loader::runPasses(LoaderThread& thread)
{
    do {
        reload_.store(false, std::memory_order_release);
        timedPass();
    } while (reloadRequested() && hold() == 0 && !thread.stopRequested());
    running_.store(false, std::memory_order_release);
}

bool Loader::waitUntilEnded()
{
    std::unique_ptr<LoaderThread> thread;
    {
        LockGuard guard(lock_);
        thread = std::move(thread_);
    }
    if (!thread)
        return false;
    // Joined outside the lock, so a pass that takes lock() can still finish.
    thread->join();
    return true;
}

void Loader::lowerHold()
{
    int current = hold_.load(std::memory_order_acquire);
    // Stops at 0: a surplus call must not reach -1, or the next raiseHold() would give 0 and hold
    // nothing. A failed exchange reloads current.
    while (current > 0 && !hold_.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
    }
}

void Loader::runPassNow()
{
    reload_.store(false, std::memory_order_release);
    timedPass();
}

bool Loader::runPassIfIdle()
{
    {
        LockGuard guard(lock_);
        if (running() || hold() > 0)
            return false;
        running_.store(true, std::memory_order_release);
    }
    reload_.store(false, std::memory_order_release);
    timedPass();
    running_.store(false, std::memory_order_release);
    // Comes after running_ is cleared, as wake() does nothing while it is set.
    wake();
    return true;
}

void Loader::timedPass()
{
    LoaderListener* listener = listener_.load(std::memory_order_acquire);
    if (listener == nullptr) {
        // A pass without a listener does no work but still counts.
        passes_.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    listener->loaderPass(this);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t pass = passes_.fetch_add(1, std::memory_order_acq_rel) + 1;
    logDebug("Loader pass %llu took %.3f s; samples in memory: %.1f MiB\n", static_cast<unsigned long long>(pass),
             seconds, double(sampleMemoryBytes()) / (1024.0 * 1024.0));
}
