#include "sampler/VoicePart.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "sampler/MixKernels.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleView.h"
#include "sampler/SoundMatrix.h"

namespace {

// Frames of a packed sample decoded at a time onto the renderer's stack.
constexpr int32_t kWindowFrames = 1024;

int64_t releaseEnd(int32_t at, int32_t length)
{
    return int64_t(at) + int64_t(length);
}

constexpr float kIntScale = 1.0f / 32768.0f;

}  // namespace


VoicePart::VoicePart(const MatrixCell* c) : cell(c)
{
    if (c != nullptr) {
        // The sample first (acquire): what is read after it describes it.
        sample = c->loadedView();
        plainFrames = sample != nullptr ? sample->data() : nullptr;
        plainInts = sample != nullptr ? sample->sixteenBitFrames() : nullptr;
        envelope = c->envelopeAnalysis();
        cellStart = c->startFrame();
        cellEnd = c->endFrame();
        cellFrames = sample != nullptr ? int32_t(sample->frames()) : 0;
        inversePitch = c->inverseOfPitch();
        reversed = c->isReversed() ? 1 : 0;
        steadyFloats = plainFrames;
        steadyInts = plainInts;
        if (sample != nullptr)
            sample->holdForVoice();
        if (envelope != nullptr)
            envelope->holdForVoice();
    }
    for (PitchNode& node : pitchNodes)
        node = PitchNode{};
}

VoicePart::~VoicePart()
{
    if (sample != nullptr)
        sample->dropForVoice();
    if (envelope != nullptr)
        envelope->dropForVoice();
}

void VoicePart::handBack()
{
    if (owner != nullptr)
        owner->releasePart(this);
}

// --- derived values --------------------------------------------------------------

int32_t VoicePart::loopStartFrame() const
{
    return int32_t(float(cellStart) / currentRate() - float(offsetFrames));
}

int32_t VoicePart::loopEnd() const
{
    if (reversed)
        return cellFrames;
    return cellEnd >= 0 ? cellEnd : cellFrames - 1;
}

int32_t VoicePart::loopLength() const
{
    return reversed ? loopEnd() : loopEnd() - cellStart;
}

bool VoicePart::loopRegionValid() const
{
    return cellStart >= 0 && cellEnd > cellStart && (cellStart > 0 || cellEnd < cellFrames);
}

float VoicePart::envelopeAt(int32_t t) const
{
    if (t < holdFrames)
        return envelopeStart;
    if (t < attackFrames) {
        const int32_t span = attackFrames - holdFrames;
        return span > 0 ? envelopeStart + (1.0f - envelopeStart) * float(t - holdFrames) / float(span) : 1.0f;
    }
    if (t < decayFrames) {
        const int32_t span = decayFrames - attackFrames;
        return span > 0 ? 1.0f + (sustainLevel - 1.0f) * float(t - attackFrames) / float(span) : sustainLevel;
    }
    return sustainLevel;
}

float VoicePart::nodeRatioAt(int32_t t) const
{
    if (!pitchNodesActive())
        return 1.0f;
    // Exponential between two nodes; before the first node its ratio holds,
    // after the last (a time of 0 ends the list) the last ratio stays.
    float last = pitchNodes[0].ratio;
    if (t <= pitchNodes[0].frame)
        return last;
    for (int k = 1; k < kPitchNodes; ++k) {
        const PitchNode& a = pitchNodes[k - 1];
        const PitchNode& b = pitchNodes[k];
        if (b.frame <= 0 || b.frame <= a.frame)
            break;
        last = b.ratio;
        if (t < b.frame) {
            const float d = float(t - a.frame) / float(b.frame - a.frame);
            if (!(a.ratio > 0.0f) || !(b.ratio > 0.0f))
                return b.ratio;
            return std::exp((1.0f - d) * std::log(a.ratio) + d * std::log(b.ratio));
        }
    }
    return last;
}

int32_t VoicePart::resampledLength() const
{
    const float r = currentRate();
    return int32_t(double(float(cellFrames - 1) / r) + 0.5);
}

