// Projects of the standalone program with the test synth as the instrument:
// the file as written, what the reader accepts and refuses, and the commands
// new, open, save and save as through scripted dialogs.
#include "tests/host/LinkedFrame.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Fixture for the tests below. googletest builds a fresh one per test, so engine, frame, scripted
// dialogs and folder start anew each time and no test can rely on files or settings left by
// another.
struct Project : LinkedFrame
{
    testsupport::TempDir dir;

    void SetUp() override
    {
        // The trailing slash matters: the sox command below joins folder and name with nothing
        // between them.
        const std::string clicks = dir.file("Clicks/");
        mkdir(clicks.c_str(), 0755);
        for (const char* name : {"Click1_Hard", "Click1_Soft", "Click3_Hard"}) {
            // Each sound is a sine of 0.01 s at 48000 Hz, so 480 mono samples. The names must
            // really load, because setEngineState looks two of them up and the written file is
            // compared with them. A failed assertion here ends SetUp, and googletest then skips
            // the test body.
            testsupport::runCommand("sox -n -r 48000 -c 1 " + clicks + name + ".wav synth 0.01 sine 1500 2>&1");
            ASSERT_TRUE(engine.loadClickSound(clicks, name)) << name;
        }
        frame.realProjectCommands = true;
        LinkedFrame::SetUp();
        frame.storeSavedChunk();
        frame.updateTitle();
    }

    // Copies the chunk by its reported size rather than as a C string, because the state contains
    // a zero byte that would cut it short. A size of zero or less gives an empty string without
    // touching the pointer. The copy does not depend on the instrument's buffer afterwards.
    std::string instrumentState()
    {
        void* data = nullptr;
        const int32_t size = frame.getPlugChunk(&data);
        return size > 0 ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    }
    // A key the synth's editor takes changes its state: an unsaved change.
    void editInstrument()
    {
        AEffect* effect = synth->effect();
        effect->dispatcher(effect, effEditKeyDown, 0, 'a', nullptr, 0.0f);
    }
    // The 'save' messages' texts that reached the instrument.
    std::vector<std::string> savesReceived()
    {
        std::vector<std::string> texts;
        // The count is capped at the array's capacity, so the loop stays inside the entries even
        // when more calls were counted than can be stored.
        for (int32_t i = 0; i < std::min(trace.count.load(), TestSynthTrace::kCapacity); ++i)
            if (trace.entries[i].opcode == effVendorSpecific && trace.entries[i].value == vstFourCC("save"))
                texts.emplace_back(trace.entries[i].text);
        return texts;
    }
    // Gives every metronome value that a project holds a setting different from the one the round
    // trip test later overwrites it with, so a value that is not read back shows up. 97.5 and 0.5
    // are exact in binary, which allows plain equality after the trip through text. Clicks are
    // chosen by name, as the file also stores them by name.
    void setEngineState()
    {
        engine.setTempo(97.5);
        engine.setTimeSigNumerator(7);
        engine.setTimeSigDenominator(8);
        engine.setBeatLength(0.5f);
        engine.selectClick1(engine.findClickIndex("Click3_Hard"));
        engine.selectClick2(engine.findClickIndex("Click1_Soft"));
        engine.setClick1Volume(0.5f);
        engine.setClick2Volume(1.0f);
    }
};

