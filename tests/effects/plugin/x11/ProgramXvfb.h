// The one Xvfb of this test program: JUCE keeps its first display connection
// for the whole process, so every test shares the server started first.
#pragma once

#include "tests/effects/gui/x11/XvfbServer.h"

const XvfbServer& programXvfb();
