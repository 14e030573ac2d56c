// The Knockseek tap panel on a headless frame with a real tap recorder and
// groove player: the strip's length from the song's meter, the stepped tempo
// knob, the clear menu from the pattern's pieces, restart, the commands'
// tags, and the overlay hit only where its picture is opaque enough.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/ContextMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "rhythmsearch/Knockseek.h"
#include "rhythmsearch/KnockseekListener.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "midi/MidiDrumContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using namespace VSTGUI;

// The provider's side of the recorder: the player gets the loop handed over.
class TapPlayerListener : public KnockseekListener
{
public:
    // Only a reference is kept, so the player has to outlive this listener; the fixture declares
    // it first for that reason.
    explicit TapPlayerListener(MvMidiPlayer& player) : player(player) {}
    void patternRecorded(MidiLoop*, MidiLoop*, bool) override { ++recorded; }
    // This hand-over is what lets the tests compare the player's loop with the recorder's play
    // loop after a restart or a clear.
    void setTapPlayLoop(MidiLoop* loop) override { player.SetMidiLoop(loop); }
    // A null loop counts as the end of a recording.
    void tapRecordingChanged(MidiLoop* loop) override { recording = loop != nullptr; }
    void tapLoopUpdated(MidiLoop*) override {}
    // The beat comes from a plain field and not from a clock, so a test sets position before each
    // tap and the hit lands on a known beat.
    double getTapPosition(bool) override { return position; }
    MidiLoop* getPatternLoop() override { return pattern; }
    MidiLoop* getPatternSecondLoop() override { return nullptr; }
    double getTapGrid() override { return grid; }
    void* getTapLoopLock() override { return nullptr; }

    MvMidiPlayer& player;
    int recorded = 0;
    bool recording = false;
    double position = 0.0;
    double grid = 0.0;
    MidiLoop* pattern = nullptr;   // the search pattern the recorder takes over
};

// Stands in for the editor around the panel. Questions from the panel are answered from plain
// fields, and requests are counted or appended to vectors, so a test can check both their values
// and how often they came.
class TapPanelHost : public KnockseekPanel::Host
{
public:
    TapPanelHost(Knockseek& recorder, MvMidiPlayer& player, MidiDrumContainerListener& kit, PieceVendor* vendor)
        : tapper(recorder), groovePlayer(player), kit(kit), vendor(vendor)
    {
    }
    Knockseek* recorder() override { return &tapper; }
    MidiPlayer* player() override { return &groovePlayer; }
    MidiDrumContainerListener* blockListener() override { return &kit; }
    PieceVendor* pieceVendor() override { return vendor; }
    // One vendor serves both as the source of pieces and as the note mapping, so the names and
    // notes the panel sees cannot disagree.
    const PieceMapping* pieceMapping() override { return vendor; }
    int songNumerator() override { return numerator; }
    int songDenominator() override { return denominator; }
    // Writes the same fields that songNumerator and songDenominator return, so the panel reads
    // back a meter it has set itself.
    void setSongMeter(int n, int d) override
    {
        numerator = n;
        denominator = d;
    }
    void setSongTempo(double bpm) override { tempi.push_back(bpm); }
    int tapGrid() override { return grid; }
    void setTapGrid(int g) override { grid = g; }
    void cancelRecording() override { ++cancels; }
    void setKnockseekPlayback(bool on) override { playback.push_back(on); }
    void showValueTip(CControl*, const std::string& text) override { tips.push_back(text); }
    // The menu is recorded but never opened, so no entry gets chosen here. A test picks one with
    // setCurrentById and then sends kTagClearMenu itself.
    void popUp(const ContextMenu& menu, CControl*) override { popups.push_back(menu.idMenu()); }

    Knockseek& tapper;
    MvMidiPlayer& groovePlayer;
    MidiDrumContainerListener& kit;
    PieceVendor* vendor;
    // The grid of 2 is the id the grid menu has to show once the panel is built.
    int numerator = 4, denominator = 4, grid = 2, cancels = 0;
    std::vector<double> tempi;
    std::vector<bool> playback;
    std::vector<std::string> tips;
    std::vector<CIdMenu*> popups;
};

