/*
 * Records what a bundle says about itself while its registration code runs. The collection creates
 * effect descriptors, these create component descriptors, and these create property maps; each
 * object fills a plain description and reports its calls to the collection's record(), which may
 * answer with an injected failure. Finished parts are copied upwards: properties into the
 * component, the component into the effect. AddEffect then marks the effect as added, and the host
 * reads the result through effects() and package(). The collection owns all these objects, so the
 * pointers it hands out last as long as it does.
 */
#include "tools/fake-aax-host/FakeCollection.h"

#include <algorithm>

namespace fakeaax {

// Keeps the properties in the order they were added; a property given twice is stored twice.
class FakeCollection::PropertyMap final : public AAX_IPropertyMap
{
public:
    explicit PropertyMap(FakeCollection& owner) : owner_(owner) {}
    AAX_Result AddProperty(AAX_EProperty property, int32_t value) override
    {
        const AAX_Result result = owner_.record("AddProperty");
        if (result == AAX_SUCCESS)
            properties.emplace_back(property, value);
        return result;
    }
    std::vector<std::pair<AAX_EProperty, int32_t>> properties;

private:
    FakeCollection& owner_;
};

// Builds one component's description. The field methods differ only in what they fill in; add()
// does the checking and storing for all of them.
class FakeCollection::ComponentDescriptor final : public AAX_IComponentDescriptor
{
public:
    explicit ComponentDescriptor(FakeCollection& owner) : owner_(owner) {}

    AAX_Result AddMIDINode(AAX_CFieldIndex index, AAX_EMIDINodeType type, const char* name, uint32_t mask) override
    {
        FieldDescription field;
        field.kind = FieldDescription::Kind::MidiNode;
        field.midiType = type;
        field.name = name ? name : "";
        field.mask = mask;
        return add("AddMIDINode", index, std::move(field));
    }
    AAX_Result AddPrivateData(AAX_CFieldIndex index, int32_t bytes) override
    {
        FieldDescription field;
        field.kind = FieldDescription::Kind::PrivateData;
        field.bytes = bytes;
        return add("AddPrivateData", index, std::move(field));
    }
    AAX_Result AddAudioIn(AAX_CFieldIndex index) override
    {
        return add("AddAudioIn", index, kind(FieldDescription::Kind::AudioIn));
    }
    AAX_Result AddAudioOut(AAX_CFieldIndex index) override
    {
        return add("AddAudioOut", index, kind(FieldDescription::Kind::AudioOut));
    }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex index) override
    {
        return add("AddAudioBufferLength", index, kind(FieldDescription::Kind::BufferLength));
    }
    AAX_Result AddClock(AAX_CFieldIndex index) override
    {
        return add("AddClock", index, kind(FieldDescription::Kind::Clock));
    }
    AAX_Result AddMeters(AAX_CFieldIndex index, const AAX_CTypeID* ids, uint32_t count) override
    {
        FieldDescription field = kind(FieldDescription::Kind::Meters);
        // Without an ID array the count is ignored and the field is stored with no meters.
        if (ids)
            field.meterIDs.assign(ids, ids + count);
        return add("AddMeters", index, std::move(field));
    }
    AAX_Result AddAuxOutputStem(AAX_EStemFormat format, const char* name) override
    {
        const AAX_Result result = owner_.record("AddAuxOutputStem");
        if (result == AAX_SUCCESS)
            description.auxStems.push_back({format, name ? name : ""});
        return result;
    }
    AAX_IPropertyMap* NewPropertyMap() override
    {
        if (owner_.record("NewPropertyMap") != AAX_SUCCESS)
            return nullptr;
        // Held through a unique_ptr, so the map stays at its address when the vector grows and the
        // plug-in's pointer remains valid.
        owner_.maps_.push_back(std::make_unique<PropertyMap>(owner_));
        return owner_.maps_.back().get();
    }
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override
    {
        // An injected failure is answered before the arguments are looked at, so it shows even
        // when they are null.
        const AAX_Result result = owner_.record("AddProcessProc_Native");
        if (result != AAX_SUCCESS)
            return result;
        if (!proc || !properties)
            return AAX_ERROR_NULL_OBJECT;
        description.process = proc;
        // Takes a copy, so properties added to the map after this call do not reach the component.
        // The cast requires a map that came from NewPropertyMap. A second process procedure
        // replaces the first.
        description.properties = static_cast<PropertyMap*>(properties)->properties;
        return AAX_SUCCESS;
    }

    ComponentDescription description;

private:
    static FieldDescription kind(FieldDescription::Kind k)
    {
        FieldDescription field;
        field.kind = k;
        return field;
    }
    // The common end of the field methods. The call is recorded first, so it appears in calls()
    // even when the field is then refused.
    AAX_Result add(const char* operation, AAX_CFieldIndex index, FieldDescription field)
    {
        const AAX_Result result = owner_.record(operation);
        if (result != AAX_SUCCESS)
            return result;
        // An index can be used once per component. Adding field 3 twice stores the first, and the
        // second leaves an assertion text and an error, with the description unchanged.
        if (index < 0 || description.field(index)) {
            owner_.assertions_.Assert((std::string(operation) + ": field " + std::to_string(index) +
                                       " is taken or out of range").c_str());
            return AAX_ERROR_INVALID_ARGUMENT;
        }
        field.index = index;
        description.fields.push_back(std::move(field));
        return AAX_SUCCESS;
    }

    FakeCollection& owner_;
};

// Builds one effect's description. Unlike a component it is not copied when it is added, so later
// calls on this descriptor still show in what effects() returns.
class FakeCollection::EffectDescriptor final : public AAX_IEffectDescriptor
{
public:
    explicit EffectDescriptor(FakeCollection& owner) : owner_(owner) {}

