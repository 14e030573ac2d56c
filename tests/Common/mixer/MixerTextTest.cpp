// The mixer text: round trips (names with blanks and quotes, floats that
// keep every bit), partial presets, load flags, and the mic definition.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/Common/foundation/LogCapture.h"
#include "foundation/ConfigFile.h"
#include "tests/Common/mixer/MixerRig.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

using namespace mixertest;

const char* const kMicNames[] = {"Kick \"In\"", "Snare Top", "OH", "OHR", "Room"};

// A rig whose mics carry the names above; OH/OHR are a stereo pair.
std::unique_ptr<MixerRig> namedRig()
{
    auto rig = std::make_unique<MixerRig>(5);
    for (int i = 0; i < 5; ++i)
        rig->mic(i).name = kMicNames[i];
    rig->mic(2).flags |= Mic::kStereoOut;
    rig->mics.numberMics();
    rig->reroute();
    return rig;
}

std::string mixerText(Mixer& mixer)
{
    TextStream out;
    mixer.writeState(out);
    return out.text();
}

void readMixerText(Mixer& mixer, const std::string& text)
{
    ConfigFile file(text, "Mixer text");
    EXPECT_TRUE(mixer.readState(file));
}

TEST(MixerText, WriteReadWriteGivesTheSameText)
{
    auto rig = namedRig();
    Mixer& mixer = rig->mixer;
    mixer.latcomp = 1;
    mixer.muteBlocks = 1;
    Mic& kick = rig->mic(0);
    kick.pan = 1.0f / 3.0f;
    kick.volume = 0.1f;
    kick.phaseSign = -1.0f;
    kick.setUserName("Bass \"Drum\" 1");
    kick.presetName = "Dry \"room\"";
    kick.leakVol = 0.7f;
    kick.xtraFade = 0.25f;
    kick.offsetTime = 0.01f;
    kick.route = 3;
    kick.sends[4].active = 1;
    kick.sends[4].volume = 0.3f;
    kick.sends[4].mode = AuxSend::kPostFader;
    kick.sends[20].visible = 1;
    rig->addEffect(kick, 1, 32, 0.5f);
    kick.effectSlots[1].presetName = "Crunch";
    kick.effectSlots[1].sidechainName = "Bus 3/4";
    rig->mic(1).mute = 1;
    rig->mic(1).setSolo(true);
    rig->mic(1).noBleed = 1;
    rig->mic(1).offsetTimeOn = 0;
    rig->mic(2).balance = 0.3f;
    rig->bus(2).route = 0;
    rig->bus(2).volume = 2.0f / 7.0f;
    rig->bus(2).setUserName("Room bus");
    rig->bus(2).visible = 0;
    rig->bus(4).effectsDisabled = 1;
    rig->out(6).pan = 0.123456789f;
    mixer.resolveSidechains();
    EXPECT_EQ(kick.effectSlots[1].sidechain, &rig->bus(2));

    const std::string first = mixerText(mixer);
    EXPECT_NE(first.find("\"Kick \"\"In\"\"\" {\n"), std::string::npos) << first;
    EXPECT_NE(first.find("username \"Bass \"\"Drum\"\" 1\"\n"), std::string::npos);
    EXPECT_EQ(first.find("PreviewR"), std::string::npos);

    auto again = namedRig();
    readMixerText(again->mixer, first);
    const std::string second = mixerText(again->mixer);
    EXPECT_EQ(second, first);

    Mic& read = again->mic(0);
    EXPECT_EQ(read.pan, 1.0f / 3.0f);   // every bit
    EXPECT_EQ(read.volume, 0.1f);
    EXPECT_EQ(read.getDisplayName(), "Bass \"Drum\" 1");
    EXPECT_EQ(read.effectSlots[1].sidechain, &again->bus(2));
    EXPECT_EQ(read.effectSlots[1].effect->engineState(), 32);
    EXPECT_EQ(again->bus(2).volume, 2.0f / 7.0f);
    EXPECT_EQ(again->mixer.busSoloCount, 0);
    EXPECT_EQ(again->mics.soloCount, 1);
    EXPECT_EQ(again->mixer.latcomp, 1);
    EXPECT_EQ(again->mixer.muteBlocks, 1);
}

