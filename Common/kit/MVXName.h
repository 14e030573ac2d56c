// An installed sound library as the library list holds it: identifier and
// names, where its texts and sounds are, its version and requirements, its
// help items and marks, and the instrument setup loaded from it on first use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/LibraryList.h"
#include "kit/LibraryManifest.h"
#include "foundation/NamenId.h"

class InstrumentSetup;
class MicSet;

// Something a library entry owns beside its loaded setup and destroys with
// it (the instrument keeps per-library data here).
class SetupCompanion
{
public:
    virtual ~SetupCompanion() = default;
};

// The record's name is the library's identifier ("MVX2_Marovia2_Modern");
// its id is the display name.
class MVXName : public NamenId
{
public:
    MVXName(std::string identifier, std::optional<std::string> displayName);
    ~MVXName() override;
    MVXName(const MVXName&) = delete;
    MVXName& operator=(const MVXName&) = delete;

    const std::string& identifier() const { return name; }
    void setIdentifier(std::string text) { name = std::move(text); }
    const std::string& displayName() const { return id ? *id : name; }
    void setDisplayName(std::string text) { id = std::move(text); }

    // Fills the entry from a verified manifest of the library in folder.
    void takeManifest(const LibraryManifest& manifest, const std::string& folder);

    // The location the library's texts are opened in: its folder, or "&" and
    // the path of its container.
    std::string configLocation() const;
    // The program version the library requires for a product prefix, and
    // whether that version is newer than version.
    std::optional<std::string> requiredVersion(std::string_view productPrefix) const;
    bool requiresNewer(std::string_view productPrefix, std::string_view version) const;

    // Puts the entry in force in a setup: folder, locations, prefix,
    // products, index and marks. Logs "MVXName apply %s %s %p %d %s\n".
    void apply(InstrumentSetup& setup) const;
    // The library's instrument setup, read on first use and linked to the
    // master microphone set; null when it cannot be made (no setup text, or a
    // setup without microphones, which is dropped).
    InstrumentSetup* getSetup(MicSet* masterMicSet);
    InstrumentSetup* loadedSetup() const { return setup_.get(); }
    bool isLoaded() const { return loaded_; }
    // Destroys the loaded setup and the companion and clears the loaded flag.
    void unload();
    void setCompanion(std::unique_ptr<SetupCompanion> companion) { companion_ = std::move(companion); }
    SetupCompanion* companion() const { return companion_.get(); }

    std::optional<std::string> secondName;
    // The library's folder, and the container inside it that holds its texts
    // and sounds (none: the folder itself).
    std::string pathName;
    std::optional<std::string> container;
    // Where its sounds come from, and their prefix: the library itself, or
    // for a library that borrows its sounds the core kit's folder.
    std::string soundPath;
    std::string soundPrefix;
    std::string folderPrefix;
    std::optional<std::string> packName;
    std::vector<LibraryProduct> products;
    std::string versionText;
    std::vector<std::pair<std::string, std::string>> requiredVersions;
    std::vector<HelpItem> helpItems;
    std::vector<std::string> tags;
    int index = -1;
    bool secondGeneration = false;
    bool borrowing = false;
    bool singleProgram = false;
    bool scanMark = false;

private:
    std::unique_ptr<InstrumentSetup> setup_;
    std::unique_ptr<SetupCompanion> companion_;
    bool loaded_ = false;
};

// The library list: a named-record vector of MVXName entries that owns them.
class MVXNameList : public LibraryList<MVXName>
{
public:
    // Every entry's index field becomes its position.
    void renumber();
};
