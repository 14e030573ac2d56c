// The main window's command dispatcher: every control of the window reports
// here with its tag split into command, index, sub and top, and the route
// table's group names the part whose handler takes the report. Controls
// bound to editor parameters change their parameter (or, on a right click,
// open the MIDI-learn menu for it).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/main/EditorCommandRoutes.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/params/KnobActions.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"
#include "plugin/MLParameterBase.h"
#include "plugin/ParamAction.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/widgets/ValueEdits.h"
#include "gui/widgets/CHitPad.h"
#include "gui/widgets/MenuChoice.h"
#include "gui/editor/PreviewControl.h"
#include "rhythmsearch/Knockseek.h"
#include "plugin/Zod2Idiz.h"
#include "platform/vst2/VstFileType.h"

using namespace VSTGUI;

namespace {

// The control a right click fell on: a slider reports through the value
// field linked to it (the fader and pans of a mixer strip), so the menu
// belongs where the slider was clicked, not on the field.
CControl* rightClickedView(CControl* control)
{
    // The cast gives null for a control of another class, and the chain below then ends by
    // returning the control itself.
    auto* field = dynamic_cast<CValEdit*>(control);
    CControl* linked = field ? field->linkedSlider() : nullptr;
    CRCControl* linkedState = linked ? rightClickOf(linked) : nullptr;
    // The slider wins only when its own state carries the right click. A right click on the value
    // field itself leaves that flag unset on the slider, and the menu stays with the field.
    return linkedState && linkedState->rightClick ? linked : control;
}

// Where a right click fell, in frame coordinates.
CPoint clickPoint(CControl* control, const CRCControl& rightClick)
{
    // The click is stored relative to the control's corner, so the corner is added first. A
    // control at left 100, top 40 with a click at 12, 5 gives 112, 45, which is then converted to
    // the frame.
    const CRect& size = control->getViewSize();
    CPoint where(size.left + rightClick.clickX, size.top + rightClick.clickY);
    return control->localToFrame(where);   // from the space the control's size is in
}

// The handler of each part of the window, all taking a control's report the same way.
using CommandHandler = void (Mrv2MainEditor::*)(CControl* control, int32_t command, int32_t index, int32_t sub,
                                                float value);

// Turns a route group into a member function pointer, so that valueChanged needs one call for all
// parts. A new group needs a case here, or its commands are dropped.
CommandHandler handlerOf(CommandGroup group)
{
    switch (group) {
    case CommandGroup::kParameter:
        return &Mrv2MainEditor::parameterCommand;
    case CommandGroup::kMixerKitPresets:
        return &Mrv2MainEditor::routeMixerKitPresets;
    case CommandGroup::kTransport:
        return &Mrv2MainEditor::routeTransport;
    case CommandGroup::kSongBlocks:
        return &Mrv2MainEditor::routeSongBlocks;
    case CommandGroup::kBrowser:
        return &Mrv2MainEditor::routeBrowser;
    case CommandGroup::kKnockseek:
        return &Mrv2MainEditor::routeKnockseek;
    case CommandGroup::kMainMenu:
        return &Mrv2MainEditor::routeMainMenu;
    case CommandGroup::kNone:
        break;
    }
    // Null stands for "no handler"; valueChanged tests for it before calling.
    return nullptr;
}

}  // namespace

// Entry point of every report. The control's value is read once here and handed to the handler, so
// a handler taking the value sees it as it was at the report.
void Mrv2MainEditor::valueChanged(CControl* control, int32_t command, int32_t index, int32_t sub,
                                  int32_t /*top*/)
{
    if (!control)
        return;
    // A command without a handler is ignored silently.
    if (const CommandHandler handler = handlerOf(commandGroupOf(command)))
        (this->*handler)(control, command, index, sub, control->getValue());
}

