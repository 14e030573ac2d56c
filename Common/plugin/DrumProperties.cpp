// Drum properties: per kit position (and extra percussion slot) a volume and
// a pitch factor, a velocity offset and a drum of another library, one line
// per position that differs from the defaults; and the kit preset text, which
// carries them in a "drumprops" block.
#include "plugin/DrumProperties.h"

#include "plugin/DrumSlotChooser.h"
#include "plugin/LibraryCatalogue.h"
#include "plugin/MV2BaseClass.h"

#include "foundation/CheckedNumber.h"
#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "kit/InstrumentSetup.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "plugin/NameToken.h"
#include "foundation/Parse.h"
#include "kit/Position.h"
#include "plugin/StateTextContext.h"
#include "foundation/TextStream.h"

#include <cmath>

namespace {

// A position's volume and pitch factors: +24 dB, four octaves up.
constexpr double kMaxPositionGain = 16.0;
constexpr double kMaxPositionPitch = 16.0;

constexpr const char* kExtraSlotPrefix = "XPerc-";
constexpr float kFactorTolerance = 0.00001f;

class DrumPropertiesReader : public ConfigFileReader
{
public:
    explicit DrumPropertiesReader(DrumProperties& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override { return owner_.readDrumPropertyLine(ctx); }

private:
    DrumProperties& owner_;
};

// Splits a kit preset text into its own lines and the lines of its
// "drumprops" block (without the block's braces).
void splitDrumProps(const std::string& text, std::string& kit, std::string& props, bool& hasProps)
{
    hasProps = false;
    int depth = 0;   // inside drumprops: nesting below it
    bool inside = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        const std::string_view trimmed = first == std::string_view::npos ? std::string_view() : line.substr(first);
        const size_t last = trimmed.find_last_not_of(" \t");
        const bool opens = last != std::string_view::npos && trimmed[last] == '{';
        if (inside) {
            if (!trimmed.empty() && trimmed.front() == '}') {
                if (depth == 0) {
                    inside = false;
                    at = end + 1;
                    continue;
                }
                --depth;
            } else if (opens) {
                ++depth;
            }
            props.append(line);
            props.push_back('\n');
        } else if (opens && trimmed.rfind("drumprops", 0) == 0
                   && (trimmed.size() == 9 || trimmed[9] == ' ' || trimmed[9] == '\t' || trimmed[9] == '{')) {
            inside = true;
            hasProps = true;
            depth = 0;
        } else {
            kit.append(line);
            kit.push_back('\n');
        }
        at = end + 1;
    }
}

}  // namespace

void DrumProperties::writePositionProperties(TextStream& out, int32_t row)
{
    const PositionProperties* props = kit.positionRow(row);
    if (props == nullptr)
        return;
    const int32_t positions = kit.positionCount();
    const XPad* slot = row < positions && kit.positionUsesXPad(row) ? kit.xpadAt(row) : nullptr;
    const bool crossLibrary = slot != nullptr && slot->libraryIndex() >= 0;
    const bool volume = std::fabs(props->volumeFactor - 1.0f) > kFactorTolerance;
    const bool pitch = std::fabs(props->pitchFactor - 1.0f) > kFactorTolerance;
    if (!crossLibrary && !volume && !pitch && props->velocityOffset == 0)
        return;
    if (row < positions)
        writeQuotedName(out, kit.positionAt(row)->name);
    else
        writeQuotedName(out, kExtraSlotPrefix + std::to_string(row - positions));
    if (crossLibrary) {
        const MVXName* library = catalogue.libraryAt(slot->libraryIndex());
        const InstrumentSetup* setup = slot->librarySetup();
        std::string positionName, drumName;
        if (setup != nullptr && slot->drumIndex() >= 0 && size_t(slot->drumIndex()) < setup->drums().size()) {
            const Drum* drum = setup->drums()[size_t(slot->drumIndex())];
            for (const Position* position : setup->positions().items())
                for (size_t d = 0; d < position->drums.size(); ++d)
                    if (position->drums.at(int(d)) == drum && positionName.empty()) {
                        positionName = position->name;
                        drumName = drum->name;
                    }
        }
        out << " x ";
        writeQuotedName(out, library != nullptr ? library->identifier() : std::string());
        out << ' ';
        writeQuotedName(out, positionName);
        out << ' ';
        writeQuotedName(out, drumName);
    }
    if (volume) {
        out << " vol ";
        out.writeExact(props->volumeFactor);
    }
    if (pitch) {
        out << " pitch ";
        out.writeExact(props->pitchFactor);
    }
    if (props->velocityOffset != 0)
        out << " vel " << int(props->velocityOffset);
    out << '\n';
}

void DrumProperties::writeDrumProperties(TextStream& out, bool withExtraSlots)
{
    const int32_t positions = kit.positionCount();
    for (int32_t i = 0; i < positions; ++i)
        writePositionProperties(out, i);
    if (withExtraSlots && kit.extraPercussionSelected)
        writeExtraSlotProperties(out);
}

void DrumProperties::writeExtraSlotProperties(TextStream& out)
{
    const int32_t positions = kit.positionCount();
    for (int32_t s = 0; s < XPadPlug<MV2BaseClass>::kExtraSlots; ++s)
        writePositionProperties(out, positions + s);
}

int DrumProperties::readDrumProperties(ReaderContext& ctx)
{
    state.drumPropsRead = true;
    kit.resetPositionProperties();
    kit.restoreOwnDrums();
    DrumPropertiesReader reader(*this);
    return reader.readBlock(ctx);
}

