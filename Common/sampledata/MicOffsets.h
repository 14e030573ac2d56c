// The start offsets of a microphone set's microphones, in samples, by index:
// how much later than the set's other microphones each one's sound begins.
// A microphone without one (or an index the set does not have) starts at 0.
#pragma once

#include <cstddef>
#include <vector>

class MicOffsets
{
public:
    int at(int index) const { return index >= 0 && size_t(index) < samples_.size() ? samples_[size_t(index)] : 0; }
    void set(int index, int samples)
    {
        if (index >= 0 && size_t(index) < samples_.size())
            samples_[size_t(index)] = samples;
    }
    // One offset a microphone: those added start at 0.
    void resize(size_t mics) { samples_.resize(mics, 0); }
    void clear() { samples_.clear(); }

private:
    std::vector<int> samples_;
};
