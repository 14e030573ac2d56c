// What hears the editor's More/Less and velocity changes: it gives an amount
// change the percussion variations it steps through, and is told how each
// change ended once the idle pass collected it. GUI thread only.
#pragma once

#include <cstdint>

class PercussionVariations;

class ChangerListener
{
public:
    virtual ~ChangerListener() = default;

    // The variations an amount change uses, made ready for it (GUI thread,
    // while no change runs); null for none.
    virtual PercussionVariations* preparedPercussionVariations() = 0;
    // The amount change was collected (not aborted): result steps, and the
    // piece whose sign shows when signRefresh is set.
    virtual void amountCollected(int32_t result, bool signRefresh, int32_t focusedPiece) = 0;
    // A change that could not start (no rhythm network).
    virtual void amountRefused() = 0;
    virtual void velocityCollected() = 0;
};
