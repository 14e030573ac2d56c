/*
 * Carries out the mixer, kit and preset commands of the window by changing the instrument and then
 * bringing the menus, strips and pads in line with it. The presets have two modes: with a user
 * preset its index is in the holder's selected, with a library program selected is -1, and the
 * display methods branch on that value. Loading a user preset only raises userPresetsChanged,
 * while choosing a library program updates the menu and label at once. Commands that need the
 * instrument return early or skip that part when its pointer is null.
 */
#include "gui/editor/main/EditorPresetCommands.h"

#include <algorithm>

#include "foundation/Log.h"
#include "gui/editor/kit/CDrumPad.h"
#include "gui/editor/kit/KitLayout.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/mixer/CMixer.h"
#include "gui/editor/popups/MidiEditPopUp.h"
#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/widgets/SmallControls.h"
#include "gui/widgets/ValueEdits.h"
#include "midi/SongTrack.h"
#include "mixer/AuxChannel.h"
#include "mixer/Mixer.h"
#include "mixer/MixPresets.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "plugin/ProductFolders.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// Menu 38's ids beyond the output indexes.
constexpr int32_t kStereoId = 100;       // "Stereo": every channel to the main output
constexpr int32_t kAllMainOutput = -2;   // setAllChannelOutputs: main output
constexpr int32_t kRestoreRouting = -3;  // setAllChannelOutputs: the saved routing

}  // namespace

EditorPresetCommands::EditorPresetCommands(Window window) : window(std::move(window)) {}

// The compared prefix includes the slash, so "Rock/A" matches "Rock/B" but not "Rocker/B". A
// shorter other is no problem, since substr cuts at its end, and the comparison then fails.
bool EditorPresetCommands::sameProgramCategory(std::string_view current, std::string_view other)
{
    const size_t slash = current.find('/');
    if (slash == std::string_view::npos)
        return current == other;
    return other.substr(0, slash + 1) == current.substr(0, slash + 1);
}

// Steps by direction without wrapping and gives nothing at either end, at a category border or
// when a name is missing. The count is exclusive: with count 5, program 4 has no neighbour at +1,
// and program 1 has none at -1 because 0 is refused.
std::optional<int32_t>
EditorPresetCommands::neighbourProgram(int32_t current, int32_t direction, int32_t count,
                                       const std::function<std::optional<std::string>(int32_t)>& nameOf)
{
    const int32_t next = current + direction;
    if (next < 1 || next >= count)
        return std::nullopt;  // program 0 is the marker, never a preset
    const std::optional<std::string> here = nameOf(current);
    const std::optional<std::string> there = nameOf(next);
    if (!here || !there || !sameProgramCategory(*here, *there))
        return std::nullopt;
    return next;
}

// The scale is inverted: a closed slider (0.0) gives 127, 0.5 gives 63 (63.5 truncated) and fully
// open gives 0. Values outside 0 to 1 are clamped first, so the result stays within 0 to 127.
int32_t EditorPresetCommands::hiHatAuditionVelocity(float sliderValue)
{
    const float open = std::clamp(sliderValue, 0.0f, 1.0f);
    return int32_t((1.0f - open) * 127.0f);  // truncated, as the instrument's velocities are
}

void EditorPresetCommands::refreshMixerView()
{
    if (window.pageViews.mixerView)
        window.pageViews.mixerView->refreshStrips();
}

void EditorPresetCommands::setAudiencePerspective(bool audience)
{
    if (!window.instrument)
        return;
    // The audio thread swaps the channels by this flag block by block.
    if (window.instrument->lockFront())
        window.instrument->reverseStereo = audience ? 1 : 0;
    else
        logError("The perspective was not changed: the audio thread did not leave its block\n");
    window.instrument->unlockFront();
    refreshMixerView();
}

