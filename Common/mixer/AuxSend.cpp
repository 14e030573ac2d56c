/*
 * Copies one send, puts its pending switch in force and carries its settings to and from text. A
 * request waits in pendingActive until applyPending moves it into active, while readEntry sets
 * active directly.
 */
#include "mixer/AuxSend.h"

#include "foundation/FloatText.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

// An atomic has no copy assignment, so the fields go one by one; a switch still waiting is copied
// as waiting. panLaw is not taken over.
AuxSend& AuxSend::operator=(const AuxSend& other)
{
    active = other.active;
    pendingActive.store(other.pendingActive.load(std::memory_order_relaxed), std::memory_order_relaxed);
    mode = other.mode;
    defaultMode = other.defaultMode;
    blocked = other.blocked;
    visible = other.visible;
    pan = other.pan;
    volume = other.volume;
    keepPan = other.keepPan;
    return *this;
}

void AuxSend::applyPending()
{
    // Taking and clearing in one exchange keeps a request stored meanwhile from being wiped
    // unseen.
    const int pending = pendingActive.exchange(kNoPendingSwitch, std::memory_order_relaxed);
    if (pending != kNoPendingSwitch)
        active = pending;
}

int AuxSend::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "active")
        active = ctx.nextInt() != 0 ? 1 : 0;
    else if (key == "blocked")
        blocked = 1;
    else if (key == "pan")
        pan = ctx.nextFloatWithin(0.0f, 1.0f, 0.5f);
    else if (key == "volume")
        volume = ctx.nextFloatWithin(0.0f, kMaxTextGain, 1.0f);
    else if (key == "pre")
        mode = kPre;
    else if (key == "post")
        mode = ctx.nextText() == "fader" ? kPostFader : kPost;
    else if (key == "visible")
        visible = 1;
    if (ctx.opensBlock())
        ctx.skipBlock();
    return 1;
}

void AuxSend::write(TextStream& out, int index) const
{
    out << "send " << index << " {\n";
    out << "active " << int(active != 0) << '\n';
    out << "pan ";
    writeFloat(out, pan);
    out << "\nvolume ";
    writeFloat(out, volume);
    out << '\n';
    // A mode equal to the default is left out, so the reading send needs the same default.
    if (mode != defaultMode)
        out << (mode == kPre ? "pre\n" : mode == kPostFader ? "post fader\n" : "post\n");
    if (blocked)
        out << "blocked\n";
    if (visible && !active)
        out << "visible\n";
    out << "}\n";
}
