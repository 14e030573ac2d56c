// Sprite strips made from image files, from named images of the resource
// repository, or cut from one film-strip image. Each loader answers a new
// strip owned by the caller, or null (logged) when a picture it needs is
// missing; every frame it fills sits at (0, 0). Message thread only.
#pragma once

#include "effects/gui/SpriteStrip.h"
#include "effects/runtime/StuffRepository.h"

#include <memory>
#include <utility>

namespace qz {

// One frame per file of the folder (not its subfolders) matching the
// wildcard, in full-path order ignoring case. Null when none matches or a
// file gives no picture (files need a "@2x" or "@1x" mark).
std::unique_ptr<SpriteStrip> loadSpriteStripFromFolder(const juce::File& folder, const juce::String& wildcard);

// Frame i from folder/formatNumberedName(pattern, i), i = 0 ... count - 1.
std::unique_ptr<SpriteStrip> loadSpriteStripFromNumberedFiles(int count, const juce::File& folder,
                                                              const juce::String& pattern);

// Frame i from the repository's image formatNumberedName(pattern, i).
std::unique_ptr<SpriteStrip> loadSpriteStripFromRepository(int count, const StuffRepository& repository,
                                                           const juce::String& pattern);

// count equal frames cut side by side (or, vertical, one above the other) from
// the named image, in its pixels and at its scale, sharing them; pixels left
// over at the right (bottom) belong to no frame.
std::unique_ptr<SpriteStrip> cutSpriteStrip(const StuffRepository& repository, const juce::String& name, int count,
                                            bool vertical);

// Frames 0 "off" and 1 "on" of the folder, each where present.
std::unique_ptr<SpriteStrip> loadOnOffSpriteStrip(const StuffRepository& repository, const juce::String& folder);

// count frames fading from the folder's "off" picture (or from transparent)
// to its "on" picture: "on" at opacity i / (count - 1) over "off".
std::unique_ptr<SpriteStrip> makeFadeSpriteStrip(const StuffRepository& repository, const juce::String& folder,
                                                 int count);

// Eight button frames: 0 "released" and 2 "pressed", each where present.
std::unique_ptr<SpriteStrip> loadPushButtonSpriteStrip(const StuffRepository& repository,
                                                       const juce::String& folder);

// The names of a switch's "on" and "off" pictures by kind: 0 up/down, 1
// down/up, 2 left/right, 3 right/left, 4 on/off; empty names for other kinds.
std::pair<juce::String, juce::String> switchImageNames(int kind);

// Eight button frames of a switch: 0 its off picture, 4 its on picture, 2 and
// 6 the folder's "mid" picture, replaced by the off and on pictures' "-pressed"
// variants where present.
std::unique_ptr<SpriteStrip> loadSwitchSpriteStrip(const StuffRepository& repository, const juce::String& folder,
                                                   int kind);

}  // namespace qz
