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
    // Renders one chunk of the part into its mic's direct or bleed buffer
    // (both from the chunk's first frame) at the engine rate (Hz), times
    // gain; answers true when the part has finished (the mic then unlinks it
    // and hands it back).
    virtual bool render(float* direct, float* bleed, int frames, float rate, float gain)
    {
        (void)direct, (void)bleed, (void)frames, (void)rate, (void)gain;
        return false;
    }
    // Asks the processor for what the next render of `frames` frames will
    // read, a few parts before that render: the mic does it while it renders
    // the parts in front.
    virtual void prefetch(int frames) const { (void)frames; }

    QueuedVoicePart* nextOnMic = nullptr;
    float gain = 1.0f;   // linear; folding into a linked mic scales it
};
