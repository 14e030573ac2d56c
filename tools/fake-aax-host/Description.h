// What a plug-in described to the fake AAX host: its effects with their names,
// categories, resources, creators and components (fields by index, aux stems,
// properties in order, render procedure), and the package.
#pragma once

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_ICollection.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fakeaax {

struct FieldDescription
{
    enum class Kind { MidiNode, PrivateData, AudioIn, AudioOut, BufferLength, Clock, Meters };

    AAX_CFieldIndex index = 0;
    Kind kind = Kind::PrivateData;
    AAX_EMIDINodeType midiType = AAX_eMIDINodeType_LocalInput;
    std::string name;                   // MIDI nodes
    uint32_t mask = 0;                  // MIDI nodes
    int32_t bytes = 0;                  // private data
    std::vector<AAX_CTypeID> meterIDs;  // meters
};

struct AuxStemDescription
{
    AAX_EStemFormat format = AAX_eStemFormat_Mono;
    std::string name;
};

struct ComponentDescription
{
    std::vector<FieldDescription> fields;                       // in the order described
    std::vector<AuxStemDescription> auxStems;
    std::vector<std::pair<AAX_EProperty, int32_t>> properties;  // in the order added
    AAX_CProcessProc process = nullptr;

    // The description of a field; null when it was not described.
    const FieldDescription* field(AAX_CFieldIndex index) const;
    // The last value of a property; fallback when it was not added.
    int32_t property(AAX_EProperty property, int32_t fallback = 0) const;
    // The fields the render context needs (highest index + 1).
    int32_t fieldCount() const;
    // Channels of the host's output buffers: the main stem's, then every aux stem's.
    int32_t outputChannels() const;
    int32_t inputChannels() const;
};

struct EffectDescription
{
    std::string identifier;             // empty until the effect was added
    bool added = false;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<std::pair<AAX_EResourceType, std::string>> resources;
    std::vector<std::pair<AAX_EProcPtrID, AAX_CProcPtr>> procedures;
    std::vector<ComponentDescription> components;

    AAX_CProcPtr procedure(AAX_EProcPtrID id) const;
};

struct PackageDescription
{
    std::string manufacturer;
    std::vector<std::string> names;
    uint32_t version = 0;
};

// Four characters of an id ("GvkE"), unprintable ones as '?'.
std::string fourCharacters(uint32_t id);

// A readable listing of an effect or the package, one item a line.
std::string describeEffect(const EffectDescription& effect);
std::string describePackage(const PackageDescription& package);

}  // namespace fakeaax
