// A stick or kick tool of an instrument setup ("Sticks", "Brushes", "Felt").
#pragma once

#include <optional>
#include <string>

#include "foundation/NamenId.h"

class DrumStick : public NamenId
{
public:
    DrumStick(std::string name, std::optional<std::string> id) : NamenId(std::move(name), std::move(id)) {}
    ~DrumStick() override;

    // The rest of the tool's line: an optional display name.
    int readEntry(ReaderContext& ctx) override;
    void writeExtra(TextStream& out) const override;

    const std::string& shownText() const { return displayName ? *displayName : name; }

    std::optional<std::string> displayName;
};
