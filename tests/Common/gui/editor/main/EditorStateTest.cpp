// The editor's block of the instrument's state: saved by one instrument in the
// test host and restored into a fresh one (the texts equal, the editors
// agree), the reader's rules for single entries, entries that come before
// the kit's pads, and the song read while an audio thread plays.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/LingeringWorkers.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "foundation/ConfigFileReader.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/Common/foundation/LogCapture.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiContainer.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "midi/SongLimits.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "midi/MvMidiPlayer.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "provider/SQLMidiDataProvider.h"
#include "songwright/SongwrightDatabase.h"
#include "songwright/SongwrightModel.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/ProductFolders.h"
#include "plugin/Zod2Idiz.h"

// Checks that the editor's part of the state survives being written and read, and how single
// entries are treated on the way. Text travels two ways: whole instrument states pass through
// chunkOf and setChunkOf as a host exchanges them, while readEditorLines and blockText call one
// editor's reader and writer directly. editorBlockOf and linesWith then cut the text down to the
// lines a test compares. The fixture gives each test a private runtime folder and an empty kit
// folder; a test installs the kit itself, because one of them needs an instrument that starts
// without pads.
void useStateDatabase();

namespace {

using testsupport::TempDir;

// The reported size counts the closing NUL, which is dropped here: a size of 6 gives 5 characters.
// A size of zero or less, or a null pointer, gives an empty string.
std::string chunkOf(testhost::TestHost& host)
{
    void* data = nullptr;
    const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
    return size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size - 1)) : std::string();
}

// Takes the text by value because the closing NUL is appended to it and counted in the size, the
// counterpart of the byte chunkOf drops.
void setChunkOf(testhost::TestHost& host, std::string text)
{
    text.push_back('\0');
    host.dispatch(effSetChunk, 0, intptr_t(text.size()), text.data());
}

// Written blocks may end their opening line with a space, as in "Editor { ", so trailing spaces
// come off the copy before the brace is looked for.
bool opensBlock(std::string line)
{
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return !line.empty() && line.back() == '{';
}

// The editor's block of a state text, "Editor { " to its own "}".
std::string editorBlockOf(const std::string& state)
{
    // The search text includes the writer's space after the brace; an opening line without it is
    // not found and the result is empty.
    const size_t start = state.find("Editor { \n");
    if (start == std::string::npos)
        return {};
    std::istringstream in(state.substr(start));
    std::string block;
    int depth = 0;
    for (std::string line; std::getline(in, line);) {
        block += line + "\n";
        // Nested blocks must not end the cut early. "Editor { " raises the depth to 1 and
        // "SongTrack {" to 2; the first "}" brings it back to 1 and the next to 0, which returns
        // the block. The depth falls only on a line that is exactly "}". A block that never closes
        // gives an empty string.
        if (opensBlock(line))
            ++depth;
        else if (line == "}" && --depth == 0)
            return block;
    }
    return {};
}

// Matches the start of a line, at whatever depth it stands, since nesting is not looked at. A key
// is therefore a plain prefix: "EndTime" finds the entry inside a song block as well as one inside
// a Songwright block.
std::vector<std::string> linesWith(const std::string& text, const std::string& key)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            lines.push_back(line);
    return lines;
}

// Reads "Editor {" + lines + "}" as the instrument's reader hands it over.
class EditorLineReader : public ConfigFileReader
{
public:
    // Keeps a reference only, so the editor has to outlive the reader.
    explicit EditorLineReader(Mrv2MainEditor& editor) : editor(editor) {}
    int readEntry(ReaderContext& ctx) override { return editor.readStateBlock(ctx, -1, -1, -1); }

private:
    Mrv2MainEditor& editor;
};

// Each entry in the argument needs its own newline at the end, or the closing brace would run into
// the last one. Entries apply on top of what the editor already holds, so successive calls build
// on each other.
void readEditorLines(Mrv2MainEditor& editor, const std::string& lines)
{
    RawConfigFile text;
    text.attachStream("Editor {\n" + lines + "}\n", "state");
    EditorLineReader reader(editor);
    reader.readText(text);
}

