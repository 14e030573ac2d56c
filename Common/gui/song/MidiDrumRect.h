// The rectangle that shows one song block: the stretchable bar of its look,
// hit dots in piece rows (drawn once into an offscreen picture and copied for
// each repeat), repeat marks, the powerhand label, the part type, mute and
// cut marks and a block-properties button. The view that shows the block
// hears its mouse events through BlockRectListener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "midi/LoopGUIBox.h"
#include "gui/widgets/StretchableRect.h"

class BitmapCache;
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

class MidiDrumRect : public StretchableRect, public LoopGUIBox
{
public:
    static constexpr int32_t kTopMargin = 20;      // pixels above the note area
    static constexpr int32_t kBottomMargin = 14;   // pixels below it
    static constexpr int32_t kHoverTop = 3;        // the top pixels take no note hits
    static constexpr uint8_t kLabelGrey = 30;

    // Bounds from the block's positions; the view places it afterwards.
    MidiDrumRect(MidiDrumContainer* block, double pixelsPerBeat, int32_t top, int32_t height, VSTGUI::CBitmap* bar,
                 VSTGUI::CBitmap* selectedBar, BitmapCache* images);
    MidiDrumRect(const MidiDrumRect&) = delete;
    ~MidiDrumRect() override;

    // LoopGUIBox
    void update(bool animate) override;
    void redraw() override
    {
        dotsDirty = true;
        invalid();
    }
    int getTop() override { return static_cast<int>(size.top); }
    int getBottom() override { return static_cast<int>(size.bottom); }
    int getLeft() override { return static_cast<int>(size.left); }
    int getRight() override { return static_cast<int>(size.right); }
    void setSelected(bool value) override;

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
    void setIndex(int32_t i) { index = i; }
    int32_t getIndex() const { return index; }
    void setPixelsPerBeat(double p);
    double getPixelsPerBeat() const { return pixelsPerBeat; }
    void setVerticalPlace(int32_t newTop, int32_t newHeight);
    // The bar's look (the block image table's entry).
    void setBarImage(VSTGUI::CBitmap* image);
    VSTGUI::CBitmap* getBarImage() const { return leftImage; }
    void setNoteImage(VSTGUI::CBitmap* image);
    // Per-note dot pictures (null for none; 128 entries).
    void setNoteImages(const std::vector<VSTGUI::CBitmap*>* table);
    void markDotsDirty() { dotsDirty = true; }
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

    CLASS_METHODS_NOCOPY(MidiDrumRect, StretchableRect)

private:
    bool overButton(const VSTGUI::CPoint& where) const;
    void rebuildDots();
    VSTGUI::CBitmap* image(const char* name);

    BitmapCache* images;
    BlockRectListener* blockListener = nullptr;
    MidiDrumContainerListener* editorListener = nullptr;
    int32_t index = -1;
    double pixelsPerBeat;
    VSTGUI::CBitmap* repeatMark = nullptr;
    VSTGUI::CBitmap* muteIcon = nullptr;
    VSTGUI::CBitmap* cutLeft = nullptr;
    VSTGUI::CBitmap* cutRight = nullptr;
    VSTGUI::CBitmap* buttonImages[3] = {};   // closed, open, deselected
    VSTGUI::CBitmap* noteDot = nullptr;
    const std::vector<VSTGUI::CBitmap*>* noteImages = nullptr;
    VSTGUI::CBitmap* dotsPicture = nullptr;   // as wide as the block, as high as the note area
    bool dotsDirty = true;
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
