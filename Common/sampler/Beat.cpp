// Beat (Beat.h): one sounding hit of a pad, its voice parts and their
// gains; and PadBack::newBeat / releaseBeat, which take beats from the
// pad's pool and give them back.
#include "sampler/Beat.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "sampler/AlignWaveforms.h"
#include "foundation/AudioThreadLog.h"
#include "sampler/BlockPool.h"
#include "sampler/FadeCurve.h"
#include "sampler/HitInfo.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "sampledata/MicSet.h"
#include "sampler/PadBack.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleView.h"

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kFoldPanGain = 1.41f;

// The last guard before a hit sounds: whatever settings multiplied into its
// gain and pitch, a voice never starts with NaN, an infinity or a gain
// beyond +48 dB, nor with a pitch beyond six octaves either way (its length
// in frames must fit an int).
constexpr float kMaxBeatGain = 256.0f;
constexpr float kMinBeatPitch = 1.0f / 64.0f;
constexpr float kMaxBeatPitch = 64.0f;

// NaN is tested first, because std::clamp would hand it back unchanged. Negative gains remain
// allowed.
float voiceGain(float gain)
{
    return std::isnan(gain) ? 0.0f : std::clamp(gain, -kMaxBeatGain, kMaxBeatGain);
}

// NaN plays at the original pitch; zero and negative values end at the lower limit, so later
// divisions by pitch stay defined.
float voicePitch(float pitch)
{
    return std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinBeatPitch, kMaxBeatPitch);
}

Mic* micAt(const MicSet& set, int32_t index)
{
    return MicAdapter::micOf(set.mic(index));
}

int32_t cellFramesOf(const MatrixCell* cell)
{
    if (cell == nullptr)
        return 0;
    const SampleView* s = cell->loadedView();
    return s != nullptr ? int32_t(s->frames()) : cell->frameCount();
}

// The level of an envelope analysis at an output frame of a part of length m.
float envelopeLevelAt(const SampleEnvelope* e, int32_t frame, int32_t m)
{
    if (e == nullptr || m <= 0)
        return 0.0f;
    // Maps the output frame to the envelope's own scale: frame 500 of 1000 with an envelope length
    // of 200 reads position 100.
    return e->valueAt(float(frame) / float(m) * float(e->length()));
}

}  // namespace

// --- construction -------------------------------------------------------------------------

Beat* PadBack::newBeat(int32_t row, int32_t value, float gain, float pitch, HitInfo* hit, float startFade,
                       const float* envelope)
{
    // The beat is built inside a pool block, so it must go back through releaseBeat and not
    // through delete. An exhausted pool gives null, which callers have to expect.
    BlockPool* pool = micSet_->voicePool();
    void* memory = pool != nullptr ? pool->take() : nullptr;
    if (memory == nullptr)
        return nullptr;
    return new (memory) Beat(*micSet_, *this, row, value, gain, pitch, hit, startFade, envelope);
}

void PadBack::releaseBeat(Beat* beat)
{
    if (beat == nullptr)
        return;
    // Otherwise lastBeat would point into a block that the pool may hand out again.
    if (lastBeat == beat)
        lastBeat = nullptr;
    // Read before the destructor runs, since the members must not be used after it.
    BlockPool* pool = beat->beatPool;
    beat->~Beat();
    if (pool != nullptr)
        pool->give(beat);
}

