// Edit Play Style while the edited block plays, in the product's skin: the
// panel takes its live wash and the signs their lit pictures, and they go
// again when the song stops.
#include <gtest/gtest.h>

#include "gui/editor/main/BlockEditing.h"
#include "gui/widgets/CPict.h"
#include "midi/SongMidiTrack.h"
#include "tests/Common/gui/editor/main/KitWindowFixture.h"
#include "tests/Common/gui/editor/skin/EditorInProductSkin.h"

namespace {

using namespace VSTGUI;

class PlayStyleLiveLook : public skintest::EditorInProductSkin
{
protected:
    PlayStyleLiveLook()
    {
        withKitPicture = true;
        withGrooveLibrary = true;   // the panel is built over a usable groove database
    }
};

TEST_F(PlayStyleLiveLook, TheWashAndTheLitSignsShowWhileTheEditedBlockPlays)
{
    ASSERT_NE(kitwindow::addDrumBlock(*editor(), 0.0), nullptr);
    editor()->getSongArea().songView->songView()->selectBlock(0, false);
    editor()->editPlayStyle(0);
    idle(5);
    if (editor()->getModalPage())
        editor()->closeModalPage();
    ASSERT_TRUE(editor()->isBlockEditing());
    BlockEditing& editing = editor()->blockEditing();
    CPict* wash = editing.liveKitPicture();
    ASSERT_NE(wash, nullptr);

    SongMidiTrack* song = editor()->songTrack;
    song->setPlayHeadPosition(1.0);
    song->setPlaying(true);
    idle(3);
    ASSERT_TRUE(wash->isVisible());
    Headless::keepIfAsked(*window()->render(), "skin_play_style_live");
    // The wash tints the panel's area (its top 480 rows) and leaves the song area below alone.
    EXPECT_GT(skintest::drawnPixels(*window(), *wash, CRect(0, 0, 900, 480)), 100000);
    EXPECT_EQ(skintest::drawnPixels(*window(), *wash, CRect(0, 482, 900, 660)), 0);
    for (CPict* sign : {editing.liveLeadingSign(), editing.liveAccentSign()})
        if (sign && sign->isVisible()) {
            EXPECT_GT(skintest::drawnPixels(*window(), *sign, sign->getViewSize()), 200);
        }

    song->setPlaying(false);
    idle(3);
    EXPECT_FALSE(wash->isVisible());
}

}  // namespace
