// The program's preferences: the access functions, and the audio, MIDI and
// window settings restored at start-up and saved at exit, with the device
// manager's types faked beside the real JACK type and PortMidi faked.
#include "tests/host/FakeDeviceType.h"
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostFrameSupport.h"
#include "host/HostPrefs.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/JackServerCheck.h"
#include "foundation/Registry.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

// Renames fail from the armed count on: what a process that dies there leaves
// of a settings hive (each hive write ends with a rename).
namespace {
// A count of n lets n more renames through and then fails each one until the test stores -1 again.
// Atomic, since a rename may come from another thread than the test's.
std::atomic<int> renamesLeft{-1};   // -1: not counting
}  // namespace

// Defined in the test program itself, this takes the place of the C library's function for calls
// that the dynamic linker resolves. It needs C linkage, or the mangled name would match no caller.
extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    // RTLD_NEXT finds the definition that comes after this one in the search order. Calling rename
    // by name here would recurse for ever.
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    // With 2 armed, two calls pass and bring the count to 0, and the third and later ones fail
    // with EIO. Zero is never counted down, because reaching -1 would switch the failures off
    // again.
    for (int left = renamesLeft.load(); left >= 0;) {
        if (left == 0) {
            errno = EIO;
            return -1;
        }
        // A failed exchange reloads `left`, so the loop tests again for 0 before it takes a
        // rename. Two threads can't both use up the last one.
        if (renamesLeft.compare_exchange_weak(left, left - 1))
            break;
    }
    return real(from, to);
}

namespace {

TEST(Preferences, ValuesAreTextsOfTheUsersHiveUnderTheProgramsKey)
{
    ScopedHives hives;
    EXPECT_EQ(prefsReadString("AudioOutDevice"), "");
    // Starts at 7 to show that a failed read sets the value to 0 instead of leaving it alone.
    int value = 7;
    EXPECT_FALSE(prefsReadIntChecked("BufferSize", value));
    EXPECT_EQ(value, 0);

    ASSERT_TRUE(prefsWriteInt("EffectRouting1", -1));
    // The bytes outside ASCII are the UTF-8 form of one character and must come back unchanged.
    // The space after \x93 also ends the escape, as a hex digit there would be read as part of it.
    ASSERT_TRUE(prefsWriteString("AudioOutDevice", "Speakers \xE2\x80\x93 front"));
    EXPECT_EQ(registryRead(1, "EffectRouting1", "SOFTWARE/Brantwick/Marovia/Host64"), "-1");
    EXPECT_EQ(registryRead(0, "EffectRouting1", "SOFTWARE/Brantwick/Marovia/Host64"), std::nullopt)
        << "never the machine's hive";
    EXPECT_EQ(prefsReadString("AudioOutDevice"), "Speakers \xE2\x80\x93 front");

    // Leading blanks and a sign are accepted, but the rest must be a number to its end: "12ab"
    // reads as 0, not as 12.
    const std::pair<const char*, int> numbers[] = {{"12", 12}, {" 256 ", 256}, {"-1", -1}, {"+3", 3},
                                                   {"12ab", 0}, {"", 0},       {"x", 0}};
    for (const auto& [text, number] : numbers) {
        // Written past prefsWriteString, which would delete the value for the empty text instead
        // of storing it.
        registryWrite(1, "Number", text, "SOFTWARE/Brantwick/Marovia/Host64");
        EXPECT_EQ(prefsReadInt("Number"), number) << '"' << text << '"';
    }

    // An empty text deletes.
    ASSERT_TRUE(prefsWriteString("AudioOutDevice", ""));
    EXPECT_EQ(registryRead(1, "AudioOutDevice", "SOFTWARE/Brantwick/Marovia/Host64"), std::nullopt);
    ASSERT_TRUE(prefsDelete("EffectRouting1"));
    EXPECT_FALSE(prefsReadIntChecked("EffectRouting1", value));
}

// The engine and the product window with three fake device types before the
// real JACK one: "Windows Audio" (2 channels, found first), "ASIO" (2) and
// "DirectSound" (4). The device manager opens a device at its default size
// (512; the ASIO driver's 4096) when it first opens it or switches to its type
// (and sleeps 1.5 s after such a switch); the size the program asks for is the
// last one opened.
struct Devices : ::testing::Test
{
    // Declared first and so destroyed last: the engine, the dialogs and the window are gone before
    // the hives are.
    ScopedHives hives;
    solohost engine{HostIdentity{"Marovia", "", ""}};
    ScriptedDialogs dialogs;
    std::map<std::string, std::shared_ptr<FakeDeviceStats>> stats{
        {"ASIO", std::make_shared<FakeDeviceStats>()},
        {"Windows Audio", std::make_shared<FakeDeviceStats>()},
        {"DirectSound", std::make_shared<FakeDeviceStats>()}};
    std::unique_ptr<TestFrame> frame;

