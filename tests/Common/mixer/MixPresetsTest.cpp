// Preset lists and holders: folder scans with submenus, key texts, "minreq",
// user preset files and their names.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/Common/foundation/LogCapture.h"
#include "foundation/ConfigFile.h"
#include "foundation/FileSystem.h"
#include "mixer/MixPresetUser.h"
#include "foundation/RawConfigFile.h"
#include "foundation/StringUtil.h"
#include "foundation/ReaderContext.h"
#include "tests/support/TestSupport.h"
#include "tests/Common/mixer/TextHolder.h"
#include "foundation/TextStream.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

struct Entry
{
    std::string name;
    std::string submenu;
};

std::vector<Entry> entries(const MixPresets& presets)
{
    std::vector<Entry> result;
    for (int i = 0; i < presets.size(); ++i)
    {
        const MixPreset* preset = presets.at(i);
        // Top-level presets have no submenu pointer and come out with an empty string. The texts
        // are copied, so the entries stay valid when the list is cleared or scanned again.
        result.push_back({preset->name, preset->submenu != nullptr ? *preset->submenu : ""});
    }
    return result;
}

std::string preset(const std::string& name, const std::string& body = "value 1\n")
{
    // The name goes in without quotes, so it has to be a single word: a second word before the
    // brace is read as the key text.
    return name + " {\n" + body + "}\n";
}

TEST(MixPresets, FolderScanPutsFoldersFirstAsSubmenus)
{
    TempDir dir;
    writeFile(dir.file("b.txt"), preset("b"));
    writeFile(dir.file("c"), preset("c"));
    makeDirectory(dir.file("A"));
    writeFile(dir.file("A/x"), preset("x"));
    writeFile(dir.file(".hidden"), preset("hidden"));

    MixPresets presets;
    // The count covers the directory entries seen, not the presets found: six entries give three
    // presets, since the dot entries add none and the folder counts only through the file in it.
    EXPECT_EQ(presets.scanPresetFolder(dir.path()), 6);   // ".", "..", ".hidden", A, b.txt, c
    const std::vector<Entry> got = entries(presets);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, "x");
    EXPECT_EQ(got[0].submenu, "A");
    EXPECT_EQ(got[1].name, "b");
    EXPECT_EQ(got[1].submenu, "");
    EXPECT_EQ(got[2].name, "c");
    EXPECT_EQ(presets.presetText(0), "value 1\n");   // found again through its scanned folder
    EXPECT_TRUE(presets.at(0)->baseIsFolder);
    EXPECT_EQ(presets.at(0)->path, "A/x");
}

TEST(MixPresets, AFolderScannedUnderATitleKeepsAllItsPresetsInThatSubmenu)
{
    TempDir dir;
    makeDirectory(dir.file("old"));
    makeDirectory(dir.file("old/A"));
    writeFile(dir.file("old/A/x"), preset("x"));
    writeFile(dir.file("old/b"), preset("b"));
    makeDirectory(dir.file("empty"));
    writeFile(dir.file("new"), preset("n"));

    MixPresets presets;
    presets.scanPresetFolderAs(dir.file("empty"), "Nothing");
    presets.scanPresetFolderAs(dir.file("old"), "MV1 User Presets");
    presets.readPresetFile(dir.file("new"));
    const std::vector<Entry> got = entries(presets);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].submenu, "MV1 User Presets");
    EXPECT_EQ(got[1].submenu, "MV1 User Presets");
    EXPECT_EQ(got[2].name, "n");
    EXPECT_EQ(got[2].submenu, "");
    ASSERT_EQ(presets.submenuList().size(), 2u);   // the empty folder made none
    EXPECT_EQ(presets.submenuList().front().name, "MV1 User Presets");
    // start is the index of the submenu's first preset in the list: 0 for the titled folder and,
    // after its two presets, 2 for the main menu.
    EXPECT_EQ(presets.submenuList().front().start, 0);
    EXPECT_EQ(presets.submenuList().back().name, MixPresets::kMainMenu);
    EXPECT_EQ(presets.submenuList().back().start, 2);
}

TEST(MixPresets, LaterPresetsOfAFileGetKeyTexts)
{
    TempDir dir;
    writeFile(dir.file("multi"), preset("p1") + preset("p2") + "p3 K {\nvalue 3\n}\n");
    MixPresets presets;
    ASSERT_TRUE(presets.readPresetFile(dir.file("multi")));
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets.at(0)->keyText, "p1");
    EXPECT_EQ(presets.at(1)->keyText, "p2");
    EXPECT_EQ(presets.at(2)->keyText, "K");
    EXPECT_EQ(presets.findIndex("K"), 2);
    // Presets from a file are read again from it when asked for; the stored text stays unset even
    // after this call.
    EXPECT_EQ(presets.presetText(2), "value 3\n");
    EXPECT_FALSE(presets.at(2)->text.has_value());
}

