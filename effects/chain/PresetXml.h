// The effect-chain preset as an XML document ("preset", format version 6):
// writing, reading, upgrading documents of versions 1 to 5, and files.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

class Preset;

// The format version this build writes.
inline constexpr int kPresetFormatVersion = 6;

// A new "preset" element holding the whole preset.
std::unique_ptr<juce::XmlElement> createPresetXml(const Preset& preset);

// A new preset from a document of version 6 or later (a later version is read
// like 6), or null with the reason in `failure`: "Wrong preset tag",
// "Expected different format version", "Missing channels section", "Wrong
// channel tag", "Missing slots section", or an effect's restore failure.
// Slots with an effect key this build does not know play as empty slots and
// keep their element for saving; each is logged.
std::unique_ptr<Preset> readPresetXml(const juce::XmlElement& root, juce::String& failure);

// Converts a document of version 5 or earlier in place to version 6.
void upgradePresetXml(juce::XmlElement& root);
// One conversion step in place (versions 0 and 1 to 2, then 2 to 3, and so
// on); answers the version reached. Nothing happens from version 6 on.
int upgradePresetXmlOnce(juce::XmlElement& root);

// Reads a document of any version (older ones through an upgraded copy); the
// new preset gets the modified flag and the file. Null, with a log line, when
// the document holds no usable preset.
std::unique_ptr<Preset> loadPresetFromXml(const juce::XmlElement& element, bool modified, const juce::File& file);

// Null for a missing file, a folder, a file too large for a preset, text that
// does not parse, or a document without a usable preset.
std::unique_ptr<Preset> loadPresetFromFile(const juce::File& file);

// The preset of XML text (a clipboard), size-bounded like files; not
// modified, no file.
std::unique_ptr<Preset> loadPresetFromText(const juce::String& text);
// The same for bytes as the instrument hands them over (the state of a mixer
// slot): refused with a log line unless they are UTF-8.
std::unique_ptr<Preset> loadPresetFromUtf8(std::string_view bytes);

// Writes the document with JUCE's default text format (XML declaration, UTF-8,
// CR LF, attributes wrapped at 60 characters). On success the preset takes
// the file and is no longer modified; on failure both stay as they were.
bool savePresetToFile(Preset& preset, const juce::File& file);
