// The default kit as a user gets it: built from hydrogen-data's recordings,
// selected by the instrument, every mapped key played at velocities 30, 80
// and 127. Each hit starts exactly on its frame (behind the reported
// latency) with one of the drum's recordings, as scipy finds it in the
// microphone channels, and sounds on the microphone that recorded the drum
// and on no other.
#include "tools/defaultkit/DefaultKit.h"
#include "tests/Common/plugin/FakeHost.h"
#include "kit/KitPieceProvider.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "mixer/MixPresets.h"
#include "mixer/Mixer.h"
#include "sampledata/MicChannel.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "plugin/PresetParamUser.h"
#include "foundation/Registry.h"
#include "tests/support/TestSupport.h"
#include "tools/testhost/WavWriter.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

constexpr int32_t kBlock = 256;   // a multiple of 16: engine blocks meet host blocks
constexpr int32_t kSpacing = 22050;

// Every microphone channel and the stereo output, frame by frame.
class KitInstrument : public Zod2Idiz
{
public:
    KitInstrument() : Zod2Idiz(&FakeHost::callback)
    {
        setRunAtOnce(true);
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
        mics.assign(size_t(micSet().getMicCount()), {});
    }
    void send(int status, int data1, int data2, int offset)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = offset;
        e.midiData[0] = char(status);
        e.midiData[1] = char(data1);
        e.midiData[2] = char(data2);
        VstEventsArray<1> list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&e);
        processEvents(list.list());
    }
    void block()
    {
        processReplacing(nullptr, pointers, kBlock);
        out.insert(out.end(), buffers[0].begin(), buffers[0].end());
        third.insert(third.end(), buffers[2].begin(), buffers[2].end());
        for (size_t m = 0; m < mics.size(); ++m) {
            const Mic* mic = MicAdapter::micOf(micSet().mic(int(m)));
            mics[m].insert(mics[m].end(), mic->data, mic->data + kBlock);
        }
    }
    int64_t frame() const { return int64_t(out.size()); }

    std::vector<float> out, third;   // outputs 1 and 3
    std::vector<std::vector<float>> mics;
    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

struct Hit
{
    int key, velocity, mic;
    int64_t frame;
    std::string files;
};

// The default kit built into a folder of its own, which the instrument's
// settings name as its sound library folder while the test runs.
class DefaultKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(defaultkit::kHydrogenKitFolder))
            GTEST_SKIP() << "hydrogen-data is not installed";
        ASSERT_TRUE(defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, root.path(), &error)) << error;
        ASSERT_TRUE(registryWrite(1, "SourcePath", root.path().c_str()));
        ASSERT_TRUE(registryWrite(1, "AllowUnsignedLibraries", "1"));
    }
    void TearDown() override
    {
        registryWrite(1, "SourcePath", nullptr);
        registryWrite(1, "AllowUnsignedLibraries", nullptr);
    }

    TempDir root;
    std::string error;
};

}  // namespace

