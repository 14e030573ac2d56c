// A file dragged from a GTK program (data/dragsource.py, as a file manager
// offers one) into the editor inside a host's window, under Xvfb with
// xdotool. GTK looks for the top-level window under the pointer, never for
// its children: the drop reaches the editor through the host's windows,
// also after the host has moved the editor's window into another of its own.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/vstgui/view/CDragContainer.h"
#include "tests/support/TestSupport.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

const std::string kDragSource = MAROVIA_TEST_DATA_DIR "/dragsource.py";
constexpr CRect kEditorSize {0, 0, 300, 200};
constexpr CPoint kSourceAt {600, 400};   // the GTK window's corner, 120 x 80

class DropSpot : public CView
{
public:
    DropSpot() : CView(kEditorSize) {}
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        dropAt = where;
        for (int32_t i = 0; i < drag->getCount(); ++i) {
            int32_t size = 0, type = 0;
            drag->getItem(i, size, type);
            items.emplace_back(type, drag->getString(i));
        }
        return true;
    }
    CPoint dropAt {-1, -1};
    std::vector<std::pair<int32_t, std::string>> items;
};

class GtkDrops : public X11Test
{
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (HasFatalFailure())
            return;
        host = std::make_unique<xtest::Client>();   // the host's own connection
        Display* d = host->display();
        hostWindow = XCreateSimpleWindow(d, host->root(), 0, 0, 400, 300, 0, 0, 0x202020);
        XMapWindow(d, hostWindow);
        XSync(d, False);
        frame = new CFrame(kEditorSize, reinterpret_cast<void*>(hostWindow), nullptr);
        window = X11::Backend::of(frame);
        ASSERT_NE(window, nullptr);
        spot = new DropSpot();
        frame->addView(spot);
        settle();
    }

    // Drags the file from the GTK window to the root point; what the GTK
    // source says of the drag ("dropped", "failed").
    std::string dragTo(const CPoint& to)
    {
        const std::string status = folder.file("status");
        std::remove(status.c_str());
        std::remove((status + ".ready").c_str());
        std::atomic<int> code {-2};
        std::thread source([&] {
            code = xtest::run({"/usr/bin/python3", kDragSource, number(kSourceAt.x), number(kSourceAt.y), droppedPath, status});
        });
        const bool shown = pumpUntil([&] { return access((status + ".ready").c_str(), F_OK) == 0 || code != -2; }, 15000);
        std::atomic<bool> played {false};
        std::thread hand;
        if (shown && code == -2) {
            hand = std::thread([&] {
                const CPoint from(kSourceAt.x + 60, kSourceAt.y + 40);
                played = xdotool({"mousemove", "--sync", number(from.x), number(from.y)}) && xdotool({"mousedown", "1"});
                // Past GTK's drag threshold, then over to the target in steps.
                for (int step = 1; played && step <= 8; ++step) {
                    const int x = from.x + (to.x - from.x) * step / 8;
                    const int y = from.y + (to.y - from.y) * step / 8;
                    played = xdotool({"mousemove", "--sync", number(x), number(y)});
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                xdotool({"mouseup", "1"});
            });
            pumpUntil([&] { return access(status.c_str(), F_OK) == 0 || code != -2; }, 15000);
            hand.join();
        }
        pumpUntil([&] { return code != -2; }, 5000);
        source.join();
        EXPECT_TRUE(shown);
        EXPECT_EQ(code, 0);
        return testsupport::readFile(status);
    }

    void TearDown() override
    {
        closeFrame();
        host.reset();
        X11Test::TearDown();
    }

    std::unique_ptr<xtest::Client> host;
    Window hostWindow = None;
    DropSpot* spot = nullptr;
    testsupport::TempDir folder;
    const std::string droppedPath = "/tmp/Grooves/Funk \xC3\xBC 96.mid";
};

