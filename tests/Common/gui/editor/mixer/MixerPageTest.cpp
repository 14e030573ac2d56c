// The mixer page over the mixer rig in a headless frame, driven by scripted
// clicks and menu answers: strip counting and the centred row, perspective,
// selection rules, the fx highlight's delayed restore, the meters, the effect
// row's layout, and a drawing probed on the colour-coded skin.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "gui/editor/params/EditorParameters.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/Label.h"
#include "tests/Common/mixer/MixerRig.h"
#include "plugin/ParameterRegistry.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "plugin/PresetParamUser.h"
#include "gui/editor/params/RightClickControls.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"
#include "gui/widgets/StretchableRect.h"

namespace {

using namespace VSTGUI;

using editortest::skinColour;

// The editor as the page and its parameters see it.
class StandInEditor : public MixerPageHost, public ParameterEditor, public CControlListener
{
public:
    // MixerPageHost
    CControlListener* controlListener() override { return this; }
    // Lookup goes through the registry that the fixture fills in its constructor. The downcast is
    // valid because each object added there is one of the mixer's editor parameters.
    EditorParameterBase* parameter(int32_t id) override
    {
        return static_cast<EditorParameterBase*>(registry.findEditorParameterById(id));
    }
    // Time stands still unless a test changes now, so a delay can be tested to the exact tick
    // without waiting.
    uint32_t ticks() override { return now; }
    CViewContainer* builderContainer() override { return main; }
    // Both arrays go out by reference and start as nulls. The page puts its knobs and labels into
    // them, and the tests read them back from here after open().
    std::array<CRCAnimKnob*, 18>& effectKnobs() override { return knobs; }
    std::array<Label*, 18>& effectLabels() override { return labels; }

    // ParameterEditor
    bool isEditorOpen() const override { return true; }
    bool hasMixerView() const override { return page != nullptr; }
    bool onGuiThread() const override { return true; }
    // Until open() has set page there is no control to find, so the answer is null. The same holds
    // for the fade controls below.
    CControl* mixerControl(int32_t id, int32_t strip) override { return page ? page->stripControl(id, strip) : nullptr; }
    CControl* micFadeControl(int32_t mic) override { return page ? page->fadeControlOf(mic) : nullptr; }

    // CControlListener: what reaches the editor.
    void valueChanged(CControl* control) override { reports.push_back(control->getTag()); }

    ParameterRegistry registry;
    CMixer* page = nullptr;
    CViewContainer* main = nullptr;
    uint32_t now = 1000;
    std::array<CRCAnimKnob*, 18> knobs{};
    std::array<Label*, 18> labels{};
    // Tags in order of arrival. A strip control's tag is strip x 2048 + parameter id, so one
    // number tells both which strip and which parameter was touched.
    std::vector<int32_t> reports;
};

// Microphones: 0 Kick, 1 Snare, 2/3 the OH pair, 4 Room; bus pair 0 shown mono.
class MixerPage : public ::testing::Test
{
protected:
    static constexpr int kPageWidth = 878;
    static constexpr int kPageHeight = 453;

