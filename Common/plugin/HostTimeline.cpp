/*
 * Turns each host answer into a smoothed, moved-ahead copy in info_, which the returned reference
 * points to until the next call overwrites it. A block either continues the current stretch or
 * starts a new one, and its position then comes from the stretch's mean offset plus the lead.
 */
#include "plugin/HostTimeline.h"

#include <cmath>

const VstTimeInfo& HostTimeline::follow(const VstTimeInfo& host, int32_t frames, int32_t leadFrames, double sampleRate)
{
    info_ = host;
    leadFrames_ = 0;
    constexpr int32_t needed = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
    const bool usable = (host.flags & needed) == needed && std::isfinite(host.ppqPos) && std::isfinite(host.samplePos)
                        && std::isfinite(host.tempo) && host.tempo > 0.0 && sampleRate > 0.0
                        && std::isfinite(sampleRate);
    if (!usable) {
        stretchBlocks_ = 0;
        return info_;
    }
    const double quartersPerFrame = host.tempo / (60.0 * sampleRate);
    // The comparisons are exact: a tempo change or a gap of a single frame ends the stretch.
    bool steady = stretchBlocks_ > 0 && host.tempo == tempo_ && host.samplePos == nextSample_;
    if (steady) {
        // At 120 beats per minute and 48 kHz a frame is 1/24000 quarter, so the tolerance of 1/480
        // equals 50 frames.
        const double line = offsetMean_ + (host.samplePos - stretchStart_) * quartersPerFrame;
        steady = std::fabs(host.ppqPos - line) <= kJumpQuarters;
    }
    if (!steady) {
        stretchBlocks_ = 0;
        stretchStart_ = host.samplePos;
        offsetMean_ = 0.0;
        tempo_ = host.tempo;
    }
    const double offset = host.ppqPos - (host.samplePos - stretchStart_) * quartersPerFrame;
    if (stretchBlocks_ < kMeanBlocks)
        ++stretchBlocks_;
    // The first block divides by 1 and so sets the mean to its own offset; offsets of 4.0 and then
    // 4.0002 give 4.0001.
    offsetMean_ += (offset - offsetMean_) / double(stretchBlocks_);
    nextSample_ = host.samplePos + double(frames > 0 ? frames : 0);

    leadFrames_ = leadFrames > 0 ? leadFrames : 0;
    const double lead = double(leadFrames_);
    double position = offsetMean_ + (host.samplePos - stretchStart_ + lead) * quartersPerFrame;
    // The host wraps its loop where its notes do: a lead past the loop's end
    // plays from its start.
    const bool cycling = (host.flags & kVstTransportCycleActive) && (host.flags & kVstCyclePosValid)
                         && host.cycleEndPos > host.cycleStartPos && host.ppqPos < host.cycleEndPos;
    // With a loop from 4 to 8, a position of 8.01 becomes 4.01.
    if (cycling && position >= host.cycleEndPos)
        position = host.cycleStartPos + (position - host.cycleEndPos);
    info_.ppqPos = position;
    info_.samplePos = host.samplePos + lead;
    if ((host.flags & kVstBarsValid) && (host.flags & kVstTimeSigValid) && host.timeSigNumerator > 0
        && host.timeSigDenominator > 0 && std::isfinite(host.barStartPos)) {
        // The host's bar lines, on from the bar it named (its meter holds for
        // the few frames of the lead).
        const double bar = host.timeSigNumerator * 4.0 / host.timeSigDenominator;
        // The 1e-9 keeps a position rounded to just under a bar line from falling into the bar
        // before. A wrapped position can lie before the named bar: in 4/4 with that bar at 4,
        // position 0.5 gives floor(-0.875) = -1 and a bar start of 0.
        info_.barStartPos = host.barStartPos + std::floor((position - host.barStartPos) / bar + 1e-9) * bar;
    }
    return info_;
}
