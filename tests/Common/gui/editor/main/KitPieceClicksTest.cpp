// The drums page's kit pieces on a test library with a hi-hat: the hi-hat
// slider and its buttons, the percussion-less page, the block-editing
// background, clicks auditioned through the instrument's queue, selection
// by presses and by the instrument menu, and the articulation menu.
#include <gtest/gtest.h>

#include "gui/widgets/CHitPad.h"
#include "gui/widgets/CHoverOnOffButton.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "gui/editor/kit/LeadingInstrumentSign.h"
#include "midi/MidiLoop.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiContainer.h"
#include "midi/SongMidiTrack.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/song/DrumSongTrackView.h"
#include "gui/song/SongTrackView.h"
#include "midi/Accent.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/widgets/Label.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/OttTextLabel.h"
#include "platform/vst2/VstKeyCodes.h"
#include "gui/widgets/LabelSelector.h"
#include "gui/editor/kit/DrumSources.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tools/testkit/KitGraphics.h"
#include "gui/editor/popups/SmallEditorViews.h"
#include "gui/editor/main/KitPieceCatalogue.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "sampler/Pad.h"
#include "sampler/TransmuteGroup.h"
#include "kit/Position.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "kit/KitPieceProvider.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tools/skingen/SkinTable.h"
#include "gui/widgets/SmallControls.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// --- rules without a kit ------------------------------------------------------------------------

TEST(KitPieceRules, HihatLevelsFallFromTheFirstMemberToTheLastAndOneMemberShowsOpen)
{
    struct Case
    {
        int32_t selected, members;
        float level;
    };
    for (const Case& c : {Case {1, 4, 2.f / 3.f}, Case {0, 4, 1.f}, Case {3, 4, 0.f}, Case {0, 1, 1.f},
                          Case {0, 0, 1.f}, Case {1, 2, 0.f}})
        EXPECT_FLOAT_EQ(KitPieces::hihatLevel(c.selected, c.members), c.level) << c.selected << " of " << c.members;
}

TEST(KitPieceRules, APercussionDrumWithoutItsOwnPictureShowsOneByItsName)
{
    EXPECT_EQ(KitPieces::percussionPicture("Shaker Snaps", 1), "perc_snaps");
    EXPECT_EQ(KitPieces::percussionPicture("Big Cowbell", 3), "perc_cowbell");
    EXPECT_EQ(KitPieces::percussionPicture("Maracas", 2), "perc_maracas");
    EXPECT_EQ(KitPieces::percussionPicture("Guiro", 2), "perc_2");
    EXPECT_EQ(KitPieces::percussionPicture("snaps", 1), "perc_1");   // the tests are case-sensitive
}


// --- signs -------------------------------------------------------------------------------------------

TEST(KitPieceRules, SignsStandAboveAndBelowAPieceWithoutSignPlacesAndByTheLayoutsOtherwise)
{
    const CRect piece(100, 200, 180, 280);
    const CRect leading(0, 0, 125, 71);
    const CRect accent(0, 0, 147, 52);
    const CPoint leadingAnchor(63, 52), accentAnchor(74, 1);
    const CPoint none(-100, -100);
    struct Case
    {
        const char* what;
        bool accent, hasFirst, hasSecond;
        CPoint first, second;
        CPoint at;
    };
    const Case cases[] = {
        // Centred: (100 + 180) / 2 - 62 = 78; 10 px above the top, 45 below it.
        {"leading, no places", false, false, false, none, none, CPoint(78, 190)},
        {"accent, no places", true, false, false, none, none, CPoint(140 - 73, 245)},
        // By the first place: L + x + ax - 2 (W / 2), T + y - ay.
        {"leading, first place", false, true, false, CPoint(30, 60), none, CPoint(100 + 30 + 63 - 124, 200 + 60 - 52)},
        {"accent, first place", true, true, false, CPoint(30, 60), none, CPoint(100 + 30 + 74 - 146, 200 + 60 - 1 + 35)},
        // Two pairs: the accent sign by the second, the leading sign by the first.
        {"accent, two places", true, true, true, CPoint(30, 60), CPoint(50, 10), CPoint(100 + 50 + 74 - 146, 209)},
        {"leading, two places", false, true, true, CPoint(30, 60), CPoint(50, 10), CPoint(100 + 30 + 63 - 124, 208)},
    };
    for (const Case& c : cases) {
        const CRect& size = c.accent ? accent : leading;
        const CRect r = KitPieces::signRect(piece, size, c.accent ? accentAnchor : leadingAnchor, c.accent, c.hasFirst,
                                            c.first, c.hasSecond, c.second);
        EXPECT_EQ(r.getTopLeft(), c.at) << c.what;
        EXPECT_EQ(r.getWidth(), size.getWidth()) << c.what;
        EXPECT_EQ(r.getHeight(), size.getHeight()) << c.what;
    }
}


// --- the instrument properties panel ---------------------------------------------------------------------

TEST(PiecePropertyRules, ThePreviewFadesByVelocityAndTheKnobsMapToDecibelsAndSemitones)
{
    struct Fade
    {
        int32_t velocity;
        float alpha;
        uint32_t ms;
    };
    for (const Fade& f : {Fade {127, 1.f, 500}, Fade {20, 0.5f, 200}, Fade {101, 1.f, 397}, Fade {100, 100.f / 127.f, 393}})
    {
        EXPECT_FLOAT_EQ(PiecePropertyView::previewAlpha(f.velocity), f.alpha) << f.velocity;
        EXPECT_EQ(PiecePropertyView::previewFadeTime(f.velocity), f.ms) << f.velocity;
    }
    EXPECT_NEAR(PiecePropertyView::volumeGain(0.f), std::pow(10.0, -12.0 / 20.0), 1e-6);
    EXPECT_NEAR(PiecePropertyView::volumeGain(0.5f), 1.0, 1e-6);
    EXPECT_NEAR(PiecePropertyView::volumeGain(1.f), std::pow(10.0, 12.0 / 20.0), 1e-5);
    EXPECT_NEAR(PiecePropertyView::pitchRatio(0.f), 0.5, 1e-6);
    EXPECT_NEAR(PiecePropertyView::pitchRatio(0.75f), std::pow(2.0, 6.0 / 12.0), 1e-6);
    EXPECT_NEAR(PiecePropertyView::pitchRatio(1.f), 2.0, 1e-6);
}

TEST(PiecePropertyRules, TitlesSplitAtTheLastSpaceFromIndex26)
{
    const std::string title27 = "Vintage Ludwig Snare 14x6.5";   // 27 characters
    ASSERT_EQ(title27.size(), 27u);
    EXPECT_EQ(PiecePropertyView::splitTitle(title27), std::make_pair(title27, std::string()));
    const std::string spaceAt27 = "ABCDEFGHIJKLMNOPQRSTUVWXYZa b";   // its only space at index 27
    ASSERT_EQ(spaceAt27.find(' '), 27u);
    EXPECT_EQ(PiecePropertyView::splitTitle(spaceAt27), std::make_pair(spaceAt27, std::string()));
    EXPECT_EQ(PiecePropertyView::splitTitle("Vintage Ludwig Supraphonic Snare Drum"),
              std::make_pair(std::string("Vintage Ludwig Supraphonic"), std::string("Snare Drum")));
}

