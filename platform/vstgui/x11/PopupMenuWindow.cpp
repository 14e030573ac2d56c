#include "platform/vstgui/x11/PopupMenuWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/x11/ImageBlitter.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/MonitorArea.h"
#include "platform/vstgui/x11/PopupMenuLayout.h"
#include "platform/vstgui/x11/X11Connection.h"
#include "platform/vstgui/x11/X11Frame.h"

namespace VSTGUI::X11 {

namespace {

constexpr int kGrabAttemptsMs = 500;   // another client's grab may end soon
constexpr int kScrollStepMs = 25;      // a pointer resting on a scroll band moves the entries this often
constexpr int kScrollStepPixels = 10;  // by this much: 400 pixels a second
constexpr int kWheelStepPixels = 3 * PopupMenuLayout::kEntryHeight;   // one wheel notch: three entries

// One level of the menu on the screen. A level taller than its monitor
// scrolls: its window shows the entries from `scroll` pixels on between the
// two scroll bands.
struct Level
{
    static constexpr int kBand = PopupMenuLayout::kScrollBand;
    static constexpr int kBorder = PopupMenuLayout::kBorder;

    COptionMenu* menu;
    PopupMenuLayout layout;
    CRect screen;             // root window space
    Window window = None;
    SharedPointer<CBitmap> picture;
    std::unique_ptr<ImageBlitter> blitter;
    int highlighted = -1;
    int openRow = -1;         // the row whose sub-menu is the next level
    bool scrolls = false;
    int scroll = 0;           // pixels of entries above the window's view
    int maxScroll = 0;

    explicit Level(COptionMenu* menu) : menu(menu), layout(*menu) {}

    // Pixels of entries the window shows at once.
    int view() const { return screen.height() - 2 * kBand; }
    // The layout's y of a window y, and back.
    int layoutY(int windowY) const { return scrolls ? windowY - kBand + kBorder + scroll : windowY; }
    int windowY(int layoutY) const { return scrolls ? layoutY - kBorder - scroll + kBand : layoutY; }
    // -1 over the upper scroll band, +1 over the lower one, 0 elsewhere.
    int bandAt(int windowY) const
    {
        if (!scrolls)
            return 0;
        return windowY < kBand ? -1 : windowY >= screen.height() - kBand ? 1 : 0;
    }
    // The entry under a point of the window, -1 for none (the bands hold none).
    int rowAt(const CPoint& inWindow) const
    {
        if (bandAt(inWindow.y) != 0)
            return -1;
        return layout.rowAt(CPoint(inWindow.x, layoutY(inWindow.y)));
    }
    bool setScroll(int pixels)
    {
        const int clamped = std::clamp(pixels, 0, maxScroll);
        if (clamped == scroll)
            return false;
        scroll = clamped;
        return true;
    }
    // Scrolls so that the row is seen whole.
    void reveal(int row)
    {
        if (!scrolls || row < 0)
            return;
        const CRect& r = layout.row(row);
        if (r.top - kBorder < scroll)
            setScroll(r.top - kBorder);
        else if (r.bottom - kBorder > scroll + view())
            setScroll(r.bottom - kBorder - view());
    }
};

class PopupSession
{
public:
    PopupSession(X11Frame& frame) : frame(frame), conn(frame.connection()), display(conn.display()) {}

    ~PopupSession()
    {
        if (grabbedPointer && conn.alive())
            XUngrabPointer(display, CurrentTime);
        if (grabbedKeyboard && conn.alive())
            XUngrabKeyboard(display, CurrentTime);
        closeFrom(0);
        if (conn.alive())
            XFlush(display);
    }

