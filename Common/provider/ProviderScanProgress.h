// The groove database provider's library scan part: what the scan and the
// import walks report while they run, the factory libraries' fix table the
// walks apply, and the walks' folder rules (ProviderScanProgress.cpp).
//
// Thread rule: the scan (on the reader thread) and the import walks (on
// their workers) write the atomic flags and counts, and the two names under
// nameLock; the GUI polls them. The fix table is written on the GUI thread
// before a walk starts and only read by the walk.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "provider/ProviderTypes.h"

class PieceVendor;
class GrooveLibraryFolders;

struct ProviderScanProgress
{
    // folders: the editor's side (its MIDI library folder), or null.
    explicit ProviderScanProgress(GrooveLibraryFolders* folders) : folders_(folders) {}

    // A groove named "Variation …" takes its folder's words.
    static std::string variationGrooveName(const std::string& displayName, const std::string& relativePath);
    // The section title a library's title folders give the file's folder.
    static std::string grooveHeaderOf(const std::string& filePath);
    // Rows of a bad shape are logged and left out.
    static std::vector<ProviderTypes::LibraryFix> parseLibraryFixes(const std::string& table);
    void applyLibraryFixes(const std::string& library, std::string& header, std::string& name) const;
    // The ticked entry as a path below the MIDI library folder ("&" kept for
    // a container), or empty when it would lead elsewhere.
    std::string resolveLibraryFolderEntry(const std::string& entry) const;
    // The "instrumentgroups" mapping of the folder (a new reference), or of
    // a folder above it with searchUpward, up to the MIDI library folder.
    PieceVendor* findInstrumentGroups(std::string path, bool searchUpward, const std::string& innerPath) const;
    void setCurrentImportFolder(std::string folder);
    std::string getCurrentImportFolder() const;
    // The library the scan merges now (its formatted name).
    void setCurrentLibraryName(std::string name);
    std::string getCurrentLibraryName() const;

    std::atomic<bool> libraryChangesFound {false};
    std::atomic<bool> libraryNeedsNewerProgram {false};
    std::atomic<int> librariesToMerge {0};
    std::atomic<int> librariesMerged {0};
    std::atomic<bool> scanningForChanges {true};
    std::atomic<bool> onlineRefreshAfterLoad {false};
    std::atomic<bool> reopenPending {false};

    mutable std::mutex nameLock;
    std::string currentLibraryName_;    // guarded by nameLock
    std::string currentImportFolder_;   // guarded by nameLock

    // Empty unless set: the fixes of the factory libraries are a setting.
    std::vector<ProviderTypes::LibraryFix> libraryFixes;

private:
    GrooveLibraryFolders* const folders_;
};
