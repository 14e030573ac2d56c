#include "effects/gui/ThemeTypefaces.h"

namespace qz {

juce::Typeface::Ptr loadEmbeddedTypeface(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    juce::MemoryInputStream in(data, size, false);
    return new juce::CustomTypeface(in);
}

} // namespace qz
