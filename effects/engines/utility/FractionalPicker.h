// Lowers a stream's rate without interpolation or filtering: input samples are
// repeated or skipped by a fractional step, values copied bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct FractionalPicker
{
    // Beyond this step a float phase can no longer count single samples.
    static constexpr float kMaxStep = 8388608.0f;  // 2^23

    float phase = 0.0f;  // input samples; below 1 after a call that wrote
    float step = 1.0f;   // input samples per output sample

    // Writes count values of src to dst. The read index restarts at 0 every
    // call; the phase carries. src must hold index
    // floor((count − 1)·step + phase); nothing past the last picked index is
    // read. A count of 0 or less, or a step that is negative, not finite or
    // above kMaxStep, writes nothing and keeps the phase.
    template <typename Word>
    void pick(Word* dst, const Word* src, int32_t count)
    {
        static_assert(sizeof(Word) == 4 && std::is_trivially_copyable_v<Word>);
        if (count <= 0 || !(step >= 0.0f && step <= kMaxStep))
            return;
        int32_t j = 0;
        for (int32_t k = 0; k < count; ++k) {
            std::memcpy(dst + k, src + j, sizeof(Word));  // bit for bit, NaN payloads included
            phase += step;
            if (phase >= 1.0f) {
                // Whole samples at once: the same as subtracting 1 repeatedly,
                // since x − 1 is exact for 1 ≤ x < 2^24.
                const float whole = std::floor(phase);
                j += static_cast<int32_t>(whole);
                phase -= whole;
            }
        }
    }
};
