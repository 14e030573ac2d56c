/*
 * Plain functions through which a host creates, runs and controls an effect chain core. Control
 * calls enter effectCoreDispatch, which picks the work by opcode; for a setting, the channel
 * number selects a row of a fixed table, and the row's kind decides how the float is read or
 * written. Preset settings and readings go through Core::withPreset and so take the core's command
 * lock, while audio blocks, reset, tempo and song position do without it. A core lives from
 * effectCoreCreate until the destroy opcode, after which its pointer must not be used.
 */
#include "effects/chain/EffectCoreEntry.h"

#include "effects/chain/Core.h"
#include "foundation/Log.h"
#include "effects/chain/Preset.h"
#include "foundation/StringUtil.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using Kind = CoreChannelKind;

// Stands where other rows carry a preset channel, for parameters of the whole chain; -1 cannot
// collide with channels 0 to 3.
constexpr int16_t kGlobal = -1;
constexpr int16_t kSend = ParamAddress::kAuxSendKind;
// Marks a row that addresses the channel itself or a global, not one of its slots.
constexpr int16_t kNoSlot = -1;

// The preset's channels: 0 "in", 1 "aux1", 2 "aux2", 3 "out".
constexpr std::array<CoreChannel, kCoreChannelCount> kChannels = {{
    {Kind::kSlotSwitch, 0, 0, "power"},   // 0-4: slots of "in"
    {Kind::kSlotSwitch, 0, 1, "power"},
    {Kind::kSlotSwitch, 0, 2, "power"},
    {Kind::kSlotSwitch, 0, 3, "power"},
    {Kind::kSlotSwitch, 0, 4, "power"},
    {Kind::kSlotSwitch, 1, 0, "power"},   // 5-9: slots of "aux1"
    {Kind::kSlotSwitch, 1, 1, "power"},
    {Kind::kSlotSwitch, 1, 2, "power"},
    {Kind::kSlotSwitch, 1, 3, "power"},
    {Kind::kSlotSwitch, 1, 4, "power"},
    {Kind::kSlotSwitch, 2, 0, "power"},   // 10-14: slots of "aux2"
    {Kind::kSlotSwitch, 2, 1, "power"},
    {Kind::kSlotSwitch, 2, 2, "power"},
    {Kind::kSlotSwitch, 2, 3, "power"},
    {Kind::kSlotSwitch, 2, 4, "power"},
    {Kind::kSlotSwitch, 3, 0, "power"},   // 15-19: slots of "out"
    {Kind::kSlotSwitch, 3, 1, "power"},
    {Kind::kSlotSwitch, 3, 2, "power"},
    {Kind::kSlotSwitch, 3, 3, "power"},
    {Kind::kSlotSwitch, 3, 4, "power"},
    {Kind::kValue, 0, kNoSlot, "volume"},   // 20-24: "in"
    {Kind::kValue, 0, kNoSlot, "pan"},
    {Kind::kSwitch, 0, kNoSlot, "mute"},
    {Kind::kSwitch, 0, kNoSlot, "solo"},
    {Kind::kSwitch, 0, kNoSlot, "phase"},
    {Kind::kValue, 1, kNoSlot, "volume"},   // 25-29: "aux1"
    {Kind::kValue, 1, kNoSlot, "pan"},
    {Kind::kSwitch, 1, kNoSlot, "mute"},
    {Kind::kSwitch, 1, kNoSlot, "solo"},
    {Kind::kSwitch, 1, kNoSlot, "phase"},
    {Kind::kValue, 2, kNoSlot, "volume"},   // 30-34: "aux2"
    {Kind::kValue, 2, kNoSlot, "pan"},
    {Kind::kSwitch, 2, kNoSlot, "mute"},
    {Kind::kSwitch, 2, kNoSlot, "solo"},
    {Kind::kSwitch, 2, kNoSlot, "phase"},
    {Kind::kValue, 3, kNoSlot, "volume"},   // 35-37: "out"
    {Kind::kValue, 3, kNoSlot, "pan"},
    {Kind::kSwitch, 3, kNoSlot, "bypass"},
    {Kind::kCrossfader, 0, 0, nullptr},     // 38-46: crossfaders 0-8
    {Kind::kCrossfader, 0, 1, nullptr},
    {Kind::kCrossfader, 0, 2, nullptr},
    {Kind::kCrossfader, 0, 3, nullptr},
    {Kind::kCrossfader, 0, 4, nullptr},
    {Kind::kCrossfader, 0, 5, nullptr},
    {Kind::kCrossfader, 0, 6, nullptr},
    {Kind::kCrossfader, 0, 7, nullptr},
    {Kind::kCrossfader, 0, 8, nullptr},
    {Kind::kValue, kSend, 0, "level"},      // 47, 48: send "in_aux1"
    {Kind::kChoice, kSend, 0, "split"},
    {Kind::kValue, kSend, 1, "level"},      // 49, 50: send "in_aux2"
    {Kind::kChoice, kSend, 1, "split"},
    {Kind::kValue, kGlobal, kNoSlot, "in_lev"},   // 51-53: globals
    {Kind::kSwitch, kGlobal, kNoSlot, "sidechain_on"},
    {Kind::kChoice, kGlobal, kNoSlot, "sidechain_mix"},
}};

