// The device type names stored in the preferences ("AudioAPI", "OldAPIs")
// against the names the device manager gives its types.
#pragma once

#include <string>

// "WASAPI" -> "Windows Audio", "Windows DirectSound" -> "DirectSound"; others unchanged.
std::string deviceTypeFromApiName(const std::string& apiName);
// "Windows Audio" -> "WASAPI"; others unchanged.
std::string apiNameFromDeviceType(const std::string& typeName);
