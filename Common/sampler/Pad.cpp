// Pad (Pad.h): note handling and hit playback (audio thread). Its other
// methods: PadSettings.cpp (settings, presets, sample changes under the
// pad's lock) and PadHandOver.cpp (voices handed to another member, pedals).
#include <algorithm>
#include <cmath>

#include "sampler/AudioRetirer.h"
#include "foundation/AudioThreadLog.h"
#include "sampler/HitInfo.h"
#include "sampler/KeyEventQueue.h"
#include "sampledata/MaxMics.h"
#include "sampledata/MicOffsets.h"
#include "sampler/Pad.h"
#include "sampler/PadPitch.h"
#include "sampledata/SampleClock.h"
#include "sampledata/SampleEnvelope.h"
#include "sampler/VoicePart.h"

namespace {

using EnvelopeRecord = std::array<float, Beat::kEnvelopeValues>;

// The per-microphone start offsets of a set (samples), for fades.
void offsetsOf(const MicOffsets& offsets, int32_t* out)
{
    for (int32_t i = 0; i < kMaxMics; ++i)
        out[i] = offsets.at(i);
}

// A voice's level as the polyphony limit measures it.
float voiceLevel(const Pad& pad, const Beat& voice)
{
    const MatrixStorage& m = pad.matrix();
    // A voice whose row is outside the matrix, or has no statistics, measures 0 and so ranks among
    // the quietest in limitPolyphony().
    if (voice.row < 0 || voice.row >= m.rowCount || m.rows[voice.row].rowStatistics() == nullptr)
        return 0.0f;
    const SampleEnvelope* stats = m.rows[voice.row].rowStatistics();
    const float level = stats->valueAt(float(stats->length()) * voice.Ratio());
    const VoicePart* main = voice.masterPart();
    return level * (main != nullptr ? main->levelFactor : 1.0f) * voice.gain;
}

}  // namespace

Pad::Pad(MicSet& set, PadLoadOwner* loadOwner, GroupsKnowledge* groups, int* solos)
    : PadBack(set, loadOwner), Member(groups), soloCount(solos)
{
    // Both nodes hold ratio 1, so voices that copy them in registerVoice() keep their pitch until
    // ramp() writes other nodes.
    variPitchNodes[0] = {1000, 1.0f};
    variPitchNodes[1] = {0, 1.0f};
}

Pad::~Pad()
{
    stopAllVoices();
    // The counter outlives the pad; without this step the other pads that read it would stay
    // silenced by a solo that is gone.
    if (solo && soloCount != nullptr)
        --*soloCount;
}

bool Pad::silenced() const
{
    // Solo wins over the pad's own mute. Without solo the pad is silent when it is muted or when
    // the shared count shows some other pad soloed.
    if (solo)
        return false;
    if (soloCount == nullptr)
        return mute != 0;
    return *soloCount > 0 || mute != 0;
}

bool Pad::handlesChoke()
{
    // Mirrors the two ways a choke gets through release(): relayed to the aftertoucher, or as a
    // fade, which needs blockNoteOff on and a fade that doesn't begin with the hit.
    return (aftertoucher != nullptr && aftertouchRelay) || (blockNoteOff && fadeStart == 0 && fade);
}

// --- note-on / note-off ------------------------------------------------------------------

// The key's target interface: the pad's velocity range and curve, before
// noteOn decides what plays.
Pad* Pad::noteOnFiltered(int32_t velocity, int32_t bypass)
{
    // The window is tested on the velocity as played, before the curve in apply() reshapes it.
    // Outside it the pad answers itself, not null, though nothing plays.
    if (velRangeOn && (velocity < velRangeLow || velocity > velRangeHigh))
        return this;
    const int32_t v = apply(velocity);
    if (v < 0)
        return this;
    return noteOn(v, bypass);
}

Pad* Pad::noteOn(int32_t v, int32_t bypass)
{
    if (dummy)
        return this;
    if (bypass == 0 && silenced())
        return this;
    if (v > 127)
        v = 127;
    if (v < 0) {
        if (audioLog)
            audioLog->postError("Pad '%s' received a NoteOn with velocity %d\n", padName.c_str(), v);
        return nullptr;
    }
    // A note-on of velocity 0 is raised to 1, except on a noSound pad that doesn't send note-offs,
    // which keeps the 0. The gate below sees the raised value.
    if (v == 0 && !(noSound && !sendNoteOff))
        v = 1;
    if (gate != 0 && v < gate)
        return this;
    // A pad without rows passes the note to its substitute. visiting stays set during the call, so
    // a ring ends: if A substitutes B and B substitutes A, B finds A visiting and goes on by
    // itself.
    if (substitute != nullptr && rowCount() == 0 && !substitute->visiting) {
        if (isBlocked())
            return this;
        visiting = 1;
        Pad* result = substitute->noteOn(v, bypass);
        visiting = 0;
        return result;
    }
    // Hits take turns: the first goes to the alternative, the next plays here. alternating keeps
    // two pads that name each other from passing one hit back and forth. The toggle stays 1 after
    // a hand-over, which is how noteOff() knows where the note went.
    if (alternate && humanize && alternative != nullptr && (alternative->rowCount() > 0 || alternative->noSound)
        && !alternative->alternating) {
        if (alternateToggle == 0) {
            alternateToggle = 1;
            alternating = 1;
            Pad* result = alternative->noteOn(v, bypass);
            alternating = 0;
            return result;
        }
        alternateToggle = 0;
    }
    if (isBlocked())
        return this;
    currentVel = uint8_t(v);
    if (v != 0)
        lastVel = uint8_t(v);
    // Starts a new sum; the transferred hits that reach play() from here on add to it, and
    // playGathered() uses it up.
    if (gather) {
        gatherEnergy = gatherPeak = 0.0f;
        gatherLength = 0;
    }
    // A group told of the hit may call stop() on this pad with a negative time, which sets
    // swallowed. It is therefore cleared before notifyGroups() and tested after it; a swallowed
    // hit answers null and plays nothing.
    swallowed = 0;
    // A deferred hit tells the groups at note-off, when it really sounds; until then
    // deferredPending marks it as waiting.
    if (futureHit != 0 && !futureImmediate)
        deferredPending = 1;
    else
        notifyGroups(v);
    if (swallowed) {
        swallowed = 0;
        return nullptr;
    }
    // Tested after the groups were told, so a pad without sound of its own can still drive them.
    if (rowCount() == 0)
        return noSound ? this : nullptr;
    if (noSound)
        return this;
    if (futureHit != 0) {
        // noteOff() plays the hit with this velocity, and chooseFutureLayer() measures from this
        // time how long the key was held.
        deferredTime = int32_t(sampleClock().now());
        deferredVelocity = v;
        if (!futureImmediate)
            return this;
    }
    // While a pedal is down the sustain pad takes the hit, through its own noteOn() and thus its
    // own mute, gate and group handling.
    if (sustainPad != nullptr && (sustainPedal || sostenutoPedal))
        return sustainPad->noteOn(v, bypass);
    play(v, nullptr, -1.0f);
    return this;
}

