// Song sequencer: host transport or own clock, events sorted by frame.
#include "midi/MidiProvider.h"

#include <algorithm>
#include <cmath>

#include "midi/LoopPlayer.h"
#include "midi/MidiPlayer.h"
#include "midi/SequencerPlug.h"
#include "midi/SongMidiTrack.h"
#include "midi/MidiLoop.h"

namespace {

// Runs the song sequencer block by block. Each block first reads the host's transport through
// takeHostTransport; if that returns no record, the own clock advances instead, and both ways
// leave tempo, signature and position in timeInfo. The players and the song then append events to
// one shared list, which deliverEvents sorts and hands to the plug. The base class plays its first
// player only; MVMidiProvider plays every active player and the song, splits a block at the end of
// the host's cycle and takes over moves of a stopped host.
constexpr int32_t kOwnClockFlags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
constexpr int32_t kHostFilter = kVstTransportPlaying | kVstTransportCycleActive | kVstPpqPosValid | kVstTempoValid
                                | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
constexpr int kMaxSignaturePart = 256;

bool has(const VstTimeInfo& info, int32_t flag)
{
    return (info.flags & flag) != 0;
}

// Values a host should never send count as not given.
void checkHostValues(VstTimeInfo& info)
{
    if (!isUsableTempo(info.tempo))
        info.flags &= ~kVstTempoValid;
    if (!std::isfinite(info.ppqPos))
        info.flags &= ~kVstPpqPosValid;
    if (!std::isfinite(info.barStartPos))
        info.flags &= ~kVstBarsValid;
    if (!std::isfinite(info.cycleStartPos) || !std::isfinite(info.cycleEndPos))
        info.flags &= ~(kVstCyclePosValid | kVstTransportCycleActive);
    // barOf divides by the denominator, and later steps divide by the bar, so neither part may be
    // zero.
    if (info.timeSigNumerator <= 0 || info.timeSigDenominator <= 0 || info.timeSigNumerator > kMaxSignaturePart
        || info.timeSigDenominator > kMaxSignaturePart)
        info.flags &= ~kVstTimeSigValid;
}

// Length in quarter notes: 6/8 gives 6 * 4 / 8 = 3 beats. Needs a signature that passed
// checkHostValues.
double barOf(const VstTimeInfo& info)
{
    return info.timeSigNumerator * 4.0 / info.timeSigDenominator;
}

}  // namespace

MidiProviderBase::MidiProviderBase(SequencerPlug* plug_) : plug(plug_)
{
    timeInfo.ppqPos = 0.0;
    timeInfo.tempo = kOwnClockTempo;
    timeInfo.barStartPos = 0.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
}

bool MidiProviderBase::addPlayer(LoopPlayer* player)
{
    const int n = players_.load(std::memory_order_relaxed);
    if (!player || n >= kMaxPlayers)
        return false;
    playerList_[n] = player;
    // The slot is written before the count is released, so a thread that acquires the new count
    // finds the pointer. The relaxed load above assumes that one thread at a time adds players.
    players_.store(n + 1, std::memory_order_release);
    return true;
}

double MidiProviderBase::currentTempo() const
{
    const double fixed = fixedTempo.load(std::memory_order_relaxed);
    return fixed != 0.0 ? fixed : tempo_.load(std::memory_order_relaxed);
}

const VstTimeInfo* MidiProviderBase::readHostTransport()
{
    const VstTimeInfo* answer = takeHostTransport();
    publishTempo();
    return answer;
}