// Meant for value, switch and choice rows only: in slot and crossfader rows the index is a slot or
// crossfader number, and a crossfader's name is null.
ParamAddress addressOf(const CoreChannel& row)
{
    return {row.addressKind, row.addressIndex, row.name};
}

// Answers in the same scale that setChannel takes, so a reading can be sent back as a setting.
// Values and switches are read normalised, a choice as its plain value.
float getChannel(Preset& preset, const CoreChannel& row)
{
    switch (row.kind)
    {
    // 1 means the slot is bypassed and 0 that it is active, although these rows are named "power".
    case Kind::kSlotSwitch:
        return preset.isSlotBypassed(row.addressKind, row.addressIndex) ? 1.0f : 0.0f;
    case Kind::kValue:
    case Kind::kSwitch:
        return preset.getParameterNormalized(addressOf(row));
    case Kind::kChoice:
        return preset.getParameterValue(addressOf(row));
    // The table has nine crossfader rows whatever the preset holds: with four crossfaders, channel
    // 42 (index 4) reads 0 and setting it does nothing.
    case Kind::kCrossfader:
        return row.addressIndex < preset.getNumXfaders() ? preset.getXfaderValue(row.addressIndex) : 0.0f;
    }
    return 0.0f;
}

// A channel set from a host, a mixer text or automation: NaN changes
// nothing, and the positions of values and crossfaders stay within 0 to 1.
void setChannel(Preset& preset, const CoreChannel& row, float value)
{
    // Without this test a NaN would fail value >= 0.5f and turn a switch off, and it would pass
    // through std::clamp unchanged.
    if (std::isnan(value))
        return;
    switch (row.kind)
    {
    case Kind::kSlotSwitch:
        preset.setSlotBypassed(row.addressKind, row.addressIndex, value >= 0.5f);
        return;
    case Kind::kValue:
        preset.setParameterNormalized(addressOf(row), std::clamp(value, 0.0f, 1.0f));
        return;
    case Kind::kSwitch:
        preset.setParameterBool(addressOf(row), value >= 0.5f);
        return;
    // A choice is a plain value, not a position, so it is passed on without the 0 to 1 limit.
    case Kind::kChoice:
        preset.setParameterValue(addressOf(row), value);
        return;
    case Kind::kCrossfader:
        if (row.addressIndex < preset.getNumXfaders())
            preset.setXfaderValue(row.addressIndex, std::clamp(value, 0.0f, 1.0f));
        return;
    }
}

// A row's position is its channel number (47 gives the level of "in_aux1"), so inserting or moving
// rows would renumber the host's channels. Callers must test for null, the answer to any number
// outside the table.
const CoreChannel* channelRow(int32_t channel)
{
    if (channel < 0 || channel >= kCoreChannelCount)
        return nullptr;
    return &kChannels[static_cast<size_t>(channel)];
}

