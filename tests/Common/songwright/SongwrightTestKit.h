// Stand-ins for the Songwright's surroundings: a groove database over fixture
// rows with scripted rhythm-search results, and the editor's services.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "songwright/SongwrightDatabase.h"
#include "songwright/SongwrightModel.h"

namespace swtest {

// What every connection the fake hands out shares: the rows, the scripts and
// the record of what was asked. The loader's calls lock it; the test reads
// it after the loader was joined.
struct FakeGrooves
{
    // Not recursive: a method that holds it must not call another one that locks it.
    std::mutex lock;
    std::vector<MidiEntityInfo> rows;
    std::map<std::string, std::vector<std::string>> tagsOf;   // groove id -> tag ids
    std::map<std::string, std::string> headerIdsByName;
    std::vector<MidiLibraryInfo> libraries;
    std::vector<std::string> endingHeaders {"90"};
    // Rhythm searches answer these in turn, then nothing.
    std::deque<std::vector<RhythmMatch>> rhythmAnswers;
    // (groove id, mode) -> ids of its similar grooves.
    std::map<std::pair<std::string, int>, std::vector<std::string>> similar;
    // Full-text searches answer these in turn (as ids), then nothing.
    std::deque<std::vector<std::string>> fullTextAnswers;
    // Stays a default-constructed row unless a test fills it in.
    MidiEntityInfo fallback;
    SongwrightTagIds tags {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

    // Grows in step with rhythmWithBlock, so the same index in both describes one search. Searches
    // that find nothing are recorded too.
    std::vector<GrooveQuery> rhythmQueries;
    std::vector<bool> rhythmWithBlock;
    // Paired by index with fullTextLimits in the same way.
    std::vector<GrooveQuery> fullTextQueries;
    std::vector<int> fullTextLimits;
    std::vector<std::pair<std::string, int>> similarAsked;   // (id, limit)
    // Called at the start of every rhythm search (the loader's first stage).
    std::function<void()> onRhythmSearch;

    // The reference points into the rows vector, so adjust the row before the next add, which may
    // reallocate and leave it dangling. It takes no lock, so rows belong in place before the
    // loader runs.
    MidiEntityInfo& add(const std::string& id, const std::string& folder, const std::string& file, int intensity,
                        int tempo = 120)
    {
        MidiEntityInfo row;
        row.entityId = id;
        row.path = folder;
        row.fileName = file;
        row.intensity = std::to_string(intensity);
        row.tempo = std::to_string(tempo);
        // Groove "7" gets header "h7", which keeps header ids apart from groove ids and from the
        // default ending header "90" until a test changes them.
        row.headerId = "h" + id;
        row.timeSigId = "3";
        row.genreId = "11";
        row.libraryVersion = "1.0";
        rows.push_back(row);
        return rows.back();
    }
    // Takes no lock because the database methods call it while holding one, and locking again
    // would deadlock. An unknown id gives a default row, not an error.
    MidiEntityInfo row(const std::string& id)
    {
        for (const MidiEntityInfo& r : rows)
            if (r.entityId == id)
                return r;
        return {};
    }
};

// Keeps no data of its own: each connection refers to the same FakeGrooves, so scripted answers
// used up through one are gone for the others, and the FakeGrooves must outlive them all.
class FakeDatabase : public SongwrightDatabase
{
public:
    explicit FakeDatabase(FakeGrooves& g) : g(g) {}

