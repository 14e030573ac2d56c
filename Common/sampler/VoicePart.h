// The part of a voice on one microphone channel. Parts are built in the
// storage of G2Plug's voice-part pool; the voice engine gives them their
// members and behaviour.
#pragma once

class Beat;

class VoicePart
{
public:
    VoicePart* next = nullptr;   // the microphone's queue of parts
    Beat* voice = nullptr;
};