TEST(MixPresets, MinreqStopsAFileForAnOlderProgram)
{
    LogCapture logs;
    TempDir dir;
    // 2.1 is newer than 2.0.5, so reading stops at that line: the preset before it stays and the
    // one after it is left out. The second file asks for 1.9 and is read in full, without
    // replacing the noted requirement.
    writeFile(dir.file("new"), preset("before") + "minreq 2.1\n" + preset("after"));
    writeFile(dir.file("old"), "minreq 1.9\n" + preset("fine"));
    MixPresets presets;
    presets.versionString = "2.0.5";
    presets.readPresetFile(dir.file("new"));
    presets.readPresetFile(dir.file("old"));
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets.at(0)->name, "before");
    EXPECT_EQ(presets.at(1)->name, "fine");
    EXPECT_EQ(presets.requiredVersion, "2.1");
    EXPECT_EQ(presets.requiringFile, dir.file("new"));
}

TEST(MixPresets, MalformedLinesEndTheSource)
{
    LogCapture logs;
    MixPresets presets;
    // The two malformed lines differ in effect. The submenu line without a name is logged and
    // reading goes on to "one"; the row of three words is logged and ends the source, so "never"
    // is not read.
    ConfigFile text("submenu\n" + preset("one") + "two three four\n" + preset("never"), "Presets");
    ReaderContext ctx(text);
    presets.readBlock(ctx);
    EXPECT_EQ(presets.size(), 1);
    EXPECT_NE(logs.errors().find("A name for the submenu must be specified\n"), std::string::npos);
    EXPECT_NE(logs.errors().find("Expected row of format 'mixpresetname {'\n"), std::string::npos);
}

TEST(MixPresets, BlocksInMemoryKeepTheirTextAndSubmenus)
{
    MixPresets presets;
    ConfigFile text("product 3\n" + preset("one") + "submenu Rock\n" + preset("two") + "three HEADER {\n}\n",
                    "Presets");
    ReaderContext ctx(text);
    presets.readBlock(ctx);
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets.at(0)->text, "value 1\n");
    EXPECT_EQ(presets.at(0)->product, 3);
    EXPECT_EQ(*presets.at(1)->submenu, "Rock");
    EXPECT_TRUE(presets.at(2)->isHeader());
    EXPECT_EQ(presets.submenuList().back().name, MixPresets::kMainMenu);
    // The main menu entry after the last preset starts at 3, the size of the list, so it holds
    // none of the presets read.
    EXPECT_EQ(presets.submenuList().back().start, 3);
}

TEST(MixPresets, BuiltInsOfALinkedListAreSkipped)
{
    MixPresets builtIn;
    builtIn.addPreset("Reset", std::string_view("value 0\n"));
    builtIn.builtInCount = 1;
    MixPresets presets;
    presets.linkedList = &builtIn;
    // A name found among the first builtInCount presets of the linked list is dropped, so "Reset"
    // does not turn up in this list as well.
    ConfigFile text(preset("Reset") + preset("Mine"), "Presets");
    ReaderContext ctx(text);
    presets.readBlock(ctx);
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.at(0)->name, "Mine");
}

class UserPresets : public ::testing::Test
{
protected:
    UserPresets()
    {
        holder.presets.addPreset("Factory", std::string_view("value \"f\"\n"));
        // The one preset so far becomes built-in: index 0 can be applied but not deleted, and user
        // presets start at 1.
        holder.presets.builtInCount = holder.presets.totalCount;
        holder.presets.builtInDone = true;
        holder.presets.setPresetFolder(root.path(), std::string_view("/UserPresets/"));
    }
    std::string folder() const { return root.file("UserPresets"); }

    TempDir root;
    TextHolder holder;
};

TEST_F(UserPresets, StoredPresetRoundTripsWithBlanksAndQuotes)
{
    holder.value = "a \"quoted\" value";
    const std::string name = "My \"Best\" Mix";
    const int index = holder.storeAs(name);
    EXPECT_EQ(index, 1);
    // Quotes are replaced in the file name only. Inside the file the true name stays, with each
    // quote doubled, so a rescan gets it back unchanged.
    const std::string file = folder() + "/My _Best_ Mix";
    EXPECT_EQ(testsupport::readFile(file), "\"My \"\"Best\"\" Mix\" {\nvalue \"a \"\"quoted\"\" value\"\n}\n");

    holder.rescan();
    ASSERT_EQ(holder.presets.size(), 2);
    EXPECT_EQ(holder.presets.at(1)->name, name);
    EXPECT_EQ(holder.presets.selected, 1);
    EXPECT_FALSE(holder.matchesPreset(1));   // unchanged

    holder.value = "other";
    // The answer is true when the state differs from the preset and false when they agree.
    EXPECT_TRUE(holder.matchesPreset(1));
    EXPECT_TRUE(holder.applyPreset(1));
    EXPECT_EQ(holder.value, "a \"quoted\" value");
    EXPECT_TRUE(holder.applyPreset(0));
    EXPECT_EQ(holder.value, "f");
    EXPECT_TRUE(holder.selectIfUnchanged(name) == false);   // the state is the factory one now
}

