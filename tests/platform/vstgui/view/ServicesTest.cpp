// The frame's window services through the headless recorders and scripts,
// drops, the post queue from other threads, and the GUI-thread check.
#include <gtest/gtest.h>

#include <thread>

#include "platform/vstgui/view/CDragContainer.h"
#include "platform/vstgui/view/CFileSelector.h"
#include "foundation/Clipboard.h"
#include "tests/platform/vstgui/view/KitFixture.h"
#include "tests/Common/foundation/LogCapture.h"

namespace kittest {
namespace {

class Services : public KitTest
{
};

// Each service is called and then compared with what the backend recorded. The recorded lists also
// show which calls were turned down before they reached the backend.
TEST_F(Services, ClipboardDragsShellAndCursorsReachTheRecorders)
{
    EXPECT_TRUE(frame->setClipboardText("kick 36"));
    EXPECT_EQ(copyTextToClipboard("from the instrument", nullptr), 1);   // any layer of the program
    EXPECT_EQ(backend.clipboardTexts(), (std::vector<std::string> {"kick 36", "from the instrument"}));
    EXPECT_EQ(frame->getClipboardText(), "from the instrument");

    backend.setDragEffect(kDragEffectMove);
    EXPECT_EQ(frame->doDragFile("/tmp/groove.mid"), kDragEffectMove);
    EXPECT_EQ(startFileDrag("/tmp/other.mid"), kDragEffectMove);
    // An empty path starts no drag: the answer is none although the backend is set to report a
    // move, and the list below holds only the two real paths.
    EXPECT_EQ(frame->doDragFile(""), kDragEffectNone);
    EXPECT_EQ(backend.fileDrags(), (std::vector<std::string> {"/tmp/groove.mid", "/tmp/other.mid"}));

    EXPECT_TRUE(frame->openUrl("https://example.org/manual", "/tmp"));
    // Set after openUrl, so only the reveal fails. The failed reveal is still recorded, which
    // shows that the result comes from the backend.
    backend.setShellResult(false);
    EXPECT_FALSE(frame->revealInFileManager("/tmp/groove.mid"));
    ASSERT_EQ(backend.shellOpens().size(), 1u);
    EXPECT_EQ(backend.shellOpens()[0].workingFolder, "/tmp");
    EXPECT_EQ(backend.reveals(), std::vector<std::string> {"/tmp/groove.mid"});

    frame->setCursor(kCursorHand);
    auto arrow = owned(new CBitmap(16, 16));
    // The hot spot may lie on the image's far edge: x 16 on a 16 px wide image is accepted and
    // passed on unchanged. The empty image is refused and leaves no record, so two cursors remain.
    EXPECT_TRUE(frame->setCursor(arrow.get(), CPoint(16, 0)));
    auto empty = owned(new CBitmap(0, 0));
    EXPECT_FALSE(frame->setCursor(empty.get(), CPoint()));
    ASSERT_EQ(backend.cursors().size(), 2u);
    EXPECT_EQ(backend.cursors()[0].type, kCursorHand);
    EXPECT_TRUE(backend.cursors()[1].image);
    EXPECT_EQ(backend.cursors()[1].hotSpot, CPoint(16, 0));
    frame->setCursorVisible(false);
    EXPECT_FALSE(backend.isCursorVisible());
}

// Each runModal uses up one scripted answer, so answers have to be queued before the call they are
// meant for.
TEST_F(Services, FileDialogsAnswerFromTheScript)
{
    CFileSelector open(frame, CFileSelector::kSelectMultipleFiles);
    open.setTitle("Import MIDI");
    // One extension comes with a dot and one without; the default is the first one added, given
    // back without its dot.
    open.addFileExtension("MIDI file", ".mid");
    open.addFileExtension("MIDI file", "midi");
    // The empty path in the middle is dropped, so three answers become two selected files with
    // their order kept.
    backend.answerFileDialog({"/home/a.mid", "", "/home/b.midi"});
    ASSERT_TRUE(open.runModal());
    EXPECT_EQ(open.getSelectedFiles(), (std::vector<std::string> {"/home/a.mid", "/home/b.midi"}));
    ASSERT_EQ(backend.fileDialogs().size(), 1u);
    EXPECT_EQ(backend.fileDialogs()[0].title, "Import MIDI");
    EXPECT_TRUE(backend.fileDialogs()[0].multiple);
    EXPECT_EQ(backend.fileDialogs()[0].extensions.size(), 2u);
    EXPECT_EQ(open.getDefaultExtension(), "mid");

    CFileSelector save(frame, CFileSelector::kSelectSaveFile);
    backend.answerFileDialog({"/home/x.wav", "/home/y.wav"});
    ASSERT_TRUE(save.runModal());
    EXPECT_EQ(save.getNumSelectedFiles(), 1);   // one file for a single-file dialog
    backend.cancelFileDialog();
    EXPECT_FALSE(save.runModal());
    // A cancelled run also clears the selection of the run before it, so an old path can't be
    // taken for a new choice.
    EXPECT_EQ(save.getSelectedFile(0), nullptr);
    EXPECT_FALSE(save.runModal());               // no answer scripted: cancelled
}

// A view that takes drops of files and records the drag's way over it.
class DropTarget : public CView
{
public:
    // Keeps the log's address, so the log must outlive the view.
    DropTarget(const CRect& size, EventLog& log) : CView(size), log(&log) {}
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        int32_t size = 0;
        int32_t type = 0;
        // Walks the items until a null pointer ends the list. Each item is read as a C string,
        // which suits the file paths dropped here.
        for (const void* item = drag->first(size, type); item; item = drag->next(size, type))
            log->push_back("drop " + std::to_string(type) + " " + static_cast<const char*>(item) + " at "
                           + std::to_string(where.x) + "," + std::to_string(where.y));
        return true;
    }
    void onDragEnter(CDragContainer*, const CPoint&) override { log->push_back("enter"); }
    void onDragLeave(CDragContainer*, const CPoint&) override { log->push_back("leave"); }
    EventLog* log;
};

// The target covers 110 to 160 both ways in the frame. The point (120,130) is inside it and is
// reported as (20,30), relative to the panel at (100,100).
TEST_F(Services, DropsReachTheViewUnderThePointerUnlessTheFrameRefusesThem)
{
    auto* panel = new CViewContainer(CRect(100, 100, 300, 200));
    panel->addView(new DropTarget(CRect(10, 10, 60, 60), log));
    frame->addView(panel);
    EXPECT_TRUE(window->dropFiles(CPoint(120, 130), {"/tmp/a.mid", "/tmp/b.mid"}));
    EXPECT_FALSE(window->dropText(CPoint(10, 10), "nothing here"));
    auto drag = owned(new CDragContainer());
    drag->addItem(kDragText, "<vst-xml>");
    window->dragEnter(drag.get(), CPoint(120, 130));
    // This move already produces the "leave". The dragLeave that follows finds no view under the
    // drag any more and must not add a second one.
    window->dragMove(drag.get(), CPoint(250, 130));   // off the target
    window->dragLeave(drag.get(), CPoint(250, 130));
    EXPECT_EQ(log, (EventLog {"enter", "drop 0 /tmp/a.mid at 20,30", "drop 0 /tmp/b.mid at 20,30", "enter", "leave"}));

    log.clear();
    // A refused drop must not even produce an "enter", hence the check for an empty log.
    frame->setDropActive(false);
    EXPECT_FALSE(window->dropFiles(CPoint(120, 130), {"/tmp/a.mid"}));
    EXPECT_TRUE(log.empty());
}

// A hundred changes are posted, and joining the worker before the first check makes it certain
// that they are all queued. One idle pass then runs them in order, so the last one, i = 99,
// decides the final rectangle.
TEST_F(Services, OtherThreadsReachViewsOnlyThroughThePostQueue)
{
    auto* view = new CView(CRect(0, 0, 10, 10));
    frame->addView(view);
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            frame->post([view, i] { view->setViewSize(CRect(i, 0, i + 10, 10)); });
    });
    worker.join();
    EXPECT_EQ(view->getViewSize(), CRect(0, 0, 10, 10));   // nothing ran yet
    backend.advance(0);
    EXPECT_EQ(view->getViewSize(), CRect(99, 0, 109, 10));

    // The queue is held separately so it can be asked after the frame has gone. The fixture's
    // pointer is cleared because its reference has just been given up.
    const auto queue = frame->getPostQueue();
    frame->forget();
    frame = nullptr;
    bool ran = false;
    EXPECT_FALSE(queue->post([&] { ran = true; }));        // the frame is gone: dropped
    EXPECT_FALSE(ran);
}

