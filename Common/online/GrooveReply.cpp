#include "online/GrooveReply.h"

#include <cmath>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "foundation/Parse.h"
#include "foundation/XMLDocument.h"

namespace online {

namespace {

// Optional leading white space, an optional sign and decimal digits; 0
// without digits. Saturates far beyond every accepted value.
long readInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > 100000000000L ? value : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

bool isPowerOfTwo(long v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

GrooveReply refuse(const char* why)
{
    logError("Groove reply refused: %s\n", why);
    return GrooveReply {nullptr, "Internal server error."};
}

}  // namespace

GrooveReply parseGrooveReply(std::string_view body)
{
    XML::Document document;
    if (!document.parse(body) || document.root() == nullptr || document.root()->name() != "BW_ServerResponse")
        return GrooveReply {nullptr, "Internal server error."};
    const XML::Node& root = *document.root();
    std::string result;
    if (!root.attribute("result", result))
        return GrooveReply {nullptr, "Internal error."};
    if (result == "BW_NO_MIDI")
        return GrooveReply {nullptr, "MIDI missing on server."};
    if (result != "BW_OK")
        return GrooveReply {nullptr, "Internal error."};

    std::string events, timesig, endtime;
    if (!root.attribute("events", events) || !root.attribute("timesig", timesig)
        || !root.attribute("endtime", endtime))
        return GrooveReply {nullptr, "Internal server error."};
    const size_t slash = timesig.find('/');
    if (slash == std::string::npos)
        return GrooveReply {nullptr, "Internal server error."};
    const long numerator = readInteger(std::string_view(timesig).substr(0, slash));
    const long denominator = readInteger(std::string_view(timesig).substr(slash + 1));
    // A denominator of 0 would divide by zero in every bar computation later.
    if (numerator < 1 || numerator > kMaxGrooveNumerator || !isPowerOfTwo(denominator)
        || denominator > kMaxGrooveDenominator)
        return refuse("time signature out of range");
    const double end = parseDouble(endtime);
    if (!std::isfinite(end) || end < 0.0 || end > kMaxGrooveEndTime)
        return refuse("end time out of range");

    auto loop = std::make_unique<MidiLoop>(static_cast<int>(numerator), static_cast<int>(denominator), 24, 8);
    const std::string_view text(events);
    size_t at = 0;
    while (at < text.size())
    {
        const size_t space = text.find(' ', at);
        // A message without a time after it ends the list.
        if (space == std::string_view::npos || space + 1 >= text.size())
            break;
        const std::string_view message = text.substr(at, space - at);
        size_t next = text.find(' ', space + 1);
        const std::string_view timeText =
            text.substr(space + 1, next == std::string_view::npos ? std::string_view::npos : next - space - 1);
        const long packed = readInteger(message);
        const double time = parseDouble(timeText);
        const int status = static_cast<int>(packed & 0xFF);
        if (status < 0x80 || status > 0xEF || packed < 0)
            return refuse("status byte outside the channel messages");
        if (!std::isfinite(time) || time < 0.0 || time > end)
            return refuse("event time outside the groove");
        if (loop->events.size() >= kMaxGrooveEvents)
            return refuse("too many events");
        MidiMessage m;
        m.time = time;
        m.status = static_cast<uint8_t>(status);
        m.data1 = static_cast<uint8_t>((packed >> 8) & 0xFF);
        m.data2 = static_cast<uint8_t>((packed >> 16) & 0xFF);
        loop->events.push_back(m);
        if (next == std::string_view::npos)
            break;
        at = next + 1;
    }
    loop->length = end;
    return GrooveReply {std::move(loop), {}};
}

}  // namespace online
