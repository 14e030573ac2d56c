// A pad of the user-arranged pad grid for tonal instruments: compact it is a
// pad button; expanded it is a one-octave keyboard with octave arrows. CPlainPad
// is the grid's plain pad: a pad button with a caption.
#pragma once

#include <array>
#include <cstdint>

#include "gui/editor/kit/CPad.h"

class CDelXKickButton;
class CKickButtonBase;
class PadButton;

namespace VSTGUI {
class CKickButton;
}

// One view with two looks, switched by setCompact(). createViews() builds the children of both at
// once, and later calls only show, hide or resize them, so the pointers to them stay the same.
class CTonalPad : public CPad
{
public:
    static constexpr int32_t kFirstKeyTag = 4;    // tag − 4 is the semitone 0 … 12
    // A full octave plus the C above it.
    static constexpr int32_t kKeyCount = 13;
    static constexpr int32_t kOctaveDownTag = 29;
    static constexpr int32_t kOctaveUpTag = 30;
    // Lies below kFirstKeyTag, so valueChanged() does not take the button for a key. CPlainPad
    // uses it too.
    static constexpr int32_t kPadButtonTag = 3;

    CTonalPad(const VSTGUI::CRect& size, PadListener* listener, SkinImageSource* imageSource, VSTGUI::CFrame* frame,
              int32_t tag, PadLayoutItem* layoutItem, int32_t lowestOctave, int32_t octaves);
    // The base copy maps only its own child pointers to the new pad; a copy of this class would
    // still hold the source's keys, arrows and glows.
    CTonalPad(const CTonalPad&) = delete;

    void createViews() override;
    void setShape(int32_t shape) override;
    void setCompact(bool state) override;
    void setOctave(int32_t n) override;
    void setCaptionHighlight(bool on, bool inherited, bool hold) override;
    void setCaptionMark(bool on, bool inherited) override;
    void hit(int32_t velocity, int32_t time, int32_t note) override;
    void resetAnimation() override;
    int32_t lastKey() const override { return lastKeyTag < 0 ? -1 : lastKeyTag - kFirstKeyTag; }
    void valueChanged(VSTGUI::CControl* control) override;

    CDelXKickButton* key(int32_t semitone) const;
    bool topOctaveReached() const;
    // This and the next three return null until createViews() has run.
    VSTGUI::CView* fadedCover() const { return faded; }
    VSTGUI::CView* upGlow() const { return glows[1]; }
    VSTGUI::CView* downGlow() const { return glows[0]; }
    PadButton* padButton() const { return button; }

    bool isTypeOf(const char* className) const override
    {
        // Falls back to the base, so the pad also answers to the names CPad accepts. A null name
        // matches nothing at this level.
        return (className && std::strcmp(className, "CTonalPad") == 0) || CPad::isTypeOf(className);
    }
    const char* getClassName() const override { return "CTonalPad"; }
    // Copying is deleted, so there is nothing to return; callers must expect null.
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    void showKeys(bool shown);

    // Added to octaveCount this gives the first octave past the range, used by topOctaveReached().
    int32_t lowestOctave;
    int32_t octaveCount;
    // Holds the control's tag, not the semitone; -1 means none.
    int32_t lastKeyTag = -1;
    // Indexed by semitone. The container owns the views, and entries are null before
    // createViews().
    std::array<CDelXKickButton*, kKeyCount> keys {};
    VSTGUI::CView* faded = nullptr;
    std::array<VSTGUI::CKickButton*, 2> arrows {};   // down, up
    std::array<VSTGUI::CView*, 2> glows {};
    PadButton* button = nullptr;
};

// Has no keyboard: its two looks differ only in the button's image, and hits always report index
// 0.
class CPlainPad : public CPad
{
public:
    using CPad::CPad;
    CPlainPad(const CPlainPad&) = delete;

    void createViews() override;
    void setCompact(bool state) override;
    void valueChanged(VSTGUI::CControl* control) override;
    // Follows the visible shape of the button's picture, so transparent corners do not react.
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    PadButton* padButton() const { return button; }

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "CPlainPad") == 0) || CPad::isTypeOf(className);
    }
    const char* getClassName() const override { return "CPlainPad"; }
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    PadButton* button = nullptr;
};