// A save that fails half-way (a full disk, here a file-size limit) once
// left the preset cut short; now the old preset stays whole.
TEST_F(UserPresets, ASaveThatFailsLeavesTheOldPresetWhole)
{
    holder.value = "old";
    const int index = holder.storeAs("Kept");
    const std::string file = folder() + "/Kept";
    const std::string before = testsupport::readFile(file);
    ASSERT_EQ(before, "\"Kept\" {\nvalue \"old\"\n}\n");

    // 200000 characters do not fit under the limit of 65536 bytes set below, so the write breaks
    // off part of the way.
    holder.value = std::string(200000, 'x');
    LogCapture log;
    {
        testsupport::FileSizeLimit full(64 * 1024);
        EXPECT_FALSE(holder.savePreset(index));
    }
    EXPECT_EQ(testsupport::readFile(file), before);
    EXPECT_NE(log.errors().find("Cannot write preset file '" + file + "'"), std::string::npos) << log.errors();
    EXPECT_EQ(testsupport::listFolder(folder()), std::vector<std::string>{"Kept"}) << "nothing left beside it";
    EXPECT_TRUE(holder.savePreset(index)) << "with room again";
    // The 3 letters of "old" give way to 200000 others: 23 - 3 + 200000 = 200020 bytes.
    EXPECT_EQ(testsupport::readFile(file).size(), before.size() - 3 + 200000);
}

TEST_F(UserPresets, PresetFilesWithCrLfMatchTheirState)
{
    makeDirectories(folder(), 0, 1);
    writeFile(folder() + "/Windows", "\"Windows\" {\r\nvalue \"w\"\r\n}\r\n");
    holder.rescan();
    ASSERT_EQ(holder.presets.size(), 2);
    holder.value = "w";
    // The file has CR LF line ends and the text of the state has bare LF; the comparison must not
    // see that as a change.
    EXPECT_FALSE(holder.matchesPreset(1));
    EXPECT_EQ(holder.presets.selected, 1);
}

TEST_F(UserPresets, NamesNeverLeaveThePresetFolder)
{
    for (const char* name : {"..", "../../escape", "a/b\\c", "/abs", ".hidden"})
    {
        const int index = holder.storeAs(name);
        ASSERT_GE(index, 0) << name;
    }
    EXPECT_FALSE(fileExists(root.file("escape")));
    EXPECT_FALSE(fileExists(root.path() + "/../escape"));
    holder.presets.clear();
    const int listed = holder.presets.scanPresetFolder(folder());
    // "." and ".." plus one file for each of the five names, which also shows that no two names
    // ended up in the same file.
    EXPECT_EQ(listed, 2 + 5);
    EXPECT_EQ(holder.presets.size(), 5);   // every one is found again, none hidden
    EXPECT_TRUE(holder.saveToFile("../up", std::string_view("../../sub")));
    EXPECT_FALSE(fileExists(root.file("up")));
    EXPECT_TRUE(fileExists(folder() + "/" + presetFileName("../../sub") + "/" + presetFileName("../up")));
    // The leading dot and the slash become underscores and the second dot stays, so the name is
    // neither hidden nor a path.
    EXPECT_EQ(presetFileName("../up"), "_._up");
}

TEST_F(UserPresets, DeletingTheSelectedPresetLeavesNoNamelessEntry)
{
    holder.value = "1";
    holder.storeAs("One");
    holder.value = "2";
    holder.storeAs("Two");
    ASSERT_EQ(holder.presets.selected, 2);
    EXPECT_FALSE(holder.deletePreset(0));   // built-in
    EXPECT_TRUE(holder.deletePreset(2));
    EXPECT_FALSE(fileExists(folder() + "/Two"));
    ASSERT_EQ(holder.presets.size(), 2);
    EXPECT_EQ(holder.presets.at(1)->name, "One");
    EXPECT_EQ(holder.presets.selected, -1);   // nothing claims to be in force
    for (int i = 0; i < holder.presets.size(); ++i)
        EXPECT_FALSE(holder.presets.at(i)->name.empty());
}

