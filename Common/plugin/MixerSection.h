// The instrument's mixer section: the mixer texts of the state and of
// presets (read and written), the channels the state keeps and the editor
// shows, the user's mixer with its knob values, the channels a preset knob
// or a channel reaches, the output-level switch of separate outputs, and the
// output routing snapshot that carries the user's routing into another
// library. Holds the instrument's names for these operations;
// captureChannelDefaults is the mixer-view half of the instrument's
// captureMixerDefaults.
//
// Thread rule: the message thread only (library selection, presets, the
// state text, the editor's mixer commands); the audio thread never calls in.
#pragma once

#include "mixer/ChannelMask.h"
#include "plugin/RoutingSnapshot.h"

#include <array>
#include <cstdint>
#include <string>

class MV2BaseClass;
class MicChannelSet;
class MicSet;
class Mixer;
class PresetParamUser;
class RawConfigFile;
class TextStream;
struct LibraryCatalogue;
struct MixerChannelView;
struct MixerReferences;
class ReaderContext;
struct StateTextContext;
template <typename Base>
class XPadPlug;

class MixerSection
{
public:
    // kit answers the drums of the kit positions and extra slots (the
    // channels a pad knob reaches); currentLibrary is the instrument's.
    MixerSection(Mixer& mixer, MicChannelSet& mics, MicSet& micSet, MixerChannelView& view,
                 MixerReferences& references, PresetParamUser& knobs, const StateTextContext& state,
                 const XPadPlug<MV2BaseClass>& kit, const LibraryCatalogue& catalogue, const int32_t& currentLibrary)
        : mixer(mixer), mics(mics), micSet(micSet), view(view), references(references), knobs(knobs), state(state),
          kit(kit), catalogue(catalogue), currentLibrary(currentLibrary)
    {
    }

    // Reads a mixer text with load flags and an optional channel mask.
    void readMixerText(RawConfigFile& text, uint8_t flags, const ChannelMask* mask);
    int readMixerBlock(ReaderContext& ctx, uint8_t flags, const ChannelMask* mask);
    void writeMixerSection(TextStream& out, bool noRoutes);
    // The state text's channels: the mask, with every mic channel and every
    // bus pair a mic feeds (routed to an output or not).
    ChannelMask stateChannelMask();
    // The channels shown and saved as the library's mixer sets them up, the
    // buses' default routes and pan marks.
    void captureChannelDefaults();
    void updateMultiOutLevels();
    void captureUserMixer(std::string& text, std::array<float, 10>* values);
    void restoreUserMixer(const std::string* text, const std::array<float, 10>* values);
    void restoreCurrentUserMixer();
    // The mixer channels (128 bits, the mixer's numbering) that preset knob
    // `knob` reaches, and those a channel feeds: the channels its targets
    // name (a send's bus pair, a channel selection, the microphones a kit
    // position's pads play into), then every channel they feed through
    // routes and sends, until no more are added.
    void channelsOfKnob(int32_t knob, ChannelMask& out);
    void channelsFedBy(int32_t channel, ChannelMask& out);
    void setUserPresetReference(const std::string& presetText);
    // Left or right bus meter of a bus pair (0 to 1).
    float busPairLevel(int32_t pair, bool right);
    void takeRoutingSnapshot();
    // The library's default routing (kitMap), rebuilt for every library.
    void rebuildKitMap();
    void applyRoutingSnapshot(RoutingSnapshot* snapshot);
    // The mixer and the channels the editor shows, for callers that walk them.
    Mixer& getMixer() { return mixer; }
    const MixerChannelView& channelView() const { return view; }

private:
    Mixer& mixer;
    MicChannelSet& mics;
    MicSet& micSet;
    MixerChannelView& view;
    MixerReferences& references;
    PresetParamUser& knobs;
    const StateTextContext& state;
    const XPadPlug<MV2BaseClass>& kit;
    const LibraryCatalogue& catalogue;
    const int32_t& currentLibrary;
};
