// The Edit Play Style mode in the main editor on a test library with kit
// graphics: entering and leaving it (piece views moved into the drum chooser
// once and back, the popup, the record button), the song-block commands of
// the track options and MIDI edit menus with the kit-piece selection kept,
// undo and redo that keep or leave the mode, the articulation shown for the
// current block, the MIDI edit popup's amount change through the amount
// thread, and the mode drawn on the colour-coded skin.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/CPict.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "resources/ResourceTable.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "midi/DrumBlockCopies.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/MultiStateButtons.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "tests/Common/gui/editor/main/PercussionGrooveLibrary.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/editor/popups/SmallEditorViews.h"
#include "midi/SongMidiTrack.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "gui/song/SongViewContainer.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/editor/kit/LeadingInstrumentSign.h"
#include "midi/Accent.h"
#include "midi/KitPieceTransform.h"

namespace {

using namespace VSTGUI;

constexpr int kKick = 36, kSnare = 38, kHat = 42, kRideTip = 51;

TEST(BlockEditingRules, AnArticulationPlaysTheFirstLayerNoteElseItsPositionsNote)
{
    struct Case
    {
        std::vector<int32_t> chain;
        int32_t position;
        int32_t note;
    };
    for (const Case& c : {Case {{42, 46}, 36, 42}, Case {{0, 46}, 36, 46}, Case {{0, 0}, 36, 36},
                          Case {{}, 38, 38}, Case {{0}, 0, 0}, Case {{-1}, -5, 0}})
        EXPECT_EQ(BlockEditing::articulationNote(c.chain, c.position), c.note) << c.position;
}

class BlockEditingInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        spec.pads = {"Kick", "Snare", "Hihat", "Ride"};
        spec.layers = 2;
        spec.graphics = true;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        const std::string library = root.path() + "/MVX2_TestKit";
        // Kick, snare and hi-hat with one pad each, the ride with a tip and a bell.
        testsupport::writeFile(
            library + "/uberconfig",
            "name \"Test Kit\"\npadconfig \"pads\"\n"
            "position \"Kick\" {\n drum \"Kick\" {\n  pad \"Hit\" \"Kick\"\n }\n}\n"
            "position \"Snare\" {\n drum \"Snare\" {\n  pad \"Hit\" \"Snare\"\n }\n}\n"
            "position \"Hihat\" {\n drum \"Hihat\" {\n  pad \"Hit\" \"Hihat\"\n }\n}\n"
            "position \"Ride\" {\n drum \"Ride\" {\n  pad \"Tip\" \"RTip\"\n  pad \"Bell\" \"RBell\"\n }\n}\n");
        const struct
        {
            const char* pad;
            const char* samples;
            int key;
        } table[] = {{"Kick", "Kick", kKick},
                     {"Snare", "Snare", kSnare},
                     {"Hihat", "Hihat", kHat},
                     {"RTip", "Ride", kRideTip},
                     {"RBell", "Ride", 53}};
        std::string pads;
        for (const auto& row : table)
            pads += std::string("pad {\n name \"") + row.pad + "\"\n filename \"" + row.samples + "\"\n key " +
                    std::to_string(row.key) + "\n usemic \"" + row.samples + "\"\n closemic \"" + row.samples +
                    "\"\n}\n";
        testsupport::writeFile(library + "/pads", pads);
        installMoreLibraries();
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", "0");
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        ASSERT_EQ(instrument()->positionCount(), 4);
        ASSERT_NE(view(), nullptr);
        ASSERT_NE(pieces().pieceViews().getPieceView(3), nullptr);
        // The test library has no kit-piece list of its own: the General MIDI one.
        view()->drumTrack()->setPieceVendor(gm.get());
    }
    void TearDown() override
    {
        if (editor() && editor()->isEditorOpen())
            host.dispatch(effEditClose);
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    KitPieces& pieces() const { return editor()->kitPieces(); }
    BlockEditing& editing() const { return editor()->blockEditing(); }
    MRV2SongMidiTrackView* view() const
    {
        const SongArea& area = editor()->getSongArea();
        return area.songView ? area.songView->songView() : nullptr;
    }
    MRV2SongMidiTrack* track() const { return dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack); }
    std::vector<CView*> pieceViews() const
    {
        std::vector<CView*> views;
        for (int32_t piece = 0; piece < 4; ++piece)
            views.push_back(pieces().pieceViews().getPieceView(piece));
        return views;
    }
    // Four beats: kick on the beats, snare on 2 and 4 a little late, hi-hat eighths.
    MidiDrumContainer* addBlock(double at, double beats = 4.0)
    {
        auto* groove = new MidiLoop(4, 4);
        for (int i = 0; i < int(beats); ++i) {
            groove->addNote(i, kKick, 100, 0.1, 0);
            groove->addNote(i + 0.05, kHat, 80, 0.1, 0);
            groove->addNote(i + 0.55, kHat, 70, 0.1, 0);
            if (i % 2 == 1)
                groove->addNote(i + 0.3, kSnare, 110, 0.1, 0);
        }
        groove->sortEvents();
        groove->length = beats;
        groove->lengthFinal = 1;
        auto* playing = new MidiLoop(4, 4);
        playing->copyFrom(*groove);
        auto* block = new MidiDrumContainer(&editor()->songBlockListener(), playing, groove,
                                            view()->drumTrack()->getPieceVendor());
        block->setStartPosition(at);
        track()->insertBlock(block, 0);
        block->rebuildLoop();
        view()->createBlockViews(-1, false);
        return block;
    }
    void select(int32_t index) { view()->selectBlock(index, false); }
    // One block of the given part type, its Edit Play Style panel open.
    MidiDrumContainer* openPlayStyleOfPart(int32_t type)
    {
        MidiDrumContainer* block = addBlock(0.0);
        block->type = type;
        select(0);
        editor()->editPlayStyle(0);
        // The question of the searchable libraries comes with the panel, and
        // the test library's notice waits behind it for a later pass: each
        // answered as it shows, until a pass brings none.
        for (int pass = 0; pass < 10; ++pass) {
            host.dispatch(effEditIdle);
            if (!editor()->getModalPage())
                break;
            editor()->closeModalPage();
        }
        return block;
    }
    int hitsOf(const MidiDrumContainer& block, int note) const
    {
        int n = 0;
        for (const MidiMessage& e : block.getPlayingLoop()->events)
            n += e.isNoteOn() && e.data1 == note;
        return n;
    }
    template <class Condition>
    bool idleUntil(Condition condition)
    {
        for (int i = 0; i < 400 && !condition(); ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The test library's missing kit-piece list brings up its notice: answered.
        if (editor()->getModalPage())
            editor()->closeModalPage();
        return condition();
    }
    void pick(CIdMenu* menu, int32_t id)
    {
        ASSERT_NE(menu, nullptr);
        menu->setCurrentById(id);
        editor()->valueChanged(menu);
    }
    CIdMenu* blockSubmenu(int32_t entry) const
    {
        CIdMenu* block = editor()->getSongArea().blockMenu;
        for (int32_t i = 0; i < block->getNbEntries(); ++i)
            if (block->getId(i) == entry)
                return dynamic_cast<CIdMenu*>(block->getEntry(i)->getSubmenu());
        return nullptr;
    }
    std::string lastUndo() const { return editor()->songTrack->undoHistory().lastEntryName(); }
    // The play-style panel's close button drawn in the colour of its look.
    void closeColourIs(const char* image, const char* what)
    {
        CKickButton* close = pieces().pieceViews().closePlayStyleButton;
        ASSERT_NE(close, nullptr);
        SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
        ASSERT_TRUE(picture);
        const CRect at = close->getFrameRect();
        const std::vector<Headless::PixelExpect> probes = {
            {int(at.left + at.right) / 2, int(at.top + at.bottom) / 2, editortest::skinColour(image, 0), 1, what}};
        const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "play-style-close");
        EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
        Headless::keepIfAsked(*picture, std::string("play-style-close-") + what);
    }

    // Libraries installed beside the test kit before the instrument starts.
    virtual void installMoreLibraries() {}

    testsupport::TempDir root;
    testkit::KitSpec spec;
    songtest::GmVendor gm;
    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(BlockEditingInEditor, TheModeMovesThePieceViewsIntoTheChooserOnceAndLeavingPutsThemBack)
{
    addBlock(0.0);
    select(0);
    CViewContainer* page = editor()->getPageView(Mrv2MainEditor::kDrumsPage);
    DrumChooserView* chooser = pieces().pieceViews().drumChooser;
    std::vector<CPoint> onScreen;
    for (CView* v : pieceViews()) {
        ASSERT_EQ(v->getParentView(), page);
        CPoint p = v->getViewSize().getTopLeft();
        v->localToFrame(p);
        onScreen.push_back(p);
    }
    editor()->editPlayStyle(0);
    ASSERT_TRUE(editor()->isBlockEditing());
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(editing().popup()->isVisible());
    EXPECT_FALSE(editor()->getTransportButton(Mrv2MainEditor::kTagRecord)->isVisible());
    const std::vector<CView*> views = pieceViews();
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->getParentView(), chooser) << i;
        CPoint p = views[i]->getViewSize().getTopLeft();
        views[i]->localToFrame(p);
        EXPECT_EQ(p, onScreen[i]) << "piece " << i << " keeps its place on screen";
    }
    const int32_t moved = editing().panel()->movedViews();
    editing().openBlockEditing();
    editing().showMidiEditPanel(true);
    EXPECT_EQ(editing().panel()->movedViews(), moved);   // opened twice, moved once

    editor()->resetBlockEditing();
    EXPECT_FALSE(editor()->isBlockEditing());
    EXPECT_FALSE(editing().popup()->isVisible());
    EXPECT_TRUE(editor()->getTransportButton(Mrv2MainEditor::kTagRecord)->isVisible());
    for (CView* v : pieceViews())
        EXPECT_EQ(v->getParentView(), page);
    EXPECT_EQ(editing().panel()->movedViews(), 2 * moved);
}

