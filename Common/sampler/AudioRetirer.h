// Freeing what the audio thread may still read. Samples, envelopes and matrix
// arrays that a pad lets go of while voices may sound are retired here with
// the audio block count of the moment; they are freed only once the audio
// thread has finished a whole block after that (so no voice can be starting
// on them any more), or at once while no audio thread runs; and in either
// case only while no sounding voice holds them (VoiceHolds: voices survive a
// suspension, and a pitch or reverse change lets the ringing voices play the
// old sample out). Retiring and collecting happen on the threads that change
// pads (the GUI and the loader), never on the audio thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class Farray;
class SampleEnvelope;

// What the retirer needs to know of the audio thread (the instrument answers).
class AudioClock
{
public:
    virtual ~AudioClock() = default;
    // Audio blocks begun so far.
    virtual uint32_t audioBlocks() const = 0;
    // Whether the audio thread may be inside or enter a block now.
    virtual bool audioRunning() const = 0;
    // Waits until the audio thread has left the block it is in (at once when
    // it is outside); false on a time-out.
    virtual bool waitForAudioThread() = 0;
};

class AudioRetirer
{
public:
    explicit AudioRetirer(AudioClock* clock = nullptr) : clock_(clock) {}
    ~AudioRetirer();
    AudioRetirer(const AudioRetirer&) = delete;
    AudioRetirer& operator=(const AudioRetirer&) = delete;

    void setClock(AudioClock* clock) { clock_ = clock; }
    AudioClock* clock() const { return clock_; }

    // Each drops one reference (or frees the array) once it is safe.
    void retire(Farray* sample);
    void retire(SampleEnvelope* envelope);
    // heldByVoices (or null): whether a voice still reads the object.
    void retire(void* array, void (*free)(void*), bool (*heldByVoices)(const void*) = nullptr);
    template <typename T>
    void retireArray(T* array)
    {
        if (array != nullptr)
            retire(array, [](void* p) { delete[] static_cast<T*>(p); });
    }

    // Frees what the audio thread can no longer reach; answers how many
    // items it freed.
    int collect();
    size_t pending() const;

private:
    struct Item
    {
        void* object;
        void (*free)(void*);
        bool (*held)(const void*);
        uint32_t block;
    };
    bool safeNow(const Item& item) const;
    void add(void* object, void (*free)(void*), bool (*held)(const void*));

    AudioClock* clock_;
    mutable std::mutex mutex_;   // retiring threads: GUI and loader
    std::vector<Item> items_;
};
