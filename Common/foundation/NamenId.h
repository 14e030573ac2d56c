// Named records with ids, and the vector of them that reads itself from
// configuration text (preset lists, the kit model's named lists).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/ConfigFileReader.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"
#include "foundation/VectorBuild.h"

class NamenId : public virtual ConfigFileReader
{
public:
    NamenId(std::string name, std::optional<std::string> id) : name(std::move(name)), id(std::move(id)) {}
    ~NamenId() override;

    // The rest of the record's line (after its name and id): a token left over
    // is reported as "Unexpected extra found : %s\n" and consumed; the line is
    // accepted.
    int readEntry(ReaderContext& ctx) override;

    // What a vector writes after the record's name and id on its line.
    virtual void writeExtra(TextStream&) const {}
    // The text a vector's findIndex compares (a preset's key text, say).
    virtual const std::string& key() const { return name; }

    std::string name;
    std::optional<std::string> id;
};

// A VectorBuild of T records (T derives from NamenId) that reads one record
// per line, "<name> <id> …", and owns its records.
template <typename T>
class NamenIdVector : public VectorBuild<T*>, public virtual ConfigFileReader
{
    static_assert(std::is_base_of_v<NamenId, T>, "records of a NamenIdVector are NamenIds");

public:
    ~NamenIdVector() override { deleteAll(); }

    // A new record; subclasses make their own kinds.
    virtual T* newItem(const std::string& name, const std::optional<std::string>& id)
    {
        return new T(name, id);
    }
    // Lets the new record read the rest of its line.
    virtual void readItem(T& item, ReaderContext& ctx) { item.readEntry(ctx); }
    // For each record in array order: "<name>" "<id>", its extra output, a line break.
    virtual void write(TextStream& out) const
    {
        for (T* item : this->items())
        {
            out << '"' << escapeQuotes(item->name) << "\" \"" << escapeQuotes(item->id.value_or(std::string()))
                << '"';
            item->writeExtra(out);
            out << '\n';
        }
    }

    // One record line: the keyword is the name, the next token the id. A
    // missing id (or "{") is reported as " no Id supplied for %s\n" and the
    // line (with any block it opens) is skipped.
    int readEntry(ReaderContext& ctx) override
    {
        const std::string name = ctx.keyword();
        if (ctx.atLineEnd() || ctx.token(ctx.cursor()) == "{")
        {
            reportError(ctx, " no Id supplied for %s\n", name.c_str());
            ctx.skipBlock();
            return 1;
        }
        const std::string id = ctx.nextText();
        T* item = newItem(name, id);
        this->add(item);
        readItem(*item, ctx);
        return 1;
    }

    // The end of the block builds the array.
    int endBlock(ReaderContext&) override
    {
        this->build();
        return 1;
    }

    // Deletes every record (also those not yet built) and empties the vector.
    void deleteAll()
    {
        for (T* item : this->items())
            delete item;
        for (T* item : static_cast<Mslist<T*>&>(*this))
            delete item;
        VectorBuild<T*>::clear();
        current = 0;
    }

    // Index of the first of the first n records (all when n < 0) whose key
    // equals text exactly; -1 when there is none.
    int findIndex(std::string_view text, int n = -1) const
    {
        const size_t limit = n < 0 ? this->count() : std::min(static_cast<size_t>(n), this->count());
        for (size_t i = 0; i < limit; ++i)
        {
            if ((*this)[i]->key() == text)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The selected record's index (kept by the owner).
    int current = 0;
};
