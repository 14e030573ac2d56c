// The three sample routines of the channels' fader and sum stages.
#pragma once

// The top of every linear level a channel text carries (fader, send, bleed):
// a little above the faders' +12 dB, so that a fader at its top reads back as
// it was.
inline constexpr float kMaxTextGain = 4.0f;

// A ramp state is the gain applied last; kNoRamp means none yet, so the first
// block jumps to its gain.
inline constexpr float kNoRamp = -999.0f;

// Applies gain in place. When gain differs from the state the gain moves
// linearly from the state: step (gain - state) / (frames + 1) added before
// each sample; in blocks under 128 frames the step is limited to ±1/128 per
// sample and a limited ramp ends where it got to (it goes on next block).
void rampGain(float gain, float* samples, int frames, float* state);

// A mono signal into a stereo pair: left gain cos(pan × π/2) × gain, right
// gain sin(pan × π/2) × gain, written (or added) into left and right. With
// both states given each gain ramps as in rampGain, with one shared limit
// flag. Gain 0 with both states 0: zeroes (or, adding, leaves) the outputs.
void panMonoToStereo(float gain, float pan, const float* input, float* left, float* right, int frames, bool add,
                     float* leftState, float* rightState);

// Adds input × cos(pan × π/2) × gain into left and input × sin(pan × π/2) ×
// gain into right, without ramp; nothing for gain 0.
void panAdd(float gain, float pan, const float* input, float* left, float* right, int frames);

// The pan angle of a pan position 0..1.
inline float panAngle(float pan)
{
    return pan * 1.5707964f;
}

// cos and sin of a pan position, computed again only when the pan moves
// (a block mixes many sends, and pans rarely change between blocks).
struct PanLaw
{
    // The unchanged pan (most calls) is answered inline.
    void set(float newPan)
    {
        if (!(newPan == pan))
            place(newPan);
    }
    // Takes newPan and works out its gains.
    void place(float newPan);

    float pan = -1.0f;   // none yet
    float left = 0.0f;
    float right = 0.0f;
};

// As above, with the pan law given.
void panMonoToStereo(float gain, const PanLaw& law, const float* input, float* left, float* right, int frames,
                     bool add, float* leftState, float* rightState);
void panAdd(float gain, const PanLaw& law, const float* input, float* left, float* right, int frames);
