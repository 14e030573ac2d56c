// The editor in step with the instrument's kit: the refresh after a kit or
// library change, the library label and the project open command.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/KitPieces.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "gui/editor/presets/CMixPresetMenu.h"
#include "gui/editor/mixer/CMixer.h"
#include "platform/vstgui/view/CView.h"
#include "gui/editor/params/EditorParameters.h"
#include "gui/editor/params/RightClickControls.h"
#include "gui/editor/main/KitNoteListener.h"
#include "gui/widgets/Label.h"
#include "foundation/KnownFolders.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "sampler/Pad.h"
#include "kit/Position.h"
#include "platform/vst2/VstFileType.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// The folder of the last opened project: one for every editor of the process.
std::mutex gProjectFolderLock;
std::string gProjectFolder;

}  // namespace

std::string Mrv2MainEditor::lastProjectFolder()
{
    std::lock_guard<std::mutex> hold(gProjectFolderLock);
    return gProjectFolder.empty() ? userFilesFolder() : gProjectFolder;
}

void Mrv2MainEditor::setLastProjectFolder(std::string folder)
{
    std::lock_guard<std::mutex> hold(gProjectFolderLock);
    gProjectFolder = std::move(folder);
}

void Mrv2MainEditor::updateLibraryLabel()
{
    if (!topBar->presetLabel)
        return;
    std::string text = kNoLibraryText;
    if (instrument) {
        const int32_t user = instrument->userPresetHolder().presets.selected;
        if (instrument->inUserPresetMode() && user >= 0 && user < instrument->userPresetHolder().presets.size())
            text = instrument->userPresetHolder().presets.at(user)->name;
        else if (instrument->currentLibrary >= 0)
            text = instrument->libraryDisplayName(instrument->currentLibrary);
    }
    topBar->presetLabel->setText(text.c_str());
    topBar->presetLabel->invalid();
}

bool Mrv2MainEditor::refreshAfterKitChange()
{
    // The changer threads read the kit's tables: none may run while it changes.
    stopChangerThreads();
    if (!instrument) {
        updateLibraryLabel();
        return false;
    }
    if (!instrument->editorLink().presetLoadInProgress()) {
        if (auto* kits = dynamic_cast<CMixPresetMenuBase*>(topBar->kitPresetMenu)) {
            instrument->kitPresetHolder().presets.selected = -1;
            kits->selectCurrent();
        }
    }
    // The views below read the kit the audio thread plays: they change only
    // while it stays outside its block.
    const bool nested = instrument->editorLink().raisePresetLoading();
    const bool away = instrument->waitForAudioBlock();
    if (away) {
        // The strips follow the new kit's channels; the page shown stays.
        const int32_t page = session->currentPage;
        if (page == kMixerPage) {
            hideMixerPage(true);
            showMixerPage(true);
        } else if (pageViews->mixerView) {
            removeMixerView();
            createMixerView();
            hideMixerPage(false);
        }
        session->currentPage = page;
        refreshPresetBuilder();
        refreshControllerSlots();
        readControllerValues();
    } else {
        logError("The kit display was not refreshed: the audio thread did not leave its block\n");
    }
    instrument->editorLink().lowerPresetLoading(nested);
    if (away) {
        refreshKitDisplay();
        pieces->checkKitPieces();
    }
    if (getFrame())
        getFrame()->invalid();
    updateLibraryLabel();
    return away;
}

bool Mrv2MainEditor::choosePositionDrum(int32_t position, int32_t choice)
{
    // The kit is the instrument's; the editor is the one that switches its drums.
    auto* row = instrument ? const_cast<Position*>(instrument->positionAt(position)) : nullptr;
    if (!row || choice < 0 || choice >= int32_t(row->drums.size())) {
        logError("No drum %d at kit position %d\n", int(choice), int(position));
        return false;
    }
    row->chosenDrum = choice;
    // The audio thread plays the position's pad entries: they change while it waits.
    if (instrument->lockFront())
        row->applyDrumChoice(row->layerLimit);
    else
        logError("The drum was not changed: the audio thread did not leave its block\n");
    instrument->unlockFront();
    const int32_t library = instrument->currentLibrary;
    const bool usable = library >= 0 && library < instrument->libraryCount() &&
                        instrument->libraryUsable(*instrument->libraryAt(library));
    if (!usable || instrument->constructionInProgress())
        return true;
    int32_t marked = 0;
    for (const PadEntry& entry : row->padEntries)
        if (entry.pad)
            marked += entry.pad->enableAllLayers();
    if (marked > 0) {
        if (instrument->running())
            instrument->wake();
        else
            instrument->requestReload();
    }
    return true;
}

