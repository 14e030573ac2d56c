/*
 * Fills a kit piece from its text and answers the note, name and articulation lookups over it.
 * Notes and controllers share one number space in notes_, a controller being stored as 128 plus
 * its number. Reading adds notes through addNote, which also settles the main key, and a nested
 * block becomes a child piece that reads itself the same way. The header's loop templates rest on
 * hitsOf, filterKeeps, containsNote and collectNotes here.
 */
#include "kit/PieceParser.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A "group" block: one articulation a line, its name and its level.
class ArticulationGroupReader : public ConfigFileReader
{
public:
    explicit ArticulationGroupReader(ArticulationGroup& group) : group_(group) {}

    int readEntry(ReaderContext& ctx) override
    {
        Articulation articulation;
        articulation.name = ctx.keyword();
        // Levels are compared by their distance: a bounded number keeps it an int.
        articulation.level = ctx.atLineEnd() ? -1 : ctx.nextIntWithin(-1, 65535, "articulation level");
        group_.articulations.push_back(std::move(articulation));
        ctx.skipBlock();
        return 1;
    }

private:
    // Filled in place, so the group must outlive the reader.
    ArticulationGroup& group_;
};

}  // namespace

PieceParser::PieceParser() = default;

PieceParser::PieceParser(std::string name) : name_(std::move(name))
{
}

PieceParser::~PieceParser() = default;

int PieceParser::readEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "note")
    {
        while (!ctx.atLineEnd())
        {
            const std::string& token = ctx.nextText();
            // At most three digits reach atoi, so it cannot overflow; a sign or any other
            // character makes the token -1, which is reported while the rest of the line is still
            // read. "132" is accepted as controller 4, "256" is refused.
            const bool digits = !token.empty() && token.size() <= 3
                                && token.find_first_not_of("0123456789") == std::string::npos;
            const int note = digits ? std::atoi(token.c_str()) : -1;
            if (note < 0 || note >= 2 * kControllerBase)
                reportError(ctx, " note '%s' out of range\n", token.c_str());
            else
                addNote(note);
        }
    }
    else if (key == "prio")
        prio_ = ctx.nextInt();
    else if (key == "mainkey")
        mainKey_ = ctx.nextIntWithin(-1, 127);
    else if (key == "name")
    {
        std::string name = ctx.nextText();
        if (ctx.opensBlock())
        {
            // The child reads its block through its own readEntry, so pieces nest to any depth,
            // and a plain "name" line inside the block renames the child, not this piece.
            auto piece = std::make_unique<PieceParser>(std::move(name));
            piece->readBlock(ctx);
            children_.push_back(std::move(piece));
        }
        else
            name_ = std::move(name);
    }
    else if (key == "group")
    {
        ArticulationGroup group;
        group.name = ctx.nextText();
        if (ctx.opensBlock())
        {
            ArticulationGroupReader reader(group);
            reader.readBlock(ctx);
        }
        // A group without a block is kept with no articulations and still takes up a group index.
        groups_.push_back(std::move(group));
    }
    else
    {
        reportError(ctx, " unknown kit piece entry '%s'\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

void PieceParser::addNote(int note)
{
    // Only an unset main key is taken from a note: a "mainkey" read earlier stays, one read later
    // replaces it.
    if (mainKey_ < 0)
        mainKey_ = note;
    notes_.push_back(note);
}

void PieceParser::addNotesOf(const PieceParser* other)
{
    if (other == nullptr || other == this)
        return;
    // The notes are gathered before any is added: when other is an ancestor, its notes include
    // this piece's list, which addNote may reallocate.
    std::vector<int> notes;
    other->collectNotes(notes);
    for (const int note : notes)
        addNote(note);
}

// The main key stays as it is, even when its note is the one removed.
void PieceParser::removeNote(int note)
{
    const auto it = std::find(notes_.begin(), notes_.end(), note);
    if (it != notes_.end())
        notes_.erase(it);
}

bool PieceParser::isEmpty() const
{
    if (!notes_.empty())
        return false;
    return std::all_of(children_.begin(), children_.end(), [](const auto& piece) { return piece->isEmpty(); });
}

void PieceParser::clear()
{
    // Name, priority and articulation groups survive.
    notes_.clear();
    children_.clear();
    mainKey_ = -1;
}

bool PieceParser::containsNote(int note, bool ownOnly) const
{
    if (std::find(notes_.begin(), notes_.end(), note) != notes_.end())
        return true;
    if (ownOnly)
        return false;
    return std::any_of(children_.begin(), children_.end(),
                       [note](const auto& piece) { return piece->containsNote(note, false); });
}

const PieceParser* PieceParser::findByName(std::string_view text) const
{
    if (name_ == text)
        return this;
    for (const auto& piece : children_)
    {
        if (const PieceParser* found = piece->findByName(text))
            return found;
    }
    return nullptr;
}

int PieceParser::groupIndexOf(std::string_view articulation) const
{
    for (size_t g = 0; g < groups_.size(); ++g)
    {
        for (const Articulation& entry : groups_[g].articulations)
        {
            if (entry.name == articulation)
                return static_cast<int>(g);
        }
    }
    return -1;
}

// An entry without a level is passed over and the search goes on, so the level may come from a
// later group than the one groupIndexOf returns.
int PieceParser::levelOf(std::string_view articulation) const
{
    for (const ArticulationGroup& group : groups_)
    {
        for (const Articulation& entry : group.articulations)
        {
            if (entry.name == articulation && entry.level >= 0)
                return entry.level;
        }
    }
    return -1;
}

std::string PieceParser::articulationAtLevel(int group, int level) const
{
    if (group < 0 || static_cast<size_t>(group) >= groups_.size())
        return {};
    const Articulation* nearest = nullptr;
    for (const Articulation& entry : groups_[static_cast<size_t>(group)].articulations)
    {
        // The strict comparison keeps the first of equals: with levels 0 and 40, asking for 20
        // gives the articulation at 0. Entries without a level compete as -1.
        if (nearest == nullptr || std::abs(entry.level - level) < std::abs(nearest->level - level))
            nearest = &entry;
    }
    return nearest ? nearest->name : std::string();
}

int PieceParser::hitsOf(int note, int status, int velocity, int minVelocity) const
{
    // A note-on with velocity 0 is a note-off in MIDI, so it is refused even under a negative
    // minimum. With a minimum of 10, velocity 11 is the first to count.
    if (status < 0x90 || status > 0x9F || velocity <= minVelocity || velocity <= 0)
        return 0;
    return static_cast<int>(std::count(notes_.begin(), notes_.end(), note));
}

bool PieceParser::filterKeeps(int status, int data1, int channel) const
{
    // Tested before the channel, because the low four bits of a system status are not a channel.
    if (status >= 0xF0)
        return true;
    if (channel >= 0 && (status & 0x0F) != channel)
        return false;
    const int kind = status & 0xF0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0)
        return containsNote(data1, false);
    if (kind == 0xB0)
        return containsNote(kControllerBase + data1, false) || (name_ == "Hi-Hat" && data1 == kHiHatPedalController);
    // Program changes, channel pressure and pitch bend end here and are dropped.
    return false;
}

void PieceParser::collectNotes(std::vector<int>& out) const
{
    out.insert(out.end(), notes_.begin(), notes_.end());
    for (const auto& piece : children_)
        piece->collectNotes(out);
}
