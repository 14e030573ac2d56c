// The main window's command dispatcher: every control of the window reports
// here with its tag split into command, index, sub and top. Controls bound
// to editor parameters change their parameter (or, on a right click, open
// the MIDI-learn menu for it); every other command goes to its group.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"

#include <cstdio>
#include <memory>

#include "gui/editor/main/BlockEditing.h"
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

// The command groups the dispatcher routes to, by command number.
enum class CommandGroup
{
    kNone,
    kMixerKitPresets,
    kTransport,
    kSongBlocks,
    kBrowser,
    kKnockseek,
    kMainMenu,
};

CommandGroup groupOf(int32_t command)
{
    auto in = [command](std::initializer_list<int32_t> list) {
        for (int32_t n : list)
            if (n == command)
                return true;
        return false;
    };
    auto between = [command](int32_t low, int32_t high) { return command >= low && command <= high; };
    if (between(31, 38) || between(40, 44) || between(67, 69) || between(147, 149) ||
        in({76, 77, 106, 124, 126, 134, 135, 144, 173, 174}))
        return CommandGroup::kMixerKitPresets;
    if (between(90, 92) || in({78, 79, 86, 88, 117, 118, 120, 121, 131, 132, 146, 157, 182}))
        return CommandGroup::kTransport;
    if (between(96, 105) || in({73, 74, 122, 123, 125}))
        return CommandGroup::kSongBlocks;
    if (between(64, 66) || between(80, 85) || between(113, 116) || between(127, 129) || between(162, 165) ||
        between(167, 172) || between(175, 180) || in({47, 61, 62, 89, 110, 111, 152, 153, 156, 158}))
        return CommandGroup::kBrowser;
    if (between(136, 143) || command == 56)
        return CommandGroup::kKnockseek;
    if (between(57, 59) || between(70, 72) || in({45, 46, 75, 145, 151, 154, 181}))
        return CommandGroup::kMainMenu;
    return CommandGroup::kNone;
}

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
    CRCControl* rightClickState = rightClickOf(control);
    const bool rightClick = rightClickState && rightClickState->rightClick;
    const float value = control->getValue();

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
    case 1: {   // channel volume, every linked strip moving by the same amount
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
    case 2:
    case 3:
    case 4: {   // solo, mute, phase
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
    case 5: {   // fade of the channel a strip shows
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
    case 6:
    case 7: {   // pans, only while the mixer page exists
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
    case 29: {   // the host slots' relay knobs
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
    case 51:   // song play
    case 52:   // stop and rewind (on the press only)
    case 55:   // song record
    case 54: {   // loop song track
        if (command == 52 && value == 0.f)
            return;
        if (!(parameter = findParameter(command)))
            return;
        ParamAction action(ParamIndex {0, 0, 0, 0});
        if (rightClick) {
            learnMenu(control, &action);
            return;
        }
        setPosition(command == 54 ? value : 1.f, action.index());
        return;
    }
    case 107: {   // master volume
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

    // Pad, output, bleed, send and effect parameters (8-27) belong to their
    // own views and are never commands here.
    switch (groupOf(command)) {
    case CommandGroup::kMixerKitPresets: mixerKitPresetCommand(control, command, index, sub); break;
    case CommandGroup::kTransport: transportCommand(control, command, value); break;
    case CommandGroup::kMainMenu:
        if (!mainMenuCommand(control, command, index, value) && !settingsCommand(control, command))
            browserMenuCommand(control, command, value);
        break;
    case CommandGroup::kKnockseek: knockseekCommand(control, command, value); break;
    case CommandGroup::kSongBlocks: blockEdits->command(control, command); break;
    case CommandGroup::kBrowser:
        if (command == kTagRunQuery && value > 0.f) {
            runCustomQuery();
            break;
        }
        if ((command == kTagMountsOpenSettings || command == kTagMountsNotNow) && value == 0.f) {
            answerMountsQuestion(command == kTagMountsOpenSettings);
            break;
        }
        if (!databaseCommand(control, command))
            browserCommand(control, command, value);
        break;
    case CommandGroup::kNone: break;
    }
}

// The tail of an action whose button popped up a menu.
void Mrv2MainEditor::resetReportingControl(CControl* control)
{
    if (!control)
        return;
    control->setValue(0.f);
    control->invalid();
}
