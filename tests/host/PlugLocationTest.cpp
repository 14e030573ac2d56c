// The main window finds the plug-in library (the installation's folder, the
// user's own, the common VST folder, else the location dialogs), loads it
// through its entry, opens it in the order a plug-in expects, closes it out of
// the engine's reach, and makes the program's data folder.
#include "tests/host/HostFrameSupport.h"
#include "host/HostPrefs.h"
#include "tests/host/HostTestSupport.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// Takes a TestFrame through finding, loading, opening and closing the plug-in, and through making
// the data folder. The location tests write folder entries into ScopedHives and the preferences,
// queue dialog answers, then call locatePlugIn() or loadPlugIn() and check the module, the path
// and the dialogs shown. The loading tests mostly skip the search: Loaded loads a named library
// directly, and a TestSynthTrace records the calls the plug-in gets, so their order can be
// compared. Hives have to be in place before entries are written, and answers before the frame
// asks.
constexpr const char* kKey = Marovia2Frame::kRegistryKey;

// Where a row keeps the library, "Marovia.so" in each folder that has it.
struct Places
{
    // An unset optional means the entry is not written at all; an empty string means it is written
    // but empty. The first two rows below try both.
    std::optional<std::string> plugPath64;   // the installation's folder (machine hive)
    std::optional<std::string> path0;        // the user's own (preferences)
    std::optional<std::string> vstPath;      // the common VST folder (machine hive)
};