    void SetUp() override { start(); }
    void TearDown() override { frame.reset(); }

    // A new run of the program: a window that loads the stored settings.
    void start(MidiInputOptions midi = {})
    {
        // The old window must go before the new one is built. The assignment alone would construct
        // the second while the first still existed.
        frame.reset();
        frame = std::make_unique<TestFrame>(&engine, dialogs, std::move(midi));
        // Only stored here, which is why a test can still write audio preferences between start()
        // and loadAudioSettings(). The order of the calls inside is the order in which the manager
        // knows the types.
        frame->addDeviceTypes = [this](AudioHost& host) {
            juce::AudioDeviceManager& manager = host.getDeviceManager();
            manager.addAudioDeviceType(
                std::make_unique<FakeDeviceType>("Windows Audio", "Speakers", stats["Windows Audio"], 2, 512));
            manager.addAudioDeviceType(std::make_unique<FakeDeviceType>("ASIO", "Fake ASIO", stats["ASIO"]));
            manager.addAudioDeviceType(
                std::make_unique<FakeDeviceType>("DirectSound", "Primary", stats["DirectSound"], 4, 512));
            manager.addAudioDeviceType(
                std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
        };
    }
    // Returns a copy of every size the type was opened at, oldest first. The name must be a key of
    // `stats`, since operator[] would add a null pointer for another one.
    std::vector<int> opened(const char* type) { return stats[type]->openedBufferSizes; }
    AudioHost& audio() { return *frame->getAudioHost(); }
};

TEST_F(Devices, AFirstRunKeepsWhatInitialisationFound)
{
    ASSERT_TRUE(frame->loadAudioSettings());
    EXPECT_EQ(audio().getDeviceTypeName(), "Windows Audio");
    EXPECT_EQ(audio().getOutputDeviceName(), "Speakers");
    // The whole history is compared, so a second opening at the same size would fail too.
    EXPECT_EQ(opened("Windows Audio"), std::vector<int>{512}) << "not opened a second time";
    EXPECT_EQ(frame->getBufferSize(), 512) << "the block size the device found runs at";
    EXPECT_TRUE(audio().isRouteEnabled(0));
    EXPECT_TRUE(audio().isRouteEnabled(1));
    EXPECT_FALSE(audio().isRouteEnabled(2));
    EXPECT_EQ(audio().getRouteTarget(0), 0);
    EXPECT_EQ(audio().getRouteTarget(1), 1);
    EXPECT_FALSE(engine.getMultiOut());
    EXPECT_EQ(engine.getAudioHost(), &audio());

    // Declared before the window that uses it, so that it is destroyed after it.
    FakePortMidi portMidi({{"In A", true}});
    TestFrame midiFrame(&engine, dialogs, MidiInputOptions{&portMidi});
    midiFrame.initMidiInput();
    EXPECT_EQ(midiFrame.getMidiChannel(), 0u) << "all channels";
    EXPECT_EQ(portMidi.openStreams(), 0) << "no MIDI input";
    EXPECT_EQ(engine.getMidiInDevice(), &midiFrame.getMidiInput());
    midiFrame.saveMidiSettings();
    // The engine belongs to the fixture and outlives midiFrame, so it must drop its pointer to
    // that window's MIDI input first.
    engine.setMidiInDevice(nullptr);
}

TEST_F(Devices, TheStoredTypeAndBufferSizeOpenTheDevice)
{
    struct Row
    {
        const char* api;
        const char* device;
        int stored;                 // "BufferSize"
        const char* type;           // the type that opens
        int requested;              // the buffer size it ends up with
        int notRequested;           // a size that is never asked for (0: none)
    };
    // A stored 128 is used as it is, while 32 and 4096 are never tried and end at 256, as does 0.
    // The stored API names are older ones: "WASAPI" has to open "Windows Audio", and "Windows
    // DirectSound" the type "DirectSound".
    const Row rows[] = {
        {"WASAPI", "Speakers", 32, "Windows Audio", 256, 32},
        {"WASAPI", "Speakers", 4096, "Windows Audio", 256, 4096},
        {"WASAPI", "Speakers", 128, "Windows Audio", 128, 0},
        {"Windows DirectSound", "Primary", 0, "DirectSound", 256, 0},
        // ASIO: the driver's own 4096, which is then too large and reopened at 256.
        {"ASIO", "Fake ASIO", 128, "ASIO", 256, 128},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.api) + " " + std::to_string(row.stored));
        // Overwrites the shared objects in place, so the fake types made by the next start()
        // report into the same ones and the row sees only its own openings.
        for (auto& [type, stat] : stats)
            *stat = FakeDeviceStats{};
        prefsWriteString("AudioAPI", row.api);
        prefsWriteString("AudioOutDevice", row.device);
        prefsWriteInt("BufferSize", row.stored);
        start();
        ASSERT_TRUE(frame->loadAudioSettings());
        EXPECT_EQ(audio().getDeviceTypeName(), row.type);
        EXPECT_EQ(audio().getOutputDeviceName(), row.device);
        const std::vector<int> sizes = opened(row.type);
        // Stops the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.back(), row.requested);
        // Searches all sizes, as the last one alone would not show a refused size that was tried
        // before it.
        if (row.notRequested != 0) {
            EXPECT_EQ(std::count(sizes.begin(), sizes.end(), row.notRequested), 0) << "the driver decides";
        }
        EXPECT_EQ(frame->getBufferSize(), audio().getBufferSize());
        EXPECT_LE(frame->getBufferSize(), 2048);
    }
}

