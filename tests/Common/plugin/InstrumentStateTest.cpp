// The instrument's state text, project files and presets with installed kit
// libraries: a state read into a fresh instrument writes the same text and
// plays the same samples; golden texts of both versions; texts that are cut
// short, name a library that is missing or hold unknown sections; presets of
// every kind with names holding blanks and quotes; the project file's bytes.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/LibraryFixture.h"
#include "tests/Common/plugin/LogCapture.h"

#include "foundation/ConfigFile.h"
#include "kit/InstrumentSetup.h"
#include "mixer/Mic.h"
#include "plugin/MixerReferences.h"
#include "sampler/Pad.h"
#include "sampler/PadHolder.h"
#include "kit/Position.h"
#include "foundation/Registry.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using libfixture::KitPad;
using libfixture::makeKitLibrary;
using libfixture::Setting;
using testsupport::TempDir;

namespace {

// The two kits differ just in their pads, so the mics found by name in one library exist under the
// same names in the other. 2205 frames are 50 ms at the 44100 Hz the instruments run at.
testkit::KitSpec stateKitSpec(std::vector<std::string> pads)
{
    testkit::KitSpec spec;
    spec.pads = std::move(pads);
    spec.layers = 2;
    spec.takes = 1;
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.frames = 2205;
    return spec;
}

// The pad list and the KitPad list below belong together: the first KitPad field repeats a name
// from the spec, the second is the position name the tests look up. The two can differ, as with
// pad "Tom1" and position "Tom 1". The last field is the MIDI key that kNotes plays.
const testkit::KitSpec kStateAlpha = stateKitSpec({"Kick", "Snare", "Tom1"});
const std::vector<KitPad> kStateAlphaPads{{"Kick", "Kick", "Hit", 36}, {"Snare", "Snare", "Hit", 38}, {"Tom1", "Tom 1", "Hit", 48}};
// Beta has no tom, but shares the Kick and Snare positions, their keys and the three mics with
// Alpha. Tests that carry a setting from one library to the other by name rely on that overlap.
const testkit::KitSpec kStateBeta = stateKitSpec({"Kick", "Snare"});
const std::vector<KitPad> kStateBetaPads{{"Kick", "Kick", "Hit", 36}, {"Snare", "Snare", "Hit", 38}};

// Puts two kit libraries into a temporary directory that lives as long as this object. The tests
// declare it before the instruments that use it, so C++ destroys those instruments first and the
// directory last. Alpha is the library an instrument plays after start(); Beta serves as the other
// choice.
struct StateInstallation
{
    TempDir root;
    StateInstallation()
    {
        const std::string a = makeKitLibrary(root.path(), "MVX2_Alpha", "Alpha", kStateAlpha, kStateAlphaPads, "A");
        // Alpha gets two sampler presets with nothing in them but the opening word. "Rock" is what
        // the program test selects, and "Raw Tweaks" is the name the version-0 text refers to.
        // Beta gets no such list.
        libfixture::putFile(a + "/samplerpresetconf", "\"Rock\" {\npreset\n}\n\"Raw Tweaks\" {\npreset\n}\n");
        // One stored preset gives a list of two in the instrument, because "Default" is put in
        // front: "Quiet Snare" is therefore index 1. The same holds for "Loud" in the mixer list
        // below.
        libfixture::putFile(a + "/compoundpresetconf",
                            "\"Quiet Snare\" {\nversion 4\nmixer {\n\"Snare\" {\nvolume 0.125\n}\n}\n}\n");
        libfixture::putFile(a + "/mixpresetconf", "\"Loud\" {\n\"Kick\" {\nvolume 2\n}\n}\n");
        makeKitLibrary(root.path(), "MVX2_Beta", "Beta", kStateBeta, kStateBetaPads, "B");
    }
};

// An instrument driven directly by the test in place of a host. It owns the output buffers, and
// pointers[k] points into buffers[k], so the buffers must not be resized after the constructor,
// and a member-wise copy would still point into the original's memory.
class StateInstrument : public Zod2Idiz
{
public:
    static constexpr int32_t kBlock = 256;

    StateInstrument() : Zod2Idiz(&FakeHost::callback)
    {
        setRunAtOnce(true);
        // Room for 32 output channels is handed to processReplacing, although render() reads back
        // just the first two.
        for (size_t k = 0; k < 32; ++k) {
            buffers[k].assign(size_t(kBlock), 0.0f);
            pointers[k] = buffers[k].data();
        }
    }
    // Follows the order of a VST host: sample rate and block size are set before resume() switches
    // processing on. The SourcePath setting must already be in place, since the tests expect a
    // library to be current as soon as this returns.
    void start()
    {
        open();
        setSampleRate(44100.0f);
        setBlockSize(kBlock);
        resume();
    }
    // Returns the state text without its closing zero. getChunk counts that zero in its size,
    // hence size - 1: a size of 1 is an empty text, and a size of 0 or less gives an empty string
    // without touching data. The bytes are copied at once, so the result does not depend on how
    // long the plug-in keeps its buffer.
    std::string chunk()
    {
        void* data = nullptr;
        const int32_t size = getChunk(&data, false);
        return size > 0 ? std::string(static_cast<const char*>(data), size_t(size - 1)) : std::string();
    }
    // Hands over text.size() bytes, so the closing zero that getChunk counts is not counted here.
    // The const_cast is there because the interface takes a pointer to non-const data.
    void putChunk(const std::string& text) { setChunk(const_cast<char*>(text.data()), int32_t(text.size()), false); }
    // The left and right main outputs of frames (interleaved), with notes on
    // MIDI channel 4 at their frames.
    std::vector<float> render(int32_t frames, const std::vector<std::pair<int32_t, int>>& notes)
    {
        // Whole blocks are rendered, so the result can be longer than asked for: 12000 frames take
        // 47 blocks of 256, which is 12032 frames or 24064 interleaved samples. Frame f is found
        // at 2 * f (left) and 2 * f + 1 (right).
        std::vector<float> out;
        for (int32_t done = 0; done < frames; done += kBlock) {
            // Clearing before each block keeps a channel that is not written from returning the
            // samples of the block before.
            for (auto& b : buffers)
                std::fill(b.begin(), b.end(), 0.0f);
            // Notes go in ahead of the block they fall into, with their frame counted from the
            // block's start. A note at frame 3000 belongs to the block beginning at 2816 and is
            // sent with a delta of 184.
            for (const auto& [frame, key] : notes)
                if (frame >= done && frame < done + kBlock)
                    note(key, 110, frame - done);
            processReplacing(nullptr, pointers, kBlock);
            for (size_t i = 0; i < size_t(kBlock); ++i) {
                out.push_back(buffers[0][i]);
                out.push_back(buffers[1][i]);
            }
        }
        return out;
    }
    // Sends a single note-on and no note-off. The list holds a pointer to the local event, so both
    // exist just for the duration of the processEvents call.
    void note(int key, int velocity, int32_t delta)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = delta;
        // 0x90 is note-on and the low four bits are the channel counted from 0, so 3 means channel
        // 4. This has to agree with the midiInChannel value that changeEverything stores, or the
        // notes would arrive on a channel other than the one set.
        e.midiData[0] = char(0x93);
        e.midiData[1] = char(key);
        e.midiData[2] = char(velocity);
        VstEventsArray<1> list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&e);
        processEvents(list.list());
    }
    int32_t positionNamed(const std::string& name) { return kitSetup().positions().findIndexByName(name); }
    Mic* mic(const std::string& name) { return micChannels().findMic(name); }
    // Gives an empty string when no library is current, so a failed comparison shows "" where
    // dereferencing would have crashed the test.
    std::string library() { return libraryAt(currentLibrary) ? libraryAt(currentLibrary)->identifier() : ""; }

    using XPadPlugBase::currentLibrary;
    using MVSongTrackPlug::samplerPresets;

    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

