// The art words of one table row, read: the painter, its texts, flags and
// options, and the look of each frame.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/skingen/ArtCanvas.h"

namespace skingen {

enum class Look
{
    Normal,
    Hover,
    Pressed,
    On,
    OnHover,
    OnPressed,
    Disabled,
    Selected,
    Playing,
    Muted,
    Edited,
    Lit,
};

bool lookNamed(const std::string& name, Look& look);
bool isOn(Look look);        // on, on hovered, on pressed, lit, selected
bool isHover(Look look);     // hovered, on hovered
bool isPressed(Look look);   // pressed, on pressed

class ArtWords
{
public:
    // False (and a message) when a word is malformed: an option without a
    // key, a text whose quotes do not close.
    bool read(const std::vector<std::string>& words, std::string& error);

    const std::string& painter() const { return painter_; }
    const std::vector<std::string>& texts() const { return texts_; }
    std::string text(size_t i = 0) const { return i < texts_.size() ? texts_[i] : std::string(); }
    bool flag(const std::string& name) const;
    bool has(const std::string& key) const;
    std::string get(const std::string& key, const std::string& fallback = {}) const;
    std::vector<std::string> all(const std::string& key) const;
    double number(const std::string& key, double fallback) const;
    const std::vector<std::pair<std::string, std::string>>& options() const { return options_; }
    // A colour option: a palette name (SkinArt.cpp) or RRGGBB[AA].
    bool colour(const std::string& key, Colour& colour, std::string& error) const;
    // "x,y,w,h" (or more numbers) of an option value; false when malformed.
    static bool numbers(const std::string& value, std::vector<double>& out);

private:
    std::string painter_;
    std::vector<std::string> texts_;
    std::vector<std::string> flags_;
    std::vector<std::pair<std::string, std::string>> options_;
};

// A palette colour by name, or a hex colour; false when unknown.
bool namedColour(const std::string& name, Colour& colour);

}  // namespace skingen
