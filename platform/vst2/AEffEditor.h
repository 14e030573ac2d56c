// The editor an effect offers its host: the host opens it inside a window of
// its own and drives it through the effect's dispatcher (effEditOpen,
// effEditClose, effEditGetRect, effEditIdle, key and knob-mode opcodes).
#pragma once

#include "platform/vst2/ERect.h"

#include <cstdint>

class AudioEffect;

// A key pressed in the host's window (effEditKeyDown, effEditKeyUp).
struct VstKeyCode
{
    int32_t character;              // the character, 0 for a virtual key
    unsigned char virt;             // virtual key code
    unsigned char modifier;         // modifier key bits
};

class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect = nullptr);
    virtual ~AEffEditor();

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }
    // Points *rect at the editor's rectangle; false when it has none.
    virtual bool getRect(ERect** rect);
    // Opens the editor inside the host's window ptr; answers whether it opened.
    virtual bool open(void* ptr);
    virtual void close();
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    // The key handlers answer true when they used the key.
    virtual bool onKeyDown(VstKeyCode& keyCode);
    virtual bool onKeyUp(VstKeyCode& keyCode);
    virtual bool onWheel(float distance);
    virtual bool setKnobMode(int32_t mode);

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;   // the host's window while open
};
