#include "mixer/ZorizOzaEffectDSP.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "mixer/EffectCore.h"
#include "foundation/Log.h"

namespace {

constexpr const char* kPresetTag = "<preset format_version=";

}  // namespace

// The core parses and formats its texts without the C library's locale, so
// no locale is switched around its creation (a process-wide switch would
// change every other thread's number texts meanwhile).
ZorizOzaEffectDSP::ZorizOzaEffectDSP(float sampleRate) : SaltmereEffectDSP(createEffectCore(sampleRate)) {}

int ZorizOzaEffectDSP::parameterCount()
{
    return macroCount_;
}

void ZorizOzaEffectDSP::parameterName(int index, std::string& out)
{
    if (index >= 0 && index < 9)
        out = macroNames_[index];
    else
        SaltmereEffectDSP::parameterName(index, out);
}

void ZorizOzaEffectDSP::parameterText(int index, std::string& out)
{
    if (index < 0 || index >= 9)
    {
        SaltmereEffectDSP::parameterText(index, out);
        return;
    }
    // "%2.4g%%" of the value in percent, without the C locale.
    const double percent = static_cast<double>(command(kCoreGetParameter, kCoreFirstMacro + index)) * 100.0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::general, 4);
    std::string number(buffer, result.ptr);
    if (number.size() < 2)
        number.insert(0, 2 - number.size(), ' ');
    out = number + "%";
}

float ZorizOzaEffectDSP::parameterValue(int index)
{
    if (index >= 0 && index < 9)
        return cachedValues_[index];
    return SaltmereEffectDSP::parameterValue(index);
}

float ZorizOzaEffectDSP::parameterValueNow(int index)
{
    return command(kCoreGetParameter, index >= 0 && index < 9 ? kCoreFirstMacro + index : index);
}

void ZorizOzaEffectDSP::setParameter(int index, float value)
{
    if (index >= 0 && index < 9)
        cachedValues_[index] = value;
    command(kCoreSetParameter, index >= 0 && index < 9 ? kCoreFirstMacro + index : index, value);
}

bool ZorizOzaEffectDSP::hasChunk()
{
    return true;
}

int ZorizOzaEffectDSP::getChunk(const char** out)
{
    if (out != nullptr)
        *out = chunk_.c_str();
    return static_cast<int>(chunk_.size());
}

bool ZorizOzaEffectDSP::setChunk(const uint8_t* data, int length)
{
    if (data == nullptr || length < 0)
        length = 0;
    chunk_.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));

    // The core reads a terminated text: chunk_ is one (std::string keeps a
    // 0 after its bytes), so the data's own last byte is never overwritten.
    size_t start = 0;
    if (length > 10 && chunk_[0] == 'V' && chunk_[1] == 'C' && chunk_[7] == '\0' && chunk_[8] == '<')
    {
        const char* text = chunk_.c_str();
        const char* found = std::strstr(text + 8, kPresetTag);
        start = found != nullptr ? static_cast<size_t>(found - text) : 0;
    }
    std::string preset = chunk_.substr(start);
    const bool loaded = command(kCoreLoadPresetText, 0, 0.0f, preset.data()) > 0.5f;
    if (loaded)
    {
        macroNames_.fill(std::string());
        int highest = -1;
        const int n = core_ != nullptr ? std::min(core_->macroCount(), 9) : 0;
        for (int i = 0; i < n; ++i)
        {
            if (core_->macroAssignments(i) <= 0)
                continue;
            char name[256] = {};
            core_->macroName(i, name);
            name[255] = 0;
            macroNames_[i] = name;
            highest = i;
        }
        macroCount_ = highest + 1;
    }
    else
        logError("ZorizOza failed to load its chunk\n");
    for (int i = 0; i < 9; ++i)
        cachedValues_[i] = parameterValueNow(i);
    return loaded;
}
