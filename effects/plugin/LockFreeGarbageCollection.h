// Objects retired on one thread (the audio thread among them) and deleted on
// the message thread: a single-producer, single-consumer FIFO of pointers
// emptied through the realtime-safe notifier.
#pragma once

#include "effects/runtime/RealtimeSafeNotifier.h"

#include <juce_core/juce_core.h>

#include <array>

namespace qz {

template <typename T, int N>
class LockFreeGarbageCollection : public RealtimeSafeNotifier
{
public:
    LockFreeGarbageCollection() { items.fill(nullptr); }

    ~LockFreeGarbageCollection() override
    {
        takePending();
        deleteAllPending();
    }

    // One producer at a time. Answers whether the object was queued: with
    // the FIFO full (N - 1 objects waiting) it is not, and the caller keeps
    // it. The notification is raised either way.
    bool collect(T* object) noexcept
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite(1, start1, size1, start2, size2);
        bool stored = false;
        if (size1 == 1)
        {
            items[static_cast<size_t>(start1)] = object;
            stored = true;
        }
        else if (size2 == 1)
        {
            items[static_cast<size_t>(start2)] = object;
            stored = true;
        }
        fifo.finishedWrite(stored ? 1 : 0);
        notify();
        return stored;
    }

    // Deletes what is queued at the moment of the call, in one pass.
    void deleteAllPending()
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        const int ready = fifo.getNumReady();
        if (ready == 0)
            return;
        fifo.prepareToRead(ready, start1, size1, start2, size2);
        deleteRange(start1, size1);
        deleteRange(start2, size2);
        fifo.finishedRead(size1 + size2);
    }

    int getNumWaiting() const noexcept { return fifo.getNumReady(); }
    static constexpr int capacity() noexcept { return N - 1; }

protected:
    void handleNotification() override
    {
        while (fifo.getNumReady() > 0)
            deleteAllPending();
    }

private:
    void deleteRange(int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            T*& item = items[static_cast<size_t>(i)];
            delete item;
            item = nullptr;
        }
    }

    juce::AbstractFifo fifo{N};
    std::array<T*, N> items;
};

}  // namespace qz
