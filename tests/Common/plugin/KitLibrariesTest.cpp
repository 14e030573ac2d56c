// The instrument with installed kit libraries: selecting a library rebuilds
// kit, microphones and presets; the drum exchange links a position's keys to
// a drum of another library (the relay-link kinds), plays it, mirrors it and
// empties the slot again; the percussion library plays in the extra slots;
// position offsets and presets; the memory limit never leaves pads silent
// without a message; the instrument lives and dies with the loader running;
// a program change is muted while it swaps; an audition stopped between
// short blocks sounds the same with parts rendered ahead.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/LibraryFixture.h"
#include "tests/Common/plugin/LogCapture.h"

#include "kit/Drum.h"
#include "kit/InstrumentSetup.h"
#include "sampler/Pad.h"
#include "sampler/PadBack.h"
#include "sampler/PadSettingValues.h"
#include "sampler/PadHolder.h"
#include "sampler/PadView.h"
#include "kit/Position.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "mixer/ChannelMask.h"
#include "mixer/Mixer.h"
#include "plugin/ParamAction.h"
#include "plugin/PositionPresets.h"
#include "plugin/PresetParamUser.h"
#include "foundation/Registry.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using libfixture::KitPad;
using libfixture::makeKitLibrary;
using libfixture::Setting;
using testsupport::TempDir;

namespace {

testkit::KitSpec specOf(std::vector<std::string> pads, int layers, std::vector<testkit::MicSpec> mics,
                        uint32_t frames = 4410)
{
    testkit::KitSpec spec;
    spec.pads = std::move(pads);
    spec.layers = layers;
    spec.takes = 1;
    spec.mics = std::move(mics);
    spec.frames = frames;
    return spec;
}

const std::vector<testkit::MicSpec> kKitMics{{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.5f, 0}, {"Room", 0.25f, 0}};

// Library "Alpha": kick, snare (38 centre, 40 rim, a pedal on controller 4),
// a tom (48, rim 81), a crash numbered 2.
const testkit::KitSpec kAlpha = specOf({"Kick", "Snare", "SnareRim", "Tom1", "TomRim", "Crash", "SnareCC"}, 2, kKitMics);
const std::vector<KitPad> kAlphaPads{
    {"Kick", "Kick", "Hit", 36},          {"Snare", "Snare", "Hit", 38},        {"SnareRim", "Snare", "Rim", 40},
    {"SnareCC", "Snare", "Pedal", 132},   {"Tom1", "Tom 1", "Hit", 48},         {"TomRim", "Tom 1", "Rim", 81},
    {"Crash", "Crash 2", "Hit", 49},
};
// Library "Beta": a snare at 38 with a stick at 37, a tom at 47, a crash
// numbered 5; three layers, so its tones differ from Alpha's.
const testkit::KitSpec kBeta = specOf({"Kick", "Snare", "Stick", "Tom2", "CrashB"}, 3, kKitMics);
const std::vector<KitPad> kBetaPads{
    {"Kick", "Kick", "Hit", 36}, {"Snare", "Snare", "Hit", 38}, {"Stick", "Snare", "Rim", 37},
    {"Tom2", "Tom 2", "Hit", 47}, {"CrashB", "Crash 5", "Hit", 57},
};
// The percussion library: its microphones meet the kit's percussion
// microphones by name.
const testkit::KitSpec kPercussion =
    specOf({"Shot", "Shake", "Tamb"}, 1, {{"PercM-1", 0.3f, 0}, {"PercM-2", 0.3f, 0}, {"PercM-3", 0.3f, 0}});
const std::vector<KitPad> kPercussionPads{
    {"Shot", "One Shot", "Hit", 60}, {"Shake", "Shaker", "Hit", 61}, {"Tamb", "Tambourine", "Hit", 62}};

// The libraries in an add-on folder, which is the instrument's for the life
// of the object.
struct Installation
{
    TempDir root;
    Setting source{"SourcePath", root.path().c_str()};
    explicit Installation(uint32_t frames = 4410)
    {
        testkit::KitSpec alpha = kAlpha, beta = kBeta;
        alpha.frames = beta.frames = frames;
        const std::string a = makeKitLibrary(root.path(), "MVX2_Alpha", "Alpha", alpha, kAlphaPads, "A");
        libfixture::putFile(a + "/pads", testsupport::readFile(a + "/pads") + "alias \"Kick\" 127\n");
        libfixture::putFile(a + "/samplerpresetconf", "\"Rock\" {\n}\n\"Raw Tweaks\" {\n}\n");
        libfixture::putFile(a + "/micconf", testsupport::readFile(a + "/micconf") + "mixes {\n\"Dry\" {\n}\n}\n");
        const std::string b = makeKitLibrary(root.path(), "MVX2_Beta", "Beta", beta, kBetaPads, "B");
        libfixture::putFile(b + "/samplerpresetconf", "\"Jazz\" {\n}\n");
        makeKitLibrary(root.path(), "MVXP_Marovia2_Percussion", "Percussion", kPercussion, kPercussionPads, "P");
        // A library whose kit cannot be read.
        libfixture::makeLibrary(root.file("MVX2_Broken"), "MVX2_Broken", "Broken");
    }
};

class KitInstrument : public Zod2Idiz
{
public:
    static constexpr int32_t kBlock = 512;