// Preset files are read and written only as regular files named by an
// absolute path: a device, a pipe or a folder never reaches the reader or
// the writer (a pipe would block the caller, a device never ends).
std::optional<juce::File> presetFilePath(const char* text, bool forWriting)
{
    namespace fs = std::filesystem;
    if (text == nullptr || *text == '\0')
    {
        logError("Effect core: no preset file named\n");
        return std::nullopt;
    }
    // JUCE decodes paths as UTF-8 without checking: other bytes never reach it.
    if (!isValidUtf8(text))
    {
        logError("Effect core: the preset file's path is not UTF-8\n");
        return std::nullopt;
    }
    const fs::path path(text);   // bytes as given: UTF-8 on this system
    if (!path.is_absolute())
    {
        logError("Effect core: the preset file %s is not an absolute path\n", text);
        return std::nullopt;
    }
    // With an error code the query does not throw: a failure shows in the type and ends in one of
    // the refusals below. Links are followed, so a link to a regular file is accepted.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::regular)
        return juce::File(juce::String::fromUTF8(text));
    // A file to be saved need not exist yet, but its folder must. The same missing path given for
    // loading falls through to the last message.
    if (forWriting && status.type() == fs::file_type::not_found)
    {
        if (fs::is_directory(path.parent_path(), error))
            return juce::File(juce::String::fromUTF8(text));
        logError("Effect core: the folder of the preset file %s does not exist\n", text);
        return std::nullopt;
    }
    logError("Effect core: %s is not a regular file\n", text);
    return std::nullopt;
}

// Writes at most `size` bytes including the terminator, and nothing when there is no room even for
// that.
void copyText(const juce::String& text, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const std::string utf8 = text.toStdString();
    // Cut at a character boundary, so the copy is valid UTF-8.
    size_t n = std::min(utf8.size(), static_cast<size_t>(size - 1));
    // Steps back while the first byte left out continues a character. "aé" is 61 C3 A9: with size
    // 3, n starts at 2, byte A9 is a continuation, so n becomes 1 and only "a" is copied. A text
    // that fits whole has n equal to its size and is not touched.
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.data(), n);
    buffer[n] = '\0';
}

}  // namespace

// The table is a compile-time constant with static storage, so the reference stays valid for the
// whole run.
const std::array<CoreChannel, kCoreChannelCount>& coreChannelTable()
{
    return kChannels;
}

// The caller owns the returned core and gives it back through kCoreDestroy.
Core* effectCoreCreate(float sampleRate)
{
    // Zero, negative, infinite and NaN rates are all replaced by the default, so the caller still
    // gets a working core.
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0f))
    {
        logError("effectCoreCreate: sample rate %g is not usable; 44100 Hz instead\n", double(sampleRate));
        sampleRate = qz::legacy::CoreBase::kDefaultSampleRate;
    }
    return new Core(sampleRate);
}

void effectCoreProcess(Core* core, float** channels, int32_t inputs, int32_t outputs, int32_t frames,
                       int32_t sidechainCount)
{
    if (core == nullptr || channels == nullptr || frames <= 0 || inputs < 1 || outputs < 1)
        return;
    inputs = std::min(inputs, Core::kMaxChannels);
    outputs = std::min(outputs, Core::kMaxChannels);
    // Inputs and outputs share the first buffers, so the side-chain starts after the larger count:
    // with 1 input and 2 outputs it begins at channels[2].
    float* const* sidechain = sidechainCount > 0 ? channels + std::max(inputs, outputs) : nullptr;
    core->processWithCounts(channels, inputs, outputs, frames, sidechain, sidechainCount);
}

