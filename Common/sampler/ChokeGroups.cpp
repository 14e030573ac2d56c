#include "sampler/ChokeGroups.h"

#include "foundation/ReaderContext.h"
#include "kit/SettingBounds.h"

// --- MUTE ------------------------------------------------------------------------------------------

void MuteGroup::stopMembers(Member* source, float seconds, int closeOnly)
{
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (all || node->value != source)
            node->value->stop(seconds, closeOnly);
}

void MuteGroup::onHit(Member* source, int velocity)
{
    if (!active)
        return;
    if (!synthmono) {
        stopMembers(source, fade, closemicsonly);
        return;
    }
    // Mono with priority: is the source the one that keeps sounding, and
    // which other member is still held?
    const int v = source != nullptr ? source->currentVelocity() : 0;
    bool seen = false;
    Member* other = nullptr;
    for (auto* node = members.head(); node != nullptr; node = node->next) {
        Member* m = node->value;
        if (m == source) {
            seen = true;
        } else if (m->currentVelocity() != 0) {
            other = m;
            if (synthmono != 1)
                break;
            seen = false;
        }
    }
    if (velocity != 0) {
        if (seen)
            stopMembers(source, fade, 0);
        else if (source != nullptr)
            source->stop(-1.0f, 0);   // a held member of higher priority: the hit is swallowed
    } else if (seen && other != nullptr) {
        // The released note gives way to the one still held, which sounds
        // again with the released note's velocity.
        other->play(v, nullptr, -1.0f);
        if (source != nullptr)
            source->stop(fade, 0);
    }
}

int MuteGroup::readEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "all") {
        all = 1;
    } else if (keyword == "fade") {
        fade = ctx.nextFloatWithin(0.0f, settingbounds::kMaxSeconds, fade);
    } else if (keyword == "synthmono" || keyword == "closemicsonly") {
        const int value = ctx.atLineEnd() ? 1 : ctx.nextInt() != 0 ? 1 : 0;
        (keyword == "synthmono" ? synthmono : closemicsonly) = value;
    } else {
        return readCommonEntry(ctx, " unknown MuteGroup entry '%s'\n");
    }
    return 1;
}

// --- CONTROL ------------------------------------------------------------------------------------

void ControlGroup::onHit(Member* source, int velocity)
{
    if (!active)
        return;
    const float value = low + (high - low) * float(velocity) / 127.0f;
    for (auto* node = members.head(); node != nullptr; node = node->next)
        if (node->value != source)
            node->value->ramp(kind, time, value);
}

int ControlGroup::readEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "time") {
        time = ctx.nextFloatWithin(0.0f, settingbounds::kMaxSeconds, time);
    } else if (keyword == "kind") {
        kind = ctx.nextInt();
    } else if (keyword == "range") {
        // Pitch ratios or gains, by kind: either stays within both.
        low = ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, low, "range low");
        high = ctx.nextFloatWithin(0.0f, settingbounds::kMaxGain, high, "range high");
    } else {
        return readCommonEntry(ctx, " unknown ControlGroup entry '%s'\n");
    }
    return 1;
}
