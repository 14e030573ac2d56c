// The user MIDI folders: files removed by their real names (never by what
// a row shows), moved with the "(n)" rule and their database rows, folders
// removed with exactly their own rows, files renamed without replacing
// anything, and the divider between the tree and the file list.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "foundation/FileSystem.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "gui/widgets/LabelSelector.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

// Runs the editor's removing, moving and renaming on real files and checks two sides after each:
// what is left on disk, and what the database rows in the fixture's "rows" say. A test makes its
// folders with folder(), puts files and rows in place, calls the editor, then looks at both. The
// folders have to lie below getUserMidiFolder(), because the editor refuses to remove anything
// outside it. The process id in the base folder's name keeps test programs running side by side
// apart, and TearDown deletes that folder with all it holds.
class UserMidiFolders : public TransferEditor
{
protected:
    void SetUp() override
    {
        // Comes first because the next line already asks the editor for its root.
        TransferEditor::SetUp();
        // A folder of this test below the editor's user MIDI root.
        base = editor()->getUserMidiFolder() + "/test-" + std::to_string(::getpid());
        ASSERT_EQ(makeDirectories(base, 0, 1), 0);
    }
    void TearDown() override
    {
        deleteTree(base);
        TransferEditor::TearDown();
    }
    std::string folder(const std::string& name) const
    {
        const std::string path = base + "/" + name;
        makeDirectories(path, 0, 1);
        return path;
    }

    std::string base;
};

TEST_F(UserMidiFolders, RowsAreRemovedByTheirFilesRealNamesAndNothingOutsideTheFolderGoes)
{
    const std::string rock = folder("Rock");
    // "..#x.mid" starts with two dots yet is an ordinary file name, so a check against ".." must
    // not turn it away.
    for (const char* name : {"a_b.mid", "a_b.midtrackinfo", "..#x.mid", "keep.mid"})
        testsupport::writeFile(rock + "/" + name, "x");
    // This is the file that the row text "../x" would reach from Rock if the shown text were taken
    // for the name.
    testsupport::writeFile(base + "/x.mid", "outside");

    // The list shows display texts; its entries carry the real names.
    FileSelector list(editor(), 0, nullptr, CRect(0, 0, 200, 100), 2, FileSelectorStyle(), nullptr, nullptr, nullptr,
                      "");
    list.setMulti(true);
    list.setClearAllOnSelect(false);
    // Gives a row a shown text and a file name that differ. The list takes ownership of the entry;
    // the returned pointer is only for use while the list lives.
    auto row = [&](const char* text, const char* fileName) {
        std::unique_ptr<FSEntry> entry = list.createEntry(text);
        entry->setFileName(fileName);
        return static_cast<FSEntry*>(list.addEntry(std::move(entry)));
    };
    FSEntry* ab = row("a b", "a_b.mid");
    FSEntry* dots = row("../x", "..#x.mid");
    row("keep", "keep.mid");
    list.attachView(editor()->getFrame(), CRect(0, 0, 200, 100));
    list.select(ab);
    list.rowClicked(dots->getLabel(), true, kLButton | kControl);   // a ctrl-click adds the row
    editor()->setBrowserLists(nullptr, &list);
    EXPECT_EQ(editor()->selectedUserFileNames(), std::vector<std::string>({"a_b.mid", "..#x.mid"}));

    // Two is the number of MIDI files: a_b.midtrackinfo goes along with its file but is not
    // counted.
    EXPECT_EQ(editor()->removeUserFiles(rock, editor()->selectedUserFileNames()), 2);
    EXPECT_FALSE(fileExists(rock + "/a_b.mid"));
    EXPECT_FALSE(fileExists(rock + "/a_b.midtrackinfo"));
    EXPECT_FALSE(fileExists(rock + "/..#x.mid"));
    EXPECT_TRUE(fileExists(rock + "/keep.mid"));
    EXPECT_EQ(testsupport::readFile(base + "/x.mid"), "outside");

    // Names that are paths, and folders outside the root, remove nothing.
    EXPECT_EQ(editor()->removeUserFiles(rock, {"../x.mid", "..", "sub/keep.mid"}), 0);
    EXPECT_EQ(editor()->removeUserFiles(temp.path(), {"x.mid"}), 0);
    EXPECT_EQ(editor()->removeUserFiles(rock + "/../..", {"x.mid"}), 0);
    EXPECT_TRUE(fileExists(base + "/x.mid"));
    // The list is a local object, so the editor has to let go of its pointer before the test ends.
    editor()->setBrowserLists(nullptr, nullptr);
    list.removeView();
}

