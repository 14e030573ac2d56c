// The description interfaces a host hands to a plug-in's registration entry:
// the collection of effects, one effect's descriptor, a processing
// component's descriptor and its property map. The host owns every object it
// hands out; they live until the registration call returns.
#pragma once

#include "platform/aax/AAX.h"

class AAX_CEffectParameters;
class AAX_CEffectGUI;
class AAX_IAssertionService;

// The creators registered with AddProcPtr; each answers a new object that the
// host owns, or null.
typedef AAX_CEffectParameters* (*AAX_CreateEffectParametersProc)();
typedef AAX_CEffectGUI* (*AAX_CreateEffectGUIProc)();
typedef void (*AAX_CProcPtr)();         // any of them, as AddProcPtr takes it

// The native render procedure: one call for a batch of instances. Each entry
// of [instancesBegin, instancesEnd) points to one instance's render context,
// laid out as the component described it (pointer-sized fields by index).
typedef void (*AAX_CProcessProc)(void* const instancesBegin[], const void* instancesEnd);

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(AAX_EProperty property, int32_t value) = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    // mask: MIDI channels (bit 0 channel 1) of a local node, events of a global node.
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                   uint32_t mask) = 0;
    // A block of bytes the host keeps for the instance; the plug-in fills it
    // in AAX_CEffectParameters::ResetFieldData.
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t bytes) = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;            // float* const* channels
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;           // main stem, then aux stems
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;  // int32_t* frames
    virtual AAX_Result AddClock(AAX_CFieldIndex field) = 0;              // int64_t* frames
    virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, uint32_t count) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_EStemFormat format, const char* name) = 0;
    // A map that the host owns; filled, then handed to AddProcessProc_Native.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;               // AAX_EPlugInCategory
    virtual AAX_Result AddResourceInfo(AAX_EResourceType type, const char* file) = 0;
    virtual AAX_Result AddProcPtr(AAX_CProcPtr proc, AAX_EProcPtrID id) = 0;
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // Null when the host gives no more descriptors.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
    virtual AAX_IAssertionService* GetAssertionService() = 0;
};