// --- fades ---------------------------------------------------------------------------

float VoicePart::gainAt(int32_t f) const
{
    float g = 1.0f;
    int32_t q = f;
    if (looping && loopFadePending) {
        const int32_t e = loopStartFrame();
        if (f > e) {
            const int64_t end = releaseEnd(releaseAt, releaseLength);
            if (int64_t(e) > end)
                return 0.0f;
            int32_t length = -1, decay = 0;
            if (loopFadeDecay != 0) {
                length = loopFadeLength;
                if (e > releaseAt)
                    length = int32_t(std::min<int64_t>(length, end - e));
                decay = combinedTimeConstant(decayTime, loopFadeDecay);
            } else if (releaseLength != 0) {
                length = e > releaseAt ? int32_t(end - e) : releaseLength;
                decay = decayTime;
            }
            if (length >= 0)
                g = fadeCurve(f - e, length, decay);
            q = e;
        }
    }
    if (q >= releaseAt && releaseLength > 0)
        g *= fadeCurve(q - releaseAt, releaseLength, decayTime);
    return g;
}

bool VoicePart::loopFadePlan(int32_t a, int32_t* length, int32_t* decay) const
{
    if (!looping || !loopFadePending)
        return false;
    const int64_t end = releaseEnd(releaseAt, releaseLength);
    if (int64_t(a) > end)
        return false;
    if (loopFadeDecay != 0) {
        if (decay)
            *decay = combinedTimeConstant(decayTime, loopFadeDecay);
        if (length)
            *length = a > releaseAt ? int32_t(std::min<int64_t>(loopFadeLength, end - a)) : loopFadeLength;
        return true;
    }
    if (releaseLength == 0)
        return false;
    if (decay)
        *decay = decayTime;
    if (length)
        *length = a > releaseAt ? int32_t(end - a) : releaseLength;
    return true;
}

void VoicePart::wrapOrFinish()
{
    if (looping) {
        const int32_t over = position - loopEnd();
        const int32_t span = loopLength();
        if (over >= 1 && span > 0)
            position -= int32_t(std::ceil(double(over) / double(span)) * double(span));
    } else if (position >= cellFrames) {
        finished = 1;
    }
}

void VoicePart::advance(int32_t n, float t)
{
    steadyLeft = 0;
    const float r = currentRate();
    if (n < 0) {
        offsetFrames += n;
        const double p = double(n) * r + double(position) + double(fraction);
        if (p > 0.0) {
            position = int32_t(p);
            fraction = float(p - double(position));
        }
        return;
    }
    elapsed += n;
    if (elapsed == 0)
        return;
    fadeLevel = 0.0f;
    fadeTarget = -1;
    if (t >= 0.0f)
        fadeTime = t;
    const bool loopFade = looping && loopFadePending;
    if ((elapsed >= releaseAt && releaseLength > 0) || loopFade) {
        levelFactor = gainAt(elapsed);
        const int32_t e = loopStartFrame();
        if (loopFade && elapsed > e) {
            const int64_t end = releaseEnd(releaseAt, releaseLength);
            if (int64_t(e) <= end) {
                if (loopFadeDecay != 0) {
                    decayTime = combinedTimeConstant(decayTime, loopFadeDecay);
                    releaseLength = e > releaseAt ? int32_t(std::min<int64_t>(loopFadeLength, end - e)) : loopFadeLength;
                    releaseAt = e;
                } else if (releaseLength != 0) {
                    if (e > releaseAt)
                        releaseLength = int32_t(end - e);
                    releaseAt = e;
                }
            }
            loopFadePending = 0;
        }
    }
    const double p = double(n) * r + double(position) + double(fraction);
    position = int32_t(p);
    fraction = float(p - double(position));
    wrapOrFinish();
}

