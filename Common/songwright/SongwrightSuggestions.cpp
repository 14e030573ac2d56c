// The loader thread's work: the candidate search for the source groove and
// the assignment of the candidates to the seven part kinds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "foundation/Log.h"
#include "midi/LoopContainer.h"
#include "midi/MidiLoop.h"
#include "songwright/SongwrightDatabase.h"
#include "songwright/SongwrightModel.h"

namespace {

// Header names whose grooves never serve as song parts.
constexpr const char* kExcludedHeaderNames[] = {
    "INTRO COUNT INS",
    "SNARE ROLLS 4/4",
    "SNARE ROLLS 6/8",
    "CRESCENDOS / DIMINUENDOS 4/4",
    "CRESCENDOS / DIMINUENDOS 6/8",
};
// A rhythm match worse than this ends the expansion; a mode-0 pick within
// this many beats per minute of the reference is preferred.
constexpr float kExpansionScoreLimit = 20.0f;
// Exclusive at both ends: for a reference of 120, tempos from 101 to 139 count as near.
constexpr int kTempoWindow = 20;
constexpr int kRelaxationPasses = 4;

// Empty or non-numeric text gives 0.
int toInt(const std::string& text)
{
    return std::atoi(text.c_str());
}

// An empty tagId counts as not carried, so an unset id cannot match a tag whose own id is empty
// too.
bool carriesTag(const MidiEntityDetails& details, const std::string& tagId)
{
    if (tagId.empty())
        return false;
    for (const TagGroupInfo& group : details.tagGroups)
        for (const TagInfo& tag : group.tags)
            if (tag.id == tagId)
                return true;
    return false;
}

// Appends the rows whose entityId is not in result yet and keeps their order. Since result grows
// during the loop, a row repeated within rows is dropped as well. The first copy of a groove wins,
// so rows from earlier search stages stay ahead of later ones.
void addUnique(std::vector<MidiEntityInfo>& result, std::vector<MidiEntityInfo> rows)
{
    for (MidiEntityInfo& row : rows) {
        const bool known = std::any_of(result.begin(), result.end(),
                                       [&](const MidiEntityInfo& r) { return r.entityId == row.entityId; });
        if (!known)
            result.push_back(std::move(row));
    }
}

// The row's folder and file as browser path parts.
StringList partsOfRow(const MidiEntityInfo& row)
{
    // Path and file name are joined without a separator, so row.path must already end in a slash
    // for the file name to become a part of its own.
    return StringList(row.path + row.fileName, '/');
}

}  // namespace

