// The replies of the online catalogue as a server (or whoever answers in its
// place) sends them: the pack list, a downloaded groove and the update check.
// Beyond crashes: no reply of up to 64 KB takes more than 100 ms of CPU time;
// a pack list holds at most the bounded number of packs, each with a valid
// key and a product page that is an https address or none; a groove comes
// within its bounds.
#include "tests/fuzz/FuzzSupport.h"

#include "online/CataloguePack.h"
#include "online/GrooveReply.h"
#include "midi/MidiLoop.h"
#include "online/UpdateCheck.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr double kReplyLimitMs = 100.0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::enterScratchHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const double start = fuzzsupport::threadCpuMilliseconds();

    const online::CatalogueReply catalogue = online::parseCatalogueReply(body);
    fuzzsupport::require(catalogue.packs.size() <= online::kMaxCataloguePacks, "a catalogue beyond its bound");
    for (const CataloguePack& pack : catalogue.packs) {
        fuzzsupport::require(online::isValidPackName(pack.key) && !pack.name.empty(), "a pack without a valid key");
        fuzzsupport::require(pack.url.empty() || online::isPackPageAddress(pack.url),
                             "a pack page that is no https address");
        for (const std::string& parent : pack.parents)
            fuzzsupport::require(online::isValidPackName(parent), "a parent without a valid key");
    }

    const online::GrooveReply groove = online::parseGrooveReply(body);
    if (groove.loop) {
        fuzzsupport::require(groove.loop->events.size() <= online::kMaxGrooveEvents, "a groove beyond its events");
        fuzzsupport::require(groove.loop->length <= online::kMaxGrooveEndTime, "a groove beyond its length");
    }

    const online::UpdateOutcome update = online::readUpdateReply(body, 3);
    fuzzsupport::require(update.downloadPage.empty() || update.downloadPage.rfind("https://", 0) == 0,
                         "an update page that is no https address");

    fuzzsupport::requireWithin(start, kReplyLimitMs, "reading a catalogue reply", size);
    return 0;
}
