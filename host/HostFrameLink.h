// What the engine asks of the main window: the plug-in's editor size, the
// window requests the plug-in makes through vendor-specific calls, and every
// vendor-specific call after the engine's own handling.
//
// The engine calls these on the thread the plug-in called it from (the GUI
// thread for its editor, the audio thread from inside processing): work that
// belongs to the GUI thread is the main window's to hand over there.
#pragma once

#include "platform/vst2/AEffect.h"

#include <cstdint>

// The index of the vendor-specific calls between the program and its plug-in,
// both ways.
inline constexpr int32_t kBrwkVendorIndex = vstFourCC("brwk");

class HostFrameLink
{
public:
    // audioMasterSizeWindow of the plug-in in slot `slot`: the client size.
    virtual void resizeToEditor(int32_t slot, int32_t width, int32_t height) = 0;
    // Every audioMasterVendorSpecific call, whatever its index; the answer is not used.
    virtual void onVendorSpecific(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) = 0;

    // 'aset': the audio settings dialog at this page.
    virtual void runAudioSettings(int32_t page) = 0;
    // 'exit': close at the next idle event as if the user had closed the window.
    virtual void requestExit() = 0;
    // 'maxi': maximise (true) or restore.
    virtual void maximize(bool on) = 0;
    // 'mich': the MIDI input channel, 1 to 16 (other values: all channels).
    virtual void setMidiChannel(int32_t channel) = 0;
    // 'mnsz': the smallest client size.
    virtual void setMinClientSize(int32_t width, int32_t height) = 0;
    // 'ppat': shows the loaded plug-in's path.
    virtual void showPlugInPath() = 0;
    // 'prnm': the project name (UTF-8, at most 1024 bytes) for the title.
    virtual void setProjectName(const char* name) = 0;
    // 'svqt': asks whether to save changes (saving on Save); the answer code.
    virtual int32_t askSaveChanges() = 0;

protected:
    ~HostFrameLink() = default;
};
