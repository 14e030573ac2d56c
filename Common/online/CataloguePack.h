// One pack of the online catalogue, and the catalogue reply's reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CataloguePack
{
    std::string key;       // names the pack's folder
    std::string name;      // never empty
    std::string version;   // may be empty
    std::string url;       // product page, an https address; may be empty
    std::string image;     // box image address; may be empty
    std::vector<std::string> parents;   // keys of the products that contain it
};

namespace online {

// A pack key or parent key: at least 3 bytes, none of / \ : * ? " < > |, no
// control byte, and not starting with "." (keys name folders).
bool isValidPackName(std::string_view name);

// The most packs a reply may list: far beyond any catalogue, and few enough
// that the catalogue thread looks at each of them quickly.
inline constexpr size_t kMaxCataloguePacks = 2000;

// An address the product page of a pack may have: "https://", a host, no
// blank or control byte. Anything else (plain http, a local path, another
// scheme) is never opened from a reply.
bool isPackPageAddress(std::string_view url);

struct CatalogueReply
{
    bool ok = false;
    std::vector<CataloguePack> packs;   // when ok, in reply order
    std::string errorText;              // otherwise
};

// Reads the catalogue service's reply body: the first kMaxCataloguePacks
// valid packs (the rest with a log line); a page address that is not
// isPackPageAddress is dropped, with a log line.
CatalogueReply parseCatalogueReply(std::string_view body);

}  // namespace online
