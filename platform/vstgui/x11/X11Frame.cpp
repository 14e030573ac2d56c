#include "platform/vstgui/x11/X11Frame.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/x11/DropData.h"
#include "platform/vstgui/x11/ImageBlitter.h"
#include "platform/vstgui/x11/KeyMapping.h"
#include "platform/vstgui/x11/KeyboardInput.h"
#include "platform/vstgui/x11/KitFileDialog.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/PopupMenuWindow.h"
#include "platform/vstgui/x11/SelectionTransfer.h"
#include "platform/vstgui/x11/ShellServices.h"
#include "platform/vstgui/view/ShellTargets.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/XdndSource.h"
#include "platform/vstgui/x11/XdndTarget.h"

namespace VSTGUI::X11 {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask
    | LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

Time eventTime(const XEvent& event)
{
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease: return event.xbutton.time;
    case MotionNotify: return event.xmotion.time;
    case KeyPress:
    case KeyRelease: return event.xkey.time;
    case EnterNotify:
    case LeaveNotify: return event.xcrossing.time;
    case PropertyNotify: return event.xproperty.time;
    default: return CurrentTime;
    }
}

}  // namespace

// --- making and ending ----------------------------------------------------------------

X11Frame* X11Frame::create(Backend* backend, IPlatformFrameCallback* callback, const CRect& size, void* parentWindow)
{
    std::unique_ptr<Connection> connection = Connection::open();
    if (!connection)
        return nullptr;
    auto* frame = new X11Frame(backend, callback, std::move(connection));
    if (!frame->makeWindow(size, static_cast<Window>(reinterpret_cast<uintptr_t>(parentWindow)))) {
        delete frame;
        return nullptr;
    }
    if (backend)
        backend->attach(frame);
    return frame;
}

X11Frame::X11Frame(Backend* backend, IPlatformFrameCallback* callback, std::unique_ptr<Connection> connection)
    : backend(backend), callback(callback), conn(std::move(connection))
{
}

bool X11Frame::makeWindow(const CRect& size, Window parentWindow)
{
    Display* display = conn->display();
    Screen* screen = nullptr;
    if (parentWindow != None) {
        XWindowAttributes attributes {};
        conn->beginErrorTrap();
        const Status found = XGetWindowAttributes(display, parentWindow, &attributes);
        const int error = conn->endErrorTrap();
        if (!found || error) {
            logError("The host window 0x%lx cannot take the editor (X error %d)\n",
                     static_cast<unsigned long>(parentWindow), error);
            return false;
        }
        screen = attributes.screen;
        root = attributes.root;
    } else {
        screen = DefaultScreenOfDisplay(display);
        root = RootWindowOfScreen(screen);
    }
    parent = parentWindow;
    visual = DefaultVisualOfScreen(screen);
    depth = DefaultDepthOfScreen(screen);
    colormap = DefaultColormapOfScreen(screen);
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());

    XSetWindowAttributes attributes {};
    attributes.background_pixmap = None;   // our picture covers it: no flash of a background
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = kEventMask;
    attributes.bit_gravity = NorthWestGravity;
    conn->beginErrorTrap();
    win = XCreateWindow(display, parent != None ? parent : root, 0, 0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                        CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity, &attributes);
    if (const int error = conn->endErrorTrap(); error || win == None) {
        logError("Cannot make the editor window (X error %d)\n", error);
        win = None;
        return false;
    }
    if (parent == None) {
        Atom deleteWindow = conn->atom("WM_DELETE_WINDOW");
        XSetWMProtocols(display, win, &deleteWindow, 1);
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = width;
            hints->min_height = hints->max_height = height;
            XSetWMNormalHints(display, win, hints);
            XFree(hints);
        }
        const long pid = static_cast<long>(getpid());
        XChangeProperty(display, win, conn->atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        setTitle("Marovia");
    }
    picture = owned(new CBitmap(width, height));
    blitter = std::make_unique<ImageBlitter>(*conn, win, visual, depth);
    dropTarget = std::make_unique<XdndTarget>(*this);
    keyboard = std::make_unique<KeyboardInput>(*conn, win, parent);
    sender = std::make_unique<IncrementalSender>(*conn);
    if (keyboard->extraEventMask() & ~kEventMask)
        XSelectInput(display, win, kEventMask | keyboard->extraEventMask());
    XMapWindow(display, win);
    XFlush(display);
    return true;
}