// Golden texts are compared byte for byte with chunk(), so a change of spacing, number format or
// line order in the state text shows up as a failure. MAROVIA_TEST_DATA_DIR has to be defined by
// the build as a string literal.
std::string dataFile(const std::string& name)
{
    return testsupport::readFile(std::string(MAROVIA_TEST_DATA_DIR) + "/" + name);
}

// Largest difference between two samples at the same index. Results of different length start at
// 1.0, far above the 1e-6 the tests allow, so a shorter rendering cannot pass by matching over the
// common part. Two empty vectors give 0.
float peakDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float peak = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        peak = std::max(peak, std::fabs(a[i] - b[i]));
    return peak;
}

// The bounds are indices of interleaved samples, not frames, so callers double their frame
// numbers. The end is clipped to the vector's size, and an empty range gives 0.
float peakOf(const std::vector<float>& a, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, a.size()); ++i)
        peak = std::max(peak, std::fabs(a[i]));
    return peak;
}

// A state that differs from the library's defaults in every part the text
// carries.
void changeEverything(StateInstrument& instrument)
{
    // A fresh instrument has humanize 2, so 0 has to travel through the text to show up in the
    // reader.
    instrument.setHumanize(0);
    instrument.mic("Snare")->volume = 0.5f;
    instrument.mic("OH")->pan = 0.25f;
    instrument.setMasterVolume(0.7f);
    // Close to 1 on purpose: 1.00002 must still be written as a change, while the drum property
    // test shows that 1.000005 is left out as unchanged.
    instrument.setPositionVolume(instrument.positionNamed("Kick"), 1.00002f);
    // "Tom 1" exists in Alpha but not in Beta, so this function needs Alpha as the current
    // library.
    instrument.setPositionPitch(instrument.positionNamed("Tom 1"), 1.25f);
    instrument.setPositionVelocity(instrument.positionNamed("Snare"), -7);
    // A key of the user's own: the snare also plays on 60.
    PadHolder& holder = instrument.pads();
    // The map is edited first and published afterwards, so that what is published already holds
    // key 60.
    holder.keyMap[60] = holder.findPadByName("Snare");
    holder.publishKeyMap();
    instrument.extraMapIndex.store(1);
    // Counted from 0: 3 is the MIDI channel 4 on which note() sends. The accepted values run from
    // -1 to 15.
    instrument.midiInChannel.store(3);
}

// Pairs of frame and key: kick, snare, tom, and the extra key 60 that changeEverything gives to
// the snare. They lie 2900 to 3000 frames apart and all fall inside the 12000 frames the tests
// render.
const std::vector<std::pair<int32_t, int>> kNotes{{100, 36}, {3000, 38}, {6000, 48}, {9000, 60}};

}  // namespace

// The text is taken from the first instrument before it renders, and both instruments render
// exactly once from their start. That keeps their playback histories alike, so the samples can be
// compared index by index.
TEST(InstrumentState, AReadStateWritesTheSameTextAndPlaysTheSameSamples)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());

    StateInstrument first;
    first.start();
    ASSERT_EQ(first.library(), "MVX2_Alpha");
    changeEverything(first);
    const std::string text = first.chunk();
    ASSERT_FALSE(text.empty());
    // The line break in the searched text matters. A float cannot hold 1.00002 or 0.7 exactly
    // (0.7f is about 0.69999999), and a match up to the line end proves that no stray digits are
    // written.
    EXPECT_NE(text.find("Kick\" vol 1.00002\n"), std::string::npos) << text;
    EXPECT_NE(text.find("mastervol 0.7\n"), std::string::npos) << text;
    const std::vector<float> before = first.render(12000, kNotes);
    // Samples 18000 to 22000 are frames 9000 to 11000, where key 60 is struck. Without this check
    // the comparison further down could succeed on silence, with the user's key lost in both
    // instruments.
    ASSERT_GT(peakOf(before, 2 * 9000, 2 * 11000), 0.01f) << "the user's key 60 plays";

    StateInstrument second;
    second.start();
    second.putChunk(text);
    EXPECT_EQ(second.chunk(), text);
    EXPECT_EQ(second.getHumanize(), 0);
    EXPECT_EQ(second.midiInChannel.load(), 3);
    EXPECT_FLOAT_EQ(second.mic("Snare")->volume, 0.5f);
    EXPECT_EQ(second.positionRow(second.positionNamed("Snare"))->velocityOffset, -7);
    const std::vector<float> after = second.render(12000, kNotes);
    // The tolerance lets tiny rounding differences pass, yet is far below the 0.01 level the notes
    // were required to reach.
    EXPECT_LT(peakDifference(before, after), 1e-6f);
}

