// The coded audio streams in which impulse responses and samples reach the
// engines: a three-word header, then the block codec's 512-frame blocks of
// fixed-point values with 20 fractional bits.
#pragma once

#include <cstdint>

namespace dsp {

// Word 0 the channel count (1 mono, any other value two channels), word 1
// the frames n (signed), word 2 the level of an impulse (a float, at least
// 1.0) or the rate of a sample (an integer, Hz), then ceil(n/512) blocks.
//
// The longest impulse response an engine takes, in frames: the same limit as
// the preset check of "ir" data.
inline constexpr int32_t kMaxCodedImpulseFrames = 65536;

// Words a writer may need for `frames` frames of `channels` channels: the
// header and every block at its largest.
int32_t codedAudioMaxWords(int32_t channels, int32_t frames);

// The frame count of a stream's header when a decoder may take it: at least
// the three header words, 1 ≤ n ≤ maxFrames, and not more blocks than the
// words could hold. −1 otherwise (0 frames also count as nothing to take).
// Logs nothing: it may run on the audio thread.
int32_t codedAudioFrames(const uint32_t* words, int32_t wordCount, int32_t maxFrames);

// Decodes a stream into left and right (each at least `capacity` floats; mono
// is copied into right). Answers the frames written, or −1 (logged) for a
// stream that codedAudioFrames refuses for that capacity or whose blocks are
// cut short or corrupt; nothing is read past wordCount and nothing written
// past the frames. Two channels come back exact but for the left one, which
// is one step (2^-20) low where left − right is odd in fixed point.
int32_t decodeCodedAudio(float* left, float* right, int32_t capacity, const uint32_t* words,
                         int32_t wordCount);

// Writes an impulse response: resampled to 44100 Hz when `sampleRate` is not
// exactly that (m = trunc(frames·44100/rate) − 4 frames), word 2 the larger
// channel energy sqrt(Σx²) but at least 1.0. `right` is read only for
// channels ≠ 1. `out` holds codedAudioMaxWords(channels, frames') words, with
// frames' the frames after resampling. Answers the words written (3 alone for
// no frames).
int32_t encodeCodedImpulse(uint32_t* out, const float* left, const float* right, float sampleRate,
                           int32_t channels, int32_t frames);

// Writes a sample as it is, word 2 the rate truncated to an integer.
int32_t encodeCodedSample(uint32_t* out, const float* left, const float* right, float sampleRate,
                          int32_t channels, int32_t frames);

}  // namespace dsp
