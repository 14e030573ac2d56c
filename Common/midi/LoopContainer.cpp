// Positions, names, part type and the bar binding of a groove block.
#include "midi/LoopContainer.h"

#include <algorithm>
#include <cctype>

#include "midi/LoopGUIBox.h"
#include "foundation/Log.h"
#include "midi/SongLimits.h"

int LoopContainer::handleEntry(ReaderContext&)
{
    return 1;
}

void LoopContainer::refreshGui()
{
    if (box)
        box->update(true);
}

bool LoopContainer::resizeStart(double position)
{
    if (position > getEndPosition())
        return false;
    StartTime = position - Offset;
    if (guiRefreshWanted())
        refreshGui();
    return true;
}

bool LoopContainer::resizeEnd(double position)
{
    if (position < getStartPosition())
        return false;
    EndTime = position - Offset;
    if (guiRefreshWanted())
        box->update(true);
    return true;
}

void LoopContainer::setSelected(bool value)
{
    selected = value;
    if (box && box->selected != value)
        box->setSelected(value);
}

void LoopContainer::setOffset(double x)
{
    Offset = x;
    if (guiRefreshWanted())
        refreshGui();
}

void LoopContainer::resetStartTime()
{
    StartTime = RealStartTime;
    refreshGui();
}

void LoopContainer::resetEndTime()
{
    EndTime = RealEndTime;
    refreshGui();
}

void LoopContainer::keepTimesWithinSong()
{
    // Each time was kept within the song as it was read; two of them may
    // still lie a whole song apart.
    if (EndTime - StartTime > songlimits::kMaxSongBeats)
    {
        logError("Song text: a block of %g beats is longer than the song's %g; cut\n", EndTime - StartTime,
                 songlimits::kMaxSongBeats);
        EndTime = StartTime + songlimits::kMaxSongBeats;
    }
    if (RealEndTime - RealStartTime > songlimits::kMaxSongBeats)
        RealEndTime = RealStartTime + songlimits::kMaxSongBeats;
}

void LoopContainer::setRow(int value, bool refresh)
{
    row = value;
    if (refresh)
        refreshGui();
}

void LoopContainer::setTypeFromName(const std::string& text)
{
    std::string name = text.empty() ? browserPathParts.join('/') : text;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (has("fill"))
        type = 6;
    else if (has("intro"))
        type = 0;
    else if (has("bridge"))
        type = 2;
    else if (has("prechorus") || has("pre chorus") || has("pre_chorus"))
        type = 3;
    else if (has("chorus"))
        type = 4;
    else if (has("outro"))
        type = 5;
    else if (has("ending"))
        type = 7;
    else
        type = 1;
}

void LoopContainer::setName(const std::string& text)
{
    Name = text;
    if (guiRefreshWanted())
        box->redraw();
}
