// Floats in state and preset texts: written with the fewest digits that read
// back to the same float, read without the C locale.
#pragma once

#include <string_view>

#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

// The shortest decimal form of value that reads back as the same float.
inline void writeFloat(TextStream& out, float value)
{
    out.writeExact(value);
}

// The next token of the line as a float (a missing token reads as 0), parsed
// straight to float so that a value written by writeFloat reads back bit for bit.
inline float nextFloat(ReaderContext& ctx)
{
    return parseFloat(ctx.nextText());
}
