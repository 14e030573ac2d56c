// Reading the online services' replies: a catalogue of as many packs as a
// reply may hold and a groove of 10,000 events, as the catalogue and
// download threads read them.
#include <benchmark/benchmark.h>

#include <string>

#include "online/CataloguePack.h"
#include "online/GrooveReply.h"
#include "midi/MidiLoop.h"

namespace {

std::string catalogueOf(int packs)
{
    std::string xml = "<?xml version=\"1.0\"?><BW_ServerResponse result=\"BW_OK\">";
    for (int i = 0; i < packs; ++i)
    {
        const std::string n = std::to_string(i);
        xml += "<pack key=\"Pack " + n + "\" name=\"Groove Pack " + n + "\" version=\"1." + std::to_string(i % 9)
               + "\" url=\"https://shop.example/pack/" + n + "\" image=\"https://img.example/" + n
               + ".png\" parents=\"Bundle A|Bundle " + std::to_string(i % 40) + "\"/>";
    }
    return xml + "</BW_ServerResponse>";
}

std::string grooveOf(int events)
{
    std::string list;
    for (int i = 0; i < events; ++i)
    {
        const int note = 36 + i % 12;
        const int packed = (i % 2 ? 128 : 144) + note * 256 + (i % 2 ? 0 : 100 * 65536);
        list += (i ? " " : "") + std::to_string(packed) + " " + std::to_string(i * 0.25);
    }
    return "<BW_ServerResponse result=\"BW_OK\" timesig=\"4/4\" endtime=\"4096\" events=\"" + list + "\"/>";
}

void BM_CatalogueReplyOfTheMostPacks(benchmark::State& state)
{
    constexpr int kPacks = int(online::kMaxCataloguePacks);
    const std::string body = catalogueOf(kPacks);
    for (auto _ : state)
    {
        online::CatalogueReply reply = online::parseCatalogueReply(body);
        benchmark::DoNotOptimize(reply.packs.data());
        if (reply.packs.size() != size_t(kPacks))
            state.SkipWithError("packs lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CatalogueReplyOfTheMostPacks)->Unit(benchmark::kMillisecond);

void BM_GrooveReply10000Events(benchmark::State& state)
{
    const std::string body = grooveOf(10000);
    for (auto _ : state)
    {
        online::GrooveReply reply = online::parseGrooveReply(body);
        if (!reply.loop || reply.loop->events.size() != 10000)
            state.SkipWithError(reply.errorText.c_str());
        benchmark::DoNotOptimize(reply.loop.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_GrooveReply10000Events)->Unit(benchmark::kMillisecond);

}  // namespace

