// One voice: a hit of a pad, with one voice part per microphone that carries
// it. Voices are built in the storage of G2Plug's voice pool; the voice
// engine gives them their members and behaviour.
#pragma once

class Beat
{
public:
    Beat* next = nullptr;   // the owning pad's list of voices
};