TEST_F(Devices, StoredRoutingAppliesUnlessAChannelIsMissing)
{
    struct Row
    {
        const char* what;
        const char* api;
        const char* device;
        const char* routing0;   // "EffectRouting0", null: missing
        const char* routing1;
        bool enabled0, enabled1;
        int target0, target1;
    };
    // A stored number is the channel plus one, so "3" means target 2 and "-1" turns the route off.
    // In the second row channel 9 does not exist on a two-channel device, and both routes stay at
    // their defaults 0 and 1. A "0" leaves only its own route alone: the "4" beside it still gives
    // target 3.
    const Row rows[] = {
        {"3 and -1 on four channels", "Windows DirectSound", "Primary", "3", "-1", true, false, 2, 1},
        {"9 on two channels", "WASAPI", "Speakers", "9", "2", true, true, 0, 1},
        {"both crossed", "WASAPI", "Speakers", "2", "1", true, true, 1, 0},
        {"0 changes nothing", "Windows DirectSound", "Primary", "0", "4", true, true, 0, 3},
        {"nothing stored", "WASAPI", "Speakers", nullptr, nullptr, true, true, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        prefsWriteString("AudioAPI", row.api);
        prefsWriteString("AudioOutDevice", row.device);
        // The empty text deletes the value, which also removes what the row before had stored.
        prefsWriteString("EffectRouting0", row.routing0 != nullptr ? row.routing0 : "");
        prefsWriteString("EffectRouting1", row.routing1 != nullptr ? row.routing1 : "");
        start();
        ASSERT_TRUE(frame->loadAudioSettings());
        EXPECT_EQ(audio().isRouteEnabled(0), row.enabled0);
        EXPECT_EQ(audio().isRouteEnabled(1), row.enabled1);
        // The target of a route that is off is not checked, so the table's number for it has no
        // effect.
        if (row.enabled0) {
            EXPECT_EQ(audio().getRouteTarget(0), row.target0);
        }
        if (row.enabled1) {
            EXPECT_EQ(audio().getRouteTarget(1), row.target1);
        }
    }

    // Saved as channel + 1, or -1 for a route that is off; multi-out opens every route.
    prefsWriteString("AudioAPI", "Windows DirectSound");
    prefsWriteString("AudioOutDevice", "Primary");
    prefsWriteString("EffectRouting0", "3");
    prefsWriteString("EffectRouting1", "-1");
    prefsWriteInt("MultiOut", 1);
    start();
    ASSERT_TRUE(frame->loadAudioSettings());
    EXPECT_TRUE(engine.getMultiOut());
    // Begins at 2 because the first two routes have stored values of their own, and route 1 is
    // stored as off.
    for (int route = 2; route < AudioHost::kRoutes; ++route)
        EXPECT_TRUE(audio().isRouteEnabled(route)) << route;
    // Target 3 must be saved as "4". Route 0 is switched off, so "-1" replaces its channel number.
    audio().setRouteTarget(1, 3);
    audio().setRouteEnabled(1, true);
    audio().setRouteEnabled(0, false);
    frame->saveAudioSettings();
    EXPECT_EQ(prefsReadString("EffectRouting0"), "-1");
    EXPECT_EQ(prefsReadString("EffectRouting1"), "4");
    EXPECT_EQ(prefsReadString("MultiOut"), "1");
    // Loaded as "Windows DirectSound", but saved under the name of the device type.
    EXPECT_EQ(prefsReadString("AudioAPI"), "DirectSound");
}

TEST_F(Devices, TheDeviceListsKeepTheCurrentOneFirstAndNeverTwice)
{
    prefsWriteString("AudioAPI", "WASAPI");
    prefsWriteString("AudioOutDevice", "Speakers");
    // The device in use moves to the front and the others keep their order. The empty entry and
    // the repeated "Speakers" are dropped.
    prefsWriteString("OldOutDevices", "Primary;Speakers;Fake ASIO;;Speakers");
    prefsWriteString("OldAPIs", "DirectSound;WASAPI;ASIO");
    ASSERT_TRUE(frame->loadAudioSettings());
    frame->saveAudioSettings();
    EXPECT_EQ(prefsReadString("AudioOutDevice"), "Speakers");
    EXPECT_EQ(prefsReadString("AudioAPI"), "WASAPI") << "stored under the old name";
    EXPECT_EQ(prefsReadString("OldOutDevices"), "Speakers;Primary;Fake ASIO");
    EXPECT_EQ(prefsReadString("OldAPIs"), "WASAPI;DirectSound;ASIO");
    EXPECT_EQ(prefsReadString("BufferSize"), "256") << "the device's own size";
    EXPECT_EQ(engine.getAudioHost(), &audio()) << "the engine keeps its link; only the processor goes";
}

// The inputs a MIDI page lists: PortMidi's inputs, then the JACK ports.
std::vector<std::string> listedInputs(CMidiInDevice& midi)
{
    std::vector<std::string> names;
    for (int device = 0; device < midi.getDeviceCount(); ++device) {
        // Fresh for each device, so that nothing of the one before can remain in the out
        // parameters.
        std::string name;
        bool input = false;
        midi.getDeviceName(device, name, input);
        if (input)
            names.push_back(name);
    }
    return names;
}

// Whether the run's JACK server has a port of that full name.
bool jackHasPort(const std::string& name)
{
    jack_status_t status {};
    // JackNoStartServer makes the probe join a running server only. Without one the answer is
    // false, so a false result means a missing port only where a server is known to answer.
    jack_client_t* probe = jack_client_open("marovia-test-probe", JackNoStartServer, &status);
    if (probe == nullptr)
        return false;
    // Compared with null before the client is closed, since the port handle belongs to that
    // client.
    const bool found = jack_port_by_name(probe, name.c_str()) != nullptr;
    jack_client_close(probe);
    return found;
}

TEST_F(Devices, AJackDeviceBringsTheProgramsJackMidiPortOpenAtFirstAndAsStoredLater)
{
    // Must stand in the test body itself: the macro leaves the function it is written in, by
    // failing or skipping.
    REQUIRE_JACK_SERVER();
    FakePortMidi portMidi {{{"In A", true}, {"Out", false}}};
    MidiInputOptions midi {&portMidi};
    midi.jackClientName = "marovia-test-follow";
    const std::string port = midi.jackClientName + ":midi_in_1";
    prefsWriteString("AudioAPI", "JACK");
    prefsWriteString("AudioOutDevice", "system");
    struct Run
    {
        const char* what;
        std::vector<std::string> storedInputs;   // empty with no channel stored: a first run
        std::vector<int> opened;
    };
    // The numbers count inputs only: "In A" is 0 and the JACK port, listed after PortMidi's
    // inputs, is 1. The output has no number. The last run expects {1, 0}, the order in which the
    // names are stored.
    const Run runs[] = {
        {"a first run: the program's own port plays at once", {}, {1}},
        {"the user kept only In A", {"In A"}, {0}},
        {"the user kept both", {"JACK MIDI In 1", "In A"}, {1, 0}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        // Writes all three keys in each run, so names left by a longer list do not reach the next
        // one. The first key carries no number.
        for (size_t i = 0; i < 3; ++i) {
            const std::string key = i == 0 ? "MidiDevice" : "MidiDevice" + std::to_string(i);
            prefsWriteString(key, i < run.storedInputs.size() ? run.storedInputs[i] : "");
        }
        // With no inputs stored, the missing channel is what makes this a first run. The other
        // runs store 0, which stands for all channels.
        if (run.storedInputs.empty())
            prefsDelete("MidiChannel");
        else
            prefsWriteInt("MidiChannel", 0);
        start(midi);
        // As the window starts: the MIDI input first, the audio device after it.
        frame->initMidiInput();
        // The JACK port is not listed yet, as it appears only when the audio settings have opened
        // a JACK device.
        EXPECT_EQ(listedInputs(frame->getMidiInput()), std::vector<std::string> {"In A"});
        ASSERT_TRUE(frame->loadAudioSettings());
        ASSERT_EQ(audio().getDeviceTypeName(), "JACK");
        EXPECT_EQ(listedInputs(frame->getMidiInput()), (std::vector<std::string> {"In A", "JACK MIDI In 1"}));
        EXPECT_TRUE(jackHasPort(port));
        EXPECT_EQ(frame->getMidiInput().openedInputs(), run.opened);
        EXPECT_FALSE(frame->followAudioDeviceWithMidi()) << "made once";
        // The engine lets go of the MIDI input before the window that owns it is destroyed.
        engine.setMidiInDevice(nullptr);
        frame.reset();
        EXPECT_FALSE(jackHasPort(port)) << "the port goes with the program";
    }

    // Another device type makes no JACK port.
    prefsWriteString("AudioAPI", "WASAPI");
    prefsWriteString("AudioOutDevice", "Speakers");
    // The last run above stored "JACK MIDI In 1" as an input. That name alone must not create the
    // port.
    start(midi);
    frame->initMidiInput();
    ASSERT_TRUE(frame->loadAudioSettings());
    EXPECT_EQ(audio().getDeviceTypeName(), "Windows Audio");
    EXPECT_EQ(listedInputs(frame->getMidiInput()), std::vector<std::string> {"In A"});
    EXPECT_FALSE(jackHasPort(port));
    engine.setMidiInDevice(nullptr);
    frame.reset();   // before the stand-in PortMidi goes
}

// "Unplugged" exists under no type. The old lists are then tried: "ASIO" has only "Fake ASIO",
// while "WASAPI" offers "Speakers", which opens. Because this is a substitute, saving is switched
// off and saveAudioSettings() leaves the stored choice as it was.
TEST_F(Devices, AFallbackDeviceServesThisRunWithoutReplacingThePreferredOne)
{
    prefsWriteString("AudioAPI", "Windows DirectSound");
    prefsWriteString("AudioOutDevice", "Unplugged");
    prefsWriteString("OldAPIs", "ASIO;WASAPI");
    prefsWriteString("OldOutDevices", "Unplugged;Speakers");
    ASSERT_TRUE(frame->loadAudioSettings());
    EXPECT_EQ(audio().getDeviceTypeName(), "Windows Audio");
    EXPECT_EQ(audio().getOutputDeviceName(), "Speakers");
    EXPECT_FALSE(frame->getSaveAudioSettings());
    frame->saveAudioSettings();
    EXPECT_EQ(prefsReadString("AudioOutDevice"), "Unplugged");
    EXPECT_EQ(prefsReadString("AudioAPI"), "Windows DirectSound");
    EXPECT_EQ(prefsReadString("OldOutDevices"), "Unplugged;Speakers");

    // Nothing of the lists opens: back to the device initialisation found.
    prefsWriteString("OldOutDevices", "Unplugged;Gone");
    start();
    ASSERT_TRUE(frame->loadAudioSettings());
    EXPECT_EQ(audio().getDeviceTypeName(), "Windows Audio");
    EXPECT_EQ(audio().getOutputDeviceName(), "Speakers");
    // Unlike a fallback from the lists, the device kept from initialisation leaves saving switched
    // on.
    EXPECT_TRUE(frame->getSaveAudioSettings());
}

// The MIDI devices of these tests: inputs "In A" and "In B" around an output.
struct Midi : ::testing::Test
{
    ScopedHives hives;
    solohost engine{HostIdentity{"Marovia", "", ""}};
    ScriptedDialogs dialogs;
    // PortMidi's device numbers count the output as well, so "In B" is device 2 but input 1. The
    // member outlives the windows, which the tests create as locals.
    FakePortMidi portMidi{{{"In A", true}, {"Out", false}, {"In B", true}}};

    std::vector<std::string> stored()
    {
        std::vector<std::string> names;
        // One key more than the three inputs these tests ever store, so that a surplus value would
        // show.
        for (const char* name : {"MidiDevice", "MidiDevice1", "MidiDevice2", "MidiDevice3"})
            names.push_back(prefsReadString(name));
        return names;
    }
};

TEST_F(Midi, InputsAndChannelSurviveARestartAndAbsentInputsStayStored)
{
    prefsWriteString("MidiDevice", "In B");
    prefsWriteString("MidiDevice1", "Unplugged");
    prefsWriteInt("MidiChannel", 3);
    {
        TestFrame frame(&engine, dialogs, MidiInputOptions{&portMidi});
        frame.initMidiInput();
        EXPECT_EQ(frame.getMidiChannel(), 3u);
        EXPECT_EQ(frame.getMidiInput().openedInputs(), std::vector<int>{1}) << "the absent one is skipped";
        // The mask is asked for by device number, 2 for "In B". Channel 3 is bit 2, the channel
        // less one.
        EXPECT_EQ(portMidi.channelMask(2), 1 << 2);
        EXPECT_EQ(engine.getMidiInDevice(), &frame.getMidiInput());
        // The user adds "In A" in this run.
        ASSERT_TRUE(frame.getMidiInput().openNewDevice({1, 0}));
        frame.saveMidiSettings();
        EXPECT_EQ(portMidi.openStreams(), 0) << "closed at exit";
        engine.setMidiInDevice(nullptr);
    }
    // The absent "Unplugged" keeps its place between the two, and the new input goes to the end.
    EXPECT_EQ(stored(), (std::vector<std::string>{"In B", "Unplugged", "In A", ""}));
    EXPECT_EQ(prefsReadString("MidiChannel"), "3");
    {
        // Next run: "In B" is switched off, the channel becomes all.
        TestFrame frame(&engine, dialogs, MidiInputOptions{&portMidi});
        frame.initMidiInput();
        EXPECT_EQ(frame.getMidiInput().openedInputs(), (std::vector<int>{1, 0}));
        // Leaves "In B" out, which closes it. On saving, the names behind it move up one key and
        // the last key is emptied.
        ASSERT_TRUE(frame.getMidiInput().openNewDevice({0}));
        frame.setMidiChannel(17);
        EXPECT_EQ(portMidi.channelMask(0), -1) << "out of range means all channels";
        frame.saveMidiSettings();
        engine.setMidiInDevice(nullptr);
    }
    EXPECT_EQ(stored(), (std::vector<std::string>{"Unplugged", "In A", "", ""})) << "the surplus value is gone";
    // The number is stored as it was set, though every value out of range acts as all channels.
    EXPECT_EQ(prefsReadString("MidiChannel"), "17");
}

TEST_F(Midi, ADyingSaveNeverLosesAnInputTheUserKeeps)
{
    // Stored: "In A", "Unplugged", "In B"; this run has closed "In A". Whatever
    // hive write the save dies before, the inputs the user keeps stay stored.
    for (int dieAt = 0; dieAt < 8; ++dieAt) {
        SCOPED_TRACE("dies before hive write " + std::to_string(dieAt));
        // Each pass sets up the same list again, because the save of the pass before has changed
        // it. This has to happen while renames still work.
        prefsWriteString("MidiDevice", "In A");
        prefsWriteString("MidiDevice1", "Unplugged");
        prefsWriteString("MidiDevice2", "In B");
        prefsDelete("MidiDevice3");
        TestFrame frame(&engine, dialogs, MidiInputOptions{&portMidi});
        frame.initMidiInput();
        ASSERT_TRUE(frame.getMidiInput().openNewDevice({1}));
        // Armed around the save alone, so the set-up and the next pass are not counted.
        renamesLeft.store(dieAt);
        frame.saveMidiSettings();
        renamesLeft.store(-1);
        engine.setMidiInDevice(nullptr);

        std::vector<std::string> names;
        // Reads up to the first empty key and ignores what follows. A save that left a gap in the
        // middle would therefore count as having lost the names behind it.
        for (const std::string& name : stored())
            if (!name.empty())
                names.push_back(name);
            else
                break;
        for (const char* kept : {"Unplugged", "In B"})
            EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
        // Moving two names up and deleting the third value takes three writes. Done front to back,
        // the list goes from "In A", "Unplugged", "In B" to "Unplugged", "Unplugged", "In B", then
        // "Unplugged", "In B", "In B", and ends at the two names. Both kept names are there at
        // every step, whereas deleting the third value first would lose "In B" for a while.
        if (dieAt >= 3) {
            EXPECT_EQ(names, (std::vector<std::string>{"Unplugged", "In B"}));
        }
    }
}

TEST(WindowPosition, IsSavedFromTheRestoredWindow)
{
    ScopedHives hives;
    ScriptedDialogs dialogs;
    TestFrame frame(nullptr, dialogs);
    // Both flags are set, so the window has to be restored once before its position is read, and
    // the maximised state must still be saved as "1".
    frame.minimised = true;
    frame.maximised = true;
    frame.positionX = -40;
    frame.positionY = 300;
    frame.saveWindowPosition();
    EXPECT_EQ(frame.restores, 1);
    // A negative position is valid, for instance on a screen to the left of the main one, and must
    // keep its sign.
    EXPECT_EQ(prefsReadString("HostPosX"), "-40");
    EXPECT_EQ(prefsReadString("HostPosY"), "300");
    EXPECT_EQ(prefsReadString("MAXIMIZED"), "1");
}

}  // namespace
