// The song scroll bar and its handle.
#include "gui/song/SongScrollBar.h"

#include <algorithm>
#include <cmath>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "songtrack/MVSongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "gui/song/TimeBar.h"

using namespace VSTGUI;

namespace {

// Shows the whole song in miniature and lets the mouse scroll or zoom the track view through a
// handle laid over the visible range. Beats become pixels through scale() plus the left margin,
// and rebuild() lays out block miniatures, handle, shades and play marker from the track. A mouse
// drag goes the other way: the handle is placed first, then setVisibleArea() reads beats back from
// its edges and passes them to the view. When the range is too short for the smallest handle,
// narrow is set and the exact beats live in narrowStart and narrowEnd, because the pixels can no
// longer give them.
const char* const kMiniImages[8] = {"mini_midi_intro.png",  "mini_midi_verse.png", "mini_midi_bridge.png",
                                    "mini_midi_prechorus.png", "mini_midi_chorus.png", "mini_midi_outro.png",
                                    "mini_midi_fill.png",   "mini_midi_endings.png"};

// Takes a reference of its own on the picture, which the bar's destructor gives back with
// forget(). Without an image source the result is null, and the destructor skips null entries.
CBitmap* keptSkinImage(SkinImageSource* images, const char* name)
{
    if (!images)
        return nullptr;
    CBitmap* b = images->get(name);
    b->remember();
    return b;
}

int32_t imageHeight(const CBitmap* b, int32_t fallback)
{
    return b && b->getHeight() > 0 ? b->getHeight() : fallback;
}

}  // namespace

// --- SongScrollHandle ---------------------------------------------------------------------------

SongScrollHandle::SongScrollHandle(const CRect& rect, CBitmap* start, CBitmap* middle, CBitmap* end, CBitmap* gripImage)
    : StretchableRect(rect, start, middle, end), grip(gripImage)
{
    if (grip)
        grip->remember();
}

SongScrollHandle::SongScrollHandle(const SongScrollHandle& other) : StretchableRect(other), grip(other.grip)
{
    // The copy shares the grip picture, so it needs its own reference; each handle's destructor
    // drops one.
    if (grip)
        grip->remember();
}

SongScrollHandle::~SongScrollHandle()
{
    if (grip)
        grip->forget();
}

void SongScrollHandle::draw(CDrawContext* context)
{
    StretchableRect::draw(context);
    if (grip && grip->getWidth() > 0)
    {
        // Centres the grip: on a handle from 0 to 100, a grip 20 pixels wide starts at x 40.
        const int x = size.left + (size.getWidth() - grip->getWidth()) / 2;
        const int bottom = size.bottom - 3;
        grip->draw(context, CRect(x, bottom - grip->getHeight(), x + grip->getWidth(), bottom));
    }
    setDirty(false);
}

// --- SongScrollBar ---------------------------------------------------------------------------------

