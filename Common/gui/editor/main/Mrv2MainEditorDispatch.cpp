// The main window's command dispatcher: every control of the window reports
// here with its tag split into command, index, sub and top, and the route
// table hands the report to its part's handler. Controls bound to editor
// parameters change their parameter (or, on a right click, open the
// MIDI-learn menu for it).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"

#include <cstdio>
#include <memory>

#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/EditorCommandRoutes.h"
#include "platform/vstgui/view/CControl.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/params/KnobActions.h"
#include "foundation/Log.h"
#include "plugin/MLParameterBase.h"
#include "plugin/ParamAction.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/widgets/ValueEdits.h"

using namespace VSTGUI;

namespace {

// The control a right click fell on: a slider reports through the value
// field linked to it (the fader and pans of a mixer strip), so the menu
// belongs where the slider was clicked, not on the field.
CControl* rightClickedView(CControl* control)
{
    auto* field = dynamic_cast<CValEdit*>(control);
    CControl* linked = field ? field->linkedSlider() : nullptr;
    CRCControl* linkedState = linked ? rightClickOf(linked) : nullptr;
    return linkedState && linkedState->rightClick ? linked : control;
}

// Where a right click fell, in frame coordinates.
CPoint clickPoint(CControl* control, const CRCControl& rightClick)
{
    const CRect& size = control->getViewSize();
    CPoint where(size.left + rightClick.clickX, size.top + rightClick.clickY);
    return control->localToFrame(where);   // from the space the control's size is in
}

}  // namespace

void Mrv2MainEditor::valueChanged(CControl* control, int32_t command, int32_t index, int32_t sub,
                                  int32_t /*top*/)
{
    if (!control)
        return;
    if (const CommandRoute* route = commandRouteOf(command))
        (this->*route->handler)(control, command, index, sub, control->getValue());
}

