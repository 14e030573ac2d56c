// Bars of groove blocks: geometry, drawing and selection.
#include "midi/LoopRect.h"

#include <algorithm>
#include <cmath>

#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"

namespace {

LoopBitmapLoader gLoader = nullptr;

// Counterpart of forgetBitmap: a bar remembers each shared bitmap it stores and forgets it once.
// Null is allowed in both, since the pictures are optional.
void rememberBitmap(LoopBitmap* bitmap)
{
    if (bitmap)
        bitmap->remember();
}

void forgetBitmap(LoopBitmap*& bitmap)
{
    if (bitmap)
        bitmap->forget();
    bitmap = nullptr;
}

// Adds a half and cuts the fraction: 2.4 gives 2 and 2.5 gives 3. The cast cuts toward zero, so
// this is rounding to nearest for values from 0 up.
int roundPixel(double value)
{
    return static_cast<int>(value + 0.5);
}

}  // namespace

void setLoopBitmapLoader(LoopBitmapLoader loader)
{
    gLoader = loader;
}

LoopBitmap* loadLoopBitmap(int descriptionNumber)
{
    // Null until a loader has been set, so users of the result have to cope with having no
    // picture.
    return gLoader ? gLoader(descriptionNumber) : nullptr;
}

// --- LoopRectView ------------------------------------------------------------------------

LoopRectView::LoopRectView(const PixelRect& bounds, LoopBitmap* left, LoopBitmap* middle, LoopBitmap* right,
                           LoopBitmap* selectedMiddle)
    : bounds_(bounds), images_{left, middle, right, selectedMiddle}
{
    for (LoopBitmap* image : images_)
        rememberBitmap(image);
}

// The copy shares the bitmaps of the original and takes its own reference to each, because both
// destructors forget them. It starts dirty, as it has not been drawn yet.
LoopRectView::LoopRectView(const LoopRectView& other)
    : bounds_(other.bounds_), images_{other.images_[0], other.images_[1], other.images_[2], other.images_[3]},
      parent_(other.parent_), dirty_(true), selectedState_(other.selectedState_)
{
    for (LoopBitmap* image : images_)
        rememberBitmap(image);
}

LoopRectView::~LoopRectView()
{
    for (LoopBitmap*& image : images_)
        forgetBitmap(image);
}

void LoopRectView::draw(LoopDrawContext& context, const PixelRect&)
{
    // The selected picture replaces only the middle piece, and only if one was given; without it a
    // selected bar looks like any other.
    context.drawStretchable(images_[0], selectedState_ && images_[3] ? images_[3] : images_[1], images_[2],
                            bounds_);
    dirty_ = false;
}

bool LoopRectView::isTypeOf(std::string_view className) const
{
    return className == "StretchableRect" || className == "CControl" || className == "CView";
}

void LoopRectView::setSelected(bool on)
{
    selectedState_ = on;
}

// Marks the view dirty but does not tell the parent. LoopRect::update therefore calls invalid on
// both sides of it.
void LoopRectView::setViewSize(const PixelRect& bounds)
{
    bounds_ = bounds;
    dirty_ = true;
}

// Reports the bounds of this moment, so a caller that moves the view has to call it before the
// change for the old area and after it for the new one.
void LoopRectView::invalid()
{
    dirty_ = true;
    if (parent_)
        parent_->invalidRect(bounds_);
}

// --- LoopRect ------------------------------------------------------------------------------

LoopRect::LoopRect(MidiContainer* boundContainer, double ppb, LoopBitmap* left, LoopBitmap* middle,
                   LoopBitmap* right, LoopBitmap* fourth, LoopBitmap* overlay, LoopBitmap* extra1,
                   LoopBitmap* extra2, LoopBitmap* extra3)
    : LoopRectView(PixelRect{}, left, middle, right, fourth), pixelsPerBeat(ppb), overlayBitmap(overlay),
      extraBitmaps{extra1, extra2, extra3}
{
    rememberBitmap(overlayBitmap);
    for (LoopBitmap* bitmap : extraBitmaps)
        rememberBitmap(bitmap);
    // The left cap can lower the height but not raise it: a cap of 60 pixels gives 60, one of 90
    // leaves the default 75.
    if (left && left->height() < height)
        height = left->height();
    if (boundContainer) {
        bounds_ = PixelRect{static_cast<int>(boundContainer->getStartPosition() * pixelsPerBeat), 0,
                            static_cast<int>(boundContainer->getEndPosition() * pixelsPerBeat), kDefaultHeight};
    }
    // Virtual calls made during this constructor reach LoopRect's own versions, because the
    // derived part does not exist yet. MIDILoopRect updates once more for that reason.
    attachContainer(boundContainer);
}

