/*
 * Moves a view's property step by step: the start call stores the present value, each tick
 * computes a value between it and the target, and the finish call settles the end. The control and
 * label targets test the view's type on every call and leave other views unchanged. Where a
 * listener is told, it is told after the view was changed.
 */
#include "gui/widgets/ControlAnimations.h"

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CTextLabel.h"

using namespace VSTGUI;

namespace {
// The view as a control by the kit's type test (null for other views).
CControl* asControl(CView* view)
{
    // The cast is only valid after the type test; a null view is caught before the test is called
    // on it.
    return view && view->isTypeOf("CControl") ? static_cast<CControl*>(view) : nullptr;
}

CTextLabel* asLabel(CView* view)
{
    return view && view->isTypeOf("CTextLabel") ? static_cast<CTextLabel*>(view) : nullptr;
}

uint8_t blend(uint8_t from, uint8_t to, float position)
{
    return static_cast<uint8_t>(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * position);
}
}  // namespace

ControlValueAnimation::ControlValueAnimation(float targetValue, bool forceEnd,
                                             Animation::IAnimationTargetListener* listener)
    : targetValue(targetValue), forceEnd(forceEnd), listener(listener)
{
}

void ControlValueAnimation::animationStart(CView* view, const char* name)
{
    if (CControl* control = asControl(view))
        startValue = control->getValue();
    if (listener)
        listener->animationStarted(view, name);
}

void ControlValueAnimation::animationTick(CView* view, const char* name, float position)
{
    if (CControl* control = asControl(view)) {
        // From 0.2 to 0.8, position 0.5 sets 0.5. The start value must come from animationStart(),
        // otherwise the move begins at 0.
        control->setValue(startValue + (targetValue - startValue) * position);
        control->invalid();
    }
    if (listener)
        listener->animationTicked(view, name, position);
}

void ControlValueAnimation::animationFinished(CView* view, const char* name, bool wasCanceled)
{
    CControl* control = asControl(view);
    // This return also skips the listener, so code waiting for the finish call gets none after a
    // cancel without forceEnd.
    if (!control || (wasCanceled && !forceEnd))
        return;
    // Sets the exact target, whatever position the last tick had.
    control->setValue(targetValue);
    control->invalid();
    if (listener)
        listener->animationFinished(view, name, wasCanceled);
}

// Start and target values play no part in the ticks: position 0.3 sets 0.3. The inherited finish
// still writes the target value, which is therefore the resting value after the swing.
void ControlValuePosAnimation::animationTick(CView* view, const char* name, float position)
{
    if (CControl* control = asControl(view)) {
        control->setValue(position);
        control->invalid();
    }
    if (listener)
        listener->animationTicked(view, name, position);
}

ColorAnimation::ColorAnimation(const CColor& targetColor, bool forceEnd, Animation::IAnimationTargetListener* listener)
    : targetColor(targetColor), forceEnd(forceEnd), listener(listener)
{
}

void ColorAnimation::animationStart(CView* view, const char* name)
{
    if (CTextLabel* label = asLabel(view))
        startColor = label->getFontColor();
    if (listener)
        listener->animationStarted(view, name);
}

void ColorAnimation::animationTick(CView* view, const char* name, float position)
{
    if (CTextLabel* label = asLabel(view)) {
        label->setFontColor({blend(startColor.red, targetColor.red, position),
                             blend(startColor.green, targetColor.green, position),
                             blend(startColor.blue, targetColor.blue, position),
                             blend(startColor.alpha, targetColor.alpha, position)});
        label->invalid();
    }
    if (listener)
        listener->animationTicked(view, name, position);
}

void ColorAnimation::animationFinished(CView* view, const char* name, bool wasCanceled)
{
    // Only the colour depends on the type and on forceEnd; the listener call below is outside this
    // test.
    if (CTextLabel* label = asLabel(view); label && (!wasCanceled || forceEnd)) {
        label->setFontColor(targetColor);
        label->invalid();
    }
    if (listener)
        listener->animationFinished(view, name, wasCanceled);
}

ViewSizeAnimationWithListener::ViewSizeAnimationWithListener(const CRect& newRect, bool forceEnd,
                                                             Animation::IAnimationTargetListener* listener)
    : ViewSizeAnimation(newRect, forceEnd), listener(listener)
{
}

void ViewSizeAnimationWithListener::animationStart(CView* view, const char* name)
{
    // The base goes first, so the listener finds its step already done.
    ViewSizeAnimation::animationStart(view, name);
    if (listener)
        listener->animationStarted(view, name);
}

void ViewSizeAnimationWithListener::animationTick(CView* view, const char* name, float position)
{
    ViewSizeAnimation::animationTick(view, name, position);
    if (listener)
        listener->animationTicked(view, name, position);
}

void ViewSizeAnimationWithListener::animationFinished(CView* view, const char* name, bool wasCanceled)
{
    ViewSizeAnimation::animationFinished(view, name, wasCanceled);
    if (listener)
        listener->animationFinished(view, name, wasCanceled);
}