// Comparing a written text with a read one cannot notice a format change made on both sides at
// once. Stored files pin the exact wording, for what a fresh instrument writes as well as for an
// old text converted to the current version.
TEST(InstrumentState, GoldenTextsOfBothVersions)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());

    // A fresh instrument writes version 1 as it always has.
    StateInstrument fresh;
    fresh.start();
    EXPECT_EQ(fresh.chunk(), dataFile("state-v1.txt"));

    // A version-0 text: its mixer block is read at once (the mask of shown
    // channels), the "Raw Tweaks" sampler preset after the library line; it
    // is written back as version 1.
    StateInstrument old;
    old.start();
    old.putChunk(dataFile("state-v0-in.txt"));
    EXPECT_FLOAT_EQ(old.mic("Snare")->volume, 0.25f);
    // Neither the fresh instrument's 2 nor the 0 other tests use, so the level must have come from
    // the text.
    EXPECT_EQ(old.getHumanize(), 1);
    EXPECT_EQ(old.chunk(), dataFile("state-v0-out.txt"));
}

TEST(InstrumentState, TextsCutShortOrBrokenAreRefusedWhole)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    instrument.mic("Snare")->volume = 0.5f;
    // The reference text holds snare volume 0.5 and humanize 2. The broken texts carry 0.125 and 0
    // instead, so even a part applied before the error was noticed would change the next chunk().
    const std::string good = instrument.chunk();

    StateInstrument other;
    other.start();
    other.setHumanize(0);
    other.mic("Snare")->volume = 0.125f;
    const std::string otherText = other.chunk();
    // The first text ends three characters into the line after "OH" {: the searched piece is 6
    // characters long, the line break is the seventh, and the cut is at 10. The second has its
    // blocks closed but lacks the midilearn section. The third is complete in length and has a
    // closing brace that nothing opened.
    for (const std::string& bad : {otherText.substr(0, otherText.find("\"OH\" {") + 10),   // inside the mixer
                                   otherText.substr(0, otherText.find("midilearn {")),     // before midilearn
                                   std::string("version 1\nhumanize 0\n}\nmidilearn {\n}\n")}) {
        LogCapture log;
        instrument.putChunk(bad);
        EXPECT_NE(log.errorText().find("refused"), std::string::npos) << bad;
        // The same instrument takes all three texts in turn, so a refusal that left something
        // behind would also spoil the following rounds.
        EXPECT_EQ(instrument.chunk(), good) << "nothing of the text was applied:\n" << bad;
        EXPECT_TRUE(instrument.isActive());
    }
}

TEST(InstrumentState, AMissingLibraryKeepsItsNameAndKitForTheNextSave)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    std::string text = instrument.chunk();
    // The lengths given to replace are those of the searched pieces: MVX "MVX2_Alpha" has 16
    // characters, pos "Kick" and humanize 2 have 10 each. If a piece were not found, replace would
    // throw std::out_of_range and end the test there.
    text.replace(text.find("MVX \"MVX2_Alpha\""), 16, "MVX \"MVX2_Gone\"");
    // No kit here has a "Gong". If the lines of the missing library's kit were read against the
    // library that plays instead, this one would log "No such position", which is checked for
    // below.
    text.replace(text.find("pos \"Kick\""), 10, "pos \"Gong\"");
    text.replace(text.find("humanize 2"), 10, "humanize 1");
    LogCapture log;
    instrument.putChunk(text);
    EXPECT_NE(log.errorText().find("sound library 'MVX2_Gone' is not installed"), std::string::npos)
        << log.errorText();
    EXPECT_EQ(log.errorText().find("No such position"), std::string::npos) << "the kit's lines are kept, not read";
    EXPECT_EQ(instrument.library(), "MVX2_Alpha") << "the default library plays";
    EXPECT_EQ(instrument.getHumanize(), 1) << "settings of the whole instrument apply";
    // The expected text combines both sorts of content: the changed humanize level, which was
    // applied, and the "MVX2_Gone" kit lines, which were kept as text.
    EXPECT_EQ(instrument.chunk(), text) << "the next save writes the missing library's state";

    // The user picks a library: the missing one is forgotten.
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    EXPECT_NE(instrument.chunk().find("MVX \"MVX2_Beta\""), std::string::npos);
}

// With no library usable at all (the only one refused or moved), a project
// once saved as an empty state: the kit, mixer and chains were gone for good.
TEST(InstrumentState, AProjectWithoutAnyUsableLibraryIsSavedAsItCame)
{
    FakeHost host;
    TempDir dir;
    const std::string first = dir.file("song.mrvp"), second = dir.file("song-saved.mrvp");
    std::string text;
    std::vector<float> played;
    {
        StateInstallation installation;
        Setting source("SourcePath", installation.root.path().c_str());
        StateInstrument instrument;
        instrument.start();
        changeEverything(instrument);
        ASSERT_TRUE(instrument.saveProject(first));
        // The text is taken before rendering, so it describes the same state as the file just
        // saved.
        text = instrument.chunk();
        played = instrument.render(12000, kNotes);
    }
    {
        // An empty directory as SourcePath leaves the instrument with a negative currentLibrary,
        // the sign that no library is in use.
        TempDir nothingInstalled;
        Setting source("SourcePath", nothingInstalled.path().c_str());
        StateInstrument lonely;
        lonely.start();
        ASSERT_LT(lonely.currentLibrary, 0);
        LogCapture log;
        ASSERT_TRUE(lonely.openProject(first));
        EXPECT_NE(log.errorText().find("no sound library is usable; the text is kept"), std::string::npos)
            << log.errorText();
        EXPECT_EQ(lonely.chunk(), text) << "the host saves what it was given";
        ASSERT_TRUE(lonely.saveProject(second));
        // Equal bytes mean that the header, too, was written again unchanged, not just the text.
        EXPECT_EQ(testsupport::readFile(second), testsupport::readFile(first));
    }
    // The library is back: the saved project holds everything.
    StateInstallation installation;
    // This installation has its own temporary directory, so the library has to be found again by
    // its identifier.
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument restored;
    restored.start();
    ASSERT_TRUE(restored.openProject(second));
    EXPECT_EQ(restored.library(), "MVX2_Alpha");
    EXPECT_EQ(restored.chunk(), text);
    EXPECT_LT(peakDifference(restored.render(12000, kNotes), played), 1e-6f);
}

