/*
 * Turns a script text into a checked list of changes and plays that list back, block by block, as
 * a host's time info. parseTransportScript builds the list, start takes it over and beginBlock
 * walks it with an index that goes back only on a new start, so blocks must come in rising order.
 * Each block needs beginBlock first and then endBlock, which moves the position that the next
 * answer reports. That position is kept twice, in quarter notes and in frames; a jump or a loop
 * wrap derives the frames from the quarters.
 */
#include "tools/testhost/Transport.h"

#include "tools/testsignal/ScriptText.h"

#include <algorithm>
#include <cmath>

namespace testhost {

namespace {

// Words with a value and words without form two separate sets, so "play=1" and a bare "tempo" are
// both refused. A repeated command overwrites the earlier one in the same change: "play,stop"
// leaves playing false.
bool parseCommand(std::string_view command, TransportChange& change)
{
    size_t equals = command.find('=');
    std::string_view name = trimText(command.substr(0, equals));
    std::string_view value = equals == std::string_view::npos ? std::string_view() : command.substr(equals + 1);
    const bool hasValue = equals != std::string_view::npos;

    if (!hasValue) {
        if (name == "play" || name == "stop")
            change.playing = name == "play";
        else if (name == "rec" || name == "norec")
            change.recording = name == "rec";
        else if (name == "time" || name == "notime")
            change.timeInfo = name == "time";
        else if (name == "noloop")
            change.loop = false;
        else
            return false;
        return true;
    }
    if (name == "tempo") {
        double tempo = 0.0;
        if (!parseNumber(value, tempo))
            return false;
        change.tempo = tempo;
        return true;
    }
    if (name == "pos") {
        double position = 0.0;
        if (!parseNumber(value, position))
            return false;
        change.position = position;
        return true;
    }
    if (name == "sig") {
        size_t slash = value.find('/');
        int64_t numerator = 0;
        int64_t denominator = 0;
        if (slash == std::string_view::npos || !parseInteger(value.substr(0, slash), numerator)
            || !parseInteger(value.substr(slash + 1), denominator) || numerator < INT32_MIN
            || numerator > INT32_MAX || denominator < INT32_MIN || denominator > INT32_MAX)
            return false;
        change.numerator = static_cast<int32_t>(numerator);
        change.denominator = static_cast<int32_t>(denominator);
        return true;
    }
    if (name == "loop") {
        // The dash after the first character separates: "-4-8" is not asked for.
        size_t dash = value.find('-', 1);
        if (dash == std::string_view::npos || !parseNumber(value.substr(0, dash), change.loopStart)
            || !parseNumber(value.substr(dash + 1), change.loopEnd))
            return false;
        change.loop = true;
        return true;
    }
    return false;
}

}  // namespace

// The list is built aside and moved into changes only at the end, so a failed parse leaves the
// caller's list as it was. Equal frames are accepted, and such changes apply in script order.
bool parseTransportScript(std::string_view text, std::vector<TransportChange>& changes, std::string& error)
{
    std::vector<TransportChange> parsed;
    for (std::string_view item : splitText(text, ';')) {
        size_t colon = item.find(':');
        TransportChange change;
        if (colon == std::string_view::npos || !parseInteger(item.substr(0, colon), change.frame)
            || change.frame < 0) {
            error = "transport: '" + std::string(item) + "' does not start with a frame and ':'";
            return false;
        }
        for (std::string_view command : splitText(item.substr(colon + 1), ',')) {
            if (!parseCommand(command, change)) {
                error = "transport: '" + std::string(command) + "' is not a transport command";
                return false;
            }
        }
        parsed.push_back(change);
    }
    for (size_t i = 1; i < parsed.size(); ++i) {
        if (parsed[i].frame < parsed[i - 1].frame) {
            error = "transport: changes must come in frame order";
            return false;
        }
    }
    changes = std::move(parsed);
    return true;
}

void Transport::start(double sampleRate, std::vector<TransportChange> changes, int32_t prerollFrames)
{
    *this = Transport();
    sampleRate_ = sampleRate;
    changes_ = std::move(changes);
    preroll_ = prerollFrames > 0 ? prerollFrames : 0;
    if (preroll_ == 0)
        return;
    // A start stays at its frame, the rest of its change and every other
    // change come after the preroll; the order of the changes is kept.
    std::vector<TransportChange> moved;
    // With a preroll of 512, "48000:pos=16,loop=16-24,play" becomes a start at 48000 with position
    // 16 and a change at 48512 with the loop. Position and tempo travel with the start because
    // beginBlock needs both to work out how far to step back.
    for (const TransportChange& change : changes_) {
        TransportChange later = change;
        later.frame += preroll_;
        if (change.playing && *change.playing) {
            TransportChange start;
            start.frame = change.frame;
            start.playing = true;
            start.position = change.position;
            start.tempo = change.tempo;
            moved.push_back(start);
            later.playing.reset();
            later.position.reset();
            later.tempo.reset();
        }
        moved.push_back(later);
    }
    // A start within the preroll of an earlier change is out of order by now: a change at 0 has
    // moved to 512 while a start at 100 stays put. beginBlock stops at the first change not yet
    // due, which would hold that start up.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const TransportChange& a, const TransportChange& b) { return a.frame < b.frame; });
    changes_ = std::move(moved);
}

bool Transport::tempoUsable() const
{
    return std::isfinite(tempo_) && tempo_ > 0.0;
}

double Transport::quartersToFrames(double quarters) const
{
    return quarters * 60.0 / tempo_ * sampleRate_;
}

void Transport::apply(const TransportChange& change)
{
    if (change.playing && *change.playing != playing_) {
        playing_ = *change.playing;
        changed_ = true;
    }
    if (change.recording && *change.recording != recording_) {
        recording_ = *change.recording;
        changed_ = true;
    }
    if (change.timeInfo)
        timeInfo_ = *change.timeInfo;
    // Tempo is set before the position below, whatever their order in the script, because the jump
    // converts quarters to frames with the new tempo. A tempo change on its own moves neither
    // position.
    if (change.tempo)
        tempo_ = *change.tempo;
    // Both halves must be set together, as parseCommand does: only the numerator is tested before
    // the two are read.
    if (change.numerator) {
        numerator_ = *change.numerator;
        denominator_ = *change.denominator;
    }
    if (change.loop) {
        if (*change.loop != loop_)
            changed_ = true;
        loop_ = *change.loop;
        if (loop_) {
            loopStart_ = change.loopStart;
            loopEnd_ = change.loopEnd;
        }
    }
    // A jump reports a change even when it leads to the place already reached. If tempo or
    // position cannot be converted, samplePosition_ keeps its old value.
    if (change.position) {
        position_ = *change.position;
        if (tempoUsable() && std::isfinite(position_))
            samplePosition_ = quartersToFrames(position_);
        changed_ = true;
    }
}

const VstTimeInfo* Transport::beginBlock(int64_t blockStart)
{
    const bool wasPlaying = playing_;
    while (nextChange_ < changes_.size() && changes_[nextChange_].frame <= blockStart)
        apply(changes_[nextChange_++]);
    // At 120 beats per minute, 44100 Hz and a preroll of 512, position 0.01 lies 220.5 frames in,
    // so back is 220 and standing_ takes the other 292. The small addend keeps a rounding error
    // just below a whole frame from costing that frame.
    if (preroll_ > 0 && playing_ && !wasPlaying && tempoUsable() && std::isfinite(position_)) {
        // Never before the timeline's start: from there the transport stands
        // for the rest of the preroll, as Ardour's does.
        const double back = std::clamp(std::floor(quartersToFrames(position_) + 1e-6), 0.0, double(preroll_));
        position_ -= back * tempo_ / (60.0 * sampleRate_);
        samplePosition_ -= back;
        standing_ = preroll_ - int32_t(back);
    }

    VstTimeInfo info{};
    info.samplePos = samplePosition_;
    info.sampleRate = sampleRate_;
    info.nanoSeconds = samplePosition_ / sampleRate_ * 1e9;
    info.ppqPos = position_;
    info.tempo = tempo_;
    info.cycleStartPos = loop_ ? loopStart_ : 0.0;
    info.cycleEndPos = loop_ ? loopEnd_ : 0.0;
    info.timeSigNumerator = numerator_;
    info.timeSigDenominator = denominator_;
    info.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid
                 | kVstTimeSigValid;
    // In 6/8 a bar is 6 * 4 / 8 = 3 quarters, so position 9.5 gives a bar start of 9. Without a
    // positive bar length barStartPos stays 0.
    if (denominator_ != 0) {
        const double barLength = numerator_ * 4.0 / denominator_;   // quarter notes
        if (barLength > 0.0 && std::isfinite(position_))
            info.barStartPos = std::floor(position_ / barLength) * barLength;
    }
    if (tempoUsable() && std::isfinite(position_)) {
        // MIDI clock: 24 per quarter note.
        const double clocks = position_ * 24.0;
        // Position 0.01 is 0.24 clocks; the 0.76 left to the next one make 698 frames at 120 beats
        // per minute and 44100 Hz. Exactly on a clock the answer is 0.
        info.samplesToNextClock =
            static_cast<int32_t>(std::lround(quartersToFrames((std::ceil(clocks) - clocks) / 24.0)));
        info.flags |= kVstClockValid;
    }
    if (playing_)
        info.flags |= kVstTransportPlaying;
    if (recording_)
        info.flags |= kVstTransportRecording;
    if (loop_)
        info.flags |= kVstTransportCycleActive;
    if (changed_)
        info.flags |= kVstTransportChanged;
    // The change is spent on this block even when time info is off and null is returned. The
    // pointer leads to info_, which the next call overwrites.
    changed_ = false;
    info_ = info;
    return timeInfo_ ? &info_ : nullptr;
}

void Transport::endBlock(int32_t frames)
{
    if (!playing_ || frames <= 0)
        return;
    // Standing frames are used up first: with 292 left, a block of 512 moves by 220 and so reaches
    // the scripted position just as the preroll ends.
    const int32_t stood = std::min(frames, standing_);
    standing_ -= stood;
    frames -= stood;
    if (frames == 0)
        return;
    samplePosition_ += frames;
    if (!tempoUsable())
        return;
    position_ += frames * tempo_ / (60.0 * sampleRate_);
    const double loopLength = loopEnd_ - loopStart_;
    // In a loop of 16-24, position 24.5 wraps to 16.5. The remainder also covers a block longer
    // than the whole loop.
    if (loop_ && loopLength > 0.0 && position_ >= loopEnd_) {
        position_ = loopStart_ + std::fmod(position_ - loopStart_, loopLength);
        samplePosition_ = quartersToFrames(position_);
    }
}

}  // namespace testhost