TEST(MixerText, ATextNamingOneMicResetsEverythingElse)
{
    auto rig = namedRig();
    rig->mic(1).volume = 0.5f;
    rig->bus(3).volume = 0.5f;
    rig->out(4).mute = 1;
    rig->mixer.latcomp = 1;
    readMixerText(rig->mixer, "\"Kick \"\"In\"\"\" {\nvolume 0.25\n}\n");
    EXPECT_EQ(rig->mic(0).volume, 0.25f);
    EXPECT_EQ(rig->mic(1).volume, 1.0f);
    EXPECT_EQ(rig->bus(3).volume, 1.0f);
    EXPECT_EQ(rig->out(4).mute, 0);
    EXPECT_EQ(rig->mixer.latcomp, 0);
}

TEST(MixerText, AddToExistingKeepsWhatTheTextDoesNotName)
{
    auto rig = namedRig();
    rig->mic(1).volume = 0.5f;
    rig->mixer.latcomp = 1;
    readMixerText(rig->mixer, "addtoexisting\n\"Snare Top\" {\npan 0\n}\n");
    EXPECT_EQ(rig->mic(1).pan, 0.0f);
    EXPECT_EQ(rig->mic(1).volume, 1.0f);   // the named mic was reset before its block
    readMixerText(rig->mixer, "addtoexisting\nbuss 3 {\nvolume 0.5\n}\n");
    EXPECT_EQ(rig->mic(1).pan, 0.0f);
    EXPECT_EQ(rig->mixer.latcomp, 1);
}

TEST(MixerText, AMaskOfBusesLeavesMicsOutputsAndLatcomp)
{
    auto rig = namedRig();
    ChannelMask mask;
    for (int k = 0; k < Mixer::kBuses; ++k)
        mask.set(kFirstBusChannel + k);
    rig->mixer.setOwnerData(&mask);
    rig->mic(0).volume = 0.5f;
    rig->out(0).volume = 0.5f;
    rig->bus(5).volume = 0.5f;
    readMixerText(rig->mixer, "latcomp\n\"Kick \"\"In\"\"\" {\nvolume 0.25\n}\noutput 0 {\nvolume 0.25\n}\n"
                              "buss 1 {\nvolume 0.25\n}\n");
    EXPECT_EQ(rig->mic(0).volume, 0.5f);
    EXPECT_EQ(rig->out(0).volume, 0.5f);
    EXPECT_EQ(rig->bus(1).volume, 0.25f);
    EXPECT_EQ(rig->bus(5).volume, 1.0f);   // in the mask, not named: reset
    EXPECT_EQ(rig->mixer.latcomp, 0);

    const std::string text = mixerText(rig->mixer);
    EXPECT_EQ(text.rfind("addtoexisting\n", 0), 0u);
    EXPECT_EQ(text.find("Kick"), std::string::npos);
    EXPECT_EQ(text.find("output "), std::string::npos);
    rig->mixer.setOwnerData(nullptr);
}

TEST(MixerText, BadLinesAreReportedOrSkipped)
{
    LogCapture logs;
    auto rig = namedRig();
    readMixerText(rig->mixer, "buss 40 {\nvolume 0.5\n}\nNobody {\nvolume 0.5\n}\njunk here\n"
                              "\"Snare Top\" {\nwhat 1\nvolume 0.5\n}\n");
    const std::string errors = logs.errors();
    EXPECT_NE(errors.find("Expected row of format 'micname {'"), std::string::npos) << errors;
    EXPECT_NE(errors.find(" unknown mixer channel entry 'what'"), std::string::npos) << errors;
    EXPECT_EQ(rig->mic(1).volume, 0.5f);   // the rest was read
}

