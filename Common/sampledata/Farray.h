// A loaded sample channel: reference-counted float frames or packed storage,
// with its rate, trimmed range, root note and the figures the statistics keep.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sampledata/PackedArray.h"
#include "sampledata/VoiceHolds.h"

class EnvelopeKeeper;
class SampleStore;

// Voices that play a sample hold it (VoiceHolds) besides their references.
class Farray : public VoiceHolds
{
public:
    // A new zeroed float sample with a reference count of 1; its bytes are
    // added to the process sample memory. Null when frames cannot be allocated.
    static Farray* create(uint32_t frames);
    // The same without zeroing, for a caller that writes every frame at once.
    static Farray* createUnfilled(uint32_t frames);
    // A new packed sample (count 1) that takes over `packed` (a view of a
    // mapped cache's 16-bit frames too: see PackedArray::view16, with
    // `keeper` the analysis kept with the frames the view reads, which the
    // view's owner keeps alive).
    static Farray* createPacked(PackedArray&& packed, const EnvelopeKeeper* keeper = nullptr);
    // A new float sample (count 1) of a store's frames, taking over one
    // reference to the store (samples of a mapped cache share their stores).
    static Farray* createShared(SampleStore* store);

    Farray(const Farray&) = delete;
    Farray& operator=(const Farray&) = delete;

    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; the last one subtracts the sample's bytes from the
    // process sample memory and frees it.
    void release();
    int refCount() const { return refs_.load(std::memory_order_relaxed); }

    uint32_t frames() const { return frames_; }
    bool isPacked() const { return store_ == nullptr; }
    // Float frames, or null for a packed sample. The writable form first
    // copies frames that the sample shares (a mapped cache's, another
    // sample's); null when that copy finds no memory.
    float* data();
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

    // Multiplies every sample by volume (a packed sample keeps it as its gain).
    void scale(float volume);
    // Reverses the frames in place; the trimmed range is mirrored.
    void reverse();
    // A new sample played `ratio` times faster (ratio 2: an octave up, half the
    // frames), in the same storage; null when ratio is not positive.
    Farray* resample(double ratio) const;
    // Converts float data to packed storage (mode 0/1/≥2, 16 or 24 bits);
    // false when already packed or empty.
    bool pack(int mode, int bits);

    // Peak (largest absolute value) and energy (sum of squares) of the frames,
    // computed once and cached.
    float peakLevel() const;
    float energy() const;

    // Fields kept with the sample.
    float sampleRate = 44100.0f;
    int32_t loopStart = 0;     // trimmed range / loop: start frame
    int32_t loopEnd = -1;      // end frame, -1 = none
    int32_t rootNote = 60;
    int32_t userValue = 0;

    // True when the trimmed range is valid: start ≥ 0, end > start, and
    // start > 0 or end < frames.
    bool hasTrimmedRange() const;

private:
    Farray() = default;
    ~Farray();
    void computeFigures() const;
    // The packed storage's bytes in the process count (float frames are the
    // store's to count).
    void account();
    // The frames in a store that this sample alone holds and may write;
    // false when out of memory.
    bool makePrivate();
    void setStore(SampleStore* store);

    std::atomic<int> refs_{1};
    uint32_t frames_ = 0;
    SampleStore* store_ = nullptr;
    const float* data_ = nullptr;   // store_'s frames
    PackedArray packed_;
    const EnvelopeKeeper* viewKeeper_ = nullptr;   // while packed_ is a view
    int64_t accounted_ = 0;    // packed bytes this sample added to the process count
    mutable bool figuresKnown_ = false;
    mutable float peak_ = 0.0f;
    mutable float energy_ = 0.0f;
};

// Smart holder for one reference.
struct FarrayReleaser
{
    void operator()(Farray* f) const
    {
        if (f != nullptr)
            f->release();
    }
};
using FarrayRef = std::unique_ptr<Farray, FarrayReleaser>;