// Builds one part, or two for a stereo link, for each usable microphone with a loaded sample, and
// queues each at the microphone that will play it. A handed-over hit is applied last, when all
// parts exist. The beat can end up with no parts: for a row outside the matrix, when nothing is
// loaded, or when the hit leaves no part alive.
Beat::Beat(MicSet& set, PadBack& pad, int32_t r, int32_t value, float g, float p, HitInfo* hit, float startFade,
           const float* envelope)
    : partPool(set.voicePartPool()),
      beatPool(set.voicePool()),
      row(r),
      masterMic(int8_t(pad.masterMic())),
      sampleRate(set.getSampleRate()),
      gain(voiceGain(g)),
      pitch(voicePitch(p)),
      log(pad.audioLog)
{
    pad.countHit(r);
    const MatrixStorage& m = pad.matrix();
    if (r < 0 || r >= m.rowCount)
        return;
    if (masterMic >= 0 && masterMic < m.micCount)
        masterCell = &m.cell(r, masterMic);
    if (masterCell != nullptr) {
        // The sample first (acquire): the pitch read after it is the sample's.
        const int32_t frames = cellFramesOf(masterCell);
        const float rate = playbackRate(pitch, masterCell->inverseOfPitch());
        // Length in output frames, rounded: 48001 sample frames at rate 2 give 24000.
        length = int32_t(double(float(frames - 1) / rate) + 0.5);
    }
    if (m.rows[r].rowStatistics() == nullptr && log && pad.firstPlayReport(PadBack::kReportNoEnvelope))
        log->post("Beat no Envelope %d %d %p %p\n", r, int(masterMic), static_cast<const void*>(masterCell),
                  static_cast<const void*>(&pad));

    // The envelope's times are in seconds and become output frames here. Without an envelope they
    // stay 0 and are not used.
    int32_t hold = 0, decay = 0, attack = 0, offset = 0;
    if (envelope != nullptr) {
        const float f = set.getSampleRate();
        hold = int32_t(f * envelope[kPreAttack]);
        decay = int32_t(f * envelope[kDecay]);
        attack = int32_t(f * envelope[kAttack]);
        offset = int32_t(f * envelope[kStartOffset] + 0.5f);
    }

    VoicePart* tail = nullptr;
    int32_t unloaded = 0, firstUnloaded = -1, firstUnloadedFrames = 0;
    // The smaller count keeps i valid for both the pad and the matrix.
    const int32_t mics = std::min(pad.micCount(), m.micCount);
    for (int32_t i = 0; i < mics; ++i) {
        const uint32_t w = pad.micFlags(i);
        Mic* mic = micAt(set, i);
        if (mic == nullptr || pad.useCounter(i) < 1 || mic->isStopped())
            continue;
        const bool close = (w & PadBack::kCloseMic) != 0;
        // A microphone set to no bleed still plays this pad if it is one of the pad's close
        // microphones.
        if (!close && mic->getNoBleed() != 0)
            continue;
        const MatrixCell& cell = m.cell(r, i);
        // The sample first (acquire): the frame count read after it is the sample's.
        const SampleView* loaded = cell.loadedView();
        const int32_t cellFrames = cell.frameCount();
        if (cellFrames <= 1 || loaded == nullptr) {
            // No sample at all (0 frames) is a microphone that did not hear
            // this drum; anything else is a sample not (yet) loaded.
            if (cellFrames != 0 && unloaded++ == 0) {
                firstUnloaded = i;
                firstUnloadedFrames = cellFrames;
            }
            continue;
        }
        Mic* link = mic->link;
        const bool linkStereo = link != nullptr && link->isStereoOut() && link->rightPartner != nullptr;
        // A mono microphone feeding a stereo link needs a part for each side, because each side
        // gets its own pan gain and its own queue.
        const int sides = (linkStereo && !mic->isStereoOut() && !mic->isKitChannel()) ? 2 : 1;
        for (int side = 0; side < sides; ++side) {
            VoicePart* part = makePart(&cell, i);
            // An empty part pool ends only this microphone; the parts made so far still sound.
            if (part == nullptr)
                break;
            float level = pad.micLevel(i);
            if (w & PadBack::kPhaseInverted)
                level = -level;
            part->gain = gain * level;
            part->isBleed = close ? 0 : 1;
            part->side = side;
            // Appending keeps the list in microphone order. applyStartRequest depends on it when a
            // right channel copies the frame of the part before it.
            if (tail)
                tail->next = part;
            else
                parts = part;
            tail = part;
            // With a handed-over hit this is left to applyStartRequest, which advances each part
            // itself with the same fade.
            if (startFade > 0.0f && hit == nullptr)
                part->advance(1, startFade + mic->roomTime);
            if (envelope != nullptr) {
                part->holdFrames = hold;
                part->attackFrames = attack;
                // Half the microphone's offset goes to both the hold and the attack end, so the
                // rise between them is delayed but keeps its length.
                if (hold != 0) {
                    part->holdFrames += set.micOffset(i) / 2;
                    part->attackFrames += set.micOffset(i) / 2;
                }
                part->envelopeStart = envelope[kStartLevel];
                if (offset > 0) {
                    // A positive offset skips into the sample: 100 output frames at rate 1.5 move
                    // the position by 150 sample frames. The sum is made in double, and what is
                    // left after the whole frames stays in fraction.
                    const double moved = double(part->position) + double(part->fraction) + double(int32_t(float(offset) * part->rate));
                    part->position = int32_t(moved);
                    part->fraction = float(moved - double(part->position));
                    part->offsetFrames = offset;
                } else {
                    part->attackFrames -= offset;   // a negative offset lengthens the attack
                }
                // Stored as an end point, not as a duration: a decay of 200 after an attack ending
                // at 100 gives 300.
                part->decayFrames = decay + part->attackFrames;
                part->sustainLevel = envelope[kSustain];
            }
            if (link != nullptr) {
                if (mic->flags & Mic::kFoldIntoLink) {
                    // A folded part bypasses its own microphone's mix, so that volume and pan go
                    // into the gain. With pan 0.5 each side gets 0.707 * 1.41, close to 1.
                    part->gain *= mic->volume;
                    if (!mic->isStereoOut() && linkStereo && !mic->isKitChannel()) {
                        const float angle = mic->pan * kHalfPi;
                        part->gain *= (side == 1 ? std::sin(angle) : std::cos(angle)) * kFoldPanGain;
                    }
                }
                Mic* entry = (side == 1 && linkStereo) ? static_cast<Mic*>(link->rightPartner) : link;
                // Has to name the microphone whose queue holds the part, since unlinkParts removes
                // it from there.
                part->queuedAt = entry;
                entry->queueVoicePart(part, false);
            } else {
                part->queuedAt = mic;
                mic->queueVoicePart(part, false);
            }
            part->prefetchStart();
            // A positive value is a share of the part's length: 0.25 of 40000 frames plans a
            // release of 10000 from frame 0. Negative values are handled in release.
            if (const float x = mic->getXtraFade(); x > 0.0f) {
                const int32_t L = part->resampledLength();
                part->planRelease(0, int32_t(float(L) * x), 0);
            }
        }
    }
    // Said once per pad until it loads again (for its first silent mic), not
    // for every note.
    if (unloaded > 0 && log && pad.firstPlayReport(PadBack::kReportUnloaded))
        log->postError("Beat::Beat NoPlay in Mic%d Vix%d SL%d loaded%d\n", int(firstUnloaded), int(r),
                       int(firstUnloadedFrames), int(m.rows[r].isLoaded()));
    velocity = value;
    // No part is left to play, so all of them leave their queues before their memory goes back to
    // the pool.
    if (hit != nullptr && applyStartRequest(set, *hit, startFade, nullptr) == 0) {
        unlinkParts();
        freeParts();
    }
}

