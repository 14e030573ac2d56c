// The provider at 10,000, 100,000 and 200,000 grooves (the large library of
// bench/library): tapped rhythms (the rhythm engine alone, and a recorded
// take to its ranked rows after an idle step), the accuracy of the tap
// search (top 1, 5 and 20 of 50 tapped grooves, each tapped as its kick and
// snare onsets with +-15 ms of jitter, also with missing and extra hits, for
// each tap grid and the networks' clean-up, and how often the first groove
// of the ranking, and the first row the browser lists, is the tapped one or
// one that plays exactly what was tapped), the first page after a filter
// change and the filter availability after a click, and the merge of one
// updated library of 10,000 grooves into the other 190,000. Timings are p50
// and p95 over their series.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/database/BenchScratch.h"
#include "bench/library/LargeLibrary.h"
#include "database/MidiEntityInfo.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"
#include "bench/provider/ProviderBenchShapes.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ProviderRhythmRanker.h"
#include "foundation/Registry.h"
#include "rhythmsearch/RhythmSearch.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTappedGrooves = 50;
constexpr double kJitterMs = 15.0;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A scratch copy of the user database of the first `libraries` libraries.
std::string userDatabaseCopy(int libraries, const std::string& name)
{
    const benchlib::LargeLibrary* library = benchlib::largeLibrary();
    if (library == nullptr)
        return {};
    const std::string file = scratchFolder() + "/" + name;
    std::error_code error;
    fs::copy_file(library->userDatabase(libraries), file, fs::copy_options::overwrite_existing, error);
    return error ? std::string() : file;
}

const std::string& sharedUserDatabase(int libraries)
{
    static std::map<int, std::string> copies;
    auto found = copies.find(libraries);
    if (found == copies.end())
        found = copies.emplace(libraries, userDatabaseCopy(libraries, "user-" + std::to_string(libraries) + ".db"))
                    .first;
    return found->second;
}

int lastPieceNamed(const PieceVendor& vendor, const std::string& word)
{
    int found = -1;
    for (size_t i = 0; i < vendor.pieceCount(); ++i)
    {
        if (vendor.getPiece(static_cast<int64_t>(i))->name().find(word) != std::string::npos)
            found = static_cast<int>(i);
    }
    return found;
}

// One groove of the library as the user taps it: its kick and snare note-ons
// of its first two bars (one bar for a one-bar groove) at its tempo.
struct Onset
{
    double beat;
    int note;
};
struct TappedGroove
{
    std::string id;
    int numerator = 4;
    int denominator = 4;
    double tempo = 120.0;
    int bars = 1;
    std::vector<Onset> onsets;
};

// 50 grooves drawn (seeded) from the default library's grooves in Lib01,
// each with kick or snare hits.
const std::vector<TappedGroove>& tappedGrooves()
{
    static const std::vector<TappedGroove> grooves = [] {
        std::vector<TappedGroove> list;
        const benchlib::LargeLibrary* library = benchlib::largeLibrary();
        const std::string& database = sharedUserDatabase(benchlib::kLibraryCount);
        if (library == nullptr || database.empty())
            return list;
        BenchBridge bridge;
        const PieceVendor* vendor = bridge.kitPieces.getVendor(0);
        const PieceParser* kick = vendor->getPiece(lastPieceNamed(*vendor, "Kick"));
        const PieceParser* snare = vendor->getPiece(lastPieceNamed(*vendor, "Snare"));
        // The default library's grooves keep their folders below Lib01.
        const std::string rows =
            testsupport::runCommand(
                "sqlite3 " + testsupport::shellQuote(database) + " "
                + testsupport::shellQuote(
                    "SELECT M.ID || '|' || substr(P.Path, length('_MRV2MIDI_Lib01/') + 1) || F.Name || '|' || "
                    "M.Tempo FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID JOIN FILENAMES F ON F.ID=M.FilenameID "
                    "JOIN LIBRARY L ON L.ID=M.LibraryID WHERE L.Path='Lib01' AND F.Name NOT GLOB "
                    "'* [0-9]*-[0-9]*.mid' ORDER BY M.ID;"))
                .output;
        std::vector<std::string> lines;
        for (size_t start = 0; start < rows.size();)
        {
            size_t end = rows.find('\n', start);
            if (end == std::string::npos)
                end = rows.size();
            lines.push_back(rows.substr(start, end - start));
            start = end + 1;
        }
        std::mt19937 random(120);
        std::shuffle(lines.begin(), lines.end(), random);
        for (const std::string& line : lines)
        {
            if (list.size() >= static_cast<size_t>(kTappedGrooves))
                break;
            const size_t a = line.find('|');
            const size_t b = line.rfind('|');
            if (a == std::string::npos || b == a)
                continue;
            TappedGroove groove;
            groove.id = line.substr(0, a);
            groove.tempo = std::stod(line.substr(b + 1));
            MidiFile file;
            const std::string path = library->defaultFolder + "/" + line.substr(a + 1, b - a - 1);
            if (file.Read(path.c_str()) != 1)
                continue;
            std::unique_ptr<MidiLoop> loop = file.toMidiLoop(false);
            if (!loop)
                continue;
            groove.numerator = loop->numerator;
            groove.denominator = loop->denominator;
            const double bar = loop->barLength();
            groove.bars = loop->length > bar + 1e-6 ? 2 : 1;
            for (const MidiMessage& e : loop->events)
            {
                if (e.isNoteOn() && e.time < groove.bars * bar
                    && (kick->containsNote(e.data1, false) || snare->containsNote(e.data1, false)))
                    groove.onsets.push_back({e.time, e.data1});
            }
            if (groove.onsets.size() >= 2)
                list.push_back(std::move(groove));
        }
        return list;
    }();
    return grooves;
}