// Builds the panel on a headless frame with a real recorder and player. Each test calls build
// itself, because the song's meter has to be in the host before the strip is laid out.
class KnockseekPanelTest : public ::testing::Test
{
protected:
    KnockseekPanelTest() : frame(new CFrame(CRect(0, 0, 900, 660), nullptr, nullptr))
    {
        window = Headless::Backend::of(frame);
        vendor.add("Kick", {36});
        // The snare owns two notes, while the tests tap only 38.
        vendor.add("Snare", {38, 40});
        vendor.add("(nomatch)", {1});
        // One entry for each of the 128 MIDI note numbers, all sharing one picture.
        noteImages.assign(128, images.get("midi_blob.png"));
    }
    // The frame goes first and takes its views with it, then the panel drops its pointers to them.
    // Both happen in the body, while the panel and the backend are still alive.
    ~KnockseekPanelTest() override
    {
        frame->forget();
        panel.forgetViews();
    }
    void build() { panel.build(frame, nullptr, images, &noteImages); }
    // The recorder taps hits (kick and snare) into a fresh pattern.
    void tapKickAndSnare()
    {
        tapper.startTapping();
        for (const auto& [beat, note] : {std::pair {0.0, 36}, {1.0, 38}, {2.0, 36}}) {
            // The position must be set before the tap, since the recorder asks the listener for
            // the beat.
            listener.position = beat;
            tapper.recordScreenTap(100, note, true, 0.0);
        }
        // The tests look at the pattern only after this idle call has followed the taps.
        tapper.idle();
    }

    // Members are destroyed in reverse order, so the backend outlives everything else here.
    // Further down, each object comes after those it refers to: listener after player, recorder
    // after listener, host after all of them, panel last.
    Headless::Backend backend;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    BitmapCache images;
    std::vector<CBitmap*> noteImages;
    songtest::TestKitListener kit;
    songtest::OwnedVendor vendor;
    MvMidiPlayer player {nullptr, nullptr};
    TapPlayerListener listener {player};
    Knockseek tapper {listener};
    TapPanelHost host {tapper, player, kit, vendor.vendor};
    KnockseekPanel panel {host};
};

}  // namespace

TEST_F(KnockseekPanelTest, ThePatternEndsAfterTwoBarsOfTheSongsMeter)
{
    struct Meter
    {
        int numerator, denominator;
        double end;
    };
    // Lengths are in quarter-note beats: numerator * 4 / denominator for a bar, times two. For 6/8
    // that is 6 * 4 / 8 = 3 and so 6.0, the same as 3/4; 12/8 gives 12.0.
    for (const Meter& m : {Meter {4, 4, 8.0}, Meter {3, 4, 6.0}, Meter {6, 8, 6.0}, Meter {12, 8, 12.0},
                           Meter {2, 4, 4.0}}) {
        host.numerator = m.numerator;
        host.denominator = m.denominator;
        build();
        ASSERT_NE(panel.getPattern(), nullptr);
        EXPECT_EQ(panel.getPattern()->EndTime, m.end) << m.numerator << "/" << m.denominator;
        EXPECT_EQ(panel.getPattern()->resizeEnd, m.end);
        // Each opening builds the strip on its own new container.
        EXPECT_EQ(panel.getTapDisplay()->block(), panel.getPattern());
        frame->removeAll();
    }
}

