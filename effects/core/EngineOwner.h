// What an effect chain needs of its owner: somewhere to leave engines it
// removed.
#pragma once

class EffectEngine;

class EngineOwner
{
public:
    virtual ~EngineOwner() = default;
    // Takes an engine that left its slot; the owner deletes it once the audio
    // thread can no longer be inside it.
    virtual void deferDelete(EffectEngine* engine) = 0;
};
