// One kit position in the drum-kit picture: its still picture and film strips
// over the kit background, clickable regions per articulation, selection,
// unloaded and blackened looks, hit animations and highlight flashes, and the
// small properties button.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "gui/editor/kit/CPad.h"
#include "gui/widgets/IAnimationTargetListener.h"

namespace VSTGUI::Animation {
class ITimingFunction;
}
// Forward declarations are enough here because the header uses these classes only through
// pointers. A source file that calls into them needs their full definitions.
class CHoverOnOffButton;
class HitArea;
class PadAnimation;
class CymbalTimingFunction;

// The second base lets the pad itself be told, through animationFinished, when an animation has
// ended or was cancelled.
class CDrumPad : public CPad, public VSTGUI::Animation::IAnimationTargetListener
{
public:
    // The low 11 bits of the properties button's tag.
    static constexpr int32_t kPropertiesButtonTag = 32;
    // Alpha thresholds of the main hit area (the highlight image) and of the
    // other regions.
    static constexpr int32_t kMainThreshold = 5;
    static constexpr int32_t kRegionThreshold = 35;
    // Resting alpha of the hit areas: invisible but drawn.
    static constexpr float kRestAlpha = 0.01f;
    static constexpr uint32_t kFlashMs = 200;
    static constexpr uint32_t kUnloadedFadeMs = 500;
    // A coordinate that was never set.
    static constexpr int32_t kUnset = -100;

    CDrumPad(const VSTGUI::CRect& size, PadListener* listener, SkinImageSource* imageSource, VSTGUI::CFrame* frame,
             int32_t tag, PadLayoutItem* layoutItem);
    ~CDrumPad() override;
    // The pad holds raw view pointers and a counted reference in lastTiming. A member-wise copy
    // would share the views and later give back a reference it never took.
    CDrumPad(const CDrumPad&) = delete;

    // --- configuration, in the order the kit layout reader calls it ------------
    void setImages(VSTGUI::CBitmap* highlight, VSTGUI::CBitmap* selection, VSTGUI::CBitmap* unloadedImage);
    void setStillImage(VSTGUI::CBitmap* image, int32_t durationMs);
    void setInactiveImage(VSTGUI::CBitmap* image, int32_t index);
    void addHitImage(VSTGUI::CBitmap* image);
    void addSelectionAnimationImage(VSTGUI::CBitmap* image);
    // position: top-left of the button in the pad; a negative coordinate
    // means the pad's centre.
    void setPropertiesButton(VSTGUI::CBitmap* image, const VSTGUI::CPoint& position);
    // This setter and the next three only store a flag. They neither rebuild nor redraw a view, so
    // a change shows only once later code reads the flag.
    void setAnimOnTop(bool state) { animOnTop = state; }
    void setSelectionOnTop(bool state) { selectionOnTop = state; }
    void setShowAllAnimations(bool state) { showAllAnimations = state; }
    void setFullAmplitude(bool state) { fullAmplitude = state; }
    // Stands in the middle of the configuration order: the images and flags above are given before
    // it, the hit areas and coordinates below after it.
    void createViews() override;
    virtual void addArticulationHitArea(int32_t articulation, VSTGUI::CBitmap* image);
    void addFrameHitArea(int32_t hitView, int32_t articulation, VSTGUI::CBitmap* image);
    void setArticulationScale(int32_t articulation, float value);
    // The integers become floating-point coordinates without loss, so a later comparison with
    // kUnset is exact.
    void setPropCoords(int32_t x, int32_t y) { propCoords = VSTGUI::CPoint(x, y); }
    void setSignCoords(int32_t x, int32_t y) { signCoords1 = VSTGUI::CPoint(x, y); }
    void setSignCoords2(int32_t x, int32_t y) { signCoords2nd = VSTGUI::CPoint(x, y); }
    void setSelectMode(bool state) { selectMode = state; }

