// Test helper: probes pictures drawn by the widget kit at known coordinates,
// as GoogleTest assertions over the headless backend's pixel probes. A
// picture with a failed probe is kept as a PNG (its path is in the failure
// message); with MAROVIA_KEEP_PNG set, every probed picture is kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CRect.h"
#include "platform/vstgui/headless/PixelProbes.h"

namespace probe {

using Expect = VSTGUI::Headless::PixelExpect;
using VSTGUI::Headless::describe;
using VSTGUI::Headless::inkBounds;
using VSTGUI::Headless::keepIfAsked;
using VSTGUI::Headless::keptPictureFolder;
using VSTGUI::Headless::near;

// Checks every probe of the picture; on a failure keeps the picture as
// <name>.png and names every failed probe.
::testing::AssertionResult probePixels(const VSTGUI::CBitmap& picture, const std::vector<Expect>& probes,
                                       const std::string& name);

}  // namespace probe
