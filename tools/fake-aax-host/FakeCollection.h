// The fake host's description objects: the collection handed to a bundle's
// registration entry, its effect and component descriptors and property maps.
// They record every call, and a test can make the n-th call of one operation
// fail, or let the collection run out of descriptors.
#pragma once

#include "platform/aax/AAX_IAssertionService.h"
#include "platform/aax/AAX_ICollection.h"
#include "tools/fake-aax-host/Description.h"

#include <memory>
#include <string>
#include <vector>

namespace fakeaax {

// Texts of the plug-in's failed checks, in order.
class AssertionLog final : public AAX_IAssertionService
{
public:
    void Assert(const char* text) override { texts_.emplace_back(text ? text : ""); }
    const std::vector<std::string>& texts() const { return texts_; }
    void clear() { texts_.clear(); }

private:
    std::vector<std::string> texts_;
};

struct InjectedFailure
{
    std::string operation;              // "AddName", "AddMIDINode", "AddEffect", … (the interface's names)
    int occurrence = 1;                 // counted from 1 over the whole description
    AAX_Result result = -20099;
};

class FakeCollection final : public AAX_ICollection
{
public:
    explicit FakeCollection(AssertionLog& assertions);
    ~FakeCollection() override;

    // Set before the description.
    void injectFailure(const InjectedFailure& failure) { failures_.push_back(failure); }
    void limitDescriptors(int count) { descriptorLimit_ = count; }

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;
    AAX_IAssertionService* GetAssertionService() override { return &assertions_; }

    // Every descriptor handed out, added or not, in order.
    std::vector<const EffectDescription*> descriptors() const;
    // The effects added, in order.
    std::vector<const EffectDescription*> effects() const;
    const EffectDescription* effect(const std::string& identifier) const;
    const PackageDescription& package() const { return package_; }
    // The operations called, in order ("AddName", "NewComponentDescriptor", …).
    const std::vector<std::string>& calls() const { return calls_; }

    // Records a call; answers the injected failure when this is its occurrence.
    AAX_Result record(const char* operation);

private:
    class EffectDescriptor;
    class ComponentDescriptor;
    class PropertyMap;

    AssertionLog& assertions_;
    std::vector<InjectedFailure> failures_;
    std::vector<std::string> calls_;
    int descriptorLimit_ = -1;
    std::vector<std::unique_ptr<EffectDescriptor>> descriptors_;
    std::vector<std::unique_ptr<ComponentDescriptor>> components_;
    std::vector<std::unique_ptr<PropertyMap>> maps_;
    PackageDescription package_;
};

}  // namespace fakeaax