VoicePart* Beat::makePart(const MatrixCell* cell, int32_t mic)
{
    void* memory = partPool != nullptr ? partPool->take() : nullptr;
    if (memory == nullptr)
        return nullptr;
    auto* part = new (memory) VoicePart(cell);
    part->owner = this;
    part->micIndex = mic;
    part->pitch = pitch;
    // Set after construction because the rate needs the part's own inversePitch.
    part->rate = playbackRate(pitch, part->inversePitch);
    return part;
}

Beat::~Beat()
{
    // Unlinking comes first; otherwise the microphone queues would keep pointers to parts that are
    // already freed.
    unlinkParts();
    freeParts();
}

void Beat::unlinkParts()
{
    for (VoicePart* part = parts; part != nullptr; part = part->next)
        if (part->queuedAt != nullptr) {
            part->queuedAt->removeVoicePart(part, false);
            // Clearing it makes a second call harmless, as when the destructor follows a
            // constructor that has already unlinked the parts.
            part->queuedAt = nullptr;
        }
}

void Beat::freeParts()
{
    while (parts != nullptr) {
        VoicePart* part = parts;
        // The next pointer is saved before the part that holds it is destroyed.
        parts = part->next;
        part->~VoicePart();
        if (partPool)
            partPool->give(part);
    }
}

// Drops one part whose playback is over. It does not touch the microphone's queue, so the caller
// must have taken the part out already. A part that is not in this beat's list is ignored.
void Beat::releasePart(VoicePart* part)
{
    // Walks the links rather than the parts, so removing the first part needs no special case.
    VoicePart** at = &parts;
    while (*at != nullptr && *at != part)
        at = &(*at)->next;
    if (*at == nullptr)
        return;
    *at = part->next;
    part->queuedAt = nullptr;
    part->~VoicePart();
    if (partPool)
        partPool->give(part);
    // Nothing in the beat is read after this call, which leaves the owner free to release it.
    if (parts == nullptr && owner != nullptr)
        owner->voiceFinished(this);
}

