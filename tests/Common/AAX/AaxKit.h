// The small kit the AAX tests play through the real instrument, installed as
// an unsigned add-on library, and the measures they take of its sound.
#pragma once

#include "platform/aax/AAX.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "tools/fake-aax-host/Soak.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The product bundle's stereo instrument and the chunk that carries its state.
inline constexpr const char* kMaroviaStereo = "com.brantwick.GvkE.stereo";
inline constexpr AAX_CTypeID kMaroviaChunk = aaxFourCC("vstc");

inline testkit::KitSpec aaxKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 4410;
    return spec;
}

// The kit as the unsigned add-on library "MVX2_AaxKit" (Kick on key 36, Snare
// on 38), and the settings that point the instrument there and admit it.
inline void installKit(const std::string& folder, const testkit::KitSpec& spec)
{
    ASSERT_TRUE(testkit::installAddOnLibrary(folder, spec, "MVX2_AaxKit", "AAX Kit"));
}

inline float peakOf(const std::vector<float>& x, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

// The frame (with fraction) at which |x| first reaches level, from `from` on.
inline double crossing(const std::vector<float>& x, double level, size_t from = 0)
{
    for (size_t i = std::max<size_t>(from, 1); i < x.size(); ++i)
        if (std::fabs(x[i]) >= level) {
            const double a = std::fabs(x[i - 1]), b = std::fabs(x[i]);
            return double(i - 1) + (b > a ? (level - a) / (b - a) : 1.0);
        }
    return -1.0;
}

// The fake host's soak of the bundle's stereo instrument (a bundle folder or
// its library) with the kit installed for the time of the soak.
inline fakeaax::SoakReport soakWithKit(const std::string& bundle, const fakeaax::SoakOptions& options)
{
    testsupport::TempDir folder;
    fakeaax::SoakReport report;
    if (!testkit::installAddOnLibrary(folder.path(), aaxKit(), "MVX2_AaxKit", "AAX Kit")) {
        report.error = "the kit was not installed";
        return report;
    }
    fakeaax::FakeAaxHost host;
    if (!host.load(bundle) || host.describe() != AAX_SUCCESS) {
        report.error = "the bundle was not described: " + host.error();
        return report;
    }
    return fakeaax::runSoak(host, kMaroviaStereo, options);
}
