// Animation targets of the widget set: a control's value moved to a target,
// a control's value set to the timing position, and a text label's font
// colour blended to a target colour. Each tells an optional listener (not
// owned) what happens.
#pragma once

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/draw/CColor.h"
#include "gui/widgets/IAnimationTargetListener.h"

// Moves a control's value from where it is to the target value. Cancelled
// without force-end, it stays at its last tick and tells no one; on another
// kind of view it does nothing.
class ControlValueAnimation : public VSTGUI::Animation::IAnimationTarget
{
public:
    explicit ControlValueAnimation(float targetValue, bool forceEnd = false,
                                   VSTGUI::Animation::IAnimationTargetListener* listener = nullptr);

    void animationStart(VSTGUI::CView* view, const char* name) override;
    void animationTick(VSTGUI::CView* view, const char* name, float position) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCanceled) override;

    float getStartValue() const { return startValue; }
    float getTargetValue() const { return targetValue; }

protected:
    float startValue = 0.f;
    float targetValue;
    bool forceEnd;
    VSTGUI::Animation::IAnimationTargetListener* listener;
};

// Sets the control's value to the timing position itself (a blink, a swing).
class ControlValuePosAnimation : public ControlValueAnimation
{
public:
    using ControlValueAnimation::ControlValueAnimation;
    void animationTick(VSTGUI::CView* view, const char* name, float position) override;
};

// Blends a text label's font colour to the target colour. Its listener hears
// of every tick and of the end, cancelled or not.
class ColorAnimation : public VSTGUI::Animation::IAnimationTarget
{
public:
    explicit ColorAnimation(const VSTGUI::CColor& targetColor, bool forceEnd = false,
                            VSTGUI::Animation::IAnimationTargetListener* listener = nullptr);

    void animationStart(VSTGUI::CView* view, const char* name) override;
    void animationTick(VSTGUI::CView* view, const char* name, float position) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCanceled) override;

protected:
    VSTGUI::CColor startColor;
    VSTGUI::CColor targetColor;
    bool forceEnd;
    VSTGUI::Animation::IAnimationTargetListener* listener;
};

// Resizes a view like its base and tells an optional listener (not owned)
// of the start, every tick and the end.
class ViewSizeAnimationWithListener : public VSTGUI::Animation::ViewSizeAnimation
{
public:
    ViewSizeAnimationWithListener(const VSTGUI::CRect& newRect, bool forceEnd,
                                  VSTGUI::Animation::IAnimationTargetListener* listener);

    void animationStart(VSTGUI::CView* view, const char* name) override;
    void animationTick(VSTGUI::CView* view, const char* name, float position) override;
    void animationFinished(VSTGUI::CView* view, const char* name, bool wasCanceled) override;

private:
    VSTGUI::Animation::IAnimationTargetListener* listener;
};
