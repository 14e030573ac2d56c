// The preset builder panel in the whole window of the instrument with a kit
// of four microphones: built only with "Conveniences", hidden until the hit
// zone in the bottom left corner is clicked, shown on top and hidden again
// by the next click; it lists the kit's pieces and the mixer's channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "gui/widgets/CHitPad.h"
#include "platform/vstgui/view/CFrame.h"
#include "mixer/ChannelMask.h"
#include "gui/editor/params/EditorParameters.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "kit/Position.h"
#include "gui/editor/presets/PresetBuilder.h"
#include "gui/editor/params/RightClickControls.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/widgets/SelectionButtons.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

class BuilderInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(editortest::startMainEditorOnTestKit(host, root.path()));
    }
    // The window closes with the instrument.
    void TearDown() override { host.unload(); }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    CControl* toggleZone() const
    {
        CFrame* frame = editor()->getFrame();
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            if (auto* pad = dynamic_cast<CHitPad*>(frame->getView(i)); pad && pad->getTag() == 126)
                return pad;
        return nullptr;
    }
    void clickZone()
    {
        window()->mouseDown(CPoint(5, 620), kLButton);
        window()->mouseUp(CPoint(5, 620), kLButton);
    }

    testsupport::TempDir root;
    Headless::Backend backend;
    testhost::TestHost host;
};

}  // namespace

TEST_F(BuilderInWindow, WithoutConveniencesThereIsNoPanelAndNoZone)
{
    editor()->setConveniences(false);
    ASSERT_TRUE(open());
    EXPECT_EQ(editor()->getPresetBuilder(), nullptr);
    EXPECT_EQ(toggleZone(), nullptr);
}

TEST_F(BuilderInWindow, TheCornerZoneShowsThePanelOnTopAndHidesItAgain)
{
    editor()->setConveniences(true);
    ASSERT_TRUE(open());
    CPresetBuilder* panel = editor()->getPresetBuilder();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getViewSize(), CRect(0, 50, Mrv2MainEditor::kWindowWidth, 568));
    CControl* zone = toggleZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->getViewSize(), CRect(0, Mrv2MainEditor::kWindowHeight - 100, 10, Mrv2MainEditor::kWindowHeight));

    // Row 0's FROM field of the panel: white only while the panel shows.
    const CPoint from(351, 50 + 518 - 146 + 1);
    CFrame* frame = editor()->getFrame();
    const auto hidden = window()->render();
    EXPECT_FALSE(probe::near(hidden->getPixel(from.x, from.y), kWhiteCColor, 0));
    clickZone();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(frame->getView(frame->getNbViews() - 1), panel) << "brought to the front";
    const auto shown = window()->render();
    Headless::keepIfAsked(*shown, "preset_builder_window");
    EXPECT_TRUE(probe::probePixels(*shown, {{from.x, from.y, kWhiteCColor, 0, "FROM field"}}, "preset_builder_window"));
    clickZone();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(probe::near(window()->render()->getPixel(from.x, from.y), hidden->getPixel(from.x, from.y), 0));
    clickZone();
    EXPECT_TRUE(panel->isVisible());

    // The panel lists the kit's pieces and the mixer's microphone channels.
    const PosHolder& positions = instrument()->kitSetup().positions();
    ASSERT_GT(positions.size(), 0u);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(panel->instrumentButton(int32_t(i))->getText(), positions.at(int(i))->shownText());
    std::vector<std::string> captions;
    for (int32_t i = 0; i < panel->channelButtonCount(); ++i)
        if (panel->channelIdOfButton(i) < kFirstBusChannel)
            captions.push_back(panel->channelButtonAt(i)->getText());
    for (const char* mic : {"Kick", "Snare", "OH", "Room"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), mic), captions.end()) << mic;

    // A change of the combined preset (command 32) shows the knobs anew.
    instrument()->presetKnobs().knob(0).name = "Ambience";
    CHitPad preset(CRect(), nullptr, 32);
    editor()->valueChanged(&preset, 32, 0, 0, 0);
    EXPECT_STREQ(panel->knobNameEdit()->getText(), "Ambience");

    // Closing and opening again builds a hidden panel in the new frame.
    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getPresetBuilder(), nullptr);
    ASSERT_TRUE(open());
    ASSERT_NE(editor()->getPresetBuilder(), nullptr);
    EXPECT_FALSE(editor()->getPresetBuilder()->isVisible());
}