    // --- queries --------------------------------------------------------------
    VSTGUI::CPoint propertiesPoint() const;
    VSTGUI::CRect propertiesButtonRect() const;
    // Returns the stored point as it is, which is (-100, -100) until one is set. Ask
    // hasSignCoords() first, or that placeholder is taken for a real place.
    VSTGUI::CPoint signCoords() const { return signCoords1; }
    VSTGUI::CPoint signCoords2() const { return signCoords2nd; }
    // Both coordinates must differ from kUnset. A point of (-100, 40) still counts as unset, while
    // (-1, 40) counts as set, since only the exact value -100 is special.
    bool hasSignCoords() const { return signCoords1.x != kUnset && signCoords1.y != kUnset; }
    bool hasSignCoords2() const { return signCoords2nd.x != kUnset && signCoords2nd.y != kUnset; }
    int32_t getColor() const override { return colorIndex; }
    float getHitValue() const override;
    void setHitValue(float value) override;
    float articulationScale(int32_t articulation) const;
    // Is 1 on a new pad, not 0, because scales starts with one entry.
    size_t articulationScaleCount() const { return scales.size(); }
    int32_t getAnimationDuration() const { return animationDuration; }
    bool isAnimated() const { return animated; }
    bool getAnimOnTop() const { return animOnTop; }
    bool getSelectionOnTop() const { return selectionOnTop; }
    bool getShowAllAnimations() const { return showAllAnimations; }
    bool isBlackened() const { return blackened; }
    bool isFadingUnloaded() const { return fadingUnloaded; }
    // The amplitude of the last hit that started an animation.
    float lastHitAmplitude() const { return lastAmplitude; }

    // Hi-hat trigger lists (primary, alternate).
    void clearTriggers(bool alternate);
    void addTrigger(int32_t articulation, bool alternate);
    int32_t triggerCount(bool alternate) const;
    int32_t triggerAt(int32_t index, bool alternate) const;
    bool hasTrigger(int32_t articulation, bool alternate) const;

    // --- the views, for the editor and tests ---------------------------------------
    HitArea* mainHitArea() const { return mainArea; }
    // The list getters return references to the live vectors, not copies. Adding or removing views
    // can invalidate an iterator the caller still holds, so don't change the views while looping
    // over one.
    const std::vector<HitArea*>& articulationHitAreas() const { return articulationAreas; }
    const std::vector<PadAnimation*>& hitViews() const { return hitViewList; }
    const std::vector<PadAnimation*>& selectionViews() const { return selectionViewList; }
    // Test each entry before using it: this list, unlike a plain list of views, may hold null
    // pointers.
    const std::vector<PadAnimation*>& inactiveViews() const { return inactiveViewList; }
    CHoverOnOffButton* propertiesButton() const { return propButton; }
    // The three current indices start at 0 even while their lists are empty. Compare them with the
    // list size before indexing.
    int32_t currentHitView() const { return currentHitIndex; }
    int32_t currentSelectionView() const { return currentSelectionIndex; }
    int32_t currentInactiveView() const { return currentInactiveIndex; }
    VSTGUI::CBitmap* highlightImage() const { return baseImage.get(); }
    // The suffix keeps the method apart from the selectionImage member it reads, as a class can't
    // have a function and a data member of one name. unloadedImageOf follows the same pattern.
    VSTGUI::CBitmap* selectionImageOf() const { return selectionImage.get(); }
    VSTGUI::CBitmap* unloadedImageOf() const { return unloadedImage.get(); }
    size_t hitImageCount() const { return hitImages.size(); }
    // An index past the end gives null instead of undefined behaviour: with 3 images, index 3
    // returns null. A negative int converts to a huge size_t and also ends up as null. The pointer
    // is borrowed, so a caller that keeps it must take its own reference.
    VSTGUI::CBitmap* hitImage(size_t i) const { return i < hitImages.size() ? hitImages[i].get() : nullptr; }
    size_t inactiveImageCount() const { return inactiveImages.size(); }
    VSTGUI::CBitmap* inactiveImage(size_t i) const
    {
        return i < inactiveImages.size() ? inactiveImages[i].get() : nullptr;
    }
    size_t selectionAnimationImageCount() const { return selectionAnimationImages.size(); }

    // --- state changes ------------------------------------------------------------
    void hit(int32_t velocity, int32_t time, int32_t variant) override;
    void setSelected(bool state) override;
    void setUnloaded(bool state) override;
    void setBlackened(bool state);
    void setPosition(float fraction);
    void fadeOutUnloaded();
    void resetAnimation() override;
    // The unloadedImage parameter has the same name as the member, so the definition has to write
    // this->unloadedImage to reach the member.
    void replaceImages(VSTGUI::CBitmap* highlight, VSTGUI::CBitmap* inactive0, VSTGUI::CBitmap* unloadedImage,
                       VSTGUI::CBitmap* selection, VSTGUI::CBitmap* still);
    void setPropertiesButtonEnabled(bool state);
    void showPropertiesButton(bool show);
    void setCaptionHighlight(bool on, bool inherited, bool hold) override;
    void setCaptionMark(bool on, bool inherited) override;
    // Pads of a user-arranged grid.
    void setCompact(bool state) override;
    void setShape(int32_t shape) override;
    void setColor(int32_t index) override;
    // Where a grid shape's colour picture sits (set once at start-up).
    static void setColourPictureOffset(int32_t shape, const VSTGUI::CPoint& offset);

