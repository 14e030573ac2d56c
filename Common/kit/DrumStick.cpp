/*
 * Reads and writes the optional quoted display name on a tool's line; reading takes it before the
 * base class continues.
 */
#include "kit/DrumStick.h"

#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

DrumStick::~DrumStick() = default;

int DrumStick::readEntry(ReaderContext& ctx)
{
    if (!ctx.atLineEnd())
        displayName = ctx.nextText();
    return NamenId::readEntry(ctx);
}

void DrumStick::writeExtra(TextStream& out) const
{
    if (displayName)
        out << " \"" << escapeQuotes(*displayName) << '"';
}
