// What a mic channel's voice queue holds: the sampler's voice parts derive
// from it. The queue is intrusive, so queueing on the audio thread allocates
// nothing.
#pragma once

class QueuedVoicePart
{
public:
    virtual ~QueuedVoicePart() = default;
    // The mic stops: the part goes back to its owner (its voice), which may
    // free it.
    virtual void handBack() = 0;

    QueuedVoicePart* nextOnMic = nullptr;
    float gain = 1.0f;   // linear; folding into a linked mic scales it
};
