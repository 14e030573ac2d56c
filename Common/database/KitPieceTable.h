// What filling a groove database's kit-piece table asks of it: kit-piece
// names queued as KITPIECES rows, then stored with the kit-piece cache read
// again in a mapping's priorities. The provider fills the user database's
// table through it.
#pragma once

#include <string>

class PieceMapping;

class KitPieceTable
{
public:
    // Nothing for an empty name.
    virtual void queueInsertKitPiece(std::string name) = 0;
    // Runs the queued statements at once, then replaces the kit-piece cache
    // with every kit piece and the prio of the piece of that name in the
    // mapping (-1 without mapping or match).
    virtual void storeQueuedKitPieces(const PieceMapping* mapping) = 0;

protected:
    ~KitPieceTable() = default;
};