TEST_F(DefaultKit, EveryMappedKeySoundsItsRecordingOnItsFrameAndOnItsMicrophone)
{

    FakeHost host;
    KitInstrument instrument;
    instrument.start();
    ASSERT_EQ(instrument.mics.size(), defaultkit::microphones().size());
    const int32_t latency = instrument.hostLatency();
    EXPECT_EQ(instrument.getAeffect()->initialDelay, latency);

    // The microphone channel of each microphone name.
    std::map<std::string, int> micIndex;
    for (size_t m = 0; m < instrument.mics.size(); ++m)
        micIndex[instrument.micSet().mic(int(m))->getName()] = int(m);

    std::vector<Hit> hits;
    for (const defaultkit::Articulation& a : defaultkit::mappingTable()) {
        std::string files;
        for (const char* file : a.files)
            if (file != nullptr)
                files += (files.empty() ? "" : ",") + std::string(defaultkit::kHydrogenKitFolder) + "/" + file;
        for (int key : a.keys)
            for (int velocity : {30, 80, 127})
                if (key != 0)
                    hits.push_back({key, velocity, micIndex.at(a.mic), 0, files});
    }
    ASSERT_EQ(hits.size(), size_t(22 * 3));   // the 22 General MIDI keys of the kit

    // One hit every half second, each at another offset inside its block;
    // everything still sounding is silenced 0.1 s before the next.
    int64_t next = 3000;
    for (size_t i = 0; i < hits.size(); ++i) {
        hits[i].frame = next + int64_t(i * 37) % kBlock;
        next += kSpacing;
    }
    size_t at = 0;
    const int64_t total = next + kSpacing;
    while (instrument.frame() < total) {
        const int64_t start = instrument.frame();
        if (at < hits.size() && hits[at].frame - 4410 >= start && hits[at].frame - 4410 < start + kBlock)
            instrument.send(0xB9, 120, 0, int(hits[at].frame - 4410 - start));
        if (at < hits.size() && hits[at].frame < start + kBlock) {
            instrument.send(0x99, hits[at].key, hits[at].velocity, int(hits[at].frame - start));
            ++at;
        }
        instrument.block();
    }

    TempDir work;
    ASSERT_TRUE(testhost::writeWavFile(work.file("mics.wav"), instrument.mics, 44100.0, error)) << error;
    std::string list;
    for (const Hit& h : hits)
        list += std::to_string(h.frame + latency) + " " + std::to_string(h.mic) + " " + h.files + "\n";
    testsupport::writeFile(work.file("hits.txt"), list);
    const auto run = testsupport::runCommand(std::string(testsupport::kPython) + " " + MAROVIA_TEST_DATA_DIR +
                                             "/match_hits.py " + work.file("mics.wav") + " " + work.file("hits.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(run.output);
    for (const Hit& h : hits) {
        size_t index;
        std::string file;
        int lag;
        double residual, own, other;
        ASSERT_TRUE(lines >> index >> file >> lag >> residual >> own >> other) << run.output;
        const std::string what = "key " + std::to_string(h.key) + " velocity " + std::to_string(h.velocity);
        EXPECT_EQ(lag, 0) << what << " (" << file << ")";
        EXPECT_LT(residual, 1e-3) << what << " (" << file << ")";
        EXPECT_GT(own, 1e-3) << what;
        EXPECT_EQ(other, 0.0) << what;
    }
    float peak = 0.0f;
    for (float v : instrument.out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
}

// The kit brings its own kit-piece layout: the library's name finds it among
// the built-in ones, every key it names is a key of the kit (so the editor's
// check accepts the kit), and every key of the kit is named.
TEST_F(DefaultKit, ItsKitPieceLayoutNamesExactlyTheKeysItPlays)
{

    KitPieceProvider provider;
    ASSERT_TRUE(provider.readVendorList("kitpieces"));
    const std::string kit = root.path() + "/" + defaultkit::kLibraryId;
    ASSERT_TRUE(provider.addVendorFromConfig("instrumentgroups", kit));
    const PieceVendor* vendor = provider.findVendor(defaultkit::kLibraryId);
    ASSERT_NE(vendor, nullptr);
    EXPECT_NE(provider.findVendor("GM Extended"), nullptr);   // the built-in layouts stay

    std::set<int> played;
    for (const defaultkit::Articulation& a : defaultkit::mappingTable())
        for (int key : a.keys)
            if (key != 0)
                played.insert(key);
    std::set<int> named;
    std::function<void(const PieceParser&)> collect = [&](const PieceParser& piece) {
        for (int note : piece.notes())
            if (note > 0)
                named.insert(note);
        for (size_t i = 0; i < piece.childCount(); ++i)
            collect(*piece.child(i));
    };
    for (size_t i = 0; i < vendor->pieceCount(); ++i)
        collect(*vendor->getPiece(int64_t(i)));
    EXPECT_EQ(named, played);
}

// The mixer page's row of the host's ten controls shows them in named
// panels: every control lies in exactly one valid group, the groups in the
// controls' order.
TEST_F(DefaultKit, ItsTenControlsSitInNamedGroups)
{

    FakeHost host;
    KitInstrument instrument;
    instrument.start();
    std::vector<std::string> owner(10);
    int next = 0;
    for (int g = 0; g < PresetParamUser::kGroupCount; ++g) {
        const PresetParamUser::PPGroup& group = instrument.presetKnobs().group(g);
        if (!group.valid())
            continue;
        EXPECT_TRUE(instrument.presetKnobs().groupIsValid(g)) << g;
        EXPECT_FALSE(group.name.empty()) << g;
        EXPECT_EQ(group.rangeLow, next) << g;
        for (int k = group.rangeLow; k <= group.rangeHigh && k < 10; ++k)
            owner[size_t(k)] = group.name;
        next = group.rangeHigh + 1;
    }
    EXPECT_EQ(owner, (std::vector<std::string>{"Levels", "Levels", "Levels", "Levels", "Levels", "Levels", "Tuning",
                                               "Tuning", "Tuning", "Master"}));
}

// The default kit plays with the dynamics Hydrogen gives the same recordings
// (each recording's own level times the velocity): a hit's level rises with
// every step of velocity, from 25 to 36 dB below a full hit at velocity 10,
// and stays within 4 dB of Hydrogen's at every velocity. Levels as scipy
// reads them from the render and from Hydrogen's kit description.
TEST_F(DefaultKit, TheLevelFollowsTheVelocityAsHydrogenPlaysTheSameRecordings)
{
    FakeHost host;
    KitInstrument instrument;
    instrument.start();
    const int32_t latency = instrument.hostLatency();

    const std::vector<std::pair<int, std::string>> drums = {{36, "Kick"}, {38, "Snare"}, {42, "Hat Closed"}};
    const int velocities[] = {10, 30, 50, 70, 90, 110, 127};
    struct Played
    {
        int64_t frame;
        int key, velocity;
        std::string name;
    };
    std::vector<Played> played;
    int64_t next = 3000;
    for (const auto& [key, name] : drums)
        for (int velocity : velocities) {
            played.push_back({next, key, velocity, name});
            next += kSpacing;
        }
    size_t at = 0;
    while (instrument.frame() < next + kSpacing) {
        const int64_t start = instrument.frame();
        if (at < played.size() && played[at].frame - 4410 >= start && played[at].frame - 4410 < start + kBlock)
            instrument.send(0xB9, 120, 0, int(played[at].frame - 4410 - start));
        if (at < played.size() && played[at].frame < start + kBlock) {
            instrument.send(0x99, played[at].key, played[at].velocity, int(played[at].frame - start));
            ++at;
        }
        instrument.block();
    }
    TempDir work;
    ASSERT_TRUE(testhost::writeWavFile(work.file("out.wav"), {instrument.out, instrument.out}, 44100.0, error)) << error;
    // A blank of an instrument's name travels as an underscore.
    std::string lines;
    for (const Played& p : played) {
        std::string name = p.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        lines += std::to_string(p.frame + latency) + " " + name + " " + std::to_string(p.velocity) + "\n";
    }
    testsupport::writeFile(work.file("hits.txt"), lines);
    const auto run = testsupport::runCommand(std::string(testsupport::kPython) + " " + MAROVIA_TEST_DATA_DIR +
                                             "/velocity_levels.py " + work.file("out.wav") + " " + work.file("hits.txt") +
                                             " " + std::string(defaultkit::kHydrogenKitFolder) + "/drumkit.xml");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream in(run.output);
    std::map<std::string, std::vector<double>> ours;
    for (size_t i = 0; i < played.size(); ++i) {
        std::string name;
        int velocity;
        double level, hydrogen;
        ASSERT_TRUE(in >> name >> velocity >> level >> hydrogen) << run.output;
        EXPECT_NEAR(level, hydrogen, 4.0) << name << " at velocity " << velocity << "\n" << run.output;
        ours[name].push_back(level);
    }
    for (const auto& [name, levels] : ours) {
        for (size_t i = 1; i < levels.size(); ++i)
            EXPECT_LT(levels[i - 1], levels[i]) << name << ": louder with every step of velocity\n" << run.output;
        EXPECT_LT(levels.front(), -25.0) << name << "\n" << run.output;
        EXPECT_GT(levels.front(), -36.0) << name << "\n" << run.output;
    }
}

// The kit's mixes are the mixer's built-in presets, after the mix the kit
// loads with. Two bars of rock groove at 120 BPM end on a snare and kick
// hit, rendered under each mix; sox measures the renders. "Studio" adds a
// short room behind the drums (its tail lies well above the dry kit's but
// has died away 1.5 s later), "Room" a longer and louder one; no mix clips.
TEST_F(DefaultKit, ItsMixPresetsAreTheMixersOwnAndEachSoundsAsItsName)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    FakeHost host;
    KitInstrument instrument;
    instrument.start();
    MixPresets& mixes = instrument.getMixer().presets;
    std::vector<std::string> names;
    for (int i = 0; i < mixes.size(); ++i)
        names.push_back(mixes.at(i)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "Dry", "Studio", "Room"}));
    EXPECT_EQ(mixes.builtInCount, 4);
    // "Dry" is the mix the kit loads with, as the mixer writes it.
    EXPECT_EQ(mixes.presetText(mixes.findIndex("Dry")), instrument.getMixer().stateText());

    constexpr int64_t kEighth = 11025;   // frames at 120 BPM
    constexpr int64_t kStart = 22050;
    constexpr int64_t kTail = 3 * 44100;
    // Kick on 1 and 3, snare on 2 and 4, closed hi-hat on every eighth; the
    // last hit (snare and kick together) on the third bar's downbeat.
    std::vector<std::pair<int64_t, int>> groove;
    for (int e = 0; e < 16; ++e) {
        const int64_t at = kStart + e * kEighth;
        groove.push_back({at, 42});
        if (e % 4 == 0)
            groove.push_back({at, 36});
        if (e % 4 == 2)
            groove.push_back({at, 38});
    }
    const int64_t last = kStart + 16 * kEighth;
    groove.push_back({last, 36});
    groove.push_back({last, 38});
    const int64_t end = last + kTail;

    struct Figures
    {
        double peakDb, grooveRmsDb, tailDb, lateDb;
    };
    std::map<std::string, Figures> figures;
    TempDir work;
    for (const std::string mix : {"Dry", "Studio", "Room"}) {
        SCOPED_TRACE(mix);
        const int index = mixes.findIndex(mix);
        ASSERT_GE(index, 0);
        // As the mixer page loads a mix: processing held, the routing rebuilt.
        ASSERT_TRUE(instrument.suspendProcessing());
        ASSERT_TRUE(instrument.getMixer().applyPreset(index));
        instrument.rebuildWhenInactive();
        instrument.resumeProcessing();
        instrument.out.clear();
        size_t next = 0;
        while (instrument.frame() < end) {
            const int64_t start = instrument.frame();
            for (; next < groove.size() && groove[next].first < start + kBlock; ++next)
                instrument.send(0x99, groove[next].second, 110, int(groove[next].first - start));
            instrument.block();
        }
        const int64_t latency = instrument.hostLatency();
        const std::string wav = work.file(mix + ".wav");
        ASSERT_TRUE(testhost::writeWavFile(wav, {instrument.out}, 44100.0, error)) << error;
        const int64_t hit = last + latency;
        figures[mix] = {testsupport::decibels(testsupport::soxFigure(wav, 0, end, "Maximum amplitude")),
                        testsupport::decibels(testsupport::soxFigure(wav, kStart + latency, 16 * kEighth, "RMS     amplitude")),
                        testsupport::decibels(testsupport::soxFigure(wav, hit + 22050, 22050, "RMS     amplitude")),
                        testsupport::decibels(testsupport::soxFigure(wav, hit + 2 * 44100, 22050, "RMS     amplitude"))};
        const Figures& f = figures[mix];
        std::printf("%-7s peak %.1f dBFS, groove RMS %.1f dB, tail 0.5-1 s %.1f dB, 2-2.5 s %.1f dB\n", mix.c_str(),
                    f.peakDb, f.grooveRmsDb, f.tailDb, f.lateDb);
        EXPECT_LT(f.peakDb, -0.5);
    }
    const Figures& dry = figures["Dry"];
    const Figures& studio = figures["Studio"];
    const Figures& room = figures["Room"];
    // The compressors hold the kick's and snare's peaks.
    EXPECT_LT(studio.peakDb, dry.peakDb - 1.0);
    EXPECT_GT(studio.tailDb, dry.tailDb + 6.0);
    EXPECT_GT(room.tailDb, studio.tailDb + 3.0);
    // The reverb sits behind the kit: the groove's level moves by little.
    EXPECT_NEAR(studio.grooveRmsDb, dry.grooveRmsDb, 3.0);
    EXPECT_LT(studio.lateDb, studio.tailDb - 20.0);
}

