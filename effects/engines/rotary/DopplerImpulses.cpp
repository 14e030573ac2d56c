#include "effects/engines/rotary/DopplerImpulses.h"

#include <array>
#include <cmath>

#include "effects/engines/rotary/ModalResponse.h"

namespace doppler {

namespace {

using rotary::Mode;

// The drum's cabinet: low modes of the enclosure, all below 800 Hz, heard
// after the sound has travelled round the rotor (the largest magnitude
// arrives at tap 842, about 19 ms).
constexpr Mode kDopplerCabinetModes[] = {{55.0, 0.045, 1.0}, {110.0, 0.032, 0.8}, {190.0, 0.022, 0.6},
                                  {330.0, 0.014, 0.4}, {560.0, 0.008, 0.2}};
// The drum's baffle: the lows it throws as it turns, 80 to 500 Hz.
constexpr Mode kBaffleModes[] = {{80.0, 0.010, 1.0}, {200.0, 0.007, 0.8}, {480.0, 0.004, 0.5}};
// The horn: a compression driver and its horn, a band from about 900 Hz to
// 5 kHz.
constexpr Mode kDopplerHornModes[] = {{950.0, 0.0018, 0.9}, {1700.0, 0.0014, 1.0}, {2900.0, 0.0010, 0.7},
                               {4600.0, 0.0006, 0.4}};

// Path gains: with the engine's own factors (0.007 and 0.07 times balance and
// level) a 1 kHz tone at full scale comes out a few dB below it.
constexpr double kDrumAGain = 60.0;
constexpr double kDrumBGain = 60.0;
constexpr double kDopplerHornModeGain = 6.0;

std::array<float, kDrumALength> makeDrumA()
{
    constexpr int32_t kCount = int32_t(std::size(kDopplerCabinetModes));
    // Where the unshifted response is largest.
    int32_t peak = 0;
    double largest = 0.0;
    for (int32_t n = 0; n < kDrumAPeakTap; ++n) {
        const double v = std::fabs(rotary::modalSample(kDopplerCabinetModes, kCount, n));
        if (v > largest) {
            largest = v;
            peak = n;
        }
    }
    const int32_t shift = kDrumAPeakTap - peak;
    std::array<float, kDrumALength> h{};
    for (int32_t n = shift; n <= kDrumALastTap; ++n)
        h[size_t(n)] = float(rotary::modalSample(kDopplerCabinetModes, kCount, n - shift));
    const int32_t end = kDrumALastTap + 1;
    rotary::finishResponse(h.data(), end, end - (end - shift) / 4, kDrumAGain);
    return h;
}


const auto kDrumA = makeDrumA();
const auto kDrumB = rotary::resonantResponse<kDrumBLength>(kBaffleModes, kDrumBGain);
const auto kDopplerHorn = rotary::resonantResponse<kHornLength>(kDopplerHornModes, kDopplerHornModeGain);

}  // namespace

const float* drumImpulseA()
{
    return kDrumA.data();
}

const float* drumImpulseB()
{
    return kDrumB.data();
}

const float* hornImpulse()
{
    return kDopplerHorn.data();
}

}  // namespace doppler
