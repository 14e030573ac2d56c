// The user's and the machine's standard folders (XDG conventions, no root
// needed), and the process-wide folder texts set at start-up.
#pragma once

#include <string>
#include <string_view>

enum class SpecialFolderKind
{
    UserAppData,         // $XDG_DATA_HOME, else ~/.local/share
    UserCache,           // $XDG_CACHE_HOME, else ~/.cache: what can be made again from other files
    Documents,           // XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents when it exists, else the data folder (as UserAppData)
    CommonAppData,       // /var/lib/brantwick when it is a writable folder, else missing
    CommonProgramFiles,  // /opt (libraries install below /opt/Brantwick/Marovia)
    ProgramFiles,        // /opt
    Temp,                // $TMPDIR, else /tmp
};

// The folder without a trailing "/", or an empty text when the system has none.
std::string specialFolder(SpecialFolderKind kind);

// The user's home folder: $HOME, else the password database's entry; empty
// when neither is known.
std::string homeFolder();

// Where a file dialog starts when the user has chosen no folder yet: the
// documents folder when it exists, else the home folder (only read, never
// written to); empty when neither is known.
std::string userFilesFolder();

// True when the path lies inside a folder where installed programs live
// (/opt or /usr), where a user would not expect data to be written.
bool isProgramFilesPath(std::string_view path);

// Where the editor writes the MIDI files it drags out. Until set: the Temp folder.
std::string tempFolderPath();
void setTempFolderPath(std::string_view path);

// The instrument's data folder ("OnlineMidi" and "Database" live below it).
// Empty until set.
std::string dataFolderPath();
void setDataFolderPath(std::string_view path);
