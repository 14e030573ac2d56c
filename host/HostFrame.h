// The standalone program's main window, without its GUI toolkit: what it does
// with the hosted plug-in and the devices. It finds, loads, opens and closes
// the plug-in library (PlugModule), sends the plug-in the program's
// vendor-specific messages and answers the window's share of the plug-in's,
// keeps the program's audio, MIDI and window preferences (saved at exit,
// restored at start-up) and re-announces the device's sample rate.
//
// The toolkit's window derives from this class (through SamplerFrame and the
// product's Marovia2Frame) and supplies the window itself: its native handle,
// position and size, and the dialogs and commands of its menus. Everything
// here runs on the GUI thread, except the HostFrameLink calls, which come on
// the thread the plug-in called its host from.
#pragma once

#include "host/HostDialogs.h"
#include "host/HostFrameLink.h"
#include "host/MidiHost.h"
#include "host/PlugModule.h"
#include "host/jAudioHost.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class SoloWorkThread;
class solohost;

// Who the program is: set once at start-up.
struct HostAppInfo
{
    std::string appName;       // "Marovia": message texts, the data folder
    std::string version;       // sent to the plug-in as 'vers'
    std::string build;         // sent to the plug-in as 'bldn'
    std::string registryKey;   // product key of the machine hive ("PlugPath64", "ResourcePath")
};

class HostFrame : public HostFrameLink, public AudioHost::Listener
{
public:
    static constexpr int32_t kAnnouncedBlockSize = 2048;   // frames, effSetBlockSize
    static constexpr int kDefaultBufferSize = 256;         // frames
    static constexpr int kSmallestBufferSize = 64;         // frames; stored sizes outside fall back
    static constexpr int kLargestBufferSize = 2048;

    HostFrame(solohost* engine, HostAppInfo info, HostDialogs& dialogs, MidiInputOptions midiOptions = {});
    virtual ~HostFrame();
    HostFrame(const HostFrame&) = delete;
    HostFrame& operator=(const HostFrame&) = delete;

    // --- the plug-in ------------------------------------------------------------------
    // The library's file name; the product window's is "Marovia.so".
    virtual std::string getPlugFileName() { return {}; }
    // The start-up's first step: locates and loads the library, creates the
    // instance and keeps it as this window's effect. False, with the
    // initialisation-failed flag set, when there is no instance.
    bool loadPlugIn();
    // Finds the library (the installation's folder, the user's own, the
    // common VST folder), loads it quietly, else runs the location dialogs.
    // False when the user chose to quit or the installation is damaged (the
    // initialisation-failed flag is then set).
    bool locatePlugIn();
    // The dialog loop that lets the user pick the folder that holds the
    // plug-in, or quit. Returns when a library is loaded or the user quit.
    virtual void ShowPlugPathErrorDialog();
    // Loads the library at path into the module (unless it holds one) and
    // finds its entry; true when both succeeded. quiet: no messages (and no
    // log line for a library that does not load). Unloads on failure.
    bool loadPlugLibrary(const std::string& path, PlugModule& module, bool quiet);
    // The module's entry called with the engine's host callback; null
    // (logged, and a message unless quiet) when it makes no instance.
    virtual AEffect* createPlugInstance(PlugModule& module, bool quiet);
    // effOpen, the sample rate, block size 2048, processing on, then 'vers'
    // and 'bldn'. The effect must already be this window's.
    void openPlug(AEffect* effect);
    // Hands the effect to the engine (slot 0) and opens its editor in this window.
    bool openPlugEditor();
    // effEditClose and effClose, then (unload) the library is freed. False
    // without an effect. A plug-in that throws while it closes is logged,
    // forgotten and never called again (its library stays loaded).
    bool closeEffect(bool unload);
    // The documents folder + "/Brantwick/" + the application name, created
    // (one level at a time) when missing; nothing without a documents folder.
    void createDataFolder();
    // Message box with the loaded library's path.
    void showPlugInPath() override;

    AEffect* getEffect() const { return effect_; }
    // The start-up sequence stores the instance it created.
    void setEffect(AEffect* effect) { effect_ = effect; }
    PlugModule& getPlugModule() { return module_; }
    const std::string& getPlugInPath() const { return plugInPath_; }
    const std::string& getDataFolder() const { return dataFolder_; }
    bool isInitialised() const { return !initialisationFailed_; }
    void setInitialisationFailed() { initialisationFailed_ = true; }
    solohost* getEngine() const { return engine_; }
    void forgetEngine() { engine_ = nullptr; }
    const HostAppInfo& appInfo() const { return info_; }
    // The dialogs the window's own dialogs show their messages with.
    HostDialogs& getDialogs() { return dialogs_; }