Pad* Pad::noteOff(int32_t v)
{
    lastKind = kLastKindNoteOff;
    // A muted, unsoloed or blocked pad still ends what it plays (a looping
    // voice started before the mute would otherwise ring on); it only starts
    // nothing new.
    const bool quiet = isBlocked() || silenced();
    if (substitute != nullptr && rowCount() == 0 && !substitute->visiting) {
        visiting = 1;
        Pad* result = substitute->noteOff(v);
        visiting = 0;
        return result;
    }
    // Toggle 1 means the last note-on went to the alternative, so its note-off has to follow it
    // there.
    if (alternateToggle == 1 && alternate && humanize && alternative != nullptr
        && (alternative->rowCount() > 0 || alternative->noSound) && !alternative->alternating) {
        alternating = 1;
        Pad* result = alternative->noteOff(v);
        alternating = 0;
        return result;
    }
    if (sendNoteOff && !dummy && !quiet)
        notifyGroups(v);
    currentVel = 0;
    if (rowCount() > 0 && !noSound) {
        if (futureHit != 0 && !futureImmediate && deferredPending) {
            // Cleared before playing, so a second note-off can't sound the same hit again. A quiet
            // pad drops the waiting hit here.
            deferredPending = 0;
            if (quiet)
                return this;
            notifyGroups(v);
            play(deferredVelocity, nullptr, -1.0f);
            return this;
        }
        if (sustainPedal || sostenutoPedal)
            return this;
        // The sustain pad may hold voices that began while a pedal was down, so it is released
        // along with this pad.
        if (sustainPad != nullptr)
            sustainPad->release(v);
        release(v);
        return this;
    }
    if (!noSound)
        return nullptr;
    if (aftertoucher != nullptr)
        release(v);
    return this;
}

void Pad::release(int32_t v)
{
    // An aftertoucher that has one of its own is passed over, so a relay goes one pad deep and
    // can't run in a circle.
    if (aftertoucher != nullptr && aftertoucher->aftertoucher == nullptr) {
        // noteOff() has already zeroed currentVel, so the relay uses the velocity of the last real
        // hit, or 1 if there was none.
        const int32_t velocity = lastVel != 0 ? lastVel : 1;
        if (aftertouchRelay && v == KeyEvent::kChoke) {
            aftertoucher->noteOn(velocity, 0);
            return;
        }
        if (noteOffRelay) {
            if (v != KeyEvent::kChoke) {
                aftertoucher->noteOn(velocity, 0);
                return;
            }
            if (!blockNoteOff)
                return;
        }
    }
    // A choke passes only with blockNoteOff on, a velocity of 0 only with it off.
    if (v < 1) {
        if (v == KeyEvent::kChoke && !blockNoteOff)
            return;
        if (v == 0 && blockNoteOff)
            return;
    }
    // With fadeStart set, applyEnvelope() gave the voice its fade when it began, so nothing is
    // left to do at note-off.
    if (!fade || fadeStart != 0 || fadeTime == 0.0f)
        return;
    for (Beat* voice = voiceList; voice != nullptr; voice = voice->next) {
        voice->release(micSet(), *this, 0.0f, fadeTime, fadeRelaxTime, fadeXAmbient, fadeRatio != 0, false, false);
        // A fading voice no longer counts for limitPolyphony(), voiceEnergy() or soundingRow().
        voice->fading = 1;
    }
}

// --- hit playback ----------------------------------------------------------------------------

float* Pad::envelopeFor(HitInfo* hit, EnvelopeRecord& scratch)
{
    if (hit != nullptr)
        return nullptr;
    // The caller gets a copy because autoAttack() and phaseSync() change the values in place for a
    // single hit, and the pad's own envelope must survive that.
    std::copy(envelope.begin(), envelope.end(), scratch.begin());
    return scratch.data();
}