void VoicePart::planRelease(int32_t a, int32_t b, int32_t c)
{
    steadyLeft = 0;
    const int32_t now = elapsed;
    if (a < 0) {
        loopFadePending = 1;
        if (!loopRegionValid()) {
            looping = 0;
            return;
        }
        releaseLength = b <= 0 ? 1 : b;
        decayTime = c;
        return;
    }
    // A fade of no length is a cut of one frame; it must not divide below.
    if (b <= 0)
        b = 1;
    if (releaseEnd(releaseAt, releaseLength) > int64_t(now) + a + b) {
        int32_t D = decayFrames;
        if (now <= 0 && a < D) {
            int32_t H = holdFrames, A = attackFrames;
            float S = envelopeStart, L = sustainLevel, G = gain;
            if (a > A) {
                a = D;   // the fade would begin in the decay stage: after it
            } else if (a + b <= H) {
                G *= S;   // the fade ends within the hold stage
                H = A = D = 0;
                S = 0.0f;
            } else {
                const float fa = float(a), fb = float(b);
                const float o = S == 1.0f ? 0.0f : ((float(A) * S - float(H)) / (1.0f - S) + fa + fb) * 0.5f;
                int32_t g = 0, d = 0;
                if (float(H) > o) {
                    G *= S;
                    H = A = D = 0;
                    S = 0.0f;
                } else if (o > float(A)) {
                    G *= 1.0f - float(A - a) / fb;
                    b -= A - a;
                    a = A;
                    g = A;
                    d = D;
                } else if (fa > o) {
                    g = A;
                    d = D;
                } else {
                    // The fade line meets the attack at o. An attack of no
                    // length has risen fully.
                    const float rise = A > H ? (o - float(H)) / float(A - H) : 1.0f;
                    G *= (S + (1.0f - S) * rise) * (fa + fb - o) / fb;
                    b = int32_t(fb - (o - fa));
                    A = int32_t(o);
                    a = int32_t(o);
                    g = int32_t(o);
                    d = D;
                }
                if (b <= 0)
                    b = 1;
                float v = 0.0f;
                if (d - a < b && (v = 1.0f - float(d - a) / float(b)) > L) {
                    L *= v;
                    b -= d - a;
                    a = d;
                } else {
                    D = g;
                    a = std::max(a, g);
                }
            }
            holdFrames = H;
            attackFrames = A;
            decayFrames = D;
            envelopeStart = S;
            sustainLevel = L;
            gain = G;
        }
        if (releaseAt > now) {
            releaseAt = now + a;
            releaseLength = b;
        } else if (releaseLength != 0 && releaseEnd(releaseAt, releaseLength) > now) {
            const float f = 1.0f - float(now - releaseAt) / float(releaseLength);
            const int32_t n = int32_t((1.0f - f) * float(a + b) / f);
            releaseAt = now - n;
            releaseLength = n + a + b;
        }
    }
    if (releaseLength <= 0)
        releaseLength = 1;
    decayTime = c;
}

// --- waveform --------------------------------------------------------------------------

bool VoicePart::waveformSnippet(float* values, int count, float x) const
{
    if (sample == nullptr || count <= 0)
        return false;
    const float r = currentRate();
    int32_t s = decoderPosition.nextFrame != 0 ? int32_t(decoderPosition.nextFrame)
                                                : int32_t(float(position) + 0.5f + fraction);
    x *= r;
    if (!(x >= 0.0f) || int32_t(x) > kSnippetFrames - 1)
        return false;
    const int32_t w = int32_t(x) + 1;
    float g = 0.0f;
    if (cellFrames - s < w) {
        s -= w;
        g = float(w) - x;
    }
    // One frame beyond w for the interpolation's right neighbour.
    float source[kSnippetFrames + 2];
    const int32_t total = int32_t(sample->frames());
    if (const float* data = sample->data()) {
        for (int32_t k = 0; k <= w; ++k) {
            const int32_t at = s + k;
            source[k] = at >= 0 && at < total ? data[at] : 0.0f;
        }
    } else {
        DecodePos copy = decoderPosition;
        const int32_t first = std::max(s, 0);
        std::fill(source, source + w + 1, 0.0f);
        if (first < total)
            PackedArray::decode(sample->packed(), source + (first - s), uint32_t(first),
                                uint32_t(std::min(w + 1 - (first - s), total - first)), &copy);
    }
    const float step = x / float(count);
    float mean = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float p = float(i) * step + g;
        const int32_t k = std::clamp(int32_t(p), 0, w - 1);
        const float u = p - float(k);
        values[i] = ((1.0f - u) * source[k] + u * source[k + 1]) * gain;
        mean += values[i];
    }
    mean /= float(count);
    for (int i = 0; i < count; ++i)
        values[i] -= mean;
    return true;
}

