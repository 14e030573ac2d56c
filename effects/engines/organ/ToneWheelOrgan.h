// The owner of the tone-wheel organ: loads its data folder, takes note
// events and hands out audio in calls of any length over the core's
// 16-sample blocks. Nothing in the instrument creates it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "effects/engines/organ/ToneWheelOrganCore.h"

class ToneWheelOrgan
{
public:
    // Wheel and click files longer than this many samples are refused.
    static constexpr int32_t kMaxTableLength = 1 << 22;
    // A factor r outside (0, this] or a depth q outside [0, this] is refused.
    static constexpr float kMaxFactor = 16.0f;
    static constexpr float kMaxDepth = 0.1f;

    ToneWheelOrgan();
    ~ToneWheelOrgan();
    ToneWheelOrgan(const ToneWheelOrgan&) = delete;
    ToneWheelOrgan& operator=(const ToneWheelOrgan&) = delete;

    // A rate outside 8000 .. 384000 Hz is refused with a log line (the
    // previous one stays). Control thread.
    void setSampleRate(float rate);

    // Reads the folder: "resamp_fact.csv", "TW%02d_fund.wav" and
    // "TW%02d_harm.wav" for wheels 1..91, "PA_levels.csv",
    // "connection_matrix.csv", "inharmonic_leackage.csv" and
    // "onclick00.wav" … "onclick06.wav". Every file that is there is checked
    // first; one that is malformed (a WAV that is not mono 32-bit float or
    // holds no sample or a sample that is not a number, a harmonic table
    // shorter than its fundamental, a short or unreadable line, a wheel
    // number outside 1..91, a resistance that is not positive) rejects the
    // whole folder: −1 and nothing changes. Otherwise everything read is
    // taken (a wheel only with both tables and the factors) and the answer
    // is 0, or −1 when a file could not be opened (what was read is still
    // taken). Allocates; never call it while render runs.
    int32_t loadData(const std::string& folder);

    // Writes count samples: first what waits from the previous call, then
    // new 16-sample blocks; each block first takes the events (in array
    // order) whose time lies before its end. Events that no block of this
    // call reaches act at the start of the next block. Surplus samples of
    // the last block wait for the next call.
    void render(float* out, int32_t count, int32_t eventCount, const ToneWheelEvent* events);

    // Indices 0..31; others are ignored (getParameter answers 0 for them).
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;

    const ToneWheelOrganCore& core() const { return *core_; }
    int32_t waiting() const { return waiting_; }

private:
    std::unique_ptr<ToneWheelOrganCore> core_;
    std::array<float, 16> block_{};
    int32_t waiting_ = 0;  // samples at the end of block_ not handed out yet
};