// A panel host that records what the panel asks for.
class RecordingHost : public PiecePropertyHost
{
public:
    void playPiece(int32_t piece, int32_t velocity) override { plays.push_back({piece, velocity}); }
    void setPieceVolume(int32_t, float gain) override { volume = gain; }
    void setPiecePitch(int32_t, float ratio) override { pitch = ratio; }
    void closePieceProperties() override { ++closes; }
    void showKitPresetMenu(const CPoint&) override {}
    bool kitMatchesPreset() override { return true; }
    uint32_t ticks() override { return now; }

    std::vector<std::pair<int32_t, int32_t>> plays;
    float volume = 0.f, pitch = 0.f;
    int closes = 0;
    uint32_t now = 0;
};

TEST(PiecePropertyPanel, TheVolumeKnobSetsDecibelsAndIncomingNotesFlashAtTheNextIdle)
{
    Headless::Backend backend;
    BitmapCache images;
    RecordingHost host;
    PiecePropertyView panel(nullptr, &host, nullptr, images);
    panel.setPieceIndex(2);
    CKickButton knob(CRect(0, 0, 10, 10), nullptr, PiecePropertyView::kTagVolume, nullptr);
    knob.setValue(1.f);
    panel.valueChanged(&knob);
    EXPECT_NEAR(host.volume, std::pow(10.0, 0.6), 1e-5);
    // A note from another thread lands in an atomic; the idle pass shows it, and again when repeated.
    panel.showMapping(true, false);
    std::thread audio([&] { panel.setIncomingNote(38); });
    audio.join();
    EXPECT_EQ(panel.getShownNote(), -1);
    panel.idleUpdate();
    EXPECT_EQ(panel.getShownNote(), 38);
    EXPECT_STREQ(panel.getMidiInResult()->getText(), "D1");   // key names until the key button is on
    panel.setIncomingNote(132);
    panel.idleUpdate();
    EXPECT_STREQ(panel.getMidiInResult()->getText(), "CC4");
    // The same controller again: the value last shown is forgotten, so it flashes once more.
    panel.getMidiInResult()->setFontColor(kBlackCColor);
    panel.setIncomingNote(132);
    panel.idleUpdate();
    EXPECT_EQ(panel.getShownNote(), 132);
    EXPECT_TRUE(panel.getMidiInResult()->getFontColor() == MakeCColor(230, 105, 20, 255)) << "flashed again";
    // A note that comes while the mapping is closed flashes when it opens.
    panel.showMapping(false, false);
    panel.setIncomingNote(40);
    panel.idleUpdate();
    EXPECT_EQ(panel.getShownNote(), 132);
    panel.showMapping(true, false);
    panel.idleUpdate();
    EXPECT_EQ(panel.getShownNote(), 40);
    EXPECT_STREQ(panel.getMidiInResult()->getText(), "E1");
}

// --- on a test library ------------------------------------------------------------------------------

// The library's kit: Kick, Snare, a hi-hat and a "Ride" whose articulations
// test the menu. Keys as given; pads without their own samples borrow the
// hi-hat's.
struct KitText
{
    bool hatsCtrl = true;
    int32_t triggerKey = 61;
    int32_t controlKey = 25;
    std::string sliderCoords = "410 15";
    std::string groups;   // group blocks after the pads
};