    std::string findEntityIdByFile(const std::string& folder, const std::string& file) override
    {
        std::lock_guard<std::mutex> guard(g.lock);
        // Folder and file must match exactly, including any trailing slash in the folder; the
        // first matching row wins.
        for (const MidiEntityInfo& r : g.rows)
            if (r.path == folder && r.fileName == file)
                return r.entityId;
        return {};
    }
    std::string findHeaderIdByName(const std::string& name) override
    {
        std::lock_guard<std::mutex> guard(g.lock);
        // Uses find because operator[] would add an empty entry for each unknown name.
        auto it = g.headerIdsByName.find(name);
        return it == g.headerIdsByName.end() ? std::string() : it->second;
    }
    // Read without the lock, as are the ending headers, tag ids and fallback row, so set these
    // before the loader starts and leave them alone while it runs.
    std::vector<MidiLibraryInfo> libraries() override { return g.libraries; }
    std::vector<RhythmMatch> searchByRhythm(const MidiLoop* loop, const PieceVendor*, const LoopContainer* block,
                                            const GrooveQuery& filter) override
    {
        // Runs before the lock is taken, so the hook can wait or lock the shared data itself
        // without deadlocking.
        if (g.onRhythmSearch)
            g.onRhythmSearch();
        std::lock_guard<std::mutex> guard(g.lock);
        g.rhythmQueries.push_back(filter);
        g.rhythmWithBlock.push_back(block != nullptr);
        // A null or empty loop finds nothing and leaves the scripted answers queued: with two
        // waiting, both are still there for later searches.
        if (loop == nullptr || loop->events.empty() || g.rhythmAnswers.empty())
            return {};
        std::vector<RhythmMatch> answer = g.rhythmAnswers.front();
        g.rhythmAnswers.pop_front();
        return answer;
    }
    std::vector<MidiEntityInfo> similarGrooves(const std::string& id, int mode, int rowCount) override
    {
        std::lock_guard<std::mutex> guard(g.lock);
        g.similarAsked.emplace_back(id, rowCount);
        std::vector<MidiEntityInfo> out;
        // A pair with no script gets an empty list through operator[], hence no results. A row
        // count of 0 or less means no limit; with three ids and a count of 2, the first two come
        // back.
        for (const std::string& s : g.similar[{id, mode}])
            if (rowCount <= 0 || static_cast<int>(out.size()) < rowCount)
                out.push_back(g.row(s));
        return out;
    }
    MidiEntityDetails entityDetails(const std::string& id) override
    {
        std::lock_guard<std::mutex> guard(g.lock);
        MidiEntityDetails d;
        d.info = g.row(id);
        TagGroupInfo group;
        group.name = "Type";
        // Tags are put into a single group, with names built from their ids: tag "5" is shown as
        // "tag5".
        for (const std::string& t : g.tagsOf[id])
            group.tags.push_back(TagInfo{t, "tag" + t, true});
        d.tagGroups.push_back(group);
        return d;
    }
    std::vector<std::string> endingHeaderIds() override { return g.endingHeaders; }
    std::vector<MidiEntityInfo> fullTextRows(const GrooveQuery& filter, int limit) override
    {
        std::lock_guard<std::mutex> guard(g.lock);
        g.fullTextQueries.push_back(filter);
        g.fullTextLimits.push_back(limit);
        std::vector<MidiEntityInfo> out;
        // One call uses up one whole answer, even where the limit cuts it short: three ids with a
        // limit of 2 return two rows, and the third is lost. Unlike in similarGrooves, a limit of
        // 0 returns nothing.
        if (!g.fullTextAnswers.empty()) {
            for (const std::string& id : g.fullTextAnswers.front())
                if (static_cast<int>(out.size()) < limit)
                    out.push_back(g.row(id));
            g.fullTextAnswers.pop_front();
        }
        return out;
    }
    bool hasBeatTag(const std::string& id) override
    {
        std::lock_guard<std::mutex> guard(g.lock);
        // Compares against the configured beat id, so a test that changes tags.beat must use the
        // same id in tagsOf.
        for (const std::string& t : g.tagsOf[id])
            if (t == g.tags.beat)
                return true;
        return false;
    }
    const SongwrightTagIds& tagIds() override { return g.tags; }
    MidiEntityInfo fallbackEnding() override { return g.fallback; }

private:
    FakeGrooves& g;
};

// The editor's services over fixtures; Base is SongwrightServices or an
// interface derived from it.
template <class Base = SongwrightServices>
class FakeServicesOf : public Base
{
public:
    PieceVendor* currentPieceVendor() override { return gm.get(); }
    MidiDrumContainerListener* blockListener() override { return &kit; }
    MidiLoop* loadGrooveFile(const std::string& path, double* tempo) override
    {
        // On failure the tempo is left untouched, so a caller must not read it after a null
        // result.
        if (unloadable.count(path) != 0)
            return nullptr;
        // Differs from the host tempo of 120, so a test can tell which of the two was used.
        if (tempo != nullptr)
            *tempo = 100.0;
        return songtest::grooveOf(4.0, {{0.0, 36}, {1.0, 38}});
    }
    std::string toRelativePath(const std::string& path) override
    {
        const std::string root = "/lib/";
        // Searching backwards from position 0 tests for a prefix only: "/lib/Pop/a.mid" becomes
        // "Pop/a.mid", and a path outside the root comes back unchanged.
        return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
    }
    // Nothing is put between folder and file, so row.path needs its own trailing slash: "Pop/" and
    // "a.mid" give "/lib/Pop/a.mid".
    std::string fullPathOfRow(const MidiEntityInfo& row) override { return "/lib/" + row.path + row.fileName; }
    // Independent of the unloadable set, so a file can be reported readable and still fail to
    // load. Both sets are matched against the path exactly as passed in.
    bool isFileReadable(const std::string& path) override { return unreadable.count(path) == 0; }
    int hostTempo() override { return 120; }
    void stopSongwrightPreview() override { ++previewStops; }
    // Only the tempo is kept, one entry per call in call order; the loop is ignored.
    void adoptLoopTempoAndMeter(const MidiLoop&, double tempo) override { adoptedTempi.push_back(tempo); }
    void showSongwrightArea() override { ++areaShown; }
    void stopPreviewAndClearLists() override { ++listClears; }
    void refreshSongwrightPreview() override { ++previewRefreshes; }
    MidiLoop* structureAsLoop() override { return songtest::grooveOf(16.0, {{0.0, 36}}); }
    bool isDatabaseUsable() override { return usable.load(); }
    bool isDatabaseReopening() override { return false; }
    std::unique_ptr<SongwrightDatabase> openReadOnlyDatabase() override
    {
        ++opened;
        // Connections refer to this object's grooves, so they must be gone before it is destroyed.
        return std::make_unique<FakeDatabase>(grooves);
    }

