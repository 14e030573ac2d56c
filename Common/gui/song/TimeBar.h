// The ruler above the song track: bar numbers, bar lines and grid ticks at a
// spacing that follows the zoom, the loop range drawn as a capped bar, and
// presses converted to song time for a listener. Beside it: the grid
// background it derives from, the play-position marker and the rubber band.
#pragma once

#include <cstdint>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CView.h"

class SkinImageSource;

// What the time bar tells the song track view (times in beats, unsnapped).
class TimeBarListener
{
public:
    virtual ~TimeBarListener() = default;
    virtual VSTGUI::CMouseEventResult onTimeBarMouseDown(VSTGUI::CPoint& where, double time,
                                                         const VSTGUI::CButtonState& buttons, int32_t tag) = 0;
    virtual void onTimeBarMouseMoved(double time, const VSTGUI::CButtonState& buttons, int32_t tag) = 0;
    virtual void onTimeBarMouseUp(double time, const VSTGUI::CButtonState& buttons, int32_t tag) = 0;
    virtual void onTimeBarExit(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) = 0;
};

// The grid part of the time bar: images, zoom, time signature, grid step.
class Background : public VSTGUI::CView
{
public:
    Background(const VSTGUI::CRect& size, double pixelsPerBeat, int32_t horizontalOffset, SkinImageSource* images);
    ~Background() override;

    // The spacing of drawn ticks in pixels; the song view's snapping grid.
    double getGridStep() const { return gridStep; }
    double getPixelsPerBeat() const { return pixelsPerBeat; }
    int32_t getNumerator() const { return numerator; }
    int32_t getDenominator() const { return denominator; }

    CLASS_METHODS_NOCOPY(Background, CView)

protected:
    VSTGUI::CBitmap* rulerLineImage = nullptr;   // drawn at every bar
    VSTGUI::CBitmap* gridLineImage = nullptr;    // only tested for presence
    VSTGUI::CBitmap* loopRulerLineImage = nullptr;
    VSTGUI::CBitmap* furtherImages[3] = {};      // replaceable, not drawn
    double pixelsPerBeat;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double gridStep = 1.0;   // pixels
    int32_t horizontalOffset;
    SkinImageSource* images;
};

class TimeBar : public Background
{
public:
    static constexpr int32_t kDefaultGridResolution = 16;   // units per whole note

    TimeBar(const VSTGUI::CRect& size, double pixelsPerBeat, TimeBarListener* listener, int32_t horizontalOffset,
            bool barLinesOn, int32_t tag, SkinImageSource* images);
    ~TimeBar() override;

    // Each non-empty name replaces one image: p3 the ruler line, p5 the loop
    // ruler line, p1, p2 and p4 the further images.
    void setImages(const char* p1, const char* p2, const char* p3, const char* p4, const char* p5);
    void setInactiveLoopImages(const char* left, const char* middle, const char* right);

    void setPixelsPerBeat(double p);
    void setTimeSignature(int32_t n, int32_t d);
    void setGridResolution(int32_t r);
    int32_t getGridResolution() const { return gridResolution; }
    void setLoopRange(double a, double b);
    void setLoopStart(double a) { setLoopRange(a, loopEnd); }
    void setLoopEnd(double b) { setLoopRange(loopStart, b); }
    double getLoopStart() const { return loopStart; }
    double getLoopEnd() const { return loopEnd; }
    void setLoopDrawing(bool on) { loopDrawingOn = on; }
    bool getLoopDrawing() const { return loopDrawingOn; }
    void setRulerBelow(bool on) { rulerBelow = on; }
    void setLineColour(const VSTGUI::CColor& c) { lineColour = c; }
    void setLoopColour(const VSTGUI::CColor& c) { loopColour = c; }
    void setFont(VSTGUI::CFontRef f) { font = f; }
    void setStartNumber(int32_t n) { startNumber = n; }
    int32_t getStartNumber() const { return startNumber; }
    void setHorizontalOffset(int32_t x) { horizontalOffset = x; }
    // Height of the loop strip (the upper band), pixels.
    int32_t loopStripHeight() const { return loopBarHeight; }
    int32_t unitsPerWholeNote() const { return unitsPerWhole; }
    int32_t unitsPerBar() const { return unitsPerBarValue; }
    int32_t getTag() const { return tag; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(TimeBar, Background)

private:
    double timeAt(const VSTGUI::CPoint& where) const { return (where.x - size.left) / pixelsPerBeat; }
    void drawLoopRange(VSTGUI::CDrawContext* context);
    VSTGUI::CBitmap* replaceImage(VSTGUI::CBitmap* old, const char* name);

    double loopStart = 0.0;
    double loopEnd = 0.0;
    VSTGUI::CBitmap* loopLeft = nullptr;
    VSTGUI::CBitmap* loopMiddle = nullptr;
    VSTGUI::CBitmap* loopRight = nullptr;
    VSTGUI::CBitmap* inactiveLeft = nullptr;
    VSTGUI::CBitmap* inactiveMiddle = nullptr;
    VSTGUI::CBitmap* inactiveRight = nullptr;
    int32_t loopTileWidth = 0;
    int32_t loopBarHeight = 0;
    bool barLinesOn;
    bool rulerBelow = false;
    bool loopDrawingOn = true;
    TimeBarListener* listener;
    VSTGUI::CColor lineColour = VSTGUI::MakeCColor(0, 0, 0, 255);
    VSTGUI::CColor loopColour = VSTGUI::MakeCColor(255, 255, 255, 255);
    VSTGUI::CFontRef font;
    int32_t tag;
    int32_t gridResolution = kDefaultGridResolution;
    int32_t unitsPerWhole = 16;
    int32_t unitsPerBarValue = 16;
    int32_t startNumber = 1;
};

// The play-position marker: a background picture, or a head with a line.
class TimeMarker : public VSTGUI::CControl
{
public:
    TimeMarker(int32_t height, const VSTGUI::CPoint& topLeft, const VSTGUI::CColor& colour, int32_t width);
    TimeMarker(const TimeMarker& other);
    ~TimeMarker() override;

    void setHeadImage(VSTGUI::CBitmap* image);
    void setLineWidth(int32_t w) { lineWidth = w; }
    // Left edge to x (less half the head's width), width kept.
    void setPosition(int32_t x);
    int32_t getPosition() const { return size.left; }
    // The marker's time lies this far right of its left edge.
    int32_t halfWidth() const { return width / 2; }
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(TimeMarker, CControl)

private:
    VSTGUI::CColor lineColour;
    int32_t width;
    VSTGUI::CBitmap* headImage = nullptr;
    int32_t lineWidth = 2;
};

// The rubber band: the outline of its rectangle in one colour.
class MarkerRect : public VSTGUI::CControl
{
public:
    explicit MarkerRect(const VSTGUI::CColor& colour);
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(MarkerRect, CControl)

private:
    VSTGUI::CColor colour;
};