namespace {

// One snare hit rendered from a quiet start: sox's peak of the hit and the
// RMS of its tail 0.5-1 s after it on outputs 1/2, and the peak on outputs 3/4,
// in dB.
struct HitFigures
{
    double peakDb, tailDb, thirdPeakDb;
};

HitFigures playSnareHit(KitInstrument& instrument, const TempDir& work)
{
    for (int b = 0; b < 8; ++b)   // whatever rang before has died away
        instrument.block();
    instrument.out.clear();
    instrument.third.clear();
    constexpr int64_t kAt = 4 * kBlock;
    while (instrument.frame() < kAt)
        instrument.block();
    instrument.send(0x99, 38, 110, 0);
    while (instrument.frame() < kAt + 2 * 44100)
        instrument.block();
    std::string error;
    const std::string main = work.file("main.wav");
    const std::string third = work.file("third.wav");
    EXPECT_TRUE(testhost::writeWavFile(main, {instrument.out}, 44100.0, error)) << error;
    EXPECT_TRUE(testhost::writeWavFile(third, {instrument.third}, 44100.0, error)) << error;
    const int64_t hit = kAt + instrument.hostLatency();
    const int64_t all = instrument.frame();
    return {testsupport::decibels(testsupport::soxFigure(main, 0, all, "Maximum amplitude")),
            testsupport::decibels(testsupport::soxFigure(main, hit + 22050, 22050, "RMS     amplitude")),
            testsupport::decibels(testsupport::soxFigure(third, 0, all, "Maximum amplitude"))};
}

// The mix menu's load: held, read, the routing rebuilt in place, resumed.
void loadAsMixMenu(KitInstrument& instrument, MixPresetUser& holder, int index)
{
    ASSERT_TRUE(instrument.waitForAudioBlock());
    ASSERT_TRUE(instrument.suspendProcessing());
    EXPECT_TRUE(holder.applyPreset(index));
    instrument.rebuildWhenInactive();
    instrument.resumeProcessing();
}

void routeSnare(KitInstrument& instrument, int pair)
{
    Mic* snare = instrument.getMixer().findMic("Snare");
    ASSERT_NE(snare, nullptr);
    ASSERT_TRUE(instrument.suspendProcessing());
    snare->setRoute(pair);
    instrument.rebuildWhenInactive();
    instrument.resumeProcessing();
}

}  // namespace