    songtest::TestKitListener kit;
    songtest::GmVendor gm;
    FakeGrooves grooves;
    std::set<std::string> unreadable;
    std::set<std::string> unloadable;
    // Atomic so that a test can switch the database off while another thread is asking.
    std::atomic<bool> usable {true};
    int previewStops = 0;
    int areaShown = 0;
    int listClears = 0;
    int previewRefreshes = 0;
    int opened = 0;
    std::vector<double> adoptedTempi;
};

using FakeServices = FakeServicesOf<>;

// A groove with a kick and a snare, as a loop the caller owns.
inline std::unique_ptr<MidiLoop> sourceGroove(double length = 4.0)
{
    return std::unique_ptr<MidiLoop>(songtest::grooveOf(length, {{0.0, 36}, {1.0, 38}, {2.0, 36}, {3.0, 38}}));
}

// Waits (bounded) until the loader has finished.
inline bool waitForResults(const SongwrightModel& model)
{
    // Up to 20000 sleeps of at least 1 ms give the loader 20 seconds or more before giving up, so
    // a stuck loader fails the test instead of hanging it.
    for (int i = 0; i < 20000 && !model.resultsReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more so that results arriving during the last sleep still count; false means the
    // wait ran out.
    return model.resultsReady();
}

inline RhythmMatch match(float score, const std::string& id)
{
    return RhythmMatch{score, id};
}

}  // namespace swtest