    MixerPage()
    {
        const char* names[] = {"Kick", "Snare", "OH", "OHR", "Room"};
        for (int i = 0; i < 5; ++i)
            rig.mic(i).name = names[i];
        // The stereo flag on OH makes microphone 3, OHR, its right half. It is set before
        // numbering and routing run, so both work with the pair already declared.
        rig.mic(2).flags |= Mic::kStereoOut;
        rig.mics.numberMics();
        rig.reroute();
        // Seven channels are made visible but give only five strips, because the OH pair and the
        // bus pair take one strip each. The mono mask below names the bus pair by its first
        // channel alone.
        for (int i : {0, 1, 2, 3, 4, kFirstBusChannel, kFirstBusChannel + 1})
            viewMask.set(i);
        monoBuses.set(kFirstBusChannel);
        for (int i = 0; i < 5; ++i)
            display[size_t(displayCount++)] = uint16_t(i == 4 ? 4 : i);

        // The targets hold addresses of fixture members and must be filled before the parameters
        // below are built from them. A later change to reverse is then seen through the pointer by
        // page and parameters alike.
        targets.mixer = &rig.mixer;
        targets.displayChannels = &display;
        targets.displayChannelCount = &displayCount;
        targets.reverseStereo = &reverse;
        // The page's strips are the display positions.
        displayCount = 0;
        // Position in this table is the strip number and the value is the channel: strip 3 is
        // channel 4 (Room), strip 4 the first bus channel. Channel 3 is left out because it shares
        // strip 2 with channel 2.
        for (int channel : {0, 1, 2, 4, kFirstBusChannel})
            display[size_t(displayCount++)] = uint16_t(channel);
        editor.registry.add(kParamMixVol, std::make_unique<MicVolParam>(&editor, targets));
        editor.registry.add(kParamMixSolo, std::make_unique<MicSoloParam>(&editor, targets));
        editor.registry.add(kParamMixMute, std::make_unique<MicMuteParam>(&editor, targets));
        editor.registry.add(kParamMixPhase, std::make_unique<MicPhaseParam>(&editor, targets));
        editor.registry.add(kParamMixPan, std::make_unique<MicPanParam>(&editor, targets));
        editor.registry.add(kParamMixPanRight, std::make_unique<MicPanRParam>(&editor, targets));
        editor.registry.add(kParamFade, std::make_unique<MicFadeParam>(&editor, targets));

        // The frame leaves a border round the page that open() places at (12, 44): 878 + 24 = 902
        // wide gives 12 pixels on either side, and 453 + 60 = 513 high gives 44 above and 16
        // below.
        frame = new CFrame(CRect(0, 0, kPageWidth + 24, kPageHeight + 60), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        editor.main = frame;
    }
    // The frame is reference counted and dropped here by hand. This body runs before the members
    // are destroyed, so the page goes while the mixer, masks and knobs it points to still exist.
    ~MixerPage() override { frame->forget(); }

    // Builds the page over the fixture's own state and hands it to the frame, which owns it from
    // addView() on. What a test wants to see at opening must be set in the rig before this call. A
    // smaller width makes the strips overflow.
    CMixer* open(int width = kPageWidth)
    {
        MixerPageSource source;
        source.mixer = &rig.mixer;
        source.viewMask = &viewMask;
        source.monoBusMask = &monoBuses;
        source.reverseStereo = &reverse;
        source.knobs = &knobs;
        auto* page = new CMixer(editor, source, CRect(12, 44, 12 + width, 44 + kPageHeight),
                                skin.get("mixer_bg.png"));
        frame->addView(page);
        // The editor must know the page before the strips are refreshed, since mixerControl()
        // answers null as long as page is unset.
        editor.page = page;
        page->refreshStrips();
        return page;
    }

    // The centre of a strip's name button in frame coordinates.
    CPoint nameOf(CMixer* page, int strip)
    {
        // The point is given in the space of the whole strip row, so the strip number is part of
        // x: with strips 62 wide, strip 3 gives 3 x 62 + 31 = 217. localToFrame() then adds the
        // offsets of the enclosing views.
        CPoint p(strip * CMixer::kStripWidth + 31, 279);
        page->strips()[size_t(strip)].nameButton->localToFrame(p);
        return p;
    }

    // A strip is selected when its name button's value is 1, so the buttons' values from left to
    // right are the whole selection.
    std::vector<float> selection(CMixer* page)
    {
        std::vector<float> v;
        for (const MixerStrip& s : page->strips())
            v.push_back(s.nameButton->getValue());
        return v;
    }

    mixertest::MixerRig rig{5};
    ChannelMask viewMask;
    ChannelMask monoBuses;
    uint8_t reverse = 0;
    std::array<uint16_t, 128> display{};
    int32_t displayCount = 0;
    ParameterTargets targets;
    ParameterRegistry knobRegistry;
    ActionPrototypes prototypes;
    // Members are built in the order of declaration, so the registry and the prototypes above
    // exist before the knobs that are constructed from them, and are destroyed after them. Keep
    // this order.
    PresetParamUser knobs{knobRegistry, prototypes};
    StandInEditor editor;
    // Built with the other members and therefore ahead of the frame, which only the constructor's
    // body creates. It is also destroyed after the destructor has released that frame.
    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
};

TEST_F(MixerPage, StripsFollowTheMaskAndTheRowIsCentred)
{
    CMixer* page = open();
    // Kick, Snare, the OH pair (one stereo strip), Room, bus pair 0 (mono).
    ASSERT_EQ(page->stripCount(), 5);
    const auto& strips = page->strips();
    EXPECT_EQ(strips[2].stereo, 1);
    EXPECT_EQ(strips[2].secondChannel, &rig.mic(3));
    EXPECT_EQ(strips[4].channelIndex, kFirstBusChannel);
    EXPECT_EQ(strips[4].stereo, 0);   // equal pans: one mono strip with one meter
    EXPECT_EQ(strips[4].rightMeter, nullptr);
    EXPECT_EQ(strips[3].nameButton->getText(), "Room");

    const int a = 5 * 62;
    // With five strips a is 310, so left = 439 - 171 + 2 = 270. The window frame then spans 270 to
    // 612, and the row, set 14 pixels inside it, 284 to 594.
    const int left = kPageWidth / 2 - (32 + a) / 2 + 2;
    EXPECT_EQ(page->windowFrame()->getViewSize(), CRect(left, 20, left + 32 + a, 20 + 331));
    EXPECT_EQ(page->stripRow()->getViewSize(), CRect(left + 14, 30, left + 14 + a, 332));
    EXPECT_EQ(page->stripControl(kParamMixVol, 1)->getTag(), 1 * 2048 + kParamMixVol);
    EXPECT_EQ(page->stripControl(CMixer::kOutputMenuId, 4)->getTag(), 4 * 2048 + 38);
}

TEST_F(MixerPage, MoreStripsThanFitScrollTheRow)
{
    CMixer* page = open(300);   // room for 244 pixels of strips
    // The page gives up 56 pixels of its width, so 244 remain for five strips that need 310. The
    // visible row shrinks to 244 and its content keeps the full 310, which is what calls for the
    // scrollbar.
    const CRect frameRect = page->windowFrame()->getViewSize();
    EXPECT_EQ(frameRect.width(), 300 - 56 + 32);
    EXPECT_EQ(page->stripRow()->getViewSize().width(), 300 - 56);
    EXPECT_EQ(page->stripRow()->getContainerSize().width(), 5 * 62);
    EXPECT_NE(page->stripRow()->getHorizontalScrollbar(), nullptr);
}

TEST_F(MixerPage, ControlsShowTheParametersAndReportWithStripTags)
{
    // Set before the page opens, so the texts and values checked below must come from reading the
    // mixer at opening. A gain of 0.5 is 20 x log10(0.5) = -6.02 dB, shown as -6.0.
    rig.mic(1).volume = 0.5f;
    rig.mic(2).phaseSign = -1.0f;
    CMixer* page = open();
    const auto* volume = page->strips()[1].volumeEdit;
    EXPECT_NEAR(volume->getValue(), editor.parameter(kParamMixVol)->function().toNormalized(0.5f), 1e-6f);
    EXPECT_STREQ(volume->getText(), "-6.0");
    EXPECT_EQ(page->strips()[1].outputMenu->getDisplayText(), std::string("1"));

    // A click on Snare's mute button reaches the editor with tag 1 x 2048 + 3.
    CPoint mute(1 * 62 + 40, 50);
    page->strips()[1].muteButton->localToFrame(mute);
    window->click(mute);
    ASSERT_FALSE(editor.reports.empty());
    EXPECT_EQ(editor.reports.back(), 1 * 2048 + kParamMixMute);
}

TEST_F(MixerPage, OutputRoutesGoThroughTheMixersHandOver)
{
    CMixer* page = open();
    const int before = rig.mic(1).route;
    // The call only leaves a request: effectiveRoute() reports the wanted output at once, while
    // route keeps the old one until the audio side has processed a block.
    page->routeStripToOutput(1, 3);
    EXPECT_EQ(rig.mic(1).route, before);   // the audio thread has not taken it yet
    EXPECT_EQ(rig.mic(1).effectiveRoute(), 3);
    // One block with no input stands in for the audio thread, which takes the pending route here.
    rig.runBlock({});
    EXPECT_EQ(rig.mic(1).route, 3);
    // Routes count from 0 and the strip's text counts from 1, so route 3 reads "4".
    EXPECT_EQ(page->strips()[1].outputText, "4");
    page->routeStripToOutput(1, 99);   // beyond the outputs: nothing
    EXPECT_EQ(rig.mic(1).effectiveRoute(), 3);
}

TEST_F(MixerPage, AudiencePerspectiveSwapsAStereoStripsMeters)
{
    CMixer* page = open();
    rig.mic(2).rmsMeter.setLevel(1.0f);     // left: 0 dB
    rig.mic(3).rmsMeter.setLevel(0.0f);     // right: silent
    // Setting a level changes only the channel. The meter controls move when the page polls the
    // levels here, so each change of level or perspective needs this call before the segments are
    // checked.
    page->updateMeters();
    const MixerStrip& oh = page->strips()[2];
    EXPECT_GT(oh.leftMeter->litSegments(), 40);
    EXPECT_EQ(oh.rightMeter->litSegments(), 0);

    // The answer has to be queued before the menu opens, because the popup is answered within the
    // call that shows it.
    backend.answerPopup(1);   // "Audience Perspective"
    popupMenuAt(page->mixerMenu(), CPoint(10, 10));
    // The choice is written through the pointer to the fixture's flag. The channels keep their
    // levels; only the meter each one is drawn on changes, so the silent right channel now shows
    // on the left.
    EXPECT_EQ(reverse, 1);
    page->updateMeters();
    EXPECT_EQ(oh.leftMeter->litSegments(), 0);
    EXPECT_GT(oh.rightMeter->litSegments(), 40);
    EXPECT_FALSE(page->mixerMenu()->getEntry(0)->isChecked());
    EXPECT_TRUE(page->mixerMenu()->getEntry(1)->isChecked());
}

TEST_F(MixerPage, ChoosingTheCheckedPerspectiveAgainChangesNothing)
{
    CMixer* page = open();
    // The pan is the witness here: if choosing the checked entry ran the change of perspective
    // again, a mirrored pan would read 0.7 and not 0.3.
    rig.mic(0).pan = 0.3f;
    backend.answerPopup(0);   // "Drummer Perspective (Default)", already checked
    popupMenuAt(page->mixerMenu(), CPoint(10, 10));
    EXPECT_EQ(reverse, 0);
    EXPECT_EQ(rig.mic(0).pan, 0.3f);
    EXPECT_TRUE(page->mixerMenu()->getEntry(0)->isChecked());
    EXPECT_FALSE(page->mixerMenu()->getEntry(1)->isChecked());
}

TEST_F(MixerPage, MonoBusStripSumsItsPairOnTheGuiSide)
{
    CMixer* page = open();
    rig.bus(0).rmsMeter.setLevel(0.25f);
    rig.bus(1).rmsMeter.setLevel(0.25f);
    page->updateMeters();
    // The two levels add up to 0.25 + 0.25 = 0.5. The expected count is that level's share of the
    // 53 segments, rounded to the nearest whole by adding 0.5 before the cast cuts off the
    // fraction.
    const int expected = int(53 * levelToMeterPosition(0.5f) + 0.5f);
    EXPECT_EQ(page->strips()[4].leftMeter->litSegments(), expected);
    EXPECT_EQ(rig.bus(0).rmsMeter.level(), 0.25f);   // the audio thread's field is left alone
}

TEST_F(MixerPage, ClicksSelectStripsByTheRules)
{
    CMixer* page = open();
    // With no double click time, two quick clicks on one strip count as two single clicks. The
    // last steps click strip 4 twice in a row and rely on this.
    frame->setDoubleClickTime(0);
    window->click(nameOf(page, 1));
    EXPECT_EQ(selection(page), (std::vector<float>{0, 1, 0, 0, 0}));
    EXPECT_EQ(page->anchor(), page->strips()[1].nameButton);

    window->click(nameOf(page, 3), kLButton | kShift);   // range from the anchor
    EXPECT_EQ(selection(page), (std::vector<float>{0, 1, 1, 1, 0}));
    // A shift click leaves the anchor on strip 1, so the new range runs from 1 to 2. It replaces
    // the earlier range and does not add to it, which is why strip 3 goes off.
    window->click(nameOf(page, 2), kLButton | kShift);   // 3 lies outside the new range
    EXPECT_EQ(selection(page), (std::vector<float>{0, 1, 1, 0, 0}));

    // A right click on a selected strip keeps it and opens the channel menu;
    // its "Select All Channels" selects every strip.
    backend.answerPopup(0);
    window->click(nameOf(page, 1), kRButton);
    EXPECT_EQ(selection(page), (std::vector<float>{1, 1, 1, 1, 1}));
    ASSERT_FALSE(backend.popups().empty());

    // A plain click on a selected strip clears the whole selection but it.
    window->click(nameOf(page, 4));
    // The clicked strip was on, so it goes off together with the others, and with nothing selected
    // the anchor is dropped too. The next click on it selects it afresh.
    EXPECT_EQ(selection(page), (std::vector<float>{0, 0, 0, 0, 0}));
    EXPECT_EQ(page->anchor(), nullptr);

    const auto& strips = page->selectedStripMask();
    EXPECT_EQ(strips[0], 0u);
    window->click(nameOf(page, 4));
    // The mask has 32 bits to a word, so channel 64 is bit 0 of word 2 and the word reads 1.
    // Channel 65, the pair's other half, would add 2 and is not in it.
    EXPECT_EQ(page->selectedChannelMask()[2], 1u);   // bus pair 0 is channel 64
}

TEST_F(MixerPage, FxHighlightReturnsMoreThan200MillisecondsAfterTheLastRelease)
{
    CMixer* page = open();
    // Setting the value directly does not pass through the click handling, so the backgrounds must
    // be brought up to date by hand. The second argument of stripBackground() is the look: 0
    // plain, 1 selected, 2 affected by an effect knob.
    page->strips()[0].nameButton->setValue(1.0f);
    page->updateStripBackgrounds();
    EXPECT_EQ(page->strips()[0].container->getBackground(), page->stripBackground(false, 1));

    page->highlightAffectedChannels({1u << 1, 0, 0, 0});   // Snare
    EXPECT_EQ(page->strips()[1].container->getBackground(), page->stripBackground(false, 2));
    // An empty mask means the knob was let go. It only starts the wait; the highlight itself stays
    // until a later meter update finds that enough time has passed.
    page->highlightAffectedChannels({0, 0, 0, 0});
    EXPECT_TRUE(page->restorePending());
    // Exactly 200 ticks are not enough and 201 are. Strip 1 then returns to plain and strip 0 to
    // its selected look, so the restore follows the selection as it stands.
    editor.now += 200;
    page->updateMeters();
    EXPECT_EQ(page->strips()[1].container->getBackground(), page->stripBackground(false, 2));
    editor.now += 1;
    page->updateMeters();
    EXPECT_FALSE(page->restorePending());
    EXPECT_EQ(page->strips()[1].container->getBackground(), page->stripBackground(false, 0));
    EXPECT_EQ(page->strips()[0].container->getBackground(), page->stripBackground(false, 1));
}

TEST(EffectRow, PanelsTakeFullOrScaledWidths)
{
    auto all = [](int32_t) { return true; };
    int32_t total = 0;
    // With no groups given, ten default slots are laid out. The width is 72 + 179 / 400 x (112 -
    // 72) = 89.9, cut to 89. Neighbours overlap by 5 pixels, so the total is 5 + 10 x 84 = 845.
    auto slots = layoutEffectRow({}, all, &total);
    ASSERT_EQ(slots.size(), 10u);
    for (const EffectRowSlot& slot : slots)
        EXPECT_EQ(slot.width, 89);   // r = 179 / 400 between 72 and 112
    EXPECT_EQ(total, 5 + 10 * (89 - 5));

    auto sixInUse = [](int32_t i) { return i < 6; };
    // Each group is given as kind, first control and last control, both ends included. Two groups
    // of three take the full width of 272, and with the overlap of 5 the total is 5 + 2 x 267 =
    // 539.
    slots = layoutEffectRow({{3, 0, 2}, {1, 3, 5}}, sixInUse, &total);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].width, 272);
    EXPECT_EQ(total, 539);

