// The main window's own views as the dispatcher, the host and the tests
// reach them: each a one-line forward into the part that holds them, grouped
// by that part. GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <optional>
#include <string>
#include <utility>

#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorPresetBuilder.h"
#include "gui/editor/main/EditorPresetCommands.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorTopBar.h"
#include "gui/editor/main/EditorUpdatePass.h"
#include "gui/editor/main/MainPages.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/SongFiles.h"
#include "gui/editor/params/RightClickControls.h"

using namespace VSTGUI;

// --- the pages part (MainPages): pages, tabs and slides, the mixer strips,
// the Songwright area's place, the refresh after a kit change, and the
// controller slots' controls of the page views (EditorPageViews)

bool Mrv2MainEditor::setSecondInputBypass(int32_t strip, float value)
{
    return mainPages->setSecondInputBypass(strip, value);
}

void Mrv2MainEditor::showSongwrightArea(bool show, bool animated)
{
    mainPages->showSongwrightArea(show, animated);
}

bool Mrv2MainEditor::refreshAfterKitChange()
{
    return mainPages->refreshAfterKitChange();
}

void Mrv2MainEditor::refreshControllerSlots()
{
    mainPages->refreshControllerSlots();
}

void Mrv2MainEditor::readControllerValues()
{
    mainPages->readControllerValues();
}

CControl* Mrv2MainEditor::controllerControl(int32_t slot) const
{
    return slot >= 0 && slot < kControllerSlots ? pageViews->controllerControls[size_t(slot)] : nullptr;
}

void Mrv2MainEditor::showPage(int32_t page)
{
    mainPages->showPage(page);
}

void Mrv2MainEditor::hideMixerPage(bool remove)
{
    mainPages->hideMixerPage(remove);
}

void Mrv2MainEditor::showBrowserPage()
{
    mainPages->showBrowserPage();
}

void Mrv2MainEditor::hideBrowserPage()
{
    mainPages->hideBrowserPage();
}

void Mrv2MainEditor::hideSearchPage()
{
    mainPages->hideSearchPage();
}

void Mrv2MainEditor::hideDrumsPage()
{
    mainPages->hideDrumsPage();
}

void Mrv2MainEditor::showDrumsUnderTapPanel(bool shown)
{
    mainPages->showDrumsUnderTapPanel(shown);
}

void Mrv2MainEditor::shrinkBrowser()
{
    mainPages->shrinkBrowser();
}

void Mrv2MainEditor::restoreBrowser()
{
    mainPages->restoreBrowser();
}

bool Mrv2MainEditor::isSliding() const
{
    return mainPages->isSliding();
}

void Mrv2MainEditor::showUserMidiPanelHidden(bool hidden)
{
    mainPages->showUserMidiPanelHidden(hidden);
}

void Mrv2MainEditor::placeUserMidiPanel(int32_t x)
{
    mainPages->placeUserMidiPanel(x);
}

void Mrv2MainEditor::setAllChannelOutputs(int32_t output)
{
    mainPages->setAllChannelOutputs(output);
}


// --- the view builder (MainViewBuilder) and the top bar's views it built
// (EditorTopBar)

void Mrv2MainEditor::updateLibraryLabel()
{
    viewBuilder->updateLibraryLabel();
}

void Mrv2MainEditor::setMidiOutputHint(bool active)
{
    viewBuilder->setMidiOutputHint(active);
}

void Mrv2MainEditor::buildViews()
{
    viewBuilder->buildViews();
}

std::string Mrv2MainEditor::soundLibraryFolder() const
{
    return viewBuilder->soundLibraryFolder();
}

std::string Mrv2MainEditor::requirementTitle(const std::optional<std::string>& required)
{
    return MainViewBuilder::requirementTitle(required);
}

void Mrv2MainEditor::buildScrollbarDrawers()
{
    viewBuilder->buildScrollbarDrawers();
}

void Mrv2MainEditor::releaseRegisteredSubmenus()
{
    viewBuilder->releaseRegisteredSubmenus();
}

void Mrv2MainEditor::updatePlayAnimation()
{
    viewBuilder->updatePlayAnimation();
}

