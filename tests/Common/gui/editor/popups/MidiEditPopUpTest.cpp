// The MIDI edit popup's amount and velocity logic against a scripted editor:
// limits, buttons, hit text, undo grouping and what it asks the editor to run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/editor/popups/MidiEditPopUp.h"
#include "gui/widgets/MultiStateButtons.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using namespace VSTGUI;
using Kit = songtest::TestKitListener;

// Exercises the popup without a real editor or worker threads. The host answers the popup's
// questions from plain fields that a test sets beforehand, and notes each request it cares about
// in a vector or counter for the checks afterwards. The fixture ties one host, one track and one
// two-note block to a popup without a skin. Tests move a control and then report it to the popup
// by hand, and where a change has to finish they call stepAmount themselves. The last two tests
// instead put a popup of their own into a headless frame, to check pixels and the menu's position.
class ScriptedHost : public MidiEditHost
{
public:
    bool amountChangeRunning() override { return running; }
    bool amountChangeWaiting() override { return false; }
    bool velocityChangeRunning() override { return false; }
    bool velocityChangeWaiting() override { return false; }
    // Clears the flag as well, so a popup that asks again after aborting sees no change running.
    void abortAmountChange() override { ++aborts; running = false; }
    // Records the request but leaves running false, so a second turn straight afterwards is
    // accepted too. A test that needs a busy editor sets running itself.
    void startAmountChange(double amount, int32_t piece, int32_t reset) override
    {
        amountStarts.push_back({amount, piece, reset});
    }
    void startVelocityChange(double scale) override { velocityStarts.push_back(scale); }
    std::vector<int32_t> selectedPieces() override { return pieces; }
    int32_t pieceViewCount() override { return 6; }
    int32_t countHitsOfSelectedPieces(bool) override { return hits; }
    int32_t changerHitCount() override { return hits; }
    SongTrack* songTrack() override { return track; }
    MidiDrumContainer* currentBlock() override { return block; }
    void captureDragAmounts() override { ++captures; }
    void loadKnockseekWeightsFor(const MidiDrumContainer& b) override { weightsFor.push_back(&b); }
    void removeMidiOfSelectedPieces() override { ++removals; }
    void leaveBlockEditing() override {}
    void stopChangerThreads() override {}
    void setSoloSelectedInstruments(bool) override {}
    void refreshPiecesUsedBySelection() override {}
    void refreshNoteHighlight() override {}
    bool blockIsSaturated(MidiDrumContainer&, int32_t) override { return false; }
    bool removeAccentsOfSelectedPieces() override { return false; }
    void switchAccentsOff() override {}
    std::string percussionVariationText() override { return "8th Acc 2 4"; }
    void showTooltip(CView*, const std::string& text) override { tooltips.push_back(text); }
    void showTooltipNumber(CView*, int32_t number) override { numbers.push_back(number); }

    struct Start
    {
        double amount;
        int32_t piece, reset;
    };
    bool running = false;
    int aborts = 0;
    std::vector<Start> amountStarts;
    std::vector<double> velocityStarts;
    std::vector<int32_t> pieces {Kit::kSnare};
    // Answers both hit questions. The default of 4 leaves something to thin out; 0 is the special
    // case in which the minimum is pinned.
    int32_t hits = 4;
    SongTrack* track = nullptr;
    // Not owned: it points into the fixture's groove. Null means that no block is being edited.
    MidiDrumContainer* block = nullptr;
    int captures = 0;
    std::vector<const MidiDrumContainer*> weightsFor;
    int removals = 0;
    std::vector<std::string> tooltips;
    std::vector<int32_t> numbers;
};

struct MidiEditPopUpTest : songtest::BlockFixture
{
    MidiEditPopUpTest()
    {
        host.track = &track;
        // Note 36 at 0.0 and note 38 at 1.0, the General MIDI bass drum and snare, so both
        // instruments the tests target have a hit.
        groove = block(songtest::grooveOf(4.0, {{0.0, 36}, {1.0, 38}}));
        host.block = groove.get();
        popup = new MidiEditPopUp(CRect(0, 428, 900, 499), nullptr, nullptr, &host);
        popup->setVisible(true);
    }
    // The popup is reference counted, so it is released with forget rather than delete. The
    // destructor body runs before the members are destroyed, so the host and groove it was given
    // still exist at that moment.
    ~MidiEditPopUpTest() override { popup->forget(); }
    // Setting a control's value does not tell its listener, hence the explicit valueChanged. The
    // knob holds a float, so an amount such as 0.52 reaches the popup with a small rounding error.
    void turnTo(double amount)
    {
        popup->getAmountKnob()->setValue(float(amount));
        popup->valueChanged(popup->getAmountKnob());
    }

