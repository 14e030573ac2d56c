// Mouse-event tests, drawable children, and bitmap handles read back as cairo
// image surfaces and drawn by cairo itself.
#include "effects/gui/ComponentHelpers.h"

#include "tests/effects/runtime/ImageFixtures.h"
#include "tests/effects/runtime/ImageTestBase.h"
#include "tests/effects/gui/SyntheticMouse.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace {

using fixtures::near;

class ComponentHelpers : public ImageTest
{
protected:
    // An event on the component: pressed at `down`, now at `now`.
    static juce::MouseEvent event(juce::Component& component, juce::ModifierKeys mods, juce::Point<int> down,
                                  juce::Point<int> now)
    {
        return syntheticMouseEvent(component, mods, down.toFloat(), now.toFloat(), false);
    }
};

TEST_F(ComponentHelpers, ClicksCountOnlyWhenPressedAndReleasedInside)
{
    juce::Component panel, other;
    panel.setBounds(0, 0, 100, 50);
    other.setBounds(0, 0, 100, 50);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(left.getRawFlags(), 16);
    ASSERT_EQ(right.getRawFlags(), 32);

    struct Case
    {
        juce::ModifierKeys mods;
        juce::Point<int> down, now;
        bool leftInside, rightInside;
    };
    const Case cases[] = {
        {left, {10, 10}, {20, 20}, true, false},
        {right, {10, 10}, {20, 20}, false, true},
        {right, {10, 10}, {120, 20}, false, false},   // pressed inside, released outside
        {right, {-1, 10}, {20, 20}, false, false},    // pressed outside
        {left, {0, 0}, {99, 49}, true, false},        // the last pixel inside
        {left, {10, 10}, {100, 20}, false, false},    // the right edge is outside
        {juce::ModifierKeys(), {10, 10}, {20, 20}, false, false},
    };
    for (const auto& c : cases)
    {
        const auto e = event(panel, c.mods, c.down, c.now);
        SCOPED_TRACE(testing::Message() << c.mods.getRawFlags() << " " << c.down.toString() << " -> "
                                        << c.now.toString());
        EXPECT_EQ(qz::isLeftClickInside(e, panel), c.leftInside);
        EXPECT_EQ(qz::isRightClickInside(e, panel), c.rightInside);
        EXPECT_FALSE(qz::isLeftClickInside(e, other));   // another component's event
        EXPECT_EQ(qz::isLeftClickWithin(e, panel.getLocalBounds()), c.leftInside);
        EXPECT_EQ(qz::isRightClickWithin(e, panel.getLocalBounds()), c.rightInside);
    }
    const auto e = event(panel, left, {10, 10}, {30, 10});
    EXPECT_TRUE(qz::wasWithin(e, {5, 5, 30, 10}));
    EXPECT_FALSE(qz::wasWithin(e, {15, 5, 30, 10}));
    EXPECT_TRUE(qz::isLeftButtonDown(e));
    EXPECT_FALSE(qz::isRightButtonDown(e));
}

TEST_F(ComponentHelpers, ChildDrawables)
{
    juce::Component parent;
    juce::Component plain;
    juce::DrawableRectangle rectangle;
    parent.addChildComponent(plain);
    parent.addChildComponent(rectangle);
    EXPECT_EQ(qz::getChildDrawable(parent, 0), nullptr);
    EXPECT_EQ(qz::getChildDrawable(parent, 1), &rectangle);
    EXPECT_EQ(qz::getChildDrawable(parent, 2), nullptr);
    EXPECT_EQ(qz::getChildDrawable(parent, -1), nullptr);
}

// Without a window, nothing is in the foreground and no window has a top.
TEST_F(ComponentHelpers, NoWindowNoForeground)
{
    juce::Component component;
    EXPECT_FALSE(qz::isInForeground(component));
    EXPECT_EQ(qz::getTopLevelWindow(nullptr), nullptr);
}

// The handle holds the pixels as cairo reads them: drawn by cairo onto a
// white surface, a half-transparent red pixel blends to pink.
TEST_F(ComponentHelpers, BitmapHandlesAreCairoSurfacesOfThePixels)
{
    juce::Image image(juce::Image::ARGB, 5, 3, true);
    image.setPixelAt(0, 0, juce::Colour(0xffff0000));
    image.setPixelAt(4, 2, juce::Colour(0x80ff0000));
    image.setPixelAt(2, 1, juce::Colour(0xff2040c0));
    cairo_surface_t* handle = qz::createBitmapHandle(image);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(handle), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(handle), 5);
    EXPECT_EQ(cairo_image_surface_get_height(handle), 3);

    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 5, 3);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, handle, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    const auto pixel = [target](int x, int y) {
        const auto* row = cairo_image_surface_get_data(target) + y * cairo_image_surface_get_stride(target);
        return juce::Colour(reinterpret_cast<const uint32_t*>(row)[x] | 0xff000000u);
    };
    EXPECT_EQ(pixel(0, 0), juce::Colour(0xffff0000));
    EXPECT_EQ(pixel(2, 1), juce::Colour(0xff2040c0));
    EXPECT_TRUE(near(pixel(4, 2), juce::Colour(0xffff7f7f), 2));
    EXPECT_EQ(pixel(1, 0), juce::Colour(0xffffffff));
    cairo_surface_destroy(target);
    qz::deleteBitmapHandle(handle);

    // An RGB image becomes opaque ARGB.
    juce::Image rgb(juce::Image::RGB, 2, 2, true);
    rgb.setPixelAt(1, 1, juce::Colour(0xff102030));
    cairo_surface_t* opaque = qz::createBitmapHandle(rgb);
    ASSERT_NE(opaque, nullptr);
    const auto* data = reinterpret_cast<const uint32_t*>(
        cairo_image_surface_get_data(opaque) + cairo_image_surface_get_stride(opaque));
    EXPECT_EQ(data[1], 0xff102030u);
    qz::deleteBitmapHandle(opaque);

    EXPECT_EQ(qz::createBitmapHandle(juce::Image()), nullptr);
    qz::deleteBitmapHandle(nullptr);
}

}  // namespace