    // --- kit overrides ------------------------------------------------------------
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) const override;
    void valueChanged(VSTGUI::CControl* control) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCancelled) override;

    bool isTypeOf(const char* className) const override
    {
        // The null test must come first, as strcmp on a null pointer is undefined. Any name other
        // than this class's own, null included, is passed on to CPad, so the pad also answers to
        // the types its base accepts.
        return (className && std::strcmp(className, "CDrumPad") == 0) || CPad::isTypeOf(className);
    }
    // Keep this string equal to the one compared in isTypeOf, or the pad would no longer recognise
    // its own class name.
    const char* getClassName() const override { return "CDrumPad"; }
    // A drum pad is built by its reader, never copied.
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    int frameHeight() const;
    PadAnimation* makeStrip(VSTGUI::CBitmap* image, bool visible);
    HitArea* makeRegion(int32_t articulation, VSTGUI::CBitmap* image, int32_t threshold);
    void keepPropertiesButtonOnTop();
    // Swaps the shown view of a list from index current to next.
    static void swapViews(const std::vector<PadAnimation*>& views, int32_t current, int32_t next);
    void startHitAnimation(PadAnimation* view, const char* name, float amplitude, float scale);
    bool hitTestAt(const VSTGUI::CPoint& p) const;
    void stopAnimations(VSTGUI::CView* view);

    // Each shared pointer holds a reference to its bitmap, so the images live at least as long as
    // their entries here, and clearing a list gives the references back.
    std::vector<VSTGUI::SharedPointer<VSTGUI::CBitmap>> hitImages;
    std::vector<VSTGUI::SharedPointer<VSTGUI::CBitmap>> selectionAnimationImages;
    std::vector<VSTGUI::SharedPointer<VSTGUI::CBitmap>> inactiveImages;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> propButtonImage;
    // Both coordinates start negative, which setPropertiesButton defines as the pad's centre. This
    // marker is separate from kUnset.
    VSTGUI::CPoint propButtonPosition {-1, -1};

    // The view pointers from here to colourPicture are raw and count no reference. When a view is
    // removed and destroyed, its pointer here must be dropped too, or it dangles.
    HitArea* mainArea = nullptr;
    std::vector<HitArea*> articulationAreas;
    std::vector<PadAnimation*> hitViewList;
    std::vector<PadAnimation*> selectionViewList;
    std::vector<PadAnimation*> inactiveViewList;   // entries may be null
    CHoverOnOffButton* propButton = nullptr;
    CPict* propPreImage = nullptr;
    CPict* colourPicture = nullptr;

    int32_t animationDuration = 0;   // ms
    bool animated = false;
    bool animOnTop = false;
    bool selectionOnTop = false;
    bool showAllAnimations = false;
    bool fullAmplitude = false;
    // A factor of 1 leaves whatever it multiplies unchanged.
    std::vector<float> scales {1.f};
    VSTGUI::CPoint propCoords {kUnset, kUnset};
    VSTGUI::CPoint signCoords1 {kUnset, kUnset};
    VSTGUI::CPoint signCoords2nd {kUnset, kUnset};
    // swapViews is static and takes its indices by value, so it can't update these three fields.
    // The caller has to store the new index itself after a swap.
    int32_t currentHitIndex = 0;
    int32_t currentSelectionIndex = 0;
    int32_t currentInactiveIndex = 0;
    bool propertiesEnabled = true;
    bool selectMode = false;
    bool blackened = false;
    bool fadingUnloaded = false;
    // The pad's own highlight and an inherited one are kept in separate flags, so that ending one
    // need not lose the other.
    bool ownHighlight = false;
    bool highlightInherited = false;
    bool highlightHold = false;
    // The same split for the caption mark, without a hold flag because setCaptionMark takes no
    // such argument.
    bool ownMark = false;
    bool markInherited = false;
    // Two independent lists, primary and alternate, both empty at first.
    std::vector<int32_t> triggers[2];
    // The reference is counted by hand, as this is no shared pointer. Replacing the object means
    // releasing the old one exactly once, and null means nothing is held.
    CymbalTimingFunction* lastTiming = nullptr;   // one reference held
    // Stays 0 until a hit has started an animation.
    float lastAmplitude = 0.f;
};