// --- queries -------------------------------------------------------------------------------

VoicePart* Beat::masterPart() const
{
    // Falls back to the first part if the master microphone has none, so the result is null only
    // for a beat without parts.
    for (VoicePart* part = parts; part != nullptr; part = part->next)
        if (part->micIndex == masterMic)
            return part;
    return parts;
}

int32_t Beat::partCount() const
{
    int32_t n = 0;
    for (const VoicePart* part = parts; part != nullptr; part = part->next)
        ++n;
    return n;
}

float Beat::Ratio() const
{
    if (parts == nullptr)
        return 1.0f;
    const VoicePart* master = nullptr;
    for (const VoicePart* part = parts; part != nullptr; part = part->next)
        if (part->micIndex == masterMic) {
            master = part;
            break;
        }
    const VoicePart* part = master != nullptr ? master : parts;
    // Sample frames are converted to output frames, the unit of length: position 30000 at rate 1.5
    // is 20000, half of a length of 40000.
    const float played = float(int32_t(float(part->position) / part->currentRate() + 0.5f));
    if (master == nullptr)
        return length > 0 ? played / float(length) : 1.0f;
    if (length == 0) {
        if (log)
            log->post("Beat::Ratio max_len == 0\n");
        return 1.0f;
    }
    const float ratio = played / float(length);
    if (ratio > 1.0f) {
        if (log)
            log->post("Beat::Ratio %g > 1\n", double(ratio));
        return 1.0f;
    }
    return ratio;
}

int32_t Beat::remainingFrames(const MicSet&) const
{
    int32_t most = 0;
    for (const VoicePart* part = parts; part != nullptr; part = part->next) {
        // The release end less the time played, summed in 64 bits because releaseAt may be very
        // large. With 1000 + 500 - 1200 it is 300; if a part without a loop has 200 sample frames
        // left at rate 2, it is 100.
        int64_t left = int64_t(part->releaseAt) + part->releaseLength - part->elapsed;
        if (!part->looping)
            left = std::min<int64_t>(left, int64_t(float(part->cellFrames - part->position) / part->currentRate()));
        most = std::max(most, int32_t(std::clamp<int64_t>(left, 0, INT32_MAX)));
    }
    return most;
}

int32_t Beat::releaseEndFrame() const
{
    const VoicePart* part = masterPart();
    if (part == nullptr || part->envelope == nullptr)
        return 0;
    // Frames 9000 + 600 at pitch 1 give 9300. applyStartRequest compares this value with hit.time,
    // so both sides must use the same formula.
    const double end = (double(part->releaseAt) + double(part->releaseLength)) / double(pitch) * 0.96875 + 0.5;
    return int32_t(std::min<double>(end, double(part->envelope->endBound())));
}

// Finds the output frame at which the part has fallen to level x. The envelope gives a first
// answer, no earlier than c; a loop fade that starts before it replaces that answer with one
// calculated from the fade's shape.
int32_t Beat::partEndFrame(const VoicePart& part, float x, int32_t c) const
{
    const SampleEnvelope* e = part.envelope;
    const float r = part.currentRate();
    const int32_t m = int32_t(float(part.cellFrames - 1) / r + 0.5f);
    if (e == nullptr || m <= 0 || e->length() <= 0)
        return c;
    const float n = float(e->length());
    auto positions = [&](double value) { return float(int64_t(value / double(m) * double(n))); };
    const float fadeLength = std::max(1.0f, positions(part.releaseLength));
    const int found = e->findFade(x, positions(part.releaseAt), fadeLength, positions(part.decayTime));
    // Back from envelope positions to output frames: position 50 of 200 in a part of 48000 frames
    // is 12000.
    int32_t result = std::max(int32_t(float(found) / n * float(m) + 0.5f), c);
    const int32_t u = int32_t(float(part.cellStart) / r - float(part.offsetFrames));
    if (part.looping && part.loopFadePending && u < result) {
        const float at = envelopeLevelAt(e, u, m);
        // A is the share of the level at u that has to remain: x = 0.02 against 0.1 gives 0.2. A
        // release that began before u has already lowered the level, so its gain is divided out.
        float A = at > 0.0f ? x / at : 1.0f;
        if (part.releaseAt < u) {
            const float g = part.gainAt(u);
            if (g > 0.0f)
                A /= g;
        }
        const int64_t D = int64_t(part.releaseAt) + part.releaseLength;
        if (D < u)
            return result;
        float G, F;
        if (part.loopFadeDecay != 0) {
            G = float(combinedTimeConstant(part.decayTime, part.loopFadeDecay));
            F = (part.releaseAt < u && part.loopFadeLength >= D - u) ? float(D - u) : float(part.loopFadeLength);
        } else {
            if (part.releaseLength == 0)
                return result;
            G = float(part.decayTime);
            F = part.releaseAt < u ? float(D - u) : float(part.releaseLength);
        }
        // The fade is exponential for k frames and a straight line for the last G. With F = 1000
        // and G = 200 the bend lies at exp(-4) = 0.018: A = 0.5 is reached 138 frames after u, A =
        // 0.01 after 890. If k is too short or G is 0, the whole fade is a line.
        const float k = F - G;
        if (k < 1.0f || G <= 0.0f)
            result = u + int32_t(F * (1.0f - A));
        else if (std::exp(-k / G) <= A)
            result = u + int32_t(-std::log(std::max(A, 1e-30f)) * G);
        else
            result = u + int32_t(G * (1.0f - A / std::exp(-k / G)) + k);
    }
    return result;
}

