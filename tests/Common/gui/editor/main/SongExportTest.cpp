// The song as a MIDI file (whole or the selected blocks, muted blocks left
// out) and rendered into a WAVE file: the file dialog's start folder, the
// mixer routed to the main output for the rendering and back afterwards,
// also when the export is cancelled; the bit depth checked with soxi.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/KnownFolders.h"
#include "mixer/AuxChannel.h"
#include "foundation/FileSystem.h"
#include "gui/editor/main/EditorTransport.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "mixer/Mixer.h"
#include "plugin/ProductFolders.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

// Notes on note of a song MIDI file.
int notesOf(const std::string& path, int note)
{
    MidiFile file;
    if (file.Read(path.c_str()) != 1)
        return -1;
    int count = 0;
    if (auto loop = file.toMidiLoop(false))
        for (const MidiMessage& e : loop->events)
            count += e.isNoteOn() && e.data1 == note ? 1 : 0;
    return count;
}

TEST_F(TransferEditor, SongMidiLeavesMutedBlocksOutAndNamesItsTrackByWhatItHolds)
{
    addBlock(0.0, 4.0, "Intro", false, true, 49);   // muted
    MidiDrumContainer* verse = addBlock(4.0, 4.0, " Verse 2 ", true, false, 38);
    addBlock(8.0, 2.0, "Fill", false, false, 45);

    // The whole song, whatever is selected: every unmuted block.
    const std::string whole = temp.file("whole.mid");
    ASSERT_TRUE(editor()->writeSongMidi(whole, false, false));
    EXPECT_EQ(readBack(whole).name, "Marovia 2 Song");
    EXPECT_EQ(notesOf(whole, 49), 0);
    EXPECT_EQ(notesOf(whole, 38), 4);
    EXPECT_EQ(notesOf(whole, 45), 2);
    // One selected block: its name; with a browser path, that path.
    const std::string one = temp.file("one.mid");
    ASSERT_TRUE(editor()->writeSongMidi(one, true, false));
    EXPECT_EQ(readBack(one).name, " Verse 2 ");
    EXPECT_EQ(notesOf(one, 45), 0);
    verse->setBrowserPathParts(StringList("_MRV2MYMIDIFILES_/Funk/Verse_2.mid", '/'));
    ASSERT_TRUE(editor()->writeSongMidi(one, true, false));
    EXPECT_EQ(readBack(one).name, "My MIDI Files/Funk/Verse_2");

    // Every block muted: a valid file with an empty track.
    for (int i = 0; i < song().containerCount(); ++i)
        song().containerAt(i)->mute = true;
    const std::string silent = temp.file("silent.mid");
    ASSERT_TRUE(editor()->writeSongMidi(silent, false, false));
    const ReadBack r = readBack(silent);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.noteOns, 0);
}

TEST_F(TransferEditor, AWrittenSelectionGoesToTheUserDatabaseOnlyWhenItHoldsTheUserMidiRoot)
{
    addBlock(0.0, 4.0, "Verse", true);
    const std::string folder = editor()->getUserMidiFolder() + "/Rock";
    ASSERT_EQ(makeDirectories(folder, 0, 1), 0);
    ASSERT_TRUE(editor()->writeSongMidi(folder + "/Verse.mid", true, true));
    ASSERT_EQ(rows->imports.size(), 1u);
    EXPECT_EQ(rows->imports[0].library, editor()->getUserMidiFolder());
    EXPECT_EQ(rows->imports[0].folder, "Rock");
    EXPECT_EQ(rows->imports[0].name, "Verse");
    // A failed import is the writer's failure, although the file exists.
    rows->importAnswer = false;
    EXPECT_FALSE(editor()->writeSongMidi(folder + "/Again.mid", true, true));
    EXPECT_TRUE(fileExists(folder + "/Again.mid"));
    // Without the root as a user library nothing is added.
    rows->root = "/elsewhere";
    EXPECT_TRUE(editor()->writeSongMidi(folder + "/Third.mid", true, true));
    EXPECT_EQ(rows->imports.size(), 2u);
}

class WaveExport : public TransferEditor
{
protected:
    WaveExport() : TransferEditor({}, true) {}
    AuxChannel* firstChannel() const
    {
        Mixer& mixer = instrument()->getMixer();
        return instrument()->mixerView().displayChannelCount > 0
                   ? dynamic_cast<AuxChannel*>(mixer.getChannel(instrument()->mixerView().displayChannels[0]))
                   : nullptr;
    }
    // The periodic update serves the export until it has ended (bounded).
    bool serveUntilEnded()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (editor()->isExportRunning()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(WaveExport, ASeparateOutputPlaysThroughMainWhileRenderingAndReturnsAlsoWhenCancelled)
{
    addBlock(0.0, 4.0, "Verse");
    AuxChannel* channel = firstChannel();
    ASSERT_NE(channel, nullptr);
    channel->setRoute(1);
    instrument()->getMixer().prepareOrder();
    ASSERT_EQ(channel->effectiveRoute(), 1);

    EditorTransport::setLastSongFolder("");
    const std::string cancelled = temp.file("cancelled.wav");
    backend.answerFileDialog({cancelled});
    editor()->exportSongAsWave(24);
    ASSERT_FALSE(backend.fileDialogs().empty());
    EXPECT_EQ(backend.fileDialogs().back().title, "Save As");
    // The first export starts where the user keeps files, not in the data folder.
    EXPECT_EQ(backend.fileDialogs().back().initialDirectory, userFilesFolder());
    EXPECT_NE(backend.fileDialogs().back().initialDirectory, ProductFolders::writeableDocPath());
    ASSERT_TRUE(editor()->isExportRunning());
    EXPECT_EQ(channel->effectiveRoute(), 0);
    editor()->abortExport();
    ASSERT_TRUE(serveUntilEnded());
    EXPECT_EQ(channel->effectiveRoute(), 1);
    EXPECT_FALSE(fileExists(cancelled));

    // The next export starts where the last one went, and writes 24 bits.
    const std::string done = temp.file("song.wav");
    backend.answerFileDialog({done});
    editor()->exportSongAsWave(24);
    EXPECT_EQ(backend.fileDialogs().back().initialDirectory, temp.path());
    ASSERT_TRUE(serveUntilEnded());
    EXPECT_EQ(channel->effectiveRoute(), 1);
    ASSERT_TRUE(fileExists(done));
    if (testsupport::haveProgram("soxi")) {
        EXPECT_EQ(testsupport::runCommand("soxi -b " + testsupport::shellQuote(done)).output, "24\n");
    }
    EditorTransport::setLastSongFolder("");
}

TEST_F(WaveExport, AnEmptySongOrACancelledDialogExportsNothingAndLeavesTheRouting)
{
    AuxChannel* channel = firstChannel();
    ASSERT_NE(channel, nullptr);
    channel->setRoute(1);
    instrument()->getMixer().prepareOrder();
    editor()->exportSongAsWave(16);
    EXPECT_TRUE(backend.fileDialogs().empty());
    addBlock(0.0, 4.0, "Verse");
    backend.cancelFileDialog();
    editor()->exportSongAsWave(16);
    EXPECT_FALSE(editor()->isExportRunning());
    EXPECT_EQ(channel->effectiveRoute(), 1);
}

}  // namespace
