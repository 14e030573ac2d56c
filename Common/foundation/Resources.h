// Lookup in the program's built-in resources (configuration texts, click
// sounds, network weights, strings, skin images).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

// The bytes of the resource of that type and name, both compared without
// regard to ASCII case; an empty span when there is none. A 0 byte follows
// the bytes in memory, so texts can also be read as C strings.
std::span<const uint8_t> findResource(std::string_view type, std::string_view name);

// Calls found(id, bytes) for every built-in font: ids 1, 2, ... looked up as
// "TTFont", else "OTFont"; id 0 counts as a first miss and the scan ends at
// the eleventh missing id in a row.
void forEachFontResource(const std::function<void(int id, std::span<const uint8_t> bytes)>& found);

struct ResourceTableEntry;

// Tests put a table of their own in place of the built-in one (an empty span
// restores the built-in table).
void setResourceTableForTesting(std::span<const ResourceTableEntry> table);