TEST_F(BlockEditingInEditor, ADoubleClickWhileTheTrackRecordsDoesNotEnterTheMode)
{
    addBlock(0.0);
    select(0);
    track()->setRecording(true);
    editor()->editPlayStyle(0);
    EXPECT_FALSE(editor()->isBlockEditing());
    EXPECT_FALSE(pieces().pieceViews().drumChooser->isVisible());
    track()->setRecording(false);
}

TEST_F(BlockEditingInEditor, TheSongwrightButtonOnlyResetsItselfWhileTheModeCoversTheKit)
{
    addBlock(0.0);
    select(0);
    editor()->setBrowserCollapsed(false, false);
    editor()->editPlayStyle(0);
    ASSERT_TRUE(editor()->isBlockEditOverlayShown());
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);
    button->setValue(1.f);
    editor()->valueChanged(button, 157, 0, 0, 0);
    EXPECT_EQ(button->getValue(), 0.f);
    EXPECT_FALSE(editor()->isSongwrightOpen());
    EXPECT_FALSE(editor()->isBrowserCollapsed());
    EXPECT_TRUE(editor()->isBlockEditing()) << "the mode stays";
    editor()->resetBlockEditing();
}

TEST_F(BlockEditingInEditor, QuantizingFromTheBlockMenuInTheModeKeepsTheSelectedPieces)
{
    MidiDrumContainer* block = addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(1), false);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(2), true);
    ASSERT_EQ(pieces().selectedPieces(), std::vector<int32_t>({1, 2}));
    pick(blockSubmenu(8), 4);   // "1/8 Triplet"
    EXPECT_EQ(lastUndo(), "Quantize MIDI");
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({1, 2}));
    EXPECT_TRUE(editor()->isBlockEditing());
    for (const MidiMessage& e : block->getGrooveLoop()->events)
        if (e.isNoteOn()) {
            EXPECT_NEAR(std::remainder(e.time * 3.0, 1.0), 0.0, 1e-6) << e.time << " on the third-of-a-beat grid";
        }
}

TEST_F(BlockEditingInEditor, UndoKeepsTheModeWithACurrentBlockAndLeavesItWithoutOne)
{
    addBlock(0.0);
    addBlock(8.0);
    select(0);
    editor()->editPlayStyle(0);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(2), false);
    pick(blockSubmenu(8), 2);   // "1/16", an undo step
    CControl* undo = editor()->getSongArea().undoButton;
    ASSERT_NE(undo, nullptr);
    undo->setValue(1.f);
    editor()->valueChanged(undo);
    EXPECT_TRUE(editor()->isBlockEditing());
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({2}));   // the pieces are chosen again

    // A step taken with no block current: undoing it leaves no current block.
    view()->selectBlock(-1, false);
    ASSERT_EQ(view()->currentBlock(), nullptr);
    pick(blockSubmenu(8), 2);
    editor()->valueChanged(undo);
    EXPECT_EQ(view()->currentBlock(), nullptr);
    EXPECT_FALSE(editor()->isBlockEditing());
}

TEST_F(BlockEditingInEditor, EqualPowerHandAndOpeningHitNotesShowOriginalPlay)
{
    MidiDrumContainer* block = addBlock(0.0);
    KitPieceTransform powerhand;
    powerhand.grooveNote = powerhand.replacementNote = kRideTip;
    powerhand.grooveInstrument = 3;
    block->transforms = {powerhand};
    block->addAccent(Accent(0.0, -1, kRideTip, 100));
    select(0);
    editor()->editPlayStyle(0);
    CIdMenu* articulations = pieces().pieceViews().articulationMenu;
    ASSERT_NE(articulations, nullptr);
    EXPECT_EQ(articulations->getCurrentId(), 0);
    EXPECT_EQ(pieces().getLeadingPiece(), 3);

    // The accent elsewhere: the menu shows the power hand's own articulation.
    block->accents.front().note = kKick;
    editing().refreshBlockEditing(true);
    EXPECT_EQ(articulations->getCurrentId(), 1);   // "Tip", articulation 0 of the ride
}

