// The main window's view tree: the editor's calls, answered by its view
// builder (MainViewBuilder.h), and what the built views are.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/MainViewBuilder.h"
#include "gui/editor/main/EditorTopBar.h"

#include <cstring>

#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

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

void Mrv2MainEditor::setMidiOutputEnabled(bool on)
{
    viewBuilder->setMidiOutputEnabled(on);
}

void Mrv2MainEditor::releaseRegisteredSubmenus()
{
    viewBuilder->releaseRegisteredSubmenus();
}

void Mrv2MainEditor::updatePlayAnimation()
{
    viewBuilder->updatePlayAnimation();
}

void Mrv2MainEditor::setPresetChanged(bool changed)
{
    viewBuilder->setPresetChanged(changed);
}

CControl* Mrv2MainEditor::getTransportButton(int32_t tag) const
{
    return viewBuilder->getTransportButton(tag);
}

void Mrv2MainEditor::transportChanged(CControl* control, int32_t tag)
{
    viewBuilder->transportChanged(control, tag);
}

std::optional<std::string> Mrv2MainEditor::libraryProgramName(int32_t index)
{
    return instrument ? instrument->programName(index) : std::nullopt;
}

bool Mrv2MainEditor::hostIsSonar() const
{
    return instrument && std::strstr(instrument->hostProductString(), "SONAR") != nullptr;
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
