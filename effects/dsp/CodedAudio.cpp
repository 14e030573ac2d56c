/*
 * Writes the coded streams and checks them before decoding. Both writers go through writeStream,
 * which puts down the three header words and then encodes the frames in blocks of fixed-point
 * values; the impulse writer first resamples and measures the level that becomes word 2. The
 * reader runs codedAudioFrames over the header and hands only an accepted stream to decodeStream.
 * The caller owns the buffers, and codedAudioMaxWords gives the size a writer needs.
 */
#include "effects/dsp/CodedAudio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "effects/dsp/BlockCodec.h"
#include "foundation/Log.h"
#include "effects/dsp/Resampler.h"

namespace dsp {

namespace {

constexpr float kImpulseRate = 44100.0f;
// 1/44100 as the writer multiplies by it.
constexpr float kInverseImpulseRate = 2.2675737e-5f;
// Where the resampler starts between input samples.
constexpr float kResamplerStartPhase = 0.3f;

int32_t blocksOf(int32_t frames)
{
    // Rounds up, so a partial block counts as a whole one: 1300 frames give (1300 + 511) / 512 = 3
    // blocks.
    return frames <= 0 ? 0 : (frames + kCodecBlockSamples - 1) / kCodecBlockSamples;
}

int32_t toFixed(float x)
{
    // Truncation toward zero; values beyond the codec's range are clamped
    // by the encoder itself.
    const double v = std::trunc(double(x) * kCodecSampleScale);
    // The clamp comes before the cast because converting a double outside the int32_t range is
    // undefined.
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Header, then the blocks of `frames` frames.
int32_t writeStream(uint32_t* out, const float* left, const float* right, int32_t channels, int32_t frames,
                    uint32_t word2)
{
    out[0] = uint32_t(channels);
    out[1] = uint32_t(std::max(frames, 0));
    out[2] = word2;
    int32_t at = kCodecStreamHeaderWords;
    if (frames <= 0)
        return at;
    StereoBlockEncoder encoder;
    encoder.setEffort(3);
    encoder.reset();
    const bool mono = channels == 1;
    std::vector<int32_t> l(kCodecBlockSamples), r(kCodecBlockSamples);
    for (int32_t start = 0; start < frames; start += kCodecBlockSamples) {
        const int32_t count = std::min(kCodecBlockSamples, frames - start);
        for (int32_t n = 0; n < kCodecBlockSamples; ++n) {
            // The encoder takes full blocks, so the last one is filled up with zeros: of 1300
            // frames the third block holds 276, followed by 236 zeros. For mono `right` is not
            // read and may be null.
            l[n] = n < count ? toFixed(left[start + n]) : 0;
            r[n] = (!mono && n < count) ? toFixed(right[start + n]) : 0;
        }
        // Blocks vary in length; each starts at the word where the previous one ended.
        at += mono ? encoder.encodeMono(out + at, l.data()) : encoder.encodeStereo(out + at, l.data(), r.data());
    }
    return at;
}

}  // namespace

int32_t codedAudioMaxWords(int32_t channels, int32_t frames)
{
    const int32_t perBlock = channels == 1 ? kCodecMaxBlockWords : 2 * kCodecMaxBlockWords;
    return kCodecStreamHeaderWords + blocksOf(frames) * perBlock;
}

int32_t codedAudioFrames(const uint32_t* words, int32_t wordCount, int32_t maxFrames)
{
    if (words == nullptr || wordCount < kCodecStreamHeaderWords)
        return -1;
    // A word of 2^31 or more turns negative here and is refused together with the zero count.
    const int32_t frames = int32_t(words[1]);
    if (frames <= 0 || frames > maxFrames)
        return -1;
    // Every block takes at least one word per channel.
    const int64_t minimumWords = int64_t(kCodecStreamHeaderWords) + int64_t(blocksOf(frames)) * (words[0] == 1 ? 1 : 2);
    // Two channels of 1300 frames need at least 3 + 3·2 = 9 words. Blocks that are corrupt or cut
    // short further in are left to decodeStream.
    return wordCount < minimumWords ? -1 : frames;
}

int32_t decodeCodedAudio(float* left, float* right, int32_t capacity, const uint32_t* words,
                         int32_t wordCount)
{
    const int32_t frames = codedAudioFrames(words, wordCount, capacity);
    if (frames < 0) {
        logError("Coded audio: a stream of %d words with %d frames is refused (1 to %d frames)\n", wordCount,
                 words != nullptr && wordCount >= 2 ? int32_t(words[1]) : 0, capacity);
        return -1;
    }
    return decodeStream(left, right, capacity, words, wordCount);
}

int32_t encodeCodedImpulse(uint32_t* out, const float* left, const float* right, float sampleRate,
                           int32_t channels, int32_t frames)
{
    const bool stereo = channels != 1;
    const float* sources[2] = {left, stereo ? right : left};
    std::vector<float> resampled[2];
    int32_t m = std::max(frames, 0);
    if (sampleRate != kImpulseRate && frames > 0 && sampleRate > 0.0f) {
        // 1000 frames at 48000 Hz give trunc(918.75) − 4 = 914. Very short inputs end at 0 and
        // yield a bare header.
        m = std::max(int32_t(double(frames) * kImpulseRate / sampleRate) - 4, 0);
        for (int32_t c = 0; c < (stereo ? 2 : 1); ++c) {
            Resampler resampler;
            resampler.ratio = sampleRate * kInverseImpulseRate;
            resampler.phase = resampler.ratio == 1.0f ? 0.0f : kResamplerStartPhase;
            // Zeros behind the input: the kernels read a few samples ahead.
            std::vector<float> padded(size_t(frames) + 16, 0.0f);
            std::copy(sources[c], sources[c] + frames, padded.begin());
            resampled[c].assign(size_t(m), 0.0f);
            if (m > 0)
                resampler.process(resampled[c].data(), padded.data(), m);
            // From here the pointer refers to the m resampled samples; `resampled` is declared
            // outside the loop so that they outlive it.
            sources[c] = resampled[c].data();
        }
        if (!stereo)
            sources[1] = sources[0];
    }
    double energy[2] = {0.0, 0.0};
    for (int32_t c = 0; c < (stereo ? 2 : 1); ++c)
        for (int32_t n = 0; n < m; ++n)
            energy[c] += double(sources[c][n]) * sources[c][n];
    const float level = std::max(float(std::sqrt(std::max(energy[0], energy[1]))), 1.0f);
    return writeStream(out, sources[0], sources[1], channels, m, std::bit_cast<uint32_t>(level));
}

int32_t encodeCodedSample(uint32_t* out, const float* left, const float* right, float sampleRate,
                          int32_t channels, int32_t frames)
{
    return writeStream(out, left, right, channels, frames, uint32_t(int32_t(sampleRate)));
}

}  // namespace dsp
