// The mixer section: mixer texts read and written, the channels the state
// keeps and the editor shows, the user's mixer, the channels a preset knob
// reaches, the output-level switch and the output routing snapshot.
#include "plugin/MixerSection.h"

#include "plugin/LibraryCatalogue.h"
#include "plugin/MV2BaseClass.h"
#include "plugin/MixerChannelView.h"
#include "mixer/AuxChannel.h"
#include "foundation/ConfigFile.h"
#include "mixer/Mic.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicSet.h"
#include "mixer/MicAdapter.h"
#include "plugin/ParamAction.h"
#include "plugin/PresetParamUser.h"
#include "plugin/MixerReferences.h"
#include "sampler/PadBack.h"
#include "kit/PadEntry.h"
#include "mixer/RmsMeter.h"
#include "plugin/StateTextContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs f(mic) for every mic channel of the set that is not a dummy and not
// the right half of a stereo pair.
template <typename F>
void forEachLeadMic(MicChannelSet& set, F&& f)
{
    // Callbacks reach the skipped right half through rightPartner, which has the channel index
    // micIndex + 1.
    for (Mic* mic : set.mics())
        if (mic != nullptr && mic->kind == Mic::kNormal && !mic->isRightPartner())
            f(*mic);
}

// Looks one step ahead only: a channel that reaches an output by way of a bus answers false here,
// as does one with no target.
bool routesToOutput(const AuxChannel& channel)
{
    const OutChannel* target = channel.routeTarget();
    return target != nullptr && target->isOutput();
}

}  // namespace

namespace {

// The parameter id of a send level: its action's ix2 is the bus pair.
constexpr int32_t kSendParameterId = 26;
// Parameter ids below this drive pads (their instances are kit positions),
// the others mixer channels.
constexpr int32_t kFirstChannelParameterId = 18;

// Only adds marks, 128 bits in four words, so one mask can collect several selections.
void addWords(ChannelMask& out, const KnobParamAction::InstanceWords& words)
{
    for (size_t w = 0; w < 4; ++w)
        out.words[w] |= words[w];
}

}  // namespace

int MixerSection::readMixerBlock(ReaderContext& ctx, uint8_t flags, const ChannelMask* mask)
{
    // The mask and the flags hold for this one read. Both are put back afterwards so that a later
    // read or write does not inherit them. The mixer gets the caller's own pointer, so the mask
    // must live until readBlock returns.
    mixer.setOwnerData(const_cast<ChannelMask*>(mask));
    mixer.setLoadFlags(flags);
    const int result = mixer.readBlock(ctx);
    mixer.setLoadFlags(0);
    mixer.setOwnerData(nullptr);
    return result;
}

void MixerSection::readMixerText(RawConfigFile& text, uint8_t flags, const ChannelMask* mask)
{
    // A text without content leaves the mixer as it is. Sidechains are resolved once the whole
    // block is in; readMixerBlock does not do this, so a caller that uses it directly has to.
    if (!text.hasText())
        return;
    ReaderContext ctx(text);
    readMixerBlock(ctx, flags, mask);
    mixer.resolveSidechains();
}

// Starts from the view's mask and only adds to it. Right halves of stereo pairs get their own bit
// here, and a bus pair is judged by its left bus alone.
ChannelMask MixerSection::stateChannelMask()
{
    ChannelMask mask = view.mixerChannelMask;
    for (Mic* mic : mics.mics())
        if (mic != nullptr && mic->kind == Mic::kNormal)
            mask.set(mic->micIndex);
    for (int k = 0; k < 16; ++k) {
        AuxChannel* left = mixer.bus(2 * k);
        int direct = 0;
        if (left != nullptr && left->findFeedingMic(&direct, nullptr) != nullptr) {
            mask.set(kFirstBusChannel + 2 * k);
            mask.set(kFirstBusChannel + 2 * k + 1);
        }
    }
    return mask;
}

