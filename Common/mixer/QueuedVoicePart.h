// What a mic channel's voice queue holds: the sampler's voice parts derive
// from it. The queue is intrusive, so queueing on the audio thread allocates
// nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "mixer/SteadyRun.h"

class QueuedVoicePart
{
public:
    // Frames a part asks for at the end of each chunk, a block before it
    // reads them: at small blocks of many voices the first loads of every
    // part's chunk would otherwise wait on memory.
    static constexpr int32_t kEarlyFrames = 80;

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

    // Whoever renders parts (the sampler, for its mics) and may leave parts
    // rendered ahead behind the frame they sound at (Mic::settleAhead):
    // settleParts moves every such part to that frame.
    class Settler
    {
    public:
        virtual void settleParts() = 0;

    protected:
        ~Settler() = default;
    };
    // While a scope lives, partsChanged on its thread settles the settler's
    // parts first. The audio thread opens one for its block: what reads or
    // changes parts there calls partsChanged before it does, so it finds
    // each part where it sounds. Scopes nest.
    class SettleScope
    {
    public:
        explicit SettleScope(Settler& settler) : saved_(tSettler) { tSettler = &settler; }
        ~SettleScope() { tSettler = saved_; }
        SettleScope(const SettleScope&) = delete;
        SettleScope& operator=(const SettleScope&) = delete;

    private:
        Settler* saved_;
    };

    // Anything that reads or changes queued parts other than their own
    // rendering (events, chokes, auditions, cuts, the GUI while processing
    // was held) calls this first: a part's steady stretch (below) then no
    // longer holds, and its next chunk is rendered by the part itself. Inside
    // a SettleScope it settles the parts first. Any thread may call it.
    static void partsChanged()
    {
        if (Settler* settler = tSettler)
            settler->settleParts();
        sChanges.fetch_add(1, std::memory_order_relaxed);
    }
    static uint32_t changeCount() { return sChanges.load(std::memory_order_relaxed); }

    // Whether the mic may mix the next chunk of `frames` frames itself: it
    // lies inside the steady stretch, with frames left after it (the part
    // that reaches the stretch's end renders that chunk and looks again).
    bool mixesSteadily(int32_t frames, uint32_t changes) const
    {
        return frames > 0 && frames < steadyLeft && steadyStamp == changes;
    }
    // One chunk of the steady stretch, handed to the mic's run of steady
    // parts as `source`: the part's frames from here, times its gain, the
    // chunk's gain and its level and sustain (multiplied in that order, as
    // the part multiplies them). steadyBleed tells the run's buffer. The part
    // moves past the chunk and asks for the frames after it; the mic mixes
    // the chunk before anything else renders into its buffers.
    void takeSteady(int32_t frames, float chunkGain, steadyrun::Source& source)
    {
        const float g = steadyGain(chunkGain);
        const int32_t from = position;
        moveSteadily(frames);
        // Mostly the whole kEarlyFrames: a count the compiler knows asks
        // without a test per line.
        const bool full = steadyLeft >= kEarlyFrames;
        if (steadyFloats != nullptr)
        {
            source.floats = steadyFloats + from;
            source.ints = nullptr;
            source.gain = g;
            if (full)
                prefetchFrames(steadyFloats, position, kEarlyFrames);
            else
                prefetchFrames(steadyFloats, position, steadyLeft);
        }
        else
        {
            source.floats = nullptr;
            source.ints = steadyInts + from;
            source.gain = g * (1.0f / 32768.0f);
            if (full)
                prefetchFrames(steadyInts, position, kEarlyFrames);
            else
                prefetchFrames(steadyInts, position, steadyLeft);
        }
    }

    // The gain of the steady stretch's frames in a chunk of chunkGain (for
    // 16-bit frames without the 1 / 32768).
    float steadyGain(float chunkGain) const { return gain * chunkGain * steadyLevel * steadySustain; }
    // The stretch's next frames from the current position on, as a run's
    // source, without moving the part.
    void steadySource(float chunkGain, steadyrun::Source& source) const
    {
        const float g = steadyGain(chunkGain);
        source.floats = steadyFloats != nullptr ? steadyFloats + position : nullptr;
        source.ints = steadyFloats != nullptr ? nullptr : steadyInts + position;
        source.gain = steadyFloats != nullptr ? g : g * (1.0f / 32768.0f);
    }
    // Moves the part past frames of its steady stretch (mixed by the mic).
    void moveSteadily(int32_t frames)
    {
        position += frames;
        elapsed += frames;
        steadyLeft -= frames;
    }
    // Works the steady stretch out again when a change has come since it was
    // (the part stands between two chunks). Parts without a stretch have
    // nothing to do.
    virtual void recheckSteady() {}

    // Asks for `count` frames from `first` on.
    static void prefetchFrames(const float* data, int32_t first, int32_t count)
    {
        constexpr int32_t kLineFloats = 16;
        for (int32_t k = 0; k < count; k += kLineFloats)
            __builtin_prefetch(data + first + k, 0, 3);
    }
    static void prefetchFrames(const int16_t* data, int32_t first, int32_t count)
    {
        constexpr int32_t kLineInts = 32;
        for (int32_t k = 0; k < count; k += kLineInts)
            __builtin_prefetch(data + first + k, 0, 3);
    }

    QueuedVoicePart* nextOnMic = nullptr;
    float gain = 1.0f;   // linear; folding into a linked mic scales it
    int32_t position = 0;   // the next sample frame read
    int32_t elapsed = 0;    // output frames played

    // The steady stretch: from `position` on, the next steadyLeft frames are
    // one scaled sum of the part's float frames (or of its 16-bit integers,
    // as x / 32768), worked out by the part at the end of its last chunk and
    // good while no change (partsChanged) has come since steadyStamp. Parts
    // that never set one are always rendered by themselves.
    int32_t steadyLeft = 0;
    uint32_t steadyStamp = 0;
    float steadyLevel = 1.0f;
    float steadySustain = 1.0f;
    uint8_t steadyBleed = 0;   // into the bleed buffer
    const float* steadyFloats = nullptr;
    const int16_t* steadyInts = nullptr;

private:
    static inline std::atomic<uint32_t> sChanges{1};
    static inline thread_local Settler* tSettler = nullptr;
};