void Pad::play(int velocity, HitInfo* hit, float start)
{
    if (isBlocked())
        return;
    float f = 0.0f;
    if (hit != nullptr) {
        if (lastRowMode() != 0)
            return;
        f = hit->level;
        if (hit->flags & HitInfo::kRecordVelocity) {
            currentVel = uint8_t(std::clamp(velocity, 0, 127));
            if (velocity != 0)
                lastVel = currentVel;
        }
    }
    // A start of -2 asks for the full note path: the call becomes a note-on or note-off with
    // range, curve, gate and groups. A start of -1 marks a direct hit, which records its velocity
    // further down.
    if (start == -2.0f) {
        if (velocity <= 0)
            noteOff(velocity);
        else
            noteOnFiltered(velocity, 0);
        return;
    }
    if (rowCount() == 0) {
        // Only a direct hit moves on to the substitute; a transferred one, which carries a
        // HitInfo, ends at an empty pad.
        if (hit == nullptr && start < 0.0f && substitute != nullptr && !substitute->visiting) {
            visiting = 1;
            substitute->play(velocity, nullptr, start);
            visiting = 0;
        }
        if (velocity <= 0 && noSound)
            release(velocity);
        return;
    }
    if (velocity > 0)
        ++hitCounter;
    const bool pedalDown = sustainPedal || sostenutoPedal;
    if (hit == nullptr && sustainPad != nullptr && pedalDown) {
        sustainPad->play(velocity, nullptr, start);
        // A velocity of 0 goes on, so that currentVel is cleared here as well.
        if (velocity != 0)
            return;
    }
    if (velocity <= 0) {
        currentVel = 0;
        if (!pedalDown)
            release(velocity);
        return;
    }
    if (start == -1.0f) {
        currentVel = uint8_t(std::min(velocity, 127));
        lastVel = currentVel;
    }
    if (gather && hit != nullptr) {
        // Levels add as energy. Hits of 0.3 and 0.4 give 0.09 + 0.16 = 0.25, and playGathered()
        // takes the root, 0.5. The loudest hit so far sets start and shape.
        const float squared = f * f;
        gatherEnergy += squared;
        if (squared > gatherPeak) {
            gatherPeak = squared;
            gatherStart = start;
            if (shapeLength != 0)
                gatherShape = hit->has(HitInfo::kShape) ? hit->value(HitInfo::kShape) : -1.0f;
            if (gatherATime != 0.0f || gatherLonger != nullptr) {
                const int32_t length = hit->has(HitInfo::kLength) ? int32_t(hit->value(HitInfo::kLength)) : 0;
                // Of the hits that raise the peak, the shorter length is kept; a stored 0 gives
                // way to the new value.
                if (!(gatherLength != 0 && gatherLength <= length))
                    gatherLength = length;
            }
        }
        return;
    }
    // On a pad with one voice, a hit may lift the voice that is already there instead of starting
    // another.
    if (maxPoly == 1 && reviveTime != 0.0f && reviveFaded(velocity))
        return;
    // Runs before the new voice exists; limitPolyphony() counts it in advance.
    if (maxPoly != 0 || loop)
        limitPolyphony(0);
    if (gather && hit == nullptr) {
        playGathered();
        return;
    }

    EnvelopeRecord scratch{};
    float* env = nullptr;
    float g = 1.0f;
    int32_t row;
    if (hit != nullptr || futureHit == 0) {
        row = selectLayer(velocity, velVol ? &g : nullptr, velVolDown != 0);
    } else {
        // chooseFutureLayer() fills in start offset and attack; the other entries keep these
        // values.
        scratch = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f};
        row = chooseFutureLayer(velocity, velVol ? &g : nullptr, scratch.data());
        env = scratch.data();
    }
    if (row < 0)
        return;
    lastPlayedRow = row;
    float gain = (velVol ? g : 1.0f) * pVolume * swell;
    const float ratio = pitchRatio();
    Beat* voice = nullptr;
    Beat* chorus = nullptr;
    // Applies a transferred hit's start request to the fresh voice. Parts are marked looping first
    // because registerVoice(), which does it for other voices, runs later. If the request answers
    // 0, the voice is taken apart and given back, and play() must not touch it again.
    auto handOver = [&](Beat* v) {
        if (v == nullptr || hit == nullptr)
            return true;
        if (loop)
            for (VoicePart* p = v->parts; p != nullptr; p = p->next)
                p->looping = (p->loopRegionValid() || p->cellEnd < 0) ? 1 : 0;
        int32_t offsets[kMaxMics];
        offsetsOf(micOffsets(), offsets);
        if (v->applyStartRequest(micSet(), *hit, -1.0f, offsets) == 0) {
            v->unlinkParts();
            releaseBeat(v);
            return false;
        }
        return true;
    };

    // The fade begins together with the voice. This branch makes no chorus voice and does no
    // relevelling.
    if (fade && fadeStart != 0 && fadeTime != 0.0f) {
        if (env == nullptr)
            env = envelopeFor(hit, scratch);
        if (hit == nullptr && env != nullptr)
            autoAttack(env, env, row, gain);
        if (phaseSyncOn && env != nullptr)
            phaseSync(env, env, row);
        voice = newBeat(row, velocity, gain, ratio, nullptr, -1.0f, env);
        applyEnvelope(voice, fadeOnset);
        if (hit != nullptr && !handOver(voice))
            return;
    } else {
        if (env == nullptr && fade)
            env = envelopeFor(hit, scratch);
        bool relevelNew = false;
        if (hit != nullptr && (hit->flags & HitInfo::kRelevel)) {
            env = nullptr;
            const MatrixStorage& m = matrix();
            // If the chosen row is too soft for the level f the hit asks for, the search climbs to
            // the first row that is loud enough and plays it at gain 1.
            if (f > rowLoudness(row) * gain) {
                int32_t r = row;
                while (r < m.rowCount && rowLoudness(r) < f)
                    ++r;
                if (r >= m.rowCount) {
                    const int32_t lastRow = m.rowCount - 1;
                    const float loud = rowLoudness(lastRow);
                    // Even the last row is too soft, so gain makes up the rest, at most 1.41. With
                    // f 0.6 and loudness 0.55 it is 0.66 / 0.55 = 1.2; with f 0.9 and loudness 0.6
                    // the result of 1.65 is cut to 1.41.
                    gain = loud > 0.0f ? std::min(f * 1.1f / loud, 1.41f) : 1.0f;
                    // A second hit at the same clock time strengthens the running voice instead of
                    // doubling it. Gains combine as energy: from 0.6 to 1.0 the added part is
                    // sqrt(1 - 0.36) = 0.8, and a voice that is already louder gets 0.
                    if (relevelVoice != nullptr && relevelPosition == int32_t(sampleClock().now())) {
                        relevelVoice->addGain(std::sqrt(std::max(0.0f, gain * gain - relevelVoice->gain * relevelVoice->gain)), -1.0f);
                        return;
                    }
                    Layer& top = layers.layer(layers.layerCount() - 1);
                    // The row is read before the take moves on, as in Layer::nextTake(), so the
                    // step counts for the next hit.
                    row = top.firstRow + top.currentTake;
                    top.currentTake += 1;
                    if ((flags & kRandom) && humanize && top.takeCount > 1)
                        top.currentTake += int32_t((nextRandom(randomState) >> 3) % uint32_t(top.takeCount - 1));
                    while (top.currentTake >= top.takeCount && top.takeCount > 0)
                        top.currentTake -= top.takeCount;
                    relevelNew = true;
                } else {
                    row = r;
                    gain = 1.0f;
                }
            }
            if (!relevelNew && relevelVoice != nullptr && relevelVoice->row == row
                && relevelPosition == int32_t(sampleClock().now())) {
                relevelVoice->addGain(std::sqrt(std::max(0.0f, gain * gain - relevelVoice->gain * relevelVoice->gain)), -1.0f);
                return;
            }
        } else if (hit == nullptr && env != nullptr) {
            autoAttack(env, env, row, gain);
        }
        if (phaseSyncOn && env != nullptr)
            phaseSync(env, env, row);
        voice = newBeat(row, velocity, gain, ratio, nullptr, hit != nullptr ? -1.0f : start, env);
        applyEnvelope(voice, fadeOnset);
        if (hit != nullptr && !handOver(voice))
            return;
        // Remembered with its clock time, so further hits at that moment find this voice and add
        // to it.
        if (relevelNew && voice != nullptr) {
            relevelVoice = voice;
            relevelRow = row;
            relevelPosition = int32_t(sampleClock().now());
        }
        if (hit == nullptr && chorusDepth != 0.0f && chorusLevel != 0.0f) {
            // The chorus is a second voice of the same row, slightly faster: a depth of 1 raises
            // the ratio by 2.973 percent.
            chorus = newBeat(row, velocity, chorusLevel * gain, ratio * (chorusDepth * 0.02973f + 1.0f), nullptr,
                             start, env);
            applyEnvelope(chorus, fadeOnset);
        }
    }
    finishHit(voice, chorus, hit);
}

void Pad::finishHit(Beat* voice, Beat* chorus, HitInfo* hit)
{
    registerVoice(voice, hit);
    registerVoice(chorus, hit);
}

void Pad::applyEnvelope(Beat* voice, float onset)
{
    if (voice == nullptr)
        return;
    if (fade && fadeStart != 0 && fadeTime != 0.0f) {
        // With fadeLoop on and a loop count of 0, release() gets -1 in place of the onset.
        const float at = (fadeLoop && fadeLoopCount == 0) ? -1.0f : onset;
        voice->release(micSet(), *this, at, fadeTime, fadeRelaxTime, fadeXAmbient, fadeRatio != 0, true, false);
    }
    if (fadeLoop && fadeLoopCount != 0)
        for (VoicePart* p = voice->parts; p != nullptr; p = p->next) {
            p->loopFadeDecay = fadeLoopCount;
            p->loopFadeLength = fadeLoopLength;
            p->loopFadePending = 1;
        }
}

