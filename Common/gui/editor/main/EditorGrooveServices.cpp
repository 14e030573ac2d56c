#include "EditorGrooveServices.h"

#include <cstdio>

#include "CFileSelector.h"
#include "CFrame.h"
#include "EditorProviderBridge.h"
#include "Log.h"
#include "MRV2SettingsView.h"
#include "MidiDrumContainer.h"
#include "Mrv2MainEditor.h"
#include "MvMidiPlayer.h"
#include "SQLMidiDataProvider.h"
#include "Zod2Idiz.h"

using namespace VSTGUI;

EditorGrooveServices::EditorGrooveServices(Mrv2MainEditor& owner, EditorProviderBridge* bridge,
                                           SQLMidiDataProvider* grooveProvider)
    : editor(owner), providerBridge(bridge), provider(grooveProvider)
{
}

void EditorGrooveServices::unavailable(const char* service)
{
    if (reported.insert(service).second)
        logDebug("Groove browser: %s is not available in this window\n", service);
}

// --- the preview -------------------------------------------------------------------------------------------

bool EditorGrooveServices::isConveniencesEnabled()
{
    return editor.conveniencesOn();
}

bool EditorGrooveServices::isOriginalTempoPreview()
{
    return editor.getOrgTempoPreview() != 0;
}

bool EditorGrooveServices::isPreviewModified()
{
    return getPreviewVelocity() != 0 || getTempoFactor() != 1.0 || isOriginalTempoPreview();
}

bool EditorGrooveServices::isPreviewPlaying()
{
    return providerBridge != nullptr && providerBridge->isPreviewRunning();
}

void EditorGrooveServices::startPreview(int flags)
{
    if (providerBridge != nullptr)
        providerBridge->startPreview(1, flags);
}

void EditorGrooveServices::stopPreview()
{
    if (providerBridge != nullptr)
        providerBridge->stopPreview();
}

double EditorGrooveServices::getPreviewPlayPosition()
{
    unavailable("the preview's play position");
    return 0.0;
}

void EditorGrooveServices::setPreviewPlayPosition(double)
{
    unavailable("seeking in the preview");
}

double EditorGrooveServices::getPreviewLoopLength()
{
    const MidiLoop* loop = provider != nullptr ? provider->getPreviewLoop() : nullptr;
    return loop != nullptr ? loop->getRoundedLength() : 0.0;
}

void EditorGrooveServices::dragMove(const CPoint&, CButtonState)
{
    unavailable("dragging grooves out of the result list");
}

void EditorGrooveServices::dragDrop(const CPoint&, CButtonState)
{
    unavailable("dragging grooves out of the result list");
}

void EditorGrooveServices::openUrl(const std::string& address)
{
    if (CFrame* frame = editor.getFrame())
        frame->openUrl(address);
}

PieceVendor* EditorGrooveServices::getPieceVendor()
{
    return providerBridge != nullptr ? providerBridge->getCurrentPieceVendor() : nullptr;
}

std::string EditorGrooveServices::getDataFolder()
{
    return providerBridge != nullptr ? providerBridge->getWriteablePath() : std::string();
}

// --- results ---------------------------------------------------------------------------------------------

std::string EditorGrooveServices::getGrooveKey(int row)
{
    if (provider == nullptr || providerBridge == nullptr)
        return std::string();
    const auto& rows = provider->getResults();
    return row >= 0 && row < static_cast<int>(rows.size()) ? providerBridge->getResultPath(rows[size_t(row)])
                                                           : std::string();
}

std::string EditorGrooveServices::toBrowserPath(const std::string& path)
{
    return editor.browserPath(path);
}

void EditorGrooveServices::showInFileBrowser(const std::vector<std::string>&, const std::string&, bool)
{
    editor.showPage(Mrv2MainEditor::kBrowserPage);
}

void EditorGrooveServices::useWithSongwright(const MidiLoop*, double, const std::vector<std::string>&,
                                             const std::string&, bool)
{
    unavailable("Songwright");
}

void EditorGrooveServices::copyToClipboard(MidiDrumContainer&)
{
    unavailable("the block clipboard");
}

MidiDrumContainer* EditorGrooveServices::getClipboardBlock()
{
    return nullptr;
}

void EditorGrooveServices::addSelectionToUserMidi()
{
    unavailable("adding grooves to User MIDI");
}

void EditorGrooveServices::editTagsOfSelection()
{
    unavailable("the tag edit view");
}

