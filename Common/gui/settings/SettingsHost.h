// What the database status views and the settings window ask of the editor
// that shows them: the control listener their buttons report to, the tick
// count of the idle cycle, web links, the knob mode setting, alerts, the
// folder dialog, the user libraries, the instrument's MIDI folders, the
// groove database and its restart.
// The main editor window implements it; tests give a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GrooveDatabaseProgress;
class MidiFolderPaths;
class MountInfoList;
class ShellOpener;
class UserMidiLibrary;

namespace VSTGUI {
class CControlListener;
}

class DatabaseDialogHost
{
public:
    virtual ~DatabaseDialogHost() = default;
    // The editor's command handling: the views' buttons report there.
    virtual VSTGUI::CControlListener* getControlListener() = 0;
    // The system's millisecond tick count as read at the start of the idle cycle.
    virtual int32_t getIdleTicks() = 0;
    // Opens web pages (the support link).
    virtual ShellOpener* getShellOpener() = 0;
};

class SettingsHost : public DatabaseDialogHost
{
public:
    // The process-wide knob mode setting: -1 follows the host, 0 circular,
    // 1 relative circular, 2 linear; the host's own mode beside it.
    virtual int32_t getKnobModeSetting() = 0;
    virtual int32_t getHostKnobMode() = 0;
    // Refuses a mode outside -1 .. 2.
    virtual bool setKnobMode(int32_t mode) = 0;
    // Writes the setting to "KnobMode" ("0" .. "2"; removed for -1).
    virtual void saveKnobMode() = 0;
    // Sets the instrument's MIDI-output flag and the editor's indicator.
    virtual void setMidiOutEnabled(bool on) = 0;
    virtual void showAlert(const std::string& text) = 0;
    // The editor's folder dialog; the chosen folders, none when cancelled.
    virtual std::vector<std::string> chooseFolders(const std::string& title) = 0;
    // The editor's list of user libraries.
    virtual const MountInfoList& getUserLibraries() = 0;
    // The instrument's MIDI folders; asked only while the editor has its
    // instrument (the settings window opens and lives only then).
    virtual MidiFolderPaths& midiFolderPaths() = 0;
    // The groove database provider's job state and its user MIDI files'
    // edits; none before the editor has a provider.
    virtual GrooveDatabaseProgress* getDatabaseProgress() = 0;
    virtual UserMidiLibrary* getUserMidiLibrary() = 0;
    // Stops and reopens the databases while the provider is idle.
    virtual void reloadDatabases() = 0;
    // Asks whether to rebuild the database (when it may be rebuilt).
    virtual void askRebuildDatabase() = 0;
};