// The edit holds a ratio, not a gain: with the first channel at 0.8 and the edit at 0.5 the second
// channel becomes 0.4. The first channel is the reference and isn't changed. Strips without a pair
// or without the edit are left alone.
void EditorPresetCommands::applyRelativeVolume(int32_t strip)
{
    if (!window.pageViews.mixerView || !window.instrument || strip < 0
        || strip >= window.pageViews.mixerView->stripCount())
        return;
    const MixerStrip& s = window.pageViews.mixerView->strips()[size_t(strip)];
    if (!s.firstChannel || !s.secondChannel || !s.relativeVolumeEdit)
        return;
    // The fader gains are read by the audio thread block by block: changed
    // only while it stays out of the mixer.
    if (window.instrument->lockFront())
        s.secondChannel->volume = s.firstChannel->volume * s.relativeVolumeEdit->getValue();
    else
        logError("The pair gain was not changed: the audio thread did not leave its block\n");
    window.instrument->unlockFront();
}

// The menu id selects one of three actions: 0 to 99 is an output index for this strip or its
// group, 100 sends all channels to the main output, and a greater id restores the saved routing. A
// negative id is ignored.
void EditorPresetCommands::stripOutputChosen(int32_t strip, int32_t id)
{
    if (!window.pageViews.mixerView || strip < 0 || strip >= window.pageViews.mixerView->stripCount() || id < 0)
        return;
    if (id == kStereoId) {
        window.setAllChannelOutputs(kAllMainOutput);
    } else if (id > kStereoId) {
        window.setAllChannelOutputs(kRestoreRouting);
    } else {
        // The page routes through the mixer's hand-over: the audio thread
        // takes the new routes at its next block.
        const std::vector<MixerStrip>& strips = window.pageViews.mixerView->strips();
        const auto selected = [&](int32_t i) {
            const CMixerChannelLabel* name = strips[size_t(i)].nameButton;
            return name && name->getValue() != 0.0f;
        };
        // The strip that was used decides the scope. With strips 1 and 3 selected, a choice on
        // strip 3 routes both, while a choice on strip 2 routes strip 2 alone and leaves the
        // selected ones as they are.
        const bool group = selected(strip);
        for (int32_t i = 0; i < int32_t(strips.size()); ++i)
            if (group ? selected(i) : i == strip)
                window.pageViews.mixerView->routeStripToOutput(i, id);
    }
    // Runs after all three kinds of choice, since each of them can change the routes.
    if (window.instrument)
        window.instrument->updateMultiOutLevels();
}

void EditorPresetCommands::markPresetChange()
{
    presetChangeTime = window.ticks();
    window.showPresetChangedIcon(false);
}

// The mode is switched before the load, and userPresetsChanged is raised only when the load
// succeeds. The time of the change is recorded in both cases.
void EditorPresetCommands::userPresetRequested(int32_t index)
{
    if (!window.instrument)
        return;
    window.instrument->setUserPresetMode(true);
    // The next idle shows the preset's mix and name, as after the
    // instrument's own notice of a user preset.
    if (window.instrument->loadUserPreset(index))
        userPresetsChanged = 1;
    markPresetChange();
}

void EditorPresetCommands::userPresetListChanged()
{
    if (!window.instrument)
        return;
    // A negative index means that no user preset is selected, so the top bar goes back to the
    // current library program.
    const int32_t current = window.instrument->userPresetHolder().presets.selected;
    if (current < 0) {
        MainViewBuilder::selectLibraryProgram(window.topBar, window.instrument->getProgram());
    } else {
        if (auto* menu = dynamic_cast<CMixPresetMenuBase*>(window.topBar.userPresetMenu))
            menu->selectCurrent();
        MainViewBuilder::showUserPresetName(window.topBar,
                                            window.instrument->userPresetHolder().presets.at(current)->name.c_str());
        window.instrument->markUserPresetReference();
        refreshMixerView();
    }
    window.updateLibraryLabel();
}

// An index outside the list passes a null name on, so no entry is read from the list in that case.
void EditorPresetCommands::showUserPresetInMenu()
{
    if (!window.instrument)
        return;
    const MixPresets& users = window.instrument->userPresetHolder().presets;
    const bool chosen = users.selected >= 0 && users.selected < users.size();
    MainViewBuilder::showUserPresetInMenu(window.topBar, window.instrument->getProgram(),
                                          chosen ? users.at(users.selected)->name.c_str() : nullptr);
}

void EditorPresetCommands::showLibraryPresetInMenu()
{
    if (!window.instrument)
        return;
    MainViewBuilder::showLibraryPresetInMenu(window.topBar, window.instrument->getProgram());
}

