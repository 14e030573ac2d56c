/*
 * Fills an insert slot with an effect from a provider, keeps the slot's settings and turns both
 * into text and back. Both effect entries of the text lead to setEffect, which publishes the new
 * processor for the audio thread; later entries then act on that processor. A sidechain is read as
 * a name first and becomes a channel pointer when resolveSidechain is called with the mixer's
 * targets.
 */
#include "mixer/EffectBag.h"

#include <cstdio>

#include "mixer/EffectHost.h"
#include "foundation/FloatText.h"
#include "mixer/OutChannel.h"
#include "foundation/Parse.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "mixer/TargetVector.h"
#include "foundation/TextStream.h"

namespace {
constexpr float kDefaultRate = 44100.0f;   // Hz, a slot without host
}

EffectBag::EffectBag() = default;

EffectBag::~EffectBag() = default;

EffectDSPProvider* EffectBag::effectiveProvider() const
{
    if (provider != nullptr)
        return provider;
    if (host != nullptr)
        if (EffectDSPProvider* p = host->provider())
            return p;
    return defaultEffectProvider();
}

void EffectBag::setEffect(int type)
{
    // Settings of the previous effect do not carry over. In a text, the preset name, active and
    // linked entries must therefore follow the effect entry, or they are lost here.
    active = 1;
    sidechain = nullptr;
    effectType = type;
    presetName.clear();
    linked = 0;
    const float rate = host != nullptr ? host->sampleRate() : kDefaultRate;
    EffectDSPProvider* p = effectiveProvider();
    std::unique_ptr<EffectDSP> made;
    if (type != 0 && p != nullptr)
    {
        // The provider may report another type than the one asked for through effectType; without
        // a processor it falls back to 0 below.
        made.reset(p->createTyped(type, rate, blockSize, stereo != 0, key, &effectType));
        if (made)
            made->reset();
    }
    if (!made)
        effectType = 0;
    effect.publish(std::move(made));
    // Raised after the publish: counted earlier, an audio thread could note the new count, find no
    // new effect yet and then skip it. The release pairs with the acquire in publications.
    publications_.fetch_add(1, std::memory_order_release);
}

void EffectBag::reapplyParameters()
{
    if (!effect)
        return;
    const int n = effect->parameterCount();
    // This sends back the value the processor last knew, whereas writeState saves the value read
    // from the engine now.
    for (int i = 0; i < n; ++i)
        effect->setParameter(i, effect->parameterValue(i));
    linked = 0;
}

void EffectBag::setBlockSize(int frames)
{
    // Kept even for an empty slot, since setEffect hands it to the provider for the next effect.
    blockSize = frames;
    if (effect)
        effect->setBlockSize(frames);
}

int EffectBag::latency() const
{
    // A switched-off effect counts as 0, so switching active also changes the latency reported
    // here.
    return effect && active ? effect->engineState() : 0;
}

void EffectBag::resolveSidechain(TargetVector& targets)
{
    if (effect && !sidechainName.empty())
    {
        sidechain = targets.findSource(sidechainName);
        if (sidechain == nullptr && sidechainName.starts_with("Bus "))
        {
            // Old texts name a bus pair by its number: "Bus 3" is "Bus 5/6".
            const int n = parseInt(std::string_view(sidechainName).substr(4));
            // Pair n covers buses 2n - 1 and 2n, so 1 gives "Bus 1/2" and 16 gives "Bus 31/32";
            // other numbers leave the sidechain null.
            if (n >= 1 && n <= 16)
                sidechain = targets.findSource(formatString("Bus %d/%d", 2 * n - 1, 2 * n));
        }
    }
    // With the name gone, a second call leaves the sidechain already found untouched.
    sidechainName.clear();
}

// Keys of the slot block: a "chunk" data block (the effect's state),
// "sidechain", "effectstring", "effect", "presetname", "active", "linked",
// "reset", "prog" and parameter lines "<number> <value>". Anything else is
// ignored without a message.
int EffectBag::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "chunk")
    {
        // The block is read (and so consumed) whether or not it can be used;
        // it arrives with a 0 after its bytes, so no byte of it is overwritten.
        const std::optional<ChunkBlock> block = ctx.readChunk();
        if (block && effect && effect->hasChunk())
            effect->setChunk(block->data(), static_cast<int>(block->size()));
        return 1;
    }
    if (key == "sidechain")
        sidechainName = ctx.nextText();
    else if (key == "effectstring")
    {
        const std::string text = ctx.nextText();
        if (EffectDSPProvider* p = effectiveProvider())
        {
            // A text the provider does not know gives 0 and leaves the slot's present effect in
            // place.
            const int type = p->typeForText(text.c_str());
            if (type > 0)
                setEffect(type);
        }
    }
    else if (key == "effect")
    {
        const int type = ctx.nextInt();
        if (type > 0)
            setEffect(type);
    }
    else if (key == "presetname")
        presetName = ctx.nextText();
    else if (!effect)
        return 1;   // the rest needs an effect
    else if (key == "active")
        active = ctx.nextInt() != 0 ? 1 : 0;
    else if (key == "linked")
        linked = 1;
    else if (key == "reset")
        reapplyParameters();
    else if (key == "prog")
    {
        const int program = ctx.nextInt();
        if (effect->hasProgram())
            effect->setProgram(program);
    }
    else if (!key.empty() && key[0] >= '0' && key[0] <= '9')
    {
        const int n = parseInt(key);
        // The value is read before the index is checked, so a line for a parameter the effect does
        // not have is still consumed.
        const float value = nextFloat(ctx);
        if (n >= 0 && n < effect->parameterCount())
            effect->setParameter(n, value);
    }
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

// The type comes first because reading it runs setEffect, which clears the preset name and linked
// and sets active to 1; the lines after it then restore them.
void EffectBag::write(TextStream& out) const
{
    EffectDSPProvider* p = effectiveProvider();
    const char* name = effectType != 0 && p != nullptr ? p->nameForType(effectType) : nullptr;
    if (name != nullptr)
        out << "effectstring \"" << escapeQuotes(name) << "\"\n";
    else
        out << "effect " << effectType << '\n';
    if (!presetName.empty())
        out << "presetname \"" << escapeQuotes(presetName) << "\"\n";
    if (effect)
    {
        out << "active " << int(active != 0) << '\n';
        writeState(out);
    }
}

void EffectBag::writeState(TextStream& out) const
{
    if (!effect)
        return;
    // Chunk, program and parameters are read back in this order, so single parameter values are
    // applied last, on top of the state the first two set.
    if (effect->hasChunk())
    {
        const char* data = nullptr;
        const int length = effect->getChunk(&data);
        if (length > 0 && data != nullptr)
            RawConfigFile::writeChunk(out, reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length));
    }
    if (effect->hasProgram() && effect->program() > 0)
        out << "prog " << effect->program() << '\n';
    const int n = effect->parameterCount();
    for (int i = 0; i < n; ++i)
    {
        if (effect->isParameterSaved(i) == 0)
            continue;
        out << i << ' ';
        writeFloat(out, effect->parameterValueNow(i));
        out << '\n';
    }
    if (linked)
        out << "linked\n";
}
