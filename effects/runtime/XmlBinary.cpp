#include "effects/runtime/XmlBinary.h"

#include "effects/runtime/XmlImport.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace qz {
namespace {

// "VC2!" read as a little-endian 32-bit integer.
constexpr juce::uint32 kMagicXmlNumber = 0x21324356;
constexpr size_t kHeaderBytes = 8;

}  // namespace

void copyXmlToBinary(const juce::XmlElement& element, juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream;
    stream.writeInt(static_cast<int>(kMagicXmlNumber));   // writeInt is little-endian
    stream.writeInt(0);
    element.writeTo(stream, juce::XmlElement::TextFormat().singleLine());
    stream.writeByte(0);
    out = stream.getMemoryBlock();
    // The text's length: everything between the header and the zero byte.
    const auto textBytes = static_cast<juce::uint32>(out.getSize() - kHeaderBytes - 1);
    auto* length = static_cast<juce::uint8*>(out.getData()) + 4;
    for (int i = 0; i < 4; ++i)
        length[i] = static_cast<juce::uint8>(textBytes >> (8 * i));
}

std::unique_ptr<juce::XmlElement> getXmlFromBinary(const void* data, size_t size)
{
    if (data == nullptr || size <= kHeaderBytes || juce::ByteOrder::littleEndianInt(data) != kMagicXmlNumber)
        return nullptr;
    const size_t announced = juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    const size_t textBytes = std::min(announced, size - kHeaderBytes);
    if (textBytes == 0 || textBytes > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    // Host states and preset contents come from outside: the text is checked
    // as UTF-8 and parsed in bounded time before JUCE sees any of it. A
    // trailing zero byte is the writer's terminator, not text.
    std::string_view text(static_cast<const char*>(data) + kHeaderBytes, textBytes);
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    return parseXmlBytes(text, "a binary state");
}

}  // namespace qz