TEST_F(BlockEditingInEditor, AnArticulationChoiceMovesThePowerHandWithOneUndoStepAndAnUnknownOneNothing)
{
    MidiDrumContainer* block = addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(3), false);  // the ride
    pieces().pieceViews().accentSign->setVisible(false);                       // the power-hand sign's popup
    pieces().buildArticulationMenu(3, 0, pieces().pieceViews().articulationMenu);
    const size_t steps = editor()->songTrack->undoHistory().undoCount();
    editing().applyArticulationChoice("Nothing of the kit", true);
    EXPECT_EQ(editor()->songTrack->undoHistory().undoCount(), steps);

    editing().applyArticulationChoice("Tip", true);
    EXPECT_EQ(lastUndo(), "Change Powerhand");
    ASSERT_FALSE(block->transforms.empty());
    EXPECT_EQ(block->transforms.front().replacementNote, kRideTip);
}

TEST_F(BlockEditingInEditor, TheAmountKnobChangesTheSelectedPieceOnTheAmountThreadAndRemoveMidiClearsIt)
{
    MidiDrumContainer* block = addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(2), false);  // the hi-hat
    MidiEditPopUp* popup = editing().popup();
    popup->setTarget(2);
    ASSERT_EQ(hitsOf(*block, kHat), 8);
    popup->getAmountKnob()->setValue(0.504f);
    popup->amountChanged(false);
    EXPECT_EQ(lastUndo(), "Amount");
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    // The 4/4 network's engine: four more hits in the block's one bar.
    EXPECT_EQ(hitsOf(*block, kHat), 12);
    EXPECT_EQ(hitsOf(*block, kKick), 4);
    EXPECT_DOUBLE_EQ(popup->getLastAmount(), 0.504);

    pick(editor()->getSongArea().midiEditMenu, 2);   // "Remove MIDI"
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_EQ(hitsOf(*block, kHat), 0);
    EXPECT_EQ(hitsOf(*block, kKick), 4);
    EXPECT_EQ(lastUndo(), "Remove MIDI");
}

// A right click on a piece while the play style is edited opens the block
// MIDI menu for it: what its hits allow, its articulations with the one its
// first hit plays checked, and the chosen command acts on the piece.
TEST_F(BlockEditingInEditor, ARightClickOnAPieceOpensTheBlockMidiMenuForIt)
{
    MidiDrumContainer* block = addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    if (editor()->getModalPage())
        editor()->closeModalPage();   // the question of the searchable libraries, asked once
    auto* window = Headless::Backend::of(editor()->getFrame());
    auto centreOf = [&](int32_t piece) {
        return pieces().pieceViews().getPieceView(piece)->getFrameRect().getCenter();
    };
    struct Shown
    {
        std::vector<bool> enabled;            // Cut, Copy, Remove, Quantize
        std::vector<std::string> articulations;
        std::vector<bool> articulationsEnabled;
        std::vector<bool> checked;
    };
    Shown shown;
    backend.setPopupObserver([&](COptionMenu* menu) {
        shown = Shown {};
        for (int32_t i : {0, 1, 3, 5})
            shown.enabled.push_back(menu->getEntry(i)->isEnabled());
        COptionMenu* articulation = menu->getSubMenu(6);
        ASSERT_NE(articulation, nullptr);
        for (int32_t i = 0; i < articulation->getNbEntries(); ++i) {
            shown.articulations.push_back(articulation->getEntry(i)->getTitle());
            shown.articulationsEnabled.push_back(articulation->getEntry(i)->isEnabled());
            shown.checked.push_back(articulation->getEntry(i)->isChecked());
        }
    });
    // The ride plays nothing in the block: nothing to cut, copy, remove or quantize.
    backend.cancelPopup();
    window->click(centreOf(3), kRButton);
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups().back().titles,
              (std::vector<std::string> {"Cut MIDI", "Copy MIDI", "Paste MIDI", "Remove MIDI", "", "Quantize",
                                         "Articulation"}));
    EXPECT_EQ(shown.enabled, (std::vector<bool> {false, false, false, false}));
    EXPECT_EQ(shown.articulations, (std::vector<std::string> {"Original Play", "Tip", "Bell"}));
    EXPECT_EQ(shown.articulationsEnabled, (std::vector<bool> {false, false, false}));
    // The hi-hat plays: everything offered, its one articulation checked.
    backend.cancelPopup();
    window->click(centreOf(2), kRButton);
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({2}));
    EXPECT_EQ(shown.enabled, (std::vector<bool> {true, true, true, true}));
    EXPECT_EQ(shown.articulations, (std::vector<std::string> {"Original Play", "Hit"}));
    EXPECT_EQ(shown.checked, (std::vector<bool> {false, true}));
    // With the kick selected too, the articulations cannot be told apart.
    backend.cancelPopup();
    window->click(centreOf(0), CButtonState(kLButton | kControl));
    window->click(centreOf(2), kRButton);
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({0, 2}));
    EXPECT_EQ(shown.articulations, std::vector<std::string>({"Multiple Selected"}));
    EXPECT_EQ(shown.articulationsEnabled, std::vector<bool>({false}));
    // "Remove MIDI" on the hi-hat alone removes its hits.
    window->click(centreOf(2), kLButton);
    ASSERT_EQ(hitsOf(*block, kHat), 8);
    backend.answerPopup(3);
    window->click(centreOf(2), kRButton);
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_EQ(hitsOf(*block, kHat), 0);
    EXPECT_EQ(hitsOf(*block, kKick), 4);
    EXPECT_EQ(lastUndo(), "Remove MIDI");
}

TEST_F(BlockEditingInEditor, WithoutARhythmNetworkMoreAndLessChangeNothingAndSaySo)
{
    // The built-in resources without the networks' weights (W, b and c of
    // every meter, and the Latin set).
    std::vector<ResourceTableEntry> withoutNetworks;
    for (const ResourceTableEntry& entry : builtInResourceTable()) {
        const std::string name = entry.name;
        const bool weights = std::string(entry.type) == "ConfigFile" && name.size() >= 3 &&
                             (name[0] == 'W' || name[0] == 'b' || name[0] == 'c' || name[0] == 'B' ||
                              name[0] == 'C') &&
                             (std::isdigit(static_cast<unsigned char>(name[1])) || name.substr(1) == "Latin");
        if (!weights)
            withoutNetworks.push_back(entry);
    }
    setResourceTableForTesting(withoutNetworks);
    MidiDrumContainer* block = addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(2), false);  // the hi-hat
    MidiEditPopUp* popup = editing().popup();
    popup->setTarget(2);
    ASSERT_EQ(hitsOf(*block, kHat), 8);
    const size_t events = block->getPlayingLoop()->events.size();
    const std::string errorLog = logFolder() + "/errlog.doc";
    const size_t logged = testsupport::readFile(errorLog).size();
    popup->getAmountKnob()->setValue(0.504f);
    popup->amountChanged(false);
    setResourceTableForTesting({});
    EXPECT_FALSE(editor()->amountChangeRunning()) << "no change starts";
    EXPECT_EQ(block->getPlayingLoop()->events.size(), events) << "no invented hits";
    EXPECT_EQ(hitsOf(*block, kHat), 8);
    EXPECT_DOUBLE_EQ(block->getIntensity(2), 0.5);
    EXPECT_FLOAT_EQ(popup->getAmountKnob()->getValue(), 0.5f) << "the knob shows the amount the block has";
    const std::string log = testsupport::readFile(errorLog).substr(logged);
    EXPECT_NE(log.find("More/Less: no rhythm network for 4/4; the block is unchanged"), std::string::npos) << log;
    EXPECT_NE(editor()->getModalPage(), nullptr) << "a modal page says so";
    EXPECT_EQ(editor()->getLastAlert(), Mrv2MainEditor::kNoRhythmNetworkAlert);
}