    PopupChoice run(COptionMenu* menu, const CPoint& where)
    {
        if (menu->getNbEntries() == 0)
            return {};
        const CPoint at = frame.toScreen(where);
        // Every level stays on the monitor the menu opens on, and inside the
        // frame's window as far as it fits there (a plug-in's menus stay
        // over its own window in the host's).
        monitor = monitorAt(display, frame.rootWindow(), at);
        window = frame.screenRect();
        if (!openLevel(menu, at.x, at.y, at.x))
            return {};
        if (!grab())
            return {};
        // Named once it holds the pointer and the keys: whoever waits for the
        // menu by its name finds it ready for input.
        XStoreName(display, levels.front()->window, kPopupWindowName);
        XFlush(display);
        while (!done && conn.alive()) {
            const int wait = scrollDirection != 0 ? static_cast<int>(std::max<int64_t>(0, nextScrollAt - Connection::nowMs())) : 50;
            if (conn.waitReadable(wait)) {
                while (!done && conn.alive() && XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    handle(event);
                }
            }
            if (!done && scrollDirection != 0 && Connection::nowMs() >= nextScrollAt) {
                nextScrollAt += kScrollStepMs;
                scrollLevel(scrollingLevel, scrollDirection * kScrollStepPixels);
            }
        }
        return choice;
    }

private:
    bool grab()
    {
        const Window grabWindow = levels.front()->window;
        const int64_t until = Connection::nowMs() + kGrabAttemptsMs;
        int result = GrabNotViewable;
        do {
            result = XGrabPointer(display, grabWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            if (result == GrabSuccess)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Connection::nowMs() < until);
        if (result != GrabSuccess) {
            logError("The pop-up menu could not take the pointer (grab status %d)\n", result);
            return false;
        }
        grabbedPointer = true;
        grabbedKeyboard = XGrabKeyboard(display, grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime)
            == GrabSuccess;
        if (!grabbedKeyboard)
            logDebug("The pop-up menu runs without the keyboard\n");
        return true;
    }

    // The span a level of that size keeps to along one axis: the window's
    // part of the monitor when the level fits in it, else the monitor's.
    static std::pair<int, int> spanFor(int size, int windowLow, int windowHigh, int monitorLow, int monitorHigh)
    {
        const int low = std::max(windowLow, monitorLow);
        const int high = std::min(windowHigh, monitorHigh);
        if (high - low >= size)
            return {low, high};
        return {monitorLow, monitorHigh};
    }

    // Opens a level with its top-left corner at x, y. A sub-menu that does
    // not fit to the right ends at leftEdge instead; the first level moves
    // left until it fits. A level taller than the monitor is as tall as the
    // monitor and scrolls.
    bool openLevel(COptionMenu* menu, int x, int y, int leftEdge)
    {
        auto level = std::make_unique<Level>(menu);
        const int width = level->layout.width();
        int height = level->layout.height();
        if (height > monitor.height()) {
            level->scrolls = true;
            height = monitor.height();
            level->maxScroll = std::max(0, level->layout.height() - 2 * Level::kBorder - (height - 2 * Level::kBand));
        }
        const auto [left, right] = spanFor(width, static_cast<int>(window.left), static_cast<int>(window.right),
                                           static_cast<int>(monitor.left), static_cast<int>(monitor.right));
        const auto [top, bottom] = spanFor(height, static_cast<int>(window.top), static_cast<int>(window.bottom),
                                           static_cast<int>(monitor.top), static_cast<int>(monitor.bottom));
        if (x + width > right)
            x = levels.empty() ? right - width : leftEdge - width;
        x = std::max(left, std::min(x, right - width));
        if (y + height > bottom)
            y = bottom - height;
        y = std::max(top, y);
        level->screen = CRect(x, y, x + width, y + height);

        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.colormap = frame.getColormap();
        attributes.event_mask = ExposureMask;
        conn.beginErrorTrap();
        level->window = XCreateWindow(display, frame.rootWindow(), x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, frame.getDepth(), InputOutput, frame.getVisual(),
                                      CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWColormap
                                          | CWEventMask,
                                      &attributes);
        if (conn.endErrorTrap() || level->window == None) {
            logError("Cannot make a pop-up menu window\n");
            return false;
        }
        if (!levels.empty())
            XStoreName(display, level->window, kPopupWindowName);
        const Atom popupType = conn.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        XChangeProperty(display, level->window, conn.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&popupType), 1);
        level->picture = owned(new CBitmap(width, height));   // the window's size: a scrolling level draws what it shows
        level->blitter = std::make_unique<ImageBlitter>(conn, level->window, frame.getVisual(), frame.getDepth());
        XMapRaised(display, level->window);
        levels.push_back(std::move(level));
        redraw(*levels.back());
        return true;
    }

    void closeFrom(size_t depth)
    {
        while (levels.size() > depth) {
            std::unique_ptr<Level>& level = levels.back();
            level->blitter.reset();
            if (conn.alive() && level->window != None)
                XDestroyWindow(display, level->window);
            levels.pop_back();
        }
        if (!levels.empty() && depth > 0)
            levels[depth - 1]->openRow = -1;
    }

    void redraw(Level& level)
    {
        const int width = level.screen.width();
        const int height = level.screen.height();
        {
            CDrawContext context(level.picture.get());
            if (level.scrolls) {
                context.setClipRect(CRect(0, Level::kBand, width, height - Level::kBand));
                context.setOffset(CPoint(0, Level::kBand - Level::kBorder - level.scroll));
                level.layout.draw(context, *level.menu, level.highlighted);
                context.setOffset(CPoint());
                context.resetClipRect();
                PopupMenuLayout::drawScrollBands(context, width, height, level.scroll > 0, level.scroll < level.maxScroll);
            } else {
                level.layout.draw(context, *level.menu, level.highlighted);
            }
            context.flush();
        }
        level.blitter->put(*level.picture, CRect(0, 0, width, height));
    }

