// The instrument's state through the real Marovia.so and the test host: a
// state changed in every part the text carries, saved by one instance and
// restored into a new one, plays the same samples (null test) and writes the
// same text; the vendor-specific codes answer as their table says and go out
// only to the standalone program.
#include <cmath>
#include <gtest/gtest.h>

#include "platform/vst2/AEffect.h"
#include "foundation/Base64.h"
#include "tests/VST/state/ChunkCalls.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"

namespace {

using testsupport::TempDir;

// An unsigned add-on library "MVX2_StateKit" with three pads, and the
// settings that point the instrument there and admit it.
void installKit(const std::string& folder)
{
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare", "Tom"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"Tom", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 4410;
    ASSERT_TRUE(testkit::installAddOnLibrary(folder, spec, "MVX2_StateKit", "State Kit", true));
}

// Inserts line before the "}" that closes the block opened by header.
void addToBlock(std::string& text, const std::string& header, const std::string& line)
{
    const size_t open = text.find(header);
    ASSERT_NE(open, std::string::npos) << header << " in\n" << text;
    const size_t close = text.find("\n}\n", open);
    text.insert(close + 1, line);
}

testhost::RenderPlan groove()
{
    testhost::RenderPlan plan;
    plan.frames = 44100;
    plan.blockSizes = {512, 100, 333};
    int64_t frame = 500;
    for (int key : {36, 38, 40, 36, 38, 40}) {
        plan.midi.push_back({frame, {0x90, uint8_t(key), 100}});
        plan.midi.push_back({frame + 2000, {0x80, uint8_t(key), 0}});
        frame += 6000;
    }
    return plan;
}

float peakDifference(const testhost::RenderResult& a, const testhost::RenderResult& b, size_t channels)
{
    float peak = 0.0f;
    for (size_t c = 0; c < channels; ++c) {
        if (a.outputs[c].size() != b.outputs[c].size())
            return 1.0f;
        for (size_t i = 0; i < a.outputs[c].size(); ++i)
            peak = std::max(peak, std::fabs(a.outputs[c][i] - b.outputs[c][i]));
    }
    return peak;
}

int32_t fourCC(const char* code)
{
    return int32_t(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8
                   | uint32_t(uint8_t(code[3])));
}

// A compressor chain as the mixer stores it in an effect slot of a
// microphone: effect type 6 with the chain's XML preset as a Base64 chunk.
std::string compressorSlot()
{
    const std::string xml =
        "<preset format_version=\"6\"><channels>"
        "<channel><slots><effect id=\"TA_BRANTWICK_COMPR\"><parameters>"
        "<parameter name=\"threshold\" user_value=\"-20.0\"/>"
        "<parameter name=\"ratio\" user_value=\"8.0\"/>"
        "</parameters></effect></slots></channel>"
        "<channel><slots/></channel><channel><slots/></channel><channel><slots/></channel>"
        "</channels></preset>";
    const std::string text = base64Encode(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    return "effect 0 {\neffect 6\nactive 1\nchunk " + std::to_string(text.size()) + " " +
           std::to_string(xml.size()) + "\n" + text + "\n}\n";
}

// The XML of every effect chunk in a state text.
std::string chunkXml(const std::string& text)
{
    std::string xml;
    for (size_t at = text.find("chunk "); at != std::string::npos; at = text.find("chunk ", at + 1)) {
        const size_t line = text.find('\n', at);
        const size_t end = text.find('\n', line + 1);
        if (line == std::string::npos || end == std::string::npos)
            break;
        if (const auto bytes = base64Decode(std::string_view(text).substr(line + 1, end - line - 1)))
            xml.append(bytes->begin(), bytes->end());
    }
    return xml;
}

testhost::HostOptions offline()
{
    testhost::HostOptions options;
    options.offline = true;
    options.blockSize = 512;
    return options;
}

}  // namespace

TEST(StateRoad, AStateRestoredIntoANewInstancePlaysTheSameSamples)
{
    TempDir folder;
    installKit(folder.path());

    testhost::RenderResult untouched;
    {
        testhost::TestHost reference(offline());
        ASSERT_TRUE(reference.load(MAROVIA_PLUGIN)) << reference.error();
        ASSERT_TRUE(reference.start()) << reference.error();
        ASSERT_TRUE(reference.render(groove(), untouched)) << reference.error();
        reference.stop();
        reference.unload();
    }

    testhost::TestHost plain(offline());
    ASSERT_TRUE(plain.load(MAROVIA_PLUGIN)) << plain.error();
    ASSERT_TRUE(plain.start()) << plain.error();

    // Every part of the text changed: master volume, stereo swap, a mic's
    // fader, an effect chain on a mic, drum properties, humanize off.
    std::string text = getChunk(plain);
    ASSERT_NE(text.find("MVX \"MVX2_StateKit\""), std::string::npos) << text;
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        text.replace(at, from.size(), to);
    };
    replace("humanize 2", "humanize 0");
    replace("mastervol 1\n", "mastervol 0.5\n");
    replace("reverse 0", "reverse 1");
    addToBlock(text, "\"Kick\" {", "volume 0.3\n");
    addToBlock(text, "drumprops {", "\"Snare\" vol 0.707107 pitch 1.5\n\"Tom\" vel -20\n");
    addToBlock(text, "\"OH\" {", compressorSlot());
    setChunk(plain, text);
    const std::string changed = getChunk(plain);
    // The overheads' compressor chain travels inside the state.
    const std::string xml = chunkXml(changed);
    EXPECT_NE(xml.find("TA_BRANTWICK_COMPR"), std::string::npos) << changed;
    EXPECT_NE(xml.find("-20"), std::string::npos) << xml;
    EXPECT_NE(changed.find("mastervol 0.5\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\"Snare\" vol 0.707107 pitch 1.5\n"), std::string::npos) << changed;
    testhost::RenderResult before;
    ASSERT_TRUE(plain.render(groove(), before)) << plain.error();
    EXPECT_GT(peakDifference(untouched, before, 2), 0.01f) << "the changes are heard";
    plain.stop();
    plain.unload();