TEST(PlugLocation, FoldersAreTriedInOrderAndOnlyTheInstallationsEntryIsTrusted)
{
    TempDir dir;
    const std::string with = pluginFolder(dir, "with", MAROVIA_TESTSYNTH);
    const std::string other = pluginFolder(dir, "other", MAROVIA_TESTSYNTH);
    const std::string vst = pluginFolder(dir, "vst", MAROVIA_TESTSYNTH);
    // With nullptr the folder is made without a library; the broken and decoy folders then get
    // their own "Marovia.so".
    const std::string empty = pluginFolder(dir, "empty", nullptr);
    const std::string broken = pluginFolder(dir, "broken", nullptr);
    testsupport::writeFile(broken + "/Marovia.so", "not a library");
    // A folder named like the library is no library.
    const std::string decoy = pluginFolder(dir, "decoy", nullptr);
    // A directory of that name passes a plain test for existence, so the search has to ask for a
    // file.
    std::filesystem::create_directories(decoy + "/Marovia.so");

    struct Row
    {
        const char* what;
        Places places;
        std::string found;   // the folder the library is loaded from; empty: none
        const char* dialogs;
    };
    // Without a non-empty installation entry the search ends at once, even when the other folders
    // hold the library. With one, the order is PlugPath64, Path0, VstPluginsPath, and a library
    // that fails to load is passed over like a missing one. If all three fail, the question
    // appears; no answer is queued here, which counts as quitting.
    const Row rows[] = {
        {"no installation entry, even with the others holding it", {std::nullopt, other, vst}, "", "message"},
        {"an empty installation entry", {std::string(), other, vst}, "", "message"},
        {"the installation's folder", {with, other, vst}, with, ""},
        {"its folder with a trailing separator", {with + "/", other, vst}, with, ""},
        {"and with two", {with + "//", other, vst}, with, ""},
        {"installation moved: the user's folder", {empty, other, vst}, other, ""},
        {"then the common VST folder", {empty, empty, vst}, vst, ""},
        {"the user's folder with a trailing separator", {empty, other + "/", std::nullopt}, other, ""},
        {"a folder named like the library", {decoy, std::nullopt, vst}, vst, ""},
        {"a library there that does not load", {broken, other, vst}, other, ""},
        {"nowhere: the question, quit", {empty, empty, decoy}, "", "question"},
        {"none that loads: the question", {broken, broken, std::nullopt}, "", "question"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // New hives for each row: an unset place writes nothing, and would otherwise find the
        // entry left by the row before.
        ScopedHives hives;
        if (row.places.plugPath64)
            ScopedHives::writeMachine(kKey, "PlugPath64", *row.places.plugPath64);
        if (row.places.vstPath)
            ScopedHives::writeMachine("SOFTWARE/VST", "VstPluginsPath", *row.places.vstPath);
        if (row.places.path0)
            prefsWriteString("Path0", *row.places.path0);
        ScriptedDialogs dialogs;
        // Finding and loading the library needs no engine, so none is given; the tests that make
        // an instance pass one.
        TestFrame frame(nullptr, dialogs);

        EXPECT_EQ(frame.locatePlugIn(), !row.found.empty());
        EXPECT_EQ(frame.isInitialised(), !row.found.empty());
        EXPECT_EQ(dialogs.sequence(), row.dialogs);
        EXPECT_EQ(frame.getPlugModule().isLoaded(), !row.found.empty());
        if (!row.found.empty()) {
            // The path has exactly one separator before the file name, however many the entry
            // ended with: "with//" still gives "with/Marovia.so".
            EXPECT_EQ(frame.getPlugInPath(), row.found + "/Marovia.so");
        }
    }
}

TEST(PlugLocation, TheDamagedInstallationMessageEndsTheProgram)
{
    ScopedHives hives;
    ScriptedDialogs dialogs;
    TestFrame frame(nullptr, dialogs);
    // No entry has been written to these hives, so this is the case of the first row above, taken
    // through the whole start-up step: it must return false and leave no instance behind.
    EXPECT_FALSE(frame.loadPlugIn());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const HostMessage& message = dialogs.shown[0].message;
    EXPECT_EQ(message.caption, "Marovia Error");
    EXPECT_EQ(message.text, "The Marovia plug-in could not be found. Your installation seems to be damaged and you "
                            "should reinstall the product.");
    EXPECT_EQ(message.style, kDialogOk | kDialogIconError | kDialogCentre);
    EXPECT_EQ(message.okLabel, "&Quit");
    EXPECT_FALSE(frame.isInitialised());
    EXPECT_EQ(frame.getEffect(), nullptr);
}

TEST(PlugLocation, TheQuestionLoopEndsWithALoadedLibraryOrQuit)
{
    TempDir dir;
    const std::string installed = pluginFolder(dir, "installed", nullptr);
    // A broken library where the installation says: the quiet first load says nothing.
    testsupport::writeFile(installed + "/Marovia.so", "not a library");
    const std::string without = pluginFolder(dir, "without", nullptr);
    const std::string broken = pluginFolder(dir, "broken", nullptr);
    testsupport::writeFile(broken + "/Marovia.so", "not a library either");
    const std::string chosen = pluginFolder(dir, "chosen", MAROVIA_TESTSYNTH);

    ScopedHives hives;
    // The entry is there but its library does not load, so the frame asks the question instead of
    // reporting a damaged installation.
    ScopedHives::writeMachine(kKey, "PlugPath64", installed);
    {
        SongLogCapture log;
        ScriptedDialogs dialogs;
        // Set Path: cancel; Set Path: a folder without it; Set Path: a broken one; Set Path: the right one.
        dialogs.questionAnswers = {HostAnswer::Yes, HostAnswer::Yes, HostAnswer::Yes, HostAnswer::Yes};
        // Each Yes opens the chooser and takes one of these answers. The cancel returns to the
        // question without a message, the next two folders each cost an error message, and the
        // last ends the loop.
        dialogs.chooserAnswers = {std::nullopt, without, broken, chosen};
        TestFrame frame(nullptr, dialogs);
        ASSERT_TRUE(frame.locatePlugIn());
        EXPECT_TRUE(frame.isInitialised());
        EXPECT_EQ(dialogs.sequence(),
                  "question chooser question chooser message question chooser message question chooser");
        // The counters tell building from showing: the question and the chooser were each shown
        // four times but built once.
        EXPECT_EQ(dialogs.questionsBuilt, 1) << "built once, shown again and again";
        EXPECT_EQ(dialogs.choosersBuilt, 1);
        EXPECT_EQ(dialogs.chooserName, "wxDirCtrl");
        EXPECT_TRUE(dialogs.chooserMustExist);

        // The positions in shown follow the sequence above: 0, 2, 5 and 8 are questions, 1, 3, 6
        // and 9 choosers, 4 and 7 error messages.
        const HostMessage& question = dialogs.shown[0].message;
        EXPECT_EQ(question.caption, "Error loading the Marovia plug-in");
        EXPECT_EQ(question.text,
                  "The Marovia plug-in could not be found in the location expected. This may be the result of "
                  "manually moving it to a different location. Please set the path to your custom location, or "
                  "alternatively quit this application and reinstall Marovia.");
        EXPECT_EQ(question.style, kDialogYesNo | kDialogIconExclamation | kDialogCentre);
        EXPECT_EQ(question.yesLabel, "&Set Path...");
        EXPECT_EQ(question.noLabel, "&Quit");
        // The chooser starts where the installation said, then where the user last chose.
        EXPECT_EQ(dialogs.shown[1].message.text, "Set path to the Marovia 64-bit VST plug-in");
        EXPECT_EQ(dialogs.shown[1].message.caption, installed);
        // The cancel before this left the start folder alone. A chosen folder becomes the next
        // start folder even if it held no library, as entry 6 shows.
        EXPECT_EQ(dialogs.shown[3].message.caption, installed);
        EXPECT_EQ(dialogs.shown[6].message.caption, without);

        const HostMessage& notFound = dialogs.shown[4].message;
        EXPECT_EQ(notFound.caption, "Failed to load Marovia");
        EXPECT_EQ(notFound.text, "No Marovia VST plug-in was found in the selected directory.");
        EXPECT_EQ(notFound.style, kDialogOk | kDialogIconError | kDialogCentre);
        EXPECT_FALSE(notFound.parented);
        const HostMessage& failed = dialogs.shown[7].message;
        EXPECT_EQ(failed.caption, "Plug-in load failure");
        EXPECT_EQ(failed.text, "Failed to load plug-in.");

        EXPECT_EQ(frame.getPlugInPath(), chosen + "/Marovia.so");
        // The preference holds the folder, while getPlugInPath() gives the file inside it.
        EXPECT_EQ(prefsReadString("Path0"), chosen);
        const std::string errors = log.errors();
        EXPECT_EQ(errors.find("Failed to load plug-in: " + installed), std::string::npos)
            << "the first, quiet attempt logs nothing";
        // Libraries picked in the chooser are loaded with reporting on, so the broken one is named
        // in the log.
        EXPECT_NE(errors.find("Failed to load plug-in: " + broken + "/Marovia.so"), std::string::npos) << errors;
        EXPECT_NE(log.debug().find("Writing custom plug-in path to preferences."), std::string::npos);
    }
    {
        // The next start finds it there, without a dialog.
        ScriptedDialogs dialogs;
        // The hives are those of the block above: PlugPath64 still leads to the broken library, so
        // it is Path0 that makes this start succeed.
        TestFrame frame(nullptr, dialogs);
        EXPECT_TRUE(frame.locatePlugIn());
        EXPECT_EQ(dialogs.sequence(), "");
        EXPECT_EQ(frame.getPlugInPath(), chosen + "/Marovia.so");
    }
    {
        // Quit: the program ends, "Path0" stays as it was.
        prefsWriteString("Path0", without);
        ScriptedDialogs dialogs;
        dialogs.questionAnswers = {HostAnswer::Yes, HostAnswer::No};
        dialogs.chooserAnswers = {std::nullopt};
        TestFrame frame(nullptr, dialogs);
        EXPECT_FALSE(frame.locatePlugIn());
        EXPECT_FALSE(frame.isInitialised());
        EXPECT_EQ(dialogs.sequence(), "question chooser question");
        EXPECT_EQ(prefsReadString("Path0"), without);
    }
}

// A library of the test synth in the module, as the location step leaves it.
struct Loaded
{
    explicit Loaded(const char* library)
    {
        // The members below are built before this body runs, so the frame is ready. The false asks
        // for failures to be logged and shown.
        EXPECT_TRUE(frame.loadPlugLibrary(library, frame.getPlugModule(), false)) << library;
    }
    // The instance made and kept as the window's, tracing into trace, then opened.
    AEffect* openTraced(TestSynthTrace& trace)
    {
        AEffect* effect = frame.createPlugInstance(frame.getPlugModule(), false);
        if (effect == nullptr)
            return nullptr;
        // The trace is attached before openPlug() so that the opening call is its first entry. The
        // plug-in writes through this pointer, so the trace must stay alive until the instance is
        // closed or the pointer withdrawn.
        effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthTrace, &trace, 0.0f);
        // The window holds the instance from here on, so closePlug() and closeEffect() find it.
        frame.setEffect(effect);
        frame.openPlug(effect);
        return effect;
    }
    // The frame is given the engine and the dialogs, so it comes last here and is destroyed first.
    solohost engine{HostIdentity{"Marovia", "", ""}};
    ScriptedDialogs dialogs;
    TestFrame frame{&engine, dialogs};
};