    // --- vendor-specific messages to the plug-in (index 'brwk') ------------------------
    // The plug-in's dispatcher with effVendorSpecific; 0 without a plug-in.
    intptr_t sendVendorSpecific(int32_t code, void* ptr, float opt);
    // Mouse wheel (index 'stCA', 'Whee'): one step +1 or -1 per event, nothing for 0.
    void sendMouseWheel(int rotation);
    // 'save' with the project's path as ASCII, every other character "_".
    void sendProjectSaved(const std::string& path);
    // 'mdvc' with the number of selected MIDI inputs.
    void sendMidiDeviceCount(int count);
    // 'aset': the audio settings were applied.
    void notifyAudioSettingsChanged();

    // --- MIDI channel -----------------------------------------------------------------
    // 1 to 16: that channel on the engine slot and every open input; any
    // other value: all channels. Then the field takes channel and the plug-in
    // gets 'mich'.
    void setMidiChannel(int32_t channel) override;
    uint32_t getMidiChannel() const { return midiChannel_; }

    // --- preferences: audio, MIDI, window ---------------------------------------------
    // Creates the audio device host and opens the stored device (or an older
    // one, or the one the device manager found), then restores multi-out and
    // the routing. True when the audio host is set up.
    bool loadAudioSettings();
    // Detaches the engine from the device and (unless this run fell back to an
    // older device) stores the device, buffer size, routing and multi-out.
    void saveAudioSettings();
    // Starts the MIDI input with the stored inputs and channel.
    void initMidiInput();
    // JACK MIDI input ports of the program's own, made when the audio device is JACK.
    static constexpr int kJackMidiPorts = 1;
    // With a JACK audio device: the program's JACK MIDI ports are made (once)
    // and the stored inputs opened again, now that they may be among them; on
    // a first start (no MIDI settings stored yet) the new ports are opened.
    // True when ports were made by this call.
    bool followAudioDeviceWithMidi();
    // The stored input names; sets the MIDI channel field from "MidiChannel".
    std::vector<std::string> loadMidiSettings();
    // Stores the open inputs (keeping those of absent inputs) and the channel,
    // then closes the inputs.
    void saveMidiSettings();
    // "HostPosX", "HostPosY" and "MAXIMIZED" (a minimised window is restored first).
    void saveWindowPosition();

    AudioHost* getAudioHost() const { return audioHost_.get(); }
    CMidiInDevice& getMidiInput() { return *midiIn_; }
    int getBufferSize() const { return bufferSize_; }
    const std::string& getStoredOutputDevice() const { return storedOutputDevice_; }
    // False after a run fell back to an older device; the settings dialog sets it again.
    bool getSaveAudioSettings() const { return saveAudioSettings_; }
    void setSaveAudioSettings(bool on) { saveAudioSettings_ = on; }

    // --- AudioHost::Listener ----------------------------------------------------------
    // A new device rate: the plug-in is told (processing off meanwhile) and the engine.
    void sampleRateChanged(double rate) override;
    double getSampleRate() override { return sampleRate_.load(std::memory_order_relaxed); }

    // --- HostFrameLink: the plug-in's requests --------------------------------------
    void runAudioSettings(int32_t page) override { showAudioSettings(page); }
    void requestExit() override { exitRequest_.store(true, std::memory_order_release); }
    void onVendorSpecific(AEffect*, int32_t, int32_t, intptr_t, void*, float) override {}
    // The exit request of the plug-in's 'exit', taken by the window's idle handling.
    bool takeExitRequest() { return exitRequest_.exchange(false, std::memory_order_acq_rel); }

    // --- project files ------------------------------------------------------------------
    static constexpr const char* kProjectExtension = "mrvp";
    static constexpr size_t kMaxTokenCharacters = 1023;
    // A project file larger than this is not read (far beyond any instrument state).
    static constexpr int64_t kMaxProjectBytes = int64_t(1) << 30;