double Beat::measureLevel(int harmonic, int32_t n) const
{
    const VoicePart* part = masterPart();
    if (part == nullptr || part->sample == nullptr)
        return 1.0;
    const float r = part->currentRate();
    const int32_t frames = r != 1.0f ? int32_t(float(n) * r + 0.5f) : n;
    if (part->decoderPosition.nextFrame != 0) {
        // A copy is used so that measuring does not move the decoder of the sounding part.
        DecodePos copy = part->decoderPosition;
        return analyseHarmonic(*part->sample, harmonic, uint32_t(std::max(frames, 0)), &copy, 0);
    }
    const uint32_t start = uint32_t(std::max(0, int32_t(float(part->position) + part->fraction + 0.5f)));
    return analyseHarmonic(*part->sample, harmonic, uint32_t(std::max(frames, 0)), nullptr, start);
}

void Beat::reportState(const MicSet&, const SampleEnvelope* e, int32_t skipMic, float v, HitInfo& hit) const
{
    // Fills the hit that applyStartRequest reads: with kRelevel set, a new beat looks for the
    // frame where its own level matches.
    hit.time = releaseEndFrame();
    hit.flags |= HitInfo::kRelevel;
    const VoicePart* master = masterPart();
    if (e != nullptr)
        hit.level = e->valueAt(float(e->length()) * Ratio()) * (master ? master->levelFactor : 1.0f) * v;
    for (const VoicePart* part = parts; part != nullptr && !hit.full(); part = part->next) {
        if (part->micIndex == skipMic || part->envelope == nullptr)
            continue;
        const SampleEnvelope* pe = part->envelope;
        const float r = part->currentRate();
        const float total = float(int32_t(float(part->cellFrames - 1) / r + 0.5f));
        if (total <= 0.0f || pe->length() <= 0)
            continue;
        const float p = float(int32_t(float(part->position) / r + 0.5f)) / total;
        // A part still in its attack is left out, because its level is rising and does not yet
        // describe the decay.
        if (p > float(pe->attackLength()) / float(pe->length())) {
            const float value = pe->valueAt(p * float(pe->length())) * part->levelFactor * v;
            if (value > 0.0f)
                hit.set(part->micIndex, value);
        }
    }
}

// --- changes -------------------------------------------------------------------------------

void Beat::addGain(float amount, float fadeTime)
{
    // addGain, release, fadeOut and applyStartRequest all make this call before they touch a part.
    VoicePart::partsChanged();
    // Gains add as energies: 0.6 and 0.8 make 1.0. The factor for the parts is then 1.67, or 1 if
    // the old gain was 0 and there is nothing to divide by.
    const float updated = std::sqrt(gain * gain + amount * amount);
    const float factor = gain != 0.0f ? updated / gain : 1.0f;
    gain = updated;
    for (VoicePart* part = parts; part != nullptr; part = part->next) {
        part->gain *= factor;
        if (part->gain == 0.0f)
            part->gain = 1e-8f;
        if (part->fadeLevel != 1.0f) {
            // Dividing the fade level by the factor cancels the jump in gain, so the sound goes on
            // at its old level and rises from there. A negative fadeTime keeps the time the part
            // already has.
            part->fadeLevel /= factor;
            if (fadeTime >= 0.0f) {
                part->fadeTarget = -1;
                part->fadeTime = fadeTime;
            }
        } else {
            part->fadeLevel = part->levelFactor / factor;
            part->fadeTarget = -1;
            if (fadeTime >= 0.0f)
                part->fadeTime = fadeTime;
        }
    }
}