X11Frame::~X11Frame()
{
    if (backend)
        backend->detach(this);
    if (conn->alive())
        handClipboardToManager();   // the copied text outlives the window
    keyboard.reset();   // the keyboard focus goes back while the window is there
    sender.reset();
    dropTarget.reset();
    blitter.reset();
    Display* display = conn->display();
    if (win != None && conn->alive()) {
        for (const auto& [shape, cursor] : fontCursors)
            XFreeCursor(display, cursor);
        if (imageCursor != None)
            XFreeCursor(display, imageCursor);
        if (blankCursor != None)
            XFreeCursor(display, blankCursor);
        // Errors here (a host that destroyed its window first) are logged only.
        XDestroyWindow(display, win);
        XSync(display, False);
    }
    conn.reset();
}

CFrame* X11Frame::getFrame() const
{
    return dynamic_cast<CFrame*>(callback);
}

void X11Frame::setTitle(const std::string& title)
{
    if (win == None || !conn->alive())
        return;
    Display* display = conn->display();
    XStoreName(display, win, title.c_str());
    XChangeProperty(display, win, conn->atom("_NET_WM_NAME"), conn->atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display);
}

CPoint X11Frame::toScreen(const CPoint& where) const
{
    int x = where.x, y = where.y;
    Window child = None;
    if (conn->alive())
        XTranslateCoordinates(conn->display(), win, root, where.x, where.y, &x, &y, &child);
    return CPoint(x, y);
}

CRect X11Frame::screenRect() const
{
    XWindowAttributes attributes {};
    if (!conn->alive() || !XGetWindowAttributes(conn->display(), win, &attributes))
        return {};
    const CPoint topLeft = toScreen(CPoint(0, 0));
    return CRect(topLeft.x, topLeft.y, topLeft.x + attributes.width, topLeft.y + attributes.height);
}

// --- time and thread -------------------------------------------------------------------

uint32_t X11Frame::getTicks() const
{
    return getPlatformTicks();
}

bool X11Frame::isGUIThread() const
{
    return std::this_thread::get_id() == owner;
}

// --- painting -----------------------------------------------------------------------------

void X11Frame::paint(const CRect& area)
{
    cairo_t* cr = cairo_create(picture->getSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
    cairo_destroy(cr);
    CDrawContext context(picture.get());
    callback->platformDrawRect(&context, area);
    context.flush();
}

void X11Frame::blit(const CRect& area)
{
    if (blitter)
        blitter->put(*picture, area);
}

bool X11Frame::blitsThroughSharedMemory() const
{
    return blitter && blitter->usesSharedMemory();
}

void X11Frame::invalidRect(const CRect& rect)
{
    const CRect whole(0, 0, picture->getWidth(), picture->getHeight());
    CRect area = painted ? rect : whole;
    if (!area.intersect(whole) || area.isEmpty())
        return;
    paint(area);
    painted = true;
    blit(area);
}

bool X11Frame::setSize(const CRect& size)
{
    if (size.width() <= 0 || size.height() <= 0 || !conn->alive())
        return false;
    if (size.width() == picture->getWidth() && size.height() == picture->getHeight())
        return true;
    XResizeWindow(conn->display(), win, static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    if (parent == None) {
        if (XSizeHints* hints = XAllocSizeHints()) {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = size.width();
            hints->min_height = hints->max_height = size.height();
            XSetWMNormalHints(conn->display(), win, hints);
            XFree(hints);
        }
    }
    picture = owned(new CBitmap(size.width(), size.height()));
    painted = false;   // the frame repaints all of it at its next idle
    XFlush(conn->display());
    return true;
}

// --- events ---------------------------------------------------------------------------------

void X11Frame::processEvents()
{
    if (pumping || !conn->alive())
        return;
    pumping = true;
    dispatchPending();
    if (sender)
        sender->dropStale(kSelectionTimeoutMs);
    pumping = false;
}

void X11Frame::dispatchPending()
{
    Display* display = conn->display();
    while (conn->alive() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (keyboard && keyboard->filter(event))
            continue;
        handleEvent(event);
    }
}

void X11Frame::setTextInputActive(bool active)
{
    if (keyboard)
        keyboard->setTextInput(active, lastEventTime);
}

void X11Frame::handleBackgroundEvent(XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (event.xexpose.window == win) {
            if (!painted)
                invalidRect(CRect(0, 0, picture->getWidth(), picture->getHeight()));
            else
                blit(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                           event.xexpose.y + event.xexpose.height));
        }
        break;
    case MappingNotify:
        // A new keyboard layout (setxkbmap, a layout switch): keys read with the new one.
        if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier)
            XRefreshKeyboardMapping(&event.xmapping);
        break;
    case SelectionRequest:
    case SelectionClear:
    case PropertyNotify:
        handleSelectionEvent(event);
        break;
    case ClientMessage:
        // Messages sent to our window; a drag source's name the host's
        // window when it found ours as that window's proxy.
        if (event.xclient.window == win && event.xclient.message_type == conn->atom("WM_PROTOCOLS")) {
            if (static_cast<Atom>(event.xclient.data.l[0]) == conn->atom("WM_DELETE_WINDOW"))
                closeRequested = true;
        } else if (dropTarget) {
            dropTarget->handleClientMessage(event.xclient);
        }
        break;
    case ReparentNotify:
        if (dropTarget)
            dropTarget->onReparent(event.xreparent);
        break;
    default:
        break;
    }
}

