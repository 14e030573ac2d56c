// A drum that a kit position can play: its articulations (pads) in order, and
// its stick or beater variants. A variant chooses which of the drum's pad
// entries play; variant -1 means the drum does not play.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/NamenId.h"
#include "kit/PadEntry.h"

struct DrumVariant
{
    std::string name;
    std::optional<std::string> displayName;

    const std::string& shownText() const { return displayName ? *displayName : name; }
};

class Drum : public NamenId
{
public:
    Drum(std::string name, std::optional<std::string> id) : NamenId(std::move(name), std::move(id)) {}
    Drum(const Drum& other);
    Drum& operator=(const Drum&) = delete;
    ~Drum() override;

    // The text shown for the drum: its display name, else its name.
    const std::string& shownText() const { return displayName ? *displayName : name; }
    // The text it is grouped under: its group name, else its shown text.
    const std::string& groupText() const { return groupName ? *groupName : shownText(); }

    // Stores the variant (-1: the drum does not play); an index beyond the
    // variants is refused (false).
    bool setVariant(int index);
    int variant() const { return variant_; }
    // Puts a variant in force: the pads that play become the entries of that
    // variant (entries without a variant play in every variant), none for -1.
    // -1 re-applies the variant stored.
    void applyVariant(int index = -1);
    bool plays() const { return variant_ >= 0; }

    // The articulations in force, in articulation order.
    const std::vector<const PadEntry*>& articulations() const { return active_; }

    std::optional<std::string> displayName;
    std::optional<std::string> groupName;
    std::optional<std::string> description;
    bool mirror = false;
    std::vector<DrumVariant> variants;
    // Every pad entry, in the order the setup lists them.
    std::vector<PadEntry> pads;

private:
    int variant_ = 0;
    std::vector<const PadEntry*> active_;
};