// Collects grooves for one mode (0 beats, 1 fills, otherwise endings) in stages: grooves similar
// to a reference, then expansion by rhythm through further headers, then full-text searches with
// fewer conditions. A later stage runs only while wanted() holds, so closer finds come first. An
// abort returns whatever was collected, so callers must check aborted() themselves. The result is
// not cut to limit. It can also change the type of source, which loadSuggestions reads later.
std::vector<MidiEntityInfo> SongwrightModel::findCandidates(SongwrightDatabase& db, LoopContainer& source,
                                                            const MidiLoop* sourcePlaying, int mode, int limit,
                                                            const LoadContext& context)
{
    std::vector<MidiEntityInfo> result;
    const SongwrightTagIds& tags = db.tagIds();
    const std::string& typeTag = mode == 0 ? tags.beat : mode == 1 ? tags.fill : tags.ending;
    // Fills stop at the first stage that yields anything, even a single row; the other modes go on
    // until limit rows are there.
    auto wanted = [&]() {
        return mode == 1 ? result.empty() : static_cast<int>(result.size()) < limit;
    };
    // Called only inside loops that have just tested wanted(), so for modes 0 and 2 the number is
    // at least 1: a limit of 20 with 15 rows found asks for 5 more.
    auto stillWanted = [&]() { return mode == 1 ? limit : limit - static_cast<int>(result.size()); };

    // The source's own row.
    const StringList& parts = source.browserPathParts;
    std::string fileName;
    std::string folder;
    // The parts "A", "B", "x.mid" become the folder "A/B/" and the file name "x.mid"; the trailing
    // slash matches the form partsOfRow expects of row.path.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 == parts.size())
            fileName = parts[i];
        else
            folder += parts[i] + "/";
    }
    // Stays empty when the source has no path or no row in the database; several choices below
    // depend on that.
    const std::string sourceId = parts.size() > 0 ? db.findEntityIdByFile(folder, fileName) : std::string();

    // The rhythm filter, kept for the whole search.
    GrooveQuery q;
    for (const MidiLibraryInfo& library : db.libraries())
        if (library.version.empty() || library.noVersion)
            q.excludedLibraryIds.push_back(library.id);
    // Names without a header id are skipped, so that no empty id enters the list. The expansion
    // below also stops at a header on this list.
    for (const char* name : kExcludedHeaderNames) {
        const std::string id = db.findHeaderIdByName(name);
        if (!id.empty())
            q.excludedHeaderIds.push_back(id);
    }
    q.tempo = std::to_string(context.hostTempo);

    const std::vector<RhythmMatch> matches =
        db.searchByRhythm(sourcePlaying, context.vendor, &source, q);

    // The reference groove.
    std::string reference;
    // Without matches only the source's own row can serve. A source with a row is its own
    // reference if it is among the matches at distance 0, otherwise the first match takes over.
    if (matches.empty()) {
        reference = sourceId;
    } else if (!sourceId.empty()) {
        const bool ownZero = std::any_of(matches.begin(), matches.end(), [&](const RhythmMatch& m) {
            return m.distance == 0.0f && m.entityId == sourceId;
        });
        reference = ownZero ? sourceId : matches.front().entityId;
    } else {
        reference = matches.front().entityId;
        // For a source without a row, matches tied with the first one are told apart by the beat
        // tag. With distances 0.5, 0.5, 0.9 the loop ends before the third, which relies on the
        // matches being ordered by distance.
        for (size_t i = 1; i < matches.size() && matches[i].distance == matches.front().distance; ++i) {
            if (db.hasBeatTag(matches[i].entityId)) {
                reference = matches[i].entityId;
                break;
            }
        }
    }
    if (reference.empty() || aborted())
        return result;

    addUnique(result, db.similarGrooves(reference, mode, mode == 0 ? 0 : limit));
    if (!wanted())
        return result;

    const MidiEntityDetails details = db.entityDetails(reference);
    // A source without a row gets its type from the reference's folder. The write goes to the
    // caller's container, and loadSuggestions uses that type to choose a list when no list holds
    // the source.
    if (sourceId.empty())
        source.setTypeFromName(details.info.path);
    const std::string genre = details.info.genreId;
    const std::string timeSig = details.info.timeSigId;
    const int tempo = toInt(details.info.tempo);
    const bool unversioned = details.info.noLibraryVersion;
    // Straight wins if both tags are present, and a groove without the straight tag is searched as
    // swing. Shuffle is a separate condition on top of this.
    const bool straight = carriesTag(details, tags.straight);
    const bool shuffle = carriesTag(details, tags.shuffle);
    const std::string& feel = straight ? tags.straight : tags.swing;

    if (!genre.empty() && !unversioned)
        q.genreIds = {genre};
    // Beats and fills must lie within 30 percent of the reference tempo, cut to whole numbers: 95
    // gives 66 to 123. Endings are narrowed by header instead, and without any ending header the
    // search ends here, before expansion and relaxation.
    if (mode == 0 || mode == 1) {
        q.minTempo = std::to_string(static_cast<int>(tempo * 0.7));
        q.maxTempo = std::to_string(static_cast<int>(tempo * 1.3));
    } else {
        q.headerIds = db.endingHeaderIds();
        if (q.headerIds.empty())
            return result;
    }
    // The tag is demanded for a shuffle reference and ruled out for all others.
    if (!tags.shuffle.empty())
        (shuffle ? q.tagIds : q.excludedTagIds).push_back(tags.shuffle);
    if (!timeSig.empty())
        q.timeSigIds = {timeSig};
    q.timeSigId = timeSig;
    if (!feel.empty())
        q.tagIds.push_back(feel);
    q.tempo = std::to_string(context.hostTempo);

    // Expansion by rhythm: grooves of further headers that play like the
    // reference.
    std::string header = details.info.headerId;
    // Owned here. If the file cannot be loaded, found stays empty below and the expansion ends in
    // its first round.
    std::unique_ptr<MidiLoop> referenceLoop(services.loadGrooveFile(services.fullPathOfRow(details.info), nullptr));
    // Each round excludes the header of the previous pick, so the next search must turn to another
    // one. A reference in header A excludes A; if the best match is then in B, grooves similar to
    // it are added and the next round excludes B as well. The growing list in q is what makes the
    // loop end.
    while (wanted() && !aborted()) {
        if (std::find(q.excludedHeaderIds.begin(), q.excludedHeaderIds.end(), header) != q.excludedHeaderIds.end())
            break;   // this header was searched already: nothing new can come
        q.excludedHeaderIds.push_back(header);
        const std::vector<RhythmMatch> found =
            referenceLoop ? db.searchByRhythm(referenceLoop.get(), context.vendor,
                                              sourceId.empty() ? nullptr : &source, q)
                          : std::vector<RhythmMatch>();
        // The first match is taken as the nearest, so if it is beyond the limit the rest are too.
        // A distance of exactly 20 still passes.
        if (found.empty() || found.front().distance > kExpansionScoreLimit)
            break;
        std::string pick = found.front().entityId;
        MidiEntityDetails pickDetails;
        bool pickRead = false;
        // Beats prefer the nearest match that also has a close tempo. With a reference of 120 and
        // matches at 90 (distance 3) and 125 (distance 7), the second is picked; if none is close
        // in tempo, the first match stays the pick.
        if (mode == 0) {
            for (const RhythmMatch& m : found) {
                if (m.distance > kExpansionScoreLimit)
                    continue;
                MidiEntityDetails d = db.entityDetails(m.entityId);
                const int t = toInt(d.info.tempo);
                if (t > tempo - kTempoWindow && t < tempo + kTempoWindow) {
                    pick = m.entityId;
                    pickDetails = std::move(d);
                    pickRead = true;
                    break;
                }
            }
        }
        // The tempo check may have read the details of the pick already; this spares a second
        // query.
        if (!pickRead)
            pickDetails = db.entityDetails(pick);
        header = pickDetails.info.headerId;
        addUnique(result, db.similarGrooves(pick, mode, stillWanted()));
    }
    referenceLoop.reset();

    // Relaxation: the full-text search with fewer conditions each pass.
    for (int pass = 0; pass < kRelaxationPasses && wanted() && !aborted(); ++pass) {
        // Built anew in each pass, so the excluded libraries and headers and the tempo band
        // collected in q do not apply here. The tempo is the reference's own, not the host's.
        GrooveQuery r;
        if (!typeTag.empty())
            r.tagIds.push_back(typeTag);
        r.tempo = details.info.tempo;
        r.timeSigId = timeSig;
        if (!timeSig.empty())
            r.timeSigIds = {timeSig};
        if (!feel.empty())
            r.tagIds.push_back(feel);
        if (!tags.shuffle.empty())
            (shuffle ? r.tagIds : r.excludedTagIds).push_back(tags.shuffle);
        // Endings keep the genre for passes 0 to 2 and drop it in the last one. Beats and fills
        // keep it throughout, unless the reference's library has no version.
        const bool withGenre = mode == 2 ? pass <= 2 : !unversioned;
        if (!genre.empty() && withGenre)
            r.genreIds = {genre};
        for (const TagGroupInfo& group : details.tagGroups) {
            const bool typeGroup = group.name.find("Type") != std::string::npos;
            const bool styleGroup = group.name.find("Play Style") != std::string::npos;
            for (const TagInfo& tag : group.tags) {
                const bool hits = tag.id == tags.softHits || tag.id == tags.mediumHits || tag.id == tags.hardHits;
                // Pass 0 demands the play style tags and the soft, medium or hard hits tags, pass
                // 1 only the hits, later passes neither. The test for an empty id keeps a tag
                // without id from matching an unset hits id, and the search in r.tagIds avoids
                // listing a tag twice, such as a feel tag added above.
                if ((pass <= 1 && typeGroup && hits && !tag.id.empty()) || (pass == 0 && styleGroup))
                    if (std::find(r.tagIds.begin(), r.tagIds.end(), tag.id) == r.tagIds.end())
                        r.tagIds.push_back(tag.id);
            }
        }
        addUnique(result, db.fullTextRows(r, stillWanted()));
    }
    return result;
}

