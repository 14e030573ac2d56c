// Pre-warped corners for the bilinear designs: the analog frequency whose
// digital image lands on the wanted one. tan(π·f/rate) grows without bound as
// f nears half the rate and turns negative past it, which makes an unstable
// section, so every design takes its corner through here, where a corner
// above 0.45 of the rate (a fixed 18 kHz low-pass at 22.05 kHz, say) stays
// at 0.45 of it.
#pragma once

namespace dsp {

inline constexpr float kHighestPrewarpShare = 0.45f;

// hz clamped to 0.45·rate (Hz).
float clampToPrewarpRange(float hz, float rate);

// tan(π·f/rate)·rate/π (Hz) of f = clampToPrewarpRange(hz, rate), in double
// precision.
float prewarpedHz(float hz, float rate);

// The same for the fixed designs written as tan(x/rate)·rate/π (Hz), whose x
// (rad/s) is π times the corner in Hz; x is clamped to π·0.45·rate.
float prewarpedPiHz(float piHz, float rate);

}  // namespace dsp
