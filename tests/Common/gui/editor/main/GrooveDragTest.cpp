// Grooves dragged to the host: every drag writes a new file of its own in the
// process's drag folder, named after the groove or numbered, and the files
// stay until the editor shuts down; a drag that stays inside the window
// writes nothing. Each file is read back by our reader and by mido.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "gui/editor/main/DragFiles.h"
#include "foundation/FileSystem.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "midi/MidiProvider.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

// What mido makes of a file: ticks per beat, track name, tempo, meter, note-ons.
std::string midoSummary(const std::string& path)
{
    const std::string script =
        "import mido,sys\n"
        "m=mido.MidiFile(sys.argv[1])\n"
        "name='';bpm=0;ts='';notes=0\n"
        "for t in m.tracks:\n"
        "  for e in t:\n"
        "    if e.type=='track_name' and not name: name=e.name\n"
        "    if e.type=='set_tempo' and not bpm: bpm=round(mido.tempo2bpm(e.tempo),3)\n"
        "    if e.type=='time_signature' and not ts: ts='%d/%d'%(e.numerator,e.denominator)\n"
        "    if e.type=='note_on' and e.velocity>0: notes+=1\n"
        "print('%d|%s|%g|%s|%d'%(m.ticks_per_beat,name,bpm,ts,notes))\n";
    const std::string out = pythonOutputFor(script, path);
    return out.empty() ? "mido failed" : out;
}

bool midoAvailable()
{
    return testsupport::runCommand(std::string(testsupport::kPython) + " -c 'import mido'").exitCode == 0;
}

TEST(DragFiles, EveryDragGetsANewFileAndShutdownTakesOnlyItsOwn)
{
    testsupport::TempDir temp;
    setTempFolderPath(temp.path());
    DragFiles one, other;
    const std::string a = one.createNumbered();
    const std::string b = one.createNumbered();
    const std::string c = other.createNumbered();
    EXPECT_EQ(std::set<std::string>({a, b, c}).size(), 3u);
    for (const std::string& path : {a, b, c}) {
        EXPECT_TRUE(fileExists(path)) << path;
        EXPECT_EQ(parentPath(path), DragFiles::processFolder());
    }
    // A name once handed out is never given again: the next is numbered.
    const std::string theirs = other.createNamed("Funk.mid");
    EXPECT_EQ(fileNameOf(theirs), "Funk.mid");
    EXPECT_EQ(fileNameOf(one.createNamed("Funk.mid")), "Funk(1).mid");
    EXPECT_EQ(fileNameOf(one.createNamed("Funk.mid")), "Funk(2).mid");
    // Shutdown of one editor leaves the other's files (and so the folder).
    one.removeAll();
    EXPECT_FALSE(fileExists(a));
    EXPECT_TRUE(fileExists(c));
    EXPECT_TRUE(fileExists(theirs));
    other.removeAll();
    EXPECT_FALSE(isDirectory(DragFiles::processFolder()));
    setTempFolderPath(specialFolder(SpecialFolderKind::Temp));
}

TEST(DragFiles, AFolderPlantedAsALinkIsNotWrittenInto)
{
    testsupport::TempDir temp;
    testsupport::TempDir elsewhere;
    setTempFolderPath(temp.path());
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), DragFiles::processFolder().c_str()), 0);
    DragFiles files;
    EXPECT_EQ(files.createNumbered(), "");
    EXPECT_EQ(files.createNamed("Funk.mid"), "");
    EXPECT_TRUE(testsupport::listFolder(elsewhere.path()).empty());
    setTempFolderPath(specialFolder(SpecialFolderKind::Temp));
}

