// The host's transport as the instrument's own players read it: moved ahead by
// the instrument's latency, with the host's rounding of its position removed.
//
// A host that compensates the instrument's latency plays the notes of its
// timeline that many frames early, and its transport answer names the
// position the block's output is heard at. What the song, the groove player
// and the metronome play from that position must be moved ahead by the same
// frames, or it sounds late by them while the host's own notes do not.
//
// Some hosts round the position to their tick grid (Ardour 7: 1920 ticks a
// beat, half a tick is 6 frames at 120 beats per minute at 48 kHz) while
// their sample position is exact. Over a stretch of steady tempo, where the
// sample position moves on by each block's frames, the position is the line
// through the host's positions (the mean of their offsets from the sample
// position), which is exact once a few blocks have passed.
//
// Audio thread only; no allocation.
#pragma once

#include "platform/vst2/VstTimeInfo.h"

#include <cstdint>

class HostTimeline
{
public:
    // The block's transport from the host's answer: `frames` is the block's
    // length, `leadFrames` the latency the instrument reports to the host,
    // `sampleRate` the host's rate (Hz). A stopped transport or an answer
    // without position or tempo is passed on as it is.
    const VstTimeInfo& follow(const VstTimeInfo& host, int32_t frames, int32_t leadFrames, double sampleRate);

    // Frames the last answer was moved ahead by (0 when it was passed on).
    int32_t leadFrames() const { return leadFrames_; }

    // The next answer starts a new stretch (a jump, a reset of the engine).
    void restart() { stretchBlocks_ = 0; }

    // Beyond this the host's position is taken for a jump (quarter notes; a
    // host's rounding stays far below: Ardour's half tick is 0.00026).
    static constexpr double kJumpQuarters = 1.0 / 480.0;
    // The mean takes at most this many blocks; older ones count as one of them.
    static constexpr int32_t kMeanBlocks = 4096;

private:
    VstTimeInfo info_{};
    int32_t stretchBlocks_ = 0;
    int32_t leadFrames_ = 0;
    double stretchStart_ = 0.0;       // frames: the sample position the stretch began at
    double offsetMean_ = 0.0;         // quarter notes at stretchStart_
    double nextSample_ = 0.0;         // frames: where the next block should begin
    double tempo_ = 0.0;              // beats per minute of the stretch
};
