// The service addresses and query prefixes of the online catalogue and the
// update check. They are endpoint settings, not secrets: the program stores
// only their ids, and this table turns an id into its value. No key lives in
// the program; TLS verification protects the traffic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Looks up the stored block (the endpoint's id, as bytes) and answers its
// value. False for an unknown id; out is then left empty.
bool decryptToString(const uint8_t* data, size_t length, std::string& out);

// Entries from the settings; they win over those built into the program
// (resources of type "Endpoint", one file per id holding the value).
void setEndpoint(std::string_view id, std::string_view value);
void clearEndpoints();