SongScrollBar::SongScrollBar(const CRect& rect, MVSongMidiTrackView* trackView, SkinImageSource* source)
    : CViewContainer(rect), view(trackView), images(source)
{
    setTransparency(true);
    // These pictures are held for the bar's whole life because rebuild() uses them again for every
    // new set of miniatures.
    for (int i = 0; i < 8; ++i)
        miniImages[i] = keptSkinImage(images, kMiniImages[i]);
    CBitmap* start = images ? images->get("mvkScrollhandleStart.png") : nullptr;
    CBitmap* middle = images ? images->get("mvkScrollhandleMiddle.png") : nullptr;
    CBitmap* end = images ? images->get("mvkScrollhandleEnd.png") : nullptr;
    CBitmap* grip = images ? images->get("scroll_handle_pan_box.png") : nullptr;
    const int w = rect.getWidth();
    const CRect handleRect(0, 0, w / 4, imageHeight(start, static_cast<int32_t>(rect.getHeight())));
    handle = new SongScrollHandle(handleRect, start, middle, end, grip);
    handle->setMargins(0, 0, 0, 0);
    CRect area = handleRect;
    area.top = 3;
    handle->setMouseableArea(area);
    handle->setListener(this);
    CBitmap* shade = images ? images->get("miniLoopTransparentStriped.png") : nullptr;
    const int shadeHeight = imageHeight(shade, static_cast<int32_t>(rect.getHeight()));
    leftShade = new StretchableRect(CRect(0, 0, 0, shadeHeight), shade);
    rightShade = new StretchableRect(CRect(0, 0, 0, shadeHeight), shade);
    leftShade->setMargins(0, 0, 0, 0);
    rightShade->setMargins(0, 0, 0, 0);
    leftShade->setMouseEnabled(false);
    rightShade->setMouseEnabled(false);
    CBitmap* marker = images ? images->get("time_headerSmall.png") : nullptr;
    const int32_t markerWidth = marker && marker->getWidth() > 0 ? marker->getWidth() : 2;
    playMarker = new TimeMarker(static_cast<int32_t>(rect.getHeight()), CPoint(0, 0), kWhiteCColor, markerWidth);
    if (marker && marker->getWidth() > 0)
        playMarker->setBackground(marker);
    playMarker->setMouseEnabled(false);
    // The handle must be a child before rebuild() runs, since the miniatures are inserted in front
    // of it in the child list and so draw beneath it.
    addView(handle);
    addView(playMarker);
    addView(leftShade);
    addView(rightShade);
    if (view && view->getTrack())
    {
        songLength = view->container()->getContainerSize().getWidth() / view->getPixelsPerBeat();
        view->setVisibleArea(view->visibleStart(), view->visibleEnd());
    }
    rebuild();
}

SongScrollBar::~SongScrollBar()
{
    for (CBitmap*& b : miniImages)
        if (b)
            b->forget();
}

// Pixels per beat between the margins. A bar 420 wide with margins of 10 and a song of 100 beats
// gives 4, so beat 25 lies at x 25 * 4 + 10 = 110. An empty song gives 1.0 instead of a division
// by zero.
double SongScrollBar::scale() const
{
    const double usable = size.getWidth() - leftMargin - rightMargin;
    return songLength > 0 ? usable / songLength : 1.0;
}

void SongScrollBar::setMargins(int32_t left, int32_t right)
{
    leftMargin = left;
    rightMargin = right;
    rebuild();
}

void SongScrollBar::rebuild()
{
    // The old miniatures are removed and released before the list is cleared, so no pointer to a
    // dead view stays in it. Without a track the method ends after this, and handle and shades
    // keep their places.
    for (StretchableRect* mini : minis)
        removeView(mini, true);
    minis.clear();
    MVSongMidiTrack* track = view ? view->getTrack() : nullptr;
    if (!track)
        return;
    songLength = view->trackLength();
    const double q = scale();
    const int32_t miniHeight = imageHeight(miniImages[0], 6);
    for (int32_t i = 0; i < track->containerCount(); ++i)
    {
        MidiContainer* block = track->drumBlockAt(i);
        if (!block)
            continue;
        const int32_t left = static_cast<int32_t>(block->getStartPosition() * q + leftMargin);
        // The extra pixel closes the gap that truncation can leave between neighbours. At 4 pixels
        // per beat and a left margin of 10, a block from beat 8 to 16 spans x 42 to 75.
        int32_t right = static_cast<int32_t>(block->getEndPosition() * q + leftMargin) + 1;
        if (right - left < kMinMiniWidth)
            right = left + kMinMiniWidth;
        // A type outside 0 to 7 falls back to entry 1 of kMiniImages, which keeps the index inside
        // the table.
        const int type = block->type >= 0 && block->type < 8 ? block->type : 1;
        auto* mini = new StretchableRect(CRect(left, kMiniTop, right, kMiniTop + miniHeight), miniImages[type]);
        mini->setMargins(2, 2, 2, 2);
        mini->setMouseEnabled(false);
        addView(mini, handle);
        minis.push_back(mini);
    }
    // The handle has to be placed before the shades, which take their inner edges from it. The
    // bringToFront calls then set the drawing order, with the shades last and so on top.
    placeHandle(view->visibleStart(), q, view->visibleEnd());
    bringToFront(handle);
    placeShades();
    setPlayMarker(view->currentPlayHead());
    playMarker->setVisible(true);
    bringToFront(playMarker);
    bringToFront(leftShade);
    bringToFront(rightShade);
    invalid();
}

