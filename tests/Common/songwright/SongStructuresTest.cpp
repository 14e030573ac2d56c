// User and factory song structures on a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "foundation/FileSystem.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "songwright/SongStructures.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"

namespace {

using namespace songtest;

// Each test gets its own temporary folder, a track wired to a scripted plug, kit listener and
// editor, and a SongStructures over that folder and its Songs subfolder. Tests put files on disk
// first and then call refreshUser or scanFactory, because the lists come from the folders. Member
// order matters: structures takes its paths from home, and track holds pointers to plug, kit and
// editor, so those are declared earlier and destroyed later.
struct StructuresFixture : ::testing::Test
{
    testsupport::TempDir home;
    TestKitListener kit;
    GmVendor gm;
    ScriptedPlug plug;
    ScriptedEditor editor;
    MRV2SongMidiTrack track {&plug, &kit, &editor};
    SongStructures structures {home.path(), home.file("Songs")};

    StructuresFixture()
    {
        track.setPieceVendor(gm.get());
        std::filesystem::create_directories(structures.userFolder());
    }
    // Called with (0, 8) and then (8, 4), it lays two blocks end to end, the second starting where
    // the first stops.
    void addBlock(double at, double beats)
    {
        MidiDrumContainer* block = blockOf(kit, gm.get(), grooveOf(beats, {{0.0, 36}}));
        block->setStartPosition(at);
        track.insertBlock(block, 0);
    }
    // A structure file whose track is named name (none: no TrackName line).
    std::string structure(const std::string& file, const std::string& name)
    {
        const std::string path = structures.userFolder() + "/" + file;
        // The name goes between the quotes unescaped, so it must not contain a double quote
        // itself.
        testsupport::writeFile(path, name.empty() ? "TrackLength 800\n" : "TrackName \"" + name + "\"\n");
        return path;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const SongStructureEntry& e : structures.userList())
            out.push_back(e.name);
        return out;
    }
    bool rename(size_t index, const std::string& name)
    {
        // The callback hands back the path it receives, so these tests add no path mapping of
        // their own.
        return structures.renameUser(index, name, track, [](const std::string& p) { return p; });
    }
    // The index is not checked, so it must be below the size of the user list.
    std::string fileOf(size_t index) const
    {
        return std::filesystem::path(structures.userList()[index].path).filename().string();
    }
};

TEST_F(StructuresFixture, UserListIsInNaturalOrderAndNamelessFilesShowTheirFileName)
{
    // File names run against the track names here, so the expected order can only come from the
    // names. Comparing digits as text would put "Song 10" before "Song 9".
    structure("b.mvs", "Song 10");
    structure("a.mvs", "Song 9");
    structure("Plain.mvs", "");
    // This holds a valid TrackName line but lacks the .mvs extension, so it must stay out of the
    // list.
    testsupport::writeFile(structures.userFolder() + "/notes.txt", "TrackName \"Other\"\n");
    // Set beforehand so that the false checked below shows that refreshUser cleared it.
    structures.structurePrepared = true;

    structures.refreshUser();

    EXPECT_EQ(names(), (std::vector<std::string>{"Plain", "Song 9", "Song 10"}));
    EXPECT_EQ(structures.userList()[1].kind, "User");
    EXPECT_FALSE(structures.structurePrepared);
}

