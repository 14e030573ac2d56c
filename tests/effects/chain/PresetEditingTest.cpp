// Editing a preset by address and what reaches the engines of its rack.
#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EngineFactory.h"
#include "effects/runtime/EngineParameters.h"
#include "effects/runtime/Parameter.h"
#include "effects/chain/Preset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/chain/ChainTestSupport.h"

namespace {

// The engine id the rack reports for a slot holding TA_BRANTWICK_COMPR. The limiter used further
// down reports 188.
constexpr int kCompressorId = 182;

// Turns a value in the compressor parameter's own units into the 0 to 1 position the rack stores.
// The index is the engine's, not the preset's name: 0 is threshold, 3 is ratio, 6 is parallel.
// Threshold runs from -40 to 10, so -30 gives (-30 + 40) / 50 = 0.2.
float position(float value, int index)
{
    return normalizeEngineValue(kCompressorId, index, value);
}

// Follows edits made by name on the preset to the numbered parameter of the engine in the rack.
// The edits return true only when the stored value changes, which is why the same threshold set
// twice gives true and then false.
TEST(PresetEditing, SlotEditsReachTheSlotsEngine)
{
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 1, "TA_BRANTWICK_COMPR"));
    EffectRack& rack = *preset.getRack();
    EXPECT_EQ(rack.effectIdAt(0, 1), kCompressorId);
    ASSERT_TRUE(hasEngine(kCompressorId));
    // Applying the new effect sent its defaults.
    EXPECT_FLOAT_EQ(rack.getNormalized(0, 1, 3), position(4.0f, 3));

    // A second preset shows the modified flag by itself: it is clear after construction, and
    // loading an effect alone sets it.
    Preset clean;
    EXPECT_FALSE(clean.isModified());
    ASSERT_TRUE(clean.replaceEffect(0, 1, "TA_BRANTWICK_COMPR"));
    EXPECT_TRUE(clean.isModified());

    EXPECT_TRUE(preset.setParameterValue(ParamAddress::slot(0, 1, "threshold"), -20.0));
    // Threshold covers 50 units from -40, so -20 lands at 20 / 50 = 0.4.
    EXPECT_FLOAT_EQ(rack.getNormalized(0, 1, 0), 0.4f);
    EXPECT_FALSE(preset.setParameterValue(ParamAddress::slot(0, 1, "threshold"), -20.0));
    EXPECT_TRUE(preset.setParameterNormalized(ParamAddress::slot(0, 1, "parallel"), 0.25));
    EXPECT_FLOAT_EQ(rack.getNormalized(0, 1, 6), 0.25f);
    // Setting a position also updates the plain value: 0.25 of parallel reads back as 25.
    EXPECT_FLOAT_EQ(preset.getParameterValue(ParamAddress::slot(0, 1, "parallel")), 25.0f);

    // Kinds an edit does not accept change nothing.
    EXPECT_FALSE(preset.setParameterBool(ParamAddress::slot(0, 1, "threshold"), true));
    EXPECT_FALSE(preset.setParameterString(ParamAddress::slot(0, 1, "threshold"), "x"));
    // Power is a switch and is edited with setParameterBool, so a numeric edit is refused even
    // though 0 would be a plausible "off". The unknown name on the next line is refused the same
    // way.
    EXPECT_FALSE(preset.setParameterValue(ParamAddress::slot(0, 1, "power"), 0.0));
    EXPECT_FALSE(preset.setParameterValue(ParamAddress::slot(0, 1, "nothing"), 1.0));
}

