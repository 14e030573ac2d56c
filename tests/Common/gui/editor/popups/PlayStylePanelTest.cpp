// The Edit Play Style panel: piece views moved in once and back, the
// instrument popup's place under a sign, its delayed opening and the header
// image of the played part.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CView.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/popups/PlayStylePanel.h"

namespace {

using namespace VSTGUI;

struct PlayStylePanelTest : ::testing::Test
{
    PlayStylePanelTest()
    {
        kit = new CViewContainer(CRect(0, 44, 900, 500));
        panel = new CViewContainer(CRect(0, 0, 900, 495));
        close = new CView(CRect(870, 5, 890, 25));
        panel->addView(close);
        for (int i = 0; i < 3; ++i)
            kit->addView(new CView(CRect(100 + 60 * i, 200, 150 + 60 * i, 250)));
    }
    ~PlayStylePanelTest() override
    {
        kit->forget();
        panel->forget();
    }
    CViewContainer* kit;
    CViewContainer* panel;
    CView* close;
};

TEST_F(PlayStylePanelTest, OpeningTwiceMovesThePiecesOnceAndClosingBringsThemBack)
{
    PlayStylePanel ps(panel, kit, close, nullptr);
    EXPECT_FALSE(ps.show(false));
    EXPECT_TRUE(ps.show(true));
    EXPECT_FALSE(ps.show(true));
    EXPECT_EQ(ps.movedViews(), 3);
    EXPECT_EQ(kit->getNbViews(), 0);
    ASSERT_EQ(panel->getNbViews(), 4);
    // Same place on screen: the kit container lies 44 px lower than the panel.
    CView* first = panel->getView(0);   // the close button was brought to the front (the end)
    EXPECT_EQ(first->getViewSize(), CRect(100, 244, 150, 294));
    EXPECT_TRUE(ps.show(false));
    EXPECT_EQ(kit->getNbViews(), 3);
    EXPECT_EQ(panel->getNbViews(), 1);
    EXPECT_EQ(panel->getView(0), close);   // the only child left
    EXPECT_EQ(kit->getView(0)->getViewSize(), CRect(100, 200, 150, 250));
}

TEST_F(PlayStylePanelTest, InstrumentPopupPlacement)
{
    const CRect popup(0, 0, 200, 120);
    // 60 px left of the sign's right edge, below the sign by 27 (power hand) or 44 (accent).
    EXPECT_EQ(PlayStylePanel::placeInstrumentPopup(CRect(300, 400, 340, 430), popup, false, 900),
              CRect(280, 427, 480, 547));
    EXPECT_EQ(PlayStylePanel::placeInstrumentPopup(CRect(300, 400, 340, 430), popup, true, 900),
              CRect(280, 444, 480, 564));
    // Near the right edge it opens at the sign's left edge.
    EXPECT_EQ(PlayStylePanel::placeInstrumentPopup(CRect(820, 400, 860, 430), popup, false, 900),
              CRect(820, 427, 1020, 547));
    // Never left of the frame.
    EXPECT_EQ(PlayStylePanel::placeInstrumentPopup(CRect(0, 400, 30, 430), popup, false, 900).left, 0);
}

TEST_F(PlayStylePanelTest, ThePopupOpensOnlyAfterHalfASecond)
{
    PlayStylePanel ps(panel, kit, close, nullptr);
    ps.scheduleInstrumentPopup(1000);
    ps.scheduleInstrumentPopup(1400);   // already pending: the first touch counts
    EXPECT_FALSE(ps.instrumentPopupDue(1500, false));
    EXPECT_FALSE(ps.instrumentPopupDue(1501, true));
    EXPECT_TRUE(ps.instrumentPopupDue(1501, false));
    EXPECT_FALSE(ps.instrumentPopupDue(2000, false));   // once
    EXPECT_FALSE(ps.isPopupPending());
}

TEST_F(PlayStylePanelTest, HeaderImageOfThePlayedPart)
{
    const int expected[8] = {330, 331, 333, 334, 332, 337, 336, 335};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(PlayStylePanel::headerImageOfPart(type), expected[type]) << type;
    EXPECT_EQ(PlayStylePanel::headerImageOfPart(8), -1);
}

}  // namespace
