// Hands every engine of this library to createEngine, by effect id.
#pragma once

// Call once at start-up, before the first effect rack is built (the chain
// core's shared resources do, and so do tools and benchmarks that want real
// engines). Ids without a creator here are created as TA_DUMMY stand-ins.
void registerEffectEngines();
