/*
 * Describes the processing component of an effect to the host and later carries render calls back
 * to the right instance. describeComponent gives each context field either its real content or a
 * small private-data placeholder, and sets the process-wide flags that tell which nodes exist.
 * ResetFieldData writes the instance's own pointer into the private-data field. renderInstances,
 * registered as the native render procedure, reads that pointer back from each context and calls
 * the instance's virtual render.
 */
#include "AAX/DODUDE_CInstr.h"

#include "platform/aax/AAX_IAssertionService.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IController.h"
#include "AAX/AaxRenderContext.h"
#include "AAX/AaxSetupInfo.h"
#include "AAX/DODUDE_Desc.h"
#include "foundation/Log.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kPlaceholderBytes = 4;     // an undescribed node's field

}  // namespace

// The log line comes first, so the failure is recorded even when there is no controller or it
// offers no assertion service.
void DODUDE_CInstr::reportAssertion(const char* text)
{
    logError("AAX: assertion \"%s\" failed\n", text);
    if (AAX_IController* controller = Controller())
        if (AAX_IAssertionService* service = controller->GetAssertionService())
            service->Assert(text);
}

// The private-data field is handled completely here and never reaches the base. A wrong size is
// reported but does not end the call; only a null block does.
AAX_Result DODUDE_CInstr::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t bytes)
{
    if (field != kAaxField_PrivateData)
        return AAX_CEffectParameters::ResetFieldData(field, data, bytes);
    if (bytes != sizeof(AAX_SInstrumentPrivateData))
        reportAssertion("iDataSize == sizeof(AAX_SInstrumentPrivateData)");
    if (!data)
        return AAX_ERROR_INVALID_ARGUMENT;
    // Clearing first leaves a null instance pointer in a block that gets no record, and
    // renderInstances skips such a context. In a larger block the bytes behind the pointer stay
    // zero.
    std::memset(data, 0, bytes);
    // A block too small for the pointer stays cleared: the instance is then
    // never rendered, rather than written past the host's block.
    if (bytes >= sizeof(AAX_SInstrumentPrivateData)) {
        const AAX_SInstrumentPrivateData record{this};
        // Copied as bytes, so nothing is assumed about the alignment of the host's block.
        std::memcpy(data, &record, sizeof(record));
    }
    return AAX_SUCCESS;
}

// Does nothing by default; renderInstances calls it virtually, so a derived class that makes sound
// overrides it.
void DODUDE_CInstr::render(AaxRenderContext*)
{
}