TEST_F(BlockEditingInEditor, TheHeaderMarksThePartOfTheEditedBlockThatPlays)
{
    MidiDrumContainer* block = addBlock(0.0);
    block->type = 4;   // a chorus
    select(0);
    editor()->editPlayStyle(0);
    SongMidiTrack* song = editor()->songTrack;
    song->setPlayHeadPosition(1.0);
    song->setPlaying(true);
    editing().updatePlayingHeader();
    EXPECT_EQ(editing().shownHeaderImage(), 332);
    song->setPlaying(false);
    editing().updatePlayingHeader();
    EXPECT_EQ(editing().shownHeaderImage(), -1);
}

TEST_F(BlockEditingInEditor, TheCloseButtonTakesItsPlayingLookWhileTheEditedBlockPlays)
{
    MidiDrumContainer* block = addBlock(0.0);
    block->type = 4;   // a chorus
    select(0);
    editor()->editPlayStyle(0);
    ASSERT_NE(pieces().pieceViews().closePlayStyleButton, nullptr);
    host.dispatch(effEditIdle);
    if (editor()->getModalPage())
        editor()->closeModalPage();   // the test library's notice
    closeColourIs(BlockEditing::kCloseImage, "stopped");
    SongMidiTrack* song = editor()->songTrack;
    song->setPlayHeadPosition(1.0);
    song->setPlaying(true);
    host.dispatch(effEditIdle);
    EXPECT_EQ(editing().shownHeaderImage(), 332);
    closeColourIs(BlockEditing::kPlayingCloseImage, "playing");
    song->setPlaying(false);
    host.dispatch(effEditIdle);
    EXPECT_EQ(editing().shownHeaderImage(), -1);
    closeColourIs(BlockEditing::kCloseImage, "stopped-again");
}

TEST_F(BlockEditingInEditor, LeftWhileTheEditedBlockPlaysTheNextOpeningShowsTheStoppedHeader)
{
    openPlayStyleOfPart(4);   // a chorus
    CKickButton* close = pieces().pieceViews().closePlayStyleButton;
    CView* header = pieces().pieceViews().drumChooser->getView(0);
    SongMidiTrack* song = editor()->songTrack;
    song->setPlayHeadPosition(1.0);
    song->setPlaying(true);
    host.dispatch(effEditIdle);
    ASSERT_EQ(editing().shownHeaderImage(), 332);
    CBitmap* playingClose = close->getBackground();
    CBitmap* playingHeader = header->getBackground();
    editor()->resetBlockEditing();
    song->setPlaying(false);
    host.dispatch(effEditIdle);

    select(0);
    editor()->editPlayStyle(0);
    host.dispatch(effEditIdle);
    ASSERT_TRUE(editing().isBlockEditing());
    EXPECT_EQ(editing().shownHeaderImage(), -1);
    EXPECT_NE(close->getBackground(), playingClose);
    EXPECT_NE(header->getBackground(), playingHeader);
    closeColourIs(BlockEditing::kCloseImage, "reopened");
}

TEST_F(BlockEditingInEditor, WhileTheEditedBlockPlaysItsPartHeadsThePanelAndItsSignsAreMarked)
{
    openPlayStyleOfPart(1);   // a verse
    LeadingInstrumentSign* leading = pieces().pieceViews().leadingSign;
    LeadingInstrumentSign* accent = pieces().pieceViews().accentSign;
    pieces().showBlockSign(1, false, leading);
    ASSERT_TRUE(leading->isVisible() && accent->isVisible());
    CPict* overlay = editing().liveKitPicture();
    CPict* leadingMark = editing().liveLeadingSign();
    CPict* accentMark = editing().liveAccentSign();
    ASSERT_TRUE(overlay && leadingMark && accentMark);
    SongMidiTrack* song = editor()->songTrack;
    song->setPlayHeadPosition(1.0);
    song->setPlaying(true);
    host.dispatch(effEditIdle);
    host.dispatch(effEditIdle);   // the signs placed by the first pass, their marks follow
    ASSERT_EQ(editing().shownHeaderImage(), 331);
    // The verse's header is a whole panel background, not an empty picture.
    CBitmap* header = pieces().pieceViews().drumChooser->getView(0)->getBackground();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(CPoint(header->getWidth(), header->getHeight()), CPoint(900, 495));
    EXPECT_TRUE(overlay->isVisible());
    for (CPict* mark : {overlay, leadingMark, accentMark})
        EXPECT_FALSE(mark->getMouseEnabled()) << "the signs and pieces below stay in reach";
    EXPECT_TRUE(leadingMark->isVisible());
    EXPECT_EQ(leadingMark->getViewSize(), leading->getFrameRect());
    EXPECT_EQ(accentMark->getViewSize(), accent->getFrameRect());

    // Drawn: the opening-hit sign (the topmost of the two in the test kit,
    // which stacks them) under its mark while playing, bare when stopped.
    const CRect at = accent->getFrameRect();
    auto markDrawn = [&] {
        SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
        if (!picture)
            return false;
        Headless::keepIfAsked(*picture, "playing-marks");
        return Headless::checkPixels(*picture, {{int(at.left + at.right) / 2, int(at.top + at.bottom) / 2,
                                                 editortest::skinColour("accent_sign_quillon_special.png"), 1, "mark"}},
                                     "playing-marks")
            .passed;
    };
    EXPECT_TRUE(markDrawn());

    // A notice open when the block starts playing stays over the lit signs.
    song->setPlaying(false);
    host.dispatch(effEditIdle);
    editor()->openModalPage(new AlertDialog("A notice over the panel"));
    song->setPlaying(true);
    host.dispatch(effEditIdle);
    ASSERT_TRUE(accentMark->isVisible());
    EXPECT_FALSE(markDrawn()) << "the notice is drawn over the sign";
    editor()->closeModalPage();
    EXPECT_TRUE(markDrawn());

    song->setPlaying(false);
    host.dispatch(effEditIdle);
    for (CPict* mark : {overlay, leadingMark, accentMark})
        EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(markDrawn());
    // Playing again, then leaving the panel: every mark goes with it.
    song->setPlaying(true);
    host.dispatch(effEditIdle);
    ASSERT_TRUE(overlay->isVisible());
    editor()->resetBlockEditing();
    for (CPict* mark : {overlay, leadingMark, accentMark})
        EXPECT_FALSE(mark->isVisible());
}