    explicit KitInstrument(bool loadAtOnce = true) : Zod2Idiz(&FakeHost::callback)
    {
        setRunAtOnce(loadAtOnce);
        for (auto& b : buffers)
            b.assign(size_t(kBlock), 0.0f);
        for (int k = 0; k < 32; ++k)
            pointers[k] = buffers[size_t(k)].data();
    }
    void start()
    {
        open();
        setSampleRate(44100.0f);
        setBlockSize(kBlock);
        resume();
    }
    // Renders frames (whole blocks) of the left main output.
    std::vector<float> render(int32_t frames)
    {
        std::vector<float> out;
        for (int32_t done = 0; done < frames; done += kBlock) {
            for (auto& b : buffers)
                std::fill(b.begin(), b.end(), 0.0f);
            processReplacing(nullptr, pointers, kBlock);
            out.insert(out.end(), buffers[0].begin(), buffers[0].end());
        }
        return out;
    }
    void note(int key, int velocity)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.midiData[0] = char(0x90);
        e.midiData[1] = char(key);
        e.midiData[2] = char(velocity);
        VstEventsArray<1> list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&e);
        processEvents(list.list());
    }
    // Which cell of a kit a hit on the key sounds.
    bool hitCell(int key, const testkit::KitSpec& spec, int& pad, int& layer)
    {
        render(4 * kBlock);   // the previous hit dies away
        note(key, 127);
        const std::vector<float> out = render(int32_t(spec.frames));
        int take = 0;
        return testkit::identifyCell(spec, out.data(), uint32_t(out.size()), pad, layer, take);
    }
    int32_t positionNamed(const std::string& name) { return kitSetup().positions().findIndexByName(name); }
    Pad* kitPad(const std::string& name) { return pads().findPadByName(name); }

    void rendersAhead(bool ahead)
    {
        for (int32_t i = 0; i < micSet().createdMicCount(); ++i)
            if (Mic* mic = MicAdapter::micOf(micSet().mic(i)))
                mic->rendersAhead = ahead;
    }
    uint32_t aheadFills()
    {
        uint32_t fills = 0;
        for (int32_t i = 0; i < micSet().createdMicCount(); ++i)
            if (Mic* mic = MicAdapter::micOf(micSet().mic(i)))
                fills += mic->aheadFills;
        return fills;
    }

    using Zod2Idiz::positionCount;
    using Zod2Idiz::xpadAt;
    using Zod2Idiz::positionMicUsage;

    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

std::vector<std::pair<int, std::string>> linksOf(const Pad* pad)
{
    std::vector<std::pair<int, std::string>> out;
    for (const Pad::RelayLink& link : pad->relayLinks)
        out.push_back({link.kind, link.target ? link.target->padName : ""});
    return out;
}

using Links = std::vector<std::pair<int, std::string>>;

// A host, the installation, and an instrument started on its first library.
struct StartedKit
{
    FakeHost host;
    Installation installation;
    KitInstrument instrument;
    StartedKit() { instrument.start(); }
};

}  // namespace

TEST(KitLibraries, SelectingALibraryRebuildsKitMicrophonesAndPresets)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;

    ASSERT_EQ(instrument.libraryDisplayName(instrument.currentLibrary), "Alpha");
    EXPECT_TRUE(instrument.isActive());
    EXPECT_EQ(instrument.pads().padCount(), 7);
    EXPECT_EQ(instrument.positionCount(), 4);
    // The kit's four microphones, then the percussion microphones.
    EXPECT_EQ(instrument.micSet().getMicCount(), 4);
    EXPECT_NE(instrument.micSet().findMic("PercM-1"), nullptr);
    // Mixer texts find the percussion overheads by their mix names.
    for (const auto& [name, mixName] : {std::pair{"PercS-1", "1 Shot OH"}, std::pair{"PercS-2", "Shaker OH"},
                                        std::pair{"PercS-3", "Tamb OH"}}) {
        ASSERT_NE(instrument.micChannels().findMic(name), nullptr) << name;
        EXPECT_EQ(instrument.getMixer().findMicByMixName(mixName), instrument.micChannels().findMic(name)) << mixName;
    }
    EXPECT_EQ(instrument.micChannels().presets.size(), 1);
    EXPECT_EQ(instrument.samplerPresets.presets.size(), 2);
    EXPECT_EQ(instrument.presetFolderPath(), instrument.presetRootFolder() + "/PresetsMVX/MVX2_Alpha");
    EXPECT_FALSE(instrument.defaultEngineState().empty());
    int pad = -1, layer = -1;
    ASSERT_TRUE(instrument.hitCell(38, kAlpha, pad, layer));
    EXPECT_EQ(pad, 1);
    EXPECT_EQ(layer, 1);

    // An audition queued for a pad of the old kit goes with the kit.
    instrument.queuePadAudition(instrument.kitPad("Snare"), 100);
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    instrument.render(KitInstrument::kBlock);
    EXPECT_TRUE(instrument.isActive());
    EXPECT_EQ(instrument.pads().padCount(), 5);
    EXPECT_EQ(instrument.micChannels().presets.size(), 0);
    ASSERT_EQ(instrument.samplerPresets.presets.size(), 2);
    EXPECT_EQ(instrument.samplerPresets.presets.at(0)->name, "Jazz");
    EXPECT_EQ(instrument.samplerPresets.presets.at(1)->name, "Raw Tweaks");
    ASSERT_TRUE(instrument.hitCell(38, kBeta, pad, layer));
    EXPECT_EQ(pad, 1);
    EXPECT_EQ(layer, 2);
    // The percussion pieces come along with every kit, on keys 1 to 3.
    for (int key = 1; key <= 3; ++key) {
        ASSERT_TRUE(instrument.hitCell(key, kPercussion, pad, layer)) << key;
        EXPECT_EQ(pad, key - 1);
    }
    int32_t index = -1, position = -1;
    const Drum* shaker = instrument.findPositionForKey(2, &index, &position);
    ASSERT_NE(shaker, nullptr);
    EXPECT_EQ(shaker->description.value_or(""), "Shaker Pad");
    EXPECT_EQ(position, instrument.positionCount() + 1);
}