// Shifts the rectangle back into the bar without changing its width: -10 to 90 becomes 0 to 100.
// The right edge is checked last, so a rectangle wider than the bar ends with a negative left
// edge.
void SongScrollBar::clampHandle(CRect& r) const
{
    const int w = r.getWidth();
    if (r.left < 0)
    {
        r.left = 0;
        r.right = w;
    }
    if (r.right > size.getWidth())
    {
        r.right = size.getWidth();
        r.left = r.right - w;
    }
}

void SongScrollBar::setHandleRect(CRect r)
{
    handle->setViewSize(r);
    CRect area = r;
    // The mouse zone reaches past both ends of the drawn handle, so an end can also be gripped
    // from just outside it.
    area.left -= kEndZoneOutside;
    area.right += kEndZoneOutside;
    area.top += 3;
    handle->setMouseableArea(area);
    handle->invalid();
}

// Places the handle for the beats a to b at q pixels per beat. The handle is wider than the range
// by both margins: with q 4 and margins of 10, beats 25 to 50 give x 100 to 220, while the range
// itself lies at 110 to 210. setVisibleArea() undoes exactly this sum.
void SongScrollBar::placeHandle(double a, double q, double b)
{
    CRect r = handle->getViewSize();
    r.left = static_cast<int32_t>(a * q);
    r.right = static_cast<int32_t>(b * q + leftMargin + rightMargin);
    if (r.right - r.left < kMinHandleWidth)
    {
        // Too short a range is shown as a handle around its midpoint g. The true beats are kept
        // aside, because reading them back from these pixels would widen the range.
        const int32_t g = static_cast<int32_t>(((b - a) / 2 + a) * q + leftMargin);
        r.left = g - kMinHandleWidth / 2 - leftMargin;
        r.right = g + kMinHandleWidth / 2 + rightMargin;
        if (r.left < 0)
        {
            r.left = 0;
            r.right = kMinHandleWidth;
        }
        if (r.right > size.getWidth())
        {
            r.right = size.getWidth();
            r.left = r.right - kMinHandleWidth;
        }
        narrow = true;
        narrowStart = a;
        narrowEnd = b;
    }
    else
        narrow = false;
    handle->setViewSize(r);
    CRect area = r;
    area.left -= kEndZoneOutside;
    area.right += 6;
    area.top += 3;
    handle->setMouseableArea(area);
    handle->invalid();
}

// Covers the parts of the song outside the visible range, each shade overlapping the handle by one
// pixel. The edges come from the handle's current size, so this must run again after the handle
// moves.
void SongScrollBar::placeShades()
{
    const CRect& h = handle->getViewSize();
    CRect right = rightShade->getViewSize();
    right.left = h.right - 1;
    right.right = size.getWidth() - rightMargin;
    rightShade->setViewSize(right);
    CRect left = leftShade->getViewSize();
    left.left = leftMargin;
    left.right = h.left + 1;
    leftShade->setViewSize(left);
    leftShade->invalid();
    rightShade->invalid();
}

