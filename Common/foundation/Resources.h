// Lookup in the program's built-in resources (configuration texts, click
// sounds, network weights, strings, skin images).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The bytes of the resource of that type and name, both compared without
// regard to ASCII case; an empty span when there is none. A 0 byte follows
// the bytes in memory, so texts can also be read as C strings.
std::span<const uint8_t> findResource(std::string_view type, std::string_view name);

struct ResourceTableEntry;

// Tests put a table of their own in place of the built-in one (an empty span
// restores the built-in table).
void setResourceTableForTesting(std::span<const ResourceTableEntry> table);