// Builds all lists in the local out and hands them over in one step at the end, so a reader never
// gets half a result. Order matters: the wait comes before any use of db, and the old lists are
// cleared before the search. Any return after the clearing leaves the lists without new content.
void SongwrightModel::loadSuggestions(SongwrightDatabase* db, LoopContainer* source, const MidiLoop* sourcePlaying,
                                      const LoadContext& context)
{
    // The abort flag is looked at before each sleep, so a cancelled load leaves after roughly 10
    // ms. The published lists are still untouched at this point.
    while (services.isDatabaseReopening()) {
        if (aborted())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    clearPublishedLists();
    // Both indices refer to the lists just cleared, so they must not outlive them.
    previewedKind.store(-1, std::memory_order_release);
    previewedEntry.store(-1, std::memory_order_release);
    if (db == nullptr || source == nullptr || aborted())
        return;

    SuggestionLists out;
    // The three vectors of a kind are parallel: entry i of each describes the same groove. Every
    // later change must touch all three.
    auto add = [&](int kind, const MidiEntityInfo& row, const std::string& fullPath, std::string label) {
        out.pathParts[kind].push_back(partsOfRow(row));
        out.fullPaths[kind].push_back(fullPath);
        out.labels[kind].push_back(std::move(label));
    };
    auto numbered = [](const char* format, int n) {
        char text[32];
        std::snprintf(text, sizeof text, format, n);
        return std::string(text);
    };

    // Progress reaches 1.0 before the lists are published, so it does not tell a reader that they
    // are ready.
    progress.store(0.1f, std::memory_order_release);
    std::vector<MidiEntityInfo> candidates = findCandidates(*db, *source, sourcePlaying, 0, kPoolLimit, context);

    // The pool, least intense first (stable).
    std::vector<MidiEntityInfo> pool;
    // Insertion before the first row of higher intensity keeps equal rows in search order: 3, 1,
    // 3, 2 becomes 1, 2, 3, 3 with the earlier 3 first. Rows without an intensity count as 0 and
    // go to the front. The value is read before c is moved away.
    for (MidiEntityInfo& c : candidates) {
        const int intensity = std::atoi(c.intensity.c_str());
        auto at = std::find_if(pool.begin(), pool.end(), [&](const MidiEntityInfo& p) {
            return std::atoi(p.intensity.c_str()) > intensity;
        });
        pool.insert(at, std::move(c));
    }
    progress.store(0.4f, std::memory_order_release);

    constexpr int kMainKinds = 5;
    std::array<std::vector<MidiEntityInfo>, kMainKinds> picked;
    if (!aborted()) {
        // Indexed by kind, so the order must follow the first five part kinds.
        static constexpr const char* kKeywords[kMainKinds] = {"INTRO", "VERSE", "PRE_CHORUS", "CHORUS", "BRIDGE"};
        for (int kind = 0; kind < kMainKinds; ++kind) {
            // A matching row leaves the pool, so it can serve one kind only and earlier kinds have
            // first choice. The iterator advances only without a match, because erase already
            // returns the next row.
            for (auto it = pool.begin(); it != pool.end() && static_cast<int>(picked[kind].size()) < kMaxPerKind;) {
                const std::string& folder = it->path;
                bool match = folder.find(kKeywords[kind]) != std::string::npos;
                if (kind == kBridge)
                    match = match || folder.find("BREAK") != std::string::npos;
                // "PRE_CHORUS" contains "CHORUS": without this, pre-chorus grooves left over once
                // that kind is full would be taken for the chorus.
                if (kind != kPreChorus && folder.find("PRE_CHORUS") != std::string::npos)
                    match = false;
                if (match) {
                    picked[kind].push_back(std::move(*it));
                    it = pool.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    if (!aborted()) {
        // Kinds that folder names did not fill draw on the rest of the pool in order. Intro, verse
        // and pre-chorus take the least intense rows, the chorus starts from the top, and the
        // bridge gets the least intense of what remains.
        for (int kind = 0; kind < kMainKinds && !pool.empty(); ++kind) {
            if (kind == kChorus) {
                // The most intense, then every second one going down.
                int i = static_cast<int>(pool.size()) - 1;
                // With intensities 1 to 5 and enough room this takes 5, 3 and 1 and leaves 2 and 4
                // for the bridge. Erasing at i does not move the rows below it, so i - 2 still
                // names the intended row.
                while (static_cast<int>(picked[kind].size()) < kMaxPerKind && i >= 0 && !pool.empty()) {
                    picked[kind].push_back(std::move(pool[static_cast<size_t>(i)]));
                    pool.erase(pool.begin() + i);
                    i -= 2;
                }
            } else {
                while (static_cast<int>(picked[kind].size()) < kMaxPerKind && !pool.empty()) {
                    picked[kind].push_back(std::move(pool.front()));
                    pool.erase(pool.begin());
                }
            }
        }
    }
    for (int kind = 0; kind < kMainKinds; ++kind) {
        for (size_t k = 0; k < picked[kind].size(); ++k) {
            const std::string path = services.fullPathOfRow(picked[kind][k]);
            if (services.isFileReadable(path))
                add(kind, picked[kind][k], path, kindWord(kind) + std::to_string(k + 1));
        }
    }

    if (!aborted()) {
        std::vector<MidiEntityInfo> endings = findCandidates(*db, *source, sourcePlaying, 2, kEndingLimit, context);
        // Appended last when the search did not find it, so there is an ending to offer even after
        // an empty search, provided it has an id and a readable file.
        const MidiEntityInfo fallback = db->fallbackEnding();
        const bool present = std::any_of(endings.begin(), endings.end(), [&](const MidiEntityInfo& e) {
            return e.entityId == fallback.entityId;
        });
        if (!fallback.entityId.empty() && !present)
            endings.push_back(fallback);
        progress.store(0.6f, std::memory_order_release);
        for (size_t k = 0; k < endings.size(); ++k) {
            const std::string path = services.fullPathOfRow(endings[k]);
            if (services.isFileReadable(path))
                add(kEnding, endings[k], path, numbered("Ending %i", static_cast<int>(k + 1)));
        }
    }
    if (!aborted()) {
        const std::vector<MidiEntityInfo> fills = findCandidates(*db, *source, sourcePlaying, 1, kPoolLimit, context);
        progress.store(1.0f, std::memory_order_release);
        for (size_t k = 0; k < fills.size(); ++k) {
            const std::string path = services.fullPathOfRow(fills[k]);
            if (services.isFileReadable(path))
                add(kFill, fills[k], path, numbered("Fill %i", static_cast<int>(k + 1)));
        }
    }
    // An abort anywhere above ends here; the partly filled out is dropped.
    if (aborted())
        return;

    // The source groove heads the list that holds it, else the list of its
    // part type.
    bool placed = false;
    for (int kind = 0; kind < kKindCount && !placed; ++kind) {
        for (size_t i = 0; i < out.pathParts[kind].size(); ++i) {
            if (out.pathParts[kind][i] == source->browserPathParts) {
                // Label and path are changed before the swaps so that they move along with the
                // entry. An empty full path goes with the source entry, here as in the insertion
                // below. Swapping instead of inserting turns A, B, source into source, B, A.
                out.labels[kind][i] = kSourceLabel;
                out.fullPaths[kind][i].clear();
                std::swap(out.pathParts[kind][i], out.pathParts[kind][0]);
                std::swap(out.fullPaths[kind][i], out.fullPaths[kind][0]);
                std::swap(out.labels[kind][i], out.labels[kind][0]);
                if (context.withPanel)
                    source->type = blockTypeOfKind(kind);
                placed = true;
                break;
            }
        }
    }
    if (!placed) {
        // Without a panel the source goes straight to the intro list. With one, the first kind
        // whose block type equals the source's type is taken; if there is none, the source becomes
        // a verse.
        int chosen = context.withPanel ? -1 : kIntro;
        for (int kind = 0; kind < kKindCount && chosen < 0; ++kind)
            if (blockTypeOfKind(kind) == source->type)
                chosen = kind;
        if (chosen < 0) {
            chosen = kVerse;
            source->type = blockTypeOfKind(kVerse);
        }
        out.pathParts[chosen].insert(out.pathParts[chosen].begin(), source->browserPathParts);
        out.fullPaths[chosen].insert(out.fullPaths[chosen].begin(), std::string());
        out.labels[chosen].insert(out.labels[chosen].begin(), kSourceLabel);
    }
    // Copied only now, because both branches above can still change the type.
    out.sourceType = source->type;
    // Numbers the main kinds by final place, which closes gaps left by unreadable files and
    // follows the moves above. The source keeps its label but uses up a number, so the entry after
    // it is number 2.
    for (int kind = 0; kind < kMainKinds; ++kind)
        for (size_t i = 0; i < out.labels[kind].size(); ++i)
            if (out.labels[kind][i] != kSourceLabel)
                out.labels[kind][i] = kindWord(kind) + std::to_string(i + 1);

    if (!aborted())
        publish(std::move(out));
}
