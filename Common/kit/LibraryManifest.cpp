#include "kit/LibraryManifest.h"

#include "foundation/BufferedFile.h"
#include "foundation/ConfigFile.h"
#include "foundation/FileSystem.h"
#include "foundation/ConfigFileReader.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "sampledata/OFileSystem.h"
#include "kit/LibraryNames.h"
#include "kit/LibrarySignature.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"

namespace {

class ManifestReader : public ConfigFileReader
{
public:
    explicit ManifestReader(LibraryManifest& manifest) : m_(manifest) {}

    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "id")
            m_.id = ctx.nextText();
        else if (key == "name")
            m_.name = ctx.nextText();
        else if (key == "secondname")
            m_.secondName = ctx.nextText();
        else if (key == "version")
            m_.version = ctx.nextText();
        else if (key == "requires")
        {
            std::string prefix = ctx.nextText();
            std::string version = ctx.nextText();
            if (prefix.empty() || version.empty())
                reportError(ctx, " 'requires' needs a product prefix and a version\n");
            else
                m_.requirements.emplace_back(std::move(prefix), std::move(version));
        }
        else if (key == "prefix")
        {
            m_.prefix = ctx.nextText();
            if (!isConfigPrefix(m_.prefix))
                fail(ctx, " prefix '%s' leaves the library folder\n", m_.prefix);
        }
        else if (key == "pack")
            m_.pack = ctx.nextText();
        else if (key == "container")
        {
            m_.container = ctx.nextText();
            if (!isPlainName(*m_.container))
                fail(ctx, " container '%s' is not a file name of the library folder\n", *m_.container);
        }
        else if (key == "product")
            readProduct(ctx);
        else if (key == "help")
        {
            HelpItem item;
            item.name = ctx.nextText();
            item.target = ctx.nextText();
            if (item.name.empty() || item.target.empty())
                reportError(ctx, " 'help' needs a name and a target\n");
            else
                m_.help.push_back(std::move(item));
        }
        else if (key == "tag")
        {
            while (!ctx.atLineEnd())
                m_.tags.push_back(ctx.nextText());
        }
        else if (key == "singleprogram")
            m_.singleProgram = true;
        else
        {
            reportError(ctx, " unknown manifest entry '%s'\n", key.c_str());
            ctx.skipBlock();
        }
        return 1;
    }

    bool failed = false;

private:
    void readProduct(ReaderContext& ctx)
    {
        LibraryProduct product;
        product.name = ctx.nextText();
        product.folder = ctx.nextText();
        if (product.name.empty() || !isLibraryRelativePath(product.folder))
        {
            fail(ctx, " product '%s' needs a folder inside the library\n", product.name);
            return;
        }
        // Eight bytes; a ninth is optional.
        for (size_t i = 0; i < product.description.size(); ++i)
        {
            if (i == 8 && ctx.atLineEnd())
                break;
            uint8_t& byte = product.description[i];
            const int value = ctx.nextInt();
            if (value < 0 || value > 255)
                reportError(ctx, " product description byte %d out of range\n", value);
            byte = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
        m_.products.push_back(std::move(product));
    }

    void fail(ReaderContext& ctx, const char* fmt, const std::string& value)
    {
        reportError(ctx, fmt, value.c_str());
        failed = true;
    }

    LibraryManifest& m_;
};