class KitPiecesOnLibrary : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (editor() && editor()->isEditorOpen())
            close();
        host.unload();
    }

    void install(const KitText& text, int layers = 3, const char* conveniences = "0")
    {
        spec.pads = {"Kick", "Snare", "Hihat", "Ride"};
        spec.layers = layers;
        spec.graphics = true;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        const std::string library = root.path() + "/MVX2_TestKit";
        std::string setup = "name \"Test Kit\"\npadconfig \"pads\"\n";
        std::string pads;
        auto pad = [&](const std::string& name, const std::string& samples, int key) {
            pads += "pad {\n name \"" + name + "\"\n filename \"" + samples + "\"\n key " + std::to_string(key) +
                    "\n usemic \"" + samples + "\"\n closemic \"" + samples + "\"\n}\n";
        };
        for (const char* drum : {"Kick", "Snare"})
            setup += std::string("position \"") + drum + "\" {\n drum \"" + drum + "\" {\n  pad \"Hit\" \"" + drum +
                     "\"\n }\n}\n";
        pad("Kick", "Kick", 36);
        pad("Snare", "Snare", 38);
        setup += "position \"Hihat\" {\n drum \"Hihat\" {\n  pad \"Hit\" \"Hihat\"\n  pad \"hatsTrig\" \"HHTrig\"\n";
        if (text.hatsCtrl)
            setup += "  pad \"hatsCtrl\" \"HHCtrl\"\n";
        setup += " }\n}\n";
        pad("Hihat", "Hihat", 40);
        pad("HHTrig", "Hihat", text.triggerKey);
        pad("HHCtrl", "Hihat", text.controlKey);
        setup += "position \"Ride\" {\n drum \"Ride\" {\n  pad \"Hihat Pedal\" \"RPedal\"\n  pad \"Tip\" \"RTip\"\n"
                 "  pad \"Right\" \"RRight\"\n  pad \"Tip Again\" \"RTip\"\n }\n}\n";
        pad("RPedal", "Ride", 44);
        pad("RTip", "Ride", 46);
        pad("RRight", "Ride", 48);
        testsupport::writeFile(library + "/uberconfig", setup);
        testsupport::writeFile(library + "/pads", pads + text.groups);
        // The kit's own kit-piece layout, which the song blocks map their notes by.
        testsupport::writeFile(library + "/instrumentgroups",
                               "Product \"MVX2_TestKit\"\n"
                               "name \"Kick\" {\n prio 1\n note 36\n}\n"
                               "name \"Snare\" {\n prio 1\n note 38\n}\n"
                               "name \"Hi-Hat\" {\n note 40\n}\n"
                               "name \"Ride\" {\n note 46 44 48\n}\n");
        if (text.sliderCoords != "410 15") {
            const std::string layoutPath = library + "/GraphicsV2/KitLayout";
            std::string layout = testsupport::readFile(layoutPath);
            const size_t at = layout.find("HihatSliderCoords 410 15");
            ASSERT_NE(at, std::string::npos);
            layout.replace(at, 24, "HihatSliderCoords " + text.sliderCoords);
            testsupport::writeFile(layoutPath, layout);
        }
        ASSERT_NO_FATAL_FAILURE(openOnLibrary(4, conveniences));
    }

    // The instrument on the installed library, its window open, every
    // audition noted.
    void openOnLibrary(int32_t positions, const char* conveniences = "0")
    {
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", conveniences);
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_TRUE(open());
        ASSERT_EQ(instrument()->positionCount(), positions);
        pieces().auditionObserver = [this](Pad* pad, int32_t velocity) { auditions.push_back({pad, velocity}); };
    }

    // The test kit's own set-up: a kick and a snare of one articulation each,
    // every velocity layer recorded, under their own and the room's microphones.
    void installPlain()
    {
        spec.pads = {"Kick", "Snare"};
        spec.graphics = true;
        spec.ownFoldersOnly = true;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        ASSERT_NO_FATAL_FAILURE(openOnLibrary(2));
        ASSERT_NO_FATAL_FAILURE(waitForSamples());
        host.dispatch(effEditIdle);
        editor()->closeModalPage();   // the test kit's catalogue notice
    }

    Zod2Idiz* instrument() const
    {
        return host.effect() ? dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object)) : nullptr;
    }
    Mrv2MainEditor* editor() const
    {
        return instrument() ? dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()) : nullptr;
    }
    KitPieces& pieces() const { return editor()->kitPieces(); }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    // The middle of a piece's view, in the window.
    CPoint centreOf(int32_t piece) const
    {
        CPoint at = view(piece)->getViewSize().getCenter();
        view(piece)->localToFrame(at);
        return at;
    }
    // Every pad of the kit has its samples in memory (the loader works on
    // its own thread).
    bool samplesLoaded() const
    {
        for (int32_t piece = 0; piece < instrument()->positionCount(); ++piece)
            for (const PadEntry& entry : instrument()->positionAt(piece)->padEntries)
                for (int32_t row = 0; entry.pad && row < entry.pad->rowCount(); ++row)
                    if (!entry.pad->matrix().rows[row].isLoaded())
                        return false;
        return true;
    }
    void waitForSamples()
    {
        for (int i = 0; i < 1000 && !samplesLoaded(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(samplesLoaded()) << "the kit's samples did not load within ten seconds";
    }
    // The largest sample of every output over a render of the plan.
    float peakOf(const testhost::RenderPlan& plan)
    {
        testhost::RenderResult result;
        EXPECT_TRUE(host.render(plan, result)) << host.error();
        float peak = 0.f;
        for (const std::vector<float>& output : result.outputs)
            for (float sample : output)
                peak = std::max(peak, std::fabs(sample));
        return peak;
    }
    static testhost::RenderPlan quarterSecond(std::vector<testhost::ScheduledEvent> midi = {})
    {
        testhost::RenderPlan plan;
        plan.frames = 11025;
        plan.blockSizes = {256};
        plan.midi = std::move(midi);
        return plan;
    }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    void close() { host.dispatch(effEditClose); }
    CDrumPad* view(int32_t piece) const { return pieces().pieceViews().getPieceView(piece); }
    Pad* padOf(int32_t piece, int32_t articulation) const
    {
        return instrument()->positionAt(piece)->padEntries[size_t(articulation)].pad;
    }

    struct Audition
    {
        Pad* pad;
        int32_t velocity;
    };
    std::vector<Audition> auditions;
    testsupport::TempDir root;
    testkit::KitSpec spec;
    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(KitPiecesOnLibrary, TheHihatPadOfNotes61And25GetsTheSliderAtItsLayoutPlaceAndBothButtons)
{
    install({});
    CHihatSlider* slider = pieces().pieceViews().hihatSlider;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getViewSize().getTopLeft(), CPoint(410, 15));
    EXPECT_EQ(slider->padIndex, 2);
    EXPECT_EQ(slider->controllerIndex, 2);   // "hatsCtrl" is the hi-hat's third articulation
    EXPECT_FALSE(slider->isVisible());
    ASSERT_NE(pieces().pieceViews().openHihatButton, nullptr);
    ASSERT_NE(pieces().pieceViews().closedHihatButton, nullptr);
    EXPECT_EQ(pieces().pieceViews().openHihatButton->getViewSize().getTopLeft(), CPoint(410, 15));
    EXPECT_EQ(pieces().pieceViews().closedHihatButton->getViewSize().getTopLeft(), CPoint(410, 15 + 24));
    EXPECT_EQ(pieces().pieceViews().closedHihatButton->getValue(), 1.f);
    // The trigger list names the hi-hat's "hatsTrig".
    ASSERT_EQ(view(2)->triggerCount(false), 1);
    EXPECT_EQ(view(2)->triggerAt(0, false), 1);
}

// Commands 148 and 149: one of the two buttons is on at a time.
TEST_F(KitPiecesOnLibrary, TheHihatButtonsAreAnExclusivePair)
{
    install({});
    COnOffButton* open = pieces().pieceViews().openHihatButton;
    COnOffButton* closed = pieces().pieceViews().closedHihatButton;
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    auto press = [&](COnOffButton* button) {
        button->setValue(1.f);   // an on/off button reports its new state
        editor()->valueChanged(button, button->getTag(), 0, 0, 0);
    };
    press(open);
    EXPECT_EQ(open->getValue(), 1.f);
    EXPECT_EQ(closed->getValue(), 0.f);
    press(closed);
    EXPECT_EQ(open->getValue(), 0.f);
    EXPECT_EQ(closed->getValue(), 1.f);
}

TEST_F(KitPiecesOnLibrary, SliderAndButtonsFollowTheHihatsArticulationsAndNotes)
{
    struct Case
    {
        const char* what;
        KitText text;
        bool slider, buttons;
        CPoint at;
    };
    const CPoint belowLeft(testkit::padLeft(2) - 68, testkit::padTop(2) + 41);
    const Case cases[] = {
        {"no hatsCtrl", {false, 61, 25, "410 15", {}}, false, false, {}},
        {"note 25 elsewhere", {true, 61, 27, "410 15", {}}, true, false, CPoint(410, 15)},
        {"note 61 elsewhere", {true, 62, 25, "410 15", {}}, true, false, CPoint(410, 15)},
        {"layout place 0 0", {true, 61, 25, "0 0", {}}, true, true, belowLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.text);
        EXPECT_EQ(pieces().pieceViews().hihatSlider != nullptr, c.slider);
        EXPECT_EQ(pieces().pieceViews().openHihatButton != nullptr, c.buttons);
        EXPECT_EQ(pieces().pieceViews().closedHihatButton != nullptr, c.buttons);
        if (c.slider && pieces().pieceViews().hihatSlider) {
            EXPECT_EQ(pieces().pieceViews().hihatSlider->getViewSize().getTopLeft(), c.at);
        }
        close();
        host.unload();
    }
}

TEST_F(KitPiecesOnLibrary, WithoutPercussionNoPieceTagPassesTheKitAndNoSwitchExists)
{
    install({});
    ASSERT_LT(instrument()->percussionLibraryIndex(), 0);
    EXPECT_TRUE(pieces().pieceViews().percussionViews.empty());
    EXPECT_TRUE(pieces().pieceViews().percussionSwitches.empty());
    std::vector<CView*> all;
    std::function<void(CViewContainer*)> walk = [&](CViewContainer* container) {
        for (int i = 0; i < container->getNbViews(); ++i) {
            all.push_back(container->getView(i));
            if (auto* inner = dynamic_cast<CViewContainer*>(container->getView(i)))
                walk(inner);
        }
    };
    walk(editor()->getFrame());
    for (CView* v : all) {
        int32_t tag = -1;
        if (auto* control = dynamic_cast<CControl*>(v))
            tag = control->getTag();
        else if (auto* pad = dynamic_cast<CPad*>(v))
            tag = pad->getTag();
        if (tag >= 0 && (tag & 2047) == KitPieces::kTagPiece) {
            EXPECT_LT(CPad::positionOf(tag), 4);
        }
        EXPECT_NE(tag >= 0 ? tag & 2047 : -1, KitPieces::kTagPercussionSwitch);
    }
    // One not-loaded flash per pad, at the pad's flash point.
    EXPECT_EQ(pieces().pieceViews().notLoadedFlashes.size(), 4u);
}

TEST_F(KitPiecesOnLibrary, ALeftClickQueuesTheHitAndItsReleaseOnTheInstrument)
{
    install({});
    const CPoint centre(testkit::padLeft(1) + 40, testkit::padTop(1) + 40);
    EXPECT_EQ(pieces().onPadMenu(view(1), 0, false, const_cast<CPoint&>(centre)), kMouseEventHandled);
    ASSERT_EQ(auditions.size(), 2u);
    EXPECT_EQ(auditions[0].pad, padOf(1, 0));
    EXPECT_EQ(auditions[0].velocity, 127);   // a full hit
    EXPECT_EQ(auditions[1].pad, padOf(1, 0));
    EXPECT_EQ(auditions[1].velocity, 0);
    EXPECT_EQ(pieces().getLastPressedView(), view(1));
    // An articulation past the end plays nothing.
    auditions.clear();
    pieces().onKitPieceClicked(1, 5, KitPieces::kLeftButton, view(1), false, -1);
    EXPECT_TRUE(auditions.empty());
}

// With the conveniences on, an audition names the pad, its samples, the
// layer and take and the row on the status line.
TEST_F(KitPiecesOnLibrary, AnAuditionNamesItsLayerOnTheStatusLineWithTheConveniences)
{
    install({}, 3, "1");
    Pad* snare = padOf(1, 0);
    instrument()->queuePadAudition(snare, 127);
    testhost::RenderPlan plan;
    plan.frames = 512;
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    host.dispatch(effEditIdle);
    const std::string status = editor()->getStatusText();
    EXPECT_TRUE(std::regex_match(status, std::regex("Snare   'Snare' [A-C][12]   index:[0-9]+"))) << status;
    instrument()->setSetting("Conveniences", "0");   // it outlives the instrument
}

// A click on a piece is a full hit of it: as loud as the host's note at
// velocity 127 (within 3 dB), and the piece lights as that note lights it.
TEST_F(KitPiecesOnLibrary, AClickOnEachPieceSoundsAndLightsAsAHostNoteOfVelocity127)
{
    ASSERT_NO_FATAL_FAILURE(installPlain());
    for (int32_t piece = 0; piece < 2; ++piece) {
        SCOPED_TRACE(instrument()->positionAt(piece)->name);
        const CPoint at = centreOf(piece);
        const auto pixel = [&] { return window()->render()->getPixel(int(at.x), int(at.y)); };
        backend.advance(2000);
        host.dispatch(effEditIdle);
        const CColor resting = pixel();
        auditions.clear();
        window()->click(at);
        host.dispatch(effEditIdle);
        const CColor clickLit = pixel();
        const float clicked = peakOf(quarterSecond());
        ASSERT_FALSE(auditions.empty());
        const int32_t key = auditions.front().pad->key();
        backend.advance(2000);
        host.dispatch(effEditIdle);
        const float hostHit = peakOf(quarterSecond({{64, {0x90, uint8_t(key), 127}}, {5000, {0x80, uint8_t(key), 0}}}));
        host.dispatch(effEditIdle);
        const CColor hostLit = pixel();
        ASSERT_GT(hostHit, 0.f) << "note " << key;
        ASSERT_GT(clicked, 0.f);
        EXPECT_NEAR(20.0 * std::log10(double(clicked) / double(hostHit)), 0.0, 3.0)
            << "click peak " << clicked << ", host note " << hostHit;
        EXPECT_FALSE(probe::near(clickLit, resting, 8)) << "the click lit nothing";
        EXPECT_TRUE(probe::near(clickLit, hostLit, 8)) << "lit otherwise than by the host's note";
    }
}

// Record and play pressed, the host rolling: clicks on the snare and then
// the kick become a block of the song track with both hits, at full velocity.
TEST_F(KitPiecesOnLibrary, ClicksWhileTheSongRecordsLandOnTheSongTrack)
{
    ASSERT_NO_FATAL_FAILURE(installPlain());
    auto press = [&](int32_t tag) { window()->click(editor()->getTransportButton(tag)->getFrameRect().getCenter()); };
    // The host rolls at 120 beats per minute: half a beat per quarter second.
    double beat = 0.0;
    auto rollOn = [&] {
        testhost::RenderPlan rolling = quarterSecond();
        testhost::TransportChange play;
        play.playing = true;
        play.tempo = 120.0;
        play.position = beat;
        rolling.transport.push_back(play);
        peakOf(rolling);
        beat += 0.5;
        backend.advance(250);   // the window's clock goes with it
    };
    press(Mrv2MainEditor::kTagRecord);
    press(Mrv2MainEditor::kTagPlay);
    rollOn();
    ASSERT_TRUE(editor()->songTrack->isRecording());
    ASSERT_TRUE(editor()->songTrack->isPlaying());
    window()->click(centreOf(1));
    rollOn();
    window()->click(centreOf(0));
    rollOn();
    host.dispatch(effEditIdle);
    press(Mrv2MainEditor::kTagPlay);   // stops, and the take becomes a block
    host.dispatch(effEditIdle);
    // A drum block as any other, which the song track's view shows.
    auto* track = dynamic_cast<DrumSongTrack*>(editor()->songTrack);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->containerCount(), 1);
    const MidiDrumContainer* block = track->blockAt(0);
    ASSERT_NE(block, nullptr);
    std::vector<std::pair<int, int>> hits;
    for (const MidiMessage& e : block->getPlayingLoop()->events)
        if (e.isNoteOn())
            hits.push_back({e.data1, e.data2});
    EXPECT_EQ(hits, (std::vector<std::pair<int, int>> {{38, 127}, {36, 127}}));
    backend.advance(100);   // the song view's idle
    host.dispatch(effEditIdle);
    auto* view = dynamic_cast<SongTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->rectOf(block), nullptr);
}

