// The preset model: its default state, addresses, tags, copies and load.
#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "effects/runtime/Parameter.h"
#include "effects/chain/Preset.h"
#include "effects/chain/SharedRes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PresetModel, ANewPresetIsEmptyAndUnmodified)
{
    // The constructor alone must give the whole default state; no setter or load runs before the
    // checks, so a default moved into a later call fails here.
    Preset preset;
    EXPECT_FALSE(preset.isModified());
    EXPECT_TRUE(preset.hasRack());
    EXPECT_TRUE(preset.hasStandardLayout());
    // ASSERT rather than EXPECT: with another count the loop below would ask for tags that do not
    // exist.
    ASSERT_EQ(preset.getNumTags(Preset::kReservedTags), 4);
    const char* const reserved[] = {"Instrument", "Type", "Producer", "Genre"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(preset.getTagName(Preset::kReservedTags, i), reserved[i]);
        EXPECT_EQ(preset.getTagValue(Preset::kReservedTags, i), "");
    }
    EXPECT_EQ(preset.getNumTags(Preset::kUserTags), 0);
    EXPECT_EQ(preset.getNumXfaders(), 0);
    // -1 means that nothing is assigned to the pad axis. An axis outside 0 to 2 answers the same
    // value, as TagsAndInformation checks for axis 3.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(preset.getSmart(axis), -1);
    for (int c = 0; c < 4; ++c)
    {
        for (int s = 0; s < 5; ++s)
        {
            // An empty slot is not absent: it has a label, and the rack runs effect 94 in its
            // place, so model and rack keep the same slot numbers.
            EXPECT_TRUE(preset.isEmptySlot(c, s));
            EXPECT_EQ(preset.getEffectLabel(c, s), "(Empty)");
            EXPECT_EQ(preset.getRack()->effectIdAt(c, s), 94);
        }
    }
    // The output engine follows the out channel's five slots.
    EXPECT_EQ(preset.getRack()->slotCount(3), 6);
    // Slot indices 0 to 4 are the user's, so the sixth engine sits at index 5. Code that walks the
    // out channel by slotCount(3) reaches it as well.
    EXPECT_EQ(preset.getRack()->effectIdAt(3, 5), 144);
    EXPECT_EQ(preset.getGlobalEffect().getId(), "TA_GLOBAL");
    EXPECT_EQ(preset.getOutputEffect().getId(), "TA_OUTPUT");
    // The 7 is a fixed share that is present with twenty empty slots; LoadRatioSumsTheSlotWeights
    // adds slot weights on top of it.
    EXPECT_FLOAT_EQ(preset.getLoadRatio(), 7.0f / 443.0f);
}

