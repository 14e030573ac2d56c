// The kit's test tree in a real X window under Xvfb, played by xdotool:
// clicks, Tab, typing, the wheel, pop-up menus and the file dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/view/CFileSelector.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CScrollView.h"
#include "tools/guiview/trees/KitTestTree.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "platform/vstgui/x11/PopupMenuLayout.h"
#include "platform/vstgui/x11/PopupMenuWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

namespace kit = guiview::kittree;

template <typename T>
T* findView(CViewContainer* container, const CRect& size)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        if (auto* view = dynamic_cast<T*>(container->getView(i)); view && view->getViewSize() == size)
            return view;
    }
    return nullptr;
}

CPoint centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::vector<std::string> at(const CPoint& p)
{
    return {"mousemove", "--sync", number(p.x), number(p.y)};
}

class KitTree : public X11Test
{
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (HasFatalFailure())
            return;
        openFrame(kit::kSize);
        kit::build(frame, &listener);
        settle();
        ASSERT_EQ(window->toScreen(CPoint()), CPoint(0, 0));   // screen and frame coordinates agree
    }

    bool heard(int32_t tag)
    {
        for (const Change& change : listener.changes)
            if (change.tag == tag)
                return true;
        return false;
    }

    RecordingListener listener;
};

TEST_F(KitTree, ClicksTabTypingAndTheWheelReachTheViews)
{
    // A click on the kick button reaches valueChanged with its tag.
    ASSERT_TRUE(xdotool(at(centre(kit::kKickRect))));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return heard(kit::kKickTag); }));
    EXPECT_EQ(listener.changes.front().tag, kit::kKickTag);
    EXPECT_EQ(listener.changes.front().value, 1.f);   // pressed, then released
    ASSERT_TRUE(pumpUntil([&] { return listener.changes.back().value == 0.f; }));

    // Tab walks the text fields, Shift-Tab goes back.
    auto* first = findView<CTextEdit>(frame, kit::kFieldRect);
    auto* second = findView<CTextEdit>(frame, kit::kSecondFieldRect);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(xdotool({"key", "Tab"}));
    ASSERT_TRUE(pumpUntil([&] { return frame->getFocusView() == first; }));
    ASSERT_TRUE(xdotool({"key", "Tab"}));
    ASSERT_TRUE(pumpUntil([&] { return frame->getFocusView() == second; }));
    ASSERT_TRUE(xdotool({"key", "shift+Tab"}));
    ASSERT_TRUE(pumpUntil([&] { return frame->getFocusView() == first; }));

    // Typing into the field and Return commit the text.
    listener.changes.clear();
    ASSERT_TRUE(xdotool({"key", "End"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "5", " open"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(pumpUntil([&] { return heard(kit::kFieldTag); }));
    EXPECT_EQ(listener.changes.back().text, std::string(kit::kFieldText) + " open");
    EXPECT_STREQ(first->getText(), "Kick 36 open");
    EXPECT_EQ(frame->getFocusView(), nullptr);

    // Two turns of the wheel down over the list scroll it two rows.
    auto* list = findView<CScrollView>(frame, kit::kListRect);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(xdotool(at(centre(kit::kListRect))));
    ASSERT_TRUE(xdotool({"click", "5"}));
    ASSERT_TRUE(xdotool({"click", "5"}));
    ASSERT_TRUE(pumpUntil([&] { return list->getScrollOffset().y == 2 * kit::kListRowHeight; }));
    ASSERT_TRUE(xdotool({"click", "4"}));
    ASSERT_TRUE(pumpUntil([&] { return list->getScrollOffset().y == kit::kListRowHeight; }));
}

// Drives the pointer over the pop-up's windows from a thread of its own while
// the GUI thread waits in the menu's nested loop.
class MenuPlayer
{
public:
    // Waits for `levels` menu windows; the entry's centre in the deepest one.
    bool entryCentre(int levels, const COptionMenu* menu, int entry, CPoint& where)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const std::vector<Window> shown = client.viewableWindowsNamed(X11::kPopupWindowName);
            if (static_cast<int>(shown.size()) >= levels) {
                // Stacked in the order they were raised: the deepest is last.
                const CRect level = client.rootRect(shown.back());
                const X11::PopupMenuLayout layout(*menu);
                const CRect row = layout.row(entry);
                where = CPoint(level.left + (row.left + row.right) / 2, level.top + (row.top + row.bottom) / 2);
                return true;
            }
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    xtest::Client client;
};

TEST_F(KitTree, APopUpMenuAnswersTheSubmenuEntryChosenAndEscapeAnswersNothing)
{
    auto* menu = findView<COptionMenu>(frame, kit::kMenuRect);
    ASSERT_NE(menu, nullptr);
    COptionMenu* toms = menu->getSubMenu(kit::kTomsEntry);
    ASSERT_NE(toms, nullptr);

    std::atomic<bool> played {false};
    SharedPointer<CBitmap> seen;
    CRect tom3;
    std::thread player([&] {
        MenuPlayer p;
        CPoint where;
        played = p.entryCentre(1, menu, kit::kTomsEntry, where) && xdotool(at(where))
            && p.entryCentre(2, toms, 2, where) && xdotool(at(where));
        if (played) {
            // What the user sees with the pointer on "Tom 3", before the click.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            seen = p.client.capture(p.client.root(), CRect(0, 0, 640, 400));
            p.client.keepIfAsked(p.client.root(), CRect(0, 0, 640, 400), "x11-popup-submenu");
            tom3 = CRect(where.x - 20, where.y - 5, where.x + 20, where.y + 5);
            played = xdotool({"click", "1"});
        }
        if (!played)
            xdotool({"key", "Escape"});   // never leave the GUI thread waiting in the menu
    });
    ASSERT_TRUE(xdotool(at(centre(kit::kMenuRect))));
    ASSERT_TRUE(xdotool({"click", "1"}));
    const bool chosen = pumpUntil([&] { return heard(kit::kMenuTag); }, 10000);
    player.join();
    ASSERT_TRUE(played);
    ASSERT_TRUE(chosen);
    int32_t index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), toms);
    EXPECT_EQ(index, 2);   // "Tom 3"
    EXPECT_EQ(toms->getCurrentIndex(), 2);
    xtest::Client client;
    EXPECT_TRUE(client.viewableWindowsNamed(X11::kPopupWindowName).empty()) << "the menu windows are gone";
    // The entry under the pointer was lit in the skin's accent (#f0a53c), its
    // name in the skin's dark ink for the accent (#15171a); the entry below
    // stays on the menu's paper.
    ASSERT_TRUE(seen);
    const CColor lit = seen->getPixel(tom3.left, tom3.top);
    const CColor below = seen->getPixel(tom3.left, tom3.top + X11::PopupMenuLayout::kEntryHeight);
    EXPECT_TRUE(probe::near(lit, MakeCColor(0xf0, 0xa5, 0x3c), 2)) << probe::describe(lit);
    EXPECT_FALSE(probe::near(lit, below, 30)) << probe::describe(lit) << " vs " << probe::describe(below);
    CColor darkest = lit;
    for (int y = tom3.top; y < tom3.bottom; ++y)
        for (int x = tom3.left; x < tom3.right; ++x)
            if (const CColor c = seen->getPixel(x, y); c.red + c.green + c.blue < darkest.red + darkest.green + darkest.blue)
                darkest = c;
    EXPECT_TRUE(probe::near(darkest, MakeCColor(0x15, 0x17, 0x1a), 24)) << "the lit name's ink: " << probe::describe(darkest);

    // Escape: no choice, the listener hears nothing.
    listener.changes.clear();
    std::atomic<bool> shown {false};
    std::thread escaper([&] {
        MenuPlayer p;
        CPoint where;
        shown = p.entryCentre(1, menu, 0, where);
        xdotool({"key", "Escape"});
    });
    ASSERT_TRUE(xdotool(at(centre(kit::kMenuRect))));
    ASSERT_TRUE(xdotool({"click", "1"}));
    pump(300);   // the press opens the menu; its loop returns after Escape
    escaper.join();
    pump(100);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(menu->getLastItemMenu(index), toms);   // the last choice stands
    EXPECT_TRUE(client.viewableWindowsNamed(X11::kPopupWindowName).empty());

    // After the menu the frame takes presses again (the menu's release did not stick).
    ASSERT_TRUE(xdotool(at(centre(kit::kKickRect))));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return heard(kit::kKickTag); }));
}

TEST_F(KitTree, TheFileDialogRunsInTheFrameUntilNamedAndConfirmed)
{
    testsupport::TempDir place;
    CFileSelector save(frame, CFileSelector::kSelectSaveFile);
    save.setTitle("Export MIDI");
    save.addFileExtension("MIDI file", "mid");
    save.setInitialDirectory(place.path());
    const Window shownIn = window->window();
    std::thread typist([shownIn] {
        xdotool(at(CPoint(100, 100)));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        xdotool({"type", "--delay", "5", "song"});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        xtest::Client().keepIfAsked(shownIn, kit::kSize, "x11-file-dialog");
        xdotool({"key", "Return"});
    });
    const bool chosen = save.runModal();
    typist.join();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(save.getSelectedFiles(), std::vector<std::string> {place.file("song.mid")});
    EXPECT_EQ(frame->getModalView(), nullptr);

    std::thread escaper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        xdotool({"key", "Escape"});
    });
    CFileSelector open(frame, CFileSelector::kSelectFile);
    EXPECT_FALSE(open.runModal());
    escaper.join();
}

}  // namespace
}  // namespace x11test
