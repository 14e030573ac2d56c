#include "tools/fake-aax-host/Description.h"

#include <algorithm>
#include <cstdio>

namespace fakeaax {

const FieldDescription* ComponentDescription::field(AAX_CFieldIndex index) const
{
    for (const FieldDescription& f : fields)
        if (f.index == index)
            return &f;
    return nullptr;
}

int32_t ComponentDescription::property(AAX_EProperty id, int32_t fallback) const
{
    int32_t value = fallback;
    for (const auto& [property, v] : properties)
        if (property == id)
            value = v;
    return value;
}

int32_t ComponentDescription::fieldCount() const
{
    int32_t count = 0;
    for (const FieldDescription& f : fields)
        count = std::max(count, f.index + 1);
    return count;
}

int32_t ComponentDescription::outputChannels() const
{
    int32_t channels = aaxStemChannelCount(property(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Mono));
    for (const AuxStemDescription& stem : auxStems)
        channels += aaxStemChannelCount(stem.format);
    return channels;
}

int32_t ComponentDescription::inputChannels() const
{
    return aaxStemChannelCount(property(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono));
}

AAX_CProcPtr EffectDescription::procedure(AAX_EProcPtrID id) const
{
    for (const auto& [procedureID, proc] : procedures)
        if (procedureID == id)
            return proc;
    return nullptr;
}

std::string fourCharacters(uint32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

namespace {

const char* fieldKind(const FieldDescription& field)
{
    switch (field.kind) {
    case FieldDescription::Kind::MidiNode:
        switch (field.midiType) {
        case AAX_eMIDINodeType_LocalInput:
            return "MIDI input";
        case AAX_eMIDINodeType_LocalOutput:
            return "MIDI output";
        case AAX_eMIDINodeType_Global:
            return "global MIDI";
        case AAX_eMIDINodeType_Transport:
            return "transport";
        }
        return "MIDI node";
    case FieldDescription::Kind::PrivateData:
        return "private data";
    case FieldDescription::Kind::AudioIn:
        return "audio in";
    case FieldDescription::Kind::AudioOut:
        return "audio out";
    case FieldDescription::Kind::BufferLength:
        return "buffer length";
    case FieldDescription::Kind::Clock:
        return "clock";
    case FieldDescription::Kind::Meters:
        return "meters";
    }
    return "?";
}

std::string stemName(int32_t format)
{
    if (format == AAX_eStemFormat_Mono)
        return "mono";
    if (format == AAX_eStemFormat_Stereo)
        return "stereo";
    char text[32];
    std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(format));
    return text;
}

}  // namespace

std::string describeEffect(const EffectDescription& effect)
{
    std::string text = "effect " + (effect.added ? effect.identifier : std::string("(not added)")) + "\n";
    for (const std::string& name : effect.names)
        text += "  name \"" + name + "\"\n";
    char line[256];
    for (uint32_t category : effect.categories) {
        std::snprintf(line, sizeof(line), "  category 0x%x\n", static_cast<unsigned>(category));
        text += line;
    }
    for (const auto& [type, file] : effect.resources)
        text += "  resource " + std::to_string(type) + " \"" + file + "\"\n";
    for (const auto& [id, proc] : effect.procedures)
        text += "  procedure " + std::to_string(id) + (proc ? "" : " (null)") + "\n";
    for (const ComponentDescription& component : effect.components) {
        text += "  component\n";
        for (const FieldDescription& field : component.fields) {
            std::snprintf(line, sizeof(line), "    field %d: %s", static_cast<int>(field.index), fieldKind(field));
            text += line;
            if (field.kind == FieldDescription::Kind::MidiNode) {
                std::snprintf(line, sizeof(line), " \"%s\" mask 0x%x", field.name.c_str(),
                              static_cast<unsigned>(field.mask));
                text += line;
            } else if (field.kind == FieldDescription::Kind::PrivateData) {
                text += " " + std::to_string(field.bytes) + " bytes";
            }
            text += "\n";
        }
        for (const AuxStemDescription& stem : component.auxStems)
            text += "    aux stem " + stemName(stem.format) + " \"" + stem.name + "\"\n";
        for (const auto& [property, value] : component.properties) {
            std::string shown = std::to_string(value);
            if (property == AAX_eProperty_InputStemFormat || property == AAX_eProperty_OutputStemFormat)
                shown = stemName(value);
            else if (property == AAX_eProperty_ManufacturerID || property == AAX_eProperty_ProductID
                     || property == AAX_eProperty_PlugInID_Native)
                shown = "'" + fourCharacters(static_cast<uint32_t>(value)) + "'";
            text += "    property " + std::to_string(property) + " = " + shown + "\n";
        }
        text += std::string("    render procedure") + (component.process ? "" : " (none)") + "\n";
    }
    return text;
}

std::string describePackage(const PackageDescription& package)
{
    std::string text = "package by \"" + package.manufacturer + "\", version " + std::to_string(package.version) + "\n";
    for (const std::string& name : package.names)
        text += "  name \"" + name + "\"\n";
    return text;
}

}  // namespace fakeaax
