// The groove database provider's library scan part: what the scan and the
// import walks report while they run, and the factory libraries' fix table
// the walks apply.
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

#include "provider/SQLMidiDataProvider.h"

struct ProviderScanProgress
{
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
    std::vector<SQLMidiDataProvider::LibraryFix> libraryFixes;
};
