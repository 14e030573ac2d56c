// A file dialog of the window system, run synchronously through the frame's
// platform: open one file, save a file, open several files or choose a folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VSTGUI {

class CFrame;

class CFileSelector
{
public:
    enum Style : int32_t
    {
        kSelectFile = 0,
        kSelectSaveFile = 1,
        kSelectMultipleFiles = 2,
        kSelectDirectory = 3,
    };

    struct Extension
    {
        std::string description;   // "MIDI file"
        std::string extension;     // "mid", without the dot
    };

    CFileSelector(CFrame* frame, Style style);

    void setTitle(std::string_view text) { title = text; }
    void setInitialDirectory(std::string_view path) { initialDirectory = path; }
    void setDefaultSaveName(std::string_view name) { defaultSaveName = name; }
    void addFileExtension(std::string_view description, std::string_view extension);
    // The extension a saved name without one gets (the first added when none is set).
    void setDefaultExtension(std::string_view extension) { defaultExtension = extension; }
    void setAllowMultiFileSelection(bool state) { allowMultiple = state; }

    // Runs the dialog; true when the user chose (the paths are then below).
    bool runModal();
    int32_t getNumSelectedFiles() const { return static_cast<int32_t>(selected.size()); }
    const char* getSelectedFile(int32_t index) const;
    const std::vector<std::string>& getSelectedFiles() const { return selected; }

    // What the platform reads, and how it answers.
    Style getStyle() const { return style; }
    const std::string& getTitle() const { return title; }
    const std::string& getInitialDirectory() const { return initialDirectory; }
    const std::string& getDefaultSaveName() const { return defaultSaveName; }
    const std::vector<Extension>& getExtensions() const { return extensions; }
    const std::string& getDefaultExtension() const { return defaultExtension; }
    bool getAllowMultiFileSelection() const { return allowMultiple || style == kSelectMultipleFiles; }
    void setSelectedFiles(std::vector<std::string> paths) { selected = std::move(paths); }

private:
    CFrame* frame;
    Style style;
    std::string title;
    std::string initialDirectory;
    std::string defaultSaveName;
    std::vector<Extension> extensions;
    std::string defaultExtension;
    bool allowMultiple = false;
    std::vector<std::string> selected;
};

}  // namespace VSTGUI