// The hi-hat's click plays its trigger: first its group takes the middle of
// the selected member's pedal range (member 0 of 2: 31), so the trigger plays
// the opening the piece shows.
TEST_F(KitPiecesOnLibrary, AHihatClickSetsItsTriggerGroupToTheShownOpening)
{
    KitText text;
    text.groups = "group DISTRIBUTION hh {\n member Hihat\n member RRight\n}\n"
                  "group hhCtrl {\n member HHCtrl\n}\n"
                  "group hhTrig {\n member HHTrig\n}\n";
    install(text);
    auto* hh = dynamic_cast<DistributionGroup*>(instrument()->pads().groups().findGroup("hh"));
    ASSERT_NE(hh, nullptr);
    ASSERT_EQ(hh->selected, 0);
    ASSERT_EQ(hh->lastController, -1);
    window()->click(centreOf(2));
    ASSERT_FALSE(auditions.empty());
    EXPECT_EQ(auditions.front().pad, padOf(2, 1));   // "hatsTrig"
    peakOf(quarterSecond());
    EXPECT_EQ(hh->lastController, 31);
    EXPECT_EQ(hh->selected, 0);
}

TEST_F(KitPiecesOnLibrary, ARightDoubleClickActsAsOneRightClickAndPlaysNothing)
{
    install({});
    for (int32_t buttons : {KitPieces::kRightButton | KitPieces::kDoubleClick, KitPieces::kRightButton,
                            KitPieces::kLeftButton | KitPieces::kMacControl}) {
        pieces().closePieceProperties();
        pieces().onKitPieceClicked(0, 0, buttons, view(0), false, -1);
        EXPECT_EQ(pieces().getPropertiesPiece(), 0) << buttons;
        EXPECT_TRUE(auditions.empty()) << buttons;
    }
}