// New hits of the recorder reach the strip at the panel's periodic refresh,
// and only while the panel is shown.
TEST_F(KnockseekPanelTest, NewTapsReachTheStripAtTheNextRefreshWhileThePanelIsShown)
{
    build();
    // The panel is hidden after build, and a hidden panel ignores refresh.
    panel.getPanel()->setVisible(true);
    tapper.startTapping();
    // Lets the strip take up the freshly started pattern, so that the count taken below is a true
    // baseline.
    panel.refresh();
    auto shownNotes = [&] {
        size_t n = 0;
        // Only note-ons are counted, otherwise the note-offs would add to the number of hits.
        for (const MidiMessage& e : panel.getPattern()->getPlayingLoop()->events)
            n += e.isNoteOn() ? 1 : 0;
        return n;
    };
    const size_t before = shownNotes();
    for (const auto& [beat, note] : {std::pair {0.0, 36}, {1.0, 38}, {2.0, 36}}) {
        listener.position = beat;
        tapper.recordScreenTap(100, note, true, 0.0);
    }
    tapper.idle();
    EXPECT_EQ(shownNotes(), before) << "left to the refresh";
    panel.getPanel()->setVisible(false);
    panel.refresh();
    EXPECT_EQ(shownNotes(), before) << "hidden";
    panel.getPanel()->setVisible(true);
    panel.refresh();
    // Two kicks and a snare were tapped, and one refresh brings in all three, including what the
    // hidden panel had passed over.
    EXPECT_EQ(shownNotes(), before + 3);
    EXPECT_EQ(panel.getTapDisplay()->block(), panel.getPattern());
}

TEST_F(KnockseekPanelTest, TheViewsLieWhereTheirImagesPutThem)
{
    build();
    CClickThroughContainer* overlay = panel.getPanel();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getViewSize(), CRect(0, 0, 900, 660));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->getAlphaThreshold(), 20);
    EXPECT_EQ(panel.getGridMenu()->getViewSize(), CRect(146, 563, 255, 595));
    EXPECT_EQ(panel.getGridMenu()->getCurrentId(), 2);   // the provider's grid
    EXPECT_EQ(panel.getLoopContainer()->getViewSize(), CRect(295, 518, 478, 555));
    EXPECT_EQ(panel.getTempoKnob()->getViewSize(), CRect(169, 488, 230, 549));
    // The area that takes the mouse is the knob's rectangle drawn in by 14 pixels on each side:
    // 169 + 14 = 183 and 230 - 14 = 216.
    EXPECT_EQ(panel.getTempoKnob()->getMouseableArea(), CRect(183, 502, 216, 535));
    // The grid menu's ids in their order, 1/32 being 7.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < panel.getGridMenu()->getNbIds(); ++i)
        if (panel.getGridMenu()->getId(i) != CIdMenu::kNoId)
            ids.push_back(panel.getGridMenu()->getId(i));
    EXPECT_EQ(ids, (std::vector<int32_t> {0, 1, 2, 3, 7, 4, 5, 6}));
    // The cancel button and the close box send the same command.
    int cancels = 0;
    std::vector<CView*> all;
    for (int i = 0; i < overlay->getNbViews(); ++i)
        if (auto* button = dynamic_cast<CKickButton*>(overlay->getView(i)); button && button->getTag() == 139)
            ++cancels;
    EXPECT_EQ(cancels, 2);
}

TEST_F(KnockseekPanelTest, TheTempoKnobStepsByTenthsAndSetsTheSongTempo)
{
    build();
    CAnimKnob* knob = panel.getTempoKnob();
    // The knob's range 0 to 1 stands for factors 0.5 to 1.5, so the middle is the unchanged tempo.
    EXPECT_EQ(knob->getValue(), 0.5f);   // factor 1 of a new editor
    knob->setValue(0.37f);
    knob->bounceValue();
    // 0.37 goes to the nearest tenth, 0.4, which is factor 0.9.
    EXPECT_NEAR(knob->getValue(), 0.4f, 1e-6);
    std::vector<float> factors;
    for (int step = 0; step <= 20; ++step) {
        // The extra 0.01 keeps each position off the halfway point between two tenths, where
        // rounding could go either way: 0.06 goes to 0.1 and 0.11 does too. The last position,
        // 1.01, lies past the end and must still give the top factor.
        knob->setValue(step * 0.05f + 0.01f);
        knob->bounceValue();
        const float factor = KnockseekPanel::factorOfKnob(knob->getValue());
        // The sweep only rises, so comparing with the last factor is enough to drop repeats; 21
        // positions leave 11 factors.
        if (factors.empty() || std::fabs(factors.back() - factor) > 1e-4f)
            factors.push_back(factor);
    }
    ASSERT_EQ(factors.size(), 11u);
    for (size_t i = 0; i < factors.size(); ++i)
        EXPECT_NEAR(factors[i], 0.5f + 0.1f * float(i), 1e-5);

    tapper.tempo.store(120.0f);
    // The knob itself stands at its upper end after the sweep, so the result shows that the passed
    // value counts: 0.25 is factor 0.75, and 120 * 0.75 = 90.
    EXPECT_TRUE(panel.command(knob, KnockseekPanel::kTagTempo, 0.25f));
    ASSERT_EQ(host.tempi.size(), 1u);
    EXPECT_DOUBLE_EQ(host.tempi[0], 90.0);
    EXPECT_EQ(host.tips, std::vector<std::string> {"75%"});
    EXPECT_FLOAT_EQ(panel.getTempoFactor(), 0.75f);
}

