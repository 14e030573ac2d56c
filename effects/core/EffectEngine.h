// The abstract base of every effect engine: compressors, equalisers,
// amplifiers, reverbs, delays, utilities.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/core/EngineInfo.h"
#include "effects/core/EngineParamRow.h"
#include "effects/dsp/SignalBuffer.h"

// The effect rack holds engines only through this interface. It creates an
// engine by effect id, then, in this order: createParamValues, reset,
// setActiveState (1 for an active slot, 0 for a bypassed one), setSampleRate
// with the chain's rate and channel counts; then it calls process once per
// 16-sample block on the audio thread while activeState is nonzero, and sets
// parameters between blocks either as plain values (setParameter) or as
// normalized positions (setParameterNormalized). Engines hold no locks: the
// owner keeps every other call apart from process, and once a rack plays,
// makes them on the audio thread between blocks. So reset, setParameter,
// setParameterNormalized, setActiveState, setMono, setTempo, setSongPosition,
// setData and getParamInfo run on the audio thread too: they neither
// allocate, lock, log nor touch files.
//
// The virtual operations stay in this order (the reserved ones included), so
// that an engine reads the same here as in its description.
class EffectEngine
{
public:
    EffectEngine();
    virtual ~EffectEngine();

    EffectEngine(const EffectEngine&) = delete;
    EffectEngine& operator=(const EffectEngine&) = delete;

    // Clears all signal state (filter memories, delay lines, detectors,
    // smoothed gains, meters) and keeps the settings. The result is ignored.
    virtual int32_t reset() = 0;

    // Stores the rate in Hz and the channel count that process handles (most
    // engines keep inputChannels) and recomputes every rate-dependent
    // coefficient. Base: nothing.
    virtual void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels);

    // Fills info (the caller presets it, see EngineInfo) and answers the same
    // table pointer as info.params. Base: writes nothing, answers null ("no
    // parameters").
    virtual const EngineParamSpec* getParamInfo(EngineInfo& info);

    // Maps the position through the index's row (EngineParamSpec::denormalize)
    // and, unless convertOnly is nonzero, applies the value through
    // setParameter(index, value, 0). Answers the plain value either way.
    // (applyNormalized below is the usual body.)
    virtual float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) = 0;

    // Clamps the value through the index's row (EngineParamSpec::normalize)
    // and, unless convertOnly is nonzero, applies the clamped value. Answers
    // the normalized position. Base: changes nothing, answers −1.0.
    virtual float setParameter(int32_t index, float value, int32_t convertOnly);

    virtual void reserved6();

    // Hands the engine a block of outside data: an impulse response of up to
    // 16384 samples, a sample for the sample player, an analysis curve.
    // Base: nothing.
    virtual void setData(int32_t kind, const void* data, int32_t count);

    virtual int32_t reserved8();

    // Host position in beats; tempo-synced oscillators set their phase from
    // it. Base: nothing.
    virtual void setSongPosition(double beats);

    // Host tempo in beats per minute; tempo-synced rates are recomputed.
    // Base: nothing.
    virtual void setTempo(float beatsPerMinute);

    // Finishes deferred work outside processing. Base: nothing.
    virtual void idle();

    // Processes exactly one 16-sample block. `in` holds one buffer per input
    // channel, then sidechainChannels side-chain buffers (with one side-chain
    // channel both inputs use it); `out` one buffer per output channel; the
    // two never overlap. The channel counts are those of the last
    // setSampleRate. Audio thread: no allocation, no locks, no files.
    virtual void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                         int32_t sidechainChannels) = 0;

    // Fills display data chosen by kind: a frequency-response curve of
    // (frequency Hz, level dB) pairs whose count the caller writes into the
    // first float, a transfer curve, captured audio. Base: nothing.
    virtual void getDisplayData(int32_t reserved, int32_t kind, void* out);

    // The engine's main meter reading (the gain reduction in dB for the
    // compressors). Base: 0.0.
    virtual float getMeterValue(int32_t kind, const void* data, int32_t count);

    // A further meter reading chosen by kind and index (kind 3: the gain
    // reduction of section index; kind 4: the held peak of meter index in dB,
    // −10000 below 1e-4 of full scale, cleared by the read). Base: 0.0.
    virtual float getMeterValueAt(int32_t kind, int32_t a, int32_t index);

    // Base: when state differs from activeState, stores it, and calls reset
    // when the new state is 1 (switching on starts from silence).
    virtual void setActiveState(int32_t state);

    // Stores mono: nonzero asks for no stereo spread and keeps the engine
    // from being where a chain widens from one channel to two.
    virtual void setMono(int32_t monoFlag);

    virtual float reserved18(float value);
    virtual void reserved19();
    virtual void reserved20();

    // Lets needle meters and detectors fall for the given milliseconds
    // without audio. Base: nothing.
    virtual void decayMeters(int32_t elapsedMs);

    // When the next block of process would only multiply each channel by a
    // gain that stays as it is (no glide, no signal state), writes those
    // gains (one per output channel) to gains and answers true: the rack may
    // then pass its signal through without the engine. Base: false.
    virtual bool settledGains(float* gains) const;

    // Creates the parameter store: asks getParamInfo (with the caller's
    // presets); with no table nothing changes; otherwise paramCount becomes
    // the reported count, and for a count of at least 1 paramCache becomes
    // count + 2 floats, all −1.0 ("not set"). Called once after creation,
    // never on the audio thread; a further call rebuilds the store from the
    // engine's current table.
    void createParamValues();

    // The cached position of a parameter, or −1.0 ("not set") for an index
    // outside the store or an engine without one.
    float paramCacheValue(int32_t index) const;
    // Stores a position; false, with nothing changed, for an index outside
    // the store.
    bool setParamCacheValue(int32_t index, float position);

    // Both are read by the audio thread and by control threads beside it: set
    // them through setActiveState and setMono (or relaxedStore).
    int32_t activeState = 1;  // 0: switched off, the rack passes the signal by
    int32_t mono = 0;
    // The last normalized position of each parameter as the owner set it;
    // −1.0 = not yet known. paramCount + 2 entries, empty until
    // createParamValues. The owner, not the engine, keeps it current; the
    // entries are read and written as relaxed atomics (the LFOs read them on
    // the audio thread).
    std::unique_ptr<float[]> paramCache;
    int32_t paramCount = 0;  // the count reported when the store was made

    // The engine group that compressors, limiters, gates and most other
    // engines report.
    static constexpr int32_t kDynamicsEngineGroup = 6;

