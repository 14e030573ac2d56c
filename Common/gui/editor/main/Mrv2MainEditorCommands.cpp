// The editor's commands of the mixer page, the library and user preset
// menus, the kit presets and the sound library, the kit pieces and the
// hi-hat controls. Changes that the audio thread reads go through the
// mixer's route hand-over or under the instrument's front lock.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"

#include <algorithm>

#include "gui/editor/main/EditorTopBar.h"
#include "mixer/AuxChannel.h"
#include "gui/widgets/Buttons.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "plugin/Gorvik.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/KitPieces.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/widgets/SmallControls.h"
#include "foundation/Log.h"
#include "gui/editor/popups/MidiEditPopUp.h"
#include "mixer/Mixer.h"
#include "midi/MvMidiPlayer.h"
#include "midi/SongMidiTrack.h"
#include "gui/widgets/ValueEdits.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// Menu 38's ids beyond the output indexes.
constexpr int32_t kStereoId = 100;         // "Stereo": every channel to the main output
constexpr int32_t kAllMainOutput = -2;     // setAllChannelOutputs: main output
constexpr int32_t kRestoreRouting = -3;    // setAllChannelOutputs: the saved routing

}  // namespace

bool Mrv2MainEditor::sameProgramCategory(std::string_view current, std::string_view other)
{
    const size_t slash = current.find('/');
    if (slash == std::string_view::npos)
        return current == other;
    return other.substr(0, slash + 1) == current.substr(0, slash + 1);
}

std::optional<int32_t> Mrv2MainEditor::neighbourProgram(int32_t current, int32_t direction, int32_t count,
                                                        const std::function<std::optional<std::string>(int32_t)>& nameOf)
{
    const int32_t next = current + direction;
    if (next < 1 || next >= count)
        return std::nullopt;   // program 0 is the marker, never a preset
    const std::optional<std::string> here = nameOf(current);
    const std::optional<std::string> there = nameOf(next);
    if (!here || !there || !sameProgramCategory(*here, *there))
        return std::nullopt;
    return next;
}

int32_t Mrv2MainEditor::hiHatAuditionVelocity(float sliderValue)
{
    const float open = std::clamp(sliderValue, 0.0f, 1.0f);
    return int32_t((1.0f - open) * 127.0f);   // truncated, as the instrument's velocities are
}