std::string blockText(Mrv2MainEditor& editor)
{
    TextStream out;
    editor.writeStateBlock(out, -1, -1, -1);
    return out.text();
}


// Instruments on a three-pad kit with the real groove database provider.
class EditorState : public ::testing::Test
{
protected:
    // The private runtime folder has to be set before the first instrument opens. The probe
    // instrument is there only to learn the paths, which are copied into the fixture and so remain
    // usable after it is unloaded.
    void SetUp() override
    {
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        {
            testhost::TestHost probe;   // the folders are known while an instrument is open
            ASSERT_TRUE(probe.loadEntry(editortest::mainEditorEntry));
            folders.midiLibrary = editortest::instrumentOf(probe)->getMidiLibraryPath();
            folders.writeable = ProductFolders::writeablePath();
            folders.writeableCom = ProductFolders::writeableComPath();
            probe.unload();
        }
    }
    // Filled by the probe in SetUp and needed again in TearDown, when the hosts of the test body
    // have already been destroyed.
    editortest::GrooveFolders folders;
    void TearDown() override
    {
        editortest::forgetInstalledKit();
        editortest::removeGeneratedCoreLibrary(folders);
        useStateDatabase();
    }

    static void installKit(const std::string& folder)
    {
        ASSERT_TRUE(editortest::installThreePadKit(folder, "MVX2_StateKit", "State Kit"));
    }
    // Gives null when the instrument's editor is of another type.
    static Mrv2MainEditor* editorOf(const testhost::TestHost& host)
    {
        return dynamic_cast<Mrv2MainEditor*>(editortest::instrumentOf(host)->getEditor());
    }
    // Returns void because the ASSERT macros require it; a failure ends this helper and marks the
    // test as failed, but does not itself leave the calling test.
    static void load(testhost::TestHost& host)
    {
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
    }
    // Reduces the song to start position and event count per block, in track order, so that two
    // editors can be compared with a plain ==.
    static std::vector<std::pair<double, size_t>> songOf(Mrv2MainEditor& editor)
    {
        std::vector<std::pair<double, size_t>> blocks;
        for (int i = 0; i < editor.songTrack->containerCount(); ++i) {
            MidiContainer* block = editor.songTrack->containerAt(i);
            blocks.emplace_back(block->getStartPosition(), block->getLoop()->events.size());
        }
        return blocks;
    }

    // Members are destroyed in reverse order: the backend goes first, then the kit folder, then
    // the runtime folder.
    TempDir runtime;
    TempDir kit;
    VSTGUI::Headless::Backend backend;
};

}  // namespace