    // "&New": the instrument's empty state after the save-changes prompt.
    void newProject();
    // Open with the save-changes prompt first; an empty path asks with the
    // file dialog. A call while another one's prompt is showing is ignored.
    virtual void openWithPrompt(const std::string& path);
    // True when a project was read; an empty path asks with the file dialog.
    bool open(const std::string& path);
    // True when the project was written (untitled: through saveAs).
    bool save();
    // "Save Project As...": true when the project was written.
    virtual bool saveAs();
    HostAnswer promptSaveChanges();
    // True when the instrument's chunk differs from the one last opened or saved.
    bool isProjectModified();
    void storeSavedChunk();
    void updateTitle();
    // The file's bytes after the header was accepted: every value checked
    // before any is applied. True when the header was accepted and the
    // whole file was sound; false leaves the engine and the instrument as they were.
    bool readProject(std::istream& in);
    // Written beside the target, flushed and renamed over it: a failure
    // leaves the old file. True when the whole file was written.
    bool writeProject(const std::string& path);
    // The instrument's bank chunk (owned by the instrument); its byte count.
    int32_t getPlugChunk(void** data);
    // n bytes of in handed to the instrument as its chunk; false when fewer arrived.
    bool readPlugChunk(std::istream& in, int32_t n);
    const std::string& getProjectPath() const { return projectPath_; }
    void setProjectPath(const std::string& path) { projectPath_ = path; }
    // The name the title and the prompt show: after the last "/" or "\\", or "Untitled".
    std::string projectName() const;
    const std::vector<char>& getSavedChunk() const { return savedChunk_; }
    void releaseSavedChunk();

    // --- commands of the menus and the window ------------------------------------------
    static constexpr const char* kSupportAddress = "https://www.brantwick.com/support";
    // Engine tempo in beats per minute, 0 < bpm <= 300; anything else is ignored.
    void setTempo(double bpm);
    double getTempo() const;
    void onToggleMetronome();
    // The metronome dialog (run by the window), then 'metr' with the engine's state.
    void onMetronomeSettings();
    void onOnlineSupport();
    void onChooseMidiChannel();
    void onChooseMidiDevices();
    // The window became active (true) or inactive.
    void onActivate(bool active);

    // --- what the window supplies -----------------------------------------------------
    // The window's title for this project name ("name - app").
    virtual void showTitle(const std::string& projectName) { (void)projectName; }
    // The open tempo window, when there is one, shows this tempo.
    virtual void showTempo(int32_t bpm) { (void)bpm; }
    // Runs the metronome dialog modally over the window with these click names.
    virtual void runMetronomeDialog(const std::vector<std::string>& clickNames) { (void)clickNames; }
    // Called after the project's temporary file was written and before it is
    // renamed over the target.
    virtual void projectWrittenAside(const std::string& temporary) { (void)temporary; }
    virtual void* nativeWindowHandle() = 0;
    virtual bool isMinimised() = 0;
    virtual void restoreWindow() = 0;
    virtual bool isMaximised() = 0;
    virtual void getWindowPosition(int& x, int& y) = 0;
    // The audio and MIDI settings dialog at this page.
    virtual void showAudioSettings(int32_t page) = 0;

protected:
    // The audio device host loadAudioSettings makes (tests add device types).
    virtual std::unique_ptr<AudioHost> makeAudioHost();
    // The user's documents folder; empty when the system has none.
    virtual std::string documentsFolder();
    // The location dialogs' text for a chosen folder without the library.
    virtual std::string notFoundText();
    // The path of the library in folder, when such a file exists; else empty.
    std::string candidateIn(const std::string& folder);
    HostDialogs& dialogs() { return dialogs_; }
    // The project files' filter and the dialogs' starting folder.
    std::string projectFilter() const;
    std::string projectFolder() const;
    void errorBox(const char* caption, const char* text);

    // The folder of the installation ("PlugPath64" as last read) and the one
    // the user chose (the chooser's start folder, stored as "Path0"); one main
    // window per process, so they are the process's.
    std::string installerFolder_;
    std::string customFolder_;
    std::string plugInPath_;

private:
    void releaseAudioHost();
    void applyStoredRouting();

    solohost* engine_;
    HostAppInfo info_;
    HostDialogs& dialogs_;
    PlugModule module_;
    AEffect* effect_ = nullptr;
    bool initialisationFailed_ = false;
    std::string dataFolder_;

    std::unique_ptr<AudioHost> audioHost_;
    std::unique_ptr<SoloWorkThread> workThread_;
    std::unique_ptr<CMidiInDevice> midiIn_;
    int bufferSize_ = kDefaultBufferSize;
    uint32_t midiChannel_ = 0;   // 0: all channels
    std::string storedOutputDevice_;
    bool saveAudioSettings_ = true;

    std::atomic<double> sampleRate_{44100.0};   // Hz, until a device reports its own
    std::atomic<bool> exitRequest_{false};

    std::string projectPath_;        // empty while untitled
    std::vector<char> savedChunk_;   // the instrument's chunk as last created, opened or saved
};