TEST_F(StructuresFixture, RenameReplacesUnsafeCharactersAndNeverOverwrites)
{
    structure("one.mvs", "One");
    structure("two.mvs", "Two");
    structure("X.mvs", "Kept X");
    structure("X1.mvs", "Kept X1");
    structures.refreshUser();   // Kept X, Kept X1, One, Two

    // Index 2 is "One". The outer blanks are trimmed and the track name keeps its slash and
    // question mark, while the file name gets an underscore for each of them.
    ASSERT_TRUE(rename(2, "  A/B?  "));
    // The entry stays at index 2 although its new name would sort first, so a rename does not
    // reorder the list and later indexes remain valid.
    EXPECT_EQ(structures.userList()[2].name, "A/B?");
    EXPECT_EQ(fileOf(2), "A_B_.mvs");
    // Position 0 means the file text itself now opens with the new name, so more than the file was
    // renamed.
    EXPECT_EQ(testsupport::readFile(structures.userList()[2].path).find("TrackName \"A/B?\""), 0u);

    // Index 3 is "Two". X.mvs and X1.mvs both exist, so the first free file name is X2.mvs.
    ASSERT_TRUE(rename(3, "X"));
    EXPECT_EQ(fileOf(3), "X2.mvs");
    EXPECT_EQ(testsupport::readFile(structures.userFolder() + "/X.mvs"), "TrackName \"Kept X\"\n");
    EXPECT_EQ(testsupport::readFile(structures.userFolder() + "/X1.mvs"), "TrackName \"Kept X1\"\n");

    // Refusals leave list and files alone.
    EXPECT_FALSE(rename(3, "   "));
    // "Kept X" is already the name of another entry. A duplicate track name is refused, whereas a
    // taken file name merely gets a number.
    EXPECT_FALSE(rename(3, "Kept X"));
    // The list has four entries, so index 9 is out of range and must be refused, not read.
    EXPECT_FALSE(rename(9, "Nine"));
    EXPECT_EQ(fileOf(3), "X2.mvs");
}

// On a full disk the structure is not written again under its new name: it
// keeps its old name, file and text, and the rename answers false.
TEST_F(StructuresFixture, ARenameThatCannotBeWrittenKeepsTheStructureAsItWas)
{
    addBlock(0.0, 8.0);
    addBlock(8.0, 4.0);
    const std::string saved = structures.saveTrackAsStructure(track);
    ASSERT_FALSE(saved.empty());
    structures.refreshUser();
    ASSERT_EQ(structures.userList().size(), 1u);
    const std::string before = testsupport::readFile(saved);
    const std::string name = structures.userList()[0].name;
    {
        // The limit lasts only until the closing brace, which is what lets the later rename
        // succeed.
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(rename(0, "Verse Chorus"));
    }
    EXPECT_EQ(structures.userList()[0].name, name);
    EXPECT_EQ(structures.userList()[0].path, saved);
    EXPECT_EQ(testsupport::readFile(saved), before);
    // Exactly one file in the folder shows that the failed write left no partial or temporary file
    // behind.
    EXPECT_EQ(testsupport::listFolder(structures.userFolder()),
              std::vector<std::string> {std::filesystem::path(saved).filename().string()});
    // With room again the same rename goes through.
    EXPECT_TRUE(rename(0, "Verse Chorus"));
    EXPECT_EQ(fileOf(0), "Verse Chorus.mvs");
}

TEST_F(StructuresFixture, RenameOnACaseInsensitiveFileSystemTakesTheNextNumber)
{
    structure("Intro.mvs", "Intro");
    structures.refreshUser();
    // Replacing the existence check makes the case-insensitive behaviour testable on a file system
    // that does tell case apart.
    structures.fileExists = [](const std::string& path) {
        // Any file whose name matches ignoring case counts.
        auto lower = [](std::string s) {
            // Taking the character as unsigned char matters because std::tolower is undefined for
            // negative values other than EOF.
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s;
        };
        const std::filesystem::path p(path);
        // With the error code, a folder that cannot be opened yields an empty loop instead of an
        // exception.
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), error))
            if (lower(e.path().filename().string()) == lower(p.filename().string()))
                return true;
        return false;
    };

    // The entry's own Intro.mvs already matches intro.mvs when case is ignored, so the name counts
    // as taken and becomes intro1.mvs.
    ASSERT_TRUE(rename(0, "intro"));
    EXPECT_EQ(fileOf(0), "intro1.mvs");
    EXPECT_FALSE(fileExists(structures.userFolder() + "/Intro.mvs"));
}