// Plans a release for the parts: it starts after t, lasts a and decays with time constant b. These
// are seconds, or shares of the beat's length when byLength is set, so 0.5 means frame 20000 of a
// 40000-frame beat.
void Beat::release(MicSet& set, const PadBack& pad, float t, float a, float b, float x, bool byLength,
                   bool fromOffset, bool closeOnly)
{
    VoicePart::partsChanged();
    // A repeated release counts only if it ends no later than the recorded one and clearly before
    // the sound would stop by itself.
    if (released) {
        if (t + a > releaseTime)
            return;
        if (t + a >= float(remainingFrames(set)) / sampleRate - set.releaseMargin())
            return;
    }
    const float base = byLength ? float(length) : set.getSampleRate();
    int32_t start = int32_t(base * t);
    // Beyond about 23 time constants the decay is below 1e-10, so with b = 0.1 the fade is cut to
    // at most 2.3.
    if (b > 0.0f)
        a = std::min(a, -std::log(1e-10f) * b);
    const int32_t fade = int32_t(base * a);
    int32_t decay = int32_t(base * b);
    if (fromOffset && parts != nullptr && start >= 0)
        start += parts->decayFrames;
    const float rate = set.getSampleRate();
    for (VoicePart* part = parts; part != nullptr; part = part->next) {
        Mic* mic = micAt(set, part->micIndex);
        const bool close = (pad.micFlags(part->micIndex) & PadBack::kCloseMic) != 0;
        int32_t extra = 0;
        if (mic != nullptr) {
            // Only a negative value lengthens the release here, in seconds: -0.5 at 48000 Hz adds
            // 24000 frames.
            extra = std::max(0, -int32_t(rate * mic->getXtraFade()));
            if ((mic->flags & Mic::kAmbientFade) && !close)
                extra += int32_t(rate * x);
        }
        if (decay != 0)
            decay += extra;   // carries over to the following parts
        if (!closeOnly || close)
            part->planRelease(start, fade + extra, decay);
    }
    released = 1;
    releaseTime = t + a;
}

