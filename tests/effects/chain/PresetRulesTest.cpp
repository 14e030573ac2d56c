// Effect-specific rules of a preset and the texts it shows.
#include "effects/core/DummyEngine.h"
#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EngineFactory.h"
#include "effects/runtime/Parameter.h"
#include "effects/chain/Preset.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PresetRules, TypePredicatesAndMeterCounts)
{
    // Channel 0 gets a different effect type in each of its five slots, and channel 1 stays empty
    // as the counterexample.
    Preset preset;
    preset.replaceEffect(0, 0, "TA_BRANTWICK_LIMITERMS");
    preset.replaceEffect(0, 1, "TA_MULTIBANDCOMPR");
    preset.replaceEffect(0, 2, "TA_DEESSER");
    preset.replaceEffect(0, 3, "TA_BRANTWICK_EQ2");
    preset.replaceEffect(0, 4, "TA_GUITAR_AMP");
    // The meter count depends on the effect type: two for this limiter, four for the multiband
    // compressor, one for the de-esser, and zero for an empty slot.
    EXPECT_EQ(preset.getDynamicsMeterCount(0, 0), 2);
    EXPECT_EQ(preset.getDynamicsMeterCount(0, 1), 4);
    EXPECT_EQ(preset.getDynamicsMeterCount(0, 2), 1);
    EXPECT_EQ(preset.getDynamicsMeterCount(1, 0), 0);
    EXPECT_TRUE(preset.isParametricEq(0, 3));
    EXPECT_FALSE(preset.isParametricEqMs(0, 3));
    EXPECT_TRUE(preset.isGuitarAmp(0, 4));
    EXPECT_FALSE(preset.isExtendedEq(0, 4));
    // An effect without such a graph answers with an empty string, so callers must test for that
    // before using the name as a property key.
    EXPECT_EQ(preset.getGraphProperty(0, 0), "compression-curve");
    EXPECT_EQ(preset.getGraphProperty(0, 3), "");

    float data[8] = {};
    // An empty slot answers display requests too. The third argument, 7, comes back in data[0],
    // which shows that the request got through and the buffer was written.
    EXPECT_TRUE(preset.getDisplayData(1, 1, 7, data, 0));
    EXPECT_FLOAT_EQ(data[0], 7.0f);
}

TEST(PresetRules, DisplayNamesAndInterpolationLabels)
{
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(3, 4, "TA_BWSPACER"));
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR"));
    const ParamAddress gain = ParamAddress::slot(3, 4, "gain");
    // The two texts count slots differently: slot index 4 is "OUT 5" in the display name but "OUT
    // 4" in the interpolation label. Documents store labels, so aligning the two would make new
    // labels differ from saved ones.
    EXPECT_EQ(preset.getParameterDisplayName(gain), "OUT 5, Gain");
    EXPECT_EQ(preset.getInterpolationLabelFor(gain), "OUT 4, Gain");
    EXPECT_EQ(preset.getParameterDisplayName(ParamAddress::slot(0, 0, "threshold")), "IN 1, Threshold");
    EXPECT_EQ(preset.getInterpolationLabelFor(ParamAddress::slot(0, 0, "threshold")), "IN 0, Threshold");
    // The parameter's own name already starts with the channel, and the display name puts the
    // channel in front again. The label uses the name as it is.
    EXPECT_EQ(preset.getParameterDisplayName(ParamAddress::channel(1, "volume")), "AUX1 AUX1 Volume");
    EXPECT_EQ(preset.getInterpolationLabelFor(ParamAddress::channel(1, "volume")), "AUX1 Volume");
    EXPECT_EQ(preset.getParameterDisplayName(ParamAddress::lfo(1, "depth")), "LFO2 Depth");
    EXPECT_EQ(preset.getParameterDisplayName(ParamAddress()), "");
    // Without a parameter: the bare prefix, or the address's name.
    EXPECT_EQ(preset.getParameterDisplayName(ParamAddress::slot(2, 0, "nothing")), "AUX2 1, ");
    EXPECT_EQ(preset.getInterpolationLabelFor(ParamAddress::slot(2, 0, "nothing")), "AUX2 0, nothing");

    preset.insertXfader(-1, Xfader::kSwitch);
    // Without a label the name is built from the position, counted from one. With a label the
    // number stays in front, so crossfaders with equal labels can still be told apart.
    EXPECT_EQ(preset.getXfaderDisplayName(0), "Xfader 1");
    preset.setXfaderLabel(0, "Drive");
    EXPECT_EQ(preset.getXfaderDisplayName(0), "1: Drive");
    EXPECT_EQ(preset.getXfaderStateText(0, false), "Off");
    EXPECT_EQ(preset.getXfaderStateText(0, true), "On");
    // Each state has its own label: naming the off state replaces "Off" for that state.
    preset.setXfaderStateLabel(0, false, "Clean");
    EXPECT_EQ(preset.getXfaderStateText(0, false), "Clean");

    // The text comes back through a reference, so a starting value that no parameter shows proves
    // that the call wrote to it.
    juce::String text = "untouched";
    preset.getParameterValueText(ParamAddress::slot(0, 1, "power"), false, text);
    EXPECT_EQ(text, "On");
    // The LFO's "param" shows the display name of its target, with slots counted from one, rather
    // than the stored address.
    preset.setLfoTarget(0, ParamAddress::slot(0, 0, "threshold"));
    preset.getParameterValueText(ParamAddress::lfo(0, "param"), false, text);
    EXPECT_EQ(text, "IN 1, Threshold");
}

