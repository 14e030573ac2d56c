// A mic channel's mixing side: the bleed path (the sound of other drums that
// this mic picked up, rendered into its own buffer), its level and switch,
// and the pre-fader step that runs for every mic before the ordered pass.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/RelaxedAtomic.h"
#include "mixer/AuxChannel.h"

class MixChannel : public AuxChannel
{
public:
    MixChannel(std::atomic<int>* soloCounter, TargetVector* targets, std::atomic<int>* soloOutCounter,
               int* muteBlocksFlag);
    MixChannel(const MixChannel& other);

    void allocate(int frames) override;
    // Mic channels are processed every block, so both buffers start every
    // block at zero whatever was rendered into them.
    void endBlock(int frames) override;
    void silence(int frames) override;
    void clearHistories() override;
    int computeLatency() override;
    void sizeDelays() override;
    void applyDelays() override;
    void softReset() override;
    void resetDefaults() override;
    void writeSettings(TextStream& out) const override;
    const float* sendSource(int mode, int targetBaseLatency, int frames, int bank) override;
    void copySend(int index, const AuxChannel& other, int otherIndex) override;
    const float* signalBuffer(int bank) override;
    bool isBus() const override;
    void preSends(int frames) override;
    // A block its pre-fader step found plain takes the plain path (see
    // plainBlock): the fader, the meter and the sum into the target, in one
    // pass when the fader stands still; any other block the full steps.
    void process(int frames) override;
    int readEntry(ReaderContext& ctx) override;

    virtual int getNoBleed() const;
    virtual float getXtraFade() const;

    // Before the ordered pass: pre-fader sends of the direct signal, then
    // (unless bleed is off) the bleed sends and the bleed mixed in at
    // leakVol; the histories are recorded in every case.
    void preSendsAndBleed(int frames);

    FloatBuffer bleed;
    int noBleed = 0;
    RelaxedAtomic<float> leakVol = 1.0f;    // linear
    RelaxedAtomic<float> xtraFade = 0.0f;   // seconds, read by the voice engine
    float offsetTime = 0.0f;   // seconds
    uint8_t offsetTimeOn = 1;
    uint8_t noBleedZeroesLeak = 0;
    CircularFloatBuffer bleedHistory;
    FloatBuffer stagedBleed;

private:
    // Whether this block needs only a plain channel's steps: a mono channel,
    // heard, with no effect in force, no send switched on, no delay or
    // history to keep and a route target it reaches at once without solo-out
    // rules. Its block then is the bleed mixed in, the fader, the meter and
    // the sum into the target: exactly what the full steps do for it, without
    // the stages that would find nothing to do. Asked once per block, in the
    // pre-fader step (audio thread); answers the target, or null.
    OutChannel* plainBlock(int frames);
    // The route target is looked up again only when the route or the target
    // vector changed (a vector answers the same channel for a pair as long
    // as it lives): this looks it up and keeps it.
    OutChannel* findRouteTarget();
    void mixInBleed(int frames);

    OutChannel* plainTarget_ = nullptr;   // this block's, set by the pre-fader step
    float plainLeak_ = 0.0f;              // and the level its bleed is mixed in at (0: none)
    int bleedCleared_ = 0;                // bleed samples this block's pass left at 0
    int routeSeen_ = kNoPendingRoute;     // the route and vector routeTargetSeen_ was found for
    TargetVector* targetsSeen_ = nullptr;
    OutChannel* routeTargetSeen_ = nullptr;
    bool slotsEmpty_ = false;    // no effect in force in any slot, as of
    uint32_t slotsSeenAt_ = 0;   // this count of published effects
};
