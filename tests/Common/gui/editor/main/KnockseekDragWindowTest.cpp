// The tapped pattern dragged out of the search page's drop zone as a user
// drags it, through a real X server: the instrument on a test kit with a
// generated groove library, its editor opened by the test host on a private
// Xvfb, the rhythm search's pattern in the drop zone, a press on the pattern
// and a move over the song track (which previews where the pattern would
// land), then on out of the window to another program's window that takes
// file drops over XDND. The program gets a file of the editor's drag folder,
// which mido reads back; nothing is written anywhere else, and the file and
// its folder are gone once the instrument has closed.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/editor/main/DragFiles.h"
#include "foundation/FileSystem.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorDatabase.h"
#include "foundation/PathUtil.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "foundation/KnownFolders.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "gui/editor/main/TransferState.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "tests/platform/vstgui/x11/XServer.h"
#include "plugin/Zod2Idiz.h"

void useStateDatabase();

namespace {

using namespace VSTGUI;

CRect patternFrameRect(const CView* view)
{
    CRect r = view->getViewSize();
    CPoint corner = r.getTopLeft();
    view->localToFrame(corner);
    return CRect(corner.x, corner.y, corner.x + r.getWidth(), corner.y + r.getHeight());
}

bool patternMouseTo(int x, int y)
{
    return xtest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

bool waitForPatternEvent(Display* display, XEvent& event, int type, int timeoutMs)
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

void sendPatternXdnd(Display* d, Window to, const char* type, Window from, long l1, long l2, long l4)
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

// Another program's window that takes file drops over XDND and keeps the
// first "text/uri-list" it is given.
class PatternDropTarget
{
public:
    explicit PatternDropTarget(const CRect& area) : worker([this, area] { run(area); })
    {
        while (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~PatternDropTarget() { finish(); }
    // The target has taken its drop, or given up.
    bool done() const { return finished; }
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
            if (!waitForPatternEvent(d, event, ClientMessage, 100))
                continue;
            const Atom kind = event.xclient.message_type;
            const auto source = static_cast<Window>(event.xclient.data.l[0]);
            if (kind == XInternAtom(d, "XdndPosition", False)) {
                sendPatternXdnd(d, source, "XdndStatus", w, 1, 0, static_cast<long>(copy));
            } else if (kind == XInternAtom(d, "XdndDrop", False)) {
                const Atom property = XInternAtom(d, "TEST_DROP", False);
                XConvertSelection(d, XInternAtom(d, "XdndSelection", False), XInternAtom(d, "text/uri-list", False),
                                  property, w, static_cast<Time>(event.xclient.data.l[2]));
                XFlush(d);
                if (waitForPatternEvent(d, event, SelectionNotify, 5000) && event.xselection.property != None) {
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
                sendPatternXdnd(d, source, "XdndFinished", w, 1, static_cast<long>(copy), 0);
                finished = true;
                return;
            }
        }
        finished = true;
    }

    std::atomic<bool> ready {false};
    std::atomic<bool> finished {false};
    std::string received;
    std::thread worker;
};

// "file:///a%20b.mid\r\n" -> "/a b.mid".
std::string patternPathOfUri(std::string uri)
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

// Files below a folder whose names begin with "Marovia2Drag".
int dragFilesBelow(const std::string& folder)
{
    int n = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        n += entry.path().filename().string().rfind("Marovia2Drag", 0) == 0;
    return n;
}

}  // namespace

TEST(KnockseekDragWindow, TheTappedPatternPreviewsOnTheSongTrackAndReachesAnotherProgramFromTheDragFolder)
{
    xtest::Xvfb xvfb(1280, 800);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    testsupport::TempDir runtime;
    testsupport::TempDir temp;
    testsupport::TempDir kit;
    testsupport::TempDir shots;
    editortest::usePrivateRuntimeFolder(runtime);
    setTempFolderPath(temp.path());
    Mrv2MainEditor::setDatabaseFactory(nullptr);   // the real groove database provider
    const std::shared_ptr<X11::Backend> x11 = X11::Backend::acquire();
    testhost::HostOptions options;
    options.keepLoaded = true;
    testhost::TestHost host(options);
    auto instrument = [&] { return editortest::instrumentOf(host); };
    auto editor = [&] { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); };
    auto reload = [&] {
        host.unload();
        return host.loadEntry(editortest::mainEditorEntry) && host.start();
    };
    auto runUntil = [&](auto condition) {
        for (int i = 0; i < 500 && !condition(); ++i)
            host.runEditor(testhost::TestHost::kEditorIdleMs);
        return condition();
    };
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(testkit::installAddOnLibrary(kit.path(), testkit::KitSpec {}, "MVX2_DragKit", "Drag Kit"));
    testsupport::writeFile(kit.path() + "/MVX2_DragKit/instrumentgroups",
                           "Product \"MVX2_DragKit\"\n"
                           "name \"(nomatch)\" {\n  prio 10\n  note 0\n}\n"
                           "name \"Kick\" {\n  prio 1\n  note 36\n}\n"
                           "name \"Snare\" {\n  prio 1\n  note 38\n}\n");
    ASSERT_TRUE(reload()) << host.error();
    instrument()->setSetting("BrowserExpanded", "1");
    editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath());
    ASSERT_TRUE(reload()) << host.error();
    editortest::GrooveFolders folders;
    folders.midiLibrary = instrument()->getMidiLibraryPath();

