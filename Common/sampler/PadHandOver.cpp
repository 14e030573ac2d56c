// Pad (Pad.h), continued: a pad's sounding voices handed over to another
// member (Member::receive), and the pad's reaction to its pedals. Audio
// thread, inside the sampler's event dispatch or a group's reaction to a
// hit; nothing here allocates.
#include <algorithm>
#include <cmath>

#include "sampler/HitInfo.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "sampledata/MaxMics.h"
#include "sampledata/MicOffsets.h"
#include "sampler/Pad.h"
#include "sampledata/SampleClock.h"
#include "sampledata/SampleEnvelope.h"
#include "sampler/VoicePart.h"

namespace {

// Gives null both for a row number outside the matrix and for a row that has no statistics, so
// callers test the pointer before they use it.
const SampleEnvelope* rowStatistics(const Pad& pad, int32_t row)
{
    const MatrixStorage& m = pad.matrix();
    return row >= 0 && row < m.rowCount ? m.rows[row].rowStatistics() : nullptr;
}

// Output frames of a voice as positions of its row's analysis.
float analysisPosition(const SampleEnvelope& stats, const Beat& voice, double frames)
{
    // Example: a voice of 48000 frames with an analysis of 100 positions puts frame 12000 at
    // position 25. The zero test keeps a voice of no length from dividing by zero.
    return voice.length > 0 ? float(frames / double(voice.length) * double(stats.length())) : 0.0f;
}

// The level factor of the voice's part on its main mic (its first part's
// when none plays there; 1 without parts).
float mainLevelFactor(const Beat& voice)
{
    const VoicePart* main = voice.masterPart();
    return main != nullptr ? main->levelFactor : 1.0f;
}

// The first analysis position from `from` on at which the row's level has
// fallen to `level` (the analysis's length when it never does).
float firstPositionBelow(const SampleEnvelope& stats, float from, float level)
{
    const int length = stats.length();
    // The start is rounded up and held at 0 or above, so the search doesn't look before `from` or
    // before the analysis begins.
    for (int pos = std::max(0, int(std::ceil(from))); pos < length; ++pos)
        if (stats.valueAt(float(pos)) <= level)
            return float(pos);
    return float(length);
}

// A part qualifies when its mic index is odd and its mic is a stereo output. An even index is
// ruled out before the mic is looked up, and a channel without a Mic counts as not stereo.
bool secondOfStereoPair(const PadBack& pad, const VoicePart& part)
{
    if ((part.micIndex & 1) == 0)
        return false;
    const Mic* mic = MicAdapter::micOf(pad.micChannel(part.micIndex));
    return mic != nullptr && mic->isStereoOut();
}

}  // namespace

