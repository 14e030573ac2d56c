// The instrument's effect provider: effect type 6 is the effect chain
// processor; no other type exists.
#pragma once

#include <atomic>

#include "mixer/EffectDSP.h"

class MV2DSPProvider : public EffectDSPProvider
{
public:
    EffectDSP* create(int type, float sampleRate) override;
    // As create, with the core formatted for the slot's channels (one, or
    // two for a stereo pair), so that its first block does not reformat it
    // on the audio thread.
    EffectDSP* createTyped(int type, float sampleRate, int blockSize, bool stereo, int key, int* outType) override;

    // The tempo in force (beats per minute): effects made from now on start
    // with it; the instrument passes changes to existing ones itself.
    void setTempo(double bpm) { tempo_.store(bpm, std::memory_order_relaxed); }
    double tempo() const { return tempo_.load(std::memory_order_relaxed); }

private:
    std::atomic<double> tempo_ {120.0};
};
