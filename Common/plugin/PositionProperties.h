// Offsets that act on every pad of a kit position (or extra slot) at once:
// volume and pitch factors and a velocity offset, and the setters that put
// one of them on a pad.
#pragma once

#include <cstdint>

class PadBack;
struct PadSettingValues;
class VelocityTrafo;

struct PositionProperties
{
    float referenceVolume = 1.0f;   // the drum's first pad's volume when the row was made
    float volumeFactor = 1.0f;
    float pitchFactor = 1.0f;
    int32_t velocityOffset = 0;
    // Two further values of the row; nothing in the instrument reads them.
    float spare1 = 1.0f;
    float spare2 = 1.0f;
};

// Puts one setting on a pad: on its settings values, with its sample matrix
// (the rates a pitch plays at), or on its velocity transform.
class PropSetter
{
public:
    virtual ~PropSetter() = default;
    virtual void apply(PadSettingValues& settings, const PadBack& matrix, VelocityTrafo& velocity) const = 0;
    // On a pad, which is its own settings values, sample matrix and velocity transform.
    template <typename P> void applyTo(P& pad) const { apply(pad, pad, pad); }
};

// The pad's set volume times the factor; the volume in use is 0 at or below
// -36 dB and at most +12 dB.
class VolSetter : public PropSetter
{
public:
    static constexpr float kSilentBelow = 0.015848933f;   // -36 dB
    static constexpr float kLoudest = 4.0f;               // +12 dB
    explicit VolSetter(float f) : factor(f) {}
    void apply(PadSettingValues& settings, const PadBack& matrix, VelocityTrafo& velocity) const override;
    float factor;
};

// The pad's pitch ratio times the factor.
class PitchSetter : public PropSetter
{
public:
    explicit PitchSetter(float f) : factor(f) {}
    void apply(PadSettingValues& settings, const PadBack& matrix, VelocityTrafo& velocity) const override;
    float factor;
};

// The pad's velocity add becomes the value.
class VelSetter : public PropSetter
{
public:
    explicit VelSetter(int32_t v) : value(v) {}
    void apply(PadSettingValues& settings, const PadBack& matrix, VelocityTrafo& velocity) const override;
    int32_t value;
};

// The volume in use for a set volume.
float volumeInUse(float setVolume);
