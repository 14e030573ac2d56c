// Requests carried out when the sampler's sample clock reaches them: the
// all-sound-off, the metronome click and sample-timed parameter changes. The
// records live in their owners; the sampler keeps them in one time-ordered,
// intrusive list, so scheduling allocates nothing.
#pragma once

#include <cstdint>

class TimedRequest;

class ProcessRequestListener
{
public:
    virtual ~ProcessRequestListener() = default;
    // The request fell due (audio thread). It is out of the list already.
    virtual void requestDue(TimedRequest* request) = 0;
};

class TimedRequest
{
public:
    TimedRequest* next = nullptr;
    uint32_t dueTime = 0;          // sample clock, engine frames (wraps)
    ProcessRequestListener* listener = nullptr;
    int32_t target = 0;            // the owner's meaning (a MIDI-learn slot, a key)
    float value = 0.0f;
    bool scheduled = false;
};

// Sorted by dueTime (signed differences); equal times keep their order of
// insertion.
class TimedRequestList
{
public:
    void insert(TimedRequest* request);
    // Takes a scheduled request out; nothing when it is not in the list.
    void remove(TimedRequest* request);
    TimedRequest* front() const { return head_; }
    TimedRequest* popFront();
    void clear();
    bool empty() const { return head_ == nullptr; }

private:
    TimedRequest* head_ = nullptr;
};