// Makes each part end within t seconds from where it is now, plus its microphone's offset if
// offsets are given. Parts that would end sooner keep their release times.
void Beat::fadeOut(float t, const int32_t* offsets)
{
    VoicePart::partsChanged();
    released = 1;
    releaseTime = t;
    for (VoicePart* p = parts; p != nullptr; p = p->next) {
        int32_t d = int32_t(t * sampleRate) + (offsets ? offsets[p->micIndex] : 0);
        const int32_t g = p->elapsed, R = p->releaseAt, L = p->releaseLength;
        if (int64_t(g) + d < int64_t(R) + L) {
            int32_t h = 0;
            int32_t D = p->decayFrames;
            // A part that has not started still has its attack and decay ahead, and these must
            // share the d frames with the fade. h becomes the number of frames before the fade
            // begins.
            if (g <= 0 && D > 0) {
                int32_t A = p->attackFrames;
                if (A < 0) {
                    h = D;
                } else {
                    const int32_t H = p->holdFrames;
                    const float s = p->envelopeStart;
                    // The fade would end within the hold, so the attack is dropped and its start
                    // level moves into the gain.
                    if (d <= H) {
                        p->gain *= s;
                        p->holdFrames = 0;
                        p->envelopeStart = 0.0f;
                        p->attackFrames = p->decayFrames = 0;
                        A = D = 0;
                        h = 0;
                    } else {
                        const float w = s == 1.0f ? 0.0f : ((float(A) * s - float(H)) / (1.0f - s) + float(d)) * 0.5f;
                        int32_t a = 0;
                        if (w < float(H)) {
                            p->gain *= s;
                            p->holdFrames = 0;
                            p->envelopeStart = 0.0f;
                            p->attackFrames = p->decayFrames = 0;
                            A = D = 0;
                        } else if (w > float(A)) {
                            // The attack fits in whole. Its peak is lowered to where a straight
                            // fade would be by then: A = 100 and d = 500 give 0.8, with 400 frames
                            // left.
                            p->gain *= 1.0f - float(A) / float(d);
                            d -= A;
                            a = A;
                        } else if (w >= 0.0f) {
                            const float rise = A > H ? (w - float(H)) * (1.0f - s) / float(A - H) : (1.0f - s);
                            p->gain *= (rise + s) * (float(d) - w) / float(d);
                            p->attackFrames = a = A = int32_t(w);
                            d = int32_t(float(d) - w);
                        }
                        float bfac = 0.0f;
                        // bfac is the height of the straight fade when the decay ends. With 100 of
                        // 400 frames it is 0.75: a sustain of 0.5 lies below it, so the decay
                        // stays, the sustain becomes 0.375 and the fade takes the remaining 300
                        // frames. Otherwise the decay is dropped.
                        if (d > 0 && D - a < d && (bfac = 1.0f - float(D - a) / float(d)) > p->sustainLevel) {
                            p->sustainLevel *= bfac;
                            d -= D - a;
                            h = D;
                        } else {
                            p->decayFrames = A;
                            h = std::max(a, A);
                        }
                    }
                }
            }
            if (R > g) {
                p->releaseAt = g + h;
                p->releaseLength = d;
            } else if (L != 0 && g < int64_t(R) + L) {
                // Already releasing: the start is moved into the past so that the new line passes
                // through the present level. At l = 0.75 with 300 frames to go, e is 100, and 100
                // of 400 frames again leaves 0.75, without a jump.
                const float l = 1.0f - float(g - R) / float(L);
                const int32_t dd = d + h;
                const int32_t e = l > 0.0f ? int32_t((1.0f - l) * float(dd) / l) : 0;
                p->releaseAt = g - e;
                p->releaseLength = e + dd;
            }
        }
        if (p->releaseLength <= 0)
            p->releaseLength = 1;
        // No time constant means a straight fade, which the sums above assume.
        p->decayTime = 0;
    }
}

// --- a handed-over hit -------------------------------------------------------------------