// The channels a preset knob reaches: those its targets name, and all they
// feed on the way to the outputs.
TEST(KitLibraries, AKnobReachesTheChannelsOfItsTargetsAndWhatTheyFeed)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    Mixer& mixer = instrument.getMixer();
    Mic* snare = instrument.micChannels().findMic("Snare");
    ASSERT_NE(snare, nullptr);
    // The snare mic also sends to bus pair 1, which goes to output pair 2.
    mixer.bus(2)->setRoute(2);
    snare->sends[1].active = 1;
    const int snareChannel = mixer.channelIndex(snare);
    const int output = mixer.channelIndex(snare->routeTarget());
    const int bus = mixer.channelIndex(mixer.bus(2));
    const int busOutput = mixer.channelIndex(mixer.bus(2)->routeTarget());
    ASSERT_GE(output, kFirstOutputChannel);
    ASSERT_GE(busOutput, kFirstOutputChannel);
    ASSERT_NE(busOutput, output);

    ChannelMask fed;
    instrument.channelsFedBy(snareChannel, fed);
    for (int c = 0; c < ChannelMask::kChannels; ++c)
        EXPECT_EQ(fed.test(c), c == output || c == bus || c == busOutput) << c;

    auto target = [](int32_t parameterId, ParamIndex index) {
        PresetParamUser::PPTargetBox box;
        box.parameterId = parameterId;
        box.rangeHigh = 0.5f;
        box.action = std::make_unique<ParamAction>(index);
        return box;
    };
    PresetParamUser& knobs = instrument.presetKnobs();
    // A send level (parameter 26) reaches its bus pair; a channel volume its channel.
    knobs.knob(0).targets.push_back(target(26, {snareChannel, 1, 0, 0}));
    knobs.knob(1).targets.push_back(target(19, {snareChannel, 0, 0, 0}));
    // A pad setting (below 18) reaches the mics the position's pads play into.
    knobs.knob(2).targets.push_back(target(8, {instrument.positionNamed("Kick"), 0, 0, 0}));
    ChannelMask mask;
    instrument.channelsOfKnob(0, mask);
    for (int c = 0; c < ChannelMask::kChannels; ++c)
        EXPECT_EQ(mask.test(c), c == bus || c == busOutput) << c;
    instrument.channelsOfKnob(1, mask);
    for (int c = 0; c < ChannelMask::kChannels; ++c)
        EXPECT_EQ(mask.test(c), c == snareChannel || c == output || c == bus || c == busOutput) << c;
    instrument.channelsOfKnob(2, mask);
    EXPECT_TRUE(mask.test(mixer.channelIndex(instrument.micChannels().findMic("Kick"))));
    EXPECT_TRUE(mask.test(output)) << "the kick reaches the main output";
    instrument.channelsOfKnob(3, mask);
    EXPECT_EQ(mask.words[0] | mask.words[1] | mask.words[2] | mask.words[3], 0u) << "no targets";
    for (int k = 0; k < 3; ++k)
        knobs.knob(k).targets.clear();
}

// Reading a kit's pad configuration leaves its trace in the debug log.
TEST(KitLibraries, ThePadConfigurationIsReadWhenALibraryIsSelected)
{
    LogCapture log;   // before the instrument, which opens the debug log
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const size_t before = log.debugText().size();
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    const std::string said = log.debugText().substr(before);
    // In this order (the configuration's own lines come between them).
    const size_t first = said.find("ReadPadConfig\n1ReadPadConfig 0\n");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find("R2eadPadConfig 0\n", first), std::string::npos) << said;
    EXPECT_EQ(said.find("Re3adPadConfig"), std::string::npos) << said;
    EXPECT_EQ(instrument.pads().padCount(), 5);
}

