/*
 * The slots live in a BindingTable, while the line format, the parameter lookup and the editor
 * mutex come from the MidiActionUser. The host-side calls look a slot up and take no lock here;
 * bind, writeText and readText hold the mutex, and bindings they replace or clear go to
 * learn_.retirement().
 */
#include "plugin/HostParameterBindings.h"

#include "foundation/ConfigFileReader.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

#include <mutex>

namespace {

class HostBindingReader : public ConfigFileReader
{
public:
    HostBindingReader(MidiActionUser& learn, BindingTable& bindings) : learn_(learn), bindings_(bindings) {}
    int readEntry(ReaderContext& ctx) override
    {
        int32_t slot = 0;
        ActionBinding binding;
        if (learn_.parseBindingLine(ctx, bindings_.count(), slot, binding, false))
            bindings_.replace(slot, std::move(binding), learn_.retirement());
        // The result is 1 for a rejected line too, which leaves the table as it was.
        return 1;
    }

private:
    MidiActionUser& learn_;
    BindingTable& bindings_;
};

}  // namespace

HostParameterBindings::HostParameterBindings(MidiActionUser& learn, int32_t count) : learn_(learn), bindings_(count)
{
}

bool HostParameterBindings::apply(int32_t index, float value) const
{
    const ActionBinding* b = bindings_.get(index);
    return b && b->bound() && b->apply(value, 0);
}

float HostParameterBindings::value(int32_t index) const
{
    const ActionBinding* b = bindings_.get(index);
    return b && b->bound() ? b->current() : 0.0f;
}

bool HostParameterBindings::display(int32_t index, float value, std::span<char> text) const
{
    // Terminated before the checks, so a false return leaves an empty string; an empty span is not
    // written to.
    if (!text.empty())
        text[0] = 0;
    const ActionBinding* b = bindings_.get(index);
    if (!b || !b->bound() || !b->action || !b->parameter || text.empty())
        return false;
    // For a reversed binding a host value of 0.25 shows the text of 0.75.
    b->parameter->normalizedToText(text, b->reversed ? 1.0f - value : value, b->action->index());
    return true;
}

float HostParameterBindings::parse(int32_t index, std::string_view text) const
{
    const ActionBinding* b = bindings_.get(index);
    if (!b || !b->bound() || !b->parameter)
        return 0.0f;
    // The text becomes an engine value, then a normalized one; reversed, 0.2 is returned as 0.8,
    // which display turns back into 0.2.
    const float normalized = b->parameter->function().toNormalized(b->parameter->parseClamped(text));
    return b->reversed ? 1.0f - normalized : normalized;
}

void HostParameterBindings::bind(int32_t index, ActionBinding binding)
{
    std::lock_guard lock(learn_.editorMutex());
    // Done while the binding is still local, so the host side cannot find it in the table with its
    // lookup pending.
    learn_.resolveParameter(binding);
    bindings_.replace(index, std::move(binding), learn_.retirement());
}

void HostParameterBindings::writeText(TextStream& out) const
{
    std::lock_guard lock(learn_.editorMutex());
    for (int32_t i = 0; i < count(); ++i)
        if (const ActionBinding* b = bindings_.get(i); b && b->bound())
            learn_.writeBindingLine(out, i, *b);
}

int HostParameterBindings::readText(ReaderContext& ctx)
{
    std::lock_guard lock(learn_.editorMutex());
    // Slots the block doesn't name therefore end up empty instead of keeping their old binding.
    bindings_.clearAll(learn_.retirement());
    HostBindingReader reader(learn_, bindings_);
    return reader.readBlock(ctx);
}