int DrumProperties::readExtraSlotProperties(ReaderContext& ctx)
{
    kit.resetExtraSlotProperties();
    DrumPropertiesReader reader(*this);
    return reader.readBlock(ctx);
}

int DrumProperties::readDrumPropertyLine(ReaderContext& ctx)
{
    const std::string name = ctx.keyword();
    const int32_t positions = kit.positionCount();
    // A kit position, or "XPerc-0" to "XPerc-2" while extra percussion is in use.
    const int32_t row = kit.rowOfPositionName(name);
    if (row < 0 || kit.positionRow(row) == nullptr) {
        ConfigFileReader::reportError(ctx, "No such position '%s'\n", name.c_str());
        return 1;
    }
    bool volumeSet = false, pitchSet = false, velocitySet = false;
    while (!ctx.atLineEnd()) {
        const std::string word = ctx.nextText();
        if (word == "x") {
            const std::string libraryName = ctx.nextText();
            const std::string positionName = ctx.nextText();
            const std::string drumName = ctx.nextText();
            const int32_t library = catalogue.findLibrary(libraryName);
            MVXName* entry = catalogue.libraryAt(library);
            if (library < 0 || entry == nullptr) {
                ConfigFileReader::reportError(ctx, "No such MVX '%s'\n", libraryName.c_str());
                continue;
            }
            InstrumentSetup* setup = entry->getSetup(&micSet);
            const int position = setup != nullptr ? setup->positions().findIndexByName(positionName) : -1;
            if (position < 0) {
                ConfigFileReader::reportError(ctx, "No such positions '%s' in '%s'\n", positionName.c_str(), libraryName.c_str());
                continue;
            }
            const Position& theirs = *setup->positions()[size_t(position)];
            const int drum = drumName.empty() ? -1 : theirs.drums.findIndexByName(drumName);
            if (drum < 0 && !drumName.empty()) {
                ConfigFileReader::reportError(ctx, "No such drum '%s' in '%s'\n", drumName.c_str(), theirs.name.c_str());
                continue;
            }
            int32_t global = -1;
            if (drum >= 0) {
                const Drum* wanted = theirs.drums.at(drum);
                const std::vector<Drum*>& all = setup->drums();
                for (size_t i = 0; i < all.size(); ++i)
                    if (all[i] == wanted)
                        global = int32_t(i);
            }
            if (global >= 0)
                chooser.selectPositionDrum(row, library, global, 0);
            else
                chooser.exchangeDrum(row, library, -1, -1);
        } else if (word == "vol") {
            // A gain of the position's pads, at most +24 dB; NaN or below 0 is
            // refused and the factor stays.
            const std::string& text = ctx.nextText();
            const double value = parseDouble(text);
            if (!(value >= 0.0)) {
                ConfigFileReader::reportError(ctx, "Illegal volume value %g\n", value);
                continue;
            }
            kit.setPositionVolume(row, float(checkedDouble(value, text, 0.0, kMaxPositionGain, 1.0, ctx.origin("vol"))));
            volumeSet = true;
        } else if (word == "pitch") {
            // A pitch ratio from 0.1 to four octaves up; below 0.1 (or NaN) it
            // is refused and the factor stays.
            const std::string& text = ctx.nextText();
            const double value = parseDouble(text);
            if (!(value >= 0.1)) {
                ConfigFileReader::reportError(ctx, "Illegal pitch value %g\n", value);
                continue;
            }
            kit.setPositionPitch(row, float(checkedDouble(value, text, 0.1, kMaxPositionPitch, 1.0, ctx.origin("pitch"))));
            pitchSet = true;
        } else if (word == "vel") {
            kit.setPositionVelocity(row, ctx.nextIntWithin(-127, 127, "vel"));   // added to the velocities
            velocitySet = true;
        } else {
            ConfigFileReader::reportError(ctx, "Unknown drum property: '%s'\n", word.c_str());
            break;
        }
    }
    if (row >= positions) {
        if (!volumeSet)
            kit.setPositionVolume(row, 1.0f);
        if (!pitchSet)
            kit.setPositionPitch(row, 1.0f);
        if (!velocitySet)
            kit.setPositionVelocity(row, 0);
    }
    return 1;
}

void DrumProperties::writeKitPresetText(TextStream& out)
{
    kitSetup.writeKitPreset(out);
    if (kit.positionRow(0) != nullptr && !state.writingCompound) {
        out << "drumprops {\n";
        writeDrumProperties(out, false);
        out << "}\n";
    }
}

void DrumProperties::writeKitChoiceText(TextStream& out)
{
    kitSetup.writeKitPreset(out);
    out << "drumprops {\n}\n";
}

void DrumProperties::readKitPresetString(const std::string& text, const char* name)
{
    std::string kitLines, props;
    bool hasProps = false;
    splitDrumProps(text, kitLines, props, hasProps);
    {
        ConfigFile kitText(kitLines, name);
        ReaderContext ctx(kitText);
        kitSetup.parseDrumFile(ctx);
    }
    if (hasProps) {
        if (!state.applyingSamplerPreset) {
            ConfigFile propsText(props, name);
            ReaderContext ctx(propsText);
            readDrumProperties(ctx);
        }
    } else if (kit.positionRow(0) != nullptr && !state.applyingSamplerPreset) {
        kit.restoreOwnDrums();
        kit.resetPositionProperties();
    }
}

int DrumProperties::readKitPresetText(ReaderContext& ctx)
{
    const std::string text = ctx.captureBlock();
    readKitPresetString(text, ctx.sourceName().c_str());
    return 1;
}
