#include "PopupMenuWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "COptionMenu.h"
#include "ImageBlitter.h"
#include "Log.h"
#include "PopupMenuLayout.h"
#include "X11Connection.h"
#include "X11Frame.h"

namespace VSTGUI::X11 {

namespace {

constexpr int kGrabAttemptsMs = 500;   // another client's grab may end soon

struct Level
{
    COptionMenu* menu;
    PopupMenuLayout layout;
    CRect screen;             // root window space
    Window window = None;
    SharedPointer<CBitmap> picture;
    std::unique_ptr<ImageBlitter> blitter;
    int highlighted = -1;
    int openRow = -1;         // the row whose sub-menu is the next level

    explicit Level(COptionMenu* menu) : menu(menu), layout(*menu) {}
};

class PopupSession
{
public:
    PopupSession(X11Frame& frame) : frame(frame), conn(frame.connection()), display(conn.display())
    {
        XWindowAttributes root {};
        XGetWindowAttributes(display, frame.rootWindow(), &root);
        screenWidth = root.width;
        screenHeight = root.height;
    }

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
        if (!openLevel(menu, at.x, at.y, at.x))
            return {};
        if (!grab())
            return {};
        // Named once it holds the pointer and the keys: whoever waits for the
        // menu by its name finds it ready for input.
        XStoreName(display, levels.front()->window, kPopupWindowName);
        XFlush(display);
        while (!done && conn.alive()) {
            if (!conn.waitReadable(50))
                continue;
            while (!done && conn.alive() && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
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

    // Opens a level with its top-left corner at x, y; when it does not fit to
    // the right it ends at leftEdge instead.
    bool openLevel(COptionMenu* menu, int x, int y, int leftEdge)
    {
        auto level = std::make_unique<Level>(menu);
        const int width = level->layout.width();
        const int height = level->layout.height();
        if (x + width > screenWidth)
            x = std::max(0, leftEdge - width);
        if (y + height > screenHeight)
            y = std::max(0, screenHeight - height);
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
        level->picture = owned(new CBitmap(width, height));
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
        {
            CDrawContext context(level.picture.get());
            level.layout.draw(context, *level.menu, level.highlighted);
            context.flush();
        }
        level.blitter->put(*level.picture, CRect(0, 0, level.layout.width(), level.layout.height()));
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
        if (openLevel(submenu, level.screen.right - 2, level.screen.top + r.top - PopupMenuLayout::kBorder,
                      level.screen.left + 2))
            level.openRow = row;
    }

    void hover(int x, int y)
    {
        const int at = levelAt(x, y);
        if (at < 0)
            return;
        const auto depth = static_cast<size_t>(at);
        Level& level = *levels[depth];
        const int row = level.layout.rowAt(CPoint(x - level.screen.left, y - level.screen.top));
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
        const int row = level.layout.rowAt(CPoint(x - level.screen.left, y - level.screen.top));
        if (row >= 0 && level.menu->getEntry(row)->isSelectable())
            finish(level.menu, row);
    }

    void finish(COptionMenu* menu, int row)
    {
        choice = {menu, row};
        done = true;
    }

    void moveHighlight(int step)
    {
        Level& level = *levels.back();
        const int count = level.layout.rowCount();
        int row = level.highlighted;
        for (int tries = 0; tries < count; ++tries) {
            row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count;
            if (PopupMenuLayout::isHighlightable(*level.menu, row)) {
                setHighlight(level, row);
                return;
            }
        }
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
            if (event.xbutton.button > Button3)
                break;   // the wheel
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
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<std::unique_ptr<Level>> levels;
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
