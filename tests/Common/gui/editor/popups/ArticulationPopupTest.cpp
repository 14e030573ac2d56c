// The articulation popup: rows, sizes, placement, preview while hovering and
// the choice, with a recording stand-in for the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/editor/popups/ArticulationPopup.h"
#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

class RecordingEditor : public ArticulationPopupEditor
{
public:
    std::vector<std::string> getArticulationNames() override { return names; }
    void applyArticulationChoice(const std::string& name, bool commit) override
    {
        calls.push_back((commit ? "commit " : "preview ") + name);
    }
    void setPieceSelection() override { calls.push_back("setPieceSelection"); }
    void showBlockSign() override { calls.push_back("showBlockSign"); }
    void updateSelectionLabel() override { calls.push_back("updateSelectionLabel"); }
    void selectInstrumentMenuEntry() override { calls.push_back("selectInstrumentMenuEntry"); }
    void clearPendingSigns() override { calls.push_back("clearPendingSigns"); }
    void hideInstrumentPopups() override { calls.push_back("hideInstrumentPopups"); }

    std::vector<std::string> names;
    std::vector<std::string> calls;
};

class PopupFrame : public ::testing::Test
{
protected:
    PopupFrame()
    {
        frame = new CFrame(CRect(0, 0, 600, 400), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        CBitmap* background = skin.get(ArticulationPopup::kBackgroundImage);
        CRect rect(0, 0, background->getWidth(), background->getHeight());
        rect.offset(200, 200);
        popup = new ArticulationPopup(rect, frame, background, &editor);
        frame->addView(popup);
    }
    ~PopupFrame() override { frame->forget(); }

    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    RecordingEditor editor;
    ArticulationPopup* popup;
};

TEST_F(PopupFrame, OneArticulationBesidesOtherGivesOneRowAndA54PixelBackground)
{
    editor.names = {"Other", "Open"};
    popup->fill("Open");
    EXPECT_EQ(popup->list().entryCount(), 1u);
    EXPECT_EQ(popup->list().entryAt(0)->getLabel()->getHeight(), 24);
    EXPECT_EQ(popup->getBackgroundRect()->getHeight(), 54);
    EXPECT_EQ(popup->getViewSize(), CRect(200, 200, 200 + 160 - 28, 254));
    EXPECT_EQ(popup->currentName(), "Open");
}

TEST_F(PopupFrame, AListTooLongForTheWindowEndsAtItsBottomMovedRight)
{
    for (int i = 0; i < 12; ++i)
        editor.names.push_back("Art" + std::to_string(i));
    popup->fill("Art3");
    const int height = 12 * 24 + 14 + 13 + 3;
    EXPECT_EQ(popup->getViewSize(), CRect(250, 400 - height, 250 + 132, 400));
    EXPECT_EQ(popup->currentName(), "Art3");
}

TEST_F(PopupFrame, HoveringPreviewsAndAClickCommits)
{
    editor.names = {"Closed", "Open", "Other", "Edge"};
    popup->fill("Closed");
    ASSERT_EQ(popup->list().entryCount(), 3u);
    const CRect list = popup->list().getScrollView()->getFrameRect();
    struct Case
    {
        int y;   // from the list's top
        std::vector<std::string> calls;
    } cases[] = {
        {10, {}},                  // row 0, already selected
        {25, {}},                  // the gap under the first row
        {30, {"preview Open"}},    // row 1
        {40, {}},                  // still row 1
        {60, {"preview Edge"}},    // row 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        editor.calls.clear();
        window->mouseMove(CPoint(list.left + 20, list.top + c.y));
        EXPECT_EQ(editor.calls, c.calls);
    }
    editor.calls.clear();
    window->click(CPoint(list.left + 20, list.top + 30));
    EXPECT_EQ(editor.calls, (std::vector<std::string> {"commit Open", "setPieceSelection",
                                                        "showBlockSign", "updateSelectionLabel",
                                                        "selectInstrumentMenuEntry", "clearPendingSigns",
                                                        "hideInstrumentPopups"}));
    EXPECT_EQ(popup->currentName(), "Open");
}

}  // namespace