TEST_F(UserPresets, RescanReplacesOnlyFolderPresets)
{
    holder.storeAs("One");
    holder.storeCurrent("In memory");
    writeFile(folder() + "/Two", "\"Two\" {\nvalue 2\n}\n");
    // At this point the list is Factory, One, In memory. The rescan cannot drop One from behind
    // the memory preset, so One stays at index 1, still selected, and is listed again at 3.
    holder.presets.selected = 1;
    holder.rescan();
    const std::vector<Entry> got = entries(holder.presets);
    ASSERT_EQ(got.size(), 5u);   // the memory preset stops the drop: the folder comes again after it
    EXPECT_EQ(got[2].name, "In memory");
    EXPECT_EQ(got[3].name, "One");
    EXPECT_EQ(got[4].name, "Two");
    EXPECT_EQ(holder.presets.selected, 1);
}

// A save killed half-way (the host crashed, or was killed) leaves the
// temporary it wrote into. Here a real second process saves the same preset
// over and over and is killed, 30 times, a random moment after its save made
// a new file: the menu then holds the preset once, whole, and never a
// cut-off copy beside it; the temporaries stay hidden and go once stale.
TEST_F(UserPresets, SavesKilledHalfWayLeaveNoMenuEntry)
{
    holder.value = std::string(1 << 20, 'v');   // milliseconds to write
    const int index = holder.storeAs("Saved");
    ASSERT_EQ(index, 1);
    const std::string whole = testsupport::readFile(folder() + "/Saved");
    // Watching starts after the first save, which makes the folder and leaves a whole file to
    // compare with.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder().c_str(), IN_CREATE), 0);
    // The fixed seed repeats the same delays in each test run; where a kill lands in the save
    // still depends on the machine.
    std::mt19937 random(129);
    for (int kill = 0; kill < 30; ++kill)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child saves until it is killed and never leaves this loop, so it cannot run the rest
        // of the test.
        if (child == 0)
            for (;;)
                holder.savePreset(index);
        // The next file the save makes, then up to 2 ms of its writing.
        for (bool made = false; !made;)
        {
            pollfd wait{watch, POLLIN, 0};
            ASSERT_EQ(::poll(&wait, 1, 10000), 1) << "the saving process makes no file";
            // The buffer is read as inotify_event records below, so it needs their alignment.
            alignas(inotify_event) char events[4096];
            const ssize_t got = ::read(watch, events, sizeof events);
            ASSERT_GT(got, 0);
            // One read can return several records. Each is a header plus event->len bytes of name,
            // so the step has to cover both to land on the next record.
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                // A save writes under another name first, so a created file not called "Saved"
                // tells that a save is under way.
                made = made || (event->len > 0 && std::string(event->name) != "Saved");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        // The global qualifier is needed because the loop counter is also called kill.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting for the child's end means that it no longer writes when the next round or the
        // scan begins.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    ::close(watch);
    std::vector<std::string> temporaries;
    for (const std::string& name : testsupport::listFolder(folder()))
        if (name != "Saved")
            temporaries.push_back(name);
    ASSERT_FALSE(temporaries.empty()) << "no kill met a save half-way: the test shows nothing";
    RecordProperty("temporaries_left", static_cast<int>(temporaries.size()));

    // Clearing removes the built-in preset as well, so the size of 1 counts only what the scan
    // found on disk.
    holder.presets.clear();
    holder.presets.scanPresetFolder(folder());
    ASSERT_EQ(holder.presets.size(), 1) << temporaries.size() << " temporaries, " << temporaries.front();
    EXPECT_EQ(holder.presets.at(0)->name, "Saved");
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two texts of
    // a megabyte.
    EXPECT_TRUE(testsupport::readFile(folder() + "/Saved") == whole) << "the preset is not whole";

    // An hour later (no writer touched them) the next scan removes them.
    const time_t old = ::time(nullptr) - 2 * kStaleWriteTemporarySeconds;
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    for (const std::string& name : temporaries)
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder() + "/" + name).c_str(), times, 0), 0);
    holder.presets.clear();
    holder.presets.scanPresetFolder(folder());
    EXPECT_EQ(testsupport::listFolder(folder()), std::vector<std::string>{"Saved"});
}

TEST(EffectPresetHolder, DefaultPresetAndSlotState)
{
    EffectPresetHolder holder;
    // The holder brings its "Default" preset itself, counted as built-in, before anything is
    // attached or read.
    ASSERT_EQ(holder.presets.size(), 1);
    EXPECT_EQ(holder.presets.at(0)->name, "Default");
    EXPECT_EQ(holder.presets.builtInCount, 1);
    EXPECT_STREQ(holder.kindName(), "Effect");
    EXPECT_FALSE(holder.applyPreset(0));   // no slot attached
}

}  // namespace
