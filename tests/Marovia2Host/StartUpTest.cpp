// Marovia64's command line, start-up order, window and close.
#include "tests/Marovia2Host/Marovia64Fixture.h"
#include "tests/host/JackServerCheck.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "foundation/Registry.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The journal only grows during a run, so tests take the difference of two counts to measure a
// period.
int countOf(const std::vector<JournalCall>& calls, int opcode)
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const JournalCall& c) { return c.opcode == opcode; }));
}

// Each row has to end by itself with a nonzero code and its message on standard error. "host:
// locate" is the first step in the start-up order checked by the next test, so its absence shows
// that the program stopped before it.
TEST_F(Marovia64Test, TheCommandLineRefusesWhatItCannotRunBeforeAnyWindow)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string standardError;
    } rows[] = {
        {"the extension's letter case counts", {"song.MRVP"}, "Project argument is not a mrvp file.\n"},
        {"two projects", {"a.mrvp", "b.mrvp"}, "Usage: "},
        {"an option that is not declared", {"--volume", "3"}, "Usage: "},
        {"a log file that cannot be opened", {"-log", dir_.path() + "/missing/folder/log.txt"},
         "Could not open log file.\n"},
    };
    for (const Row& row : rows) {
        const pid_t pid = start(row.arguments);
        const Exit exit = waitExit(pid);
        ASSERT_TRUE(exit.exited) << row.what;
        EXPECT_NE(exit.code, 0) << row.what;
        // A substring search: "Usage: " matches whatever usage text follows it.
        EXPECT_NE(standardError(pid).find(row.standardError), std::string::npos)
            << row.what << ": " << standardError(pid);
        EXPECT_EQ(testsupport::readFile(traceFile_).find("host: locate"), std::string::npos) << row.what << ": got as far as a window";
    }
}

