// Hands every engine of this library to createEngine, by effect id.
#pragma once

// Call once at start-up, before the first effect rack is built (the chain
// core's shared resources do, and so do tools and benchmarks that want real
// engines). It gives every creatable id of the effect type table its engine;
// until it has run, createEngine stands a TA_DUMMY pass-through in for each.
void registerEffectEngines();
