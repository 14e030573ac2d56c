// The one way for other threads to reach views: work posted here runs on the
// GUI thread at the frame's next idle. Worker and host threads may post; the
// audio thread must not (posting allocates and takes a short lock): it leaves
// values in atomics that views read at idle.
//
// Holders may keep the queue after the frame is gone: posting then answers
// false and the work is dropped.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace VSTGUI {

class PostQueue
{
public:
    // False when the frame is gone (the work is not run).
    bool post(std::function<void()> work);
    // GUI thread: runs what was posted before the call (work posted by the
    // work runs at the next drain). Answers the number run.
    size_t drain();
    // The frame closes the queue when it goes.
    void close();
    bool isClosed() const;

private:
    mutable std::mutex lock;
    std::deque<std::function<void()>> pending;
    bool closed = false;
};

}  // namespace VSTGUI
