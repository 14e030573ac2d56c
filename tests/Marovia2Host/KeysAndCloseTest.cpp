// Keys reach the editor through the window; unused ones reach the menus.
// Closing asks about unsaved changes once.
#include "tests/Marovia2Host/Marovia64Fixture.h"

#include <signal.h>

#include <algorithm>
#include <thread>

namespace {

// The calls keep their journal order, so the last entry is the newest key, and the difference
// between two sizes is the number of keys sent in between.
std::vector<JournalCall> keyDowns(const std::vector<JournalCall>& calls)
{
    std::vector<JournalCall> keys;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(keys),
                 [](const JournalCall& c) { return c.opcode == kOpEditKeyDown; });
    return keys;
}

// A fixed wait for steps that have no trace line to wait on. It also gives an unwanted effect,
// such as a second prompt, time to show before the trace is counted.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

TEST_F(Marovia64Test, KeysReachTheEditorWithTheirCodesAndAHeldSpaceOnce)
{
    const pid_t pid = start({});
    const Window window = waitForWindow("Untitled - Marovia");
    ASSERT_NE(window, None);
    ASSERT_TRUE(waitForTrace("host: audio settings"));
    focus(window);

    // Each row's numbers are compared with the journal entry's index, value and opt in that order.
    // The letter is expected as 65 with virtual key 0 under every modifier, so shift+a and ctrl+a
    // differ only in opt, 1 against 12.
    struct Row
    {
        const char* keys;
        int keyCode, virtualKey;
        double modifiers;
    } rows[] = {
        {"Tab", 9, 2, 0},       {"Delete", 127, 22, 0}, {"Left", 314, 11, 0},  {"Up", 315, 12, 0},
        {"Right", 316, 13, 0},  {"Down", 317, 14, 0},   {"shift+a", 65, 0, 1}, {"alt+a", 65, 0, 2},
        {"ctrl+a", 65, 0, 12},
    };
    for (const Row& row : rows) {
        // The journal still holds the earlier rows' keys, so a count from before the press is
        // needed to show that this press added something.
        const size_t before = keyDowns(journal()).size();
        ASSERT_TRUE(xtest::xdotool({"key", row.keys}));
        settle();
        const std::vector<JournalCall> keys = keyDowns(journal());
        // A modifier held with the key goes first, as a key of its own.
        ASSERT_GT(keys.size(), before) << row.keys;
        // The last entry is the one to check: shift+a may add two key-downs, the modifier and then
        // the letter, which is also why the count above is only required to grow.
        EXPECT_EQ(keys.back().index, row.keyCode) << row.keys;
        EXPECT_EQ(keys.back().value, row.virtualKey) << row.keys;
        EXPECT_EQ(keys.back().opt, row.modifiers) << row.keys;
    }

    // Held for a second, a key repeats (the server's auto-repeat); a held space goes once per press.
    for (const char* key : {"space", "Right"}) {
        const size_t before = keyDowns(journal()).size();
        // Press, wait and release go in one xdotool call, so the key is held for about 1.2
        // seconds, long enough for auto-repeat to begin.
        ASSERT_TRUE(xtest::xdotool({"keydown", key, "sleep", "1.2", "keyup", key}));
        settle();
        const size_t sent = keyDowns(journal()).size() - before;
        if (std::string(key) == "space")
            EXPECT_EQ(sent, 1u);
        else
            EXPECT_GT(sent, 3u) << key;
    }
    // Counted afresh after the Right key's repeats, so that just this press is measured. If the
    // release had not ended the hold, the count would stay at its old value.
    const size_t before = keyDowns(journal()).size();
    ASSERT_TRUE(xtest::xdotool({"key", "space"}));
    settle();
    EXPECT_EQ(keyDowns(journal()).size(), before + 1) << "released, the space goes again";
    kill(pid, SIGTERM);
    waitExit(pid);
}

TEST_F(Marovia64Test, KeysThePlugInDoesNotUseReachTheMenus)
{
    // Both modes must run the same menu commands. What differs is keysSent: whether the plug-in is
    // offered the keys first or gets none.
    struct Mode
    {
        const char* what;
        const char* environment;
        bool keysSent;
    } modes[] = {
        {"the plug-in leaves the keys", "MAROVIA_TESTSYNTH_KEYS=refuse", true},
        {"the plug-in is between begin and end edit", "MAROVIA_TESTSYNTH_BEGIN_EDIT=1", false},
    };
    for (const Mode& mode : modes) {
        // Both runs wait for the same trace lines, so a line left by the first run would end the
        // second run's waits too early.
        std::remove(traceFile_.c_str());
        const pid_t pid = start({}, {mode.environment});
        const Window window = waitForWindow("Untitled - Marovia");
        ASSERT_NE(window, None) << mode.what;
        ASSERT_TRUE(waitForTrace("host: audio settings"));
        focus(window);
        // Ctrl+S and Ctrl+Shift+S open dialogs with the same title, so the command number is what
        // tells them apart.
        struct Accelerator
        {
            const char* keys;
            const char* command;
            const char* dialog;   // a dialog it opens, closed with Escape
        } accelerators[] = {
            {"ctrl+n", "host: command 5002", nullptr},
            {"ctrl+t", "host: command 6009", nullptr},
            {"ctrl+o", "host: command 5000", "Open Project"},
            {"ctrl+s", "host: command 5003", "Save Project As..."},
            {"ctrl+shift+s", "host: command 5004", "Save Project As..."},
        };
        for (const Accelerator& accelerator : accelerators) {
            ASSERT_TRUE(xtest::xdotool({"key", accelerator.keys}));
            EXPECT_TRUE(waitForTrace(accelerator.command, 5000)) << mode.what << ": " << accelerator.keys;
            if (accelerator.dialog != nullptr) {
                const Window dialog = waitForWindow(accelerator.dialog, 5000);
                ASSERT_NE(dialog, None) << accelerator.keys;
                focus(dialog);
                ASSERT_TRUE(xtest::xdotool({"key", "Escape"}));
                // The old dialog must be gone before the next shortcut, or a later wait for the
                // same title could find this one. The focus then returns to the main window, where
                // the next keys belong.
                ASSERT_TRUE(waitForWindowGone(accelerator.dialog)) << accelerator.keys;
                focus(window);
            }
        }
        // With refused keys the journal must not be empty, as they were offered first; between
        // begin and end edit it must be empty, although the commands ran.
        EXPECT_EQ(keyDowns(journal()).empty(), !mode.keysSent) << mode.what;
        kill(pid, SIGTERM);
        waitExit(pid);
    }
}

