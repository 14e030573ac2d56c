// marovia-libsign: makes signing keys, signs a library's manifest, checks a
// signature with a given public key.
//
//   marovia-libsign keygen <private.pem> <public.pem>
//   marovia-libsign sign <private.pem> <library folder>
//   marovia-libsign verify <public.pem> <library folder>
#include <cstdio>
#include <string>

#include "foundation/FileSystem.h"
#include "kit/LibraryManifest.h"
#include "kit/LibrarySignature.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/RawConfigFile.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: marovia-libsign keygen <private.pem> <public.pem>\n"
                 "       marovia-libsign sign <private.pem> <library folder>\n"
                 "       marovia-libsign verify <public.pem> <library folder>\n");
    return 2;
}

int keygen(const std::string& privatePath, const std::string& publicPath)
{
    // The private key is written only where nothing exists yet, readable by
    // its owner alone.
    std::string why;
    if (!librarysig::writeKeyFiles(privatePath, publicPath, &why))
    {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    return 0;
}

int sign(const std::string& keyPath, const std::string& folder)
{
    std::string key;
    if (!RawConfigFile::readText(keyPath, key))
    {
        std::fprintf(stderr, "cannot read %s\n", keyPath.c_str());
        return 1;
    }
    std::string why;
    if (!signLibraryManifest(folder, key, &why))
    {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

int verify(const std::string& keyPath, const std::string& folder)
{
    std::string key;
    std::string manifest;
    std::string signature;
    if (!RawConfigFile::readText(keyPath, key)
        || !RawConfigFile::readText(appendPathComponent(folder, kManifestFileName), manifest)
        || !RawConfigFile::readText(appendPathComponent(folder, kManifestSignatureFileName), signature))
    {
        std::fprintf(stderr, "cannot read the key, the manifest or its signature\n");
        return 1;
    }
    std::string why;
    if (!librarysig::verifyDetachedWithKey({reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()},
                                           {reinterpret_cast<const uint8_t*>(signature.data()), signature.size()},
                                           key, &why))
    {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), why.c_str());
        return 1;
    }
    std::printf("%s: signature verified\n", folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    if (argc != 4)
        return usage();
    const std::string command = argv[1];
    if (command == "keygen")
        return keygen(argv[2], argv[3]);
    if (command == "sign")
        return sign(argv[2], argv[3]);
    if (command == "verify")
        return verify(argv[2], argv[3]);
    return usage();
}
