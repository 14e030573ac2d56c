// The small drawing interface of the song track's bars: rectangles, colours,
// reference-counted bitmaps, offscreen pictures, a draw context, and the view
// part of a bar with the parent it sits in. The GUI kit binds these later; the
// bars compute their geometry and issue their drawing calls through them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool intersects(const PixelRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    void offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct LoopColour
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    friend bool operator==(const LoopColour&, const LoopColour&) = default;
};

// A picture shared by reference count: the holder that takes it calls
// remember(), the one that lets it go forget(); the last forget deletes it.
class LoopBitmap
{
public:
    virtual ~LoopBitmap() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    void remember() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void forget()
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    std::atomic<int> refs_{1};   // the creator's reference
};

class LoopDrawContext;

// An offscreen picture that can be drawn into and then drawn like a bitmap.
class LoopOffscreen : public LoopBitmap
{
public:
    virtual LoopDrawContext& context() = 0;
};

class LoopDrawContext
{
public:
    virtual ~LoopDrawContext() = default;
    // A bar's three images: left end, tiled middle, right end.
    virtual void drawStretchable(const LoopBitmap* left, const LoopBitmap* middle, const LoopBitmap* right,
                                 const PixelRect& bounds) = 0;
    // The bitmap unscaled into dest, from (sourceX, sourceY) of the bitmap.
    virtual void drawBitmap(const LoopBitmap& bitmap, const PixelRect& dest, int sourceX, int sourceY,
                            uint8_t alpha) = 0;
    // The whole bitmap stretched over dest.
    virtual void drawBitmapStretched(const LoopBitmap& bitmap, const PixelRect& dest, uint8_t alpha) = 0;
    virtual void drawLine(int x0, int y0, int x1, int y1, LoopColour colour, int lineWidth) = 0;
    // Left-aligned text inside the strip.
    virtual void drawText(std::string_view text, const PixelRect& strip, LoopColour colour) = 0;
    // A new offscreen picture (one reference, the caller's).
    virtual LoopOffscreen* createOffscreen(int width, int height) = 0;
};

class LoopRectView;

// Told when a size animation of a bar ends.
class LoopAnimationListener
{
public:
    virtual ~LoopAnimationListener() = default;
    virtual void animationFinished(LoopRectView& view, bool cancelled) = 0;
};

// The view a bar sits in (the track view, or a scroll container).
class LoopRectParent
{
public:
    virtual ~LoopRectParent() = default;
    virtual bool isTypeOf(std::string_view className) const = 0;
    // The scroll container's current offset (pixels).
    virtual int scrollOffsetX() const { return 0; }
    virtual int scrollOffsetY() const { return 0; }
    virtual void invalidRect(const PixelRect& area) = 0;
    virtual void removeAnimations(LoopRectView& view) = 0;
    // Animates the view's size to target, linearly over the time; the
    // listener (when given) hears the end.
    virtual void addSizeAnimation(LoopRectView& view, const char* name, const PixelRect& target,
                                  int milliseconds, LoopAnimationListener* listener) = 0;
};

// Gives the built-in bitmaps by their description number.
using LoopBitmapLoader = LoopBitmap* (*)(int descriptionNumber);
void setLoopBitmapLoader(LoopBitmapLoader loader);
LoopBitmap* loadLoopBitmap(int descriptionNumber);

// The view part of a bar until the widget kit's stretchable rectangle takes
// its place: bounds, the four images (left end, middle, right end, and the
// middle of the selected state), the selected state, the redraw mark and the
// parent.
class LoopRectView
{
public:
    LoopRectView(const PixelRect& bounds, LoopBitmap* left, LoopBitmap* middle, LoopBitmap* right,
                 LoopBitmap* selectedMiddle);
    LoopRectView(const LoopRectView& other);
    LoopRectView& operator=(const LoopRectView&) = delete;
    virtual ~LoopRectView();

    virtual void draw(LoopDrawContext& context, const PixelRect& updateRect);
    virtual bool isTypeOf(std::string_view className) const;
    // The images of the selected state are drawn while selected.
    virtual void setSelected(bool on);
    virtual void setViewSize(const PixelRect& bounds);

    const PixelRect& getViewSize() const { return bounds_; }
    LoopRectParent* getParentView() const { return parent_; }
    void setParentView(LoopRectParent* parent) { parent_ = parent; }
    void setDirty(bool on) { dirty_ = on; }
    bool isDirty() const { return dirty_; }
    bool isSelectedState() const { return selectedState_; }
    // Marks the bar's area for redrawing in the parent.
    void invalid();

protected:
    PixelRect bounds_;
    LoopBitmap* images_[4] = {};
    LoopRectParent* parent_ = nullptr;
    bool dirty_ = true;
    bool selectedState_ = false;
};