void Pad::registerVoice(Beat* voice, HitInfo* hit)
{
    if (voice == nullptr)
        return;
    if (voice->owner == nullptr)
        voice->owner = this;
    if (!voice->hasParts()) {
        // play() may just have stored this voice for relevelling; the pointer must go before the
        // voice is given back.
        if (relevelVoice == voice)
            relevelVoice = nullptr;
        releaseBeat(voice);
        return;
    }
    // New voices go to the front, so walks over voiceList meet the youngest first.
    voice->next = voiceList;
    voiceList = voice;
    lastBeat = voice;
    const float sampleRate = sampleClock().sampleRate();
    if ((hit != nullptr || futureHit == 0) && (flags & kReverseSound)) {
        // A reversed sample plays its last reversetime seconds.
        const int32_t d = int32_t(std::lround(sampleRate * reverseTime));
        for (VoicePart* p = voice->parts; p != nullptr; p = p->next) {
            const float r = p->currentRate();
            // s is how far to skip in host frames, the playing time less d. A cell of 44101 frames
            // at rate 1 with d 22050 skips 22050. A cell shorter than the reverse time gives a
            // negative s, which goes into offsetFrames.
            const int32_t s = int32_t(float(p->cellFrames - 1) / r + 0.5f) - d;
            if (s < 0)
                p->offsetFrames += s;
            const double moved = double(p->position) + double(p->fraction) + double(s) * double(r);
            if (moved > 0.0) {
                p->position = int32_t(moved);
                p->fraction = float(moved - double(p->position));
            }
            p->fadeLevel = 0.0f;
            p->fadeTarget = -1;
        }
    }
    if (loop)
        for (VoicePart* p = voice->parts; p != nullptr; p = p->next)
            if (p->loopRegionValid() || p->cellEnd < 0)
                p->looping = 1;
    if (variPitchEnable) {
        for (VoicePart* p = voice->parts; p != nullptr; p = p->next) {
            if (variDirectEnable) {
                // Both nodes carry the same ratio, so the part holds variationRatio instead of
                // gliding.
                p->pitchNodes[0] = {p->elapsed + 1, variationRatio};
                p->pitchNodes[1] = {0, variationRatio};
            } else if (variPitchNodes[0].frame > 0 || (variPitchNodes[0].frame == 0 && variPitchNodes[1].frame > 0)) {
                const int32_t shift = velVol ? micOffsets().at(p->micIndex) : 0;
                for (int k = 0; k < VoicePart::kPitchNodes; ++k) {
                    p->pitchNodes[k] = variPitchNodes[size_t(k)];
                    // A node at frame 0 is unused and must stay at 0; nodes in use move by the
                    // microphone's start offset.
                    if (p->pitchNodes[k].frame > 0)
                        p->pitchNodes[k].frame += shift;
                }
            }
        }
    }
}

void Pad::voiceFinished(Beat* beat)
{
    // Walking over the links rather than the voices needs no special case for the first one, and a
    // beat that isn't in the list leaves it unchanged.
    Beat** at = &voiceList;
    while (*at != nullptr && *at != beat)
        at = &(*at)->next;
    if (*at != nullptr)
        *at = beat->next;
    if (relevelVoice == beat)
        relevelVoice = nullptr;
    releaseBeat(beat);
}

void Pad::stopAllVoices()
{
    while (voiceList != nullptr) {
        Beat* voice = voiceList;
        // The list moves on before the voice is given back, since its next pointer may not be read
        // afterwards.
        voiceList = voice->next;
        voice->unlinkParts();
        releaseBeat(voice);
    }
    relevelVoice = nullptr;
}

void Pad::performCut()
{
    // Takes the request left by stop(). The exchange clears the mark as it reads it, so one
    // request cuts once.
    if (cutMark.exchange(0, std::memory_order_acq_rel))
        stopAllVoices();
}

int32_t Pad::voiceCount() const
{
    int32_t n = 0;
    for (const Beat* v = voiceList; v != nullptr; v = v->next)
        ++n;
    return n;
}

// --- polyphony, revival, levels -----------------------------------------------------------

void Pad::limitPolyphony(int32_t extra)
{
    // Starts at 1 for the voice about to begin. With maxPoly 4 and four voices sounding, n is 5
    // and the quietest fades out; with five sounding, n is 6 and the second quietest goes too. One
    // call fades two voices at most.
    int32_t n = 1;
    for (const Beat* v = voiceList; v != nullptr; v = v->next)
        if (!v->fading)
            ++n;
    int32_t allowed = maxPoly + extra;
    // A loop without a loop fade would ring on, so such a pad gets a single voice. An allowance of
    // 0 otherwise means no limit.
    if (loop && !fadeLoop)
        allowed = 1;
    if (allowed == 0 || allowed >= n)
        return;
    VoicePart::partsRead();
    Beat *quietest = nullptr, *second = nullptr;
    float low = 0.0f, lowSecond = 0.0f;
    for (Beat* v = voiceList; v != nullptr; v = v->next) {
        if (v->fading)
            continue;
        const float level = voiceLevel(*this, *v);
        // On equal levels the voice further down the list, the older one, is taken.
        if (quietest == nullptr || level <= low) {
            second = quietest;
            lowSecond = low;
            quietest = v;
            low = level;
        } else if (second == nullptr || level <= lowSecond) {
            second = v;
            lowSecond = level;
        }
    }
    int32_t offsets[kMaxMics];
    offsetsOf(micOffsets(), offsets);
    const float time = polyTime;
    if (quietest != nullptr) {
        quietest->fadeOut(time, offsets);
        quietest->fading = 1;
    }
    if (n > allowed + 1 && second != nullptr) {
        second->fadeOut(time, offsets);
        second->fading = 1;
    }
}

bool Pad::reviveFaded(int32_t velocity)
{
    VoicePart::partsChanged();
    bool treated = false;
    // The way back to full level takes the longer of reviveTime and the envelope's attack. A
    // negative reviveOffset means: use the envelope's start offset, if that is negative, with its
    // sign turned.
    const float reviveFor = std::max(reviveTime, envelope[Beat::kAttack].load());
    const float reviveAt = reviveOffset >= 0.0f ? reviveOffset
                                                : (envelope[Beat::kStartOffset] < 0.0f ? -envelope[Beat::kStartOffset] : 0.0f);
    for (Beat* voice = voiceList; voice != nullptr; voice = voice->next) {
        if (maxPoly != 1 && voice->fading)
            continue;
        float e = 1.0f;
        if (velVol && velocity != voice->velocity) {
            e = velocityGain(velocity - voice->velocity, -1.0f);
            voice->velocity = velocity;
        }
        for (VoicePart* p = voice->parts; p != nullptr; p = p->next) {
            const float rate = p->sample != nullptr ? voice->sampleRate : 44100.0f;
            // Only a part that is already in its release needs its level rebuilt; for the others
            // the pending release is just cancelled below.
            if (p->elapsed > p->releaseAt) {
                p->gain *= e;
                // The new level lies below the present one: gain drops by e, and fadeLevel rises
                // by 1 / e to hide the jump. With levelFactor 0.8 and e 0.5, fadeLevel becomes
                // 1.6, and half the gain times 1.6 is the old 0.8.
                if (e < p->levelFactor) {
                    const bool running = p->fadeLevel != 1.0f;
                    p->fadeLevel = (running ? p->fadeLevel : p->levelFactor) / e;
                    if (!running)
                        p->levelFactor = 1.0f;
                    p->fadeTarget = -1;
                } else {
                    if (reviveFor >= 0.0f)
                        p->fadeTime = reviveFor;
                    // Otherwise the part climbs again from where it stands. At levelFactor 0.5 and
                    // e 1 half the way is left, so the attack takes half of reviveFor.
                    p->envelopeStart = p->levelFactor / e;
                    const int32_t oldAttack = p->attackFrames;
                    p->holdFrames = p->elapsed + int32_t(reviveAt * rate);
                    p->attackFrames = p->holdFrames + int32_t((1.0f - p->levelFactor / e) * reviveFor * rate);
                    // The decay moves by as much as the attack's end did, so the distance between
                    // them is kept.
                    p->decayFrames += p->attackFrames - oldAttack;
                    p->levelFactor = 1.0f;
                }
            }
            p->releaseAt = VoicePart::kNoRelease;
            p->releaseLength = 0;
        }
        // The voice counts as sounding again for the polyphony limit and the energy sums.
        voice->fading = 0;
        voice->released = 0;
        treated = true;
    }
    return treated;
}