CControl* Mrv2MainEditor::controllerControl(int32_t slot) const
{
    return slot >= 0 && slot < kControllerSlots ? pageViews->controllerControls[size_t(slot)] : nullptr;
}

void Mrv2MainEditor::refreshControllerSlots()
{
    if (!instrument)
        return;
    PresetParamUser& bank = instrument->presetKnobs();
    for (int32_t i = 0; i < kControllerSlots; ++i) {
        CRCAnimKnob* knob = pageViews->controllerControls[size_t(i)];
        if (!knob)
            continue;
        Label* label = pageViews->controllerLabels[size_t(i)];
        const bool builderSlot = i >= 10 && i <= 15;
        const bool enabled = bank.isDefined(i) && (!builderSlot || conveniencesOn());
        knob->setVisible(enabled);
        if (label)
            label->setVisible(enabled);
        if (!enabled)
            continue;
        const std::string& name = bank.knob(i).name;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "Control %d: ", int(i + 1));
        // The two piano knobs carry their names alone.
        session->controllerTooltips[size_t(i)] = i < 16 ? prefix + name : name;
        setViewTooltip(knob, session->controllerTooltips[size_t(i)].c_str());
        if (label) {
            label->setText(name.c_str());
            label->invalid();
        }
        knob->invalid();
    }
}

void Mrv2MainEditor::readControllerValues()
{
    if (!instrument)
        return;
    PresetParamUser& bank = instrument->presetKnobs();
    auto* relay = dynamic_cast<EditorParameterBase*>(findParameter(kRelayId));
    for (int32_t i = 0; i < kControllerSlots; ++i) {
        if (conveniencesOn() && relay)
            relay->refresh(MLParameterBase::Index {i, 0, 0, 0});
        CRCAnimKnob* knob = pageViews->controllerControls[size_t(i)];
        if (!knob || (i >= 10 && i <= 15))
            continue;
        knob->setDefaultValue(bank.knob(i).defaultValue);
        knob->setValue(bank.knobValue(i));
        knob->invalid();
    }
}

void Mrv2MainEditor::openProject()
{
    if (isStandaloneHost()) {
        instrument->sendToStandalone("load", nullptr, 0.0f);   // the host runs its own dialog
        return;
    }
    const VstFileType project(kProjectTypeName, "", kProjectExtension, kProjectExtension);
    const std::string start = lastProjectFolder();
    const std::vector<std::string> chosen =
        runFileSelector(kOpenProjectTitle, 0, &project, 1, start.empty() ? nullptr : start.c_str());
    if (chosen.empty() || chosen.front().empty())
        return;
    if (instrument && !instrument->openProject(chosen.front()))
        logError("The project '%s' could not be opened\n", chosen.front().c_str());
    setLastProjectFolder(std::filesystem::path(chosen.front()).parent_path().string());
}

KitNoteListener& Mrv2MainEditor::songBlockListener()
{
    if (!kitListener)
        kitListener = std::make_unique<KitNoteListener>(instrument);
    return *kitListener;
}

void Mrv2MainEditor::setMidiOutputHint(bool active)
{
    // The instrument sends nothing in its MIDI-out state 2, inside the
    // standalone program, or while the online catalogue is searched.
    constexpr int32_t kMidiOutSilent = 2;
    setMidiOutputEnabled(active && instrument && instrument->getMidiOutState() != kMidiOutSilent
                         && !instrument->hostIsStandalone && instrument->isMidiOutAllowed());
}