TEST_F(Project, TheWrittenFileHoldsTheMetronomeLinesAndExactlyTheChunk)
{
    setEngineState();
    const std::string path = dir.file("song.mrvp");
    ASSERT_TRUE(frame.writeProject(path));
    // The chunk starts right after the line feed of the size line and nothing follows it. "test
    // synth state" is 16 characters and its zero byte makes 17, hence "size 17". The explicit
    // length in the string constructor keeps that zero byte, which a plain literal conversion
    // would drop.
    const std::string expected = std::string("mrvpV 1 1\n"
                                             "tempo 97.5\n"
                                             "timeSigNum 7\n"
                                             "timeSigDenum 8\n"
                                             "clickDelta 0.5\n"
                                             "click1 Click3_Hard\n"
                                             "click2 Click1_Soft\n"
                                             "click1Vol 0.5\n"
                                             "click2Vol 1\n"
                                             "size 17\n") +
                                 std::string("test synth state\0", 17);
    EXPECT_EQ(readFile(path), expected);
    // A successful write also makes the file the current project: path and title follow without a
    // separate call.
    EXPECT_EQ(frame.getProjectPath(), path);
    EXPECT_EQ(frame.title, "song.mrvp - Marovia");
    // The new content is first written beside the target, under a name ending in the process id,
    // and then renamed over it. After success that side file must be gone.
    EXPECT_FALSE(std::filesystem::exists(path + ".saving-" + std::to_string(getpid()))) << "no temporary file left";

    // Read back into a changed engine, every value returns.
    engine.setTempo(120.0);
    engine.setTimeSigNumerator(4);
    engine.setTimeSigDenominator(4);
    engine.setBeatLength(1.0f);
    engine.selectClick1(0);
    engine.selectClick2(0);
    engine.setClick1Volume(2.0f);
    engine.setClick2Volume(2.0f);
    ASSERT_TRUE(frame.open(path));
    EXPECT_EQ(engine.getTempo(), 97.5);
    EXPECT_EQ(engine.getTimeSigNumerator(), 7);
    EXPECT_EQ(engine.getTimeSigDenominator(), 8);
    EXPECT_EQ(engine.getBeatLength(), 0.5f);
    EXPECT_EQ(engine.getClick1Name(), "Click3_Hard");
    EXPECT_EQ(engine.getClick2Name(), "Click1_Soft");
    EXPECT_EQ(engine.getClick1Volume(), 0.5f);
    EXPECT_EQ(engine.getClick2Volume(), 1.0f);
    // 97.5 is shown as 97, cut and not rounded up. The comparison covers the whole list, so the
    // open must report the tempo exactly once, and neither writeProject nor the direct setTempo
    // calls may add an entry.
    EXPECT_EQ(frame.shownTempos, std::vector<int32_t>{97}) << "an open tempo window shows the tempo as an integer";
}