// Compares pointers, not values: an address must lead to the very parameter object that the owning
// effect returns for its text name.
TEST(PresetModel, AddressesResolveToTheirParameters)
{
    Preset preset;
    const auto& global = preset.getGlobalEffect();
    const auto& output = preset.getOutputEffect();
    struct Case
    {
        ParamAddress address;
        const qz::Parameter* expected;
    };
    // Channel numbers are 0 in, 1 aux1, 2 aux2, 3 out. The out channel's parameters live in the
    // output effect, while those of the other channels, the sends and the LFOs live in the global
    // effect; slot addresses go to the slot's own effect. The last five rows resolve to nothing: a
    // send number without a send, a bypass on the in channel, a parameter the empty slot lacks, a
    // default address and an invented kind.
    const Case cases[] = {
        {ParamAddress::channel(3, "volume"), output.getParameter("ch,out,volume")},
        {ParamAddress::channel(1, "volume"), global.getParameter("ch,aux1,volume")},
        {ParamAddress::channel(0, "mute"), global.getParameter("ch,in,mute")},
        {ParamAddress::channel(3, "bypass"), output.getParameter("ch,out,bypass")},
        {ParamAddress::auxSend(2, "split"), global.getParameter("auxsend,aux1_aux2,split")},
        {ParamAddress::lfo(3, "depth"), global.getParameter("lfo,3,depth")},
        {ParamAddress::global("in_lev"), global.getParameter("in_lev")},
        {ParamAddress::slot(2, 4, "power"), preset.getEffect(2, 4)->getParameter("power")},
        {ParamAddress::auxSend(5, "level"), nullptr},
        {ParamAddress::channel(0, "bypass"), nullptr},
        {ParamAddress::slot(0, 0, "threshold"), nullptr},
        {ParamAddress(), nullptr},
        {ParamAddress(-7, 2, "x"), nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(preset.getParameter(c.address), c.expected) << c.address.toString();
    }
    // Two null pointers compare equal, so a misspelt name in the table could pass unnoticed; this
    // proves that the first expected pointer is real.
    ASSERT_NE(cases[0].expected, nullptr);

    // Reads through an address without parameter give neutral values.
    const ParamAddress none = ParamAddress::slot(0, 0, "nothing");
    // Callers may read through an unresolved address without testing it first; kind 0 is how they
    // can tell that there was no parameter.
    EXPECT_EQ(preset.getParameterKind(none), 0);
    EXPECT_FLOAT_EQ(preset.getParameterValue(none), 0.0f);
    EXPECT_FALSE(preset.getParameterBool(none));
    EXPECT_EQ(preset.getParameterString(none), "");
    EXPECT_TRUE(preset.getParameterProperties(none).isEmpty());
    EXPECT_EQ(preset.getParameterKind(ParamAddress::auxSend(0, "split")), qz::kParameterList);
    // A list parameter's value is the listed number, not its position: the default reads 1000
    // although the list has seven steps.
    EXPECT_FLOAT_EQ(preset.getParameterValue(ParamAddress::auxSend(0, "split")), 1000.0f);
    EXPECT_EQ(preset.getParameterStepCount(ParamAddress::auxSend(0, "split")), 7);
    EXPECT_EQ(preset.getParameterPositionText(ParamAddress::lfo(0, "waveform"), 2), "Tri");
    EXPECT_EQ(preset.getParameterProperties(ParamAddress::channel(3, "bypass"))["_ledbutton"].toString(), "1");
}

TEST(PresetModel, TagsAndInformation)
{
    Preset preset;
    // Reserved names match by exact case and -1 reports no match; the position found, 3, is the
    // index that setTagValue takes.
    EXPECT_EQ(preset.findTag(Preset::kReservedTags, "Genre"), 3);
    EXPECT_EQ(preset.findTag(Preset::kReservedTags, "genre"), -1);
    EXPECT_TRUE(preset.setTagValue(Preset::kReservedTags, 3, "Rock"));
    EXPECT_TRUE(preset.isModified());

    Preset other;
    // Writing the value that is already there returns false and must not mark the preset modified.
    // A second preset is needed because the first one is modified by now.
    EXPECT_FALSE(other.setTagValue(Preset::kReservedTags, 3, ""));
    EXPECT_FALSE(other.setInformation(""));
    EXPECT_FALSE(other.isModified());
    EXPECT_TRUE(other.addUserTag("a", "1"));
    EXPECT_TRUE(other.addUserTag("b", "2"));
    // An insert position past the end appends. The tags run a, b, c, and the insert at 0 then
    // shifts them to first, a, b, c, which puts "c" at index 3.
    EXPECT_TRUE(other.insertUserTag(7, "c", "3"));
    EXPECT_TRUE(other.insertUserTag(0, "first", "0"));
    EXPECT_EQ(other.getTagName(Preset::kUserTags, 0), "first");
    EXPECT_EQ(other.getTagName(Preset::kUserTags, 3), "c");
    EXPECT_TRUE(other.setUserTagName(1, "A"));
    EXPECT_FALSE(other.setUserTagName(1, "A"));
    // An index past the end answers true but removes nothing, so four tags remain. The return
    // value therefore does not tell whether a tag went away.
    EXPECT_TRUE(other.removeUserTag(9));
    EXPECT_EQ(other.getNumTags(Preset::kUserTags), 4);
    EXPECT_TRUE(other.removeUserTag(0));
    EXPECT_EQ(other.getNumTags(Preset::kUserTags), 3);
    EXPECT_TRUE(Preset::isReservedTagName("Producer"));
    EXPECT_FALSE(Preset::isReservedTagName("producer"));
    // The crossfader index is not checked against the number of crossfaders: 2 is accepted
    // although this preset has none. Repeating the value, or naming axis 3, returns false.
    EXPECT_TRUE(other.setSmart(1, 2));
    EXPECT_FALSE(other.setSmart(1, 2));
    EXPECT_FALSE(other.setSmart(3, 0));
    EXPECT_EQ(other.getSmart(3), -1);
}

TEST(PresetModel, CloneWithoutRackCopiesTheData)
{
    Preset preset;
    preset.setTagValue(Preset::kReservedTags, 0, "Drums");
    preset.addUserTag("room", "big");
    preset.addUserTag("mood", "dark");
    preset.setInformation("notes");
    ASSERT_TRUE(preset.replaceEffect(1, 2, "TA_BRANTWICK_COMPR"));
    preset.setParameterValue(ParamAddress::slot(1, 2, "threshold"), -12.0);
    // Position -1 appends, so the three crossfaders get the indices 0 to 2, and the pad axis set
    // below points at the last one.
    for (int i = 0; i < 3; ++i)
        preset.insertXfader(-1, Xfader::kFader);
    preset.setSmart(0, 2);

    const auto copy = preset.cloneWithoutRack();
    EXPECT_FALSE(copy->hasRack());
    EXPECT_EQ(copy->getTagValue(Preset::kReservedTags, 0), "Drums");
    EXPECT_EQ(copy->getNumTags(Preset::kUserTags), 2);
    EXPECT_EQ(copy->getInformation(), "notes");
    EXPECT_TRUE(copy->isModified());
    EXPECT_EQ(copy->getNumXfaders(), 3);
    // The pad assignment is not carried over: the source holds 2 for this axis, the copy starts at
    // -1.
    EXPECT_EQ(copy->getSmart(0), -1);
    EXPECT_EQ(copy->getEffectKey(1, 2), "TA_BRANTWICK_COMPR");
    EXPECT_FLOAT_EQ(copy->getParameterValue(ParamAddress::slot(1, 2, "threshold")), -12.0f);
    // The copy owns effect objects of its own, so editing one preset leaves the other's parameters
    // alone.
    EXPECT_NE(copy->getEffect(1, 2), preset.getEffect(1, 2));
    // Latency is asked of a preset that has no rack, and the answer must be 0 rather than a crash.
    EXPECT_EQ(copy->getLatency(), 0);
}

TEST(PresetModel, LoadRatioSumsTheSlotWeights)
{
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_REVHALL"));       // 19
    ASSERT_TRUE(preset.replaceEffect(3, 4, "TA_BRANTWICK_COMPR"));  // 4
    // The empty slots add nothing here: 7 + 19 + 4 = 30, and 30 / 443 is about 0.068.
    EXPECT_FLOAT_EQ(preset.getLoadRatio(), (7.0f + 19.0f + 4.0f) / 443.0f);
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < 5; ++s)
            preset.replaceEffect(c, s, "TA_REVINVERSE");
    // The ratio stops at 1.0. With whole-number weights, twenty equal slots could not hit 443
    // exactly, as 436 / 20 = 21.8, so a weight of 22 or more would exceed it without the limit.
    EXPECT_FLOAT_EQ(preset.getLoadRatio(), 1.0f);
}