TEST_F(GtkDrops, AFileFromAGtkProgramLandsWhereItWasDroppedInsideTheHostsWindow)
{
    EXPECT_EQ(dragTo(CPoint(150, 100)), "dropped");
    EXPECT_EQ(spot->dropAt, CPoint(150, 100));
    EXPECT_EQ(spot->items, (std::vector<std::pair<int32_t, std::string>> {{kDragFile, droppedPath}}));

    // Over the host's own part of its window the editor refuses it.
    spot->items.clear();
    EXPECT_EQ(dragTo(CPoint(350, 250)), "failed");
    EXPECT_TRUE(spot->items.empty());
}

TEST_F(GtkDrops, DropsFollowTheEditorIntoTheHostsOtherWindowsAndTheHostKeepsNoTrace)
{
    // As a host embeds the window it gave the editor into its own top-level
    // window after the editor opened (a socket of its toolkit).
    Display* d = host->display();
    const Window outer = XCreateSimpleWindow(d, host->root(), 0, 0, 500, 400, 0, 0, 0x404040);
    XMapWindow(d, outer);
    XReparentWindow(d, hostWindow, outer, 50, 40);
    XSync(d, False);
    pump(200);
    EXPECT_EQ(dragTo(CPoint(200, 140)), "dropped");
    EXPECT_EQ(spot->dropAt, CPoint(150, 100));

    // The editor closes: no window of the host still names it.
    closeFrame();
    for (const Window w : {hostWindow, outer}) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, w, XInternAtom(d, "XdndProxy", False), 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        EXPECT_EQ(type, static_cast<Atom>(None)) << std::hex << w;
        if (data)
            XFree(data);
    }
}

TEST_F(GtkDrops, AHostWindowThatTakesDropsItselfKeepsThoseOutsideTheEditor)
{
    // The host's top-level window is a drop target of its own (as a GTK
    // host's windows are): drops beside the editor stay the host's.
    std::atomic<bool> ready {false};
    std::atomic<bool> stop {false};
    std::atomic<int> hostDrops {0};
    std::atomic<Window> outer {None};
    std::thread hostLoop([&] {
        xtest::Client client;
        Display* d = client.display();
        const Window w = XCreateSimpleWindow(d, client.root(), 0, 0, 500, 400, 0, 0, 0x404040);
        const long version = 5;
        XChangeProperty(d, w, XInternAtom(d, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapWindow(d, w);
        XSync(d, False);
        outer = w;
        ready = true;
        while (!stop) {
            while (XPending(d) > 0) {
                XEvent event;
                XNextEvent(d, &event);
                if (event.type != ClientMessage)
                    continue;
                const Window from = static_cast<Window>(event.xclient.data.l[0]);
                XEvent reply {};
                reply.xclient.type = ClientMessage;
                reply.xclient.window = from;
                reply.xclient.format = 32;
                reply.xclient.data.l[0] = static_cast<long>(w);
                if (event.xclient.message_type == XInternAtom(d, "XdndPosition", False)) {
                    reply.xclient.message_type = XInternAtom(d, "XdndStatus", False);
                    reply.xclient.data.l[1] = 1 | 2;
                    reply.xclient.data.l[4] = static_cast<long>(XInternAtom(d, "XdndActionCopy", False));
                } else if (event.xclient.message_type == XInternAtom(d, "XdndDrop", False)) {
                    ++hostDrops;
                    reply.xclient.message_type = XInternAtom(d, "XdndFinished", False);
                    reply.xclient.data.l[1] = 1;
                    reply.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "XdndActionCopy", False));
                } else {
                    continue;
                }
                XSendEvent(d, from, False, NoEventMask, &reply);
                XFlush(d);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Display* d = host->display();
    XReparentWindow(d, hostWindow, outer, 50, 40);
    XSync(d, False);
    pump(200);

    EXPECT_EQ(dragTo(CPoint(200, 140)), "dropped");   // on the editor
    EXPECT_EQ(spot->dropAt, CPoint(150, 100));
    EXPECT_EQ(hostDrops, 0);
    spot->items.clear();
    EXPECT_EQ(dragTo(CPoint(450, 350)), "dropped");   // on the host's part of its window
    EXPECT_TRUE(spot->items.empty());
    EXPECT_EQ(hostDrops, 1);
    stop = true;
    hostLoop.join();
}

}  // namespace
}  // namespace x11test