// The whole first run: start-up order seen by the plug-in, the window, the
// idle timer, the audio device, keys and then a normal close.
TEST_F(Marovia64Test, StartsInOrderShowsTheEditorAndSavesAtClose)
{
    REQUIRE_JACK_SERVER();
    const std::string log = dir_.path() + "/debug.log";
    // Old content that must be gone after the run, to show that the log is emptied and not
    // appended to.
    std::ofstream(log) << "a line of an earlier run\n";
    // Stored before the start so that the value can be seen being read: the trace has to say
    // "host: ClickOnPlay 0".
    writeUserPreference("ClickOnPlay", "0");
    const pid_t pid = start({"-log", log});
    const Window window = waitForWindow("Untitled - Marovia");
    ASSERT_NE(window, None) << testsupport::readFile(traceFile_);
    // This is the last line of the order below, so once it is there the earlier steps are in the
    // file too and one read of the trace is enough.
    ASSERT_TRUE(waitForTrace("host: audio settings loaded")) << testsupport::readFile(traceFile_);

    // Start-up order: the program's steps with the plug-in's calls between them.
    const std::vector<std::string> order = {
        "host: locate", "host: instance", "host: data folder", "host: ClickOnPlay 0", "host: MIDI input",
        "plug: 0 0 0 0",                   // effOpen
        "host: plug-in opened",
        "plug: 14 0 0 0",                  // effEditOpen
        "host: editor opened",
        "plug: 23 0 0 0",                  // effGetChunk: the saved state
        "host: saved chunk 17 bytes",
        "plug: 13 0 0 0",                  // effEditGetRect
        "host: client size 320x240", "host: centred at", "host: title Untitled - Marovia",
        "host: shown, display scale 1", "host: idle timer 50 ms", "host: audio settings loaded"};
    // Other lines may lie between the wanted ones. On failure the comparison prints the first text
    // that was not found in its place.
    EXPECT_EQ(firstMissingInOrder(trace(), order), "") << testsupport::readFile(traceFile_);

    // The JACK dummy runs at 48 kHz: the plug-in hears it with processing off around it.
    EXPECT_EQ(firstMissingInOrder(trace(), {"host: idle timer", "plug: 12 0 0 0", "plug: 10 0 0 48000",
                                            "plug: 12 0 1 0"}),
              "")
        << testsupport::readFile(traceFile_);

    // About 20 idle calls a second.
    const int idleBefore = countOf(journal(), kOpEditIdle);
    // A 50 ms timer gives 40 calls in 2 seconds. The bounds of 20 and 44 allow a busy machine half
    // of that, and a few calls more for the inexact sleep.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int idles = countOf(journal(), kOpEditIdle) - idleBefore;
    EXPECT_GE(idles, 20);
    EXPECT_LE(idles, 44);

    // The client area is the editor's, and the editor's window fills it.
    std::vector<Window> children = client_->children(window);
    // Found by its size, the 320x240 that the trace reported as client size, since the frame may
    // have other children.
    Window clientArea = None;
    for (Window child : children) {
        const VSTGUI::CRect r = client_->rootRect(child);
        if (r.getWidth() == 320 && r.getHeight() == 240)
            clientArea = child;
    }
    ASSERT_NE(clientArea, None) << "no 320x240 client area";
    ASSERT_EQ(client_->children(clientArea).size(), 1u) << "the editor's window is not in the client area";
    const VSTGUI::CRect frame = client_->rootRect(window);
    const VSTGUI::CRect editor = client_->rootRect(client_->children(clientArea).front());
    EXPECT_EQ(editor, client_->rootRect(clientArea));
    // Root coordinates grow downwards, so a larger top means that the editor begins below the
    // frame's upper edge.
    EXPECT_GT(editor.top, frame.top) << "the menu bar is above the editor";

    auto picture = client_->capture(window, VSTGUI::CRect(0, 0, frame.getWidth(), frame.getHeight()));
    ASSERT_TRUE(picture);
    VSTGUI::Headless::keepPicture(*picture, "marovia64-main-window");
    // Menu titles are ink on the menu bar's background, left of its middle.
    const VSTGUI::CRect menuBar(0, 0, frame.getWidth(), editor.top - frame.top);
    // The picture starts at the frame's corner, so the menu bar is the strip from 0 to the
    // distance between the frame's top and the editor's.
    const VSTGUI::CRect ink = VSTGUI::Headless::inkBounds(*picture, menuBar, VSTGUI::CColor{246, 245, 244, 255}, 60);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.right, frame.getWidth() / 2 + 1);

    // A normal close: the preferences in this order, then the plug-in goes and the program ends.
    requestClose(window);
    const Exit exit = waitExit(pid);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0) << standardError(pid);
    // The program has ended by now, so the trace is complete and needs no polling. Opcode 15 is
    // kOpEditClose: the settings are saved before the editor goes.
    EXPECT_EQ(firstMissingInOrder(trace(), {"host: saved ClickOnPlay", "host: saved window position",
                                            "host: saved audio settings", "host: saved MIDI settings",
                                            "plug: 15 0 0 0", "host: plug-in closed", "host: OnExit"}),
              "")
        << testsupport::readFile(traceFile_);
    const std::string user = hive("user");
    EXPECT_NE(user.find("HostPosX"), std::string::npos) << user;
    EXPECT_NE(user.find("HostPosY"), std::string::npos);
    EXPECT_NE(user.find("MAXIMIZED"), std::string::npos);
    EXPECT_NE(user.find("BufferSize"), std::string::npos);

    // The log file was emptied and holds the run's lines in order.
    const std::string text = testsupport::readFile(log);
    // Together with the ordered check below, this shows that only the new run's lines are in the
    // log.
    EXPECT_EQ(text.find("earlier run"), std::string::npos);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(firstMissingInOrder(lines, {"Starting host", "Successfully parsed command line arguments",
                                          "Creating main host", "Created frame", "Basic app init done"}),
              "")
        << text;
}

// Points the program at a folder without a plug-in, dismisses the question it shows, and compares
// the user hive before and after. A start that failed must not replace stored settings with
// defaults.
TEST_F(Marovia64Test, AMissingPlugInEndsTheStartAndLeavesThePreferencesAlone)
{
    const std::string empty = dir_.path() + "/empty";
    mkdir(empty.c_str(), 0700);
    // Replaces the path that SetUp() stored; the folder just made holds no Marovia.so.
    ASSERT_TRUE(registryWrite(0, "PlugPath64", empty.c_str(), "SOFTWARE/Brantwick/Marovia2"));
    writeUserPreference("HostPosX", "123");
    writeUserPreference("HostPosY", "45");
    writeUserPreference("ClickOnPlay", "1");
    writeUserPreference("MidiDevice0", "Keyboard");
    // Taken after the last preference is written and before the start, so a difference later can
    // only come from the program.
    const std::string before = hive("user");
    const std::string log = dir_.path() + "/debug.log";
    const pid_t pid = start({"-log", log});
    const Window question = waitForWindow("Error loading the Marovia plug-in");
    ASSERT_NE(question, None);
    // xdotool without a window argument types into whatever has the focus, so the question needs
    // it before Escape is sent.
    focus(question);
    ASSERT_TRUE(xtest::xdotool({"key", "Escape"}));
    const Exit exit = waitExit(pid);
    ASSERT_TRUE(exit.exited);
    EXPECT_NE(exit.code, 0);
    EXPECT_NE(testsupport::readFile(log).find("Frame was not created"), std::string::npos) << testsupport::readFile(log);
    // Compares the whole text, so a key that was added or removed shows up as well as a changed
    // value.
    EXPECT_EQ(hive("user"), before);
    EXPECT_EQ(testsupport::readFile(traceFile_).find("host: OnExit"), std::string::npos);
}