void X11Frame::handleEvent(XEvent& event)
{
    if (const Time time = eventTime(event); time != CurrentTime)
        lastEventTime = time;
    Display* display = conn->display();
    switch (event.type) {
    case ButtonPress: {
        if (event.xbutton.window != win)
            break;
        const PointerButton button = pointerButton(event.xbutton.button, event.xbutton.state);
        CPoint where(event.xbutton.x, event.xbutton.y);
        lastPointer = where;
        if (button.kind == PointerButton::kWheel) {
            callback->platformOnWheel(where, button.axis, button.distance,
                                      heldButtonBits(event.xbutton.state) | button.extraBits);
        } else if (button.kind == PointerButton::kPress) {
            if (keyboard)
                keyboard->pressedWhileTyping(event.xbutton.time);
            pressedButtons |= 1u << event.xbutton.button;
            releaseAfterPress = false;
            callback->platformOnMouseDown(where, button.button | modifierBits(event.xbutton.state));
            // A nested loop (a pop-up menu, a drag) took the release of this press.
            if (releaseAfterPress && (pressedButtons & (1u << event.xbutton.button))) {
                releaseAfterPress = false;
                pressedButtons &= ~(1u << event.xbutton.button);
                CPoint at = lastPointer;
                callback->platformOnMouseUp(at, button.button | modifierBits(event.xbutton.state));
            }
        }
        break;
    }
    case ButtonRelease: {
        if (event.xbutton.window != win)
            break;
        const PointerButton button = pointerButton(event.xbutton.button, event.xbutton.state);
        if (button.kind != PointerButton::kPress || !(pressedButtons & (1u << event.xbutton.button)))
            break;
        pressedButtons &= ~(1u << event.xbutton.button);
        CPoint where(event.xbutton.x, event.xbutton.y);
        lastPointer = where;
        callback->platformOnMouseUp(where, button.button | modifierBits(event.xbutton.state));
        break;
    }
    case MotionNotify: {
        if (event.xmotion.window != win)
            break;
        // Only the newest of the moves queued right behind this one matters;
        // a move after a release or a press stays on its side of it.
        XEvent next;
        while (XEventsQueued(display, QueuedAfterReading) > 0) {
            XPeekEvent(display, &next);
            if (next.type != MotionNotify || next.xmotion.window != win)
                break;
            XNextEvent(display, &event);
        }
        CPoint where(event.xmotion.x, event.xmotion.y);
        lastPointer = where;
        callback->platformOnMouseMoved(where, heldButtonBits(event.xmotion.state));
        break;
    }
    case EnterNotify: {
        if (event.xcrossing.window != win)
            break;
        CPoint where(event.xcrossing.x, event.xcrossing.y);
        lastPointer = where;
        callback->platformOnMouseMoved(where, heldButtonBits(event.xcrossing.state));
        break;
    }
    case LeaveNotify: {
        if (event.xcrossing.window != win || event.xcrossing.detail == NotifyInferior
            || event.xcrossing.mode != NotifyNormal || pressedButtons != 0)
            break;
        CPoint where(event.xcrossing.x, event.xcrossing.y);
        callback->platformOnMouseExited(where, modifierBits(event.xcrossing.state));
        break;
    }
    case KeyPress:
    case KeyRelease:
        if (event.xkey.window == win && keyboard)
            keyboard->handleKey(event.xkey, *callback);
        break;
    case FocusOut:
        if (event.xfocus.window == win && keyboard)
            keyboard->focusLeft(event.xfocus);
        break;
    default:
        handleBackgroundEvent(event);
        break;
    }
}

// --- cursors -----------------------------------------------------------------------------------

Cursor X11Frame::fontCursor(unsigned int shape)
{
    const auto found = fontCursors.find(shape);
    if (found != fontCursors.end())
        return found->second;
    const Cursor cursor = XCreateFontCursor(conn->display(), shape);
    fontCursors.emplace(shape, cursor);
    return cursor;
}