double Pad::voiceEnergy(double x)
{
    VoicePart::partsChanged();
    double sum = 0.0;
    // With x 0, as query() calls it, this just measures. With the level of a new hit as x it also
    // turns down voices that would cover that hit.
    const bool duck = x != 0.0 && autoAttackLoss != 0.0f && autoAttackOn && autoAttackCtrl != 0.0f;
    for (Beat* v = voiceList; v != nullptr; v = v->next) {
        if (v->fading)
            continue;
        const float level = voiceLevel(*this, *v);
        sum += double(level) * double(level);
        if (duck && level > 1.2 * x) {
            // Louder voices lose more, but none is pushed below 1.2 times the new hit. With x 0.1,
            // level 0.5 and a loss of 1 the factor is 1 - 0.5 = 0.5; the lower bound would be
            // 0.24.
            float factor = 1.0f - std::min(1.0f, float(level / x * 0.1)) * autoAttackLoss;
            factor = std::max(factor, float(1.2 * x / level));
            for (VoicePart* p = v->parts; p != nullptr; p = p->next) {
                p->gain *= factor;
                // Kept off 0 because ramp() divides by the gain.
                if (p->gain == 0.0f)
                    p->gain = 1e-8f;
                // fadeLevel takes up the inverse of the factor, so the level doesn't jump at this
                // point and the reduction comes in over fadeTime: the microphone's start offset in
                // seconds plus 5 ms.
                if (p->fadeLevel != 1.0f)
                    p->fadeLevel /= factor;
                else
                    p->fadeLevel = p->levelFactor / factor;
                p->fadeTarget = -1;
                p->fadeTime = float(micOffsets().at(p->micIndex)) / v->sampleRate + 0.005f;
            }
        }
    }
    return sum;
}

void Pad::autoAttack(float* out, const float* in, int32_t row, float gain)
{
    if (out != in)
        std::copy(in, in + Beat::kEnvelopeValues, out);
    const MatrixStorage& m = matrix();
    if (!autoAttackOn || autoAttackCtrl == 0.0f || autoAttackRef == 0.0f || row < 0 || row >= m.rowCount
        || m.rows[row].rowStatistics() == nullptr)
        return;
    const SampleEnvelope* stats = m.rows[row].rowStatistics();
    const double d = double(stats->loudness()) * gain;
    if (d <= 0.0)
        return;
    // Besides measuring, this call turns down the pad's own loud voices, so it belongs to a hit
    // that is really going to play.
    const double own = voiceEnergy(d);
    double others = 0.0;
    // Kind 2 makes the peers add their energy to others; the pad itself is left out because own
    // already holds its share. Peers count half.
    askGroupPeers(2, &others, true);
    const double h = others * 0.5 + own;
    // Compares what is sounding with the new hit. With autoAttackCtrl and autoAttackRef at 1 and
    // equal levels the result is 1 - 0.3 = 0.7; sound at up to 0.3 of the hit's level changes
    // nothing.
    const double mm = std::sqrt(h) * autoAttackCtrl / (d * autoAttackRef) - 0.3;
    if (mm <= 0.0)
        return;
    const float o = float(std::min(mm, 1.0));
    const float rate = sampleClock().sampleRate();
    const float attackLength = float(stats->attackFrames()) / rate;
    float w = autoAttackTime;
    // A time longer than the sample's own attack is drawn towards it: 0.09 s against 0.03 s gives
    // (0.18 + 0.03) / 3 = 0.07 s.
    if (w > attackLength)
        w = (2.0f * w + attackLength) / 3.0f;
    const float ratio = pitchRatio();
    w /= ratio;
    const float u = autoAttackTime * 0.4285714f;
    float B = std::max(0.0f, w - u / ratio);
    const float attack = in[Beat::kAttack];
    // An attack already in the envelope lowers the start level: with B 0.04 and attack 0.01 D is
    // 0.75, and once the attack reaches B it is 0.
    const float D = attack == 0.0f ? 1.0f : (B > attack ? (B - attack) / B : 0.0f);
    if (in[Beat::kStartOffset] < 0.0f)
        B += in[Beat::kStartOffset];
    out[Beat::kAttack] = std::max(out[Beat::kAttack], w);
    out[Beat::kPreAttack] = std::max(out[Beat::kPreAttack], B);
    // The more other sound there is, the closer the start level comes to autoAttackLevel. With 0.2
    // and o 0.5 it is 1 - 0.8 * 0.5 = 0.6, before D.
    float level = (1.0f - (1.0f - autoAttackLevel) * o) * D;
    if (autoAttackCtrl > 1.0f)
        level /= (autoAttackCtrl - 1.0f) / 3.0f + 1.0f;
    out[Beat::kStartLevel] = level;
}

void Pad::phaseSync(float* out, const float* in, int32_t row)
{
    if (out != in)
        std::copy(in, in + Beat::kEnvelopeValues, out);
    if (waveLength == 0.0f)
        return;
    double c = 0.0;
    double asked = 0.0;
    int32_t own = 0;
    // A negative answer means that a peer has put its position into asked. Peers come first, then
    // the pad's own voice; with neither sounding the envelope stays as it is.
    if (askGroupPeers(3, &asked, true) < 0.0)
        c = asked;
    else if (currentPosition(&own))
        c = own;
    else
        return;
    const float rate = sampleClock().sampleRate();
    const double d = double(in[Beat::kStartOffset]) * rate;
    const int32_t mic = firstUsedMic();
    const MatrixStorage& m = matrix();
    bool valid = false;
    int32_t a = 0, b = 0, frames = 0;
    if (mic >= 0 && row >= 0 && row < m.rowCount) {
        const MatrixCell& cell = m.cell(row, mic);
        a = cell.startFrame();
        b = cell.endFrame();
        frames = cell.frameCount();
        // The loop region counts only if it is smaller than the whole cell; otherwise waveLength
        // serves as the period.
        valid = a >= 0 && b > a && (a != 0 || b < frames);
    }
    if (!valid) {
        // Takes off whole periods until the position lies within one period from the wanted start
        // d. With c 1000, d 0 and waveLength 300 the start becomes 100.
        c -= std::floor((c - d) / waveLength) * waveLength;
    } else {
        const double ratio = pitchRatio();
        const double l = a / ratio + c;
        const double len = (b - a) / ratio;
        c = l - std::floor((l - d) / len) * len;
    }
    const float offset = float(c / rate);
    const float m2 = offset - in[Beat::kStartOffset];
    // A start moved later cuts into the sound, so the attack is lengthened by the distance moved,
    // up to phaseSyncLimit.
    if (phaseSyncLimit > 0.0f && m2 > 0.0f)
        out[Beat::kAttack] = std::max(out[Beat::kAttack], std::min(phaseSyncLimit, m2));
    out[Beat::kStartOffset] = offset;
}