protected:
    // Fills the table, its row count and the group; channel expansion, latency
    // and the memory figure stay as the caller preset them. Answers the table.
    static const EngineParamSpec* describeEngine(EngineInfo& info, const EngineParamSpec* rows,
                                                 int32_t rowCount, int32_t group = kDynamicsEngineGroup)
    {
        info.params = rows;
        info.paramCount = rowCount;
        info.group = group;
        return rows;
    }

    // Channel counts from the rack are clamped to what the engines process:
    // one or two.
    static int32_t engineChannels(int32_t channels) { return channels < 2 ? 1 : 2; }

    // The answer of applyNormalized for an index without a row.
    static constexpr float kNoParameterValue = -1000.0f;
    // The answer of clampToRow for an index without a row.
    static constexpr float kNoParameterPosition = -1.0f;

    // The usual body of setParameterNormalized: the value of the index's row
    // for the position, applied through setParameter(index, value, 0) unless
    // convertOnly. An index outside rows answers kNoParameterValue and
    // changes nothing.
    float applyNormalized(const EngineParamSpec* rows, int32_t rowCount, int32_t index,
                          float normalized, int32_t convertOnly);
    // The same with the index's row found by the engine (null: no row), for
    // an engine whose rows change with its state.
    float applyNormalizedRow(const EngineParamSpec* row, int32_t index, float normalized, int32_t convertOnly);

    // The first step of setParameter: clamps value in place through the
    // index's row and answers its position (0..1). An index outside rows
    // answers kNoParameterPosition and leaves value as it was; the engine then
    // applies nothing.
    static float clampToRow(const EngineParamSpec* rows, int32_t rowCount, int32_t index,
                            float& value);
};
