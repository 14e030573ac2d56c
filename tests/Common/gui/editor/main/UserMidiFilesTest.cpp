// Grooves and song blocks written into the user MIDI folders with their
// track information, the "(n)" names, and the track information read back
// into the transfer track: moved to start at 0, given the file's path, and
// refused whole when it is malformed.
#include <gtest/gtest.h>

#include "foundation/FileSystem.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

// Drives the editor's writing, copying and reading of user MIDI files in temporary folders, and
// checks the files on disk and the blocks that come back. A test writes a groove or the selected
// song blocks, gets the path of the new file (empty when nothing was written), and hands that path
// to readBack() or readTrackInfo(). The latter fills the track that transferTrack() returns.
// folder() ends in a slash so that an expected path is just folder() plus a name. The GroovePaths
// tests call static functions of the editor class and need no fixture.
class UserMidiFiles : public TransferEditor
{
protected:
    std::string folder() const { return temp.path() + "/"; }
    MRV2SongMidiTrack& transferTrack() const { return *editor()->getSongwrightTrack(); }
};

TEST_F(UserMidiFiles, AGrooveTakesTheFirstFreeNameWithItsTrackInformation)
{
    const auto groove = beatGroove(4.0);
    testsupport::writeFile(folder() + "Funk.mid", "x");
    testsupport::writeFile(folder() + "Funk(1).mid", "x");
    // The folder is given without a final slash here and with one further down; both must yield a
    // path with a single slash. Funk.mid and Funk(1).mid are taken, so the count stops at 2.
    const std::string path = editor()->writeLoopAsMidi("Funk", temp.path(), "Rock/Funk", groove.get(), 101.f, {});
    EXPECT_EQ(path, folder() + "Funk(2).mid");
    // The track information's path is the MIDI file's full path with "trackinfo" appended, so it
    // shares the "(2)".
    EXPECT_TRUE(fileExists(folder() + "Funk(2).midtrackinfo"));
    const ReadBack r = readBack(path);
    EXPECT_EQ(r.name, "Rock/Funk");
    EXPECT_NEAR(r.tempo, 101.0, 1e-3);
    EXPECT_EQ(testsupport::readFile(folder() + "Funk.mid"), "x");   // nothing written over

    struct Case
    {
        const char* name;
        const char* file;
    };
    // A blank name falls back to "Untitled". The slash and the colon each become an underscore, so
    // a name cannot lead into another folder.
    for (const Case& c : {Case {"   ", "Untitled.mid"}, Case {"a/b:c", "a_b_c.mid"}})
        EXPECT_EQ(editor()->writeLoopAsMidi(c.name, folder(), "", groove.get(), 120.f, {}), folder() + c.file);

    // Every name up to "(127)" taken: no file at all.
    testsupport::TempDir full;
    testsupport::writeFile(full.file("Funk.mid"), "x");
    for (int n = 1; n <= 127; ++n)
        testsupport::writeFile(full.file("Funk(" + std::to_string(n) + ").mid"), "x");
    // Counted after all 128 names are taken, so that a track information file left behind by a
    // refused write would show up as well.
    const size_t before = testsupport::listFolder(full.path()).size();
    EXPECT_EQ(editor()->writeLoopAsMidi("Funk", full.path(), "", groove.get(), 120.f, {}), "");
    EXPECT_EQ(editor()->copyMidiFileWithTrackInfo(path, full.path(), "Funk"), false);
    EXPECT_EQ(testsupport::listFolder(full.path()).size(), before);
}

TEST_F(UserMidiFiles, ASelectionIsNamedByItsOnlyBlockAndItsTrackInformationNumbersTheSelectedBlocks)
{
    addBlock(0.0, 4.0, "Intro");
    // Selected, and second in the song. The spaces around its name must not reach the file name,
    // which becomes "Verse 2.mid".
    MidiDrumContainer* verse = addBlock(16.0, 4.0, " Verse 2 ", true);
    addBlock(20.0, 2.0, "Fill");
    const std::string one = editor()->writeSelectionAsMidi(folder());
    EXPECT_EQ(one, folder() + "Verse 2.mid");
    EXPECT_TRUE(readBack(one).ok);

    // With two blocks selected, neither of them can name the file.
    song().containerAt(2)->setSelected(true);
    const std::string two = editor()->writeSelectionAsMidi(folder());
    EXPECT_EQ(two, folder() + "Marovia 2 Song.mid");
    const std::string info = testsupport::readFile(two + "trackinfo");
    // Blocks are numbered among the selected ones from 0: Verse, at index 1 in the song, is
    // written as 0, and Fill, at index 2, as 1. A "MidiLoop 2" would mean that song indices had
    // been written.
    EXPECT_NE(info.find("MidiLoop 0 {"), std::string::npos);
    EXPECT_NE(info.find("MidiLoop 1 {"), std::string::npos);
    EXPECT_EQ(info.find("MidiLoop 2"), std::string::npos);
    EXPECT_EQ(info.find("Intro"), std::string::npos);
    EXPECT_EQ(song().writeSelectedOnly, 0);   // on only for the write

    // Read back: the blocks start at 0 and keep their distance; they carry the file's path.
    ASSERT_TRUE(editor()->readTrackInfo(two));
    ASSERT_EQ(transferTrack().containerCount(), 2);
    // The first block's start is taken off both: 16 becomes 0 and 20 becomes 4.
    EXPECT_DOUBLE_EQ(transferTrack().containerAt(0)->getStartPosition(), 0.0);
    EXPECT_DOUBLE_EQ(transferTrack().containerAt(1)->getStartPosition(), 4.0);
    EXPECT_EQ(transferTrack().containerAt(0)->Name, verse->Name);
    EXPECT_EQ(transferTrack().containerAt(1)->browserPathParts, StringList(two, '/'));
}