// --- gathered and deferred hits ----------------------------------------------------------

bool Pad::playGathered()
{
    if (gatherEnergy == 0.0f) {
        gatherEnergy = gatherPeak = 0.0f;
        gatherLength = 0;
        return false;
    }
    Pad* pad = this;
    const float rate = sampleClock().sampleRate();
    // Hits that last longer than gatherLongerTime belong to another pad. The sum moves there and
    // is cleared here; the break allows a single hand-over.
    while (pad->pVolume != 0.0f && pad->gatherLonger != nullptr && pad->gatherLonger->rowCount() > 0
           && float(pad->gatherLength) > pad->gatherLongerTime * rate && pad->gatherLonger != this) {
        Pad* to = pad->gatherLonger;
        to->gatherEnergy = pad->gatherEnergy;
        to->gatherPeak = pad->gatherPeak;
        to->gatherStart = pad->gatherStart;
        to->gatherShape = pad->gatherShape;
        to->gatherLength = pad->gatherLength;
        pad->gatherEnergy = pad->gatherPeak = 0.0f;
        pad->gatherLength = 0;
        pad = to;
        break;
    }
    if (pad->pVolume == 0.0f)
        return false;
    float a = std::sqrt(pad->gatherEnergy);
    float m = 0.0f, o = 1.0f, adjust = pad->gatherAdjust;
    if (pad->gatherATime != 0.0f) {
        // u is the hit length as a share of gatherATime, at most 1, and blends the long-hit
        // settings in: 11025 frames at 44100 Hz against 0.5 s give 0.5.
        const float u = std::min(1.0f, float(pad->gatherLength) / (rate * pad->gatherATime));
        m = rate * u * pad->gatherAOffset + 0.5f;
        o = 1.0f - (1.0f - pad->gatherAShape) * u * pad->gatherALoss;
        adjust = pad->gatherAdjust * (u * pad->gatherAAdjust + 1.0f - u);
        const int32_t n = pad->layers.layerCount();
        // o is multiplied in once for each row tried below. The exponent 7 / n makes n such steps
        // come to o^7 whatever the number of layers.
        if (n != 7 && n > 0 && o > 0.0f)
            o = std::exp(std::log(o) * 7.0f / float(n));
        a = (1.0f - pad->gatherAShape * u * pad->gatherALoss) * o * a;
    }
    MatrixStorage& mtx = pad->matrix();
    const int32_t master = std::max(pad->masterMic(), 0);
    int32_t chosen = -1;
    float chosenStart = 0.0f, chosenLevel = 0.0f, previousValue = 0.0f;
    const bool byShape = pad->shapeLength != 0 && pad->gatherShape > 0.0f && !pad->shapeValues.empty();
    const bool shapeGrows = byShape && pad->shapeValues.back() >= pad->shapeValues.front();
    for (int32_t r = 0; r < mtx.rowCount; ++r) {
        const MatrixCell& cell = mtx.cell(r, std::min(master, mtx.micCount - 1));
        if (cell.loadedSample() == nullptr)
            pad->requestRow(r);
        // The hit is placed at the cell's end frame, or at its last frame if there is none. A
        // place within the last two frames leaves nothing to play, so it falls back to 0.
        int32_t startAt = cell.endFrame() >= 0 ? cell.endFrame() : cell.frameCount() - 1;
        if (startAt < 0)
            startAt = 0;
        if (startAt >= cell.frameCount() - 2)
            startAt = 0;
        if ((startAt == 0 || pad->loop) && pad->gatherOffset > 0)
            startAt = pad->gatherOffset;
        float s = float(startAt) + m;
        if (pad->gatherUseOffset)
            s += pad->envelope[Beat::kStartOffset] * rate;
        if (s < 0.0f)
            s = 0.0f;
        a *= o;
        const SampleEnvelope* stats = mtx.rows[r].rowStatistics();
        float level = 0.0f;
        if (stats != nullptr)
            level = s == 0.0f ? stats->peak()
                              : stats->valueAt(s / float(std::max(1, stats->window())));
        float value, target;
        bool reached;
        if (byShape) {
            value = r < int32_t(pad->shapeValues.size()) ? pad->shapeValues[size_t(r)] : 0.0f;
            target = pad->gatherShape;
            // Shape values may rise or fall over the rows; the comparison follows the direction
            // found from the first and last value.
            reached = shapeGrows ? value >= target : value <= target;
        } else {
            value = level;
            target = adjust * a / pad->pVolume;
            reached = value >= target;
        }
        if (reached) {
            chosen = r;
            // Picks the nearer of two rows by ratio. With 0.2 before, 0.8 here and a target of
            // 0.3, the geometric mean 0.4 lies above the target, so the row before is taken.
            if (r > 0 && std::sqrt(previousValue * value) > target)
                chosen = r - 1;
            break;
        }
        previousValue = value;
        chosenStart = s;
        chosenLevel = level;
    }
    // No row reached the target, so the last one plays; an empty matrix leaves -1 and ends the
    // call.
    if (chosen < 0)
        chosen = mtx.rowCount - 1;
    if (chosen < 0)
        return false;
    {
        // The start and level of the chosen row.
        const MatrixCell& cell = mtx.cell(chosen, std::min(master, mtx.micCount - 1));
        // Worked out again because the loop breaks before storing these values for the row that
        // reached the target.
        int32_t startAt = cell.endFrame() >= 0 ? cell.endFrame() : cell.frameCount() - 1;
        if (startAt < 0 || startAt >= cell.frameCount() - 2)
            startAt = 0;
        if ((startAt == 0 || pad->loop) && pad->gatherOffset > 0)
            startAt = pad->gatherOffset;
        chosenStart = std::max(0.0f, float(startAt) + m + (pad->gatherUseOffset ? pad->envelope[Beat::kStartOffset] * rate : 0.0f));
        const SampleEnvelope* stats = mtx.rows[chosen].rowStatistics();
        chosenLevel = stats == nullptr ? 0.0f
                                       : chosenStart == 0.0f ? stats->peak()
                                                             : stats->valueAt(chosenStart / float(std::max(1, stats->window())));
    }
    MatrixRow& row = mtx.rows[chosen];
    if (!row.loadRequested.load() && !row.loading.load() && !row.isLoaded())
        pad->requestRow(chosen);
    EnvelopeRecord fresh{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f};
    fresh[Beat::kStartOffset] = chosenStart / (pad->pitchRatio() * rate);
    if (pad->phaseSyncOn)
        pad->phaseSync(fresh.data(), fresh.data(), chosen);
    // Gain makes up the difference between the gathered level and the row's level at its start, at
    // most fourfold: 0.5 against 0.25 gives 2, times gatherVol.
    const float gain = chosenLevel > 0.0f ? std::min(4.0f, a / chosenLevel) * pad->gatherVol : pad->gatherVol;
    Beat* voice = pad->newBeat(chosen, 1, gain, pad->pitchRatio(), nullptr, pad->gatherStart, fresh.data());
    pad->lastPlayedRow = chosen;
    pad->applyEnvelope(voice, pad->fadeOnset + pad->gatherStart);
    // Cleared before the voice is tested, so a failed start doesn't leave energy behind for the
    // next hit.
    pad->gatherEnergy = pad->gatherPeak = 0.0f;
    pad->gatherLength = 0;
    if (voice == nullptr)
        return false;
    pad->finishHit(voice, nullptr, nullptr);
    return true;
}

