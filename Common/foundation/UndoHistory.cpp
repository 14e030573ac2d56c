#include "foundation/UndoHistory.h"

#include <algorithm>

#include "foundation/TextStream.h"

UndoObject::~UndoObject() = default;

void UndoHistory::append(std::deque<UndoEntry>& list, UndoObject& obj, uint32_t kind, bool continues,
                         std::string_view description)
{
    UndoEntry entry;
    entry.description = std::string(description);
    entry.kind = kind;
    entry.continues = continues ? 1 : 0;
    {
        TextStream out(entry.state);
        obj.writeUndoState(out, kind);
    }
    list.push_back(std::move(entry));

    size_t steps = static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const UndoEntry& e) { return e.continues == 0; }));
    while (steps > kMaxSteps)
    {
        // The oldest step and every entry that continues it.
        if (list.front().continues == 0)
            --steps;
        list.pop_front();
        while (!list.empty() && list.front().continues != 0)
            list.pop_front();
    }
}

void UndoHistory::push(UndoObject& obj, uint32_t kind, bool clearRedo, bool continues, std::string_view description)
{
    if (clearRedo)
        redo_.clear();
    append(undo_, obj, kind, continues, description);
}

void UndoHistory::pushRedo(UndoObject& obj, uint32_t kind, bool continues, std::string_view description)
{
    append(redo_, obj, kind, continues, description);
}

namespace {

UndoEntry popNewest(std::deque<UndoEntry>& list)
{
    if (list.empty())
        return UndoEntry {};
    UndoEntry entry = std::move(list.back());
    list.pop_back();
    return entry;
}

}  // namespace

UndoEntry UndoHistory::popUndo()
{
    return popNewest(undo_);
}

UndoEntry UndoHistory::popRedo()
{
    return popNewest(redo_);
}

std::string UndoHistory::lastEntryName() const
{
    return undo_.empty() ? std::string() : undo_.back().description;
}

void UndoHistory::renameLastEntry(std::string_view name)
{
    if (!undo_.empty())
        undo_.back().description = std::string(name);
}

void UndoHistory::clear()
{
    undo_.clear();
    redo_.clear();
}