void MixerSection::writeMixerSection(TextStream& out, bool noRoutes)
{
    // references.writeEveryMic decides both which channels are written and, unless noRoutes is
    // set, how much of each.
    const ChannelMask mask = references.writeEveryMic ? stateChannelMask() : view.mixerChannelMask;
    // The state carries everything of a channel; presets and the reference
    // leave effect slots, user names and sends out.
    const uint8_t flags = noRoutes ? 15 : references.writeEveryMic ? 0 : 7;
    for (Mic* mic : mics.mics()) {
        if (mic == nullptr || mic->kind != Mic::kNormal)
            continue;
        // A stereo pair is written or left out as a whole: the right half at channel 9 is decided
        // by bit 8 of the mask, whatever bit 9 says.
        const int lead = mic->isRightPartner() ? mic->micIndex - 1 : mic->micIndex;
        if (!mask.test(lead))
            continue;
        mixer.setLoadFlags(flags);
        out << '"' << escapeQuotes(mic->getName()) << "\" {\n";
        mic->write(out);
        out << "}\n";
        mixer.setLoadFlags(0);
    }
    for (int k = 0; k < 32; ++k) {
        // Clearing the lowest bit gives the left bus of the pair, so bus 5 is decided by the bit
        // of bus 4 and both halves are written together.
        if (!mask.test(kFirstBusChannel + (k & ~1)))
            continue;
        AuxChannel* bus = mixer.bus(k);
        if (bus == nullptr)
            continue;
        mixer.setLoadFlags(flags);
        out << "buss " << k << " {\n";
        bus->write(out);
        out << "}\n";
        mixer.setLoadFlags(0);
    }
}

void MixerSection::captureChannelDefaults()
{
    // The routing is rebuilt before any route is asked for, since everything below depends on
    // where each channel leads. The view is then filled from nothing, so channels of an earlier
    // library do not stay in it.
    mixer.rebuildRouting();
    view.clear();
    forEachLeadMic(mics, [&](Mic& mic) {
        // A mic that plays into a bus is not marked or shown. Of a stereo pair both halves enter
        // the mask, but only the left one is shown.
        if (!routesToOutput(mic))
            return;
        view.mixerChannelMask.set(mic.micIndex);
        if (mic.rightPartner != nullptr)
            view.mixerChannelMask.set(mic.micIndex + 1);
        view.show(mic.micIndex);
    });
    for (int k = 0; k < 16; ++k) {
        AuxChannel* left = mixer.bus(2 * k);
        AuxChannel* right = mixer.bus(2 * k + 1);
        if (left == nullptr || right == nullptr || !routesToOutput(*left))
            continue;
        int direct = 0;
        const Mic* feeding = left->findFeedingMic(&direct, nullptr);
        // The pair takes over the default route of the mic that feeds it. A pair that no mic feeds
        // gets 0 and is then passed over, so it is neither marked nor shown.
        left->defaultRoute = right->defaultRoute = feeding != nullptr ? feeding->defaultRoute : 0;
        if (feeding == nullptr)
            continue;
        view.mixerChannelMask.set(kFirstBusChannel + 2 * k);
        view.mixerChannelMask.set(kFirstBusChannel + 2 * k + 1);
        view.show(kFirstBusChannel + 2 * k);
        // Equal pan on both halves is noted under the left bus only; readers of samePanMask have
        // to test the even bus number.
        if (left->pan == right->pan)
            view.samePanMask.set(kFirstBusChannel + 2 * k);
    }
}

void MixerSection::updateMultiOutLevels()
{
    // Outputs count as separate as soon as one channel on display has a route other than 0.
    bool separate = false;
    for (int32_t i = 0; i < view.displayChannelCount && !separate; ++i)
        if (auto* channel = dynamic_cast<AuxChannel*>(mixer.getChannel(view.displayChannels[size_t(i)])))
            separate = channel->route != 0;
    // Acts on a change only. A second pass in the separate state would save the common level over
    // the user's own levels, and these could then not be brought back.
    if (separate == references.multiOut)
        return;
    references.multiOut = separate;
    OutChannel* first = mixer.output(0);
    // Read before the loop, because the loop also writes output 0. With output 0 at 0.8, going
    // separate sets every complete output pair to 0.8; a missing output 0 gives 1.0.
    const float level = first != nullptr ? first->volume.load() : 1.0f;
    for (int p = 0; p < 16; ++p) {
        OutChannel* left = mixer.output(2 * p);
        OutChannel* right = mixer.output(2 * p + 1);
        if (left == nullptr || right == nullptr)
            continue;
        if (separate) {
            // The levels are saved before they are overwritten; the other branch puts them back
            // when no shown channel has a separate route any more.
            references.savedOutputLevels[size_t(p)] = {left->volume, right->volume};
            left->volume = right->volume = level;
        } else {
            left->volume = references.savedOutputLevels[size_t(p)][0];
            right->volume = references.savedOutputLevels[size_t(p)][1];
        }
        for (EffectBag& slot : left->effectSlots)
            slot.active = separate ? 0 : 1;
    }
}

