// Small products on our VST2 layer for the AAX wrapper's tests, one source in
// two builds: the rich instrument (linked into the test program with the
// wrapper) and, with AAX_TEST_PLAIN, a plain effect (built into its own
// bundle). Their knobs and what they saw are in one record that the bundle
// exports as aaxTestProduct.
//
// The rich instrument: a synth, no inputs, knobs.outputs outputs (24 unless
// set; pins: 1-2 stereo, 3 mono, 4-5 stereo, 6 not answered, 7 … mono, the
// last one stereo), 64
// frames of latency, 10 parameters, names "Test Synth\nTSyn" (stereo) and
// "Test Mixdown\nTMix".
// Output 1 carries velocity / 127 × parameter 0 at each note-on's frame
// (events beyond a block wait for a later one), output 2 the held note / 128,
// output o ≥ 3 the constant o / 100. It echoes the MIDI of each block behind
// a SysEx event, and keeps its editor (rectangle 10, 20, 610, 820; with
// knobs.windowEditor a frame in the window it opens in, holding one toggle at
// (0, 0, 200, 100), red when off, green when on, that sets parameter 0 to its
// value through the host's automation).
//
// The plain effect: not a synth, 2 inputs, 1 output (pin 1 mono), no name
// lists; output 1 is (input 1 + input 2) × parameter 0; it sends one note
// to the host in every block.
#pragma once

#include "platform/vst2/AudioEffectX.h"
#include "platform/vst2/ERect.h"
#include "platform/vst2/VstTimeInfo.h"

#include <cstdint>

struct TestProductKnobs
{
    bool factoryFails = false;      // createInstrument answers null
    int32_t outputs = 0;            // 0: the product's own count
    bool softBypass = false;        // canDo "bypass" answers 1
    bool sendsMidi = true;          // canDo "sendVstMidiEvent" answers 1
    int32_t chunkPadding = 0;       // bytes added to every chunk taken
    void (*onConstruct)() = nullptr; // called at the end of the instrument's constructor
    bool windowEditor = false;      // the rich editor draws a frame into the X11 window it opens in
};

struct TestProductCall
{
    int32_t frames;
    const float* output0;
    const float* input0;
};

struct TestProductEvent
{
    int32_t call;                   // processReplacing calls before it
    uint8_t status, data1, data2;
    int32_t deltaFrames;
};

struct TestProductReport
{
    bool alive;
    int32_t opens, closes, resumes, suspends;
    float sampleRate;
    int32_t blockSize;
    int32_t setBypassCalls;
    bool bypass;
    int32_t speakerCalls, speakerInputChannels, speakerOutputChannels, speakerInputType, speakerOutputType;
    int32_t callCount;
    TestProductCall calls[64];
    int32_t eventCount;
    TestProductEvent events[256];
    int32_t setParameterCalls;
    int32_t lastParameterIndex;
    float lastParameterValue;
    bool hadTime;
    VstTimeInfo lastTime;
    // The host's answers to the constructor's requests.
    intptr_t constructorVersion, constructorTime, constructorCanDo;
    char constructorVendor[80];
    int32_t chunksTaken;
    int32_t chunkBytesSet;
    // The dispatcher's opcodes in order, effProcessEvents left out.
    int32_t opcodeCount;
    int32_t opcodes[64];
    // The editor's calls.
    int32_t editorOpens, editorCloses, editorIdles, editorDraws;
    void* editorWindow;             // what open was given
    ERect lastDraw;
};

inline constexpr int32_t kTestProductReports = 16;

struct TestProductControl
{
    TestProductKnobs knobs;
    int32_t created;                // instruments made so far
    TestProductReport reports[kTestProductReports];   // instrument n (from 0) has reports[n % 16]

    TestProductReport& latest() { return reports[(created + kTestProductReports - 1) % kTestProductReports]; }
};

extern "C" __attribute__((visibility("default"))) TestProductControl* aaxTestProduct();

// The rich instrument as the test program sees it.
class AaxTestInstrument : public AudioEffectX
{
public:
    using AudioEffectX::AudioEffectX;
    // A request to the host, as the instrument makes it.
    intptr_t askHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return callHost(opcode, index, value, ptr, opt);
    }
    virtual TestProductReport& report() = 0;
    // The editor's frame takes a new size (asking the host to follow); false
    // without an open window editor.
    virtual bool resizeEditor(int32_t width, int32_t height) = 0;
};