TEST_F(KnockseekPanelTest, AKnobImageWithoutWidthHasOneFrame)
{
    EXPECT_EQ(KnockseekPanel::knobFrames(images.get("small_knob_special.png")), 80);
    // A picture that cannot be found and a null one both give one frame, not zero.
    EXPECT_EQ(KnockseekPanel::knobFrames(images.get("no_such_knob.png")), 1);
    EXPECT_EQ(KnockseekPanel::knobFrames(nullptr), 1);
}

TEST_F(KnockseekPanelTest, TheClearMenuOffersThePiecesTappedAndItsOnlyEntryRestarts)
{
    build();
    tapKickAndSnare();
    const auto entries = panel.clearEntries();
    EXPECT_EQ(entries, (std::vector<std::pair<int32_t, std::string>> {{0, "Clear Kick"}, {1, "Clear Snare"}}));
    CIdMenu* menu = panel.getClearMenu();
    // Value 1 is the press of the clear button; it fills the menu from the tapped pieces and asks
    // the host to pop it up.
    panel.command(nullptr, KnockseekPanel::kTagClear, 1.f);
    ASSERT_EQ(menu->getNbIds(), 2);
    ASSERT_EQ(host.popups, std::vector<CIdMenu*> {menu});

    // Clearing the snare leaves the kick's taps, in both loops.
    menu->setCurrentById(1);
    // Id 1 is the snare from the entries above. The value is 0 here and the command still acts,
    // because the choice is read from the menu.
    panel.command(menu, KnockseekPanel::kTagClearMenu, 0.f);
    EXPECT_EQ(panel.clearEntries(), (std::vector<std::pair<int32_t, std::string>> {{0, "Clear Kick"}}));
    for (const MidiMessage& event : tapper.getRecordLoop()->events)
        EXPECT_NE(event.data1, 38);
    // After a clear, the player must be running on the recorder's current play loop.
    EXPECT_EQ(player.getLoop(), tapper.getPlayLoop());
    EXPECT_EQ(player.getPlayState(), MvMidiPlayer::kPlaying);

    // The only entry left starts the pattern over, empty.
    panel.command(nullptr, KnockseekPanel::kTagClear, 1.f);
    ASSERT_EQ(menu->getNbIds(), 1);
    menu->setCurrentById(0);
    panel.command(menu, KnockseekPanel::kTagClearMenu, 0.f);
    EXPECT_TRUE(tapper.isEmptyPattern());
    EXPECT_TRUE(panel.clearEntries().empty());
}

TEST_F(KnockseekPanelTest, RestartShowsTwoRoundsOfThePatternAcrossTheStrip)
{
    build();
    // Set before tapping starts, so that the new pattern takes it. The host still says 4/4, which
    // proves that the 3/4 found below came from the recorder.
    tapper.setDefaultMeter(3, 4);
    tapper.startTapping();
    panel.command(nullptr, KnockseekPanel::kTagRestart, 1.f);
    EXPECT_EQ(host.numerator, 3);   // the song takes the recorder's meter
    EXPECT_EQ(host.denominator, 4);
    // An empty 3/4 pattern is one bar of 3 beats: two rounds are shown.
    const double length = panel.getPattern()->getLength();
    EXPECT_EQ(length, 6.0);
    // The six beats share 182 pixels, one less than the 183 of the loop container, about 30.3 a
    // beat.
    EXPECT_DOUBLE_EQ(panel.getTapDisplay()->getPixelsPerBeat(), 182.0 / 6.0);
    EXPECT_EQ(player.getLoop(), tapper.getPlayLoop());
    EXPECT_EQ(player.getPlayState(), MvMidiPlayer::kPlaying);
}

