// The sample matrix of a pad: one row per take of a velocity layer, one cell
// per row and microphone. The rows and cells live in one storage record that
// the changing thread swaps by pointer; the audio thread reads the record in
// force without a lock, and a replaced record is retired (AudioRetirer), so
// it stays valid while a voice may still point into it.
#pragma once

#include <atomic>
#include <cstdint>

class AudioRetirer;
class Farray;
class SampleEnvelope;
class SampleView;

// A cell is written by the loader (or the GUI) under the pad's lock and read
// by the audio thread without it. Its sample pointer is the cell's
// publication: the loader writes the fields that describe a new sample first
// and then stores the pointer with release; the audio thread loads the
// pointer with acquire before it reads the fields, so a voice that sees a
// sample sees that sample's frame count, pitch, loop region and envelope (or
// newer ones). The audio thread takes the frame count from the sample itself.
// The fields are atomics read and written relaxed through the accessors;
// replaced samples and envelopes are retired (AudioRetirer), never freed
// while a block or a voice may read them.
struct MatrixCell
{
    static constexpr auto kRelaxed = std::memory_order_relaxed;

    std::atomic<int32_t> start{0};          // loop region (trimmed range), sample frames
    std::atomic<int32_t> end{-1};
    std::atomic<Farray*> sample{nullptr};   // the publication: release / acquire
    std::atomic<int32_t> frames{1};         // 1: statistics not read yet, 0: no sample
    std::atomic<float> pitch{1.0f};         // the ratio the sample was loaded with
    std::atomic<float> inversePitch{1.0f};
    std::atomic<int32_t> pitchType{0};
    std::atomic<int32_t> packedLength{0};   // memory of the sample in 4-byte units
    std::atomic<SampleEnvelope*> envelope{nullptr};   // one reference
    std::atomic<uint8_t> reversed{0};

    Farray* loadedSample() const { return sample.load(std::memory_order_acquire); }
    // The same, as the sample's readers (voices, frame counts) see it.
    const SampleView* loadedView() const;
    int32_t startFrame() const { return start.load(kRelaxed); }
    int32_t endFrame() const { return end.load(kRelaxed); }
    int32_t frameCount() const { return frames.load(kRelaxed); }
    float loadedPitch() const { return pitch.load(kRelaxed); }
    float inverseOfPitch() const { return inversePitch.load(kRelaxed); }
    int32_t loadedPitchType() const { return pitchType.load(kRelaxed); }
    int32_t packedSize() const { return packedLength.load(kRelaxed); }
    // The envelope is published like the sample (its analysis is complete
    // before the pointer is stored).
    SampleEnvelope* envelopeAnalysis() const { return envelope.load(std::memory_order_acquire); }
    void setEnvelope(SampleEnvelope* e) { envelope.store(e, std::memory_order_release); }
    bool isReversed() const { return reversed.load(kRelaxed) != 0; }
    // Moves every field of other here (other keeps no sample and no envelope).
    void takeOver(MatrixCell& other);
};

struct MatrixRow
{
    static constexpr int kHitCounter = 2;
    int32_t counters[3] = {};   // the third counts the voices started on the row (audio thread)
    // Request flags: the audio thread sets requests, the loader the rest.
    std::atomic<uint8_t> loadRequested{0};
    std::atomic<uint8_t> loading{0};
    std::atomic<uint8_t> loaded{0};
    std::atomic<uint8_t> requestNotified{0};
    // One reference; its loudness is the row's. Published with release (the
    // analysis is complete), read with acquire; a replaced one is retired.
    std::atomic<SampleEnvelope*> statistics{nullptr};

    bool isLoaded() const { return loaded.load(std::memory_order_acquire) != 0; }
    SampleEnvelope* rowStatistics() const { return statistics.load(std::memory_order_acquire); }
    void setStatistics(SampleEnvelope* e) { statistics.store(e, std::memory_order_release); }
    // Moves the counters, flags and statistics of other here.
    void takeOver(MatrixRow& other);
};

struct MatrixStorage
{
    MatrixStorage(int32_t rows, int32_t mics);
    ~MatrixStorage();
    MatrixStorage(const MatrixStorage&) = delete;
    MatrixStorage& operator=(const MatrixStorage&) = delete;

    MatrixCell& cell(int32_t row, int32_t mic) { return cells[row * micCount + mic]; }
    const MatrixCell& cell(int32_t row, int32_t mic) const { return cells[row * micCount + mic]; }
    // Whether a sounding voice still reads a sample or envelope of a cell.
    bool heldByVoices() const;

    int32_t rowCount;
    int32_t micCount;
    MatrixRow* rows;
    MatrixCell* cells;
};

class SoundMatrix
{
public:
    SoundMatrix();
    virtual ~SoundMatrix();
    SoundMatrix(const SoundMatrix&) = delete;
    SoundMatrix& operator=(const SoundMatrix&) = delete;

    // Counts a voice started on a row.
    virtual void countHit(int32_t row);
    // Sets a row's statistics from a loaded sample of its master microphone.
    virtual void setRowStatistics(int32_t row, const Farray& sample, SampleEnvelope* envelope);

    // The storage in force (never null; an empty one without rows).
    const MatrixStorage& matrix() const { return *storage_.load(std::memory_order_acquire); }
    MatrixStorage& matrix() { return *storage_.load(std::memory_order_acquire); }
    int32_t rowCount() const { return matrix().rowCount; }
    int32_t matrixMicCount() const { return matrix().micCount; }
    // The row's loudness (power-like), 0 without statistics.
    float rowLoudness(int32_t row) const;

    // Where what the audio thread may still read goes (null: freed at once).
    void setRetirer(AudioRetirer* retirer) { retirer_ = retirer; }
    AudioRetirer* retirer() const { return retirer_; }

protected:
    // Puts new storage in force and retires the one replaced.
    void swapStorage(MatrixStorage* storage);
    // Lets go of one reference once the audio thread cannot read it.
    void releaseLater(Farray* sample);
    void releaseLater(SampleEnvelope* envelope);

private:
    std::atomic<MatrixStorage*> storage_;
    AudioRetirer* retirer_ = nullptr;
};