int32_t Pad::chooseFutureLayer(int32_t velocity, float* gain, float* env)
{
    const uint32_t clock = sampleClock().now();
    // Subtracted as unsigned and read as signed, so the result stays right when the clock wraps.
    const int32_t elapsed = int32_t(clock - uint32_t(deferredTime));
    const float rate = sampleClock().sampleRate();
    const float ratio = pitchRatio();
    int32_t row = -1;
    bool hasStart = false;
    int32_t startPosition = 0;
    int32_t base = elapsed;
    auto firstUsedCellStart = [&](int32_t r, int32_t* frames) -> int32_t {
        const int32_t mic = firstUsedMic();
        const MatrixStorage& m = matrix();
        if (mic < 0 || r < 0 || r >= m.rowCount)
            return 0;
        const MatrixCell& cell = m.cell(r, mic);
        if (frames)
            *frames = cell.frameCount();
        if (cell.loadedSample() == nullptr)
            requestRow(r);
        return cell.startFrame();
    };
    if (futureVelTempo == 0 || lastRowMode() != 0) {
        row = selectLayer(velocity, gain, velVolDown != 0);
    } else {
        if (velVol && softSlope != 0.0f && gain)
            *gain *= velocityGain(velocity - 100, -1.0f);
        if (futureVelTempoBlock) {
            row = selectLayer(velocity, nullptr, false);
        } else {
            int32_t target = elapsed;
            const float factor = futureVelTempoFactor != 0.0f ? futureVelTempoFactor : 1.0f;
            if (factor * 1000.0f > float(elapsed)) {
                base = 0;
                double earlier = double(lastDeferredTime);
                // Kind 1 raises earlier to the latest deferred hit among the peers. This pad is
                // asked too, but earlier already starts from its own last time.
                askGroupPeers(1, &earlier, false);
                const int32_t interval = deferredTime - int32_t(earlier);
                // The hits follow each other too quickly for a long lead-in, so row 0 is used and
                // its start isn't shortened by the time the key was held.
                if (float(interval) <= factor * 1000.0f) {
                    requestRow(0);
                    row = 0;
                    hasStart = false;
                    lastDeferredTime = deferredTime;
                    // futureStart with row 0 and no start position.
                    int32_t p = int32_t(float(firstUsedCellStart(0, nullptr)) / ratio + 0.5f);
                    if (p <= 0)
                        p = int32_t(float(futureHit) / ratio);
                    env[Beat::kStartOffset] = float(p) / rate;
                    env[Beat::kAttack] = (futureImmediate && futureImmediateAttack > 0.0f) ? futureImmediateAttack : futureAttack;
                    if (fade) {
                        env[Beat::kAttack] = std::max(env[Beat::kAttack], envelope[Beat::kAttack].load());
                        env[Beat::kStartOffset] += envelope[Beat::kStartOffset];
                    }
                    return row;
                }
                // Wants a lead-in of 0.675 times the scaled interval: 10000 frames with factor 1
                // give 6750.
                target = int32_t(float(int32_t(float(interval) * factor)) / 2.0f * 1.35f);
            }
            const int32_t n = layers.layerCount();
            int32_t chosenLayer = 0;
            int32_t chosenP = 0;
            bool found = false;
            // Goes from the loudest layer down and stops at the first whose start lies far enough
            // into the sample; if none does, the softest layer remains.
            for (int32_t i = n - 1; i >= 0; --i) {
                const Layer& layer = layers.layer(i);
                int32_t p = int32_t(float(firstUsedCellStart(layer.firstRow, nullptr)) / ratio + 0.5f);
                if (fade && envelope[Beat::kStartOffset] < 0.0f)
                    p += int32_t(envelope[Beat::kStartOffset] * rate);
                if (p >= target) {
                    chosenLayer = i;
                    chosenP = p;
                    found = true;
                    break;
                }
                chosenLayer = i;
                chosenP = p;
            }
            (void)found;
            Layer& layer = layers.layer(chosenLayer);
            if (!(flags & kCycleTakes)) {
                row = layer.firstRow;
            } else {
                row = layer.firstRow + layer.currentTake;
                bool keep = false;
                // With two takes the random step below could only be 1 and would alternate
                // strictly, so one random bit decides whether the same take comes again.
                if ((flags & kRandom) && humanize && layer.takeCount == 2 && (nextRandom(randomState) & 0x8u))
                    keep = true;
                if (!keep) {
                    int32_t step = 1;
                    if ((flags & kRandom) && humanize && layer.takeCount > 1)
                        step += int32_t((nextRandom(randomState) >> 3) % uint32_t(layer.takeCount - 1));
                    layer.currentTake = layer.takeCount > 0 ? (layer.currentTake + step) % layer.takeCount : 0;
                }
            }
            requestRow(row);
            // chosenP was measured on the layer's first row, so for another take the start is
            // looked up again below.
            hasStart = row == layer.firstRow;
            startPosition = chosenP;
        }
    }
    // futureStart (row, start position, base)
    if (!hasStart) {
        startPosition = int32_t(float(firstUsedCellStart(row, nullptr)) / ratio + 0.5f);
        if (startPosition <= 0)
            startPosition = int32_t(float(futureHit) / ratio);
    }
    // Skips the part of the lead-in that has already passed: a start at 22050 with 4410 frames
    // gone gives 17640 frames, 0.4 s at 44100 Hz.
    env[Beat::kStartOffset] = float(startPosition - base) / rate;
    env[Beat::kAttack] = (futureImmediate && futureImmediateAttack > 0.0f) ? futureImmediateAttack : futureAttack;
    if (fade) {
        env[Beat::kAttack] = std::max(env[Beat::kAttack], envelope[Beat::kAttack].load());
        env[Beat::kStartOffset] += envelope[Beat::kStartOffset];
    }
    // The next deferred hit, here or on a peer that asks with kind 1, measures its interval from
    // this time.
    lastDeferredTime = deferredTime;
    return row;
}

// --- queries and group services ------------------------------------------------------------