TEST_F(BlockEditingInEditor, TheModeDrawnOverTheDrumsPage)
{
    addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(1), false);
    MidiEditPopUp* popup = editing().popup();
    popup->setTarget(1);
    LeadingInstrumentSign* sign = pieces().pieceViews().leadingSign;
    ASSERT_NE(sign, nullptr);
    pieces().pieceViews().accentSign->setVisible(false);
    pieces().showBlockSign(1, false, sign);   // over the snare
    editing().placeInstrumentPopup();
    ASSERT_TRUE(editing().isInstrumentPopupVisible());
    const CRect list = editing().instrumentPopup()->getViewSize();
    CRect signRect = sign->getViewSize();
    CPoint signAt = signRect.getTopLeft();
    sign->localToFrame(signAt);
    EXPECT_EQ(list.top, signAt.y + 27);   // the power-hand sign's popup drops 27 px below its top
    EXPECT_EQ(list.left, std::max<int32_t>(int32_t(signAt.x + signRect.getWidth()) - 60, 0));

    SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
    ASSERT_TRUE(picture);
    const CColor strip = editortest::skinColour("midi_edit_popup_bg.png");
    const CColor listColour = editortest::skinColour(ArticulationPopup::kBackgroundImage);
    const std::vector<Headless::PixelExpect> probes = {
        {20, 450, strip, 1, "popup strip, left"},
        {895, 490, strip, 1, "popup strip, right"},
        // The popup's top margin, above its first row.
        {int(list.left) + 60, int(list.top) + 4, listColour, 1, "instrument popup under its sign"},
    };
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "block-editing");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    CViewContainer* page = editor()->getPageView(Mrv2MainEditor::kDrumsPage);
    for (CView* v : pieceViews())
        EXPECT_FALSE(page->isChild(v));
    Headless::keepIfAsked(*picture, "block-editing");
}

TEST_F(BlockEditingInEditor, TheInstrumentsFieldNamesTheTickedGroupAndAChosenPieceInDarkInk)
{
    addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    ASSERT_TRUE(idleUntil([&] { return pieces().pieceViews().instrumentMenu->getNbEntries() > 0; }));
    CIdMenu* field = pieces().pieceViews().instrumentMenu;
    // Entering the mode ticks "All Playing Drums": the field says so.
    EXPECT_EQ(field->getCurrentId(), KitPieces::kAllPlaying);
    const CColor back = editortest::skinColour("selected_drums_dropdown_off.png");
    auto inkIn = [&](const CRect& r, CColor* darkest) {
        while (editor()->getModalPage())
            editor()->closeModalPage();   // the test kit's notices
        SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
        Headless::keepIfAsked(*picture, "instruments_field");
        int ink = 0, least = 3 * 255;
        for (int y = int(r.top) + 4; y < int(r.bottom) - 4; ++y)
            for (int x = int(r.left) + 2; x < int(r.left) + 100; ++x) {
                const CColor c = picture->getPixel(x, y);
                if (Headless::near(c, back, 8))
                    continue;
                ++ink;
                if (c.red + c.green + c.blue < least) {
                    least = c.red + c.green + c.blue;
                    *darkest = c;
                }
            }
        return ink;
    };
    const CRect at = field->getFrameRect();
    CColor darkest;
    EXPECT_GT(inkIn(at, &darkest), 40) << "\"All Playing Drums\" drawn";
    // A chosen piece: its name, in the field's dark ink.
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(1), false);
    pick(field, 1);
    for (int i = 0; i < 3; ++i)
        host.dispatch(effEditIdle);
    EXPECT_EQ(field->getCurrentId(), 1);
    EXPECT_GT(inkIn(at, &darkest), 20) << "the piece's name drawn";
    EXPECT_LT(darkest.red + darkest.green + darkest.blue, 3 * 60) << Headless::describe(darkest);
}

// The percussion library plays the three percussion pieces; their
// variations come from the user groove database the window holds.
class PercussionInEditor : public BlockEditingInEditor
{
protected:
    void installMoreLibraries() override
    {
        testkit::KitSpec percussion;
        percussion.pads = {"Shot", "Shake", "Tamb"};
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), percussion, "MVXP_Marovia2_Percussion", "Percussion"));
    }

    // A block in block editing with the shaker selected, the popup on it.
    MidiDrumContainer* editShakerOfNewBlock()
    {
        MidiDrumContainer* block = addBlock(0.0);
        select(0);
        editor()->editPlayStyle(0);
        pieces().setPieceSelection(pieces().pieceViews().percussionViews[1], false);
        editing().popup()->setTarget(instrument()->positionCount() + 1);
        return block;
    }

    percussiontest::PercussionGrooveLibrary grooves {false};
};

TEST_F(PercussionInEditor, ThePercussionSwitchSelectsItsPieceAloneAndAimsThePopupAtIt)
{
    ASSERT_EQ(pieces().pieceViews().percussionSwitches.size(), 3u);
    addBlock(0.0);
    select(0);
    editor()->editPlayStyle(0);
    ASSERT_TRUE(editor()->isBlockEditing());
    const int32_t shaker = instrument()->positionCount() + 1;
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(0), false);  // the kick first
    HitCOnOffButton* box = pieces().pieceViews().percussionSwitches[1];
    for (float value : {1.f, 0.f}) {
        box->setValue(value);
        editor()->valueChanged(box, 69, 1, 0, 0);
        EXPECT_FALSE(pieces().pieceViews().getPieceView(0)->isSelected()) << value;
        // Shown selected while switched off.
        EXPECT_EQ(pieces().pieceViews().getPieceView(shaker)->isSelected(), value == 0.f) << value;
        EXPECT_EQ(editing().popup()->getTarget(), shaker);
        EXPECT_EQ(pieces().pieceViews().instrumentMenu->getCurrentId(), shaker);
        ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    }
    editor()->resetBlockEditing();
}

