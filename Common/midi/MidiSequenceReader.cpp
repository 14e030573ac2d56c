// "MidiEvents" sections: notes with end times and controller curves.
#include "midi/MidiSequenceReader.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "midi/MidiMessage.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "midi/SongLimits.h"

namespace {

// Steps of a curve closer than this to the last emitted one are left out (beats).
constexpr double kCurveStepGap = 0.125;
// Points one curve may hold; a longer text is cut there.
constexpr std::size_t kMaxCurvePoints = 1u << 16;
// Events one section may add to a loop.
constexpr std::size_t kMaxEvents = 1u << 20;

}  // namespace

MidiSequenceReader::MidiSequenceReader(MidiLoop* grooveLoop, MidiLoop* playingLoop)
    : grooveLoop_(grooveLoop), playingLoop_(playingLoop)
{
}

void MidiSequenceReader::append(const MidiMessage& e)
{
    // Either loop may be null. The limit is compared with the loop's whole event count, so events
    // it held before count too. A full loop drops the event silently while the other still takes
    // it.
    for (MidiLoop* target : {grooveLoop_, playingLoop_}) {
        if (target && target->events.size() < kMaxEvents)
            target->events.push_back(e);
    }
}

int MidiSequenceReader::handleEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "EndTime") {
        const double t = songlimits::beatsWithinSong(ctx.nextFloat(), "a groove's EndTime");
        if (t >= 0.0) {
            for (MidiLoop* target : {grooveLoop_, playingLoop_})
                if (target)
                    target->length = t;
        }
    } else if (key == "Events") {
        while (!ctx.atLineEnd()) {
            // The status sits in the low byte, the note above it and the velocity above that:
            // 6569104 is 144 + 256 x 60 + 65536 x 100, a note-on of note 60 with velocity 100.
            const uint32_t packed = static_cast<uint32_t>(parseInt(ctx.nextText()));
            const double time = ctx.nextFloat();
            const MidiMessage e{time, static_cast<uint8_t>((packed >> 8) & 0xFF), static_cast<uint8_t>(packed & 0xFF),
                                static_cast<uint8_t>((packed >> 16) & 0xFF)};
            if (!isSoundPackedEvent(packed) || !std::isfinite(time) || std::fabs(time) > songlimits::kMaxSongBeats)
                continue;
            // Only a status of exactly 0x90 is followed by an end time; reading one after another
            // event would swallow the next packed number.
            if (e.status != 0x90) {
                append(e);
                continue;
            }
            const double end = ctx.nextFloat();
            if (ctx.token(ctx.cursor()) == "m") {
                ctx.nextText();   // a muted note: left out
                continue;
            }
            // The note-off goes in directly behind its note-on, so overlapping notes leave the
            // events out of time order. An end time that is not finite or lies beyond the song
            // limit is replaced by the start, which gives a note of no length instead of a hanging
            // one.
            append(e);
            append(MidiMessage{std::isfinite(end) && std::fabs(end) <= songlimits::kMaxSongBeats ? end : time, e.data1,
                               0x80, 0});
        }
    } else if (key == "CC") {
        const int c = ctx.nextInt();
        if (c < 0 || c > 127) {
            logDebug("MidiEvents: controller %d ignored\n", c);
            return 1;
        }
        // Several CC lines for one controller add their points to the same curve; nothing reaches
        // the loops before endBlock.
        auto& curve = curves_[static_cast<size_t>(c)];
        while (!ctx.atLineEnd()) {
            const double time = ctx.nextFloat();
            const double value = ctx.nextFloat();
            if (std::isfinite(time) && std::fabs(time) <= songlimits::kMaxSongBeats && std::isfinite(value)
                && curve.size() < kMaxCurvePoints)
                curve.emplace_back(time, std::clamp(value, 0.0, 1.0));
        }
    } else if (ctx.opensBlock()) {
        ctx.skipBlock();
    }
    return 1;
}

void MidiSequenceReader::emitCurve(int controller, const std::vector<std::pair<double, double>>& points)
{
    const auto status = static_cast<uint8_t>(0xB0);
    auto scaled = [](double value) { return static_cast<int>(value * 127.0); };
    for (size_t k = 0; k < points.size(); ++k) {
        const auto [time, value] = points[k];
        if (k > 0) {
            const auto [prevTime, prevValue] = points[k - 1];
            // A ramp from 0.0 at beat 0 to 0.1 at beat 1 scales to 0 and 12. Value v is due at
            // v/12 beats, so the gap rule lets 2, 4, 6, 8 and 10 through, and the point itself
            // adds 12 below.
            if (value != prevValue && time - prevTime > kCurveStepGap) {
                const int from = scaled(prevValue);
                const int to = scaled(value);
                // The controller already stands at this value, so the point adds no event. Going
                // on would divide by zero and step away from the target.
                if (from == to)
                    continue;
                const int step = to > from ? 1 : -1;
                double lastEmitted = prevTime;
                for (int v = from + step; v != to; v += step) {
                    // Where the straight line between the scaled points reaches v.
                    const double t = prevTime + (time - prevTime) * (v - from) / static_cast<double>(to - from);
                    if (t - lastEmitted > kCurveStepGap) {
                        append(MidiMessage{t, static_cast<uint8_t>(controller), status, static_cast<uint8_t>(v)});
                        lastEmitted = t;
                    }
                }
            }
        }
        // Of several points at one time only the last is sent, so a jump in the curve gives a
        // single event.
        if (k + 1 < points.size() && points[k + 1].first == time)
            continue;
        append(MidiMessage{time, static_cast<uint8_t>(controller), status, static_cast<uint8_t>(scaled(value))});
    }
}

int MidiSequenceReader::endBlock(ReaderContext&)
{
    // The curves are not cleared here, so a second call would append the same events again.
    for (int c = 0; c < 128; ++c) {
        if (!curves_[static_cast<size_t>(c)].empty())
            emitCurve(c, curves_[static_cast<size_t>(c)]);
    }
    return 1;
}
