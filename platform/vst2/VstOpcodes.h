// Opcodes of the two VST2 call directions: host to plug-in (eff…, through the
// effect's dispatcher) and plug-in to host (audioMaster…, through the host callback).
#pragma once

#include <cstdint>

enum AudioMasterOpcodes : int32_t
{
    audioMasterAutomate = 0,                 // index parameter, opt value
    audioMasterVersion = 1,                  // answers the host's VST version (2400)
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,                     // the host calls the editor's idle
    audioMasterWantMidi = 6,                 // deprecated; value filter
    audioMasterGetTime = 7,                  // value filter; answers VstTimeInfo* or 0
    audioMasterProcessEvents = 8,            // ptr VstEvents*
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,                // deprecated; the host will call effIdle
    audioMasterSizeWindow = 15,              // index width, value height
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,  // answers a VstProcessLevels value
    audioMasterGetVendorString = 32,         // ptr char[kVstMaxVendorStrLen + 1]
    audioMasterGetProductString = 33,        // ptr char[kVstMaxProductStrLen + 1]
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,                   // ptr text; answers 1 yes, 0 unknown, -1 no
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,               // index parameter
    audioMasterEndEdit = 44,                 // index parameter
};

enum AEffectOpcodes : int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,                       // value program
    effGetProgram = 3,
    effSetProgramName = 4,                   // ptr text
    effGetProgramName = 5,                   // ptr char[kVstMaxProgNameLen + 1]
    effGetParamLabel = 6,                    // ptr char[kVstMaxParamStrLen + 1]
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,                   // opt rate in Hz
    effSetBlockSize = 11,                    // value frames
    effMainsChanged = 12,                    // value 0 off (suspend), 1 on (resume)
    effEditGetRect = 13,                     // ptr ERect**
    effEditOpen = 14,                        // ptr the parent window
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,                        // ptr void**, index 1 for a program; answers bytes
    effSetChunk = 24,                        // ptr data, value bytes, index 1 for a program
    effProcessEvents = 25,                   // ptr VstEvents*
    effCanBeAutomated = 26,                  // index parameter
    effString2Parameter = 27,                // index parameter, ptr text
    effGetProgramNameIndexed = 29,           // index program, value category, ptr text
    effGetInputProperties = 33,              // index pin, ptr VstPinProperties*
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,           // value input arrangement*, ptr output arrangement*
    effSetBypass = 44,                       // value 1 bypass
    effGetEffectName = 45,                   // ptr char[kVstMaxEffectNameLen + 1]
    effGetVendorString = 47,                 // ptr char[kVstMaxVendorStrLen + 1]
    effGetProductString = 48,                // ptr char[kVstMaxProductStrLen + 1]
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,                           // ptr text; answers 1 yes, 0 unknown, -1 no
    effGetTailSize = 52,                     // answers frames
    effIdle = 53,                            // deprecated idle, asked for with audioMasterNeedIdle
    effGetParameterProperties = 56,          // index parameter, ptr VstParameterProperties*
    effGetVstVersion = 58,
    effEditKeyDown = 59,                     // index character, value virtual key, opt modifiers
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,                 // value mode
    effGetMidiKeyName = 66,                  // index channel, ptr MidiKeyName*
    effStartProcess = 71,
    effStopProcess = 72,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

enum VstProcessLevels : int32_t
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,                // the GUI thread
    kVstProcessLevelRealtime = 2,            // the audio thread
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstPlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};
