#include "DrumStick.h"

#include "StringUtil.h"
#include "TextStream.h"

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