// Runs a table of small files through open. An accepted file must change the tempo, path and title
// without showing a box; a refused one must leave all of them and the instrument as they were and
// show exactly one error box.
TEST_F(Project, TheReaderAcceptsKnownHeadersAndRefusesUnsoundFilesWithoutChangingAnything)
{
    // One character more than the longest word the reader takes; the table has 1023 characters as
    // the accepted neighbour.
    const std::string longWord(1024, 'w');
    // For refused rows the tempo is 120, the value set before each open. Several of them carry a
    // valid "tempo 90" ahead of the bad line, such as "denominator 0", so they fail if values are
    // applied while reading instead of after the whole file has passed.
    struct Row
    {
        const char* what;
        std::string text;
        bool accepted;
        double tempo;   // the engine's tempo afterwards
    } rows[] = {
        {"own header, any version", "mrvpV 7 1\ntempo 90\n", true, 90},
        {"own header, second number not 1", "mrvpV 1 2\ntempo 90\n", false, 120},
        {"older header with a token", "ThumpyardV x\ntempo 91\n", true, 91},
        {"oldest header alone", "ThumpyardV0.0\ntempo 92\n", true, 92},
        {"another first token", "projectV 1 1\ntempo 90\n", false, 120},
        {"empty file", "", false, 120},
        {"unknown key skipped with its value", "mrvpV 1 1\nswing 0.6\ntempo 93\n", true, 93},
        {"tempo at its limit", "mrvpV 1 1\ntempo 300\n", true, 300},
        {"a word of 1023 characters", "mrvpV 1 1\nnote " + std::string(1023, 'n') + "\ntempo 94\n", true, 94},
        {"tempo 0", "mrvpV 1 1\ntempo 0\n", false, 120},
        {"tempo negative", "mrvpV 1 1\ntempo -5\n", false, 120},
        {"tempo not a number", "mrvpV 1 1\ntempo nan\n", false, 120},
        {"tempo above 300", "mrvpV 1 1\ntempo 300.5\n", false, 120},
        {"denominator 0", "mrvpV 1 1\ntempo 90\ntimeSigDenum 0\n", false, 120},
        {"denominator 3", "mrvpV 1 1\ntimeSigDenum 3\ntempo 90\n", false, 120},
        {"numerator 0", "mrvpV 1 1\ntimeSigNum 0\n", false, 120},
        {"numerator 32", "mrvpV 1 1\ntimeSigNum 32\n", false, 120},
        {"beat length 0", "mrvpV 1 1\nclickDelta 0\n", false, 120},
        {"negative volume", "mrvpV 1 1\nclick2Vol -0.5\n", false, 120},
        {"a word of 1024 characters", "mrvpV 1 1\nnote " + longWord + "\ntempo 90\n", false, 120},
        {"size beyond the file", "mrvpV 1 1\ntempo 90\nsize 2000000000\nabc", false, 120},
        {"chunk shorter than its size", "mrvpV 1 1\ntempo 90\nsize 40\nnew state", false, 120},
        {"negative size", "mrvpV 1 1\ntempo 90\nsize -4\nabcd", false, 120},
    };
    for (const Row& row : rows) {
        // Reset for each row, because an accepted row leaves its own tempo behind, and the refused
        // rows expect 120 and 4/4.
        engine.setTempo(120.0);
        engine.setTimeSigNumerator(4);
        engine.setTimeSigDenominator(4);
        const std::string before = dir.file("before.mrvp");
        // Besides writing a file, this makes before.mrvp the current project, which gives refused
        // rows a known path and title to keep.
        ASSERT_TRUE(frame.writeProject(before));
        // Emptied per row so that the count of boxes below belongs to this open alone.
        dialogs.shown.clear();
        const std::string path = dir.file("row.mrvp");
        writeFile(path, row.text);
        EXPECT_EQ(frame.open(path), row.accepted) << row.what;
        EXPECT_EQ(engine.getTempo(), row.tempo) << row.what;
        if (row.accepted) {
            EXPECT_EQ(frame.getProjectPath(), path) << row.what;
            EXPECT_EQ(frame.title, "row.mrvp - Marovia") << row.what;
            EXPECT_TRUE(dialogs.shown.empty()) << row.what;
        } else {
            EXPECT_EQ(engine.getTimeSigNumerator(), 4) << row.what;
            EXPECT_EQ(engine.getTimeSigDenominator(), 4) << row.what;
            // No accepted row carries a chunk, so the instrument must still hold its initial state
            // here. The row with "size 40" and only the 9 bytes "new state" checks that a short
            // chunk is not handed over in part.
            EXPECT_EQ(instrumentState(), std::string("test synth state\0", 17)) << row.what;
            EXPECT_EQ(frame.getProjectPath(), before) << row.what;
            EXPECT_EQ(frame.title, "before.mrvp - Marovia") << row.what;
            // Must be a fatal assertion, since the next lines index the first entry.
            ASSERT_EQ(dialogs.shown.size(), 1u) << row.what;
            EXPECT_EQ(dialogs.shown[0].message.caption, "File Error");
            EXPECT_EQ(dialogs.shown[0].message.text, "Failed to read file.");
            EXPECT_EQ(dialogs.shown[0].message.style, kDialogOk | kDialogIconError | kDialogCentre);
        }
    }
}

// A file without metronome lines is valid: the chunk goes to the instrument, and the engine keeps
// the values set before the open.
TEST_F(Project, TheInstrumentsOwnFileWithCarriageReturnsOpensAndLeavesTheMetronome)
{
    setEngineState();
    // Header, "size" and the chunk only, as the instrument writes it; n counts line feeds alone.
    const std::string chunk = std::string("kit Rock\nmix Wide\n\0", 19);
    // The chunk takes 21 bytes in the file but its size says 19: 9 for "kit Rock" with its line
    // feed, 9 for "mix Wide" with its own, and 1 zero byte. A reader counting raw bytes would stop
    // after the second carriage return and lose the last two. The zero byte is appended separately
    // because the literal would end at it.
    std::string text = "mrvpV 1 1\r\nsize 19\r\nkit Rock\r\nmix Wide\r\n" + std::string(1, '\0');
    const std::string path = dir.file("instrument.mrvp");
    writeFile(path, text);
    ASSERT_TRUE(frame.open(path));
    EXPECT_EQ(instrumentState(), std::string("kit Rock\nmix Wide\n") + '\0');
    // Asks the synth itself how many bytes arrived, independently of reading the state back.
    EXPECT_EQ(synth->report().chunkBytes, 19);
    EXPECT_EQ(engine.getTempo(), 97.5);
    EXPECT_EQ(engine.getTimeSigNumerator(), 7);
    EXPECT_EQ(engine.getBeatLength(), 0.5f);
    EXPECT_EQ(engine.getClick1Name(), "Click3_Hard");
    EXPECT_EQ(engine.getClick1Volume(), 0.5f);
    EXPECT_FALSE(frame.isProjectModified());
}