TEST(PresetModel, ADefaultPresetPassesAudioThroughAtUnity)
{
    Preset preset;
    // The format is set before the rack is reset, and both come before the first block, so
    // processing starts from a fresh state at the right rate.
    preset.setFormat(48000.0f, 2, 2);
    preset.resetRack();
    constexpr int kFrames = 16384;
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    for (int i = 0; i < kFrames; ++i)
    {
        inL[static_cast<size_t>(i)] = 0.5f * std::sin(0.01f * static_cast<float>(i));
        // The right channel is the inverted left one: swapped channels would show the wrong sign,
        // and a mono mix would cancel to silence.
        inR[static_cast<size_t>(i)] = -inL[static_cast<size_t>(i)];
    }
    const float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    // 16384 / 512 = 32 whole blocks, so no partial block is left over and state must carry across
    // the block borders.
    for (int offset = 0; offset < kFrames; offset += 512)
    {
        const float* in[] = {ins[0] + offset, ins[1] + offset};
        float* out[] = {outs[0] + offset, outs[1] + offset};
        preset.process(out, in, 512, nullptr, 0);
    }
    // After the start-up gain ramps (4 % of the way per 16 samples), the
    // chain of empty slots is transparent.
    const int latency = preset.getLatency();
    // Checking starts at frame 12288, after 768 ramp steps; 0.96 to the power of 768 is about
    // 2e-14, far below the tolerance of 1e-4. The input is read latency frames earlier because the
    // chain delays the signal by that much.
    for (int i = kFrames - 4096; i < kFrames; ++i)
    {
        ASSERT_NEAR(outL[static_cast<size_t>(i)], inL[static_cast<size_t>(i - latency)], 1e-4) << i;
        ASSERT_NEAR(outR[static_cast<size_t>(i)], inR[static_cast<size_t>(i - latency)], 1e-4) << i;
    }
}

}  // namespace