bool EditorPresetCommands::saveUserPreset(const std::string& name)
{
    if (!window.instrument)
        return false;
    InstrumentPresetHolder& holder = window.instrument->userPresetHolder();
    const int index = holder.storeAs(name);
    if (index < 0) {
        logError("The user preset '%s' was not saved\n", name.c_str());
        return false;
    }
    // Must be set before userPresetListChanged below, which reads it to show the new preset
    // instead of the library program.
    holder.presets.selected = index;
    // The saved state is the new reference: the mix counts as unchanged.
    window.instrument->markUserPresetReference();
    // The entries are rebuilt before userPresetListChanged selects the current one, so the menu
    // already contains the stored preset.
    if (auto* menu = dynamic_cast<CMixPresetMenuBase*>(window.topBar.userPresetMenu))
        menu->buildEntries(std::nullopt);
    userPresetListChanged();
    return true;
}

void EditorPresetCommands::libraryPresetChosen(int32_t program)
{
    if (!window.instrument || program < 0)
        return;
    window.instrument->setUserPresetMode(false);
    // With -1 set first, selectCurrent works on the cleared selection, and a later
    // userPresetListChanged takes its library branch.
    window.instrument->userPresetHolder().presets.selected = -1;
    if (auto* menu = dynamic_cast<CMixPresetMenuBase*>(window.topBar.userPresetMenu))
        menu->selectCurrent();
    window.instrument->setProgram(program);
    markPresetChange();
    window.updateLibraryLabel();
}

// Steps within the mode that is active: through the user presets by index, or through the library
// programs of one category. Neither wraps: with three user presets and index 2 selected, +1 gives
// 3 and is refused. With nothing selected (-1), +1 loads the first one. The change time and the
// label are updated even when no step was possible.
void EditorPresetCommands::stepPreset(int32_t direction)
{
    if (window.instrument && window.instrument->inUserPresetMode()) {
        const int32_t next = window.instrument->userPresetHolder().presets.selected + direction;
        if (next >= 0 && next < window.instrument->userPresetHolder().presets.size()
            && window.instrument->loadUserPreset(next))
            userPresetsChanged = 1;
    } else if (window.instrument) {
        const std::optional<int32_t> next =
            neighbourProgram(window.instrument->getProgram(), direction, window.pageViews.libraryPresetCount,
                             [this](int32_t i) { return window.libraryProgramName(i); });
        if (next) {
            MainViewBuilder::stepLibraryProgram(window.topBar, *next);
            window.instrument->setProgram(*next);
        }
    }
    markPresetChange();
    window.updateLibraryLabel();
}

void EditorPresetCommands::memoryPageAnswered()
{
    // Over the limit nothing below runs, so the kit change stays unapplied together with the
    // warning.
    if (!window.instrument || window.instrument->overMemoryLimit())
        return;  // the warning stays while the samples are over the limit
    if (window.topBar.memoryIcon && window.topBar.memoryIcon->isVisible()) {
        // Marked for repaint while the icon is still visible, then hidden.
        window.topBar.memoryIcon->invalid();
        window.topBar.memoryIcon->setVisible(false);
    }
    window.updateState.memoryIconShown = false;
    window.instrument->applyKitChange();
}

void EditorPresetCommands::kitPresetApplied()
{
    if (!window.instrument)
        return;
    // The menu has loaded the kit preset under the front lock; its samples follow.
    if (!window.instrument->isKitLoadHeld())
        window.instrument->applyKitChange();
    // Taken after the new kit is in place, so a later comparison measures changes from this preset
    // and not from the kit before it.
    window.instrument->captureKitText(kitSnapshot);
    window.computeExpectedMemory();  // the loading meter's full scale
    const int32_t pieceTotal = window.pieceCount();
    // All pad images are refreshed in a first pass, and only then does the second pass start the
    // fades on the pads that have a view.
    for (int32_t piece = 0; piece < pieceTotal; ++piece)
        window.pieces.refreshPadImages(piece);
    for (int32_t piece = 0; piece < pieceTotal; ++piece)
        if (CDrumPad* view = window.pieces.pieceViews().getPieceView(piece))
            view->fadeOutUnloaded();
}