LoopRect::LoopRect(const LoopRect& other)
    : LoopRectView(other), LoopGUIBox(other), noteBitmap(other.noteBitmap), pixelsPerBeat(other.pixelsPerBeat),
      top(other.top), height(other.height), nameTop(other.nameTop), nameColor(other.nameColor),
      secondColor(other.secondColor), overlayBitmap(other.overlayBitmap),
      extraBitmaps{other.extraBitmaps[0], other.extraBitmaps[1], other.extraBitmaps[2]}, auxFlag(other.auxFlag),
      drawBackground(other.drawBackground)
{
    rememberBitmap(noteBitmap);
    rememberBitmap(overlayBitmap);
    for (LoopBitmap* bitmap : extraBitmaps)
        rememberBitmap(bitmap);
}

LoopRect::~LoopRect()
{
    // A container that has been given another bar in the meantime keeps its link to that one.
    if (container && container->box == this)
        container->clearGuiBox();
    forgetBitmap(noteBitmap);
    forgetBitmap(overlayBitmap);
    for (LoopBitmap*& bitmap : extraBitmaps)
        forgetBitmap(bitmap);
}

void LoopRect::horizontalEdges(int& left, int& right) const
{
    // Needs a bound container. The width is rounded on its own, so it does not depend on where the
    // bar stands: at 1 pixel per beat, a block from 1.5 to 3 gets left 2 and width 2, hence right
    // 4.
    left = roundPixel(container->getStartPosition() * pixelsPerBeat);
    right = left + roundPixel((container->getEndPosition() - container->getStartPosition()) * pixelsPerBeat);
}

void LoopRect::update(bool animate)
{
    if (!container)
        return;
    // Called before the bounds change, so that the area the bar leaves is repainted too.
    invalid();
    PixelRect target;
    horizontalEdges(target.left, target.right);
    const int r = container->row;
    if (r <= 0) {
        target.top = top;
        target.bottom = top + height;
    } else if (r == 1) {
        target.top = 80;
        target.bottom = height + 70;
    } else {
        // Rows lie 44 pixels apart and the bar is 10 pixels lower than height: with height 75, row
        // 2 runs from 124 to 189. Row 1 above follows the same formula, while rows of 0 or less
        // use top and the full height.
        target.top = 44 * r + 36;
        target.bottom = 44 * r + height + 26;
    }
    if (parent_ && parent_->isTypeOf("CScrollContainer") && addsScrollOffset(animate))
        target.offset(parent_->scrollOffsetX(), parent_->scrollOffsetY());
    // An animation still under way would go on moving the bar towards its former target.
    if (parent_)
        parent_->removeAnimations(*this);
    // Without a parent there is nobody to run an animation, so the bounds are set at once.
    if (animate && parent_)
        parent_->addSizeAnimation(*this, "Loop Size Animation", target, 200, sizeListener());
    else
        setViewSize(target);
    invalid();
}

void LoopRect::setSelected(bool value)
{
    LoopRectView::setSelected(value);
    invalid();
    selected = value;
    // The comparison ends the round trip: if the container answers by selecting its bar again, the
    // values already agree and it is not called a second time.
    if (container && container->isSelected() != value)
        container->setSelected(value);
    redraw();
}

bool LoopRect::isTypeOf(std::string_view className) const
{
    return className == "LoopRect" || LoopRectView::isTypeOf(className);
}

LoopRect* LoopRect::newCopy() const
{
    // The caller owns the copy.
    return new LoopRect(*this);
}

void LoopRect::moveTo(int x)
{
    const int width = bounds_.width();
    bounds_.left = x;
    bounds_.right = x + width;
}

void LoopRect::moveBy(int dx)
{
    bounds_.offset(dx, 0);
    invalid();
}

void LoopRect::drawLoopRectPart(LoopDrawContext& context, const PixelRect& updateRect)
{
    if (drawBackground)
        LoopRectView::draw(context, updateRect);
    // A tile width of 0 would keep the loop below from advancing, hence the test.
    if (container && container->overlay && overlayBitmap && overlayBitmap->width() > 0) {
        const int tileWidth = overlayBitmap->width();
        const int tileHeight = overlayBitmap->height();
        for (int x = bounds_.left + 1; x < bounds_.right; x += tileWidth) {
            // The last tile is cut at the right edge: a bar from 0 to 100 with tiles of 40 gets
            // them at 1, 41 and 81, the last one 19 pixels wide.
            const PixelRect tile{x, bounds_.top, std::min(x + tileWidth, bounds_.right), bounds_.top + tileHeight};
            if (tile.intersects(updateRect))
                context.drawBitmap(*overlayBitmap, tile, 0, 0, 255);
        }
    }
    dirty_ = false;
}

