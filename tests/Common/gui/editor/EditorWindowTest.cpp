// The instrument's editor in a real window: the test host loads the library
// that carries the instrument with the test editor, opens it by effEditOpen
// in its own top-level window on a private Xvfb, and probes screenshots: the
// tree on the colour-coded skin, the dialog a click opens, and the window
// after a click on the dialog's button closed it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vstgui/draw/CBitmap.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"
#include "tests/Common/gui/editor/TestEditor.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "tests/platform/vstgui/x11/XServer.h"

namespace {

using namespace VSTGUI;

using editortest::skinColour;

using editortest::readPng;

TEST(EditorWindow, TheEditorOpensInAHostWindowShowsADialogAndClosesIt)
{
    xtest::Xvfb xvfb;
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir folder;
    testhost::HostOptions options;
    options.keepLoaded = true;   // the kit's fonts stay reachable for the process
    testhost::TestHost host(options);
    ASSERT_TRUE(host.load(MAROVIA_EDITORTEST)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(host.openEditor()) << host.error();
    host.runEditor(300);
    EXPECT_EQ(host.editorWindow()->width(), 1024);
    EXPECT_EQ(host.editorWindow()->height(), 768);

    ASSERT_TRUE(host.screenshotEditor(folder.file("tree.png"))) << host.error();
    const auto tree = readPng(folder.file("tree.png"));
    using editortest::kEditorBack;
    const CRect kick = editortest::kKickRect;
    const CRect hover = editortest::kHoverRect;
    EXPECT_TRUE(probe::probePixels(*tree,
                                   {{500, 400, kEditorBack, 2, "background"},
                                    {(kick.left + kick.right) / 2, (kick.top + kick.bottom) / 2,
                                     skinColour("kit_test_kick.png", 0), 2, "kick button up"},
                                    {(hover.left + hover.right) / 2, (hover.top + hover.bottom) / 2,
                                     skinColour("kit_test_hover3.png", 0), 2, "hover button normal"}},
                                   "editor-window-tree"));
    const CRect label = editortest::kLabelRect;
    const CRect ink = probe::inkBounds(*tree, label, kEditorBack, 40);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_TRUE(probe::inkBounds(*tree, CRect(label.left, label.bottom, label.right, label.bottom + 10), kEditorBack, 6)
                    .isEmpty());

    // A click on the kick button opens the dialog: 900 x 600 centred, three
    // buttons ending 640, 532 and 424 px from the dialog's left.
    const CPoint kickCentre((kick.left + kick.right) / 2, (kick.top + kick.bottom) / 2);
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string(kickCentre.x), std::to_string(kickCentre.y)}));
    ASSERT_TRUE(xtest::xdotool({"click", "1"}));
    host.runEditor(300);
    ASSERT_TRUE(host.screenshotEditor(folder.file("dialog.png")));
    const auto dialog = readPng(folder.file("dialog.png"));
    const int left = 62;
    const int buttonY = 84 + 600 - 222 - 10;
    const CColor button = skinColour("retry_butt.png", 0);
    const CColor back = skinColour("DialogBg.png", 0);
    EXPECT_TRUE(probe::probePixels(*dialog,
                                   {{left + 638, buttonY, button, 2, "button ending at 640"},
                                    {left + 530, buttonY, button, 2, "button ending at 532"},
                                    {left + 422, buttonY, button, 2, "button ending at 424"},
                                    {left + 643, buttonY, back, 2, "dialog picture right of the buttons"},
                                    {left + 450, 84 + 450, back, 2, "dialog picture"},
                                    {30, 40, kEditorBack, 2, "editor outside the dialog"}},
                                   "editor-window-dialog"));

    // The dialog's button closes it (a page answers 2 unless it says otherwise).
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string(left + 600), std::to_string(buttonY)}));
    ASSERT_TRUE(xtest::xdotool({"click", "1"}));
    host.runEditor(300);
    ASSERT_TRUE(host.screenshotEditor(folder.file("closed.png")));
    EXPECT_TRUE(probe::probePixels(*readPng(folder.file("closed.png")),
                                   {{left + 600, buttonY, kEditorBack, 2, "dialog button gone"},
                                    {left + 450, 84 + 450, kEditorBack, 2, "dialog picture gone"}},
                                   "editor-window-closed"));
    EXPECT_TRUE(host.closeEditor());
}

}  // namespace
