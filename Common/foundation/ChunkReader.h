// The base of objects that read their state as chunk text: the same tokens
// as configuration text, but no comments, no variables and no keywords of the
// text's own; every non-blank line goes to handleEntry until a line whose
// first non-blank character is "}".
#pragma once

#include "foundation/ConfigFileReader.h"

class ChunkReader : public ConfigFileReader
{
public:
    // The entry slot of chunk readers; 1 goes on, 0 ends the block with 0.
    virtual int handleEntry(ReaderContext& ctx);
    int readEntry(ReaderContext& ctx) override { return handleEntry(ctx); }
    int readBlock(ReaderContext& ctx) override;
};
