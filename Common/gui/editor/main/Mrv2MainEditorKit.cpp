// The editor in step with the instrument's kit: the refresh after a kit or
// library change, the library label and the project open command.
#include "Mrv2MainEditor.h"
#include "KitPieces.h"

#include <filesystem>
#include <mutex>

#include "CMixPresetMenu.h"
#include "CView.h"
#include "KitNoteListener.h"
#include "Label.h"
#include "Log.h"
#include "VstFileType.h"
#include "Zod2Idiz.h"

using namespace VSTGUI;

namespace {

// The folder of the last opened project: one for every editor of the process.
std::mutex gProjectFolderLock;
std::string gProjectFolder;

}  // namespace

std::string Mrv2MainEditor::lastProjectFolder()
{
    std::lock_guard<std::mutex> hold(gProjectFolderLock);
    return gProjectFolder;
}

void Mrv2MainEditor::setLastProjectFolder(std::string folder)
{
    std::lock_guard<std::mutex> hold(gProjectFolderLock);
    gProjectFolder = std::move(folder);
}

void Mrv2MainEditor::updateLibraryLabel()
{
    if (!presetLabel)
        return;
    std::string text = kNoLibraryText;
    if (instrument) {
        const int32_t user = instrument->userPresetHolder().presets.selected;
        if (instrument->inUserPresetMode() && user >= 0 && user < instrument->userPresetHolder().presets.size())
            text = instrument->userPresetHolder().presets.at(user)->name;
        else if (instrument->currentLibrary >= 0)
            text = instrument->libraryDisplayName(instrument->currentLibrary);
    }
    presetLabel->setText(text.c_str());
    presetLabel->invalid();
}

bool Mrv2MainEditor::refreshAfterKitChange()
{
    // The changer threads read the kit's tables: none may run while it changes.
    stopChangerThreads();
    if (!instrument) {
        updateLibraryLabel();
        return false;
    }
    if (!instrument->presetLoading) {
        if (auto* kits = dynamic_cast<CMixPresetMenuBase*>(kitPresetMenu)) {
            instrument->kitPresets.presets.selected = -1;
            kits->selectCurrent();
        }
    }
    // The views below read the kit the audio thread plays: they change only
    // while it stays outside its block.
    const bool nested = instrument->presetLoading != 0;
    (nested ? instrument->presetLoadingNested : instrument->presetLoading) = 1;
    const bool away = instrument->waitForAudioBlock();
    if (away) {
        const int32_t page = currentPage;
        if (mixerView)
            refreshMixerView();
        currentPage = page;
    } else {
        logError("The kit display was not refreshed: the audio thread did not leave its block\n");
    }
    (nested ? instrument->presetLoadingNested : instrument->presetLoading) = 0;
    if (away) {
        refreshKitDisplay();
        pieces->checkKitPieces();
    }
    if (getFrame())
        getFrame()->invalid();
    updateLibraryLabel();
    return away;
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
    constexpr int32_t kMidiOutSilent = 2;   // the instrument's MIDI-out state that sends nothing
    setMidiOutputEnabled(active && instrument && instrument->getMidiOutState() != kMidiOutSilent);
}