// Holds the amount thread in its first query until the test lets it go
// (never the GUI thread).
class HeldPercussionSource : public PercussionSource
{
public:
    void beginQueries() override
    {
        if (std::this_thread::get_id() == gui)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
    }
    Feel grooveFeel(const LoopContainer&) override { return kFeelStraight; }
    std::vector<Row> percussionGrooves(const std::string&, const std::string&, bool) override { return {}; }
    std::unique_ptr<MidiLoop> readMidiLoop(const std::string&) override { return nullptr; }
    void decodeLoopVelocities(MidiLoop&) override {}
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    const std::thread::id gui = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

TEST_F(PercussionInEditor, WhileTheAmountIsCalculatedThePopupSaysSoAndItsButtonsFollowTheKnob)
{
    auto held = std::make_unique<HeldPercussionSource>();
    HeldPercussionSource* source = held.get();
    editing().setPercussionSource(std::move(held));
    struct Release
    {
        HeldPercussionSource* source;
        ~Release() { source->release(); }
    } release {source};
    editShakerOfNewBlock();
    MidiEditPopUp* popup = editing().popup();
    popup->getAmountKnob()->setValue(0.501f);
    popup->amountChanged(false);
    ASSERT_TRUE(source->waitUntilHeld());
    ASSERT_TRUE(editor()->amountChangeRunning());
    EXPECT_FALSE(popup->isCalculatingShown());

    // The knob dragged to its end meanwhile: "More" goes at the next update.
    popup->getAmountKnob()->setValue(1.f);
    popup->updateAmountButtons(true);
    ASSERT_TRUE(popup->getMoreButton()->isVisible());
    host.dispatch(effEditIdle);
    EXPECT_TRUE(popup->isCalculatingShown());
    EXPECT_FALSE(popup->getMoreButton()->isVisible());
    EXPECT_TRUE(popup->getLessButton()->isVisible());

    source->release();
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_FALSE(popup->isCalculatingShown());
}

TEST_F(PercussionInEditor, TheShakersAmountPicksAVariationOfTheUserDatabaseOnTheAmountThread)
{
    ASSERT_GE(instrument()->percussionLibraryIndex(), 0);
    ASSERT_EQ(pieces().pieceViews().percussionViews.size(), 3u);
    stateDatabaseOf(editor())->user = grooves.user.get();
    MidiDrumContainer* block = editShakerOfNewBlock();
    const int32_t shaker = instrument()->positionCount() + 1;
    MidiEditPopUp* popup = editing().popup();
    // One step above the default variation ("8th_Acc_2_4"): the next busier file.
    popup->getAmountKnob()->setValue(0.501f);
    popup->amountChanged(false);
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_EQ(block->getPercussionLoopName(), grooves.percussionPath("STRAIGHT_4#4", "16th.mid"));
    ASSERT_TRUE(block->percussionLoops.at(1));
    EXPECT_EQ(songtest::noteOns(*block->percussionLoops[1]).size(), 16u);
    EXPECT_EQ(editing().percussionVariationText(), "16th");
    EXPECT_DOUBLE_EQ(block->getIntensity(shaker), 0.501);

    // The database goes: the next change finds nothing and keeps the block's variation.
    stateDatabaseOf(editor())->user = nullptr;
    popup->getAmountKnob()->setValue(0.502f);
    popup->amountChanged(false);
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_EQ(block->getPercussionLoopName(), grooves.percussionPath("STRAIGHT_4#4", "16th.mid"));
    EXPECT_DOUBLE_EQ(block->getIntensity(shaker), 0.501);
    stateDatabaseOf(editor())->user = nullptr;
}

}  // namespace

// The song edited the way a user does it: right-clicks and menu picks on the
// song track, the Edit Play Style panel's buttons and the undo and redo
// buttons, clicked in the window; the notes read back by mido from the song
// written as a MIDI file.
class SongEditsThroughTheViews : public BlockEditingInEditor
{
protected:
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    static CPoint centreOf(CView* v)
    {
        const CRect r = v->getFrameRect();
        return CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
    }
    void clickView(CView* v)
    {
        // The test library's notice about its missing kit-piece list, answered first.
        while (editor()->getModalPage())
            editor()->closeModalPage();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->isVisible() && v->getMouseEnabled()) << "a person could not click it";
        window()->click(centreOf(v));
        settle();
    }
    // Idle passes until the changers are collected and the signs have moved.
    void settle()
    {
        idleUntil([&] { return !editor()->amountChangeRunning() && !editor()->velocityChangeRunning(); });
        for (int i = 0; i < 30; ++i) {
            backend.advance(20);
            host.dispatch(effEditIdle);
        }
    }
    // The next pop-up answers the entry reached by these titles.
    void answerByTitles(std::vector<std::string> titles)
    {
        backend.setPopupObserver([this, titles](COptionMenu* menu) {
            std::vector<int32_t> path;
            COptionMenu* in = menu;
            for (size_t t = 0; t < titles.size() && in; ++t) {
                int32_t found = -1;
                for (int32_t i = 0; i < in->getNbEntries(); ++i)
                    if (in->getEntry(i)->getTitle() == titles[t])
                        found = i;
                if (found < 0) {
                    ADD_FAILURE() << "no entry \"" << titles[t] << "\"";
                    backend.cancelPopup();
                    return;
                }
                if (t + 1 == titles.size()) {
                    backend.answerPopup(found, path);
                    return;
                }
                path.push_back(found);
                in = in->getSubMenu(found);
            }
            backend.cancelPopup();
        });
    }
    void rightClickBlock(int32_t index, std::vector<std::string> titles)
    {
        MidiDrumContainer* block = dynamic_cast<MidiDrumContainer*>(track()->containerAt(index));
        ASSERT_NE(block, nullptr);
        MidiDrumRect* rect = view()->rectOf(block);
        ASSERT_NE(rect, nullptr);
        while (editor()->getModalPage())
            editor()->closeModalPage();
        answerByTitles(std::move(titles));
        window()->click(centreOf(rect), kRButton);
        backend.setPopupObserver(nullptr);
        settle();
    }
    MidiDrumContainer* blockAt(int32_t index) const
    {
        return dynamic_cast<MidiDrumContainer*>(track()->containerAt(index));
    }
    std::string textOf(int32_t index) const
    {
        MidiDrumContainer* block = blockAt(index);
        return block ? blockText(*block) : std::string();
    }
    // The song written as a MIDI file, then a Python script (mido) run on it
    // with the file and the arguments: its first line of output.
    std::string scriptOnSong(const std::string& script, const std::string& arguments = std::string())
    {
        const std::string path = root.file("song.mid");
        if (!editor()->writeSongMidi(path, false, false))
            return "no file";
        const testsupport::CommandResult r = testsupport::runCommand(
            std::string(testsupport::kPython) + " -c " + testsupport::shellQuote(script) + " " +
            testsupport::shellQuote(path) + arguments);
        const std::string line = r.output.substr(0, r.output.find('\n'));
        return r.exitCode == 0 ? line : "mido failed: " + r.output;
    }
    // The song written as a MIDI file and read by mido: "note:count" of the
    // note-ons in ascending notes, or with a block's range, only its notes.
    std::string songNotes(double from = -1.0, double to = 1e9)
    {
        const std::string script =
            "import mido,sys,collections\n"
            "f=mido.MidiFile(sys.argv[1]);lo,hi=float(sys.argv[2]),float(sys.argv[3]);c=collections.Counter()\n"
            "for t in f.tracks:\n"
            " now=0\n"
            " for m in t:\n"
            "  now+=m.time\n"
            "  if m.type=='note_on' and m.velocity>0 and lo<=now/f.ticks_per_beat<hi: c[m.note]+=1\n"
            "print(' '.join('%d:%d'%(k,c[k]) for k in sorted(c)))\n";
        return scriptOnSong(script, " " + std::to_string(from) + " " + std::to_string(to));
    }
    // The Edit Play Style panel on a block through its menu, with one piece chosen.
    void editPieceOfBlock(int32_t index, int32_t piece)
    {
        rightClickBlock(index, {"Edit Play Style..."});
        ASSERT_TRUE(editor()->isBlockEditing());
        pieces().setPieceSelection(pieces().pieceViews().getPieceView(piece), false);
        editing().popup()->setTarget(piece);
    }
    CControl* undoButton() const { return editor()->getSongArea().undoButton; }
    CControl* redoButton() const { return editor()->getSongArea().redoButton; }
    // An 8-beat block whose opening hit is the ride, its ride edited: the accent sign.
    LeadingInstrumentSign* editBlockOpenedOnTheRide()
    {
        MidiDrumContainer* block = addBlock(0.0, 8.0);
        block->addAccent(Accent(0.0, 0, kRideTip, 100));
        block->setAccentsOn(true);
        block->rebuildLoop();
        editPieceOfBlock(0, 3);
        return pieces().pieceViews().accentSign;
    }
};