// A returned record means the host drives this block; null sends the caller to the own clock.
// While no tempo is fixed, a valid host tempo is adopted even when the host stands still, so the
// own clock continues at it.
const VstTimeInfo* MidiProviderBase::takeHostTransport()
{
    const VstTimeInfo* answer = plug ? plug->getTimeInfo(kHostFilter) : nullptr;
    hostAnswered_ = answer != nullptr;
    if (answer) {
        hostCopy_ = *answer;
        checkHostValues(hostCopy_);
        answer = &hostCopy_;
    }
    const double fixed = fixedTempo.load(std::memory_order_relaxed);
    if (answer && !(fixed > 0.0)) {
        if (has(*answer, kVstTempoValid))
            timeInfo.tempo = answer->tempo;
        if (has(*answer, kVstTransportPlaying) && has(*answer, kVstPpqPosValid) && has(*answer, kVstTimeSigValid)) {
            const double previous = position;
            timeInfo = *answer;
            if (!has(timeInfo, kVstTempoValid)) {
                const double inUse = fixed != 0.0 ? fixed : timeInfo.tempo;
                // The copy brought the host's unusable tempo along (an
                // infinite one or one beyond the range passes a test for > 0).
                timeInfo.tempo = isUsableTempo(inUse) ? inUse : kOwnClockTempo;
            }
            if (!has(timeInfo, kVstBarsValid)) {
                const double bar = barOf(timeInfo);
                // At position 9.5 in 3/4 the bar is 3 beats long and starts at trunc(3.17) * 3 =
                // 9.
                timeInfo.barStartPos = std::trunc(timeInfo.ppqPos / bar) * bar;
                timeInfo.flags |= kVstBarsValid;
            }
            // The host went back, by a cycle or a jump, so the first loop is aligned anew: to the
            // current bar, or to the cycle start if that is earlier. A bar start of 8 with a cycle
            // from 6 gives an offset of 6.
            if (timeInfo.ppqPos < previous && playerCount() > 0) {
                double offset = timeInfo.barStartPos;
                if (has(timeInfo, kVstCyclePosValid))
                    offset = std::min(timeInfo.cycleStartPos, offset);
                player(0)->setLoopOffset(offset);
                player(0)->setStartPosition(0.0, 1.0);
            }
            blockBarStart = timeInfo.barStartPos;
            position = positionCopy = timeInfo.ppqPos;
            return &timeInfo;
        }
    }
    if (acceptStoppedTransport && answer) {
        // A stopped record is accepted only with position, bar and signature all valid, and not
        // when a fixed tempo differs from the host's.
        if ((fixed > 0.0 && fixed != answer->tempo)
            || !(has(*answer, kVstPpqPosValid) && has(*answer, kVstBarsValid) && has(*answer, kVstTimeSigValid)))
            return nullptr;
        timeInfo = *answer;
        return &timeInfo;
    }
    // No clock from the host: the own clock runs at 120 until a tempo is
    // set. The fixed tempo itself stays 0, so the host is followed again as
    // soon as it answers.
    if (!answer && !(fixed > 0.0))
        timeInfo.tempo = kOwnClockTempo;
    return nullptr;
}

void MidiProviderBase::advanceOwnClock(int32_t frames, int numerator, int denominator, double restartAt,
                                       bool playingFlag)
{
    // The plain load avoids the exchange in blocks without a request; the exchange clears the
    // flag, so one request restarts the clock once.
    if (restart.load(std::memory_order_relaxed) != 0 && restart.exchange(0, std::memory_order_acq_rel) != 0)
        position = restartAt;
    else
        position += framesToBeats(frames, timeInfo.tempo, plug ? plug->getSampleRate() : 0.0f);
    positionCopy = timeInfo.ppqPos = position;
    timeInfo.flags = kOwnClockFlags | (playingFlag ? kVstTransportPlaying : 0);
    // A zero signature would make the bar zero or divide by zero below, so 4/4 takes its place.
    if (numerator <= 0 || denominator <= 0) {
        numerator = 4;
        denominator = 4;
    }
    timeInfo.timeSigNumerator = numerator;
    timeInfo.timeSigDenominator = denominator;
    const double bar = numerator * 4.0 / denominator;
    timeInfo.barStartPos = std::trunc(position / bar) * bar;
    blockBarStart = timeInfo.barStartPos;
}

void MidiProviderBase::deliverEvents()
{
    // Players and song append one after the other, and a split block adds a second round, so
    // frames can be out of order until here. The plug must exist; both callers have tested it.
    events.sort();
    for (int32_t i = 0; i < events.count; ++i) {
        const BlockEvent& e = events.events[i];
        plug->processMidiEvent(e.message.status, e.message.data1, e.message.data2, e.frame);
    }
    events.count = 0;
}

void MidiProviderBase::processBlock(int32_t frames)
{
    if (!plug || frames <= 0)
        return;
    // The own clock moves on by the block played last (hosts vary their
    // block sizes); before any block, by this one.
    const int32_t previous = lastBlockFrames > 0 ? lastBlockFrames : frames;
    lastBlockFrames = frames;
    blockBarStart = -1.0;
    const VstTimeInfo* answer = readHostTransport();
    // The host is read before this return, so the tempo can stay current while idle; the own
    // clock, which advances below, stands still.
    if (playerCount() > 0 && !player(0)->isActive())
        return;
    if (!answer) {
        int n = 4, d = 4;
        if (playerCount() > 0 && player(0)->getLoop()) {
            n = player(0)->getLoop()->numerator;
            d = player(0)->getLoop()->denominator;
        }
        advanceOwnClock(previous, n, d, 0.0, true);
    }
    events.beginBlock();
    if (playerCount() > 0)
        player(0)->process(timeInfo, frames, events, 0);
    deliverEvents();
}