void MixerSection::captureUserMixer(std::string& text, std::array<float, 10>* values)
{
    // The caller's text is replaced. The same first line opens the user mixer that
    // setUserPresetReference builds, so both kinds of text can go through restoreUserMixer.
    text = "addtoexisting\n";
    TextStream out(text);
    writeMixerSection(out, false);
    if (values != nullptr)
        for (int k = 0; k < 10; ++k)
            if (knobs.isDefined(k))
                (*values)[size_t(k)] = knobs.knobValue(k);
}

void MixerSection::restoreUserMixer(const std::string* text, const std::array<float, 10>* values)
{
    // Text and knob values fall back on their own: a null text means the default user mixer, null
    // values mean each knob's default.
    ConfigFile mixerText(text != nullptr ? *text : references.defaultUserMixer, "Def User Mixer");
    // The text is read before the knobs are set, so that reading it cannot overwrite what a knob
    // sets in the mixer.
    readMixerText(mixerText, 15, nullptr);
    for (int k = 0; k < 10; ++k) {
        if (!knobs.isDefined(k))
            continue;
        knobs.setKnob(k, values != nullptr ? (*values)[size_t(k)] : knobs.knob(k).defaultValue, 1);
    }
}

void MixerSection::restoreCurrentUserMixer()
{
    // The stored knob values are used only together with a stored text. Without one, text and
    // knobs both go back to their defaults.
    if (!references.userMixer.empty())
        restoreUserMixer(&references.userMixer, &references.userKnobValues);
    else
        restoreUserMixer(nullptr, nullptr);
}

// Works in two stages: first the channels that the knob's targets name directly, then what those
// channels feed, found with channelsFedBy. An unknown knob number gives an empty mask.
void MixerSection::channelsOfKnob(int32_t knob, ChannelMask& out)
{
    out.clear();
    if (knob < 0 || knob >= PresetParamUser::kKnobCount)
        return;
    for (const PresetParamUser::PPTargetBox& target : knobs.knob(knob).targets) {
        if (!target.usable() || !target.action)
            continue;
        const ParamAction& action = *target.action;
        const auto* several = dynamic_cast<const KnobParamAction*>(&action);
        // Zeroed for each target, so an action that carries no selection adds nothing when the
        // words are merged below.
        KnobParamAction::InstanceWords words{};
        if (target.parameterId == kSendParameterId) {
            // Only the left bus is marked: ix2 of 3 marks kFirstBusChannel + 6.
            out.set(kFirstBusChannel + 2 * action.ix2);
        } else if (target.parameterId >= kFirstChannelParameterId) {
            // A plain action drives the one channel of its index.
            if (several == nullptr || !several->selectionSet(words))
                out.set(action.ix1);
            addWords(out, words);
        } else {
            // For pad parameters the index is a kit position, not a channel. The positions are
            // collected in a mask of their own and then followed through drum, articulation and
            // pad to the mics that the pad uses.
            ChannelMask positions;
            if (several == nullptr || !several->togetherSet(words))
                positions.set(action.ix1);
            addWords(positions, words);
            for (int32_t p = 0; p < ChannelMask::kChannels; ++p) {
                // Positions without a drum are passed over, so a knob aimed at an empty position
                // reaches nothing there.
                const Drum* drum = positions.test(p) ? kit.drumForIndex(p) : nullptr;
                if (drum == nullptr)
                    continue;
                for (const PadEntry* entry : drum->articulations()) {
                    const PadBack* pad = entry != nullptr ? entry->matrix : nullptr;
                    if (pad == nullptr)
                        continue;
                    for (int32_t m = 0; m < pad->micCount(); ++m) {
                        if (!pad->micUsed(m))
                            continue;
                        const MicChannel* channel = pad->micChannel(m);
                        const Mic* mic = MicAdapter::micOf(channel != nullptr ? channel->renderChannel() : nullptr);
                        if (mic != nullptr)
                            out.set(mixer.channelIndex(mic));
                    }
                }
            }
        }
    }
    // What the marked channels feed.
    ChannelMask fed = out;
    // The walk reads out and collects in fed, so newly found channels are not walked again;
    // channelsFedBy has already followed them to the end.
    for (int32_t c = 0; c < ChannelMask::kChannels; ++c)
        if (out.test(c)) {
            ChannelMask more;
            // channelsFedBy clears the mask it is given, so each result goes into a fresh one and
            // is merged.
            channelsFedBy(c, more);
            addWords(fed, {more.words[0], more.words[1], more.words[2], more.words[3]});
        }
    out = fed;
}

