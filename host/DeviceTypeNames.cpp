/*
 * Maps names by exact, case-sensitive match; "Windows DirectSound" becomes "DirectSound", which
 * the reverse mapping leaves as it is.
 */
#include "host/DeviceTypeNames.h"

std::string deviceTypeFromApiName(const std::string& apiName)
{
    if (apiName == "WASAPI")
        return "Windows Audio";
    if (apiName == "Windows DirectSound")
        return "DirectSound";
    return apiName;
}

std::string apiNameFromDeviceType(const std::string& typeName)
{
    return typeName == "Windows Audio" ? "WASAPI" : typeName;
}