    ASSERT_TRUE(host.openEditor()) << host.error();
    SQLMidiDataProvider* provider = editor()->getDatabase()->provider();
    ASSERT_TRUE(runUntil([&] { return provider->isDatabaseUsable(); }));
    host.runEditor(200);
    while (editor()->getModalPage())
        editor()->closeModalPage();
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    ASSERT_TRUE(runUntil([&] { return !provider->getResults().empty(); }));

    // The rhythm to search for, as a tapped take leaves it: two bars of kick and snare.
    MidiLoop tapped(4, 4);
    for (int beat = 0; beat < 8; ++beat)
        tapped.addNote(beat + (beat % 2 ? 0.0 : 0.5), beat % 2 ? 38 : 36, 100, 0.05, 0);
    tapped.sortEvents();
    tapped.length = 8.0;
    tapped.lengthFinal = 1;
    provider->searchKnockseekWithLoop(&tapped, "", "Tapped Rhythm");
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    CView* dragRect = panel->getControl(SQLiteMidiBrowserView::kDragRectTag);
    ASSERT_NE(dragRect, nullptr);
    ASSERT_TRUE(runUntil([&] { return provider->getKnockseekPattern() != nullptr && dragRect->isVisible(); }))
        << "the pattern never showed in the drop zone";
    host.runEditor(200);
    // The search turned to the browser page; the user goes back to the search page by its tab.
    const CRect searchTab = patternFrameRect(editor()->getPageTab(Mrv2MainEditor::kSearchPage));
    ASSERT_TRUE(patternMouseTo(int(searchTab.getCenter().x), int(searchTab.getCenter().y)));
    ASSERT_TRUE(xtest::xdotool({"click", "1"}));
    ASSERT_TRUE(runUntil([&] { return editor()->getCurrentPage() == Mrv2MainEditor::kSearchPage; }));
    host.runEditor(300);
    const int patternNotes = [&] {
        int n = 0;
        for (const MidiMessage& e : provider->getKnockseekPattern()->getLoop()->events)
            n += e.isNoteOn();
        return n;
    }();
    ASSERT_EQ(patternNotes, 8);