    AAX_Result AddName(const char* name) override
    {
        const AAX_Result result = owner_.record("AddName");
        if (result == AAX_SUCCESS)
            description.names.emplace_back(name ? name : "");
        return result;
    }
    AAX_Result AddCategory(uint32_t category) override
    {
        const AAX_Result result = owner_.record("AddCategory");
        if (result == AAX_SUCCESS)
            description.categories.push_back(category);
        return result;
    }
    AAX_Result AddResourceInfo(AAX_EResourceType type, const char* file) override
    {
        const AAX_Result result = owner_.record("AddResourceInfo");
        if (result == AAX_SUCCESS)
            description.resources.emplace_back(type, file ? file : "");
        return result;
    }
    AAX_Result AddProcPtr(AAX_CProcPtr proc, AAX_EProcPtrID id) override
    {
        const AAX_Result result = owner_.record("AddProcPtr");
        if (result == AAX_SUCCESS)
            description.procedures.emplace_back(id, proc);
        return result;
    }
    AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        if (owner_.record("NewComponentDescriptor") != AAX_SUCCESS)
            return nullptr;
        owner_.components_.push_back(std::make_unique<ComponentDescriptor>(owner_));
        return owner_.components_.back().get();
    }
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override
    {
        const AAX_Result result = owner_.record("AddComponent");
        if (result != AAX_SUCCESS)
            return result;
        if (!component)
            return AAX_ERROR_NULL_OBJECT;
        // Copies the component as it is now: its fields and its process procedure have to be in
        // place before this call. The cast requires a descriptor from NewComponentDescriptor.
        description.components.push_back(static_cast<ComponentDescriptor*>(component)->description);
        return AAX_SUCCESS;
    }

    EffectDescription description;

private:
    FakeCollection& owner_;
};

// Keeps a reference to the log, which therefore has to outlive the collection.
FakeCollection::FakeCollection(AssertionLog& assertions) : assertions_(assertions) {}

// Defined here and not in the header, because the unique_ptr members can only delete the nested
// classes where these are complete types.
FakeCollection::~FakeCollection() = default;

AAX_Result FakeCollection::record(const char* operation)
{
    calls_.emplace_back(operation);
    // The call has just been appended, so the count includes it and starts at 1. With a failure
    // set for the second "AddName", the first call counts 1 and succeeds, and the second counts 2
    // and gets the injected result, even if it is made on another effect.
    const int occurrence = static_cast<int>(std::count(calls_.begin(), calls_.end(), calls_.back()));
    for (const InjectedFailure& failure : failures_)
        if (failure.operation == operation && failure.occurrence == occurrence)
            return failure.result;
    return AAX_SUCCESS;
}

AAX_IEffectDescriptor* FakeCollection::NewDescriptor()
{
    record("NewDescriptor");
    // A negative limit means no limit. With a limit of 2 the third call finds two descriptors and
    // returns null.
    if (descriptorLimit_ >= 0 && static_cast<int>(descriptors_.size()) >= descriptorLimit_)
        return nullptr;
    descriptors_.push_back(std::make_unique<EffectDescriptor>(*this));
    return descriptors_.back().get();
}

AAX_Result FakeCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor)
{
    const AAX_Result result = record("AddEffect");
    if (result != AAX_SUCCESS)
        return result;
    if (!effectID || !descriptor)
        return AAX_ERROR_NULL_OBJECT;
    // Only effects already added are compared, so a descriptor that was created but not added
    // can't block an identifier.
    if (effect(effectID)) {
        assertions_.Assert((std::string("AddEffect: '") + effectID + "' was added before").c_str());
        return AAX_ERROR_DUPLICATE_ID;
    }
    // The identifier is set here, so a descriptor that was never added has none from this class.
    // The cast requires a descriptor from NewDescriptor.
    auto* own = static_cast<EffectDescriptor*>(descriptor);
    own->description.identifier = effectID;
    own->description.added = true;
    return AAX_SUCCESS;
}

AAX_Result FakeCollection::SetManufacturerName(const char* name)
{
    const AAX_Result result = record("SetManufacturerName");
    // Null is stored as an empty name, and a failed call leaves the earlier name in place.
    if (result == AAX_SUCCESS)
        package_.manufacturer = name ? name : "";
    return result;
}

AAX_Result FakeCollection::AddPackageName(const char* name)
{
    const AAX_Result result = record("AddPackageName");
    if (result == AAX_SUCCESS)
        package_.names.emplace_back(name ? name : "");
    return result;
}

AAX_Result FakeCollection::SetPackageVersion(uint32_t version)
{
    const AAX_Result result = record("SetPackageVersion");
    if (result == AAX_SUCCESS)
        package_.version = version;
    return result;
}

std::vector<const EffectDescription*> FakeCollection::descriptors() const
{
    std::vector<const EffectDescription*> all;
    for (const auto& descriptor : descriptors_)
        all.push_back(&descriptor->description);
    return all;
}

// The order is that of the NewDescriptor calls. The pointers lead into the collection's own
// descriptors, so they must not be used after it is gone.
std::vector<const EffectDescription*> FakeCollection::effects() const
{
    std::vector<const EffectDescription*> added;
    for (const auto& descriptor : descriptors_)
        if (descriptor->description.added)
            added.push_back(&descriptor->description);
    return added;
}

// Returns null for an unknown identifier, which AddEffect relies on to detect duplicates.
const EffectDescription* FakeCollection::effect(const std::string& identifier) const
{
    for (const auto& descriptor : descriptors_)
        if (descriptor->description.added && descriptor->description.identifier == identifier)
            return &descriptor->description;
    return nullptr;
}

}  // namespace fakeaax