TEST_F(StructuresFixture, RemoveOnlyTouchesFilesInsideTheUserFolder)
{
    structure("a.mvs", "A");
    structures.refreshUser();
    const std::string outside = home.file("outside.mvs");
    testsupport::writeFile(outside, "TrackName \"Outside\"\n");
    // An entry pointing elsewhere (as a damaged list could) is refused.
    const_cast<SongStructureEntry&>(structures.userList()[0]).path = structures.userFolder() + "/../outside.mvs";
    EXPECT_FALSE(structures.removeUser(0));
    EXPECT_TRUE(fileExists(outside));

    // Reading the folder again replaces the altered path with the real one, so the same index can
    // now be removed.
    structures.refreshUser();
    EXPECT_TRUE(structures.removeUser(0));
    EXPECT_TRUE(structures.userList().empty());
}

TEST_F(StructuresFixture, SavingTheTrackTakesTheFirstFreeNewStructureName)
{
    EXPECT_EQ(structures.saveTrackAsStructure(track), "");   // an empty track saves nothing
    EXPECT_TRUE(names().empty());

    structure("New Structure.mvs", "");
    structure("New Structure(1).mvs", "");
    addBlock(0.0, 8.0);
    addBlock(8.0, 4.0);

    const std::string saved = structures.saveTrackAsStructure(track);

    EXPECT_EQ(saved, structures.userFolder() + "/New Structure(2).mvs");
    // Saving also renames the track in memory to match the file it was given.
    EXPECT_EQ(track.trackName, "New Structure(2)");
    // No refreshUser call comes before this, so the save itself must have brought the list up to
    // date.
    EXPECT_EQ(names(), (std::vector<std::string>{"New Structure", "New Structure(1)", "New Structure(2)"}));
    // The file reads back into a track with both blocks.
    MRV2SongMidiTrack other {&plug, &kit, &editor};
    other.setPieceVendor(gm.get());
    ASSERT_TRUE(other.readFromText(testsupport::readFile(saved)));
    EXPECT_EQ(other.containerCount(), 2);
    EXPECT_EQ(other.trackName, "New Structure(2)");

    // The plain name, (1) and (2) exist already; filling 3 up to the maximum leaves no free name,
    // and the save must then return an empty string.
    for (int n = 3; n <= SongStructures::kMaxNewStructureNumber; ++n)
        structure("New Structure(" + std::to_string(n) + ").mvs", "");
    EXPECT_EQ(structures.saveTrackAsStructure(track), "");
}

TEST_F(StructuresFixture, FactoryGroupsSkipSvnAndSortTheirItems)
{
    // Verse 10 is written before Verse 2 so that creation order cannot pass for sorting. The .svn
    // folder must give no group and readme.txt no item.
    for (const char* file : {"Pop/Verse 10.mvs", "Pop/Verse 2.mvs", "Rock/a.mvs", ".svn/x.mvs", "Rock/readme.txt"}) {
        std::filesystem::create_directories(std::filesystem::path(home.file("Songs/" + std::string(file))).parent_path());
        testsupport::writeFile(home.file("Songs/" + std::string(file)), "");
    }
    // A file directly in Songs belongs to no group, so the count below stays at two.
    testsupport::writeFile(home.file("Songs/loose.mvs"), "");

    structures.scanFactory();

    const auto& groups = structures.factoryGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Groups are looked up by name because the test does not rely on their order, only on the
    // order of items inside them.
    const auto& pop = groups[0].name == "Pop" ? groups[0] : groups[1];
    const auto& rock = groups[0].name == "Rock" ? groups[0] : groups[1];
    ASSERT_EQ(pop.items.size(), 2u);
    EXPECT_EQ(pop.items[0].name, "Verse 2");
    EXPECT_EQ(pop.items[1].name, "Verse 10");
    ASSERT_EQ(rock.items.size(), 1u);
    EXPECT_EQ(rock.items[0].name, "a");
    EXPECT_EQ(rock.items[0].path, home.file("Songs/Rock/a.mvs"));
}

}  // namespace
