#include "online/CataloguePack.h"

#include "foundation/Log.h"
#include "foundation/XMLDocument.h"

namespace online {

bool isValidPackName(std::string_view name)
{
    if (name.size() < 3 || name.front() == '.')
        return false;
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        switch (c)
        {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool isPackPageAddress(std::string_view url)
{
    constexpr std::string_view kScheme = "https://";
    if (!url.starts_with(kScheme) || url.size() == kScheme.size() || url[kScheme.size()] == '/')
        return false;
    for (const char c : url)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

CatalogueReply parseCatalogueReply(std::string_view body)
{
    CatalogueReply reply;
    XML::Document document;
    if (!document.parse(body) || document.root() == nullptr || document.root()->name() != "BW_ServerResponse")
    {
        reply.errorText = "Internal server error.";
        return reply;
    }
    const XML::Node& root = *document.root();
    const std::string result = root.attributeOr("result");
    if (result == "BW_UPDATE_REQUIRED")
        reply.errorText = "Software update required.";
    else if (result == "BW_INPUT_ERROR" || result == "BW_ID_ERROR")
        reply.errorText = "Access denied - bad request.";
    else if (result != "BW_OK")
        reply.errorText = "Access denied - unknown error.";
    if (result != "BW_OK")
        return reply;

    size_t ignored = 0;
    for (size_t i = 0; i < root.childCount(); ++i)
    {
        const XML::Node& node = *root.child(i);
        if (node.name() != "pack")
            continue;
        CataloguePack pack;
        pack.key = node.attributeOr("key");
        pack.name = node.attributeOr("name");
        pack.version = node.attributeOr("version");
        pack.url = node.attributeOr("url");
        if (pack.key.empty() || pack.name.empty() || !isValidPackName(pack.key))
            continue;
        if (reply.packs.size() == kMaxCataloguePacks)
        {
            ++ignored;
            continue;
        }
        if (!pack.url.empty() && !isPackPageAddress(pack.url))
        {
            logError("Catalogue pack '%s': its page '%.200s' is not an https address; not kept\n", pack.key.c_str(),
                     pack.url.c_str());
            pack.url.clear();
        }
        pack.image = node.attributeOr("image");
        std::string parents;
        if (node.attribute("parents", parents))
        {
            size_t at = 0;
            while (at <= parents.size())
            {
                const size_t bar = parents.find('|', at);
                const std::string piece = parents.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
                if (isValidPackName(piece))
                    pack.parents.push_back(piece);
                if (bar == std::string::npos)
                    break;
                at = bar + 1;
            }
        }
        reply.packs.push_back(std::move(pack));
    }
    if (ignored > 0)
        logError("The catalogue lists %zu packs more than the %zu read; they are ignored\n", ignored,
                 kMaxCataloguePacks);
    reply.ok = true;
    return reply;
}

}  // namespace online