TEST(InstrumentState, UnknownSectionsAndBadValuesAreReportedAndTheRestApplies)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    LogCapture log;
    // The order of the lines is part of the test. The nested block inside "Future" shows that
    // skipping follows the inner braces to the right end; MidiOutEnabled comes after several bad
    // lines and must still be read; the last humanize line stands behind the end marker and must
    // not be.
    instrument.putChunk("version 1\nhumanize 0\nFuture {\n stuff 1\n nested {\n }\n}\nbogus 3\n"
                        "pos \"Snare\" \"Nope\"\nMidiInChannel 16\nmidilearn {\n}\nMidiOutEnabled 1\n"
                        "MV2stuffEND\nhumanize 1\n");
    const std::string errors = log.errorText();
    EXPECT_NE(errors.find("Unknown savefile section/preset 'Future'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such savefile command 'bogus'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such drum 'Nope' in position 'Snare'"), std::string::npos) << errors;
    // 16 is the first value past the range, as a count from 1 would give for the last channel.
    // Such a value falls back to -1 and not to the nearest channel, unlike humanize below.
    EXPECT_NE(errors.find("MidiInChannel 16 is out of range (-1 to 15); -1 used"), std::string::npos) << errors;
    EXPECT_EQ(instrument.getHumanize(), 0) << "nothing after MV2stuffEND is read";
    EXPECT_EQ(instrument.midiInChannel.load(), -1);
    EXPECT_NE(instrument.chunk().find("MidiOutEnabled 1\n"), std::string::npos);

    // A humanize level out of range is taken to the nearest level, with a
    // line naming it; a level in range is read without one.
    struct HumanizeCase
    {
        const char* line;
        int level;
        const char* logged;   // nullptr: nothing logged about humanize
    };
    // The cases run in this order on one instrument. Before "humanize -1" the level is already 0,
    // so there the logged line, not the level, proves that the value was corrected.
    for (const HumanizeCase& c : {HumanizeCase{"humanize 5\n", 2, "humanize 5 is out of range (0 to 2); 2 used"},
                                  HumanizeCase{"humanize 0\n", 0, nullptr},
                                  HumanizeCase{"humanize -1\n", 0, "humanize -1 is out of range (0 to 2); 0 used"},
                                  HumanizeCase{"humanize 1\n", 1, nullptr}}) {
        LogCapture quiet;
        // The midilearn block is needed even in so short a text, because a text that ends before
        // it is refused whole.
        instrument.putChunk(std::string("version 1\n") + c.line + "midilearn {\n}\n");
        EXPECT_EQ(instrument.getHumanize(), c.level) << c.line << quiet.errorText();
        // With an expected message its full wording is searched for. With nullptr the bare word
        // "humanize" is searched for instead and must be absent, so any remark about a valid level
        // fails the case.
        const size_t found = quiet.errorText().find(c.logged != nullptr ? c.logged : "humanize");
        EXPECT_EQ(found != std::string::npos, c.logged != nullptr) << c.line << quiet.errorText();
    }
}

TEST(InstrumentState, AVersion1MixerBlockWithoutASamplerBlockIsNotLost)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    instrument.putChunk("version 1\nmixer {\n\"Snare\" {\nvolume 0.375\n}\n}\nmidilearn {\n}\n");
    // Alpha's own snare volume is 1.0, so 0.375 can be seen just if the block was applied.
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 0.375f);
}

// The same pattern is used for each kind: set a value, store it, change the value, apply the
// preset and expect the stored value back. The steps build on one another, since the user preset
// is stored while the sampler preset's values are in force.
TEST(InstrumentPresets, PresetsOfEveryKindAreSavedListedAndApplied)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    // Holds blanks and double quotes, the characters that would break a quoted name if it were
    // written unchanged.
    const std::string name = "My \"Best\" Kit";

    // Sampler preset.
    instrument.mic("Snare")->volume = 0.5f;
    instrument.setPositionVolume(instrument.positionNamed("Kick"), 0.5f);
    // storeAs returns the index of the new preset. It is asserted to be 0 or more before it is
    // used, because a failed store would make the later steps meaningless.
    const int sampler = instrument.samplerPresets.storeAs(name);
    ASSERT_GE(sampler, 0);
    EXPECT_EQ(instrument.samplerPresets.presets.findIndex(name), sampler);
    instrument.mic("Snare")->volume = 1.0f;
    instrument.setPositionVolume(instrument.positionNamed("Kick"), 1.0f);
    instrument.samplerPresets.applyPreset(sampler);
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 0.5f);
    EXPECT_FLOAT_EQ(instrument.positionRow(instrument.positionNamed("Kick"))->volumeFactor, 0.5f);

    // User preset: it brings its library back.
    const int user = instrument.userPresetHolder().storeAs(name);
    ASSERT_GE(user, 0);
    // Leaving Alpha first makes applyPreset switch the library back as well as restoring values.
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    ASSERT_EQ(instrument.library(), "MVX2_Beta");
    instrument.userPresetHolder().applyPreset(user);
    EXPECT_EQ(instrument.library(), "MVX2_Alpha");
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 0.5f);
    // A quote inside a name is written twice: My "Best" Kit becomes "My ""Best"" Kit" in the text.
    EXPECT_NE(instrument.chunk().find("userpresetname \"My \"\"Best\"\" Kit\"\n"), std::string::npos)
        << instrument.chunk();

    // Kit preset with drum properties.
    instrument.setPositionPitch(instrument.positionNamed("Tom 1"), 2.0f);
    const int kit = instrument.kitPresetHolder().storeAs(name);
    instrument.setPositionPitch(instrument.positionNamed("Tom 1"), 1.0f);
    instrument.kitPresetHolder().applyPreset(kit);
    EXPECT_FLOAT_EQ(instrument.positionRow(instrument.positionNamed("Tom 1"))->pitchFactor, 2.0f);

    // Combined preset: the mixer and the kit in one.
    instrument.mic("OH")->volume = 0.25f;
    instrument.presets().combinedPresets.preset.selectAll();   // as the preset builder leaves it
    const int combined = instrument.presets().combinedPresets.storeAs(name);
    const std::string combinedText = instrument.presets().combinedPresets.presets.presetText(combined);
    // rfind with start position 0 can match just at the very beginning, so this checks that the
    // text starts with the version line.
    EXPECT_EQ(combinedText.rfind("version 4\n", 0), 0u) << combinedText;
    EXPECT_NE(combinedText.find("mixer {\n"), std::string::npos);
    EXPECT_EQ(combinedText.find("drumprops"), std::string::npos) << "a combined preset's kit has no drum properties";
    instrument.mic("OH")->volume = 1.0f;
    instrument.presets().combinedPresets.applyPreset(combined);
    EXPECT_FLOAT_EQ(instrument.mic("OH")->volume, 0.25f);

    // Instruments made later in this program find no presets of this test.
    instrument.userPresetHolder().deletePreset(instrument.userPresetHolder().presets.findIndex(name));
    // The index is looked up by name again, so deletion does not depend on the numbers returned
    // earlier.
    instrument.samplerPresets.deletePreset(instrument.samplerPresets.presets.findIndex(name));
    instrument.kitPresetHolder().deletePreset(instrument.kitPresetHolder().presets.findIndex(name));
}