// Walks the pad's voices and for each one decides whether it goes over, starts a matching voice on
// `into` through a HitInfo, and then fades the old voice unless kKeepVoice is set. A negative time
// asks for the level kind whatever info says; its magnitude is the crossfade time in seconds. With
// no voices, target or info nothing is played, but the pad's velocity is still cleared.
void Pad::receive(Member* into, const TransferInfo* info, float time)
{
    VoicePart::partsChanged();
    if (voiceList == nullptr || into == nullptr || info == nullptr) {
        currentVel = 0;
        return;
    }
    const bool levelKind = time < 0.0f || info->kind == TransferInfo::kLevel;
    time = std::fabs(time);
    const float keep = 1.0f - info->loss;
    Pad* targetPad = into->kind() == kPadKind ? static_cast<Pad*>(into) : nullptr;
    // Read before the loop, because currentVel is cleared at the end. It tells play() through
    // kRecordVelocity that the note was still held when it went over.
    const bool held = currentVelocity() != 0;
    MicSet& set = micSet();
    const MicOffsets& micDelays = micOffsets();
    const float rate = sampleClock().sampleRate();
    bool levelBranchOpen = true;

    Beat* next = nullptr;
    for (Beat* v = voiceList; v != nullptr; v = next) {
        // Taken before the body runs, so the walk doesn't depend on v's link after play() and
        // fadeOut().
        next = v->next;
        // 1. Which voices go over: a fading voice near its end stays; one
        //    fading soon only fades here.
        if (v->fading) {
            const float fadeValue = v->releaseTime;
            const float remaining = rate > 0.0f ? float(v->remainingFrames(set)) / rate : 0.0f;
            // With a time of 0.1 s, a voice whose release is 0.15 s or less, or that has at most
            // 0.15 s left, is left alone. A release up to 0.5 s is replaced by a 0.1 s fade
            // without a new voice, and a longer one is handed over. A sample rate of 0 gives no
            // remaining time, so fading voices stay.
            if (fadeValue <= 1.5f * time || 1.5f * time >= remaining)
                continue;
            if (fadeValue <= 5.0f * time) {
                int32_t offsets[kMaxMics];
                for (int32_t i = 0; i < kMaxMics; ++i)
                    offsets[i] = micDelays.at(i);
                v->fadeOut(time, offsets);
                continue;
            }
            time *= 1.01f;
        }

        // 2. The velocity of the hand-over.
        int velocity = v->velocity;
        // The gain left after the loss is turned back into a velocity for this row; without the
        // flag the new voice gets the old velocity.
        if (info->flags & TransferInfo::kVolumeVelocity)
            velocity = velocityForGain(v->row, v->gain * keep, velocity);

        int32_t delays[kMaxMics];
        for (int32_t i = 0; i < kMaxMics; ++i)
            delays[i] = micDelays.at(i);
        float fadeTime = time;
        bool faded = false;
        const SampleEnvelope* stats = rowStatistics(*this, v->row);
        // The flag isn't set again within this call: after a row without statistics, this voice
        // and those after it use the time index or the share branch instead.
        if (stats == nullptr)
            levelBranchOpen = false;

        if (levelKind && levelBranchOpen) {
            // 3. The new voice takes over at the old one's level, mic by mic.
            HitInfo hit(0.0f);
            v->reportState(set, stats, masterMic(), v->gain * keep, hit);
            if (held)
                hit.flags |= HitInfo::kRecordVelocity;
            if (shapeLength != 0)
                hit.set(HitInfo::kShape, float(v->measureLevel(shapeLetter, shapeLength)));
            hit.set(HitInfo::kLength, float(std::lround(v->Ratio() * float(v->length))));
            const float level = hit.level;
            if (level > 0.0f) {
                int playVelocity = velocity;
                // Shifts the velocity by the difference of the two pads' velDiscr: velocity 90
                // with 10 here and 20 on the target plays 80. The result is clamped to 1 to 127,
                // so it can't become 0.
                if (targetPad != nullptr)
                    playVelocity = std::clamp(velocity + int(velDiscr) - int(targetPad->velDiscr), 1, 127);
                into->play(playVelocity, &hit, time);
                // A mic whose new part starts louder than the old one still
                // is: the old part keeps sounding longer, up to twice its delay.
                int32_t previousGrowth = 0;
                for (VoicePart* p = v->parts; p != nullptr; p = p->next) {
                    const int32_t mic = p->micIndex;
                    if (mic < 0 || mic >= kMaxMics)
                        continue;
                    // The second channel takes over the growth worked out for the first, so both
                    // sides of a stereo pair fade at the same moment. This relies on the first
                    // channel's part coming directly before it in the list.
                    if (secondOfStereoPair(*this, *p)) {
                        delays[mic] += previousGrowth;
                        continue;
                    }
                    previousGrowth = 0;
                    if (!hit.has(mic) || hit.value(mic) >= 0.0f)
                        continue;
                    // A negative value in the hit marks such a mic, and its size is a level with
                    // the voice's gain in it. Dividing by the gain makes it comparable with the
                    // row's analysis: -0.2 at gain 0.5 looks for 0.4.
                    const float wanted = -hit.value(mic) / (v->gain != 0.0f ? v->gain : 1.0f);
                    const float from = analysisPosition(*stats, *v, double(p->position) / double(p->currentRate()));
                    const float found = firstPositionBelow(*stats, from, wanted);
                    const double frames =
                        stats->length() > 0 ? double(found - from) / double(stats->length()) * double(v->length) : 0.0;
                    const int32_t until = int32_t(std::max(0.0, frames));
                    // Example: if the old part reaches the wanted level after 100 frames and the
                    // mic's delay is 300, the delay grows by 200 to 500. If that takes 4410
                    // frames, the growth is 600 and the delay becomes 900.
                    previousGrowth = 2 * std::min(delays[mic], until);
                    delays[mic] += previousGrowth;
                }
            } else {
                // Nothing is left to take over, so no new voice starts and the old one fades later
                // on all mics. The largest delay is read before the loop changes the array: 0, 100
                // and 40 become 200, 300 and 240.
                const int32_t largest = *std::max_element(delays, delays + kMaxMics);
                for (int32_t& d : delays)
                    d += 2 * largest;
            }
            // Lengthens the old voice's fade by its level; the new voice has already been given
            // the plain time. Level 0.25 with threshold 0.5, toGatherXfade 0.2 and time 0.05 gives
            // 0.15 s, and levels above the threshold add no more than the full toGatherXfade.
            if ((targetPad == nullptr || targetPad->gather) && toGatherXfade != 0.0f && toGatherThreshold != 0.0f)
                fadeTime = std::min(1.0f, level / toGatherThreshold) * toGatherXfade + time;
        } else if (info->kind == TransferInfo::kTimeIndex) {
            // 4. The new voice takes over at the old one's place in time.
            if (v->Ratio() < 1.0f) {
                const int32_t position = int32_t(std::lround(v->Ratio() * float(v->length)));
                HitInfo hit(0.0f);
                hit.set(HitInfo::kLength, float(position));
                float level = 0.0f;
                if (stats != nullptr) {
                    if ((info->flags & TransferInfo::kMatchAtStart) && position > 10000)
                        hit.set(HitInfo::kLevelAt10000,
                                stats->valueAt(analysisPosition(*stats, *v, 10000.0)) * v->gain * keep);
                    const float at = analysisPosition(*stats, *v, double(position));
                    // Before the attack is over the curve may still be rising, so the peak stands
                    // in for the level at that point.
                    level = (at < float(stats->attackLength()) ? stats->peak() : stats->valueAt(at))
                            * mainLevelFactor(*v) * v->gain;
                }
                if (info->windowStart >= 0.0f) {
                    const float seconds = rate > 0.0f ? float(position) / rate : 0.0f;
                    // q moves from lossBefore to loss across the window. With a window from 1 s to
                    // 3 s, lossBefore 0.2 and loss 0.6, a voice at 2 s has q 0.5, loses 0.4 and
                    // keeps 0.6 of its level. A negative windowStart turns this off and the plain
                    // loss applies.
                    float q = 0.0f;
                    if (seconds >= info->windowEnd)
                        q = 1.0f;
                    else if (seconds > info->windowStart && info->windowEnd > info->windowStart)
                        q = (seconds - info->windowStart) / (info->windowEnd - info->windowStart);
                    level *= 1.0f - ((1.0f - q) * info->lossBefore + q * info->loss);
                } else {
                    level *= keep;
                }
                hit.level = level;
                if (level != 0.0f) {
                    int32_t at = position;
                    const float k = info->timeShift;
                    const VoicePart* main = v->masterPart();
                    const bool beforeLoop = !loop || main == nullptr || position < main->loopStartFrame();
                    if (k != 0.0f && beforeLoop) {
                        // Beyond 4 either way the shift is a number of frames; within that it is a
                        // factor. At position 1000 of 3000 frames, a shift of 1 gives 2000, which
                        // is also the limit halfway to the end; -1 gives 500, and no negative
                        // factor goes below a quarter, 250.
                        if (k < -4.0f || k > 4.0f)
                            at = int32_t(float(position) + k);
                        else if (k < 0.0f)
                            at = int32_t(std::max(float(position) / 4.0f, float(position) / (1.0f - k)));
                        else
                            at = int32_t(std::min(float(position + v->length) / 2.0f, float(position) * (k + 1.0f)));
                    }
                    hit.time = at;
                    const float w = waveLength != 0.0f ? waveLength : float(shapeLength);
                    if ((info->flags & TransferInfo::kMatchPhase) && w != 0.0f && main != nullptr) {
                        int n = kSnapshotSamples;
                        if (w < float(kSnapshotSamples)) {
                            n = int(std::lround(w));
                            hit.set(HitInfo::kSnapshotSamples, float(n));
                        }
                        if (n >= 2 && main->waveformSnippet(handOverSnapshot.data(), n, w)) {
                            // The first half of the buffer holds the main mic's samples, the
                            // second half its stereo partner's. This value is set before the
                            // partner's snippet goes to the same place, so it remains when there
                            // is no partner.
                            handOverSnapshot[kSnapshotSamples] = 99.0f;
                            const VoicePart* partner = main->next;
                            if ((micFlags(main->micIndex) & kStereoFirst) && partner != nullptr
                                && partner->micIndex == main->micIndex + 1)
                                partner->waveformSnippet(handOverSnapshot.data() + kSnapshotSamples, n, w);
                            // The hit points into the pad's own buffer, which the next voice of
                            // this loop writes again.
                            hit.snapshot = handOverSnapshot.data();
                        }
                        hit.set(HitInfo::kWaveLength, w);
                    }
                    if (held)
                        hit.flags |= HitInfo::kRecordVelocity;
                    into->play(velocity, &hit, time);
                }
            }
        } else {
            // 5. Any other kind: the new voice starts as far into its sample
            //    as the old one has played, plus the loss.
            const float share = v->Ratio() + info->loss;
            // A voice at 0.3 of its length with a loss of 0.1 starts the new one at 0.4. At 1 or
            // more nothing is left to play, and the old voice just fades below.
            if (share < 1.0f) {
                if (!(info->flags & TransferInfo::kKeepVoice)) {
                    v->fadeOut(fadeTime, delays);
                    v->fading = 1;
                    faded = true;
                }
                HitInfo hit(share);
                if (held)
                    hit.flags |= HitInfo::kRecordVelocity;
                into->play(velocity, &hit, time);
            }
        }

        // 6. The voice handed over fades out here.
        if (!faded && !(info->flags & TransferInfo::kKeepVoice)) {
            v->fadeOut(fadeTime, delays);
            v->fading = 1;
        }
    }
    currentVel = 0;
}

