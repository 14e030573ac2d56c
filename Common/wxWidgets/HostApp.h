// The standalone program's application object: its identity, the command
// line ("log" file, one project argument), logging through the toolkit's log,
// one running instance per user (a second start hands its project over and
// ends), the engine and the main window, the crash guard and the exit.
//
// The product's application derives from it and supplies the keys and the
// main window.
#pragma once

#include "foundation/NamedMutex.h"

#include <juce_events/juce_events.h>
#include <wx/app.h>
#include <wx/cmdline.h>

#include <cstdio>
#include <memory>
#include <string>

class HostWindow;
class solohost;

// Who the program is, set once at the start of OnInit.
struct HostAppIdentity
{
    std::string appName;            // "Marovia"
    std::string projectExtension;   // "mrvp"
    std::string version;            // "2.2.1"
    std::string build;              // "27019"
};
const HostAppIdentity& hostAppIdentity();
// The process-wide sample rate (Hz): 44100 from OnInitPart2 on, then the device's.
float hostSampleRate();
void setHostSampleRate(float rate);

class HostApp : public wxApp
{
public:
    static constexpr const char* kVendorName = "Brantwick";

    HostApp();
    ~HostApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    void OnUnhandledException() override;

    // The product's registry key; none here.
    virtual std::string getRegistryKey() { return {}; }
    // The second stage of start-up: engine, main window, the project argument.
    virtual bool OnInitPart2();
    // Creates the main window; none here (only a product has a window to make).
    virtual HostWindow* createFrame() { return nullptr; }
    virtual void createHost();
    virtual std::string getPreferencesKey() { return {}; }

    solohost* getEngine() const { return engine_.get(); }
    HostWindow* getMainWindow() const { return mainWindow_; }
    const std::string& getProjectPath() const { return projectPath_; }

protected:
    // Sets the identity and the preferences key, then runs OnInit.
    bool initAppInfo(const HostAppIdentity& identity);
    void setMainWindow(HostWindow* window) { mainWindow_ = window; }

private:
    wxDECLARE_DYNAMIC_CLASS(HostApp);

    void releaseAtFailure();
    bool handOverToRunningInstance();

    // JUCE's message layer lives as long as the application (the audio devices need it).
    juce::ScopedJuceInitialiser_GUI juce_;
    std::unique_ptr<solohost> engine_;
    HostWindow* mainWindow_ = nullptr;   // the toolkit owns top-level windows
    FILE* logFile_ = nullptr;
    std::string projectPath_;
    std::string preferencesKey_;
    std::unique_ptr<NamedMutex> checker_;
};