TEST_F(SongEditsThroughTheViews, RemoveNotesOfAPieceRemovesExactlyItsHitsWithOneUndoStep)
{
    addBlock(0.0, 8.0);
    addBlock(8.0, 8.0);
    ASSERT_EQ(songNotes(), "36:16 38:8 42:32");
    // The General MIDI list names the kit's snare note "Snare"; its index
    // there is not the kit's snare position.
    rightClickBlock(1, {"Remove Notes", "Snare"});
    EXPECT_EQ(lastUndo(), "Remove kit piece");
    EXPECT_EQ(songNotes(8.0), "36:8 42:16") << "the second block without its snare";
    EXPECT_EQ(songNotes(-1.0, 8.0), "36:8 38:4 42:16") << "the first block untouched";
    clickView(undoButton());
    EXPECT_EQ(songNotes(), "36:16 38:8 42:32");
}

TEST_F(SongEditsThroughTheViews, EveryMoreIsOneUndoStepThatGivesBackExactlyTheBlockBeforeItPanelOpenOrClosed)
{
    addBlock(0.0, 8.0)->Name = "Groove A";
    const std::vector<KitPieceTransform> powerhand = blockAt(0)->transforms;
    editPieceOfBlock(0, 1);   // the snare
    const std::string original = textOf(0);
    MidiEditPopUp* popup = editing().popup();
    ASSERT_EQ(songNotes(), "36:8 38:4 42:16");

    // Each "More" adds the snare's hits of one 0.001 step over the two bars.
    clickView(popup->getMoreButton());
    EXPECT_EQ(songNotes(), "36:8 38:6 42:16");
    EXPECT_DOUBLE_EQ(blockAt(0)->getIntensity(1), 0.501);
    const std::string once = textOf(0);
    clickView(popup->getMoreButton());
    EXPECT_EQ(songNotes(), "36:8 38:8 42:16");
    EXPECT_DOUBLE_EQ(blockAt(0)->getIntensity(1), 0.502);
    // The power hand and the snare's notes are the block's own still.
    ASSERT_EQ(blockAt(0)->transforms.size(), powerhand.size());
    for (size_t i = 0; i < powerhand.size(); ++i)
        EXPECT_EQ(blockAt(0)->transforms[i].replacementNote, powerhand[i].replacementNote) << i;
    const std::string twice = textOf(0);

    // Undo with the panel open: one step back each.
    clickView(undoButton());
    EXPECT_EQ(textOf(0), once);
    EXPECT_EQ(songNotes(), "36:8 38:6 42:16");
    EXPECT_TRUE(editor()->isBlockEditing());
    clickView(undoButton());
    EXPECT_EQ(textOf(0), original);
    EXPECT_EQ(blockAt(0)->Name, "Groove A");

    // Panel closed: redo and undo go over the same states.
    clickView(pieces().pieceViews().closePlayStyleButton);
    ASSERT_FALSE(editor()->isBlockEditing());
    clickView(redoButton());
    EXPECT_EQ(textOf(0), once);
    clickView(redoButton());
    EXPECT_EQ(textOf(0), twice);
    EXPECT_EQ(songNotes(), "36:8 38:8 42:16");
    clickView(undoButton());
    EXPECT_EQ(textOf(0), once);
}

TEST_F(SongEditsThroughTheViews, UndoOfAnOpeningHitChangePutsItsSignBackOverTheOldPiece)
{
    LeadingInstrumentSign* sign = editBlockOpenedOnTheRide();
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(sign->isVisible());
    const CRect overRide = sign->getViewSize();
    // The opening hit moved to the hi-hat through the sign's instrument popup.
    pieces().setPieceSelection(pieces().pieceViews().getPieceView(2), false);
    pieces().buildArticulationMenu(2, 0, pieces().pieceViews().articulationMenu);
    editing().setPopupText(pieces().pieceViews().articulationMenu->getEntry(0)->getTitle());
    ASSERT_TRUE(editing().applyArticulationChoice(true));
    EXPECT_EQ(lastUndo(), BlockEditing::kAccentNoteUndo);
    pieces().placeAccentSign(true);
    settle();
    ASSERT_NE(sign->getViewSize(), overRide) << "the sign follows the opening hit to the hi-hat";

    clickView(undoButton());
    EXPECT_EQ(blockAt(0)->accents.front().note, kRideTip);
    EXPECT_EQ(sign->getViewSize(), overRide) << "the sign is back over the ride";
    EXPECT_TRUE(sign->isVisible());
}

// The accent sign's opening-hit switch takes the block's opening hit out of
// the song and puts it back, one "Change Accent" undo step each way.
TEST_F(SongEditsThroughTheViews, TheOpeningHitSwitchTakesTheOpeningHitOutOfTheSongAndPutsItBack)
{
    LeadingInstrumentSign* sign = editBlockOpenedOnTheRide();
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(sign->isVisible());
    ASSERT_TRUE(sign->getOpeningHit());
    const std::string opened = songNotes(-1.0, 8.0);
    ASSERT_NE(opened.find("51:1"), std::string::npos) << opened;

    clickView(sign->openingHitButton());
    EXPECT_FALSE(blockAt(0)->accentsOn);
    EXPECT_FALSE(sign->getOpeningHit());
    EXPECT_EQ(lastUndo(), "Change Accent");
    EXPECT_EQ(songNotes(-1.0, 8.0), "36:8 38:4 42:16") << "the groove as it is, no ride";

    clickView(sign->openingHitButton());
    EXPECT_TRUE(blockAt(0)->accentsOn);
    EXPECT_TRUE(sign->getOpeningHit());
    EXPECT_EQ(songNotes(-1.0, 8.0), opened);

    clickView(undoButton());
    EXPECT_FALSE(blockAt(0)->accentsOn) << "the undo of switching it on";
    EXPECT_EQ(songNotes(-1.0, 8.0), "36:8 38:4 42:16");
}

TEST_F(SongEditsThroughTheViews, TheSoloOfSelectedPiecesFollowsTheSelectedBlock)
{
    addBlock(0.0, 8.0);
    addBlock(8.0, 8.0);
    editPieceOfBlock(0, 1);   // the snare alone
    clickView(editing().popup()->getSoloButton());
    ASSERT_TRUE(editing().soloSelected());
    EXPECT_EQ(songNotes(-1.0, 8.0), "38:4") << "the edited block plays its snare alone";
    EXPECT_EQ(songNotes(8.0), "36:8 38:4 42:16");

    // Another block chosen on the track: the solo goes with the selection.
    clickView(view()->rectOf(blockAt(1)));
    ASSERT_EQ(view()->currentBlock(), blockAt(1));
    EXPECT_EQ(songNotes(-1.0, 8.0), "36:8 38:4 42:16") << "the block that left the selection plays everything";
    EXPECT_EQ(songNotes(8.0), "38:4") << "the newly selected block plays the snare alone";
}

