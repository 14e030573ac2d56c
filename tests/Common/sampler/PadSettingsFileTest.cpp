// The pad settings as stored texts: a pad read from every settings keyword
// writes, resets and copies exactly as the fixture recorded before the
// settings became one table (data/pad_settings_written.txt). A difference
// in a single byte would change what kits, presets and saved states hold.
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>

#include "foundation/ConfigFile.h"
#include "foundation/FloatText.h"
#include "tests/Common/sampler/KitRig.h"
#include "tests/Common/plugin/LogCapture.h"
#include "sampler/PadHolder.h"
#include "sampler/PadSettingTable.h"
#include "sampler/PadSettingsGroup.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

using namespace samplertest;

testkit::KitSpec settingsKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Crash", "Kick", "Ride"};
    spec.mics = {{"Crash", 0.3f, 0}, {"Kick", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 400;
    return spec;
}

// Every keyword of the pad with a value away from its default, written as
// kits and presets write them (some with their optional arguments left out).
const char* const kRideSettings =
    " gather\n gatheroffset 12\n gatheruseoffset\n gathervol 0.7\n gatheradjust 1.3\n gatheratime 0.02\n"
    " gatherashape 0.4\n gatheraloss 0.1\n gatheraoffset 0.05\n gatheraadjust 0.2\n gatherlonger Kick 0.3\n"
    " togather_xfade 0.15\n togather_threshold 0.8\n noteoffrelay\n aftertouchrelay\n aftertoucher Crash\n"
    " shapesensitive C 5 64\n wavelen 0 120\n futurehit 2 0.02 0.005\n futureveltempo 3 1.5\n"
    " futureveltempoblock\n futureimmediate\n autoattackoff 0\n autoattack 1.2\n autoattacktime 0.05\n"
    " autoattacklevel 0.5\n autoattackloss 0.1\n autoattackctrl 0.3\n chorusdepth 0.2\n choruslev 0.4\n loop\n"
    " solo\n mute\n faderatio 2\n fade\n fadestart 0\n blocknoteoff\n fadetime 0.15\n faderelaxtime 0.05\n"
    " fadeloop 1 4\n fadexambient 0.25\n fadeonset 0.01\n offset 0.003\n attack 0.01\n decay 0.2\n"
    " sustain 0.6\n pvolume 0.8\n swell 1.1\n reversetime 0.35\n pitch 1.25\n varipitchenable\n"
    " varidirectenable\n varipitchnodes 0 1 500 1.2 2000 0.9\n alternate 2\n alternative Kick\n"
    " substitute Kick\n sustainpad Crash\n sustaintime 0.01\n sustainloss 0.2\n quantize 3\n gate 10\n"
    " maxpoly 4\n velrange 1 10 120\n polytime 0\n revivefaded 0.1 0.02\n phasesync 1 0.5\n sendnoteoff\n"
    " dummy\n velvol 3\n velvoldown 1\n maxslope 8\n velocityknee L 30 H 100\n softlev 1.5\n";

// The settings fields that no writer stores, as read.
std::string fieldsOf(const Pad& p)
{
    std::string text;
    TextStream out(text);
    auto f = [&](const char* name, float v) {
        out << name << ' ';
        writeFloat(out, v);
        out << '\n';
    };
    auto i = [&](const char* name, long v) { out << name << ' ' << int(v) << '\n'; };
    i("gather", p.gather);
    i("gatherOffset", p.gatherOffset);
    i("gatherUseOffset", p.gatherUseOffset);
    i("gatherLonger", p.gatherLonger != nullptr);
    f("gatherLongerTime", p.gatherLongerTime);
    i("aftertoucher", p.aftertoucher != nullptr);
    i("shapeLetter", p.shapeLetter);
    i("shapeLength", p.shapeLength);
    f("waveLength", p.waveLength);
    i("futureHit", p.futureHit);
    f("futureAttack", p.futureAttack);
    f("futureImmediateAttack", p.futureImmediateAttack);
    i("futureVelTempo", p.futureVelTempo);
    f("futureVelTempoFactor", p.futureVelTempoFactor);
    f("autoAttackRef", p.autoAttackRef);
    f("autoAttackTime", p.autoAttackTime);
    f("autoAttackLevel", p.autoAttackLevel);
    f("autoAttackLoss", p.autoAttackLoss);
    i("fadeLoop", p.fadeLoop);
    i("fadeLoopCount", p.fadeLoopCount);
    i("fadeLoopLength", p.fadeLoopLength);
    for (float e : p.envelope)
        f("envelope", e);
    f("pVolumeSet", p.pVolumeSet);
    f("pitchRatio", p.pitchRatio());
    i("alternative", p.alternative != nullptr);
    i("alternativeFlag", p.alternativeFlag);
    i("substitute", p.substitute != nullptr);
    i("sustainPad", p.sustainPad != nullptr);
    f("sustainTime", p.sustainTime);
    f("sustainLoss", p.sustainLoss);
    i("quantize", p.quantize);
    i("gate", p.gate);
    f("polyTime", p.polyTime);
    f("reviveTime", p.reviveTime);
    f("reviveOffset", p.reviveOffset);
    i("phaseSyncOn", p.phaseSyncOn);
    f("phaseSyncLimit", p.phaseSyncLimit);
    i("noSound", p.noSound);
    i("dummy", p.dummy);
    i("velVolDown", p.velVolDown);
    i("solo", p.solo);
    return text;
}

// What every writer of the pad writes, one section each.
std::string writtenBy(const Pad& pad)
{
    using Writer = void (Pad::*)(TextStream&) const;
    const std::pair<const char*, Writer> writers[] = {
        {"envelope", &Pad::writeEnvelopeGroup},
        {"humanize", &Pad::writeHumanizeGroup},
        {"default humanize", &Pad::writeDefaultHumanizeGroup},
        {"soft velocity", &Pad::writeSoftVelocityGroup},
        {"articulation volume", &Pad::writeArticulationVolumeGroup},
        {"max polyphony", &Pad::writeMaxPolyphonyGroup},
        {"pitch", &Pad::writePitchGroup},
        {"gather", &Pad::writeGatherGroup},
        {"adjustable", &Pad::writeAdjustable},
    };
    std::string text;
    TextStream out(text);
    for (const auto& [name, writer] : writers) {
        out << "-- " << name << '\n';
        (pad.*writer)(out);
    }
    return text;
}

// The pad configuration with every keyword in the last pad's block (its pad
// references find the pads read before it); the other pads keep their
// defaults.
std::string withRideSettings(std::string config)
{
    const size_t at = config.find('\n', config.find("name \"Ride\""));
    if (at != std::string::npos)
        config.insert(at + 1, kRideSettings);
    return config;
}

std::string allOf(KitRig& rig, const Pad& ride, const Pad& kick)
{
    std::string text;
    TextStream out(text);
    rig.sampler.pads().writeAllSettings(out, 3);
    return text + "-- fields of Ride\n" + fieldsOf(ride) + "-- fields of Kick\n" + fieldsOf(kick) +
           "-- writers of Ride\n" + writtenBy(ride) + "-- writers of Kick\n" + writtenBy(kick);
}

TEST(PadSettingsFile, ReadWriteResetAndCopyGiveTheRecordedTexts)
{
    const testkit::KitSpec spec = settingsKit();
    const std::string config = padConfigFor(spec);
    const std::string rideConfig = withRideSettings(config);
    ASSERT_NE(rideConfig, config);

    using Step = std::function<void(KitRig&)>;
    const std::pair<const char*, Step> steps[] = {
        {"as read", [](KitRig&) {}},
        {"resetSettings", [](KitRig& r) { r.pad("Ride")->resetSettings(); }},
        {"resetAdjustable", [](KitRig& r) { r.pad("Ride")->resetAdjustable(); }},
        {"resetEnvelopeGroup", [](KitRig& r) { r.pad("Ride")->resetEnvelopeGroup(); }},
        {"resetHumanizeGroup", [](KitRig& r) { r.pad("Ride")->resetHumanizeGroup(); }},
        {"resetDefaultHumanizeGroup", [](KitRig& r) { r.pad("Ride")->resetDefaultHumanizeGroup(); }},
        {"resetSoftVelocityGroup", [](KitRig& r) { r.pad("Ride")->resetSoftVelocityGroup(); }},
        {"resetArticulationVolumeGroup", [](KitRig& r) { r.pad("Ride")->resetArticulationVolumeGroup(); }},
        {"resetMaxPolyphonyGroup", [](KitRig& r) { r.pad("Ride")->resetMaxPolyphonyGroup(); }},
        {"resetPitchGroup", [](KitRig& r) { r.pad("Ride")->resetPitchGroup(); }},
        {"resetGatherGroup", [](KitRig& r) { r.pad("Ride")->resetGatherGroup(); }},
        {"Kick copySettingsFrom Ride", [](KitRig& r) { r.pad("Kick")->copySettingsFrom(*r.pad("Ride")); }},
        {"Kick copyAdjustableFrom Ride", [](KitRig& r) { r.pad("Kick")->copyAdjustableFrom(*r.pad("Ride")); }},
        {"Kick copyEnvelopeFrom Ride", [](KitRig& r) { r.pad("Kick")->copyEnvelopeFrom(*r.pad("Ride")); }},
        {"Kick copyNamedFrom Ride", [](KitRig& r) { r.pad("Kick")->copyNamedFrom(*r.pad("Ride")); }},
    };
    std::string actual;
    for (const auto& [name, step] : steps) {
        LogCapture log;
        KitRig rig(spec, rideConfig);
        ASSERT_TRUE(rig.pad("Crash") && rig.pad("Kick") && rig.pad("Ride")) << log.errorText();
        const Pad& ride = *rig.pad("Ride");
        const Pad& kick = *rig.pad("Kick");   // copyNamedFrom renames it
        step(rig);
        actual += std::string("==== ") + name + '\n' + allOf(rig, ride, kick);
    }
    // What was written reads back to the same text.
    {
        KitRig rig(spec, rideConfig);
        std::string written;
        TextStream out(written);
        rig.sampler.pads().writeAllSettings(out, 3);
        KitRig again(spec, config);
        ConfigFile back(written, "settings");
        ReaderContext ctx(back);
        LogCapture log;
        again.sampler.pads().readBlock(ctx);
        std::string rewritten;
        TextStream out2(rewritten);
        again.sampler.pads().writeAllSettings(out2, 3);
        actual += "==== read back\n" + rewritten;
    }

    const std::string fixture = testsupport::sourceDir() + "/tests/Common/sampler/data/pad_settings_written.txt";
    std::ifstream in(fixture, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() != actual) {
        std::ofstream("pad_settings_written.actual.txt", std::ios::binary) << actual;
        ADD_FAILURE() << "differs from " << fixture << "; what was written is in pad_settings_written.actual.txt";
    }
}

// One settings group through the pad holder, as the presets of one kind and
// the libraries' default humanizing store it: a pad block for each pad whose
// group is not at its defaults. Read with the group, a pad the text names
// returns to the group's defaults before its lines and the pads it leaves
// out return to them too; read without one, only the lines change.
TEST(PadSettingsFile, TheHolderMovesOneGroupAsPadBlocks)
{
    using Writer = void (Pad::*)(TextStream&) const;
    const std::pair<PadSettingsGroup, Writer> groups[] = {
        {PadSettingsGroup::kEnvelope, &Pad::writeEnvelopeGroup},
        {PadSettingsGroup::kHumanize, &Pad::writeHumanizeGroup},
        {PadSettingsGroup::kDefaultHumanize, &Pad::writeDefaultHumanizeGroup},
        {PadSettingsGroup::kSoftVelocity, &Pad::writeSoftVelocityGroup},
        {PadSettingsGroup::kArticulationVolume, &Pad::writeArticulationVolumeGroup},
        {PadSettingsGroup::kMaxPolyphony, &Pad::writeMaxPolyphonyGroup},
        {PadSettingsGroup::kPitch, &Pad::writePitchGroup},
    };
    const testkit::KitSpec spec = settingsKit();
    const std::string rideConfig = withRideSettings(padConfigFor(spec));
    for (const auto& [group, writer] : groups) {
        SCOPED_TRACE(int(group));
        KitRig rig(spec, rideConfig);
        PadHolder& holder = rig.sampler.pads();
        LogCapture log;
        auto groupOf = [&, writer = writer](const std::string& name) {
            std::string text;
            TextStream out(text);
            (rig.pad(name)->*writer)(out);
            return text;
        };
        auto read = [&](const std::string& text, std::optional<PadSettingsGroup> with) {
            ConfigFile file(text, "group");
            ReaderContext ctx(file);
            EXPECT_NE(holder.readChunk(ctx, false, with), 0);
        };
        const std::string names[] = {"Crash", "Kick", "Ride"};
        std::map<std::string, std::string> before;
        for (const std::string& name : names)
            before[name] = groupOf(name);
        ASSERT_NE(before["Ride"], before["Kick"]);

        std::string written, expected;
        TextStream out(written);
        holder.writePadSettings(out, false, group);
        for (const std::string& name : names)
            if (!before[name].empty())
                expected += "pad \"" + name + "\" {\n" + before[name] + "}\n";
        EXPECT_EQ(written, expected);

        // Kick named with no lines: every pad at the group's defaults.
        read("pad \"Kick\" {\n}\n", group);
        const std::string defaults = groupOf("Kick");
        for (const std::string& name : names)
            EXPECT_EQ(groupOf(name), defaults) << name;
        EXPECT_NE(defaults, before["Ride"]);
        // The written text brings every pad's group back.
        read(written, group);
        for (const std::string& name : names)
            EXPECT_EQ(groupOf(name), before[name]) << name;
        // Without a group nothing but the lines changes.
        read("pad \"Kick\" {\n}\n", std::nullopt);
        for (const std::string& name : names)
            EXPECT_EQ(groupOf(name), before[name]) << name;
        EXPECT_EQ(log.errorText(), "");
    }
}

// The shape window: an optional letter (its harmonic), then a word and the
// length in samples, or "k" and a note whose period is the length.
TEST(PadSettingsFile, TheShapeWindowTakesTheLengthAfterTheWordThatFollowsTheLetter)
{
    const testkit::KitSpec spec = settingsKit();
    struct Case
    {
        const char* line;
        int32_t letter;
        int32_t length;
    };
    const Case cases[] = {
        {" shapesensitive C 5 100\n", 2, 100},
        {" shapesensitive p x 48\n", 'p' - 'A', 48},
        {" shapesensitive 7 80\n", 0, 80},   // no letter: the first word stands before the length
        {" shapesensitive C 100\n", 2, 0},   // the number after the letter is that word
    };
    for (const Case& c : cases) {
        std::string config = padConfigFor(spec);
        config.insert(config.find('\n', config.find("name \"Ride\"")) + 1, c.line);
        LogCapture log;
        KitRig rig(spec, config);
        ASSERT_NE(rig.pad("Ride"), nullptr) << c.line << log.errorText();
        EXPECT_EQ(rig.pad("Ride")->shapeLetter, c.letter) << c.line;
        EXPECT_EQ(rig.pad("Ride")->shapeLength, c.length) << c.line;
    }
}

// A pad given new sample files knows their lengths and levels when the call
// returns: nothing waits for a load pass to find out.
TEST(PadSettingsFile, NewSampleFilesAreMeasuredInTheCall)
{
    const testkit::KitSpec spec = settingsKit();
    KitRig rig(spec, padConfigFor(spec));
    Pad* ride = rig.pad("Ride");
    ASSERT_NE(ride, nullptr);
    const std::string crash = rig.pad("Crash")->samplePattern();
    ASSERT_NE(crash, ride->samplePattern());
    ASSERT_GT(ride->loadSampleFiles(&crash, false), 0);
    EXPECT_FALSE(ride->statisticsPending());
    EXPECT_EQ(ride->matrix().cell(0, 0).frameCount(), int32_t(spec.frames));
    EXPECT_NE(ride->matrix().rows[0].rowStatistics(), nullptr);
}

// The table's defaults are what a new pad holds, and what a reset of its
// groups brings back: a default that differs would be written into every
// kit and preset saved.
TEST(PadSettingsFile, TheTableDefaultsAreANewPadsFields)
{
    const testkit::KitSpec spec = settingsKit();
    KitRig rig(spec, padConfigFor(spec));
    Pad fresh(rig.sampler.micSet(), nullptr, nullptr, nullptr);
    std::set<std::string> keywords;
    for (const PadSetting& setting : padSettings()) {
        EXPECT_TRUE(keywords.insert(setting.keyword).second) << setting.keyword << " twice";
        EXPECT_EQ(setting.valueOf(fresh), setting.defaultValue) << setting.keyword;
        EXPECT_LE(setting.minimum, setting.defaultValue) << setting.keyword;
        EXPECT_GE(setting.maximum, setting.defaultValue) << setting.keyword;
        EXPECT_EQ(findPadSetting(setting.keyword), &setting);
        EXPECT_NE(setting.unit, nullptr) << setting.keyword;
    }
    EXPECT_EQ(findPadSetting("velrange"), nullptr);  // several values: its own code
}

}  // namespace

// A load pitch is scaled by the library's rate over the engine's when it is
// read; what a pad writes is the ratio it was given, so a state saved and
// reopened while the engine runs at another rate keeps its pitch.
TEST(PadSettingsFile, ALoadPitchReadAtAnotherRateWritesTheRatioItWasGiven)
{
    KitRig rig(settingsKit(), padConfigFor(settingsKit()));
    rig.sampler.micSet().setLibraryRate(44100.0f);
    rig.sampler.micSet().setSampleRate(48000);
    Pad& kick = *rig.pad("Kick");
    std::string text = "loadpitch 1.5\n";
    for (int round = 0; round < 3; ++round) {
        ConfigFile file(text, "pitch group");
        ASSERT_NE(kick.readText(file), 0);
        EXPECT_NEAR(kick.loadPitch, 1.5 * 44100.0 / 48000.0, 1e-6) << "round " << round;
        std::string written;
        TextStream out(written);
        kick.writePitchGroup(out);
        EXPECT_NE(written.find("loadpitch 1.5\n"), std::string::npos) << written;
        text = written;
    }
}

