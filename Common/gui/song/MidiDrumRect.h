// The rectangle that shows one song block: the stretchable bar of its look,
// hit dots in piece rows (drawn once into an offscreen picture and copied for
// each repeat), repeat marks, the powerhand label, the part type, mute and
// cut marks and a block-properties button. The view that shows the block
// hears its mouse events through BlockRectListener.
//
// Its place comes from the MIDI loop bar it is built on (edges from the
// block's positions, at least 3 pixels wide, the row rule, the 200 ms size
// animation); the widget kit's stretchable rectangle is the view it shows as,
// and the bar's bounds mirror that view's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "midi/LoopRect.h"
#include "gui/widgets/StretchableRect.h"

namespace VSTGUI {
class CDrawContext;
class CBitmap;
}
class SkinImageSource;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiDrumRect;

class BlockRectListener
{
public:
    virtual ~BlockRectListener() = default;
    virtual void onRectHover(MidiDrumRect& rect, bool entered) = 0;
    virtual VSTGUI::CMouseEventResult onRectMouseDown(const VSTGUI::CButtonState& buttons, MidiDrumRect& rect,
                                                      VSTGUI::CPoint& where) = 0;
    virtual void onRectMouseUp(const VSTGUI::CButtonState& buttons, MidiDrumRect& rect, VSTGUI::CPoint& where) = 0;
    virtual void onRectMouseMoved(const VSTGUI::CButtonState& buttons, MidiDrumRect& rect,
                                  VSTGUI::CPoint& where) = 0;
};

class MidiDrumRect : public MIDILoopRect, public StretchableRect
{
public:
    static constexpr int32_t kTopMargin = 20;      // pixels above the note area
    static constexpr int32_t kBottomMargin = 14;   // pixels below it
    static constexpr int32_t kHoverTop = 3;        // the top pixels take no note hits
    static constexpr uint8_t kLabelGrey = 30;

    // Bounds from the block's positions (row 0 lies from top to top +
    // height); the view places it afterwards.
    MidiDrumRect(MidiDrumContainer* block, double pixelsPerBeat, int32_t top, int32_t height, VSTGUI::CBitmap* bar,
                 VSTGUI::CBitmap* selectedBar, SkinImageSource* images);
    MidiDrumRect(const MidiDrumRect&) = delete;
    ~MidiDrumRect() override;

    // The view's own members, not the bar's stand-ins of the same names.
    using StretchableRect::getParentView;
    using StretchableRect::getViewSize;
    using StretchableRect::invalid;
    using StretchableRect::isDirty;
    using StretchableRect::setDirty;

    // LoopGUIBox (update, the edges and the view come from the bar)
    void redraw() override
    {
        pictureDirty = true;
        invalid();
    }
    void setSelected(bool value) override;

    // Both sizes are one: the bar's placement sizes the view, and every
    // change of the view's size (an animation's steps too) is the bar's.
    void setViewSize(const PixelRect& bounds) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitsNoteArea(const VSTGUI::CPoint& where) const;