TEST_F(Marovia64Test, ClosingWithUnsavedChangesAsksOnceAndCancelKeepsTheProgram)
{
    const pid_t pid = start({});
    const Window window = waitForWindow("Untitled - Marovia");
    ASSERT_NE(window, None);
    ASSERT_TRUE(waitForTrace("host: audio settings"));
    focus(window);
    ASSERT_TRUE(xtest::xdotool({"key", "Tab"}));   // the synth's state changes with every key it takes
    settle();

    requestClose(window);
    const Window prompt = waitForWindow("Marovia", 5000);
    ASSERT_NE(prompt, None) << testsupport::readFile(traceFile_);
    requestClose(window);   // a second close while the prompt shows
    settle();
    const std::vector<std::string> lines = trace();
    // Counted while the first prompt is still open, so a second line could come only from the
    // second close request.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "host: message Marovia"), 1) << "the save-changes prompt, once";
    focus(prompt);
    ASSERT_TRUE(xtest::xdotool({"key", "Escape"}));   // cancel
    settle();
    // The wait is expected to run out: no exit within 500 ms means the program outlived the
    // cancelled close.
    EXPECT_EQ(waitExit(pid, 500).exited, false) << "cancel keeps the program running";
}

TEST_F(Marovia64Test, ThePlugInsExitClosesAtTheNextIdleAndCancelKeepsTheProgram)
{
    const pid_t pid = start({}, {"MAROVIA_TESTSYNTH_KEYS=exit"});
    const Window window = waitForWindow("Untitled - Marovia");
    ASSERT_NE(window, None);
    ASSERT_TRUE(waitForTrace("host: audio settings"));
    focus(window);
    ASSERT_TRUE(xtest::xdotool({"key", "Tab"}));   // the synth takes it (a change) and sends 'exit'
    const Window prompt = waitForWindow("Marovia", 5000);
    ASSERT_NE(prompt, None) << "the close asks about the unsaved change\n" << testsupport::readFile(traceFile_);
    focus(prompt);
    ASSERT_TRUE(xtest::xdotool({"key", "Escape"}));   // cancel
    settle();
    // The second wait leaves time for further idles. A request still pending after the cancel
    // would prompt again and raise the count below to 2.
    settle();
    EXPECT_EQ(waitExit(pid, 500).exited, false) << "cancel keeps the program running";
    const std::vector<std::string> lines = trace();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "host: message Marovia"), 1) << "the request was cleared";
    kill(pid, SIGTERM);
    waitExit(pid);
}

// Settings > Audio/MIDI Setup... from the keyboard, as a user opens it once
// the window has the focus: Alt+S opens the menu, A its first item. The
// dialog is found by its title and the title read back by xdotool.
TEST_F(Marovia64Test, TheSettingsMenuOpensTheAudioAndMidiSetupUnderItsTitle)
{
    // The plug-in refuses keys here, so that Alt+S and A are left for the menus.
    const pid_t pid = start({}, {"MAROVIA_TESTSYNTH_KEYS=refuse"});
    const Window window = waitForWindow("Untitled - Marovia");
    ASSERT_NE(window, None);
    ASSERT_TRUE(waitForTrace("host: audio settings"));
    focus(window);
    ASSERT_TRUE(xtest::xdotool({"key", "alt+s"}));
    // The menu needs time to open, since A picks an item only while it is showing.
    settle();
    ASSERT_TRUE(xtest::xdotool({"key", "a"}));
    EXPECT_TRUE(waitForTrace("host: audio settings dialog page", 5000));
    const Window dialog = waitForWindow("Audio/MIDI Setup", 5000);
    ASSERT_NE(dialog, None) << "no window of that title\n" << testsupport::readFile(traceFile_);
    std::string title;
    ASSERT_EQ(xtest::run({"xdotool", "getwindowname", std::to_string(dialog)}, &title), 0);
    // xdotool ends its output with a newline, so the expected text has one too.
    EXPECT_EQ(title, "Audio/MIDI Setup\n");
    focus(dialog);
    ASSERT_TRUE(xtest::xdotool({"key", "Escape"}));
    settle();
    // A short timeout is enough, because finding no window is the result wanted.
    EXPECT_EQ(waitForWindow("Audio/MIDI Setup", 500), None) << "Escape closes it";
    kill(pid, SIGTERM);
    waitExit(pid);
}

}  // namespace
