// The render context a host fills for every instance before each render call:
// pointer-sized fields, each described to the host by its index.
#pragma once

#include "platform/aax/AAX.h"

#include <cstddef>
#include <cstdint>

class AAX_IMIDINode;
class DODUDE_CInstr;

// The instance's private-data field: which instance the context belongs to.
struct AAX_SInstrumentPrivateData
{
    DODUDE_CInstr* mInstance;
};
static_assert(sizeof(AAX_SInstrumentPrivateData) == 8);

enum AaxRenderField : AAX_CFieldIndex
{
    kAaxField_AudioInputs = 0,
    kAaxField_AudioOutputs = 1,
    kAaxField_BufferLength = 2,
    kAaxField_Clock = 3,
    kAaxField_InputMIDI = 4,
    kAaxField_OutputMIDI = 5,
    kAaxField_GlobalMIDI = 6,
    kAaxField_Transport = 7,
    kAaxField_AdditionalInputMIDI = 8,      // 8 … 22: additional input nodes 1 to 15
    kAaxField_PrivateData = 23,
    kAaxField_Meters = 24,
    kAaxFieldCount = 25,
};

// A node field whose node is not described holds 4 bytes of private data
// instead: read a node only when its presence flag says it was described.
struct AaxRenderContext
{
    float** audioInputs;                    // 32-bit float channels of the input stem
    float** audioOutputs;                   // main stem's channels, then each aux stem's
    int32_t* bufferLength;                  // frames of this call
    int64_t* clock;
    AAX_IMIDINode* inputMIDI;
    AAX_IMIDINode* outputMIDI;
    AAX_IMIDINode* globalMIDI;
    AAX_IMIDINode* transport;
    AAX_IMIDINode* additionalInputMIDI[15];
    AAX_SInstrumentPrivateData* privateData;
    float** meters;
};

static_assert(offsetof(AaxRenderContext, audioOutputs) == kAaxField_AudioOutputs * sizeof(void*));
static_assert(offsetof(AaxRenderContext, bufferLength) == kAaxField_BufferLength * sizeof(void*));
static_assert(offsetof(AaxRenderContext, clock) == kAaxField_Clock * sizeof(void*));
static_assert(offsetof(AaxRenderContext, inputMIDI) == kAaxField_InputMIDI * sizeof(void*));
static_assert(offsetof(AaxRenderContext, outputMIDI) == kAaxField_OutputMIDI * sizeof(void*));
static_assert(offsetof(AaxRenderContext, globalMIDI) == kAaxField_GlobalMIDI * sizeof(void*));
static_assert(offsetof(AaxRenderContext, transport) == kAaxField_Transport * sizeof(void*));
static_assert(offsetof(AaxRenderContext, additionalInputMIDI) == kAaxField_AdditionalInputMIDI * sizeof(void*));
static_assert(offsetof(AaxRenderContext, privateData) == kAaxField_PrivateData * sizeof(void*));
static_assert(offsetof(AaxRenderContext, meters) == kAaxField_Meters * sizeof(void*));
static_assert(sizeof(AaxRenderContext) == kAaxFieldCount * sizeof(void*));