// --- rendering --------------------------------------------------------------------------

void VoicePart::prefetch(int frames) const
{
    // A part that has rendered asked for the start of this chunk at the end
    // of its last one; what lies beyond it is asked for now.
    prefetchChunk(frames, elapsed != 0 ? kEarlyFrames : 0);
}

void VoicePart::prefetchChunk(int frames, int32_t skip) const
{
    if ((plainFrames == nullptr && plainInts == nullptr) || finished || position < 0 || position >= cellFrames)
        return;
    // The frames the next chunk reads at the part's rate, and the one after
    // them that the interpolation takes.
    const float span = float(frames) * (pitch * inversePitch) + 2.0f;
    const int32_t count = span < float(cellFrames - position) ? int32_t(span) : cellFrames - position;
    if (count > skip && plainFrames != nullptr)
        prefetchFrames(plainFrames, position + skip, count - skip);
    else if (count > skip)
        prefetchFrames(plainInts, position + skip, count - skip);
}

int32_t VoicePart::steadyRun() const
{
    if ((plainFrames == nullptr && plainInts == nullptr) || (finished | looping) != 0 || fraction != 0.0f
        || fadeLevel != 1.0f || position < 0 || elapsed < holdFrames || elapsed < attackFrames
        || elapsed < decayFrames || pitchNodesActive() || currentRate() != 1.0f)
        return 0;
    int64_t run = int64_t(cellFrames) - position;
    if (releaseLength > 0)
        run = std::min<int64_t>(run, int64_t(releaseAt) - elapsed);
    return int32_t(std::clamp<int64_t>(run, 0, INT32_MAX));
}

void VoicePart::noteSteadyRun(uint64_t changes)
{
    steadyLeft = steadyRun();
    steadyStamp = changes;
    steadyLevel = levelFactor;
    steadySustain = sustainLevel;
    steadyBleed = isBleed;
}

void VoicePart::recheckSteady(uint64_t changes)
{
    // What render concludes at the start of a chunk after a change.
    if (steadyStamp != changes)
        noteSteadyRun(changes);
}

bool VoicePart::render(float* direct, float* bleed, int frames, float outputRate, float chunkGain, uint64_t changes)
{
    float* out = isBleed && bleed != nullptr ? bleed : direct;
    // Most chunks of most parts: a sample of plain frames at its own rate,
    // the start envelope, the start fade and the pitch nodes behind it, no
    // loop, and neither the release nor the sample's end within the chunk.
    // That is one scaled sum, the same one the steady stretch of renderFrames
    // makes, without its checks frame range by frame range. How far such a
    // stretch goes was worked out when the last chunk ended; after a change
    // from outside the part looks again.
    const bool known = steadyStamp == changes;
    if (!known || frames > steadyLeft || frames <= 0) {
        if (frames <= 0 || steadyRun() < frames) {
            const bool ended = renderFrames(out, frames, outputRate, chunkGain);
            if (!ended) {
                prefetchChunk(std::min(frames, kEarlyFrames), 0);
                noteSteadyRun(changes);
            }
            return ended;
        }
        noteSteadyRun(changes);
    }
    const float g = gain * chunkGain * levelFactor * sustainLevel;
    if (plainFrames != nullptr)
        mixkernels::addScaled(out, plainFrames + position, frames, g);
    else
        mixkernels::addScaled16(out, plainInts + position, frames, g * kIntScale);
    position += frames;
    if (position < cellFrames && plainFrames != nullptr)
        prefetchFrames(plainFrames, position, std::min(kEarlyFrames, cellFrames - position));
    else if (position < cellFrames)
        prefetchFrames(plainInts, position, std::min(kEarlyFrames, cellFrames - position));
    elapsed += frames;
    steadyLeft -= frames;
    finished = position >= cellFrames ? 1 : 0;
    return finished != 0;
}