TEST_F(Project, SaveAsGivesTheNameTheProjectExtensionAndAsksBeforeOverwriting)
{
    // ".txt" is replaced by the project's extension.
    dialogs.fileAnswers = {dir.file("take one.txt")};
    ASSERT_TRUE(frame.saveAs());
    EXPECT_TRUE(std::filesystem::exists(dir.file("take one.mrvp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("take one.txt")));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Project As...");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "Marovia Project (*.mrvp)|*.mrvp");
    EXPECT_TRUE(dialogs.fileRequests[0].save);

    // An existing file: "no" goes back to the dialog, the next name is written; the old file stays.
    writeFile(dir.file("old.mrvp"), "keep me");
    dialogs.shown.clear();
    // The first answer has no extension, so the question can only appear if the check for an
    // existing file uses the completed name, old.mrvp.
    dialogs.fileAnswers = {dir.file("old"), dir.file("new.mrvp")};
    dialogs.messageAnswers = {HostAnswer::No};
    ASSERT_TRUE(frame.saveAs());
    EXPECT_EQ(dialogs.sequence(), "file message file");
    // Index 1, because the file dialog comes first in the list.
    const HostMessage& ask = dialogs.shown[1].message;
    EXPECT_EQ(ask.caption, "File already exists!");
    EXPECT_EQ(ask.text, "A file with this name already exists.\n\nOverwrite the file?");
    EXPECT_EQ(ask.style, kDialogYesNo | kDialogCancel | kDialogNoDefault | kDialogIconInformation);
    EXPECT_EQ(readFile(dir.file("old.mrvp")), "keep me");
    EXPECT_EQ(frame.getProjectPath(), dir.file("new.mrvp"));
    EXPECT_EQ(dialogs.fileRequests.back().folder, dir.path()) << "the dialogs start in the project's folder";

    // Cancel in the question saves nothing; yes overwrites.
    dialogs.fileAnswers = {dir.file("old.mrvp")};
    dialogs.messageAnswers = {HostAnswer::Cancel};
    EXPECT_FALSE(frame.saveAs());
    EXPECT_EQ(readFile(dir.file("old.mrvp")), "keep me");
    dialogs.fileAnswers = {dir.file("old.mrvp")};
    dialogs.messageAnswers = {HostAnswer::Yes};
    EXPECT_TRUE(frame.saveAs());
    // Only the header is compared: "mrvpV 1 1" and its line feed are 10 characters, enough to tell
    // the new file from "keep me".
    EXPECT_EQ(readFile(dir.file("old.mrvp")).substr(0, 10), "mrvpV 1 1\n");
}

TEST_F(Project, TheUntitledPromptOffersSaveWithDotsAndComesBackWhenTheDialogIsCancelled)
{
    editInstrument();
    // No file answer is scripted, so the save dialog counts as cancelled. That must lead back to
    // the prompt rather than drop the changes, and only the second answer, No, lets the new
    // project go ahead.
    dialogs.messageAnswers = {HostAnswer::Yes, HostAnswer::No};   // save..., (dialog cancelled), don't save
    frame.newProject();
    EXPECT_EQ(dialogs.sequence(), "message file message");
    const HostMessage& prompt = dialogs.shown[0].message;
    EXPECT_EQ(prompt.caption, "Marovia");
    EXPECT_EQ(prompt.text, "Do you want to save changes to \"Untitled\"?");
    EXPECT_EQ(prompt.yesLabel, "&Save...");
    EXPECT_EQ(prompt.noLabel, "Do&n't Save");
    EXPECT_EQ(prompt.style, kDialogYesNo | kDialogCancel | kDialogCentre);
    EXPECT_FALSE(frame.isProjectModified()) << "the new project is unchanged";

    // With a name the first button is "&Save" and saves in place.
    ASSERT_TRUE(frame.writeProject(dir.file("named.mrvp")));
    editInstrument();
    dialogs.shown.clear();
    dialogs.messageAnswers = {HostAnswer::Cancel};
    frame.newProject();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message.yesLabel, "&Save");
    EXPECT_EQ(dialogs.shown[0].message.text, "Do you want to save changes to \"named.mrvp\"?");
    EXPECT_TRUE(frame.isProjectModified()) << "cancel keeps the changes";
    EXPECT_EQ(frame.getProjectPath(), dir.file("named.mrvp"));
}