    // A control of a group's range that is not in use is not counted.
    auto gap = [](int32_t i) { return i != 1 && i < 3; };
    slots = layoutEffectRow({{2, 0, 2}}, gap, &total);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].count, 2);
}

TEST_F(MixerPage, EffectRowPanelsAreCentredWithTheirGroupsLook)
{
    for (int g = 0; g < 2; ++g) {
        PresetParamUser::PPGroup& group = knobs.group(g);
        group.kind = g == 0 ? 0 : 12;   // both look like reverb
        group.rangeLow = int8_t(3 * g);
        group.rangeHigh = int8_t(3 * g + 2);
        group.name = g == 0 ? "Room" : "";
    }
    for (int i = 0; i < 6; ++i) {
        PresetParamUser::PPBox& box = knobs.knob(i);
        box.targets.resize(1);
        box.targets[0].parameterId = kParamMixVol;
        box.targets[0].rangeLow = 0.0f;
        box.targets[0].rangeHigh = 1.0f;
    }
    // Groups and knobs must be complete by now, since opening the page is what lays out the effect
    // row.
    CMixer* page = open();
    const auto& groups = page->effectGroups();
    ASSERT_NE(groups[0], nullptr);
    ASSERT_NE(groups[1], nullptr);
    EXPECT_EQ(groups[2], nullptr);
    EXPECT_EQ(groups[0]->getViewSize().width(), 272);
    // The row is centred in 854 pixels, the page width less 24: (854 - 539) / 2 = 157 in whole
    // pixels. The second panel starts at 157 + 272 - 5 = 424, overlapping the first by 5.
    EXPECT_EQ(groups[0]->getViewSize().left, (854 - 539) / 2);
    EXPECT_EQ(groups[1]->getViewSize().left, (854 - 539) / 2 + 272 - 5);
    auto* panel = static_cast<StretchableRect*>(groups[1]->getView(0));
    ASSERT_NE(panel, nullptr);
    auto picture = window->renderView(groups[1]);
    EXPECT_TRUE(Headless::near(picture->getPixel(100, 60), skinColour("effect_reverb.png"), 8))
        << Headless::describe(picture->getPixel(100, 60));
    EXPECT_TRUE(editor.knobs[0]->isVisible());
    EXPECT_EQ(editor.knobs[0]->getTag(), 29);
}

