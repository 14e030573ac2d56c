// Stored groove paths as the browser shows them, whether the MIDI library
// has folders of its own, and the user's library folders ("mounts") the
// browser lists, over the editor's mount list. It holds the main editor's
// methods of the same names; the editor keeps one-line forwards for its
// callers. GUI thread only, as the browser's lists are.
#pragma once

#include <string>
#include <utility>

class PathTree;
class MidiFolderPaths;
struct UserLibraryState;

class GroovePaths
{
public:
    // What the paths reach of the editor.
    struct Window
    {
        MidiFolderPaths* const& midiPaths;  // the instrument's, none after the editor's shutdown
        UserLibraryState& userLibrary;
        PathTree& folderTree;  // the browser's top level, whose mount nodes point at the mount list's entries
    };
    explicit GroovePaths(Window window) : window(std::move(window)) {}

    // A portable groove path as the browser shows it ("/"-joined display
    // names); a groove of the MIDI library (at libraryFolder) also names the
    // grouping entries above it.
    static std::string browserPathOf(const std::string& portablePath, const std::string& libraryFolder);
    // The same under the instrument's MIDI library.
    std::string browserPathForFile(const std::string& portablePath);
    // A folder of the MIDI library other than "MY MIDIFILES" (and ".svn").
    static bool hasLibrarySubfolders(const std::string& midiLibraryFolder);
    bool userMidiFolderHasSubfolders();
    // The mount of that name leaves the list (with its browser node); false when there was none.
    bool removeUserMount(const std::string& name);

private:
    Window window;
};
