// Key codes of the 384-key space as the texts name them: the mixer's key-name
// parser, and the written form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A key code from its name, 0 for none ("38", "C3", "CC4" → 132, "AT38" → 294).
int parseMidiKeyName(std::string_view text);

// A key code as the texts write it: the plain number for notes, "CC" and the
// controller for 128-255, "AT" and the note for 256-383, "-" beyond.
std::string keyCodeText(int32_t code);
