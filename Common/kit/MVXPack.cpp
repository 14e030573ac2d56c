/*
 * Holds the out-of-line definition of the pack's virtual destructor.
 */
#include "kit/MVXPack.h"

MVXPack::~MVXPack() = default;
