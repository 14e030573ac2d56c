// The instrument's pad operations on a loaded test kit: what a key shows on
// the editor (the pad's key, the velocity or "nothing sounds"), keys that
// reach no kit position, pads addressed by index and the articulation pads,
// the voice cut of the articulation positions, and the microphone
// configuration read through the instrument.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/sampler/KitRig.h"
#include "tests/Common/plugin/LogCapture.h"
#include "kit/Position.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace samplertest;
using Shown = std::pair<int32_t, int32_t>;

class PadNoteInstrument : public Zod2Idiz
{
public:
    PadNoteInstrument() : Zod2Idiz(&FakeHost::callback) {}
    void notifyPadHit(int32_t key, int32_t flag) override { shown.emplace_back(key, flag); }
    std::vector<Shown> shown;
};

// Takes every note and refuses it: a target that is no pad.
class RefusingTarget : public MidiTarget
{
public:
    const char* name() const override { return "probe"; }
    Pad* noteOn(int32_t, int32_t) override { return nullptr; }
    Pad* noteOff(int32_t) override { return nullptr; }
};

// Positions: 0 Kick; 1 Snare with the articulations Hit (samples), Ghost (no
// samples, takes notes) and Side (samples, no key); 2 Empty, whose pads have
// no samples (Ghost2 takes notes, Silent refuses them). "Loose" has samples
// and a key but belongs to no position.
const char* kSetup = R"(name "Test Kit"
padconfig "pads"
position "Kick" {
  drum "Kick 1" {
    pad "Hit" "Kick"
  }
}
position "Snare" {
  drum "Snare 1" {
    pad "Hit" "Snare"
    pad "Ghost" "Ghost"
    pad "Side" "Side"
  }
}
position "Empty" {
  drum "Empty 1" {
    pad "Hit" "Ghost2"
    pad "Rim" "Silent"
  }
}
)";

const char* kExtraPads = R"(pad {
 name "Ghost"
 filename "Nothing"
 key 45
 nosound
}
pad {
 name "Ghost2"
 filename "Nothing"
 key 46
 nosound
}
pad {
 name "Side"
 filename "Snare"
 usemic ALL
 closemic "Snare"
}
pad {
 name "Loose"
 filename "Kick"
 key 50
 usemic ALL
 closemic "Kick"
}
pad {
 name "Silent"
 filename "Nothing"
 key 47
}
alias "Snare" 40
)";

class PadNotes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testkit::KitSpec spec;
        spec.layers = 1;
        spec.takes = 1;
        ASSERT_TRUE(testkit::makeTestKit(dir.file("kit"), spec, &kit));
        testsupport::writeFile(kit.folder + "/uberconfig", kSetup);
        testsupport::writeFile(kit.folder + "/pads", padConfigFor(spec) + kExtraPads);

        InstrumentSetup& setup = instrument.kitSetup();
        setup.libraryFolder = kit.folder;
        setup.products = {LibraryProduct{"Test", spec.productFolder, {}}};
        ASSERT_TRUE(setup.readSetup());
        ASSERT_EQ(instrument.readMicConf(), 1);
        ASSERT_TRUE(setup.openPadConfig(0, instrument.pads()));
        instrument.connectAndDeduce();
        instrument.setKeyMap(instrument.pads().liveKeyMap());
        instrument.pads().cache = 0;
        instrument.pads().initLoad();
        instrument.pads().loadAll(true);
    }

    Pad* pad(const char* name) { return instrument.pads().findPadByName(name); }
    void on(int32_t key, int32_t velocity)
    {
        instrument.positionNoteOn(instrument.keyTarget(key), key, velocity, false);
    }
    void off(int32_t key) { instrument.positionNoteOff(instrument.keyTarget(key), key, 0, false); }
    std::string loggedLines()
    {
        instrument.audioLog().flush();
        return log.debugText();
    }

    LogCapture log;
    FakeHost host;
    testsupport::TempDir dir;
    testkit::Kit kit;
    PadNoteInstrument instrument;
};

