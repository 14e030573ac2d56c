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
    std::string url;       // product page; may be empty
    std::string image;     // box image address; may be empty
    std::vector<std::string> parents;   // keys of the products that contain it
};

namespace online {

// A pack key or parent key: at least 3 bytes, none of / \ : * ? " < > |, no
// control byte, and not starting with "." (keys name folders).
bool isValidPackName(std::string_view name);

struct CatalogueReply
{
    bool ok = false;
    std::vector<CataloguePack> packs;   // when ok, in reply order
    std::string errorText;              // otherwise
};

// Reads the catalogue service's reply body.
CatalogueReply parseCatalogueReply(std::string_view body);

}  // namespace online
