// Favourite groups in their text form.
#include "gui/widgets/tree/FavoriteGroup.h"

#include "foundation/BufferedFile.h"
#include "foundation/GrooveNames.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"

// Keeps favourites as a tree of groups and converts it to and from text. Reading calls handleEntry
// per keyword, which adds an entry or opens a nested group that reads its own block; write walks
// the same tree back. addEntry and addGroup take ownership and set the upward pointers, which
// getNamePath needs to climb to the top.
FavoriteEntry::FavoriteEntry(std::string p) : path(std::move(p))
{
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
    name = grooveDisplayName(file, -1, false);
}

StringList FavoriteEntry::getNamePath() const
{
    StringList list;
    // The walk goes from the inner group outwards, so inserting in front puts the top group first.
    // An entry "Fill/1" in Rock inside Mine gives Mine, Rock, Fill, 1.
    for (const IBrowserFavoriteGroup* g = group; g; g = g->parent)
        list.insertFront(g->name);
    StringList parts(name, '/');
    for (const std::string& part : parts)
        list.insertBack(part);
    return list;
}

IBrowserFavoriteGroup::IBrowserFavoriteGroup(std::string name) : name(std::move(name)) {}

IBrowserFavoriteGroup::~IBrowserFavoriteGroup() = default;

FavoriteEntry* IBrowserFavoriteGroup::findEntry(const std::string& p) const
{
    for (const auto& e : entries)
        if (e->path == p)
            return e.get();
    return nullptr;
}

void IBrowserFavoriteGroup::addEntry(std::unique_ptr<FavoriteEntry> entry)
{
    entry->group = this;
    entries.push_back(std::move(entry));
}

void IBrowserFavoriteGroup::addGroup(std::unique_ptr<IBrowserFavoriteGroup> group)
{
    group->parent = this;
    subgroups.push_back(std::move(group));
}

std::vector<FavoriteEntry*> IBrowserFavoriteGroup::shownEntries() const
{
    std::vector<FavoriteEntry*> shown;
    for (const auto& e : entries)
        if (!e->missing)
            shown.push_back(e.get());
    return shown;
}

int IBrowserFavoriteGroup::handleEntry(ReaderContext& ctx)
{
    const std::string& keyword = ctx.keyword();
    if (keyword == "Path") {
        const std::string p = ctx.atLineEnd() ? std::string() : ctx.nextText();
        const std::string shownName = ctx.atLineEnd() ? std::string() : ctx.nextText();
        auto entry = std::make_unique<FavoriteEntry>(p);
        // A stored name replaces the one decoded from the path; without it the decoded name stays.
        if (!shownName.empty())
            entry->name = shownName;
        // Opened just to learn whether it can be read, then closed at once.
        if (BufferedFile* file = p.empty() ? nullptr : fileOpen(p.c_str(), "rb"))
            fileClose(file);
        else
            entry->missing = true;   // kept: the file may come back with its drive
        addEntry(std::move(entry));
    } else if (keyword == "Group") {
        const std::string groupName = ctx.atLineEnd() ? std::string() : ctx.nextText();
        auto group = std::make_unique<IBrowserFavoriteGroup>(groupName);
        IBrowserFavoriteGroup* made = group.get();
        // Moving the unique_ptr leaves the group at its address, so made stays valid, and its
        // parent is set before the block is read.
        addGroup(std::move(group));
        if (ctx.opensBlock())
            made->readBlock(ctx);
    }
    return 1;
}

void IBrowserFavoriteGroup::write(std::ostream& out) const
{
    for (const auto& g : subgroups) {
        out << "Group \"" << escapeQuotes(g->name) << "\" {\n";
        g->write(out);
        out << "}\n";
    }
    // Entries without a path are left out of the text.
    for (const auto& e : entries)
        if (!e->path.empty())
            out << "Path \"" << escapeQuotes(e->path) << "\" \"" << escapeQuotes(e->name) << "\"\n";
}
