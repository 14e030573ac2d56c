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
    // changes is the stamp of parts now (changeCount), which the mic reads
    // once for its walk.
    virtual bool render(float* direct, float* bleed, int frames, float rate, float gain, uint64_t changes)
    {
        (void)direct, (void)bleed, (void)frames, (void)rate, (void)gain, (void)changes;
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

    private:
        friend class QueuedVoicePart;
        // Changes to this settler's parts, counted by partsChanged inside its
        // scope (its audio thread alone); from 1, so that a stamp taken
        // outside any scope (0 here) never equals one taken inside.
        std::atomic<uint32_t> changes_{1};
    };
    // While a scope lives, partsChanged and partsRead on its thread settle
    // the settler's parts first. The audio thread opens one for its block:
    // what reads or changes parts there calls one of them before it does, so
    // it finds each part where it sounds. Scopes nest.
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

    // Anything that changes queued parts other than their own rendering (a
    // release, a fade, a choke, a relevel, all sound off, auditions, cuts,
    // the GUI while processing was held) calls this first: a part's steady
    // stretch (below) then no longer holds until the part has worked it out
    // again. Inside a SettleScope it settles the scope's parts first, and
    // only they are changed: another instance's parts keep their stretches.
    // Outside every scope (a control thread while processing is held) every
    // part in the process is. Any thread may call it.
    static void partsChanged()
    {
        if (Settler* settler = tSettler) {
            settler->settleParts();
            // Its own audio thread alone counts it: a plain store will do.
            // Past the top it starts at 1 again (0 is no scope's).
            const uint32_t next = settler->changes_.load(std::memory_order_relaxed) + 1;
            settler->changes_.store(next != 0 ? next : 1, std::memory_order_relaxed);
            return;
        }
        sChanges.fetch_add(1, std::memory_order_relaxed);
    }
    // What only reads queued parts (their position, their level) calls this
    // first instead: the parts are settled inside a SettleScope, and every
    // stretch still holds. Starting a voice and setting up its own new parts
    // needs neither (they have no stretch yet: they work theirs out at their
    // first chunk), so a hit leaves the other voices as they were.
    static void partsRead()
    {
        if (Settler* settler = tSettler)
            settler->settleParts();
    }
    // The stamp of the parts rendered in the current scope: the changes
    // counted outside every scope, then those of the scope's settler (0
    // outside every scope). It moves on whenever either does.
    static uint64_t changeCount()
    {
        const Settler* settler = tSettler;
        const uint32_t own = settler != nullptr ? settler->changes_.load(std::memory_order_relaxed) : 0;
        return uint64_t(sChanges.load(std::memory_order_relaxed)) << 32 | own;
    }

    // Whether the mic may mix the next chunk of `frames` frames itself: it
    // lies inside the steady stretch, with frames left after it (the part
    // that reaches the stretch's end renders that chunk and looks again).
    bool mixesSteadily(int32_t frames, uint64_t changes) const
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
    // (the part stands between two chunks; changes is changeCount). Parts
    // without a stretch have nothing to do.
    virtual void recheckSteady(uint64_t changes) { (void)changes; }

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
    // good while no change (partsChanged) has come since steadyStamp (a
    // changeCount). Parts that never set one are always rendered by
    // themselves.
    int32_t steadyLeft = 0;
    uint64_t steadyStamp = 0;
    float steadyLevel = 1.0f;
    float steadySustain = 1.0f;
    const float* steadyFloats = nullptr;
    const int16_t* steadyInts = nullptr;
    uint8_t steadyBleed = 0;   // into the bleed buffer

private:
    static inline std::atomic<uint32_t> sChanges{1};
    static inline thread_local Settler* tSettler = nullptr;
};