TEST(InstrumentPresets, UnknownLinesInPresetsAreReported)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    LogCapture log;
    // The bad lines are mixed with good ones. "shine" follows a valid vol on the same line, and a
    // bad position or pitch is followed by further lines, so the expected messages require reading
    // to continue after each error.
    ConfigFile newFormat("preset \"Rock\"\nsparkle 3\ndrumprops {\n\"Kick\" vol 0.5 shine 2\n\"Nobody\" vol 2\n"
                         "\"Snare\" pitch 0.05\n\"Tom 1\" pitch 0.1\n}\n",
                         "Read Preset");
    instrument.applySamplerPreset(newFormat);
    // The older wording, with mixpreset and param lines, goes through the same function. One
    // LogCapture spans both calls, so errors holds the messages of both texts.
    ConfigFile oldFormat("mixpreset \"Nope\"\nparam \"No Such\" 0.5\nglitter\n", "Read Preset");
    instrument.applySamplerPreset(oldFormat);
    const std::string errors = log.errorText();
    EXPECT_NE(errors.find("No such SamplerPreset command 'sparkle'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Unknown drum property: 'shine'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such position 'Nobody'"), std::string::npos) << errors;
    // 0.05 is below the accepted pitch range, while 0.1 on the next line is within it; the drum
    // property test expects a pitch of 0.1 to be applied.
    EXPECT_NE(errors.find("Illegal pitch value 0.05"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such MixerPreset: 'Nope'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no such parameter 'No Such'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such SamplerPreset command 'glitter'"), std::string::npos) << errors;
}

TEST(InstrumentPresets, ACombinedPresetSkipsWhatItDoesNotKnowWithoutAWord)
{
    FakeHost host;
    StateInstallation installation;
    // A later version's holders, which this one does not know.
    const std::string presets = installation.root.path() + "/MVX2_Alpha/compoundpresetconf";
    // The preset is appended before the instrument starts, so it is already there when the
    // library's lists are read. It holds an unknown block, an unknown block with an argument and
    // an unknown single line. The known mixer block comes last, so it is reached just if each of
    // them is skipped to its right end.
    libfixture::putFile(presets, testsupport::readFile(presets)
                                     + "\"Future Snare\" {\nversion 4\nglimmer {\nshine 1\n}\npadfuture 2 {\nx 1\n}\n"
                                       "shade 3\nmixer {\n\"Snare\" {\nvolume 0.25\n}\n}\n}\n");
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    const int index = instrument.presets().combinedPresets.presets.findIndex("Future Snare");
    ASSERT_GE(index, 0);
    LogCapture log;
    instrument.presets().combinedPresets.applyPreset(index);
    // An empty log is the difference from state texts and sampler presets, where unknown words are
    // reported.
    EXPECT_EQ(log.errorText(), "");
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 0.25f) << "what it knows applies";
}

// A host loads a mix program: the sound is that program, not a change of it.
TEST(InstrumentPrograms, AMixProgramIsTheReferenceTheSoundIsComparedWith)
{
    FakeHost host;
    StateInstallation installation;
    const std::string micconf = installation.root.path() + "/MVX2_Alpha/micconf";
    // The mix is added to the library's own micconf before the instrument starts, keeping the mics
    // already described there.
    libfixture::putFile(micconf, testsupport::readFile(micconf)
                                     + "mixes {\n\"Dry\" {\n\"Snare\" {\nvolume 0.5\n}\n}\n}\n");
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    ASSERT_EQ(instrument.library(), "MVX2_Alpha");
    // Walks the program names from 1 until programName has none left, and returns -1 for an
    // unknown name. Program 0 is not searched, which is why the result is asserted to be greater
    // than 0.
    auto programNamed = [&](const std::string& wanted) {
        for (int32_t p = 1; auto name = instrument.programName(p); ++p)
            if (wanted == *name)
                return p;
        return -1;
    };
    const int32_t program = programNamed("Alpha/MRV1 Mixer Presets/Dry");
    ASSERT_GT(program, 0);

    instrument.setProgram(program);
    instrument.fxIdle();   // the host's idle carries the request out
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 0.5f);
    EXPECT_TRUE(instrument.lastProgramWasMix());
    EXPECT_TRUE(instrument.isReferenceUnchanged()) << "the preset shows as changed at once";
    // The three descriptions are the library, the sampler preset and the mix. After a mix program
    // the middle one is empty; after a sampler preset program the last one is.
    EXPECT_EQ(instrument.programDescription(0), "Alpha");
    EXPECT_EQ(instrument.programDescription(1), "");
    EXPECT_EQ(instrument.programDescription(2), "Dry");
    // The change comes after the program was loaded, so the comparison must now find a difference
    // from the mix's 0.5.
    instrument.mic("Snare")->volume = 0.25f;
    EXPECT_FALSE(instrument.isReferenceUnchanged());

    // A sampler preset after the mix is compared as a whole again.
    instrument.setProgram(programNamed("Alpha/Rock"));
    instrument.fxIdle();
    EXPECT_EQ(instrument.programDescription(1), "Rock");
    EXPECT_EQ(instrument.programDescription(2), "");
    EXPECT_TRUE(instrument.isReferenceUnchanged());
    instrument.mic("Kick")->volume = 0.3f;
    EXPECT_FALSE(instrument.isReferenceUnchanged());
}