void X11Frame::defineCursor()
{
    if (!conn->alive())
        return;
    Display* display = conn->display();
    if (!cursorVisible) {
        if (blankCursor == None) {
            static const char kNothing[1] = {0};
            const Pixmap empty = XCreateBitmapFromData(display, win, kNothing, 1, 1);
            XColor black {};
            blankCursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
            XFreePixmap(display, empty);
        }
        XDefineCursor(display, win, blankCursor);
    } else if (currentCursor == None) {
        XUndefineCursor(display, win);   // the parent's cursor shows
    } else {
        XDefineCursor(display, win, currentCursor);
    }
    XFlush(display);
}

void X11Frame::setCursor(CCursorType type)
{
    if (!conn->alive())
        return;
    switch (type) {
    case kCursorDefault: currentCursor = None; break;
    case kCursorWait: currentCursor = fontCursor(XC_watch); break;
    case kCursorHSize: currentCursor = fontCursor(XC_sb_h_double_arrow); break;
    case kCursorVSize: currentCursor = fontCursor(XC_sb_v_double_arrow); break;
    case kCursorSizeAll: currentCursor = fontCursor(XC_fleur); break;
    case kCursorNESWSize: currentCursor = fontCursor(XC_bottom_left_corner); break;
    case kCursorNWSESize: currentCursor = fontCursor(XC_bottom_right_corner); break;
    case kCursorCopy: currentCursor = fontCursor(XC_plus); break;
    case kCursorNotAllowed: currentCursor = fontCursor(XC_X_cursor); break;
    case kCursorHand: currentCursor = fontCursor(XC_hand2); break;
    default: currentCursor = None; break;
    }
    defineCursor();
}

bool X11Frame::setImageCursor(CBitmap* image, const CPoint& hotSpot)
{
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || !conn->alive())
        return false;
    const int width = image->getWidth();
    const int height = image->getHeight();
    XcursorImage* pixels = XcursorImageCreate(width, height);
    if (!pixels)
        return false;
    cairo_surface_t* surface = image->getSurface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride)),
                    width, pixels->pixels + static_cast<size_t>(y) * static_cast<size_t>(width));   // both premultiplied ARGB
    // The server takes a hot spot on the picture's far edge, not beyond it.
    pixels->xhot = static_cast<XcursorDim>(std::clamp(hotSpot.x, 0, width));
    pixels->yhot = static_cast<XcursorDim>(std::clamp(hotSpot.y, 0, height));
    conn->beginErrorTrap();
    const Cursor cursor = XcursorImageLoadCursor(conn->display(), pixels);
    const int error = conn->endErrorTrap();
    XcursorImageDestroy(pixels);
    if (cursor == None || error) {
        logError("Cannot make a cursor of %d x %d (X error %d)\n", width, height, error);
        return false;
    }
    const Cursor old = imageCursor;
    imageCursor = currentCursor = cursor;
    defineCursor();
    if (old != None)
        XFreeCursor(conn->display(), old);
    return true;
}

void X11Frame::setCursorVisible(bool visible)
{
    cursorVisible = visible;
    defineCursor();
}

// --- menus, dialogs, drags, shell -----------------------------------------------------------------

PopupChoice X11Frame::popupMenu(COptionMenu* menu, const CPoint& where)
{
    if (!menu || !conn->alive())
        return {};
    const PopupChoice choice = runPopupMenu(*this, menu, where);
    endPressAfterGrab();
    return choice;
}

bool X11Frame::runFileSelector(CFileSelector& selector)
{
    if (!conn->alive())
        return false;
    return runFileDialog(*this, selector);
}

int32_t X11Frame::doDragFile(std::string_view path)
{
    if (!conn->alive() || path.empty())
        return kDragEffectNone;
    dragOutPath.assign(path.data(), path.size());
    const int32_t effect = runFileDrag(*this, dragOutPath);
    dragOutPath.clear();
    endPressAfterGrab();
    return effect;
}

bool X11Frame::openUrl(std::string_view target, std::string_view workingFolder)
{
    const ShellTarget checked = checkOpenTarget(target, workingFolder);
    if (checked.kind == ShellTarget::kRefused) {
        logError("Refused to open '%.*s': %s\n", static_cast<int>(std::min<size_t>(target.size(), 256)), target.data(),
                 checked.reason.c_str());
        return false;
    }
    return openWithDesktop(checked.argument);
}

bool X11Frame::revealInFileManager(std::string_view path)
{
    const ShellTarget checked = checkRevealTarget(path);
    if (checked.kind == ShellTarget::kRefused) {
        logError("Refused to show '%.*s': %s\n", static_cast<int>(std::min<size_t>(path.size(), 256)), path.data(),
                 checked.reason.c_str());
        return false;
    }
    return showInFileManager(checked.argument);
}

}  // namespace VSTGUI::X11
