// What the main editor window gives the groove browser panel and the
// settings window: the panel's bridge (preview, velocity, clipboard, paths,
// clock) and the settings views' host (control listener, idle ticks, knob
// mode, alerts, folder dialog, user libraries, database restart). Services
// this window does not have yet (Songwright, the tag edit view, drags of
// the pattern to the host) answer nothing and log once.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GrooveBrowserBridge.h"
#include "MountInfo.h"
#include "SettingsHost.h"

class EditorProviderBridge;
class Mrv2MainEditor;
class SQLMidiDataProvider;

class EditorGrooveServices : public GrooveBrowserBridge, public SettingsHost
{
public:
    EditorGrooveServices(Mrv2MainEditor& editor, EditorProviderBridge* providerBridge, SQLMidiDataProvider* provider);

    // --- BrowserPageServices -----------------------------------------------------------------
    bool isConveniencesEnabled() override;
    bool isOriginalTempoPreview() override;
    bool isPreviewModified() override;
    bool isPreviewPlaying() override;
    void startPreview(int flags) override;
    void stopPreview() override;
    double getPreviewPlayPosition() override;
    void setPreviewPlayPosition(double beats) override;
    double getPreviewLoopLength() override;
    void dragMove(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void dragDrop(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void openUrl(const std::string& address) override;
    PieceVendor* getPieceVendor() override;
    std::string getDataFolder() override;
    bool isWebshopFilter() override { return webshopFilter; }
    void setWebshopFilter(bool on) override { webshopFilter = on; }

    // --- GrooveBrowserBridge ---------------------------------------------------------------------
    std::string getGrooveKey(int row) override;
    std::string toBrowserPath(const std::string& path) override;
    void showInFileBrowser(const std::vector<std::string>& parts, const std::string& name, bool flag) override;
    void useWithSongwright(const MidiLoop* loop, double tempo, const std::vector<std::string>& pathParts,
                           const std::string& name, bool flag) override;
    void copyToClipboard(MidiDrumContainer& block) override;
    MidiDrumContainer* getClipboardBlock() override;
    void addSelectionToUserMidi() override;
    void editTagsOfSelection() override;
    void removeSelectionFromDatabase() override;
    MidiDrumContainerListener* getBlockListener() override;
    void setOriginalTempoPreview(bool on) override;
    std::string getPreviewInfoText() override;
    void openTempoFactorMenu() override;
    void resetTempoFactor() override;
    double getTempoFactor() override { return 1.0; }
    int getPreviewVelocity() override;
    void setPreviewVelocity(int offset) override;
    void startPatternPreview() override;
    void stopPatternPreview() override;
    bool isPatternPreviewPlaying() override;
    MidiDragRectListener* getDragRectListener() override { return nullptr; }
    void startPatternDrag(MidiContainer& pattern) override;
    void showDatabaseCover(int kind, bool flag) override;
    int32_t getTimeMs() override;

    // --- SettingsHost ------------------------------------------------------------------------------
    VSTGUI::CControlListener* getControlListener() override;
    int32_t getIdleTicks() override { return getTimeMs(); }
    ShellOpener* getShellOpener() override;
    int32_t getKnobModeSetting() override;
    int32_t getHostKnobMode() override;
    bool setKnobMode(int32_t mode) override;
    void saveKnobMode() override;
    void setMidiOutEnabled(bool on) override;
    void showAlert(const std::string& text) override;
    std::vector<std::string> chooseFolders(const std::string& title) override;
    const MountInfoList& getUserLibraries() override;
    SQLMidiDataProvider* getGrooveProvider() override { return provider; }
    void restartDatabase() override;
    void askRebuildDatabase() override;

private:
    // A service this window lacks: one log line per service.
    void unavailable(const char* service);

    Mrv2MainEditor& editor;
    EditorProviderBridge* providerBridge;
    SQLMidiDataProvider* provider;
    bool webshopFilter = false;
    MountInfoList noLibraries;
    std::set<std::string> reported;
};