void Mrv2MainEditor::parameterCommand(CControl* control, int32_t command, int32_t index, int32_t /*sub*/,
                                      float value)
{
    CRCControl* rightClickState = rightClickOf(control);
    const bool rightClick = rightClickState && rightClickState->rightClick;

    MLParameterBase* parameter = nullptr;
    auto learnMenu = [&](CControl* target, const ParamAction* action) {
        CRCControl* state = rightClickOf(target);
        const CPoint where = clickPoint(target, state ? *state : *rightClickState);
        std::unique_ptr<ParamAction> owned =
            action ? action->clone() : std::make_unique<ParamAction>(ParamIndex {0, 0, 0, 0});
        showLearnMenu(target, ActionBinding(std::move(owned), parameter, command, 0), where);
    };
    auto setPosition = [&](float position, const ParamIndex& at) {
        if (parameter)
            parameter->setNormalized(position, at, 1);
    };

    switch (command) {
    case kParamMixVol: {   // channel volume, every linked strip moving by the same amount
        if (!(parameter = findParameter(command)))
            return;
        MicRelPAction action(nullptr, ParamIndex {index, 0, 0, 0});
        action.selection =
            pageViews->mixerView ? pageViews->mixerView->linkedStripsByPosition(index) : SelectionWords{};
        if (!pageViews->mixerView)
            selectionAdd(action.selection, index);
        if (rightClick) {
            learnMenu(rightClickedView(control), &action);
            return;
        }
        action.apply(*parameter, value, 1);
        return;
    }
    case kParamMixSolo:
    case kParamMixMute:
    case kParamMixPhase: {   // solo, mute, phase
        if (!(parameter = findParameter(command)))
            return;
        MicPAction action(nullptr, ParamIndex {index, 0, 0, 0});
        if (value == kAllSoloOff) {
            // Even a right click that reports the middle value clears every channel.
            action.selection.fill(~0u);
            action.apply(*parameter, 0.f, 1);
            return;
        }
        action.selection =
            pageViews->mixerView ? pageViews->mixerView->linkedStripsByPosition(index) : SelectionWords{};
        if (!pageViews->mixerView)
            selectionAdd(action.selection, index);
        if (rightClick) {
            learnMenu(control, &action);
            return;
        }
        action.apply(*parameter, value, 1);
        return;
    }
    case kParamFade: {   // fade of the channel a strip shows
        if (!(parameter = findParameter(command)))
            return;
        const int32_t channel = pageViews->mixerView ? pageViews->mixerView->channelOfStrip(index) : index;
        if (channel < 0)
            return;
        MicPAction action(nullptr, ParamIndex {channel, 0, 0, 0});
        action.selection = pageViews->mixerView ? pageViews->mixerView->linkedStripsByChannel(index) : SelectionWords{};
        if (!pageViews->mixerView)
            selectionAdd(action.selection, channel);
        if (rightClick) {
            learnMenu(control, &action);
            return;
        }
        action.apply(*parameter, value, 1);
        return;
    }
    case kParamMixPan:
    case kParamMixPanRight: {   // pans, only while the mixer page exists
        if (!pageViews->mixerView || !(parameter = findParameter(command)))
            return;
        ParamAction action(ParamIndex {index, 0, 0, 0});
        if (rightClick) {
            learnMenu(rightClickedView(control), &action);
            return;
        }
        setPosition(value, action.index());
        return;
    }
    case kParamRelay: {   // the host slots' relay knobs
        if (!(parameter = findParameter(command)))
            return;
        ParamAction action(ParamIndex {index, 0, 0, 0});
        if (rightClick) {
            learnMenu(control, &action);
            return;
        }
        setPosition(value, action.index());
        char text[64] {};
        parameter->getText(text, action.index());
        showTooltipAtView(control, text, nullptr);
        return;
    }
    case kTagPlay:
    case kTagStop:   // on the press only
    case kTagRecord:
    case kTagLoop: {
        if (command == kTagStop && value == 0.f)
            return;
        if (!(parameter = findParameter(command)))
            return;
        ParamAction action(ParamIndex {0, 0, 0, 0});
        if (rightClick) {
            learnMenu(control, &action);
            return;
        }
        setPosition(command == kTagLoop ? value : 1.f, action.index());
        return;
    }
    case kTagMasterVolume: {
        if (!(parameter = findParameter(command)))
            return;
        if (rightClick) {
            learnMenu(control, nullptr);
            return;
        }
        const ParamIndex at {0, 0, 0, 0};
        setPosition(value, at);
        char text[64] {};
        parameter->getText(text, at);
        const std::string tip = std::string(text) + " dB";
        showTooltipAtView(control, tip.c_str(), nullptr);
        return;
    }
    default: break;
    }
}

void Mrv2MainEditor::routeMixerKitPresets(CControl* control, int32_t command, int32_t index, int32_t sub, float)
{
    mixerKitPresetCommand(control, command, index, sub);
}

void Mrv2MainEditor::routeTransport(CControl* control, int32_t command, int32_t, int32_t, float value)
{
    transportCommand(control, command, value);
}

void Mrv2MainEditor::routeSongBlocks(CControl* control, int32_t command, int32_t, int32_t, float)
{
    blockEdits->command(control, command);
}

void Mrv2MainEditor::routeKnockseek(CControl* control, int32_t command, int32_t, int32_t, float value)
{
    knockseekCommand(control, command, value);
}

void Mrv2MainEditor::routeMainMenu(CControl* control, int32_t command, int32_t index, int32_t, float value)
{
    if (!mainMenuCommand(control, command, index, value) && !settingsCommand(control, command))
        browserMenuCommand(control, command, value);
}

void Mrv2MainEditor::routeBrowser(CControl* control, int32_t command, int32_t, int32_t, float value)
{
    if (command == kTagRunQuery && value > 0.f) {
        runCustomQuery();
        return;
    }
    if ((command == kTagMountsOpenSettings || command == kTagMountsNotNow) && value == 0.f) {
        answerMountsQuestion(command == kTagMountsOpenSettings);
        return;
    }
    if (!databaseCommand(control, command))
        browserCommand(control, command, value);
}

// The tail of an action whose button popped up a menu.
void Mrv2MainEditor::resetReportingControl(CControl* control)
{
    if (!control)
        return;
    control->setValue(0.f);
    control->invalid();
}
