// Ids of the online services' addresses and query prefixes in the endpoint
// table (decryptToString); their values are settings. The program ships no
// service addresses: a self-hosted catalogue or update service is named by
// the setting "OnlineEndpoints" (program key, user's value first), the path
// of a text file of "Id value" lines ('#' starts a comment line):
//
//     CatalogueAddress https://grooves.example.org/catalogue
//     CataloguePrefix  client=marovia
//
// The file is read when a service first asks for an address, and again
// whenever the setting or the file has changed since.
#pragma once

#include <string>
#include <string_view>

namespace online {

inline constexpr std::string_view kCatalogueAddress = "CatalogueAddress";
inline constexpr std::string_view kCataloguePrefix = "CataloguePrefix";
inline constexpr std::string_view kPackAddress = "PackAddress";
inline constexpr std::string_view kPackPrefix = "PackPrefix";
inline constexpr std::string_view kGrooveAddress = "GrooveAddress";
inline constexpr std::string_view kGroovePrefix = "GroovePrefix";
inline constexpr std::string_view kUpdateAddress = "UpdateAddress";
inline constexpr std::string_view kUpdatePrefix = "UpdatePrefix";
// The maker's product page, opened when a reply names no page of its own.
inline constexpr std::string_view kProductPage = "ProductPage";

// The setting that names the endpoint table file.
inline constexpr const char* kEndpointTableSetting = "OnlineEndpoints";

// The schema version of groove databases the services are asked for.
inline constexpr int kSchemaVersion = 4;

// The endpoint's value; false when the table has none.
bool endpointValue(std::string_view id, std::string& out);

}  // namespace online
