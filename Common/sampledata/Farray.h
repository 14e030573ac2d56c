// A loaded sample channel: reference-counted float frames or packed storage
// (what readers see of it is its SampleView), made, changed and copied here.
#pragma once

#include <atomic>
#include <cstdint>

#include "sampledata/PackedArray.h"
#include "sampledata/SampleView.h"

class EnvelopeKeeper;
class SampleStore;

class Farray : public SampleView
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

    // Writable float frames, or null for a packed sample. Frames that the
    // sample shares (a mapped cache's, another sample's) are copied first;
    // null when that copy finds no memory.
    float* data();
    using SampleView::data;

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

private:
    Farray() = default;
    ~Farray();
    // The packed storage's bytes in the process count (float frames are the
    // store's to count).
    void account();
    // The frames in a store that this sample alone holds and may write;
    // false when out of memory.
    bool makePrivate();
    void setStore(SampleStore* store);

    std::atomic<int> refs_{1};
    int64_t accounted_ = 0;    // packed bytes this sample added to the process count
};