// The take of a tapped groove: every onset moved by up to 15 ms, and with
// `mistakes` one or two of them left out and one extra hit.
std::unique_ptr<MidiLoop> takeOf(const TappedGroove& groove, bool mistakes, std::mt19937& random)
{
    auto loop = std::make_unique<MidiLoop>(groove.numerator, groove.denominator, 24, 8);
    std::uniform_real_distribution<double> jitter(-kJitterMs, kJitterMs);
    std::vector<Onset> onsets = groove.onsets;
    const double bar = groove.numerator * 4.0 / groove.denominator;
    if (mistakes && onsets.size() > 3)
    {
        const int missing = 1 + static_cast<int>(random() % 2);
        for (int i = 0; i < missing; ++i)
            onsets.erase(onsets.begin() + static_cast<std::ptrdiff_t>(random() % onsets.size()));
        const int sixteenths = static_cast<int>(groove.bars * bar * 4.0);
        onsets.push_back({(random() % static_cast<unsigned>(sixteenths)) * 0.25, onsets[random() % onsets.size()].note});
    }
    for (const Onset& onset : onsets)
    {
        const double time = std::max(0.0, onset.beat + jitter(random) * groove.tempo / 60000.0);
        loop->addNote(time, onset.note, 100, 0.05, 9);
    }
    loop->sortEvents();
    loop->setLength(groove.bars * bar);
    return loop;
}

// A provider on a user database whose searches rank through the rhythm
// engine, and whose bridge records nothing.
struct RankingEditor
{
    explicit RankingEditor(const std::string& database) : provider(&bridge, nullptr)
    {
        if (!database.empty())
        {
            const std::string rows = providertest::sqliteValue(database, "SELECT group_concat(Name || '=' || ID, ';') "
                                                                         "FROM TIMESIGS;");
            for (size_t start = 0; start < rows.size();)
            {
                size_t end = rows.find(';', start);
                if (end == std::string::npos)
                    end = rows.size();
                const std::string row = rows.substr(start, end - start);
                const size_t at = row.find('=');
                if (at != std::string::npos)
                    signIds[row.substr(0, at)] = row.substr(at + 1);
                start = end + 1;
            }
        }
        ready = !database.empty() && provider.useUserDatabase(database);
        provider.setBrowser(&browser);
        provider.buildResultColumns();
        provider.setRhythmRanker(rhythmSearchRanking());
    }
    ~RankingEditor() { provider.stopThreads(); }

