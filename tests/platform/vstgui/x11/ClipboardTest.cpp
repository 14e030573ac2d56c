// The clipboard as other X programs see it: a GTK program (data/clipboard.py)
// reads what the frame copied and copies for the frame to read, a megabyte at
// a time (sent in pieces, INCR, both ways); a clipboard manager of the test
// keeps the copied text when the editor closes, and GTK reads it from there.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

const std::string kClipboardScript = MAROVIA_TEST_DATA_DIR "/clipboard.py";

// A megabyte of text with letters of one to four bytes.
std::string largeText()
{
    std::string text;
    for (int line = 0; text.size() < (1u << 20); ++line)
        text += "Groove " + std::to_string(line) + " \xC3\xBC\xE2\x80\x93\xF0\x9F\xA5\x81 Kick Snare Hat\n";
    return text;
}

class Clipboard : public X11Test
{
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (HasFatalFailure())
            return;
        openFrame(CRect(0, 0, 100, 80));
        settle();
    }

    // GTK reads the clipboard while the frame's idle runs; the text, or
    // "<none>" when GTK found none.
    std::string readWithGtk()
    {
        const std::string out = folder.file("read.txt");
        std::atomic<int> code {-2};
        std::thread reader([&] { code = xtest::run({"/usr/bin/python3", kClipboardScript, "read", out}); });
        pumpUntil([&] { return code != -2; }, 15000);
        reader.join();
        return code == 0 ? testsupport::readFile(out) : "<none, exit " + std::to_string(code.load()) + ">";
    }

    testsupport::TempDir folder;
};

TEST_F(Clipboard, AMegabyteGoesToAndComesFromAGtkProgramInPieces)
{
    const std::string text = largeText();
    ASSERT_TRUE(frame->setClipboardText(text));
    const std::string read = readWithGtk();
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text) << "GTK read other text";

    // GTK owns a megabyte of its own; the frame reads all of it.
    std::string other = largeText();
    other.replace(0, 6, "Fill  ");
    testsupport::writeFile(folder.file("own.txt"), other);
    const std::string ready = folder.file("ready");
    std::atomic<int> code {-2};
    std::thread owner([&] { code = xtest::run({"/usr/bin/python3", kClipboardScript, "own", folder.file("own.txt"), ready}); });
    EXPECT_TRUE(pumpUntil([&] { return access(ready.c_str(), F_OK) == 0 || code != -2; }, 15000));
    EXPECT_EQ(code, -2) << "the GTK owner ended early";
    const std::string got = frame->getClipboardText();
    EXPECT_EQ(got.size(), other.size());
    EXPECT_TRUE(got == other) << "the frame read other text";
    // Taking the clipboard back (no input since GTK took it) ends the GTK owner.
    EXPECT_TRUE(frame->setClipboardText("done"));
    pumpUntil([&] { return code != -2; }, 10000);
    owner.join();
    EXPECT_EQ(code, 0);
}