    // Moves a scrolling level's entries by pixels (positive: towards the end);
    // its open sub-menu closes, and the entry under the pointer is lit.
    void scrollLevel(size_t depth, int pixels)
    {
        if (depth >= levels.size() || !levels[depth]->scrolls)
            return;
        Level& level = *levels[depth];
        if (!level.setScroll(level.scroll + pixels)) {
            scrollDirection = 0;   // at the end
            return;
        }
        closeFrom(depth + 1);
        redraw(level);
        if (pointerKnown)
            hover(pointer.x, pointer.y);
    }

    void setHighlight(Level& level, int row)
    {
        if (row >= 0 && !PopupMenuLayout::isHighlightable(*level.menu, row))
            row = -1;
        if (row == level.highlighted)
            return;
        level.highlighted = row;
        redraw(level);
    }

    int levelAt(int x, int y) const
    {
        for (int i = static_cast<int>(levels.size()) - 1; i >= 0; --i)
            if (levels[static_cast<size_t>(i)]->screen.pointInside(CPoint(x, y)))
                return i;
        return -1;
    }

    void openSubmenuOf(size_t depth, int row)
    {
        Level& level = *levels[depth];
        COptionMenu* submenu = level.menu->getSubMenu(row);
        if (!submenu || submenu->getNbEntries() == 0 || !PopupMenuLayout::isHighlightable(*level.menu, row))
            return;
        closeFrom(depth + 1);
        const CRect& r = level.layout.row(row);
        if (openLevel(submenu, level.screen.right - 2, level.screen.top + level.windowY(r.top) - PopupMenuLayout::kBorder,
                      level.screen.left + 2))
            level.openRow = row;
    }

    void hover(int x, int y)
    {
        pointer = CPoint(x, y);
        pointerKnown = true;
        const int at = levelAt(x, y);
        if (at < 0) {
            scrollDirection = 0;
            return;
        }
        const auto depth = static_cast<size_t>(at);
        Level& level = *levels[depth];
        const CPoint inWindow(x - level.screen.left, y - level.screen.top);
        // Resting on a scroll band moves the entries that way, step by step.
        const int band = level.bandAt(inWindow.y);
        if (band != 0 && (scrollDirection != band || scrollingLevel != depth)) {
            scrollingLevel = depth;
            scrollDirection = band;
            nextScrollAt = Connection::nowMs() + kScrollStepMs;
        } else if (band == 0) {
            scrollDirection = 0;
        }
        const int row = level.rowAt(inWindow);
        setHighlight(level, row);
        if (level.highlighted >= 0)
            movedOverEntry = true;
        if (levels.size() > depth + 1 && level.openRow != level.highlighted)
            closeFrom(depth + 1);
        if (level.highlighted >= 0 && levels.size() == depth + 1)
            openSubmenuOf(depth, level.highlighted);
    }

    void chooseAt(int x, int y)
    {
        const int at = levelAt(x, y);
        if (at < 0)
            return;
        Level& level = *levels[static_cast<size_t>(at)];
        const int row = level.rowAt(CPoint(x - level.screen.left, y - level.screen.top));
        if (row >= 0 && level.menu->getEntry(row)->isSelectable())
            finish(level.menu, row);
    }

    // The wheel over a scrolling level moves its entries.
    void wheel(int x, int y, int notches)
    {
        const int at = levelAt(x, y);
        if (at >= 0)
            scrollLevel(static_cast<size_t>(at), notches * kWheelStepPixels);
    }

    void finish(COptionMenu* menu, int row)
    {
        choice = {menu, row};
        done = true;
    }

    // Moves the highlight of the deepest level by step entries, round the
    // ends; a scrolling level shows the new entry.
    void moveHighlight(int step)
    {
        Level& level = *levels.back();
        const int count = level.layout.rowCount();
        int row = level.highlighted;
        const int direction = step > 0 ? 1 : -1;
        for (int tries = 0; tries < count; ++tries) {
            row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + direction + count) % count;
            if (PopupMenuLayout::isHighlightable(*level.menu, row)) {
                highlightAndReveal(level, row);
                return;
            }
        }
    }

    // The first (or last) entry the highlight can stop at.
    void highlightEnd(bool last)
    {
        Level& level = *levels.back();
        const int count = level.layout.rowCount();
        for (int i = 0; i < count; ++i) {
            const int row = last ? count - 1 - i : i;
            if (PopupMenuLayout::isHighlightable(*level.menu, row)) {
                highlightAndReveal(level, row);
                return;
            }
        }
    }

