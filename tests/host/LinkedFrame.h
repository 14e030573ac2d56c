// The engine and the product window with the test synth opened in slot 0,
// the main window linked to the engine, and the synth's trace of what
// reaches it: the fixture of the main window's tests.
#pragma once

#include "tests/host/FakePortMidi.h"
#include "tests/host/HostFrameSupport.h"
#include "tests/host/HostTestSupport.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <memory>

struct LinkedFrame : ::testing::Test
{
    solohost engine{HostIdentity{"Marovia", "", ""}};
    ScriptedDialogs dialogs;
    FakePortMidi portMidi{{{"In A", true}, {"Out", false}, {"In B", true}}};
    TestFrame frame{&engine, dialogs, MidiInputOptions{&portMidi}};
    std::unique_ptr<SynthInEngine> synth;
    TestSynthTrace trace;

    void SetUp() override
    {
        engine.setFrame(&frame);
        synth = std::make_unique<SynthInEngine>(engine, MAROVIA_TESTSYNTH);
        frame.setEffect(synth->effect());
        synth->request(kTestSynthTrace, 0.0f, &trace);
    }
    void TearDown() override
    {
        synth->request(kTestSynthTrace, 0.0f, nullptr);
        frame.setEffect(nullptr);
        synth.reset();
        engine.setFrame(nullptr);
    }
};