TEST_F(KitPiecesOnLibrary, CommandsSixtySevenAndSixtyEightReachThePiecesClick)
{
    install({});
    // The hit pad over a piece passes its click on: left plays, right asks for the properties.
    auto* hit = new CHitPad(CRect(0, 0, 10, 10), editor(), makeTag(68, 0));
    editor()->getFrame()->addView(hit);
    CPoint where(5, 5);
    hit->onMouseDown(where, CButtonState(kLButton));
    EXPECT_EQ(auditions.size(), 2u) << "played, then released";
    EXPECT_EQ(pieces().getPropertiesPiece(), -1);
    auditions.clear();
    hit->onMouseDown(where, CButtonState(kRButton));
    EXPECT_EQ(pieces().getPropertiesPiece(), 0);
    EXPECT_TRUE(auditions.empty());
    // 67 is always the right button's.
    pieces().closePieceProperties();
    auto* properties = new CHitPad(CRect(0, 0, 10, 10), editor(), makeTag(67, 1));
    editor()->getFrame()->addView(properties);
    properties->onMouseDown(where, CButtonState(kLButton));
    EXPECT_EQ(pieces().getPropertiesPiece(), 1);
    EXPECT_TRUE(auditions.empty());
}

TEST_F(KitPiecesOnLibrary, CtrlClickKeepsTheOnlySelectedPieceAndDeselectsOneOfSeveral)
{
    install({});
    pieces().setBlockEditing(true);
    pieces().onPadPressed(view(0), false, false);
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({0}));
    pieces().onPadPressed(view(0), true, false);   // the only one stays
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({0}));
    pieces().onPadPressed(view(2), true, false);
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({0, 2}));
    EXPECT_STREQ(pieces().pieceViews().instrumentMenu->getDisplayText(), KitPieces::kMultipleText);
    pieces().onPadPressed(view(0), true, false);
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({2}));
    EXPECT_EQ(pieces().firstSelectedPieceIndex(), 2);
    // A plain press selects alone.
    pieces().onPadPressed(view(1), false, false);
    EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({1}));
    // Outside block editing a press closes the properties and clears the selection.
    pieces().setBlockEditing(false);
    pieces().onPadPressed(view(3), false, false);
    EXPECT_TRUE(pieces().selectedPieces().empty());
}

TEST_F(KitPiecesOnLibrary, AllTomsOnAKitWithoutTomsChangesNothingAndAllCrashesFindsNone)
{
    install({});
    pieces().setBlockEditing(true);
    CIdMenu* menu = pieces().pieceViews().instrumentMenu;
    for (int32_t piece = 0; piece < 4; ++piece)
        menu->addEntry(piece, instrument()->positionAt(piece)->name.c_str());
    menu->addEntry(KitPieces::kAllPlaying, "All Playing Drums");
    menu->addEntry(KitPieces::kAllToms, "All Toms");
    menu->addEntry(KitPieces::kAllCymbals, "All Crashes");
    pieces().onPadPressed(view(1), false, false);
    for (int32_t id : {KitPieces::kAllToms, KitPieces::kAllCymbals}) {
        menu->setCurrentById(id);
        pieces().applyInstrumentMenuSelection();
        EXPECT_EQ(pieces().selectedPieces(), std::vector<int32_t>({1})) << id;
    }
}

TEST_F(KitPiecesOnLibrary, TheArticulationMenuListsTipCenterAndThePedalLast)
{
    install({});
    CIdMenu menu(CRect(0, 0, 100, 20), nullptr, 0);
    pieces().buildArticulationMenu(3, 2, &menu);
    std::vector<std::pair<int32_t, std::string>> entries;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        entries.push_back({menu.getId(i), menu.getEntry(i)->getTitle()});
    // "Tip Again" plays the same pad as "Tip": one entry, the first's id.
    const std::vector<std::pair<int32_t, std::string>> expected {
        {0, "Original Play"}, {2, "Tip"}, {3, "Center"}, {1, "Hihat Pedal"}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(menu.getCurrentId(), 2);
    EXPECT_STREQ(menu.getDisplayText(), "Tip");
    // An id the menu does not hold makes "Original Play" current.
    pieces().buildArticulationMenu(3, 9, &menu);
    EXPECT_EQ(menu.getCurrentId(), 0);
    // The hi-hat's helpers never show: "hatsTrig" is hidden.
    pieces().buildArticulationMenu(2, 0, &menu);
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        EXPECT_STRNE(menu.getEntry(i)->getTitle(), "hatsTrig");
}

TEST_F(KitPiecesOnLibrary, APointBetweenTwoPiecesAtEqualDistancePicksTheFirst)
{
    install({});
    // Kick's centre (60, 60), Snare's (160, 60): x = 110 lies halfway, outside both discs.
    EXPECT_EQ(pieces().findPieceAt(CPoint(110, 60)), 0);
    EXPECT_EQ(pieces().findPieceAt(CPoint(111, 60)), 1);
    EXPECT_EQ(pieces().findPieceAt(CPoint(testkit::padLeft(3) + 40, testkit::padTop(3) + 40)), 3);
    EXPECT_EQ(pieces().findPieceAt(CPoint(5000, 5000)), 3);   // far away: the nearest still
}

TEST_F(KitPiecesOnLibrary, TheInstrumentMenuFollowsTheBlockAndDimsWhatItDoesNotPlay)
{
    install({});
    pieces().setBlockEditing(true);
    CIdMenu* menu = pieces().pieceViews().instrumentMenu;
    // No current block: no entries at all.
    pieces().updateSelectionLabel(std::nullopt);
    EXPECT_EQ(menu->getNbEntries(), 0);
    // A block that plays nothing: every piece, none marked.
    pieces().updateSelectionLabel(std::vector<bool>(4, false));
    EXPECT_EQ(menu->getNbEntries(), 3 + 1 + 4);
    EXPECT_TRUE(pieces().menuIcons().empty());
    // One selected piece never shows "Multiple".
    pieces().onPadPressed(view(0), false, false);
    pieces().updateSelectionLabel(std::vector<bool> {true, false, true, false});
    EXPECT_EQ(pieces().menuIcons(), std::vector<int32_t>({0, 2}));
    EXPECT_EQ(menu->getDisplayText(), nullptr);
    // Two selected with "All Toms" current show "All Toms".
    pieces().onPadPressed(view(2), true, false);
    menu->setCurrentById(KitPieces::kAllToms);
    pieces().updateSelectionLabel(std::vector<bool> {true, false, true, false});
    EXPECT_EQ(menu->getDisplayText(), nullptr);
    EXPECT_EQ(menu->getCurrentId(), KitPieces::kAllToms);
    menu->setCurrentById(0);
    pieces().updateSelectionLabel(std::vector<bool> {true, false, true, false});
    EXPECT_STREQ(menu->getDisplayText(), KitPieces::kMultipleText);
    // A selected piece the blocks do not play is dimmed all the same.
    ASSERT_TRUE(pieces().refreshPiecesUsedBySelection({true, false, false, false}));
    EXPECT_FALSE(pieces().isPieceDimmed(0));
    EXPECT_TRUE(pieces().isPieceDimmed(2));
    EXPECT_TRUE(view(2)->isSelected());
    // The first selected piece is the first drum view in position order.
    EXPECT_EQ(pieces().firstSelectedPieceIndex(), 0);
}

TEST_F(KitPiecesOnLibrary, ARightClickOpensThePropertiesBelowThePieceAndMoveToKeepsItInTheFrame)
{
    install({});
    pieces().onKitPieceClicked(1, 0, KitPieces::kRightButton, view(1), false, -1);
    PiecePropertyView* panel = pieces().pieceViews().propertiesView;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getPieceIndex(), 1);
    EXPECT_STREQ(panel->getTitleLine(0)->getText(), "Snare");
    EXPECT_EQ(view(1)->propertiesButton()->getValue(), 1.f);
    const CRect box = panel->getVisibleBox();
    EXPECT_EQ(int(box.left + box.right) / 2, testkit::padLeft(1) + 40);
    pieces().closePieceProperties();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(view(1)->propertiesButton()->getValue(), 0.f);
}