// The rack's own parameters are addressed as row 0, slot -1 and one flat index shared by globals
// and channels: 0 is in_lev, 39 the mute of channel 2, 43 the pan of channel 0 and 44 the volume
// of channel 1.
TEST(PresetEditing, GlobalAndChannelEditsReachTheRacksOwnParameters)
{
    Preset preset;
    EffectRack& rack = *preset.getRack();
    // Sent even when the position does not change.
    rack.setParameterNormalized(0, -1, 44, 0.1f, 0);
    // The rack was just moved to 0.1 without the preset knowing. Setting the preset to the
    // position it already holds returns false, since nothing changed there, but the value must
    // still be sent or the rack would stay at 0.1.
    EXPECT_FALSE(preset.setParameterNormalized(ParamAddress::channel(1, "volume"),
                                               preset.getParameterNormalized(ParamAddress::channel(1, "volume"))));
    EXPECT_FLOAT_EQ(rack.getNormalized(0, -1, 44), preset.getParameterNormalized(ParamAddress::channel(1, "volume")));

    EXPECT_TRUE(preset.setParameterValue(ParamAddress::global("in_lev"), 12.0));
    EXPECT_FLOAT_EQ(rack.getNormalized(0, -1, 0), 0.75f);
    EXPECT_TRUE(preset.setParameterBool(ParamAddress::channel(2, "mute"), true));
    EXPECT_FLOAT_EQ(rack.getNormalized(0, -1, 39), 1.0f);
    EXPECT_TRUE(preset.setParameterNormalized(ParamAddress::channel(0, "pan"), 1.0));
    EXPECT_FLOAT_EQ(rack.getNormalized(0, -1, 43), 1.0f);

    // Split points: the value of the list position becomes the tap.
    EXPECT_TRUE(preset.setParameterValue(ParamAddress::auxSend(1, "split"), 3.0));
    // The tap is the plain value 3 and not a 0 to 1 position, unlike the rack parameters above.
    EXPECT_EQ(rack.getSplit(1), 3);
    EXPECT_TRUE(preset.setParameterValue(ParamAddress::auxSend(1, "split"), 1000.0));
    EXPECT_EQ(rack.getSplit(1), 1000);
    // Split 0 is not addressed in this test and also reads 1000.
    EXPECT_EQ(rack.getSplit(0), 1000);
}

// One global setting is fanned out to the slots of all four rows, five per row, so 20 slots must
// agree. The mix is handed over in its own units, 40 and not 0.4.
TEST(PresetEditing, SidechainSettingsGoToEveryChannelSlot)
{
    Preset preset;
    EffectRack& rack = *preset.getRack();
    EXPECT_TRUE(preset.setParameterValue(ParamAddress::global("sidechain_mix"), 40.0));
    EXPECT_TRUE(preset.setParameterBool(ParamAddress::global("sidechain_on"), true));
    for (int row = 0; row < 4; ++row)
    {
        for (int slot = 0; slot < 5; ++slot)
        {
            EXPECT_FLOAT_EQ(rack.getSlotProperty(row, slot, EffectRack::kPropertySidechainOn), 1.0f);
            EXPECT_FLOAT_EQ(rack.getSlotProperty(row, slot, EffectRack::kPropertySidechainMix), 40.0f);
        }
    }
    // Index 5 lies past the five channel slots of row 3 and must not pick up the side-chain
    // switch.
    EXPECT_FLOAT_EQ(rack.getSlotProperty(3, 5, EffectRack::kPropertySidechainOn), 0.0f);
}

// A slot is active in the rack when its own power is on and, in the out channel (row 3), the
// channel is not bypassed. The preset keeps the two settings apart, so lifting the bypass can
// bring back each slot's own power.
TEST(PresetEditing, SlotPowerAndTheOutChannelsBypass)
{
    Preset preset;
    EffectRack& rack = *preset.getRack();
    EXPECT_TRUE(preset.setSlotBypassed(0, 2, true));
    // Bypassing a slot that is already bypassed is no change and returns false.
    EXPECT_FALSE(preset.setSlotBypassed(0, 2, true));
    EXPECT_TRUE(preset.isSlotBypassed(0, 2));
    EXPECT_FLOAT_EQ(rack.getSlotProperty(0, 2, EffectRack::kPropertyActive), 0.0f);

    EXPECT_TRUE(preset.setParameterBool(ParamAddress::channel(3, "bypass"), true));
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_FLOAT_EQ(rack.getSlotProperty(3, slot, EffectRack::kPropertyActive), 0.0f) << slot;
    // Powering a slot of a bypassed out channel stores the power only, by
    // either edit.
    EXPECT_TRUE(preset.setSlotBypassed(3, 1, true));
    // The return value follows the stored power, so this edit counts as a change even though the
    // rack's property stays at 0 while the channel is bypassed.
    EXPECT_TRUE(preset.setSlotBypassed(3, 1, false));
    EXPECT_FLOAT_EQ(rack.getSlotProperty(3, 1, EffectRack::kPropertyActive), 0.0f);
    EXPECT_TRUE(preset.setParameterBool(ParamAddress::slot(3, 2, "power"), false));
    EXPECT_TRUE(preset.setParameterBool(ParamAddress::slot(3, 2, "power"), true));
    EXPECT_FLOAT_EQ(rack.getSlotProperty(3, 2, EffectRack::kPropertyActive), 0.0f);
    // Slot 4 is switched off during the bypass and left off. It is the one slot that must not come
    // back when the bypass is lifted below.
    EXPECT_TRUE(preset.setSlotBypassed(3, 4, true));

    EXPECT_TRUE(preset.setParameterBool(ParamAddress::channel(3, "bypass"), false));
    // Slots 1 and 2 were switched off and on again under the bypass, so they return with 0 and 3,
    // which were not touched.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FLOAT_EQ(rack.getSlotProperty(3, slot, EffectRack::kPropertyActive), 1.0f) << slot;
    EXPECT_FLOAT_EQ(rack.getSlotProperty(3, 4, EffectRack::kPropertyActive), 0.0f);
}