TEST(InstrumentProject, FilesAndTheDefaultProject)
{
    FakeHost host;
    TempDir dir;
    {
        // No library at all: the empty state text.
        StateInstrument bare;
        bare.open();
        ASSERT_TRUE(bare.saveProject(dir.file("empty.mrvp")));
        // The 18 bytes are 10 for the first line, 7 for "size 1" with its line break, and the
        // closing zero, which the size of 1 counts. The length is given explicitly because a
        // string built from the literal alone would stop before that zero.
        EXPECT_EQ(testsupport::readFile(dir.file("empty.mrvp")), std::string("mrvpV 1 1\nsize 1\n\0", 18));
        LogCapture log;
        // The missing folders are not created: saving returns false and logs a line.
        EXPECT_FALSE(bare.saveProject(dir.file("no/such/folder/x.mrvp")));
        EXPECT_NE(log.errorText().find("not saved"), std::string::npos);
    }
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    instrument.setHumanize(0);
    const std::string path = dir.file("song.mrvp");
    ASSERT_TRUE(instrument.saveProject(path));
    const std::string text = instrument.chunk();
    const std::string bytes = testsupport::readFile(path);
    EXPECT_EQ(bytes, Zod2Idiz::projectFileBytes(text));
    // 16 is the header without its digits: 10 characters for the first line, 5 for "size " and 1
    // for the line break. The size is that of the text plus its closing zero.
    EXPECT_EQ(bytes.substr(0, 16 + std::to_string(text.size() + 1).size()),
              "mrvpV 1 1\nsize " + std::to_string(text.size() + 1) + "\n");

    // The standalone program's settings between the header lines; line
    // breaks of the other platform.
    std::string standalone = "mrvpV 1 1\ntempo 100\ntimeSigNum 3\nsize " + std::to_string(text.size() + 1) + "\n";
    // The header keeps the size counted with single line breaks, while each break in the body
    // takes two bytes. A text "a\nb" would be announced as 4 with its zero but fill 5 bytes, so
    // the reader has to allow for the extra ones.
    for (char c : text)
        standalone += c == '\n' ? std::string("\r\n") : std::string(1, c);
    standalone.push_back('\0');
    testsupport::writeFile(dir.file("standalone.mrvp"), standalone);
    StateInstrument reader;
    reader.start();
    {
        LogCapture log;
        ASSERT_TRUE(reader.openProject(dir.file("standalone.mrvp")));
        EXPECT_EQ(log.errorText(), "");
    }
    EXPECT_EQ(reader.chunk(), text);
    // The other instrument has not read this file, so equal tempos show that the file's tempo line
    // leaves the song tempo alone.
    EXPECT_DOUBLE_EQ(reader.songTempo(), instrument.songTempo());

    // A file cut short is refused.
    testsupport::writeFile(dir.file("cut.mrvp"), bytes.substr(0, bytes.size() / 2));
    {
        LogCapture log;
        EXPECT_FALSE(reader.openProject(dir.file("cut.mrvp")));
        EXPECT_NE(log.errorText().find("cut short"), std::string::npos) << log.errorText();
    }

    // The default project holds no e-drum line and leaves the mapping alone.
    instrument.selectMapping(3);
    // Mapping 3 is selected at the time of saving and mapping 1 in the reader before loading. If
    // the project carried the mapping, the reader would end up with 3.
    ASSERT_TRUE(instrument.saveDefaultProject());
    const std::string saved = testsupport::readFile(instrument.defaultProjectPath());
    EXPECT_EQ(saved.find("edrum"), std::string::npos);
    reader.selectMapping(1);
    EXPECT_TRUE(reader.loadDefaultProject());
    EXPECT_EQ(reader.eDrumMapIndex.load(), 1);
    EXPECT_EQ(reader.getHumanize(), 0);
    // Instruments made later in this program start without it.
    std::filesystem::remove(instrument.defaultProjectPath());
}

TEST(InstrumentVendorCodes, HostTextsAreBoundedAndTheChannelIsChecked)
{
    FakeHost host;
    StateInstrument instrument;
    instrument.open();
    EXPECT_EQ(instrument.hostVersion, "Unknown");
    const int32_t brwk = vstFourCC("brwk");
    std::string longText(5000, 'v');
    EXPECT_EQ(instrument.vendorSpecific(brwk, vstFourCC("vers"), longText.data(), 0.0f), 1);
    // 5000 characters go in and the first kHostTextBound remain; a longer text is shortened, not
    // refused.
    EXPECT_EQ(instrument.hostVersion, std::string(Zod2Idiz::kHostTextBound, 'v'));
    // The literal is split because a \x escape takes in all hex digits that follow: written in one
    // piece, \x0142 would be a single escape. The control character in the middle comes back as a
    // question mark.
    EXPECT_EQ(instrument.vendorSpecific(brwk, vstFourCC("bldn"), const_cast<char*>("build\x01"
                                                                                   "42"),
                                        0.0f),
              1);
    EXPECT_EQ(instrument.hostBuild, "build?42");

    struct Case
    {
        float opt;
        int32_t channel;   // afterwards
    };
    // The host counts channels from 1 and the instrument from 0, so 10 becomes 9 and 0 becomes -1.
    // The values 17, -3 and NaN are ignored and leave the 15 set by the case before them, which
    // makes the order matter. The last case shows that a valid value is still taken afterwards.
    for (const Case& c : {Case{10.0f, 9}, Case{0.0f, -1}, Case{16.0f, 15}, Case{17.0f, 15}, Case{-3.0f, 15},
                          Case{std::nanf(""), 15}, Case{1.0f, 0}}) {
        EXPECT_EQ(instrument.vendorSpecific(brwk, vstFourCC("mich"), nullptr, c.opt), 1);
        EXPECT_EQ(instrument.midiInChannel.load(), c.channel) << c.opt;
    }
    // Codes of the table under another index change nothing.
    EXPECT_EQ(instrument.vendorSpecific(vstFourCC("stCA"), vstFourCC("mich"), nullptr, 5.0f), 0);
    EXPECT_EQ(instrument.midiInChannel.load(), 0);
    EXPECT_EQ(instrument.vendorSpecific(brwk, vstFourCC("size"), nullptr, 5.0f), 0);
    // No host product "Marovia": 'trln' sends nothing and answers 0.
    EXPECT_EQ(instrument.vendorSpecific(brwk, vstFourCC("trln"), nullptr, 0.0f), 0);
    EXPECT_EQ(host.calls(audioMasterVendorSpecific), 0);
}

