// The manifest of an installed sound library ("library.manifest" in its
// folder): its identifier, names, version, requirements, configuration prefix,
// products and help items, checked against its detached signature
// ("library.manifest.sig") before anything in it is believed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr const char* kManifestFileName = "library.manifest";
inline constexpr const char* kManifestSignatureFileName = "library.manifest.sig";
// A manifest is a few lines; anything larger is not one.
inline constexpr size_t kMaxManifestBytes = 64 * 1024;

// A product of a library: the sounds of one recording, below a folder of the
// library, with eight bytes that describe it and one further byte (read by
// the microphone set).
struct LibraryProduct
{
    std::string name;
    std::string folder;
    std::array<uint8_t, 9> description {};
};

// An entry of a library's help menu: a web page or a file of the library.
struct HelpItem
{
    std::string name;
    std::string target;
};

struct LibraryManifest
{
    std::string id;
    std::string name;
    std::optional<std::string> secondName;
    std::string version;
    // Required program versions per product prefix ("MV" → "2.2.1").
    std::vector<std::pair<std::string, std::string>> requirements;
    std::string prefix;
    std::optional<std::string> pack;
    // A container file of the library folder holding its texts and sounds;
    // none when they lie in the folder itself.
    std::optional<std::string> container;
    std::vector<LibraryProduct> products;
    std::vector<HelpItem> help;
    std::vector<std::string> tags;
    bool singleProgram = false;

    // The program version the library requires for a product prefix.
    std::optional<std::string> requiredVersion(std::string_view productPrefix) const;
};

// Reads a manifest text (no signature check). Problems are reported through
// the configuration error report under sourceName; false when "id" or "name"
// is missing or a name in it could leave the library folder.
bool parseLibraryManifest(std::string_view text, std::string sourceName, LibraryManifest& out);

// Reads the manifest of the library in folder, checks its signature, parses it
// and checks that its identifier is expectedId. On failure the error log gets
// "Library '<folder>' not listed: <reason>\n" and the answer is false.
// Without a signature file the library is listed only when the development
// setting admits unsigned libraries; a signature that does not verify is never
// admitted. The reason also goes to *why when given.
bool loadLibraryManifest(const std::string& folder, std::string_view expectedId, LibraryManifest& out,
                         std::string* why = nullptr);

// Signs the manifest of the library in folder with a private key (PEM) and
// writes the signature file beside it. False, with the reason in why, when the
// manifest cannot be read or the key cannot sign.
bool signLibraryManifest(const std::string& folder, std::string_view privateKeyPem, std::string* why = nullptr);