// The preset stores an LFO target as an address by name, while the rack needs row, slot and engine
// index. Each change of target, or of the target's sync state, has to translate one into the other
// again.
TEST(PresetEditing, LfoTargetsBindTheRightEngineRow)
{
    Preset preset;
    // The reference is taken before the effects are loaded and read afterwards, so these edits
    // must keep the same rack object in place.
    EffectRack& rack = *preset.getRack();
    ASSERT_TRUE(preset.replaceEffect(1, 3, "TA_BRANTWICK_COMPR"));
    ASSERT_TRUE(preset.replaceEffect(2, 0, "TA_AUTOWAH"));

    EXPECT_TRUE(preset.setLfoTarget(0, ParamAddress::slot(1, 3, "ratio")));
    EXPECT_EQ(preset.getLfoTarget(0), ParamAddress::slot(1, 3, "ratio"));
    // The address is stored as text in the form row;slot;name.
    EXPECT_EQ(preset.getParameterString(ParamAddress::lfo(0, "param")), "1;3;ratio");
    EffectRack::LfoTarget bound = rack.getLfoTarget(0);
    EXPECT_EQ(bound.row, 1);
    EXPECT_EQ(bound.slot, 3);
    // Index 3 is the engine's number for ratio; that it equals the slot number is a coincidence.
    EXPECT_EQ(bound.index, 3);

    // A syncable target follows the part in use.
    EXPECT_TRUE(preset.setLfoTarget(1, ParamAddress::slot(2, 0, "speed")));
    // The speed of this effect occupies two engine parameters: index 1 when free and index 8 when
    // synced. The LFO must move with the switch or it would drive the part not in use.
    EXPECT_EQ(rack.getLfoTarget(1).index, 1);
    EXPECT_TRUE(preset.setParameterSynced(ParamAddress::slot(2, 0, "speed"), true));
    EXPECT_EQ(rack.getLfoTarget(1).index, 8);
    EXPECT_TRUE(preset.setParameterSynced(ParamAddress::slot(2, 0, "speed"), false));
    EXPECT_EQ(rack.getLfoTarget(1).index, 1);

    // Targets that are no slot parameter bind nothing.
    EXPECT_TRUE(preset.setLfoTarget(0, ParamAddress::slot(1, 3, "nothing")));
    // The preset accepts the address and returns true, but the rack's earlier binding to ratio is
    // removed: row -1 means the LFO drives nothing.
    EXPECT_EQ(rack.getLfoTarget(0).row, -1);
    EXPECT_TRUE(preset.setLfoTarget(2, ParamAddress::channel(0, "volume")));
    EXPECT_EQ(rack.getLfoTarget(2).row, -1);
    // An empty address clears the target, and the stored text becomes empty too.
    EXPECT_TRUE(preset.setLfoTarget(2, ParamAddress()));
    EXPECT_EQ(preset.getParameterString(ParamAddress::lfo(2, "param")), "");
    EXPECT_TRUE(preset.getLfoTarget(2).isEmpty());
}

