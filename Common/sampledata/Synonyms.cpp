/*
 * Files the names of a list in a hash table under one shared entry, owned by entries_, so that two
 * names are synonyms when their lookups give the same pointer.
 */
#include "sampledata/Synonyms.h"

Synonyms::Entry* Synonyms::makeEntry()
{
    entries_.push_back(std::make_unique<Entry>());
    return entries_.back().get();
}

void Synonyms::addList(std::string_view csv)
{
    Entry* entry = nullptr;
    while (true) {
        const size_t cut = csv.find(',');
        const std::string_view name = csv.substr(0, cut);
        if (!name.empty()) {
            // Made at the first real name, so a list such as ",," leaves no entry behind.
            if (entry == nullptr)
                entry = makeEntry();
            entry->names.emplace_back(name);
            table_.insert(name, entry);
        }
        if (cut == std::string_view::npos)
            break;
        csv.remove_prefix(cut + 1);
    }
}

const Synonyms::Entry* Synonyms::find(std::string_view name) const
{
    Entry* const* found = table_.find(name);
    return found != nullptr ? *found : nullptr;
}

bool Synonyms::areSynonyms(std::string_view a, std::string_view b) const
{
    const Entry* ea = find(a);
    // Two unknown names both give null, and the null check keeps them from counting as synonyms.
    return ea != nullptr && ea == find(b);
}

const Synonyms& Synonyms::global()
{
    // Built once on first use and never deleted, so references to it hold until the process ends.
    static const Synonyms* table = [] {
        auto* t = new Synonyms();
        t->addList("KickExt,KickOut,Kick-Out,Kick_Out");
        t->addList("Kick-In,Kick_In,Kick-L,Kick-R");
        t->addList("MonoRoom,CompRoom,AmbMono,AmbienceMono,AmbBrauner");
        t->addList("OH,Oh,Kit-L");
        t->addList("KickAlt,KickAlt-L,KickAlt-R,Kick-In2,Kick-In2-L,Kick-In2-R,KickR-Audix,KickL-Audix");
        t->addList("KickSub,KickSub-L,KickSub-R,KickR-Sub,KickL-Sub,Kick-Sub");
        return t;
    }();
    return *table;
}