// Passes a visible range to the view. Two equal negative values, as in (-1, -1), mean that the
// range is read from the handle's edges. A negative result means no view or a refusal by the view;
// the shades then stay as they were, and the caller can put the handle back.
int32_t SongScrollBar::setVisibleArea(double a, double b)
{
    if (!view)
        return -1;
    if (a == b && a < 0)
    {
        const double q = (size.getWidth() - rightMargin - leftMargin) / songLength;
        const CRect& h = handle->getViewSize();
        // With margins of 10 and q 4, a handle from 100 to 220 gives 100 / 4 = 25 and (220 - 20) /
        // 4 = 50.
        a = h.left / q;
        b = (h.right - rightMargin - leftMargin) / q;
        if (b > songLength)
        {
            // A range past the song's end is moved back with its length kept: in a song of 100
            // beats, 80 to 105 becomes 75 to 100.
            a = std::max(0.0, a - (b - songLength));
            b = songLength;
        }
    }
    const int32_t result = view->setVisibleArea(a, b);
    if (result < 0)
        return result;
    placeShades();
    return result;
}

void SongScrollBar::setPlayMarker(double t)
{
    const int32_t x = static_cast<int32_t>(scale() * t + leftMargin) - playMarker->halfWidth();
    playMarker->setPosition(x);
    playMarker->setVisible(true);
}

void SongScrollBar::showRange()
{
    if (narrow)
        setVisibleArea(narrowStart, narrowEnd);
    else
        setVisibleArea(-1, -1);
}

// Moves the visible range to start at beat x and keeps its length. In a song of 100 beats with 30
// visible, x 85 would end at 115, so the range becomes 70 to 100. If more is visible than the song
// holds, it starts at 0.
void SongScrollBar::scrollTo(double x)
{
    if (!view)
        return;
    const double w = view->visibleEnd() - view->visibleStart();
    double start = std::max(0.0, x);
    double end = start + w;
    if (end > songLength)
    {
        end = songLength;
        start = std::max(0.0, songLength - w);
    }
    const double q = scale();
    CRect r = handle->getViewSize();
    if (narrow)
    {
        narrowStart = start;
        narrowEnd = end;
        const int32_t g = static_cast<int32_t>(((end - start) / 2 + start) * q + leftMargin);
        r.left = g - kMinHandleWidth / 2;
        r.right = r.left + kMinHandleWidth;
    }
    else
    {
        r.left = static_cast<int32_t>(q * start);
        r.right = static_cast<int32_t>(q * end + leftMargin + rightMargin);
    }
    clampHandle(r);
    setHandleRect(r);
    setVisibleArea(start, end);
}

// Zooms around beat c, or around the middle of the visible range when c is negative. d is the
// number of beats taken from each side, negative to widen; the direction flag counts only when d
// is 0. Then a tenth of the range goes from each side: zooming in on 20 to 60 gives 24 to 56.
void SongScrollBar::zoom(bool in, double c, double d)
{
    if (!view || !view->allowsWheelZoom())
        return;
    const double a0 = view->visibleStart();
    const double b0 = view->visibleEnd();
    const double half = (b0 - a0) / 2;
    if (c < 0)
        c = a0 + half;
    if (d == 0)
        d = in ? half / 5 : -half / 5;
    double a = c - half + d;
    double b = c + half - d;
    const double length = view->trackLength();
    // Two beats is the smallest range. This also catches a d larger than half the range, where the
    // two ends would have crossed.
    if (b - a < 2)
    {
        a = c - 1;
        b = c + 1;
    }
    if (a < 0)
    {
        // The end must be worked out while a is still negative, as b - a is the range's length: -5
        // to 35 becomes 0 to 40.
        b = std::min(length, b - a);
        a = 0;
    }
    if (b > length)
    {
        a = std::max(0.0, length - (b - a));
        b = length;
    }
    placeHandle(a, scale(), b);
    view->setVisibleArea(a, b);
    placeShades();
}

