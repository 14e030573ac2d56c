// The holder, the divider, the drag rectangle, the web-shop popup and the
// status text setter on the headless frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/gui/browser/BrowserFixture.h"
#include "gui/browser/BrowserHolder.h"
#include "gui/browser/BrowserTexts.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/widgets/Label.h"
#include "gui/browser/MidiDragRect.h"
#include "tests/support/TestSupport.h"
#include "gui/widgets/TextViews.h"
#include "gui/browser/VerticalDivider.h"
#include "gui/browser/WebshopPopup.h"

using namespace VSTGUI;
using namespace browsertest;

namespace {

using BrowserPiecesTest = HelperTest;

// Calls are noted as text with the tag, so one comparison checks their order, number and tag.
class RecordingDragListener : public MidiDragRectListener
{
public:
    void dragRectMouseDown(const CPoint&, const CButtonState&, int32_t tag) override { calls.push_back("down " + std::to_string(tag)); }
    void dragRectMouseMoved(const CPoint&, const CButtonState&, int32_t tag) override { calls.push_back("move " + std::to_string(tag)); }
    void dragRectMouseUp(const CPoint&, const CButtonState&, int32_t tag) override
    {
        calls.push_back("up " + std::to_string(tag));
        // Samples the rectangle's state from inside the callback. The flag starts as true, so
        // reading false later proves that a release was reported and that the drag had ended
        // before it. owner must be set before the first release.
        draggingAtUp = owner->isDragging();
    }
    std::vector<std::string> calls;
    MidiDragRect* owner = nullptr;
    bool draggingAtUp = true;
};

// Knows a single pack id. Tests change packName between calls to see whether the popup looks the
// name up again.
class FakeCatalogue : public OnlinePackLookup
{
public:
    bool findPack(const std::string& id, std::string& name, std::string&, std::string& address) override
    {
        lookups.push_back(id);
        // A miss returns before the outputs are written, so they keep what the caller put in them.
        if (id != known)
            return false;
        name = packName;
        address = "https://example.invalid/packs/" + id;
        return true;
    }
    std::string known = "rock_pack-1";
    std::string packName = "Rock Pack";
    std::vector<std::string> lookups;
};

// Writes a PNG of that size with python's zlib (no widget code involved).
void writePng(const std::string& path, int width, int height)
{
    // Each image row is a filter byte followed by four bytes per pixel, and each chunk carries its
    // length and checksum. The backslashes are doubled so that Python resolves the escapes; a real
    // zero byte here would cut the script short.
    const std::string script =
        "import struct,zlib,sys\n"
        "w,h=int(sys.argv[2]),int(sys.argv[3])\n"
        "raw=b''.join(b'\\x00'+b'\\x20\\x80\\xc0\\xff'*w for _ in range(h))\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
        "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,6,0,0,0))"
        "+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))\n";
    testsupport::TempDir dir;
    const std::string file = dir.file("png.py");
    FILE* out = std::fopen(file.c_str(), "w");
    // A failing ASSERT leaves this helper only, not the test that called it, so the test carries
    // on without a picture.
    ASSERT_NE(out, nullptr);
    std::fputs(script.c_str(), out);
    // Closing flushes the script to disk, which has to happen before Python reads it.
    std::fclose(out);
    const std::string command = std::string(testsupport::kPython) + " " + testsupport::shellQuote(file) + " "
                                + testsupport::shellQuote(path) + " " + std::to_string(width) + " "
                                + std::to_string(height);
    ASSERT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

TEST_F(BrowserPiecesTest, TheHolderKeepsItsViewItsOwnSize)
{
    auto* held = new CView(CRect(5, 5, 10, 10));
    auto* holder = new BrowserHolder(CRect(10, 20, 210, 120), frame, held);
    frame->addView(holder);
    // The held view loses its own rectangle: it is placed at the holder's origin with the holder's
    // size, 210 - 10 = 200 by 120 - 20 = 100.
    EXPECT_EQ(held->getViewSize(), CRect(0, 0, 200, 100));
    EXPECT_EQ(held->getMouseableArea(), CRect(0, 0, 200, 100));
    // Moving the holder must resize the held view with it, to 310 - 10 = 300 by 90 - 40 = 50,
    // still starting at 0, 0. Its mouse area would otherwise no longer match what is shown.
    holder->setHolderRect(CRect(10, 40, 310, 90));
    EXPECT_EQ(holder->getViewSize(), CRect(10, 40, 310, 90));
    EXPECT_EQ(holder->getMouseableArea(), CRect(10, 40, 310, 90));
    EXPECT_EQ(held->getViewSize(), CRect(0, 0, 300, 50));
}

TEST_F(BrowserPiecesTest, TheDividerDragsWithTheLeftButtonOnly)
{
    auto* divider = new VerticalDivider(CRect(0, 150, 400, 160), &listener, 15, image("BrowserResizer.png"));
    frame->addView(divider);
    // Neither button may start a drag: the press is left unhandled, the value stays 0 and the
    // listener hears nothing.
    for (CButtonState button : {kRButton, kMButton})
    {
        CPoint where(100, 155);
        EXPECT_EQ(divider->onMouseDown(where, button), kMouseEventNotHandled);
        EXPECT_EQ(divider->getValue(), 0.f);
    }
    EXPECT_TRUE(listener.reports.empty());

    CPoint where(100, 154);
    EXPECT_EQ(divider->onMouseDown(where, kLButton), kMouseEventHandled);
    // The press at 154 lies 4 pixels below the top edge at 150. Later positions are the pointer
    // minus this offset, 200 - 4 = 196, so the divider does not jump to the pointer when grabbed.
    EXPECT_EQ(divider->getGrabOffset(), 4);
    EXPECT_EQ(divider->getPosition(), 150);
    CPoint moved(100, 200);
    divider->onMouseMoved(moved, kLButton);
    EXPECT_EQ(divider->getPosition(), 196);
    CPoint released(100, 230);
    divider->onMouseUp(released, kLButton);
    // The release applies its own point as well, 230 - 4 = 226, so a last movement without a move
    // event still counts.
    EXPECT_EQ(divider->getPosition(), 226);
    // The control's value is back at 0 after the release, and the last report carries 0 too. A
    // listener has to read the place from getPosition(), not from the value.
    EXPECT_EQ(divider->getValue(), 0.f);
    ASSERT_EQ(listener.reports.size(), 3u);
    EXPECT_EQ(listener.reports.back().value, 0.f);
    EXPECT_EQ(backend.cursors().back().type, kCursorDefault);
    EXPECT_TRUE(divider->isTypeOf("VerticalDivider"));
    EXPECT_TRUE(divider->isTypeOf("CControl"));
    EXPECT_TRUE(divider->isTypeOf("CView"));
    // The copy takes over position and grab offset. It was never added to a frame, so the test
    // holds the reference and has to release it with forget().
    auto* copy = static_cast<VerticalDivider*>(divider->newCopy());
    EXPECT_EQ(copy->getPosition(), 226);
    EXPECT_EQ(copy->getGrabOffset(), 4);
    copy->forget();
}

TEST_F(BrowserPiecesTest, TheDragRectangleReportsEveryRelease)
{
    RecordingDragListener dragListener;
    auto* rect = new MidiDragRect(CRect(0, 0, 100, 40), &dragListener, 14);
    // Set after construction because the two refer to each other: the rectangle needs the listener
    // first.
    dragListener.owner = rect;
    frame->addView(rect);
    CPoint where(10, 10);
    // The answer tells the frame that no move or release need follow. The test sends both anyway:
    // without a drag the move goes unreported, while the release still reaches the listener.
    EXPECT_EQ(rect->onMouseDown(where, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(rect->isDragging());
    rect->onMouseMoved(where, kRButton);
    rect->onMouseUp(where, kRButton);
    EXPECT_EQ(dragListener.calls, (std::vector<std::string> {"down 14", "up 14"}));
    EXPECT_FALSE(dragListener.draggingAtUp);

    dragListener.calls.clear();
    // With the left button a drag begins, so the same move is now reported between press and
    // release.
    EXPECT_EQ(rect->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_TRUE(rect->isDragging());
    rect->onMouseMoved(where, kLButton);
    rect->onMouseUp(where, kLButton);
    EXPECT_EQ(dragListener.calls, (std::vector<std::string> {"down 14", "move 14", "up 14"}));
}

TEST_F(BrowserPiecesTest, TheWebshopPopupFitsItsPackAndPicture)
{
    testsupport::TempDir data;
    // The popup looks for box.png in a folder named after the pack id below the data folder, so
    // folder and picture have to exist before the first showForRow.
    const std::string packFolder = data.path() + "/OnlineMidi/Database/rock_pack-1";
    ASSERT_EQ(std::system(("mkdir -p " + testsupport::shellQuote(packFolder)).c_str()), 0);
    writePng(packFolder + "/box.png", 80, 60);
    services.dataFolder = data.path();
    FakeCatalogue catalogue;
    for (int i = 0; i < 3; ++i)
        provider.addResult("groove").libraryPath = "rock_pack-1";
    // The rows at 0 and 1 share the known pack; this one gets a path that leads out of the picture
    // folder and is used further down.
    provider.rows()[2].libraryPath = "../../escape";

    auto* parent = new CViewContainer(CRect(0, 0, 400, 300));
    frame->addView(parent);
    auto* popup = new WebshopPopup(&panel, &provider.getResults(), CRect(33, 10, 253, 200), frame,
                                   image("DialogBg.png"), &catalogue, &services);
    parent->addView(popup);
    popup->showForRow(0);
    EXPECT_EQ(popup->getPackLabel()->getText(), std::string("Rock Pack"));
    // A 60-pixel picture is centred in the 90-pixel band.
    EXPECT_EQ(popup->getPicture()->getViewSize().top, 71);
    // The spare 90 - 60 = 30 pixels are split evenly, so the band starts at 71 - 15 = 56 and the
    // picture ends at 71 + 60 = 131.
    EXPECT_EQ(popup->getPicture()->getViewSize().bottom, 131);
    EXPECT_EQ(popup->getPicture()->getViewSize().getWidth(), 80);
    EXPECT_EQ(popup->getViewSize().getWidth(), 220);   // the short name fits the base width
    // In the parent's coordinates, the popup's rectangle 33, 10, 253, 200 moved in by 7 on the
    // left, 13 at the top and 9 on the right and bottom.
    EXPECT_EQ(popup->getMouseableArea(), CRect(40, 23, 244, 191));

    // A long name widens the popup to label left + text width + 20.
    catalogue.packName = "The Very Long Name Of A Web Shop Pack Of Grooves";
    // The width is measured with the label's own font instead of being written down, so the
    // expected numbers follow whichever font is in use.
    COffscreenContext measure(8, 8);
    measure.setFont(popup->getPackLabel()->getFont());
    const int textWidth = measure.getStringWidth(catalogue.packName);
    // Guards the test itself: with a text of 180 pixels or less the popup would keep its base
    // width of 220, and the checks below would prove nothing about widening.
    ASSERT_GT(20 + textWidth + 20, 220);
    popup->showForRow(1);
    EXPECT_EQ(popup->getViewSize().getWidth(), 20 + textWidth + 20);
    EXPECT_EQ(popup->getPackLabel()->getViewSize().getWidth(), textWidth + 5);
    EXPECT_EQ(popup->getCloseButton()->getViewSize().right, popup->getViewSize().getWidth() - 9 - 5);

    // Near the bottom it moves up to end at the parent's height + 9.
    popup->setViewSize(CRect(33, 250, 253, 440), false);
    popup->showForRow(1);
    // The parent is 300 high, so the bottom goes from 440 to 300 + 9 = 309. The height stays 190,
    // which puts the top at 119.
    EXPECT_EQ(popup->getViewSize().bottom, 309);
    EXPECT_EQ(popup->getViewSize().getHeight(), 190);

    // A pack id that climbs out of the folder shows no picture.
    LogCapture log;
    // The refusal has to be visible in three ways: no picture, an empty label instead of the
    // previous pack's name, and an error in the log.
    popup->showForRow(2);
    EXPECT_EQ(popup->getPicture()->getBackground(), nullptr);
    EXPECT_EQ(popup->getPackLabel()->getText(), std::string(""));
    EXPECT_NE(log.errors().find("names no folder"), std::string::npos);
    // Dots, slashes and an empty id are refused, while letters, digits, underscore and hyphen
    // pass. Just the last id in the list is expected to be accepted.
    for (const char* id : {"..", "a/b", "pack.1", "", "ok_id-2"})
        EXPECT_EQ(WebshopPopup::isSafePackId(id), std::string(id) == "ok_id-2") << id;

    // Out of range: nothing changes.
    popup->showForRow(7);
    // There are three rows, 0 to 2, so row 7 is ignored and the popup stays on the row shown
    // before.
    EXPECT_EQ(popup->getRow(), 2);

    // The buttons: the pack's page, and closing through the panel.
    popup->showForRow(0);
    // Setting the value and calling valueChanged directly takes the place of a click. Row 0 is
    // shown again first because row 2 has no pack page to open.
    popup->getWebshopButton()->setValue(1.f);
    popup->valueChanged(popup->getWebshopButton());
    EXPECT_EQ(services.urls, (std::vector<std::string> {"https://example.invalid/packs/rock_pack-1"}));
    popup->getCloseButton()->setValue(1.f);
    popup->valueChanged(popup->getCloseButton());
    // The popup asks the panel to hide it, and the fake panel only counts the request.
    EXPECT_EQ(panel.hides, 1);
}

TEST_F(BrowserPiecesTest, SetDisplayTextReplacesTheText)
{
    LabelStyle style;
    style.font = kNormalFontSmall;
    auto* text = new CTextDisplay(CRect(0, 0, 200, 60), nullptr, style, 14, 14, 0, 0, nullptr);
    frame->addView(text);
    setDisplayText(text, "Searching...");
    EXPECT_EQ(text->getText(), "Searching...");
    // A null text clears the display, so the earlier message must not remain.
    setDisplayText(text, nullptr);
    EXPECT_EQ(text->getText(), "");
    // A null view is accepted and ignored; the check is that the call returns.
    setDisplayText(nullptr, "ignored");
}
