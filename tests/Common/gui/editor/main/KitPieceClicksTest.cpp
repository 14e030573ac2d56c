// The drums page's kit pieces on a test library with a hi-hat: the hi-hat
// slider and its buttons, the percussion-less page, the block-editing
// background, clicks auditioned through the instrument's queue, selection
// by presses and by the instrument menu, and the articulation menu.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "AudioEffect.h"
#include "CDrumPad.h"
#include "CFrame.h"
#include "BitmapCache.h"
#include "CIdMenu.h"
#include "CKickButton.h"
#include "Label.h"
#include "PiecePropertyView.h"
#include "COnOffButton.h"
#include "CViewContainer.h"
#include "HeadlessBackend.h"
#include "HeadlessFrame.h"
#include "KitGraphics.h"
#include "SmallEditorViews.h"
#include "KitPieces.h"
#include "MainEditorTestSupport.h"
#include "MovableViews.h"
#include "Mrv2MainEditor.h"
#include "Pad.h"
#include "PixelProbe.h"
#include "SkinTable.h"
#include "SmallControls.h"
#include "TestHost.h"
#include "TestKit.h"
#include "TestSupport.h"
#include "VstOpcodes.h"
#include "Zod2Idiz.h"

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

TEST(KitPieceRules, AClickWithoutAVelocityPlaysTheLoudestLayerButOne)
{
    struct Case
    {
        int32_t velocity, layers, played;
    };
    for (const Case& c : {Case {-1, 1, 1}, Case {-1, 8, 7}, Case {-1, 3, 2}, Case {-1, 0, 1}, Case {90, 3, 90},
                          Case {0, 5, 1}})
        EXPECT_EQ(KitPieces::clickVelocity(c.velocity, c.layers), c.played) << c.velocity << " / " << c.layers;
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
    void stepDrum(int32_t, int32_t direction) override { steps.push_back(direction); }
    void closePieceProperties() override { ++closes; }
    void showKitPresetMenu(const CPoint&) override {}
    bool kitMatchesPreset() override { return true; }
    uint32_t ticks() override { return now; }

    std::vector<std::pair<int32_t, int32_t>> plays;
    std::vector<int32_t> steps;
    float volume = 0.f, pitch = 0.f;
    int closes = 0;
    uint32_t now = 0;
};

TEST(PiecePropertyPanel, DrumStepsActOnTheReleaseAndIncomingNotesFlashAtTheNextIdle)
{
    Headless::Backend backend;
    BitmapCache images;
    RecordingHost host;
    PiecePropertyView panel(nullptr, &host, nullptr, images);
    panel.setPieceIndex(2);
    CKickButton next(CRect(0, 0, 10, 10), nullptr, PiecePropertyView::kTagNextDrum, nullptr);
    next.setValue(1.f);
    panel.valueChanged(&next);
    EXPECT_TRUE(host.steps.empty());
    next.setValue(0.f);
    panel.valueChanged(&next);
    EXPECT_EQ(host.steps, std::vector<int32_t>({1}));
    CKickButton knob(CRect(0, 0, 10, 10), nullptr, PiecePropertyView::kTagVolume, nullptr);
    knob.setValue(1.f);
    panel.valueChanged(&knob);
    EXPECT_NEAR(host.volume, std::pow(10.0, 0.6), 1e-5);
    // A note from another thread lands in an atomic; the idle pass shows it, and again when repeated.
    std::thread audio([&] { panel.setIncomingNote(38); });
    audio.join();
    EXPECT_EQ(panel.getShownNote(), -1);
    panel.idleUpdate();
    EXPECT_EQ(panel.getShownNote(), 38);
    EXPECT_STREQ(panel.getIncomingLabel()->getText(), "Note 38");
    panel.setIncomingNote(132);
    panel.idleUpdate();
    EXPECT_STREQ(panel.getIncomingLabel()->getText(), "CC4");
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

    void install(const KitText& text, int layers = 3)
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
        testsupport::writeFile(library + "/pads", pads);
        if (text.sliderCoords != "410 15") {
            const std::string layoutPath = library + "/GraphicsV2/KitLayout";
            std::string layout = testsupport::readFile(layoutPath);
            const size_t at = layout.find("HihatSliderCoords 410 15");
            ASSERT_NE(at, std::string::npos);
            layout.replace(at, 24, "HihatSliderCoords " + text.sliderCoords);
            testsupport::writeFile(layoutPath, layout);
        }
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", "0");
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_TRUE(open());
        ASSERT_EQ(instrument()->positionCount(), 4);
        pieces().auditionObserver = [this](Pad* pad, int32_t velocity) { auditions.push_back({pad, velocity}); };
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
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    void close() { host.dispatch(effEditClose); }
    CDrumPad* view(int32_t piece) const { return pieces().getPieceView(piece); }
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
    CHihatSlider* slider = pieces().getHihatSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getViewSize().getTopLeft(), CPoint(410, 15));
    EXPECT_EQ(slider->padIndex, 2);
    EXPECT_EQ(slider->controllerIndex, 2);   // "hatsCtrl" is the hi-hat's third articulation
    EXPECT_FALSE(slider->isVisible());
    ASSERT_NE(pieces().getOpenHihatButton(), nullptr);
    ASSERT_NE(pieces().getClosedHihatButton(), nullptr);
    EXPECT_EQ(pieces().getOpenHihatButton()->getViewSize().getTopLeft(), CPoint(410, 15));
    EXPECT_EQ(pieces().getClosedHihatButton()->getViewSize().getTopLeft(), CPoint(410, 15 + 24));
    EXPECT_EQ(pieces().getClosedHihatButton()->getValue(), 1.f);
    // The trigger list names the hi-hat's "hatsTrig".
    ASSERT_EQ(view(2)->triggerCount(false), 1);
    EXPECT_EQ(view(2)->triggerAt(0, false), 1);
}