// The steps share one frame and depend on their order: "save as" creates a.mrvp and makes it
// current, "save" then writes to it, and "open" reads it. Each step starts from an unsaved change,
// must clear it, and must notice the next one.
TEST_F(Project, AfterEveryCommandNothingIsUnsavedUntilTheInstrumentChanges)
{
    const std::string path = dir.file("a.mrvp");
    struct Step
    {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"new", [&] { frame.newProject(); }},
        {"save as", [&] {
             dialogs.fileAnswers = {path};
             frame.saveAs();
         }},
        {"save", [&] { frame.save(); }},
        {"open", [&] { frame.openWithPrompt(path); }},
    };
    for (const Step& step : steps) {
        editInstrument();
        ASSERT_TRUE(frame.isProjectModified()) << step.what;
        // Answers the prompt about unsaved changes in "new" and "open". Assigning the list afresh
        // also discards an answer that the previous step did not use.
        dialogs.messageAnswers = {HostAnswer::No};
        step.run();
        EXPECT_FALSE(frame.isProjectModified()) << step.what;
        editInstrument();
        EXPECT_TRUE(frame.isProjectModified()) << step.what;
    }
}

TEST_F(Project, AnOpenRequestWhileAnOpensPromptShowsIsIgnored)
{
    const std::string first = dir.file("first.mrvp");
    const std::string second = dir.file("second.mrvp");
    // Writing second last makes it the current project, so finding first as the path at the end
    // proves that the outer open went through.
    ASSERT_TRUE(frame.writeProject(first));
    ASSERT_TRUE(frame.writeProject(second));
    editInstrument();
    int handOvers = 0;
    // Runs while a dialog is up and so calls openWithPrompt from inside itself. If the inner call
    // showed its own prompt, this hook would run again and the count would pass 1.
    dialogs.whileShowing = [&](const ScriptedDialogs::Shown&) {
        ++handOvers;
        frame.openWithPrompt(second);   // a second start's hand-over
    };
    dialogs.messageAnswers = {HostAnswer::No};
    frame.openWithPrompt(first);
    EXPECT_EQ(handOvers, 1) << "one prompt only";
    EXPECT_EQ(frame.getProjectPath(), first);

    // Cancel ends the open, and the next open asks again.
    editInstrument();
    // The hook has to go before the next prompt, or it would request another open from within it.
    dialogs.whileShowing = nullptr;
    dialogs.messageAnswers = {HostAnswer::Cancel};
    frame.openWithPrompt(second);
    EXPECT_EQ(frame.getProjectPath(), first);
    dialogs.messageAnswers = {HostAnswer::No};
    // Succeeds only if the cancelled open above stopped blocking later requests.
    frame.openWithPrompt(second);
    EXPECT_EQ(frame.getProjectPath(), second);
}