    // Members are constructed in the order declared, so the plug and the track's editor have to
    // stand above the track that takes their addresses.
    ScriptedPlug plug;
    songtest::ScriptedEditor trackEditor;
    MRV2SongMidiTrack track {&plug, &kit, &trackEditor};
    ScriptedHost host;
    std::unique_ptr<MidiDrumContainer> groove;
    MidiEditPopUp* popup;
};

TEST_F(MidiEditPopUpTest, WithoutHitsTurningDownOnlyPinsTheMinimum)
{
    host.hits = 0;
    popup->setTarget(Kit::kSnare);
    // The minimum lies 0.0004 under the starting amount: 0.5 - 0.0004 = 0.4996. That is less than
    // one 0.001 step, so not even a single step down fits.
    EXPECT_NEAR(popup->getAmountMinimum(), 0.4996, 1e-12);
    EXPECT_FALSE(popup->getLessButton()->isVisible());
    turnTo(0.49);
    ASSERT_EQ(host.amountStarts.size(), 1u);
    // The host never finishes a change by itself, so the test reports the end, with 0 steps left
    // unplaced. The next turn down, to 0.48, must then add no second start.
    popup->stepAmount(0);
    EXPECT_FALSE(popup->getLessButton()->isVisible());
    turnTo(0.48);
    EXPECT_EQ(host.amountStarts.size(), 1u);   // nothing to thin out
    EXPECT_NEAR(popup->getAmountMinimum(), 0.4996, 1e-12);
    EXPECT_FALSE(popup->getLessButton()->isVisible());
}

// 99999 is the last count written out. From 100000 on, the whole text, prefix included, gives way
// to the capped form.
TEST_F(MidiEditPopUpTest, HitText)
{
    const struct
    {
        int32_t hits;
        const char* text;
    } cases[] = {{0, "Total number of hits: 0"}, {99999, "Total number of hits: 99999"}, {100000, "99999+"},
                 {123456, "99999+"}};
    for (const auto& c : cases) {
        popup->setHitCount(c.hits);
        EXPECT_EQ(popup->getHitText(), c.text);
    }
}

TEST_F(MidiEditPopUpTest, VelocityKnobShowsPlusMinus127AndScalesByTwo)
{
    // The three points lie on one line, 254 * value - 127, so the middle of the knob reads 0.
    EXPECT_EQ(MidiEditPopUp::velocityNumber(1.0), 127);
    EXPECT_EQ(MidiEditPopUp::velocityNumber(0.0), -127);
    EXPECT_EQ(MidiEditPopUp::velocityNumber(0.5), 0);
    popup->getVelocityKnob()->setValue(1.0f);
    popup->valueChanged(popup->getVelocityKnob());
    EXPECT_EQ(host.numbers, (std::vector<int32_t> {127}));
    EXPECT_EQ(host.velocityStarts, (std::vector<double> {2.0}));
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Velocity");
    // A running amount change is stopped first.
    host.running = true;
    popup->getVelocityKnob()->setValue(0.f);
    popup->valueChanged(popup->getVelocityKnob());
    // Exactly one abort over both turns: the first turn, made while nothing was running, must not
    // have asked for one.
    EXPECT_EQ(host.aborts, 1);
    EXPECT_EQ(host.numbers.back(), -127);
}