void Mrv2MainEditor::showPresetChangedIcon(bool changed)
{
    viewBuilder->showPresetChangedIcon(changed);
}

CControl* Mrv2MainEditor::getTransportButton(int32_t tag) const
{
    return viewBuilder->getTransportButton(tag);
}

CIdMenu* Mrv2MainEditor::getMainMenu() const
{
    return topBar->mainMenu;
}

CIdMenu* Mrv2MainEditor::getLibraryPresetMenu() const
{
    return topBar->libraryPresetMenu;
}

CIdMenu* Mrv2MainEditor::getKitPresetMenu() const
{
    return topBar->kitPresetMenu;
}

CIdMenu* Mrv2MainEditor::getUserPresetMenu() const
{
    return topBar->userPresetMenu;
}

VSTGUI::COptionMenu* Mrv2MainEditor::getAboutLibrariesMenu() const
{
    return topBar->aboutLibrariesMenu;
}

VSTGUI::CVuMeter* Mrv2MainEditor::getLoadingMeter() const
{
    return topBar->loadingMeter;
}

VSTGUI::CAnimKnob* Mrv2MainEditor::getLoadingFade() const
{
    return topBar->loadingFade;
}

VSTGUI::CAnimKnob* Mrv2MainEditor::getPlayAnimation() const
{
    return topBar->playAnimation;
}

VSTGUI::CView* Mrv2MainEditor::getPresetChangedSign() const
{
    return topBar->presetChangedSign;
}

VSTGUI::CView* Mrv2MainEditor::getMemoryIcon() const
{
    return topBar->memoryIcon;
}

VSTGUI::CHorizontalSlider* Mrv2MainEditor::getVolumeSlider() const
{
    return topBar->volumeSlider;
}

const Label* Mrv2MainEditor::getLibraryLabel() const
{
    return topBar->presetLabel;
}


// --- the preset commands part (EditorPresetCommands): the mixer page, the
// library, user and kit presets, the hi-hat controls and the MIDI learn
// presets

std::optional<int32_t> Mrv2MainEditor::neighbourProgram(int32_t current, int32_t direction, int32_t count,
                                                        const std::function<std::optional<std::string>(int32_t)>& nameOf)
{
    return EditorPresetCommands::neighbourProgram(current, direction, count, nameOf);
}

int32_t Mrv2MainEditor::hiHatAuditionVelocity(float sliderValue)
{
    return EditorPresetCommands::hiHatAuditionVelocity(sliderValue);
}

void Mrv2MainEditor::refreshMixerView()
{
    presetCommands->refreshMixerView();
}

void Mrv2MainEditor::setAudiencePerspective(bool audience)
{
    presetCommands->setAudiencePerspective(audience);
}

void Mrv2MainEditor::applyRelativeVolume(int32_t strip)
{
    presetCommands->applyRelativeVolume(strip);
}

void Mrv2MainEditor::stripOutputChosen(int32_t strip, int32_t id)
{
    presetCommands->stripOutputChosen(strip, id);
}

void Mrv2MainEditor::userPresetRequested(int32_t index)
{
    presetCommands->userPresetRequested(index);
}

void Mrv2MainEditor::userPresetListChanged()
{
    presetCommands->userPresetListChanged();
}

bool Mrv2MainEditor::saveUserPreset(const std::string& name)
{
    return presetCommands->saveUserPreset(name);
}

void Mrv2MainEditor::libraryPresetChosen(int32_t program)
{
    presetCommands->libraryPresetChosen(program);
}

void Mrv2MainEditor::stepPreset(int32_t direction)
{
    presetCommands->stepPreset(direction);
}

void Mrv2MainEditor::memoryPageAnswered()
{
    presetCommands->memoryPageAnswered();
}

void Mrv2MainEditor::kitPresetApplied()
{
    presetCommands->kitPresetApplied();
}

bool Mrv2MainEditor::saveKitLayout()
{
    return presetCommands->saveKitLayout();
}

void Mrv2MainEditor::hiHatButtonChosen(bool open)
{
    presetCommands->hiHatButtonChosen(open);
}

