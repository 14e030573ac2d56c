// Groove events, meta records and the event order.
#include "midi/MidiMessage.h"

#include <tuple>

// Makes the owning parts of a groove event and ranks events against each other. Copying a list
// event clones its meta record, so two events never share one. Both orders compare time first and
// differ on ties: eventBefore leaves some pairs unranked, while EventOrder ranks them by a tuple
// key.
MidiMetaEvent::MidiMetaEvent(int type_, std::string_view text_, int byteCount) : type(type_)
{
    // A count past the end of the text keeps the whole text.
    if (byteCount >= 0 && static_cast<size_t>(byteCount) < text_.size())
        text_ = text_.substr(0, static_cast<size_t>(byteCount));
    text.assign(text_.data(), text_.size());
}

MidiMessageL::MidiMessageL(const MidiMessageL& other)
    : MidiMessage(other), meta(other.meta ? std::make_unique<MidiMetaEvent>(*other.meta) : nullptr)
{
}

MidiMessageL& MidiMessageL::operator=(const MidiMessageL& other)
{
    if (this != &other) {
        MidiMessage::operator=(other);
        meta = other.meta ? std::make_unique<MidiMetaEvent>(*other.meta) : nullptr;
    }
    return *this;
}

bool eventBefore(const MidiMessage& a, const MidiMessage& b)
{
    if (a.time != b.time)
        return a.time < b.time;
    if (a.isNoteEvent() && b.isNoteEvent() && a.data1 != b.data1)
        return a.data1 < b.data1;
    return a.data1 == b.data1 && a.channel() == b.channel() && a.isNoteEvent() && a.isNoteOff()
        && b.isNoteOn();
}

namespace {

// Sort key of an event among the events of its instant.
auto instantKey(const MidiMessage& m)
{
    if (!m.isNoteEvent())
        return std::make_tuple(0, int(m.status), int(m.data1), 0, int(m.data2));
    // Channel 1's note-on 0x91 gives 1 * 256 + 145 = 401, so the channel outranks the status byte.
    return std::make_tuple(1, int(m.data1), m.isNoteOn() ? 1 : 0, m.channel() * 256 + m.status,
                           int(m.data2));
}

}  // namespace

bool EventOrder::operator()(const MidiMessage& a, const MidiMessage& b) const
{
    if (a.time != b.time)
        return a.time < b.time;
    return instantKey(a) < instantKey(b);
}