TEST(InstrumentDrumProperties, OtherLibrariesDrumsAndTheLimitsOfTheLines)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    LogCapture log;
    // After the x come library, position and drum. The lines cover a valid drum from Beta, a
    // volume too close to 1 to count, a position Beta lacks, a library that is not installed and a
    // position this kit does not have.
    ConfigFile text("preset\ndrumprops {\n\"Snare\" x \"MVX2_Beta\" \"Snare\" \"Snare B\" vol 0.5\n"
                    "\"Kick\" vol 1.000005\n\"Tom 1\" x \"MVX2_Beta\" \"Nope\" \"\" pitch 0.1\n"
                    "\"Tom 1\" x \"MVX2_Gone\" \"Kick\" \"\"\n\"XPerc-1\" vol 2\n}\n",
                    "Read Preset");
    instrument.applySamplerPreset(text);
    const std::string errors = log.errorText();
    EXPECT_NE(errors.find("No such positions 'Nope' in 'MVX2_Beta'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such MVX 'MVX2_Gone'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("No such position 'XPerc-1'"), std::string::npos) << "no percussion library: " << errors;
    EXPECT_TRUE(instrument.positionUsesXPad(instrument.positionNamed("Snare")));
    // The pitch stands on a line whose drum from Beta could not be found, and the next line for
    // "Tom 1" fails as well. It is applied all the same: a failed choice of drum does not discard
    // the properties beside it.
    EXPECT_FLOAT_EQ(instrument.positionRow(instrument.positionNamed("Tom 1"))->pitchFactor, 0.1f);

    std::string lines;
    {
        // The stream gets its own block so that it is finished before lines is compared.
        TextStream out(lines);
        instrument.writeDrumProperties(out, true);
    }
    // The kick is missing because 1.000005 counts as unchanged, and the tom keeps its pitch but no
    // foreign drum.
    EXPECT_EQ(lines, "\"Snare\" x \"MVX2_Beta\" \"Snare\" \"Snare B\" vol 0.5\n\"Tom 1\" pitch 0.1\n");
    // The other library's snare plays on the snare's key, and survives the state.
    StateInstrument second;
    second.start();
    second.putChunk(instrument.chunk());
    EXPECT_TRUE(second.positionUsesXPad(second.positionNamed("Snare")));
    EXPECT_EQ(second.chunk(), instrument.chunk());
}

TEST(InstrumentVendorCodes, ResetToTheEmptyState)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    instrument.setHumanize(0);
    instrument.setMasterVolume(0.5f);
    // Each value is moved away from what the reset gives: humanize from 2, master volume from 1,
    // mapping from 0. Without that the checks below would hold even if nothing were reset.
    instrument.selectMapping(2);
    instrument.midiInChannel.store(4);
    EXPECT_EQ(instrument.vendorSpecific(vstFourCC("brwk"), vstFourCC("clr1"), nullptr, 0.0f), 1);
    EXPECT_EQ(instrument.getHumanize(), 2);
    EXPECT_FLOAT_EQ(instrument.getMixer().masterGain.load(), 1.0f);
    EXPECT_EQ(instrument.eDrumMapIndex.load(), 0);
    EXPECT_EQ(instrument.midiInChannel.load(), 4) << "the empty state leaves the MIDI channel";
    EXPECT_EQ(instrument.library(), "MVX2_Alpha");
    EXPECT_TRUE(instrument.isActive());
}

TEST(InstrumentMixerSection, BusNamesAreClassifiedByTheirFirst31Characters)
{
    struct Case
    {
        const char* name;
        int kind;
    };
    // The search ignores case, and 0 means that no known word was found. The last three names mark
    // the limit: 25 letters plus "reverb" make 31 characters and are recognised; with 26 letters
    // the final b is the 32nd, leaving "rever"; after 31 other characters the word lies wholly
    // outside.
    for (const Case& c : {Case{"Big PLATE", 1}, Case{"Tape Echo", 1}, Case{"Reverb", 1}, Case{"Comp Bus", 2},
                          Case{"Bit Crusher", 2}, Case{"Dirt", 2}, Case{"Phaser", 3}, Case{"Chorus 2", 3},
                          Case{"Flanger", 3}, Case{"Drums", 0}, Case{"", 0},
                          Case{"abcdefghijklmnopqrstuvwxyz01234reverb", 0}, Case{"abcdefghijklmnopqrstuvwxyzreverb", 0},
                          Case{"abcdefghijklmnopqrstuvwxyreverb", 1}})
        EXPECT_EQ(classifyBusName(c.name), c.kind) << c.name;
}