// Fills one editor from text, saves the whole instrument, restores that state into a second
// instrument and compares both the written text and the values the editors report.
TEST_F(EditorState, AnEditorSavedByOneInstrumentIsRestoredIntoAFreshOne)
{
    installKit(kit.path());
    testhost::TestHost first;
    load(first);
    Mrv2MainEditor* saved = editorOf(first);
    ASSERT_TRUE(editortest::instrumentOf(first)->hasPads());
    lingering::SongwrightTestServices services(false, false);   // the block stays pending
    SongwrightModel firstModel(services);
    // The model is attached before any entry is read, so that the Songwright block has a model to
    // go to; the second editor gets its own before the chunk is set.
    saved->setSongwrightModel(&firstModel);
    readEditorLines(*saved,
                    "SongTrack {\nTimeSig 6 8\n"
                    "MidiLoop 0 {\nStartTime 0\nEndTime 4\nOffset 0\nClearNotes\n"
                    "Events 6562960 0 6563472 0.5 6562960 1 6563472 1.5 6562960 2 6563472 2.5 6562960 3\n}\n"
                    "MidiLoop 1 {\nStartTime 0\nEndTime 3\nOffset 8\nClearNotes\nEvents 6562960 0 6563472 1 6562960 2\n}\n"
                    "}\n"
                    "BrowserHeight 240\n"
                    "SelectedTags ,0,1,0\n"
                    "ExcludedTags ,1,0,0\n"
                    "KnockseekLoop  {\nEndTime 4\nEvents 6562960 0 6562960 1 6562960 2.5\n}\n"
                    "MidiStretchFactor 1.5\n"
                    "BrowserVelocity -12\n"
                    "PreviewInOriginalTempo 1\n"
                    "Songwright 1 {\nEndTime 4\nEvents 6562960 0 6563472 1\n}\n"
                    "VisibleTab 2\n");
    // The start position comes from Offset and the count from the Events line: fourteen numbers
    // there make seven events, six make three.
    ASSERT_EQ(songOf(*saved), (std::vector<std::pair<double, size_t>> {{0.0, 7}, {8.0, 3}}));
    const std::string state = chunkOf(first);
    const std::string block = editorBlockOf(state);
    ASSERT_FALSE(block.empty()) << state;

    testhost::TestHost second;
    load(second);
    Mrv2MainEditor* restored = editorOf(second);
    SongwrightModel secondModel(services);
    restored->setSongwrightModel(&secondModel);
    setChunkOf(second, state);
    // Writing the restored editor out again must give the same text, which also covers entries
    // that have no check of their own below.
    EXPECT_EQ(editorBlockOf(chunkOf(second)), block);

    // What the two editors show agrees.
    EXPECT_EQ(songOf(*restored), songOf(*saved));
    EXPECT_EQ(restored->songTrack->numerator, 6);
    EXPECT_EQ(restored->songTrack->denominator, 8);
    // Tabs are numbered from 0: mixer 0, drums 1, browser 2, search 3. The entry read was
    // "VisibleTab 2".
    EXPECT_EQ(restored->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    EXPECT_EQ(restored->getStretchFactor(), 1.5);
    EXPECT_EQ(restored->getOrgTempoPreview(), 1);
    EXPECT_EQ(editortest::instrumentOf(second)->previewPlayer()->getVelocityOffset(), -12);
    ASSERT_TRUE(secondModel.hasPendingBlock());
    EXPECT_EQ(linesWith(block, "Songwright 1 {").size(), 1u) << block;
    EXPECT_EQ(linesWith(block, "BrowserHeight 240"), std::vector<std::string> {"BrowserHeight 240"});
    EXPECT_EQ(linesWith(block, "KnockseekLoop  {").size(), 1u) << block;
    // A pattern and its clearing exclude each other in the written text.
    EXPECT_TRUE(linesWith(block, "ClearKnockseek").empty());
    // The writer's order.
    std::vector<std::string> keys;
    std::istringstream in(block);
    int depth = 0;
    for (std::string line; std::getline(in, line);) {
        // The key is taken before the depth changes. The "Editor {" line is met at depth 0 and
        // left out, "SongTrack {" is met at depth 1 and kept, and what it holds lies at depth 2
        // and is skipped.
        if (depth == 1 && !line.empty() && line != "}")
            keys.push_back(line.substr(0, line.find(' ')));
        if (opensBlock(line))
            ++depth;
        else if (line == "}")
            --depth;
    }
    // SelectedTags has to be written ahead of ExcludedTags: reading it clears the excluded tags,
    // so the opposite order would lose them on every restore.
    EXPECT_EQ(keys, (std::vector<std::string> {"SongTrack", "VisibleResultColumns", "VisibleFilterColumns",
                                                "BrowserHeight", "SelectedTags", "ExcludedTags", "SelectedFile",
                                                "SelectedBrowserPath", "KnockseekLoop", "BrowserIsFavorite",
                                                "PreviewInOriginalTempo", "MidiStretchFactor", "BrowserVelocity",
                                                "Songwright", "VisibleTab"}));
    // The models are locals that are destroyed before the hosts declared ahead of them, so each
    // editor lets go of its model first.
    saved->setSongwrightModel(nullptr);
    restored->setSongwrightModel(nullptr);
    first.unload();
    second.unload();
}

// One editor is used throughout, so each step starts from the values the previous one left.
TEST_F(EditorState, SingleEntriesFollowTheReadersRules)
{
    installKit(kit.path());
    testhost::TestHost host;
    load(host);
    Mrv2MainEditor& editor = *editorOf(host);

    struct Stretch
    {
        const char* text;
        double value;
    };
    // Text near two thirds becomes exactly 2.0 / 3.0, from six digits as well as from "0.67",
    // while 0.6 and 0.7 are kept as they are. 1e39 is beyond the range of a float and ends at the
    // upper limit.
    for (const Stretch& c : {Stretch {"0.666667", 2.0 / 3.0}, Stretch {"0.67", 2.0 / 3.0}, Stretch {"0.6", 0.6},
                             Stretch {"0.7", 0.7},
                             // A missing number reads as 0, which no stretch can be: the nearest one kept.
                             Stretch {"", songlimits::kMinStretch}, Stretch {"1e39", songlimits::kMaxStretch}}) {
        readEditorLines(editor, std::string("MidiStretchFactor ") + c.text + "\n");
        // The comparison allows no rounding: 0.6 that had passed through a float would already
        // differ from the double.
        EXPECT_EQ(editor.getStretchFactor(), c.value) << c.text;   // exactly
    }
    // Two thirds is saved with six decimals, and the reader turns exactly that text back into two
    // thirds, so repeated saving does not drift.
    readEditorLines(editor, "MidiStretchFactor 0.666667\n");
    EXPECT_EQ(linesWith(blockText(editor), "MidiStretchFactor"), std::vector<std::string> {"MidiStretchFactor 0.666667"});

    // Starting from page 3 shows that a number out of range is ignored, not clamped. The 4 alone
    // could not tell, since clamping would also give 3, but -1 would then land on page 0.
    readEditorLines(editor, "VisibleTab 3\n");
    for (const char* tab : {"4", "-1"}) {
        readEditorLines(editor, std::string("VisibleTab ") + tab + "\n");
        EXPECT_EQ(editor.getCurrentPage(), Mrv2MainEditor::kSearchPage) << tab;
    }
    readEditorLines(editor, "VisibleTab\n");   // no value reads as 0
    EXPECT_EQ(editor.getCurrentPage(), Mrv2MainEditor::kMixerPage);

    // Selected tags clear the excluded ones: the order of the two lines counts.
    readEditorLines(editor, "ExcludedTags ,1,0\nSelectedTags ,0,1\n");
    // With nothing excluded the key is still written, followed by its space and no value.
    EXPECT_EQ(linesWith(blockText(editor), "ExcludedTags"), std::vector<std::string> {"ExcludedTags "});
    readEditorLines(editor, "SelectedTags ,0,1\nExcludedTags ,1,0\n");
    const std::string both = blockText(editor);
    EXPECT_EQ(linesWith(both, "SelectedTags"), std::vector<std::string> {"SelectedTags ,0,1"});
    EXPECT_EQ(linesWith(both, "ExcludedTags"), std::vector<std::string> {"ExcludedTags ,1,0"});

    // A nested block applies like the outer one; an unknown key is reported
    // with its block skipped, and reading goes on.
    LogCapture log;
    // The nested Editor block sets tab 1 and height 190. The "VisibleTab 3" inside the unknown
    // block must have no effect, so the page stays at 1, and the velocity entry after it shows
    // that reading resumed at the right line.
    readEditorLines(editor, "Editor {\nVisibleTab 1\nBrowserHeight 190\n}\nSpinning 3 {\nVisibleTab 3\n}\nSearchText x\n"
                            "BrowserVelocity 7\n");
    EXPECT_EQ(editor.getCurrentPage(), Mrv2MainEditor::kDrumsPage);
    EXPECT_EQ(linesWith(blockText(editor), "BrowserHeight"), std::vector<std::string> {"BrowserHeight 190"});
    EXPECT_EQ(editortest::instrumentOf(host)->previewPlayer()->getVelocityOffset(), 7);
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("Illegal command 'Spinning'"), std::string::npos) << errors;
    // First and last occurrence being the same means exactly one report: neither SearchText nor
    // the contents of the skipped block add another.
    EXPECT_EQ(errors.find("Illegal command"), errors.rfind("Illegal command")) << errors;

    // A cleared Knockseek search writes its clearing, not the pattern it had.
    SQLMidiDataProvider* provider = editor.getDatabase()->provider();
    ASSERT_NE(provider, nullptr);
    auto pattern = std::make_unique<MidiContainer>(new MidiLoop(4, 4, 24, 8));
    pattern->getLoop()->events.push_back(MidiMessage {0.0, 36, 0x90, 100});
    provider->setKnockseekPattern(std::move(pattern));
    ASSERT_EQ(linesWith(blockText(editor), "KnockseekLoop").size(), 1u);
    readEditorLines(editor, "ClearKnockseek\n");
    const std::string cleared = blockText(editor);
    EXPECT_EQ(linesWith(cleared, "ClearKnockseek"), std::vector<std::string> {"ClearKnockseek"});
    EXPECT_TRUE(linesWith(cleared, "KnockseekLoop").empty()) << cleared;
    host.unload();
}