// Each case follows the same order: find the parameter, build the action with the channel it is
// for, then either open the learn menu on a right click or change the parameter. The right click
// has to leave the case before the change, or opening the menu would also move the value.
void Mrv2MainEditor::parameterCommand(CControl* control, int32_t command, int32_t index, int32_t /*sub*/,
                                      float value)
{
    CRCControl* rightClickState = rightClickOf(control);
    const bool rightClick = rightClickState && rightClickState->rightClick;

    // Both lambdas below hold this by reference, so a case must assign it before it calls either
    // of them.
    MLParameterBase* parameter = nullptr;
    // Call this only when rightClick is true: a target without a state of its own falls back on
    // rightClickState, which is dereferenced and is sure to be non-null only then.
    auto learnMenu = [&](CControl* target, const ParamAction* action) {
        CRCControl* state = rightClickOf(target);
        const CPoint where = clickPoint(target, state ? *state : *rightClickState);
        // The cases keep their action on the stack while the binding owns its own, hence the
        // clone. Without an action the binding gets one for index 0, 0, 0, 0.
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
        // The assignment inside the condition is intended: it sets the variable the lambdas use,
        // and a failed lookup ends the command with nothing changed.
        if (!(parameter = findParameter(command)))
            return;
        MicRelPAction action(nullptr, ParamIndex {index, 0, 0, 0});
        // The mixer view knows which strips are linked. Without a view the selection starts empty
        // and the next step adds the strip itself, so index 3 then changes channel 3 alone.
        action.selection =
            pageViews->mixerView ? pageViews->mixerView->linkedStripsByPosition(index) : SelectionWords{};
        if (!pageViews->mixerView)
            selectionAdd(action.selection, index);
        if (rightClick) {
            // The fader reports through its value field, so the menu is opened for the slider if
            // that is where the click fell.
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
        // An exact comparison with a marker value, made before the right-click test. It holds for
        // all three commands of this case, not for solo alone.
        if (value == kAllSoloOff) {
            // Even a right click that reports the middle value clears every channel.
            action.selection.fill(~0u);
            // Sends 0 and not the marker, so that each selected channel is switched off. The links
            // between strips play no part here, as every bit of the selection is set.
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
        // The index counts strips here, and the view translates it to a channel. Without a view
        // the index is taken as the channel.
        const int32_t channel = pageViews->mixerView ? pageViews->mixerView->channelOfStrip(index) : index;
        // A negative channel means that the strip shows none, and it must not get into the
        // parameter index or the selection.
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
        // The view is tested first, so without a mixer page not even the parameter is looked up.
        if (!pageViews->mixerView || !(parameter = findParameter(command)))
            return;
        ParamAction action(ParamIndex {index, 0, 0, 0});
        if (rightClick) {
            learnMenu(rightClickedView(control), &action);
            return;
        }
        // Pans use a plain action without a selection: only the strip's own channel moves, even
        // when strips are linked.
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
        // The position is set before the text is read, so the tooltip shows the new value and not
        // the one before the move.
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
        // Drops the stop button's report of 0 before anything else happens, so one click stops
        // once. The other three commands are not filtered by value.
        if (command == kTagStop && value == 0.f)
            return;
        if (!(parameter = findParameter(command)))
            return;
        ParamAction action(ParamIndex {0, 0, 0, 0});
        if (rightClick) {
            learnMenu(control, &action);
            return;
        }
        // Loop is a switch and passes its value on, so 0 turns it off. Play, stop and record are
        // triggers and send 1 whatever value the control reports.
        setPosition(command == kTagLoop ? value : 1.f, action.index());
        return;
    }
    case kTagMasterVolume: {
        if (!(parameter = findParameter(command)))
            return;
        if (rightClick) {
            // There is one master volume and so no channel to name; the null action makes
            // learnMenu use index 0, 0, 0, 0.
            learnMenu(control, nullptr);
            return;
        }
        const ParamIndex at {0, 0, 0, 0};
        // As with the relay knobs, set first and read the text afterwards, or the tooltip would
        // lag one step behind.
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
    // The three are asked in turn and the first that returns true ends the search. The browser's
    // menus therefore see only commands that neither the main menu nor the settings took, and
    // their own answer is not used.
    if (!mainMenuCommand(control, command, index, value) && !settingsCommand(control, command))
        browserMenuCommand(control, command, value);
}

void Mrv2MainEditor::routeBrowser(CControl* control, int32_t command, int32_t, int32_t, float value)
{
    // The query runs on a value above 0. A report of 0 for the same tag is not swallowed here but
    // goes on to the calls below.
    if (command == kTagRunQuery && value > 0.f) {
        runCustomQuery();
        return;
    }
    // The two answer buttons work the other way round from the query button: they act when the
    // value is back at 0, and a non-zero report goes on below.
    if ((command == kTagMountsOpenSettings || command == kTagMountsNotNow) && value == 0.f) {
        answerMountsQuestion(command == kTagMountsOpenSettings);
        return;
    }
    // The database commands come first; the browser page gets what they decline.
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

// --- the mixer, kit and preset commands (EditorPresetCommands) ------------------------------------

bool Mrv2MainEditor::mixerKitPresetCommand(CControl* control, int32_t command, int32_t index, int32_t sub)
{
    // A null control is allowed here and counts as 0, which the next line reads as a release.
    // Calling without a control therefore triggers the commands that act on release.
    const float value = control ? control->getValue() : 0.0f;
    const bool released = value == 0.0f;
    switch (command) {
    case kTagMixPresetChanged:
    case kTagCombinedPresetChanged:
        // The mix or combined preset menu changed the mix.
        refreshMixerView();
        // Without an instrument the output levels are left out, but the views are still refreshed.
        if (instrument)
            instrument->updateMultiOutLevels();
        refreshPresetBuilder();
        refreshAfterKitChange();
        return true;
    case kTagKitChanged:
        refreshAfterKitChange();
        return true;
    case kTagPreviousMixPreset:
    case kTagNextMixPreset:
        // Acting on the release alone keeps a click, which reports both press and release, from
        // stepping twice. The tag is taken as handled in both cases.
        if (released)
            stepMixPreset(command == kTagPreviousMixPreset ? -1 : 1);
        return true;
    case kTagSecondInputs:
        setSecondInputBypass(index, value);
        return true;
    case kTagKitPresets:
        kitPresetApplied();
        return true;
    case kTagSaveKitLayout:
        // Saves on a non-zero value, unlike the step buttons above, which wait for 0.
        if (value != 0.f)
            saveKitLayout();
        return true;
    case kTagPresetBuilder:
        togglePresetBuilder();
        return true;
    case kTagAudiencePerspective:
        setAudiencePerspective(value != 0.0f);
        return true;
    case kTagRelativeVolume:
        applyRelativeVolume(index);
        return true;
    case kTagStripOutput:
        // When nothing was chosen the strip still gets the call, with kNoMenuId as the id.
        stripOutputChosen(index, chosenMenuId(control).value_or(kNoMenuId));
        return true;
    case kTagUserPresets:
        // The menu has made the chosen preset the holder's current one.
        userPresetRequested(instrument ? instrument->userPresetHolder().presets.selected : -1);
        return true;
    case kTagUserPresetList:
        userPresetListChanged();
        return true;
    case kTagUserPresetSaved:
        if (instrument)
            instrument->markUserPresetReference();
        refreshMixerView();
        return true;
    case kTagKitSnapshot:
        // The text goes straight into the preset commands part's field, which must exist by then.
        if (instrument)
            instrument->captureKitText(presetCommands->kitSnapshot);
        return true;
    case kTagLibraryPresets:
        // The library's presets lie in sub-menus of the menu: the one that
        // reports holds the choice.
        if (const std::optional<int32_t> program = chosenMenuId(control))
            libraryPresetChosen(*program);
        return true;
    case kTagPreviousPreset:
    case kTagNextPreset:
        if (released)
            stepPreset(command == kTagPreviousPreset ? -1 : 1);
        return true;
    // Works in two reports. Index 0 only notes the chosen library; any other index carries the
    // choice out. With library 2 loaded, choosing 4 stores 4, and the second report loads 4.
    // Choosing 2 again loads nothing, as it is the current one already.
    case kTagSoundLibraryMenu:
        if (index == 0) {
            presetCommands->chosenLibrary = chosenMenuId(control).value_or(-1);
        } else {
            // The control gets the bare command back as its tag, so that it no longer carries the
            // index of the confirming report.
            if (control)
                control->setTag(kTagSoundLibraryMenu);
            if (instrument && presetCommands->chosenLibrary >= 0
                && presetCommands->chosenLibrary != instrument->currentLibrary)
                reloadSoundLibrary(presetCommands->chosenLibrary);
            // Forgotten whether or not a library was loaded, so that a repeated second report
            // finds -1 and does nothing.
            presetCommands->chosenLibrary = -1;
        }
        return true;
    case kTagReloadLibrary:
        // Reloads the library that is current already. The order counts: the preview's loop is
        // released and a running recording stopped while the old library is still there, and the
        // instrument goes active only after the reload.
        if (released && instrument) {
            PreviewControl(instrument->previewPlayer()).releaseLoop();
            // A Knockseek recording ends before its library goes.
            if (Knockseek* tapper = tapRecorderOfProvider(); tapper && tapper->isTapping())
                tapper->stopTapping();
            reloadSoundLibrary(instrument->currentLibrary);
            instrument->GoActive();
        }
        return true;
    case kMemoryRetryTag:
        memoryPageAnswered();
        return true;
    case kTagMemoryIcon:
        if (released)
            requestMemoryWarning();
        return true;
    case kTagPieceProperties:
    case KitPieces::kTagPiece: {
        // The properties button asks for the piece's properties; the hit pad
        // over a piece passes on the buttons of its click.
        const auto* hitPad = dynamic_cast<const CHitPad*>(control);
        // Only a hit pad knows which buttons were used. The properties button, or any other kind
        // of control with the piece's tag, is treated as a right click.
        const int32_t buttons =
            command == KitPieces::kTagPiece && hitPad ? hitPad->getLastButtons() : KitPieces::kRightButton;
        pieces->onKitPieceClicked(index, sub, buttons, pieceViews->getPieceView(index), false, -1);
        return true;
    }
    case KitPieces::kTagPercussionSwitch:
        percussionSwitched(index, value);
        return true;
    case KitPieces::kTagHihatSlider:
        hiHatSliderMoved(index, sub, value);
        return true;
    case KitPieces::kTagClosedHihat:
    case KitPieces::kTagOpenHihat:
        hiHatButtonChosen(command == KitPieces::kTagOpenHihat);
        return true;
    default:
        // False tells the caller that the command is not one of these. routeMixerKitPresets
        // ignores the answer, so a command routed there by mistake vanishes.
        return false;
    }
}

// --- the page buttons, the main menu, the libraries' help and the settings menus -------------

bool Mrv2MainEditor::mainMenuCommand(CControl* control, int32_t command, int32_t index, float value)
{
    // True means "taken", even where nothing was done, and stops routeMainMenu from asking the
    // settings and browser menus about the same tag.
    switch (command) {
    case kTagQueryTab:
        if (value > 0.f)
            showPage(kQueryPage);
        return true;
    case kTagMainMenu: {
        const std::optional<int32_t> chosen = chosenMenuId(control);
        // A menu closed without a choice is still this function's business, so it returns true.
        if (!chosen)
            return true;
        const int32_t id = *chosen;
        switch (id) {
        case kMenuLogging:
            if (debugLogOpen())
                closeDebugLog();
            else
                openDebugLog();
            // The log's state is asked again after the switch and not assumed, so the check stays
            // off if the log did not open.
            checkMenuEntryById(control, kMenuLogging, debugLogOpen());
            return true;
        // Like the logging entry, this is a switch whose check must stay visible, so it returns
        // before the shared ending that removes the mark.
        case kMenuShowSoundName:
            pageViews->showSoundName = !pageViews->showSoundName;
            checkMenuEntryById(control, kMenuShowSoundName, pageViews->showSoundName);
            return true;
        case kMenuAbout:
            openAboutPage();
            break;
        case kMenuManual:
            openManual();
            break;
        case kMenuSupport:
            shellOpen(kSupportAddress, nullptr);
            break;
        case kMenuUpdateCheck:
            openUpdateCheck();
            break;
        case kMenuLoadProject:
            requestProjectOpen();
            break;
        case kMenuSaveProject:
            saveProjectAs();
            break;
        case kMenuDefaultProject:
            if (instrument)
                instrument->saveDefaultProject();
            break;
        default:
            return true;  // nothing, not even the check
        }
        // A command leaves no check: neither its own mark nor the check
        // style's mark of the current entry.
        checkMenuEntryById(control, id, false);
        control->setValue(-1.f);
        return true;
    }
    case kTagLibraryAbout:
        if (const std::optional<int32_t> entry = chosenMenuId(control))
            openLibraryHelp(index, *entry);
        return true;
    case kTagVersion:
        openAboutPage();
        return true;
    case kTagManageLibraries:
        requestSettings(1);
        return true;
    case kTagSonarMenu:
        if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
            // The count is tested first, so entry 0 is never asked for in an empty menu; an empty
            // menu writes "0".
            const bool on = menu->getNbEntries() > 0 && menu->isCheckEntry(0);
            registryWrite(5, "ShowOutputDialogOnStartup", on ? "1" : "0");
        }
        return true;
    default:
        // Tags unknown to this menu may be page tabs, whose answer decides whether routeMainMenu
        // goes on searching.
        return pageTabCommand(control, command);
    }
}

// The main menu's "Save Project As": the standalone program saves its own
// project; elsewhere the file dialog writes the whole state to a project file.
void Mrv2MainEditor::saveProjectAs()
{
    if (!instrument)
        return;
    // Has to come before the dialog: the standalone program handles the saving, and no file is
    // chosen here.
    if (isStandaloneHost()) {
        instrument->sendToStandalone("save", nullptr, 0.0f);  // the program saves its own project
        return;
    }
    const VstFileType project(SongFiles::kProjectTypeName, "", SongFiles::kProjectExtension,
                              SongFiles::kProjectExtension);
    const std::string start = lastProjectFolder();
    // An empty start folder is passed as null and not as an empty path. The pointer belongs to
    // start, which lives until the end of the function.
    const std::vector<std::string> chosen =
        runFileSelector(kSaveProjectTitle, 1, &project, 1, start.empty() ? nullptr : start.c_str());
    // No file or an empty name ends the command with neither a project written nor the folder
    // changed.
    if (chosen.empty() || chosen.front().empty())
        return;
    if (!instrument->saveProject(chosen.front()))
        logError("The project '%s' could not be saved\n", chosen.front().c_str());
    // The folder is remembered even when saving failed. Choosing /music/demo/beat stores
    // /music/demo, where the next dialog starts.
    setLastProjectFolder(std::filesystem::path(chosen.front()).parent_path().string());
}

// --- the MIDI learn menu a right click opens ----------------------------------------------------------

void Mrv2MainEditor::showMidiLearnMenu(CControl* control, CViewContainer* view, int32_t tag, const ParamAction* action)
{
    // Opens the learn menu for callers outside parameterCommand. It finds the parameter by tag
    // itself and places the menu without needing a right click.
    if (!control || !frame)
        return;
    CViewContainer* in = view ? view : frame;
    CPoint where(control->getViewSize().left, control->getViewSize().top);
    control->localToFrame(where);
    int width = 0;
    // With a right-click state the menu opens at the click and the width stays 0. Without one it
    // opens at the control's top left corner with a set width.
    if (CRCControl* clicked = rightClickOf(control))
        where.offset(clicked->clickX, clicked->clickY);
    else
        width = kLearnMenuWidth;
    (void)in;
    // The caller keeps its action; the binding gets a clone, or index 0, 0, 0, 0 when none was
    // given.
    std::unique_ptr<ParamAction> owned =
        action ? action->clone() : std::make_unique<ParamAction>(ParamIndex{0, 0, 0, 0});
    showLearnMenu(control, ActionBinding(std::move(owned), findParameter(tag), tag, 0), where, {}, width);
}