bool Mrv2MainEditor::mixerKitPresetCommand(CControl* control, int32_t command, int32_t index, int32_t sub)
{
    const float value = control ? control->getValue() : 0.0f;
    const bool released = value == 0.0f;
    switch (command) {
    case kTagMixPresetChanged:
    case kTagCombinedPresetChanged:
        // The mix or combined preset menu changed the mix.
        refreshMixerView();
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
        stripOutputChosen(index, control ? static_cast<CIdMenu*>(control)->getCurrentId() : CIdMenu::kNoId);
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
        if (instrument)
            instrument->captureKitText(presetCommands->kitSnapshot);
        return true;
    case kTagLibraryPresets:
        // The library's presets lie in sub-menus of the menu: the one that
        // reports holds the choice.
        if (auto* menu = dynamic_cast<CIdMenu*>(control))
            libraryPresetChosen(menu->getCurrentId());
        return true;
    case kTagPreviousPreset:
    case kTagNextPreset:
        if (released)
            stepPreset(command == kTagPreviousPreset ? -1 : 1);
        return true;
    case kTagSoundLibraryMenu:
        if (index == 0) {
            presetCommands->chosenLibrary = control ? static_cast<CIdMenu*>(control)->getCurrentId() : -1;
        } else {
            if (control)
                control->setTag(kTagSoundLibraryMenu);
            if (instrument && presetCommands->chosenLibrary >= 0
                && presetCommands->chosenLibrary != instrument->currentLibrary)
                reloadSoundLibrary(presetCommands->chosenLibrary);
            presetCommands->chosenLibrary = -1;
        }
        return true;
    case kTagReloadLibrary:
        if (released && instrument) {
            if (MvMidiPlayer* player = instrument->previewPlayer())
                player->SetMidiLoop(nullptr);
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
            updateState->memoryPageRequested = true;
        return true;
    case kTagPieceProperties:
    case KitPieces::kTagPiece: {
        // The properties button asks for the piece's properties; the hit pad
        // over a piece passes on the buttons of its click.
        const auto* hitPad = dynamic_cast<const CHitPad*>(control);
        const int32_t buttons = command == KitPieces::kTagPiece && hitPad ? hitPad->getLastButtons() : KitPieces::kRightButton;
        pieces->onKitPieceClicked(index, sub, buttons, pieces->getPieceView(index), false, -1);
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
        return false;
    }
}

// --- mixer -----------------------------------------------------------------------------------------

void Mrv2MainEditor::refreshMixerView()
{
    if (pageViews->mixerView)
        pageViews->mixerView->refreshStrips();
}

void Mrv2MainEditor::setAudiencePerspective(bool audience)
{
    if (!instrument)
        return;
    // The audio thread swaps the channels by this flag block by block.
    if (instrument->lockFront())
        instrument->reverseStereo = audience ? 1 : 0;
    else
        logError("The perspective was not changed: the audio thread did not leave its block\n");
    instrument->unlockFront();
    refreshMixerView();
}

void Mrv2MainEditor::applyRelativeVolume(int32_t strip)
{
    if (!pageViews->mixerView || !instrument || strip < 0 || strip >= pageViews->mixerView->stripCount())
        return;
    const MixerStrip& s = pageViews->mixerView->strips()[size_t(strip)];
    if (!s.firstChannel || !s.secondChannel || !s.relativeVolumeEdit)
        return;
    // The fader gains are read by the audio thread block by block: changed
    // only while it stays out of the mixer.
    if (instrument->lockFront())
        s.secondChannel->volume = s.firstChannel->volume * s.relativeVolumeEdit->getValue();
    else
        logError("The pair gain was not changed: the audio thread did not leave its block\n");
    instrument->unlockFront();
}

void Mrv2MainEditor::stripOutputChosen(int32_t strip, int32_t id)
{
    if (!pageViews->mixerView || strip < 0 || strip >= pageViews->mixerView->stripCount() || id < 0)
        return;
    if (id == kStereoId) {
        setAllChannelOutputs(kAllMainOutput);
    } else if (id > kStereoId) {
        setAllChannelOutputs(kRestoreRouting);
    } else {
        // The page routes through the mixer's hand-over: the audio thread
        // takes the new routes at its next block.
        const std::vector<MixerStrip>& strips = pageViews->mixerView->strips();
        const auto selected = [&](int32_t i) {
            const CMixerChannelLabel* name = strips[size_t(i)].nameButton;
            return name && name->getValue() != 0.0f;
        };
        const bool group = selected(strip);
        for (int32_t i = 0; i < int32_t(strips.size()); ++i)
            if (group ? selected(i) : i == strip)
                pageViews->mixerView->routeStripToOutput(i, id);
    }
    if (instrument)
        instrument->updateMultiOutLevels();
}

// --- library and user presets -------------------------------------------------------------------------

void Mrv2MainEditor::markPresetChange()
{
    presetCommands->presetChangeTime = currentTicks();
    setPresetChanged(false);
}

void Mrv2MainEditor::userPresetRequested(int32_t index)
{
    if (!instrument)
        return;
    instrument->setUserPresetMode(true);
    // The next idle shows the preset's mix and name, as after the
    // instrument's own notice of a user preset.
    if (instrument->loadUserPreset(index))
        presetCommands->userPresetsChanged = 1;
    markPresetChange();
}

void Mrv2MainEditor::userPresetListChanged()
{
    if (!instrument)
        return;
    const int32_t current = instrument->userPresetHolder().presets.selected;
    if (current < 0) {
        if (topBar->libraryPresetMenu) {
            topBar->libraryPresetMenu->checkSubMenuEntry(topBar->userPresetMenu, false);
            topBar->libraryPresetMenu->setCurrentById(instrument->getProgram());
        }
    } else {
        if (topBar->libraryPresetMenu)
            topBar->libraryPresetMenu->checkSubMenuEntry(topBar->userPresetMenu, true);
        if (auto* menu = dynamic_cast<CMixPresetMenuBase*>(topBar->userPresetMenu))
            menu->selectCurrent();
        if (topBar->libraryPresetMenu)
            topBar->libraryPresetMenu->setDisplayText(instrument->userPresetHolder().presets.at(current)->name.c_str());
        instrument->markUserPresetReference();
        refreshMixerView();
    }
    updateLibraryLabel();
}

bool Mrv2MainEditor::saveUserPreset(const std::string& name)
{
    if (!instrument)
        return false;
    InstrumentPresetHolder& holder = instrument->userPresetHolder();
    const int index = holder.storeAs(name);
    if (index < 0) {
        logError("The user preset '%s' was not saved\n", name.c_str());
        return false;
    }
    holder.presets.selected = index;
    // The saved state is the new reference: the mix counts as unchanged.
    instrument->markUserPresetReference();
    if (auto* menu = dynamic_cast<CMixPresetMenuBase*>(topBar->userPresetMenu))
        menu->buildEntries(std::nullopt);
    userPresetListChanged();
    return true;
}

void Mrv2MainEditor::libraryPresetChosen(int32_t program)
{
    if (!instrument || program < 0)
        return;
    instrument->setUserPresetMode(false);
    instrument->userPresetHolder().presets.selected = -1;
    if (auto* menu = dynamic_cast<CMixPresetMenuBase*>(topBar->userPresetMenu))
        menu->selectCurrent();
    instrument->setProgram(program);
    markPresetChange();
    updateLibraryLabel();
}

void Mrv2MainEditor::stepPreset(int32_t direction)
{
    if (instrument && instrument->inUserPresetMode()) {
        const int32_t next = instrument->userPresetHolder().presets.selected + direction;
        if (next >= 0 && next < instrument->userPresetHolder().presets.size() && instrument->loadUserPreset(next))
            presetCommands->userPresetsChanged = 1;
    } else if (instrument) {
        const std::optional<int32_t> next =
            neighbourProgram(instrument->getProgram(), direction, pageViews->libraryPresetCount,
                             [this](int32_t i) { return libraryProgramName(i); });
        if (next) {
            if (topBar->libraryPresetMenu) {
                topBar->libraryPresetMenu->checkOnly(-1);
                topBar->libraryPresetMenu->setCurrentById(*next);
            }
            instrument->setProgram(*next);
        }
    }
    markPresetChange();
    updateLibraryLabel();
}

// --- memory, kit pieces, hi-hat ----------------------------------------------------------------------------

void Mrv2MainEditor::memoryPageAnswered()
{
    if (!instrument || instrument->micSet().overMemoryLimit())
        return;   // the warning stays while the samples are over the limit
    if (topBar->memoryIcon && topBar->memoryIcon->isVisible()) {
        topBar->memoryIcon->invalid();
        topBar->memoryIcon->setVisible(false);
    }
    updateState->memoryIconShown = false;
    instrument->applyKitChange();
}

void Mrv2MainEditor::kitPresetApplied()
{
    if (!instrument)
        return;
    // The menu has loaded the kit preset under the front lock; its samples follow.
    if (!instrument->isKitLoadHeld())
        instrument->applyKitChange();
    instrument->captureKitText(presetCommands->kitSnapshot);
    computeExpectedMemory(true);   // the loading meter's full scale
    const int32_t pieceTotal = pieceCount();
    for (int32_t piece = 0; piece < pieceTotal; ++piece)
        pieces->refreshPadImages(piece);
    for (int32_t piece = 0; piece < pieceTotal; ++piece)
        if (CDrumPad* view = pieces->getPieceView(piece))
            view->fadeOutUnloaded();
}

bool Mrv2MainEditor::saveKitLayout()
{
    // Into the writeable folder: the library's own layout holds lines the
    // dump does not write (signs, velocities, the slider's place).
    const std::string folder = Gorvik::writeablePath();
    if (!kitLayout || folder.empty() || !kitLayout->writeKitLayoutDump(folder)) {
        logError("The kit layout was not saved into %s\n", folder.c_str());
        return false;
    }
    logDebug("Kit layout saved into %s/KitLayout\n", folder.c_str());
    return true;
}

void Mrv2MainEditor::hiHatButtonChosen(bool open)
{
    COnOffButton* openButton = pieces->getOpenHihatButton();
    COnOffButton* closedButton = pieces->getClosedHihatButton();
    if (!openButton || !closedButton)
        return;
    openButton->setValue(open ? 1.f : 0.f);
    closedButton->setValue(open ? 0.f : 1.f);
    openButton->invalid();
    closedButton->invalid();
    if (const CHihatSlider* slider = pieces->getHihatSlider())
        if (CDrumPad* view = pieces->getPieceView(slider->padIndex)) {
            view->setPosition(open ? pieces->getHihatDistribution() : 0.f);
            view->invalid();
        }
}

void Mrv2MainEditor::percussionSwitched(int32_t index, float value)
{
    if (!instrument)
        return;
    if (SongMidiTrack* track = instrument->songTrack.get();
        track && track->undoHistory().lastEntryName() != kPercussionUndoName)
        track->addUndoStep(0, false, kPercussionUndoName);
    const int32_t piece = index + instrument->positionCount();
    presetCommands->selectedPiece = piece;
    // The switched piece alone is selected; the popup works on it.
    CDrumPad* view = pieces->getPieceView(piece);
    if (view)
        pieces->setPieceSelection(view, false);
    startAmountChange(value != 0.0f ? -1.0 : 0.0, piece, false);
    if (view)
        view->setSelected(value == 0.0f);
    MidiEditPopUp* popup = blockEdits->popup();
    if (popup)
        popup->setTarget(piece);
    if (isEditorOpen() && isBuilt()) {
        blockEdits->updateSelectionLabel();
        if (CIdMenu* menu = pieces->getInstrumentMenu())
            menu->setCurrentById(piece);
    }
    if (popup && popup->getSoloButton() && popup->getSoloButton()->getValue() != 0.0f)
        setSoloSelectedInstruments(true);
}

void Mrv2MainEditor::hiHatSliderMoved(int32_t piece, int32_t articulation, float value)
{
    if (!instrument || presetCommands->hiHatAuditioned)
        return;
    Pad* pad = instrument->positionPad(piece, articulation);
    if (!pad)
        return;
    instrument->queuePadAudition(pad, hiHatAuditionVelocity(value));
    instrument->queuePadAudition(pad, 0);
    presetCommands->hiHatAuditionStarted(piece);
}

void Mrv2MainEditor::hiHatNotePlayed(int32_t piece)
{
    presetCommands->notePlayed(piece);
}

bool Mrv2MainEditor::isHiHatAuditionPending() const
{
    return presetCommands->hiHatAuditioned;
}

uint32_t Mrv2MainEditor::getPresetChangeTime() const
{
    return presetCommands->presetChangeTime;
}

int32_t Mrv2MainEditor::getSelectedPiece() const
{
    return presetCommands->selectedPiece;
}

const std::string& Mrv2MainEditor::getKitSnapshot() const
{
    return presetCommands->kitSnapshot;
}