TEST(KitLibraries, ExchangingASnareLinksItsKeysByKeyAndArticulation)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t beta = instrument.findLibrary("MVX2_Beta");
    const int32_t snare = instrument.positionNamed("Snare");

    ASSERT_EQ(instrument.exchangeDrum(snare, beta, 1, -1), 1);
    // 38 sits at the same key in both (kind 1); 40 finds the new drum's rim
    // articulation (kind 5); the controller key finds nothing (no link).
    EXPECT_EQ(linksOf(instrument.kitPad("Snare")), (Links{{1, "X2-Snare"}}));
    EXPECT_EQ(linksOf(instrument.kitPad("SnareRim")), (Links{{5, "X2-Stick"}}));
    EXPECT_TRUE(instrument.kitPad("SnareCC")->relayLinks.empty());
    EXPECT_EQ(instrument.listPositionPadKeys(snare, true).size(), 2u);
    EXPECT_EQ(instrument.drumForIndex(snare)->name, "Snare B");

    int pad = -1, layer = -1;
    ASSERT_TRUE(instrument.hitCell(38, kBeta, pad, layer));
    EXPECT_EQ(pad, 1);   // Beta's snare, loudest of its three layers
    EXPECT_EQ(layer, 2);
    ASSERT_TRUE(instrument.hitCell(40, kBeta, pad, layer));
    EXPECT_EQ(pad, 2);   // Beta's stick

    // Emptied again, the position plays its own drum.
    ASSERT_EQ(instrument.exchangeDrum(snare, -1, 0, -1), 1);
    EXPECT_TRUE(instrument.kitPad("Snare")->relayLinks.empty());
    EXPECT_TRUE(instrument.kitPad("SnareRim")->relayLinks.empty());
    ASSERT_TRUE(instrument.hitCell(38, kAlpha, pad, layer));
    EXPECT_EQ(pad, 1);
    EXPECT_EQ(layer, 1);
}

TEST(KitLibraries, TomsMatchByEquivalentNotesAndFallBackToTheFirstPad)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t beta = instrument.findLibrary("MVX2_Beta");
    const int32_t tom = instrument.positionNamed("Tom 1");
    ASSERT_EQ(instrument.exchangeDrum(tom, beta, 2, -1), 1);
    // 48 and Beta's 47 are the same articulation in two layouts; 81's note
    // set has no pad of the new tom: the first pad, with no name comparison.
    EXPECT_EQ(linksOf(instrument.kitPad("Tom1")), (Links{{2, "X3-Tom2"}}));
    EXPECT_EQ(linksOf(instrument.kitPad("TomRim")), (Links{{6, "X3-Tom2"}}));
}

TEST(KitLibraries, ACrashFromTheOtherSideIsMirroredAndSlotsEmptyCleanly)
{
    LogCapture log;
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t beta = instrument.findLibrary("MVX2_Beta");
    const int32_t crash = instrument.positionNamed("Crash 2");
    ASSERT_EQ(instrument.exchangeDrum(crash, beta, 3, -1), 1);
    ASSERT_NE(instrument.xpadAt(crash)->firstDrum(), nullptr);
    EXPECT_TRUE(instrument.xpadAt(crash)->firstDrum()->mirror);   // side 1 takes a side-2 crash

    // An empty slot emptied again: nothing happens, no lock is taken.
    const int32_t kick = instrument.positionNamed("Kick");
    const int before = LogCapture::count(log.debugText(), "Front locked");
    EXPECT_EQ(instrument.exchangeDrum(kick, -1, 0, -1), 1);
    EXPECT_EQ(LogCapture::count(log.debugText(), "Front locked"), before);

    // A library without a kit: answer 0, and the slot is empty afterwards
    // although it held a drum.
    const int32_t broken = instrument.findLibrary("MVX2_Broken");
    EXPECT_EQ(instrument.exchangeDrum(crash, broken, 0, -1), 0);
    EXPECT_FALSE(instrument.positionUsesXPad(crash));
    EXPECT_EQ(instrument.drumForIndex(crash)->name, "Crash 2 A");
    EXPECT_TRUE(instrument.kitPad("Crash")->relayLinks.empty());
}