// With "Conveniences" the knobs of controller slots 10 to 15 lie in the panel
// while the mixer page lasts; when the page goes they leave the panel, and a
// new page puts its own there.
TEST_F(BuilderInWindow, ControllerSlotsTenToFifteenLiveInThePanelWhileTheMixerPageLasts)
{
    editor()->setConveniences(true);
    ASSERT_TRUE(open());
    CPresetBuilder* panel = editor()->getPresetBuilder();
    ASSERT_NE(panel, nullptr);
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    ASSERT_NE(editor()->getMixerView(), nullptr);
    auto slotKnobs = [panel] {
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < panel->getNbViews(); ++i)
            if (auto* knob = dynamic_cast<CRCAnimKnob*>(panel->getView(i)); knob && knob->getTag() % 2048 == 29)
                slots.push_back(knob->getTag() / 2048);
        return slots;
    };
    const std::vector<int32_t> tenToFifteen{10, 11, 12, 13, 14, 15};
    EXPECT_EQ(slotKnobs(), tenToFifteen);
    for (int32_t slot : tenToFifteen) {
        ASSERT_NE(editor()->controllerControl(slot), nullptr) << slot;
        EXPECT_EQ(editor()->controllerControl(slot)->getParentView(), static_cast<CView*>(panel)) << slot;
    }
    ASSERT_NE(editor()->controllerControl(3), nullptr);
    EXPECT_NE(editor()->controllerControl(3)->getParentView(), static_cast<CView*>(panel)) << "the effect row's";

    const int32_t views = panel->getNbViews();
    editor()->hideMixerPage(true);
    EXPECT_EQ(editor()->getMixerView(), nullptr);
    EXPECT_TRUE(slotKnobs().empty());
    EXPECT_EQ(panel->getNbViews(), views - 12) << "the six knobs and their labels";
    for (int32_t slot : tenToFifteen)
        EXPECT_EQ(editor()->controllerControl(slot), nullptr) << slot;

    editor()->showPage(Mrv2MainEditor::kMixerPage);
    EXPECT_EQ(slotKnobs(), tenToFifteen) << "the new page's knobs, one set";
    EXPECT_EQ(panel->getNbViews(), views);
}

// The host's automation sets the volume of the channel the panel shows on
// its own thread: the field stays until the editor's next periodic update.
TEST_F(BuilderInWindow, TheEditorsUpdateMovesAFieldWhoseTargetAnotherThreadChanged)
{
    editor()->setConveniences(true);
    ASSERT_TRUE(open());
    CPresetBuilder* panel = editor()->getPresetBuilder();
    ASSERT_NE(panel, nullptr);
    int32_t snare = -1;
    for (int32_t i = 0; i < panel->channelButtonCount(); ++i)
        if (panel->channelButtonAt(i)->getText() == "Snare")
            snare = panel->channelIdOfButton(i);
    ASSERT_GE(snare, 0);
    ASSERT_NE(panel->channelMenu()->setCurrentById(snare), nullptr);
    panel->valueChanged(panel->channelMenu());
    ASSERT_EQ(panel->currentChannel(), snare);

    MLParameterBase* volume = editor()->findParameter(kParamOutVolume);
    ASSERT_NE(volume, nullptr);
    CControl* field = panel->parameterEdit(kParamOutVolume);
    const float before = field->getValue();
    const float position = before < 0.5f ? 0.8f : 0.2f;
    std::thread automation([&] { volume->setNormalized(position, ParamIndex{snare}, 0); });
    automation.join();
    EXPECT_NEAR(volume->getNormalized(ParamIndex{snare}), position, 1e-3f);
    EXPECT_EQ(field->getValue(), before);
    editor()->periodicUpdate();
    EXPECT_NEAR(field->getValue(), position, 1e-3f);
}