int32_t Pad::soundingRow() const
{
    // Answers the row plus 1, so that 0 can mean silence; the list being newest first, it is the
    // youngest voice that isn't fading.
    for (const Beat* v = voiceList; v != nullptr; v = v->next)
        if (!v->fading)
            return v->row + 1;
    return 0;
}

bool Pad::currentPosition(int32_t* out) const
{
    VoicePart::partsRead();
    const float ratio = pitchRatio();
    for (const Beat* v = voiceList; v != nullptr; v = v->next) {
        // A voice at another pitch has a different period in host frames, so its position would be
        // no guide for phaseSync().
        if (!v->hasParts() || v->pitch != ratio)
            continue;
        const VoicePart* p = v->parts;
        double position = double(p->position) + double(p->fraction) - double(p->cellStart);
        if (p->elapsed <= 0 && p->offsetFrames < 0)
            position += double(p->offsetFrames) * p->currentRate();
        const int32_t end = p->cellEnd >= 0 ? p->cellEnd : p->cellFrames - 1;
        const double span = double(end - p->cellStart);
        // Folds the position into one pass of the region. It is then divided by the rate, so the
        // answer is in host frames rather than sample frames.
        if (span > 0.0)
            position -= std::floor(position / span) * span;
        if (out)
            *out = int32_t(std::lround(position / p->currentRate()));
        return true;
    }
    return false;
}

void Pad::resetPlayState()
{
    variationRatio = 1.0f;
    alternateToggle = 0;
    deferredPending = 0;
    resetSelection();
}

int32_t Pad::layerForVelocity(int32_t velocity)
{
    int32_t v = apply(velocity);
    if (v < 1)
        v = 1;
    float g = 1.0f;
    return selectLayer(v, velVol ? &g : nullptr, velVolDown != 0);
}

Pad* Pad::resolveSoundSourcePad()
{
    if (rowCount() > 0)
        return this;
    // visiting ends the search in a ring of pads without rows; the answer is then null.
    if (substitute == nullptr || visiting)
        return nullptr;
    visiting = 1;
    Pad* found = substitute->resolveSoundSourcePad();
    visiting = 0;
    return found;
}

int32_t Pad::sampleLayerCount() const
{
    return layerVector().layerCount();
}

bool Pad::anyRowLoaded() const
{
    const MatrixStorage& storage = matrix();
    for (int32_t row = 0; row < storage.rowCount; ++row)
        if (storage.rows[row].isLoaded())
            return true;
    return false;
}

bool Pad::distributionChoice(int* selected, int* count) const
{
    return distributionSelection(selected, count) != nullptr;
}

void Pad::setPitchRatio(float x)
{
    setPadPitch(*this, *this, x);
}

float Pad::pitchRatio() const
{
    return padPitchRatio(*this, *this);
}

int Pad::query(int type, double* value)
{
    // The pad is asking its own groups with itself excluded, so it must not add to the answer.
    if (askingGroupPeers())
        return 0;
    switch (type) {
    case 1: {
        const uint32_t clock = sampleClock().now();
        // Keeps the latest time of all pads asked, and skips 0 (no deferred hit yet) and times
        // that aren't in the past.
        if (lastDeferredTime != 0 && int32_t(clock - uint32_t(lastDeferredTime)) > 0 && double(lastDeferredTime) > *value)
            *value = lastDeferredTime;
        return -1;
    }
    case 2:
        *value += voiceEnergy(0.0);
        // A positive answer lets the asking walk go on to further groups, so energy from all of
        // them adds up in value.
        return 1;
    case 3: {
        int32_t p = 0;
        if (currentPosition(&p)) {
            *value = p;
            return -1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

void Pad::stop(float time, int closeOnly)
{
    if (time > 0.0f) {
        int32_t offsets[kMaxMics];
        offsetsOf(micOffsets(), offsets);
        for (Beat* v = voiceList; v != nullptr; v = v->next) {
            if (closeOnly)
                v->release(micSet(), *this, 0.0f, time, 0.0f, 0.0f, false, false, true);
            else
                v->fadeOut(time, offsets);
            v->fading = 1;
        }
    } else if (time != -1.0f && voiceList != nullptr) {
        // The voices aren't ended here: the mark asks performCut() for it. A time of -1 touches no
        // voices and just swallows the hit being announced.
        cutMark.store(1, std::memory_order_release);
        markSetForClean();
    }
    // A stopped pad must not play its waiting hit at the next note-off.
    deferredPending = 0;
    if (time < 0.0f)
        swallowed = 1;
}

Member* Pad::forward(bool flag)
{
    if (rowCount() == 0 && substitute != nullptr && !substitute->visiting && flag) {
        visiting = 1;
        Member* result = substitute->forward(true);
        visiting = 0;
        return result;
    }
    return this;
}

void Pad::ramp(int mode, float a, float b)
{
    VoicePart::partsChanged();
    const float rate = sampleClock().sampleRate();
    if (mode == 1) {
        const int32_t n = int32_t(a * rate);
        // b covers two octaves around the middle: 0 gives ratio 0.5, 0.5 gives 1 and 1 gives 2.
        const float r = std::pow(2.0f, 2.0f * b - 1.0f);
        variPitchNodes[0] = {n, r};
        variPitchNodes[1] = {0, r};
        for (Beat* v = voiceList; v != nullptr; v = v->next)
            for (VoicePart* p = v->parts; p != nullptr; p = p->next) {
                // Read before the nodes are cleared, so the glide starts from the pitch the part
                // has now.
                const float now = p->nodeRatioAt(p->elapsed);
                for (PitchNode& node : p->pitchNodes)
                    node = PitchNode{};
                if (n > 0) {
                    // Frame 0 would mark the node as unused, so a part that hasn't started yet
                    // gets frame 1.
                    p->pitchNodes[0] = {std::max(p->elapsed, 1), now};
                    p->pitchNodes[1] = {std::max(p->elapsed, 1) + n, r};
                } else {
                    p->pitchNodes[0] = {std::max(p->elapsed, 1), r};
                }
            }
        return;
    }
    for (Beat* v = voiceList; v != nullptr; v = v->next)
        for (VoicePart* p = v->parts; p != nullptr; p = p->next) {
            // e is the step in gain. fadeLevel is divided by it, so the level stays where it is
            // for the moment and moves to the new gain over a seconds: from gain 0.5 to 1, e is 2
            // and fadeLevel halves.
            const float e = p->gain != 0.0f ? b / p->gain : 1.0f;
            p->gain = b != 0.0f ? b : 1e-8f;
            // With b 0 there is nothing to divide by, so the part drops to almost nothing without
            // a glide.
            if (e == 0.0f)
                continue;
            if (p->fadeLevel != 1.0f) {
                p->fadeLevel /= e;
                // A negative time leaves the target and duration of a running fade alone.
                if (a < 0.0f)
                    continue;
            } else {
                p->fadeLevel = p->levelFactor / e;
            }
            p->fadeTarget = -1;
            if (a >= 0.0f)
                p->fadeTime = a;
        }
}

void Pad::initialize(bool keep)
{
    PadBack::initialize(keep);
    // Rows make a pad audible, so the flag is cleared once the base class has done its part.
    if (rowCount() > 0)
        noSound = 0;
}
