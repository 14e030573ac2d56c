#include "effects/engines/ImpulseResponseFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/dsp/AlignedAlloc.h"
#include "effects/dsp/CodedAudio.h"
#include "effects/dsp/WavFile.h"
#include "effects/engines/amp/CabinetIrEngine.h"
#include "effects/engines/reverb/ImpulseReverbEngine.h"

namespace {

constexpr int32_t kCabinetId = CabinetIrEngine::kEffectId;
constexpr int32_t kReverbId = ImpulseReverbEngine::kEffectId;

bool silent(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float x) { return x == 0.0f; });
}

bool cabinetResponse(std::vector<float>& samples, int32_t rate, std::vector<uint8_t>& data, std::string& error)
{
    float* prepared = nullptr;
    const int32_t length = normalizeCabinetImpulse(&prepared, samples.data(), int32_t(samples.size()), float(rate));
    if (prepared == nullptr) {
        error = "too short for a response";
        return false;
    }
    data.resize(size_t(length) * sizeof(float));
    std::memcpy(data.data(), prepared, data.size());
    dsp::alignedFree(prepared);
    return true;
}

bool reverbResponse(std::vector<std::vector<float>>& channels, int32_t rate, std::vector<uint8_t>& data,
                    std::string& error)
{
    // Frames that reach the reverb once resampled to 44.1 kHz (the coder
    // drops four of them at another rate): the rest is cut.
    const double toReverb = 44100.0 / double(rate);
    const int32_t frames = int32_t(std::min<double>(double(channels[0].size()),
                                                    std::floor(double(dsp::kMaxCodedImpulseFrames) / toReverb)));
    if (frames < 8) {
        error = "too short for a response";
        return false;
    }
    const int32_t count = int32_t(channels.size());
    const int32_t resampled = int32_t(std::ceil(double(frames) * toReverb)) + 1;
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(count, std::max(frames, resampled))));
    const float* right = count > 1 ? channels[1].data() : nullptr;
    const int32_t used = dsp::encodeCodedImpulse(words.data(), channels[0].data(), right, float(rate), count, frames);
    data.resize(size_t(used) * sizeof(uint32_t));
    std::memcpy(data.data(), words.data(), data.size());
    return true;
}

}  // namespace

bool takesImpulseResponses(int32_t effectId)
{
    return effectId == kCabinetId || effectId == kReverbId;
}

bool impulseResponseFromWav(int32_t effectId, const std::string& path, std::vector<uint8_t>& data,
                            std::string& error)
{
    data.clear();
    error.clear();
    if (!takesImpulseResponses(effectId)) {
        error = "effect " + std::to_string(effectId) + " plays no impulse response";
        return false;
    }
    std::vector<std::vector<float>> channels;
    int32_t rate = 0;
    if (dsp::readWavChannels(path.c_str(), channels, rate) != 0 || channels.empty()) {
        error = "cannot read '" + path + "' as a WAV file";
        return false;
    }
    if (std::all_of(channels.begin(), channels.end(), silent)) {
        error = "'" + path + "' holds silence";
        return false;
    }
    const bool made = effectId == kCabinetId ? cabinetResponse(channels[0], rate, data, error)
                                             : reverbResponse(channels, rate, data, error);
    if (!made)
        error = "'" + path + "' is " + error;
    return made;
}
