/*
 * Connects the instrument's editor to the window of the host's view container. CreateViewContents
 * looks up the instance and its instrument, and CreateViewContainer then opens the editor. window_
 * is set only while the editor is open, and closing, sizing, drawing and idling all depend on it.
 */
#include "AAX/DODUDE_GUI.h"

#include "platform/aax/AAX_IViewContainer.h"
#include "platform/vstgui/view/AEffGUIEditor.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/AudioEffect.h"
#include "AAX/DODUDE.h"
#include "foundation/Log.h"
#include "platform/vst2/VstOpcodes.h"

#include <cmath>
#include <limits>

namespace {

int16_t clampSide(double side)
{
    constexpr double kLowest = std::numeric_limits<int16_t>::min();
    constexpr double kHighest = std::numeric_limits<int16_t>::max();
    // Tested first because fmax ignores a NaN and would return the lowest value. Limiting comes
    // before the cast, which is undefined for values out of range: 40000.7 gives 32767 and -3.9
    // gives -3.
    if (std::isnan(side))
        return 0;
    return static_cast<int16_t>(std::trunc(std::fmin(std::fmax(side, kLowest), kHighest)));
}

}  // namespace

DODUDE_GUI::~DODUDE_GUI()
{
    // Both steps reach into the instance, so it must still exist when the GUI object is destroyed.
    if (window_)
        closeEditor();
    if (instance_)
        instance_->unregisterEditor(this);
}

intptr_t DODUDE_GUI::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr) const
{
    // Needs effect_; callers first check it or window_, which is set only after effect_ was found.
    return effect_->dispatcher(effect_, opcode, index, value, ptr, 0.0f);
}

void DODUDE_GUI::CreateViewContents()
{
    instance_ = dynamic_cast<DODUDE*>(GetEffectParameters());
    if (!instance_) {
        logError("AAX: a GUI object was given no instance of the instrument\n");
        return;
    }
    instrument_ = instance_->instrument();
    effect_ = instance_->effect();
    instance_->registerEditor(this);
}

void DODUDE_GUI::CreateViewContainer()
{
    AAX_IViewContainer* container = GetViewContainer();
    // An editor that is already open is not opened a second time.
    if (!container || container->GetType() == AAX_eViewContainer_Type_NULL || window_)
        return;
    if (!effect_) {
        logError("AAX: no instrument to show in the host's window\n");
        return;
    }
    void* window = container->GetPtr();
    if (!window) {
        logError("AAX: the host's view container has no window\n");
        return;
    }
    // Registered again after an earlier container was deleted.
    instance_->registerEditor(this);
    // Registration comes before this call so that a size request made while the editor opens
    // already finds this object.
    if (!dispatch(effEditOpen, 0, 0, window)) {
        logError("AAX: the instrument's editor did not open in the host's window\n");
        return;
    }
    // Set only after a successful open, so an editor that failed to open is never sent
    // effEditClose.
    window_ = window;
}

void DODUDE_GUI::DeleteViewContainer()
{
    if (window_)
        closeEditor();
    // Size requests without a window to resize are not passed on.
    if (instance_)
        instance_->unregisterEditor(this);
}

void DODUDE_GUI::closeEditor()
{
    dispatch(effEditClose);
    window_ = nullptr;
}

AAX_Result DODUDE_GUI::GetViewSize(AAX_Point* size) const
{
    if (!size)
        return AAX_ERROR_INVALID_ARGUMENT;
    ERect* rect = nullptr;
    // The instrument hands out a pointer to its own rectangle. Without an open editor or a
    // rectangle, size stays as the caller left it and the answer is still success.
    if (window_ && dispatch(effEditGetRect, 0, 0, &rect) && rect) {
        size->horz = static_cast<float>(rect->right - rect->left);
        size->vert = static_cast<float>(rect->bottom - rect->top);
    }
    return AAX_SUCCESS;
}

ERect DODUDE_GUI::editorArea(const AAX_Rect& area)
{
    // Sums in double: two large floats may not overflow into a wrong side.
    ERect rect{};
    rect.top = clampSide(area.top);
    rect.left = clampSide(area.left);
    // The sum is rounded, not its parts: top 10.5 and height 20.5 give bottom 31, where rounding
    // each first would give 30.
    rect.bottom = clampSide(double(area.top) + double(area.height));
    rect.right = clampSide(double(area.left) + double(area.width));
    return rect;
}

AAX_Result DODUDE_GUI::Draw(AAX_Rect* area)
{
    if (!window_ || !area)
        return AAX_SUCCESS;
    // Only an editor on the view kit draws on request; others paint themselves.
    if (auto* editor = dynamic_cast<AEffGUIEditor*>(instrument_->getEditor())) {
        // A local rectangle, since draw takes a pointer to one it could change.
        ERect rect = editorArea(*area);
        editor->draw(&rect);
    }
    return AAX_SUCCESS;
}

AAX_Result DODUDE_GUI::TimerWakeup()
{
    if (window_)
        dispatch(effEditIdle);
    return AAX_SUCCESS;
}

AAX_Result DODUDE_GUI::ParameterUpdated(const char* /*identifier*/)
{
    // The instrument's editor follows its parameters itself.
    return AAX_SUCCESS;
}
