// The rich test product described and instantiated through the fake AAX host,
// with the instance's wrapper object and instrument at hand.
#pragma once

#include "AAX/DODUDE.h"
#include "AAX/DODUDE_Desc.h"
#include "tools/fake-aax-host/FakeAaxHost.h"
#include "tests/Common/AAX/product/TestProduct.h"

#include <gtest/gtest.h>
#include <string>

// With the default word the identifier ends in "TsPr.stereo"; the word has to name a variant that
// the product describes.
inline std::string richEffect(const char* word = "stereo")
{
    return aaxEffectIdentifier(aaxFourCC("TsPr"), word);
}

struct RichRig
{
    fakeaax::FakeAaxHost host;
    fakeaax::FakeInstance* instance = nullptr;
    DODUDE* wrapper = nullptr;
    AaxTestInstrument* instrument = nullptr;

    explicit RichRig(fakeaax::HostOptions options = {}, const char* word = "stereo",
                     const TestProductKnobs& knobs = {})
        : host(options)
    {
        // The product object is shared between tests, so the knobs are set before the description,
        // and default knobs replace those of an earlier test.
        aaxTestProduct()->knobs = knobs;
        EXPECT_TRUE(host.loadEntry(&describeEffects));
        EXPECT_EQ(host.describe(), AAX_SUCCESS);
        instance = host.createInstance(richEffect(word));
        EXPECT_NE(instance, nullptr) << host.error();
        // EXPECT does not end the test: wrapper and instrument then stay null, and report() must
        // not be called.
        if (!instance)
            return;
        wrapper = static_cast<DODUDE*>(instance->parameters());
        instrument = static_cast<AaxTestInstrument*>(wrapper->instrument());
    }

    TestProductReport& report() { return instrument->report(); }
};