TEST_F(TransferEditor, TwoBlockDragsWriteTwoFilesThatStayUntilShutdownAndKnockseekTakesANewName)
{
    instrument()->songSequencer->setFixedTempo(97.0);
    song().numerator = 3;
    song().denominator = 4;
    addBlock(0.0, 6.0, "Verse", true);
    addBlock(6.0, 3.0, "Fill", true);
    const CPoint outside(-40, -40);
    EXPECT_TRUE(editor()->onBlockDragMove(outside));
    EXPECT_TRUE(editor()->onBlockDragMove(outside));
    peers->knockseekDrag = true;
    EXPECT_TRUE(editor()->dragKnockseekToHost());
    EXPECT_FALSE(peers->knockseekDrag);   // the source flag goes after the drag

    const std::vector<std::string> drags = backend.fileDrags();
    ASSERT_EQ(drags.size(), 3u);
    EXPECT_EQ(std::set<std::string>(drags.begin(), drags.end()).size(), 3u);
    for (const std::string& path : drags) {
        EXPECT_TRUE(fileExists(path)) << path;
        EXPECT_EQ(parentPath(path), DragFiles::processFolder());
    }
    EXPECT_EQ(peers->knockseekPaths, std::vector<std::string>({drags[2]}));
    // Both block drags: the selection of two blocks, at the song's tempo and meter.
    for (int i = 0; i < 2; ++i) {
        const ReadBack r = readBack(drags[size_t(i)]);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.division, 960);
        EXPECT_EQ(r.name, "Marovia 2 Song");
        EXPECT_NEAR(r.tempo, 97.0, 1e-3);
        EXPECT_EQ(r.numerator, 3);
        EXPECT_EQ(r.denominator, 4);
        EXPECT_EQ(r.noteOns, 9);
        if (midoAvailable()) {
            EXPECT_EQ(midoSummary(drags[size_t(i)]), "960|Marovia 2 Song|97|3/4|9");
        }
    }
    // The files stay while the editor lives; its shutdown takes them.
    host.dispatch(effEditClose);
    host.unload();
    for (const std::string& path : drags)
        EXPECT_FALSE(fileExists(path)) << path;
}

TEST_F(TransferEditor, ABlockDragThatStaysInsideTheWindowWritesNothing)
{
    addBlock(0.0, 4.0, "Verse", true);
    const uint32_t number = DragFiles::nextNumber();
    EXPECT_FALSE(editor()->onBlockDragMove(CPoint(300, 560)));
    EXPECT_FALSE(editor()->onBlockDragMove(CPoint(899, 659)));
    EXPECT_TRUE(backend.fileDrags().empty());
    EXPECT_EQ(DragFiles::nextNumber(), number);
    EXPECT_FALSE(isDirectory(DragFiles::processFolder()) &&
                 !testsupport::listFolder(DragFiles::processFolder()).empty());
}

TEST_F(TransferEditor, ABrowserGrooveIsDraggedUnderItsSafeNameWithItsPathTempoAndMeter)
{
    struct Case
    {
        const char* name;
        const char* fileName;
    };
    const Case cases[] = {{"  a/b:c  ", "a_b_c.mid"}, {"   ", "Untitled.mid"}, {"", "Funk 03.mid"}};
    editor()->tempo = 93.0;
    editor()->setOrgTempoPreview(1);
    editor()->loop = beatGroove(6.0, 42, 3, 4);
    editor()->current.path = temp.file("Grooves/Funk 03.mid");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor()->current.name = c.name;
        ASSERT_TRUE(editor()->dragGrooveToHost());
        const std::string path = backend.fileDrags().back();
        EXPECT_EQ(fileNameOf(path), c.fileName);
        const ReadBack r = readBack(path);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.division, 960);
        EXPECT_EQ(r.name, editor()->browserPathForFile(temp.file("Grooves/Funk 03.mid")));
        EXPECT_NEAR(r.tempo, 93.0, 1e-3) << "previewed at its own tempo";
        EXPECT_EQ(r.numerator, 3);
        EXPECT_EQ(r.noteOns, 6);
    }
    // The same groove again: a new file, and the first one stays for the host.
    const std::string first = backend.fileDrags().back();
    ASSERT_TRUE(editor()->dragGrooveToHost());
    EXPECT_EQ(fileNameOf(backend.fileDrags().back()), "Funk 03(1).mid");
    EXPECT_TRUE(fileExists(first));

    // Previewed at the host's tempo, the groove goes out at that tempo.
    editor()->setOrgTempoPreview(0);
    ASSERT_TRUE(editor()->dragGrooveToHost());
    ASSERT_NE(instrument()->songTempo(), 93.0);
    EXPECT_NEAR(readBack(backend.fileDrags().back()).tempo, instrument()->songTempo(), 1e-3);
}

}  // namespace