// Acts on the release. A pad whose key is already up and that relays its note-off or fades from
// the start is released now if it or its sustainPad still sounds; otherwise the voices of
// sustainPad are handed back to this pad.
void Pad::pedalChanged(bool down)
{
    if (down)
        return;   // held notes stay held until the pedal is released
    const bool relays = (aftertoucher != nullptr && noteOffRelay) || (fade && fadeStart == 0);
    if (currentVel == 0 && relays) {
        const bool sounding = soundingRow() != 0 || (sustainPad != nullptr && sustainPad->soundingRow() != 0);
        if (!sounding)
            return;
        sustainPedal = sostenutoPedal = 0;
        release(0);
        return;
    }
    if (sustainPad != nullptr) {
        TransferInfo transfer;
        transfer.loss = sustainLoss;
        transfer.kind = TransferInfo::kLevel;
        // Values of -2 and below choose the time index kind without a loss. -2.6 adds
        // kMatchAtStart through its fraction, -3 adds kMatchPhase, and -3.75 adds both.
        if (sustainLoss <= -2.0f) {
            transfer.kind = TransferInfo::kTimeIndex;
            transfer.loss = 0.0f;
            if (sustainLoss <= -3.0f)
                transfer.flags |= TransferInfo::kMatchPhase;
            if (sustainLoss - std::trunc(sustainLoss) < -0.5f)
                transfer.flags |= TransferInfo::kMatchAtStart;
        }
        sustainPad->receive(this, &transfer, sustainTime);
    }
}