TEST_F(UserMidiFiles, WithoutOrWithAMalformedTrackInformationTheTransferTrackStaysAsItWas)
{
    addBlock(0.0, 4.0, "Verse", true);
    const std::string written = editor()->writeSelectionAsMidi(folder());
    ASSERT_TRUE(editor()->readTrackInfo(written));
    // One block must be in the track before the refusals below, since an empty track could not
    // tell "left alone" from "cleared".
    ASSERT_EQ(transferTrack().containerCount(), 1);
    const std::string good = testsupport::readFile(written + "trackinfo");

    const std::string bare = folder() + "bare.mid";
    testsupport::writeFile(bare, "MThd");
    EXPECT_FALSE(editor()->readTrackInfo(bare));

    const size_t at = good.find("MidiLoop 0 {");
    ASSERT_NE(at, std::string::npos);
    std::string farBlock = good;
    // 12 is the length of "MidiLoop 0 {". Only the block's number changes, so the refusal can come
    // from nothing else in the text.
    farBlock.replace(at, 12, "MidiLoop 999999999 {");
    std::string secondBlockFirst = good;
    // Numbering has to begin at 0, so a first block that calls itself 1 is refused.
    secondBlockFirst.replace(at, 12, "MidiLoop 1 {");
    const std::string cutShort = good.substr(0, good.size() - 3);
    // The good text followed by as many spaces as the limit allows in all, so its length exceeds
    // the limit by good.size(). The blocks in it are intact; the size alone must refuse it.
    const std::string bigText = good + std::string(Mrv2MainEditor::kTrackInfoLimit, ' ');
    for (const std::string* text : std::vector<const std::string*> {&farBlock, &secondBlockFirst, &cutShort, &bigText}) {
        testsupport::writeFile(bare + "trackinfo", *text);
        EXPECT_FALSE(editor()->readTrackInfo(bare));
        // Checked after every text, because a reader that changed the track before finding the
        // error would already have lost the old block.
        EXPECT_EQ(transferTrack().containerCount(), 1);
        EXPECT_EQ(transferTrack().containerAt(0)->Name, "Verse");
    }
}

TEST_F(UserMidiFiles, ACopyTakesTheNextFreeNameAndBringsItsTrackInformation)
{
    testsupport::TempDir target;
    const auto groove = beatGroove(4.0);
    const std::string source = editor()->writeLoopAsMidi("Funk", folder(), "", groove.get(), 120.f, {});
    testsupport::writeFile(target.file("Funk.mid"), "theirs");
    // The wanted name is passed without its extension; "Funk" is taken in the target, so the copy
    // becomes Funk(1).mid.
    ASSERT_TRUE(editor()->copyMidiFileWithTrackInfo(source, target.path(), "Funk"));
    EXPECT_EQ(testsupport::readFile(target.file("Funk.mid")), "theirs");
    EXPECT_EQ(testsupport::readBytes(target.file("Funk(1).mid")), testsupport::readBytes(source));
    EXPECT_EQ(testsupport::readFile(target.file("Funk(1).midtrackinfo")),
              testsupport::readFile(source + "trackinfo"));
}

TEST(GroovePaths, StoredPathsShowAsTheBrowserNamesThem)
{
    testsupport::TempDir library;
    // A library groove below two grouping entries: the one sorting before the
    // file's name is shown above it.
    ASSERT_EQ(makeDirectories(library.file("01@Rock/Funk"), 0, 1), 0);
    testsupport::writeFile(library.file("01@Rock/Funk/03@Groove_3.mid"), "x");
    testsupport::writeFile(library.file("01@Rock/Funk/02@_Grooves.head"), "");
    testsupport::writeFile(library.file("01@Rock/Funk/09@_Fills.head"), "");
    struct Case
    {
        const char* stored;
        const char* shown;
    };
    // The prefixes of the first two become display names and the rest of the path keeps its
    // underscores. In library paths the number up to "@" goes and underscores turn into spaces.
    // The Missing case also has backslashes as separators and a folder that does not exist, so no
    // grouping name is put in. A path without a known prefix loses only its extension.
    const Case cases[] = {
        {"_MRV2MYMIDIFILES_/Funk/Groove_1.mid", "My MIDI Files/Funk/Groove_1"},
        {"MRV2_FAVORITES/Rock/Verse.mid", "User MIDI/Rock/Verse"},
        {"_MRV2MIDI_01@Rock/Funk/03@Groove_3.mid", "Rock/Funk/Grooves/Groove 3"},
        {"_MRV2MIDI_01@Rock\\Missing\\04@Groove_4.mid", "Rock/Missing/Groove 4"},
        {"/home/a/b.mid", "/home/a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mrv2MainEditor::browserPathOf(c.stored, library.path()), c.shown) << c.stored;
}

TEST(GroovePaths, OnlyAFolderNamedExactlySvnIsPassedOver)
{
    testsupport::TempDir library;
    ASSERT_EQ(makeDirectories(library.file("MY MIDIFILES"), 0, 1), 0);
    ASSERT_EQ(makeDirectories(library.file(".svn"), 0, 1), 0);
    testsupport::writeFile(library.file("loose.mid"), "x");
    // Neither the "MY MIDIFILES" folder, nor .svn, nor a loose file counts as a library subfolder.
    EXPECT_FALSE(Mrv2MainEditor::hasLibrarySubfolders(library.path()));
    // Begins like .svn but does count, so the name has to be compared whole and not by its start.
    ASSERT_EQ(makeDirectories(library.file(".svnx"), 0, 1), 0);
    EXPECT_TRUE(Mrv2MainEditor::hasLibrarySubfolders(library.path()));
}

}  // namespace
