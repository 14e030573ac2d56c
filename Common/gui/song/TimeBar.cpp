// Time bar, grid background, play-position marker and rubber band.
#include "gui/song/TimeBar.h"

#include <cmath>
#include <cstdio>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"

using namespace VSTGUI;

namespace {

// Skin numbers of the ruler's default pictures.
constexpr int32_t kLoopLeftCap = 203;
constexpr int32_t kLoopRightCap = 204;
constexpr int32_t kGridLineImage = 205;
constexpr int32_t kRulerLineImage = 206;
constexpr int32_t kLoopMiddle = 207;

// Hands back the image with one reference taken, or null for a missing image or one of zero width.
// Each non-null result must be paired with a release or forget.
CBitmap* keptIfLoaded(CBitmap* image)
{
    if (image && image->getWidth() > 0)
    {
        image->remember();
        return image;
    }
    return nullptr;
}

// Clears the pointer as well as dropping the reference, so a second call on the same member does
// nothing.
void release(CBitmap*& image)
{
    if (image)
        image->forget();
    image = nullptr;
}

}  // namespace

// --- Background -----------------------------------------------------------------------

Background::Background(const CRect& rect, double ppb, int32_t offset, SkinImageSource* source)
    : CView(rect), pixelsPerBeat(ppb), horizontalOffset(offset), images(source)
{
    // Without an image source the pictures stay null, and the time bar draws plain lines instead.
    if (images)
    {
        rulerLineImage = keptIfLoaded(images->getById(kRulerLineImage));
        gridLineImage = keptIfLoaded(images->getById(kGridLineImage));
    }
}

Background::~Background()
{
    release(rulerLineImage);
    release(gridLineImage);
    release(loopRulerLineImage);
    for (CBitmap*& image : furtherImages)
        release(image);
}

// --- TimeBar ----------------------------------------------------------------------------

TimeBar::TimeBar(const CRect& rect, double ppb, TimeBarListener* owner, int32_t offset, bool barLines, int32_t barTag,
                 SkinImageSource* source)
    : Background(rect, ppb, offset, source), barLinesOn(barLines), listener(owner), font(kNormalFontSmall),
      tag(barTag)
{
    if (images)
    {
        loopLeft = keptIfLoaded(images->getById(kLoopLeftCap));
        loopRight = keptIfLoaded(images->getById(kLoopRightCap));
        loopMiddle = keptIfLoaded(images->getById(kLoopMiddle));
    }
    if (loopMiddle)
    {
        // Both stay 0 when the middle picture did not load, so loopStripHeight() then reports no
        // strip at all.
        loopTileWidth = loopMiddle->getWidth();
        loopBarHeight = loopMiddle->getHeight();
    }
    // Works out the units per bar and the grid step. It ends in setPixelsPerBeat, which also
    // brings the raw zoom handed to Background into range.
    setTimeSignature(numerator, denominator);
}

// The six loop pictures are released here; the ruler pictures belong to Background, whose
// destructor runs afterwards.
TimeBar::~TimeBar()
{
    release(loopLeft);
    release(loopMiddle);
    release(loopRight);
    release(inactiveLeft);
    release(inactiveMiddle);
    release(inactiveRight);
}

// A null or empty name, or no image source, keeps the old picture. A name that yields no usable
// picture gives null, and the old one is still let go.
CBitmap* TimeBar::replaceImage(CBitmap* old, const char* name)
{
    if (!name || !*name || !images)
        return old;
    // The new reference is taken before the old one is dropped, so naming the picture already in
    // use cannot free it in between.
    CBitmap* image = keptIfLoaded(images->get(name));
    if (old)
        old->forget();
    return image;
}

void TimeBar::setImages(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5)
{
    furtherImages[0] = replaceImage(furtherImages[0], p1);
    furtherImages[1] = replaceImage(furtherImages[1], p2);
    rulerLineImage = replaceImage(rulerLineImage, p3);
    furtherImages[2] = replaceImage(furtherImages[2], p4);
    loopRulerLineImage = replaceImage(loopRulerLineImage, p5);
    setDirty(true);
}