TEST(InstrumentState, AMicRoutedOnlyToABusIsSavedToo)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    Mic* overheads = instrument.mic("OH");
    overheads->setRoute(16);   // bus pair 0
    overheads->volume = 0.3f;
    instrument.captureMixerDefaults();
    // This is the condition the test rests on: the mic must be absent from the mask of shown
    // channels, or its being saved would prove nothing about hidden ones.
    ASSERT_FALSE(instrument.mixerView().mixerChannelMask.test(overheads->micIndex)) << "not shown: it reaches no output";

    StateInstrument second;
    second.start();
    second.putChunk(instrument.chunk());
    EXPECT_FLOAT_EQ(second.mic("OH")->volume, 0.3f);
    // The route has to be restored together with the volume, since it is the route that keeps the
    // channel from being shown.
    EXPECT_EQ(second.mic("OH")->route, 16);
    EXPECT_EQ(second.chunk(), instrument.chunk());
}

TEST(InstrumentPresets, ALibraryBringsItsPresetLists)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    const MixPresets& combined = instrument.presets().combinedPresets.presets;
    // The library's file lists one preset, "Quiet Snare"; "Default" is added in front of it, which
    // makes two. Beta has no such file and ends up with "Default" alone.
    ASSERT_EQ(combined.size(), 2);
    EXPECT_EQ(combined.at(0)->key(), "Default");
    EXPECT_EQ(combined.builtInCount, 2);
    const MixPresets& mixer = instrument.getMixer().presets;
    ASSERT_EQ(mixer.size(), 2);
    EXPECT_EQ(mixer.at(1)->key(), "Loud");
    for (InstrumentPresetHolder* holder : instrument.settingPresetHolders())
        EXPECT_EQ(holder->presets.findIndex("Default"), 0) << holder->name();

    // The combined preset sets the snare and the mixer preset the kick, each to a value other than
    // 1.0, before the combined Default is applied.
    instrument.presets().combinedPresets.applyPreset(1);
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 0.125f);
    instrument.getMixer().applyPreset(1);
    EXPECT_FLOAT_EQ(instrument.mic("Kick")->volume, 2.0f);
    instrument.presets().combinedPresets.applyPreset(0);
    EXPECT_FLOAT_EQ(instrument.mic("Snare")->volume, 1.0f) << "the combined Default puts the mixer back";

    // Another library: its own lists.
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    // The lists are fetched again after the change of library, so the check does not rest on the
    // references taken while Alpha was current.
    EXPECT_EQ(instrument.presets().combinedPresets.presets.size(), 1);
    EXPECT_EQ(instrument.getMixer().presets.size(), 1);
}

TEST(InstrumentMixerSection, TheUsersOutputRoutingFollowsTheSoundIntoAnotherLibrary)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    // Two mics get different routes and the kick stays at 0. A routing laid on the wrong
    // microphones, or on all of them, would then be noticed.
    instrument.mic("OH")->setRoute(3);
    instrument.mic("Snare")->setRoute(5);
    instrument.captureMixerDefaults();
    instrument.takeRoutingSnapshot();
    EXPECT_EQ(instrument.mixerReferences->referenceKitMap.routes[size_t(instrument.mic("OH")->micIndex)], 3);

    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    ASSERT_EQ(instrument.library(), "MVX2_Beta");
    instrument.captureMixerDefaults();
    // Beta starts with the overheads on the main outputs, so the 3 expected below must come from
    // the snapshot.
    EXPECT_EQ(instrument.mic("OH")->route, 0);
    instrument.applyRoutingSnapshot(nullptr);
    EXPECT_EQ(instrument.mic("OH")->route, 3) << "found by name in the other library's microphones";
    EXPECT_EQ(instrument.mic("Snare")->route, 5);
    EXPECT_EQ(instrument.mic("Kick")->route, 0);
    // The reference map now belongs to Beta, whose microphones the routes were matched to.
    EXPECT_EQ(instrument.mixerReferences->referenceKitMap.mappedLibrary, instrument.currentLibrary);
}

TEST(InstrumentMixerSection, AProgramChangeKeepsTheUsersOutputRouting)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    ASSERT_GT(instrument.samplerPresets.presets.size(), 0);
    instrument.selectProgram(0);
    // Starting from route 0 makes sure that the 3 stored in the snapshot is the user's choice and
    // not the program's.
    ASSERT_EQ(instrument.mic("OH")->route, 0);
    instrument.mic("OH")->setRoute(3);
    instrument.captureMixerDefaults();
    instrument.takeRoutingSnapshot();

    // A program of another library (the host's bank, then its program): the
    // library's own mixer has every channel on the main outputs, and the
    // routing the user chose is laid over it again.
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    ASSERT_EQ(instrument.mic("OH")->route, 0);
    // Unlike in the test above, applyRoutingSnapshot is not called here: selecting the program has
    // to put the user's routing back by itself.
    instrument.selectProgram(0);
    EXPECT_EQ(instrument.mic("OH")->route, 3);
    EXPECT_EQ(instrument.mic("Kick")->route, 0);
    EXPECT_TRUE(instrument.mixerReferences->multiOut) << "a channel on a separate output switches the output levels";
}

// Found by fuzzing the state chunk: a position left without a drum came back
// with the library's drum on the next reopen. The state's sampler block names
// the library's stored preset, whose own text took the state's drum choices
// and then put its own drums in their place.
TEST(InstrumentState, APositionWithoutADrumStaysSoOnReopen)
{
    FakeHost host;
    StateInstallation installation;
    Setting source("SourcePath", installation.root.path().c_str());
    StateInstrument instrument;
    instrument.start();
    // Beta has no sampler preset list: its "Raw Tweaks" is the state stored
    // at selection, drums included.
    instrument.userSelectsLibrary(instrument.findLibrary("MVX2_Beta"));
    std::string text = instrument.chunk();
    const std::string chosen = "pos \"Snare\" \"Snare B\"\n";
    const size_t snare = text.find(chosen);
    ASSERT_NE(snare, std::string::npos) << text;
    // An empty drum name stands for a position without a drum. The whole line is replaced,
    // including its line break, so the rest of the text stays as it was written.
    text.replace(snare, chosen.size(), "pos \"Snare\" \"\"\n");
    instrument.putChunk(text);
    EXPECT_EQ(instrument.chunk(), text);
    StateInstrument reopened;
    reopened.start();
    // The first instrument already had Beta selected when it read the text. This one starts with
    // Alpha, so the text must switch the library as well and still leave the snare empty.
    reopened.putChunk(text);
    EXPECT_EQ(reopened.chunk(), text);
}
