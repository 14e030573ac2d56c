// What readers of a loaded sample see: its frames (float or packed), rate,
// trimmed range and root note, and the figures the statistics keep. Farray
// adds the references, the creation and the changes; a reader that takes a
// sample as it is needs only this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sampledata/PackedArray.h"
#include "sampledata/VoiceHolds.h"

class EnvelopeKeeper;
class SampleStore;

// Voices that play a sample hold it (VoiceHolds) while they read it.
class SampleView : public VoiceHolds
{
public:
    SampleView(const SampleView&) = delete;
    SampleView& operator=(const SampleView&) = delete;

    uint32_t frames() const { return frames_; }
    bool isPacked() const { return store_ == nullptr; }
    // Float frames, or null for a packed sample.
    const float* data() const { return data_; }
    // The 16-bit integers of a view (PackedArray::view16) that decodes as
    // x / 32768, gain 1: a renderer may read them in place. Null otherwise.
    const int16_t* sixteenBitFrames() const
    {
        return packed_.isView() && packed_.gain() == 1.0f ? packed_.viewFrames() : nullptr;
    }
    // The store of the float frames (null for a packed sample).
    const SampleStore* store() const { return store_; }
    // Where the analysis of frames that others share is kept (a shared
    // store, a view's frames); null for frames of its own.
    const EnvelopeKeeper* sharedAnalysis() const;
    const PackedArray& packed() const { return packed_; }
    // Bytes of the packed storage, chained pieces included (0 for float data).
    size_t packedSize() const { return packed_.empty() ? 0 : packed_.packedSize(); }
    // What the sample adds to the process sample memory: frames × 4 for float
    // data, the packed size for packed data.
    size_t memorySize() const;

    // Frames from `first` as floats, from either storage (see PackedArray::decode).
    void decode(float* out, uint32_t first, uint32_t count, DecodePos* pos = nullptr) const;

    // Peak (largest absolute value) and energy (sum of squares) of the frames,
    // computed once and cached.
    float peakLevel() const;
    float energy() const;

    // True when the trimmed range is valid: start ≥ 0, end > start, and
    // start > 0 or end < frames.
    bool hasTrimmedRange() const;

    // Fields kept with the sample.
    float sampleRate = 44100.0f;
    int32_t loopStart = 0;     // trimmed range / loop: start frame
    int32_t loopEnd = -1;      // end frame, -1 = none
    int32_t rootNote = 60;
    int32_t userValue = 0;

protected:
    SampleView() = default;
    ~SampleView() = default;

    uint32_t frames_ = 0;
    SampleStore* store_ = nullptr;
    const float* data_ = nullptr;   // store_'s frames
    PackedArray packed_;
    const EnvelopeKeeper* viewKeeper_ = nullptr;   // while packed_ is a view
    mutable bool figuresKnown_ = false;
    mutable float peak_ = 0.0f;
    mutable float energy_ = 0.0f;

private:
    void computeFigures() const;
};