TEST(MixerText, LoadFlagsLeaveTheirPartAlone)
{
    struct Case
    {
        uint8_t flags;
        bool effectKept;
        bool userNameKept;
        bool sendKept;
        bool routeKept;
    };
    const Case cases[] = {
        {kLoadKeepEffects, true, false, false, false},
        {kLoadKeepUserName, false, true, false, false},
        {kLoadKeepSends, false, false, true, false},
        {kLoadKeepRoute, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        auto rig = namedRig();
        Mic& kick = rig->mic(0);
        rig->addEffect(kick, 0, 8);
        kick.setUserName("Mine");
        kick.sends[2].active = 1;
        kick.route = 5;
        rig->mixer.setLoadFlags(c.flags);
        const std::string text = mixerText(rig->mixer);
        EXPECT_EQ(text.find("effect 0 {") != std::string::npos, !c.effectKept) << int(c.flags);
        EXPECT_EQ(text.find("username") != std::string::npos, !c.userNameKept) << int(c.flags);
        EXPECT_EQ(text.find("send 2 {") != std::string::npos, !c.sendKept) << int(c.flags);
        EXPECT_EQ(text.find("route 5") != std::string::npos, !c.routeKept) << int(c.flags);

        readMixerText(rig->mixer, "\"Kick \"\"In\"\"\" {\nvolume 0.5\n}\n");
        EXPECT_EQ(kick.effectSlots[0].effect != nullptr, c.effectKept) << int(c.flags);
        EXPECT_EQ(kick.userName.has_value(), c.userNameKept) << int(c.flags);
        EXPECT_EQ(kick.sends[2].active, c.sendKept ? 1 : 0) << int(c.flags);
        EXPECT_EQ(kick.route, c.routeKept ? 5 : 0) << int(c.flags);
    }
}

TEST(MixerText, PartialPresetsDropEffectChains)
{
    auto rig = namedRig();
    rig->addEffect(rig->mic(0), 0, 8);
    rig->mixer.partialPresetOption = 1;
    ChannelMask mask;
    mask.set(0);
    rig->mixer.setOwnerData(&mask);
    const std::string text = mixerText(rig->mixer);
    EXPECT_EQ(text.find("effect 0"), std::string::npos);
    EXPECT_EQ(rig->mixer.getLoadFlags(), 0);

    const std::string withEffect = "\"Kick \"\"In\"\"\" {\neffect 0 {\neffect 6\n}\n}\n";
    readMixerText(rig->mixer, withEffect);
    EXPECT_EQ(rig->mic(0).effectSlots[0].effect, nullptr);
    rig->mixer.setOwnerData(nullptr);
    readMixerText(rig->mixer, withEffect);
    EXPECT_NE(rig->mic(0).effectSlots[0].effect, nullptr);
}

TEST(MicDefinition, KeysFlagsAndMessages)
{
    LogCapture logs;
    MicSet micSet;
    MicChannelSet set(micSet);
    Mic* mic = set.createMic("");
    ConfigFile file("name \"Kick Sub\"\nmixname \"Sub\"\nfilename \"ksub\"\nbouncename \"KickSub\"\nalways\nsplitme\n"
                    "ambientoffset\nambientfade\nlogicfirst\nroomtime 0.5\nbleedcontrol\ngreyed\n"
                    "stereo out left in\ntrack 3\nnobleed 1\noffsettime 0.01\n",
                    "micconf");
    ReaderContext ctx(file);
    EXPECT_EQ(mic->readBlock(ctx), 1);
    EXPECT_NE(logs.errors().find("\n  'stereo' can be followed by 'in' and 'out' only. Not 'left'\n"),
              std::string::npos);
    EXPECT_EQ(mic->flags & (Mic::kStereoOut | Mic::kStereoIn), Mic::kStereoOut | Mic::kStereoIn);
    EXPECT_EQ(mic->defaultRoute, 3);
    EXPECT_EQ(mic->getMixName(), "Sub");
    EXPECT_EQ(mic->noBleed, 1);
    EXPECT_EQ(int(mic->offsetTime * 44100 + 0.5f), 441);

    TextStream out;
    mic->writeDefinition(out);
    EXPECT_EQ(out.text(), "name \"Kick Sub\"\nmixname \"Sub\"\nfilename \"ksub\"\nbouncename \"KickSub\"\nalways\n"
                          "splitme\nambientoffset\nstereo out in\ntrack 3\n");

    Mic* unnamed = set.createMic("");
    ConfigFile noName("volume 0.5\n", "micconf");
    ReaderContext ctx2(noName);
    EXPECT_EQ(unnamed->readBlock(ctx2), 0);
    EXPECT_NE(logs.errors().find("Mic definition ended without 'name' specified"), std::string::npos);
}

TEST(MicDefinition, NoBleedCanZeroTheLeakInstead)
{
    MicSet micSet;
    micSet.setNoBleedZeroesLeak(true);
    MicChannelSet set(micSet);
    set.createMic("A");
    set.numberMics();
    ASSERT_TRUE(set.readMicDefinition(0, "name A\nnobleed 1\n", "micconf"));
    Mic* mic = set.mic(0);
    EXPECT_EQ(mic->noBleed, 0);
    EXPECT_EQ(mic->leakVol, 0.0f);
}

TEST(EffectSlot, ChunkKeepsItsLastByte)
{
    MixerRig rig(1);
    rig.addEffect(rig.mic(0), 0, 4);
    TextStream out;
    rig.mic(0).effectSlots[0].write(out);
    const std::string slotText = out.text();

    EffectBag again;
    again.host = &rig.mics.effectHost;
    ConfigFile file(slotText, "slot");
    ReaderContext ctx(file);
    again.readBlock(ctx);
    ASSERT_NE(again.effect, nullptr);
    const char* data = nullptr;
    const int length = again.effect->getChunk(&data);
    const std::string preset = standInPreset(4);
    ASSERT_EQ(length, int(preset.size()));
    EXPECT_EQ(std::string(data, size_t(length)), preset);   // ends with its own ">"
    EXPECT_EQ(again.effect->engineState(), 4);
}

TEST(EffectSlot, OldBusNamesFindTheirPair)
{
    MixerRig rig(1);
    EffectBag& slot = rig.mic(0).effectSlots[0];
    rig.addEffect(rig.mic(0), 0, 0);
    slot.sidechainName = "Bus 3";
    slot.resolveSidechain(rig.mixer);
    EXPECT_EQ(slot.sidechain, &rig.bus(4));   // "Bus 5/6"
    EXPECT_TRUE(slot.sidechainName.empty());
    slot.sidechainName = "Nowhere";
    slot.resolveSidechain(rig.mixer);
    EXPECT_EQ(slot.sidechain, nullptr);
}

TEST(EffectSlot, EntriesNeedAnEffectAndBadTypesLeaveItEmpty)
{
    MixerRig rig(1);
    EffectBag& slot = rig.mic(0).effectSlots[0];
    ConfigFile file("effect 0\nactive 0\nlinked\neffect -3\neffect 5\n", "slot");
    ReaderContext ctx(file);
    slot.readBlock(ctx);
    EXPECT_EQ(slot.effect, nullptr);
    EXPECT_EQ(slot.effectType, 0);
    EXPECT_EQ(slot.linked, 0);

    rig.addEffect(rig.mic(0), 0, 64);
    slot.active = 0;   // kept, but adds no latency and is not processed
    rig.mixer.latcomp = 1;
    rig.reroute();
    EXPECT_EQ(rig.mic(0).totalLatency, 0);
}

}  // namespace

namespace {

TEST(MixerText, MixPresetFilesRoundTrip)
{
    testsupport::TempDir folder;
    auto rig = namedRig();
    rig->mixer.presets.setPresetFolder(folder.path(), std::string_view("/UserPresets/"));
    rig->mic(0).pan = 0.3f;
    rig->mic(0).setUserName("Kick \"big\"");
    rig->bus(2).route = 1;
    const int index = rig->mixer.storeAs("Rock \"Live\" Mix");
    const std::string text = mixerText(rig->mixer);

    auto again = namedRig();
    again->mixer.presets.setPresetFolder(folder.path(), std::string_view("/UserPresets/"));
    again->mixer.presets.scanPresetFolder();
    ASSERT_EQ(again->mixer.presets.size(), 1);
    EXPECT_EQ(again->mixer.presets.at(0)->name, "Rock \"Live\" Mix");
    EXPECT_TRUE(again->mixer.applyPreset(0));
    EXPECT_EQ(mixerText(again->mixer), text);
    EXPECT_FALSE(again->mixer.matchesPreset(0));
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(again->mixer.kindName(), "All Mixer");
}

}  // namespace
