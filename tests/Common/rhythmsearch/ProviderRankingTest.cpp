// The provider's Knockseek search ranked by the rhythm engine: grooves cut
// from the drum parts of mma's example songs make the library, and the rows
// the browser gets for a groove's pattern and for a tapped take equal a
// Python reading of the files ranked by the match oracle.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/Common/database/PieceJson.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ProviderRhythmRanker.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kExamples = "/usr/share/doc/mma/examples";

class RankingProvider : public providertest::SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    ~RankingProvider() override { stopThreads(); }
};

class KnockseekRanking : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!std::filesystem::is_directory(kExamples))
            return;
        shared = new Shared;
        const auto cut = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/cut_grooves.py")
            + " " + testsupport::shellQuote(shared->dir.path()) + " 12 $(find " + kExamples + " -name '*.mid' | sort)");
        std::istringstream lines(cut.output);
        for (std::string line; std::getline(lines, line);)
            shared->files.push_back(line);
        ASSERT_GT(shared->files.size(), 300u);

        ASSERT_TRUE(shared->kitPieces.readVendorList());
        const PieceVendor& mapping = *shared->kitPieces.getVendor(0);
        shared->database = shared->dir.file("grooves.db");
        SQLMidiConnection connection(shared->database, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        connection.queueLibraryUpsert("Mma", "1");
        ASSERT_EQ(connection.runPendingSql(false), 0);
        connection.loadDefaultIds(false);
        for (const std::string& file : shared->files)
        {
            MidiFile midi;
            ASSERT_EQ(midi.Read(file.c_str()), 1) << file;
            const std::string name = std::filesystem::path(file).filename().string();
            connection.addLibraryGroove(std::filesystem::path(file).stem().string(), shared->dir.path() + "/", name,
                                        "Mma", "1", "H", "", midi, mapping, shared->kitPieces, false, {}, {}, true,
                                        "", "");
        }
        ASSERT_EQ(connection.runPendingSql(false), 0);
        connection.close();
    }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override
    {
        if (shared == nullptr)
            GTEST_SKIP() << "mma's examples are not installed";
        providertest::clearProviderSettings();
        provider = std::make_unique<RankingProvider>(&bridge, &tags);
        ASSERT_TRUE(provider->useUserDatabase(shared->database));
        provider->buildResultColumns();
        provider->setRhythmRanker(rhythmSearchRanking());
    }
    void TearDown() override
    {
        provider.reset();
        providertest::clearProviderSettings();
    }

    // Idle steps until the ranking's rows are in the list.
    void settle()
    {
        ASSERT_TRUE(providertest::waitFor(
            [&] {
                provider->idle(0, 0);
                return !provider->isSearching();
            },
            std::chrono::seconds(60)));
    }
    static std::unique_ptr<MidiLoop> loopOf(const std::string& file)
    {
        MidiFile midi;
        EXPECT_EQ(midi.Read(file.c_str()), 1) << file;
        return midi.toMidiLoop(false);
    }

    struct Shared
    {
        testsupport::TempDir dir;
        KitPieceProvider kitPieces;
        std::vector<std::string> files;
        std::string database;
    };
    static Shared* shared;

    providertest::FakeBridge bridge;
    providertest::FakeFactoryTagInterface tags;
    std::unique_ptr<RankingProvider> provider;
};

KnockseekRanking::Shared* KnockseekRanking::shared = nullptr;

TEST_F(KnockseekRanking, GroovesAndTakesRankAsTheMatchOracleReadsTheirFiles)
{
    // Grooves of several songs, searched by their first two bars ("Search
    // with Knockseek") and by their first bar tapped in.
    std::vector<std::pair<std::string, std::string>> cases;
    for (size_t i = 0; i < shared->files.size(); i += shared->files.size() / 5)
        cases.push_back({shared->files[i], "groove"});
    for (size_t i = 3; i < shared->files.size(); i += shared->files.size() / 4)
        cases.push_back({shared->files[i], "take"});

    std::string queries;
    std::string ours;
    std::vector<size_t> rankedCounts;
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const auto& [file, kind] = cases[k];
        SCOPED_TRACE(file + " " + kind);
        auto loop = loopOf(file);
        ASSERT_TRUE(loop);
        if (kind == "groove")
        {
            provider->searchKnockseekWithLoop(loop.get(), "Mma/" + std::filesystem::path(file).filename().string(),
                                              "groove");
        }
        else
        {
            auto take = loop->copyRange(0.0, loop->barLength());
            provider->patternRecorded(take.get(), nullptr, false);
        }
        ASSERT_NE(provider->getKnockseekPattern(), nullptr);
        settle();
        const std::vector<std::string> ids = provider->getKnockseekMatchIds();
        const std::vector<float> distances = provider->getKnockseekMatchDistances();
        ASSERT_EQ(ids.size(), distances.size());
        EXPECT_EQ(provider->hasKnockseekMatches(), !ids.empty());
        rankedCounts.push_back(ids.size());

        // The browser lists exactly the ranked grooves, scored 100 - distance.
        std::map<std::string, float> scores;
        for (const MidiEntityInfo& row : provider->getResults())
            scores[row.entityId] = row.matchScore;
        EXPECT_EQ(scores.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
        {
            ASSERT_TRUE(scores.count(ids[i])) << ids[i];
            EXPECT_FLOAT_EQ(scores[ids[i]], 100.0f - distances[i]) << ids[i];
        }

        queries += file + "|" + kind + "\n";
        ours += "case " + std::to_string(k) + "\n";
        for (size_t i = 0; i < ids.size(); ++i)
            ours += std::to_string(distances[i]) + " " + ids[i] + "\n";
    }

    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("mapping.json"), piecejson::layoutJson(*shared->kitPieces.getVendor(0)));
    testsupport::writeFile(dir.file("queries.txt"), queries);
    testsupport::writeFile(dir.file("ours.txt"), ours);
    const auto verdict = testsupport::runCommand(
        std::string(testsupport::kPython) + " "
        + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/knockseek_ranking_reference.py") + " "
        + testsupport::shellQuote(shared->database) + " " + dir.file("mapping.json") + " " + dir.file("queries.txt")
        + " " + dir.file("ours.txt"));
    ASSERT_EQ(verdict.output.substr(0, 3), "ok\n") << verdict.output;

    // The corpus holds more near grooves than a listing keeps for at least
    // one case, so the cut at 100 was taken.
    std::istringstream counts(verdict.output.substr(3));
    bool cut = false;
    for (std::string line; std::getline(counts, line);)
    {
        size_t k = 0, ranked = 0, nearer = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "case %zu ranked %zu nearer %zu", &k, &ranked, &nearer), 3) << line;
        EXPECT_EQ(ranked, rankedCounts.at(k)) << line;
        cut = cut || nearer > SQLMidiDataProvider::kMaxRankedGrooves;
    }
    EXPECT_TRUE(cut) << verdict.output;
}

}  // namespace
