// Conversion of preset documents of format versions 1 to 5 to version 6, one
// version at a time.
#include "effects/chain/PresetXml.h"

#include "effects/chain/ParamAddress.h"
#include "effects/runtime/ParamPath.h"
#include "effects/chain/PresetHelpers.h"
#include "effects/runtime/XmlAccess.h"

#include <array>
#include <vector>

namespace {

using qz::childElements;
using qz::childrenNamed;
using qz::firstChildNamed;
using preset_helpers::floatAttribute;
using preset_helpers::joined;
using preset_helpers::kAuxSendNames;

// Upgrades a preset's XML tree in place, one format version per step, until it reaches the current
// one. Each step writes its new version number and then reshapes the tree, and later steps build
// on what earlier ones left: channel order, aux sends and the global effect are all found by
// position or name. Settings kept as attributes of the root and channels move step by step into
// parameters of effects. Crossfader targets pass through two forms, first a path joined by
// semicolons, then the text of a ParamAddress.
const char* const kOldFormatChannelNames[] = {"in", "aux1", "aux2"};

// A document without the attribute reads as 0, which upgradePresetXmlOnce handles like version 1.
int formatVersion(const juce::XmlElement& root)
{
    return root.getIntAttribute("format_version", 0);
}

// Reads an attribute and removes it.
bool takeBool(juce::XmlElement& element, const char* name, bool fallback)
{
    const bool value = element.getBoolAttribute(name, fallback);
    element.removeAttribute(name);
    return value;
}

float takeFloat(juce::XmlElement& element, const char* name, float fallback)
{
    const float value = floatAttribute(element, name, fallback);
    element.removeAttribute(name);
    return value;
}

int takeInt(juce::XmlElement& element, const char* name, int fallback)
{
    const int value = element.getIntAttribute(name, fallback);
    element.removeAttribute(name);
    return value;
}

// The position of a child among all children (text elements included), as
// insertChildElement counts them.
int indexOfChild(const juce::XmlElement& parent, const juce::XmlElement* child)
{
    for (int i = 0; i < parent.getNumChildElements(); ++i)
    {
        if (parent.getChildElement(i) == child)
            return i;
    }
    return -1;
}

// The new element belongs to the parent; the returned pointer is for setting further attributes
// and must not be deleted.
juce::XmlElement* appendParameter(juce::XmlElement& parameters, const juce::String& name)
{
    auto* parameter = parameters.createNewChildElement("parameter");
    parameter->setAttribute("name", name);
    return parameter;
}

// The result has no parent yet, so the caller must hand it to addChildElement, which takes
// ownership. Its power attribute is later turned into a parameter by movePowerIntoParameters.
juce::XmlElement* emptyEffect(const juce::String& id)
{
    auto* effect = new juce::XmlElement("effect");
    effect->setAttribute("id", id);
    effect->setAttribute("power", "1");
    effect->createNewChildElement("parameters");
    return effect;
}

// toVersion2 and toVersion3 each append one send, so a version 1 document with one send reaches
// toVersion4 with three. That step reads them by position and uses these same two values for a
// send that is absent.
void appendAuxSend(juce::XmlElement& root)
{
    auto* send = root.createNewChildElement("aux_send");
    send->setAttribute("user_value", -1000);
    send->setAttribute("aux_split_index", 1000);
}

// An old interpolation name: "slot(c-s)parameter" or "<channelWord>-<channel>";
// the three old channels in, aux1, out become in, aux1, out of four.
juce::String convertVersion1Target(const juce::String& name)
{
    const int slotAt = name.indexOf("slot(");
    if (slotAt >= 0)
    {
        const juce::String inside = name.fromFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(")", false, false);
        int channel = inside.upToFirstOccurrenceOf("-", false, false).getIntValue();
        const int slot = inside.fromFirstOccurrenceOf("-", false, false).getIntValue();
        const juce::String parameter = name.fromFirstOccurrenceOf(")", false, false);
        // The second aux channel takes index 2, which pushes the old out channel to 3. For example
        // "slot(2-3)gain" becomes "e;1;3;3;gain".
        if (channel == 2)
            channel = 3;
        qz::ParamPath path(";");
        path.append("e");
        path.append("1");
        path.appendInt(channel);
        path.appendInt(slot);
        path.append(parameter);
        return path.toString();
    }
    const juce::String word = name.upToFirstOccurrenceOf("-", false, false);
    // A word that matches none of the names below keeps type 1, the same as pan. "channelVolume-1"
    // becomes "c;0;1", and version5Target later reads these type numbers, so both lists must
    // agree.
    int type = 1;
    if (word == "channelVolume")
        type = 0;
    else if (word == "channelPan")
        type = 1;
    else if (word == "channelAuxSend")
        type = 2;
    else if (word == "channelAux2Send")
        type = 3;
    else if (word == "channelAux12Send")
        type = 4;
    int channel = name.fromLastOccurrenceOf("-", false, false).getIntValue();
    if (channel == 2)
        channel = 3;
    qz::ParamPath path(";");
    path.append("c");
    path.appendInt(type);
    path.appendInt(channel);
    return path.toString();
}

void toVersion2(juce::XmlElement& root)
{
    root.setAttribute("format_version", 2);

    if (auto* channels = firstChildNamed(root, "channels"))
    {
        for (auto* channel : childrenNamed(*channels, "channel"))
        {
            auto* slots = firstChildNamed(*channel, "slots");
            if (slots == nullptr)
                continue;
            // An effect that already has a power attribute keeps it. For the others the meaning is
            // inverted: bypassed true becomes power 0, and a missing bypassed becomes power 1.
            for (auto* effect : childrenNamed(*slots, "effect"))
            {
                if (effect->hasAttribute("power"))
                    continue;
                const bool bypassed = takeBool(*effect, "bypassed", false);
                effect->setAttribute("power", bypassed ? 0 : 1);
            }
        }
        auto* aux2 = new juce::XmlElement("channel");
        for (const char* name : {"volume_user_value", "pan_user_value", "bypassed", "muted", "solo", "phase_inverted"})
            aux2->setAttribute(name, 0);
        auto* slots = aux2->createNewChildElement("slots");
        for (int s = 0; s < 5; ++s)
            slots->addChildElement(emptyEffect("TA_DUMMY"));
        // Listed before the new channel goes in, so the second entry is still the old aux 1. The
        // new one is placed right after it, giving in, aux1, aux2, out. The position is looked up
        // among all children because text elements would shift a plain 2. With fewer than two
        // channels it goes to the end.
        const auto existing = childElements(*channels);
        if (existing.size() >= 2)
            channels->insertChildElement(aux2, indexOfChild(*channels, existing[1]) + 1);
        else
            channels->addChildElement(aux2);
    }

    appendAuxSend(root);

    if (auto* auxFader = firstChildNamed(root, "auxxfader"))
    {
        // The converted aux fader takes over index 1, so the first crossfader that already has
        // that index is deleted.
        for (auto* xfader : childrenNamed(root, "xfader"))
        {
            if (xfader->getIntAttribute("index", 0) == 1)
            {
                root.removeChildElement(xfader, true);
                break;
            }
        }
        // Taken out before the attributes are copied, so that "enabled" does not end up on the new
        // crossfader. A missing value counts as enabled.
        const bool enabled = takeBool(*auxFader, "enabled", true);
        auto* converted = new juce::XmlElement("xfader");
        converted->setAttribute("index", "1");
        for (int i = 0; i < auxFader->getNumAttributes(); ++i)
            converted->setAttribute(auxFader->getAttributeName(i), auxFader->getAttributeValue(i));
        // Each pass detaches the first child without deleting it and gives it to the new element.
        // The loop ends because the old element loses one child every time.
        while (auto* child = auxFader->getFirstChildElement())
        {
            auxFader->removeChildElement(child, false);
            converted->addChildElement(child);
        }
        // This deletes the old element, so everything needed from it must have been read by now.
        root.replaceChildElement(auxFader, converted);
        // A disabled aux fader becomes a crossfader that drives nothing but the aux 1 volume,
        // standing at the level the channel had.
        if (!enabled)
        {
            converted->deleteAllChildElements();
            auto* interpolation = converted->createNewChildElement("interpolation");
            // Written in the old form on purpose of the loop at the end of this function, which
            // converts all interpolation names and turns this one into "c;0;1".
            interpolation->setAttribute("name", "channelVolume-1");
            interpolation->setAttribute("label", "AUX1 Volume");
            interpolation->setAttribute("min", 0);
            interpolation->setAttribute("max", 1);
            interpolation->setAttribute("curve", 0);
            // The aux 1 volume of the old channel record, in dB from -36 up;
            // a document without that channel counts as -36 (position 0).
            float volume = -36.0f;
            if (const auto* channels = firstChildNamed(root, "channels"))
            {
                const auto list = childElements(*channels);
                if (list.size() >= 2)
                    volume = floatAttribute(*list[1], "volume_user_value", -36.0f);
            }
            // Maps -36 to +12 dB onto 0 to 1: a volume of 0 dB gives 36 / 48 = 0.75, and +12 dB
            // gives 1.
            converted->setAttribute("value", static_cast<double>((volume + 36.0f) / 48.0f));
        }
    }

    // Must run after the aux fader has become an "xfader", or its interpolations would keep their
    // old names.
    for (auto* xfader : childrenNamed(root, "xfader"))
    {
        for (auto* interpolation : childrenNamed(*xfader, "interpolation"))
            interpolation->setAttribute("name", convertVersion1Target(interpolation->getStringAttribute("name")));
    }
}

void toVersion3(juce::XmlElement& root)
{
    root.setAttribute("format_version", 3);
    appendAuxSend(root);
    if (auto* channels = firstChildNamed(root, "channels"))
    {
        // With the channel order left by toVersion2, the third element is the second aux channel.
        const auto list = childElements(*channels);
        if (list.size() >= 3)
            list[2]->setAttribute("phase_inverted", 0);
    }
    // This effect, with its "parameters" child, is where toVersion4 puts the mixer settings, so it
    // has to exist before that step runs.
    auto* effect = emptyEffect("TA_GLOBAL");
    auto* parameters = firstChildNamed(*effect, "parameters");
    for (int lfo = 0; lfo < 4; ++lfo)
    {
        // The number becomes the middle part of the names, as in "lfo,0,waveform" up to
        // "lfo,3,param".
        const juce::String n(lfo);
        appendParameter(*parameters, joined("lfo", n, "waveform"))->setAttribute("user_value", "0");
        auto* speed = appendParameter(*parameters, joined("lfo", n, "speed"));
        speed->setAttribute("unsynced_user_value", "1");
        speed->setAttribute("synced_user_value", "0");
        speed->setAttribute("sync_user_value", "0");
        appendParameter(*parameters, joined("lfo", n, "depth"))->setAttribute("user_value", "25");
        appendParameter(*parameters, joined("lfo", n, "param"))->setAttribute("value", "");
    }
    root.createNewChildElement("global")->addChildElement(effect);
}

// Holds one channel's values between their removal from the channel element and their return as
// parameters. The defaults stand in for a channel that the document lacks.
struct ChannelSettings
{
    bool bypassed = false;
    bool muted = false;
    bool solo = false;
    bool phaseInverted = false;
    float volume = 0.0f;
    float pan = 0.0f;
};

void toVersion4(juce::XmlElement& root)
{
    root.setAttribute("format_version", 4);
    const float inputLevel = takeFloat(root, "in_lev", 0.0f);
    bool sidechainOn = false;
    float sidechainMix = 0.0f;
    if (auto* sidechain = firstChildNamed(root, "sidechain"))
    {
        sidechainOn = takeBool(*sidechain, "enabled", false);
        sidechainMix = takeFloat(*sidechain, "mix", 0.0f);
    }

    std::array<ChannelSettings, 4> settings{};
    if (auto* channels = firstChildNamed(root, "channels"))
    {
        // The order gives the meaning: entries 0 to 2 are in, aux1 and aux2, entry 3 is out. The
        // second bound keeps a fifth channel from writing past the array; such a channel keeps its
        // attributes.
        const auto list = childrenNamed(*channels, "channel");
        for (size_t i = 0; i < list.size() && i < settings.size(); ++i)
        {
            ChannelSettings& s = settings[i];
            s.bypassed = takeBool(*list[i], "bypassed", false);
            s.muted = takeBool(*list[i], "muted", false);
            s.solo = takeBool(*list[i], "solo", false);
            s.phaseInverted = takeBool(*list[i], "phase_inverted", false);
            s.volume = takeFloat(*list[i], "volume_user_value", 0.0f);
            s.pan = takeFloat(*list[i], "pan_user_value", 0.0f);
        }
    }

    std::array<float, 3> sendLevels{-1000.0f, -1000.0f, -1000.0f};
    std::array<int, 3> sendSplits{1000, 1000, 1000};
    const auto sends = childrenNamed(root, "aux_send");
    for (size_t j = 0; j < sends.size() && j < sendLevels.size(); ++j)
    {
        sendLevels[j] = takeFloat(*sends[j], "user_value", -1000.0f);
        sendSplits[j] = takeInt(*sends[j], "aux_split_index", 1000);
    }

    const auto* global = firstChildNamed(root, "global");
    auto* globalEffect = global != nullptr ? firstChildNamed(*global, "effect") : nullptr;
    auto* parameters = globalEffect != nullptr ? firstChildNamed(*globalEffect, "parameters") : nullptr;
    if (parameters != nullptr)
    {
        appendParameter(*parameters, "in_lev")->setAttribute("user_value", static_cast<double>(inputLevel));
        appendParameter(*parameters, "sidechain_on")->setAttribute("user_value", sidechainOn ? 1 : 0);
        // Stored as "normal_value" here; toVersion5 renames it to "user_value".
        appendParameter(*parameters, "sidechain_mix")->setAttribute("normal_value", static_cast<double>(sidechainMix));
        // Covers the first three channels, with names such as "ch,aux1,mute". The fourth goes into
        // its own output effect below.
        for (size_t i = 0; i < 3; ++i)
        {
            const ChannelSettings& s = settings[i];
            const juce::String channel = kOldFormatChannelNames[i];
            appendParameter(*parameters, joined("ch", channel, "mute"))->setAttribute("user_value", s.muted ? 1 : 0);
            appendParameter(*parameters, joined("ch", channel, "solo"))->setAttribute("user_value", s.solo ? 1 : 0);
            appendParameter(*parameters, joined("ch", channel, "phase"))
                ->setAttribute("user_value", s.phaseInverted ? 1 : 0);
            appendParameter(*parameters, joined("ch", channel, "volume"))
                ->setAttribute("user_value", static_cast<double>(s.volume));
            appendParameter(*parameters, joined("ch", channel, "pan"))
                ->setAttribute("user_value", static_cast<double>(s.pan));
        }
        for (size_t j = 0; j < 3; ++j)
        {
            const juce::String send = kAuxSendNames[j];
            appendParameter(*parameters, joined("auxsend", send, "level"))
                ->setAttribute("user_value", static_cast<double>(sendLevels[j]));
            appendParameter(*parameters, joined("auxsend", send, "split"))->setAttribute("user_value", sendSplits[j]);
        }
    }

    // The out channel's one switch in later versions is its bypass. Older
    // writers kept that switch in "muted"; a channel marked "bypassed" was
    // bypassed as well, so either one bypasses it.
    const ChannelSettings& out = settings[3];
    auto* outEffect = emptyEffect("TA_OUTPUT");
    auto* outParameters = firstChildNamed(*outEffect, "parameters");
    appendParameter(*outParameters, "ch,out,bypass")->setAttribute("user_value", out.muted || out.bypassed ? 1 : 0);
    appendParameter(*outParameters, "ch,out,volume")->setAttribute("user_value", static_cast<double>(out.volume));
    appendParameter(*outParameters, "ch,out,pan")->setAttribute("user_value", static_cast<double>(out.pan));
    root.createNewChildElement("out")->addChildElement(outEffect);
}

// Does nothing for an effect without the attribute or without a "parameters" child, so an
// attribute that cannot be moved is kept.
void movePowerIntoParameters(juce::XmlElement& effect)
{
    if (!effect.hasAttribute("power"))
        return;
    auto* parameters = firstChildNamed(effect, "parameters");
    if (parameters == nullptr)
        return;
    for (const auto* parameter : childrenNamed(*parameters, "parameter"))
    {
        // An existing power parameter wins over the attribute, which then stays on the element;
        // this avoids two parameters of the same name.
        if (parameter->getStringAttribute("name") == "power")
            return;
    }
    appendParameter(*parameters, "power")->setAttribute("user_value", effect.getBoolAttribute("power") ? 1 : 0);
    effect.removeAttribute("power");
}

void toVersion5(juce::XmlElement& root)
{
    root.setAttribute("format_version", 5);
    if (auto* channels = firstChildNamed(root, "channels"))
    {
        for (auto* channel : childrenNamed(*channels, "channel"))
        {
            if (auto* slots = firstChildNamed(*channel, "slots"))
            {
                for (auto* effect : childrenNamed(*slots, "effect"))
                    movePowerIntoParameters(*effect);
            }
        }
    }
    // The effects in these two holders came from emptyEffect in earlier steps with power "1", so
    // they get a power parameter of 1.
    for (const char* holder : {"global", "out"})
    {
        if (auto* element = firstChildNamed(root, holder))
        {
            if (auto* effect = firstChildNamed(*element, "effect"))
                movePowerIntoParameters(*effect);
        }
    }
    const auto* global = firstChildNamed(root, "global");
    const auto* effect = global != nullptr ? firstChildNamed(*global, "effect") : nullptr;
    const auto* parameters = effect != nullptr ? firstChildNamed(*effect, "parameters") : nullptr;
    if (parameters == nullptr)
        return;
    for (auto* parameter : childrenNamed(*parameters, "parameter"))
    {
        // A value stored as "user_value" already stays as it is.
        if (parameter->getStringAttribute("name") == "sidechain_mix" && parameter->hasAttribute("normal_value"))
        {
            // The number is carried over without scaling; just the attribute name changes.
            parameter->setAttribute("user_value", static_cast<double>(floatAttribute(*parameter, "normal_value", 0.0f)));
            parameter->removeAttribute("normal_value");
        }
    }
}

// Reads the paths written by convertVersion1Target: "e;1;3;3;gain" gives channel 3, slot 3,
// "gain", and "c;0;1" gives the volume of channel 1. The part count must match exactly; other
// paths, and unknown type numbers, give an empty address.
ParamAddress version5Target(const juce::String& name)
{
    const qz::ParamPath parts(name, ";");
    if (parts.part(0) == "e" && parts.size() == 5)
        return ParamAddress::slot(parts.part(2).getIntValue(), parts.part(3).getIntValue(), parts.part(4));
    if (parts.part(0) == "c" && parts.size() == 3)
    {
        const int channel = parts.part(2).getIntValue();
        switch (parts.part(1).getIntValue())
        {
            case 0:
                return ParamAddress::channel(channel, "volume");
            case 1:
                return ParamAddress::channel(channel, "pan");
            case 2:
                // A send is one setting of the whole mixer, so the channel number in the path is
                // ignored here and in the next two cases.
                return ParamAddress::auxSend(0, "level");
            case 3:
                return ParamAddress::auxSend(1, "level");
            case 4:
                return ParamAddress::auxSend(2, "level");
            default:
                break;
        }
    }
    return {};
}

void toVersion6(juce::XmlElement& root)
{
    root.setAttribute("format_version", 6);
    constexpr int kPositions = 9;
    std::array<juce::XmlElement*, kPositions> placed{};
    std::vector<juce::XmlElement*> rest;
    for (auto* xfader : childrenNamed(root, "xfader"))
    {
        // A missing index counts as 0. The first crossfader to claim a position gets it;
        // duplicates and numbers outside 0 to 8 go to the rest in document order. Indexes 3, 0, 3
        // end up as 0, 3 and then the second 3.
        const int index = takeInt(*xfader, "index", 0);
        if (index >= 0 && index < kPositions && placed[static_cast<size_t>(index)] == nullptr)
            placed[static_cast<size_t>(index)] = xfader;
        else
            rest.push_back(xfader);
    }
    std::vector<juce::XmlElement*> ordered;
    for (auto* xfader : placed)
    {
        if (xfader != nullptr)
            ordered.push_back(xfader);
    }
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    // From here on the order of the elements replaces the index attribute. Each one is detached
    // without being deleted and appended again, so they stand in sorted order after the other
    // children of the root.
    for (auto* xfader : ordered)
    {
        root.removeChildElement(xfader, false);
        root.addChildElement(xfader);
    }

    for (auto* xfader : ordered)
    {
        xfader->setAttribute("type", "fader");
        for (auto* interpolation : childrenNamed(*xfader, "interpolation"))
        {
            // The old name has to be read before it is removed. A name that version5Target cannot
            // read still gets a "param", made from an empty address.
            const ParamAddress target = version5Target(interpolation->getStringAttribute("name"));
            interpolation->removeAttribute("name");
            interpolation->setAttribute("param", target.toString());
        }
    }
}

}  // namespace

// Performs a single step and returns the version reached. A document at version 6 or above passes
// through unchanged.
int upgradePresetXmlOnce(juce::XmlElement& root)
{
    switch (formatVersion(root))
    {
        case 2:
            toVersion3(root);
            break;
        case 3:
            toVersion4(root);
            break;
        case 4:
            toVersion5(root);
            break;
        case 5:
            toVersion6(root);
            break;
        default:
            // Version 1, a missing version and negative numbers all start here.
            if (formatVersion(root) < 2)
                toVersion2(root);
            break;
    }
    return formatVersion(root);
}

void upgradePresetXml(juce::XmlElement& root)
{
    // Ends because each step raises the stored version. kPresetFormatVersion must therefore not
    // exceed the highest version a step produces, 6, or the loop would never finish. Documents
    // newer than the current version are left alone.
    while (formatVersion(root) < kPresetFormatVersion)
        upgradePresetXmlOnce(root);
}