// A position far outside the screen is given up and the window centred; one that still overlaps
// the screen is kept and only moved inside. For x = -10 and y = 100, x becomes 0 and y stays.
TEST_F(Marovia64Test, StoredCoordinatesOnADisplayThatIsGoneCentreTheWindow)
{
    struct Row
    {
        const char* x;
        const char* y;
        const char* placed;
    } rows[] = {
        {"5000", "4000", "host: centred at 352,"},   // (1024 - 320) / 2 on Xvfb's screen
        {"-10", "100", "host: placed at 0,100"},     // overlapping the left edge: pulled in
    };
    for (const Row& row : rows) {
        // The rows share one trace file, so the placement line of the row before must not be there
        // to answer the wait.
        std::remove(traceFile_.c_str());
        writeUserPreference("HostPosX", row.x);
        writeUserPreference("HostPosY", row.y);
        const pid_t pid = start({});
        const Window window = waitForWindow("Untitled - Marovia");
        ASSERT_NE(window, None);
        // The expected texts for centring end at the comma and leave the vertical position open.
        // Two seconds are enough because the window is already on the screen.
        EXPECT_TRUE(waitForTrace(row.placed, 2000)) << row.x << "," << row.y << "\n" << testsupport::readFile(traceFile_);
        kill(pid, SIGTERM);
        waitExit(pid);
    }
}

TEST_F(Marovia64Test, TheDisplayScaleFollowsGdkScale)
{
    for (const char* scale : {"1", "2"}) {
        std::remove(traceFile_.c_str());
        // The row's GDK_SCALE comes before the fixture's own GDK_SCALE=1 in the child's
        // environment, and the first entry wins.
        const pid_t pid = start({}, {std::string("GDK_SCALE=") + scale});
        ASSERT_TRUE(waitForTrace("host: shown")) << testsupport::readFile(traceFile_);
        // The scale stands on the same trace line as "host: shown", which has just been found, so
        // 100 ms will do.
        EXPECT_TRUE(waitForTrace(std::string("display scale ") + scale, 100)) << testsupport::readFile(traceFile_);
        kill(pid, SIGTERM);
        waitExit(pid);
    }
}

// Has the program fault on request, once by a signal and once by an exception. Both runs must end
// by themselves, name a .dmp file on standard error and never reach "host: OnExit", the mark of a
// normal close.
TEST_F(Marovia64Test, AFaultInTheMainLoopLeavesACrashReportAndNoOrderlyExit)
{
    for (const char* fault : {"segv", "exception"}) {
        std::remove(traceFile_.c_str());
        const pid_t pid = start({}, {std::string("MAROVIA_TEST_FAULT=") + fault});
        // The crash report and the sanitizer's symbolised report of the fault
        // take their time on a busy two-core machine.
        const Exit exit = waitExit(pid, 90000);
        ASSERT_TRUE(exit.exited) << fault;
        // Covers both ways to end: a nonzero exit code, or the negative signal number that
        // waitExit() gives.
        EXPECT_NE(exit.code, 0) << fault;
        // Confirms that the requested fault was the one raised. The program is gone, so the trace
        // no longer changes and a short wait suffices.
        EXPECT_TRUE(waitForTrace(std::string("injected fault ") + fault, 100)) << testsupport::readFile(traceFile_);
        EXPECT_EQ(testsupport::readFile(traceFile_).find("host: OnExit"), std::string::npos) << fault;
        EXPECT_NE(standardError(pid).find(".dmp"), std::string::npos) << fault << ": " << standardError(pid);
    }
}

}  // namespace