// Every way a mix reaches an instrument that is processing: the builder's
// mix and combined menus, the state a host restores, a user preset from the
// editor or by bank select and program change. Each starts from "Dry" with
// the snare on outputs 1/2. A mix must sound "Studio" at the next hit (the
// hit as loud, the room behind it heard); a user preset, which leaves the
// effects alone, must put the snare on the outputs 3/4 it was saved with
// ("Preset Sets Routing" on), not leave it on the old route or silent.
TEST_F(DefaultKit, AMixReachingARunningInstrumentSoundsAtOnceWhicheverWayItCame)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    FakeHost host;
    KitInstrument instrument;
    instrument.start();
    instrument.hostOptions().userPresetRoutes = 1;
    Mixer& mixer = instrument.getMixer();
    const int dry = mixer.presets.findIndex("Dry");
    const int studio = mixer.presets.findIndex("Studio");
    ASSERT_GE(dry, 0);
    ASSERT_GE(studio, 0);
    TempDir work;

    // "Studio" kept as a combined preset and a saved state; a user preset
    // with the snare on outputs 3/4.
    loadAsMixMenu(instrument, mixer, studio);
    const HitFigures wanted = playSnareHit(instrument, work);
    const int combined = instrument.presets().combinedPresets.storeCurrent("Studio kit");
    void* data = nullptr;
    const int32_t size = instrument.getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::string state(static_cast<const char*>(data), size_t(size));
    loadAsMixMenu(instrument, mixer, dry);
    routeSnare(instrument, 1);
    const int user = instrument.userPresetHolder().storeCurrent("Snare on 3/4");
    routeSnare(instrument, 0);
    const HitFigures plain = playSnareHit(instrument, work);
    ASSERT_GT(wanted.tailDb, plain.tailDb + 6.0) << "the Studio mix has no room to hear";
    ASSERT_LT(plain.thirdPeakDb, -100.0);

    enum class Sound { kStudio, kSnareOnThird };
    struct Path
    {
        const char* name;
        Sound sound;
        std::function<void()> load;
    };
    const std::vector<Path> paths = {
        {"the builder's mix menu", Sound::kStudio, [&] { loadAsMixMenu(instrument, mixer, studio); }},
        {"the builder's combined menu", Sound::kStudio,
         [&] { loadAsMixMenu(instrument, instrument.presets().combinedPresets, combined); }},
        {"the state a host restores while processing", Sound::kStudio,
         [&] { ASSERT_EQ(instrument.setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false), 1); }},
        {"a user preset from the editor", Sound::kSnareOnThird,
         [&] { EXPECT_TRUE(instrument.loadUserPreset(user)); }},
        {"a user preset by bank select and program change", Sound::kSnareOnThird,
         [&] {
             // As a bank select and program change on the MIDI input ask.
             instrument.requestBank(instrument.libraryCount());
             instrument.fxIdle();
             instrument.requestProgram(user);
             instrument.fxIdle();
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        instrument.setUserPresetMode(false);
        loadAsMixMenu(instrument, mixer, dry);
        routeSnare(instrument, 0);
        for (int b = 0; b < 4; ++b)
            instrument.block();
        path.load();
        EXPECT_TRUE(instrument.isActive());
        const HitFigures got = playSnareHit(instrument, work);
        std::printf("%-48s 1/2: peak %.1f dBFS, tail %.1f dB; 3/4: peak %.1f dBFS\n", path.name, got.peakDb,
                    got.tailDb, got.thirdPeakDb);
        if (path.sound == Sound::kStudio) {
            EXPECT_NEAR(got.peakDb, wanted.peakDb, 1.0);
            EXPECT_NEAR(got.tailDb, wanted.tailDb, 1.5);
        } else {
            EXPECT_NEAR(got.thirdPeakDb, plain.peakDb, 1.0);
            EXPECT_LT(got.peakDb, -100.0);
        }
    }
}