TEST(KitLibraries, APreviewOfAnotherDrumTakesThePositionsSettings)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t alpha = instrument.findLibrary("MVX2_Alpha");
    const int32_t snare = instrument.positionNamed("Snare");
    instrument.kitPad("Snare")->fadeTime = 0.75f;
    ASSERT_EQ(instrument.setDrumOfLastPosition(snare, alpha, 1), 1);
    EXPECT_EQ(instrument.previewPositionNow(), snare);
    XPad* preview = instrument.previewSlot();
    ASSERT_NE(preview, nullptr);
    Pad* copy = preview->padNamed("Snare");
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->fadeTime, 0.75f);
    EXPECT_EQ(copy->layerLimits, (std::array<int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(instrument.defaultHumanizeTextList().at(size_t(snare)).empty(), false);
    // The preview keeps the position's own keys.
    EXPECT_TRUE(instrument.kitPad("Snare")->relayLinks.empty());
    EXPECT_TRUE(instrument.setPreview(0, 100));
    EXPECT_FALSE(instrument.setPreview(0, 100));
}

TEST(KitLibraries, PositionOffsetsActOnEveryPadOfThePosition)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t snare = instrument.positionNamed("Snare");
    Pad* centre = instrument.kitPad("Snare");
    Pad* rim = instrument.kitPad("SnareRim");

    instrument.setPositionVolume(snare, 0.5f);
    instrument.setPositionVolume(snare, 0.5f);   // 0.5 / 0.5: nothing more
    EXPECT_FLOAT_EQ(centre->pVolumeSet, 0.5f);
    EXPECT_FLOAT_EQ(rim->pVolume, 0.5f);
    instrument.setPositionVolume(snare, 0.01f);   // below -36 dB: silent in use
    EXPECT_FLOAT_EQ(centre->pVolumeSet, 0.01f);
    EXPECT_EQ(centre->pVolume, 0.0f);
    instrument.setPositionVolume(snare, 1.0f);
    EXPECT_FLOAT_EQ(centre->pVolume, 1.0f);
    instrument.setPositionPitch(snare, 2.0f);
    instrument.setPositionVelocity(snare, -12);
    EXPECT_FLOAT_EQ(rim->pitchSetting, 2.0f);
    EXPECT_EQ(rim->veladd, -12);
    instrument.resetPositionProperties();
    EXPECT_FLOAT_EQ(rim->pitchSetting, 1.0f);
    EXPECT_EQ(rim->veladd, 0);
    EXPECT_FLOAT_EQ(instrument.positionRow(snare)->volumeFactor, 1.0f);

    // Keys of a position, 127 (an alias of the kick) included.
    std::vector<int32_t> keys;
    instrument.keysOfPosition(36, keys);
    EXPECT_EQ(keys, (std::vector<int32_t>{36, 127}));
    int32_t index = -1, position = -1;
    EXPECT_EQ(instrument.findPositionForKey(40, &index, &position)->name, "Snare A");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(position, snare);
    EXPECT_EQ(instrument.findPositionForKey(99, &index, &position), nullptr);
}

TEST(KitLibraries, PositionPresetsKeepWhatThePadsShareAndDifferFromTheReference)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const Drum& snare = *instrument.kitSetup().positions().at(instrument.positionNamed("Snare"))->chosen();
    Pad* centre = instrument.kitPad("Snare");
    Pad* rim = instrument.kitPad("SnareRim");
    Pad* pedal = instrument.kitPad("SnareCC");

    centre->maxPoly = rim->maxPoly = 4;
    pedal->maxPoly = 6;
    PolyPosPreset poly;
    poly.capture(snare);
    EXPECT_EQ(poly.mask(), 0u);   // 4, 4 and 6 share nothing
    pedal->maxPoly = 4;
    poly.capture(snare);
    EXPECT_EQ(poly.mask(), 1u);

    // The same drum captured twice: nothing differs.
    PositionPresetRecord reference, again;
    reference.capture(snare);
    again.capture(snare);
    again.reduceAgainst(reference);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(static_cast<const PosPreset&>(again.preset(k)).mask(), 0u) << k;

    // A volume preset of 0.01 leaves the pads silent in use.
    centre->pVolumeSet = rim->pVolumeSet = pedal->pVolumeSet = 0.01f;
    PadVolPosPreset volume;
    volume.capture(snare);
    centre->pVolumeSet = 1.0f;
    volume.applyTo(const_cast<Drum&>(snare));
    EXPECT_FLOAT_EQ(centre->pVolumeSet, 0.01f);
    EXPECT_EQ(centre->pVolume, 0.0f);

    // Usage: a microphone the reference used and this capture does not is
    // switched off where the preset is applied.
    UsagePosPreset used, now;
    used.capture(snare);
    const int oh = instrument.micSet().findMic("OH")->micIndex();
    for (Pad* p : {centre, rim, pedal})
        p->setMicFlags(oh, p->micFlags(oh) & ~(PadBack::kUseSetting | PadBack::kUseCounter));
    now.capture(snare);
    now.reduceAgainst(used);
    EXPECT_EQ(now.usage()[size_t(oh)], -1);
    for (Pad* p : {centre, rim, pedal})
        p->setMicFlags(oh, p->micFlags(oh) | (1u << 1) | (1u << 5));
    now.applyTo(const_cast<Drum&>(snare));
    EXPECT_FALSE(centre->micUsed(oh));
}

TEST(KitLibraries, TheMemoryLimitIsReportedWhenItLeavesPadsUnloaded)
{
    FakeHost host;
    Installation installation(44100);
    Setting limit("MemLimit64", "1");
    LogCapture log;
    KitInstrument instrument;
    instrument.start();
    EXPECT_TRUE(instrument.memoryLimitNoted());
    EXPECT_NE(log.errorText().find("Sample memory limit of 1 MB reached"), std::string::npos);
}

TEST(KitLibraries, TheInstrumentLivesAndDiesWithTheLoaderRunning)
{
    FakeHost host;
    Installation installation(44100);
    for (int round = 0; round < 3; ++round) {
        KitInstrument instrument(false);   // the loader thread loads
        instrument.start();
        instrument.render(4 * KitInstrument::kBlock);
        const int32_t beta = instrument.findLibrary("MVX2_Beta");
        if (round > 0)
            instrument.exchangeDrum(instrument.positionNamed("Snare"), beta, 1, -1);
        if (round > 1)
            instrument.userSelectsLibrary(beta);
        instrument.render(KitInstrument::kBlock);
    }
    // Constructed and never opened.
    { KitInstrument unopened(false); }
}