TEST_F(PadNotes, TheMicrophoneConfigurationIsReadThroughTheInstrumentAndTheMixerTakesIt)
{
    EXPECT_EQ(instrument.micSet().createdMicCount(), 4);
    const std::string text = log.debugText();
    const size_t first = text.find("Grandelle::ReadMicConf\n");
    const size_t second = text.find("1Grandelle::ReadMicConf\n");
    const size_t third = text.find("G2randelle::ReadMicConf\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(second, third);

    // A library without a microphone configuration: nothing changes, 0.
    testsupport::TempDir empty;
    instrument.kitSetup().libraryFolder = empty.path();
    EXPECT_EQ(instrument.readMicConf(), 0);
    EXPECT_EQ(LogCapture::count(log.debugText(), "G2randelle::ReadMicConf\n"), 1);
}

TEST_F(PadNotes, AKeyShowsThePadsKeyWithTheVelocityOrThatNothingSounds)
{
    ASSERT_EQ(pad("Snare")->position, 1);
    on(37, 90);          // the snare on its own key
    on(40, 70);          // the snare through its alias: its own key is shown
    on(45, 60);          // a pad without samples beside articulations with samples
    on(46, 50);          // without samples in a position without any
    pad("Kick")->mute = 1;
    on(36, 40);          // muted
    pad("Kick")->mute = 0;
    const std::vector<Shown> expected{{37, 90}, {37, 70}, {45, 60}, {46, -2}, {36, -2}};
    EXPECT_EQ(instrument.shown, expected);
    EXPECT_EQ(instrument.lastKey, 36);

    // Keys from 128 up are shown as they come; off shows 0, or nothing for a
    // silenced pad.
    instrument.shown.clear();
    instrument.pads().liveKeyMap()[132] = pad("Snare");
    on(132, 33);
    off(37);
    pad("Kick")->mute = 1;
    off(36);
    const std::vector<Shown> offs{{132, 33}, {37, 0}};
    EXPECT_EQ(instrument.shown, offs);
}

TEST_F(PadNotes, KeysThatReachNoKitPositionAreLoggedUnlessAPadTookThem)
{
    RefusingTarget probe;
    instrument.pads().liveKeyMap()[60] = &probe;
    on(50, 100);         // a pad outside every position took it: nothing shown
    on(60, 100);
    off(60);
    const std::vector<Shown> expected{{-1, 1}, {-1, 0}};
    EXPECT_EQ(instrument.shown, expected);
    const std::string text = loggedLines();
    EXPECT_EQ(LogCapture::count(text, "Pad unconnected to position: probe\n"), 1);
    EXPECT_EQ(LogCapture::count(text, "Pad unconnected to position: probe  off\n"), 1);

    // A connected pad that refuses the note (no samples) shows (key, -2).
    instrument.shown.clear();
    on(47, 80);
    EXPECT_EQ(instrument.shown, (std::vector<Shown>{{47, -2}}));
    // Quiet calls play and show nothing.
    instrument.shown.clear();
    on(50, 0);
    instrument.positionNoteOn(instrument.keyTarget(37), 37, 80, true);
    EXPECT_TRUE(instrument.shown.empty());
    EXPECT_EQ(pad("Snare")->currentVelocity(), 80);
}

TEST_F(PadNotes, PadsByIndexAndTheArticulationPads)
{
    // In configuration order: Kick, Snare, Ghost, Ghost2, Side, Loose, Silent.
    ASSERT_EQ(instrument.pads().padCount(), 7);
    EXPECT_EQ(instrument.pads().padAt(0), pad("Kick"));
    EXPECT_EQ(instrument.pads().padAt(5), pad("Loose"));
    EXPECT_EQ(instrument.pads().padAt(6), pad("Silent"));
    EXPECT_TRUE(instrument.padNoteOn(1, 77, false));
    EXPECT_EQ(pad("Snare")->currentVelocity(), 77);
    EXPECT_EQ(instrument.lastKey, 1);
    EXPECT_TRUE(instrument.padNoteOff(1, 0, false));
    EXPECT_EQ(pad("Snare")->currentVelocity(), 0);
    EXPECT_FALSE(instrument.padNoteOn(7, 77, false));
    EXPECT_FALSE(instrument.padNoteOff(-1, 0, false));
    EXPECT_FALSE(instrument.padNoteOn(9, 77, true));
    EXPECT_EQ(instrument.shown, (std::vector<Shown>{{-1, 1}, {-1, 0}}));
    const std::string text = loggedLines();
    EXPECT_EQ(LogCapture::count(text, "No such pad: 7\n"), 1);
    EXPECT_EQ(LogCapture::count(text, "No such pad: -1  off\n"), 1);
    EXPECT_EQ(LogCapture::count(text, "No such pad: 9"), 0);

    // Articulation pads from position 0: pad 1 plays the first articulation
    // of the kick as it comes; pad 2's code 45 is articulation 2 of the snare
    // (Side) at velocity 16; an articulation beyond the position's plays nothing.
    instrument.articulationPadMode = 0;
    instrument.positionBase = 0;
    EXPECT_TRUE(instrument.padNoteOn(1, 100, false));
    EXPECT_EQ(pad("Kick")->currentVelocity(), 100);
    EXPECT_TRUE(instrument.padNoteOn(2, 45, false));
    EXPECT_EQ(pad("Side")->currentVelocity(), 16);
    EXPECT_EQ(pad("Snare")->currentVelocity(), 0);
    EXPECT_FALSE(instrument.padNoteOn(2, 3 * 21 + 20, false));
    EXPECT_FALSE(instrument.padNoteOn(3, 2 * 21 + 20, false));   // Empty has two articulations
    // Note-offs release the articulation played last.
    EXPECT_TRUE(instrument.padNoteOff(2, 0, false));
    EXPECT_EQ(pad("Side")->currentVelocity(), 0);
    EXPECT_GT(pad("Side")->soundingRow(), 0);

    // The song stopped in the standalone program: the voices of positions
    // base + 1 and base + 2 fade; the kick (base) rings on.
    instrument.cutArticulationVoices();
    EXPECT_EQ(pad("Side")->soundingRow(), 0);
    EXPECT_GT(pad("Kick")->soundingRow(), 0);
}

TEST_F(PadNotes, TheSetupStateStartsAfresh)
{
    InstrumentSetup& setup = instrument.kitSetup();
    setup.fresh = false;
    setup.changeCount = 3;
    setup.loadCount = 2;
    instrument.resetSetupState();
    EXPECT_TRUE(setup.fresh);
    EXPECT_EQ(setup.changeCount, 0);
    EXPECT_EQ(setup.loadCount, 0);
}

}  // namespace
