// Groove loop in list form: conversions, merge, pre-slice and note length.
#include "midi/MidiLoopL.h"

#include <algorithm>
#include <cmath>

#include "midi/MidiLoop.h"

void MidiLoopList::adoptChain(Node* chain)
{
    if (chain == nullptr)
        return;
    // The list only takes new nodes at its head: the chain's first value gets a
    // fresh head node, the rest of the chain is linked behind it unchanged.
    Node* first = add(std::move(chain->value));
    first->next = chain->next;
    delete chain;
}

MidiLoopL::MidiLoopL(int numerator_, int denominator_, int midiClocksPerClick_,
                     int thirtySecondsPerQuarter_)
{
    numerator = numerator_;
    denominator = denominator_;
    midiClocksPerClick = midiClocksPerClick_;
    thirtySecondsPerQuarter = thirtySecondsPerQuarter_;
}

MidiLoopL::MidiLoopL(const MidiLoop& loop)
    : MidiLoopL(loop.numerator, loop.denominator, loop.midiClocksPerClick,
                loop.thirtySecondsPerQuarter)
{
    length = loop.length;
    lengthFinal = loop.lengthFinal;
    Node* tail = nullptr;
    for (const MidiMessage& e : loop.events)
        tail = insertAfter(tail, MidiMessageL(e));
}

MidiLoop::MidiLoop(const MidiLoopL& list)
    : MidiLoop(list.numerator, list.denominator, list.midiClocksPerClick,
               list.thirtySecondsPerQuarter)
{
    length = list.length;
    lengthFinal = list.lengthFinal;
    events.reserve(list.size());
    for (const MidiMessageL& e : list)
        events.push_back(static_cast<const MidiMessage&>(e));
}

namespace {

using Node = MidiLoopList::Node;

bool endsLoopFinally(const MidiMessage& e)
{
    return e.isNoteOff() || e.isController();
}

// The first node after `from` that is a note event of the same note; prev
// receives the node before it.
Node* nextNoteEvent(Node* from, Node*& prev)
{
    const int note = from->value.data1;
    prev = from;
    for (Node* n = from->next; n != nullptr; prev = n, n = n->next) {
        if (n->value.isNoteEvent() && n->value.data1 == note)
            return n;
    }
    return nullptr;
}

}  // namespace

void MidiLoopL::updateLengthFinal()
{
    const Node* last = nullptr;
    for (const Node* n = head(); n != nullptr; n = n->next)
        last = n;
    if (last == nullptr)
        return;
    const double end = last->value.time;
    if (end < length) {
        lengthFinal = 1;
        return;
    }
    for (const Node* n = head(); n != nullptr; n = n->next) {
        if (n->value.time == end && !endsLoopFinally(n->value))
            return;
    }
    lengthFinal = 1;
}

void MidiLoopL::mergeFrom(MidiLoopL& other)
{
    if (&other == this)
        return;
    Node* mine = takeChain();
    Node* theirs = other.takeChain();
    other.cursor = noCursor;

    // Collected newest first, so the last event is at hand for the end rule.
    Node* reversed = nullptr;
    while (mine != nullptr || theirs != nullptr) {
        Node** from = &mine;
        if (mine == nullptr || (theirs != nullptr && theirs->value.time <= mine->value.time))
            from = &theirs;
        Node* taken = *from;
        *from = taken->next;
        taken->next = reversed;
        reversed = taken;
    }

    if (reversed != nullptr) {
        const double end = reversed->value.time;
        bool final = end < length;
        if (!final) {
            final = true;
            for (Node* n = reversed; n != nullptr && n->value.time == end; n = n->next)
                final = final && endsLoopFinally(n->value);
        }
        if (final)
            lengthFinal = 1;
    }

    Node* ordered = nullptr;
    while (reversed != nullptr) {
        Node* next = reversed->next;
        reversed->next = ordered;
        ordered = reversed;
        reversed = next;
    }
    adoptChain(ordered);
    length = std::max(length, other.length);
}

void MidiLoopL::mergeFrom(const MidiLoop& other)
{
    MidiLoopL list(other);
    mergeFrom(list);
}

void MidiLoopL::presliceNotes(double slice)
{
    const double grid = gridBeat();
    for (Node* n = head(); n != nullptr; n = n->next) {
        if (!n->value.isNoteOn())
            continue;
        const double t = n->value.time;
        const double cut = (std::floor(t / grid) + 1.0) * grid - slice;
        if (cut >= length)
            break;   // later notes start later still
        if (cut <= t)
            continue;   // a slice longer than the note's grid step would reverse it
        Node* prev = nullptr;
        Node* found = nextNoteEvent(n, prev);
        // Only a note-off is moved: a following note-on belongs to the next note.
        if (found == nullptr || found->value.isNoteOn() || found->value.time <= cut)
            continue;
        found->value.time = cut;
        prev->next = found->next;
        Node* at = n;
        while (at->next != nullptr && at->next->value.time < cut)
            at = at->next;
        found->next = at->next;
        at->next = found;
    }
}

void MidiLoopL::setNoteLength(double noteLength)
{
    for (Node* n = head(); n != nullptr; n = n->next) {
        if (!n->value.isNoteOn())
            continue;
        const double t = n->value.time;
        const double end = std::min(length, t + noteLength);
        Node* prev = nullptr;
        Node* found = nextNoteEvent(n, prev);
        if (found != nullptr && found->value.isNoteOff()) {
            if (found->value.time >= end)
                continue;
            found->value.time = end;
            prev->next = found->next;
            Node* at = n;
            while (at->next != nullptr && at->next->value.time < end)
                at = at->next;
            found->next = at->next;
            at->next = found;
            continue;
        }
        // No note-off before the next note-on, or none at all: the note ends
        // at the given length or where the next note starts, whichever is first.
        MidiMessageL noteOff(MidiMessage{t, n->value.data1, n->value.status, 0});
        noteOff.time = std::max(t, found != nullptr ? std::min(end, found->value.time) : end);
        Node* at = n;
        while (at->next != nullptr && at->next->value.time < noteOff.time)
            at = at->next;
        insertAfter(at, std::move(noteOff));
    }
}