// These pictures decide whether the range shows while loop drawing is off: with none of the three
// set, drawLoopRange then draws nothing.
void TimeBar::setInactiveLoopImages(const char* left, const char* middle, const char* right)
{
    inactiveLeft = replaceImage(inactiveLeft, left);
    inactiveMiddle = replaceImage(inactiveMiddle, middle);
    inactiveRight = replaceImage(inactiveRight, right);
    setDirty(true);
}

// Expresses the whole note and the bar in grid units. On the default grid of 16, 4/4 gives 16 and
// 16 and 6/8 gives 16 and 12. A denominator finer than the grid keeps one unit per note: 4/32
// gives 32 and 4. Values of zero or less become 4.
void TimeBar::setTimeSignature(int32_t n, int32_t d)
{
    numerator = n > 0 ? n : 4;
    denominator = d > 0 ? d : 4;
    const int32_t h = denominator == gridResolution ? 1 : std::max(1, gridResolution / denominator);
    unitsPerWhole = denominator * h;
    unitsPerBarValue = numerator * h;
    setPixelsPerBeat(pixelsPerBeat);
}

void TimeBar::setGridResolution(int32_t r)
{
    gridResolution = r > 0 ? r : kDefaultGridResolution;
    // The units of bar and whole note depend on the resolution, so they and the grid step are
    // computed again.
    setTimeSignature(numerator, denominator);
}

// Picks the distance between ticks for the zoom: the wider a grid unit is on screen, the fewer
// units lie between two ticks. In 4/4 on the default grid, 40 pixels per beat make a unit 10
// pixels, so the step is 2 units and the grid step 20 pixels, an eighth note.
void TimeBar::setPixelsPerBeat(double p)
{
    // Below this the longest song is narrower than a pixel; the grid's
    // integer arithmetic stays in range.
    constexpr double kMinPixelsPerBeat = 1.0e-6;
    // The finiteness test is needed because std::max would hand a NaN straight back.
    pixelsPerBeat = std::isfinite(p) ? std::max(p, kMinPixelsPerBeat) : kMinPixelsPerBeat;
    p = pixelsPerBeat;
    const int32_t C = unitsPerWhole;
    const int32_t N = unitsPerBarValue;
    const double u = (4.0 / C) * p;   // pixels per grid unit
    const int32_t g = gridResolution * numerator / denominator;
    // The smallest number of whole bars wider than 32 pixels, in units. In 4/4 at 1 pixel per beat
    // a bar is 4 pixels, so this is 9 bars or 144 units.
    const int32_t m = N * (1 + static_cast<int32_t>(std::floor(32.0 / (N * u))));
    int32_t step;
    if (u > 16)
        step = 1;
    else if (u > 8)
        step = 2;
    else if (u > 4)
        step = 4;
    else if (u > 2 && (N == C || denominator > numerator))
        step = N == C ? 8 : g;
    else if (u > 1)
        step = N == C ? 16 : m;
    else
        step = m;
    // Steps of two bars or more are cut down to a power of two of bars, so the 9 bars above become
    // 8, or 128 units.
    if (g > 0 && step >= 2 * g)
        step = g * (1 << static_cast<int>(std::floor(std::log2(static_cast<float>(step) / static_cast<float>(g)))));
    // This meets 3/4 on a grid of 32, for instance, where a step would be a full bar of 24 units;
    // ticks then come at every half bar.
    if (N == 24 && C == 32 && u > 2 && step == 24)
        gridStep = u * 12;
    else
    {
        // Wide multi-bar steps are halved: at 2.5 pixels per beat in 4/4 the step is 4 bars or 40
        // pixels, which becomes 2 bars or 20 pixels.
        gridStep = step * u;
        if (step >= 2 * N && gridStep > 35)
            gridStep /= 2;
    }
    setDirty(true);
}

// The ends are put in order, so moving one past the other swaps their roles: with a range of 4 to
// 8, setLoopStart(10) leaves 8 to 10.
void TimeBar::setLoopRange(double a, double b)
{
    loopStart = std::min(a, b);
    loopEnd = std::max(a, b);
    setDirty(true);
}

