/*
 * Turns a Preset into a "preset" XML element and back, and ties both to files and text. The load
 * functions for files, text and bytes pass their parsed root to loadPresetFromXml, which upgrades
 * older documents on a copy, lets readPresetXml build the preset and then sets its file and
 * modified flag. Reading follows a fixed order, because the faders check their targets against
 * effects that must already be in their slots. Effects come from the catalog of the SharedRes
 * instance, which has to live through the read. When reading fails, the half-built preset is
 * destroyed and the caller gets null.
 */
#include "effects/chain/PresetXml.h"

#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "foundation/Log.h"
#include "effects/runtime/PluginCatalog.h"
#include "effects/chain/Preset.h"
#include "effects/chain/PresetHelpers.h"
#include "effects/chain/SharedRes.h"
#include "effects/runtime/XmlAccess.h"
#include "effects/runtime/XmlImport.h"

namespace {

using qz::childElements;
using qz::childrenNamed;
using qz::firstChildNamed;
using preset_helpers::floatAttributeWithin;

// Curves beyond 10^4 bend a fader's whole travel into its last step.
constexpr float kMaxXfaderCurve = 4.0f;

// The caller owns the returned element until it hands it to a parent with addChildElement. An
// empty list still yields an element, just without "tag" children.
juce::XmlElement* tagListXml(const std::vector<PresetTag>& tags, const char* name)
{
    auto* list = new juce::XmlElement(name);
    for (const PresetTag& tag : tags)
    {
        auto* element = list->createNewChildElement("tag");
        element->setAttribute("name", tag.name);
        element->setAttribute("value", tag.value);
    }
    return list;
}

// deleteAllTextElements reaches only the direct children, so the function calls itself for each
// remaining child to clear the deeper levels.
void dropTextElements(juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        dropTextElements(*child);
}

}  // namespace

std::unique_ptr<juce::XmlElement> createPresetXml(const Preset& preset)
{
    auto root = std::make_unique<juce::XmlElement>("preset");
    root->setAttribute("format_version", kPresetFormatVersion);

    // This raw pointer has no owner until addChildElement passes it to the root after the loop.
    auto* channels = new juce::XmlElement("channels");
    for (int c = 0; c < Preset::kNumChannels; ++c)
    {
        auto* slots = channels->createNewChildElement("channel")->createNewChildElement("slots");
        // Slots carry no index of their own: the reader puts the n-th child of "slots" into slot
        // n, so the elements have to be written in slot order. release() hands each one to the
        // tree, which deletes it later.
        for (int s = 0; s < Preset::kNumSlots; ++s)
            slots->addChildElement(preset.createEffectXml(c, s).release());
    }
    root->addChildElement(channels);
    root->createNewChildElement("global")->addChildElement(preset.getGlobalEffect().createXml().release());
    root->createNewChildElement("out")->addChildElement(preset.getOutputEffect().createXml().release());
    root->setAttribute("information", preset.getInformation());

    // The two kinds go into separate lists because they are read back differently: reserved tags
    // are matched by name against those the preset has, user tags are added.
    std::vector<PresetTag> reserved, user;
    for (int i = 0; i < preset.getNumTags(Preset::kReservedTags); ++i)
        reserved.push_back({preset.getTagName(Preset::kReservedTags, i), preset.getTagValue(Preset::kReservedTags, i)});
    for (int i = 0; i < preset.getNumTags(Preset::kUserTags); ++i)
        user.push_back({preset.getTagName(Preset::kUserTags, i), preset.getTagValue(Preset::kUserTags, i)});
    root->addChildElement(tagListXml(reserved, "reserved_tags"));
    root->addChildElement(tagListXml(user, "user_tags"));

    for (int x = 0; x < preset.getNumXfaders(); ++x)
    {
        const Xfader& xfader = *preset.getXfader(x);
        auto* element = root->createNewChildElement("xfader");
        element->setAttribute("value", static_cast<double>(xfader.getValue()));
        element->setAttribute("label", xfader.getLabel());
        element->setAttribute("offlabel", xfader.getOffLabel());
        element->setAttribute("onlabel", xfader.getOnLabel());
        element->setAttribute("type", Xfader::typeName(xfader.getType()));
        // An interpolation's current value and its enabled flag are not written. The reader
        // derives the first from the fader position and the second from the effect found at the
        // target.
        for (int i = 0; i < xfader.getNumInterpolations(); ++i)
        {
            const XfaderInterpolation& item = *xfader.getInterpolation(i);
            auto* interpolation = element->createNewChildElement("interpolation");
            interpolation->setAttribute("param", item.target.toString());
            interpolation->setAttribute("label", item.label);
            interpolation->setAttribute("min", static_cast<double>(item.min));
            interpolation->setAttribute("max", static_cast<double>(item.max));
            interpolation->setAttribute("curve", static_cast<double>(item.curve));
        }
    }

    auto* pad = root->createNewChildElement("pad3d");
    // Indices 0, 1 and 2 are x, y and z; the reader fills the array in the same order.
    pad->setAttribute("xSmart", preset.getSmart(0));
    pad->setAttribute("ySmart", preset.getSmart(1));
    pad->setAttribute("zSmart", preset.getSmart(2));
    return root;
}

