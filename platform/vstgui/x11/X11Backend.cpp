#include "platform/vstgui/x11/X11Backend.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/vstgui/view/CFrame.h"
#include "foundation/Clipboard.h"
#include "foundation/Log.h"
#include "platform/vstgui/view/PostQueue.h"
#include "platform/vstgui/x11/X11Frame.h"

namespace VSTGUI::X11 {

namespace {
Backend* installed = nullptr;
std::mutex sharedLock;
std::weak_ptr<Backend> shared;
}  // namespace

Backend::Backend()
{
    if (installed) {
        logError("A second X11 backend was made while one is installed\n");
        std::abort();
    }
    installed = this;
    setPlatformFrameFactory([this](IPlatformFrameCallback* frame, const CRect& size, void* parent) {
        return X11Frame::create(this, frame, size, parent);
    });
    setClipboardBackend([this](std::string_view text, void* window) {
        std::unique_lock<std::mutex> lock(listLock);
        X11Frame* frame = serving(window);
        if (!frame) {
            logError("No open window to own the clipboard\n");
            return 0;
        }
        if (!frame->isGUIThread()) {
            // The window belongs to its thread: the copy is made there, at
            // its next idle. The queue outlives the frame and refuses work
            // once the frame is gone.
            CFrame* owner = frame->getFrame();
            const std::shared_ptr<PostQueue> queue = owner ? owner->getPostQueue() : nullptr;
            lock.unlock();
            return queue && queue->post([owner, copy = std::string(text)] {
                if (X11Frame* platform = Backend::of(owner))
                    platform->setClipboardText(copy);
            }) ? 1 : 0;
        }
        lock.unlock();   // this thread's frame cannot go while it copies
        return frame->setClipboardText(text) ? 1 : 0;
    });
    setDragBackend([this](std::string_view path) {
        std::unique_lock<std::mutex> lock(listLock);
        X11Frame* frame = serving(nullptr);
        if (!frame) {
            logError("No open window to drag '%.*s' from\n", static_cast<int>(path.size()), path.data());
            return 0;
        }
        if (!frame->isGUIThread()) {
            logError("A file drag can only start on the window's thread\n");
            return 0;
        }
        lock.unlock();   // the drag runs a nested loop on this thread, which owns the frame
        CFrame* owner = frame->getFrame();
        return owner ? owner->doDragFile(path) : frame->doDragFile(path);
    });
}

Backend::~Backend()
{
    // Frames still open go on without the process-wide services.
    {
        std::lock_guard<std::mutex> lock(listLock);
        for (X11Frame* frame : frameList)
            frame->backend = nullptr;
        frameList.clear();
    }
    setPlatformFrameFactory(nullptr);
    setClipboardBackend(nullptr);
    setDragBackend(nullptr);
    installed = nullptr;
}

std::shared_ptr<Backend> Backend::acquire()
{
    std::lock_guard<std::mutex> lock(sharedLock);
    std::shared_ptr<Backend> backend = shared.lock();
    if (!backend) {
        backend = std::make_shared<Backend>();
        shared = backend;
    }
    return backend;
}

Backend* Backend::current()
{
    return installed;
}

X11Frame* Backend::of(CFrame* frame)
{
    return frame ? dynamic_cast<X11Frame*>(frame->getPlatformFrame()) : nullptr;
}

void Backend::attach(X11Frame* frame)
{
    std::lock_guard<std::mutex> lock(listLock);
    frameList.push_back(frame);
}

void Backend::detach(X11Frame* frame)
{
    std::lock_guard<std::mutex> lock(listLock);
    frameList.erase(std::remove(frameList.begin(), frameList.end(), frame), frameList.end());
}

X11Frame* Backend::serving(void* window) const
{
    if (window) {
        for (X11Frame* frame : frameList)
            if (frame->getParentWindow() == window)
                return frame;
    }
    return frameList.empty() ? nullptr : frameList.back();
}

bool Backend::ownedClipboardText(std::string& text) const
{
    std::lock_guard<std::mutex> lock(listLock);
    for (X11Frame* frame : frameList) {
        if (frame->ownedClipboardText(text))
            return true;
    }
    return false;
}

}  // namespace VSTGUI::X11