void EditorGrooveServices::removeSelectionFromDatabase()
{
    unavailable("removing grooves from the database");
}

MidiDrumContainerListener* EditorGrooveServices::getBlockListener()
{
    return providerBridge;
}

void EditorGrooveServices::setOriginalTempoPreview(bool on)
{
    editor.orgTempoPreview = on ? 1 : 0;
    if (providerBridge != nullptr)
        providerBridge->restartPreview();
}

std::string EditorGrooveServices::getPreviewInfoText()
{
    if (!isPreviewModified())
        return std::string();
    std::string text = "* Play at";
    text += isOriginalTempoPreview() ? " original tempo" : " song tempo";
    if (const int velocity = getPreviewVelocity(); velocity != 0)
    {
        char offset[32];
        std::snprintf(offset, sizeof(offset), ", velocity %+d", velocity);
        text += offset;
    }
    return text;
}

void EditorGrooveServices::openTempoFactorMenu()
{
    unavailable("the tempo factor menu");
}

// This window previews at factor 1 only: there is nothing to reset.
void EditorGrooveServices::resetTempoFactor() {}

int EditorGrooveServices::getPreviewVelocity()
{
    MvMidiPlayer* player = editor.instrument != nullptr ? editor.instrument->previewPlayer() : nullptr;
    return player != nullptr ? player->getVelocityOffset() : 0;
}

void EditorGrooveServices::setPreviewVelocity(int offset)
{
    if (MvMidiPlayer* player = editor.instrument != nullptr ? editor.instrument->previewPlayer() : nullptr)
        player->setVelocityOffset(offset);
}

void EditorGrooveServices::startPatternPreview()
{
    unavailable("the pattern preview");
}

void EditorGrooveServices::stopPatternPreview()
{
    if (providerBridge != nullptr)
        providerBridge->stopPatternPreview();
}

bool EditorGrooveServices::isPatternPreviewPlaying()
{
    return providerBridge != nullptr && providerBridge->isPatternPreviewing();
}

void EditorGrooveServices::startPatternDrag(MidiContainer&)
{
    if (provider == nullptr)
        return;
    const std::string file = provider->writeKnockseekDragFile();
    if (file.empty())
        return;
    if (CFrame* frame = editor.getFrame())
        frame->doDragFile(file);
}

void EditorGrooveServices::showDatabaseCover(int kind, bool)
{
    if (editor.settingsWindow != nullptr)
    {
        editor.settingsWindow->setCoverKind(kind);
        editor.settingsWindow->ensureCover();
    }
}

int32_t EditorGrooveServices::getTimeMs()
{
    return static_cast<int32_t>(editor.currentTicks());
}

// --- the settings views ----------------------------------------------------------------------------------

CControlListener* EditorGrooveServices::getControlListener()
{
    return &editor;
}

ShellOpener* EditorGrooveServices::getShellOpener()
{
    return &editor;
}

int32_t EditorGrooveServices::getKnobModeSetting()
{
    return Mrv2MainEditor::userKnobMode;
}

int32_t EditorGrooveServices::getHostKnobMode()
{
    return Mrv2MainEditor::hostKnobMode;
}

bool EditorGrooveServices::setKnobMode(int32_t mode)
{
    return editor.setKnobMode(mode);
}

void EditorGrooveServices::saveKnobMode()
{
    editor.saveKnobMode();
}

void EditorGrooveServices::setMidiOutEnabled(bool on)
{
    if (editor.instrument != nullptr)
        editor.instrument->setMidiOutEnabled(on);
}

void EditorGrooveServices::showAlert(const std::string& text)
{
    editor.showAlert(text.c_str());
}

std::vector<std::string> EditorGrooveServices::chooseFolders(const std::string& title)
{
    return editor.runFileSelector(title.c_str(), CFileSelector::kSelectDirectory, nullptr, 0, nullptr);
}

const MountInfoList& EditorGrooveServices::getUserLibraries()
{
    return editor.getMounts();
}

void EditorGrooveServices::restartDatabase()
{
    if (provider == nullptr || !provider->isDatabaseIdle())
        return;
    showDatabaseCover(3, true);
    provider->reopenUserDatabase();
    provider->reopenOnlineDatabase();
    provider->setReopenPending(true);
}

void EditorGrooveServices::askRebuildDatabase()
{
    if (provider == nullptr || !provider->canRebuildDatabase())
        return;
    unavailable("the rebuild question");
}