TEST(PlugLoading, TheEntryIsVSTPluginMainElseMain)
{
    struct Row
    {
        const char* library;
        int32_t legacyEntry;   // the instance came through "main"
    };
    for (const Row& row : {Row{MAROVIA_TESTSYNTH, 0}, Row{MAROVIA_TESTSYNTH_MAIN_ONLY, 1}}) {
        SCOPED_TRACE(row.library);
        Loaded loaded(row.library);
        AEffect* effect = loaded.frame.createPlugInstance(loaded.frame.getPlugModule(), false);
        ASSERT_NE(effect, nullptr);
        TestSynthReport report{};
        // The synth itself reports which entry created it; from outside, the two instances look
        // the same.
        effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthReport, &report, 0.0f);
        EXPECT_EQ(report.legacyEntry, row.legacyEntry);
        loaded.frame.setEffect(effect);
        // closeEffect(true) finishes the instance and also unloads the module, so it must not be
        // asked for another instance afterwards.
        EXPECT_TRUE(loaded.frame.closeEffect(true));
        EXPECT_FALSE(loaded.frame.getPlugModule().isLoaded());
    }
}

TEST(PlugLoading, FailuresAreLoggedAndShownUnlessQuiet)
{
    TempDir dir;
    // A library with neither entry (a real one: the C library's maths).
    const char* noEntry = "/lib/x86_64-linux-gnu/libm.so.6";
    // Both modes meet the same three failures in turn: a file that is not there, a library without
    // an entry, and an entry that returns no instance.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        SongLogCapture log;
        ScopedHives hives;
        solohost engine(HostIdentity{"Marovia", "", ""});
        ScriptedDialogs dialogs;
        TestFrame frame(&engine, dialogs);
        // One module serves all three attempts, so each failed load has to leave it empty for the
        // next.
        PlugModule module;

        EXPECT_FALSE(frame.loadPlugLibrary(dir.file("missing.so"), module, quiet));
        EXPECT_FALSE(frame.loadPlugLibrary(noEntry, module, quiet));
        EXPECT_FALSE(module.isLoaded()) << "unloaded on every failure";
        ASSERT_TRUE(frame.loadPlugLibrary(MAROVIA_TESTSYNTH_NO_INSTANCE, module, quiet));
        EXPECT_EQ(frame.createPlugInstance(module, quiet), nullptr);

        const std::string errors = log.errors();
        // The comparison is true if the text was logged, and must equal !quiet: quiet silences
        // this log line, while the two checked next are logged in both modes. The dialogs are left
        // out for all three.
        EXPECT_EQ(errors.find("Failed to load plug-in: " + dir.file("missing.so")) != std::string::npos, !quiet);
        EXPECT_NE(errors.find("Plug-in main entry was not found."), std::string::npos) << "logged even when quiet";
        EXPECT_NE(errors.find("Failed to create plug-in instance."), std::string::npos);
        if (quiet) {
            EXPECT_EQ(dialogs.sequence(), "");
            continue;
        }
        ASSERT_EQ(dialogs.sequence(), "message message message");
        const char* texts[] = {"Failed to load plug-in.", "Plug-in main entry was not found.",
                               "Failed to create plug-in instance."};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(dialogs.shown[i].message.caption, "Plug-in load failure");
            EXPECT_EQ(dialogs.shown[i].message.text, texts[i]);
            EXPECT_EQ(dialogs.shown[i].message.style, kDialogOk | kDialogIconError | kDialogCentre);
        }
    }
}