    // Press on the pattern and move over the song track: the track shows
    // where the pattern would land, as long as the pattern.
    auto* track = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(track, nullptr);
    const CRect from = patternFrameRect(dragRect);
    const CRect trackArea = patternFrameRect(track);
    ASSERT_TRUE(patternMouseTo(int(from.getCenter().x), int(from.getCenter().y)));
    ASSERT_TRUE(xtest::xdotool({"mousedown", "1"}));
    host.runEditor(100);
    const int overX = int(trackArea.left) + 120, overY = int(trackArea.top) + 30;
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(patternMouseTo(int(from.getCenter().x) + (overX - int(from.getCenter().x)) * step / 4,
                                   int(from.getCenter().y) + (overY - int(from.getCenter().y)) * step / 4));
        host.runEditor(60);
    }
    host.runEditor(200);
    EXPECT_TRUE(editor()->transferState().asks.knockseekPatternHeld) << "the pattern is the held groove";
    ASSERT_TRUE(track->dropMarkersShown()) << "the song track does not preview the dragged pattern";
    const CRect marker = patternFrameRect(track->dropMarker(0));
    EXPECT_EQ(marker.getWidth(), int(8.0 * track->getPixelsPerBeat())) << "the preview is as long as the pattern";
    ASSERT_TRUE(host.screenshotEditor(shots.file("pattern_over_track.png"))) << host.error();
    const SharedPointer<CBitmap> shot = editortest::readPng(shots.file("pattern_over_track.png"));
    Headless::keepIfAsked(*shot, "knockseek_pattern_over_song_track");
    EXPECT_TRUE(probe::probePixels(*shot,
                                   {{int(marker.left) + 2, int(marker.top) + 1,
                                     maineditortest::skinColour("red_marker.png"), 2, "the drop marker"}},
                                   "knockseek_pattern_over_song_track"));

    // On out of the window, to the other program: it is handed a file of the drag folder.
    PatternDropTarget target(CRect(960, 100, 1240, 500));
    std::thread hand([] {
        // Out of the window first; the system's drag then follows the pointer to the target.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        patternMouseTo(930, 300);
        // The rest once the editor's drag holds the pointer: on a busy
        // machine the drag may begin well after the pointer left.
        xtest::Client().waitForSelectionOwner("XdndSelection", 20000);
        for (const int x : {1000, 1080, 1100}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            patternMouseTo(x, 300 + (x - 1000) / 5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        xtest::xdotool({"mouseup", "1"});
    });
    // The window's events run the drag: the editor hands the pattern to the
    // system's drag once the pointer has left the window.
    for (int i = 0; i < 300 && !target.done(); ++i)
        host.runEditor(50);
    hand.join();
    const std::string uri = target.finish();
    host.runEditor(200);
    const std::string path = patternPathOfUri(uri);
    ASSERT_FALSE(path.empty()) << "the other program got no file";
    EXPECT_EQ(parentPath(path), DragFiles::processFolder());
    EXPECT_EQ(fileNameOf(path).rfind("Marovia2Drag", 0), 0u) << path;
    EXPECT_FALSE(editor()->transferState().asks.knockseekPatternHeld);
    EXPECT_FALSE(track->dropMarkersShown()) << "the preview went with the drag";
    const testsupport::CommandResult mido = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import mido,sys\nm=mido.MidiFile(sys.argv[1])\n"
                                "names=[e.name for t in m.tracks for e in t if e.type=='track_name']\n"
                                "print(m.ticks_per_beat, names, sum(1 for t in m.tracks for e in t "
                                "if e.type=='note_on' and e.velocity>0))") +
        " " + testsupport::shellQuote(path));
    ASSERT_EQ(mido.exitCode, 0) << mido.output;
    EXPECT_EQ(mido.output, "960 ['Marovia 2 Song'] 8\n");
    // Nothing was written beside the session's own folders.
    EXPECT_EQ(dragFilesBelow(runtime.path()), 0);
    EXPECT_EQ(dragFilesBelow(temp.path()), 1) << "one drag, one file";

    // The drag folder's clean-up: gone with the instrument.
    host.closeEditor();
    host.unload();
    EXPECT_FALSE(fileExists(path));
    EXPECT_FALSE(std::filesystem::exists(DragFiles::processFolder()));
    EXPECT_EQ(dragFilesBelow(temp.path()), 0);
    editortest::removeGeneratedCoreLibrary(folders);
    editortest::forgetInstalledKit();
    setTempFolderPath(specialFolder(SpecialFolderKind::Temp));
    useStateDatabase();
}