int32_t Beat::applyStartRequest(MicSet& set, HitInfo& hit, float s, const int32_t* offsets)
{
    VoicePart::partsChanged();
    if (parts == nullptr)
        return 0;
    const int32_t a = releaseEndFrame();
    // 10 ms, 480 frames at 48 kHz: the earliest frame a search by level may answer.
    const int32_t c = int32_t(0.01f * set.getSampleRate());
    VoicePart* master = masterPart();
    const bool search = (hit.flags & HitInfo::kRelevel) != 0;
    const float g0 = gain != 0.0f ? gain : 1.0f;
    int32_t d;
    // d is the frame at which the new beat joins in. Without kRelevel it is the given time or, if
    // that is 0, level as a share of the length: 0.25 of 40000 is 10000.
    if (search)
        d = partEndFrame(*master, hit.level / g0, c);
    else
        d = hit.time != 0 ? hit.time : int32_t(float(length) * hit.level + 0.5f);
    int32_t alive = 0, previous = d;
    for (VoicePart* p = parts; p != nullptr; p = p->next) {
        int32_t e = d;
        Mic* mic = micAt(set, p->micIndex);
        if ((p->micIndex & 1) && mic != nullptr && mic->isStereoOut()) {
            // The right channel of a stereo pair takes the frame of the part before it, so that
            // both sides stay in step.
            e = previous;
        } else if (hit.has(p->micIndex) && hit.value(p->micIndex) > 0.0f) {
            const float f = hit.value(p->micIndex);
            if (search) {
                e = partEndFrame(*p, f / g0, c);
                if (hit.time != 0 && float(a) / float(hit.time) > 1.15f && e < d && set.micOffset(p->micIndex) != 0
                    && d > 0 && float(e) / float(d) < 0.9f) {
                    const int32_t m = int32_t(float(p->cellFrames - 1) / p->currentRate() + 0.5f);
                    const float fPrime = f / g0;
                    float level = p->gainAt(d) * envelopeLevelAt(p->envelope, d, m);
                    if (level == 0.0f)
                        level = 0.1f * fPrime;
                    // The part would start well before the others, yet at d it is already clearly
                    // quieter than wanted, so it joins at d. The level is stored negated, which
                    // fails the test for values above 0.
                    if ((level > 0.0f && level < 0.8f * fPrime) || (level < 0.85f * fPrime && float(e) / float(d) < 0.8f)) {
                        hit.set(p->micIndex, -(level * g0));
                        e = d;
                    }
                }
            } else {
                e = int32_t(float(length) * f + 0.5f);
            }
        }
        if (offsets)
            e += offsets[p->micIndex];
        p->advance(e, s + (mic != nullptr ? mic->roomTime : 0.0f));
        if (!p->isFinished())
            ++alive;
        previous = e;
    }
    // A hit placed by level already matches; only one placed by time still needs its gain and
    // phase fitted.
    if (alive == 0 || search || hit.time == 0)
        return alive;

    // The voice continues the handed-over level.
    float g = hit.level / ((master->levelFactor != 0.0f ? master->levelFactor : 1.0f) * g0);
    if (const SampleEnvelope* e = master->envelope; e != nullptr && length > 0) {
        const float position = float(d) / float(length) * float(e->length());
        // If d lies beyond the envelope, the position the beat has reached is used instead. A
        // level of 0.2 with gain 0.5 and envelope value 0.8 gives g = 0.5.
        const float at = position < float(e->length()) ? e->valueAt(position) : e->valueAt(Ratio() * float(e->length()));
        if (at > 0.0f)
            g /= at;
        if (hit.has(HitInfo::kLevelAt10000)) {
            const float v = hit.value(HitInfo::kLevelAt10000);
            const float at10000 = envelopeLevelAt(e, 10000, length);
            if (at10000 > 0.0f) {
                const float m = v / (at10000 * g0);
                // Softens an excess instead of cutting it off: g = 3 against m = 1 becomes 1.5,
                // their harmonic mean.
                if (g > m)
                    g = m * 2.0f / (m / g + 1.0f);
            }
        }
    }
    for (VoicePart* p = parts; p != nullptr; p = p->next)
        p->gain *= g;
    // The beat's gain follows its parts, since addGain later works out its factor from it.
    gain *= g;

    // Phase: line the waveform up with the voice it replaces.
    if (hit.snapshot != nullptr && hit.has(HitInfo::kWaveLength)) {
        const float period = hit.value(HitInfo::kWaveLength);
        const int n = hit.has(HitInfo::kSnapshotSamples) ? int(std::lround(hit.value(HitInfo::kSnapshotSamples))) : 128;
        // The local arrays hold 128 samples, so any other count skips the alignment.
        if (n >= 2 && n <= 128 && period > 0.0f) {
            float reference[128];
            float quality = 0.0f, partnerQuality = 0.0f;
            int shift = 0;
            if (master->waveformSnippet(reference, n, period))
                shift = alignWaveforms(reference, hit.snapshot, n, period, &quality);
            // The snapshot must have an element 128 in any case: 99 there means that no second
            // waveform follows. The second one is tried only when the first match is unclear, and
            // its shift wins only with a better quality.
            if (hit.snapshot[128] != 99.0f && master->next != nullptr && quality < 2.0f) {
                float partner[128];
                if (master->next->waveformSnippet(partner, n, period)) {
                    const int other = alignWaveforms(partner, hit.snapshot + 128, n, period, &partnerQuality);
                    if (partnerQuality > quality)
                        shift = other;
                }
            }
            if (shift > 0) {
                const float turn = float(shift) / float(n);
                // Moves the shorter way round and rounds to the nearest frame. With n = 128 and a
                // period of 400, shift 32 moves 100 frames forward and shift 96 moves 100 back.
                const int32_t move = int32_t((turn > 0.5f ? turn - 1.0f : turn) * period + (turn > 0.5f ? -0.5f : 0.5f));
                for (VoicePart* p = parts; p != nullptr; p = p->next)
                    p->advance(move, s);
            }
        }
    } else if (hit.has(HitInfo::kShape) && hit.has(HitInfo::kWaveLength)) {
        const int32_t l = int32_t(std::lround(hit.value(HitInfo::kShape)));
        const int32_t o = int32_t(std::lround(hit.value(HitInfo::kWaveLength)));
        const int32_t u = int32_t(std::lround(measureLevel(47, o)));
        if (l < o && u < o) {
            // Going round by o keeps the move from being negative for l from 0 up: with o = 100, l
            // = 50 and u = 30 it is 80.
            const int32_t move = u - l + (u < l ? o : 0);
            for (VoicePart* p = parts; p != nullptr; p = p->next)
                p->advance(move, s);
        }
    }
    return alive;
}