TEST(PlugLoading, AnEntryWithoutAnInstanceFailsTheStartUp)
{
    TempDir dir;
    ScopedHives hives;
    // The library here loads and has an entry, so the search is satisfied and shows nothing; the
    // failure comes only when the instance is made.
    ScopedHives::writeMachine(kKey, "PlugPath64", pluginFolder(dir, "installed", MAROVIA_TESTSYNTH_NO_INSTANCE));
    solohost engine(HostIdentity{"Marovia", "", ""});
    ScriptedDialogs dialogs;
    TestFrame frame(&engine, dialogs);
    EXPECT_FALSE(frame.loadPlugIn());
    // Finding a library is not enough: without an instance the frame must not count as
    // initialised.
    EXPECT_FALSE(frame.isInitialised());
    EXPECT_EQ(frame.getEffect(), nullptr);
    ASSERT_EQ(dialogs.sequence(), "message") << "not quiet at start-up";
    EXPECT_EQ(dialogs.shown[0].message.text, "Failed to create plug-in instance.");
}

// The calls the plug-in saw, as "opcode" or "opcode:value" texts.
std::vector<std::string> traced(const TestSynthTrace& trace)
{
    std::vector<std::string> calls;
    // Limited as in the commands' tests, so that a count beyond the capacity cannot run past the
    // entries.
    for (int32_t i = 0; i < std::min(trace.count.load(), TestSynthTrace::kCapacity); ++i) {
        const TestSynthTraceEntry& entry = trace.entries[i];
        std::string call = std::to_string(entry.opcode);
        // The sample rate travels in opt, most other numbers in value, so each is read from its
        // own field: "10:44100" comes from opt, "11:2048" from value. A value of 0 adds nothing,
        // so switching processing on reads "12:1" and switching it off just "12".
        if (entry.opcode == effSetSampleRate)
            call += ":" + std::to_string(int(entry.opt));
        else if (entry.opcode == effVendorSpecific)
            call += ":" + fourCCText(int32_t(entry.value)) + ":" + entry.text;
        else if (entry.value != 0)
            call += ":" + std::to_string(entry.value);
        calls.push_back(call);
    }
    return calls;
}