    // Taps the take as the recorder hands it over (grid or clean-up on the
    // loop update, then the recorded pattern); the ranked ids and distances.
    void tap(const TappedGroove& groove, const MidiLoop& raw, int grid, bool quantize)
    {
        bridge.numerator = groove.numerator;
        bridge.denominator = groove.denominator;
        bridge.tempo = groove.tempo;
        // The song's tempo and time signature, as the editor's search filter
        // carries them.
        provider.query.tempo = std::to_string(static_cast<int>(groove.tempo));
        provider.query.timeSigId = signIds[std::to_string(groove.numerator) + "/" + std::to_string(groove.denominator)];
        provider.setKnockseekState(grid);
        provider.setKnockseekQuantizeTaps(quantize);
        MidiLoop play(groove.numerator, groove.denominator, 24, 8);
        play.copyFrom(raw);
        provider.setTapLoops(&play, &raw);
        provider.tapLoopUpdated(&play);
        provider.setTapLoops(nullptr, nullptr);
        provider.patternRecorded(&play, const_cast<MidiLoop*>(&raw), false);
        while (provider.isSearching())
        {
            provider.idle(0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    BenchBridge bridge;
    providertest::FakeBrowser browser;
    providertest::SearchingProvider provider;
    std::map<std::string, std::string> signIds;   // TIMESIGS ids by name
    bool ready = false;
};

// Where the tapped groove came in the ranking (0 first), or -1 outside it;
// nothingCloser: no other groove ranked at a smaller distance.
int rankOf(const std::string& id, const std::vector<std::string>& ids, const std::vector<float>& distances,
           bool& nothingCloser)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    nothingCloser = false;
    if (found == ids.end())
        return -1;
    const size_t at = static_cast<size_t>(found - ids.begin());
    nothingCloser = distances.empty() || distances[at] <= distances.front();
    return static_cast<int>(at);
}

// Whether the groove `other` plays what was tapped of `tapped`: the same
// kick and snare in the bars tapped (a one-bar groove repeats its bar), as
// long a rhythm (one bar, or more), the same time signature and tempo.
// Nothing a tap holds tells two such grooves apart.
bool playsTheSameTake(const std::string& database, const std::string& tapped, const std::string& other, int kick,
                      int snare)
{
    if (other.empty())
        return false;
    const auto bar = [](const char* side, const char* which, int group) {
        const std::string first = std::string("IFNULL(") + side + ".firstPatt" + std::to_string(group) + ", 0)";
        if (std::string(which) == "first")
            return first;
        return std::string("CASE WHEN E") + side + ".Length * 8 <= " + side + ".Length THEN " + first
               + " ELSE IFNULL(" + side + ".secPatt" + std::to_string(group) + ", 0) END";
    };
    std::string same = "A.Length = B.Length AND EA.TimeSigID IS EB.TimeSigID AND EA.Tempo IS EB.Tempo"
                       " AND (EA.Length * 8 <= A.Length) = (EB.Length * 8 <= B.Length)";
    for (const int group : {kick, snare})
    {
        same += " AND " + bar("A", "first", group) + " = " + bar("B", "first", group);
        same += " AND (EA.Length * 8 <= A.Length OR " + bar("A", "sec", group) + " = " + bar("B", "sec", group) + ")";
    }
    return providertest::sqliteValue(database, "SELECT " + same + " FROM MIDINOW_MAT A JOIN MIDIENTITY EA ON "
                                               "EA.ID = A.EntID, MIDINOW_MAT B JOIN MIDIENTITY EB ON EB.ID = B.EntID "
                                               "WHERE A.EntID = " + tapped + " AND B.EntID = " + other + ";")
           == "1";
}

// state.range(0): the tap grid (Knockseek grid code; 0 none), range(1): 1
// with the networks' clean-up in place of the grid, range(2): 1 with missing
// and extra hits.
void BM_TapAccuracy(benchmark::State& state)
{
    const std::vector<TappedGroove>& grooves = tappedGrooves();
    RankingEditor editor(sharedUserDatabase(benchlib::kLibraryCount));
    if (!editor.ready || grooves.size() < static_cast<size_t>(kTappedGrooves))
    {
        state.SkipWithError("no large library");
        return;
    }
    const int grid = static_cast<int>(state.range(0));
    const bool cleanUp = state.range(1) != 0;
    const bool mistakes = state.range(2) != 0;
    int top1 = 0, top5 = 0, top20 = 0, closest = 0, sameTake = 0, listedTop1 = 0, listedSameTake = 0;
    const std::string& database = sharedUserDatabase(benchlib::kLibraryCount);
    const PieceVendor* vendor = editor.bridge.kitPieces.getVendor(0);
    const int kick = lastPieceNamed(*vendor, "Kick");
    const int snare = lastPieceNamed(*vendor, "Snare");
    std::vector<double> milliseconds;
    for (auto _ : state)
    {
        std::mt19937 random(7);
        for (const TappedGroove& groove : grooves)
        {
            const std::unique_ptr<MidiLoop> raw = takeOf(groove, mistakes, random);
            const Clock::time_point start = Clock::now();
            editor.tap(groove, *raw, grid, !cleanUp);
            milliseconds.push_back(msSince(start));
            bool nothingCloser = false;
            const int rank = rankOf(groove.id, editor.provider.getKnockseekMatchIds(),
                                    editor.provider.getKnockseekMatchDistances(), nothingCloser);
            top1 += rank == 0;
            top5 += rank >= 0 && rank < 5;
            top20 += rank >= 0 && rank < 20;
            closest += nothingCloser;
            const std::vector<std::string>& ranked = editor.provider.getKnockseekMatchIds();
            sameTake += rank == 0
                        || (!ranked.empty() && playsTheSameTake(database, groove.id, ranked.front(), kick, snare));
            // What the browser lists first.
            const std::vector<MidiEntityInfo>& listed = editor.provider.getResults();
            const std::string listedFirst = listed.empty() ? std::string() : listed.front().entityId;
            listedTop1 += listedFirst == groove.id;
            listedSameTake += listedFirst == groove.id
                             || playsTheSameTake(database, groove.id, listedFirst, kick, snare);
        }
    }
    state.SetLabel(std::string(cleanUp ? "networks' clean-up" : "grid " + std::to_string(grid))
                   + (mistakes ? ", missing and extra hits" : ", in time"));
    state.counters["top1"] = top1;
    state.counters["top5"] = top5;
    state.counters["top20"] = top20;
    state.counters["nothing_closer"] = closest;
    // First: the tapped groove, or one that plays exactly what was tapped.
    state.counters["first_plays_the_take"] = sameTake;
    // The same two of the browser's first row.
    state.counters["listed_top1"] = listedTop1;
    state.counters["listed_first_plays_the_take"] = listedSameTake;
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}
BENCHMARK(BM_TapAccuracy)
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({7, 0, 0})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({2, 0, 1})
    ->Args({3, 0, 1})
    ->Args({7, 0, 1})
    ->Args({0, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rhythm engine alone: the 50 takes (quantised to thirty-seconds) ranked
// on a connection of the user database of 1, 10 or 20 libraries
// (state.range(0)), the whole ranking or its first 100 (state.range(1)).
void BM_TapSearchEngine(benchmark::State& state)
{
    const std::vector<TappedGroove>& grooves = tappedGrooves();
    const int libraries = static_cast<int>(state.range(0));
    SQLMidiConnection connection(sharedUserDatabase(libraries), nullptr);
    BenchBridge bridge;
    if (grooves.empty() || connection.open(0, 0, true) != 0)
    {
        state.SkipWithError("no large library");
        return;
    }
    const PieceVendor* vendor = bridge.kitPieces.getVendor(0);
    std::vector<std::unique_ptr<MidiLoop>> takes;
    std::mt19937 random(7);
    for (const TappedGroove& groove : grooves)
    {
        takes.push_back(takeOf(groove, false, random));
        takes.back()->quantize(0.125, 0, 127, -1, 2.0 * takes.back()->barLength());
        takes.back()->sortEvents();
    }
    // The first ranking of a connection, then the series.
    // -1: the whole ranking (5,000 grooves); 100: the head the browser shows.
    const int limit = static_cast<int>(state.range(1));
    std::vector<RhythmMatch> results;
    Clock::time_point start = Clock::now();
    searchGroovesByRhythm(connection, takes.front().get(), *vendor, nullptr, true, {}, results, limit);
    state.counters["first_ms"] = msSince(start);
    std::vector<double> milliseconds, cpu;
    RankingDigest digest;
    for (auto _ : state)
    {
        for (const auto& take : takes)
        {
            const double cpuStart = processCpuMs();
            start = Clock::now();
            searchGroovesByRhythm(connection, take.get(), *vendor, nullptr, true, {}, results, limit);
            milliseconds.push_back(msSince(start));
            cpu.push_back(processCpuMs() - cpuStart);
            for (const RhythmMatch& match : results)
                digest.add(match.entityId, match.distance);
        }
    }
    connection.close();
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
    // CPU of every thread of the process per ranking, and the rankings'
    // digest (equal between builds that rank alike).
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = percentile(cpu, 0.95);
    state.counters["digest"] = digest.value();
}
BENCHMARK(BM_TapSearchEngine)
    ->Args({1, -1})
    ->Args({10, -1})
    ->Args({20, -1})
    ->Args({10, 100})
    ->Args({20, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A recorded take to its ranked rows in the browser's list.
void BM_TapToRankedRows(benchmark::State& state)
{
    const std::vector<TappedGroove>& grooves = tappedGrooves();
    RankingEditor editor(sharedUserDatabase(static_cast<int>(state.range(0))));
    if (!editor.ready || grooves.empty())
    {
        state.SkipWithError("no large library");
        return;
    }
    std::vector<double> milliseconds;
    size_t rows = 0;
    std::mt19937 random(7);
    for (auto _ : state)
    {
        for (const TappedGroove& groove : grooves)
        {
            const std::unique_ptr<MidiLoop> raw = takeOf(groove, false, random);
            const Clock::time_point start = Clock::now();
            editor.tap(groove, *raw, 7, true);
            milliseconds.push_back(msSince(start));
            rows += editor.provider.getResults().size();
        }
    }
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(milliseconds.size());
    state.counters["p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}
BENCHMARK(BM_TapToRankedRows)->Arg(1)->Arg(10)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Names of the large library's values in its user database.
std::string idOf(const std::string& database, const std::string& table, const std::string& name)
{
    return providertest::sqliteValue(database, "SELECT ID FROM " + table + " WHERE Name = '" + name + "';");
}

// A filter change to the first page in the browser's list, and the filter
// availability the tag reader then computes, over 50 clicks of the shape.
void BM_LargeFilterClick(benchmark::State& state)
{
    const std::string& database = sharedUserDatabase(benchlib::kLibraryCount);
    BenchBridge bridge;
    providertest::FakeBrowser browser;
    providertest::SearchingProvider provider(&bridge, nullptr);
    if (database.empty() || !provider.useUserDatabase(database))
    {
        state.SkipWithError("no large library");
        return;
    }
    provider.setBrowser(&browser);
    GrooveQuery query;
    query.tempo = "120";
    switch (state.range(0))
    {
    case 1: query.genreIds = {idOf(database, "GENRE", "Rock")}; state.SetLabel("genre Rock"); break;
    case 2: query.tagIds = {idOf(database, "TAGS", "Fill")}; state.SetLabel("tag Fill"); break;
    case 3: query.genreIds = {idOf(database, "GENRE", "Gospel")}; state.SetLabel("rare genre (Gospel)"); break;
    default: state.SetLabel("no filter"); break;
    }
    std::vector<double> page, availability;
    for (auto _ : state)
    {
        for (int run = 0; run < 50; ++run)
        {
            provider.query = query;
            const Clock::time_point start = Clock::now();
            provider.refreshResults(false);
            provider.startTagReader();
            bool pageSeen = false, availabilitySeen = false;
            while (!pageSeen || !availabilitySeen)
            {
                // Before the idle step, which takes the availability over
                // and clears its mark.
                if (!availabilitySeen && provider.isAvailabilityReady())
                {
                    availability.push_back(msSince(start));
                    availabilitySeen = true;
                }
                provider.idle(0, 0);
                // The reader may publish between that look and the idle step,
                // which then takes the mark first: once the reader has ended
                // and no mark waits, the availability has been applied.
                if (!availabilitySeen && !provider.isTagReaderRunning() && !provider.isAvailabilityReady())
                {
                    availability.push_back(msSince(start));
                    availabilitySeen = true;
                }
                if (!pageSeen && !provider.isSearching())
                {
                    page.push_back(msSince(start));
                    pageSeen = true;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
    }
    state.counters["page_p50_ms"] = percentile(page, 0.5);
    state.counters["page_p95_ms"] = percentile(page, 0.95);
    state.counters["availability_p50_ms"] = percentile(availability, 0.5);
    state.counters["availability_p95_ms"] = percentile(availability, 0.95);
    provider.stopThreads();
}
BENCHMARK(BM_LargeFilterClick)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's settings folder for a scan of the large library: the core
// groove database, a MIDI library folder of the twenty libraries (hard
// links to their databases; the last one a copy that can be changed), and
// a fresh copy of the user database of 200,000 grooves on each fresh().
struct LargeLibraryFolder
{
    explicit LargeLibraryFolder(const benchlib::LargeLibrary& library) : library(library)
    {
        fs::create_directories(fs::path(bridge.coreDatabasePath()).parent_path());
        SQLMidiConnection core(bridge.coreDatabasePath(), nullptr);
        core.open(0, 0, true);
        core.close();
        for (int k = 1; k <= benchlib::kLibraryCount; ++k)
        {
            const std::string name = benchlib::libraryFolderName(k);
            fs::create_directories(bridge.midiLibrary + "/" + name);
            const std::string source = library.midiFolder + "/" + name + "/midiDB";
            if (k < benchlib::kLibraryCount)
                fs::create_hard_link(source, libraryDatabase(k));
            else
                fs::copy_file(source, libraryDatabase(k));
        }
    }
    std::string libraryDatabase(int k) const
    {
        return bridge.midiLibrary + "/" + benchlib::libraryFolderName(k) + "/midiDB";
    }
    // The user database as the library's scan left it, its last scan done,
    // and on the disk: the first sync of the instance's own writes must not
    // wait for the copy's 200 MB, which a real start finds written long ago.
    void fresh()
    {
        for (const char* suffix : {"", "-wal", "-shm", "_fav"})
            fs::remove(bridge.userDatabasePath() + suffix);
        fs::copy_file(library.userDatabase(benchlib::kLibraryCount), bridge.userDatabasePath());
        const int file = ::open(bridge.userDatabasePath().c_str(), O_RDONLY);
        if (file >= 0)
        {
            ::fsync(file);
            ::close(file);
        }
        registryWrite(1, "LastScanSuccessful", "1");
    }

    const benchlib::LargeLibrary& library;
    BenchBridge bridge;
};

// The scan after one library of 10,000 grooves was updated (a new version
// of Lib20): it replaces that library in the user database of 200,000.
void BM_MergeUpdatedLibrary(benchmark::State& state)
{
    const benchlib::LargeLibrary* library = benchlib::largeLibrary();
    if (library == nullptr)
    {
        state.SkipWithError("no large library");
        return;
    }
    LargeLibraryFolder folder(*library);
    providertest::sqliteValue(folder.libraryDatabase(benchlib::kLibraryCount), "UPDATE LIBRARY SET Version = '1.0.1';");
    std::vector<double> seconds;
    double walBytes = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.fresh();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        {
            SQLMidiDataProvider provider(&folder.bridge, nullptr);
            provider.openAndScan(false);
            if (provider.getLibrariesMerged() != 1)
                state.SkipWithError("the updated library was not merged");
            std::error_code ignored;
            walBytes = static_cast<double>(fs::file_size(folder.bridge.userDatabasePath() + "-wal", ignored));
            if (ignored)
                walBytes = 0.0;
            provider.stopThreads();
        }
        seconds.push_back(msSince(start) / 1000.0);
    }
    state.counters["p50_s"] = percentile(seconds, 0.5);
    state.counters["p95_s"] = percentile(seconds, 0.95);
    state.counters["wal_after_scan_MB"] = walBytes / 1e6;
}
BENCHMARK(BM_MergeUpdatedLibrary)->Iterations(7)->Unit(benchmark::kSecond)->UseRealTime();

// The editor's user database of 200,000 grooves opened by the provider as
// at start-up (the reader thread: open, a scan that finds nothing new, the
// search indexes built in the background), and the first page asked for as
// soon as the database is usable. A copy of the file each time: the indexes
// belong to the file, so each run is the first in the process.
void BM_ColdFirstPage(benchmark::State& state)
{
    const benchlib::LargeLibrary* library = benchlib::largeLibrary();
    if (library == nullptr)
    {
        state.SkipWithError("no large library");
        return;
    }
    LargeLibraryFolder folder(*library);
    std::vector<double> usable, page;
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.fresh();
        state.ResumeTiming();
        {
            providertest::FakeBrowser browser;
            providertest::SearchingProvider provider(&folder.bridge, nullptr);
            provider.setBrowser(&browser);
            provider.query.tempo = "120";
            const Clock::time_point start = Clock::now();
            provider.startDatabaseReader();
            while (!provider.isDatabaseUsable())
            {
                provider.idle(0, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            usable.push_back(msSince(start));
            const Clock::time_point click = Clock::now();
            provider.refreshResults(false);
            while (provider.isSearching())
            {
                provider.idle(0, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            page.push_back(msSince(click));
            provider.stopThreads();
        }
    }
    state.counters["usable_p50_ms"] = percentile(usable, 0.5);
    state.counters["first_page_p50_ms"] = percentile(page, 0.5);
    state.counters["first_page_p95_ms"] = percentile(page, 0.95);
}
BENCHMARK(BM_ColdFirstPage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
