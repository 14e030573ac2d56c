// The bars that show groove blocks on a song track: LoopRect follows its
// block's visible start and end; MIDILoopRect adds a miniature of the block's
// notes (or of one controller lane) and its name.
#pragma once

#include <string_view>
#include <vector>

#include "midi/LoopDrawing.h"
#include "midi/LoopGUIBox.h"

class LoopRect : public LoopRectView, public LoopGUIBox
{
public:
    static constexpr int kDefaultHeight = 75;   // pixels

    // Bounds from the block's positions (truncated), then bound to the block.
    // Every bitmap given is remembered and forgotten in the destructor.
    LoopRect(MidiContainer* container, double pixelsPerBeat, LoopBitmap* left, LoopBitmap* middle,
             LoopBitmap* right, LoopBitmap* fourth, LoopBitmap* overlay, LoopBitmap* extra1,
             LoopBitmap* extra2, LoopBitmap* extra3);
    LoopRect(const LoopRect& other);
    ~LoopRect() override;

    // LoopGUIBox
    void update(bool animate) override;
    void redraw() override { invalid(); }
    LoopRect* getView() override { return this; }
    int getTop() override { return bounds_.top; }
    int getBottom() override { return bounds_.bottom; }
    int getLeft() override { return bounds_.left; }
    int getRight() override { return bounds_.right; }
    void setSelected(bool value) override;

    // The view
    void draw(LoopDrawContext& context, const PixelRect& updateRect) override;
    bool isTypeOf(std::string_view className) const override;
    [[nodiscard]] virtual LoopRect* newCopy() const;
    // Left edge to x, width kept, no redraw.
    void moveTo(int x);
    // Both edges by dx, then a redraw.
    void moveBy(int dx);

    LoopBitmap* noteBitmap = nullptr;
    double pixelsPerBeat = 1.0;
    int top = 0;
    int height = kDefaultHeight;
    int nameTop = 18;
    LoopColour nameColor{255, 255, 255, 255};
    LoopColour secondColor{255, 255, 255, 255};
    LoopBitmap* overlayBitmap = nullptr;
    LoopBitmap* extraBitmaps[3] = {};
    bool auxFlag = true;
    bool drawBackground = true;

protected:
    // Left and right edges of the bar for the bound block.
    virtual void horizontalEdges(int& left, int& right) const;
    // Whether the scroll offset applies to this update.
    virtual bool addsScrollOffset(bool /*animate*/) const { return true; }
    virtual LoopAnimationListener* sizeListener() { return nullptr; }
    void drawLoopRectPart(LoopDrawContext& context, const PixelRect& updateRect);
};

class MIDILoopRect : public LoopRect, public LoopAnimationListener
{
public:
    static constexpr int kDefaultNoteBitmap = 273;   // built-in bitmap description
    static constexpr uint8_t kNoteAlpha = 204;

    MIDILoopRect(MidiContainer* container, double pixelsPerBeat, LoopBitmap* left, LoopBitmap* middle,
                 LoopBitmap* right, LoopBitmap* fourth, LoopBitmap* overlay, LoopBitmap* extra1,
                 LoopBitmap* extra2, LoopBitmap* extra3);
    MIDILoopRect(const MIDILoopRect& other);
    ~MIDILoopRect() override;

    void draw(LoopDrawContext& context, const PixelRect& updateRect) override;
    bool isTypeOf(std::string_view className) const override;
    [[nodiscard]] MIDILoopRect* newCopy() const override;
    void animationFinished(LoopRectView& view, bool cancelled) override;

    // Replaces the note picture (the old one forgotten, the new one remembered).
    void setNoteBitmap(LoopBitmap* bitmap);
    // The note miniature is rebuilt at the next draw.
    void invalidate() { pictureDirty = true; }

    int alpha = 255;
    LoopOffscreen* notePicture = nullptr;
    int leftClip = 0;
    int rightClip = 0;
    int topMargin = 0;
    int bottomMargin = 0;
    bool drawNotes = false;
    int controllerLane = -1;
    int lowNote = 0;
    int highNote = 127;
    bool pictureDirty = true;
    bool showName = false;
    std::vector<LoopBitmap*> noteBitmaps;   // optional picture per note number (none allowed)

protected:
    void horizontalEdges(int& left, int& right) const override;
    bool addsScrollOffset(bool animate) const override { return !animate; }
    LoopAnimationListener* sizeListener() override { return this; }

private:
    // Pixel of loop time t inside the note picture.
    int pictureX(double t) const;
    void rebuildPicture(LoopDrawContext& context);
    void drawControllerLane(LoopDrawContext& context, const PixelRect& updateRect);
};