TEST_F(SongEditsThroughTheViews, AGrooveOfNoteOnsOnlyIsWrittenWithOneSoundingNotePerKey)
{
    // Eight beats of eighth-note kicks that never end, as some grooves carry them.
    auto* groove = new MidiLoop(4, 4);
    for (int i = 0; i < 16; ++i)
        groove->events.push_back(MidiMessage {i * 0.5, uint8_t(kKick), 0x90, uint8_t(90)});
    groove->length = 8.0;
    groove->lengthFinal = 1;
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    auto* block = new MidiDrumContainer(&editor()->songBlockListener(), playing, groove,
                                        view()->drumTrack()->getPieceVendor());
    track()->insertBlock(block, 0);
    block->rebuildLoop();
    // mido: the most kick notes sounding at once, the note-offs at the song's last beat, the note-ons.
    const std::string script = "import mido,sys\n"
                               "f=mido.MidiFile(sys.argv[1]);now=0;held=most=ons=0;last=0\n"
                               "for m in mido.merge_tracks(f.tracks):\n"
                               " now+=m.time\n"
                               " if m.type=='note_on' and m.velocity>0: held+=1;ons+=1;most=max(most,held)\n"
                               " elif m.type in ('note_on','note_off'):\n"
                               "  held-=1\n"
                               "  if now>=7*f.ticks_per_beat: last+=1\n"
                               "print(most,last,ons)\n";
    EXPECT_EQ(scriptOnSong(script), "1 3 16") << "one kick at a time; on the last beat only the hits at 6.5, 7 and 7.5 end";
}

TEST_F(SongEditsThroughTheViews, TheVelocityKnobMovesAPiecesHitsTogetherAndEachTurnIsOneUndoStep)
{
    // Kicks of 100 on the beats with ghost notes of 79 after them: 21 apart.
    MidiDrumContainer* block = addBlock(0.0, 8.0);
    for (int beat = 0; beat < 8; ++beat)
        block->getGrooveLoop()->addNote(beat + 0.75, kKick, 79, 0.1, 0);
    block->getGrooveLoop()->sortEvents();
    block->rebuildLoop();
    editPieceOfBlock(0, 0);
    // The velocities of the kick's note-ons in the written song, by mido.
    auto kickVelocities = [&] {
        return scriptOnSong("import mido,sys\n"
                            "f=mido.MidiFile(sys.argv[1])\n"
                            "v=sorted({m.velocity for m in mido.merge_tracks(f.tracks)"
                            " if m.type=='note_on' and m.velocity>0 and m.note==36})\n"
                            "print(' '.join(map(str,v)))\n");
    };
    ASSERT_EQ(kickVelocities(), "79 100");
    CAnimKnob* knob = editing().popup()->getVelocityKnob();
    ASSERT_TRUE(knob->isVisible());
    // Turned well up: the loudest hit stops at 127 and the ghosts stay 21 below.
    // The song after every notch that moved the knob (a notch past its end
    // moves nothing and records nothing).
    // The test library's notice is answered first, as clickView does: a
    // notch over an open notice goes to the notice, not the knob.
    while (editor()->getModalPage())
        editor()->closeModalPage();
    std::vector<std::string> states {kickVelocities()};
    for (int i = 0; i < 5; ++i) {
        const float before = knob->getValue();
        window()->wheel(centreOf(knob), 1.f);
        settle();
        if (i == 0) {
            EXPECT_FLOAT_EQ(knob->getValue(), before + 0.05f) << "the first notch turns the knob";
        }
        if (knob->getValue() != before)
            states.push_back(kickVelocities());
    }
    EXPECT_GT(knob->getValue(), 0.65f);
    EXPECT_EQ(states.back(), "106 127") << "the 21 between the hits stay 21";
    // Each notch is one undo step back to exactly what the notch before gave.
    for (size_t back = states.size() - 1; back > 0; --back) {
        clickView(undoButton());
        EXPECT_EQ(kickVelocities(), states[back - 1]) << back;
    }
    EXPECT_EQ(kickVelocities(), "79 100");
    // Turned right down: the softest hit stops at 1.
    for (int i = 0; i < 15; ++i) {
        window()->wheel(centreOf(knob), -1.f);
        settle();
    }
    EXPECT_FLOAT_EQ(knob->getValue(), 0.f);
    EXPECT_EQ(kickVelocities(), "1 22");
}

TEST_F(SongEditsThroughTheViews, MoreOnAPieceChosenByAClickOnItAddsItsHits)
{
    addBlock(0.0, 8.0);
    rightClickBlock(0, {"Edit Play Style..."});
    ASSERT_TRUE(editor()->isBlockEditing());
    clickView(pieces().pieceViews().getPieceView(1));  // the snare, as a person picks it
    ASSERT_EQ(pieces().selectedPieces(), std::vector<int32_t> {1});
    MidiEditPopUp* popup = editing().popup();
    clickView(popup->getMoreButton());
    EXPECT_EQ(songNotes(), "36:8 38:6 42:16");
    EXPECT_DOUBLE_EQ(blockAt(0)->getIntensity(1), 0.501);
    EXPECT_TRUE(popup->getMoreButton()->isVisible()) << "more can still be asked for";
}
// Undo and redo rebuild every block's rectangle: the edited block is drawn
// as before the edit (selected, not dimmed), and the others as their state
// says. Probed in the window's picture (the test skin gives each look of a
// block its own colour) at the bar's bottom right, where no hit is drawn.
TEST_F(SongEditsThroughTheViews, UndoAndRedoDrawEachBlockInTheLookOfItsSelection)
{
    addBlock(0.0, 8.0);
    addBlock(8.0, 8.0);
    auto lookPixels = [&](const char* keep = nullptr) {
        SharedPointer<CBitmap> picture = window()->render();
        if (keep)
            Headless::keepIfAsked(*picture, keep);
        std::vector<uint32_t> pixels;
        for (int32_t i = 0; i < 2; ++i) {
            const CRect r = view()->rectOf(blockAt(i))->getFrameRect();
            const CColor c = picture->getPixel(int(r.right) - 4, int(r.bottom) - 4);
            pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
        }
        return pixels;
    };
    const std::vector<uint32_t> untouched = lookPixels();
    editPieceOfBlock(0, 1);
    clickView(editing().popup()->getMoreButton());
    const std::vector<uint32_t> editing = lookPixels();   // edited and selected, the other dimmed
    ASSERT_NE(editing[0], editing[1]);
    ASSERT_NE(editing[1], untouched[1]);
    clickView(undoButton());
    EXPECT_EQ(lookPixels("undone_while_editing"), editing) << "after undo while editing";
    clickView(pieces().pieceViews().closePlayStyleButton);
    ASSERT_FALSE(editor()->isBlockEditing());
    const std::vector<uint32_t> closed = lookPixels();   // selected, the other as never edited
    EXPECT_EQ(closed[1], untouched[1]);
    ASSERT_NE(closed[0], untouched[0]);
    clickView(redoButton());
    EXPECT_EQ(lookPixels("redone_after_editing"), closed) << "after redo";
    clickView(undoButton());
    EXPECT_EQ(lookPixels(), closed) << "after undo";
}
