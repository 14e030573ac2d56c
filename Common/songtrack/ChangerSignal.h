// The signal of the editor's background block changers (amount and velocity):
// a changer counts itself in while it edits blocks, and an edit that must not
// overlap one waits for the count to reach 0 instead of polling.
#pragma once

#include <condition_variable>
#include <mutex>

class ChangerSignal
{
public:
    void begin()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++running_;
    }
    void end()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (running_ > 0)
                --running_;
        }
        idle_.notify_all();
    }
    bool isRunning() const
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return running_ > 0;
    }
    // Returns once no changer runs (GUI thread; never the audio thread).
    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        idle_.wait(hold, [this] { return running_ == 0; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
};