TEST(PlugLoading, OpeningAnnouncesTheHostAndClosingLeavesTheEngineFirst)
{
    Loaded loaded(MAROVIA_TESTSYNTH);
    TestFrame& frame = loaded.frame;
    TestSynthTrace trace;
    ASSERT_NE(loaded.openTraced(trace), nullptr);
    // In order: open, sample rate, block size, processing on, then two vendor messages with their
    // texts. The rate and block size come before processing is switched on.
    EXPECT_EQ(traced(trace), (std::vector<std::string>{"0", "10:44100", "11:2048", "12:1", "50:vers:2.2.1",
                                                        "50:bldn:27019"}));

    // A device with its own rate: the plug-in is told with processing off meanwhile.
    frame.sampleRateChanged(48000.0);
    // The same rate again must add no calls; the list below has a single run of off, new rate, on.
    frame.sampleRateChanged(48000.0);
    EXPECT_EQ(loaded.engine.getTimeInfo().sampleRate, 48000.0);
    ASSERT_TRUE(frame.openPlugEditor());
    // By the time the editor is open the engine has the plug-in in slot 0, which lets process()
    // below reach it.
    ASSERT_NE(loaded.engine.getSlot(0), nullptr);
    EXPECT_EQ(traced(trace), (std::vector<std::string>{"0", "10:44100", "11:2048", "12:1", "50:vers:2.2.1",
                                                        "50:bldn:27019", "12", "10:48000", "12:1", "14"}));
    // Entry 9 is the tenth call, the "14" that opens the editor; its pointer is the parent window.
    EXPECT_EQ(trace.entries[9].pointer, frame.nativeWindowHandle()) << "the editor opens in the main window";

    EngineOutputs outputs(256);
    loaded.engine.process(outputs.data(), nullptr, 256);
    // Audio blocks do not go through the dispatcher, so the trace counts them apart from the
    // calls.
    const int64_t blocks = trace.blocks.load();
    EXPECT_EQ(blocks, 1);
    EXPECT_TRUE(frame.closePlug(true));
    EXPECT_EQ(loaded.engine.getSlot(0), nullptr) << "slot 0 went before the plug-in was closed";
    EXPECT_EQ(traced(trace).back(), "1");
    // The editor is closed ("15") directly before the plug-in itself ("1"); these must be the last
    // two calls.
    EXPECT_EQ(traced(trace)[traced(trace).size() - 2], "15");
    // The library is unloaded by now, so a slot still holding the instance would call into code
    // that is gone. The trace belongs to the test and can still be read.
    loaded.engine.process(outputs.data(), nullptr, 256);
    EXPECT_EQ(trace.blocks.load(), blocks) << "no block reaches a closed plug-in";
    EXPECT_EQ(frame.getEffect(), nullptr);
    EXPECT_FALSE(frame.getPlugModule().isLoaded());
    EXPECT_FALSE(frame.closeEffect(true)) << "nothing left to close";
}

