// The preset builder panel in the whole window of the instrument with a kit
// of four microphones: built only with "Conveniences", hidden until the hit
// zone in the bottom left corner is clicked, shown on top and hidden again
// by the next click; it lists the kit's pieces and the mixer's channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../EditorHostEntry.h"
#include "Buttons.h"
#include "CFrame.h"
#include "HeadlessBackend.h"
#include "HeadlessFrame.h"
#include "PixelProbe.h"
#include "Mrv2MainEditor.h"
#include "Position.h"
#include "PresetBuilder.h"
#include "CTextEdit.h"
#include "SelectionButtons.h"
#include "TestHost.h"
#include "TestKit.h"
#include "TestSupport.h"
#include "VstOpcodes.h"
#include "Zod2Idiz.h"

namespace {

using namespace VSTGUI;

class BuilderInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testkit::KitSpec spec;
        spec.graphics = true;
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), spec, "MVX2_TestKit", "Test Kit"));
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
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
        if (panel->channelIdOfButton(i) < CPresetBuilder::kFirstBusChannel)
            captions.push_back(panel->channelButtonAt(i)->getText());
    for (const char* mic : {"Kick", "Snare", "OH", "Room"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), mic), captions.end()) << mic;

    // A change of the combined preset (command 32) shows the knobs anew.
    instrument()->knobs.knob(0).name = "Ambience";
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
