// The GUI object of one AAX instance: shows the instrument's own editor in the
// window of the host's view container. It opens, idles, sizes, draws and
// closes that editor, and registers itself with its instance so that the
// instrument's window-size requests reach the container. The editor belongs
// to the instrument; open, close, idle and the rectangle go through the
// instrument's dispatcher (its own locking holds), drawing to the editor.
//
// Threads: every call comes on the host's GUI thread, as do the instrument's
// size requests that come back through the instance.
#pragma once

#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/vst2/ERect.h"

#include <cstdint>

class AudioEffect;
class DODUDE;
struct AEffect;

class DODUDE_GUI final : public AAX_CEffectGUI
{
public:
    DODUDE_GUI() = default;
    // Closes the editor when it is open and unregisters from the instance.
    ~DODUDE_GUI() override;

    // right − left wide and bottom − top high, while the editor is open.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result Draw(AAX_Rect* area) override;
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated(const char* identifier) override;

    bool editorOpen() const { return window_ != nullptr; }
    // The host's area as the editor's rectangle: each side rounded towards
    // zero and held inside the 16-bit range (NaN: 0).
    static ERect editorArea(const AAX_Rect& area);

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) const;
    void closeEditor();

    DODUDE* instance_ = nullptr;        // not owned: the host's effect-parameters object
    AudioEffect* instrument_ = nullptr; // not owned
    AEffect* effect_ = nullptr;         // not owned
    void* window_ = nullptr;            // the container's window while the editor is open
};