TEST_F(MidiEditPopUpTest, MoreAtTheTopAndLessAtTheBottomDoNothing)
{
    popup->setTarget(Kit::kSnare);
    popup->getAmountKnob()->setValue(1.0f);
    popup->getMoreButton()->setValue(1.f);
    popup->valueChanged(popup->getMoreButton());
    EXPECT_TRUE(host.amountStarts.empty());
    // One press is one step of 0.001, so 0.5 becomes 0.501.
    popup->getAmountKnob()->setValue(0.5f);
    popup->valueChanged(popup->getMoreButton());
    ASSERT_EQ(host.amountStarts.size(), 1u);
    // As a float, 0.501 would be off by about 1.3e-8, so this tolerance also requires the amount
    // to be passed on in double precision.
    EXPECT_NEAR(host.amountStarts[0].amount, 0.501, 1e-9);
    EXPECT_EQ(host.amountStarts[0].piece, Kit::kSnare);
}

TEST_F(MidiEditPopUpTest, ANewTargetOpensANewUndoEntry)
{
    popup->setTarget(Kit::kSnare);
    turnTo(0.6);
    turnTo(0.7);
    // Both turns on the snare share one entry.
    EXPECT_EQ(track.undoHistory().undoCount(), 1u);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Amount");
    popup->setTarget(Kit::kKick);
    // Retargeting closes the open entry by renaming it and adds none: the count reaches 2 only
    // with the next turn.
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Amount(s)");
    turnTo(0.4);
    EXPECT_EQ(track.undoHistory().undoCount(), 2u);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Amount");
}

// An amount change still pending on the instrument the panel leaves is made
// on that instrument; the new one starts with none pending. The same target
// keeps its pending change.
TEST_F(MidiEditPopUpTest, ANewTargetMakesTheOldTargetsPendingChange)
{
    groove->setIntensity(0.6, Kit::kKick);
    groove->setIntensityTarget(0.1, Kit::kKick);
    popup->setTarget(Kit::kKick);
    // Targeting the instrument that already holds the pending change must not apply it: the
    // intensity stays 0.6 and the offset 0.1.
    EXPECT_DOUBLE_EQ(groove->getIntensity(Kit::kKick), 0.6);
    EXPECT_DOUBLE_EQ(groove->amountOffset, 0.1);
    popup->setTarget(Kit::kSnare);
    // The pending offset is subtracted when the panel leaves the kick: 0.6 - 0.1 = 0.5.
    EXPECT_DOUBLE_EQ(groove->getIntensity(Kit::kKick), 0.5);
    EXPECT_EQ(groove->amountOffsetInstrument, Kit::kSnare);
    EXPECT_DOUBLE_EQ(groove->amountOffset, 0.0);
}

// With nothing selected on the kit the panel targets the whole block, and
// the song view sets that target again on each refresh: the change pending on
// the kick is made once, not once per retarget.
TEST_F(MidiEditPopUpTest, RetargetingTheWholeBlockMakesAPendingChangeOnce)
{
    host.pieces.clear();
    groove->setIntensity(0.6, Kit::kKick);
    groove->setIntensityTarget(0.1, Kit::kKick);
    popup->setTarget(-1);
    popup->setTarget(popup->getTarget());
    EXPECT_EQ(popup->getTarget(), -1);
    // Applied once, 0.6 - 0.1 gives 0.5; a second application would leave 0.4.
    EXPECT_DOUBLE_EQ(groove->getIntensity(Kit::kKick), 0.5);
    EXPECT_DOUBLE_EQ(groove->amountOffset, 0.0);
}

// Each new target has the editor read the More/Less network for the block's
// groove, so that the first turn of the knob does not wait for it.
TEST_F(MidiEditPopUpTest, ANewTargetReadsTheBlocksRhythmNetworkAhead)
{
    popup->setTarget(Kit::kSnare);
    popup->setTarget(Kit::kKick);
    EXPECT_EQ(host.weightsFor, (std::vector<const MidiDrumContainer*> {host.block, host.block}));
    host.block = nullptr;   // no block edited: nothing to read for
    popup->setTarget(Kit::kSnare);
    EXPECT_EQ(host.weightsFor.size(), 2u);
}

TEST_F(MidiEditPopUpTest, ARunningChangeShowsCalculatingAndStartsNothing)
{
    popup->setTarget(Kit::kSnare);
    // Unlike a velocity turn, which aborts the running change, an amount turn is turned away while
    // one runs.
    host.running = true;
    turnTo(0.7);
    EXPECT_TRUE(host.amountStarts.empty());
    ASSERT_FALSE(host.tooltips.empty());
    EXPECT_EQ(host.tooltips.back(), MidiEditPopUp::kCalculating);
    EXPECT_TRUE(popup->isCalculatingShown());
}