// Sets `failure` before each null return and leaves it untouched on success. Optional sections
// that are missing keep what the Preset constructor put there; "channels" is the one section that
// must exist.
std::unique_ptr<Preset> readPresetXml(const juce::XmlElement& root, juce::String& failure)
{
    if (root.getTagName() != "preset")
    {
        failure = "Wrong preset tag";
        return nullptr;
    }
    // A missing attribute counts as 0 and is refused here. Older documents have to pass through
    // upgradePresetXml first, as loadPresetFromXml arranges.
    if (root.getIntAttribute("format_version", 0) <= 5)
    {
        failure = "Expected different format version";
        return nullptr;
    }
    auto preset = std::make_unique<Preset>();
    const qz::PluginCatalog& catalog = SharedRes::getInstance()->getCatalog();

    if (const auto* reserved = firstChildNamed(root, "reserved_tags"))
    {
        for (const auto* tag : childrenNamed(*reserved, "tag"))
        {
            // A negative index means that the preset has no reserved tag of this name, and the
            // entry is dropped. A document can therefore set reserved tags but not add new ones.
            const int index = preset->findTag(Preset::kReservedTags, tag->getStringAttribute("name"));
            if (index >= 0)
                preset->setTagValue(Preset::kReservedTags, index, tag->getStringAttribute("value"));
        }
    }
    if (const auto* user = firstChildNamed(root, "user_tags"))
    {
        for (const auto* tag : childrenNamed(*user, "tag"))
            preset->addUserTag(tag->getStringAttribute("name"), tag->getStringAttribute("value"));
    }
    preset->information = root.getStringAttribute("information");

    const auto* channels = firstChildNamed(root, "channels");
    if (channels == nullptr)
    {
        failure = "Missing channels section";
        return nullptr;
    }
    // Counts the channels read so far. With fewer elements than kNumChannels, the remaining
    // channels keep the content of a new Preset.
    int c = 0;
    for (const auto* channel : childElements(*channels))
    {
        // Comes before the tag test, so surplus children are ignored whatever their name, while a
        // wrong name among the first kNumChannels rejects the document.
        if (c == Preset::kNumChannels)
            break;
        if (channel->getTagName() != "channel")
        {
            failure = "Wrong channel tag";
            return nullptr;
        }
        const auto* slots = firstChildNamed(*channel, "slots");
        if (slots == nullptr)
        {
            failure = "Missing slots section";
            return nullptr;
        }
        const auto elements = childElements(*slots);
        // Runs over the slots rather than the elements, so each slot of the channel gets an
        // effect. With 3 elements, slots 0 to 2 take them in order and the rest get "TA_DUMMY";
        // elements beyond kNumSlots are not looked at.
        for (int s = 0; s < Preset::kNumSlots; ++s)
        {
            std::unique_ptr<qz::Effect> effect;
            std::unique_ptr<juce::XmlElement> unknown;
            if (s < static_cast<int>(elements.size()))
            {
                const juce::XmlElement& element = *elements[static_cast<size_t>(s)];
                const juce::String key = element.getStringAttribute("id");
                effect = catalog.createEffect(key);
                if (effect == nullptr)
                {
                    logError("Preset: The effect with id=\"%s\" is unknown and will be skipped; its state is kept "
                             "and saved again (channel %d, slot %d)\n",
                             key.toRawUTF8(), c, s);
                    effect = catalog.createEffect("TA_DUMMY");
                    // A deep copy, since the document belongs to the caller and may be gone by the
                    // time the preset is saved.
                    unknown = std::make_unique<juce::XmlElement>(element);
                    // An effect's state is elements and attributes. Text
                    // between them is no part of it, and the writer's
                    // indentation would grow it at every save.
                    dropTextElements(*unknown);
                }
                else
                {
                    // A known effect that cannot take its state rejects the whole document,
                    // whereas an unknown one only costs its slot.
                    const juce::Result restored = effect->restoreState(element, qz::Effect::kPresetRestoreFlags);
                    if (restored.failed())
                    {
                        failure = restored.getErrorMessage();
                        return nullptr;
                    }
                }
            }
            else
            {
                effect = catalog.createEffect("TA_DUMMY");
            }
            preset->putEffect(c, s, std::move(effect));
            // Null for a slot whose effect is known or which had no element, so a non-null pointer
            // marks a slot that holds the state of an unknown effect.
            preset->channels[static_cast<size_t>(c)][static_cast<size_t>(s)].unknownState = std::move(unknown);
        }
        ++c;
    }

    // An empty section gives a newly created effect without restored state; a missing section
    // leaves the preset's own effect in place. Only the first child is used, and unlike in a slot,
    // a failed restore does not reject the document.
    if (const auto* global = firstChildNamed(root, "global"))
    {
        auto effect = catalog.createEffect("TA_GLOBAL");
        if (const auto elements = childElements(*global); !elements.empty())
            effect->restoreState(*elements.front(), qz::Effect::kPresetRestoreFlags);
        preset->globalEffect = std::move(effect);
    }
    if (const auto* out = firstChildNamed(root, "out"))
    {
        auto effect = catalog.createEffect("TA_OUTPUT");
        if (const auto elements = childElements(*out); !elements.empty())
            effect->restoreState(*elements.front(), qz::Effect::kPresetRestoreFlags);
        preset->outputEffect = std::move(effect);
    }

    // Removes any faders the new Preset came with, so that the list ends up holding those of the
    // document alone.
    preset->xfaders.clear();
    for (const auto* element : childrenNamed(root, "xfader"))
    {
        // A missing or unknown type name gives a plain fader.
        auto xfader = std::make_unique<Xfader>(Xfader::typeFromName(element->getStringAttribute("type")));
        // A position of the fader, and interpolations between two positions of
        // their target along a curve whose exponent is 10^curve.
        xfader->setValue(floatAttributeWithin(*element, "value", 0.0f, 1.0f, 0.0f));
        xfader->setLabel(element->getStringAttribute("label"));
        xfader->setOffLabel(element->getStringAttribute("offlabel"));
        xfader->setOnLabel(element->getStringAttribute("onlabel"));
        for (const auto* item : childrenNamed(*element, "interpolation"))
        {
            const ParamAddress target = ParamAddress::fromString(item->getStringAttribute("param"));
            // A slot target is enabled only if the effect now in that slot has a parameter of that
            // name, which is why the channels are read first. Other targets stay enabled. A
            // disabled interpolation is still added, so saving the preset writes it again.
            bool enabled = true;
            if (target.isSlot())
            {
                const qz::Effect* effect = preset->getEffect(target.kind, target.index);
                enabled = effect != nullptr && effect->hasParameter(target.name);
            }
            // Has to follow setValue above, because each new interpolation computes its value from
            // the position the fader has at that moment.
            xfader->addInterpolation(target, item->getStringAttribute("label"),
                                     floatAttributeWithin(*item, "min", 0.0f, 1.0f, 0.0f),
                                     floatAttributeWithin(*item, "max", 0.0f, 1.0f, 1.0f),
                                     floatAttributeWithin(*item, "curve", -kMaxXfaderCurve, kMaxXfaderCurve, 0.0f),
                                     enabled);
        }
        preset->xfaders.push_back(std::move(xfader));
    }

    if (const auto* pad = firstChildNamed(root, "pad3d"))
    {
        // An axis without its attribute gets -1.
        preset->smart = {pad->getIntAttribute("xSmart", -1), pad->getIntAttribute("ySmart", -1),
                         pad->getIntAttribute("zSmart", -1)};
    }

    // Comes last, when the slots and the global and output effects are final.
    preset->replaceAllEngines();
    return preset;
}

