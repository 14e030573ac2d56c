// The VST 2.x effect base: the 2.x opcodes (events, pins, names, vendor calls,
// canDo, ...) routed to virtuals, and the host callbacks a 2.x plug-in uses
// (time info, events to the host, edit gestures, idle, host identity).
//
// A plug-in derives from AudioEffectX, sets itself up in its constructor and
// overrides what it answers:
//
//   class TinySynth : public AudioEffectX
//   {
//   public:
//       explicit TinySynth(audioMasterCallback host)
//           : AudioEffectX(host, 1, 2)              // 1 program, 2 parameters
//       {
//           setNumInputs(0);
//           setNumOutputs(2);
//           isSynth();
//           canProcessReplacing();
//           setUniqueID(vstFourCC("tiny"));
//       }
//       int32_t processEvents(VstEvents* events) override;      // audio thread, before the block
//       void processReplacing(float** in, float** out, int32_t frames) override;
//       int32_t canDo(const char* text) override;
//   };
//
// The shared library exports its entry points with C linkage; the legacy entry
// is the symbol `main` (and `MAIN`), which C++ can only name through an asm
// label. Build the library with hidden visibility and -Wl,--exclude-libs,ALL so
// that only these three symbols leave it:
//
//   extern "C" VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
//   {
//       if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
//           return nullptr;                          // a host without a version is refused
//       AudioEffect* effect = new (std::nothrow) TinySynth(host);
//       return effect ? effect->getAeffect() : nullptr;
//   }
//   // One function under the two legacy names:
//   extern "C" VST_EXPORT AEffect* legacyMain(audioMasterCallback host) asm("main");
//   extern "C" VST_EXPORT AEffect* legacyMAIN(audioMasterCallback host) asm("MAIN")
//       __attribute__((alias("main")));
//   AEffect* legacyMain(audioMasterCallback host) { return VSTPluginMain(host); }
//
// The host deletes the effect with effClose (through the record's dispatcher).
// tests/platform/vst2/plugin/TestSynth.cpp is a complete small example.
#pragma once

#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/MidiKeyName.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstPinProperties.h"
#include "platform/vst2/VstTimeInfo.h"

#include <cstdint>

class AudioEffectX : public AudioEffect
{
public:
    // Host event lists longer than this are cut (events per block).
    static constexpr int kMaxHostEvents = 2048;
    static constexpr double kMinTempo = 1.0;       // beats per minute
    static constexpr double kMaxTempo = 1000.0;    // beats per minute

    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    ~AudioEffectX() override;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // Host to plug-in, VST 2.x. Text outputs are cut by the dispatcher to the
    // limit of their opcode (VstStrings.h).
    // Events for the next block; their pointers are valid until it ends. Audio thread.
    virtual int32_t processEvents(VstEvents* events);
    virtual bool canParameterBeAutomated(int32_t index);
    // text null: whether the parameter can be set from a text at all.
    virtual bool string2parameter(int32_t index, char* text);
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties);
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties);
    virtual int32_t getPlugCategory();
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    virtual bool setBypass(bool onOff);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int32_t getVendorVersion();
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // 1: yes, -1: no, 0: don't know.
    virtual int32_t canDo(const char* text);
    virtual int32_t getTailSize();                  // frames
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties);
    virtual int32_t getVstVersion();
    virtual int32_t getMidiKeyName(int32_t channel, MidiKeyName* keyName);
    virtual int32_t startProcess();
    virtual int32_t stopProcess();
    virtual int32_t getNumMidiInputChannels();
    virtual int32_t getNumMidiOutputChannels();
    // Idle time the plug-in asked for with needIdle (effIdle).
    virtual int32_t fxIdle();
    // Asks the host for events when processing is switched on.
    void resume() override;

    // Set-up.
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

    // Plug-in to host.
    // The host's transport for the current block, or null when the host gives
    // none. Values the host got wrong come back with their valid flag cleared
    // (see sanitizeTimeInfo). The record stays valid until the next call.
    virtual VstTimeInfo* getTimeInfo(int32_t filter);
    virtual bool sendVstEventsToHost(VstEvents* events);
    virtual intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // 1: yes, -1: no, 0: don't know.
    virtual int32_t canHostDo(const char* text);
    // Asks the host to call effIdle from now on; answers whether it will.
    virtual bool needIdle();
    // text holds kVstMaxVendorStrLen + 1 (kVstMaxProductStrLen + 1) bytes.
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual int32_t getHostVendorVersion();
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    virtual bool ioChanged();
    virtual bool updateDisplay();
    virtual bool sizeWindow(int32_t width, int32_t height);
    // Ask the host and store its answer when it is usable; answer the value in force.
    virtual double updateSampleRate();
    virtual int32_t updateBlockSize();
    virtual int32_t getCurrentProcessLevel();
    virtual void wantEvents(int32_t filter = 1);

    // Makes a host's time info safe to compute with: a value that is not a
    // finite number in its range has its valid flag cleared and a neutral value
    // (position 0, tempo 120, 4/4, the given sample rate).
    static void sanitizeTimeInfo(VstTimeInfo& info, float fallbackSampleRate);

private:
    intptr_t deliverEvents(VstEvents* events);
    bool readHostText(int32_t opcode, char* text, size_t maxLen);

    VstTimeInfo hostTime{};
    VstEventsArray<kMaxHostEvents> hostEvents;
};