bool VoicePart::renderFrames(float* out, int frames, float outputRate, float chunkGain)
{
    if (sample == nullptr || cellFrames <= 0)
        finished = 1;
    const float* data = sample != nullptr ? sample->data() : nullptr;
    const bool packed = data == nullptr;
    const float baseRate = currentRate();
    const bool nodes = pitchNodesActive();
    const float partGain = gain * chunkGain;
    int i = 0;

    // A window of a packed sample: frames [windowFirst, windowFirst + count),
    // decoded no further than this chunk reads, so that the next chunk's
    // decoding carries on from the part's decoder position instead of
    // starting again at the top of the stored block.
    float window[kWindowFrames + 2];
    int32_t windowFirst = 0, windowCount = 0;
    auto fill = [&](int32_t first, int32_t count) {
        windowFirst = first;
        windowCount = std::clamp(std::min(cellFrames - first, count), 0, kWindowFrames);
        if (windowCount > 0)
            PackedArray::decode(sample->packed(), window, uint32_t(first), uint32_t(windowCount), &decoderPosition);
    };
    // Frames from `from` on that the interpolating reads of the rest of the
    // chunk take: up to position + fraction + (frames left - 1) x rate, plus
    // the right neighbour. An estimate, as the pitch may move: a window that
    // falls short is extended as it is read.
    auto readsFrom = [&](int32_t from) {
        const float rate = nodes ? baseRate * nodeRatioAt(elapsed) : baseRate;
        const float reads = fraction + float(frames - i - 1) * rate;
        return position - from + (reads < float(kWindowFrames) ? int32_t(reads) + 2 : kWindowFrames);
    };
    auto at = [&](int32_t k) -> float {
        if (k < 0 || k >= cellFrames)
            return 0.0f;
        if (!packed)
            return data[k];
        if (k < windowFirst || k >= windowFirst + windowCount) {
            // Reading on past the window keeps its last frame, the left
            // neighbour of the reads to come.
            const int32_t from = windowCount > 0 && k == windowFirst + windowCount ? k - 1 : k;
            fill(from, readsFrom(from));
        }
        return window[k - windowFirst];
    };

    while (i < frames && !finished) {
        if (releaseLength > 0 && releaseEnd(releaseAt, releaseLength) <= elapsed) {
            finished = 1;   // faded out
            break;
        }
        if (looping && loopFadePending && elapsed >= loopStartFrame()) {
            int32_t length = 0, decay = 0;
            if (loopFadePlan(elapsed, &length, &decay)) {
                releaseLength = length;
                decayTime = decay;
                releaseAt = elapsed;
            }
            loopFadePending = 0;
            continue;
        }
        const bool releasing = releaseLength > 0 && elapsed >= releaseAt;
        const bool steady = !releasing && elapsed >= std::max({holdFrames, attackFrames, decayFrames}) && fadeLevel == 1.0f && !nodes
                            && !(looping && loopFadePending);
        if (steady) {
            // Nothing changes the gain until the release starts.
            int32_t n = frames - i;
            if (releaseLength > 0)
                n = int32_t(std::min<int64_t>(n, int64_t(releaseAt) - elapsed));
            const float g = partGain * levelFactor * envelopeAt(elapsed);
            if (baseRate == 1.0f && fraction == 0.0f) {
                const int32_t limit = looping ? loopEnd() - position + 1 : cellFrames - position;
                n = std::min(n, limit);
                if (packed)
                    n = std::min(n, kWindowFrames);
                if (limit <= 0) {
                    // Past the end (or the loop end): finish or wrap first.
                    const int32_t before = position;
                    wrapOrFinish();
                    if (!finished && position == before)
                        finished = 1;
                    continue;
                }
                if (plainInts != nullptr) {
                    mixkernels::addScaled16(out + i, plainInts + position, n, g * kIntScale);
                } else if (packed) {
                    fill(position, n);
                    mixkernels::addScaled(out + i, window, n, g);
                } else {
                    mixkernels::addScaled(out + i, data + position, n, g);
                }
                position += n;
                elapsed += n;
                i += n;
                wrapOrFinish();
                continue;
            }
            {
                // Frames with both neighbours inside the sample, or inside the
                // window of a packed one decoded for this chunk: a tight loop.
                const float* src = data;
                int32_t origin = 0;   // the frame src[0] holds: positions below count from it
                int32_t last = looping ? std::min(loopEnd(), cellFrames - 1) : cellFrames - 1;
                if (packed) {
                    if (position >= 0 && (position < windowFirst || position + 1 >= windowFirst + windowCount))
                        fill(position, readsFrom(position));
                    src = window;
                    origin = windowFirst;
                    last = std::min(last, windowFirst + windowCount - 1);
                    if (position < windowFirst)
                        last = position;   // nothing decoded there: the reads below take it
                }
                int32_t pos = position - origin;
                last -= origin;
                float frac = fraction;
                int32_t k = 0;
                float* dst = out + i;
                if (baseRate > 0.0f && baseRate < 1.0f) {
                    // Below the sample's rate (a kit at 44.1 kHz played at 48):
                    // the read position moves by at most one frame, so a
                    // compare and a subtraction give the same fraction as the
                    // float-to-integer round trip below at a third of its
                    // latency, which is what bounds this loop.
                    for (; k < n && pos < last; ++k) {
                        const float s0 = src[pos];
                        dst[k] += g * (s0 + frac * (src[pos + 1] - s0));
                        frac += baseRate;
                        if (frac >= 1.0f) {
                            frac -= 1.0f;
                            ++pos;
                        }
                    }
                }
                for (; k < n && pos < last; ++k) {
                    const float s0 = src[pos];
                    dst[k] += g * (s0 + frac * (src[pos + 1] - s0));
                    frac += baseRate;
                    const int32_t whole = int32_t(frac);
                    pos += whole;
                    frac -= float(whole);
                }
                position = pos + origin;
                fraction = frac;
                elapsed += k;
                i += k;
                n -= k;
                wrapOrFinish();
            }
            for (int32_t k = 0; k < n && !finished; ++k) {
                const float s0 = at(position), s1 = at(position + 1);
                out[i] += g * (s0 + fraction * (s1 - s0));
                fraction += baseRate;
                const float whole = std::floor(fraction);
                position += int32_t(whole);
                fraction -= whole;
                ++elapsed;
                ++i;
                wrapOrFinish();
            }
            continue;
        }
        // One frame at a time while the envelope, a fade or the pitch moves.
        if (releasing || (looping && loopFadePending))
            levelFactor = gainAt(elapsed);
        float fade = 1.0f;
        if (fadeLevel != 1.0f) {
            if (fadeTarget < 0) {
                const int32_t length = std::max<int32_t>(1, int32_t(fadeTime * outputRate));
                fadeTarget = elapsed + length;
                fadeStep = (1.0f - fadeLevel) / float(length);
            }
            fade = fadeLevel;
            fadeLevel += fadeStep;
            if (elapsed + 1 >= fadeTarget || fadeLevel >= 1.0f)
                fadeLevel = 1.0f;
        }
        const float s0 = at(position), s1 = at(position + 1);
        out[i] += partGain * envelopeAt(elapsed) * levelFactor * fade * (s0 + fraction * (s1 - s0));
        fraction += nodes ? baseRate * nodeRatioAt(elapsed) : baseRate;
        const float whole = std::floor(fraction);
        position += int32_t(whole);
        fraction -= whole;
        ++elapsed;
        ++i;
        wrapOrFinish();
    }
    if (!finished && releaseLength > 0 && releaseEnd(releaseAt, releaseLength) <= elapsed)
        finished = 1;
    return finished != 0;
}
