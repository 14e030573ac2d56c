#include "foundation/NamenId.h"

NamenId::~NamenId() = default;

int NamenId::readEntry(ReaderContext& ctx)
{
    if (!ctx.atLineEnd())
        reportError(ctx, "Unexpected extra found : %s\n", ctx.nextText().c_str());
    return 1;
}