// The recorder went on with a 4/4 search pattern; the restart starts an empty
// one in the song's own 3/4, and the song keeps 3/4 while it is tapped.
TEST_F(KnockseekPanelTest, RestartOverAPatternOfAnotherMeterLeavesTheSongInTheNewPatternsMeter)
{
    build();
    MidiLoop searched(4, 4, 24, 8);
    // A note-on (0x90) for the kick and its note-off (0x80) 0.05 beats later make the pattern
    // non-empty.
    searched.insertEvent(0.0, 0x90, 36, 100);
    searched.insertEvent(0.05, 0x80, 36, 0);
    searched.length = 8.0;
    // The recorder asks the listener for a pattern when tapping starts, so this has to be in place
    // before that.
    listener.pattern = &searched;
    tapper.setDefaultMeter(3, 4);
    tapper.startTapping();
    // The pattern's meter wins over the default 3/4 for as long as the recorder goes on with it.
    ASSERT_EQ(tapper.getNumerator(), 4);
    panel.command(nullptr, KnockseekPanel::kTagRestart, 1.f);
    EXPECT_EQ(tapper.getNumerator(), 3);
    EXPECT_EQ(host.numerator, 3);
    EXPECT_EQ(host.denominator, 4);
    // The searched loop is local and dies before the fixture's recorder and listener, so tapping
    // ends and the pointer is cleared while it still exists.
    tapper.stopTapping();
    listener.pattern = nullptr;
}

TEST_F(KnockseekPanelTest, StopAndCancelActOnlyWhenPressed)
{
    build();
    tapper.startTapping();
    panel.command(nullptr, KnockseekPanel::kTagStop, 0.f);   // a release
    EXPECT_TRUE(tapper.isTapping());
    panel.command(nullptr, KnockseekPanel::kTagCancel, 0.f);
    EXPECT_EQ(host.cancels, 0);
    panel.command(nullptr, KnockseekPanel::kTagCancel, 1.f);
    // The host merely counts the cancel, so the recorder is still tapping when the stop comes.
    EXPECT_EQ(host.cancels, 1);
    panel.command(nullptr, KnockseekPanel::kTagStop, 1.f);
    EXPECT_FALSE(tapper.isTapping());
    // One stop delivers one pattern, even though nothing was tapped.
    EXPECT_EQ(listener.recorded, 1);
    EXPECT_EQ(host.playback, std::vector<bool> {false});
}

TEST_F(KnockseekPanelTest, APixelOfAlpha19PassesThroughTheOverlayAndOneOf20HitsIt)
{
    build();
    CClickThroughContainer* overlay = panel.getPanel();
    CBitmap* back = overlay->getBackground();
    ASSERT_NE(back, nullptr);
    // The picture's own ramp holds both values somewhere.
    CPoint at19(-1, -1), at20(-1, -1);
    // A coordinate of -1 means not found yet. The first pixel of each value is kept, and the scan
    // ends after the row in which both are known.
    for (int y = 0; y < back->getHeight() && (at19.x < 0 || at20.x < 0); ++y)
        for (int x = 0; x < back->getWidth(); ++x) {
            const int alpha = back->getAlpha(x, y);
            if (alpha == 19 && at19.x < 0)
                at19 = CPoint(x, y);
            if (alpha == 20 && at20.x < 0)
                at20 = CPoint(x, y);
        }
    ASSERT_GE(at19.x, 0);
    ASSERT_GE(at20.x, 0);
    // The overlay starts at the frame's origin, so a pixel's place in the picture is also the
    // point to test. The threshold of 20 is inclusive: 19 falls through and 20 is a hit.
    EXPECT_FALSE(overlay->hitTest(at19));
    EXPECT_TRUE(overlay->hitTest(at20));
    EXPECT_FALSE(overlay->hitTest(CPoint(2, 2)));       // a clear corner
    EXPECT_TRUE(overlay->hitTest(CPoint(450, 330)));    // the opaque middle
}