    void setBlockListener(BlockRectListener* listener) { blockListener = listener; }
    void setEditorListener(MidiDrumContainerListener* listener) { editorListener = listener; }
    MidiDrumContainer* block() const;
    // Shows the block (attaching it when another was shown) and binds it to
    // this rectangle, so that the block's changes redraw it here.
    void bindBlock(MidiDrumContainer* drumBlock);
    // Unbinds the shown block when it is bound to this rectangle.
    void unbindBlock();
    void setIndex(int32_t i) { index = i; }
    int32_t getIndex() const { return index; }
    void setPixelsPerBeat(double p);
    double getPixelsPerBeat() const { return pixelsPerBeat; }
    // Row 0's top and height; a bound bar is placed again at once.
    void setVerticalPlace(int32_t newTop, int32_t newHeight);
    // The bar's look (the block image table's entry).
    void setBarImage(VSTGUI::CBitmap* image);
    VSTGUI::CBitmap* getBarImage() const { return leftImage; }
    void setNoteImage(VSTGUI::CBitmap* image);
    // Per-note dot pictures (null for none; 128 entries).
    void setNoteImages(const std::vector<VSTGUI::CBitmap*>* table);
    void markDotsDirty() { pictureDirty = true; }
    bool isPropertiesHover() const { return buttonHover; }
    bool wasSelectedAtPress() const { return selectedAtPress; }
    // Pixels of the right edge of the properties button, relative to the block.
    const VSTGUI::CRect& propertiesButtonRect() const { return buttonRect; }
    // The dots drawn at the last rebuild (block-relative x, row y) for checks.
    struct Dot
    {
        int32_t x;
        int32_t y;
        int note;
    };
    const std::vector<Dot>& lastDots() const { return dots; }
    int32_t repeatCount() const { return repeats; }
    const std::string& lastLabel() const { return label; }
    const std::string& lastPartName() const { return partName; }
    bool leftCutShown() const { return leftCut; }
    bool rightCutShown() const { return rightCut; }

    bool showTransformLabel = true;
    bool darkLabelText = false;
    bool showPartType = true;
    bool showPropertiesButton = false;
    bool showCutMarks = true;
    uint8_t dotAlpha = 255;
    bool drawBar = true;   // off while a recording rectangle waits for its first events
    // Pixels above and below the hit dots (a small block, as the Songwright's
    // source, draws its dots nearer its edges).
    int32_t noteTop = kTopMargin;
    int32_t noteBottom = kBottomMargin;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "MidiDrumRect"; }
    // Not copied (one rectangle per block); answers both bases' copy slot.
    MidiDrumRect* newCopy() const override { return nullptr; }

private:
    // The bar's parent as the widget kit gives it: the view's real parent,
    // its redraws and the frame's animator.
    class KitParent : public LoopRectParent
    {
    public:
        explicit KitParent(MidiDrumRect& rect) : owner(rect) {}
        bool isTypeOf(std::string_view className) const override;
        // This kit's scroll container shifts its children when it draws;
        // they keep content coordinates, so placing a bar adds no offset
        // (adding it would move a block away from its beats while scrolled).
        int scrollOffsetX() const override { return 0; }
        int scrollOffsetY() const override { return 0; }
        void invalidRect(const PixelRect& area) override;
        void removeAnimations(LoopRectView& view) override;
        void addSizeAnimation(LoopRectView& view, const char* name, const PixelRect& target, int milliseconds,
                              LoopAnimationListener* listener) override;

    private:
        MidiDrumRect& owner;
    };

    bool overButton(const VSTGUI::CPoint& where) const;
    void rebuildDots();
    VSTGUI::CBitmap* image(const char* name);

    SkinImageSource* images;
    BlockRectListener* blockListener = nullptr;
    MidiDrumContainerListener* editorListener = nullptr;
    int32_t index = -1;
    KitParent kitParent{*this};
    VSTGUI::CBitmap* repeatMark = nullptr;
    VSTGUI::CBitmap* muteIcon = nullptr;
    VSTGUI::CBitmap* cutLeft = nullptr;
    VSTGUI::CBitmap* cutRight = nullptr;
    VSTGUI::CBitmap* buttonImages[3] = {};   // closed, open, deselected
    VSTGUI::CBitmap* noteDot = nullptr;
    const std::vector<VSTGUI::CBitmap*>* noteImages = nullptr;
    VSTGUI::CBitmap* dotsPicture = nullptr;   // as wide as the block, as high as the note area (pictureDirty)
    bool buttonHover = false;
    bool buttonPressed = false;
    bool selectedAtPress = false;
    VSTGUI::CRect buttonRect;
    std::vector<Dot> dots;
    int32_t repeats = 0;
    std::string label;
    std::string partName;
    bool leftCut = false;
    bool rightCut = false;
};