// A clipboard manager as the freedesktop convention has it: it owns
// CLIPBOARD_MANAGER; asked for SAVE_TARGETS, it fetches the clipboard's text
// with a MULTIPLE request, answers, takes the clipboard and serves the text.
class ClipboardManager
{
public:
    ClipboardManager() : worker([this] { run(); })
    {
        while (!owning && !stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ClipboardManager()
    {
        stopping = true;
        worker.join();
    }
    std::string saved() const
    {
        std::lock_guard<std::mutex> lock(textLock);
        return text;
    }
    int saveRequests() const { return requests; }

private:
    template <typename Match>
    static bool waitFor(Display* d, XEvent& event, Match match, int timeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            while (XPending(d) > 0) {
                XNextEvent(d, &event);
                if (match(event))
                    return true;
            }
            pollfd entry {ConnectionNumber(d), POLLIN, 0};
            poll(&entry, 1, 20);
        }
        return false;
    }

    void run()
    {
        xtest::Client client;
        Display* d = client.display();
        auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
        const Window w = XCreateSimpleWindow(d, client.root(), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, atom("CLIPBOARD_MANAGER"), w, CurrentTime);
        XSync(d, False);
        owning = true;
        XEvent event;
        while (!stopping) {
            if (!waitFor(d, event, [](const XEvent& e) { return e.type == SelectionRequest; }, 50))
                continue;
            const XSelectionRequestEvent request = event.xselectionrequest;
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            if (request.selection == atom("CLIPBOARD_MANAGER") && request.target == atom("SAVE_TARGETS")) {
                ++requests;
                // MULTIPLE: one pair, the text as UTF-8 into TEST_SAVED.
                const long pair[2] = {static_cast<long>(atom("UTF8_STRING")), static_cast<long>(atom("TEST_SAVED"))};
                XChangeProperty(d, w, atom("TEST_PAIRS"), atom("ATOM_PAIR"), 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(pair), 2);
                XConvertSelection(d, atom("CLIPBOARD"), atom("MULTIPLE"), atom("TEST_PAIRS"), w, request.time);
                XFlush(d);
                if (waitFor(d, event, [](const XEvent& e) { return e.type == SelectionNotify; }, 2000)
                    && event.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    XGetWindowProperty(d, w, atom("TEST_SAVED"), 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                       &count, &after, &data);
                    if (data && type == atom("UTF8_STRING")) {
                        std::lock_guard<std::mutex> lock(textLock);
                        text.assign(reinterpret_cast<const char*>(data), count);
                    }
                    if (data)
                        XFree(data);
                    reply.xselection.property = request.property;
                }
                XSendEvent(d, request.requestor, False, NoEventMask, &reply);
                XSetSelectionOwner(d, atom("CLIPBOARD"), w, CurrentTime);
                XFlush(d);
            } else if (request.selection == atom("CLIPBOARD") && request.target == atom("TARGETS")) {
                const long targets[2] = {static_cast<long>(atom("TARGETS")), static_cast<long>(atom("UTF8_STRING"))};
                XChangeProperty(d, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(targets), 2);
                reply.xselection.property = request.property;
                XSendEvent(d, request.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (request.selection == atom("CLIPBOARD") && request.target == atom("UTF8_STRING")) {
                const std::string kept = saved();
                XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(kept.data()), static_cast<int>(kept.size()));
                reply.xselection.property = request.property;
                XSendEvent(d, request.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else {
                XSendEvent(d, request.requestor, False, NoEventMask, &reply);   // refused
                XFlush(d);
            }
        }
    }

    std::atomic<bool> owning {false};
    std::atomic<bool> stopping {false};
    std::atomic<int> requests {0};
    mutable std::mutex textLock;
    std::string text;
    std::thread worker;
};

TEST_F(Clipboard, CopiedTextOutlivesTheEditorThroughTheClipboardManager)
{
    const std::string copied = "Kick \xE2\x80\x93 36 \xC3\xBC" "ber";
    {
        ClipboardManager manager;
        ASSERT_TRUE(frame->setClipboardText(copied));
        closeFrame();   // the editor closes: the manager is asked to keep the text
        EXPECT_EQ(manager.saveRequests(), 1);
        EXPECT_EQ(manager.saved(), copied);
        // A program started afterwards still pastes it.
        std::atomic<int> code {-2};
        const std::string out = folder.file("after.txt");
        std::thread([&] { code = xtest::run({"/usr/bin/python3", kClipboardScript, "read", out}); }).join();
        EXPECT_EQ(code, 0);
        EXPECT_EQ(testsupport::readFile(out), copied);
    }

    // Without a manager the window closes at once, and the text goes with it.
    openFrame(CRect(0, 0, 100, 80));
    settle();
    ASSERT_TRUE(frame->setClipboardText(copied));
    const auto before = std::chrono::steady_clock::now();
    closeFrame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    std::atomic<int> code {-2};
    std::thread([&] { code = xtest::run({"/usr/bin/python3", kClipboardScript, "read", folder.file("gone.txt")}); }).join();
    EXPECT_EQ(code, 3);
}

}  // namespace
}  // namespace x11test
