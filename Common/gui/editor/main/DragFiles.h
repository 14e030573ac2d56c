// The MIDI files the editor writes for a drag to the host. A host may read a
// dropped file long after the drop (or only when the project is saved), so a
// file once handed out is never replaced or deleted while the editor lives:
// every drag gets a new file, created exclusively in this process's own drag
// folder below tempFolderPath(). The editor removes the files it made when it
// shuts down; the folders of processes that ended without doing so are
// removed by age when a later editor starts (GrooveBase::removeOldDragFolders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DragFiles
{
public:
    static constexpr const char* kNumberedStem = "Marovia2Drag";
    static constexpr int32_t kMaxSuffix = 1000;   // "(n)" tried before a name is given up

    // The folder of this process's drags: tempFolderPath() + "/marovia-drags-" + pid.
    static std::string processFolder();

    // A new empty file named fileName ("name.mid") in the process folder; when
    // the name is taken, "name(1).mid", "name(2).mid" and so on. The path, or
    // an empty text when no file could be made (logged).
    std::string createNamed(const std::string& fileName);
    // "Marovia2Drag<n>.mid" with the process-wide counter: every kind of drag
    // draws from it, so no two drags of a process share a name.
    std::string createNumbered();
    // The file was not written after all: it goes, and is forgotten.
    void discard(const std::string& path);
    // Shutdown: the files made by this object go (not those of other editors
    // of the process); the folder goes when nothing else is left in it.
    void removeAll();

    const std::vector<std::string>& created() const { return files; }
    // The value the next numbered file would take (for tests).
    static uint32_t nextNumber();

private:
    bool createExclusive(const std::string& path);
    std::vector<std::string> files;
};
