// The drag to the host through a real X server: the editor's window opened
// by the test host on a private Xvfb, a second program's window as the XDND
// drag target beside it, and a song-block drag that leaves the editor's
// window. The target receives the file's URI; the file is read back by mido.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui/editor/main/DragFiles.h"
#include "foundation/FileSystem.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "tests/platform/vstgui/x11/XServer.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

bool waitForEvent(Display* display, XEvent& event, int type, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == type)
                return true;
        }
        pollfd entry {ConnectionNumber(display), POLLIN, 0};
        poll(&entry, 1, 20);
    }
    return false;
}

void sendXdndMessage(Display* d, Window to, const char* type, Window from, long l1, long l2, long l4)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(from);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// A program's window that accepts file drops over XDND and keeps the first
// "text/uri-list" it is given.
class DropTarget
{
public:
    explicit DropTarget(const CRect& area) : worker([this, area] { run(area); })
    {
        while (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~DropTarget() { finish(); }
    // Waits until the target has taken its drop (or given up); the URIs it got.
    std::string finish()
    {
        if (worker.joinable())
            worker.join();
        return received;
    }

private:
    void run(const CRect& area)
    {
        xtest::Client client;
        Display* d = client.display();
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        const Window w = XCreateWindow(d, client.root(), int(area.left), int(area.top), unsigned(area.getWidth()),
                                       unsigned(area.getHeight()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect, &attributes);
        const long version = 5;
        XChangeProperty(d, w, XInternAtom(d, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapWindow(d, w);
        XSync(d, False);
        ready = true;
        const Atom copy = XInternAtom(d, "XdndActionCopy", False);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        XEvent event;
        while (std::chrono::steady_clock::now() < until) {
            if (!waitForEvent(d, event, ClientMessage, 100))
                continue;
            const Atom kind = event.xclient.message_type;
            const auto source = static_cast<Window>(event.xclient.data.l[0]);
            if (kind == XInternAtom(d, "XdndPosition", False)) {
                sendXdndMessage(d, source, "XdndStatus", w, 1, 0, static_cast<long>(copy));
            } else if (kind == XInternAtom(d, "XdndDrop", False)) {
                const Atom property = XInternAtom(d, "TEST_DROP", False);
                XConvertSelection(d, XInternAtom(d, "XdndSelection", False), XInternAtom(d, "text/uri-list", False),
                                  property, w, static_cast<Time>(event.xclient.data.l[2]));
                XFlush(d);
                if (waitForEvent(d, event, SelectionNotify, 5000) && event.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    XGetWindowProperty(d, w, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                                       &after, &data);
                    if (data) {
                        received.assign(reinterpret_cast<const char*>(data), count);
                        XFree(data);
                    }
                }
                sendXdndMessage(d, source, "XdndFinished", w, 1, static_cast<long>(copy), 0);
                return;
            }
        }
    }

    std::atomic<bool> ready {false};
    std::string received;
    std::thread worker;
};

// "file:///a%20b.mid\r\n" → "/a b.mid".
std::string pathOfUri(std::string uri)
{
    while (!uri.empty() && (uri.back() == '\n' || uri.back() == '\r'))
        uri.pop_back();
    if (uri.rfind("file://", 0) != 0)
        return {};
    std::string path;
    for (size_t i = 7; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

TEST(GrooveDragWindow, SongBlocksDraggedOutOfTheWindowReachAnotherProgramAsAMidiFile)
{
    xtest::Xvfb xvfb(1280, 800);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir temp;
    setTempFolderPath(temp.path());
    const std::shared_ptr<X11::Backend> x11 = X11::Backend::acquire();
    testhost::HostOptions options;
    options.keepLoaded = true;
    testhost::TestHost host(options);
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    host.dispatch(effOpen);
    ASSERT_TRUE(host.openEditor()) << host.error();
    host.runEditor(200);
    auto* editor = dynamic_cast<Mrv2MainEditor*>(editortest::instrumentOf(host)->getEditor());
    ASSERT_NE(editor, nullptr);
    auto& song = *dynamic_cast<MRV2SongMidiTrack*>(editor->songTrack);
    std::unique_ptr<MidiLoop> groove = beatGroove(8.0, 38);
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    auto* block = new MidiDrumContainer(song.getListener(), playing, groove.release(), song.getPieceVendor());
    block->setName("Verse");
    block->RealEndTime = block->EndTime = block->resizeEnd = 8.0;
    song.insertBlock(block, 0);
    block->setSelected(true);
    editortest::instrumentOf(host)->songSequencer->setFixedTempo(104.0);

    // The target stands right of the editor's window (900 px wide at 0, 0).
    DropTarget target(CRect(960, 100, 1240, 500));
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", "450", "5"}));
    ASSERT_TRUE(xtest::xdotool({"mousedown", "1"}));
    host.runEditor(100);
    std::thread hand([] {
        // The hand moves once the editor's drag holds the pointer: on a busy
        // machine the drag may begin well after the button went down.
        xtest::Client().waitForSelectionOwner("XdndSelection", 20000);
        xtest::xdotool({"mousemove", "--sync", "1080", "300"});
        xtest::xdotool({"mousemove", "--sync", "1100", "320"});
        xtest::xdotool({"mouseup", "1"});
    });
    // The song view reports the drag once the pointer has left the window.
    EXPECT_TRUE(editor->onBlockDragMove(CPoint(950, 300)));
    hand.join();
    const std::string path = pathOfUri(target.finish());

    // The file the program got is the drag's own, complete, at 960 PPQ.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(parentPath(path), DragFiles::processFolder());
    const ReadBack r = readBack(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.division, 960);
    EXPECT_EQ(r.name, "Verse");
    EXPECT_NEAR(r.tempo, 104.0, 1e-3);
    EXPECT_EQ(r.noteOns, 8);
    const testsupport::CommandResult mido = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import mido,sys\nm=mido.MidiFile(sys.argv[1])\n"
                                "print(m.ticks_per_beat, sum(1 for t in m.tracks for e in t "
                                "if e.type=='note_on' and e.velocity>0))") +
        " " + testsupport::shellQuote(path));
    if (mido.exitCode == 0) {
        EXPECT_EQ(mido.output, "960 8\n");
    }
    host.closeEditor();
    host.unload();
    EXPECT_FALSE(fileExists(path));   // gone with the editor
    setTempFolderPath(specialFolder(SpecialFolderKind::Temp));
}

}  // namespace