void TimeBar::drawLoopRange(CDrawContext* context)
{
    CBitmap* left = loopDrawingOn ? loopLeft : inactiveLeft;
    CBitmap* middle = loopDrawingOn ? loopMiddle : inactiveMiddle;
    CBitmap* right = loopDrawingOn ? loopRight : inactiveRight;
    if ((!loopDrawingOn && !(inactiveLeft || inactiveMiddle || inactiveRight)) || !(loopStart < loopEnd))
        return;
    // Rounded in the same way as the marks in draw, so the ends of the range meet the bar lines
    // exactly.
    const int xa = static_cast<int>(std::lround(loopStart * pixelsPerBeat)) + static_cast<int>(size.left) +
                   horizontalOffset;
    const int xb = static_cast<int>(std::lround(loopEnd * pixelsPerBeat)) + static_cast<int>(size.left) +
                   horizontalOffset;
    const int top = static_cast<int>(size.top);
    const int leftWidth = left ? left->getWidth() : 0;
    const int rightWidth = right ? right->getWidth() : 0;
    const CRect clip = context->getClipRect();
    // Keeps the tiles and the right cap inside a range shorter than they are. The previous clip is
    // intersected, not replaced, so a partial redraw stays partial.
    CRect loopClip(xa, top, xb, size.bottom);
    context->setClipRect(loopClip.bound(clip));
    if (middle && middle->getWidth() > 0)
    {
        const int tile = middle->getWidth();
        for (int x = xa + leftWidth; x < xb - rightWidth; x += tile)
        {
            // The last tile is cut to what is left: 90 pixels with a tile of 40 are filled by 40,
            // 40 and 10.
            const int w = std::min(tile, xb - rightWidth - x);
            middle->draw(context, CRect(x, top, x + w, top + middle->getHeight()));
        }
    }
    if (right)
        right->draw(context, CRect(xb - rightWidth, top, xb, top + right->getHeight()));
    // The caller's clip must be back before the marks are drawn, and the left cap is drawn under
    // it too.
    context->setClipRect(clip);
    if (left)
    {
        // The left cap shows even when the range is shorter than the caps.
        const int w = std::max(1, std::min(leftWidth, xb - xa));
        left->draw(context, CRect(xa, top, xa + w, top + left->getHeight()));
    }
}