TEST_F(UserMidiFolders, AMoveTakesTheNextFreeNameMovesTheRowAndLeavesNothingBehind)
{
    const std::string from = folder("Funk");
    const std::string to = folder("Rock");
    testsupport::writeFile(from + "/Funk.mid", "moving");
    testsupport::writeFile(from + "/Funk.midtrackinfo", "info");
    testsupport::writeFile(to + "/Funk.mid", "staying");
    rows->addFile(editor()->portableFolder(from), "Funk.mid");

    // Onto its own folder nothing happens.
    EXPECT_EQ(editor()->moveUserFiles(from, from, {"Funk.mid"}), 0);
    EXPECT_TRUE(fileExists(from + "/Funk.mid"));

    EXPECT_EQ(editor()->moveUserFiles(from, to, {"Funk.mid"}), 1);
    EXPECT_EQ(testsupport::readFile(to + "/Funk.mid"), "staying");
    EXPECT_EQ(testsupport::readFile(to + "/Funk(1).mid"), "moving");
    // The track information takes the same "(1)" as its MIDI file, otherwise the two would no
    // longer belong together by name.
    EXPECT_EQ(testsupport::readFile(to + "/Funk(1).midtrackinfo"), "info");
    EXPECT_FALSE(fileExists(from + "/Funk.mid"));
    EXPECT_FALSE(fileExists(from + "/Funk.midtrackinfo"));
    // Exactly one row is expected, which shows that the old row was changed and not joined by a
    // second one. The folder ends in a slash, so folder and name join into a path.
    EXPECT_EQ(rows->column("SELECT Folder || Name FROM FILES"),
              std::vector<std::string>({editor()->portableFolder(to) + "Funk(1).mid"}));
    // A moved file's portable folder ends with "/".
    EXPECT_EQ(editor()->portableFolder(to).back(), '/');
}

TEST_F(UserMidiFolders, RemovingAFolderRemovesItsOwnRowsOnlyAndItsFilesWithoutFollowingLinks)
{
    const std::string rock = folder("Rock");
    folder("Rock/Slow");
    // Shares its first four letters with Rock, so a match without the closing slash would take it
    // too.
    folder("Rock Ballads");
    folder("Ro_k");
    testsupport::TempDir outside;
    testsupport::writeFile(outside.file("precious.mid"), "x");
    // A link inside the folder to be removed: the link itself has to go, while the folder it
    // points to keeps its file.
    ASSERT_EQ(::symlink(outside.path().c_str(), (rock + "/link").c_str()), 0);
    const std::string portable = editor()->portableFolder(base);
    // RockX exists only as a row, with no folder on disk.
    for (const char* path : {"Rock/", "Rock/Slow/", "Rock Ballads/", "Ro_k/", "RockX/"})
        rows->addPath(portable + path);

    ASSERT_TRUE(editor()->removeUserFolder(rock));
    ASSERT_FALSE(rows->statements.empty());
    const SqliteRows::Statement& statement = rows->statements.back();
    // The first bound value is the pattern for Rock and everything below it, so one pattern covers
    // both "Rock/" and "Rock/Slow/".
    EXPECT_EQ(statement.values.front(), Mrv2MainEditor::likeFolderPattern(portable + "Rock/"));
    EXPECT_EQ(statement.sql.find(portable), std::string::npos);   // values are bound, never spliced in
    // Sorted by character code: "_" comes before "c", and the space before "X".
    EXPECT_EQ(rows->column("SELECT Path FROM PATHS ORDER BY Path"),
              std::vector<std::string>({portable + "Ro_k/", portable + "Rock Ballads/", portable + "RockX/"}));
    EXPECT_FALSE(isDirectory(rock));
    EXPECT_TRUE(isDirectory(base + "/Rock Ballads"));
    EXPECT_TRUE(fileExists(outside.file("precious.mid")));

    // The root and folders outside it are refused.
    EXPECT_FALSE(editor()->removeUserFolder(editor()->getUserMidiFolder()));
    EXPECT_FALSE(editor()->removeUserFolder(outside.path()));
    EXPECT_TRUE(fileExists(outside.file("precious.mid")));
    // Underscore, percent sign and backslash each get a backslash in front, and "/%" is added at
    // the end. Unescaped, the underscore in MRV2_FAVORITES would match any character. SQLite's
    // LIKE knows no escape character by itself, so a statement using this pattern has to name the
    // backslash with ESCAPE.
    EXPECT_EQ(Mrv2MainEditor::likeFolderPattern("MRV2_FAVORITES/50%_a\\b"), "MRV2\\_FAVORITES/50\\%\\_a\\\\b/%");
}

