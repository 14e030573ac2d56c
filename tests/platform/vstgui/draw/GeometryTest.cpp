// Rectangles, points and colour words of the kit.
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CRect.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

TEST(CRect, PointInsideExcludesTheRightAndBottomEdges)
{
    const CRect rect(10, 20, 30, 40);
    EXPECT_TRUE(rect.pointInside(CPoint(10, 20)));
    // The last pixel inside. Columns 10 to 29 belong to the rectangle, which is why the width is
    // 30 - 10 = 20 without adding one.
    EXPECT_TRUE(rect.pointInside(CPoint(29, 39)));
    EXPECT_FALSE(rect.pointInside(CPoint(30, 25)));
    EXPECT_FALSE(rect.pointInside(CPoint(15, 40)));
    EXPECT_FALSE(rect.pointInside(CPoint(9, 25)));
    EXPECT_EQ(rect.width(), 20);
    EXPECT_EQ(rect.height(), 20);
    EXPECT_EQ(rect.getCenter(), CPoint(20, 30));
}

TEST(CRect, OffsetInsetIntersectBoundAndUnite)
{
    CRect moved(0, 0, 10, 5);
    moved.offset(3, 4);
    EXPECT_EQ(moved, CRect(3, 4, 13, 9));
    // Each edge moves inwards: left 3 + 1 = 4, top 4 + 2 = 6, right 13 - 1 = 12, bottom 9 - 2 = 7.
    moved.inset(1, 2);
    EXPECT_EQ(moved, CRect(4, 6, 12, 7));

    CRect cut(0, 0, 10, 10);
    // The overlap takes the larger left and top and the smaller right and bottom: 5, 0, 10, 6. The
    // return value tells whether anything is left.
    EXPECT_TRUE(cut.intersect(CRect(5, -5, 20, 6)));
    EXPECT_EQ(cut, CRect(5, 0, 10, 6));
    CRect apart(0, 0, 10, 10);
    EXPECT_FALSE(apart.intersect(CRect(20, 20, 30, 30)));
    EXPECT_TRUE(apart.isEmpty());
    EXPECT_GE(apart.right, apart.left) << "an empty result keeps its edges ordered";

    CRect bounded(-5, 2, 50, 8);
    // Each edge is clamped on its own: -5 rises to 0, 50 drops to 20, while 2 and 8 already lie
    // within the limits.
    bounded.bound(CRect(0, 0, 20, 20));
    EXPECT_EQ(bounded, CRect(0, 2, 20, 8));

    CRect united(0, 0, 5, 5);
    united.unite(CRect(10, 10, 12, 14));
    EXPECT_EQ(united, CRect(0, 0, 12, 14));
    united.unite(CRect());
    EXPECT_EQ(united, CRect(0, 0, 12, 14)) << "an empty rectangle adds nothing";

    EXPECT_TRUE(CRect(0, 0, 10, 10).rectOverlap(CRect(9, 9, 20, 20)));
    EXPECT_FALSE(CRect(0, 0, 10, 10).rectOverlap(CRect(10, 0, 20, 10))) << "touching edges share no pixel";
}

TEST(CColor, WordsAreAlphaBlueGreenRedFromTheTop)
{
    EXPECT_EQ(colorFromWord(0xFF484848), (CColor {0x48, 0x48, 0x48, 0xFF}));
    // Four different bytes reveal the order, which the grey above cannot: 80 is alpha, 11 blue, 22
    // green and 33 red.
    EXPECT_EQ(colorFromWord(0x80112233), (CColor {0x33, 0x22, 0x11, 0x80}));
    EXPECT_EQ(colorFromWord(0x80112233).toWord(), 0x80112233u);
    EXPECT_EQ(MakeCColor(1, 2, 3).alpha, 255);
}

}  // namespace
