// The sampler core of the instrument object: owns the mixer, the sample
// loader's thread base, the two block pools that voices are built from, 32
// output resamplers and the per-output carry of the aligned mode. Once per
// host block it decides how many engine frames to make (resampling the
// library rate to the host's, or rendering whole multiples of 16 frames and
// carrying the surplus), runs one engine block (mixer end of block, the engine
// hook, mixer processing) and copies, resamples or carries the mixer's 32
// outputs into the host's buffers.
#pragma once

#include "sampler/BlockPool.h"
#include "sampledata/BlockResampler.h"
#include "plugin/Gorvik.h"
#include "sampledata/Loader.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"

#include <array>
#include <cstdint>

class MicSet;

class G2Plug : public Gorvik, public Loader, public LoaderListener
{
public:
    static constexpr int kOutputs = 32;
    static constexpr int kAlignFrames = 16;   // the effect engines work in 16-frame steps
    static constexpr int kVoicePartsAtStart = 10000, kVoicePartRefill = 1000;
    static constexpr int kVoicesAtStart = 2000, kVoiceRefill = 400;

    G2Plug(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    ~G2Plug() override;

    // --- kit and base overrides ----------------------------------------------------
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    void resetTransportState() override;
    void beginEvents() override;
    void render(float** inputs, float** outputs, int32_t frames) override;
    int32_t outputCount() override { return kOutputs; }
    // Rebuilds the routing while processing is off; answers 1 then, else 0.
    int32_t rebuildWhenInactive();
    // The loader's work callback (the instrument's load pass).
    void loaderPass(Loader* loader) override;

    // --- own operations -------------------------------------------------------------------
    virtual void hook() {}
    virtual const char* outputNamePrefix() { return ""; }
    // Rebuilds routing and order; 1 when the mixer found a routing loop.
    virtual int32_t rebuildRouting();
    virtual void preRender(float** inputs, float** outputs, int32_t frames);
    // The engine's work inside one engine block (the product's auditions,
    // metronome and the sampler's block routine).
    virtual void renderEngine(int32_t frames, bool noEvents, double ratio, int32_t hostFrames);
    virtual void runEngineBlock(int32_t frames, bool noEvents, double ratio, int32_t hostFrames);
    // After every piece of a host block, with the engine frames made for it
    // (0 when the carry covered the piece).
    virtual void pieceRendered(int32_t hostFrames, int32_t engineFrames) { (void)hostFrames, (void)engineFrames; }
    // The carry and the resamplers' input were dropped: the engine starts
    // again from the host's position.
    virtual void engineRestarted() {}
    virtual void abandonLoads() {}
    virtual void endAbandonLoads() {}
    // Stops the loader thread and waits for it; answers whether it was running.
    virtual bool stopLoader();
    // The host gives the instrument up: the loader stops while the whole
    // object still stands, before any destructor runs.
    void close() override;

    void allocBlockBuffers(int32_t frames);
    // rate 0: the host rate.
    void setResamplersRate(float rate);
    void resetResamplers();
    // Hands a new routing to the audio thread while it runs; 1 for a loop.
    int32_t rebuildRoutingSafely();

    Mixer& getMixer() { return mixer; }
    double rateRatio() const { return resamplers[0].ratio(); }
    bool resampling() const { return resamplers[0].ratio() != 1.0; }
    int32_t carriedFrames() const { return carryCount; }
    // The most engine frames the engine can render ahead of the host: the
    // carry of the aligned mode (15), or a resampler's group and look-ahead
    // (24). Events are placed this much later, so that every event falls on
    // its own frame at any block size, and the host is told the delay.
    int32_t engineLatency() const;
    // The same delay in host frames (to the nearest frame), as reported to the host.
    int32_t hostLatency() const;
    // Reports the delay to the host (initial delay; "IO changed" when it
    // moved while the host has the effect open).
    void updateLatency();
    // Engine frames of the last engine block (0 when the carry covered the block).
    int32_t lastEngineFrames() const { return lastEngineFrames_; }
    int32_t allocatedFrames() const { return allocatedFrames_; }
    // Engine blocks cut because they would not fit the block buffers.
    uint32_t clippedBlocks() const { return clippedBlocks_.load(std::memory_order_relaxed); }
    // The GUI thread's share of the pools: posts blocks the audio thread asked for.
    void refillPools();
    BlockPool& voicePartPoolRef() { return voicePartPool; }
    BlockPool& beatPoolRef() { return beatPool; }

    uint8_t reverseStereo = 0;
    uint8_t alignedBlocks = 0;
    int32_t hostIsAbleton = 0;
    int32_t hostIsCakewalk = 0;
    int32_t loadHold = 0;           // while set, idle does not wake the loader

protected:
    // One piece of a host block no longer than the block buffers allow.
    void renderPiece(float** outputs, int32_t frames);
    MicSet* masterSet() const
    {
        MicChannelSet* channels = mixer.getMasterMicSet();
        return channels ? &channels->micSet() : nullptr;
    }

    BlockPool voicePartPool;
    BlockPool beatPool;
    float carry[kOutputs][kAlignFrames] = {};
    int32_t carryCount = 0;
    // Bit j: carry[j] holds only zeros (output j idle since it was cleared).
    uint32_t silentCarries_ = 0;
    Mixer mixer;
    std::array<BlockResampler, kOutputs> resamplers;
    int32_t allocatedFrames_ = 0;
    int32_t lastEngineFrames_ = 0;
    std::atomic<uint32_t> clippedBlocks_{0};
};
