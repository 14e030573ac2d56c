// The synthetic kit the bounce tests install as a library, and the entry of
// the instrument that plays it.
#pragma once

#include <string>

#include "platform/vst2/AudioEffect.h"
#include "foundation/Registry.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

namespace bouncetest {

// The instrument as the plug-in's entry makes it.
inline AEffect* instrumentEntry(audioMasterCallback host)
{
    AudioEffect* effect = createInstrument(host);
    return effect ? effect->getAeffect() : nullptr;
}

// Pads Kick and Snare, two layers of two takes. The close mics go to outputs
// 1 and 2 and hear the other pad as bleed; the Room mic goes to output 3 and
// hears nothing.
inline testkit::KitSpec bounceKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"Room", 0.0f, 0}};
    spec.layers = 2;
    spec.takes = 2;
    spec.frames = 4410;
    return spec;
}

// The kit as the unsigned add-on library "MVX2_TestKit" of folder; kickName
// is the Kick pad's name (its samples stay "Kick…").
inline void installKit(const std::string& folder, const testkit::KitSpec& spec, const std::string& kickName)
{
    const std::string library = folder + "/MVX2_TestKit";
    ASSERT_TRUE(testkit::makeTestKit(library, spec));
    testsupport::writeFile(library + "/library.manifest",
                           "id \"MVX2_TestKit\"\nname \"Test Kit\"\nproduct \"Test\" \"Sounds\" 1 1 0 0 0 0 0 0\n");
    testsupport::writeFile(library + "/micconf", "miccount 3\nsamplerate 44100\n"
                                                 "mic {\nname \"Kick\"\ntrack 0\n}\n"
                                                 "mic {\nname \"Snare\"\ntrack 1\n}\n"
                                                 "mic {\nname \"Room\"\ntrack 2\n}\n");
    std::string setup = "name \"Test Kit\"\npadconfig \"pads\"\n", pads;
    for (size_t i = 0; i < spec.pads.size(); ++i) {
        const std::string pattern = spec.pads[i];
        const std::string name = i == 0 ? kickName : pattern;
        setup += "position \"" + pattern + "\" {\n drum \"" + pattern + "\" {\n  pad \"Hit\" \"" + name +
                 "\"\n }\n}\n";
        pads += "pad {\n name \"" + name + "\"\n filename \"" + pattern + "\"\n key " + std::to_string(36 + 2 * i) +
                "\n usemic \"Kick\" \"Snare\" \"Room\"\n closemic \"" + pattern + "\"\n}\n";
    }
    testsupport::writeFile(library + "/uberconfig", setup);
    testsupport::writeFile(library + "/pads", pads);
    ASSERT_TRUE(registryWrite(1, "HomePath", folder.c_str(), "SOFTWARE/Brantwick/Grandelle/Marovia"));
    ASSERT_TRUE(registryWrite(1, "AllowUnsignedLibraries", "1", "SOFTWARE/Brantwick/Marovia2"));
}

}  // namespace bouncetest
