// Recording stand-ins for the song editor and the preset menu that the
// editor's pages call.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/view/CControl.h"
#include "gui/editor/presets/PresetMenuCalls.h"
#include "gui/editor/SongEditorCalls.h"

namespace editortest {

class RecordingSongEditor : public SongEditorCalls
{
public:
    void abortExport() override { calls.push_back("abortExport"); }
    void setSoundLibraryPath(const std::string& path) override { calls.push_back("setSoundLibraryPath " + path); }
    bool soundsFitInMemory() override
    {
        calls.push_back("soundsFitInMemory");
        return fits;
    }
    std::vector<std::string> calls;
    bool fits = false;
};

class RecordingPresetMenu : public PresetMenuCalls
{
public:
    struct Choice
    {
        int32_t tag;
        std::string text;   // the name field's text, when the control is one
    };
    int32_t onMenuChoice(VSTGUI::CControl* control) override;
    std::string presetName(int32_t index) override
    {
        return index >= 0 && index < int32_t(names.size()) ? names[size_t(index)] : std::string();
    }
    std::vector<Choice> choices;
    std::vector<int32_t> answers;   // answered in order; 1 when none is left
    std::vector<std::string> names;
};

}  // namespace editortest