TEST_F(MidiEditPopUpTest, StepCorrectionPullsTheKnobBackAndCapsTheMaximum)
{
    popup->setTarget(Kit::kSnare);
    turnTo(0.520);
    ASSERT_EQ(host.amountStarts.size(), 1u);
    popup->stepAmount(5);   // five steps could not be placed
    // Five steps of 0.001 come off 0.520, and the 0.0004 margin goes on top: 0.5154. The next
    // step, 0.516, would exceed that, which is why More disappears. The float knob's 0.520 is off
    // by about 2e-8, so a tolerance of 1e-12 holds only if the popup does not carry that error
    // into the limit.
    EXPECT_NEAR(popup->getAmountMaximum(), 0.520 + 0.0004 - 0.005, 1e-12);
    EXPECT_NEAR(popup->getAmountKnob()->getValue(), 0.515, 1e-6);
    EXPECT_FALSE(popup->getMoreButton()->isVisible());
}

TEST_F(MidiEditPopUpTest, ClearAmountDrawsCalculatingWithoutAnIdlePassAndAsksForZero)
{
    popup->setTarget(Kit::kSnare);
    popup->clearAmount();
    // The abort is requested even though the host reports nothing running.
    EXPECT_EQ(host.aborts, 1);
    ASSERT_EQ(host.amountStarts.size(), 1u);
    EXPECT_EQ(host.amountStarts[0].amount, 0.0);
    EXPECT_TRUE(popup->isCalculatingShown());
}

}  // namespace

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "gui/editor/popups/PlayStylePanel.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"

