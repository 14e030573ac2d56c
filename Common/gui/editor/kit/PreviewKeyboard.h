// A keyboard of several octaves on which the user plays notes (sent as MIDI
// note messages to its owner) and marks note ranges: a range is a bar over
// its keys, chosen by a click and widened or narrowed by dragging its edges
// with shift held.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/LoopRectListener.h"
#include "gui/widgets/StretchableRect.h"

class SkinImageSource;
class CDelXKickButtonWithFilters;
class CHSizeHotspot;

class PreviewKeyboardOwner
{
public:
    // status: 0x90 + channel for a press, 0x80 + channel for a release.
    virtual void sendNote(int32_t note, int32_t velocity, int32_t status) = 0;
    // anchor -99 for an extended range; first and last are notes.
    virtual void rangeChanged(int32_t anchor, int32_t first, int32_t last, int32_t flag) = 0;
    virtual void rangeChosen(int32_t anchor) = 0;

protected:
    ~PreviewKeyboardOwner() = default;
};

// The bar of one note range over the keyboard.
class NoteRangeRect : public StretchableRect
{
public:
    NoteRangeRect(const VSTGUI::CRect& size, VSTGUI::CBitmap* left, VSTGUI::CBitmap* middle, VSTGUI::CBitmap* right,
                  int32_t anchor, int32_t first, int32_t last, bool extended);

    int32_t anchor;   // key indexes
    int32_t first;
    int32_t last;
    bool extended;

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
};

class CPreviewKeyboard : public VSTGUI::CViewContainer, public VSTGUI::CControlListener, public LoopRectListener
{
public:
    static constexpr int kFirstRowTop = 7;
    static constexpr int kSecondRowTop = 59;
    static constexpr int kSecondRowLeft = 56;
    // How near an edge a shifted press grabs it (pixels).
    static constexpr int kEdgeGrab = 4;
    static constexpr int kRangeEdgeGrab = 10;
    static constexpr int32_t kExtendedAnchor = -99;

    CPreviewKeyboard(const VSTGUI::CRect& size, PreviewKeyboardOwner* owner, SkinImageSource* images, VSTGUI::CFrame* frame,
                     int32_t firstOctave, int32_t octaves, int32_t channel);
    ~CPreviewKeyboard() override;
    CPreviewKeyboard(const CPreviewKeyboard&) = delete;

    void valueChanged(VSTGUI::CControl* key) override;
    void setKeyEnabled(int32_t note, bool enabled);
    void setKeyValue(int32_t note, float value);
    void releaseAllKeys();
    int32_t keyAt(const VSTGUI::CPoint& where) const;
    bool isNoteFree(int32_t note) const;
    void getSelection(int32_t& first, int32_t& last) const;
    void selectRange(int32_t anchor, int32_t first, int32_t last, bool extended);
    void clearRanges();

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // LoopRectListener: the range views.
    void hover(bool) override {}
    VSTGUI::CMouseEventResult press(VSTGUI::CButtonState buttons, const VSTGUI::CRect& rect,
                                    const VSTGUI::CPoint& where) override;
    void release(VSTGUI::CButtonState, const VSTGUI::CRect&, const VSTGUI::CPoint&) override {}
    void move(VSTGUI::CButtonState buttons, const VSTGUI::CPoint& where, const VSTGUI::CRect& rect) override;

    int32_t keyCount() const { return static_cast<int32_t>(keys.size()); }
    CDelXKickButtonWithFilters* key(int32_t index) const;
    int32_t firstNote() const { return firstOctave * 12; }
    const std::vector<NoteRangeRect*>& ranges() const { return rangeViews; }
    CHSizeHotspot* leftHotspot() const { return hotspots[0]; }
    CHSizeHotspot* rightHotspot() const { return hotspots[1]; }

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "CPreviewKeyboard") == 0) || CViewContainer::isTypeOf(className);
    }
    const char* getClassName() const override { return "CPreviewKeyboard"; }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    bool validIndex(int32_t index) const { return index >= 0 && index < keyCount(); }
    // The key index whose edge is nearest the pointer on the pointer's row.
    int32_t keyForEdge(const VSTGUI::CPoint& where, bool leftEdge) const;
    // The gap between the ranges around the current one (key indexes).
    void freeGap(const NoteRangeRect* range, int32_t& low, int32_t& high) const;
    void markExtendedSelection();
    void placeHotspots();
    void finishEdgeDrag();

    PreviewKeyboardOwner* owner;
    SkinImageSource* images;
    int32_t firstOctave;
    int32_t octaves;
    int32_t channel;
    std::vector<CDelXKickButtonWithFilters*> keys;   // children
    VSTGUI::CBitmap* disabledFilter;
    VSTGUI::CBitmap* selectedFilter;
    VSTGUI::CBitmap* extendedFilter;
    VSTGUI::CBitmap* rangeLeft;
    VSTGUI::CBitmap* rangeMid;
    VSTGUI::CBitmap* rangeRight;
    std::vector<NoteRangeRect*> rangeViews;   // children
    NoteRangeRect* currentRange = nullptr;
    int32_t anchorKey = -1;
    int32_t selectionFirst = -1;
    int32_t selectionLast = -1;
    CHSizeHotspot* hotspots[2] = {nullptr, nullptr};
    bool draggingLeft = false;
    bool draggingRight = false;
};