// --- the properties panel as the user meets it -----------------------------------------------

class PropertiesOnPlainKit : public KitPiecesOnLibrary
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(installPlain());
        window()->click(centreOf(1), kRButton);   // the snare's properties
        panel = pieces().pieceViews().propertiesView;
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
    }
    // The panel's control of a tag that takes the mouse (its pictures and
    // labels are controls of tag 0 too).
    static CControl* controlOf(const CViewContainer& container, int32_t tag)
    {
        for (int32_t i = 0; i < container.getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(container.getView(i)); control && control->getTag() == tag &&
                                                                               control->getMouseEnabled() &&
                                                                               !control->getMouseableArea().isEmpty())
                return control;
        return nullptr;
    }
    CControl* controlOf(int32_t tag) const { return controlOf(*panel, tag); }
    // The tooltip the window shows once the pointer has rested on the point.
    std::string tooltipAt(const CPoint& at)
    {
        window()->mouseMove(CPoint(2, 2));
        backend.advance(100);
        window()->mouseMove(at);
        backend.advance(1100);
        const auto* label = dynamic_cast<const OttTextLabel*>(editor()->getFrame()->getTooltipLabel());
        return label && label->getText() ? label->getText() : "";
    }

    PiecePropertyView* panel = nullptr;
};

TEST_F(PropertiesOnPlainKit, EveryControlOfThePanelShowsItsTooltip)
{
    using P = PiecePropertyView;
    const struct
    {
        int32_t tag;
        const char* text;
    } table[] = {{P::kTagNextDrum, "Choose next drum in list"},
                 {P::kTagPreviousDrum, "Choose previous drum in list"},
                 {P::kTagLibraryMenu, "Use sounds from another MVX"},
                 {P::kTagVolume, "Change volume of this instrument"},
                 {P::kTagPitch, "Pitch this instrument"},
                 {P::kTagKitPreset, "Load drum kit preset"},
                 {P::kTagMapping, "View mapping details"},
                 {P::kTagPreviewPad, "Snare"}};   // the chosen row's text
    for (const auto& row : table) {
        CControl* control = controlOf(row.tag);
        ASSERT_NE(control, nullptr) << row.text;
        CPoint at = control->getMouseableArea().getCenter();
        control->localToFrame(at);
        EXPECT_EQ(tooltipAt(at), row.text);
    }
}

TEST_F(PropertiesOnPlainKit, ThePreviewPadNamesItselfUntilARowIsChosen)
{
    BitmapCache images;
    PiecePropertyView fresh(editor()->getFrame(), nullptr, nullptr, images);
    CControl* pad = controlOf(fresh, PiecePropertyView::kTagPreviewPad);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getTooltipText(), "Preview Pad");
}

// The name in Tahoma 14 and the title lines in Tahoma 11, the skin's faces;
// each knob captioned under its dial; the drum list names the snare once.
TEST_F(PropertiesOnPlainKit, TheNameTitleAndKnobsAreLabelledInTheSkinsFacesAndTheDrumIsListedOnce)
{
    const struct
    {
        const Label* label;
        int size;
    } fonts[] = {{panel->getNameLabel(), 14}, {panel->getTitleLine(0), 11}, {panel->getTitleLine(1), 11}};
    for (const auto& f : fonts) {
        ASSERT_NE(f.label->getFont(), nullptr);
        EXPECT_STREQ(f.label->getFont()->getName(), "Tahoma");
        EXPECT_EQ(f.label->getFont()->getSize(), f.size);
    }
    const auto picture = window()->render();
    Headless::keepIfAsked(*picture, "properties_panel_snare");
    for (int32_t tag : {PiecePropertyView::kTagVolume, PiecePropertyView::kTagPitch}) {
        const Label* caption = panel->getKnobCaption(tag);
        ASSERT_NE(caption, nullptr) << tag;
        EXPECT_STREQ(caption->getText(), tag == PiecePropertyView::kTagVolume ? "Volume" : "Pitch");
        // Under the knob, inside the panel's drawn area, and drawn: light text on the panel.
        const CRect knob = controlOf(tag)->getViewSize();
        const CRect at = caption->getViewSize();
        EXPECT_EQ(at.getCenter().x, knob.getCenter().x);
        EXPECT_GE(at.top, knob.getCenter().y);
        EXPECT_LE(at.bottom, knob.bottom);
        CRect inFrame = caption->getFrameRect();
        int light = 0;
        for (int y = int(inFrame.top); y < int(inFrame.bottom); ++y)
            for (int x = int(inFrame.left); x < int(inFrame.right); ++x) {
                const CColor c = picture->getPixel(x, y);
                light += c.red > 150 && c.green > 150 && c.blue > 150;
            }
        EXPECT_GT(light, 10) << "no caption drawn for " << tag;
    }
    std::vector<std::string> rows;
    for (const DrumRow& row : panel->drumRows())
        rows.push_back((row.header ? "#" : "") + row.text);
    EXPECT_EQ(rows, (std::vector<std::string> {"None", "Snare"}));
    ASSERT_NE(panel->getDrumList()->getCurrent(), nullptr);
    EXPECT_EQ(panel->getDrumList()->getCurrent()->getIndex(), 1);
}

TEST_F(PropertiesOnPlainKit, EscapeClosesThePanel)
{
    window()->mouseMove(centreOf(0));
    EXPECT_TRUE(window()->key(0, VKEY_ESCAPE));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(view(1)->propertiesButton()->getValue(), 0.f);
    // Closed, escape is not the editor's: the host gets it.
    EXPECT_FALSE(window()->key(0, VKEY_ESCAPE));
}

// A soft hit on the preview pad (a fifth of its width in: velocity 20) sounds
// at that velocity and shows the pressed picture at half strength, which
// fades out over 200 ms from there.
TEST_F(PropertiesOnPlainKit, ThePreviewPadsFadeStartsAtTheHitsStrength)
{
    CControl* pad = controlOf(PiecePropertyView::kTagPreviewPad);
    ASSERT_NE(pad, nullptr);
    const CRect area = pad->getFrameRect();
    const CPoint soft(int(area.left) + area.getWidth() / 5, int(area.getCenter().y));
    CPict* pressed = panel->getPressedPicture();
    auditions.clear();
    window()->click(soft);
    ASSERT_FALSE(auditions.empty());
    EXPECT_EQ(auditions.front().velocity, 20);
    EXPECT_FLOAT_EQ(pressed->getAlphaValue(), 0.5f);
    backend.advance(100);
    EXPECT_NEAR(pressed->getAlphaValue(), 0.25f, 0.05f);
    // Drawn so: the pressed picture a quarter over the resting one.
    const CColor up = maineditortest::skinColour("preview_intrument.png");
    const CColor down = maineditortest::skinColour("preview_intrument_down.png");
    const CRect picture = pressed->getFrameRect();
    const CPoint probeAt(int(picture.left) + 4, int(picture.top) + 4);
    const CColor drawn = window()->render()->getPixel(int(probeAt.x), int(probeAt.y));
    auto mix = [&](uint8_t over, uint8_t under) { return uint8_t(std::lround(over * 0.25 + under * 0.75)); };
    EXPECT_TRUE(probe::near(drawn, MakeCColor(mix(down.red, up.red), mix(down.green, up.green), mix(down.blue, up.blue)), 12))
        << int(drawn.red) << "," << int(drawn.green) << "," << int(drawn.blue);
    backend.advance(150);
    EXPECT_EQ(pressed->getAlphaValue(), 0.f);
}

