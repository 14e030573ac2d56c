// Libraries damaged the ways users' disks damage them: missing folders,
// pads without samples, samples that are folders, links that lead nowhere or
// round in a loop, a pipe where a sample should be. The instrument starts
// without waiting for any of them, names every missing item once in the
// error log, and leaves reading its samples' statistics to the loader.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/LibraryFixture.h"
#include "tests/Common/plugin/LogCapture.h"

#include "mixer/Mic.h"
#include "sampler/Pad.h"
#include "sampler/PadHolder.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using libfixture::KitPad;
using libfixture::Setting;
using testsupport::TempDir;

namespace {

const std::vector<KitPad> kPads{{"Kick", "Kick", "Hit", 36}, {"Snare", "Snare", "Hit", 38}, {"Tom1", "Tom 1", "Hit", 48}};

testkit::KitSpec kitSpec()
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare", "Tom1"};
    spec.layers = 2;
    spec.takes = 1;
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.frames = 2205;
    return spec;
}

class DamagedInstrument : public Zod2Idiz
{
public:
    static constexpr int32_t kBlock = 256;

    explicit DamagedInstrument(bool loadAtOnce = true) : Zod2Idiz(&FakeHost::callback)
    {
        setRunAtOnce(loadAtOnce);
        for (size_t k = 0; k < 32; ++k) {
            buffers[k].assign(size_t(kBlock), 0.0f);
            pointers[k] = buffers[k].data();
        }
    }
    void start()
    {
        open();
        setSampleRate(44100.0f);
        setBlockSize(kBlock);
        resume();
    }
    void play(int key)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.midiData[0] = char(0x90);
        e.midiData[1] = char(key);
        e.midiData[2] = char(100);
        VstEventsArray<1> list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&e);
        processEvents(list.list());
        processReplacing(nullptr, pointers, kBlock);
    }
    Pad* pad(const std::string& name) { return pads().findPadByName(name); }

    using XPadPlugBase::currentLibrary;
    using Gorvik::flushAudioLog;

    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// While it lives, a pipe that someone may open and wait on is opened for