bool EditorPresetCommands::saveKitLayout()
{
    // Into the writeable folder: the library's own layout holds lines the
    // dump does not write (signs, velocities, the slider's place).
    const std::string folder = ProductFolders::writeablePath();
    // The tests run from left to right, so the dump is tried only with a layout and a folder; all
    // three failures end in the same message.
    if (!window.kitLayout || folder.empty() || !window.kitLayout->writeKitLayoutDump(folder)) {
        logError("The kit layout was not saved into %s\n", folder.c_str());
        return false;
    }
    logDebug("Kit layout saved into %s/KitLayout\n", folder.c_str());
    return true;
}

// The two buttons act as one choice: exactly one is set to 1 and the other to 0, and without both
// of them nothing changes. The pad of the slider's piece then follows, to the hi-hat distribution
// for open and to 0 for closed.
void EditorPresetCommands::hiHatButtonChosen(bool open)
{
    COnOffButton* openButton = window.pieces.pieceViews().openHihatButton;
    COnOffButton* closedButton = window.pieces.pieceViews().closedHihatButton;
    if (!openButton || !closedButton)
        return;
    openButton->setValue(open ? 1.f : 0.f);
    closedButton->setValue(open ? 0.f : 1.f);
    openButton->invalid();
    closedButton->invalid();
    if (const CHihatSlider* slider = window.pieces.pieceViews().hihatSlider)
        if (CDrumPad* view = window.pieces.pieceViews().getPieceView(slider->padIndex)) {
            view->setPosition(open ? window.pieces.getHihatDistribution() : 0.f);
            view->invalid();
        }
}

void EditorPresetCommands::percussionSwitched(int32_t index, float value)
{
    if (!window.instrument)
        return;
    // A step is added only when the last entry has another name, so several switches in a row
    // share one undo step and a single undo takes them back together.
    if (SongTrack* track = window.instrument->songArrangement();
        track && track->undoHistory().lastEntryName() != kPercussionUndoName)
        track->addUndoStep(0, false, kPercussionUndoName);
    // The percussion pieces are numbered after the kit positions: with 20 positions, index 2 is
    // piece 22.
    const int32_t piece = index + window.instrument->positionCount();
    selectedPiece = piece;
    // The switched piece alone is selected; the popup works on it.
    CDrumPad* view = window.pieces.pieceViews().getPieceView(piece);
    // The selection is set before the amount change, the popup and the solo call, as these work on
    // the piece selected here.
    if (view)
        window.pieces.setPieceSelection(view, false);
    window.startAmountChange(value != 0.0f ? -1.0 : 0.0, piece);
    if (view)
        view->setSelected(value == 0.0f);
    MidiEditPopUp* popup = window.blockEdits.popup();
    if (popup)
        popup->setTarget(piece);
    if (window.windowShown()) {
        window.blockEdits.updateSelectionLabel();
        window.pieces.showInstrumentEntry(piece);
    }
    // With solo active it is applied again, so that it moves from the earlier selection to the
    // switched piece.
    if (popup && popup->getSoloButton() && popup->getSoloButton()->getValue() != 0.0f)
        window.soloSelectedInstruments();
}

void EditorPresetCommands::hiHatSliderMoved(int32_t piece, int32_t articulation, float value)
{
    // While the slider is dragged it reports many values; after the first audition this flag
    // blocks the rest until notePlayed clears it for the same piece.
    if (!window.instrument || hiHatAuditioned)
        return;
    Pad* pad = window.instrument->positionPad(piece, articulation);
    if (!pad)
        return;
    // The hit is queued first and the velocity 0 for the same pad right after it, so each audition
    // is a complete pair.
    window.instrument->queuePadAudition(pad, hiHatAuditionVelocity(value));
    window.instrument->queuePadAudition(pad, 0);
    hiHatAuditionStarted(piece);
}

// --- the MIDI learn presets -------------------------------------------------------------------------

void EditorPresetCommands::learnPresetChosen(CControl* control)
{
    auto* menu = dynamic_cast<CMixPresetMenuBase*>(control);
    if (!menu || !window.instrument)
        return;
    const int32_t index = menu->getCurrentId();
    // The preset is marked as chosen only after it was applied, so after a failure the menu
    // doesn't show a preset that isn't in effect.
    if (index >= 0 && index < window.instrument->midiLearnPresets.presets.size()
        && window.instrument->midiLearnPresets.applyPreset(index))
        menu->selectPreset(index);
}