CMouseEventResult SongScrollBar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kRButton) && (buttons & kControl))
        return kMouseEventNotHandled;
    // Children are placed relative to the bar's corner, so the pointer is converted before it is
    // compared with the handle.
    const CPoint local = where - size.getTopLeft();
    CRect zone = handle->getViewSize();
    zone.left -= kEndZoneOutside;
    zone.right += kEndZoneOutside;
    zone.top += 3;
    if (zone.pointInside(local))
        return onHandleMouseDown(buttons, local);
    if (!view)
        return kMouseEventHandled;
    view->setFollowing(false);
    const double q = scale();
    if (narrow)
    {
        const double span = narrowEnd - narrowStart;
        double a = local.x / q - span / 2;
        // The inner max keeps the upper bound from dropping below 0 when the span is longer than
        // the song, since std::clamp needs ordered bounds.
        a = std::clamp(a, 0.0, std::max(0.0, songLength - span));
        narrowStart = a;
        narrowEnd = a + span;
        CRect r = handle->getViewSize();
        const int32_t g = static_cast<int32_t>((a + span / 2) * q + leftMargin);
        r.left = g - kMinHandleWidth / 2;
        r.right = r.left + kMinHandleWidth;
        clampHandle(r);
        setHandleRect(r);
    }
    else
    {
        CRect r = handle->getViewSize();
        const int w = r.getWidth();
        r.left = local.x - w / 2;
        r.right = r.left + w;
        clampHandle(r);
        setHandleRect(r);
    }
    showRange();
    invalid();
    lastMouseX = static_cast<int32_t>(local.x);
    // A press beside the handle centres it on the pointer and goes on as a drag of its middle, so
    // moving without releasing keeps scrolling.
    dragging = HandleDrag::middle;
    return kMouseEventHandled;
}

CMouseEventResult SongScrollBar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (dragging != HandleDrag::none)
        onHandleMouseMoved(buttons, where - size.getTopLeft());
    return kMouseEventHandled;
}

CMouseEventResult SongScrollBar::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (dragging != HandleDrag::none)
        onHandleMouseUp(buttons, where - size.getTopLeft());
    if (view)
        view->setFollowing(true);
    return kMouseEventHandled;
}

bool SongScrollBar::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool SongScrollBar::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& steps, const CButtonState&)
{
    if (!view || !view->allowsWheelZoom() || steps == 0.f)
        return true;
    // The distance is cut to whole pixels and turned into beats at the track view's scale, not the
    // bar's, so a wheel step moves the same number of pixels in the track at any zoom.
    const double d = static_cast<int32_t>(steps * MVSongMidiTrackView::kWheelPixelsPerStep) / view->getPixelsPerBeat();
    if (axis == kMouseWheelAxisY)
        zoom(d > 0, -1.0, d);
    else
        scrollTo(view->visibleStart() + d);
    return true;
}

CMouseEventResult SongScrollBar::onHandleMouseDown(const CButtonState& buttons, const CPoint& where)
{
    if ((buttons & kRButton) && (buttons & kControl))
        return kMouseEventNotHandled;
    if (view)
        view->setFollowing(false);
    const CRect& h = handle->getViewSize();
    // The left end is tested first and wins where the two end zones overlap on a short handle.
    if (where.x >= h.left - kEndZoneOutside && where.x <= h.left + kEndZoneInside)
        dragging = HandleDrag::left;
    else if (where.x >= h.right - kEndZoneInside && where.x <= h.right + kEndZoneOutside)
        dragging = HandleDrag::right;
    else
        dragging = HandleDrag::middle;
    lastMouseX = static_cast<int32_t>(where.x);
    if (getFrame())
        getFrame()->setCursor(dragging == HandleDrag::middle ? kCursorHand : kCursorHSize);
    return kMouseEventHandled;
}

