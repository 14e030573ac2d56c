// The effect chain processor of effect type 6: the core's loaded preset keeps
// its state as a chunk, and the preset's macro controls are the processor's
// parameters 0-8.
#pragma once

#include <array>
#include <string>

#include "mixer/SaltmereEffectDSP.h"

class ZorizOzaEffectDSP : public SaltmereEffectDSP
{
public:
    // Creates its core for the sample rate.
    explicit ZorizOzaEffectDSP(float sampleRate);

    int parameterCount() override;
    void parameterName(int index, std::string& out) override;
    void parameterText(int index, std::string& out) override;
    float parameterValue(int index) override;
    float parameterValueNow(int index) override;
    void setParameter(int index, float value) override;
    bool hasChunk() override;
    int getChunk(const char** out) override;
    // Loads the chunk as the core's preset: an 8-byte header "VC…\0" before
    // the XML is stepped over. On failure the macro names stay, the chunk text
    // keeps the data (so it is saved again) and the error log says
    // "ZorizOza failed to load its chunk\n".
    bool setChunk(const uint8_t* data, int length) override;

    int macroCount() const { return macroCount_; }

private:
    std::string chunk_;
    std::array<std::string, 9> macroNames_;
    int macroCount_ = 0;
};
