// One metronome click: a mono sample and its base name ("Click1_Hard").
#pragma once

#include "sampledata/FarrayRef.h"

#include <string>

struct ClickSound
{
    FarrayRef sample;   // frames at the file's own rate, played as they are
    std::string name;
};
