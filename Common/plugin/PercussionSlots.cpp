// The extra percussion slots and their pad settings.
#include "plugin/PercussionSlots.h"

#include "foundation/ConfigFile.h"
#include "foundation/Log.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "kit/Drum.h"
#include "kit/InstrumentSetup.h"
#include "plugin/LibraryCatalogue.h"
#include "plugin/MV2BaseClass.h"
#include "plugin/XPad.h"
#include "sampler/PadHolder.h"

#include <functional>
#include <utility>
#include <vector>

// Fills the slots that follow the kit's own positions, using the setup the catalogue gives for the
// kit's microphone set. Without a setup the slots stay as they were.
void PercussionSlots::loadPercussionSlots()
{
    InstrumentSetup* setup = catalogue.librarySetup(catalogue.percussionLibrary, kit.micSet());
    if (!setup) {
        logError("The percussion library gives no kit: no percussion pieces\n");
        catalogue.percussionLibrary = -1;
        return;
    }
    setup->flaggedForLoading = true;
    const int32_t positions = kit.positionCount();
    // Index 21 needs at least 22 drums: a library of 22 gives drums 4, 12 and 21, one of 21 gives
    // 0, 1 and 2.
    const bool many = setup->drums().size() > 21;
    const int32_t drums[] = {many ? 4 : 0, many ? 12 : 1, many ? 21 : 2};
    const char* descriptions[] = {"One Shot Pad", "Shaker Pad", "Tambourine Pad"};
    std::vector<bool> every(size_t(kit.micSet().createdMicCount()), true);
    for (int32_t i = 0; i < XPadPlug<MV2BaseClass>::kExtraSlots; ++i) {
        XPad* slot = kit.getXPad(positions + i);
        slot->setLibrary(catalogue.percussionLibrary, setup);
        // A drum that fails to load leaves its slot without description or microphone mapping; the
        // other slots are still tried.
        if (!slot->loadDrum(drums[i]))
            continue;
        slot->firstDrum()->description = descriptions[i];
        // The percussion library's microphones meet the kit's percussion
        // microphones by name.
        slot->mapMicrophones(every);
    }
}

// Blocks are numbered from the first extra slot, not from the first kit position, so the text does
// not depend on how many positions the kit has. Slots without a holder write nothing.
std::string PercussionSlots::percussionStateText()
{
    std::string text;
    TextStream out(text);
    const int32_t positions = kit.positionCount();
    for (int32_t i = 0; i < XPadPlug<MV2BaseClass>::kExtraSlots; ++i)
        if (XPad* slot = kit.xpadAt(positions + i); slot && slot->holder()) {
            out << "perc " << i << " {\n";
            slot->holder()->writeAllSettings(out, 1);
            out << "}\n";
        }
    return text;
}

namespace {

// The percussion state: one block of pad settings per extra slot.
class PercussionStateReader : public ConfigFileReader
{
public:
    PercussionStateReader(std::function<PadHolder*(int)> holderOf) : holderOf_(std::move(holderOf)) {}
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() == "perc" && ctx.opensBlock()) {
            // A slot without a holder falls through to the skip below, so its settings are not
            // taken for entries of their own.
            if (PadHolder* holder = holderOf_(ctx.nextInt())) {
                holder->readPadSettings(ctx);
                return 1;
            }
        } else {
            reportError(ctx, " unknown percussion state entry '%s'\n", ctx.keyword().c_str());
        }
        if (ctx.opensBlock())
            ctx.skipBlock();
        return 1;
    }

private:
    std::function<PadHolder*(int)> holderOf_;
};

}  // namespace

void PercussionSlots::readPercussionState(RawConfigFile& text)
{
    const int32_t positions = kit.positionCount();
    PercussionStateReader reader([this, positions](int i) -> PadHolder* {
        // The number comes from the state text, so it is checked against the slot range before it
        // is used as an offset.
        XPad* slot = i >= 0 && i < XPadPlug<MV2BaseClass>::kExtraSlots ? kit.xpadAt(positions + i) : nullptr;
        return slot ? slot->holder() : nullptr;
    });
    reader.readText(text);
}
