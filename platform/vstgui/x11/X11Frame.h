// The platform frame of the X11 backend: a window of its own on a display
// connection of its own, either a child of the host's window (the XID a VST2
// host passes to effEditOpen) or, in our own programs, a top-level window.
//
// The frame paints into a picture in memory and copies the painted parts to
// the window (ImageBlitter); exposure copies from the picture again. Events
// are handled when the frame's idle runs (the host's effEditIdle, or the
// RunLoop of our own programs), on the thread that opened the frame. Pop-up
// menus, file dialogs, clipboard reads and file drags out run nested loops on
// that thread and keep their synchronous contracts.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "platform/vstgui/view/IPlatformFrame.h"

namespace VSTGUI {
class CFrame;
}

namespace VSTGUI::X11 {

class Backend;
class Connection;
class ImageBlitter;
class IncrementalSender;
class KeyboardInput;
class XdndTarget;

class X11Frame final : public IPlatformFrame
{
public:
    // How long a clipboard owner, a value in pieces or the clipboard manager is waited for.
    static constexpr int kSelectionTimeoutMs = 2000;

    // The frame's window inside parentWindow (an X window id), or a
    // top-level window when it is null; null (with a log line) when there is
    // no display or no such parent.
    static X11Frame* create(Backend* backend, IPlatformFrameCallback* callback, const CRect& size, void* parentWindow);
    ~X11Frame() override;

    CFrame* getFrame() const;
    Connection& connection() const { return *conn; }
    Window window() const { return win; }
    Window rootWindow() const { return root; }
    Visual* getVisual() const { return visual; }
    int getDepth() const { return depth; }
    Colormap getColormap() const { return colormap; }
    // A top-level window whose close box was pressed (our programs end then).
    bool isCloseRequested() const { return closeRequested; }
    void setTitle(const std::string& title);
    // The frame's point on the screen.
    CPoint toScreen(const CPoint& where) const;
    // The frame's window on the screen (root window space).
    CRect screenRect() const;

    // --- nested loops ----------------------------------------------------------
    // Handles one event outside the input routing of the frame: exposure,
    // size changes, clipboard requests and drops; input is left out.
    void handleBackgroundEvent(XEvent& event);
    // Handles every queued event as processEvents does.
    void dispatchPending();
    // After a nested loop that took the pointer: the press that started it
    // ends for the views when its handler returns.
    void endPressAfterGrab() { releaseAfterPress = true; }
    // Whether painting reaches the window through shared memory (MIT-SHM).
    bool blitsThroughSharedMemory() const;
    // The clipboard text this frame owns; false when it owns none. Any thread.
    bool ownedClipboardText(std::string& text) const;
    bool ownsClipboard() const;

    // --- IPlatformFrame -----------------------------------------------------------
    uint32_t getTicks() const override;
    bool isGUIThread() const override;
    void* getParentWindow() const override { return reinterpret_cast<void*>(parent); }
    void invalidRect(const CRect& rect) override;
    bool setSize(const CRect& size) override;
    void setCursor(CCursorType type) override;
    bool setImageCursor(CBitmap* image, const CPoint& hotSpot) override;
    void setCursorVisible(bool visible) override;
    PopupChoice popupMenu(COptionMenu* menu, const CPoint& where) override;
    bool runFileSelector(CFileSelector& selector) override;
    bool setClipboardText(std::string_view text) override;
    std::string getClipboardText() override;
    int32_t doDragFile(std::string_view path) override;
    bool openUrl(std::string_view target, std::string_view workingFolder) override;
    bool revealInFileManager(std::string_view path) override;
    void processEvents() override;
    void setTextInputActive(bool active) override;
    // The keyboard of the window (tests ask it where keys would go).
    KeyboardInput* keyboardInput() const { return keyboard.get(); }

private:
    friend class Backend;
    X11Frame(Backend* backend, IPlatformFrameCallback* callback, std::unique_ptr<Connection> connection);
    bool makeWindow(const CRect& size, Window parentWindow);
    void handleEvent(XEvent& event);
    void paint(const CRect& area);
    void blit(const CRect& area);
    // Requests for our selections, the clipboard's loss, values sent in pieces.
    void handleSelectionEvent(XEvent& event);
    void answerSelectionRequest(const XSelectionRequestEvent& request);
    // Puts the value of a target of a selection we own into the requestor's
    // property (in pieces when large); false when there is no such value.
    bool serveTarget(Atom selection, Atom target, Window requestor, Atom property);
    std::string readClipboard();
    // The X server's time now.
    Time serverTime();
    // Asks the clipboard manager to keep the clipboard's text after us.
    void handClipboardToManager();
    Cursor fontCursor(unsigned int shape);
    void defineCursor();

    Backend* backend;
    IPlatformFrameCallback* callback;
    std::unique_ptr<Connection> conn;
    Window parent = None;
    Window root = None;
    Window win = None;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = None;
    SharedPointer<CBitmap> picture;
    std::unique_ptr<ImageBlitter> blitter;
    std::unique_ptr<XdndTarget> dropTarget;
    std::unique_ptr<KeyboardInput> keyboard;
    std::thread::id owner = std::this_thread::get_id();
    bool pumping = false;
    bool closeRequested = false;
    bool painted = false;              // the picture holds the whole frame
    unsigned int pressedButtons = 0;   // X buttons held since a press in the window
    bool releaseAfterPress = false;
    CPoint lastPointer;

    // Cursors: made once, freed with the window.
    std::unordered_map<unsigned int, Cursor> fontCursors;
    Cursor imageCursor = None;
    Cursor blankCursor = None;
    Cursor currentCursor = None;       // None: the parent's
    bool cursorVisible = true;

    // The copied text: other frames' threads read it (Backend::ownedClipboardText).
    mutable std::mutex clipboardLock;
    std::string clipboardText;
    bool clipboardOwned = false;
    Time clipboardTime = CurrentTime;   // when the clipboard was taken
    std::unique_ptr<IncrementalSender> sender;
    std::string dragOutPath;           // the file offered while a drag out runs
    Time lastEventTime = CurrentTime;
};

}  // namespace VSTGUI::X11