std::string nodeText(GFileSystem& fs, const char* path, size_t limit, bool& present, bool& tooLarge)
{
    present = false;
    tooLarge = false;
    GFSNode* node = fs.openNode(path);
    if (node == nullptr || !node->isFile())
    {
        GFSRef::release(node);
        return {};
    }
    present = true;
    tooLarge = node->size() > limit;
    GFSRef::release(node);
    std::vector<uint8_t> bytes;
    if (tooLarge || !fs.readFile(path, bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

bool refuseLibrary(const std::string& folder, const char* reason, std::string* why)
{
    logError("Library '%s' not listed: %s\n", folder.c_str(), reason);
    if (why)
        *why = reason;
    return false;
}

}  // namespace

std::optional<std::string> LibraryManifest::requiredVersion(std::string_view productPrefix) const
{
    for (const auto& [prefix, version] : requirements)
    {
        if (prefix == productPrefix)
            return version;
    }
    return std::nullopt;
}

bool parseLibraryManifest(std::string_view text, std::string sourceName, LibraryManifest& out)
{
    out = LibraryManifest {};
    ConfigFile file(text, std::move(sourceName));
    ManifestReader reader(out);
    const bool read = reader.readText(file) != 0;
    return read && !reader.failed && !out.id.empty() && !out.name.empty();
}

bool loadLibraryManifest(const std::string& folder, std::string_view expectedId, LibraryManifest& out,
                         std::string* refusal)
{
    OFileSystem fs(folder);
    if (!fs.valid())
        return refuseLibrary(folder, "the folder cannot be read", refusal);

    bool present = false;
    bool tooLarge = false;
    const std::string manifest = nodeText(fs, kManifestFileName, kMaxManifestBytes, present, tooLarge);
    if (!present)
        return refuseLibrary(folder, "no library.manifest", refusal);
    if (tooLarge || manifest.empty())
        return refuseLibrary(folder, "library.manifest is empty or too large", refusal);

    const std::string signature =
        nodeText(fs, kManifestSignatureFileName, librarysig::kMaxSignatureBytes, present, tooLarge);
    if (!present)
    {
        if (!librarysig::unsignedLibrariesAdmitted())
            return refuseLibrary(folder, "the manifest is not signed", refusal);
        logDebug("Library '%s' is not signed; admitted by the development setting\n", folder.c_str());
    }
    else
    {
        std::string why;
        const auto* messageBytes = reinterpret_cast<const uint8_t*>(manifest.data());
        const auto* signatureBytes = reinterpret_cast<const uint8_t*>(signature.data());
        if (tooLarge || !librarysig::verifyDetached({messageBytes, manifest.size()},
                                                    {signatureBytes, signature.size()}, &why))
            return refuseLibrary(folder, tooLarge ? "signature has an impossible size" : why.c_str(), refusal);
    }

    if (!parseLibraryManifest(manifest, folder + "/" + kManifestFileName, out))
        return refuseLibrary(folder, "the manifest is incomplete or leaves the library", refusal);
    if (out.id != expectedId)
    {
        const std::string reason = "the manifest is that of '" + out.id + "'";
        return refuseLibrary(folder, reason.c_str(), refusal);
    }
    return true;
}

bool signLibraryManifest(const std::string& folder, std::string_view privateKeyPem, std::string* why)
{
    const std::string manifestPath = appendPathComponent(folder, kManifestFileName);
    RawConfigFile manifest;
    if (!manifest.attachFile(manifestPath) || !manifest.hasText() || manifest.text().size() > kMaxManifestBytes)
    {
        if (why)
            *why = "no readable library.manifest of at most 64 KiB";
        return false;
    }
    const std::string_view text = manifest.text();
    const std::optional<std::vector<uint8_t>> signature =
        librarysig::signDetached({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, privateKeyPem, why);
    if (!signature)
        return false;
    const std::string signaturePath = appendPathComponent(folder, kManifestSignatureFileName);
    const std::string temporary = signaturePath + ".new";
    BufferedFile* file = fileOpen(temporary.c_str(), "w");
    const bool written = file != nullptr && fileWrite(signature->data(), 1, signature->size(), file) == signature->size();
    const bool closed = file != nullptr && fileClose(file) == 0;
    if (!written || !closed || renameFile(temporary, signaturePath) != 0)
    {
        deleteFile(temporary);
        if (why)
            *why = "the signature file cannot be written";
        return false;
    }
    return true;
}