void MixerSection::channelsFedBy(int32_t channel, ChannelMask& out)
{
    out.clear();
    out.set(channel);
    // One pass is not enough, because a channel may feed one with a lower number. If 3 feeds 40
    // and 40 feeds 36, the first pass marks 36 after having gone past it, and the second pass
    // follows it. Marks are only added, so loops in the routing end too.
    for (bool grew = true; grew;) {
        grew = false;
        for (int32_t c = 0; c < ChannelMask::kChannels; ++c) {
            if (!out.test(c))
                continue;
            // A channel that is not an AuxChannel has no route or sends to follow, so the path
            // ends there.
            const auto* aux = dynamic_cast<const AuxChannel*>(mixer.getAnyChannel(c));
            if (aux == nullptr)
                continue;
            auto mark = [&](const OutChannel* target) {
                const int32_t index = target != nullptr ? mixer.channelIndex(target) : -1;
                if (index >= 0 && !out.test(index)) {
                    out.set(index);
                    grew = true;
                }
            };
            mark(aux->routeTarget());
            // Sends of either bank feed bus pair k mod 16.
            for (int32_t k = 0; k < AuxChannel::kSends; ++k)
                if (aux->sends[size_t(k)].switchedOn())
                    mark(mixer.bus(2 * (k % AuxChannel::kBankSize)));
        }
    }
    // The start channel is left out even when a loop leads back to it. Callers that want it must
    // keep their own mark, as channelsOfKnob does.
    out.reset(channel);
}

