// The X11 backend of the widget kit. While a Backend lives, every frame
// created gets an X11 platform frame (X11Frame) in a window of its own, and
// copyTextToClipboard and startFileDrag of Common/foundation/Clipboard.h go
// through the X clipboard and XDND of the newest open frame.
//
// A plug-in's editor holds a Backend through acquire() while it is open; our
// own programs make one for their lifetime. A copy from another thread is
// posted to the window's thread; a file drag starts only on that thread.
// The list of frames is shared between those threads under a lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VSTGUI {
class CFrame;
}

namespace VSTGUI::X11 {

class X11Frame;

class Backend
{
public:
    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The installed backend, shared by every holder (made by the first).
    static std::shared_ptr<Backend> acquire();
    static Backend* current();
    // The X11 platform of a frame (null when it has another).
    static X11Frame* of(CFrame* frame);

    // The text of the clipboard when a frame of ours owns it: the frames'
    // windows may live on different threads, so the text is copied out.
    bool ownedClipboardText(std::string& text) const;

private:
    friend class X11Frame;
    void attach(X11Frame* frame);
    void detach(X11Frame* frame);
    // The frame that serves the process-wide calls: the one in the host's
    // window `window` when given, else the newest. Under listLock.
    X11Frame* serving(void* window) const;

    // The process-wide calls come from any thread; frames come and go on
    // their windows' threads.
    mutable std::mutex listLock;
    std::vector<X11Frame*> frameList;
};

}  // namespace VSTGUI::X11
