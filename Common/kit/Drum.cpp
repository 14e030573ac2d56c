#include "kit/Drum.h"

Drum::Drum(const Drum& other)
    : ConfigFileReader(other),
      NamenId(other),
      displayName(other.displayName),
      groupName(other.groupName),
      description(other.description),
      mirror(other.mirror),
      variants(other.variants),
      pads(other.pads),
      variant_(other.variant_)
{
    // The copy's articulations point into its own entries.
    applyVariant(-1);
}

Drum::~Drum() = default;

bool Drum::setVariant(int index)
{
    if (index < -1)
        return false;
    // A drum without listed variants still has its one way of playing, 0.
    const int count = variants.empty() ? 1 : static_cast<int>(variants.size());
    if (index >= count)
        return false;
    variant_ = index;
    return true;
}

void Drum::applyVariant(int index)
{
    if (index != -1)
        setVariant(index);
    active_.clear();
    if (variant_ < 0)
        return;
    for (const PadEntry& entry : pads)
    {
        if (entry.variant < 0 || entry.variant == variant_)
            active_.push_back(&entry);
    }
}