void MixerSection::setUserPresetReference(const std::string& presetText)
{
    std::string text = presetText;
    // Counts only at the start of a line, and only the first place where the words occur is looked
    // at. The whole line goes, with its line break.
    if (const size_t at = text.find("MVX \""); at != std::string::npos && (at == 0 || text[at - 1] == '\n')) {
        const size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    // Must come before the line searches: a carriage return at the end would keep a line from
    // matching "mixer {" exactly.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());

    // The knob values of the preset.
    size_t pos = 0;
    while (pos < text.size()) {
        // The minimum turns "not found" into the end of the text, so a last line without a line
        // break is still read.
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = text.substr(pos, end - pos);
        int knob = -1;
        float value = 0.0f;
        // Both numbers must be there: "knob 3 0.75" sets value 3, while "knob 12 0.5" and indented
        // lines are ignored. Knobs without a line keep their earlier value.
        if (std::sscanf(line.c_str(), "knob %d %f", &knob, &value) == 2 && knob >= 0 && knob <= 9)
            references.userKnobValues[size_t(knob)] = value;
        pos = end + 1;
    }

    // The mixer part: the user mixer, without routes unless they count.
    size_t mixerLine = std::string::npos;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, end - at, "mixer {") == 0) {
            // When this is the last line and has no line break, the position lies one past the end
            // of the text. substr would throw there, hence the bounds checks below.
            mixerLine = end + 1;
            break;
        }
        at = end + 1;
    }
    if (mixerLine != std::string::npos && state.referenceKind != 4) {
        // Everything up to the mixer line is kept unchanged, so mixerLine still points to the
        // right place after the filtered text has replaced the old one.
        std::string kept = text.substr(0, std::min(mixerLine, text.size()));
        for (size_t at = mixerLine; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string_view line(text.data() + at, end - at);
            const size_t first = line.find_first_not_of(" \t");
            // Indentation is ignored, and the blank after the word belongs to the match, so longer
            // words that begin with "route" stay.
            if (first == std::string_view::npos || line.substr(first).rfind("route ", 0) != 0) {
                kept.append(line);
                kept.push_back('\n');
            }
            at = end + 1;
        }
        text = kept;
    }
    // Never left empty, so after this call restoreCurrentUserMixer takes the user's text and knob
    // values, even when the preset has no mixer part.
    references.userMixer = "addtoexisting\n";
    if (mixerLine != std::string::npos && mixerLine < text.size())
        references.userMixer += text.substr(mixerLine);

    // Reference levels: every "volume" line of the mixer part.
    if (mixerLine != std::string::npos) {
        std::string block;
        for (size_t at = mixerLine; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            const size_t first = line.find_first_not_of(" \t");
            // back() needs a line that is not empty, which the test of first ensures. A volume
            // line counts for the block opened last.
            if (first != std::string::npos && line.back() == '{')
                block = line.substr(first);
            float value = 0.0f;
            if (first != std::string::npos && std::sscanf(line.c_str() + first, "volume %f", &value) == 1) {
                int bus = -1;
                // A header such as "buss 5 {" names a bus from 0 to 31; any other header is taken
                // as a mic name.
                if (std::sscanf(block.c_str(), "buss %d {", &bus) == 1 && bus >= 0 && bus <= 31) {
                    if (AuxChannel* channel = mixer.bus(bus))
                        channel->volumeAtLoad = value;
                } else {
                    // The header "Kick" { is cut at the blank before the brace and then loses its
                    // quotes, which leaves Kick for the search. The length test keeps a lone quote
                    // from being taken for a pair.
                    std::string name = block.substr(0, block.find(" {"));
                    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                        name = name.substr(1, name.size() - 2);
                    if (Mic* mic = mics.findMic(name))
                        mic->volumeAtLoad = value;
                }
            }
            at = end + 1;
        }
    }
    // Keeps the prepared text: without carriage returns and, where the filter ran, without routes.
    references.reference = text;
}

float MixerSection::busPairLevel(int32_t pair, bool right)
{
    // Pair 3 is bus 6 on the left and bus 7 on the right. A missing bus reads as 0.
    AuxChannel* bus = mixer.bus(2 * pair + (right ? 1 : 0));
    return bus != nullptr ? levelToMeterPosition(bus->rmsMeter) : 0.0f;
}

// Records the present routing in references.referenceKitMap, which applyRoutingSnapshot uses when
// it is given no snapshot.
void MixerSection::takeRoutingSnapshot()
{
    RoutingSnapshot& snap = references.referenceKitMap;
    snap.clear();
    snap.library = currentLibrary;
    forEachLeadMic(mics, [&](Mic& mic) {
        // The route tables have a fixed size, so mics beyond them are not recorded. The right half
        // of a stereo pair gets the output of its left half.
        if (mic.micIndex < 0 || mic.micIndex >= RoutingSnapshot::kMicChannels)
            return;
        int direct = 0;
        const int pair = mic.resolveOutput(&direct);
        snap.routes[size_t(mic.micIndex)] = int8_t(pair);
        if (mic.rightPartner != nullptr && mic.micIndex + 1 < RoutingSnapshot::kMicChannels)
            snap.routes[size_t(mic.micIndex + 1)] = int8_t(pair);
    });
    for (int k = 0; k < 16; ++k) {
        if (!view.mixerChannelMask.test(kFirstBusChannel + 2 * k))
            continue;
        AuxChannel* bus = mixer.bus(2 * k);
        int direct = 0;
        const int pair = bus != nullptr ? bus->resolveOutput(&direct) : -1;
        if (pair < 0 || pair >= RoutingSnapshot::kOutputPairs)
            continue;
        // Bus routes are kept by display name, not by number, so they can be found again where the
        // same bus has another place.
        snap.busRoutes.insert(bus->getDisplayName(), pair);
        int feedsDirect = 0;
        // The first pair that qualifies decides the kind of an output pair; later buses on the
        // same output do not change it.
        if (snap.outputKinds[size_t(pair)] == -1 && bus->findFeedingMic(&feedsDirect, nullptr) != nullptr
            && feedsDirect == 0)
            snap.outputKinds[size_t(pair)] = int8_t(classifyBusName(bus->getDisplayName()));
    }
}

