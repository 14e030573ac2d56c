// What a mic set offers the effect slots of its channels: the library's
// sample rate and the instrument's effect provider.
#pragma once

class EffectDSPProvider;

class EffectHost
{
public:
    virtual ~EffectHost() = default;

    // The library's recording sample rate (Hz) for new effects.
    virtual float sampleRate() const { return rate; }
    // The instrument's provider; a host below a master asks the master's
    // host when it has none of its own.
    EffectDSPProvider* provider() const
    {
        if (dspProvider != nullptr)
            return dspProvider;
        return parent != nullptr ? parent->provider() : nullptr;
    }

    float rate = 44100.0f;
    EffectDSPProvider* dspProvider = nullptr;   // not owned
    const EffectHost* parent = nullptr;
};
