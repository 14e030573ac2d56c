// The bindings of the host's automation parameters to parameter instances:
// the same binding record and line form as MIDI learn, with the host index as
// the slot number. Host values are normalized; a reversed binding reverses
// them both ways, so what the host reads back is what it wrote.
//
// Threads: apply, value, display and parse may come from the host's audio or
// GUI thread; binding changes and texts run on the editor side (see
// MidiActionUser) and swap whole bindings.
#pragma once

#include "plugin/BindingTable.h"
#include "plugin/MidiActionUser.h"

#include <cstdint>
#include <span>
#include <string_view>

class ReaderContext;
class TextStream;

class HostParameterBindings
{
public:
    static constexpr int32_t kDefaultCount = 10;

    explicit HostParameterBindings(MidiActionUser& learn, int32_t count = kDefaultCount);

    int32_t count() const { return bindings_.count(); }
    const ActionBinding* binding(int32_t index) const { return bindings_.get(index); }

    // Applies a host value through a bound index; false when unbound.
    bool apply(int32_t index, float value) const;
    // The host value of the bound parameter instance; 0 when unbound.
    float value(int32_t index) const;
    // The parameter's display text for a host value; false (empty text) when unbound.
    bool display(int32_t index, float value, std::span<char> text) const;
    // The host value of a text the parameter parses; 0 when unbound.
    float parse(int32_t index, std::string_view text) const;
    // Calls report(index, host value) for every index bound to this instance
    // of parameter, with the engine value it now has.
    template <typename F>
    void forEachBoundTo(const MLParameterBase& parameter, const ParamIndex& index, float value, F&& report) const
    {
        for (int32_t i = 0; i < count(); ++i) {
            const ActionBinding* b = bindings_.get(i);
            if (!b || !b->bound() || b->parameter != &parameter || !b->action || !b->action->matches(index))
                continue;
            const float normalized = parameter.function().toNormalized(value);
            report(i, b->reversed ? 1.0f - normalized : normalized);
        }
    }

    // --- editor side -------------------------------------------------------------
    // A binding without parameter takes the one its id names.
    void bind(int32_t index, ActionBinding binding);
    void unbind(int32_t index) { bind(index, ActionBinding()); }
    // One binding line per bound index, in index order.
    void writeText(TextStream& out) const;
    // Empties every binding, then reads a block of binding lines; lines with a
    // slot number outside 0 to count - 1 are read and dropped.
    int readText(ReaderContext& ctx);

private:
    MidiActionUser& learn_;
    BindingTable bindings_;
};
