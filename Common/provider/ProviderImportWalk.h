// The groove database provider's import walk part: the library walk over the
// folders ticked in the folder selector (plain folders and containers), the
// walk of a user's own MIDI folder, and the count of the MIDI files below a
// folder, with the header and fix rules ProviderScanProgress holds.
//
// Thread rule: the library walk runs on the background operation's thread
// under the session-wide database mutex, the user walk and the count on a
// user-MIDI job's thread (or the GUI thread with no job running). The walk
// state (the flags and counters of the provider's job machinery) is read and
// written through atomics; the hooks are set at construction and never
// replaced.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class LibraryGrooveImport;
class PieceVendor;
class ProviderUserMidiFiles;
class SQLFactoryTagInterface;
class SQLMainPageBridge;
class SQLMidiConnection;
struct ProviderFilterModel;
struct ProviderScanProgress;

class ProviderImportWalk
{
public:
    struct References
    {
        SQLMainPageBridge* bridge;
        SQLFactoryTagInterface* factoryTags;
        ProviderScanProgress& scanProgress;
        // The pending tag edits the library walk applies to its grooves.
        ProviderFilterModel& filterModel;
        ProviderUserMidiFiles& userMidiFiles;
        // The job machinery's flags and counters.
        std::atomic<bool>& cancelled;
        std::atomic<bool>& walkAborted;
        std::atomic<int>& importedFileCount;
        std::atomic<int>& countedFileCount;
    };
    struct Hooks
    {
        // The background operation's connection, or null.
        std::function<LibraryGrooveImport*()> jobConnection;
        // Its running statements stop between rows (nothing without one).
        std::function<void()> abortJobStatements;
        std::function<void()> endBackgroundOperation;
        std::function<bool()> operationCancelled;
    };

    ProviderImportWalk(const References& references, Hooks hooks);

    // Entries that resolve outside the MIDI library folder are refused.
    void importLibraryMidiFolders();
    void importMidiFolder(const std::string& path, const std::string& innerPath, PieceVendor* vendor);
    bool importUserMidiFolder(std::string folder, const std::string& libraryPath, const std::string& libraryName,
                              SQLMidiConnection* connection);
    int countMidiFiles(std::string folder, std::atomic<int>* counter);

private:
    void importMidiFolderAt(std::string path, const std::string& innerPath, PieceVendor* vendor, int depth);
    bool importUserMidiFolderAt(std::string folder, const std::string& libraryPath, const std::string& libraryName,
                                SQLMidiConnection* connection, int depth);
    int countMidiFilesAt(std::string folder, std::atomic<int>* counter, int depth);

    SQLMainPageBridge* bridge_;
    SQLFactoryTagInterface* factoryTags_;
    ProviderScanProgress& scanProgress_;
    ProviderFilterModel& filterModel_;
    ProviderUserMidiFiles& userMidiFiles_;
    std::atomic<bool>& cancelled_;
    std::atomic<bool>& walkAborted_;
    std::atomic<int>& importedFileCount_;
    std::atomic<int>& countedFileCount_;
    Hooks hooks_;
};