TEST(PlugLoading, APlugInThatThrowsWhileClosingIsForgotten)
{
    SongLogCapture log;
    Loaded loaded(MAROVIA_TESTSYNTH);
    TestFrame& frame = loaded.frame;
    TestSynthTrace trace;
    AEffect* effect = loaded.openTraced(trace);
    ASSERT_NE(effect, nullptr);
    // An opt of 1 makes the synth throw on closing, an opt of 0 further down stops that.
    effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthThrowOnClose, nullptr, 1.0f);

    EXPECT_FALSE(frame.closeEffect(true));
    EXPECT_NE(log.errors().find("Error on closing effect"), std::string::npos);
    EXPECT_EQ(frame.getEffect(), nullptr) << "the half-closed instance is never called again";
    // The instance was not finished and still depends on the library's code, so unloading it here
    // would leave effect unusable for the calls at the end of this test.
    EXPECT_TRUE(frame.getPlugModule().isLoaded()) << "its code stays in place";
    const int32_t calls = trace.count.load();
    EXPECT_FALSE(frame.closeEffect(true));
    // With no instance held, the message has nowhere to go; the unchanged count shows that neither
    // this nor the second closeEffect() reached the old one.
    frame.sendVendorSpecific(vstFourCC("focu"), nullptr, 0.0f);
    EXPECT_EQ(trace.count.load(), calls);

    // The test, not the program, finishes the instance.
    effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthThrowOnClose, nullptr, 0.0f);
    // Throwing is off, and the trace is detached before the last call, so the plug-in keeps no
    // pointer to this local object. Only then is the instance closed.
    effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthTrace, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(DataFolder, IsMadeOneLevelAtATimeBelowTheDocuments)
{
    TempDir dir;
    ScriptedDialogs dialogs;
    {
        TestFrame frame(nullptr, dialogs);
        frame.documents = dir.file("Documents");
        // Only the documents folder is made here; the two levels below it are left to
        // createDataFolder().
        std::filesystem::create_directories(*frame.documents);
        frame.createDataFolder();
        EXPECT_EQ(frame.getDataFolder(), dir.file("Documents/Brantwick/Marovia"));
        EXPECT_TRUE(std::filesystem::is_directory(frame.getDataFolder()));
    }
    {
        // An existing "Brantwick" only gains the program's folder.
        std::filesystem::create_directories(dir.file("Other/Brantwick"));
        // The file shows that the existing folder is kept and not emptied or made anew.
        testsupport::writeFile(dir.file("Other/Brantwick/keep.txt"), "kept");
        TestFrame frame(nullptr, dialogs);
        frame.documents = dir.file("Other");
        frame.createDataFolder();
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("Other/Brantwick/Marovia")));
        EXPECT_EQ(testsupport::readFile(dir.file("Other/Brantwick/keep.txt")), "kept");
    }
    {
        // No documents folder: no data folder, nothing made anywhere.
        TestFrame frame(nullptr, dialogs);
        // An empty string is set here, rather than leaving the optional unset, to say that there
        // is no documents folder.
        frame.documents = std::string();
        // Counts everything below the temporary folder at any depth, so a single new folder would
        // change the number.
        const auto before = std::distance(std::filesystem::recursive_directory_iterator(dir.path()), {});
        frame.createDataFolder();
        EXPECT_EQ(frame.getDataFolder(), "");
        EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(dir.path()), {}), before);
    }
}

TEST(PlugPath, TheMessageShowsTheLoadedLibrary)
{
    TempDir dir;
    ScopedHives hives;
    const std::string folder = pluginFolder(dir, "installed", MAROVIA_TESTSYNTH);
    ScopedHives::writeMachine(kKey, "PlugPath64", folder);
    ScriptedDialogs dialogs;
    TestFrame frame(nullptr, dialogs);
    ASSERT_TRUE(frame.locatePlugIn());
    frame.showPlugInPath();
    // One message in all: the library was found in the installation's folder, so the search added
    // no dialog of its own.
    ASSERT_EQ(dialogs.sequence(), "message");
    EXPECT_EQ(dialogs.shown[0].message.caption, "Marovia Plug-In Path");
    EXPECT_EQ(dialogs.shown[0].message.text,
              "The loaded plug-in has the following path:\n\n" + folder + "/Marovia.so\n");
    // This message only informs, so it has no error icon, unlike the failure messages.
    EXPECT_EQ(dialogs.shown[0].message.style, kDialogOk | kDialogCentre);
}

}  // namespace