void LoopRect::draw(LoopDrawContext& context, const PixelRect& updateRect)
{
    drawLoopRectPart(context, updateRect);
}

// --- MIDILoopRect ----------------------------------------------------------------------------

MIDILoopRect::MIDILoopRect(MidiContainer* boundContainer, double ppb, LoopBitmap* left, LoopBitmap* middle,
                           LoopBitmap* right, LoopBitmap* fourth, LoopBitmap* overlay, LoopBitmap* extra1,
                           LoopBitmap* extra2, LoopBitmap* extra3)
    : LoopRect(boundContainer, ppb, left, middle, right, fourth, overlay, extra1, extra2, extra3)
{
    // No reference is added here although ~LoopRect forgets noteBitmap, so the bar relies on the
    // loader handing one over with the bitmap.
    if (!noteBitmap)
        noteBitmap = loadLoopBitmap(kDefaultNoteBitmap);
    // Binding in the base placed the bar by the base's rule; this bar is one
    // pixel wider and at least three wide.
    if (container)
        update(false);
}

MIDILoopRect::MIDILoopRect(const MIDILoopRect& other)
    : LoopRect(other), LoopAnimationListener(), alpha(other.alpha), notePicture(other.notePicture),
      leftClip(other.leftClip), rightClip(other.rightClip), topMargin(other.topMargin),
      bottomMargin(other.bottomMargin), drawNotes(other.drawNotes), controllerLane(other.controllerLane),
      lowNote(other.lowNote), highNote(other.highNote), pictureDirty(other.pictureDirty), showName(other.showName),
      noteBitmaps(other.noteBitmaps)
{
    // The miniature is shared as well until one of the bars rebuilds its own; rebuildPicture then
    // gives up just that bar's reference.
    rememberBitmap(notePicture);
    for (LoopBitmap* bitmap : noteBitmaps)
        rememberBitmap(bitmap);
}

MIDILoopRect::~MIDILoopRect()
{
    if (notePicture)
        notePicture->forget();
    for (LoopBitmap*& bitmap : noteBitmaps)
        forgetBitmap(bitmap);
}

bool MIDILoopRect::isTypeOf(std::string_view className) const
{
    return className == "MIDILoopRect" || LoopRect::isTypeOf(className);
}

MIDILoopRect* MIDILoopRect::newCopy() const
{
    return new MIDILoopRect(*this);
}

void MIDILoopRect::animationFinished(LoopRectView&, bool cancelled)
{
    // A finished animation leaves the bar at a new size, which the old miniature does not fit. A
    // cancelled one leaves the picture as it is.
    if (!cancelled)
        pictureDirty = true;
}

void MIDILoopRect::setNoteBitmap(LoopBitmap* bitmap)
{
    // The new bitmap is remembered first, so that passing the present one again does not drop its
    // last reference in between.
    rememberBitmap(bitmap);
    forgetBitmap(noteBitmap);
    noteBitmap = bitmap;
}

void MIDILoopRect::horizontalEdges(int& left, int& right) const
{
    left = roundPixel(container->getStartPosition() * pixelsPerBeat);
    // At 10 pixels per beat a block from 0 to 4 ends at 41. One from 0 to 0.1 would end at 2 and
    // is widened to 3, so very short blocks stay visible.
    right = std::max(roundPixel(container->getEndPosition() * pixelsPerBeat) + 1, left + 3);
}

int MIDILoopRect::pictureX(double t) const
{
    // origin is the pixel of the visible start counted in loop time. With start 2, Offset 1 and 10
    // pixels per beat it is 10, so loop time 1.5 lands on 5, half a beat into the bar.
    const int origin = roundPixel(container->getStartPosition() * pixelsPerBeat)
                       - roundPixel(container->Offset * pixelsPerBeat);
    return roundPixel(t * pixelsPerBeat) - origin;
}