TEST_F(Services, ViewChangesOffTheGUIThreadAreLoggedAndIgnored)
{
    // The policy must change before the worker starts, or its first call would stop the program.
    // It is set back to kAssert once the worker has joined, so later tests are checked strictly
    // again.
    setThreadCheckPolicy(ThreadCheckPolicy::kLogAndIgnore);
    auto* view = new CView(CRect(0, 0, 10, 10));
    frame->addView(view);
    LogCapture capture;
    std::thread worker([&] {
        view->setViewSize(CRect(5, 5, 20, 20));
        auto* stray = new CView(CRect());
        EXPECT_FALSE(frame->addView(stray));   // refused: the caller still owns it
        stray->forget();
        view->setDirty();                                    // allowed from anywhere
    });
    worker.join();
    setThreadCheckPolicy(ThreadCheckPolicy::kAssert);
    EXPECT_EQ(view->getViewSize(), CRect(0, 0, 10, 10));
    EXPECT_TRUE(view->isDirty());
    EXPECT_EQ(frame->getNbViews(), 1);
    const std::string errors = capture.errors();
    // The messages name the method that was refused, which lets each of the two ignored calls be
    // found separately.
    EXPECT_NE(errors.find("CView::setViewSize called off the GUI thread"), std::string::npos) << errors;
    EXPECT_NE(errors.find("CFrame::addView called off the GUI thread"), std::string::npos) << errors;
}

#ifndef NDEBUG
// Uses no fixture: backend and frame are created inside the statement that is expected to die. No
// policy is set either, so the test relies on the one in force at the start.
TEST(ServicesDeathTest, ADebugBuildStopsAtAViewChangedOffTheGUIThread)
{
    // This style runs the test binary anew for the child process instead of only forking, which
    // matters because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Headless::Backend backend;
            auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
            std::thread worker([&] { frame->setViewSize(CRect(0, 0, 20, 20)); });
            worker.join();
        },
        "called off the GUI thread");
}
#endif

}  // namespace
}  // namespace kittest
