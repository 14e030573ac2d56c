// Reads the groove service's XML reply into a loop, refusing replies that
// would give a loop the rest of the program cannot handle.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class MidiLoop;

namespace online {

// Bounds of an accepted groove.
inline constexpr int kMaxGrooveNumerator = 32;
inline constexpr int kMaxGrooveDenominator = 32;
inline constexpr double kMaxGrooveEndTime = 4096.0;   // beats
inline constexpr size_t kMaxGrooveEvents = 65536;

struct GrooveReply
{
    std::unique_ptr<MidiLoop> loop;   // set on success
    std::string errorText;            // the user's text otherwise
};

// The reply body as received. Success needs the root "BW_ServerResponse"
// with result "BW_OK", "events", "timesig" and "endtime" within the bounds.
GrooveReply parseGrooveReply(std::string_view body);

}  // namespace online
