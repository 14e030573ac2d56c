// The effect processor held by a mixer effect slot, and the factory by effect
// type that the instrument gives the mixer.
#pragma once

#include <cstdint>
#include <string>

class EffectDSP
{
public:
    virtual ~EffectDSP();

    virtual void reset() = 0;
    // buffers: the input channels first (processed in place), then the
    // side-chain inputs.
    virtual void process(float** buffers, int inChannels, int outChannels, int frames, int sidechainChannels) = 0;
    // process with as many outputs as inputs.
    virtual void processSymmetric(float** buffers, int channels, int frames, int sidechainChannels);
    virtual int parameterCount() = 0;
    virtual void parameterName(int index, std::string& out) = 0;
    virtual void parameterText(int index, std::string& out) = 0;
    // The value the processor last knew.
    virtual float parameterValue(int index) = 0;
    // The value read from the engine now.
    virtual float parameterValueNow(int index) = 0;
    virtual void setParameter(int index, float value) = 0;
    // Non-zero when the slot writes the parameter with its state.
    virtual int isParameterSaved(int index);
    // Three notifications of the engine (one number, one number, none) and
    // an operation that forwards to the third.
    virtual void notifyValue(int value) = 0;
    virtual void notifySecondValue(int value) = 0;
    virtual void notify() = 0;
    virtual void forwardNotify() = 0;
    // The tempo for tempo-synced engines (beats per minute).
    virtual void setTempo(double bpm) = 0;
    // Whether the engine took the text.
    virtual bool loadPresetText(const char* text) = 0;
    virtual bool presetTextOperation(const char* text) = 0;
    // An integer from the engine that the mixer takes as the effect's latency
    // (samples).
    virtual int engineState() = 0;
    virtual void setBlockSize(int frames) = 0;
    virtual bool hasChunk();
    // Points out at the state text; answers its length.
    virtual int getChunk(const char** out);
    virtual bool setChunk(const uint8_t* data, int length);
    virtual bool hasProgram();
    virtual void setProgram(int program);
    virtual int program();
    virtual void idle();

    // Read by the slot after processing (see OutChannel::process).
    uint8_t flushDenormals = 0;
    uint8_t resetWhenSilent = 0;
};

// Told when a processor goes away.
class EffectDSPListener
{
public:
    virtual ~EffectDSPListener() = default;
    virtual void effectDestroyed(EffectDSP* effect) = 0;
};

class EffectDSPProvider
{
public:
    virtual ~EffectDSPProvider();
    // A new processor of the type, or none.
    virtual EffectDSP* create(int type, float sampleRate) = 0;
    // Writes the type into outType and answers create(type, sampleRate); block
    // size, stereo flag and key are passed for providers that want them.
    virtual EffectDSP* createTyped(int type, float sampleRate, int blockSize, bool stereo, int key, int* outType);
    // The effect type for an effect text (0: none).
    virtual int typeForText(const char* text);
    // The name of an effect type, or null.
    virtual const char* nameForType(int type);
};

// The process-wide provider that slots use when neither they nor their host
// give one (not owned; null: none).
void setDefaultEffectProvider(EffectDSPProvider* provider);
EffectDSPProvider* defaultEffectProvider();

// The effect type of the effect chain processor; load flag 0x10 drops it.
inline constexpr int kEffectChainType = 6;