    testhost::TestHost fresh(offline());
    ASSERT_TRUE(fresh.load(MAROVIA_PLUGIN)) << fresh.error();
    ASSERT_TRUE(fresh.start()) << fresh.error();
    setChunk(fresh, changed);
    EXPECT_EQ(getChunk(fresh), changed);
    testhost::RenderResult after;
    ASSERT_TRUE(fresh.render(groove(), after)) << fresh.error();
    EXPECT_LT(peakDifference(before, after, 2), 1e-6f);
    fresh.stop();
    fresh.unload();
}

TEST(StateRoad, VendorCodesAnswerAsTheirTableSaysAndGoOnlyToTheStandaloneProgram)
{
    TempDir folder;
    installKit(folder.path());
    const int32_t brwk = vstFourCC("brwk");
    auto vendorCalls = [&](const testhost::TestHost& host) {
        int n = 0;
        for (const auto& call : host.recordedCalls())
            n += call.opcode == audioMasterVendorSpecific && call.index == brwk ? 1 : 0;
        return n;
    };

    // Another host (even the maker's own vendor string): nothing is sent.
    for (const char* product : {"marovia-testhost", "Marovia "}) {
        testhost::HostOptions options;
        options.product = product;
        testhost::TestHost host(options);
        ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        struct Case
        {
            const char* code;
            float opt;
            intptr_t answer;
        };
        for (const Case& c : {Case{"vers", 0.0f, 1}, Case{"bldn", 0.0f, 1}, Case{"metr", 1.0f, 1},
                              Case{"strt", 0.0f, 1}, Case{"stop", 0.0f, 1}, Case{"cl1v", 0.5f, 1},
                              Case{"cl2v", 0.5f, 1}, Case{"trln", 0.0f, 0}, Case{"size", 0.0f, 0}})
            EXPECT_EQ(host.dispatch(effVendorSpecific, brwk, fourCC(c.code), const_cast<char*>("1.2.3"), c.opt),
                      c.answer)
                << c.code;
        // 'mich': channel 10 is MIDI channel 9; 0 is every channel; 17 is refused.
        host.dispatch(effVendorSpecific, brwk, vstFourCC("mich"), nullptr, 10.0f);
        EXPECT_NE(getChunk(host).find("MidiInChannel 9\n"), std::string::npos);
        host.dispatch(effVendorSpecific, brwk, vstFourCC("mich"), nullptr, 17.0f);
        EXPECT_NE(getChunk(host).find("MidiInChannel 9\n"), std::string::npos);
        host.dispatch(effVendorSpecific, brwk, vstFourCC("mich"), nullptr, 0.0f);
        EXPECT_NE(getChunk(host).find("MidiInChannel -1\n"), std::string::npos);
        // Another index with a code of the table does nothing.
        EXPECT_EQ(host.dispatch(effVendorSpecific, vstFourCC("stCA"), vstFourCC("mich"), nullptr, 5.0f), 0);
        EXPECT_NE(getChunk(host).find("MidiInChannel -1\n"), std::string::npos);
        EXPECT_EQ(vendorCalls(host), 0) << product;
        host.stop();
        host.unload();
    }

    // The standalone program: 'trln' calls back with the song's end (-1: the
    // song has no block), and a state's tempo goes to it.
    testhost::HostOptions options;
    options.product = "Marovia";
    testhost::TestHost host(options);
    ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    host.dispatch(effVendorSpecific, brwk, vstFourCC("trln"), nullptr, 0.0f);
    setChunk(host, "version 1\nSyncToHost 0 140\nmidilearn {\n}\n");
    std::vector<testhost::RecordedCall> calls;
    for (const auto& call : host.recordedCalls())
        if (call.opcode == audioMasterVendorSpecific && call.index == brwk
            && (call.value == vstFourCC("trln") || call.value == vstFourCC("temp")))
            calls.push_back(call);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value, vstFourCC("trln"));
    EXPECT_EQ(calls[0].opt, -1.0f);
    EXPECT_EQ(calls[1].value, vstFourCC("temp"));
    EXPECT_EQ(calls[1].opt, 140.0f);
    host.stop();
    host.unload();
}