// Without pads the editor holds entries back as text, still writes them when saved, and applies
// them when a kit arrives.
TEST_F(EditorState, EntriesReadBeforeTheKitHasPadsApplyOnceItHas)
{
    testhost::TestHost host;
    load(host);   // no library installed: no pads
    Mrv2MainEditor& editor = *editorOf(host);
    ASSERT_FALSE(editortest::instrumentOf(host)->hasPads());
    readEditorLines(editor, "VisibleTab 3\nMidiStretchFactor 0.5\nSongwright 0 {\nEndTime 4\n}\n");
    EXPECT_EQ(editor.getCurrentPage(), Mrv2MainEditor::kDrumsPage);   // nothing applied yet
    EXPECT_EQ(editor.getStretchFactor(), 1.0);
    // Saved meanwhile, the entries go out again after the current values.
    const std::string waiting = blockText(editor);
    // The current page is written first and the waiting entry after it, so the last VisibleTab
    // line is the one that counts when this text is read back.
    EXPECT_EQ(linesWith(waiting, "VisibleTab").back(), "VisibleTab 3") << waiting;

    installKit(kit.path());
    // The kit must be on disk before this call, which gives the instrument its pads and lets the
    // held entries take effect.
    editor.setSoundLibraryFolder(kit.path());
    ASSERT_TRUE(editortest::instrumentOf(host)->hasPads());
    EXPECT_EQ(editor.getCurrentPage(), Mrv2MainEditor::kSearchPage);
    EXPECT_EQ(editor.getStretchFactor(), 0.5);
    EXPECT_TRUE(editor.getPendingStateText().empty());
    const std::string applied = blockText(editor);
    // A single line shows that the waiting text is no longer appended once it has been applied.
    EXPECT_EQ(linesWith(applied, "VisibleTab"), std::vector<std::string> {"VisibleTab 3"});
    // The Songwright's model took the block: it writes it back with its end.
    EXPECT_EQ(linesWith(applied, "Songwright ").size(), 1u) << applied;
    // No song block or Knockseek pattern was read here, so the one EndTime line can only come from
    // the Songwright block.
    EXPECT_EQ(linesWith(applied, "EndTime"), std::vector<std::string> {"EndTime 4"}) << applied;
    host.unload();
}
