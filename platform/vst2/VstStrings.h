// Length limits of the texts exchanged through the VST2 interface, and the
// bounded copy every text goes through.
#pragma once

#include <cstddef>

// Characters, not counting the terminating zero: a buffer holds limit + 1 bytes.
inline constexpr size_t kVstMaxProgNameLen = 24;
inline constexpr size_t kVstMaxParamStrLen = 8;
inline constexpr size_t kVstMaxVendorStrLen = 64;
inline constexpr size_t kVstMaxProductStrLen = 64;
inline constexpr size_t kVstMaxEffectNameLen = 32;
inline constexpr size_t kVstMaxNameLen = 64;
inline constexpr size_t kVstMaxLabelLen = 64;
inline constexpr size_t kVstMaxShortLabelLen = 8;

// Bytes of room for whatever a plug-in's virtual writes before the text is cut
// to its limit.
inline constexpr size_t kVstTextScratch = 256;

// Copies at most maxLen characters of source and always terminates destination,
// which must hold maxLen + 1 bytes. A null source gives the empty text; a null
// destination is left alone. Answers destination.
char* vstStrncpy(char* destination, const char* source, size_t maxLen);