void MidiProviderBase::startPlayersAtNextBar()
{
    if (!plug || playerCount() == 0)
        return;
    const VstTimeInfo* host = plug->getTimeInfo(kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid);
    if (!host)
        return;
    VstTimeInfo info = *host;
    checkHostValues(info);
    if (!has(info, kVstTransportPlaying) || !has(info, kVstPpqPosValid) || !has(info, kVstTimeSigValid))
        return;
    const double bar = barOf(info);
    const double barStart = has(info, kVstBarsValid) ? info.barStartPos : std::trunc(info.ppqPos / bar) * bar;
    // At position 9 in 4/4 with the bar at 8, the next bar is 12: the offset becomes 12 and the
    // start position 9 - 12 = -3, three beats short of it.
    player(0)->setStartPosition(info.ppqPos - (barStart + bar), 1.0);
    player(0)->setLoopOffset(barStart + bar);
}

// --- MVMidiProvider ----------------------------------------------------------------------------

MVMidiProvider::MVMidiProvider(SequencerPlug* plug_) : MidiProviderBase(plug_)
{
}

bool MVMidiProvider::isActive() const
{
    for (int i = 0; i < playerCount(); ++i) {
        if (player(i)->isActive())
            return true;
    }
    const SongMidiTrack* track = getSongTrack();
    if (track && track->isPlaying())
        return true;
    return groovePlayer && groovePlayer->getPlayState() != MidiPlayer::kStopped;
}

void MVMidiProvider::stopAll()
{
    if (SongMidiTrack* track = getSongTrack())
        track->transportChanged(false);
    if (groovePlayer)
        groovePlayer->setPlaying(MidiPlayer::kStopped);
}

void MVMidiProvider::playSong(int32_t frames, int32_t offset)
{
    SongMidiTrack* track = getSongTrack();
    // A song whose edit depth is above 0 is left out of the block, and a part of zero frames, as
    // when a cycle ends right at the block's start, plays nothing.
    if (track && frames > 0 && track->isPlaying() && track->editDepthNow() <= 0)
        track->playBlock(timeInfo, frames, events, offset);
}