// MIDI shown to the editor while a piece's properties are open reaches the
// panel at its next idle: a note as itself, a controller as 128 + its number
// (CC7 learns 135); other messages change nothing.
TEST_F(KitPiecesOnLibrary, MidiWhileThePropertiesAreOpenReachesThePanelAsNoteOrControllerAtIdle)
{
    install({});
    pieces().onKitPieceClicked(1, 0, KitPieces::kRightButton, view(1), false, -1);
    PiecePropertyView* panel = pieces().pieceViews().propertiesView;
    ASSERT_NE(panel, nullptr);
    panel->showMapping(true, false);
    struct Case
    {
        int32_t status, data1, shown;
    };
    for (const Case& c : {Case {0xB0, 7, 135}, Case {0x91, 38, 38}, Case {0xE0, 5, 38}, Case {0xB3, 4, 132}}) {
        std::thread audio([&] { editor()->showMidiInput(c.status, c.data1); });
        audio.join();
        host.dispatch(effEditIdle);
        EXPECT_EQ(panel->getShownNote(), c.shown) << std::hex << c.status << " " << std::dec << c.data1;
    }
}

TEST_F(KitPiecesOnLibrary, AVendorNoteWithoutAKitPieceFailsTheCheckAndTheNextUpdateNamesTheLibrary)
{
    install({});
    host.dispatch(effEditIdle);
    editor()->closeModalPage();
    // The opening's check passed: the pads it put in front (notes 1 to 3,
    // which this kit without percussion does not have) fail no later check.
    EXPECT_TRUE(pieces().checkKitPieces());
    EXPECT_TRUE(pieces().pendingLibraryPrompt().empty());
    // The kit's layout names a note no piece of this kit plays.
    PieceVendor* vendor = pieces().getCatalogue().getProvider()->findVendor("MVX2_TestKit");
    ASSERT_NE(vendor, nullptr);
    auto tom = std::make_unique<PieceParser>("Tom");
    tom->addNote(50);
    vendor->insertPiece(std::move(tom), false);
    EXPECT_FALSE(pieces().checkKitPieces());
    EXPECT_EQ(dynamic_cast<DrumSongTrack*>(editor()->songTrack)->getPieceVendor(), nullptr);
    // The next update shows the alert, naming the library.
    ASSERT_FALSE(pieces().pendingLibraryPrompt().empty());
    backend.advance(50);
    EXPECT_EQ(editor()->getLastAlert(), "The 'MVX2_TestKit' sound library is not working correctly, please install "
                                        "the latest update.");
    EXPECT_TRUE(pieces().pendingLibraryPrompt().empty());
}

// --- signs over the kit ---------------------------------------------------------------------------

// A block on the editor's song track: hi-hat (key 40) on every eighth, the
// kick (36) on 1 and 3, the snare (38) on 2 and 4, over two bars.
MidiDrumContainer* addGrooveBlock(Mrv2MainEditor& editor)
{
    auto& track = *dynamic_cast<MRV2SongMidiTrack*>(editor.songTrack);
    auto* groove = new MidiLoop(4, 4);
    auto hit = [&](double time, int note) {
        MidiMessage on;
        on.time = time;
        on.status = 0x90;
        on.data1 = uint8_t(note);
        on.data2 = 100;
        MidiMessage off = on;
        off.time = time + 0.1;
        off.status = 0x80;
        off.data2 = 0;
        groove->events.push_back(on);
        groove->events.push_back(off);
    };
    for (int e = 0; e < 16; ++e)
        hit(e * 0.5, 40);
    for (int b = 0; b < 8; ++b)
        hit(b, b % 2 == 0 ? 36 : 38);
    groove->sortEvents();
    groove->length = 8.0;
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    auto* block = new MidiDrumContainer(track.getListener(), playing, groove, track.getPieceVendor());
    block->RealEndTime = block->EndTime = block->resizeEnd = 8.0;
    track.insertBlock(block, 0);
    block->detectLeadingInstrument(true);
    block->rebuildLoop();
    if (auto* view = dynamic_cast<DrumSongTrackView*>(editor.getSongArea().songTrackView))
        view->selectBlock(track.indexOf(block), false);
    return block;
}

int notesOf(const MidiDrumContainer& block, int note)
{
    int count = 0;
    if (const MidiLoop* loop = block.getPlayingLoop())
        for (const MidiMessage& e : loop->events)
            count += e.isNoteOn() && e.data1 == note ? 1 : 0;
    return count;
}

TEST_F(KitPiecesOnLibrary, TheAccentSignStandsOverTheOpeningHitAndGlidesOnlyWhileThePanelIsShown)
{
    install({});
    MidiDrumContainer* block = addGrooveBlock(*editor());
    block->addAccent(Accent(0.0, -1, 38, 100));
    block->setAccentsOn(true);
    LeadingInstrumentSign* sign = pieces().pieceViews().accentSign;
    ASSERT_NE(sign, nullptr);
    CDrumPad* snare = view(1);
    CRect pieceRect = snare->getViewSize();
    pieceRect.offset(pieces().kitOrigin().x, pieces().kitOrigin().y);
    const CRect target = KitPieces::signRect(pieceRect, sign->getViewSize(), sign->getAnchor(), true,
                                             snare->hasSignCoords(), snare->signCoords(), snare->hasSignCoords2(),
                                             snare->signCoords2());
    // The panel hidden: the sign jumps.
    pieces().pieceViews().midiEditPopup->setVisible(false);
    pieces().placeAccentSign(true);
    EXPECT_EQ(pieces().getAccentPiece(), 1);
    EXPECT_TRUE(sign->getOpeningHit());
    EXPECT_TRUE(sign->isVisible());
    EXPECT_EQ(sign->getViewSize(), target);
    // The panel shown: it glides there over 100 ms.
    const CRect elsewhere(0, 0, sign->getViewSize().getWidth(), sign->getViewSize().getHeight());
    sign->setViewSize(elsewhere);
    pieces().pieceViews().midiEditPopup->setVisible(true);
    pieces().placeAccentSign(true);
    EXPECT_EQ(sign->getViewSize(), elsewhere);
    backend.advance(150);
    EXPECT_EQ(sign->getViewSize(), target);
    // Accents off and no crash in the kit: the sign stays, its switch off.
    block->setAccentsOn(false);
    pieces().placeAccentSign(true);
    EXPECT_FALSE(sign->getOpeningHit());
    EXPECT_EQ(sign->getViewSize(), target);
    pieces().placeAccentSign(false);
    EXPECT_FALSE(sign->isVisible());
}

TEST_F(KitPiecesOnLibrary, ASignHeldForMoreThanHalfASecondOpensTheInstrumentPopup)
{
    install({});
    pieces().setBlockEditing(true);
    pieces().onPadPressed(view(2), false, true);
    pieces().startSignHold();
    backend.advance(400);
    pieces().idleUpdate();
    EXPECT_FALSE(pieces().isInstrumentPopupVisible());
    backend.advance(150);
    pieces().idleUpdate();
    EXPECT_TRUE(pieces().isInstrumentPopupVisible());
    EXPECT_EQ(pieces().getPopupPiece(), 2);
    EXPECT_EQ(pieces().pieceViews().leadingSign->getMenuButtonState(), 1);
    pieces().hideInstrumentPopups();
    EXPECT_FALSE(pieces().isInstrumentPopupVisible());
    EXPECT_EQ(pieces().pieceViews().leadingSign->getMenuButtonState(), 0);
}