void SongScrollBar::onHandleMouseMoved(const CButtonState&, const CPoint& where)
{
    const CRect old = handle->getViewSize();
    if (getFrame())
    {
        const bool end = (where.x >= old.left - kEndZoneOutside && where.x <= old.left + kEndZoneInside) ||
                         (where.x >= old.right - kEndZoneInside && where.x <= old.right + kEndZoneOutside);
        getFrame()->setCursor(end ? kCursorHSize : kCursorHand);
    }
    const int32_t dx = static_cast<int32_t>(where.x) - lastMouseX;
    if (dragging == HandleDrag::none || dx == 0 || !view)
        return;
    CRect r = old;
    bool clamped = false;
    const int w = size.getWidth();
    if (dragging == HandleDrag::middle && !narrow)
    {
        r.offset(dx, 0);
        if (r.left < 0 || r.right > w)
        {
            clampHandle(r);
            clamped = true;
        }
    }
    else if (dragging == HandleDrag::middle)
    {
        const double span = narrowEnd - narrowStart;
        // In narrow mode a pixel can stand for too much of the range, so only the sign of dx
        // counts: each move event shifts by an eighth of the span, or 0.25 beats for a span of 2.
        const double step = span / 8;
        if (dx < 0)
            narrowStart = std::max(0.0, narrowStart - step);
        else
            narrowStart = std::min(songLength - span, narrowStart + step);
        narrowEnd = narrowStart + span;
        const int32_t g = static_cast<int32_t>((narrowStart + span / 2) * scale() + leftMargin);
        r.left = g - kMinHandleWidth / 2;
        r.right = r.left + kMinHandleWidth;
        clampHandle(r);
    }
    else if (dragging == HandleDrag::left)
    {
        r.left += dx;
        if (r.right - r.left < kMinHandleWidth)
        {
            r.left = r.right - kMinHandleWidth;
            clamped = true;
        }
        if (r.left < 0)
        {
            r.left = 0;
            clamped = true;
        }
        // Once an end is dragged, the handle's pixels define the range again and the stored narrow
        // beats no longer apply.
        narrow = false;
    }
    else
    {
        r.right += dx;
        if (r.right - r.left < kMinHandleWidth)
        {
            r.right = r.left + kMinHandleWidth;
            clamped = true;
        }
        // An edge this close to the bar's end jumps to the song's end. With width 420, margins of
        // 10 and 4 pixels per beat, anything past 400 goes to 420, which reads back as beat 100.
        if (r.right > w - leftMargin - rightMargin)
        {
            r.right = w;
            clamped = true;
        }
        narrow = false;
    }
    // The handle must move before the range is set, because (-1, -1) reads its edges. If the view
    // refuses the range, the old rectangle is restored.
    setHandleRect(r);
    if ((narrow ? setVisibleArea(narrowStart, narrowEnd) : setVisibleArea(-1, -1)) < 0)
        setHandleRect(old);
    invalid();
    // While the handle is held at a limit, the reference x stays. With a reference of 100 at the
    // left limit, a pointer at 95 still pushes left, and the handle moves away only once the
    // pointer passes 100.
    if (!clamped)
        lastMouseX = static_cast<int32_t>(where.x);
}

void SongScrollBar::onHandleMouseUp(const CButtonState&, const CPoint& where)
{
    dragging = HandleDrag::none;
    if (view)
        view->setFollowing(true);
    if (!getFrame())
        return;
    // The button may be released away from the handle, so the cursor is chosen from where the
    // pointer now is.
    const CRect& h = handle->getViewSize();
    if (where.y < h.top || where.y > h.bottom)
        getFrame()->setCursor(kCursorDefault);
    else if ((where.x >= h.left - kEndZoneOutside && where.x <= h.left + kEndZoneInside) ||
             (where.x >= h.right - kEndZoneInside && where.x <= h.right + kEndZoneOutside))
        getFrame()->setCursor(kCursorHSize);
    else
        getFrame()->setCursor(kCursorHand);
}

void SongScrollBar::onHandleHover(bool inside)
{
    if (!inside && getFrame())
        getFrame()->setCursor(kCursorDefault);
}