// Bindings here are the crossfader interpolations and LFO targets that point into a slot. They
// must survive a replacement that changes nothing and go with the old effect when another one
// arrives, as the parameter names may not exist there.
TEST(PresetEditing, ReplacingWithTheSameKeyKeepsTheSlotsBindings)
{
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR"));
    // Position -1 appends to the list, so the first crossfader gets index 0.
    ASSERT_TRUE(preset.insertXfader(-1, Xfader::kFader));
    ASSERT_TRUE(preset.insertXfaderInterpolation(0, -1, ParamAddress::slot(0, 0, "threshold"), 0, 1, 0, true));
    ASSERT_TRUE(preset.setLfoTarget(0, ParamAddress::slot(0, 0, "ratio")));

    // The slot's own key is no change, and the bindings stay.
    EXPECT_FALSE(preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR"));
    EXPECT_EQ(preset.getNumXfaderInterpolations(0), 1);
    EXPECT_EQ(preset.getLfoTarget(0), ParamAddress::slot(0, 0, "ratio"));
    // So is a key the catalog does not know.
    EXPECT_FALSE(preset.replaceEffect(0, 0, "TA_SE5"));
    EXPECT_EQ(preset.getNumXfaderInterpolations(0), 1);
    EXPECT_EQ(preset.getEffectKey(0, 0), "TA_BRANTWICK_COMPR");

    // Another effect takes the slot's bindings with the old one.
    EXPECT_TRUE(preset.replaceEffect(0, 0, "TA_BRANTWICK_LIMITER"));
    // Only the interpolation aimed at the slot is removed; the crossfader itself stays in the
    // list.
    EXPECT_EQ(preset.getNumXfaderInterpolations(0), 0);
    EXPECT_TRUE(preset.getLfoTarget(0).isEmpty());
    EXPECT_EQ(preset.getRack()->effectIdAt(0, 0), 188);
}

// After a swap the bindings follow their effect to its new slot. A copy instead overwrites the
// destination, and an interpolation aimed at what was there is dropped.
TEST(PresetEditing, CopyAndSwapCarryEnginesAndBindings)
{
    Preset preset;
    EffectRack& rack = *preset.getRack();
    ASSERT_TRUE(preset.replaceEffect(0, 1, "TA_BRANTWICK_COMPR"));
    preset.setParameterValue(ParamAddress::slot(0, 1, "threshold"), -30.0);
    ASSERT_TRUE(preset.replaceEffect(2, 4, "TA_BRANTWICK_LIMITER"));
    preset.insertXfader(-1, Xfader::kFader);
    preset.insertXfaderInterpolation(0, -1, ParamAddress::slot(0, 1, "threshold"), 0, 1, 0, true);
    preset.setLfoTarget(3, ParamAddress::slot(2, 4, "ceiling"));

    EXPECT_TRUE(preset.swapEffects(0, 1, 2, 4));
    EXPECT_EQ(preset.getEffectKey(2, 4), "TA_BRANTWICK_COMPR");
    EXPECT_EQ(rack.effectIdAt(2, 4), kCompressorId);
    EXPECT_EQ(rack.effectIdAt(0, 1), 188);
    EXPECT_EQ(preset.getXfader(0)->getInterpolation(0)->target, ParamAddress::slot(2, 4, "threshold"));
    // Labels name the row and the zero-based slot: row 2 is AUX2, and row 0 appears as IN in the
    // crossfader test below.
    EXPECT_EQ(preset.getInterpolationLabel(0, 0), "AUX2 4, Threshold");
    EXPECT_EQ(preset.getLfoTarget(3), ParamAddress::slot(0, 1, "ceiling"));
    // Swapping a slot with itself is no change and returns false, as does copying a slot onto
    // itself further down.
    EXPECT_FALSE(preset.swapEffects(1, 1, 1, 1));

    EXPECT_TRUE(preset.copyEffect(2, 4, 1, 0));
    EXPECT_EQ(rack.effectIdAt(1, 0), kCompressorId);
    EXPECT_FLOAT_EQ(preset.getParameterValue(ParamAddress::slot(1, 0, "threshold")), -30.0f);
    // The edited threshold travels with the copy to both preset and engine: -30 is position 0.2.
    EXPECT_FLOAT_EQ(rack.getNormalized(1, 0, 0), position(-30.0f, 0));
    EXPECT_FALSE(preset.copyEffect(1, 0, 1, 0));
    // A copy over the crossfader's target drops that interpolation.
    EXPECT_TRUE(preset.copyEffect(0, 1, 2, 4));
    // Slot 0, 1 has held the limiter since the swap, so the copy replaces the compressor that the
    // interpolation was aimed at.
    EXPECT_EQ(preset.getNumXfaderInterpolations(0), 0);
}

// An interpolation maps fader position p to start + (end - start) * p^(10^curve), and the result
// must reach the preset and the rack alike.
TEST(PresetEditing, CrossfadersDriveTheirTargetsAlongTheCurve)
{
    Preset preset;
    EffectRack& rack = *preset.getRack();
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR"));
    const ParamAddress threshold = ParamAddress::slot(0, 0, "threshold");
    const ParamAddress aux1 = ParamAddress::channel(1, "volume");
    ASSERT_TRUE(preset.insertXfader(-1, Xfader::kFader));
    ASSERT_TRUE(preset.insertXfaderInterpolation(0, -1, threshold, 0.2f, 0.8f, 0.5f, true));
    ASSERT_TRUE(preset.insertXfaderInterpolation(0, -1, aux1, 1.0f, 0.0f, 0.0f, true));
    // A target may appear only once in a crossfader, so a second interpolation for threshold is
    // refused.
    EXPECT_FALSE(preset.insertXfaderInterpolation(0, 0, threshold, 0, 1, 0, true));
    EXPECT_EQ(preset.getInterpolationLabel(0, 0), "IN 0, Threshold");
    EXPECT_EQ(preset.getInterpolationLabel(0, 1), "AUX1 Volume");

    // Each position differs from the one before, so each call reports a change. The list ends at 0
    // so that the repeated 0 after the loop reports none.
    for (const float p : {0.1f, 0.35f, 0.5f, 0.9f, 1.0f, 0.0f})
    {
        EXPECT_TRUE(preset.setXfaderValue(0, p));
        // With curve 0.5 the exponent is about 3.16. At p = 0.5 the power is about 0.112, giving
        // 0.2 + 0.6 * 0.112 = 0.267, or a threshold near -26.6. The volume has curve 0 and runs
        // from 1 to 0, so it is simply 1 - p.
        const float expected = 0.2f + 0.6f * std::pow(p, std::pow(10.0f, 0.5f));
        EXPECT_NEAR(preset.getParameterNormalized(threshold), expected, 1e-6) << p;
        EXPECT_NEAR(rack.getNormalized(0, 0, 0), expected, 1e-6) << p;
        EXPECT_NEAR(preset.getParameterValue(threshold), -40.0f + 50.0f * expected, 1e-4) << p;
        EXPECT_NEAR(rack.getNormalized(0, -1, 44), 1.0f - p, 1e-6) << p;
    }
    EXPECT_FALSE(preset.setXfaderValue(0, 0.0f));

    // A curve change re-applies at once; a disabled interpolation applies nothing.
    preset.setXfaderValue(0, 0.5f);
    EXPECT_TRUE(preset.setInterpolationCurve(0, 0, 0.0f));
    // Curve 0 makes the exponent 1, so the fader resting at 0.5 now gives 0.2 + 0.6 * 0.5 = 0.5
    // without being moved.
    EXPECT_NEAR(rack.getNormalized(0, 0, 0), 0.5f, 1e-6);

    // A switch crossfader turns a slot on and off.
    ASSERT_TRUE(preset.insertXfader(-1, Xfader::kSwitch));
    // The ends are 1 and 0, so the slot is powered on the low side of the switch and off on the
    // high side: 0.2 turns it on, 0.7 turns it off.
    ASSERT_TRUE(preset.insertXfaderInterpolation(1, -1, ParamAddress::slot(0, 0, "power"), 1, 0, 0, true));
    EXPECT_TRUE(preset.setXfaderValue(1, 0.7f));
    EXPECT_TRUE(preset.isSlotBypassed(0, 0));
    EXPECT_FLOAT_EQ(rack.getSlotProperty(0, 0, EffectRack::kPropertyActive), 0.0f);
    EXPECT_TRUE(preset.setXfaderValue(1, 0.2f));
    EXPECT_FALSE(preset.isSlotBypassed(0, 0));
    EXPECT_FLOAT_EQ(rack.getSlotProperty(0, 0, EffectRack::kPropertyActive), 1.0f);
}

// The pad's three axes refer to crossfaders by list index, with -1 for none, so inserting or
// removing a crossfader must renumber those references to keep them on the same crossfaders.
TEST(PresetEditing, CrossfaderListAndTheThreeDPad)
{
    Preset preset;
    for (int i = 0; i < 4; ++i)
        preset.insertXfader(-1, Xfader::kFader);
    preset.setSmart(0, 0);
    preset.setSmart(1, 2);
    // Inserting at the front moves the others up by one: the axes go from 0 and 2 to 1 and 3, and
    // the unassigned axis stays at -1.
    EXPECT_TRUE(preset.insertXfader(0, Xfader::kSwitch));
    EXPECT_EQ(preset.getSmart(0), 1);
    EXPECT_EQ(preset.getSmart(1), 3);
    EXPECT_EQ(preset.getSmart(2), -1);
    // A position past the end appends, so no axis moves. The list now holds six crossfaders.
    EXPECT_TRUE(preset.insertXfader(99, Xfader::kFader));
    EXPECT_EQ(preset.getSmart(1), 3);

    preset.setSmart(0, 1);
    preset.setSmart(1, 2);
    preset.setSmart(2, 0);
    // Removing index 1 covers three cases: the axis that pointed at it becomes -1, the one at 2
    // drops to 1, and the one at 0 stays.
    EXPECT_TRUE(preset.removeXfader(1));
    EXPECT_EQ(preset.getSmart(0), -1);
    EXPECT_EQ(preset.getSmart(1), 1);
    EXPECT_EQ(preset.getSmart(2), 0);
    EXPECT_FALSE(preset.removeXfader(17));
    EXPECT_EQ(preset.getNumXfaders(), 5);
    EXPECT_EQ(preset.getXfaderLabel(17), "");

    EXPECT_TRUE(preset.setXfaderLabel(0, "Drive"));
    EXPECT_FALSE(preset.setXfaderLabel(0, "Drive"));
    EXPECT_TRUE(preset.setXfaderStateLabel(0, true, "wet"));
    // The on and off states have separate labels; setting one leaves the other empty.
    EXPECT_EQ(preset.getXfaderStateLabel(0, true), "wet");
    EXPECT_EQ(preset.getXfaderStateLabel(0, false), "");
}

// Raw blocks are checked against the effect key and parameter name. A refused block leaves the
// stored data as it was, and an accepted one equal to the stored data counts as no change.
TEST(PresetEditing, RawDataIsCheckedBeforeItReachesTheEngine)
{
    clearErrorLog();
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_BW_MATCHINGEQ"));
    ASSERT_TRUE(preset.replaceEffect(0, 1, "TA_SAMPLE_PLAYER"));
    juce::MemoryBlock wrongSize(100, true);
    EXPECT_FALSE(preset.setParameterData(0, 0, "profiles", wrongSize));
    EXPECT_NE(errorLogText().find("no data that \"profiles\""), std::string::npos) << errorLogText();
    EXPECT_EQ(preset.getEffectParameter(0, 0, "profiles")->getRawData().getSize(), 32784u);

    juce::MemoryBlock profiles(32784, true);
    EXPECT_TRUE(preset.setParameterData(0, 0, "profiles", profiles));
    EXPECT_FALSE(preset.setParameterData(0, 0, "profiles", profiles));
    EXPECT_FALSE(preset.setParameterData(0, 0, "amount", profiles));

    // A coded sample: mono, 3 frames, 44100 Hz, then one block.
    const int32_t words[] = {1, 3, 44100, 7, 7, 7};
    const juce::MemoryBlock sample(words, sizeof(words));
    EXPECT_TRUE(preset.setParameterDataAndName(0, 1, "sample", "kick.wav", sample));
    EXPECT_EQ(preset.getParameterString(ParamAddress::slot(0, 1, "sample_name")), "kick.wav");
    const int32_t negative[] = {1, -5, 44100};
    // A negative frame count is refused, and the name must not change either: data and name are
    // replaced together or not at all.
    EXPECT_FALSE(preset.setParameterDataAndName(0, 1, "sample", "bad.wav", juce::MemoryBlock(negative, sizeof(negative))));
    EXPECT_EQ(preset.getParameterString(ParamAddress::slot(0, 1, "sample_name")), "kick.wav");

    struct Case
    {
        const char* key;
        const char* name;
        size_t bytes;
        bool accepted;
    };
    const Case cases[] = {{"TA_BW_MATCHINGEQ", "profiles", 32784, true}, {"TA_BW_MATCHINGEQ", "profiles", 32780, false},
                          {"TA_REVIR", "ir", 0, true},                    {"TA_REVIR", "ir", 8, false},
                          {"TA_REVIR", "ir", 13, false},                  {"TA_SAMPLE_PLAYER", "sample_loops", 16, true},
                          {"TA_SAMPLE_PLAYER", "sample_loops", 12, false}, {"TA_DBX160", "other", 5, true}};
    // The sizes sit around the limits. An empty response is accepted, 8 bytes are shorter than the
    // three-word stream header, and 13 are no whole number of words. For loops, 16 bytes are two
    // pairs of floats and 12 are one and a half. The last case has no format to match.
    for (const Case& c : cases)
    {
        // The block starts zeroed. The frame count is written only when the 12-byte header fits,
        // as a write into the empty block would run outside it.
        juce::MemoryBlock block(c.bytes, true);
        if (c.bytes >= 12)
            static_cast<int32_t*>(block.getData())[1] = 2;   // frame count of a stream
        EXPECT_EQ(Preset::isAcceptableRawData(c.key, c.name, block), c.accepted) << c.name << " " << c.bytes;
    }
    const int32_t huge[] = {2, 70000, 0};
    // The same header, announcing 70000 frames, is refused for the reverb's response and accepted
    // for the sample player, so the verdict depends on the key and name as well as on the bytes.
    EXPECT_FALSE(Preset::isAcceptableRawData("TA_REVIR", "ir", juce::MemoryBlock(huge, sizeof(huge))));
    EXPECT_TRUE(Preset::isAcceptableRawData("TA_SAMPLE_PLAYER", "sample", juce::MemoryBlock(huge, sizeof(huge))));

    std::vector<float> pairs = {0, 1, 2, 3};
    EXPECT_TRUE(preset.sendFloatsToEngine(0, 1, "sample_loops", pairs));
    // An empty list is not sent and returns false.
    EXPECT_FALSE(preset.sendFloatsToEngine(0, 1, "sample_loops", {}));
}

// Restoring applies saved values to the preset and its engine but leaves the modified flag as it
// was, unlike an ordinary edit. The saved values are in the parameter's own units: -10 becomes
// position 30 / 50 = 0.6, and a power of 0 bypasses the slot.
TEST(PresetEditing, RestoringAnEffectsParametersAppliesThem)
{
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR"));
    Preset fresh;
    ASSERT_TRUE(fresh.replaceEffect(0, 0, "TA_BRANTWICK_COMPR"));
    const auto state = parseXml(R"(<effect id="TA_BRANTWICK_COMPR"><parameters>
        <parameter name="threshold" user_value="-10"/><parameter name="power" user_value="0"/></parameters></effect>)");
    Preset& target = fresh;
    const bool wasModified = target.isModified();
    EXPECT_TRUE(target.restoreEffectParameters(0, 0, *state));
    EXPECT_EQ(target.isModified(), wasModified);
    EXPECT_FLOAT_EQ(target.getRack()->getNormalized(0, 0, 0), position(-10.0f, 0));
    EXPECT_TRUE(target.isSlotBypassed(0, 0));
    EXPECT_FLOAT_EQ(target.getRack()->getSlotProperty(0, 0, EffectRack::kPropertyActive), 0.0f);
}

}  // namespace
