// The tonal pad of the pad grid: its octave keyboard, arrows and glows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/editor/kit/CTonalPad.h"
#include "gui/editor/kit/KeyButtons.h"
#include "tests/Common/gui/editor/kit/KitPictureFixture.h"
#include "gui/editor/kit/PadButton.h"

using namespace VSTGUI;
using namespace kittest;

namespace {

TEST_F(KitPicture, TheTonalKeyboardFollowsItsOctave)
{
    PadLayoutItem item;
    item.shape = PadLayoutItem::kLeadPad;
    // Octaves 3 and 4: octave 4 is the top of a lead pad.
    auto* pad = new CTonalPad(CRect(0, 0, 230, 70), &listener, &skin, frame, CPad::tagFor(5), &item, 3, 2);
    pad->createViews();
    page->addView(pad);
    pad->setOctave(3);
    pad->setCompact(false);
    EXPECT_TRUE(pad->key(12)->isVisible());
    EXPECT_FALSE(pad->fadedCover()->isVisible());
    pad->setOctave(4);
    EXPECT_FALSE(pad->key(12)->isVisible());
    EXPECT_TRUE(pad->fadedCover()->isVisible());

    // Notes of the shown octave press keys; above it the up arrow glows.
    pad->hit(100, 1, 4 * 12 + 2);
    EXPECT_EQ(pad->key(2)->getValue(), 1.f);
    pad->hit(100, 2, 5 * 12 + 1);
    EXPECT_TRUE(pad->upGlow()->isVisible());
    EXPECT_FALSE(pad->downGlow()->isVisible());
    pad->resetAnimation();
    EXPECT_FALSE(pad->upGlow()->isVisible());

    // A key reports the semitone; compact shows the pad button alone.
    pad->key(7)->setValue(1.f);
    pad->valueChanged(pad->key(7));
    EXPECT_EQ(listener.calls.back(), "padHit 5 7");
    EXPECT_EQ(pad->lastKey(), 7);
    pad->setCompact(true);
    EXPECT_FALSE(pad->key(0)->isVisible());
    EXPECT_TRUE(pad->padButton()->isVisible());
}

}  // namespace