    // A page of a scrolling level up or down.
    void highlightPage(int direction)
    {
        Level& level = *levels.back();
        const int count = level.layout.rowCount();
        const int page = std::max(1, (level.scrolls ? level.view() : level.layout.height()) / PopupMenuLayout::kEntryHeight - 1);
        int row = level.highlighted < 0 ? (direction > 0 ? 0 : count - 1) : level.highlighted;
        const int target = std::clamp(row + direction * page, 0, count - 1);
        // The nearest entry the highlight can stop at, from the target back towards the start.
        for (int at = target; at != row - direction && at >= 0 && at < count; at -= direction) {
            if (PopupMenuLayout::isHighlightable(*level.menu, at)) {
                highlightAndReveal(level, at);
                return;
            }
        }
    }

    // The keys move in the deepest level, which has no sub-menu open.
    void highlightAndReveal(Level& level, int row)
    {
        const int before = level.scroll;
        level.reveal(row);
        if (level.scroll == before) {
            setHighlight(level, row);
            return;
        }
        level.highlighted = row;
        redraw(level);
    }

    void key(XKeyEvent& event)
    {
        char text[8];
        KeySym keysym = NoSymbol;
        XLookupString(&event, text, sizeof(text), &keysym, nullptr);
        Level& level = *levels.back();
        switch (keysym) {
        case XK_Escape:
            done = true;
            break;
        case XK_Down:
        case XK_KP_Down:
            moveHighlight(1);
            break;
        case XK_Up:
        case XK_KP_Up:
            moveHighlight(-1);
            break;
        case XK_Home:
        case XK_KP_Home:
            highlightEnd(false);
            break;
        case XK_End:
        case XK_KP_End:
            highlightEnd(true);
            break;
        case XK_Page_Up:
        case XK_KP_Page_Up:
            highlightPage(-1);
            break;
        case XK_Page_Down:
        case XK_KP_Page_Down:
            highlightPage(1);
            break;
        case XK_Left:
        case XK_KP_Left:
            if (levels.size() > 1)
                closeFrom(levels.size() - 1);
            break;
        case XK_Right:
        case XK_KP_Right:
        case XK_Return:
        case XK_KP_Enter:
        case XK_space: {
            const int row = level.highlighted;
            if (row < 0)
                break;
            if (level.menu->getSubMenu(row)) {
                openSubmenuOf(levels.size() - 1, row);
                if (levels.back().get() != &level)
                    moveHighlight(1);
            } else if (keysym != XK_Right && keysym != XK_KP_Right && level.menu->getEntry(row)->isSelectable()) {
                finish(level.menu, row);
            }
            break;
        }
        default:
            break;
        }
    }

    void handle(XEvent& event)
    {
        switch (event.type) {
        case MotionNotify:
            while (XCheckTypedEvent(display, MotionNotify, &event)) {
            }
            hover(event.xmotion.x_root, event.xmotion.y_root);
            break;
        case ButtonPress:
            if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
                wheel(event.xbutton.x_root, event.xbutton.y_root, event.xbutton.button == Button4 ? -1 : 1);
                break;
            }
            if (event.xbutton.button > Button3)
                break;
            if (levelAt(event.xbutton.x_root, event.xbutton.y_root) < 0) {
                done = true;   // a press outside cancels
                break;
            }
            pressInside = true;
            break;
        case ButtonRelease:
            if (event.xbutton.button > Button3)
                break;
            if (pressInside || movedOverEntry)
                chooseAt(event.xbutton.x_root, event.xbutton.y_root);
            break;
        case KeyPress:
            key(event.xkey);
            break;
        case Expose:
            for (const auto& level : levels) {
                if (level->window == event.xexpose.window) {
                    level->blitter->put(*level->picture, CRect(event.xexpose.x, event.xexpose.y,
                                                               event.xexpose.x + event.xexpose.width,
                                                               event.xexpose.y + event.xexpose.height));
                    return;
                }
            }
            frame.handleBackgroundEvent(event);
            break;
        default:
            frame.handleBackgroundEvent(event);
            break;
        }
    }

    X11Frame& frame;
    Connection& conn;
    Display* display;
    CRect monitor;
    CRect window;               // the frame's window, root space
    std::vector<std::unique_ptr<Level>> levels;
    CPoint pointer;             // root space, the last the menu saw
    bool pointerKnown = false;
    int scrollDirection = 0;    // a pointer on a scroll band: -1 up, +1 down
    size_t scrollingLevel = 0;
    int64_t nextScrollAt = 0;   // ms of the monotonic clock
    PopupChoice choice;
    bool done = false;
    bool grabbedPointer = false;
    bool grabbedKeyboard = false;
    bool pressInside = false;
    bool movedOverEntry = false;
};

}  // namespace

PopupChoice runPopupMenu(X11Frame& frame, COptionMenu* menu, const CPoint& where)
{
    if (!menu)
        return {};
    ViewCallGuard keepMenu(menu);
    PopupSession session(frame);
    return session.run(menu, where);
}

}  // namespace VSTGUI::X11
