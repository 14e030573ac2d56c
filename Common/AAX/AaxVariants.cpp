/*
 * Holds the table of output variants and works out how an instrument's outputs spread over the
 * host's channels. The last part of an effect identifier selects a table row, collectAuxStems asks
 * the instrument about the pins beyond the main stem, and mapAaxOutputs turns the stems found into
 * one host channel number per output.
 */
#include "AAX/AaxVariants.h"

#include "AAX/AaxProduct.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstPinProperties.h"

#include <cstring>

// kAaxMixdownVariant (2) and kAaxWrappedVariant (4) are positions in this table, so rows cannot
// move without them.
const std::array<AaxVariant, kAaxVariantCount> kAaxVariants = {{
    {"mono", aaxFourCC("mono"), AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, 1, &getAaxMonoNames},
    {"stereo", aaxFourCC("ster"), AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, 2, &getAaxStereoNames},
    {"mixdown", aaxFourCC("mixd"), AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, 2, &getAaxMixdownNames},
    {"monostereo", aaxFourCC("most"), AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, 2, &getAaxMonoStereoNames},
    {"wrapped", aaxFourCC("wrpd"), AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, 2, nullptr},
}};

int findAaxVariant(const std::string& word)
{
    for (int i = 0; i < kAaxVariantCount; ++i)
        if (word == kAaxVariants[size_t(i)].word)
            return i;
    return -1;
}

std::string aaxVariantWord(const char* effectID)
{
    if (!effectID)
        return {};
    // Without a point the word is empty; it matches no row, and findAaxVariant answers -1.
    const char* point = std::strrchr(effectID, '.');
    return point ? std::string(point + 1) : std::string();
}

std::vector<AaxAuxStem> collectAuxStems(AEffect* effect, int32_t firstOutput)
{
    std::vector<AaxAuxStem> stems;
    if (!effect || !effect->dispatcher)
        return stems;
    bool previousStereo = false;
    for (int32_t output = firstOutput;
         output < effect->numOutputs && static_cast<int32_t>(stems.size()) < kMaxAuxOutputStems; ++output) {
        if (previousStereo) {
            // The second channel of the stereo stem just collected.
            previousStereo = false;
            continue;
        }
        VstPinProperties pin{};
        if (effect->dispatcher(effect, effGetOutputProperties, output, 0, &pin, 0.0f) == 0)
            continue;
        pin.label[sizeof(pin.label) - 1] = 0;
        AaxAuxStem stem;
        stem.format = (pin.flags & kVstPinIsStereo) ? AAX_eStemFormat_Stereo : AAX_eStemFormat_Mono;
        stem.name = pin.label;
        stem.firstOutput = output;
        // With firstOutput 2 and a stereo pin there, output 3 is passed over unasked and output 4
        // is the next one queried.
        previousStereo = stem.format == AAX_eStemFormat_Stereo;
        stems.push_back(std::move(stem));
    }
    return stems;
}

bool aaxIsInstrument(const AEffect* effect)
{
    return (effect && (effect->flags & effFlagsIsSynth)) || isAaxInstrument();
}

int32_t mapAaxOutputs(int32_t instrumentOutputs, int32_t mainChannels, const std::vector<AaxAuxStem>& stems,
                      std::vector<int32_t>& hostChannelOfOutput)
{
    hostChannelOfOutput.assign(static_cast<size_t>(instrumentOutputs > 0 ? instrumentOutputs : 0), -1);
    const auto feed = [&](int32_t output, int32_t channel) {
        // A main stem wider than the instrument has channels with no output behind them; they are
        // still counted but enter no mapping.
        if (output >= 0 && output < instrumentOutputs)
            hostChannelOfOutput[static_cast<size_t>(output)] = channel;
    };
    int32_t channel = 0;
    for (; channel < mainChannels; ++channel)
        feed(channel, channel);
    // Two main channels, a stereo stem from output 2 and a mono stem from output 5 give the map 0,
    // 1, 2, 3, -1, 4 for six outputs, and the answer 5.
    for (const AaxAuxStem& stem : stems) {
        const int32_t width = aaxStemChannelCount(stem.format);
        for (int32_t c = 0; c < width; ++c)
            feed(stem.firstOutput + c, channel + c);
        channel += width;
    }
    return channel;
}