// The flag rulerBelow decides the layering as well as the layout: the loop range goes under the
// marks when it is set and over them when it is not.
void TimeBar::draw(CDrawContext* context)
{
    if (getBackground())
        context->drawBitmapTiled(getBackground(), CRect(0, 0, getBackground()->getWidth(), getBackground()->getHeight()),
                                 size);
    if (rulerBelow)
        drawLoopRange(context);

    const int32_t C = unitsPerWhole;
    const int32_t N = unitsPerBarValue;
    const double u = (4.0 / C) * pixelsPerBeat;
    // Units between two drawn marks; a zoom that makes a unit a tiny fraction
    // of a pixel must not overflow it.
    const int32_t o = static_cast<int32_t>(std::clamp(std::round(gridStep / u), 1.0, 1.0e9));
    // Thins out the bar numbers where they would crowd. In 4/4 on a grid of 32 at 6 pixels per
    // beat, bars are 24 pixels apart, so bars 1, 3 and 5 are numbered and 2 and 4 are not.
    const int32_t labelEvery = (o >= 32 * N / C && gridStep < 35) ? 2 : 1;
    const int fontSize = font ? font->getSize() : 12;
    const int h = static_cast<int>(size.getHeight());
    const int shortLen = h - fontSize > 6 ? 3 : (h - fontSize > 3 ? 2 : 1);
    const bool triplets = gridResolution % 3 == 0;
    const double xa = loopStart * pixelsPerBeat + size.left + horizontalOffset;
    const double xb = loopEnd * pixelsPerBeat + size.left + horizontalOffset;

    context->setFont(font);
    context->setLineWidth(1);
    // Only the marks inside the part being redrawn are visited, o units
    // apart: the walk costs the marks drawn, never the units of the song.
    CRect visible = context->getClipRect();
    visible.bound(size);
    // A mark left of the redrawn part may have its label in it.
    constexpr double kLabelReach = 32.0;   // pixels
    const double spacing = u * o;
    // Index of the first mark to visit, not below the song's start. With the redrawn part starting
    // 1000 pixels into the bar and marks 20 apart, (1000 - 32) / 20 gives mark 48.
    const double from = std::max(0.0, std::floor((visible.left - horizontalOffset - size.left - kLabelReach) / spacing));
    // An unusable spacing gives -1, which lies below any start index, so the loop does not run.
    const double to = std::isfinite(spacing) && spacing > 0.0
                          ? std::ceil((visible.right - horizontalOffset - size.left + 1.0) / spacing)
                          : -1.0;
    for (double mark = from; mark <= to; ++mark)
    {
        const double fx = size.left + mark * o * u;
        if (fx > size.right)
            break;
        // Widened before multiplying, because mark times units can pass 32 bits at extreme zooms.
        const int64_t unit = static_cast<int64_t>(mark) * o;
        const int x = static_cast<int>(std::lround(fx - size.left)) + static_cast<int>(size.left) + horizontalOffset;
        // A mark on a bar boundary takes this branch. With bar lines off it is skipped whole: no
        // line, no number and no tick in its place.
        if (unit % N == 0)
        {
            if (!barLinesOn)
                continue;
            const bool labelled = (unit / N) % labelEvery == 0;
            // The start of the range counts as inside and its end does not, so the bar line that
            // closes the loop keeps the normal look.
            const bool inLoop = rulerBelow && loopDrawingOn && loopStart < loopEnd && x >= xa && x < xb;
            if (rulerBelow)
            {
                CBitmap* image = (inLoop && labelled && loopRulerLineImage) ? loopRulerLineImage : rulerLineImage;
                if (image)
                {
                    // An unnumbered bar's picture sits 5 pixels higher than a numbered one's.
                    const int bottom = labelled ? static_cast<int>(size.bottom) : static_cast<int>(size.bottom) - 5;
                    image->draw(context, CRect(x, bottom - image->getHeight(), x + image->getWidth(), bottom));
                }
                else if (!gridLineImage)
                {
                    // The plain line stands in only when there is no ruler picture to draw and no
                    // grid line picture was loaded either.
                    context->setFrameColor(lineColour);
                    context->drawLine(CPoint(x, size.top), CPoint(x, size.bottom - 1));
                }
            }
            else
            {
                context->setFrameColor(lineColour);
                const int end = labelled ? std::max(static_cast<int>(size.top) + 1,
                                                    static_cast<int>(size.bottom) - shortLen - fontSize)
                                         : static_cast<int>(size.top) + 6;
                context->drawLine(CPoint(x, size.top), CPoint(x, end - 1));
            }
            if (labelled)
            {
                char label[32];
                // Bars count from zero here, so unit 32 in 4/4 on the default grid is labelled 3
                // with the default start number of 1.
                std::snprintf(label, sizeof label, "%lld", static_cast<long long>(unit / N + startNumber));
                context->setFontColor(inLoop ? loopColour : lineColour);
                const CRect box = rulerBelow ? CRect(x + 3, size.top, x + 25, size.top + fontSize + 2)
                                             : CRect(x - 8, size.bottom - shortLen - fontSize - 2, x + 11,
                                                     size.bottom - shortLen);
                context->drawString(label, box, kLeftText);
            }
        }
        else
        {
            // Longer ticks mark every third unit on a triplet grid. Otherwise they mark every
            // second tick, if the bar is a whole note or ticks are under 4 units apart: in 4/4
            // with 2 units per tick, the ticks at 4, 8 and 12 are long, which are the beats.
            const bool accented = triplets ? unit % 3 == 0 : ((unit / o) % 2 == 0 && (numerator == denominator || o < 4));
            const int length = (rulerBelow ? 3 : 4) + (accented ? 2 : 0);
            context->setFrameColor(lineColour);
            if (rulerBelow)
                context->drawLine(CPoint(x, size.bottom - length), CPoint(x, size.bottom - 1));
            else
                context->drawLine(CPoint(x, size.top), CPoint(x, size.top + length - 1));
        }
    }
    if (!rulerBelow)
        drawLoopRange(context);
    setDirty(false);
}