TEST(KitLibraries, AProgramChangeIsMutedWhileItSwaps)
{
    FakeHost host;
    Installation installation(44100);
    Setting programs("MidiProgramChange", "1");
    KitInstrument instrument;
    instrument.start();
    instrument.note(38, 127);

    // The host's audio thread renders blocks while the GUI thread carries out
    // a program change.
    std::atomic<bool> done{false};
    std::atomic<size_t> rendered{0};   // blocks; the audio thread alone touches out
    std::vector<float> out;
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(32, std::vector<float>(KitInstrument::kBlock));
        float* pointers[32];
        for (int k = 0; k < 32; ++k)
            pointers[k] = buffers[size_t(k)].data();
        while (!done.load() || out.size() < size_t(64 * KitInstrument::kBlock)) {
            for (auto& b : buffers)
                std::fill(b.begin(), b.end(), 0.0f);
            instrument.processReplacing(nullptr, pointers, KitInstrument::kBlock);
            out.insert(out.end(), buffers[0].begin(), buffers[0].end());
            rendered.store(out.size() / KitInstrument::kBlock);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    while (rendered.load() < 16)
        std::this_thread::yield();
    instrument.requestProgram(1);
    instrument.fxIdle();
    done = true;
    audio.join();
    EXPECT_EQ(instrument.samplerPresets.presets.selected, 1);

    // The tone's own largest step, and the largest step of the whole output:
    // a cut would jump far beyond the tone.
    float toneStep = 0.0f, step = 0.0f;
    for (size_t i = 1; i < size_t(8 * KitInstrument::kBlock); ++i)
        toneStep = std::max(toneStep, std::fabs(out[i] - out[i - 1]));
    for (size_t i = 1; i < out.size(); ++i)
        step = std::max(step, std::fabs(out[i] - out[i - 1]));
    EXPECT_GT(toneStep, 0.0f);
    EXPECT_LE(step, 1.5f * toneStep);
    // Somewhere the output went down to nothing: the swap was muted. The
    // fade ends at a block's end and the next block rises from silence (or
    // renders nothing while processing is off), so some block boundary sits
    // in a dip far below the tone before it; the unmuted tone (220 Hz and up)
    // never stays that low for 16 frames.
    const size_t block = KitInstrument::kBlock;
    auto peakOf = [&](size_t from, size_t to) {
        float peak = 0.0f;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    };
    bool quiet = false;
    for (size_t b = 17; (b + 1) * block <= out.size() && !quiet; ++b)
        quiet = peakOf(b * block - 8, b * block + 8) < 0.1f * peakOf((b - 2) * block, (b - 1) * block);
    EXPECT_TRUE(quiet);
}

TEST(KitLibraries, AnExtraSlotPlaysADrumOfAnotherLibraryAndSavedNamesReachOnlyTheExtraSlots)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t positions = instrument.positionCount();
    const int32_t beta = instrument.findLibrary("MVX2_Beta");

    // The first extra slot (key 1) takes Beta's snare in place of the shot.
    ASSERT_EQ(instrument.exchangeDrum(positions, beta, 1, -1), 1);
    int pad = -1, layer = -1;
    ASSERT_TRUE(instrument.hitCell(1, kBeta, pad, layer));
    EXPECT_EQ(pad, 1);
    EXPECT_EQ(layer, 2);
    ASSERT_TRUE(instrument.hitCell(2, kPercussion, pad, layer));   // the shaker stays
    EXPECT_EQ(pad, 1);
    EXPECT_EQ(instrument.drumForIndex(positions)->name, "Snare B");
    EXPECT_FLOAT_EQ(instrument.positionRow(positions)->volumeFactor, 1.0f);

    // Rows of the saved drum properties: kit positions by name, the extra
    // slots as "XPerc-n" and nothing else (the preview slot lies beyond).
    const struct
    {
        const char* name;
        int32_t row;
    } rows[] = {
        {"Snare", instrument.positionNamed("Snare")},
        {"XPerc-0", positions},
        {"XPerc-2", positions + 2},
        {"XPerc-3", -1},
        {"XPerc-99", -1},
        {"XPerc--1", -1},
        {"XPerc-1x", -1},
        {"XPerc-", -1},
        {"Cowbell", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(instrument.rowOfPositionName(row.name), row.row) << row.name;
}

TEST(KitLibraries, AReceptorHostLimitsPadsWithoutTheirOwnPolyphonyToTenVoices)
{
    Installation installation;
    const struct
    {
        const char* vendor;
        const char* product;
        int32_t maxPoly;
    } hosts[] = {
        {"Muse Research", "Receptor", 10},
        {"Muse Research", "Medioid Library", 10},
        {"Muse Research", "Other", 0},
        {"Test Vendor", "Receptor", 0},
    };
    for (const auto& h : hosts) {
        FakeHost host;
        host.vendor = h.vendor;
        host.product = h.product;
        KitInstrument instrument;
        instrument.start();
        EXPECT_EQ(instrument.kitPad("Snare")->maxPoly, h.maxPoly) << h.vendor << " " << h.product;
    }
}

TEST(KitLibraries, TheHumanizeLevelSwitchesEveryDrumAndLevelTwoBringsBackTheLibrariesOwn)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t snare = instrument.positionNamed("Snare");
    ASSERT_EQ(instrument.exchangeDrum(snare, instrument.findLibrary("MVX2_Beta"), 1, -1), 1);
    Pad* own = instrument.kitPad("Snare");
    Pad* theirs = instrument.xpadAt(snare)->padNamed("Snare");
    ASSERT_NE(theirs, nullptr);
    const uint32_t kSwitches = PadBack::kCycleTakes | PadBack::kCycleLayers | PadBack::kRandom;
    const uint32_t ownAtStart = own->flags & kSwitches, theirsAtStart = theirs->flags & kSwitches;
    EXPECT_EQ(instrument.getHumanize(), 2);

    instrument.setHumanize(-1);
    EXPECT_EQ(instrument.getHumanize(), 0);
    for (const Pad* pad : std::vector<const Pad*>{own, theirs, instrument.kitPad("Kick")}) {
        EXPECT_EQ(pad->flags & kSwitches, 0u) << pad->padName;
        EXPECT_EQ(pad->alternate, 0) << pad->padName;
    }
    instrument.setHumanize(1);
    for (const Pad* pad : std::vector<const Pad*>{own, theirs}) {
        EXPECT_EQ(pad->flags & kSwitches, kSwitches) << pad->padName;
        EXPECT_EQ(pad->alternate, 1) << pad->padName;
    }
    instrument.setHumanize(5);
    EXPECT_EQ(instrument.getHumanize(), 2);
    EXPECT_EQ(own->flags & kSwitches, ownAtStart);
    EXPECT_EQ(theirs->flags & kSwitches, theirsAtStart);
}

TEST(KitLibraries, APositionsDrumIsChosenByLibraryAndVariantAndEveryPositionReturnsToItsOwn)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t beta = instrument.findLibrary("MVX2_Beta");
    const int32_t alpha = instrument.findLibrary("MVX2_Alpha");
    const int32_t snare = instrument.positionNamed("Snare");
    const int32_t tom = instrument.positionNamed("Tom 1");
    Drum* ownSnare = instrument.kitSetup().positions().at(snare)->chosen();

    // Another library's drum: the own drum stops playing (variant -1), the
    // slot's drum takes the variant, and its pads sound.
    ASSERT_EQ(instrument.selectPositionDrum(snare, beta, 1, 0), 1);
    EXPECT_TRUE(instrument.positionUsesXPad(snare));
    EXPECT_EQ(ownSnare->variant(), -1);
    EXPECT_EQ(instrument.xpadAt(snare)->firstDrum()->variant(), 0);
    // The position's own drum and articulations stay its own; the drum
    // enumeration answers the slot's drum.
    EXPECT_EQ(instrument.positionDrum(snare), ownSnare);
    EXPECT_EQ(instrument.drumForIndex(snare), instrument.xpadAt(snare)->firstDrum());
    EXPECT_EQ(instrument.positionArticulations(snare), &instrument.kitSetup().positions().at(snare)->padEntries);
    EXPECT_EQ(instrument.positionArticulations(instrument.positionCount()), nullptr);
    int pad = -1, layer = -1;
    ASSERT_TRUE(instrument.hitCell(38, kBeta, pad, layer));
    EXPECT_EQ(pad, 1);
    // The same choice again exchanges nothing.
    Pad* slotPad = instrument.xpadAt(snare)->padNamed("Snare");
    ASSERT_EQ(instrument.selectPositionDrum(snare, beta, 1, 0), 1);
    EXPECT_EQ(instrument.xpadAt(snare)->padNamed("Snare"), slotPad);
    // A library without a kit: the own drum plays again and the answer is 0.
    // An audition the editor queued for the slot's pad goes with the pad.
    instrument.queuePadAudition(slotPad, 100);
    EXPECT_EQ(instrument.selectPositionDrum(snare, instrument.findLibrary("MVX2_Broken"), 0, 0), 0);
    instrument.render(KitInstrument::kBlock);
    EXPECT_FALSE(instrument.positionUsesXPad(snare));
    EXPECT_EQ(ownSnare->variant(), 0);

    // The position's own drum of the library in force is no exchange.
    ASSERT_EQ(instrument.selectPositionDrum(snare, beta, 1, 0), 1);
    ASSERT_EQ(instrument.selectPositionDrum(snare, alpha, snare, 0), 1);
    EXPECT_FALSE(instrument.positionUsesXPad(snare));
    EXPECT_EQ(ownSnare->variant(), 0);
    ASSERT_TRUE(instrument.hitCell(38, kAlpha, pad, layer));
    EXPECT_EQ(pad, 1);

    // Every position plays its own drum again, its keys unlinked.
    ASSERT_EQ(instrument.exchangeDrum(snare, beta, 1, -1), 1);
    ASSERT_EQ(instrument.exchangeDrum(tom, beta, 2, -1), 1);
    instrument.restoreOwnDrums();
    for (int32_t p = 0; p < instrument.positionCount(); ++p)
        EXPECT_FALSE(instrument.positionUsesXPad(p)) << p;
    EXPECT_TRUE(instrument.kitPad("Snare")->relayLinks.empty());
    EXPECT_TRUE(instrument.kitPad("Tom1")->relayLinks.empty());
}

