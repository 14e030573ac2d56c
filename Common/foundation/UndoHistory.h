// Undo and redo of an editable object kept as texts: each entry holds the
// object's state text of one kind, written before a change, and is read back
// to undo it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class ConfigFile;
class TextStream;
class UndoObject;

struct UndoEntry
{
    std::string description;
    std::string state;
    uint32_t kind = 0xFFFFFFFFu;   // what the state text covers; the object defines the values
    uint8_t continues = 0;         // 0: the entry opens a step; else it belongs to the step before
    uint32_t spare = 0;
};

class UndoHistory
{
public:
    // At most this many steps are kept on each list.
    static constexpr size_t kMaxSteps = 100;

    // Asks obj for its state of that kind and appends it to the undo list;
    // empties the redo list when asked. When more than kMaxSteps steps are
    // kept, the oldest step goes with all entries that continue it.
    void push(UndoObject& obj, uint32_t kind, bool clearRedo, bool continues, std::string_view description);
    // The same onto the redo list.
    void pushRedo(UndoObject& obj, uint32_t kind, bool continues, std::string_view description);

    // Remove and answer the newest entry; an entry with kind 0xFFFFFFFF (-1)
    // and empty texts when the list is empty.
    UndoEntry popUndo();
    UndoEntry popRedo();

    size_t undoCount() const { return undo_.size(); }
    size_t redoCount() const { return redo_.size(); }
    // The newest undo entry's description; empty when there is none.
    std::string lastEntryName() const;
    void renameLastEntry(std::string_view name);
    void clear();

    const std::deque<UndoEntry>& undoEntries() const { return undo_; }
    const std::deque<UndoEntry>& redoEntries() const { return redo_; }

private:
    static void append(std::deque<UndoEntry>& list, UndoObject& obj, uint32_t kind, bool continues,
                       std::string_view description);

    std::deque<UndoEntry> undo_;
    std::deque<UndoEntry> redo_;
};

// An object whose changes can be undone: it writes its state of a kind as
// text and reads such a text back.
class UndoObject
{
public:
    virtual ~UndoObject();
    virtual void writeUndoState(TextStream& out, uint32_t kind) = 0;
    virtual void readUndoState(ConfigFile& text, uint32_t kind) = 0;

    UndoHistory& undoHistory() { return undoHistory_; }
    const UndoHistory& undoHistory() const { return undoHistory_; }

private:
    UndoHistory undoHistory_;
};