void MixerSection::rebuildKitMap()
{
    // Unlike takeRoutingSnapshot, this records each mic's default route and not where it plays
    // now. The map is reset first, so mics that are passed over keep the reset value.
    references.resetKitMap(currentLibrary);
    forEachLeadMic(mics, [&](Mic& mic) {
        if (mic.micIndex < 0 || mic.micIndex >= RoutingSnapshot::kMicChannels)
            return;
        references.kitMap.routes[size_t(mic.micIndex)] = int8_t(mic.defaultRoute);
        if (mic.rightPartner != nullptr && mic.micIndex + 1 < RoutingSnapshot::kMicChannels)
            references.kitMap.routes[size_t(mic.micIndex + 1)] = int8_t(mic.defaultRoute);
    });
}

// Runs in a fixed order: map this library's mics to those of the snapshot, route the mics, route
// the bus pairs, and last place the pairs that found no output. Later steps read the map and the
// mic routes set by earlier ones.
void MixerSection::applyRoutingSnapshot(RoutingSnapshot* given)
{
    // With nothing recorded yet there is nothing to apply, so the present routing becomes the
    // reference and stays as it is.
    if (given == nullptr && references.referenceKitMap.library < 0) {
        takeRoutingSnapshot();
        return;
    }
    RoutingSnapshot& snap = given != nullptr ? *given : references.referenceKitMap;
    MicChannelSet& set = mics;
    // The mapping is stored in the snapshot and made again only when the library changes. A
    // snapshot passed in is therefore written to.
    if (snap.mappedLibrary != currentLibrary) {
        // The snapshot library's microphones (its setup is read when it is
        // not at hand).
        const MicSet* oldSet = catalogue.libraryMicSet(snap.library, micSet);
        // Without the other library's mics no mapping can be made; the present routing is recorded
        // as the new reference instead.
        if (snap.library != currentLibrary && oldSet == nullptr) {
            takeRoutingSnapshot();
            return;
        }
        for (int i = 0; i < RoutingSnapshot::kMicChannels; ++i)
            snap.channelMap[size_t(i)] = int8_t(i);
        if (snap.library != currentLibrary) {
            snap.channelMap.fill(-1);
            forEachLeadMic(set, [&](Mic& mic) {
                if (mic.micIndex >= RoutingSnapshot::kMicChannels)
                    return;
                const bool stereo = mic.rightPartner != nullptr;
                int found = oldSet->findSimilarMic(stereo, mic.getName(), mic.getMixName());
                // A mic of the same width is preferred; only when none is found is the other width
                // tried.
                if (found < 0)
                    found = oldSet->findSimilarMic(!stereo, mic.getName(), mic.getMixName());
                if (found < 0)
                    return;
                snap.channelMap[size_t(mic.micIndex)] = int8_t(found);
                if (stereo && mic.micIndex + 1 < RoutingSnapshot::kMicChannels) {
                    const MicChannel* oldMic = oldSet->mic(found);
                    const bool oldStereo = oldMic != nullptr && (oldMic->micFlags() & MicChannel::kStereoOut) != 0;
                    // If a stereo mic maps to 6 and that one is the left half of a stereo pair,
                    // the right half maps to 7. If 6 is mono, both halves map to 6.
                    snap.channelMap[size_t(mic.micIndex + 1)] = int8_t(oldStereo && found % 2 == 0 ? found + 1 : found);
                }
            });
        }
        snap.mappedLibrary = currentLibrary;
    }
    ChannelMask routed;
    snap.routedMicMask(routed);
    auto recordedRoute = [&](int channel) -> int {
        if (channel < 0 || channel >= RoutingSnapshot::kMicChannels)
            return -1;
        const int mapped = snap.channelMap[size_t(channel)];
        // Both a mic without a counterpart and a counterpart without a route give -1, and the mic
        // then keeps its route.
        return mapped < 0 ? -1 : snap.routes[size_t(mapped)];
    };
    forEachLeadMic(set, [&](Mic& mic) {
        if (!view.mixerChannelMask.test(mic.micIndex))
            return;
        const int route = recordedRoute(mic.micIndex);
        if (route < 0)
            return;
        mic.setRoute(route);
        if (auto* right = dynamic_cast<AuxChannel*>(mic.rightPartner))
            right->setRoute(route);
    });
    std::array<int, RoutingSnapshot::kOutputPairs> used{};
    std::vector<int> unplaced;
    // The strict comparison lets the lowest number win a tie: with pairs 1 and 3 accepted and used
    // once each, 1 is chosen; if 3 is unused, 3 is. The result is -1 when none is accepted.
    auto leastUsed = [&](auto accept) {
        int best = -1;
        for (int p = 0; p < RoutingSnapshot::kOutputPairs; ++p)
            if (accept(p) && used[size_t(p)] < 99 && (best < 0 || used[size_t(p)] < used[size_t(best)]))
                best = p;
        return best;
    };
    auto routeBusPair = [&](int k, int pair) {
        if (AuxChannel* left = mixer.bus(2 * k))
            left->setRoute(pair);
        if (AuxChannel* right = mixer.bus(2 * k + 1))
            right->setRoute(pair);
    };
    for (int k = 0; k < 16; ++k) {
        if (!view.mixerChannelMask.test(kFirstBusChannel + 2 * k))
            continue;
        AuxChannel* bus = mixer.bus(2 * k);
        if (bus == nullptr)
            continue;
        int direct = 0;
        // A bus known by name goes back to its recorded output before any guess is made.
        if (const int* pair = snap.busRoutes.find(bus->getDisplayName())) {
            routeBusPair(k, *pair);
            // Only pairs that would compete for outputs by kind are counted, so that leastUsed
            // spreads the remaining ones around them.
            if (*pair >= 0 && *pair < RoutingSnapshot::kOutputPairs && snap.outputKinds[size_t(*pair)] != -1
                && bus->findFeedingMic(&direct, nullptr) != nullptr && direct == 0)
                ++used[size_t(*pair)];
            continue;
        }
        Mic* feeding = bus->findFeedingMic(&direct, &routed);
        // The search without a mask runs only when the one limited by the routed mics finds
        // nothing.
        if (feeding == nullptr)
            feeding = bus->findFeedingMic(&direct, nullptr);
        if (feeding == nullptr || direct == 0) {
            const int kind = classifyBusName(bus->getDisplayName());
            const int pair = leastUsed([&](int p) { return snap.outputKinds[size_t(p)] == kind; });
            if (pair >= 0) {
                routeBusPair(k, pair);
                ++used[size_t(pair)];
            } else {
                // Set aside until all other pairs are placed, so that the use counts are complete
                // when an output is chosen for it.
                unplaced.push_back(k);
            }
            continue;
        }
        const int mapped = feeding->micIndex >= 0 && feeding->micIndex < RoutingSnapshot::kMicChannels
                               ? snap.channelMap[size_t(feeding->micIndex)]
                               : -1;
        // A bus fed directly follows its mic. No counterpart gives output pair 0, a counterpart
        // without a recorded route gives the mic's present route, and otherwise the recorded route
        // is taken.
        if (mapped < 0)
            routeBusPair(k, 0);
        else if (snap.routes[size_t(mapped)] < 0)
            routeBusPair(k, feeding->route);
        else
            routeBusPair(k, snap.routes[size_t(mapped)]);
    }
    for (int k : unplaced) {
        // Any output pair with a recorded kind will do here. Each placement is counted, so several
        // leftovers spread out; with no such pair they go to 0.
        const int pair = leastUsed([&](int p) { return snap.outputKinds[size_t(p)] != -1; });
        if (pair >= 0) {
            routeBusPair(k, pair);
            ++used[size_t(pair)];
        } else {
            routeBusPair(k, 0);
        }
    }
}