// Static, because it runs before any instance exists; that is why the assertion service is passed
// in and not fetched from a controller. Results are ORed, so the answer equals AAX_SUCCESS only if
// every call succeeded; after several different failures it is a mixture of bits, not one
// particular error code.
AAX_Result DODUDE_CInstr::describeComponent(AAX_IEffectDescriptor* descriptor, const AaxSetupInfo& setup,
                                            AAX_IAssertionService* assertions)
{
    AAX_IComponentDescriptor* component = descriptor ? descriptor->NewComponentDescriptor() : nullptr;
    if (!component)
        return AAX_ERROR_NULL_OBJECT;
    AAX_Result result = AAX_SUCCESS;

    // This and the following node blocks share one pattern: a wanted node is added and its flag
    // set, an unwanted one leaves a placeholder under the same field index. The index is thus
    // always described, and the flag tells a reader which of the two it holds.
    if (setup.mNeedsGlobalMIDI) {
        result |= component->AddMIDINode(kAaxField_GlobalMIDI, AAX_eMIDINodeType_Global,
                                         setup.mGlobalMIDINodeName.c_str(), setup.mGlobalMIDIEventMask);
        hasGlobalMidiNode.store(true, std::memory_order_relaxed);
    } else {
        result |= component->AddPrivateData(kAaxField_GlobalMIDI, kPlaceholderBytes);
    }
    if (setup.mNeedsInputMIDI) {
        result |= component->AddMIDINode(kAaxField_InputMIDI, AAX_eMIDINodeType_LocalInput,
                                         setup.mInputMIDINodeName.c_str(), setup.mInputMIDIChannelMask);
        hasInputMidiNode.store(true, std::memory_order_relaxed);
    } else {
        result |= component->AddPrivateData(kAaxField_InputMIDI, kPlaceholderBytes);
    }
    if (setup.mNeedsOutputMIDI) {
        result |= component->AddMIDINode(kAaxField_OutputMIDI, AAX_eMIDINodeType_LocalOutput,
                                         setup.mOutputMIDINodeName.c_str(), setup.mOutputMIDIChannelMask);
        hasOutputMidiNode.store(true, std::memory_order_relaxed);
    } else {
        result |= component->AddPrivateData(kAaxField_OutputMIDI, kPlaceholderBytes);
    }
    if (setup.mNeedsTransport) {
        // Always this name and mask, whatever the record holds.
        result |= component->AddMIDINode(kAaxField_Transport, AAX_eMIDINodeType_Transport, "Transport", 0xffff);
        hasTransportNode.store(true, std::memory_order_relaxed);
    } else {
        result |= component->AddPrivateData(kAaxField_Transport, kPlaceholderBytes);
    }

    // Too large a count is reported but does not stop the description; the loop below ends at
    // kMaxAdditionalMIDINodes whatever the count says.
    if (setup.mNumAdditionalInputMIDINodes > kMaxAdditionalMIDINodes) {
        constexpr const char* text = "setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes";
        logError("AAX: assertion \"%s\" failed\n", text);
        if (assertions)
            assertions->Assert(text);
    }
    // Starts at 1 because kAaxField_Transport + 0 is the transport node itself. With a count of 2,
    // the fields Transport + 1 and + 2 become input nodes whose names end in "1" and "2", and the
    // remaining ones get placeholders.
    for (int32_t k = 1; k <= kMaxAdditionalMIDINodes; ++k) {
        const AAX_CFieldIndex field = kAaxField_Transport + k;
        if (k <= setup.mNumAdditionalInputMIDINodes) {
            const std::string name = setup.mInputMIDINodeName + std::to_string(k);
            result |= component->AddMIDINode(field, AAX_eMIDINodeType_LocalInput, name.c_str(),
                                             setup.mInputMIDIChannelMask);
        } else {
            result |= component->AddPrivateData(field, kPlaceholderBytes);
        }
    }

    result |= component->AddAudioIn(kAaxField_AudioInputs);
    result |= component->AddAudioOut(kAaxField_AudioOutputs);
    result |= component->AddAudioBufferLength(kAaxField_BufferLength);
    result |= component->AddClock(kAaxField_Clock);
    if (setup.mNumMeters > 0) {
        // The smaller of the stated count and the ids really present, so the host is never told to
        // read past the id list: 4 meters with 2 ids describes 2.
        const uint32_t count = static_cast<uint32_t>(
            setup.mNumMeters < static_cast<int32_t>(setup.mMeterIDs.size()) ? setup.mNumMeters
                                                                           : setup.mMeterIDs.size());
        result |= component->AddMeters(kAaxField_Meters, setup.mMeterIDs.data(), count);
    } else {
        result |= component->AddPrivateData(kAaxField_Meters, kPlaceholderBytes);
    }
    // Capped to the most stems allowed; a count of zero or less adds none.
    const int32_t stems = setup.mNumAuxOutputStems < kMaxAuxOutputStems ? setup.mNumAuxOutputStems
                                                                          : kMaxAuxOutputStems;
    for (int32_t i = 0; i < stems; ++i)
        result |= component->AddAuxOutputStem(setup.mAuxOutputStemFormats[size_t(i)],
                                              setup.mAuxOutputStemNames[size_t(i)].c_str());
    // Must be the size ResetFieldData compares with, since the host later hands it a block for
    // this field.
    result |= component->AddPrivateData(kAaxField_PrivateData, sizeof(AAX_SInstrumentPrivateData));

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // Leaves before the component is added to the descriptor; the OR keeps earlier failures in the
    // answer.
    if (!properties)
        return result | AAX_ERROR_NULL_OBJECT;
    if (setup.mUseHostGeneratedGUI)
        result |= properties->AddProperty(AAX_eProperty_UsesHostGeneratedGUI, 1);
    result |= properties->AddProperty(AAX_eProperty_InputStemFormat, setup.mInputStemFormat);
    result |= properties->AddProperty(AAX_eProperty_OutputStemFormat, setup.mOutputStemFormat);
    result |= properties->AddProperty(AAX_eProperty_CanBypass, setup.mCanBypass ? 1 : 0);
    result |= properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<int32_t>(setup.mManufacturerID));
    result |= properties->AddProperty(AAX_eProperty_ProductID, static_cast<int32_t>(setup.mProductID));
    result |= properties->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<int32_t>(setup.mPluginID));
    result |= properties->AddProperty(AAX_eProperty_Kit301, 1);
    result |= properties->AddProperty(AAX_eProperty_Kit308, 1);
    // The property map is filled before it is handed over with the procedure, and the component
    // joins the descriptor only once it is complete.
    result |= component->AddProcessProc_Native(&DODUDE_CInstr::renderInstances, properties);
    result |= descriptor->AddComponent(component);
    return result;
}

void DODUDE_CInstr::renderInstances(void* const instancesBegin[], const void* instancesEnd)
{
    // The batch is half open: instancesEnd is the address just behind the last entry, so equal
    // pointers render nothing, and a null begin ends the loop at once.
    for (void* const* entry = instancesBegin; entry && entry != instancesEnd; ++entry) {
        auto* context = static_cast<AaxRenderContext*>(*entry);
        // An entry without a context, private data or instance is passed over and the rest of the
        // batch still renders.
        if (context && context->privateData && context->privateData->mInstance)
            context->privateData->mInstance->render(context);
    }
}
