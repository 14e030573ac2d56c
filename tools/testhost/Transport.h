// The test host's scripted transport: what it answers to audioMasterGetTime for
// each block. A script is a list of changes, each applied at the first block
// that starts at or after its frame:
//
//   "0:tempo=120,sig=4/4,play; 44100:stop; 48000:pos=16,loop=16-24,play"
//
// Commands: play, stop, rec, norec, tempo=<beats per minute>, sig=<n>/<d>,
// pos=<quarter notes> (a jump), loop=<start>-<end> (quarter notes), noloop,
// notime (the host answers no time info), time. Values are passed on as given,
// NaN and 0 included, so that plug-ins can be tried with broken hosts; the
// transport itself only moves with a tempo that is a positive number.
#pragma once

#include "platform/vst2/VstTimeInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

struct TransportChange
{
    int64_t frame = 0;
    std::optional<bool> playing;
    std::optional<bool> recording;
    std::optional<bool> timeInfo;
    std::optional<double> tempo;          // beats per minute
    std::optional<double> position;       // quarter notes
    std::optional<int32_t> numerator;
    std::optional<int32_t> denominator;
    std::optional<bool> loop;
    double loopStart = 0.0;               // quarter notes
    double loopEnd = 0.0;
};

bool parseTransportScript(std::string_view text, std::vector<TransportChange>& changes, std::string& error);

class Transport
{
public:
    // Stopped at 0, 120 beats per minute, 4/4, no loop, time info on. With a
    // preroll (a latency the host compensates: its answer names the position
    // heard that many frames later) the changes come that many frames later,
    // except a start, which comes at its frame from that many frames before
    // its position, so that the position is heard at the start's frame.
    void start(double sampleRate, std::vector<TransportChange> changes, int32_t prerollFrames = 0);

    // Applies the changes due at blockStart and answers the block's time info,
    // or null when the host gives none for this block.
    const VstTimeInfo* beginBlock(int64_t blockStart);
    // Moves the transport on by the block's frames while it plays.
    void endBlock(int32_t frames);

    const VstTimeInfo& info() const { return info_; }

private:
    void apply(const TransportChange& change);
    bool tempoUsable() const;
    double quartersToFrames(double quarters) const;

    std::vector<TransportChange> changes_;
    size_t nextChange_ = 0;
    int32_t preroll_ = 0;                 // frames
    int32_t standing_ = 0;                // frames of the preroll left at the timeline's start
    double sampleRate_ = 44100.0;         // Hz
    bool playing_ = false;
    bool recording_ = false;
    bool timeInfo_ = true;
    bool loop_ = false;
    bool changed_ = true;                 // the first block reports a change
    double tempo_ = 120.0;                // beats per minute
    double position_ = 0.0;               // quarter notes
    double samplePosition_ = 0.0;         // frames
    double loopStart_ = 0.0;
    double loopEnd_ = 0.0;
    int32_t numerator_ = 4;
    int32_t denominator_ = 4;
    VstTimeInfo info_{};
};

}  // namespace testhost