void MIDILoopRect::rebuildPicture(LoopDrawContext& context)
{
    if (notePicture)
        notePicture->forget();
    // Cleared before the early returns, so that no forgotten picture is left behind; draw tries
    // again while it is null.
    notePicture = nullptr;
    const int width = bounds_.width();
    const int pictureHeight = bounds_.height() - topMargin - bottomMargin;
    if (width <= 0 || pictureHeight <= 0)
        return;
    notePicture = context.createOffscreen(width, pictureHeight);
    if (!notePicture || !container || !container->getLoop())
        return;
    LoopDrawContext& picture = notePicture->context();
    const std::vector<MidiMessage>& events = container->getLoop()->events;
    const int span = highNote - lowNote;
    for (size_t i = 0; i < events.size(); ++i) {
        const MidiMessage& e = events[i];
        if (!e.isNoteOn() || e.data1 < lowNote || e.data1 > highNote)
            continue;
        const float rows = static_cast<float>(pictureHeight - 1);
        // The highest note goes to the top row and the lowest to the bottom one. In a picture 65
        // high showing notes 0 to 127, note 60 lands on 64 * 67 / 127, row 33. A span of 0 would
        // divide by zero and uses row 0.
        const int y = span > 0 ? static_cast<int>(rows * static_cast<float>(highNote - e.data1) / static_cast<float>(span))
                               : 0;
        int x1 = width;   // without a note-off the note runs to the right edge
        // The first later note-off of the same key ends the note; the channel is not compared.
        for (size_t j = i + 1; j < events.size(); ++j) {
            if (events[j].isNoteOff() && events[j].data1 == e.data1) {
                x1 = pictureX(events[j].time);
                break;
            }
        }
        int x0 = pictureX(e.time);
        x1 = std::max(x1, x0 + 1);
        x0 = std::clamp(x0, leftClip, width - rightClip);
        x1 = std::clamp(x1, leftClip, width - rightClip);
        // A note wholly outside the clip edges has both ends clamped to the same pixel and is
        // dropped.
        if (x0 >= x1)
            continue;
        const LoopBitmap* image = static_cast<size_t>(e.data1) < noteBitmaps.size() && noteBitmaps[e.data1]
                                      ? noteBitmaps[e.data1]
                                      : noteBitmap;
        if (image)
            picture.drawBitmapStretched(*image, PixelRect{x0, y, x1, y + 1}, kNoteAlpha);
    }
}

void MIDILoopRect::drawControllerLane(LoopDrawContext& context, const PixelRect& updateRect)
{
    if (!container || !container->getLoop())
        return;
    const LoopColour black{0, 0, 0, 255};
    const float area = static_cast<float>(bounds_.height() - topMargin - bottomMargin);
    bool havePoint = false;
    int px = 0, py = 0;
    for (const MidiMessage& e : container->getLoop()->events) {
        if (!e.isController() || e.data1 != controllerLane)
            continue;
        const int x = pictureX(e.time) + bounds_.left;
        // Relies on time order: later points lie further right. The line below still carries the
        // last value across the updated area.
        if (x > updateRect.right)
            break;
        // Value 127 lies at the top and 0 at the bottom: in an area 65 high, 64 comes 32 pixels
        // below the top.
        const int y = static_cast<int>((1.0f - static_cast<float>(e.data2) / 127.0f) * area
                                       + static_cast<float>(topMargin + bounds_.top));
        if (havePoint) {
            // A controller keeps its value until the next event, so the line runs level to the new
            // point's x and only then jumps to its height.
            context.drawLine(px, py, x, py, black, 3);
            context.drawLine(x, py, x, y, black, 3);
        }
        px = x;
        py = y;
        havePoint = true;
    }
    if (havePoint)
        context.drawLine(px, py, bounds_.right, py, black, 3);
}

void MIDILoopRect::draw(LoopDrawContext& context, const PixelRect& updateRect)
{
    drawLoopRectPart(context, updateRect);
    // A bar that has grown would leave its right part without notes. One that has shrunk keeps its
    // picture until something else marks it dirty.
    if (notePicture && notePicture->width() < bounds_.width())
        pictureDirty = true;
    if (drawNotes) {
        if (pictureDirty || !notePicture) {
            pictureDirty = false;
            rebuildPicture(context);
        }
        if (notePicture) {
            // A muted block shows its notes at half strength: 255 becomes 127.
            const int shownAlpha = container && container->mute ? alpha / 2 : alpha;
            const PixelRect dest{bounds_.left, bounds_.top + topMargin, bounds_.right, bounds_.bottom - bottomMargin};
            context.drawBitmap(*notePicture, dest, 0, 0, static_cast<uint8_t>(std::clamp(shownAlpha, 0, 255)));
        }
    } else if (controllerLane >= 0) {
        drawControllerLane(context, updateRect);
    }
    if (showName && container) {
        const PixelRect strip{bounds_.left + 2, bounds_.top + nameTop, bounds_.right - 2,
                              std::min(bounds_.bottom - 2, bounds_.top + nameTop + 10)};
        if (strip.intersects(updateRect))
            context.drawText(container->Name, strip, nameColor);
    }
    dirty_ = false;
}