void Mrv2MainEditor::percussionSwitched(int32_t index, float value)
{
    presetCommands->percussionSwitched(index, value);
}

void Mrv2MainEditor::hiHatSliderMoved(int32_t piece, int32_t articulation, float value)
{
    presetCommands->hiHatSliderMoved(piece, articulation, value);
}

void Mrv2MainEditor::hiHatNotePlayed(int32_t piece)
{
    presetCommands->notePlayed(piece);
}

bool Mrv2MainEditor::isHiHatAuditionPending() const
{
    return presetCommands->hiHatAuditioned;
}

int32_t Mrv2MainEditor::getSelectedPiece() const
{
    return presetCommands->selectedPiece;
}

void Mrv2MainEditor::learnPresetChosen(CControl* control)
{
    presetCommands->learnPresetChosen(control);
}


// --- the preset builder panel (EditorPresetBuilder), only with "Conveniences"

void Mrv2MainEditor::buildPresetBuilder()
{
    presetBuilder->buildPresetBuilder();
}

void Mrv2MainEditor::togglePresetBuilder()
{
    presetBuilder->togglePresetBuilder();
}

void Mrv2MainEditor::refreshPresetBuilder()
{
    presetBuilder->refreshPresetBuilder();
}

void Mrv2MainEditor::forgetPresetBuilder()
{
    presetBuilder->forgetPresetBuilder();
}

CIdMenu* Mrv2MainEditor::getMixPresetMenu() const
{
    return presetBuilder->getMixPresetMenu();
}

bool Mrv2MainEditor::stepMixPreset(int32_t direction)
{
    return presetBuilder->stepMixPreset(direction);
}


// --- the saved state part (EditorSavedState): the editor's block of the
// instrument's saved state

void Mrv2MainEditor::writeStateBlock(TextStream& out, int32_t a, int32_t b, int32_t c)
{
    savedState->writeStateBlock(out, a, b, c);
}

int Mrv2MainEditor::readStateBlock(ReaderContext& ctx, int32_t a, int32_t b, int32_t c)
{
    return savedState->readStateBlock(ctx, a, b, c);
}

void Mrv2MainEditor::applyPendingState()
{
    savedState->applyPendingState();
}


// --- the update pass (EditorUpdatePass): the open window's periodic update

void Mrv2MainEditor::periodicUpdate()
{
    updatePass->periodicUpdate();
}

std::string Mrv2MainEditor::refusedLibrariesText(const std::vector<LibraryRefusal>& refused)
{
    return EditorUpdatePass::refusedLibrariesText(refused);
}

std::string Mrv2MainEditor::scanLine(const std::string& text)
{
    return EditorUpdatePass::scanLine(text);
}

float Mrv2MainEditor::layerFraction(int32_t layers, int32_t layer)
{
    return EditorUpdatePass::layerFraction(layers, layer);
}

bool Mrv2MainEditor::isAudioInactiveShown() const
{
    return updatePass->isAudioInactiveShown();
}

bool Mrv2MainEditor::isUserHoldingView() const
{
    return updatePass->isUserHoldingView();
}

DialogEditorCalls* Mrv2MainEditor::notices()
{
    return updatePass->notices();
}


// --- the song files part (SongFiles): projects, Standard MIDI Files and WAVE
// exports of the song

bool Mrv2MainEditor::writeSongMidi(const std::string& path, bool selectedOnly, bool addToDatabase)
{
    return songFiles->writeSongMidi(path, selectedOnly, addToDatabase);
}

void Mrv2MainEditor::exportSongAsWave(int32_t bits)
{
    songFiles->exportSongAsWave(bits);
}

void Mrv2MainEditor::restoreExportRouting()
{
    songFiles->restoreExportRouting();
}

void Mrv2MainEditor::openProject()
{
    songFiles->openProject();
}

std::string Mrv2MainEditor::lastProjectFolder()
{
    return SongFiles::lastProjectFolder();
}

void Mrv2MainEditor::setLastProjectFolder(std::string folder)
{
    SongFiles::setLastProjectFolder(std::move(folder));
}
