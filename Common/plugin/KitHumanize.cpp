// Humanize of the kit's drums.
#include "plugin/KitHumanize.h"

#include "foundation/ConfigFile.h"
#include "kit/Drum.h"
#include "kit/PadEntry.h"
#include "plugin/KitSettingPresets.h"
#include "plugin/MV2BaseClass.h"
#include "plugin/ProgramList.h"
#include "plugin/XPad.h"
#include "foundation/ReaderContext.h"
#include "sampler/PadBack.h"
#include "sampler/PadHolder.h"
#include "sampler/PadSettingValues.h"
#include "sampler/PadSettingsGroup.h"

#include <algorithm>

// Sets the pad setting and the matrix flags together so that they agree; an entry without a matrix
// keeps both as they were.
void KitHumanize::setDrumHumanize(Drum& drum, bool on)
{
    for (const PadEntry& entry : drum.pads) {
        PadBack* matrix = entry.matrix;
        if (!matrix)
            continue;
        entry.settings->alternate = on ? 1 : 0;
        const uint32_t pair = PadBack::kCycleTakes | PadBack::kRandom;
        // Only these bits change, here and in the next line; the matrix's other flags survive.
        matrix->flags = on ? matrix->flags | pair : matrix->flags & ~pair;
        matrix->flags = on ? matrix->flags | PadBack::kCycleLayers : matrix->flags & ~PadBack::kCycleLayers;
        // Asked for after the flags are final, so the reset selection starts under the new mode.
        matrix->askSelectionReset();
    }
}

// Leaves programs.humanizeLevel alone, so setHumanize still compares against the level stored
// before this call.
void KitHumanize::setHumanizeAll(bool on)
{
    for (int32_t p = 0; p < kit.positionCount(); ++p) {
        if (Drum* own = kit.positionDrum(p))
            setDrumHumanize(*own, on);
        if (kit.positionUsesXPad(p))
            setDrumHumanize(*kit.xpadAt(p)->firstDrum(), on);
    }
}

void KitHumanize::setHumanize(int32_t level)
{
    // Out-of-range input is pulled in: 5 acts as 2, and -1 as 0.
    level = std::clamp(level, 0, 2);
    // Asking for the current level again does not rewrite the pads, so flags changed singly since
    // then stay.
    if (level == programs.humanizeLevel)
        return;
    programs.humanizeLevel = level;
    if (level == 2) {
        // The libraries' own humanize settings come back.
        if (!settingPresets.kitDefaultHumanizeText.empty()) {
            // The kit's own text goes through the shared pad holder; the loop below then gives
            // each library slot its own text through that slot's holder.
            ConfigFile text(settingPresets.kitDefaultHumanizeText, "Def Humanize");
            ReaderContext ctx(text);
            pads.readChunk(ctx, false, PadSettingsGroup::kDefaultHumanize);
        }
        for (int32_t p = 0; p < kit.positionCount(); ++p) {
            XPad* slot = kit.xpadAt(p);
            const std::string* humanize = settingPresets.defaultHumanizeText(p);
            // Slots without a library, a holder or a stored text keep their present flags.
            if (!slot || slot->libraryIndex() < 0 || !slot->holder() || humanize == nullptr)
                continue;
            ConfigFile text(*humanize, "Def Humanize X");
            ReaderContext ctx(text);
            slot->holder()->readChunk(ctx, false, PadSettingsGroup::kDefaultHumanize);
        }
        return;
    }
    // Levels 0 and 1 need no stored text: one flag goes to a position's own drum and to its
    // library slot's first drum, since a position can have both.
    for (int32_t p = 0; p < kit.positionCount(); ++p) {
        if (Drum* own = kit.positionDrum(p))
            setDrumHumanize(*own, level != 0);
        if (XPad* slot = kit.xpadAt(p); slot && slot->libraryIndex() >= 0 && slot->firstDrum())
            setDrumHumanize(*slot->firstDrum(), level != 0);
    }
}
