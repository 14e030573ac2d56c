#include "plugin/EDrumTrafos.h"

#include "foundation/ConfigFile.h"
#include "plugin/NameToken.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "midi/MidiMessage.h"

namespace {

constexpr uint8_t kPolyPressure = 0xA0;
constexpr uint8_t kChannelPressure = 0xD0;

}  // namespace

// --- MidiTrafoBox ---------------------------------------------------------------------

int MidiTrafoBox::readEntry(ReaderContext& ctx)
{
    if (ctx.atLineEnd())
        return 1;
    const std::string word = ctx.nextText();
    if (word == "{") {
        // The rules stop at a line they report; the box drops that line and
        // reads on, so the rest of its block never reaches the table's reader.
        // Every pass consumes at least one line.
        while (transform.readBlock(ctx) == 0) {
        }
        chokeByAftertouch = transform.AutoAtOff;
        return 1;
    }
    if (!ctx.atLineEnd())
        reportError(ctx, "Unexpected extra found : %s\n", ctx.nextText().c_str());
    ctx.skipBlock();
    return 1;
}

bool MidiTrafoBox::transformEvent(int32_t& data1, int32_t& status, int32_t& data2)
{
    MidiMessage event;
    event.data1 = uint8_t(data1);
    event.status = uint8_t(status);
    event.data2 = uint8_t(data2);
    const bool dropped = transform.transformEvent(event) != 0;
    data1 = event.data1;
    status = event.status;
    data2 = event.data2;
    return dropped;
}

// --- EDrumTrafos -------------------------------------------------------------------------

int EDrumTrafos::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    MidiTrafoVector* table = key == "mapping" ? &mappings : key == "pedal" ? &pedalCurves : nullptr;
    if (!table) {
        reportError(ctx, "No such edrum trafo command : %s\n", key.c_str());
        ctx.skipBlock();
        return 1;
    }
    if (ctx.opensBlock())
        table->readBlock(ctx);
    return 1;
}

bool EDrumTrafos::load()
{
    mappings.deleteAll();
    pedalCurves.deleteAll();
    ConfigFile file;
    const bool found = file.open(kConfigName);
    if (found)
        readText(file);
    file.close();
    return found;
}

std::optional<std::string_view> EDrumTrafos::mappingName(int32_t i) const
{
    if (i < 1)
        return std::string_view("None");
    if (const MidiTrafoBox* box = mapping(i))
        return std::string_view(box->name);
    return std::nullopt;
}

std::optional<std::string_view> EDrumTrafos::pedalCurveName(int32_t i) const
{
    if (const MidiTrafoBox* box = pedalCurve(i))
        return std::string_view(box->name);
    return std::nullopt;
}

MidiTrafoBox* EDrumTrafos::mapping(int32_t i) const
{
    return i >= 1 && size_t(i) <= mappings.count() ? mappings[size_t(i - 1)] : nullptr;
}

MidiTrafoBox* EDrumTrafos::pedalCurve(int32_t i) const
{
    return i >= 0 && size_t(i) < pedalCurves.count() ? pedalCurves[size_t(i)] : nullptr;
}

int EDrumTrafos::mapEvent(int32_t mappingNumber, int32_t pedalCurveIndex, int32_t status, int32_t data1,
                          int32_t data2, MidiMessage out[2]) const
{
    MidiMessage event;
    event.data1 = uint8_t(data1);
    event.status = uint8_t(status & 0xF0);
    event.data2 = uint8_t(data2);

    MidiTrafoBox* map = mapping(mappingNumber);
    if (map && map->transform.transformEvent(event))
        return 0;
    if (MidiTrafoBox* curve = pedalCurve(pedalCurveIndex); curve && curve->transform.transformEvent(event))
        return 0;

    out[0] = event;
    if (map && map->chokeByAftertouch) {
        const uint8_t kind = event.status & 0xF0;
        if (kind == kPolyPressure && event.data2 > 64) {
            out[1] = event;
            out[1].data2 = 0;
            return 2;
        }
        if (kind == kChannelPressure && event.data1 > 64) {
            out[1] = event;
            out[1].data1 = 0;
            return 2;
        }
    }
    return 1;
}

void EDrumTrafos::writeStateLine(TextStream& out, int32_t mappingNumber, int32_t pedalCurveIndex) const
{
    const MidiTrafoBox* map = mapping(mappingNumber);
    const MidiTrafoBox* curve = pedalCurve(pedalCurveIndex);
    out << "edrum ";
    writeNameToken(out, map ? std::string_view(map->name) : std::string_view("none"));
    out << ' ';
    writeNameToken(out, curve ? std::string_view(curve->name) : std::string_view("none"));
    out << '\n';
}

void EDrumTrafos::readStateLine(ReaderContext& ctx, int32_t& mappingNumber, int32_t& pedalCurveIndex) const
{
    const std::string map = ctx.nextText();
    const std::string curve = ctx.nextText();
    mappingNumber = mappings.findIndex(map) + 1;
    pedalCurveIndex = pedalCurves.findIndex(curve);
}
