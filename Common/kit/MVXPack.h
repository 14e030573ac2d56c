// An add-on MIDI pack ("MMVX_*" folder of the add-on folder): identifier,
// display name and version text.
#pragma once

#include <optional>
#include <string>

#include "kit/LibraryList.h"
#include "foundation/NamenId.h"

// The record's name is the pack's identifier; its id is the display name.
class MVXPack : public NamenId
{
public:
    MVXPack(std::string identifier, std::optional<std::string> displayName)
        : NamenId(std::move(identifier), std::move(displayName)) {}
    ~MVXPack() override;

    const std::string& identifier() const { return name; }
    const std::string& displayName() const { return id ? *id : name; }

    std::string pathName;
    // May be empty.
    std::string versionText;
};

class MVXPackVector : public LibraryList<MVXPack>
{
};