void MVMidiProvider::processBlock(int32_t frames)
{
    if (!plug || frames <= 0)
        return;
    // The own clock moves on by the block played last (hosts vary their
    // block sizes); before any block, by this one.
    const int32_t previous = lastBlockFrames > 0 ? lastBlockFrames : frames;
    lastBlockFrames = frames;
    // Read before the host's record replaces timeInfo, or a change of transport could not be seen.
    const bool wasPlaying = has(timeInfo, kVstTransportPlaying);
    blockBarStart = -1.0;
    positionValid = 0;
    const bool rendering = renderMode.load(std::memory_order_acquire) != 0;

    const VstTimeInfo* answer = rendering ? nullptr : readHostTransport();
    const bool playing = answer && has(*answer, kVstTransportPlaying);
    if (!answer) {
        const double fixed = fixedTempo.load(std::memory_order_relaxed);
        if (isUsableTempo(fixed)) {
            timeInfo.tempo = fixed;
            publishTempo();
        }
    }
    // The song follows the host's start and stop only while no tempo is fixed and no render runs.
    if (playing != wasPlaying || (answer && has(*answer, kVstTransportChanged))) {
        SongMidiTrack* track = getSongTrack();
        if (fixedTempo.load(std::memory_order_relaxed) == 0.0 && !rendering && track)
            track->transportChanged(playing);
    }
    // A stopped host leaves a stopped record, also when nothing plays and the
    // own clock does not run: the metronome and the tempo choice read it.
    if (!playing)
        timeInfo.flags &= ~kVstTransportPlaying;
    if (answer && has(*answer, kVstPpqPosValid))
        positionValid = 1;
    // A song that follows the host shows where the host's stopped transport
    // stands when the host moves it (a return to its start on stop, a click
    // on its timeline): its next start plays from there. The move waits
    // while the song still plays (its own play, or its last block).
    const VstTimeInfo* host = rendering ? nullptr : hostAnswer();
    if (host && !has(*host, kVstTransportPlaying) && has(*host, kVstPpqPosValid) &&
        fixedTempo.load(std::memory_order_relaxed) == 0.0) {
        // The value -1 marks that no stopped position is known, so the first stopped block counts
        // as a move. Later blocks at the same place do not, which leaves a head moved in the
        // meantime where it is.
        if (host->ppqPos != stoppedHostPosition) {
            stoppedHostPosition = host->ppqPos;
            // A position before the song's start, such as a pre-roll at -2, does not move the
            // head.
            headMovePending = host->ppqPos >= 0.0;
        }
        SongMidiTrack* track = getSongTrack();
        if (headMovePending && track && !track->isPlaying()) {
            track->setPlayHeadPosition(stoppedHostPosition);
            headMovePending = false;
        }
    } else {
        stoppedHostPosition = -1.0;
        headMovePending = false;
    }

    if (!isActive())
        return;
    events.beginBlock();

    int32_t restFrames = frames;
    int32_t restOffset = 0;
    const bool hostDriven = answer
                            && ((has(timeInfo, kVstTransportPlaying) && has(timeInfo, kVstPpqPosValid)
                                 && has(timeInfo, kVstBarsValid))
                                || (acceptStoppedTransport && has(timeInfo, kVstPpqPosValid)
                                    && has(timeInfo, kVstBarsValid)));
    if (hostDriven) {
        const double cycleStart = timeInfo.cycleStartPos;
        const double cycleEnd = timeInfo.cycleEndPos;
        if (has(timeInfo, kVstTransportCycleActive) && has(timeInfo, kVstTempoValid)
            && has(timeInfo, kVstCyclePosValid) && cycleEnd > cycleStart && cycleEnd > position) {
            // With the position at 7.9, a cycle end at 8, 120 beats per minute and 48000 frames a
            // second, n is about 2400. A block of 4096 frames is then split into 2400 and 1696.
            const int32_t n = plug->beatsToSamples(cycleEnd - position, timeInfo.tempo);
            if (n >= 0 && n < frames) {
                // The cycle ends inside the block: the part before its end
                // from the host's position, the rest from the cycle start.
                playSong(n, 0);
                for (int i = 0; i < playerCount() && n > 0; ++i) {
                    if (player(i)->isActive())
                        player(i)->process(timeInfo, n, events, 0);
                }
                position = cycleStart;
                if (has(timeInfo, kVstTimeSigValid)) {
                    const double bar = barOf(timeInfo);
                    double barStart = timeInfo.barStartPos;
                    // Moves back by whole bars to at or before the cycle start: from 12 with a
                    // cycle start of 5 and bars of 4, ceil(7 / 4) = 2 bars lead to 4.
                    if (barStart > cycleStart)
                        barStart -= std::ceil((barStart - cycleStart) / bar) * bar;
                    // Only rounding in the step above can make this true.
                    if (barStart > position)
                        barStart -= bar;
                    timeInfo.barStartPos = barStart;
                }
                // The players and the song are handed timeInfo for the second part, so position
                // and bar must be those of the cycle start by then.
                timeInfo.ppqPos = cycleStart;
                blockBarStart = timeInfo.barStartPos;
                restFrames = frames - n;
                restOffset = n;
            }
        }
    } else {
        int n = 4, d = 4;
        if (const SongMidiTrack* track = getSongTrack()) {
            n = track->numerator;
            d = track->denominator;
        } else if (playerCount() > 0 && player(0)->getLoop()) {
            n = player(0)->getLoop()->numerator;
            d = player(0)->getLoop()->denominator;
        }
        const double restartAt = startPosition.load(std::memory_order_relaxed);
        // Taken once: the value was read above, and after this restart a later one begins at 0
        // unless a new start is set.
        if (restart.load(std::memory_order_acquire) != 0)
            startPosition.store(0.0, std::memory_order_relaxed);
        advanceOwnClock(previous, n, d, restartAt, exportRunning.load(std::memory_order_acquire) != 0);
    }

    for (int i = 0; i < playerCount(); ++i) {
        if (player(i)->isActive())
            player(i)->process(timeInfo, restFrames, events, restOffset);
    }
    playSong(restFrames, restOffset);
    deliverEvents();
}