TEST_F(UserMidiFolders, ARenameCleansTheNameAndNeverReplacesAFile)
{
    const std::string rock = folder("Rock");
    testsupport::writeFile(rock + "/old.mid", "mine");
    testsupport::writeFile(rock + "/old.midtrackinfo", "info");
    testsupport::writeFile(rock + "/taken.mid", "theirs");
    rows->addFile(editor()->portableFolder(rock), "old.mid");

    // Here the forbidden characters are dropped, not replaced by underscores as in the name of a
    // written groove, and the typed extension goes too.
    EXPECT_EQ(Mrv2MainEditor::cleanRenameText("a/b:c?.txt"), "abc");
    EXPECT_EQ(Mrv2MainEditor::cleanRenameText("   "), "");
    EXPECT_FALSE(editor()->renameUserFile(rock, "old.mid", "   "));
    // The typed ".mid" is cut and the file's own put back, so this meets the existing taken.mid
    // and is refused.
    EXPECT_FALSE(editor()->renameUserFile(rock, "old.mid", "taken.mid"));
    EXPECT_EQ(testsupport::readFile(rock + "/taken.mid"), "theirs");
    EXPECT_TRUE(fileExists(rock + "/old.mid"));

    // The file keeps its own extension: "a/b:c?.txt" is cleaned to "abc", which gives abc.mid.
    ASSERT_TRUE(editor()->renameUserFile(rock, "old.mid", "a/b:c?.txt"));
    EXPECT_EQ(testsupport::readFile(rock + "/abc.mid"), "mine");
    EXPECT_EQ(testsupport::readFile(rock + "/abc.midtrackinfo"), "info");
    EXPECT_FALSE(fileExists(rock + "/old.mid"));
    EXPECT_EQ(rows->column("SELECT Name FROM FILES"), std::vector<std::string>({"abc.mid"}));
}

TEST_F(UserMidiFolders, TheDividerStaysBetween100And280AndARenamedFolderTakesItsRowsAlong)
{
    // 40 is raised to 100 and 400 lowered to 280. The value within range has to come last, because
    // it leaves the divider at 150 for the next check.
    for (const auto& [y, top] : {std::pair {40, 100}, std::pair {400, 280}, std::pair {150, 150}})
        EXPECT_EQ(editor()->onDividerMoved(Mrv2MainEditor::kTagUserFolderDivider, y), top);
    // An unknown tag gets the current position back, the 150 set just before, although 200 would
    // have been within range.
    EXPECT_EQ(editor()->onDividerMoved(165, 200), 150);   // another tag moves nothing

    const std::string rock = editor()->portableFolder(base + "/Rock");
    rows->addFile(rock, "a.mid");
    // The portable folder already ends in a slash, so this is the subfolder Rock/Slow/.
    rows->addFile(rock + "Slow/", "b.mid");
    rows->addFile(editor()->portableFolder(base + "/Rock Ballads"), "c.mid");
    // The test makes none of these folders on disk; only the rows are looked at. Rock/Slow/ has to
    // become Stone/Slow/, while Rock Ballads merely begins with the same letters and stays.
    editor()->folderRenamed(base + "/Rock", base + "/Stone");
    const std::string stone = editor()->portableFolder(base + "/Stone");
    EXPECT_EQ(rows->column("SELECT Folder || Name FROM FILES ORDER BY Name"),
              std::vector<std::string>({stone + "a.mid", stone + "Slow/b.mid",
                                        editor()->portableFolder(base + "/Rock Ballads") + "c.mid"}));
}

}  // namespace
