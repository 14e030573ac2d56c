// The microphone alias table: names of one list stand for the same microphone
// across libraries ("OH" and "Kit-L", "KickOut" and "Kick_Out" …).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SHash.h"

class Synonyms
{
public:
    // One entry per list: every name of it.
    struct Entry
    {
        std::vector<std::string> names;
    };

    Synonyms() = default;
    virtual ~Synonyms() = default;
    Synonyms(const Synonyms&) = delete;
    Synonyms& operator=(const Synonyms&) = delete;

    // Every non-empty name of the comma-separated list becomes a key of one
    // new entry shared by the list; a name that was already a key moves to
    // the new entry. Names are kept whole, however long. Keys compare byte by
    // byte (case counts).
    void addList(std::string_view csv);
    // The entry of a name, or null.
    const Entry* find(std::string_view name) const;
    // True when both names are keys of the same entry.
    bool areSynonyms(std::string_view a, std::string_view b) const;
    size_t keyCount() const { return table_.count(); }

    // The process-wide table built from the six standard lists.
    static const Synonyms& global();

protected:
    // Makes the entry of a new list (called when its first name is added).
    virtual Entry* makeEntry();

private:
    SHash<Entry*> table_;
    std::vector<std::unique_ptr<Entry>> entries_;
};
