// The MIDI edit popup's amount and velocity logic against a scripted editor:
// limits, buttons, hit text, undo grouping and what it asks the editor to run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CKickButton.h"
#include "MRV2SongMidiTrack.h"
#include "MidiEditPopUp.h"
#include "MultiStateButtons.h"
#include "ScriptedPlug.h"
#include "SongTestKit.h"

namespace {

using namespace VSTGUI;
using Kit = songtest::TestKitListener;

class ScriptedHost : public MidiEditHost
{
public:
    bool amountChangeRunning() override { return running; }
    bool amountChangeWaiting() override { return false; }
    bool velocityChangeRunning() override { return false; }
    bool velocityChangeWaiting() override { return false; }
    void abortAmountChange() override { ++aborts; running = false; }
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
    int32_t hits = 4;
    SongTrack* track = nullptr;
    MidiDrumContainer* block = nullptr;
    int captures = 0;
    int removals = 0;
    std::vector<std::string> tooltips;
    std::vector<int32_t> numbers;
};

struct MidiEditPopUpTest : songtest::BlockFixture
{
    MidiEditPopUpTest()
    {
        host.track = &track;
        groove = block(songtest::grooveOf(4.0, {{0.0, 36}, {1.0, 38}}));
        host.block = groove.get();
        popup = new MidiEditPopUp(CRect(0, 428, 900, 499), nullptr, nullptr, &host);
        popup->setVisible(true);
    }
    ~MidiEditPopUpTest() override { popup->forget(); }
    void turnTo(double amount)
    {
        popup->getAmountKnob()->setValue(float(amount));
        popup->valueChanged(popup->getAmountKnob());
    }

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
    EXPECT_NEAR(popup->getAmountMinimum(), 0.4996, 1e-12);
    EXPECT_FALSE(popup->getLessButton()->isVisible());
    turnTo(0.49);
    ASSERT_EQ(host.amountStarts.size(), 1u);
    popup->stepAmount(0);
    EXPECT_FALSE(popup->getLessButton()->isVisible());
    turnTo(0.48);
    EXPECT_EQ(host.amountStarts.size(), 1u);   // nothing to thin out
    EXPECT_NEAR(popup->getAmountMinimum(), 0.4996, 1e-12);
    EXPECT_FALSE(popup->getLessButton()->isVisible());
}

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
    popup->getAmountKnob()->setValue(0.5f);
    popup->valueChanged(popup->getMoreButton());
    ASSERT_EQ(host.amountStarts.size(), 1u);
    EXPECT_NEAR(host.amountStarts[0].amount, 0.501, 1e-9);
    EXPECT_EQ(host.amountStarts[0].piece, Kit::kSnare);
}

TEST_F(MidiEditPopUpTest, ANewTargetOpensANewUndoEntry)
{
    popup->setTarget(Kit::kSnare);
    turnTo(0.6);
    turnTo(0.7);
    EXPECT_EQ(track.undoHistory().undoCount(), 1u);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Amount");
    popup->setTarget(Kit::kKick);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Amount(s)");
    turnTo(0.4);
    EXPECT_EQ(track.undoHistory().undoCount(), 2u);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Amount");
}

TEST_F(MidiEditPopUpTest, ARunningChangeShowsCalculatingAndStartsNothing)
{
    popup->setTarget(Kit::kSnare);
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
    EXPECT_NEAR(popup->getAmountMaximum(), 0.520 + 0.0004 - 0.005, 1e-12);
    EXPECT_NEAR(popup->getAmountKnob()->getValue(), 0.515, 1e-6);
    EXPECT_FALSE(popup->getMoreButton()->isVisible());
}

TEST_F(MidiEditPopUpTest, ClearAmountDrawsCalculatingWithoutAnIdlePassAndAsksForZero)
{
    popup->setTarget(Kit::kSnare);
    popup->clearAmount();
    EXPECT_EQ(host.aborts, 1);
    ASSERT_EQ(host.amountStarts.size(), 1u);
    EXPECT_EQ(host.amountStarts[0].amount, 0.0);
    EXPECT_TRUE(popup->isCalculatingShown());
}

}  // namespace