TEST_F(Project, ANonAsciiPathReachesTheInstrumentWithUnderscoresAndTheFileKeepsItsName)
{
    const std::string path = dir.file("J\xC3\xBCrgen \xE2\x82\xAC.mrvp");
    ASSERT_TRUE(frame.writeProject(path));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(path)));
    ASSERT_EQ(savesReceived().size(), 1u);
    // One underscore per character, not per byte: the two bytes C3 BC become one, and so do the
    // three bytes E2 82 AC. The folder part is expected unchanged.
    EXPECT_EQ(savesReceived()[0], dir.path() + "/J_rgen _.mrvp");
    EXPECT_EQ(frame.title, "J\xC3\xBCrgen \xE2\x82\xAC.mrvp - Marovia");
}

// Runs fn in a child process; its exit code, or -signal.
int inChild(const std::function<int()>& fn)
{
    // The child works on a copy of the memory, so its changes to engine, frame and dialogs never
    // reach the parent; only files are shared. _exit skips the exit handlers and destructors that
    // belong to the parent's test run. Failed expectations in the child would be lost too, so
    // results travel as exit codes.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

TEST_F(Project, AKillBeforeTheRenameOrAFailedWriteLeavesTheOldProject)
{
    const std::string path = dir.file("song.mrvp");
    ASSERT_TRUE(frame.writeProject(path));
    const std::string old = readFile(path);
    // Makes the content of the next write differ from the old file, so a replaced file cannot pass
    // as the old one.
    engine.setTempo(60.0);

    // Killed with the new file written aside.
    frame.whenWrittenAside = [](const std::string&) { raise(SIGKILL); };
    EXPECT_EQ(inChild([&] { return frame.writeProject(path) ? 0 : 1; }), -SIGKILL);
    EXPECT_EQ(readFile(path), old);
    // Cleared in the parent, since the child forked next would inherit the hook.
    frame.whenWrittenAside = nullptr;

    // A write that stops short (the file size limit): failure, the old file,
    // and the changes still count as unsaved.
    editInstrument();
    const int code = inChild([&] {
        // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. When it
        // is ignored, the write call fails instead, and that is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        // 40 bytes end the write among the metronome lines, well before the chunk. The limit is
        // set in the child only, because a lowered hard limit cannot be raised again without
        // privileges.
        rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        dialogs.shown.clear();
        const bool written = frame.writeProject(dir.file("other.mrvp"));
        if (written)
            return 1;
        if (dialogs.shown.size() != 1 || dialogs.shown[0].message.caption != "Write Error" ||
            dialogs.shown[0].message.text != "Could not write project to disk.")
            return 2;
        // A failed write must not adopt other.mrvp as the project or mark the edit as saved.
        if (frame.getProjectPath() != path || !frame.isProjectModified())
            return 3;
        return std::filesystem::exists(dir.file("other.mrvp")) ? 4 : 0;
    });
    EXPECT_EQ(code, 0) << "1 written, 2 no write-failure box, 3 path or saved state taken, 4 a partial file";
    EXPECT_EQ(readFile(path), old);

    // A folder that does not exist: "Could not create file.".
    dialogs.shown.clear();
    // Here the side file cannot even be created, which has a different box from a write that fails
    // midway.
    EXPECT_FALSE(frame.writeProject(dir.file("missing/x.mrvp")));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message.caption, "File Error");
    EXPECT_EQ(dialogs.shown[0].message.text, "Could not create file.");
    EXPECT_EQ(frame.getProjectPath(), path);
}

TEST_F(Project, OpenWithoutAFileOrWithACancelledDialogDoesNothing)
{
    EXPECT_FALSE(frame.open(dir.file("absent.mrvp")));
    EXPECT_FALSE(frame.open(dir.path()));
    EXPECT_FALSE(frame.open(std::string()));   // the dialog, cancelled
    // Exactly one dialog over all three calls: the missing file and the folder are turned down
    // without a message, and only the empty path brings up the file dialog.
    EXPECT_EQ(dialogs.sequence(), "file");
    EXPECT_EQ(dialogs.fileRequests[0].title, "Open Project");
    EXPECT_FALSE(dialogs.fileRequests[0].save);
    EXPECT_EQ(frame.getProjectPath(), "");
    EXPECT_EQ(frame.title, "Untitled - Marovia");
}

}  // namespace