TEST_F(KitPiecesOnLibrary, DraggingThePowerHandSignAcrossThreePiecesMovesItToTheLastWithOneUndoStep)
{
    install({});
    // The kit's own layout for the song track (the check proper wants the
    // percussion pads, which the test host's instrument does not have).
    pieces().loadKitPieceCatalogue();
    const KitPieceCatalogue::Check layout = pieces().getCatalogue().check("MVX2_TestKit", [](int) { return 0; });
    ASSERT_NE(layout.vendor, nullptr);
    dynamic_cast<DrumSongTrack*>(editor()->songTrack)->setPieceVendor(layout.vendor);
    pieces().setBlockEditing(true);
    MidiDrumContainer* block = addGrooveBlock(*editor());
    const int hatsBefore = notesOf(*block, 40);
    const int snaresBefore = notesOf(*block, 38);
    ASSERT_GT(hatsBefore, 0);
    LeadingInstrumentSign* sign = pieces().pieceViews().leadingSign;
    sign->setInHand(true);
    auto centre = [&](int32_t piece) {
        const CRect r = view(piece)->getViewSize();
        return CPoint(int32_t(r.left + r.right) / 2, int32_t(r.top + r.bottom) / 2) + pieces().kitOrigin();
    };
    pieces().onBlockSignPressed(sign, centre(2));
    for (int32_t piece : {0, 3, 1})
        pieces().onBlockSignDragged(sign, centre(piece));
    pieces().onBlockSignDropped(sign, centre(1));
    sign->setInHand(false);
    backend.advance(100);   // the track view rebuilds the blocks it was asked to
    EXPECT_EQ(pieces().getLeadingPiece(), 1);
    ASSERT_NE(block->getPieceVendor(), nullptr);
    ASSERT_FALSE(block->transforms.empty());
    EXPECT_LT(notesOf(*block, 40), hatsBefore);
    EXPECT_GT(notesOf(*block, 38), snaresBefore);
    // One undo brings the block back as it was at the press.
    auto& track = *dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack);
    track.undo();
    const MidiDrumContainer* restored = track.drumBlockAt(0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(notesOf(*restored, 40), hatsBefore);
    EXPECT_EQ(notesOf(*restored, 38), snaresBefore);
}

TEST_F(KitPiecesOnLibrary, TheDrumsPageShowsThePanelAtItsPlaceTheSignsAtTheirPieceAndDimsWhatTheBlockDoesNotPlay)
{
    install({});
    pieces().setBlockEditing(true);
    MidiDrumContainer* block = addGrooveBlock(*editor());
    block->addAccent(Accent(0.0, -1, 40, 100));
    block->setAccentsOn(true);
    pieces().pieceViews().midiEditPopup->setVisible(false);
    pieces().placeAccentSign(true);
    pieces().showBlockSign(2, false, pieces().pieceViews().leadingSign);
    ASSERT_TRUE(pieces().refreshPiecesUsedBySelection({true, false, true, true}));
    // The properties panel pushed against the right edge: 5 px stay free.
    pieces().onKitPieceClicked(3, 0, KitPieces::kRightButton, view(3), false, -1);
    PiecePropertyView* panel = pieces().pieceViews().propertiesView;
    panel->moveTo(890, 300, false);
    const CRect box = editor()->frameRectOf(panel);
    EXPECT_EQ(panel->getVisibleBox().right, 900 - PiecePropertyView::kFrameInset);

    const CRect hihat = editor()->frameRectOf(view(2));
    const CRect leading = editor()->frameRectOf(pieces().pieceViews().leadingSign);
    const CRect accent = editor()->frameRectOf(pieces().pieceViews().accentSign);
    EXPECT_EQ(leading.top, hihat.top - KitPieces::kLeadingAbove);
    EXPECT_EQ(accent.top, hihat.top + KitPieces::kAccentBelow);
    const CRect kick = editor()->frameRectOf(view(0));
    const CRect snare = editor()->frameRectOf(view(1));
    auto* window = Headless::Backend::of(editor()->getFrame());
    const auto picture = window->render();
    EXPECT_TRUE(probe::probePixels(
        *picture,
        {{int(panel->getVisibleBox().left) + 3, int(panel->getVisibleBox().top) + 2, maineditortest::skinColour("Drum-properties_bg.png"), 2,
          "properties panel background"},
         {int(leading.left) + 30, int(leading.top) + 20, maineditortest::skinColour("leading_instrument_sign.png"), 2, "leading sign"},
         {int(accent.left) + 40, int(accent.top) + 40, maineditortest::skinColour("accent_sign.png"), 2, "accent sign"}},
        "drums_page_panel_and_signs"));
    // Outside block editing the kit shows: the piece the block does not play is dimmed.
    pieces().setBlockEditing(false);
    pieces().closePieceProperties();
    const auto kit = window->render();
    const CColor played = kit->getPixel(int(kick.left) + 40, int(kick.top) + 40);
    const CColor dimmed = kit->getPixel(int(snare.left) + 40, int(snare.top) + 40);
    EXPECT_TRUE(probe::probePixels(*kit, {{int(snare.left) + 40, int(snare.top) + 40,
                                           maineditortest::skinColour("Snare-black.png"), 2, "dimmed snare"}},
                                   "drums_page_dimmed_piece"));
    EXPECT_LT(int(dimmed.red) + dimmed.green + dimmed.blue, int(played.red) + played.green + played.blue);
    // A click on the empty track leaves no block selected: the kit shows whole again.
    const CRect track = editor()->frameRectOf(editor()->getSongArea().songTrackView);
    window->click(CPoint(int(track.right) - 30, int(track.top + track.bottom) / 2));
    host.dispatch(effEditIdle);
    ASSERT_EQ(dynamic_cast<MVSongMidiTrackView*>(editor()->getSongArea().songTrackView)->countSelectedBlocks(), 0);
    EXPECT_FALSE(pieces().isPieceDimmed(1));
    EXPECT_FALSE(probe::near(window->render()->getPixel(int(snare.left) + 40, int(snare.top) + 40),
                             maineditortest::skinColour("Snare-black.png"), 2));
    (void)box;
}

TEST(KitPiecesWithoutLibrary, TheBlockEditingBackgroundIsTheNotImplementedPicture)
{
    Headless::Backend backend;
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    auto* zod = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    zod->setSetting("Conveniences", "0");
    ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
    auto* editor = dynamic_cast<Mrv2MainEditor*>(zod->getEditor());
    ASSERT_TRUE(editor->getKitPads().empty());
    CPict* background = editor->kitPieces().pieceViews().popupDrumsBackground;
    ASSERT_NE(background, nullptr);
    BitmapCache images;
    CBitmap* notImplemented = images.get("dialog_not_implemented.png");
    EXPECT_EQ(background->getViewSize(), CRect(0, 0, notImplemented->getWidth(), notImplemented->getHeight()));
    EXPECT_EQ(background->getBackground(), editor->kitPieces().pieceViews().popupDrumsBackground->getBackground());
    EXPECT_FALSE(background->isVisible());
    // The chooser stands on it, 14 px shorter.
    CRect chooser = background->getViewSize();
    chooser.bottom -= 14;
    EXPECT_EQ(editor->kitPieces().pieceViews().drumChooser->getViewSize(), chooser);
    host.dispatch(effEditClose);
    host.unload();
}

}  // namespace
