// Key names of the pad configuration: notes, controllers and poly aftertouch
// in the 384-key space.
#pragma once

#include <string_view>

// A key code from its name, 0 for a name that gives no valid key:
//   "CC7" / "cc7"   controller 7 → 135 (controllers 0..127 → 128..255)
//   "AT60", "atC3"  poly aftertouch of a note → 256 + note
//   "60"            a plain number: 0..127 a note, 128..147 a controller code
//                   as it is, 148..275 the older aftertouch numbering
//   "C3", "a#4"     a note name with its octave (C3 is 60, C-2 is 0)
int parseMidiKeyName(std::string_view text);
