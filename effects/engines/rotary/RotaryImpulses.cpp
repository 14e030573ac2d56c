#include "effects/engines/rotary/RotaryImpulses.h"

#include <array>

#include "effects/engines/rotary/ModalResponse.h"

namespace {

using rotary::Mode;


// The horn: a compression driver's band from about 700 Hz to 5 kHz. Its
// path gain (0.07 × balance × level) brings a mid-band tone back near unity.
constexpr Mode kRotaryHornModes[] = {
    {700.0, 0.0020, 1.0}, {1500.0, 0.0015, 0.8}, {3000.0, 0.0010, 0.6}, {5200.0, 0.0006, 0.3}};
// The bass rotor's baffle: the lows it throws, 90 to 450 Hz.
constexpr Mode kRotorModes[] = {{90.0, 0.012, 1.0}, {220.0, 0.008, 0.8}, {450.0, 0.004, 0.5}};
// The cabinet around the bass speaker: its low resonances up to about 900 Hz.
constexpr Mode kRotaryCabinetModes[] = {
    {65.0, 0.040, 1.0}, {130.0, 0.030, 0.7}, {260.0, 0.020, 0.5}, {520.0, 0.010, 0.3}, {900.0, 0.005, 0.15}};

const auto kRotaryHorn = rotary::resonantResponse<kHornImpulseLength>(kRotaryHornModes, 14.0);
const auto kRotor = rotary::resonantResponse<kRotorImpulseLength>(kRotorModes, 100.0);
const auto kCabinet = rotary::resonantResponse<kCabinetImpulseLength>(kRotaryCabinetModes, 100.0);

}  // namespace

const float* hornImpulse()
{
    return kRotaryHorn.data();
}

const float* rotorImpulse()
{
    return kRotor.data();
}

const float* cabinetImpulse()
{
    return kCabinet.data();
}
