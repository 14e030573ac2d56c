// How the editor previews browser and search grooves: at a stretched length
// (2, 1.5, 1, 2/3 or 0.5 times), at the groove's own tempo, with a velocity
// offset; the one-line description of a changed setting, the tempo picture
// of the stretch, and where the browser's list starts (below the information
// strip while a setting is changed).
#pragma once

#include <cstdint>
#include <string>

struct PreviewSettings
{
    static constexpr int32_t kListTopWithInfo = 54;   // px: the information strip shows
    static constexpr int32_t kListTop = 29;           // px
    static constexpr uint32_t kInfoAnimationMs = 350;
    static constexpr const char* kShowInfoAnimation = "Show Browser Info";
    static constexpr const char* kHideInfoAnimation = "Hide Browser Info";
    static constexpr int32_t kTempoMenuDefaultId = 2;   // the tempo menu's entry of factor 1

    double stretch = 1.0;      // a factor of the groove's length (2 plays at half speed)
    int32_t originalTempo = 0; // 1: browser grooves play at their stored tempo
    int32_t velocityOffset = 0;   // the preview player's, -127 to 127

    bool isModified() const { return velocityOffset != 0 || stretch != 1.0 || originalTempo != 0; }
    // "Play default", or "* Play at " and what differs.
    std::string text() const;
    // The tempo picture of a stretch factor; any other factor shows "tempo_2x.png".
    static const char* tempoPictureOf(double factor);
    int32_t listTop() const { return isModified() ? kListTopWithInfo : kListTop; }
    // Back to factor 1; false (nothing to restart) when it was 1 already.
    bool resetStretch();
};