CMouseEventResult TimeBar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Without a listener the press is left unhandled; otherwise the listener's answer decides how
    // the event goes on.
    if (!listener)
        return kMouseEventNotHandled;
    return listener->onTimeBarMouseDown(where, timeAt(where), buttons, tag);
}

CMouseEventResult TimeBar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (listener)
        listener->onTimeBarMouseMoved(timeAt(where), buttons, tag);
    return kMouseEventHandled;
}

CMouseEventResult TimeBar::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (listener)
        listener->onTimeBarMouseUp(timeAt(where), buttons, tag);
    return kMouseEventHandled;
}

// The cursor is reset only when the point has really left the bar, while the listener is told in
// either case.
CMouseEventResult TimeBar::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (getFrame() && !size.pointInside(where))
        getFrame()->setCursor(kCursorDefault);
    if (listener)
        listener->onTimeBarExit(where, buttons);
    return kMouseEventHandled;
}

// --- TimeMarker ---------------------------------------------------------------------------

TimeMarker::TimeMarker(int32_t height, const CPoint& topLeft, const CColor& colour, int32_t markerWidth)
    : CControl(CRect(topLeft.x, topLeft.y, topLeft.x + markerWidth, topLeft.y + height)), lineColour(colour),
      width(markerWidth)
{
}

// The copy shares the head picture and takes a reference of its own, which its destructor gives
// back.
TimeMarker::TimeMarker(const TimeMarker& other)
    : CControl(other), lineColour(other.lineColour), width(other.width), headImage(other.headImage),
      lineWidth(other.lineWidth)
{
    if (headImage)
        headImage->remember();
}

TimeMarker::~TimeMarker()
{
    if (headImage)
        headImage->forget();
}

void TimeMarker::setHeadImage(CBitmap* image)
{
    // The new picture is remembered before the old one is forgotten, so setting the same picture
    // again is harmless.
    if (image)
        image->remember();
    if (headImage)
        headImage->forget();
    headImage = image;
}

void TimeMarker::setPosition(int32_t x)
{
    // Centres the head on x: a head 11 pixels wide at x = 100 puts the left edge at 95, and draw
    // places the line at 95 + 5 = 100.
    const int32_t left = headImage ? x - headImage->getWidth() / 2 : x;
    if (left == size.left)
        return;
    CRect r = size;
    r.left = left;
    r.right = left + width;
    setViewSize(r);
    // The area that takes the mouse is kept apart from the view's size, so it has to move along.
    setMouseableArea(r);
    invalid();
}

// Uses the background picture if there is one, else the head with a line below it, else a solid
// block as wide as the marker.
void TimeMarker::draw(CDrawContext* context)
{
    if (getBackground())
        getBackground()->draw(context, size);
    else if (headImage)
    {
        headImage->draw(context, CRect(size.left, size.top, size.left + headImage->getWidth(),
                                       size.top + headImage->getHeight()));
        context->setFrameColor(lineColour);
        context->setLineWidth(lineWidth);
        const int x = static_cast<int>(size.left) + headImage->getWidth() / 2;
        context->drawLine(CPoint(x, size.top + headImage->getHeight()), CPoint(x, size.bottom - 1));
        context->setLineWidth(1);
    }
    else
    {
        context->setFrameColor(lineColour);
        for (int x = static_cast<int>(size.left); x < size.right; ++x)
            context->drawLine(CPoint(x, size.top), CPoint(x, size.bottom - 1));
    }
    setDirty(false);
}

// --- MarkerRect ---------------------------------------------------------------------------

MarkerRect::MarkerRect(const CColor& c) : CControl(CRect(0, 0, 1, 1)), colour(c) {}

void MarkerRect::draw(CDrawContext* context)
{
    context->setFrameColor(colour);
    context->setLineWidth(1);
    // The far edges of the outline are drawn on the rectangle's right and bottom, so one pixel
    // less keeps them inside the view.
    CRect r = size;
    r.right -= 1;
    r.bottom -= 1;
    context->drawRect(r);
    setDirty(false);
}