// The labels under the effect knobs are the mixer's: it hides them, and
// names the ones it shows; a slot with no label (or none at all) is left be.
TEST_F(MixerPage, EffectLabelsAreShownNamedOrHiddenBySlot)
{
    CMixer* page = open();
    Label* first = editor.labels[0];
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(editor.labels[12], nullptr);   // the preset builder's slots need "Conveniences"

    page->showEffectLabel(0, true, "Room Size");
    EXPECT_TRUE(first->isVisible());
    EXPECT_STREQ(first->getText(), "Room Size");
    page->showEffectLabel(0, false, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_STREQ(first->getText(), "Room Size") << "a hidden label keeps its name";
    // Slots -1 and 18 lie outside the array of 18 and slot 12 holds a null, so both the range and
    // the pointer must be checked before a label is touched.
    for (int32_t slot : {-1, 12, 18})
        page->showEffectLabel(slot, true, "none");
    EXPECT_FALSE(first->isVisible());
}

// The page drawn headless: every strip's background at its column, the
// selection look on exactly the two selected strips, a full meter lit to its
// top row and an empty one unlit.
TEST_F(MixerPage, DrawingShowsStripsSelectionAndMeters)
{
    CMixer* page = open();
    page->strips()[1].nameButton->setValue(1.0f);
    page->strips()[3].nameButton->setValue(1.0f);
    page->updateStripBackgrounds();
    // A level of 4.0 is about +12 dB, well above the meter's 0 dB, so the count of lit segments
    // must stop at the top.
    rig.mic(0).rmsMeter.setLevel(4.0f);   // above 0 dB: every segment
    rig.mic(1).rmsMeter.setLevel(0.0f);
    page->updateMeters();

    std::vector<Headless::PixelExpect> probes;
    const CPoint rowOrigin = [&] {
        CPoint p(0, 0);
        page->strips()[0].container->localToFrame(p);   // the row's own space
        return p;
    }();
    const char* looks[5] = {"channelStripBG_mono.png", "channelStripBG_mono_selected.png",
                            "channelStripBG_stereo.png", "channelStripBG_mono_selected.png",
                            "channelStripBG_mono.png"};
    // Each bitmap of the skin has a colour of its own, so one pixel per strip tells which
    // background was drawn. The probe sits in the middle column, 62 x k + 31, and allows a
    // difference of 8.
    for (int k = 0; k < 5; ++k)
        probes.push_back({int(rowOrigin.x) + 62 * k + 31, int(rowOrigin.y) + 1 + 242, skinColour(looks[k]), 8,
                          std::string("strip ") + std::to_string(k)});
    const CRect full = page->strips()[0].leftMeter->getViewSize();
    const CRect empty = page->strips()[1].leftMeter->getViewSize();
    const CColor lit = skinColour("kanal_leds_on.png");
    probes.push_back({int(rowOrigin.x + full.left + 8), int(rowOrigin.y + full.top), lit, 8, "full meter, top row"});
    // The bottom edge of a rectangle is exclusive, so its last row is bottom - 1. An unlit meter
    // lets the strip's background through, here the selected look because strip 1 is selected.
    probes.push_back({int(rowOrigin.x + empty.left + 8), int(rowOrigin.y + empty.bottom - 1),
                      skinColour("channelStripBG_mono_selected.png"), 8, "empty meter, bottom row"});
    const Headless::ProbeReport report = window->probe(probes, "mixer_page");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    // The check above does not end the test when it fails, so the picture is written in either
    // case.
    window->renderToPNG(testing::TempDir() + "mixer_page.png");
}

}  // namespace