// Each opcode uses only some of the arguments and ignores the others. Opcodes that reach the
// preset may wait for the command lock, so they do not belong on the audio thread.
float effectCoreDispatch(Core* core, int32_t opcode, int32_t channel, float value, char* text)
{
    // Comes before the null test: deleting null is harmless, and the shared resources are still
    // released when no core is left.
    if (opcode == kCoreDestroy)
    {
        delete core;
        Core::releaseSharedResourcesIfUnused();
        return 0.0f;
    }
    if (core == nullptr)
        return 0.0f;
    switch (opcode)
    {
    case kCoreReset:
        // From any thread, the audio thread included: taken over at the
        // next block.
        core->reset();
        return 0.0f;
    // An unknown channel reads 0, which the caller cannot tell from a setting that is 0.
    case kCoreGetParameter:
        if (const CoreChannel* row = channelRow(channel))
            return core->withPreset([row](Preset& p) { return getChannel(p, *row); });
        return 0.0f;
    case kCoreSetParameter:
        if (const CoreChannel* row = channelRow(channel))
            core->withPreset([row, value](Preset& p) { setChannel(p, *row, value); });
        return 0.0f;
    case kCoreLoadPresetFile:
        if (const auto file = presetFilePath(text, false))
            return core->loadPresetFile(*file) ? 1.0f : 0.0f;
        return 0.0f;
    case kCoreLoadPresetText:
        return core->loadPresetText(text) ? 1.0f : 0.0f;
    case kCoreSavePresetFile:
        if (const auto file = presetFilePath(text, true))
            return core->savePresetFile(*file) ? 1.0f : 0.0f;
        return 0.0f;
    // An unusable tempo leaves the current one in force. A changed one only raises a flag that the
    // next block picks up.
    case kCoreSetTempo:
        if (std::isfinite(value) && value > 0.0f)
            core->setTempo(value);
        return 0.0f;
    // Here `channel` goes straight to the preset's meters and is not a row of the channel table.
    case kCoreLevelReading:
        return core->withPreset([channel](Preset& p) { return p.getMixerMeter(channel); });
    case kCoreLatency:
        return static_cast<float>(core->getLatency());
    case kCoreTunerSwitch:
        core->withPreset([value](Preset& p) { p.setTunerActive(value >= 0.5f); });
        return 0.0f;
    // Note and cents are packed into one number: note 69 at -20 cents gives 68.8. The note starts
    // at -1, so -1 is the answer when none is detected.
    case kCoreTunerReading:
        return core->withPreset([](Preset& p) {
            int note = -1;
            float cents = 0.0f;
            p.getTunerValue(&note, &cents);
            return note < 0 ? -1.0f : static_cast<float>(note) + cents / 100.0f;
        });
    // Negative positions are accepted; only infinity and NaN are dropped.
    case kCoreSongPosition:
        if (std::isfinite(value))
            core->setSongPosition(value);
        return 0.0f;
    default:
        return 0.0f;
    }
}

// The count belongs to the preset in place and can change with the next one loaded, so the calls
// below check their index again under the lock.
int32_t effectCoreXfaderCount(Core* core)
{
    if (core == nullptr)
        return 0;
    return core->withPreset([](Preset& p) { return p.getNumXfaders(); });
}

// -1 means no core or no such crossfader, which keeps it apart from a crossfader with 0
// parameters.
int32_t effectCoreXfaderParameterCount(Core* core, int32_t index)
{
    if (core == nullptr)
        return -1;
    return core->withPreset([index](Preset& p) {
        return index >= 0 && index < p.getNumXfaders() ? p.getNumXfaderInterpolations(index) : -1;
    });
}

void effectCoreXfaderLabel(Core* core, int32_t index, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // Set first, so a usable buffer holds a valid, empty string when the core is null or the index
    // is out of range.
    buffer[0] = '\0';
    if (core == nullptr)
        return;
    // The label is copied while the command lock is held, so the preset cannot be replaced
    // halfway.
    core->withPreset([&](Preset& p) {
        if (index >= 0 && index < p.getNumXfaders())
            copyText(p.getXfaderLabel(index), buffer, size);
    });
}