// The editor reads pads through the entries' views and the key map's
// targets: each connected entry's view is its pad, found again by the
// position, whether the pad is a position's own or a slot drum's, and the
// keys that relay a position's pads to its slot's pads carry both views.
TEST(KitLibraries, EveryConnectedArticulationShowsItsPadToTheEditor)
{
    StartedKit kit;
    KitInstrument& instrument = kit.instrument;
    const int32_t snare = instrument.positionNamed("Snare");
    ASSERT_EQ(instrument.selectPositionDrum(snare, instrument.findLibrary("MVX2_Beta"), 1, 0), 1);
    auto expectViewsOfPads = [](const std::vector<PadEntry>& entries, const Position* position) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const PadEntry& entry = entries[i];
            EXPECT_EQ(entry.view, static_cast<PadView*>(entry.pad)) << entry.padName;
            EXPECT_EQ(entry.matrix, static_cast<PadBack*>(entry.pad)) << entry.padName;
            EXPECT_EQ(entry.settings, static_cast<PadSettingValues*>(entry.pad)) << entry.padName;
            if (entry.pad && position) {
                EXPECT_EQ(position->indexOfView(entry.view), position->indexOfPad(entry.pad)) << entry.padName;
            }
        }
    };
    int32_t connected = 0;
    for (int32_t p = 0; p < instrument.positionCount(); ++p) {
        const Position* position = instrument.kitSetup().positions().at(p);
        expectViewsOfPads(position->padEntries, position);
        for (const PadEntry& entry : position->padEntries)
            if (entry.view) {
                ++connected;
                EXPECT_EQ(entry.view->kitPosition(), p) << entry.padName;
                EXPECT_EQ(entry.view->sampleLayerCount(), entry.pad->layerVector().layerCount());
                if (MidiTarget* target = instrument.pads().keyTarget(entry.view->key()); target && target->pad()) {
                    EXPECT_EQ(target->padView(), static_cast<PadView*>(target->pad()));
                }
            }
    }
    EXPECT_GT(connected, 0);
    const std::vector<PadEntry>& slotEntries = instrument.xpadAt(snare)->firstDrum()->pads;
    ASSERT_FALSE(slotEntries.empty());
    expectViewsOfPads(slotEntries, nullptr);
    EXPECT_NE(slotEntries.front().view, nullptr);
    const std::vector<PositionPadKey> keys = instrument.listPositionPadKeys(snare, false);
    ASSERT_FALSE(keys.empty());
    for (const PositionPadKey& key : keys) {
        EXPECT_EQ(key.ownView, static_cast<PadView*>(key.own));
        EXPECT_EQ(key.slotView, static_cast<PadView*>(key.slotPad));
    }
}