// writing every few milliseconds once `after` has passed, so that a reader
// stuck on it gets free (and the test fails instead of hanging).
class PipeRelease
{
public:
    PipeRelease(std::string path, std::chrono::seconds after)
        : thread_([this, path = std::move(path), after] {
              const auto until = std::chrono::steady_clock::now() + after;
              while (!done_.load() && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!done_.load()) {
                  released_.store(true);
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~PipeRelease()
    {
        done_.store(true);
        thread_.join();
    }
    bool released() const { return released_.load(); }

private:
    std::atomic<bool> done_{false}, released_{false};
    std::thread thread_;
};

}  // namespace

TEST(DamagedLibrary, EveryMissingItemIsNamedOnceAndNothingWaits)
{
    FakeHost host;
    TempDir root;
    Setting source("SourcePath", root.path().c_str());
    const std::string library = libfixture::makeKitLibrary(root.path(), "MVX2_Damaged", "Damaged", kitSpec(), kPads,
                                                           "D", "product \"Extra\" \"Extra\" 1 1 0 0 0 0 0 0\n");
    // Pads without samples, and a position naming a pad the kit lacks.
    libfixture::putFile(library + "/pads", testsupport::readFile(library + "/pads")
                                               + "pad {\n name \"Nothing\"\n key 50\n}\n"
                                               + "pad {\n name \"Ghost\"\n filename \"Ghost\"\n key 51\n}\n");
    libfixture::putFile(library + "/uberconfig", testsupport::readFile(library + "/uberconfig")
                                                     + "position \"Cowbell\" {\n drum \"Cowbell D\" {\n"
                                                     + "  pad \"Hit\" \"Cowbell\"\n }\n}\n");
    // Samples of the overhead that are no files.
    const std::string overhead = library + "/Sounds/OH/";
    namespace fs = std::filesystem;
    fs::remove(overhead + "Tom1A1.wav");
    fs::create_directory(overhead + "Tom1A1.wav");
    fs::remove(overhead + "Tom1B1.wav");
    fs::create_symlink("Tom1B1.wav", overhead + "Tom1B1.wav");
    fs::remove(overhead + "SnareB1.wav");
    fs::create_symlink("/nonexistent/SnareB1.wav", overhead + "SnareB1.wav");
    fs::remove(overhead + "KickB1.wav");
    ASSERT_EQ(::mkfifo((overhead + "KickB1.wav").c_str(), 0600), 0);

    LogCapture log;
    DamagedInstrument instrument;
    {
        PipeRelease release(overhead + "KickB1.wav", std::chrono::seconds(20));
        instrument.start();
        EXPECT_FALSE(release.released()) << "the instrument waited on a pipe";
    }
    ASSERT_GE(instrument.currentLibrary, 0);
    const std::string errors = log.errorText();
    for (const std::string& line : {
             std::string("Pad 'Nothing' names no sample; it stays silent\n"),
             std::string("Pad 'Ghost': the library holds no sample 'Ghost'; it stays silent\n"),
             std::string("Kit position 'Cowbell' names pad 'Cowbell', which the kit does not have; it stays silent\n"),
             std::string("its product folder 'Extra' does not exist; its samples stay silent\n"),
             "Sample '" + overhead + "Tom1A1.wav' is a folder; it stays silent\n",
             "Sample '" + overhead + "Tom1B1.wav' is a link that leads round in a loop; it stays silent\n",
             "Sample '" + overhead + "SnareB1.wav' is a link that leads nowhere; it stays silent\n",
             "Sample '" + overhead + "KickB1.wav' is not a regular file; it stays silent\n",
         })
        EXPECT_EQ(occurrences(errors, line), 1u) << line << "in\n" << errors;

    // What is there plays: the kick's hard layer sounds on its own microphone.
    Pad* kick = instrument.pad("Kick");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->rowCount(), 2);
    EXPECT_NE(kick->matrix().cell(1, 0).loadedSample(), nullptr);
    EXPECT_EQ(kick->matrix().cell(1, 2).loadedSample(), nullptr) << "the pipe is no sample";
}

// A downloaded library names files inside itself: a microphone folder or a
// sample that a symbolic link leads out of the library is refused, named
// once in the error log, as a ".." part is. A link that stays inside plays.
TEST(DamagedLibrary, LinksThatLeadOutOfTheLibraryAreRefused)
{
    FakeHost host;
    TempDir root, elsewhere;
    Setting source("SourcePath", root.path().c_str());
    const std::string library = libfixture::makeKitLibrary(root.path(), "MVX2_Linked", "Linked", kitSpec(), kPads, "L");
    namespace fs = std::filesystem;
    const std::string sounds = library + "/Sounds/";
    // The overhead folder lives elsewhere, a link in its place.
    fs::rename(sounds + "OH", elsewhere.file("OH"));
    fs::create_symlink(elsewhere.file("OH"), sounds + "OH");
    // One sample of the kick's microphone is a link to a file elsewhere.
    fs::rename(sounds + "Kick/KickB1.wav", elsewhere.file("KickB1.wav"));
    fs::create_symlink(elsewhere.file("KickB1.wav"), sounds + "Kick/KickB1.wav");
    // One of the snare's leads to a file in another folder of the library.
    fs::create_directory(library + "/Spare");
    fs::rename(sounds + "Snare/SnareA1.wav", library + "/Spare/SnareA1.wav");
    fs::create_symlink("../../Spare/SnareA1.wav", sounds + "Snare/SnareA1.wav");

    LogCapture log;
    DamagedInstrument instrument;
    instrument.start();
    ASSERT_GE(instrument.currentLibrary, 0);
    const std::string errors = log.errorText();
    const std::string prefix = "Sound library at '" + library + "': ";
    for (const std::string& line : {
             prefix + "'Sounds/OH' is a link that leads out of the library (to '" + elsewhere.file("OH") + "'); refused\n",
             prefix + "'Sounds/Kick/KickB1.wav' is a link that leads out of the library (to '" +
                 elsewhere.file("KickB1.wav") + "'); refused\n",
         })
        EXPECT_EQ(occurrences(errors, line), 1u) << line << "in\n" << errors;
    EXPECT_EQ(errors.find("Snare/SnareA1.wav"), std::string::npos) << errors;

    Pad* kick = instrument.pad("Kick");
    Pad* snare = instrument.pad("Snare");
    ASSERT_NE(kick, nullptr);
    ASSERT_NE(snare, nullptr);
    EXPECT_NE(kick->matrix().cell(0, 0).loadedSample(), nullptr);
    EXPECT_EQ(kick->matrix().cell(1, 0).loadedSample(), nullptr) << "the sample linked from elsewhere";
    for (int layer = 0; layer < 2; ++layer)
        EXPECT_EQ(kick->matrix().cell(layer, 2).loadedSample(), nullptr) << "the overhead linked from elsewhere";
    EXPECT_NE(snare->matrix().cell(0, 1).loadedSample(), nullptr) << "a link inside the library plays";
}

TEST(DamagedLibrary, AProductFolderThatIsAFileIsNamed)
{
    FakeHost host;
    TempDir root;
    Setting source("SourcePath", root.path().c_str());
    testkit::KitSpec spec = kitSpec();
    spec.productFolder = "Elsewhere";
    const std::string library = libfixture::makeKitLibrary(root.path(), "MVX2_Flat", "Flat", spec, kPads, "F");
    // The manifest names "Elsewhere"; the folder is replaced by a file.
    std::filesystem::remove_all(library + "/Elsewhere");
    libfixture::putFile(library + "/Elsewhere", "not a folder");
    LogCapture log;
    DamagedInstrument instrument;
    instrument.start();
    EXPECT_EQ(occurrences(log.errorText(), "its product folder 'Elsewhere' is not a folder; its samples stay silent\n"),
              1u)
        << log.errorText();
}

// Creating the instrument reads no sample: measuring them (sizes, loops,
// levels) is the loader's work, done in its first pass.
TEST(DamagedLibrary, InstanceCreationLeavesTheSampleStatisticsToTheLoader)
{
    FakeHost host;
    TempDir root;
    Setting source("SourcePath", root.path().c_str());
    libfixture::makeKitLibrary(root.path(), "MVX2_Plain", "Plain", kitSpec(), kPads, "P");
    DamagedInstrument instrument(false);
    instrument.raiseHold();   // the loader may not start yet
    instrument.start();
    ASSERT_GE(instrument.currentLibrary, 0);
    for (const char* name : {"Kick", "Snare", "Tom1"}) {
        Pad* pad = instrument.pad(name);
        ASSERT_NE(pad, nullptr) << name;
        EXPECT_TRUE(pad->statisticsPending()) << name;
        const MatrixStorage& m = pad->matrix();
        for (int32_t r = 0; r < m.rowCount; ++r)
            for (int32_t mic = 0; mic < m.micCount; ++mic)
                EXPECT_EQ(m.cell(r, mic).frames, 1) << name << " row " << r << " mic " << mic << " was measured";
        EXPECT_EQ(pad->memoryBytes(), 0u) << name;
    }

    instrument.lowerHold();
    instrument.wake();
    Pad* kick = instrument.pad("Kick");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((kick->statisticsPending() || !kick->matrix().rows[1].isLoaded())
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    instrument.waitUntilEnded();
    EXPECT_FALSE(kick->statisticsPending());
    EXPECT_EQ(kick->matrix().cell(1, 0).frames, 2205);
    EXPECT_NE(kick->matrix().rows[1].statistics, nullptr);
}

// An undamaged kit and an instrument started on it.
struct PlainKit
{
    PlainKit()
    {
        libfixture::makeKitLibrary(root.path(), "MVX2_Plain", "Plain", kitSpec(), kPads, "P");
        instrument.start();
    }
    FakeHost host;
    TempDir root;
    Setting source{"SourcePath", root.path().c_str()};
    DamagedInstrument instrument;
};

// Marking every row for loading answers what it did: the load-hold byte
// while loading is held back (nothing starts), 0 once a pass ran.
TEST(DamagedLibrary, MarkingTheKitForLoadingAnswersTheLoadHold)
{
    PlainKit kit;
    DamagedInstrument& instrument = kit.instrument;
    Pad* snare = instrument.pad("Snare");
    ASSERT_NE(snare, nullptr);
    snare->unloadAll();
    const uint32_t passes = instrument.passCount();
    instrument.loadHold = 3;
    EXPECT_EQ(instrument.initLoadAll(), 3);
    EXPECT_EQ(instrument.passCount(), passes) << "held back: no pass";
    instrument.loadHold = 0;
    EXPECT_EQ(instrument.initLoadAll(), 0);
    EXPECT_GT(instrument.passCount(), passes) << "run at once";
    EXPECT_TRUE(snare->matrix().rows[0].isLoaded());
}

// A library sets its own mix in its pad file: the block once went unread.
TEST(DamagedLibrary, ThePadFilesMixerBlockSetsTheLibrarysMicrophones)
{
    FakeHost host;
    TempDir root;
    Setting source("SourcePath", root.path().c_str());
    const std::string library = libfixture::makeKitLibrary(root.path(), "MVX2_Mixed", "Mixed", kitSpec(), kPads, "M");
    libfixture::putFile(library + "/pads", testsupport::readFile(library + "/pads")
                                               + "mixer {\n\"Snare\" {\nvolume 0.5\npan 0.25\n}\n"
                                                 "\"Gong\" {\nvolume 2\n}\n\"OH\" {\nvolume 0.75\n}\n}\n");
    LogCapture log;
    DamagedInstrument instrument;
    instrument.start();
    ASSERT_EQ(instrument.currentLibrary, instrument.findLibrary("MVX2_Mixed"));
    const Mic* snare = instrument.micChannels().findMic("Snare");
    ASSERT_NE(snare, nullptr);
    EXPECT_FLOAT_EQ(snare->volume, 0.5f);
    EXPECT_FLOAT_EQ(snare->pan, 0.25f);
    EXPECT_FLOAT_EQ(instrument.micChannels().findMic("OH")->volume, 0.75f) << "the blocks after a bad one are read";
    EXPECT_FLOAT_EQ(instrument.micChannels().findMic("Kick")->volume, 1.0f);
    EXPECT_EQ(occurrences(log.errorText(), "no such Mic: 'Gong'"), 1u) << log.errorText();
}

// Notes that meet samples not loaded once wrote a line each from the audio
// thread; now a pad says so once until it loads again.
TEST(DamagedLibrary, NotesOnUnloadedSamplesAreLoggedOncePerPad)
{
    PlainKit kit;
    DamagedInstrument& instrument = kit.instrument;
    Pad* snare = instrument.pad("Snare");
    ASSERT_NE(snare, nullptr);

    // The loader the notes wake would race the test's own unloads and loads
    // (a busy machine's loader finished the first round's rows after the
    // second round's unload): it is held back, and its pass has ended.
    instrument.raiseHold();
    instrument.waitUntilEnded();
    LogCapture log;
    for (int round = 0; round < 2; ++round) {
        snare->unloadAll();
        const size_t before = log.errorText().size();
        for (int i = 0; i < 20; ++i)
            instrument.play(38);
        instrument.flushAudioLog();
        const std::string said = log.errorText().substr(before);
        EXPECT_EQ(occurrences(said, "\n") - occurrences(said, "TIMESTAMP "), 1u) << "round " << round << ":\n" << said;
        // The first mic it plays on meets a row not loaded: its cell reset to
        // 1 frame, or already sized by the loader the first note woke.
        EXPECT_TRUE(std::regex_search(said, std::regex("Beat::Beat NoPlay in Mic[0-9]+ Vix[0-9]+ SL[0-9]+ loaded0\n")))
            << "round " << round << ":\n" << said;
        // Loading again lets the next miss be said once more.
        snare->enableAllLayers();
        snare->loadEnabledLayers();
    }
}
