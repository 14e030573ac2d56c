// The pad holder's key map: keys and aliases of the pad configuration, key
// names, the published copy, target references and the state text.
#include <gtest/gtest.h>

#include "foundation/ConfigFile.h"
#include "sampler/KeyCode.h"
#include "tests/Common/sampler/KitRig.h"
#include "tests/Common/plugin/LogCapture.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

using namespace samplertest;

testkit::KitSpec twoPads()
{
    testkit::KitSpec spec;
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = 400;
    spec.pads = {"Kick", "snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"snare", 0.3f, 0}};
    return spec;
}

std::string padsWithoutKeys()
{
    return "pad {\n name \"Kick\"\n filename \"Kick\"\n key 36\n usemic ALL\n}\n"
           "pad {\n name \"snare\"\n filename \"snare\"\n usemic ALL\n}\n";
}

TEST(KeyMap, AliasesControllerAndAftertouchKeys)
{
    const testkit::KitSpec spec = twoPads();
    KitRig rig(spec, padsWithoutKeys() + "alias snare 38 40\nalias snare CC4 AT38\n");
    PadHolder& holder = rig.sampler.pads();
    Pad* snare = rig.pad("snare");
    EXPECT_EQ(snare->key(), 38);
    for (int code : {38, 40, 132, 294})
        EXPECT_EQ(holder.keyTarget(code), snare) << code;
    EXPECT_EQ(holder.publishedTarget(40), snare);
    EXPECT_EQ(parseMidiKeyName("CC4"), 132);
    EXPECT_EQ(parseMidiKeyName("AT38"), 294);
    // After the configuration both 38 and 40 play the snare.
    rig.midi(0x90, 40, 100, 0);
    rig.midi(0x90, 38, 100, 200);
    rig.render(300);
    EXPECT_EQ(snare->voiceCount(), 2);
}

TEST(KeyMap, TheLaterAssignmentWinsAndIsReported)
{
    const testkit::KitSpec spec = twoPads();
    LogCapture log;
    KitRig rig(spec, padsWithoutKeys() + "alias Kick 50\nalias snare 50 36\nalias nobody 51\n");
    EXPECT_EQ(rig.sampler.pads().keyTarget(50), rig.pad("snare"));
    EXPECT_NE(log.errorText().find(" key50 is already assigned to Kick"), std::string::npos);
    EXPECT_NE(log.errorText().find(" no such Pad 'nobody' to alias"), std::string::npos);
    // A pad's own key is entered at the end of the configuration, over an alias.
    EXPECT_EQ(rig.sampler.pads().keyTarget(36), rig.pad("Kick"));
}

TEST(KeyMap, TargetReferencesAndTheStateText)
{
    const testkit::KitSpec spec = twoPads();
    KitRig rig(spec, padsWithoutKeys() + "alias snare 38 40 CC4\n");
    PadHolder& holder = rig.sampler.pads();
    std::string text;
    TextStream out(text);
    holder.writeTarget(out, rig.pad("snare"));
    EXPECT_EQ(text, "n 38");
    for (const auto& [line, expected] : std::vector<std::pair<std::string, Pad*>>{
             {"map n 38", rig.pad("snare")}, {"map p Kick", rig.pad("Kick")}, {"map p nobody", nullptr}}) {
        ConfigFile file(line + "\n", "targets");
        ReaderContext ctx(file);
        std::string read;
        ASSERT_TRUE(ctx.readLine(read));
        ctx.setLine(read);
        EXPECT_EQ(holder.readTarget(ctx), expected) << line;
    }
    std::string state;
    TextStream stream(state);
    holder.writeState(stream);
    EXPECT_NE(state.find("alias \"snare\" 38 40 CC4\n"), std::string::npos) << state;
    EXPECT_NE(state.find("alias \"Kick\" 36\n"), std::string::npos) << state;
    // Pads are written in the order they were made.
    EXPECT_LT(state.find("pad \"Kick\""), state.find("pad \"snare\""));
}

// A kit's own keys go before its saved keys are read again; the keys that
// reach the pads of another holder (a drum of another library) stay.
TEST(KeyMap, ClearingTheOwnKeysLeavesThoseOfOtherHolders)
{
    const testkit::KitSpec spec = twoPads();
    KitRig own(spec, padsWithoutKeys() + "alias snare 38 40\n");
    KitRig other(spec, padsWithoutKeys());
    PadHolder& holder = own.sampler.pads();
    holder.keyMap[50] = other.pad("Kick");
    holder.clearOwnKeys();
    for (int code : {36, 38, 40})
        EXPECT_EQ(holder.keyTarget(code), nullptr) << code;
    EXPECT_EQ(holder.keyTarget(50), other.pad("Kick"));
    EXPECT_EQ(own.pad("Kick")->key(), 0);
    EXPECT_EQ(own.pad("snare")->key(), 0);
    EXPECT_EQ(other.pad("Kick")->key(), 36);
}

TEST(KeyMap, ResetKeysEmptiesTheMap)
{
    const testkit::KitSpec spec = twoPads();
    KitRig rig(spec, padsWithoutKeys() + "alias snare 38\n");
    rig.sampler.pads().resetKeys(false);
    EXPECT_EQ(rig.sampler.pads().keyTarget(38), nullptr);
    EXPECT_EQ(rig.pad("snare")->key(), 0);
    // The published map keeps what was published.
    EXPECT_EQ(rig.sampler.pads().publishedTarget(38), rig.pad("snare"));
}

}  // namespace
