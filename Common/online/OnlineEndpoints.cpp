#include "OnlineEndpoints.h"

#include <cstdint>

#include "StringCipher.h"

namespace online {

bool endpointValue(std::string_view id, std::string& out)
{
    return decryptToString(reinterpret_cast<const uint8_t*>(id.data()), id.size(), out) && !out.empty();
}

}  // namespace online