TEST(PresetRules, WhatACrossfaderMayDrive)
{
    Preset preset;
    preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR");
    preset.replaceEffect(0, 1, "TA_BW_MATCHINGEQ");
    preset.replaceEffect(0, 2, "TA_BRANTWICK_LPFHPF");
    // The order fixes the indices used below: 0 is the fader, 1 the switch, 2 the selector.
    preset.insertXfader(-1, Xfader::kFader);
    preset.insertXfader(-1, Xfader::kSwitch);
    preset.insertXfader(-1, Xfader::kSelector);
    struct Case
    {
        ParamAddress address;
        bool fader, toggle, selector;
    };
    // Booleans suit the three types. Continuous values need a fader, and the list needs a
    // selector. A value with three steps works with a fader or a selector, but not with a switch,
    // which has two states. Text, raw data, volatile parameters and missing ones are refused by
    // all three.
    const Case cases[] = {
        {ParamAddress::slot(0, 0, "threshold"), true, false, false},          // engine continuous
        {ParamAddress::slot(0, 0, "power"), true, true, true},               // engine bool
        {ParamAddress::slot(0, 2, "lpf_order"), true, false, true},          // three steps
        {ParamAddress::auxSend(0, "split"), false, false, true},             // list
        {ParamAddress::global("sidechain_on"), true, true, true},           // bool
        {ParamAddress::global("sidechain_mix"), false, false, false},       // float
        {ParamAddress::lfo(0, "speed"), true, false, false},                // syncable
        {ParamAddress::lfo(0, "param"), false, false, false},               // text
        {ParamAddress::slot(0, 1, "profile_a"), false, false, false},       // volatile
        {ParamAddress::slot(0, 1, "mode"), false, false, false},
        {ParamAddress::slot(0, 1, "profiles"), false, false, false},        // raw data
        {ParamAddress::slot(0, 0, "nothing"), false, false, false},
    };
    for (const Case& c : cases)
    {
        // The second argument is a crossfader's index in the preset, not a type number; the two
        // match only because of the insertion order above.
        EXPECT_EQ(preset.canXfaderDrive(c.address, 0), c.fader) << c.address.toString();
        EXPECT_EQ(preset.canXfaderDrive(c.address, 1), c.toggle) << c.address.toString();
        EXPECT_EQ(preset.canXfaderDrive(c.address, 2), c.selector) << c.address.toString();
    }
}

// A matching equaliser that reports captured profiles of its own.
class CapturingEngine : public DummyEngine
{
public:
    // Fills 8196 floats with their own index, so a test can tell from one value which position it
    // came from. The caller must supply room for 8196 * 4 = 32784 bytes; the size is not passed
    // in.
    void getDisplayData(int32_t, int32_t kind, void* out) override
    {
        // Other kinds leave the buffer untouched.
        if (kind != 3)
            return;
        auto* floats = static_cast<float*>(out);
        for (int i = 0; i < 8196; ++i)
            floats[i] = static_cast<float>(i);
    }
};

TEST(PresetRules, SwitchingOffTheLastCaptureKeepsTheProfiles)
{
    // The creator has to be registered before the effect enters the slot, because the engine is
    // built at that point. It returns a plain new object whose ownership passes to the caller.
    const EngineCreator creator{317, [](int32_t) -> EffectEngine* { return new CapturingEngine; }};
    registerEngineCreators({&creator, 1});
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(1, 2, "TA_BW_MATCHINGEQ"));
    const ParamAddress first = ParamAddress::slot(1, 2, "profile_a");
    const ParamAddress second = ParamAddress::slot(1, 2, "profile_b");
    // Fetches the block anew on each call, so it sees the parameter's present content. The local
    // copy keeps the bytes alive until the float has been read; the index is not checked.
    auto capturedFloat = [&](int index) {
        const juce::MemoryBlock data = preset.getEffectParameter(1, 2, "profiles")->getRawData();
        return static_cast<const float*>(data.getData())[index];
    };
    EXPECT_FLOAT_EQ(capturedFloat(100), 1.0f);   // the catalog's flat profile

    EXPECT_TRUE(preset.setParameterBool(first, true));
    EXPECT_TRUE(preset.setParameterBool(second, true));
    EXPECT_TRUE(preset.isProfileCaptureRunning(1, 2));
    // Stopping one of two captures must not copy yet: index 100 would read 100 if the engine's
    // data had been taken, but it still reads 1.
    EXPECT_TRUE(preset.setParameterBool(first, false));
    EXPECT_FLOAT_EQ(capturedFloat(100), 1.0f);   // the other capture still runs
    // The second capture is ended through the normalized setter, where 0.0 means off, so the rule
    // has to hold for both ways of setting the switch.
    EXPECT_TRUE(preset.setParameterNormalized(second, 0.0));
    EXPECT_FALSE(preset.isProfileCaptureRunning(1, 2));
    EXPECT_FLOAT_EQ(capturedFloat(100), 100.0f);
    // The last float is checked as well, so a copy that stops short of 8196 values would fail.
    EXPECT_FLOAT_EQ(capturedFloat(8195), 8195.0f);

    // The creator table is shared by the whole process. Without putting the regular engines back,
    // later tests would build the capturing engine or find none.
    clearEngineCreators();
    registerEffectEngines();
}

}  // namespace