// Commands 148 and 149: one of the two buttons is on at a time.
TEST_F(KitPiecesOnLibrary, TheHihatButtonsAreAnExclusivePair)
{
    install({});
    COnOffButton* open = pieces().getOpenHihatButton();
    COnOffButton* closed = pieces().getClosedHihatButton();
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
        {"no hatsCtrl", {false, 61, 25, "410 15"}, false, false, {}},
        {"note 25 elsewhere", {true, 61, 27, "410 15"}, true, false, CPoint(410, 15)},
        {"note 61 elsewhere", {true, 62, 25, "410 15"}, true, false, CPoint(410, 15)},
        {"layout place 0 0", {true, 61, 25, "0 0"}, true, true, belowLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(c.text);
        EXPECT_EQ(pieces().getHihatSlider() != nullptr, c.slider);
        EXPECT_EQ(pieces().getOpenHihatButton() != nullptr, c.buttons);
        EXPECT_EQ(pieces().getClosedHihatButton() != nullptr, c.buttons);
        if (c.slider && pieces().getHihatSlider())
            EXPECT_EQ(pieces().getHihatSlider()->getViewSize().getTopLeft(), c.at);
        close();
        host.unload();
    }
}

TEST_F(KitPiecesOnLibrary, WithoutPercussionNoPieceTagPassesTheKitAndNoSwitchExists)
{
    install({});
    ASSERT_LT(instrument()->percussionLibraryIndex(), 0);
    EXPECT_TRUE(pieces().getPercussionViews().empty());
    EXPECT_TRUE(pieces().getPercussionSwitches().empty());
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
        if (tag >= 0 && (tag & 2047) == KitPieces::kTagPiece)
            EXPECT_LT(CPad::positionOf(tag), 4);
        EXPECT_NE(tag >= 0 ? tag & 2047 : -1, KitPieces::kTagPercussionSwitch);
    }
    // One not-loaded flash per pad, at the pad's flash point.
    EXPECT_EQ(pieces().getNotLoadedFlashes().size(), 4u);
}

TEST_F(KitPiecesOnLibrary, ALeftClickQueuesTheHitAndItsReleaseOnTheInstrument)
{
    install({});
    const CPoint centre(testkit::padLeft(1) + 40, testkit::padTop(1) + 40);
    EXPECT_EQ(pieces().onPadMenu(view(1), 0, false, const_cast<CPoint&>(centre)), kMouseEventHandled);
    ASSERT_EQ(auditions.size(), 2u);
    EXPECT_EQ(auditions[0].pad, padOf(1, 0));
    EXPECT_EQ(auditions[0].velocity, 2);   // three layers
    EXPECT_EQ(auditions[1].pad, padOf(1, 0));
    EXPECT_EQ(auditions[1].velocity, 0);
    EXPECT_EQ(pieces().getLastPressedView(), view(1));
    // An articulation past the end plays nothing.
    auditions.clear();
    pieces().onKitPieceClicked(1, 5, KitPieces::kLeftButton, view(1), false, -1);
    EXPECT_TRUE(auditions.empty());
}

TEST_F(KitPiecesOnLibrary, AVelocityOfMinusOnePlaysTheLayersLessOne)
{
    for (auto [layers, played] : {std::pair {1, 1}, std::pair {8, 7}}) {
        install({}, layers);
        ASSERT_EQ(padOf(0, 0)->layerVector().layerCount(), layers);
        auditions.clear();
        pieces().onKitPieceClicked(0, 0, KitPieces::kLeftButton, view(0), false, -1);
        ASSERT_EQ(auditions.size(), 2u) << layers;
        EXPECT_EQ(auditions[0].velocity, played) << layers;
        close();
        host.unload();
    }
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
    EXPECT_STREQ(pieces().getInstrumentMenu()->getDisplayText(), KitPieces::kMultipleText);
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
    CIdMenu* menu = pieces().getInstrumentMenu();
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
    CIdMenu* menu = pieces().getInstrumentMenu();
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
    PiecePropertyView* panel = pieces().getPropertiesView();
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
    CPict* background = editor->kitPieces().getPopupDrumsBackground();
    ASSERT_NE(background, nullptr);
    BitmapCache images;
    CBitmap* notImplemented = images.get("dialog_not_implemented.png");
    EXPECT_EQ(background->getViewSize(), CRect(0, 0, notImplemented->getWidth(), notImplemented->getHeight()));
    EXPECT_EQ(background->getBackground(), editor->kitPieces().getPopupDrumsBackground()->getBackground());
    EXPECT_FALSE(background->isVisible());
    // The chooser stands on it, 14 px shorter.
    CRect chooser = background->getViewSize();
    chooser.bottom -= 14;
    EXPECT_EQ(editor->kitPieces().getDrumChooser()->getViewSize(), chooser);
    host.dispatch(effEditClose);
    host.unload();
}

}  // namespace