// Documents of version 6 or later are read directly. For anything older, or without a version, the
// upgrade works in place and the caller's element is const, so a copy is changed instead.
std::unique_ptr<Preset> loadPresetFromXml(const juce::XmlElement& element, bool modified, const juce::File& file)
{
    juce::String failure;
    std::unique_ptr<Preset> preset;
    if (element.getIntAttribute("format_version", 0) > 5)
    {
        preset = readPresetXml(element, failure);
    }
    else
    {
        juce::XmlElement copy(element);
        upgradePresetXml(copy);
        // readPresetXml tests the version again, so a copy that were still below 6 after the
        // upgrade would be refused rather than misread.
        preset = readPresetXml(copy, failure);
    }
    if (preset == nullptr)
    {
        // The separate space argument keeps the line tidy without a file: "Preset not loaded: ..."
        // against "Preset /a/b.xml not loaded: ...".
        logError("Preset%s%s not loaded: %s\n", file == juce::File() ? "" : " ",
                 file.getFullPathName().toRawUTF8(), failure.toRawUTF8());
        return nullptr;
    }
    // Set after reading, so the caller's values replace whatever reading left in these two fields.
    preset->modified = modified;
    preset->file = file;
    return preset;
}

std::unique_ptr<Preset> loadPresetFromFile(const juce::File& file)
{
    // existsAsFile is also false for a folder, which is therefore logged as a file that does not
    // exist.
    if (!file.existsAsFile())
    {
        logError("Preset file %s does not exist\n", file.getFullPathName().toRawUTF8());
        return nullptr;
    }
    const auto root = qz::readXmlFileBounded(file);
    if (root == nullptr)
        return nullptr;
    return loadPresetFromXml(*root, false, file);
}

std::unique_ptr<Preset> loadPresetFromText(const juce::String& text)
{
    const auto root = qz::parseXmlBounded(text);
    if (root == nullptr)
        return nullptr;
    // A default-constructed juce::File stands for "no file", both in the preset and in the log
    // line.
    return loadPresetFromXml(*root, false, juce::File());
}

std::unique_ptr<Preset> loadPresetFromUtf8(std::string_view bytes)
{
    const auto root = qz::parseXmlBytes(bytes, "a preset text");
    if (root == nullptr)
        return nullptr;
    return loadPresetFromXml(*root, false, juce::File());
}

bool savePresetToFile(Preset& preset, const juce::File& file)
{
    const auto root = createPresetXml(preset);
    // JUCE writes a temporary file and then puts it in place of the target, so a write that breaks
    // off does not leave half a document there. The preset's file and flag change only after this
    // has succeeded.
    if (!root->writeTo(file))
    {
        logError("Preset: writing %s failed\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    preset.file = file;
    preset.modified = false;
    return true;
}