namespace {

// Derives the expected colour from the skin generator's own table, so the probes need no colours
// written by hand. The index picks the frame of a multi-frame image, as with the knob below.
CColor testColour(const char* name, int index)
{
    const skingen::Rgba c = skingen::testColour(skingen::resourceName(name), index);
    return {c.red, c.green, c.blue, c.alpha};
}

// The Edit Play Style panel over the drums page, the MIDI edit popup below
// it and two instrument popups under their signs, drawn on the colour-coded
// skin.
TEST_F(MidiEditPopUpTest, DrawnPanelPopupAndInstrumentPopups)
{
    // Declared first and so destroyed last, after the other locals of the test.
    Headless::Backend backend;
    BitmapCache skin;
    auto* frame = new CFrame(CRect(0, 0, 900, 500), nullptr, nullptr);
    frame->setBackgroundColor(kWhiteCColor);
    Headless::HeadlessFrame* window = Headless::Backend::of(frame);

    auto* kitPage = new CViewContainer(CRect(0, 0, 900, 428));
    kitPage->setBackgroundColor(kWhiteCColor);
    for (int i = 0; i < 2; ++i) {
        // The pieces cover x 200 to 260 and 400 to 460. The kit page and the panel share one
        // rectangle, so moving the pieces across must leave them at the same pixels, probed at 205
        // and 405.
        auto* piece = new CView(CRect(200 + 200 * i, 100, 260 + 200 * i, 160));
        piece->setBackground(skin.get("pad_color1.png"));
        kitPage->addView(piece);
    }
    frame->addView(kitPage);
    auto* panel = new CViewContainer(CRect(0, 0, 900, 428));
    panel->setBackground(skin.get("midi_edit_popup_drums_bg.png"));
    panel->setVisible(false);
    frame->addView(panel);
    PlayStylePanel playStyle(panel, kitPage, nullptr, nullptr);
    ASSERT_TRUE(playStyle.show(true));

    CBitmap* background = skin.get("midi_edit_popup_bg.png");
    auto* drawn = new MidiEditPopUp(CRect(0, 428, 900, 499), &skin, background, &host);
    frame->addView(drawn);
    // Has to be set before setTarget, which works out the limits and the visibility of Less.
    host.hits = 0;
    drawn->setTarget(Kit::kSnare);   // no hits: pinned at the minimum, less hidden
    // Changes only the picture, as valueChanged is not called. 0.505 of a hundred turns is 50.5
    // turns, and the half turn left over selects the middle frame.
    drawn->getAmountKnob()->setValue(0.505f);

    // Two instrument popups where their signs put them.
    const CRect popupSize(0, 0, 107, 60);
    // Left is 60 before the sign's right edge, 330 - 60 = 270, and top is 250 + 27 = 277.
    const CRect powerhand = PlayStylePanel::placeInstrumentPopup(CRect(300, 250, 330, 270), popupSize, false, 900);
    // 890 - 60 = 830 would end at 937, beyond the 900 wide frame, so the popup takes the sign's
    // own left edge, 860. Its top is 200 + 44 = 244.
    const CRect accent = PlayStylePanel::placeInstrumentPopup(CRect(860, 200, 890, 220), popupSize, true, 900);
    for (const CRect& r : {powerhand, accent}) {
        auto* popupView = new CView(r);
        popupView->setBackground(skin.get("bg_articulation_list.png"));
        panel->addView(popupView);
    }
    SharedPointer<CBitmap> picture = window->render();

    const CColor strip = testColour("midi_edit_popup_bg.png", 0);
    const CColor backdrop = testColour("midi_edit_popup_drums_bg.png", 0);
    const CColor piece = testColour("pad_color1.png", 0);
    const CColor list = testColour("bg_articulation_list.png", 0);
    // Half a turn of a hundred-turn knob: frame 50 of its 100.
    const CColor knobFrame = testColour("midi_edit_amount_knob.png", 50);
    // Points are in window coordinates, so a place inside the popup has its top, 428, added. Where
    // Less would be drawn, the bare strip must show.
    const std::vector<Headless::PixelExpect> probes = {
        {20, 450, strip, 1, "popup strip, left"},
        {450, 497, strip, 1, "popup strip, bottom middle"},
        {895, 470, strip, 1, "popup strip, right"},
        {546, 470, knobFrame, 1, "amount knob centre"},
        {491 + 17, 39 + 428 + 10, strip, 1, "less button hidden at the minimum"},
        {205, 105, piece, 1, "first piece inside the panel"},
        {405, 105, piece, 1, "second piece inside the panel"},
        {100, 50, backdrop, 1, "panel backdrop"},
        {int(powerhand.left) + 5, int(powerhand.top) + 30, list, 1, "power-hand popup"},
        {int(accent.left) + 5, int(accent.top) + 30, list, 1, "accent popup at the sign's left"},
    };
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "midi-edit-popup");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    EXPECT_EQ(accent.left, 860);
    EXPECT_EQ(kitPage->getNbViews(), 0);
    Headless::keepIfAsked(*picture, "midi-edit-popup");
    // Releases the frame together with the views added to it, so none of them is released singly.
    frame->forget();
}

// The amount menu opens under its button, the popup lying where the editor
// puts it (428 down), and the same place each time.
TEST_F(MidiEditPopUpTest, TheAmountMenuOpensUnderItsButton)
{
    Headless::Backend backend;
    auto* frame = new CFrame(CRect(0, 0, 900, 500), nullptr, nullptr);
    auto* placed = new MidiEditPopUp(CRect(0, 428, 900, 499), nullptr, nullptr, &host);
    frame->addView(placed);
    const CRect button = placed->getMenuButton()->getFrameRect();
    for (int time = 0; time < 2; ++time) {
        // The reply is set before the press because the menu is answered inside valueChanged.
        backend.cancelPopup();
        placed->getMenuButton()->setValue(1.f);
        placed->valueChanged(placed->getMenuButton());
        // The backend keeps a record of each menu opened, so the count grows by one per round.
        ASSERT_EQ(backend.popups().size(), size_t(time + 1));
        EXPECT_EQ(backend.popups().back().where, CPoint(button.left, button.bottom)) << time;
    }
    // The hidden menu still reports its choice: "Remove MIDI".
    backend.answerPopup(1);
    placed->getMenuButton()->setValue(1.f);
    placed->valueChanged(placed->getMenuButton());
    // Exactly one removal: the two cancelled rounds must not have triggered any.
    EXPECT_EQ(host.removals, 1);
    frame->forget();
}

}  // namespace
