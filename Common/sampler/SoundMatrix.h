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

struct MatrixCell
{
    int32_t start = 0;          // loop region (trimmed range), sample frames
    int32_t end = -1;
    // Written by the loader with release, read by the audio thread with acquire.
    std::atomic<Farray*> sample{nullptr};
    int32_t frames = 1;         // 1: statistics not read yet, 0: no sample
    float pitch = 1.0f;         // the ratio the sample was loaded with
    float inversePitch = 1.0f;
    int32_t pitchType = 0;
    int32_t packedLength = 0;   // memory of the sample in 4-byte units
    SampleEnvelope* envelope = nullptr;   // one reference
    uint8_t reversed = 0;

    Farray* loadedSample() const { return sample.load(std::memory_order_acquire); }
    // Moves every field of other here (other keeps no sample and no envelope).
    void takeOver(MatrixCell& other);
};

struct MatrixRow
{
    static constexpr int kHitCounter = 2;
    int32_t counters[3] = {};   // the third counts the voices started on the row
    // Request flags: the audio thread sets requests, the loader the rest.
    std::atomic<uint8_t> loadRequested{0};
    std::atomic<uint8_t> loading{0};
    std::atomic<uint8_t> loaded{0};
    std::atomic<uint8_t> requestNotified{0};
    SampleEnvelope* statistics = nullptr;   // one reference; its loudness is the row's

    bool isLoaded() const { return loaded.load(std::memory_order_acquire) != 0; }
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
