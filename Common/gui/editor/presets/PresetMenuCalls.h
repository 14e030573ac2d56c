// What the preset pages ask of the preset menu that opened them: carry out a
// confirmed choice (the control's tag says what) and name a preset.
#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI {
class CControl;
}

class PresetMenuCalls
{
public:
    virtual ~PresetMenuCalls() = default;
    // The name page's OK (tag 4): > 0 saved, 0 the name was empty, < 0 a user
    // preset of that name exists at index -1 - result. Other tags: 6 delete,
    // index × 2048 + 3 overwrite, 5 save under a numbered name.
    virtual int32_t onMenuChoice(VSTGUI::CControl* control) = 0;
    virtual std::string presetName(int32_t index) = 0;
};
