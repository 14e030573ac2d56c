// The wrapper's effect-parameters base: describes the processing component of
// an effect, runs a render batch, and ties each render context to its
// instance through the context's private data.
#pragma once

#include "platform/aax/AAX_CEffectParameters.h"

struct AaxRenderContext;
struct AaxSetupInfo;
class AAX_IAssertionService;
class AAX_IEffectDescriptor;

class DODUDE_CInstr : public AAX_CEffectParameters
{
public:
    // The private-data field gets a pointer to this instance; the host's
    // other fields go to the base.
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t bytes) override;
    // One instance's share of a render call (render thread).
    virtual void render(AaxRenderContext* context);

    // The component of one effect: MIDI nodes, audio, meters, aux stems,
    // private data, properties and the render procedure; answers the OR of
    // every call's result. Failed checks go to assertions when given.
    static AAX_Result describeComponent(AAX_IEffectDescriptor* descriptor, const AaxSetupInfo& setup,
                                        AAX_IAssertionService* assertions = nullptr);
    // The native render procedure: every context of the batch whose private
    // data names an instance is rendered by it.
    static void renderInstances(void* const instancesBegin[], const void* instancesEnd);

protected:
    void reportAssertion(const char* text);
};