// An audition is stopped by the instrument's block before the sampler's
// block: with short host blocks the parts rendered ahead must be where they
// sound when that happens, or the fade starts from the wrong frame.
TEST(KitLibraries, AnAuditionStoppedBetweenShortBlocksSoundsAsWithoutRenderingAhead)
{
    constexpr int32_t kShort = 64;
    constexpr int32_t kBlocks = 120, kStopAt = 23;   // inside a chunk rendered ahead
    FakeHost host;
    Installation installation(44100);
    std::vector<float> outputs[2];
    uint32_t fills[2] = {};
    for (int ahead = 0; ahead < 2; ++ahead) {
        KitInstrument instrument;
        instrument.start();
        instrument.rendersAhead(ahead != 0);
        Pad* snare = instrument.kitPad("Snare");
        ASSERT_NE(snare, nullptr);
        instrument.note(36, 110);   // sounds on through the stop
        instrument.queuePadAudition(snare, 127);
        for (int32_t b = 0; b < kBlocks; ++b) {
            if (b == kStopAt)
                instrument.requestStopAudition();
            for (auto& buffer : instrument.buffers)
                std::fill(buffer.begin(), buffer.end(), 0.0f);
            instrument.processReplacing(nullptr, instrument.pointers, kShort);
            for (int channel = 0; channel < 2; ++channel)
                outputs[ahead].insert(outputs[ahead].end(), instrument.buffers[channel].begin(),
                                      instrument.buffers[channel].begin() + kShort);
        }
        fills[ahead] = instrument.aheadFills();
    }
    EXPECT_EQ(fills[0], 0u);
    EXPECT_GT(fills[1], 0u);
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    float worst = 0.0f, peak = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < outputs[0].size(); ++i) {
        peak = std::max(peak, std::fabs(outputs[0][i]));
        const float d = std::fabs(outputs[0][i] - outputs[1][i]);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(worst, 1e-6f) << "at " << worstAt;
}
